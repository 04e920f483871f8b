// The text-building route from a property container to CSS: ready declaration text with
// its own fixed spacing, for the conditional parts of table styles, page borders and
// cell margins.
#include <string_view>

#include "vyk/htmlpars/HtNode.h"
#include "vyk/htoffice/docx/DOCXDocument.h"
#include "vyk/htoffice/docx/DOCXValues.h"
#include "vyk/htutils/Colors.h"
#include "vyk/htutils/Numbers.h"

namespace vyk {

namespace {

constexpr uint32_t kUnreadableColor = 1;

void AppendTwips(String& Out, const THtNode* E, std::u16string_view Attr, std::u16string_view Lead, int32_t Divisor) {
  if (!E->HasAttribute(Attr)) return;
  Out += Lead;
  Out += DocxTwipsToPt(E->GetAttribute(Attr), Divisor, true);
  Out += u"pt;";
}

void AppendIndents(String& Out, const THtNode* E) {
  AppendTwips(Out, E, u"w:start", u" margin-left: ", 20);
  AppendTwips(Out, E, u"w:left", u" margin-left: ", 20);
  AppendTwips(Out, E, u"w:end", u" margin-right: ", 20);
  AppendTwips(Out, E, u"w:right", u" margin-right: ", 20);
  if (E->HasAttribute(u"w:hanging"))
    AppendTwips(Out, E, u"w:hanging", u" text-indent: ", -20);
  else
    AppendTwips(Out, E, u"w:firstLine", u" text-indent: ", 20);
}

void AppendSpacing(String& Out, const THtNode* E) {
  AppendTwips(Out, E, u"w:before", u" margin-top: ", 20);
  AppendTwips(Out, E, u"w:after", u" margin-bottom: ", 20);
  if (!E->HasAttribute(u"w:line")) return;
  const String line = E->GetAttribute(u"w:line");
  const String rule = E->GetAttribute(u"w:lineRule");
  if (rule == u"atLeast") {
    const String height = DocxAtLeastLineHeight(line);
    if (!height.empty()) Out += u" line-height: " + height + u";";
  } else if (rule == u"exact" || rule == u"exactly") {
    const String height = DocxExactLineHeight(line);
    if (!height.empty()) Out += u" line-height: " + height + u";";
  } else if (line != u"240") {
    Out += u" line-height: " + HtFloatToStr((DocxWholeNumber(line) - 240.0) / 240.0 + 1.2, 2) + u";";
  } else {
    Out += u"line-height: 1.2;";
  }
}

// A colour declaration, left out for a colour the parser could not read.
void AppendColor(String& Out, std::u16string_view Lead, uint32_t Color) {
  if (Color == kUnreadableColor) return;
  Out += Lead;
  Out += HtColorToHTML(Color);
  Out += u";";
}

}  // namespace

String TDOCXDocument::PropsToCSS(const THtNode* Container) const {
  String out;
  if (!Container) return out;
  for (int32_t i = 0; i < Container->Count(); ++i) {
    const THtNode* e = Container->GetNode(i);
    const String& tag = e->Tag();
    if (tag.empty()) continue;
    const String val = e->GetAttribute(u"w:val");
    const bool on = !DocxIsOff(val);
    // The tags of the three groups are distinct, so one chain serves all three.
    if (tag == u"w:jc") {
      if (val == u"end" || val == u"right")
        out += u"text-align: right;";
      else if (val == u"center")
        out += u"text-align: center;";
      else if (val == u"both")
        out += u"text-align: justify;";
    } else if (tag == u"w:pBdr" || tag == u"w:tcBorders") {
      out += BordersCSS(e);
    } else if (tag == u"w:tcMar") {
      out += PaddingCSS(e);
    } else if (tag == u"w:textAlignment") {
      if (val == u"top")
        out += u"vertical-align: top;";
      else if (val == u"bottom")
        out += u"vertical-align: bottom;";
      else if (val == u"center")
        out += u"vertical-align: middle;";
    } else if (tag == u"w:ind") {
      AppendIndents(out, e);
    } else if (tag == u"w:spacing") {
      AppendSpacing(out, e);
    } else if (tag == u"w:rFonts") {
      if (e->HasAttribute(u"w:ascii"))
        out += u" font-family: '" + DocxFontFamilyText(ThemeFont(e->GetAttribute(u"w:ascii"))) + u"';";
    } else if (tag == u"w:wordWrap") {
      if (val == u"off") out += u" white-space: nowrap;";
    } else if (tag == u"w:noWrap") {
      out += u" white-space: nowrap;";
    } else if (tag == u"w:b") {
      if (on) out += u"font-weight: bold;";
    } else if (tag == u"w:i") {
      if (on) out += u"font-style: italic;";
    } else if (tag == u"w:u") {
      if (on) out += u"text-decoration: underline;";
    } else if (tag == u"w:strike") {
      if (on) out += u"text-decoration: line-through;";
    } else if (tag == u"w:caps") {
      if (on) out += u" text-transform: uppercase;";
    } else if (tag == u"w:smallCaps") {
      if (on) out += u" font-variant: small-caps;";
    } else if (tag == u"w:emboss") {
      if (on) out += u"text-shadow: 1px 1px 2px white;";
    } else if (tag == u"w:imprint") {
      if (on) out += u"text-shadow: -1px -1px 2px white;";
    } else if (tag == u"w:bdr") {
      out += u"border:" + BorderValue(e) + u";";
    } else if (tag == u"w:color") {
      const String color = DocxColorValue(e);
      if (!color.empty()) out += u"color:" + color + u";";
    } else if (tag == u"w:shd") {
      const String fill = e->GetAttribute(u"w:fill");
      if (e->HasAttribute(u"w:fill") && fill != u"auto" && fill != u"none")
        AppendColor(out, u"background-color: ", HtParseColor(fill));
    } else if (tag == u"w:highlight") {
      if (val != u"auto" && val != u"none") AppendColor(out, u"background-color: ", DocxHighlightColor(val));
    } else if (tag == u"w:rtl") {
      out += u"direction: rtl;";
    } else if (tag == u"w:sz") {
      out += u"font-size: " + HtFloatToStr(DocxWholeNumber(val) / 2.0, 2) + u"pt;";
    } else if (tag == u"w:vanish") {
      if (val != u"0") out += u"display: none;";
    } else if (tag == u"w:vertAlign") {
      if (val == u"subscript")
        out += u"vertical-align: sub;";
      else if (val == u"superscript")
        out += u"vertical-align: super;";
    } else if (tag == u"w:tblW" || tag == u"w:tcW") {
      out += u"width:" + DocxWidthValue(e) + u";";
    } else if (tag == u"w:keepLines") {
      out += u" page-break-inside: avoid;";
    } else if (tag == u"w:pageBreakBefore") {
      if (val != u"0") out += u" page-break-before: always;";
    }
    // Everything else (style references, cell margins and borders of the table,
    // bidi, spans, merges, numbering, frames ...) writes nothing here.
  }
  return out;
}

String TDOCXDocument::BordersCSS(const THtNode* Container) {
  String out;
  for (int32_t i = 0; i < Container->Count(); ++i) {
    const THtNode* e = Container->GetNode(i);
    const std::u16string_view side = DocxSideOf(e->Tag());
    if (side.empty()) continue;
    out += u"border-";
    out += side;
    out += u": " + BorderValue(e) + u";";
  }
  return out;
}

String TDOCXDocument::PaddingCSS(const THtNode* Container) {
  String out;
  for (int32_t i = 0; i < Container->Count(); ++i) {
    const THtNode* e = Container->GetNode(i);
    const std::u16string_view side = DocxSideOf(e->Tag());
    if (side.empty()) continue;
    out += u"padding-";
    out += side;
    out += u":" + DocxTwipsToPt(e->GetAttribute(u"w:w"), 20, false) + u"pt;";
  }
  return out;
}

String TDOCXDocument::BorderValue(const THtNode* Element) {
  const String val = Element->GetAttribute(u"w:val");
  if (val == u"nil" || val == u"none") return u"none";
  String out = val == u"dashed" || val == u"dotted" ? val : String(u"solid");
  return out + DocxBorderColorWidth(Element);
}

}  // namespace vyk
