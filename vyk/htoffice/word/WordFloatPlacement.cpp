// The placement helpers of Word floating shapes and text boxes. Style values come from
// a node's style attribute, the last declaration of a property winning.
#include "vyk/htoffice/word/WordFloatPlacement.h"

#include <algorithm>
#include <string>

#include "vyk/htmlpars/HtNode.h"
#include "vyk/htoffice/OfficeCssText.h"
#include "vyk/htoffice/officeart/OfficeArtShape.h"
#include "vyk/htutils/Numbers.h"
#include "vyk/htutils/StringUtils.h"

namespace vyk {

namespace {

constexpr uint16_t kDxWrapDistLeft = 900;
constexpr uint16_t kDyWrapDistTop = 901;
constexpr uint16_t kDxWrapDistRight = 902;
constexpr uint16_t kDyWrapDistBottom = 903;
// 114300 / 9525 = 12, so a shape that states no side distance keeps 12 px to its left and right.
constexpr int32_t kDefaultSideWrapEmu = 114300;
constexpr int32_t kEmuPerPx = 9525;
constexpr int32_t kMaxWrapPx = 1000;
// A list item without a margin of its own is indented by the document CSS's 40px.
constexpr int32_t kListItemIndent = 40;

String Decimal(int64_t N) { return platform::AsciiToString(std::to_string(N)); }

bool IsCell(const THtNode* Node) { return Node->Tag() == u"td" || Node->Tag() == u"th"; }

// The property's value in px by ParseCssPx, 0 when unreadable.
int32_t StylePx(const String& Style, std::u16string_view Name, bool& Readable) {
  int32_t v = 0;
  // Readable lets a caller tell an explicit 0px from a missing or unparsable value, though both
  // return 0; the list item indent depends on that difference.
  Readable = ParseCssPx(CssPropValue(Style, Name), v);
  return Readable ? v : 0;
}

int32_t StylePx(const String& Style, std::u16string_view Name) {
  bool readable = false;
  return StylePx(Style, Name, readable);
}

int32_t WrapPx(const TOfficeArtShape* Shape, uint16_t Id, int32_t Default) {
  const TOfficeArtProperty* p = Shape ? FindOfficeArtProperty(Shape->Properties, Id) : nullptr;
  const double emu = p ? p->Value : Default;
  // The clamp runs on the double, before the cast, so a huge distance becomes 1000 px instead of
  // overflowing the integer, and a negative one becomes 0.
  return static_cast<int32_t>(std::clamp(HtRoundHalfEven(emu / kEmuPerPx), 0.0, static_cast<double>(kMaxWrapPx)));
}

}  // namespace

// Climbs from Node to the nearest cell. Each block on the way that has a parent must be its first
// child; inline elements are passed over whatever their index. Without an enclosing cell the
// answer is false.
bool IsAtCellStart(const THtNode* Node) {
  for (const THtNode* n = Node; n; n = n->Parent()) {
    if (IsCell(n)) return true;
    const String& tag = n->Tag();
    const bool block = tag == u"div" || tag == u"p" || tag == u"ul" || tag == u"ol" || tag == u"li" || tag == u"table";
    if (block && n->Parent() && n->NodeIndex() != 0) return false;
  }
  return false;
}

void ClampCellFloatTop(TRect& Rect, const THtNode* Node, bool InHeaderFooter) {
  if (Rect.Top >= 0 || InHeaderFooter || !IsAtCellStart(Node)) return;
  // Bottom is shifted while Top still holds its negative value, which keeps the height: Top -30
  // and Bottom 70 become 0 and 100.
  Rect.Bottom -= Rect.Top;
  Rect.Top = 0;
}

// The rectangle carries four distances in px, not coordinates. A null shape gives 12 at the sides
// and 0 above and below.
TRect ShapeWrapDistances(const TOfficeArtShape* Shape) {
  return TRect{WrapPx(Shape, kDxWrapDistLeft, kDefaultSideWrapEmu), WrapPx(Shape, kDyWrapDistTop, 0),
               WrapPx(Shape, kDxWrapDistRight, kDefaultSideWrapEmu), WrapPx(Shape, kDyWrapDistBottom, 0)};
}

// Takes an optional sign, at least one digit and an optional fraction, which is dropped rather
// than rounded: "-12.9px" gives -12. ".5px", "12 px" and a bare "0" are refused, and Value is then
// 0.
bool ParseCssPx(std::u16string_view Text, int32_t& Value) {
  Value = 0;
  const String t = HtTrim(Text);
  if (t.size() <= 2) return false;
  const char16_t p = t[t.size() - 2], x = t[t.size() - 1];
  if ((p != u'p' && p != u'P') || (x != u'x' && x != u'X')) return false;
  const std::u16string_view number = std::u16string_view(t).substr(0, t.size() - 2);
  size_t i = 0;
  const bool negative = !number.empty() && number[0] == u'-';
  if (!number.empty() && (number[0] == u'-' || number[0] == u'+')) ++i;
  const auto isDigit = [](char16_t C) { return C >= u'0' && C <= u'9'; };
  const size_t digits = i;
  int64_t whole = 0;
  // Saturates at INT32_MAX after each digit, so the 64-bit product cannot overflow however long
  // the number is, and the negated result still fits 32 bits.
  for (; i < number.size() && isDigit(number[i]); ++i) whole = std::min<int64_t>(whole * 10 + (number[i] - u'0'), INT32_MAX);
  if (i == digits) return false;
  if (i < number.size() && number[i] == u'.') {
    ++i;
    while (i < number.size() && isDigit(number[i])) ++i;
  }
  if (i != number.size()) return false;
  Value = static_cast<int32_t>(negative ? -whole : whole);
  return true;
}

TWordAncestorIndent AncestorIndentPx(const THtNode* Node) {
  TWordAncestorIndent r;
  for (const THtNode* n = Node; n; n = n->Parent()) {
    // A cell discards what was summed below it, so the result is either the whole indent up to the
    // root or 0 with the cell flag set.
    if (IsCell(n)) return TWordAncestorIndent{0, true};
    const String style = n->GetAttribute(u"style");
    bool margin = false;
    if (!style.empty()) {
      r.Sum += StylePx(style, u"margin-left", margin);
      r.Sum += StylePx(style, u"padding-left");
    }
    // The default indent yields only to a readable margin-left: "0px" adds nothing, while "2em"
    // cannot be read and still counts as 40. Padding is added in either case.
    if (n->Tag() == u"li" && !margin) r.Sum += kListItemIndent;
  }
  return r;
}

// Walks outwards until a cell (Kind 1), a page header or footer (2) or a positioned, floated or
// inline-block element (3) ends the search. Left and Right keep the indents gathered below that
// element.
TWordFloatContext FloatContext(const THtNode* Node) {
  TWordFloatContext c;
  for (const THtNode* n = Node; n; n = n->Parent()) {
    const String style = n->GetAttribute(u"style");
    // Tested before the stops below, so the direction of the element that ends the walk still
    // counts, while that of its ancestors does not.
    if (style.find(u"rtl") != String::npos && platform::LowerCase(CssPropValue(style, u"direction")) == u"rtl") c.Rtl = true;
    if (IsCell(n)) {
      c.Kind = 1;
      return c;
    }
    const String cls = n->GetAttribute(u"class");
    if (cls == u"pageheader" || cls == u"pagefooter") {
      c.PadLeft = StylePx(style, u"padding-left");
      c.PadRight = StylePx(style, u"padding-right");
      c.Kind = 2;
      return c;
    }
    bool margin = false;
    if (!style.empty()) {
      const String position = platform::LowerCase(CssPropValue(style, u"position"));
      if (position == u"absolute" || position == u"relative" || position == u"fixed" ||
          !CssPropValue(style, u"float").empty() || platform::LowerCase(CssPropValue(style, u"display")) == u"inline-block") {
        c.Kind = 3;
        return c;
      }
      c.Left += StylePx(style, u"margin-left", margin) + StylePx(style, u"padding-left");
      c.Right += StylePx(style, u"margin-right") + StylePx(style, u"padding-right");
    }
    if (n->Tag() == u"li" && !margin) c.Left += kListItemIndent;
  }
  return c;
}

bool IsPageAnchored(const TOfficeArtShape* Shape, int32_t VertRelation) {
  // An anchor measured from its paragraph stays there, whatever the shape's own
  // position claims: LibreOffice writes posrelv page (2) for paragraph anchors, and
  // the shape stood a top margin above its place.
  if (!Shape || VertRelation == 2) return false;
  const TShapeVPositionAnchor v = Shape->VPositionAnchor();
  return v == TShapeVPositionAnchor::vaPage || v == TShapeVPositionAnchor::vaTopMargin;
}

bool HasAlignedHPosition(const TOfficeArtShape* Shape) {
  const TOfficeArtProperty* posh = Shape ? FindOfficeArtProperty(Shape->Properties, TOfficeArtShape::kPosH) : nullptr;
  // A shape without the property counts as not aligned, as does a value outside 1..5.
  return posh && posh->Value >= 1 && posh->Value <= 5;
}

String FloatCss(int32_t X, int32_t WrapSide, const TOfficeArtShape* Shape, int32_t Top, int32_t Height, int32_t Kind,
                int32_t Offset) {
  // Kind 1 forces the left side and Kind 2 the right; otherwise X decides, with 200 itself still
  // going left.
  const bool left = Kind == 1 || (Kind != 2 && X <= 200);
  TRect d = ShapeWrapDistances(Shape);
  // The outer side keeps off the text edge by a little only.
  (left ? d.Left : d.Right) = 10;
  // These follow the outer margin of 10 because Offset has to replace it. With default distances,
  // Kind 1 and Offset 35 the side margins are 35 px left and 12 px right.
  if (Kind == 1) d.Left = Offset;
  if (Kind == 2) d.Right = Offset;
  // The sum is taken in 64 bits since Height plus the distance could exceed 32. With Top 50,
  // Height 40 and no bottom distance, 50 >= 40 makes the bottom margin 20 px.
  if (static_cast<int64_t>(Top) >= static_cast<int64_t>(Height) + d.Bottom) d.Bottom += 20;
  String css = left ? u"float: left;" : u"float: right;";
  css += u"margin: 0px " + Decimal(d.Right) + u"px " + Decimal(d.Bottom) + u"px " + Decimal(d.Left) + u"px;";
  if (WrapSide == 3) css += u"clear: both;";
  if (WrapSide == 1) css += u"clear: left;";
  if (WrapSide == 2) css += u"clear: right;";
  return css;
}

}  // namespace vyk
