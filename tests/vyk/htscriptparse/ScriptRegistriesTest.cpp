// The function and property lists keep their buckets in a table sized for their count
// until a table of the listing capacity would grow; their order must stay that table's,
// which completion lists and the JavaScript output follow. Each case feeds one list and
// a table of the listing capacity the same additions and deletions and compares the
// orders and the look-ups after every step that can change them.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "platform/rtl/String.h"
#include "vyk/htdictionary.h"
#include "vyk/htscriptparse/ScriptRegistries.h"

namespace vyk::tests {
namespace {

using platform::String;

std::u16string_view NameOf(const TObject* O) { return static_cast<const THtProcBucket*>(O)->Name; }

// A table of the listing capacity holding its own buckets of the same names.
struct TReference {
  explicit TReference(int32_t Capacity) : Table(Capacity, true, NameOf, static_cast<THtHashFunction>(HtRSHash)) {}
  THtObjectDictionary Table;
  std::vector<String> Order() const {
    std::vector<String> names;
    int32_t cursor = 0;
    while (TObject* b = Table.Next(cursor)) names.push_back(static_cast<THtProcBucket*>(b)->Name);
    return names;
  }
};

std::vector<String> Order(const THtListedBuckets& L) {
  std::vector<THtProcBucket*> buckets;
  L.List(buckets);
  std::vector<String> names;
  for (const THtProcBucket* b : buckets) names.push_back(b->Name);
  return names;
}

// Names, some of them meeting at the last places of a 256- and a 512-slot table, so
// that runs wrap round the table's end and share their first place.
std::vector<String> Names(size_t Count, std::mt19937& Random) {
  std::vector<String> names;
  for (uint32_t i = 0; names.size() < Count / 4 + 8; ++i) {
    const String n = u"w" + platform::AsciiToString(std::to_string(i));
    const uint32_t home = (HtRSHash(n) + 1) & 511u;
    if (home >= 509 || home == 0 || ((HtRSHash(n) + 1) & 255u) >= 254) names.push_back(n);
  }
  for (size_t i = 0; names.size() < Count; ++i)
    names.push_back(u"n" + platform::AsciiToString(std::to_string(Random() % 100000)) + u"_" +
                    platform::AsciiToString(std::to_string(i)));
  std::shuffle(names.begin(), names.end(), Random);
  names.resize(Count);
  return names;
}

TEST(ScriptRegistries, ListedBucketsKeepTheOrderOfATableOfTheListingCapacity) {
  std::mt19937 random(146);
  int compared = 0;
  for (const int32_t capacity : {127, 255})
    for (const size_t count : {0u, 1u, 3u, 40u, 191u, 192u, 193u, 383u, 384u, 385u, 700u, 1600u})
      for (const bool deleting : {false, true}) {
        THtListedBuckets listed(capacity);
        TReference reference(capacity);
        const std::vector<String> names = Names(count, random);
        std::vector<String> present;
        auto check = [&](const char* When) {
          ASSERT_EQ(Order(listed), reference.Order()) << capacity << " " << count << " " << When;
          ASSERT_EQ(listed.Count(), reference.Table.Count());
          ++compared;
        };
        for (size_t i = 0; i < names.size(); ++i) {
          listed.Add(new THtProcBucket(names[i]));
          reference.Table.AddObject(new THtProcBucket(names[i]));
          present.push_back(names[i]);
          // Now and then one name goes, and sometimes comes back later.
          if (deleting && random() % 3 == 0) {
            const size_t at = random() % present.size();
            ASSERT_TRUE(listed.Delete(present[at]));
            reference.Table.Delete(present[at]);
            if (random() % 2 == 0) {
              listed.Add(new THtProcBucket(present[at]));
              reference.Table.AddObject(new THtProcBucket(present[at]));
            } else {
              present.erase(present.begin() + static_cast<std::ptrdiff_t>(at));
            }
          }
          if (i % 37 == 0 || i + 1 == names.size() || (i + 2) % 128 <= 2) check("adding");
        }
        check("filled");
        for (const String& n : names) {
          TObject* found = nullptr;
          const bool there = reference.Table.TryGetValue(n, found);
          THtProcBucket* mine = listed.Find(n);
          ASSERT_EQ(mine != nullptr, there) << platform::StringToUtf8(n);
          if (mine) {
            EXPECT_EQ(mine->Name, n);
          }
        }
        EXPECT_FALSE(listed.Delete(u"absent"));
        EXPECT_EQ(listed.Find(u"absent"), nullptr);
        // Past the point where the table of the listing capacity first grows the list
        // keeps that table itself.
        const int32_t limit = HtDictLoadLimit(HtDictCapacityFor(capacity, 0), 0);
        if (!deleting) {
          EXPECT_EQ(listed.Full(), static_cast<int32_t>(count) > limit) << count;
        }
        // Emptied, and filled again.
        for (const String& n : present) {
          listed.Delete(n);
          reference.Table.Delete(n);
        }
        check("emptied");
        for (size_t i = 0; i < names.size() && i < 50; ++i) {
          listed.Add(new THtProcBucket(names[i]));
          reference.Table.AddObject(new THtProcBucket(names[i]));
        }
        check("refilled");
      }
  EXPECT_GT(compared, 300);
}

}  // namespace
}  // namespace vyk::tests
