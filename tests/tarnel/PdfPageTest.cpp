// Pages: the media box and its sides, the tracked text state's limits, and the width of
// 8-bit text in the tracked font.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tarnel/PdfDocument.h"
#include "tarnel/PdfErrors.h"
#include "tarnel/PdfFont.h"
#include "tarnel/PdfPage.h"
#include "tarnel/PdfXref.h"
#include "tests/tarnel/PdfTestSupport.h"

namespace tarnel::tests {
namespace {

TEST(PdfPage, TheMediaBoxHasTheDocumentsSizeAndSwapsForLandscape) {
  TPdfDocument doc;
  TPdfPage* page = doc.AddPage();
  EXPECT_EQ(ValueText(*page->PdfArrayByName("MediaBox")), "[0 0 595 842]");
  EXPECT_FALSE(page->PageLandscape());
  page->SetPageLandscape(true);
  EXPECT_EQ(page->PageWidth(), 842);
  EXPECT_EQ(page->PageHeight(), 595);
  page->SetPageLandscape(true);
  EXPECT_EQ(page->PageWidth(), 842);
  page->SetPageHeight(1000);
  EXPECT_EQ(ValueText(*page->PdfArrayByName("MediaBox")), "[0 0 842 1000]");
  EXPECT_TRUE(page->SaveAtTheEnd());
  // A page outside any document is only drawn on: no media box.
  TPdfPage loose(nullptr);
  EXPECT_EQ(loose.ItemCount(), 0);
  EXPECT_EQ(loose.PageWidth(), 0);
}

struct TLimitCase {
  const char* Name;
  void (TPdfPage::*Set)(float);
  float (TPdfPage::*Get)() const;
  float Accepted[2];
  float Refused[2];
};

void PrintTo(const TLimitCase& C, std::ostream* Out) { *Out << C.Name; }

class PdfPageLimit : public ::testing::TestWithParam<TLimitCase> {};

TEST_P(PdfPageLimit, ValuesOutsideTheRangeRaiseWithTheSettersName) {
  const TLimitCase& c = GetParam();
  TPdfDocument doc;
  TPdfPage* page = doc.AddPage();
  for (float v : c.Accepted) {
    (page->*c.Set)(v);
    EXPECT_EQ((page->*c.Get)(), v);
  }
  for (float v : {c.Refused[0], c.Refused[1], NAN}) {
    try {
      (page->*c.Set)(v);
      FAIL() << v;
    } catch (const EPdfInvalidValue& e) {
      EXPECT_STREQ(e.what(), c.Name);
    }
    EXPECT_EQ((page->*c.Get)(), c.Accepted[1]);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, PdfPageLimit,
    ::testing::Values(
        TLimitCase{"SetFontSize", &TPdfPage::SetFontSize, &TPdfPage::FontSize, {0, 2000}, {-0.5f, 2000.5f}},
        TLimitCase{"SetCharSpace", &TPdfPage::SetCharSpace, &TPdfPage::CharSpace, {-30, 300}, {-30.5f, 300.5f}},
        TLimitCase{"SetLeading", &TPdfPage::SetLeading, &TPdfPage::Leading, {300, 0}, {-1, 301}},
        TLimitCase{"SetWordSpace", &TPdfPage::SetWordSpace, &TPdfPage::WordSpace, {1e6f, 0}, {-0.01f, -1e6f}}),
    [](const auto& Info) { return std::string(Info.param.Name); });

TEST(PdfPage, HorizontalScalingIsClampedWithoutError) {
  TPdfDocument doc;
  TPdfPage* page = doc.AddPage();
  EXPECT_EQ(page->HorizontalScaling(), 0);
  page->SetHorizontalScaling(5);
  EXPECT_EQ(page->HorizontalScaling(), 10);
  page->SetHorizontalScaling(500);
  EXPECT_EQ(page->HorizontalScaling(), 300);
  page->SetHorizontalScaling(80);
  EXPECT_EQ(page->HorizontalScaling(), 80);
}

// 500 thousandths for every byte but 'i' (250) and the blank (0 in some fonts: 200 here).
class TTestFont : public TPdfFont {
 public:
  explicit TTestFont(TPdfXref* Xref) : TPdfFont(Xref, "Test") {}
  uint16_t GetAnsiCharWidth(std::string_view Text, int32_t Pos) const override {
    const char c = Text[static_cast<size_t>(Pos - 1)];
    return c == 'i' ? 250 : c == ' ' ? 200 : 500;
  }
};

TEST(PdfPage, TextWidthAddsSpacingsBetweenCharacters) {
  TPdfDocument doc;
  TPdfPage* page = doc.AddPage();
  TTestFont font(doc.Xref());
  page->SetFont(&font);
  page->SetFontSize(10);
  EXPECT_FLOAT_EQ(page->TextWidth("ai"), 7.5f);
  page->SetCharSpace(1);
  page->SetWordSpace(3);
  // a (5 + 1), blank (2 + 1 + 3), b (5 + 1), less the last character spacing.
  EXPECT_FLOAT_EQ(page->TextWidth("a b"), 17);
  // A blank at the end gets no word spacing.
  EXPECT_FLOAT_EQ(page->TextWidth("a "), 8);
  EXPECT_FLOAT_EQ(page->TextWidth(""), -1);
  page->SetHorizontalScaling(50);
  EXPECT_FLOAT_EQ(page->TextWidth("aa"), 2 * (2.5f + 1) - 1);
  // Without a font every character is empty, and empty ones get no spacing.
  page->SetFont(nullptr);
  EXPECT_FLOAT_EQ(page->TextWidth("a b"), 2);
}

TEST(PdfPage, MeasureTextAnswersThePositionAfterWhatFits) {
  TPdfDocument doc;
  TPdfPage* page = doc.AddPage();
  TTestFont font(doc.Xref());
  page->SetFont(&font);
  page->SetFontSize(10);
  EXPECT_EQ(page->MeasureText("ab", 7), 2);
  EXPECT_EQ(page->MeasureText("ab", 4.9f), 0);
  EXPECT_EQ(page->MeasureText("ab", 10), 3);
  EXPECT_EQ(page->MeasureText("aib", 7.5f), 3);
  EXPECT_EQ(page->MeasureText("", 0), 1);
}

}  // namespace
}  // namespace tarnel::tests
