// The English collation answers plain ASCII names itself: its order must be the ICU
// collator's, character by character, by length and by letter case.
#include <gtest/gtest.h>
#include <unicode/ucol.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/Collation.h"

namespace {

struct TCloser {
  void operator()(UCollator* C) const { ucol_close(C); }
};
using TCollator = std::unique_ptr<UCollator, TCloser>;

TCollator Open(bool CaseSensitive) {
  UErrorCode status = U_ZERO_ERROR;
  TCollator c(ucol_open("en", &status));
  EXPECT_TRUE(U_SUCCESS(status));
  if (!CaseSensitive) ucol_setStrength(c.get(), UCOL_SECONDARY);
  return c;
}

int Library(UCollator* C, const std::u16string& A, const std::u16string& B) {
  switch (ucol_strcoll(C, reinterpret_cast<const UChar*>(A.data()), static_cast<int32_t>(A.size()),
                       reinterpret_cast<const UChar*>(B.data()), static_cast<int32_t>(B.size()))) {
    case UCOL_LESS:
      return -1;
    case UCOL_GREATER:
      return 1;
    default:
      return 0;
  }
}

// Every string over Alphabet of up to MaxLength characters.
std::vector<std::u16string> Strings(std::u16string_view Alphabet, size_t MaxLength) {
  std::vector<std::u16string> all{u""};
  for (size_t from = 0, length = 0; length < MaxLength; ++length) {
    const size_t to = all.size();
    for (size_t i = from; i < to; ++i)
      for (char16_t c : Alphabet) all.push_back(all[i] + c);
    from = to;
  }
  return all;
}

void ExpectLibraryOrder(const std::vector<std::u16string>& Names) {
  for (bool caseSensitive : {true, false}) {
    TCollator c = Open(caseSensitive);
    int wrong = 0;
    for (const std::u16string& a : Names)
      for (const std::u16string& b : Names) {
        const std::optional<int> ours = platform::CollateEnglish(a, b, caseSensitive);
        ASSERT_TRUE(ours.has_value());
        if (*ours != Library(c.get(), a, b) && ++wrong <= 5)
          ADD_FAILURE() << "case " << caseSensitive << ": " << std::string(a.begin(), a.end()) << " vs "
                        << std::string(b.begin(), b.end());
      }
    EXPECT_EQ(wrong, 0);
  }
}

TEST(Collation, AsciiCharactersTakeTheLibrarysOrder) {
  std::u16string printable;
  for (char16_t c = 0x20; c < 0x7F; ++c) printable += c;
  ExpectLibraryOrder(Strings(printable, 1));
}

TEST(Collation, AsciiNamesTakeTheLibrarysOrderByLengthAndCase) {
  // Case differences count only after the characters: "aB" and "Ab" part on case, "ab"
  // and "B" on letters.
  ExpectLibraryOrder(Strings(u"aAbB-.0 ", 3));
  ExpectLibraryOrder({u"epatents.png", u"gnome2.png", u"Libxslt-Logo-180x168.gif", u"node.gif", u"W3C.png",
                      u"w3c.png", u"/doc/api/assets/./js-flavor-esm.svg", u"/doc/api/assets/./js-flavor-cjs.svg",
                      u"img_10.png", u"img_9.png", u"img-9.png", u"IMG 9.PNG"});
}

TEST(Collation, OtherTextIsLeftToTheLibrary) {
  // An accent and an ignored control character: only the collator knows them.
  EXPECT_EQ(platform::CollateEnglish(u"a\u0001b", u"ab", true), 0);
  EXPECT_LT(platform::CollateEnglish(u"r\u00E9sum\u00E9", u"rose", true), 0);
  EXPECT_GT(platform::CollateEnglish(u"r\u00E9sum\u00E9", u"resume", false), 0);
}

}  // namespace
