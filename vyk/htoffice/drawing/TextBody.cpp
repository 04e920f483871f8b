// DrawingML text bodies (ECMA-376 Part 1, 21.1.2) as HTML.
#include "vyk/htoffice/drawing/TextBody.h"

#include <algorithm>
#include <string>

#include "vyk/htmlcss/CSSStyleSet.h"
#include "vyk/htmlpars/Attributes.h"
#include "vyk/htmlpars/HtNode.h"
#include "vyk/htmlpars/HtmlOutput.h"
#include "vyk/htmlpars/LinkTargets.h"
#include "vyk/htoffice/CssEscape.h"
#include "vyk/htoffice/OfficeUnits.h"
#include "vyk/htoffice/SymbolFonts.h"
#include "vyk/htoffice/drawing/DrawingWarnings.h"
#include "vyk/htoffice/ooxml/OODocument.h"
#include "vyk/htoffice/ooxml/OORelations.h"
#include "vyk/htoffice/presentation/MSOShape.h"
#include "vyk/htutils/FastString.h"
#include "vyk/htutils/Numbers.h"

namespace vyk {

namespace {

// The inherited shapes whose body properties count; a longer chain is a loop.
constexpr int32_t kMaxBodyChain = 16;
// The run sizes DrawingML allows, in hundredths of a point (ECMA-376 Part 1, 20.1.10.72
// ST_TextFontSize), and the autofit scales, in thousandths of a percent (20.1.10.68
// ST_TextFontScalePercentOrPercentString).
constexpr int32_t kMinFontSize = 100;
constexpr int32_t kMaxFontSize = 400000;
constexpr int32_t kMinFontScale = 1000;
constexpr int32_t kMaxFontScale = 100000;

String Num(double X) { return HtFloatToStr(X, 2); }

String Decimal(int64_t N) { return platform::AsciiToString(std::to_string(N)); }

int32_t IntAttr(const THtNode* Node, std::u16string_view Name) {
  int32_t value = 0;
  if (!Node || !HtTryStrToInt(Node->GetAttribute(Name), value)) return 0;
  return value;
}

bool TrueText(const String& Text) { return Text == u"1" || Text == u"true" || Text == u"on"; }

const THtXMLNode* ChildAt(const THtXMLNode* Node, std::u16string_view Path) {
  return Node ? Node->NodebyName(Path) : nullptr;
}

// The style text for a style attribute.
String StyleText(const TCSSStyleSet& Style) { return HtEscapeHTML(Style.AsString()); }

const THtXMLNode* AutofitOf(TMSOShape* Shape) {
  return Shape->OwnNode(Shape->Prefix() + u"txBody/a:bodyPr/a:normAutofit");
}

}  // namespace

void BodyPropsToStyle(TMSOShape*, TCSSStyleSet& Style, const THtXMLNode* BodyProps) {
  if (!BodyProps) return;
  if (BodyProps->HasAttribute(u"anchor")) {
    const String anchor = BodyProps->GetAttribute(u"anchor");
    if (anchor == u"b")
      Style.SetValue(u"justify-content", u"flex-end");
    else if (anchor == u"t")
      Style.SetValue(u"justify-content", u"flex-start");
    else if (!anchor.empty())
      Style.SetValue(u"justify-content", u"center");
  }
  static constexpr std::pair<std::u16string_view, std::u16string_view> kInsets[] = {
      {u"lIns", u"padding-left"}, {u"rIns", u"padding-right"}, {u"tIns", u"padding-top"}, {u"bIns", u"padding-bottom"}};
  for (const auto& [attr, property] : kInsets)
    if (BodyProps->HasAttribute(attr)) Style.SetValue(property, Decimal(EmuToPx(IntAttr(BodyProps, attr))) + u"px");
  if (BodyProps->GetAttribute(u"wrap") == u"none") Style.SetValue(u"white-space", u"pre");
}

String TabStopsCss(const THtXMLNode* TabList) {
  String css;
  bool previousKind = false;
  for (int32_t i = 0; TabList && i < TabList->Count(); ++i) {
    const THtNode* tab = TabList->GetNode(i);
    if (tab->Tag().empty()) continue;
    const String algn = tab->GetAttribute(u"algn");
    const bool kind = algn == u"ctr" || algn == u"r" || algn == u"dec";
    if (algn == u"ctr")
      css += u"center ";
    else if (algn == u"r")
      css += u"right ";
    else if (algn == u"dec")
      css += u"decimal ";
    else if (previousKind)
      css += u"left ";
    previousKind = kind;
    css += Decimal(EmuToPx(IntAttr(tab, u"pos"))) + u"px ";
  }
  return css;
}

void ParaPropsToStyle(TMSOShape* Shape, TCSSStyleSet& Style, const THtXMLNode* ParaProps) {
  if (!ParaProps) return;
  const String algn = ParaProps->GetAttribute(u"algn");
  if (algn == u"ctr")
    Style.SetValue(u"text-align", u"center");
  else if (algn == u"r")
    Style.SetValue(u"text-align", u"right");
  else if (algn == u"l")
    Style.SetValue(u"text-align", u"left");
  else if (algn == u"just" || algn == u"distr")
    Style.SetValue(u"text-align", u"justify");
  const String breaks = ParaProps->GetAttribute(u"latinLnBrk");
  if (breaks == u"0")
    Style.SetValue(u"word-break", u"");
  else if (TrueText(breaks))
    Style.SetValue(u"word-break", u"break-all");
  if (ParaProps->GetAttribute(u"wrap") == u"none")
    Style.SetValue(u"white-space", u"pre");
  else if (int32_t i; Style.Find(u"white-space", i))
    Style.SetValue(u"white-space", u"normal");
  if (const String tabs = TabStopsCss(ChildAt(ParaProps, u"a:tabLst")); !tabs.empty())
    Style.SetValue(u"tab-stops", tabs);
  if (const THtXMLNode* pct = ChildAt(ParaProps, u"a:lnSpc/a:spcPct"))
    Style.SetValue(u"line-height", Num(IntAttr(pct, u"val") * 1.2 / 100000));
  if (const THtXMLNode* pts = ChildAt(ParaProps, u"a:spcBef/a:spcPts"))
    Style.SetValue(u"padding-top", Num(IntAttr(pts, u"val") / 100.0) + u"pt");
  else if (const THtXMLNode* before = ChildAt(ParaProps, u"a:spcBef/a:spcPct"))
    Style.SetValue(u"padding-top", Num(IntAttr(before, u"val") / 100000.0) + u"em");
  if (const THtXMLNode* fit = AutofitOf(Shape); fit && fit->HasAttribute(u"lnSpcReduction"))
    Style.SetValue(u"line-height", Num((1 - IntAttr(fit, u"lnSpcReduction") / 100000.0) * 1.2));
}

void RunPropsToStyle(TMSOShape* Shape, TCSSStyleSet& Style, const THtXMLNode* RunProps) {
  if (!RunProps) return;
  if (RunProps->HasAttribute(u"sz")) {
    const int32_t sz = IntAttr(RunProps, u"sz");
    // A size outside the format's range is no size: the run keeps the one it inherits.
    if (sz < kMinFontSize || sz > kMaxFontSize) {
      ReportDrawingWarning(u"a run size outside 1 to 4000 points is left out");
    } else {
      double size = sz / 100.0;
      const THtXMLNode* fit = AutofitOf(Shape);
      const int32_t scale = fit && fit->HasAttribute(u"fontScale") ? IntAttr(fit, u"fontScale") : kMaxFontScale;
      if (scale >= kMinFontScale && scale <= kMaxFontScale) size = size * scale / 100000.0;
      Style.SetValue(u"font-size", Num(size) + u"pt");
    }
  }
  if (TrueText(RunProps->GetAttribute(u"b"))) Style.SetValue(u"font-weight", u"bold");
  if (TrueText(RunProps->GetAttribute(u"i"))) Style.SetValue(u"font-style", u"italic");
  const String u = RunProps->GetAttribute(u"u");
  if (TrueText(u) || u == u"sng" || u == u"dbl" || u == u"words" || u == u"dash" || u == u"dotted")
    Style.SetValue(u"text-decoration", u"underline");
  if (RunProps->GetAttribute(u"strike") == u"sngStrike") Style.SetValue(u"text-decoration", u"line-through");
  // Capitals: a master's titles set in capitals came out as typed. "none" undoes the
  // capitals a run inherits.
  if (const String cap = RunProps->GetAttribute(u"cap"); cap == u"all") {
    Style.SetValue(u"text-transform", u"uppercase");
    Style.SetValue(u"font-variant", u"normal");
  } else if (cap == u"small") {
    Style.SetValue(u"text-transform", u"none");
    Style.SetValue(u"font-variant", u"small-caps");
  } else if (cap == u"none") {
    Style.SetValue(u"text-transform", u"none");
    Style.SetValue(u"font-variant", u"normal");
  }
  if (const int32_t baseline = IntAttr(RunProps, u"baseline"); baseline != 0) {
    Style.SetValue(u"tag", baseline > 0 ? u"sup" : u"sub");
    if (!Style.GetValue(u"font-size").empty())
      Style.SetValue(u"font-size", Num(Style.GetPx(u"font-size") * 0.7) + u"px");
  }
  for (int32_t i = 0; i < RunProps->Count(); ++i) {
    const auto* child = static_cast<const THtXMLNode*>(RunProps->GetNode(i));
    const String& tag = child->Tag();
    if (tag == u"a:solidFill") {
      Style.SetValue(u"color", Shape->NodeColor(child, {}, false));
    } else if (tag == u"a:gradFill") {
      if (const THtXMLNode* stop = child->NodebyName(u"a:gsLst/a:gs"))
        Style.SetValue(u"color", Shape->NodeColor(stop, {}, false));
    } else if (tag == u"a:effectLst") {
      if (const THtXMLNode* shadow = child->NodebyName(u"a:outerShdw"))
        Style.SetValue(u"text-shadow", Shape->ShadowCss(shadow));
    } else if (tag == u"a:latin") {
      String face = child->GetAttribute(u"typeface");
      if (const TOODocument* doc = Shape->Document()) face = doc->ThemeFont(face);
      if (!face.empty()) Style.SetValue(u"font-family", u"'" + CssEscapeFontFamily(face, false) + u"'");
    }
  }
}

void RunToHtml(TMSOShape* Shape, TFastString& Out, const THtXMLNode* Run, const THtXMLNode* Relations,
               const TCSSStyleSet* Base, const TCSSStyleSet* Override, String& FontSize) {
  TCSSStyleSet style;
  if (Base) style.Assign(*Base);
  const THtXMLNode* paragraph = Run->XMLParent();
  const THtXMLNode* body = paragraph ? paragraph->XMLParent() : nullptr;
  if (body) RunPropsToStyle(Shape, style, body->NodebyName(u"a:lstStyle/a:lvl1pPr/a:defRPr"));
  if (Override) style.Merge(*Override);

  bool link = false, symbolRun = false;
  String href, text;
  const THtXMLNode* symbol = nullptr;
  for (int32_t i = 0; i < Run->Count(); ++i) {
    const auto* child = static_cast<const THtXMLNode*>(Run->GetNode(i));
    if (child->Tag() == u"a:rPr") {
      RunPropsToStyle(Shape, style, child);
      if (const THtXMLNode* click = child->NodebyName(u"a:hlinkClick")) {
        const auto* relations = dynamic_cast<const TOORelations*>(Relations);
        const String target = relations ? HtSafeLinkTarget(relations->Target(click->GetAttribute(u"r:id"))) : String();
        // No link for a target the readers' link filter refuses (javascript:, file:, data:):
        // the run stays plain text.
        if (!relations || !target.empty()) link = true;
        if (!target.empty()) href = u" href=\"" + HtEscapeHTML(target) + u"\"";
      }
      if ((symbol = child->NodebyName(u"a:sym"))) symbolRun = symbol->GetAttribute(u"typeface") == u"Symbol";
    } else if (child->Tag() == u"a:t") {
      text = static_cast<THtXMLNode*>(Run->GetNode(i))->TextContent();
    }
  }
  if (Run->Tag() == u"a:endParaRPr" || Run->Tag() == u"a:br") text = u" ";
  if (Run->Tag() == u"a:fld") Shape->FieldText(Run, text);

  String element = link ? String(u"a") : style.GetValue(u"tag");
  style.SetValue(u"tag", u"");
  if (element.empty()) element = u"span";
  String html;
  if (symbol && Shape->SymbolText(symbol, text, html)) {
  } else if (symbolRun && !text.empty()) {
    html = u"&#" + Decimal(SymbolToUnicode(text[0])) + u";";
  } else {
    html = HtEncodeEntities(text);
  }
  Out.Add(u"<").Add(element).Add(href).Add(u" style=\"").Add(StyleText(style)).Add(u"\">");
  Out.Add(html).Add(u"</").Add(element).Add(u">");
  FontSize = style.GetValue(u"font-size");
}

void TMSOShape::DefaultRunStyle(TCSSStyleSet&) {}

void TMSOShape::ParagraphToHtml(TFastString& Out, const THtXMLNode* Paragraph, const THtXMLNode* Relations,
                                int32_t Number, const TCSSStyleSet* Override) {
  TCSSStyleSet style;
  if (const TOODocument* doc = Document(); doc && doc->DocumentXml)
    ParaPropsToStyle(this, style, doc->DocumentXml->NodebyName(u"p:defaultTextStyle/a:lvl1pPr"));
  if (Inherited) ParaPropsToStyle(this, style, Inherited->OwnNode(u"p:txBody/a:lstStyle/a:lvl1pPr"));
  const THtXMLNode* pPr = Paragraph->NodebyName(u"a:pPr");
  ParaPropsToStyle(this, style, pPr);
  String bullet;
  if (const THtXMLNode* buChar = ChildAt(pPr, u"a:buChar"))
    bullet = buChar->GetAttribute(u"char");
  else if (ChildAt(pPr, u"a:buAutoNum"))
    bullet = Decimal(Number) + u".";
  TFastString runs(1024);
  String firstSize;
  for (int32_t i = 0; i < Paragraph->Count(); ++i) {
    const auto* child = static_cast<const THtXMLNode*>(Paragraph->GetNode(i));
    if (child->Tag() == u"a:r" || child->Tag() == u"a:fld") {
      String size;
      RunToHtml(this, runs, child, Relations, nullptr, Override, size);
      if (firstSize.empty()) firstSize = size;
    } else if (child->Tag() == u"a:br") {
      runs.Add(u"<br>");
    }
  }
  Out.Add(u"<div style=\"").Add(StyleText(style)).Add(u"\">");
  if (!bullet.empty()) {
    TCSSStyleSet bulletStyle;
    DefaultRunStyle(bulletStyle);
    bulletStyle.SetValue(u"font-size", firstSize.empty() ? style.GetValue(u"font-size") : firstSize);
    if (const THtXMLNode* font = ChildAt(pPr, u"a:buFont"); font && font->HasAttribute(u"typeface")) {
      String face = font->GetAttribute(u"typeface");
      if (const TOODocument* doc = Document()) face = doc->ThemeFont(face);
      bulletStyle.SetValue(u"font-family", CssEscapeFontFamily(face, true));
    }
    Out.Add(u"<span style=\"").Add(StyleText(bulletStyle)).Add(u"\">").Add(HtEncodeEntities(bullet)).Add(u"</span>");
  }
  Out.Add(runs.AsString()).Add(u"</div>");
}

String TextBoxHtml(TMSOShape* Shape, bool DrawText, const THtXMLNode* Relations, const TRectF& Rect) {
  const String p = Shape->Prefix();
  TCSSStyleSet box;
  int32_t depth = 0;
  for (TMSOShape* s = Shape; s && depth < kMaxBodyChain; s = s->Inherited, ++depth) {
    TCSSStyleSet own;
    BodyPropsToStyle(Shape, own, s->OwnNode(s->Prefix() + u"txBody/a:bodyPr"));
    box.MergeMissing(own);
  }
  TCSSStyleSet defaults;
  defaults.SetValue(u"padding-left", u"10px");
  defaults.SetValue(u"padding-right", u"10px");
  defaults.SetValue(u"padding-top", u"5px");
  defaults.SetValue(u"padding-bottom", u"5px");
  defaults.SetValue(u"justify-content", u"flex-start");
  box.MergeMissing(defaults);
  float left = Rect.Left, right = Rect.Right, bottom = Rect.Bottom;
  left += box.GetPx(u"padding-left");
  right -= box.GetPx(u"padding-right");
  if (box.GetValue(u"justify-content") != u"flex-start") {
    bottom -= box.GetPx(u"padding-top");
    bottom -= box.GetPx(u"padding-bottom");
  }
  const auto whole = [](double V) { return Decimal(int64_t(HtRoundHalfEven(V))); };
  TFastString out(1024);
  out.Add(u"<div style=\"position:absolute;display:flex;flex-direction:column;left:").Add(whole(Rect.Left));
  out.Add(u"px;top:").Add(whole(Rect.Top)).Add(u"px;width:").Add(whole(std::max(0.0f, right - left)));
  out.Add(u"px;height:").Add(whole(std::max(0.0f, bottom - Rect.Top))).Add(u"px;").Add(StyleText(box)).Add(u"\">");
  if (DrawText)
    if (const THtXMLNode* body = Shape->OwnNode(p + u"txBody")) {
      int32_t number = 0;
      for (int32_t i = 0; i < body->Count(); ++i) {
        const auto* paragraph = static_cast<const THtXMLNode*>(body->GetNode(i));
        if (paragraph->Tag() == u"a:p") Shape->ParagraphToHtml(out, paragraph, Relations, ++number, nullptr);
      }
    }
  out.Add(u"</div>");
  return out.AsString();
}

}  // namespace vyk
