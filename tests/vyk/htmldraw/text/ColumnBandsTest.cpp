// Paged column bands: documents of two columns paged onto a recording canvas, each page
// dumped as what it shows and where: a line crossing its band's bottom goes on in the
// next band or on the next page, a child taller than a page spans the columns below the
// balanced lines before it, a child that fits a page but not its band waits for the next
// page, and break-after: column starts the next band. Two such pages are also painted on
// the raster canvas against a pinned picture.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/graphics/Surface.h"
#include "tests/support/TestSupport.h"
#include "tests/vyk/htcanvasGDIP/GPSupport.h"
#include "tests/vyk/htmldraw/document/PagingFixture.h"
#include "tests/vyk/htmldraw/text/LineBreakerFixture.h"
#include "vyk/htcanvasGDIP/CanvasGP.h"
#include "vyk/htmldraw/document/HtDocument.h"

namespace vyk::tests {
namespace {

// Per page, in drawing order, each text as "text@x,y" and each filled rectangle whose
// colour has a red channel below 100 as "#red@x,y,h" (the sheet's position, the
// recorded translations added).
std::vector<std::string> PageShows(TPagedDocument& D) {
  std::vector<std::string> pages;
  for (int32_t i = 0; i < D.Canvas.PageCount(); ++i) {
    std::string out;
    std::vector<std::pair<float, float>> saved;
    float dx = 0, dy = 0;
    const auto add = [&](const std::string& S) { out += (out.empty() ? "" : " ") + S; };
    const auto at = [](float X, float Y) {
      return std::to_string(int(std::lround(X))) + "," + std::to_string(int(std::lround(Y)));
    };
    auto* page = dynamic_cast<THtPageMeta*>(D.Canvas.GetPage(i));
    for (int32_t j = 0; page && j < page->Meta->Count(); ++j) {
      THtMetaCanvasRec* rec = page->Meta->GetRec(j);
      if (auto* m = dynamic_cast<THtMetaMatrixRec*>(rec)) {
        dx += m->M.a31();
        dy += m->M.a32();
      }
      if (auto* st = dynamic_cast<THtMetaStateRec*>(rec)) {
        if (st->Save) {
          saved.emplace_back(dx, dy);
        } else if (!saved.empty()) {
          std::tie(dx, dy) = saved.back();
          saved.pop_back();
        }
      }
      if (auto* t = dynamic_cast<THtMetaTextRec*>(rec))
        add(platform::StringToUtf8(t->Text) + "@" + at(t->R.Left + dx, t->R.Top + dy));
      if (auto* r = dynamic_cast<THtMetaRectRec*>(rec); r && r->Fill && ((r->BrushColor >> 16) & 0xFF) < 100)
        add("#" + std::to_string((r->BrushColor >> 16) & 0xFF) + "@" + at(r->X + dx, r->Y + dy) + "," +
            std::to_string(int(std::lround(r->w))) + "x" + std::to_string(int(std::lround(r->h))));
    }
    pages.push_back(out);
  }
  return pages;
}

String Lines(const char* First, int32_t N) {
  String s;
  for (int32_t i = 0; i < N; ++i) s += String(i ? u"<br>" : u"") + char16_t(First[0] + i);
  return s;
}

String Block(int32_t Red, int32_t Height, const String& Style = u"") {
  return platform::Utf8ToString("<div style='margin:0; height:" + std::to_string(Height) + "px; background: rgb(" +
                                std::to_string(Red) + ",0,0);") +
         Style + u"'></div>";
}

// A sheet of 384 x 144 px: 114 px of page below the default 15 px margins.
constexpr float kShortSheetH = 38.1f;

// Columns 100 px wide 16 px apart, Before above them.
String Owner(const String& Content, const String& Before = u"", const String& Style = u"") {
  return u"<body style='margin:0; line-height:20px'>" + Before +
         u"<div style='width:216px;column-count:2;column-gap:16px;" + Style + u"'>" + Content + u"</div></body>";
}

String Child(int32_t Red, const char* First, int32_t N, const String& Style = u"") {
  return platform::Utf8ToString("<div style='background: rgb(" + std::to_string(Red) + ",0,0);") + Style + u"'>" +
         Lines(First, N) + u"</div>";
}

struct TBandCase {
  const char* Name;
  String Html;
  std::vector<std::string> Pages;
};

class ColumnBands : public testing::TestWithParam<TBandCase> {};

TEST_P(ColumnBands, Table) {
  const TBandCase& c = GetParam();
  TFixedPitchPages d(c.Html);
  d.Doc.Doc->GeneratePagesForPrint(kSheetW, kShortSheetH, false, 0);
  EXPECT_EQ(PageShows(d.Doc), c.Pages);
}

// Lines and their texts are 20 px tall; the first column's left edge is at 15 on the
// sheet, the second's at 131; the page's top at 15.
const TBandCase kBandCases[] = {
    // 30 + 4 lines fill the first band; e would cross its bottom and starts the second
    // band, at the top; j would cross the last band's bottom and waits for the next page.
    {"a line crossing its band continues in the next, from the last on the next page",
     Owner(Block(10, 30) + Lines("a", 12)),
     {"#10@15,15,100x30 a@15,45 b@15,65 c@15,85 d@15,105 e@131,15 f@131,35 g@131,55 h@131,75 i@131,95",
      "j@15,15 k@15,35 l@131,15"}},
    // The child is 160 px tall, more than a page: the lines before it are balanced above
    // it and it is laid out the owner's full width, going on on the next page; the lines
    // after it open a segment whose bands are 34 px tall (114 - 80), one line each.
    {"a child taller than a page spans the columns",
     Owner(Lines("a", 2) + Child(20, "A", 8) + Lines("m", 4)),
     {"a@15,15 b@131,15 #20@15,35,216x80 A@15,35 B@15,55 C@15,75 D@15,95",
      "#20@15,15,216x80 E@15,15 F@15,35 G@15,55 H@15,75 m@15,95 n@131,95", "o@15,15 p@131,15"}},
    // 40 px above the owner leave bands of 74 px. The 60 px box does not fit below a and
    // b, so it starts the second band.
    {"a block that does not fit the rest of its band starts the next",
     Owner(Lines("a", 2) + Block(30, 60) + Lines("m", 2), Block(40, 40)),
     {"#40@15,15,354x40 a@15,55 b@15,75 #30@131,55,100x60", "m@15,15 n@131,15"}},
    // An 80 px box fits a page but no band: the next page, where the last segment is
    // balanced, the box in the first column.
    {"a block that fits a page but not its band waits for the next page",
     Owner(Lines("a", 2) + Block(30, 80) + Lines("m", 2), Block(40, 40)),
     {"#40@15,15,354x40 a@15,55 b@131,55", "#30@15,15,100x80 m@131,15 n@131,35"}},
    // With 30 px of padding the bands are 84 px tall and the 100 px child fits none. At
    // the top of the first band of an empty page it stays and breaks at the band's
    // bottom; below other content it waits for the next page. On the last page the
    // balance keeps m and n together (two orphans, two widows).
    {"a child at the top of an empty page stays in its band",
     Owner(Child(70, "A", 5) + Lines("m", 2), u"", u"padding-top:30px"),
     {"#70@15,45,100x80 A@15,45 B@15,65 C@15,85 D@15,105", "#70@15,45,100x20 E@15,45 m@131,45 n@131,65"}},
    {"a child below content on the page waits for the next",
     Owner(Child(70, "A", 5) + Lines("m", 2), Block(80, 10), u"padding-top:30px"),
     {"#80@15,15,354x10", "#70@15,45,100x80 A@15,45 B@15,65 C@15,85 D@15,105",
      "#70@15,45,100x20 E@15,45 m@131,45 n@131,65"}},
    // widows: 1 and orphans: 1 let the balance split m and n as before.
    {"a last page balanced without widows and orphans",
     Owner(Child(70, "A", 5) + Lines("m", 2), u"", u"padding-top:30px; widows:1; orphans:1"),
     {"#70@15,45,100x80 A@15,45 B@15,65 C@15,85 D@15,105", "#70@15,45,100x20 E@15,45 m@15,65 n@131,45"}},
    {"break-after column starts the next band",
     Owner(Lines("a", 2) + Block(50, 20, u"break-after:column") + Lines("c", 2)),
     {"a@15,15 b@15,35 #50@15,55,100x20 c@131,15 d@131,35"}},
    // column-fill: auto: the last page's lines stay in their bands as filled, where
    // balance (the first case) gives j k | l.
    {"column-fill auto leaves the last page unbalanced",
     Owner(Block(10, 30) + Lines("a", 12), u"", u"column-fill:auto"),
     {"#10@15,15,100x30 a@15,45 b@15,65 c@15,85 d@15,105 e@131,15 f@131,35 g@131,55 h@131,75 i@131,95",
      "j@15,15 k@15,35 l@15,55"}},
    {"column-fill auto with lines only", Owner(Lines("a", 3), u"", u"column-fill:auto"), {"a@15,15 b@15,35 c@15,55"}},
    {"column-fill balance with lines only", Owner(Lines("a", 3)), {"a@15,15 b@15,35 c@131,15"}},
    // column-span: all ends the set before it, balanced (a b | c d), lies across both
    // columns and a new set starts below it.
    {"a column-span all box between two balanced sets",
     Owner(Lines("a", 4) + Block(60, 20, u"column-span:all") + Lines("m", 4)),
     {"a@15,15 b@15,35 c@131,15 d@131,35 #60@15,55,216x20 m@15,75 n@15,95 o@131,75 p@131,95"}},
    // The spanning box does not fit the page: it breaks across the page at the owner's
    // full width, and the set after it starts below its rest on the next page.
    {"a column-span all box across a page break",
     Owner(Lines("a", 2) + Child(70, "A", 6, u"column-span:all") + Lines("m", 4)),
     {"a@15,15 b@131,15 #70@15,35,216x80 A@15,35 B@15,55 C@15,75 D@15,95",
      "#70@15,15,216x40 E@15,15 F@15,35 m@15,55 n@15,75 o@131,55 p@131,75"}},
};

INSTANTIATE_TEST_SUITE_P(Paged, ColumnBands, testing::ValuesIn(kBandCases), CaseName<TBandCase>);

// Two pages side by side: six boxes balanced into the two columns above a box taller than
// a page, which spans the columns on both pages; below it three boxes, the third breaking
// after its column, and three more in the second column.
std::unique_ptr<platform::graphics::TSurface> PaintColumnPages() {
  std::string html = "<body style='margin:0'><div style='column-count:2; column-gap:14px; background:#eee'>";
  for (int32_t i = 0; i < 6; ++i)
    html += "<div style='height:20px; margin:0 0 4px 0; background: rgb(" + std::to_string(60 + 20 * i) +
            ",120,220)'></div>";
  html += "<div style='padding:4px; background:#f96'>";
  for (int32_t i = 0; i < 14; ++i)
    html += "<div style='height:20px; margin:0 20px 2px; background: rgb(200," + std::to_string(60 + 8 * i) +
            ",40)'></div>";
  html += "</div>";
  for (int32_t i = 0; i < 6; ++i)
    html += "<div style='height:20px; margin:4px 0 0; background: rgb(60," + std::to_string(120 + 20 * i) + ",60)" +
            (i == 2 ? "; break-after:column" : "") + "'></div>";
  html += "</div></body>";
  THtDocument doc(&THtCanvasGP::ClassInfo, false);
  doc.Parse(platform::Utf8ToString(html));
  THtMetaCanvas pages;
  doc.Surface = &pages;
  doc.GeneratePagesForPrint(kSheetW, kSheetH, false, 0);
  doc.Surface = nullptr;
  EXPECT_EQ(pages.PageCount(), 2);
  return ::tests::PagesSideBySide(pages, 2, 384, 288);
}

TEST(ColumnBandsPicture, TwoPages) {
  ::tests::ExpectSceneMatchesReference("column bands", ::tests::DataDir() / "htmldraw/paint/column-bands.png",
                                       PaintColumnPages);
}

}  // namespace
}  // namespace vyk::tests
