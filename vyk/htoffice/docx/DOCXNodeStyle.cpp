// TDOCXNode's formatting-to-CSS operations: one property container at a time into a
// style set, later containers overriding earlier ones.
#include <algorithm>
#include <string_view>

#include "vyk/htmlcss/CSSStyleSet.h"
#include "vyk/htoffice/docx/DOCXDocument.h"
#include "vyk/htoffice/docx/DOCXNode.h"
#include "vyk/htoffice/docx/DOCXValues.h"
#include "vyk/htutils/Colors.h"
#include "vyk/htutils/Numbers.h"

namespace vyk {

namespace {

// The colour value that SetColor takes to mean unreadable and does not write.
constexpr uint32_t kUnreadableColor = 1;
// Both shadow texts are used to write the value and later to recognise it, so setting and clearing
// must share the same constant.
constexpr std::u16string_view kEmbossShadow = u"1px 1px 2px white";
constexpr std::u16string_view kImprintShadow = u"-1px -1px 2px white";

// "w:jc" gives "jc", a tag without a colon comes back whole, and an empty tag stays empty. The
// prefix itself is not looked at.
std::u16string_view LocalNameOf(std::u16string_view Tag) {
  const size_t colon = Tag.find(u':');
  return colon == std::u16string_view::npos ? Tag : Tag.substr(colon + 1);
}

// Serves paragraph text alignment and cell alignment alike. Only the word for the middle differs
// in CSS; a value outside these three leaves the earlier setting in place.
void SetVerticalAlign(std::u16string_view Value, TCSSStyleSet& Style) {
  if (Value == u"top")
    Style.SetValue(u"vertical-align", u"top");
  else if (Value == u"bottom")
    Style.SetValue(u"vertical-align", u"bottom");
  else if (Value == u"center")
    Style.SetValue(u"vertical-align", u"middle");
}

void SetColor(std::u16string_view Name, uint32_t Color, TCSSStyleSet& Style) {
  // A colour the parser could not read would come out transparent: no colour instead.
  if (Color != kUnreadableColor) Style.SetValue(Name, HtColorToHTML(Color));
}

// Indents are in twentieths of a point, hence the divisor 20: a w:left of 720 comes to 36 points.
// Where both spellings are present, w:left replaces w:start because it is written second.
void ParseIndents(const THtNode* E, TCSSStyleSet& Style, TDOCXDocument* Document) {
  if (E->HasAttribute(u"w:start")) Style.SetValue(u"margin-left", DocxTwipsToPt(E->GetAttribute(u"w:start"), 20, true) + u"pt");
  if (E->HasAttribute(u"w:left")) Style.SetValue(u"margin-left", DocxTwipsToPt(E->GetAttribute(u"w:left"), 20, true) + u"pt");
  if (E->HasAttribute(u"w:end")) Style.SetValue(u"margin-right", DocxTwipsToPt(E->GetAttribute(u"w:end"), 20, true) + u"pt");
  if (E->HasAttribute(u"w:right")) {
    const String right = E->GetAttribute(u"w:right");
    // A right indent goes to the padding, unlike w:end, which sets the margin. The margin is
    // touched below only for negative indents or to cancel one.
    Style.SetValue(u"padding-right", DocxTwipsToPt(right, 20, false) + u"pt");
    if (DocxTwips(right) < 0) {
      Style.SetValue(u"margin-right", DocxTwipsToPt(right, 20, true) + u"pt");
      // Remembered for the whole document, so the result for later paragraphs depends on the order
      // in which they are formatted.
      if (Document) Document->FNegativeRightIndent = true;
    } else {
      // A right indent of zero or more must undo a negative margin left by an earlier container,
      // such as a style. Once the document has had a negative indent, a paragraph with no margin
      // of its own also gets an explicit 0pt.
      const String margin = Style.GetValue(u"margin-right");
      if (margin.starts_with(u"-") || (margin.empty() && Document && Document->FNegativeRightIndent))
        Style.SetValue(u"margin-right", u"0pt");
    }
  }
  // Hanging takes precedence over first-line. The divisor -20 turns the sign: a hanging indent of
  // 360 becomes a text-indent of -18 points.
  if (E->HasAttribute(u"w:hanging"))
    Style.SetValue(u"text-indent", DocxTwipsToPt(E->GetAttribute(u"w:hanging"), -20, true) + u"pt");
  else if (E->HasAttribute(u"w:firstLine"))
    Style.SetValue(u"text-indent", DocxTwipsToPt(E->GetAttribute(u"w:firstLine"), 20, true) + u"pt");
}

// An on/off attribute that is there and not off.
bool AttributeOn(const THtNode* E, std::u16string_view Name) {
  return E->HasAttribute(Name) && !DocxIsOff(E->GetAttribute(Name));
}

void ParseSpacing(const THtNode* E, TCSSStyleSet& Style, TDOCXDocument* Document) {
  // The plain distances are written first so that automatic spacing can replace them below. A
  // w:before of 240 gives 12 points, which becomes 14 when w:beforeAutospacing is on, or 5 under
  // the compatibility setting.
  if (E->HasAttribute(u"w:before")) Style.SetValue(u"margin-top", DocxTwipsToPt(E->GetAttribute(u"w:before"), 20, true) + u"pt");
  if (E->HasAttribute(u"w:after")) Style.SetValue(u"margin-bottom", DocxTwipsToPt(E->GetAttribute(u"w:after"), 20, true) + u"pt");
  // ECMA-376 Part 1, 17.3.1.33: automatic spacing ignores before and after and spaces the
  // paragraph as an HTML paragraph, which Word makes 14 pt; under the compatibility
  // setting doNotUseHTMLParagraphAutoSpacing (Part 4, transitional) 5 pt before and 10 pt
  // after. Margins that meet collapse, as Word's automatic spacing does.
  const bool fixed = Document && Document->SettingsXml &&
                     Document->SettingsXml->FindNode(u"w:doNotUseHTMLParagraphAutoSpacing") &&
                     !DocxIsOff(Document->SettingsXml->FindNode(u"w:doNotUseHTMLParagraphAutoSpacing")->GetAttribute(u"w:val"));
  if (AttributeOn(E, u"w:beforeAutospacing")) Style.SetValue(u"margin-top", fixed ? u"5pt" : u"14pt");
  if (AttributeOn(E, u"w:afterAutospacing")) Style.SetValue(u"margin-bottom", fixed ? u"10pt" : u"14pt");
  // Spacing without a line value keeps the line height of an earlier container.
  if (!E->HasAttribute(u"w:line")) return;
  const String line = E->GetAttribute(u"w:line");
  const String rule = E->GetAttribute(u"w:lineRule");
  if (line == u"240") {
    Style.SetValue(u"line-height", u"1.2");
  } else if (rule == u"exactly" || rule == u"exact") {
    const String height = DocxExactLineHeight(line);
    // An empty result means there is no usable height, and the earlier line-height stays.
    if (!height.empty()) Style.SetValue(u"line-height", height);
  } else if (rule == u"atLeast") {
    // ECMA-376 Part 1, 17.3.1.33: at least w:line twentieths of a point, and never below a
    // single line. Read as lines beside a font size in points, it kept the single line
    // (or, without a font size, the style's spacing) whatever the least height.
    if (const String least = DocxAtLeastLineHeight(line); !least.empty()) Style.SetValue(u"line-height", least);
  } else {
    // The part above 240 is turned into lines and added to the base of 1.2: for 360 that is 0.5 +
    // 1.2, so 1.7. The max holds smaller values at the base, so 200 also gives 1.2.
    Style.SetValue(u"line-height", HtFloatToStr(std::max(0.0, (DocxWholeNumber(line) - 240.0) / 240.0) + 1.2, 2));
  }
}

void ParseFonts(const THtNode* E, TCSSStyleSet& Style, TDOCXDocument* Document) {
  // Takes the first name that is not empty: the literal font, then the two theme references. If
  // none is given, the font family from an earlier container stands.
  String name = E->GetAttribute(u"w:ascii");
  if (name.empty()) name = E->GetAttribute(u"w:asciiTheme");
  if (name.empty()) name = E->GetAttribute(u"w:hAnsiTheme");
  if (name.empty()) return;
  // Literal names and theme references both pass through ThemeFont; without a document the name is
  // used as found.
  if (Document) name = Document->ThemeFont(name);
  Style.SetValue(u"font-family", u"'" + DocxFontFamilyText(name) + u"'");
}

// Translates one property element into CSS. The switch on the first letter only narrows the
// comparisons; the full name decides, with case respected, and an unknown name changes nothing.
// Name must not be empty, since front() is undefined on an empty view. PX is passed along because
// some elements mean different things in different containers or depend on a sibling.
void ApplyChild(const THtNode* PX, const THtNode* E, std::u16string_view Name, TCSSStyleSet& Style,
                TDOCXDocument* Document, bool IsPara) {
  const String val = E->GetAttribute(u"w:val");
  const bool off = DocxIsOff(val);
  switch (Name.front()) {
    case u'b':
      if (Name == u"b")
        Style.SetValue(u"font-weight", off ? u"normal" : u"bold");
      else if (Name == u"bdr")
        Style.SetValue(u"border", TDOCXNode::BorderValue(E));
      return;
    case u'c':
      if (Name == u"caps") {
        // Switching caps off writes an empty value over an uppercase set by an earlier container.
        Style.SetValue(u"text-transform", off ? u"" : u"uppercase");
      } else if (Name == u"color") {
        const String color = DocxColorValue(E);
        // Without a usable colour the earlier one remains.
        if (!color.empty()) Style.SetValue(u"color", color);
      }
      return;
    case u'e':
      if (Name == u"emboss") {
        // Emboss and imprint share text-shadow. Switching emboss off therefore clears the property
        // only when it holds emboss's own shadow; an imprint set earlier survives.
        if (!off)
          Style.SetValue(u"text-shadow", kEmbossShadow);
        else if (Style.ValueIs(u"text-shadow", kEmbossShadow))
          Style.SetValue(u"text-shadow", u"");
      }
      return;
    case u'h':
      // "auto" and "none" write nothing, so a background from an earlier container or from shading
      // shows through.
      if (Name == u"highlight" && !IsPara && val != u"auto" && val != u"none")
        SetColor(u"background-color", DocxHighlightColor(val), Style);
      return;
    case u'i':
      if (Name == u"i") {
        Style.SetValue(u"font-style", off ? u"normal" : u"italic");
      } else if (Name == u"imprint") {
        // The mirror image of emboss: switching imprint off leaves an emboss shadow alone.
        if (!off)
          Style.SetValue(u"text-shadow", kImprintShadow);
        else if (Style.ValueIs(u"text-shadow", kImprintShadow))
          Style.SetValue(u"text-shadow", u"");
      } else if (Name == u"ind") {
        ParseIndents(E, Style, Document);
      }
      return;
    case u'j':
      // In w:tblPr this element places the table itself, not the text in its cells, so it must not
      // become text-align. Elsewhere, values not named below, "start" and "left" among them, come
      // out as left.
      if (Name == u"jc" && PX->Tag() != u"w:tblPr") {
        if (val == u"end" || val == u"right")
          Style.SetValue(u"text-align", u"right");
        else if (val == u"center")
          Style.SetValue(u"text-align", u"center");
        else if (val == u"both")
          Style.SetValue(u"text-align", u"justify");
        else
          Style.SetValue(u"text-align", u"left");
      }
      return;
    case u'k':
      if (Name == u"keepLines") Style.SetValue(u"page-break-inside", u"avoid");
      return;
    case u'n':
      if (Name == u"noWrap") {
        // Wrapping is switched off only for horizontal text. The direction is looked up among the
        // siblings, so it counts even when it stands after w:noWrap in the container.
        const THtNode* direction = PX->NodebyName(u"w:textDirection");
        const String dir = direction ? direction->GetAttribute(u"w:val") : String();
        if (dir.empty() || dir == u"lrTb") Style.SetValue(u"white-space", u"nowrap");
      }
      return;
    case u'p':
      // A nested container is handled by a further call with that container as the new PX. Tests
      // on PX->Tag() then see the inner container, which is how w:spacing inside a nested w:pPr is
      // still treated as paragraph spacing.
      if (Name == u"pBdr")
        TDOCXNode::ParseBorders(E, Style);
      else if (Name == u"pageBreakBefore")
        Style.SetValue(u"page-break-before", off ? u"auto" : u"always");
      else if (Name == u"pPr")
        TDOCXNode::ParseStyle(E, Style, Document, IsPara);
      return;
    case u'r':
      if (Name == u"rFonts")
        ParseFonts(E, Style, Document);
      else if (Name == u"rtl" && !off)
        Style.SetValue(u"direction", u"rtl");
      else if (Name == u"rPr" && !IsPara)
        TDOCXNode::ParseStyle(E, Style, Document, false);
      return;
    case u's':
      if (Name == u"spacing") {
        // In run properties the same element name means the distance between characters, so only
        // the one in w:pPr may set margins and line height.
        if (PX->Tag() == u"w:pPr") ParseSpacing(E, Style, Document);
      } else if (Name == u"sz") {
        // The size is in half points: 21 gives 10.5pt.
        Style.SetValue(u"font-size", HtFloatToStr(DocxWholeNumber(val) / 2.0, 2) + u"pt");
      } else if (Name == u"strike") {
        Style.SetValue(u"text-decoration", off ? u"" : u"line-through");
      } else if (Name == u"smallCaps") {
        Style.SetValue(u"font-variant", off ? u"none" : u"small-caps");
      } else if (Name == u"shd") {
        // Shading without a fill, or with "auto" or "none", leaves the earlier background as it
        // is.
        if (!E->HasAttribute(u"w:fill")) return;
        const String fill = E->GetAttribute(u"w:fill");
        if (fill == u"auto" || fill == u"none") return;
        // A white fill is written only when it has something to cover. With no background set,
        // FFFFFF is dropped; over an earlier yellow it is written and hides it.
        if (!Style.GetValue(u"background-color").empty() || fill != u"FFFFFF")
          SetColor(u"background-color", HtParseColor(fill), Style);
      }
      return;
    case u't':
      if (Name == u"textAlignment") {
        SetVerticalAlign(val, Style);
      } else if (Name == u"tcBorders") {
        TDOCXNode::ParseBorders(E, Style);
      } else if (Name == u"textDirection") {
        // A paragraph's own direction turns only a frame's text: Word lays a body
        // paragraph out across the page whatever it says.
        if (PX->Tag() == u"w:pPr" && !PX->NodebyName(u"w:framePr")) return;
        // Plain left-to-right text writes an empty value, which cancels a vertical direction taken
        // from an earlier container.
        if (val == u"lrTb")
          Style.SetValue(u"writing-mode", u"");
        else if (val == u"tbRl" || val == u"lrTbV" || val == u"tbRlV" || val == u"tbLrV")
          Style.SetValue(u"writing-mode", u"vertical-lr");
        else if (val == u"btLr")
          Style.SetValue(u"writing-mode", u"sideways-lr");
      } else if (Name == u"tcPr") {
        // Passes false for IsPara because a cell's properties do not describe a paragraph box.
        TDOCXNode::ParseStyle(E, Style, Document, false);
      } else if (Name == u"tcW") {
        // A width written as "0" sets nothing, so a width from an earlier container is kept.
        if (E->GetAttribute(u"w:w") != u"0") Style.SetValue(u"width", DocxWidthValue(E));
      }
      return;
    case u'u':
      if (Name == u"u") Style.SetValue(u"text-decoration", off ? u"none" : u"underline");
      return;
    case u'v':
      if (Name == u"vanish") {
        if (!off) Style.SetValue(u"display", u"none");
      } else if (Name == u"vertAlign") {
        // Other values, such as "baseline", change nothing. The result lands in the same CSS
        // property that w:vAlign and w:textAlignment use.
        if (val == u"subscript")
          Style.SetValue(u"vertical-align", u"sub");
        else if (val == u"superscript")
          Style.SetValue(u"vertical-align", u"super");
      } else if (Name == u"vAlign") {
        SetVerticalAlign(val, Style);
      }
      return;
    case u'w':
      if (Name == u"wordWrap") {
        if (val == u"off") Style.SetValue(u"white-space", u"nowrap");
      } else if (Name == u"webHidden") {
        if (!off) Style.SetValue(u"display", u"none");
      }
      return;
    default:
      return;
  }
}

}  // namespace

// Children are applied in document order, so of two that set the same CSS property the later one
// wins. The same holds between calls, which is why the caller must pass the more general
// container, such as a style's, before the more specific one. A null container leaves Style
// unchanged.
void TDOCXNode::ParseStyle(const THtNode* PX, TCSSStyleSet& Style, TDOCXDocument* Document, bool IsPara) {
  if (!PX) return;
  for (int32_t i = 0; i < PX->Count(); ++i) {
    const THtNode* child = PX->GetNode(i);
    const std::u16string_view name = LocalNameOf(child->Tag());
    // Text items have no tag and carry no formatting; they must be dropped here because ApplyChild
    // reads the first character of the name.
    if (name.empty()) continue;
    ApplyChild(PX, child, name, Style, Document, IsPara);
  }
}

// Element must not be null. Styles that CSS shares are kept by name, the two three-dimensional
// ones are mapped to groove and ridge, and everything else, such as "single" or "thick", is drawn
// solid.
String TDOCXNode::BorderValue(const THtNode* Element) {
  const String val = Element->GetAttribute(u"w:val");
  String out;
  // Returned before colour and width are added, so a removed border is the bare word "none" and
  // can override a side set earlier.
  if (val == u"nil" || val == u"none") return u"none";
  if (val == u"dashed" || val == u"dotted" || val == u"double" || val == u"inset" || val == u"outset")
    out = val;
  else if (val == u"threeDEmboss")
    out = u"groove";
  else if (val == u"threeDEngrave")
    out = u"ridge";
  else
    out = u"solid";
  // Joined without a space here, so the colour and width text has to bring its own separator.
  return out + DocxBorderColorWidth(Element);
}

void TDOCXNode::ParseBorders(const THtNode* Container, TCSSStyleSet& Style) {
  for (int32_t i = 0; i < Container->Count(); ++i) {
    const THtNode* child = Container->GetNode(i);
    const std::u16string_view side = DocxSideOf(child->Tag());
    // Children for which DocxSideOf names no side are passed over.
    if (side.empty()) continue;
    Style.SetValue(String(u"border-") + String(side), BorderValue(child));
  }
  // The sides are read back from Style, not from the container, so sides left by an earlier
  // container take part in the comparison. If this container changes only the top, the four
  // collapse only when the new top equals the three already there.
  const String top = Style.GetValue(u"border-top");
  if (top == Style.GetValue(u"border-left") && top == Style.GetValue(u"border-right") &&
      top == Style.GetValue(u"border-bottom")) {
    for (std::u16string_view side : {u"border-top", u"border-left", u"border-right", u"border-bottom"}) {
      // The index is looked up afresh for each side, since deleting one entry can shift the
      // others.
      int32_t index;
      if (Style.Find(side, index)) Style.Delete(index);
    }
    // Written after the single sides are gone, so none of them remains beside the shorthand to
    // compete with it.
    Style.SetValue(u"border", top);
  }
}

// Remembers a style once it is found, so later calls skip both the climb to the document and the
// search. The base GetStyleId is empty, so a node class that does not override it gets null
// without a search.
THtXMLNode* TDOCXNode::StyleNode() {
  if (FStyleNode) return FStyleNode;
  const String id = GetStyleId();
  if (id.empty()) return nullptr;
  // Outside a document's tree nothing is looked up and null is returned; a later call, once the
  // node has been attached, can still succeed.
  if (TDOCXDocument* doc = OwnerDocument()) FStyleNode = doc->StyleById(id);
  return FStyleNode;
}

}  // namespace vyk
