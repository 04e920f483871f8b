// The HTML-to-PDF driver lays a document's boxes out once, for the sheet: before paging it
// only takes the 794 px viewport and the styles, and the pages come out as they did after
// a whole unpaged layout.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/rtl/String.h"
#include "tarnel/xVyk.h"
#include "tests/support/TestSupport.h"
#include "vyk/htcanvas/MetaCanvas.h"
#include "vyk/htcanvas/MetaList.h"
#include "vyk/htcanvas/MetaRecords.h"
#include "vyk/htcanvasGDI/MetaCanvasGDI.h"
#include "vyk/htmlcss/BaseElementStyle.h"
#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htmlpars/HtmlParser.h"

namespace tarnel::tests {
namespace {

using namespace vyk;
using ::tests::TempDir;

String U16(const std::filesystem::path& Path) { return platform::Utf8ToString(Path.string()); }

// Documents whose paging reads what comes before it: media queries of the 794 px
// viewport, list markers split over pages, a page rule, running bands, floated tables
// beside text, footnotes, a landscape section.
std::string Paragraphs(int32_t Count, const char* Tag = "p") {
  std::string html;
  for (int32_t i = 0; i < Count; ++i)
    html += std::string("<") + Tag + ">Line " + std::to_string(i) + " of some words that wrap over the width of the "
            "page, with more words after them.</" + Tag + ">";
  return html;
}

const std::vector<std::pair<const char*, std::string>>& Documents() {
  static const std::vector<std::pair<const char*, std::string>> documents = {
      {"media query of the viewport",
       "<style>@media (max-width: 800px) { p { font-size: 24px } } @media (min-width: 801px) { p { color: red } }"
       "</style>" + Paragraphs(40)},
      {"list items over pages", "<ul>" + Paragraphs(60, "li") + "</ul><ol><li><p>first</p><pre>a\nb</pre></li></ol>"},
      {"page rule and bands",
       "<style>@page { size: A5; margin: 20mm } .h { position: running(heading) }</style>"
       "<div class=h>Running head</div>" + Paragraphs(30)},
      {"table beside text",
       "<div><table style='float:left;width:200px' border=1><tr><td>cell</td></tr><tr><td>two</td></tr></table>" +
           Paragraphs(20) + "</div><table border=1>" + [] {
             std::string rows;
             for (int32_t i = 0; i < 80; ++i) rows += "<tr><td>" + std::to_string(i) + "</td><td>row</td></tr>";
             return rows;
           }() + "</table>"},
      {"footnotes", "<p>Text<span class=footnote style='float:footnote'>A note</span> goes on.</p>" + Paragraphs(45)},
      {"landscape section", "<doc-section size='A4 landscape'>" + Paragraphs(25) + "</doc-section>"},
  };
  return documents;
}

// The recorded pages as text: per page, each text, ellipse and rectangle with its place.
std::string PagesText(THtCanvas* Surface) {
  std::string out;
  char line[160];
  for (int32_t p = 0; p < Surface->PageCount(); ++p) {
    out += "page " + std::to_string(p + 1) + "\n";
    auto* page = dynamic_cast<THtPageMeta*>(Surface->GetPage(p));
    for (int32_t i = 0; page && page->Meta && i < page->Meta->Count(); ++i) {
      THtMetaCanvasRec* rec = page->Meta->GetRec(i);
      if (auto* t = dynamic_cast<THtMetaTextRec*>(rec)) {
        std::snprintf(line, sizeof line, " %.2f %.2f ", double(t->R.Left), double(t->R.Top));
        out += "  text" + std::string(line) + platform::StringToUtf8(t->Text) + "\n";
      } else if (auto* e = dynamic_cast<THtMetaEllipseRec*>(rec)) {
        std::snprintf(line, sizeof line, "  ellipse %.2f %.2f\n", double(e->X), double(e->Y));
        out += line;
      } else if (auto* r = dynamic_cast<THtMetaRectRec*>(rec)) {
        std::snprintf(line, sizeof line, "  rect %.2f %.2f %.2f %.2f\n", double(r->X), double(r->Y), double(r->w),
                      double(r->h));
        out += line;
      }
    }
  }
  return out;
}

enum class TBeforePaging { WholeLayout, StylesOnly };

std::string PagedAfter(const std::string& Html, TBeforePaging Before) {
  THtDocument doc(&THtMetaCanvasGDI::ClassInfo, false);
  doc.SharedStyles = false;
  doc.Media = cmPrint;
  doc.Parse(platform::Utf8ToString(Html), heUTF8, 0);
  if (Before == TBeforePaging::WholeLayout)
    doc.CalcSize(794, 0);
  else
    doc.StyleForViewport(TRectF{0, 0, 794, 0});
  doc.GeneratePagesForPrint(0, 0, false, 0);
  return PagesText(doc.Surface);
}

TEST(VykDriverLayout, PagesAreTheSameAfterTheStylesAloneAsAfterAWholeLayout) {
  for (const auto& [name, html] : Documents()) {
    const std::string whole = PagedAfter(html, TBeforePaging::WholeLayout);
    EXPECT_NE(whole.find("page 2"), std::string::npos) << name << " should need more than a page";
    EXPECT_EQ(PagedAfter(html, TBeforePaging::StylesOnly), whole) << name;
  }
}

TEST(VykDriverLayout, StylingForTheViewportTakesItsSizeAndStylesWithoutALayout) {
  THtDocument doc(&THtMetaCanvasGDI::ClassInfo, false);
  doc.Media = cmPrint;
  doc.Parse(u"<style>@media (max-width: 800px) { p { font-size: 24px } }</style><p>x</p>", heUTF8, 0);
  int32_t layouts = 0;
  TDocumentLayoutSeams& seams = DocumentLayoutSeams();
  const TDocumentLayoutSeams saved = seams;
  seams.PositionOutOfFlow = [&](THtDocument* D) {
    ++layouts;
    D->PositionOutOfFlow();
  };
  doc.StyleForViewport(TRectF{0, 0, 794, 0});
  const int32_t afterStyles = layouts;
  doc.CalcSize(794, 0);
  seams = saved;
  EXPECT_EQ(afterStyles, 0);
  EXPECT_EQ(layouts, 1);
  EXPECT_EQ(doc.ClientWidth, 794);
  TElement* p = nullptr;
  for (THtNode* n = &doc; n && !p; n = n->NextNode())
    if (n->Tag() == u"p") p = TElement::From(n);
  ASSERT_NE(p, nullptr);
  ASSERT_NE(p->BaseStyle(), nullptr);
  EXPECT_EQ(p->BaseStyle()->IntFontSize, 24);
}

// The conversion itself: no unpaged layout before paging; one where a script's load
// handler may read it.
TEST(VykDriverLayout, TheConversionLaysTheBoxesOutOnlyForTheSheet) {
  const TempDir dir;
  ::tests::WriteFileText(dir / "a.html", Paragraphs(80));
  int32_t unpaged = 0, paged = 0;
  TDocumentLayoutSeams& seams = DocumentLayoutSeams();
  const TDocumentLayoutSeams saved = seams;
  seams.PositionOutOfFlow = [&](THtDocument* D) {
    ++(D->Paged ? paged : unpaged);
    D->PositionOutOfFlow();
  };
  const bool converted = ConvertHTMLToPDF(U16(dir / "a.html"), U16(dir / "a.pdf"), false, false, nullptr);
  seams = saved;
  ASSERT_TRUE(converted);
  EXPECT_EQ(unpaged, 0);
  EXPECT_GE(paged, 1);
}

}  // namespace
}  // namespace tarnel::tests
