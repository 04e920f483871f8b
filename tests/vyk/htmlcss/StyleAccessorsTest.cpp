// The computed-property accessors read on styled documents parsed from HTML with a
// sheet: text colour and alignment, opacity, overflow, word breaking, shadows, border
// sides and corners, margins, paddings, outlines and pages.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/vyk/htmlcss/ComputedStyleFixture.h"
#include "vyk/htmlcss/CSSSizeFlags.h"
#include "vyk/htmlcss/ElementBackground.h"
#include "vyk/htmlcss/ElementShadow.h"
#include "vyk/htutils/Geometry.h"

namespace vyk::tests {
namespace {

// Reads computed style values from parsed pages and compares them with expected results. The
// larger part is driven by a table: each case holds a page, a sheet, an accessor name and the
// expected text, and the parameterised test hands the element with id=a to one function that picks
// the accessor by name and formats its answer. The tests after it call the accessors directly, for
// values that depend on the box. They write InnerWidth, InnerHeight or SizeFlags by hand first,
// because percentages are resolved through pointers to such fields of a node.
std::string M(const TMeasure& m) { return StyleU8(m.AsString()); }

// The order is offset x, offset y, blur, spread, colour, then the optional words. For box-shadow:
// 2px 3px on an element of colour #010203 this gives "2px 3px 0 0 FF010203 nocolor": the colour is
// the element's own and the last word tells that none was declared. With an explicit currentColor
// the colour is filled in the same way, but the word is absent.
std::string Shadow(const TElementShadow& s) {
  if (s.IsEmpty()) return "empty";
  std::string out = M(s.OffsetX) + " " + M(s.OffsetY) + " " + M(s.Blur) + " " + M(s.Spread) + " " + CSSHexColor(s.Color);
  if (s.Inset) out += " inset";
  if (s.NoColor) out += " nocolor";
  return out;
}

// The accessor named Name on the style of E, as text.
std::string Accessor(TStyledHTMLNode* E, const std::string& Name) {
  TBaseElementStyle* s = E->BaseStyle();
  // The index in this array is the side number passed to the accessors: 0 top, 1 right, 2 bottom,
  // 3 left. Reordering the names would make a case read a different side from the one it names.
  const char* sides[] = {"top", "right", "bottom", "left"};
  for (int side = 0; side < 4; ++side) {
    const std::string n = sides[side];
    if (Name == "border-" + n + "-style") return StyleU8(TLineStyleInfo.MemberName(s->BorderStyleOf(side)));
    if (Name == "border-" + n + "-width") {
      TMeasure m;
      s->BorderWidthOf(side, m);
      // Prints the measure and the pixel number side by side, since they come from two accessors
      // that have to agree. A dashed side without a width gives "3px/3", and a side of style none
      // gives "0/0" even with a declared 5px.
      return M(m) + "/" + StyleNumber(s->BorderWidthPxOf(side));
    }
    if (Name == "border-" + n + "-color") return CSSHexColor(s->BorderColorOf(side));
    if (Name == "margin-" + n) {
      TMeasure m;
      s->MarginOf(side, m);
      return M(m);
    }
    if (Name == "padding-" + n) {
      TMeasure m;
      s->PaddingOf(side, m);
      return M(m);
    }
  }
  // Corners are numbered clockwise from the top left, which is the order BorderCornerRadius
  // expects for its first argument.
  const char* corners[] = {"top-left", "top-right", "bottom-right", "bottom-left"};
  for (int c = 0; c < 4; ++c)
    if (Name == std::string("radius-") + corners[c]) {
      TMeasure rx, ry;
      s->BorderCornerRadius(c, rx, ry);
      // Horizontal radius first, then vertical: border-top-left-radius: 10px 20px reads as
      // "10/20".
      return StyleNumber(rx.PxF()) + "/" + StyleNumber(ry.PxF());
    }
  if (Name == "border-radius") {
    // Here the measures are printed unresolved. For border-radius: 10px 20px / 5px the answer is
    // "10px/5px", the first horizontal and the first vertical value; the 20px does not show up.
    TMeasure rx, ry;
    s->BorderRadius(rx, ry);
    return M(rx) + "/" + M(ry);
  }
  if (Name == "text-align") return StyleU8(THAlignInfo.MemberName(s->TextAlign()));
  if (Name == "vertical-align") return StyleU8(TVAlignInfo.MemberName(s->VerticalAlign()));
  if (Name == "color") return CSSHexColor(s->TextColor());
  if (Name == "opacity") return StyleNumber(s->Opacity());
  if (Name == "overflow") return StyleU8(TElementOverflowInfo.MemberName(s->OverflowX())) + "/" +
                                 StyleU8(TElementOverflowInfo.MemberName(s->OverflowY()));
  // The suffixes keep apart two declarations that give the same keyword: overflow-wrap: anywhere
  // reads "wbBreakWord cuts ow", while break-word reads "wbBreakWord soft ow".
  if (Name == "word-break")
    return StyleU8(TCSSWordBreakInfo.MemberName(s->EffectiveWordBreak())) + (s->BreakWordIsSoft() ? " soft" : "") +
           (s->CutsMinContent() ? " cuts" : "") + (s->OverflowWrapCuts() ? " ow" : "");
  if (Name == "column-count") return std::to_string(s->ColumnCount());
  // NoShadow is more than a test for an empty shadow. With opacity: 0 the shadow keeps its values
  // and still answers true, giving "1px 1px 0 0 FFFF0000 (none)".
  if (Name == "box-shadow") return Shadow(s->BoxShadow()) + (s->NoShadow() ? " (none)" : "");
  if (Name == "text-shadow") return Shadow(s->TextShadow()) + (s->NoTextShadow() ? " (none)" : "");
  if (Name == "outline")
    return StyleU8(TLineStyleInfo.MemberName(s->OutlineStyle())) + " " + StyleNumber(s->OutlineWidthPx()) + " " +
           CSSHexColor(s->OutlineColor()) + (s->OutlineVisible() ? " visible" : "");
  // Rounds to three decimals so that a ratio without a finite decimal form can be written in the
  // table: 16 / 9 is 1.7777..., times 1000 rounds to 1778, and the text is 1.778. A ratio of auto
  // reads as 0.
  if (Name == "aspect-ratio") return StyleNumber(std::round(s->AspectRatio() * 1000) / 1000);
  if (Name == "page") return std::to_string(s->Page());
  if (Name == "size") return StyleU8(s->PageSize());
  // One string for many keyword accessors, with flex-shrink as the only number. The word
  // "editable" comes last and is left out when the element is not editable, so the text then ends
  // with the number.
  if (Name == "keywords")
    return StyleU8(TCSSAlignItemsInfo.MemberName(s->AlignSelf())) + " " +
           StyleU8(TListStyleTypeInfo.MemberName(s->ListStyleType())) + " " +
           StyleU8(TCSSTextTransformInfo.MemberName(s->TextTransform())) + " " +
           StyleU8(TBoxSizingInfo.MemberName(s->BoxSizing())) + " " +
           StyleU8(TBorderCollapseInfo.MemberName(s->BorderCollapse())) + " " +
           StyleU8(TBackgroundRepeatInfo.MemberName(s->BackgroundRepeat())) + " " + StyleNumber(s->FlexShrink()) +
           (s->ContentEditable() ? " editable" : "");
  if (Name == "lengths") {
    TMeasure a, b, c, d;
    s->LeftOffset(a);
    s->TextIndent(b);
    s->ColumnGap(c);
    s->LetterSpacing(d);
    return M(a) + " " + M(b) + " " + M(c) + " " + M(d);
  }
  if (Name == "paint") {
    uint32_t fill = 0;
    // The colour counts only if the call answers true; otherwise a dash is printed, so an unset
    // fill cannot be mistaken for a transparent one.
    const bool hasFill = s->TextFillColor(fill);
    TMeasure x, y;
    s->BackgroundPositionX(x);
    s->BackgroundPositionY(y);
    return std::string(s->Filter() ? "filter" : "-") + (s->BoxReflect() ? " reflect" : " -") +
           (s->BackgroundClipText() ? " cliptext" : " -") + (hasFill ? " " + CSSHexColor(fill) : " -") + " " + M(x) +
           " " + M(y);
  }
  if (Name == "clamp") return std::to_string(s->VykLineClamp());
  if (Name == "border-summary") {
    // MaxBorderRadiusXY gives the largest radius for each axis. With border-radius: 4px 8px the
    // corners alternate between 4 and 8, so both axes give 8, and so does MaxBorderRadius.
    float rx = 0, ry = 0;
    s->MaxBorderRadiusXY(rx, ry);
    return std::string(s->BorderPresent() ? "present" : "absent") + (s->BorderOneStyle() ? " one" : " mixed") + " " +
           StyleNumber(rx) + "/" + StyleNumber(ry) + " " + std::to_string(s->MaxBorderRadius());
  }
  if (Name == "pages")
    return StyleU8(TCSSPageBreakInfo.MemberName(s->PageBreakInside())) + " [" + StyleU8(s->RunningBlock()) + "]";
  // Three accessors share this string: the background colour, whether there is a background, and
  // the text decoration colour. The last one follows the text colour when none is declared, as in
  // "FFABCDEF present FF010101" for an element of colour #010101.
  if (Name == "background-color")
    return CSSHexColor(s->BackgroundColor()) + (s->BackgroundPresent() ? " present" : "") + " " +
           CSSHexColor(s->TextDecorationColor());
  if (Name == "sizes") {
    TMeasure w, h, minW, maxW, maxH;
    s->Width(w);
    s->Height(h);
    s->MinWidth(minW);
    s->MaxWidth(maxW);
    s->MaxHeight(maxH);
    return M(w) + " " + M(h) + " " + M(minW) + " " + M(maxW) + " " + M(maxH);
  }
  if (Name == "border-spacing") {
    TMeasure x, y;
    s->BorderSpacingX(x);
    s->BorderSpacingY(y);
    return M(x) + " " + M(y);
  }
  if (Name == "gradient") {
    std::string out;
    // A space follows each stop, the last one included, so the expected text of a gradient case
    // has to end with a space too.
    for (const TGradientStop& stop : s->GetBackground()->Gradient.Stops) out += CSSHexColor(stop.Color) + " ";
    return out;
  }
  if (Name == "column-rule") {
    const TCSSColumnRule r = s->ColumnRule();
    return M(r.Width) + " " + StyleU8(TLineStyleInfo.MemberName(r.Style)) + " " + CSSHexColor(r.Color);
  }
  // Asks three questions about the same corners; the third argument acts as a cap. With 8px all
  // round, the radius matches 8 under a cap of 100 and matches 5 under a cap of 5, giving "- 8
  // capped5". With one corner of 4px the capped radii are 5 and 4, which still differ, so nothing
  // matches.
  if (Name == "one-radius")
    return std::string(s->BorderOneRadius(0, 0, 100) ? "zero" : "-") + (s->BorderOneRadius(8, 8, 100) ? " 8" : " -") +
           (s->BorderOneRadius(5, 5, 5) ? " capped5" : " -");
  // The first two numbers are bit sets. Bold, italic and underlined text gives 7 for the text
  // style and 3 for the font style; the difference of 4 is the underline, which belongs to the
  // text style alone.
  if (Name == "text-style")
    return std::to_string(s->TextStyle().Bits()) + " " + std::to_string(s->FontStyle().Bits()) + " " +
           std::to_string(s->FontWeight()) + (s->TabStops() ? " tabs" : "");
  if (Name == "word-wrap")
    return StyleU8(TCSSWordBreakInfo.MemberName(s->WordBreak())) + " " +
           StyleU8(TCSSWordWrapInfo.MemberName(s->WordWrap()));
  // The last word is asked of the node and not of its style, because spanning depends on the
  // parent as well: column-span: all still gives "-" when the parent has no columns, or when the
  // element is a float or inline.
  if (Name == "columns-fragments")
    return StyleU8(TCSSColumnSpanInfo.MemberName(s->ColumnSpan())) + " " +
           StyleU8(TCSSColumnFillInfo.MemberName(s->ColumnFill())) + " " + std::to_string(s->Widows()) + " " +
           std::to_string(s->Orphans()) + " " + (E->SpansAllColumns() ? "spans" : "-");
  // A misspelt name in the table ends here, and its case fails on this text instead of passing
  // unnoticed.
  return "(unknown accessor)";
}

// The page must contain an element with id=a, as that is the one being read. The strings are
// literals, so the pointers stay valid for the whole run.
struct AccessorCase {
  const char16_t* Html;
  const char16_t* Css;
  const char* Accessor;
  // Compared character by character, including case, separators and any space at the end.
  const char* Expected;
};

// Some expected values need a calculation. The root's 50% by 50% gives 512px and 384px, so the
// screen is 1024 by 768, and a fixed box of height 25% gets 768 / 4 = 192px. With border-style:
// solid dashed dotted the values go to top, right and bottom, and left repeats right. Between two
// rules of equal weight the later wins, so border: 1px solid red after border-top-color: blue
// resets the top to red, and in the opposite order the top stays blue.
const AccessorCase kCases[] = {
    // text-align by direction and default
    {u"<p id=a>x</p>", u"p { text-align: start; direction: rtl }", "text-align", "thRight"},
    {u"<p id=a>x</p>", u"p { text-align: end }", "text-align", "thRight"},
    {u"<p id=a>x</p>", u"", "text-align", "thLeft"},
    {u"<div style='text-align: center'><p id=a>x</p></div>", u"", "text-align", "thCenter"},
    {u"<table style='text-align: x-center'><tr><td id=a>x</td></tr></table>", u"", "text-align", "thLeft"},
    {u"<table><tr><td id=a style='text-align: x-center'>x</td></tr></table>", u"", "text-align", "thXCenter"},
    // vertical-align carries into inline descendants only
    {u"<span style='vertical-align: super'><b id=a>x</b></span>", u"", "vertical-align", "vaSuper"},
    {u"<span style='vertical-align: super'><div id=a>x</div></span>", u"", "vertical-align", "vaBaseLine"},
    {u"<span style='vertical-align: top'><b id=a>x</b></span>", u"", "vertical-align", "vaBaseLine"},
    {u"<p id=a style='vertical-align: middle'>x</p>", u"", "vertical-align", "vaMiddle"},
    // colour, opacity, overflow, word breaking, columns
    {u"<div style='color: #123456'><p id=a>x</p></div>", u"", "color", "FF123456"},
    {u"<p id=a style='opacity: 0.25'>x</p>", u"", "opacity", "0.25"},
    {u"<p id=a>x</p>", u"", "opacity", "1"},
    {u"<p id=a style='overflow: hidden; overflow-y: scroll'>x</p>", u"", "overflow", "eoHidden/eoScroll"},
    {u"<p id=a style='overflow-wrap: anywhere'>x</p>", u"", "word-break", "wbBreakWord cuts ow"},
    {u"<p id=a style='overflow-wrap: break-word'>x</p>", u"", "word-break", "wbBreakWord soft ow"},
    {u"<p id=a>x</p>", u"", "column-count", "1"},
    {u"<p id=a style='column-count: 3'>x</p>", u"", "column-count", "3"},
    // border sides: styles, widths, colours
    {u"<p id=a style='border-top-style: dashed'>x</p>", u"", "border-top-width", "3px/3"},
    {u"<p id=a style='border-top-style: none; border-top-width: 5px'>x</p>", u"", "border-top-width", "0/0"},
    {u"<p id=a style='border-bottom-style: none; border-bottom-width: 5px'>x</p>", u"", "border-bottom-width", "0/0"},
    {u"<p id=a style='border: 2px solid red'>x</p>", u"", "border-left-width", "2px/2"},
    {u"<p id=a style='border-style: solid'>x</p>", u"", "border-right-width", "3px/3"},
    {u"<p id=a style='border-style: solid dashed dotted'>x</p>", u"", "border-top-style", "lsSolid"},
    {u"<p id=a style='border-style: solid dashed dotted'>x</p>", u"", "border-right-style", "lsDashed"},
    {u"<p id=a style='border-style: solid dashed dotted'>x</p>", u"", "border-bottom-style", "lsDotted"},
    {u"<p id=a style='border-style: solid dashed dotted'>x</p>", u"", "border-left-style", "lsDashed"},
    {u"<p id=a>x</p>", u"p { border-top-color: blue } p { border: 1px solid red }", "border-top-color", "FFFF0000"},
    {u"<p id=a>x</p>", u"p { border: 1px solid red } p { border-top-color: blue }", "border-top-color", "FF0000FF"},
    {u"<p id=a>x</p>", u"p { border: 1px solid rgb(0, 128, 0) }", "border-top-color", "FF008000"},
    {u"<p id=a>x</p>", u"p { border: 1px inset }", "border-top-color", "FFEEEEEE"},
    {u"<p id=a style='color: #222222; border: 1px solid'>x</p>", u"", "border-left-color", "FF222222"},
    // radii
    {u"<p id=a style='border-top-left-radius: 10px 20px'>x</p>", u"", "radius-top-left", "10/20"},
    {u"<p id=a style='border-radius: 10px 20px / 5px'>x</p>", u"", "border-radius", "10px/5px"},
    {u"<p id=a style='border-radius: 10px'>x</p>", u"", "border-radius", "10px/10px"},
    {u"<p id=a style='border-radius: 10px'>x</p>", u"", "radius-bottom-right", "10/10"},
    // margins and paddings
    {u"<p id=a style='padding: 1px 2px 3px'>x</p>", u"", "padding-right", "2px"},
    {u"<p id=a style='padding: 1px 2px 3px'>x</p>", u"", "padding-bottom", "3px"},
    {u"<p id=a style='padding: 1px 2px 3px'>x</p>", u"", "padding-left", "2px"},
    {u"<p id=a style='padding: 1px 2px 3px 4px'>x</p>", u"", "padding-left", "4px"},
    {u"<p id=a style='margin: 5px 10%'>x</p>", u"", "margin-left", "10%"},
    {u"<p id=a>x</p>", u"p { margin: 0 }", "margin-top", "0px"},
    // outline
    {u"<p id=a style='outline: 1px solid transparent'>x</p>", u"", "outline", "lsSolid 1 00FFFFFF"},
    {u"<p id=a style='outline: thick dotted blue'>x</p>", u"", "outline", "lsDotted 5 FF0000FF visible"},
    {u"<p id=a style='outline-style: dashed'>x</p>", u"", "outline", "lsDashed 3 FF000000 visible"},
    // boxes and pages
    {u"<p id=a style='aspect-ratio: 16 / 9'>x</p>", u"", "aspect-ratio", "1.778"},
    {u"<p id=a style='aspect-ratio: auto'>x</p>", u"", "aspect-ratio", "0"},
    {u"<p id=a style='aspect-ratio: 2'>x</p>", u"", "aspect-ratio", "2"},
    {u"<p id=a>x</p>", u"p { page: last }", "page", "-9991"},
    {u"<p id=a>x</p>", u"p { page: 3 }", "page", "3"},
    {u"<p id=a>x</p>", u"p { size: A4 landscape }", "size", "A4 landscape"},
    // keyword accessors: own, inherited, inherit through the parent
    {u"<p id=a>x</p>", u"", "keywords", "aiInherit lstDisc cttNone bsContentbox bcSeparate brRepeat 1 editable"},
    {u"<div style='list-style-type: square; text-transform: uppercase; border-collapse: collapse;"
     u" box-sizing: border-box'><p id=a style='box-sizing: inherit; align-self: center; flex-shrink: 2;"
     u" background-repeat: no-repeat; contenteditable: false'>x</p></div>",
     u"", "keywords", "aiCenter lstSquare cttUpperCase bsBorderbox bcCollapse brNoRepeat 2"},
    {u"<p id=a style='background-color: #abcdef; color: #010101'>x</p>", u"", "background-color",
     "FFABCDEF present FF010101"},
    {u"<p id=a style='text-decoration-color: red'>x</p>", u"", "background-color", "00000000 FFFF0000"},
    // paint-side values
    {u"<p id=a>x</p>", u"", "paint", "- - - - auto auto"},
    {u"<div style='-webkit-text-fill-color: red'><p id=a style='filter: blur(2px); background-position-x: 30%;"
     u" background-position-y: 4px; -webkit-background-clip: text'>x</p></div>",
     u"", "paint", "filter - cliptext FFFF0000 30% 4px"},
    // lengths, clamps, border summaries, pages
    {u"<p id=a>x</p>", u"", "lengths", "auto auto 1em auto"},
    {u"<div style='text-indent: 2em; letter-spacing: 3px'><p id=a style='left: 10%; column-gap: 4px'>x</p></div>",
     u"", "lengths", "10% 2em 4px 3px"},
    {u"<p id=a style='-webkit-line-clamp: 3; vyk-webkit-box: yes; -webkit-box-orient: vertical'>x</p>", u"",
     "clamp", "3"},
    {u"<p id=a style='-webkit-line-clamp: 3; vyk-webkit-box: yes'>x</p>", u"", "clamp", "0"},
    {u"<p id=a style='border: 1px solid red'>x</p>", u"", "border-summary", "present one 0/0 0"},
    {u"<p id=a style='border: 1px solid red; border-left-color: blue; border-radius: 4px 8px'>x</p>", u"",
     "border-summary", "present mixed 8/8 8"},
    {u"<p id=a>x</p>", u"", "border-summary", "absent one 0/0 0"},
    {u"<div style='page-break-inside: avoid'><p id=a style='position: running(head)'>x</p></div>", u"", "pages",
     "pbAvoid [head]"},
    // shadows (a text shadow has no spread)
    {u"<p id=a style='color: #010203; box-shadow: 2px 3px'>x</p>", u"", "box-shadow", "2px 3px 0 0 FF010203 nocolor"},
    {u"<p id=a style='box-shadow: inset 0 0 4px 1px rgba(0, 0, 0, 0.5)'>x</p>", u"", "box-shadow",
     "0px 0px 4px 1px 80000000 inset"},
    {u"<p id=a style='box-shadow: 2px red'>x</p>", u"", "box-shadow", "empty (none)"},
    {u"<p id=a style='box-shadow: 1px 1px red, 2px 2px blue'>x</p>", u"", "box-shadow", "1px 1px 0 0 FFFF0000"},
    {u"<p id=a style='box-shadow: none'>x</p>", u"", "box-shadow", "empty (none)"},
    {u"<p id=a style='box-shadow: 1px 1px red; opacity: 0'>x</p>", u"", "box-shadow", "1px 1px 0 0 FFFF0000 (none)"},
    {u"<p id=a style='text-shadow: red 1px 1px'>x</p>", u"", "text-shadow", "1px 1px 0 auto FFFF0000"},
    {u"<p id=a style='text-shadow: 1px 1px red'>x</p>", u"", "text-shadow", "1px 1px 0 auto FFFF0000"},
    {u"<p id=a style='text-shadow: 1px 1px 2px red'>x</p>", u"", "text-shadow", "1px 1px 2px auto FFFF0000"},
    {u"<div style='text-shadow: 1px 2px blue'><p id=a>x</p></div>", u"", "text-shadow", "1px 2px 0 auto FF0000FF"},
    {u"<p id=a style='text-shadow: none'>x</p>", u"", "text-shadow", "empty (none)"},
    {u"<p id=a>x</p>", u"", "text-shadow", "empty (none)"},
    // sizes: percentages keep their base, except the root's, which read the screen
    {u"<p id=a>x</p>", u"", "sizes", "auto auto auto auto auto"},
    {u"<div><p id=a style='width: 50%; height: 20px; min-width: 10%; max-width: 30em; max-height: 40%'>x</p></div>",
     u"", "sizes", "50% 20px 10% 30em 40%"},
    {u"<html id=a style='width: 50%; height: 50%'><body>x</body></html>", u"", "sizes", "512px 384px auto auto auto"},
    {u"<div><p id=a style='position: fixed; height: 25%'>x</p></div>", u"", "sizes", "auto 192px auto auto auto"},
    // border-spacing: one value for both axes, the second for the vertical
    {u"<table id=a style='border-spacing: 4px 6px'><tr><td>x</td></tr></table>", u"", "border-spacing", "4px 6px"},
    {u"<table id=a style='border-spacing: 3px'><tr><td>x</td></tr></table>", u"", "border-spacing", "3px 3px"},
    {u"<div id=a>x</div>", u"", "border-spacing", "auto auto"},
    // column rules
    {u"<div id=a style='column-rule: thick dashed red'>x</div>", u"", "column-rule", "5px lsDashed FFFF0000"},
    {u"<div id=a style='column-rule: 2px rgb(0, 0, 255) solid'>x</div>", u"", "column-rule", "2px lsSolid FF0000FF"},
    {u"<div id=a>x</div>", u"", "column-rule", "auto lsNone 00000000"},
    // corner radii all alike, or capped
    {u"<p id=a>x</p>", u"", "one-radius", "zero - -"},
    {u"<p id=a style='border-radius: 8px'>x</p>", u"", "one-radius", "- 8 capped5"},
    {u"<p id=a style='border-radius: 8px; border-top-right-radius: 4px'>x</p>", u"", "one-radius", "- - -"},
    // font style bits; underline and strike-out are no font style
    {u"<p id=a style='font-weight: bold; font-style: italic; text-decoration: underline; tab-stops: 1in'>x</p>", u"",
     "text-style", "7 3 700 tabs"},
    {u"<p id=a>x</p>", u"", "text-style", "0 0 400"},
    // currentColor is the element's colour where the colour is used, its parent's on color
    // itself (before: each such declaration was dropped, and what it overrode stayed)
    {u"<p id=a style='color: #112233; background-color: currentColor'>x</p>", u"", "background-color",
     "FF112233 present FF112233"},
    {u"<p id=a>x</p>", u"p { background-color: red } p { color: #112233; background-color: CurrentColor }",
     "background-color", "FF112233 present FF112233"},
    {u"<p id=a>x</p>", u"p { color: #112233; border: 1px solid red } p { border-top-color: currentcolor }",
     "border-top-color", "FF112233"},
    {u"<p id=a style='color: #112233; border: 1px solid currentColor'>x</p>", u"", "border-left-color", "FF112233"},
    {u"<p id=a>x</p>", u"p { color: #112233; border: 1px solid red; border-color: currentColor }",
     "border-left-color", "FF112233"},
    {u"<p id=a>x</p>", u"p { color: #112233; outline: 1px solid red } p { outline-color: currentColor }", "outline",
     "lsSolid 1 FF112233 visible"},
    {u"<p id=a style='color: #112233; outline: 2px dotted currentColor'>x</p>", u"", "outline",
     "lsDotted 2 FF112233 visible"},
    {u"<p id=a style='color: #112233; box-shadow: 2px 3px currentColor'>x</p>", u"", "box-shadow",
     "2px 3px 0 0 FF112233"},
    {u"<div style='color: #445566; text-shadow: 1px 1px currentColor'><p id=a style='color: #112233'>x</p></div>",
     u"", "text-shadow", "1px 1px 0 auto FF112233"},
    {u"<div id=a style='color: #112233; column-rule: 1px solid currentColor'>x</div>", u"", "column-rule",
     "1px lsSolid FF112233"},
    {u"<p id=a style='color: #112233; background-image: linear-gradient(currentColor, red)'>x</p>", u"", "gradient",
     "FF112233 FFFF0000 "},
    {u"<p id=a style='color: #112233; text-decoration-color: currentColor'>x</p>", u"", "background-color",
     "00000000 FF112233"},
    {u"<div style='color: #112233'><p id=a style='color: currentColor'>x</p></div>", u"", "color", "FF112233"},
    {u"<div style='color: #112233'><p id=a>x</p></div>", u"p { color: red } p { color: currentColor }", "color",
     "FF112233"},
    // word-break and overflow-wrap, own or inherited
    {u"<div style='word-break: break-all; overflow-wrap: anywhere'><p id=a>x</p></div>", u"", "word-wrap",
     "wbBreakAll wwAnywhere"},
    {u"<p id=a style='word-wrap: break-word'>x</p>", u"", "word-wrap", "wbNormal wwBreakWord"},
    {u"<p id=a>x</p>", u"", "word-wrap", "wbNormal wwNormal"},
    // column-span and column-fill are own, widows and orphans inherited (2 when none, a
    // count below 1 is 1); only a block child of a box of columns spans them
    {u"<div style='columns: 2'><p id=a>x</p></div>", u"", "columns-fragments", "clsNone cflBalance 2 2 -"},
    {u"<div style='columns: 2; column-span: all; widows: 3; orphans: 0'><p id=a style='column-fill: auto'>x</p></div>",
     u"", "columns-fragments", "clsNone cflAuto 3 1 -"},
    {u"<div style='column-count: 3'><h2 id=a style='column-span: all'>x</h2></div>", u"", "columns-fragments",
     "clsAll cflBalance 2 2 spans"},
    {u"<div style='column-count: 3'><h2 id=a style='column-span: all; float: left'>x</h2></div>", u"",
     "columns-fragments", "clsAll cflBalance 2 2 -"},
    {u"<div style='column-count: 3'><span id=a style='column-span: all'>x</span></div>", u"", "columns-fragments",
     "clsAll cflBalance 2 2 -"},
    {u"<div><h2 id=a style='column-span: all'>x</h2></div>", u"", "columns-fragments", "clsAll cflBalance 2 2 -"},
};

// Carries no state of its own; each case builds its document anew, so cases cannot influence one
// another.
class StyleAccessors : public ::testing::TestWithParam<AccessorCase> {};

TEST_P(StyleAccessors, AnswerTheComputedValue) {
  const AccessorCase& c = GetParam();
  // The document stays in scope until the end of the test, as the node found in it is used up to
  // the last line.
  TComputedDocument doc(c.Html, c.Css);
  TStyledHTMLNode* e = doc.ById(u"a");
  ASSERT_NE(e, nullptr);
  // The page and the sheet are added to the failure message, since many cases share an accessor
  // and the expected text alone would not identify the case.
  EXPECT_EQ(Accessor(e, c.Accessor), c.Expected) << StyleU8(c.Html) << " " << StyleU8(c.Css);
}

INSTANTIATE_TEST_SUITE_P(Cases, StyleAccessors, ::testing::ValuesIn(kCases));

TEST(StyleAccessorsBox, PercentRadiiAndEllipticScaling) {
  TComputedDocument doc(u"<p id=a style='border-radius: 50%'>x</p><p id=b>y</p>",
                        u"#b { border-radius: 60px; border-top-left-radius: 60px 30px }");
  TStyledHTMLNode* a = doc.ById(u"a");
  // Percentage radii refer to the box, so its size is set by hand: 50% of the width 100 is 50
  // horizontally, and 50% of the height 40 is 20 vertically.
  a->InnerWidth = 100;
  a->InnerHeight = 40;
  TMeasure rx, ry;
  a->BaseStyle()->BorderCornerRadius(0, rx, ry);
  EXPECT_FLOAT_EQ(rx.PxF(), 50);
  EXPECT_FLOAT_EQ(ry.PxF(), 20);
  THtCornerRadii c{};
  // Circular corners: no fitting, answers false.
  TComputedDocument round(u"<p id=a style='border-radius: 60px'>x</p>");
  // Two radii of 60 need 120 on a side of 100, yet they are left as they are. The array is filled
  // even though the answer is false, as the next check reads 60 from it.
  EXPECT_FALSE(round.ById(u"a")->BaseStyle()->BorderCornerRadii(100, 200, c));
  EXPECT_FLOAT_EQ(c[0].Rx, 60);
  // One elliptic corner: every radius scaled by 100 / 120.
  ASSERT_TRUE(doc.ById(u"b")->BaseStyle()->BorderCornerRadii(100, 200, c));
  // The top side needs 60 + 60 = 120 but has only 100, while the left side fits 30 + 60 into 200.
  // The factor 100 / 120 applies to both axes and all corners, so 60 becomes 50 and the vertical
  // 30 of the top left becomes 25.
  EXPECT_FLOAT_EQ(c[1].Rx, 50);
  EXPECT_FLOAT_EQ(c[0].Ry, 25);
}

TEST(StyleAccessorsBox, TextShadowOffsetsUseTheDescendantsWidth) {
  TComputedDocument doc(u"<div style='text-shadow: 10% 1px'><p id=a>x</p></div>");
  TStyledHTMLNode* a = doc.ById(u"a");
  a->InnerWidth = 300;
  const TElementShadow s = a->BaseStyle()->TextShadow();
  // The shadow is declared on the div, but its percentage has to be bound to the element that
  // asks. Comparing the address shows which node's field is used, whatever number it holds.
  EXPECT_EQ(s.OffsetX.Parent, &a->InnerWidth);
  // The copy resolves against the same field: 10% of 300 is 30.
  TMeasure x = s.OffsetX;
  EXPECT_FLOAT_EQ(x.PxF(), 30);
}

TEST(StyleAccessorsBox, SizePercentagesReferToTheirBases) {
  TComputedDocument doc(
      u"<div id=c style='height: 200px'><p id=a style='width: 50%; max-height: 50%'>x</p></div>"
      u"<table id=t><tr id=r><td id=d style='height: 10%'>y</td></tr></table>"
      u"<div id=h style='position: running(head); min-width: 50%'>z</div>");
  // The percentage bases are found through the containers, so these are bound for all the elements
  // before any length is read.
  for (const char16_t* id : {u"c", u"a", u"t", u"r", u"d", u"h"}) doc.ById(id)->FindContainer();
  TStyledHTMLNode* a = doc.ById(u"a");
  TStyledHTMLNode* c = doc.ById(u"c");
  ASSERT_EQ(a->Container, c);
  c->InnerWidth = 300;
  // Set to 120 although the style declares 200px, so that the result tells the two apart: 50%
  // gives 60 from this field and would give 100 from the declaration.
  c->InnerHeight = 120;
  TMeasure w;
  a->BaseStyle()->Width(w);
  EXPECT_FLOAT_EQ(w.PxF(), 150);
  // max-height looks for a container of known height.
  TMeasure mh;
  // Without a height flag, c does not qualify as the base of max-height, so the measure must not
  // point at its InnerHeight.
  c->SizeFlags = 0;
  a->BaseStyle()->MaxHeight(mh);
  EXPECT_NE(mh.Parent, &c->InnerHeight);
  // The flag alone makes c the base; its InnerHeight of 120 has not changed, and 50% of it is 60.
  c->SizeFlags = SizeFlagBit(sfFixedHeight);
  a->BaseStyle()->MaxHeight(mh);
  EXPECT_FLOAT_EQ(mh.PxF(), 60);
  // A cell's height refers to its table, past the row.
  TStyledHTMLNode* t = doc.ById(u"t");
  // Only the table gets a height here, so the 40 expected below, 10% of 400, can come from no
  // other box.
  t->InnerHeight = 400;
  TMeasure h;
  doc.ById(u"d")->BaseStyle()->Height(h);
  EXPECT_EQ(h.Parent, &t->InnerHeight);
  EXPECT_FLOAT_EQ(h.PxF(), 40);
  // A running element's min-width refers to the root.
  TStyledHTMLNode* head = doc.ById(u"h");
  // Climbs from the running element itself until a node has no styled parent; that node is the
  // root. Its width of 800 then makes the 50% minimum 400.
  TStyledHTMLNode* root = head;
  while (root->StyledParent()) root = root->StyledParent();
  root->InnerWidth = 800;
  TMeasure mw;
  head->BaseStyle()->MinWidth(mw);
  EXPECT_FLOAT_EQ(mw.PxF(), 400);
}

// The box lengths a style does not declare answer the initial value at once: the one the
// general lookup gives, whatever the box's position, display and container.
TEST(StyleAccessorsBox, UndeclaredLengthsAnswerWhatTheLookupGives) {
  // The page mixes block, inline, fixed, table cell, running and multi-column boxes, so the
  // comparison covers different kinds of position and container. A few lengths are declared on
  // purpose, to have both kinds in the loop.
  TComputedDocument doc(
      u"<div style='height: 100px; width: 300px'><p id=a>x</p><span id=b style='width: 10px'>y</span></div>"
      u"<div style='position: fixed; min-height: 5px'><p id=c style='left: 1px'>z</p></div>"
      u"<table><tr><td id=d style='max-width: 2em'>w</td></tr></table>"
      u"<div style='position: running(head)'>h</div><div style='column-count: 2'><i>v</i></div>");
  using TRead = void (TBaseElementStyle::*)(TMeasure&);
  // Pairs each property with the accessor that reads it. The two must belong together, or the loop
  // would compare the answers for two different properties.
  const std::pair<TCSSProperty, TRead> reads[] = {
      {cspWidth, &TBaseElementStyle::Width},         {cspHeight, &TBaseElementStyle::Height},
      {cspMinWidth, &TBaseElementStyle::MinWidth},   {cspMaxWidth, &TBaseElementStyle::MaxWidth},
      {cspMinHeight, &TBaseElementStyle::MinHeight}, {cspMaxHeight, &TBaseElementStyle::MaxHeight},
      {cspLeft, &TBaseElementStyle::LeftOffset},     {cspTop, &TBaseElementStyle::TopOffset},
      {cspRight, &TBaseElementStyle::RightOffset},   {cspBottom, &TBaseElementStyle::BottomOffset}};
  int32_t undeclared = 0, declared = 0;
  // Walks the whole document, including elements the parser may have added. Nodes that are not
  // styled elements, or have no style, are passed over.
  for (THtNode* n = doc.Doc.get(); n; n = n->NextNode()) {
    TStyledHTMLNode* e = HtAsStyledNode(n);
    TBaseElementStyle* s = e ? e->BaseStyle() : nullptr;
    if (!s) continue;
    // Bound before the reads, because a length may depend on the container.
    e->FindContainer();
    for (const auto& [id, read] : reads) {
      // A declared length may have a base of its own, so it is only counted and not compared.
      if (s->PropertySet.Contains(id)) {
        ++declared;
        continue;
      }
      ++undeclared;
      TMeasure got, lookup;
      // Starts from 7px, so an accessor that returned without writing its argument would be caught
      // by the comparisons instead of leaving a fresh measure that happens to look right.
      got.SetPx(7);
      (s->*read)(got);
      // The reference answer. All the fields are compared below, the base pointer included, since
      // two measures can print alike and still resolve differently later.
      s->GetMeasureProp(id, lookup, &e->InnerWidth, false);
      // Names the element and the property number, because the loop gives the failing combination
      // no other label.
      const std::string where = StyleU8(e->Tag()) + " " + std::to_string(id);
      EXPECT_EQ(got.FValue, lookup.FValue) << where;
      EXPECT_EQ(got.FMUnit, lookup.FMUnit) << where;
      EXPECT_TRUE(got.Flags == lookup.Flags) << where;
      EXPECT_EQ(got.Calc, lookup.Calc) << where;
      EXPECT_EQ(got.Style, lookup.Style) << where;
      EXPECT_EQ(got.Parent, lookup.Parent) << where;
    }
  }
  // Guards against an empty run: if the walk found no elements, or the page lost its declarations,
  // the comparisons above would pass without having tested both branches.
  EXPECT_GT(undeclared, 0);
  EXPECT_GT(declared, 0);
}

// A multi-column container's column box width is worked out again by every width lookup
// of its children, declared or not: a percentage read before follows it.
TEST(StyleAccessorsBox, UndeclaredWidthsStillRefreshTheColumnBox) {
  // The gap is 0 so that a column is exactly half of the container's width.
  TComputedDocument doc(
      u"<div id=c style='column-count: 2; column-gap: 0'><p id=a style='width: 50%'>x</p><p id=b>y</p></div>");
  for (const char16_t* id : {u"c", u"a", u"b"}) doc.ById(id)->FindContainer();
  TStyledHTMLNode* c = doc.ById(u"c");
  // Two columns in 400 are 200 each, and 50% of that is 100.
  c->InnerWidth = 400;
  TMeasure a;
  doc.ById(u"a")->BaseStyle()->Width(a);
  EXPECT_FLOAT_EQ(a.PxF(), 100);
  c->InnerWidth = 600;
  TMeasure b;
  // This read is what the test is about: b declares no width and gets auto, but the lookup must
  // still work out the column width for the new 600.
  doc.ById(u"b")->BaseStyle()->Width(b);
  EXPECT_TRUE(b.GetAuto());
  // The measure a has not been read from the style again. It refers to the column box, which is
  // now 300 wide, so its 50% has moved from 100 to 150.
  EXPECT_FLOAT_EQ(a.PxF(), 150);
}

// Fixes the scale at 1.5, at which odd coordinates land exactly on a half, the only place where
// rounding rules differ in the way tested here.
struct TScaledNode : TStyledHTMLNode {
  float ScaleFactor() override { return 1.5f; }
};

TEST(StyleAccessorsBox, ScaleRectRoundsHalfAwayFromZero) {
  TScaledNode n;
  // The node is built directly and not by the parser, so its style has to be created before
  // BaseStyle is used.
  n.CreateStyle();
  // The scaled values are 1.5, -1.5, 4.5 and -4.5. Rounding halves to even would turn 4.5 into 4,
  // and rounding them upwards would turn -1.5 into -1, so the four results together rule out both.
  const TRect r = n.BaseStyle()->ScaleRect({1, -1, 3, -3});
  EXPECT_EQ(r.Left, 2);
  EXPECT_EQ(r.Top, -2);
  EXPECT_EQ(r.Right, 5);
  EXPECT_EQ(r.Bottom, -5);
}

}  // namespace
}  // namespace vyk::tests
