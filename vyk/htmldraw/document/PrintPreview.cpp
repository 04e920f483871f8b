/*
 * Builds the preview's HTML as one string from the page count and page sizes of the document's
 * canvas; nothing is drawn here. GeneratePrintPreviewTemplate writes the style block, opens the
 * container and fills it sheet by sheet. With one page per sheet it hands over to PreviewPageList,
 * which also writes the container's closing tag. Larger sheets are tables of images filled row by
 * row. Image sources and page attributes count from 0, while the ids of the sheets and the numbers
 * shown on them count from 1.
 */
#include "vyk/htmldraw/document/PrintPreview.h"

#include <algorithm>
#include <string>

#include "vyk/htcanvas/Canvas.h"
#include "vyk/htcanvas/Page.h"
#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htutils/Numbers.h"

namespace vyk {

using platform::String;

namespace {

String Num(int64_t N) {
  const std::string s = std::to_string(N);
  return String(s.begin(), s.end());
}

int64_t RoundEven(double X) { return int64_t(HtRoundHalfEven(X)); }

// Null for a missing document, a document without a canvas and a canvas without pages alike, so a
// caller that gets a canvas may read page 0 unchecked.
THtCanvas* PagesOf(THtDocument* Doc) {
  return Doc && Doc->Surface && Doc->Surface->PageCount() > 0 ? Doc->Surface : nullptr;
}

String Img(int64_t K) {
  const String k = Num(K);
  return u"<img id=\"pageimage" + k + u"\" class=\"pageimage\" page=\"" + k + u"\" src=\"" + k + u"\"/>";
}

// Ends the last cell, row and table, and also the sheet's div that GeneratePrintPreviewTemplate
// opened.
const char16_t* const kCloseTable = u"</td></tr></table></div>";

// Two pages on one sheet, stacked or side by side.
String TwoPageBody(int64_t S, bool Stacked) {
  // The first page of sheet S is 2 * S, so sheet 3 shows pages 6 and 7. The rule between them is
  // the first cell's border: below it when stacked, at its right when side by side.
  if (Stacked)
    return u"<table width=\"100%\" height=\"100%\" cellspacing=\"0\"><tr height=\"50%\"><td width=\"100%\" "
           u"style=\"border-bottom: solid #ea5 1px\">" +
           Img(2 * S) + u"</td></tr><tr height=\"50%\"><td width=\"100%\">" + Img(2 * S + 1) + kCloseTable;
  return u"<table width=\"100%\" height=\"100%\" cellspacing=\"0\"><tr height=\"100%\"><td width=\"50%\" "
         u"style=\"border-right: solid #ea5 1px\">" +
         Img(2 * S) + u"</td><td width=\"50%\">" + Img(2 * S + 1) + kCloseTable;
}

// Borders are drawn just on the edges between cells, so each cell has its own style. Sheet 1 shows
// pages 4 and 5 above 6 and 7.
String FourPageBody(int64_t S) {
  return String(u"<table cellspacing=\"0\" style=\"height: 100%; \"><tr height=\"50%\">") +
         u"<td width=\"50%\" style=\"border-bottom: solid #ea5 1px;border-right: solid #ea5 1px;\">" + Img(4 * S) +
         u"</td><td width=\"50%\" style=\"border-bottom: solid #ea5 1px;\">" + Img(4 * S + 1) +
         u"</td></tr><tr height=\"50%\"><td width=\"50%\" style=\"border-right: solid #ea5 1px;\">" +
         Img(4 * S + 2) + u"</td><td width=\"50%\">" + Img(4 * S + 3) + kCloseTable;
}

String SixPageBody(int64_t S, bool ThreeColumns) {
  const String both = u"style=\"border-bottom: solid #ea5 1px;border-right: solid #ea5 1px;\">";
  // Two rows of three here, three rows of two below; both count row by row. Sheet 1 begins with
  // page 6, and in three columns its second row begins with page 9.
  if (ThreeColumns) {
    const String td = u"<td width=\"33.3%\" ";
    return String(u"<table cellspacing=\"0\" style=\"height: 100%\"><tr height=\"50%\">") + td + both + Img(6 * S) +
           u"</td>" + td + both + Img(6 * S + 1) + u"</td>" + td + u"style=\"border-bottom: solid #ea5 1px;\">" +
           Img(6 * S + 2) + u"</td></tr><tr height=\"50%\">" + td + u"style=\"border-right: solid #ea5 1px;\">" +
           Img(6 * S + 3) + u"</td>" + td + u"style=\"border-right: solid #ea5 1px;\">" + Img(6 * S + 4) +
           u"</td><td width=\"33.3%\">" + Img(6 * S + 5) + kCloseTable;
  }
  const String td = u"<td width=\"50%\" ";
  const String bottom = u"style=\"border-bottom: solid #ea5 1px;\">";
  return String(u"<table cellspacing=\"0\" style=\"height: 100%\"><tr height=\"33.3%\">") + td + both + Img(6 * S) +
         u"</td>" + td + bottom + Img(6 * S + 1) + u"</td></tr><tr height=\"33.3%\">" + td + both + Img(6 * S + 2) +
         u"</td>" + td + bottom + Img(6 * S + 3) + u"</td></tr><tr height=\"33.3%\">" + td +
         u"style=\"border-right: solid #ea5 1px;\">" + Img(6 * S + 4) + u"</td><td width=\"50%\">" + Img(6 * S + 5) +
         kCloseTable;
}

}  // namespace

String PreviewPageList(THtDocument* PrintDoc, float AScale) {
  String out;
  // Without pages the loop is skipped and the closing tag alone is returned, which keeps the
  // caller's container balanced.
  if (THtCanvas* c = PagesOf(PrintDoc))
    for (int32_t i = 0; i < c->PageCount(); ++i) {
      THtPage* p = c->GetPage(i);
      const String n = Num(i + 1), k = Num(i);
      out += u"<div class=\"page\" id=\"page" + n + u"\" page=\"" + k + u"\" style=\"width:" +
             HtFloatToStr(double(float(p->WidthPx) * AScale), 2) + u"px;height:" +
             HtFloatToStr(double(float(p->HeightPx) * AScale), 2) + u"px\"><img id=\"pageimage" + k +
             u"\" class=\"pageimage\" page=\"" + k + u"\" src=\"" + k + u"\"/><div class=\"pagenum\">" + n +
             u"</div></div>";
    }
  return out + u"</div>";
}

String GeneratePrintPreviewTemplate(THtDocument* PrintDoc, int32_t Zoom, int32_t HPages, int32_t VPages,
                                    bool ColumnView) {
  THtCanvas* c = PagesOf(PrintDoc);
  if (!c) return String();
  const int32_t sum = HPages + VPages;
  const double scale = double(Zoom) / 100;
  // The first page's size stands for all sheets in the style block; PreviewPageList overrides it
  // with inline sizes for each page.
  double w = c->GetPage(0)->WidthPx, h = c->GetPage(0)->HeightPx;
  // Two and six pages go on a turned sheet.
  if (sum == 3 || sum == 5) std::swap(w, h);
  // The gap is 12 pixels at 100 percent and shrinks with the zoom, but not below 4: at 25 percent,
  // 3 becomes 4. The body's vertical margin is one and a half times the gap, so 12 gives 18.
  const int64_t m = std::max<int64_t>(RoundEven(double(Zoom) * 12 / 100), 4);
  String out = u"<style> body {margin: " + Num(RoundEven(double(m) * 1.5)) + u"px " + Num(m) +
               u"px} .page {width: " + Num(RoundEven(scale * w)) + u"px; height: " + Num(RoundEven(scale * h)) +
               u"px; margin: " + Num(m) + u"px " + Num(m) +
               u"px; } .pageimage {width: 100%; display: block;  } td {vertical-align: top}  .title {text-align: "
               u"center; color: #fe9; font-size: 18px; font-family: Arial; padding-top: 5px;}</style><body class=\"" +
               (ColumnView ? u"column" : u"row") +
               u"\"><div class=\"title\" id=\"title\"></div><div id=\"container\" class=\"sortable\">";
  // No closing tag is added here, since PreviewPageList ends the container itself.
  if (sum == 2) return out + PreviewPageList(PrintDoc, float(scale));
  if (sum < 3 || sum > 5) return out + u"</div>";
  const int32_t perSheet = sum == 3 ? 2 : sum == 4 ? 4 : 6;
  // Index of the last sheet, rounding up: 8 pages at four per sheet give 7 / 4 = 1, so two sheets,
  // and a ninth page gives a third.
  const int64_t last = (c->PageCount() - 1) / perSheet;
  for (int64_t s = 0; s <= last; ++s) {
    out += u"<div id=\"page" + Num(s + 1);
    // The branches write the same attributes and differ just in their order and a space.
    if (sum == 3)
      out += u"\" page=\"" + Num(s) + u"\" class=\"page\"><div class=\"pagenum\">";
    else
      out += u"\" class=\"page\" page=\"" + Num(s) + (sum == 4 ? u"\" ><div class=\"pagenum\">" : u"\"><div class=\"pagenum\">");
    out += Num(s + 1) + u"</div>";
    out += sum == 3 ? TwoPageBody(s, VPages == 2) : sum == 4 ? FourPageBody(s) : SixPageBody(s, HPages == 3);
  }
  return out + u"</div>";
}

}  // namespace vyk
