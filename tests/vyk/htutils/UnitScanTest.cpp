// The four-units-at-a-time scans against plain loops, over texts of every length up to
// a few words, with the units that sit at the edges of what the scans look for (and the
// units at and above 0x8000, whose carries the word tests must survive) at every place.
#include "vyk/htutils/UnitScan.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace vyk::tests {
namespace {

constexpr char16_t kEdges[] = {0,      1,      u'\t',  u'\n',  u'\r',  0x0E,   u' ',   u'a',   0x9F,
                               0xA0,   0xA1,   0x058F, 0x0590, 0x10FF, 0x1100, 0x7FFE, 0x7FFF, 0x8000,
                               0x8001, 0xA0A0, 0xD800, 0xFFFE, 0xFFFF};

size_t PlainFirstAbove(std::u16string_view Text, char16_t Max) {
  for (size_t i = 0; i < Text.size(); ++i)
    if (Text[i] > Max) return i;
  return Text.size();
}

size_t PlainFind(std::u16string_view Text, char16_t U) {
  const size_t at = Text.find(U);
  return at == std::u16string_view::npos ? Text.size() : at;
}

bool IsBlankedByRecord(char16_t C) { return C == 0xA0 || C == u'\r' || C == u'\n'; }

// Texts: a filler with one or two edge units placed everywhere, and pseudo-random mixes.
std::vector<std::u16string> Texts() {
  std::vector<std::u16string> out;
  for (char16_t filler : {char16_t(u'a'), char16_t(0x7FFF), char16_t(0x8000), char16_t(0xFFFF)})
    for (size_t n = 0; n <= 11; ++n)
      for (size_t at = 0; at < n; ++at)
        for (char16_t edge : kEdges) {
          std::u16string t(n, filler);
          t[at] = edge;
          out.push_back(t);
          if (at + 1 < n) {
            t[at + 1] = 0xFFFF;  // a carry out of the next unit
            out.push_back(t);
          }
        }
  uint32_t seed = 12345;
  for (int k = 0; k < 2000; ++k) {
    std::u16string t;
    const size_t n = k % 17;
    for (size_t i = 0; i < n; ++i) {
      seed = seed * 1103515245u + 12345u;
      t += kEdges[(seed >> 16) % std::size(kEdges)];
    }
    out.push_back(t);
  }
  return out;
}

TEST(UnitScan, FirstUnitAboveIsThePlainLoops) {
  for (const std::u16string& t : Texts())
    for (char16_t max : {char16_t(0), char16_t(u'\r'), char16_t(0x9F), char16_t(0x058F), char16_t(0x10FF),
                         char16_t(0x7FFE), char16_t(0x7FFF)})
      ASSERT_EQ(HtFirstUnitAbove(t, max), PlainFirstAbove(t, max)) << int(max) << " in " << t.size();
}

TEST(UnitScan, FindUnitIsThePlainFind) {
  for (const std::u16string& t : Texts())
    for (char16_t u : kEdges) ASSERT_EQ(HtFindUnit(t, u), PlainFind(t, u)) << int(u) << " in " << t.size();
}

TEST(UnitScan, ReplaceUnitsIsThePlainLoop) {
  for (const std::u16string& t : Texts()) {
    std::u16string fast = t, plain = t;
    HtReplaceUnits(
        fast.data(), fast.size(), u' ',
        [](uint64_t W) { return detail::HasUnitBelow(W, u'\r' + 1) || detail::HasUnit(W, 0xA0); },
        IsBlankedByRecord);
    for (char16_t& c : plain)
      if (IsBlankedByRecord(c)) c = u' ';
    ASSERT_EQ(fast, plain);
  }
}

// The word tests on their own: exact where they say so, never missing a unit.
TEST(UnitScan, WordTestsHoldForEveryEdgeUnit) {
  for (char16_t a : kEdges)
    for (char16_t b : kEdges) {
      const char16_t units[4] = {a, u'a', b, 0xFFFF};
      const uint64_t w = detail::UnitWord(units);
      for (char16_t limit : {char16_t(1), char16_t(0x0E), char16_t(0xA1), char16_t(0x8000)}) {
        const bool below = a < limit || u'a' < limit || b < limit;
        EXPECT_EQ(detail::HasUnitBelow(w, limit), below);
      }
      EXPECT_EQ(detail::HasUnit(w, 0xA0), a == 0xA0 || b == 0xA0);
      const char16_t low[4] = {a, u'a', b, u'a'};
      for (char16_t max : {char16_t(0x058F), char16_t(0x10FF)}) {
        const bool above = a > max || b > max;
        EXPECT_TRUE(!above || detail::MayHaveUnitAbove(detail::UnitWord(low), max));
      }
    }
}

}  // namespace
}  // namespace vyk::tests
