// The style part of an XLSX workbook as CSS: each cell format ("xf" of "cellXfs") with
// its font, fill, border, alignment and number format becomes one class rule of the
// workbook's style sheet. Values from the part are checked or escaped before they are
// written (IsCssColorWord, CssColorOr, CssEscapeFontFamily), and every index the part
// gives is looked up within its list.
#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>

#include "platform/rtl/String.h"
#include "vyk/htmlcss/CSSStyleSet.h"
#include "vyk/htmlpars/HtNode.h"
#include "vyk/htoffice/CssEscape.h"
#include "vyk/htoffice/ooxml/OfficeColors.h"
#include "vyk/htoffice/sheets/SheetCss.h"
#include "vyk/htoffice/sheets/SheetNumbers.h"
#include "vyk/htoffice/sheets/XLSXDocument.h"
#include "vyk/htutils/Colors.h"
#include "vyk/htutils/FastString.h"
#include "vyk/htutils/Numbers.h"
#include "vyk/htxml/XMLNode.h"

namespace vyk {

namespace {

// Turns the format lists of the workbook into CSS text, placed after a fixed block of sheet rules.
// GetStyles walks FCellXfs and has XfCss fill a fresh style set for each position; XfCss passes
// the ids it finds to the border, font, fill and alignment methods, which write into that same
// set. FCellXfs, FFonts, FFills and FNumFmts are shared state to be set beforehand, and a null one
// adds nothing. A workbook's own palette has to be loaded before the styles are asked for, as
// color lookups try it first. Custom number formats are read on first use and kept.
constexpr char16_t kSheetStyles[] =
    u".sheet {font-size:11px;min-width:210mm;padding:16px;margin:16px;vertical-align:top;color:black;background:white} "
    u".sheettable td{white-space:pre-wrap;overflow:hidden;vertical-align: bottom;"
    u"word-break:break-word}.sheettable .xa{position:relative}.xg td{border:thin solid #000000}.sheettable .xp{white-space:pre;overflow:visible}.sheettable .xr{text-align:right}"
    u".sheettable .xhp{overflow:hidden;white-space:pre}.sheettable .xhr{text-align:right}"
    u".sheettable .xhpr{white-space:pre;text-align:right}.sheettable .xpr{white-space:pre;overflow:visible;"
    u"text-align:right}"
    u".sheettable .xfl{text-align:left;white-space:pre}.sheettable .xfr{text-align:right;white-space:pre}"
    u".sheettable .xfs{display:inline-block;overflow:hidden;vertical-align:top}"
    // Pad boxes add no height to their lines (the layout grew every row by a span of
    // the line height "normal"), and a padded number breaks nowhere, whatever the
    // cell's word-break.
    u".sheettable .xpad{visibility:hidden;line-height:0}.sheettable .xpn{white-space:pre;line-height:0;word-break:normal}";

// The built-in date and time formats, which keep the cell's own alignment.
constexpr int32_t kDateFormatIds[] = {14, 15, 16, 20, 21, 22, 30, 45, 46, 47, 49, 55};

// The match is exact, so "TRUE" or an empty value counts as off.
bool IsOn(const String& Value) { return Value == u"1" || Value == u"true" || Value == u"on"; }

// The integer of Text, or the conversion error.
int32_t StrToIntOrRaise(const String& Text) {
  int32_t v;
  if (!HtTryStrToInt(Text, v)) throw platform::EConvertError(u"'" + Text + u"' is not a valid integer value");
  return v;
}

// Takes an unchecked index: a null node, a negative index or one past the end gives null, so
// callers need only test the result.
const THtXMLNode* Child(const THtXMLNode* Node, int32_t Index) {
  if (!Node || Index < 0 || Index >= Node->Count()) return nullptr;
  return static_cast<const THtXMLNode*>(Node->ChildNodes(Index));
}

// Compares names without their namespace prefix and returns the first match, or null. Nodes with
// an empty tag are passed over before their name is asked for.
const THtXMLNode* ChildByLocalName(const THtXMLNode& Node, std::u16string_view Name) {
  for (int32_t i = 0; i < Node.Count(); ++i) {
    const auto* c = static_cast<const THtXMLNode*>(Node.ChildNodes(i));
    if (!c->Tag().empty() && c->LocalName() == Name) return c;
  }
  return nullptr;
}

// Text names a child of Node: an integer from 0 to its count - 1.
bool IsNodeIndex(const String& Text, const THtXMLNode* Node) {
  int32_t v;
  return Node && HtTryStrToInt(Text, v) && v >= 0 && v < Node->Count();
}

// Drops a leading alpha pair: "FF1F4E79" becomes "#1F4E79". Text of six characters or fewer is
// kept whole, and nothing here checks that the characters are hex digits.
String LastSix(const String& Rgb) { return u"#" + Rgb.substr(Rgb.size() > 6 ? Rgb.size() - 6 : 0); }

}  // namespace

// Replaces the palette held so far. Only nodes with a tag count as positions, so text between the
// elements does not shift the indexes.
void TXLSXDocument::LoadIndexedColors(const THtXMLNode& Colors) {
  FIndexedColors.clear();
  for (int32_t i = 0; i < Colors.Count(); ++i) {
    const auto* c = static_cast<const THtXMLNode*>(Colors.ChildNodes(i));
    if (c->Tag().empty()) continue;
    // Taken before the push, so it is the index this entry is about to get. An entry without rgb
    // takes the built-in color of that same index, which keeps the later entries in place.
    const uint32_t position = static_cast<uint32_t>(FIndexedColors.size());
    FIndexedColors.push_back(c->HasAttribute(u"rgb") ? HtParseColor(LastSix(c->GetAttribute(u"rgb")))
                                                      : vyk::IndexedColor(position));
  }
}

// The workbook's palette wins as far as it reaches. With 8 entries loaded, index 3 comes from
// FIndexedColors, while 8 or a negative index goes to IndexedColorHTML.
String TXLSXDocument::IndexedColor(int64_t Index) const {
  if (Index >= 0 && Index < static_cast<int64_t>(FIndexedColors.size()))
    return HtColorToHTML(FIndexedColors[static_cast<size_t>(Index)]);
  return IndexedColorHTML(Index);
}

// Without a tint attribute the theme color is returned as it stands; otherwise the tint is read as
// a decimal number and applied to it.
String TXLSXDocument::ThemeColorOf(const THtXMLNode& Color, int32_t Theme) const {
  const String color = ThemeColor(Theme);
  if (!Color.HasAttribute(u"tint")) return color;
  return XlsxTintColor(color, HtStrToFloat(Color.GetAttribute(u"tint")));
}

// Tries indexed, then rgb, then theme, and the first attribute present decides. Found says only
// that one of them was there: index 64 or a negative theme gives Found true with an empty string,
// so callers have to handle both cases. An indexed or theme value that is no integer raises
// EConvertError.
String TXLSXDocument::ElementColor(const THtXMLNode& Color, bool& Found) const {
  Found = true;
  if (Color.HasAttribute(u"indexed")) {
    const int32_t index = StrToIntOrRaise(Color.GetAttribute(u"indexed"));
    return index == 64 ? String() : IndexedColor(index);
  }
  if (Color.HasAttribute(u"rgb")) return LastSix(Color.GetAttribute(u"rgb"));
  if (Color.HasAttribute(u"theme")) {
    const int32_t theme = StrToIntOrRaise(Color.GetAttribute(u"theme"));
    return theme < 0 ? String() : ThemeColorOf(Color, theme);
  }
  Found = false;
  return {};
}

// Returns a pointer into FCustomFormats, which the caller does not own, or null when the id has no
// entry.
const String* TXLSXDocument::CustomFormat(int32_t Id) {
  if (!FNumFmts) return nullptr;
  // The list is read once, on the first call that finds FNumFmts set. A call made before that
  // returns above without setting the flag, so the formats can still be read later.
  if (!FCustomFormatsRead) {
    FCustomFormatsRead = true;
    for (int32_t i = 0; i < FNumFmts->Count(); ++i) {
      const auto* f = static_cast<const THtXMLNode*>(FNumFmts->ChildNodes(i));
      // try_emplace keeps the first of two entries with the same id. Keys are the attribute's
      // text, which is why the lookup turns Id back into decimal text: 164 is searched as "164".
      if (!f->Tag().empty()) FCustomFormats.try_emplace(f->GetAttribute(u"numFmtId"), f->GetAttribute(u"formatCode"));
    }
  }
  const auto found = FCustomFormats.find(platform::AsciiToString(std::to_string(Id)));
  return found != FCustomFormats.end() ? &found->second : nullptr;
}

// An id with a built-in format is answered with false at once; the built-in date ids are matched
// by XfCss against kDateFormatIds before it asks here. A custom code counts as a date when it
// holds a lower-case y, d or m, as "yyyy-mm-dd" does and "0.00" does not.
bool TXLSXDocument::IsDateFormat(int32_t Id) {
  if (!BuiltinNumberFormat(Id).empty()) return false;
  const String* code = CustomFormat(Id);
  return code && code->find_first_of(u"ydm") != String::npos;
}

// A missing attribute reads as format "0", which XfCss takes as no number format to apply.
String XfNumFmtId(const THtXMLNode& Xf) {
  const String id = Xf.GetAttribute(u"numFmtId");
  return Xf.HasAttribute(u"numFmtId") ? id : String(u"0");
}

// NumFmtId is written only when the xf applies a number format, so the caller must set it to 0
// first. An index outside the list leaves both outputs untouched.
void TXLSXDocument::XfCss(int32_t Index, int32_t& NumFmtId, TCSSStyleSet& Css) {
  const THtXMLNode* xf = Child(FCellXfs, Index);
  if (!xf) return;
  // True when the xf refers to a cell style other than the first; its font, fill and border then
  // apply even without their apply attributes.
  const bool styled = xf->HasAttribute(u"xfId") && xf->GetAttribute(u"xfId") != u"0";
  const String fmt = XfNumFmtId(*xf);
  if (fmt != u"0" && IsOn(xf->GetAttribute(u"applyNumberFormat"))) {
    NumFmtId = StrToIntOrRaise(fmt);
    const bool date = std::find(std::begin(kDateFormatIds), std::end(kDateFormatIds), NumFmtId) !=
                      std::end(kDateFormatIds);
    // Numbers go to the right. This comes before the alignment step, so that a horizontal
    // alignment given by the xf is written later and has the last word.
    if (!date && !IsDateFormat(NumFmtId)) Css.SetValue(u"text-align", u"right");
  }
  // A part of the format applies when the xf says so, or takes a cell style, or names
  // an entry other than the first.
  const auto applies = [&](std::u16string_view IdName, std::u16string_view ApplyName, const THtXMLNode* List) {
    const String id = xf->GetAttribute(IdName);
    // fontId="3" applies without applyFont, while fontId="0" needs applyFont or a cell style. The
    // index check comes first, so the integer conversions in BorderCss, FontCss and FillCss get
    // only text that converts.
    return IsNodeIndex(id, List) && (IsOn(xf->GetAttribute(ApplyName)) || styled || id != u"0");
  };
  const THtXMLNode* borders = StylesXml ? StylesXml->NodebyNameNS(u"borders") : nullptr;
  if (applies(u"borderId", u"applyBorder", borders)) BorderCss(xf->GetAttribute(u"borderId"), Css);
  if (applies(u"fontId", u"applyFont", FFonts)) FontCss(xf->GetAttribute(u"fontId"), Css);
  if (applies(u"fillId", u"applyFill", FFills)) FillCss(xf->GetAttribute(u"fillId"), Css);
  const THtXMLNode* alignment = ChildByLocalName(*xf, u"alignment");
  // The else branch is reached only when applyAlignment is present but off and there is no
  // alignment child. A child is used whatever the attribute says, and without one AlignmentCss
  // gets null and writes nothing.
  if (IsOn(xf->GetAttribute(u"applyAlignment")) || !xf->HasAttribute(u"applyAlignment") || alignment) {
    AlignmentCss(alignment, Css);
  } else {
    Css.SetValue(u"vertical-align", u"bottom");
    Css.SetValue(u"white-space", u"pre");
  }
}

void TXLSXDocument::BorderCss(const String& Id, TCSSStyleSet& Css) {
  const THtXMLNode* borders = StylesXml ? StylesXml->NodebyNameNS(u"borders") : nullptr;
  if (!borders) return;
  const THtXMLNode* border = Child(borders, StrToIntOrRaise(Id));
  if (!border) return;
  for (int32_t i = 0; i < border->Count(); ++i) {
    const auto* side = static_cast<const THtXMLNode*>(border->ChildNodes(i));
    const String tag = side->LocalName();
    // The side's name becomes part of a property name: only a plain word does.
    if (side->Tag().empty() || tag == u"diagonal" || !IsCssColorWord(tag) || !side->HasAttribute(u"style")) continue;
    const String style = side->GetAttribute(u"style");
    // The style word also stands in for the width, except for "hair", which gets an explicit 1px;
    // XlsxBorderCss receives both.
    const String width = style == u"hair" ? String(u"1px") : style;
    // Black stays for a side with no color element, for index 64 and for a theme that is negative
    // or no integer. That last case differs from ElementColor, which raises on a theme it cannot
    // convert.
    String color = u"black";
    if (const THtXMLNode* c = ChildByLocalName(*side, u"color")) {
      if (c->HasAttribute(u"indexed")) {
        const int32_t index = StrToIntOrRaise(c->GetAttribute(u"indexed"));
        if (index != 64) color = IndexedColor(index);
      } else if (c->HasAttribute(u"rgb")) {
        color = LastSix(c->GetAttribute(u"rgb"));
      } else if (c->HasAttribute(u"theme")) {
        int32_t theme;
        if (HtTryStrToInt(c->GetAttribute(u"theme"), theme) && theme >= 0) color = ThemeColorOf(*c, theme);
      }
    }
    Css.SetValue(u"border-" + tag, XlsxBorderCss(style, width, color));
  }
}

void TXLSXDocument::FontCss(const String& Id, TCSSStyleSet& Css) {
  if (!FFonts) return;
  // Emptied first, so that a font without b, u, i or color elements does not leave what Css
  // already held for these properties. Size and family are not reset.
  for (const char16_t* name : {u"font-weight", u"text-decoration", u"font-style", u"color"}) Css.SetValue(name, u"");
  if (const THtXMLNode* font = Child(FFonts, StrToIntOrRaise(Id))) FontNodeCss(*font, Css);
}

void TXLSXDocument::FontNodeCss(const THtXMLNode& Font, TCSSStyleSet& Css) {
  for (int32_t i = 0; i < Font.Count(); ++i) {
    const auto* c = static_cast<const THtXMLNode*>(Font.ChildNodes(i));
    if (c->Tag().empty()) continue;
    const String tag = c->LocalName();
    const String val = c->GetAttribute(u"val");
    // A missing val means on: a bare b element gives bold, and val="0" gives normal. For u, "none"
    // switches off and another value, such as "double", gives a plain underline.
    const bool off = val == u"false" || val == u"0" || val == u"none";
    if (tag == u"b") {
      Css.SetValue(u"font-weight", off ? u"normal" : u"bold");
    } else if (tag == u"u") {
      Css.SetValue(u"text-decoration", off ? u"none" : u"underline");
    } else if (tag == u"i") {
      Css.SetValue(u"font-style", off ? u"normal" : u"italic");
    } else if (tag == u"strike") {
      Css.SetValue(u"text-decoration", off ? u"none" : u"line-through");
    } else if (tag == u"sz") {
      if (IsCssColorWord(val)) Css.SetValue(u"font-size", val + u"pt");
    } else if (tag == u"name") {
      Css.SetValue(u"font-family", u"'" + CssEscapeFontFamily(val, false) + u"'");
    } else if (tag == u"color") {
      bool found;
      const String color = ElementColor(*c, found);
      // Black serves twice: when the element has none of the known color attributes, and as the
      // fallback for a color that CssColorOr does not accept.
      Css.SetValue(u"color", CssColorOr(found ? color : String(u"black"), u"black"));
    }
  }
}

void TXLSXDocument::FillCss(const String& Id, TCSSStyleSet& Css) {
  if (!FFills) return;
  if (const THtXMLNode* fill = Child(FFills, StrToIntOrRaise(Id))) FillNodeCss(*fill, Css);
}

void TXLSXDocument::FillNodeCss(const THtXMLNode& Fill, TCSSStyleSet& Css) {
  const THtXMLNode* fill = &Fill;
  // The colors sit inside patternFill when there is one; otherwise the children of the fill itself
  // are searched.
  if (const THtXMLNode* pattern = ChildByLocalName(Fill, u"patternFill")) fill = pattern;
  // A pattern without children names no color, so the background is emptied instead of falling to
  // the black used below.
  if (fill->Count() == 0) {
    Css.SetValue(u"background-color", u"");
    return;
  }
  for (int32_t i = 0; i < fill->Count(); ++i) {
    const auto* c = static_cast<const THtXMLNode*>(fill->ChildNodes(i));
    if (c->Tag().empty()) continue;
    const String tag = c->LocalName();
    if (tag != u"fgColor" && tag != u"bgColor") continue;
    bool found;
    const String color = CssColorOr(ElementColor(*c, found), u"");
    // The two colors are handled in document order, and a usable bgColor replaces the fgColor
    // before it. With fgColor rgb="FFFFFF00" and bgColor indexed="64", the second comes out empty
    // and is skipped, so #FFFF00 stays. An fgColor without a usable value becomes black.
    if (tag == u"fgColor")
      Css.SetValue(u"background-color", color.empty() ? String(u"black") : color);
    else if (!color.empty())
      Css.SetValue(u"background-color", color);
  }
}

void TXLSXDocument::AlignmentCss(const THtXMLNode* Alignment, TCSSStyleSet& Css) {
  if (!Alignment) return;
  if (Alignment->HasAttribute(u"horizontal")) {
    const String h = Alignment->GetAttribute(u"horizontal");
    if (IsCssColorWord(h)) Css.SetValue(u"text-align", h);
  }
  if (Alignment->HasAttribute(u"vertical")) {
    const String v = Alignment->GetAttribute(u"vertical");
    // CSS calls the middle position "middle", so "center" is translated; other words pass through
    // unchanged.
    if (IsCssColorWord(v)) Css.SetValue(u"vertical-align", v == u"center" ? String(u"middle") : v);
  }
  // Written whenever an alignment element exists, so one without wrapText turns wrapping off.
  Css.SetValue(u"white-space", IsOn(Alignment->GetAttribute(u"wrapText")) ? u"pre-wrap" : u"pre");
  if (Alignment->HasAttribute(u"indent")) {
    const double indent = HtStrToFloat(Alignment->GetAttribute(u"indent"));
    // A count no sheet has is limited, so that the pixels stay a plain integer.
    const double tens = std::isfinite(indent) ? std::clamp(HtRoundHalfEven(indent), -1e6, 1e6) * 10 : 0;
    Css.SetValue(u"padding-left", platform::AsciiToString(std::to_string(static_cast<int64_t>(tens))) + u"px");
  }
}

// The xf's alignment textRotation (ECMA-376 18.8.1), when the xf applies its alignment.
int32_t TXLSXDocument::TextRotation(int32_t XF) {
  const THtXMLNode* xf = Child(FCellXfs, XF);
  const THtXMLNode* alignment = xf ? ChildByLocalName(*xf, u"alignment") : nullptr;
  if (!alignment || !alignment->HasAttribute(u"textRotation")) return 0;
  int32_t rotation = 0;
  if (!HtTryStrToInt(alignment->GetAttribute(u"textRotation"), rotation)) return 0;
  // A value outside both cases gives 0, the same answer as for a missing attribute or text that is
  // no integer.
  return (rotation >= 0 && rotation <= 180) || rotation == kStackedText ? rotation : 0;
}

// Adds the format to a set the caller already holds, for use outside the style sheet; the number
// format id is dropped.
void TXLSXDocument::CellFormatCss(int32_t XF, TCSSStyleSet& Css) {
  int32_t numFmtId = 0;
  XfCss(XF, numFmtId, Css);
}

String TXLSXDocument::GetStyles() {
  TFastString css(65535);
  // The fixed rules go first. ".sheettable .xr" and ".sheettable .x5" have equal specificity, so
  // the later one wins and a cell format can override the helper classes.
  css.Add(kSheetStyles);
  const int32_t count = FCellXfs ? FCellXfs->Count() : 0;
  for (int32_t i = 0; i < count; ++i) {
    TCSSStyleSet set;
    int32_t numFmtId = 0;
    XfCss(i, numFmtId, set);
    // The class number is the position in FCellXfs, the same index XfCss and TextRotation take. A
    // rule is written even when the set is empty, so position 5 is always ".x5".
    css.Add(u".sheettable .x");
    css.Add(int64_t{i});
    css.Add(u"{");
    css.Add(set.AsString());
    css.Add(u"}\r\n");
  }
  return css.AsString();
}

}  // namespace vyk
