// The run-level resolution held to a public yardstick: the cases of Unicode's
// BidiCharacterTest.txt (read from the unicode-data package, skipped when absent).
//
// A case is laid out as one line of a paragraph of its direction; its blocks are
// resolved, and each character takes the level its block's direction gives it: the
// paragraph level, one more for a block of the opposite direction, and digits inside a
// right-to-left block one more again (a block's text is drawn as one piece, digits left
// to right). Trailing white space stays at the paragraph level (UAX #9 rule L1), and the
// visual order follows from the levels by rule L2.
//
// Out of scope, because the run-level rules cannot express them: paragraphs of
// direction "auto" (the paragraph direction is the owner's, not found from the text),
// explicit embeddings, overrides and isolates (no embedding levels are computed from
// formatting characters), characters removed by rule X9 (levels "x"), and paragraph or
// segment separators inside the text.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unicode/ubidi.h>
#include <unicode/uchar.h>

#include "tests/vyk/htmldraw/text/BidiFixture.h"
#include "vyk/htmldraw/text/BidiResolve.h"

namespace vyk::tests {
namespace {

constexpr const char* kTestFile = "/usr/share/unicode/BidiCharacterTest.txt";

struct TConformanceCase {
  std::u16string Text;
  int32_t ParaLevel = 0;
  std::vector<int32_t> Levels;
  std::vector<int32_t> Order;
};

bool OutOfScope(const std::vector<char32_t>& Cps, const std::string& Dir, const std::string& Levels) {
  if (Dir == "2" || Levels.find('x') != std::string::npos) return true;
  for (char32_t c : Cps) {
    switch (u_charDirection(UChar32(c))) {
      case U_LEFT_TO_RIGHT_EMBEDDING:
      case U_RIGHT_TO_LEFT_EMBEDDING:
      case U_LEFT_TO_RIGHT_OVERRIDE:
      case U_RIGHT_TO_LEFT_OVERRIDE:
      case U_POP_DIRECTIONAL_FORMAT:
      case U_LEFT_TO_RIGHT_ISOLATE:
      case U_RIGHT_TO_LEFT_ISOLATE:
      case U_FIRST_STRONG_ISOLATE:
      case U_POP_DIRECTIONAL_ISOLATE:
      case U_BLOCK_SEPARATOR:
      case U_SEGMENT_SEPARATOR:
        return true;
      default:
        break;
    }
  }
  return false;
}

// The in-scope cases, every Step-th of them; Total counts all cases of the file.
std::vector<TConformanceCase> LoadCases(int32_t Step, int32_t& Total) {
  std::vector<TConformanceCase> out;
  std::ifstream in(kTestFile);
  std::string line;
  int32_t inScope = 0;
  Total = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    ++Total;
    std::vector<std::string> f;
    std::stringstream ss(line);
    for (std::string x; std::getline(ss, x, ';');) f.push_back(x);
    if (f.size() < 5) continue;
    std::vector<char32_t> cps;
    std::stringstream cs(f[0]);
    for (std::string x; cs >> x;) cps.push_back(char32_t(std::stoul(x, nullptr, 16)));
    if (OutOfScope(cps, f[1], f[3]) || inScope++ % Step != 0) continue;
    TConformanceCase c;
    for (char32_t cp : cps) {
      if (cp > 0xFFFF) {
        c.Text += char16_t(0xD800 + ((cp - 0x10000) >> 10));
        c.Text += char16_t(0xDC00 + ((cp - 0x10000) & 0x3FF));
      } else {
        c.Text += char16_t(cp);
      }
    }
    c.ParaLevel = std::stoi(f[2]);
    std::stringstream ls(f[3]), os(f[4]);
    for (int32_t v; ls >> v;) c.Levels.push_back(v);
    for (int32_t v; os >> v;) c.Order.push_back(v);
    out.push_back(std::move(c));
  }
  return out;
}

bool IsNumberChar(char32_t C) {
  const UCharDirection d = u_charDirection(UChar32(C));
  return d == U_EUROPEAN_NUMBER || d == U_ARABIC_NUMBER;
}

// Levels per code point from the resolved blocks of the owner's chain; Classes are the
// blocks' classes before resolution (a number block is drawn left to right as a whole).
std::vector<int32_t> RunLevels(const TBidiDocument& D, const std::vector<THtTextRunBidi>& Classes,
                               const std::u16string& Text, int32_t Para) {
  std::vector<int32_t> unitLevel(Text.size(), Para);
  const THtTextRunBidi paraDir = Para ? bdRTL : bdLTR;
  const std::vector<THtLineBlock*> blocks = D.Blocks();
  for (size_t k = 0; k < blocks.size(); ++k) {
    const THtLineBlock* b = blocks[k];
    if (!b->IsText() || b->Count <= 0) continue;
    const int32_t base = b->Bidi == paraDir ? Para : Para + 1;
    for (int32_t i = b->Start - 1; i < b->Start - 1 + b->Count && i < int32_t(Text.size()); ++i)
      unitLevel[size_t(i)] =
          base + ((base & 1) && (Classes[k] == bdWeakLRT || IsNumberChar(Text[size_t(i)])) ? 1 : 0);
  }
  std::vector<int32_t> levels;
  std::vector<char32_t> cps;
  for (size_t i = 0; i < Text.size(); ++i) {
    char32_t cp = Text[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < Text.size()) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (Text[i + 1] - 0xDC00);
      levels.push_back(unitLevel[i]);
      cps.push_back(cp);
      ++i;
      continue;
    }
    levels.push_back(unitLevel[i]);
    cps.push_back(cp);
  }
  // L1: white space at the end of the line.
  for (size_t i = cps.size(); i-- > 0;) {
    const UCharDirection d = u_charDirection(UChar32(cps[i]));
    if (d != U_WHITE_SPACE_NEUTRAL && d != U_BOUNDARY_NEUTRAL) break;
    levels[i] = Para;
  }
  return levels;
}

