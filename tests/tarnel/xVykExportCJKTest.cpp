// The CJK-aware exporter: pages are kept back until the end, the East Asian language is
// decided once from the whole text, and every page is drawn with that hint.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/rtl/BinaryStream.h"
#include "tarnel/PdfDocument.h"
#include "tarnel/xVyk.h"
#include "tests/support/TestSupport.h"
#include "tests/tarnel/PdfTestSupport.h"
#include "vyk/htcanvas/Font.h"
#include "vyk/htcanvas/FontCollection.h"
#include "vyk/htcanvas/MetaCanvas.h"
#include "vyk/htcanvas/MetaImageRecords.h"
#include "vyk/htcanvas/MetaList.h"
#include "vyk/htcanvas/MetaRecords.h"
#include "vyk/htcanvas/PagedExporter.h"
#include "vyk/htcanvasGDI/CanvasGDI.h"
#include "vyk/htcanvasGDI/MetaCanvasGDI.h"
#include "vyk/htmldraw/document/HtDocument.h"

namespace tarnel::tests {
namespace {

using namespace vyk;
using ::tests::TempDir;

THtFont* Arial() { return THtCanvasGDI::ClassInfo.SharedFontCollection()->GetFont(u"Arial", 12, {}); }

THtMetaList* Page(std::vector<std::unique_ptr<THtMetaList>>& Keep, std::initializer_list<std::u16string_view> Texts) {
  auto list = std::make_unique<THtMetaList>(true);
  float y = 10;
  for (std::u16string_view text : Texts) {
    list->Add(new THtMetaTextRec(String(text), TRectF{10, y, 400, y + 16}, Arial(), THtTextStyle()));
    y += 20;
  }
  Keep.push_back(std::move(list));
  return Keep.back().get();
}

TEST(VykExportCJK, OnlyTextRecordsWithWideCharactersAreCollected) {
  std::vector<std::unique_ptr<THtMetaList>> lists;
  TxHtTarnelExportCJK exporter;
  exporter.BeginDocument();
  EXPECT_TRUE(exporter.RenderPage(Page(lists, {u"Latin only", u"caf\u00E9 \u10FF"}), 794, 1123));
  EXPECT_TRUE(exporter.RenderPage(nullptr, 794, 1123));
  EXPECT_TRUE(exporter.RenderPage(Page(lists, {u"a \u1100 b", u"plain", u"\u65E5\u672C"}), 794, 1123));
  EXPECT_EQ(exporter.KeptCount(), 3);
  // Nothing is drawn or counted while the pages are kept.
  EXPECT_EQ(exporter.PageIndex(), 0);
  EXPECT_EQ(exporter.Page(), -1);
  EXPECT_EQ(exporter.CollectWideText(), u"a \u1100 b \u65E5\u672C ");
  exporter.EndDocument();
  EXPECT_EQ(exporter.KeptCount(), 0);
  EXPECT_EQ(exporter.PageIndex(), 3);
}

TEST(VykExportCJK, TheWholeTextDecidesTheHint) {
  struct TCase {
    const char* Name;
    std::vector<std::u16string_view> Pages;
    TZvCJKHint Before;
    TZvCJKHint After;
  };
  const std::vector<TCase> cases = {
      {"Latin first, kana and kanji later", {u"Preface", u"\u3072\u3089\u304C\u306A \u6F22\u5B57"}, zvHintNone,
       zvHintJapanese},
      {"Han only", {u"\u6F22\u5B57\u56FD\u8A9E"}, zvHintNone, zvHintChinese},
      {"Hangul beside fewer Han", {u"\uD55C\uAD6D\uC5B4 \u6F22\u5B57"}, zvHintNone, zvHintKorean},
      // No character at U+1100 or above: the hint set before stays.
      {"Latin only", {u"Preface", u"Chapter one"}, zvHintKorean, zvHintKorean},
  };
  for (const TCase& c : cases) {
    std::vector<std::unique_ptr<THtMetaList>> lists;
    TxHtTarnelExportCJK exporter;
    exporter.BeginDocument();
    if (c.Before != zvHintNone) exporter.PDF()->SetCJKHint(c.Before);
    for (std::u16string_view text : c.Pages) exporter.RenderPage(Page(lists, {text}), 794, 1123);
    EXPECT_EQ(exporter.PDF()->CJKHint(), c.Before) << c.Name;
    exporter.EndDocument();
    EXPECT_EQ(exporter.PDF()->CJKHint(), c.After) << c.Name;
    EXPECT_EQ(exporter.PageIndex(), int32_t(c.Pages.size())) << c.Name;
  }
}

TEST(VykExportCJK, ASpentBudgetEndsThePdfWithThePageItRanOutOn) {
  std::vector<std::unique_ptr<THtMetaList>> lists;
  TxHtTarnelExportCJK exporter;
  exporter.BeginDocument();
  for (const char16_t* text : {u"one", u"two", u"three"}) EXPECT_TRUE(exporter.RenderPage(Page(lists, {text}), 794, 1123));
  PagedExportStartTick = HtExportTickCount() - 10000;
  PagedExportBudgetMS = 1;
  exporter.EndDocument();
  PagedExportBudgetMS = 0;
  EXPECT_EQ(exporter.PageIndex(), 1);
  EXPECT_TRUE(exporter.OutOfTime());
  EXPECT_EQ(exporter.KeptCount(), 0);
}

TEST(VykExportCJK, AnEmptyDocumentWritesNoHint) {
  TxHtTarnelExportCJK exporter;
  exporter.BeginDocument();
  exporter.EndDocument();
  EXPECT_EQ(exporter.PDF()->CJKHint(), zvHintNone);
  EXPECT_EQ(exporter.PageIndex(), 0);
}

std::string FontNames(const std::filesystem::path& File) {
  std::string names;
  for (const std::string& font : PdfFontList(File)) names += font.substr(0, font.find(' ')) + "\n";
  return names;
}

// Kanji on page 1, kana only on page 2: the first page already takes the Japanese face.
TEST(VykExportCJK, AJapaneseDocumentUsesItsFacesFromTheFirstPage) {
  const TempDir dir;
  ::tests::WriteFileText(dir / "ja.html",
                         "<html><head><meta charset='utf-8'></head><body><p>Introduction \xE6\xBC\xA2\xE5\xAD\x97 "
                         "\xE5\x9B\xBD\xE8\xAA\x9E</p><div style='page-break-before:always'><p>\xE3\x81\xB2\xE3\x82\x89"
                         "\xE3\x81\x8C\xE3\x81\xAA</p></div></body></html>");
  THtDocument doc(&THtMetaCanvasGDI::ClassInfo, false);
  doc.LoadfromFile(platform::Utf8ToString((dir / "ja.html").string()));
  doc.CalcSize(794, 0);
  doc.GeneratePagesForPrint(0, 0, false, 0);
  auto* canvas = dynamic_cast<THtMetaCanvas*>(doc.Surface);
  ASSERT_NE(canvas, nullptr);
  ASSERT_EQ(canvas->PageCount(), 2);
  auto save = [&](THtPagedExporter& Exporter, const std::filesystem::path& File) {
    canvas->ExportTo(&Exporter);
    platform::TFileStream out(File, platform::FileMode::Create);
    Exporter.SavetoStream(out);
  };
  TxHtTarnelExportCJK deferred;
  save(deferred, dir / "cjk.pdf");
  THtTarnelExport direct;
  save(direct, dir / "direct.pdf");
  EXPECT_EQ(QpdfProblems(dir / "cjk.pdf"), "");
  // Drawn page by page, the kanji of page 1 take a Chinese face before any kana is seen.
  const std::string directFonts = FontNames(dir / "direct.pdf");
  EXPECT_NE(directFonts.find("MicrosoftYaHei"), std::string::npos) << directFonts;
  EXPECT_EQ(FontNames(dir / "cjk.pdf"), "TimesNewRoman\nMSGothic\n");
  const std::string text = RunTool("pdftotext '" + (dir / "cjk.pdf").string() + "' -");
  EXPECT_NE(text.find("Introduction \xE6\xBC\xA2\xE5\xAD\x97 \xE5\x9B\xBD\xE8\xAA\x9E"), std::string::npos) << text;
  EXPECT_NE(text.find("\xE3\x81\xB2\xE3\x82\x89\xE3\x81\x8C\xE3\x81\xAA"), std::string::npos) << text;
}

// Once drawn, a kept page's records are freed when the exporter may release them, but
// not those of a page that draws a picture (pictures are told apart by address); and
// nothing is freed unless asked.
TEST(VykExportCJK, DrawnPagesLetTheirRecordsGoOnlyWhenAllowed) {
  for (const bool release : {false, true}) {
    std::vector<std::unique_ptr<THtMetaList>> lists;
    TxHtTarnelExportCJK exporter;
    exporter.ReleaseDrawnPages = release;
    exporter.BeginDocument();
    THtMetaList* text = Page(lists, {u"first page", u"\u6F22\u5B57"});
    THtMetaList* picture = Page(lists, {u"second page"});
    picture->Add(new THtMetaImageRec(nullptr, TRectF{0, 0, 10, 10}, TRectF{10, 40, 20, 50}, 1));
    exporter.RenderPage(text, 794, 1123);
    exporter.RenderPage(picture, 794, 1123);
    exporter.EndDocument();
    EXPECT_EQ(exporter.PageIndex(), 2);
    EXPECT_EQ(text->Count(), release ? 0 : 2) << release;
    EXPECT_EQ(picture->Count(), 2) << release;
  }
}

}  // namespace
}  // namespace tarnel::tests