// L2: the logical indices in visual order.
std::vector<int32_t> VisualOrder(const std::vector<int32_t>& Levels) {
  std::vector<int32_t> order(Levels.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = int32_t(i);
  int32_t top = 0, lowOdd = 1000;
  for (int32_t l : Levels) {
    top = std::max(top, l);
    if (l & 1) lowOdd = std::min(lowOdd, l);
  }
  for (int32_t lev = top; lev >= lowOdd; --lev)
    for (size_t i = 0; i < order.size();) {
      if (Levels[size_t(order[i])] < lev) {
        ++i;
        continue;
      }
      size_t j = i;
      while (j < order.size() && Levels[size_t(order[j])] >= lev) ++j;
      std::reverse(order.begin() + std::ptrdiff_t(i), order.begin() + std::ptrdiff_t(j));
      i = j;
    }
  return order;
}

// ICU's levels of the same paragraph.
std::vector<int32_t> IcuLevels(const std::u16string& Text, int32_t Para) {
  UErrorCode err = U_ZERO_ERROR;
  UBiDi* bidi = ubidi_open();
  ubidi_setPara(bidi, reinterpret_cast<const UChar*>(Text.data()), int32_t(Text.size()), UBiDiLevel(Para), nullptr,
                &err);
  std::vector<int32_t> out;
  const UBiDiLevel* levels = U_SUCCESS(err) ? ubidi_getLevels(bidi, &err) : nullptr;
  for (size_t i = 0; levels && i < Text.size(); ++i) {
    out.push_back(levels[i]);
    if (Text[i] >= 0xD800 && Text[i] <= 0xDBFF) ++i;
  }
  ubidi_close(bidi);
  return out;
}

// The canvas puts consecutive punctuation into one block; bracket pairing works on
// blocks that hold one bracket, so a block of two or more leaves UAX #9's N0 unexpressed.
bool OneBracketPerBlock(const std::vector<THtLineBlock*>& Blocks) {
  for (const THtLineBlock* b : Blocks) {
    int32_t n = 0;
    for (char16_t c : b->DisplayText())
      if (u_getIntPropertyValue(UChar32(c), UCHAR_BIDI_PAIRED_BRACKET_TYPE) != U_BPT_NONE) ++n;
    if (n > 1) return false;
  }
  return true;
}

struct TAgreement {
  int32_t Cases = 0, Levels = 0, Order = 0, IcuLevels = 0, IcuOrder = 0, IcuAgrees = 0, Unbuilt = 0;
  // Cases whose every block holds at most one paired bracket, and their agreement.
  int32_t Single = 0, SingleLevels = 0;
};

TAgreement Measure(const std::vector<TConformanceCase>& Cases) {
  TAgreement a;
  TBidiDocument ltr(u"<p id=owner style='white-space:pre'>x</p>");
  TBidiDocument rtl(u"<p id=owner dir=rtl style='white-space:pre'>x</p>");
  for (const TConformanceCase& c : Cases) {
    TBidiDocument& d = c.ParaLevel ? rtl : ltr;
    TTextElement* t = TTestDocument::TextIn(d.Owner);
    t->SetContent(c.Text);
    d.Flow->Reset();
    t->CalcBoxes(d.Flow);
    std::vector<THtLineBlock*> b = d.Blocks();
    ++a.Cases;
    if (b.empty() || std::u16string_view(t->DisplayText()) != c.Text) {
      ++a.Unbuilt;
      continue;
    }
    std::vector<THtTextRunBidi> classes;
    for (const THtLineBlock* r : b) classes.push_back(r->Bidi);
    ResolveBidiRuns(d.Flow, b.front(), b.back());
    const std::vector<int32_t> levels = RunLevels(d, classes, c.Text, c.ParaLevel);
    const std::vector<int32_t> icu = IcuLevels(c.Text, c.ParaLevel);
    if (icu == c.Levels) ++a.IcuAgrees;
    if (levels == icu) ++a.IcuLevels;
    if (OneBracketPerBlock(b)) {
      ++a.Single;
      if (levels == icu) ++a.SingleLevels;
    }
    if (VisualOrder(levels) == VisualOrder(icu)) ++a.IcuOrder;
    if (levels == c.Levels) ++a.Levels;
    if (VisualOrder(levels) == c.Order) ++a.Order;
  }
  return a;
}

// Every case in scope (about 90,000, a second's work). The figures are printed; the
// floor guards against regressions of the resolution.
TEST(BidiConformance, AgreesWithUnicodeCharacterTests) {
  if (!std::ifstream(kTestFile)) GTEST_SKIP() << "no " << kTestFile;
  int32_t total = 0;
  const std::vector<TConformanceCase> cases = LoadCases(1, total);
  ASSERT_GT(cases.size(), 1000u);
  const TAgreement a = Measure(cases);
  const auto pct = [&](int32_t N) { return 100.0 * N / std::max(a.Cases, 1); };
  std::cout << "BidiCharacterTest: " << total << " cases, " << a.Cases << " in scope\n"
            << "  against ICU: levels " << a.IcuLevels << " (" << pct(a.IcuLevels) << "%), order " << a.IcuOrder
            << " (" << pct(a.IcuOrder) << "%)\n"
            << "  against the file: levels " << a.Levels << " (" << pct(a.Levels) << "%), order " << a.Order << " ("
            << pct(a.Order) << "%); ICU agrees with the file in " << a.IcuAgrees << "\n"
            << "  cases with one bracket at most per block: " << a.Single << ", levels agree with ICU in "
            << a.SingleLevels << " (" << 100.0 * a.SingleLevels / std::max(a.Single, 1) << "%)\n";
  EXPECT_EQ(a.Unbuilt, 0);
  EXPECT_GE(pct(a.IcuAgrees), 99.9);  // the yardstick itself
  EXPECT_GE(pct(a.IcuLevels), 91.5);
  EXPECT_GE(pct(a.IcuOrder), 91.5);
  EXPECT_GE(100.0 * a.SingleLevels / std::max(a.Single, 1), 99.9);
}

}  // namespace
}  // namespace vyk::tests
