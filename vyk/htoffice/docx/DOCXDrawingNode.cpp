/*
 * Turns one WordprocessingML drawing into positioned HTML boxes around its children. The small
 * readers map the wp:anchor or wp:inline markup to enums and pixel numbers; ShapeRect combines
 * them with the page margins into a rectangle, and FloatRight and FloatBottom judge from these
 * which edge the shape belongs to. AsHTML gathers all of it once, then writes an optional outer
 * box, the object box with its position and size, and the children. Missing or unreadable markup
 * falls back to defaults rather than failing. The rotation mode is state shared with the picture
 * node, so it has to be set before the children are written.
 */
#include "vyk/htoffice/docx/DOCXDrawingNode.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>

#include "platform/rtl/String.h"
#include "vyk/htoffice/OfficeUnits.h"
#include "vyk/htoffice/docx/DOCXDocument.h"
#include "vyk/htoffice/docx/DOCXPicNode.h"
#include "vyk/htoffice/docx/DOCXTabStops.h"
#include "vyk/htoffice/docx/DOCXTableNode.h"
#include "vyk/htoffice/docx/DOCXWordShapeTransforms.h"
#include "vyk/htutils/FastString.h"
#include "vyk/htutils/Numbers.h"
#include "vyk/htutils/StringUtils.h"

namespace vyk {

HT_NODE_CLASS_IMPL(TDOCXDrawingNode, TDOCXNode);

namespace {

// A 32-bit decimal number; 0 for text that is not one.
int32_t IntOrZero(const String& Text) {
  int32_t value = 0;
  return HtTryStrToInt(Text, value) ? value : 0;
}

// A missing node, a missing attribute and text that is not a 32-bit number end as 0, so callers
// pass lookup results on without checking them.
float AttrPx(const THtNode* Node, std::u16string_view Name) {
  return Node ? EmuToPxF(IntOrZero(Node->GetAttribute(Name))) : 0.0f;
}

String Num(double X, int32_t Digits) { return HtFloatToStr(X, Digits); }

// Clamps before the cast, because converting an out-of-range double to an integer is undefined;
// infinities and NaN become 0. Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int32_t RoundEven(double X) {
  if (!std::isfinite(X)) return 0;
  return static_cast<int32_t>(std::clamp(HtRoundHalfEven(X), -2147483648.0, 2147483647.0));
}

// Text with every "-" removed, for a case-blind match against the format's names.
String WithoutHyphens(const String& Text) {
  String out;
  for (char16_t c : Text)
    if (c != u'-') out += c;
  return out;
}

// Only the document's text loses its hyphens, so the row names must be written without them:
// "left-margin" finds the row leftMargin. The first matching row wins, and unknown or empty text
// gives Default.
template <typename T, size_t N>
T Match(const String& Text, const std::pair<std::u16string_view, T> (&Rows)[N], T Default) {
  const String text = WithoutHyphens(Text);
  for (const auto& row : Rows)
    if (platform::SameText(text, row.first)) return row.second;
  return Default;
}

// The page geometry the placement reads; a drawing outside a document sees an A4 page
// without margins.
struct TPageState {
  // Width is the first section's page width, while WidthPx is the current section's, truncated, so
  // the two can differ in a document with mixed page sizes. ShapeRect centres with Width;
  // FloatRight measures with WidthPx.
  float Width = 793, MarginLeft = 0, MarginTop = 0, MarginRight = 0, HeaderDistance = 0;
  int32_t WidthPx = 793;
  explicit TPageState(TDOCXDocument* Doc) {
    if (!Doc) return;
    Width = Doc->FPageWidth;
    MarginLeft = Doc->FPageMarginLeft;
    MarginTop = Doc->FPageMarginTop;
    MarginRight = Doc->FPageMarginRight;
    HeaderDistance = Doc->FHeaderDistance;
    WidthPx = Doc->PageWidthPx();
  }
};

// Compares exactly, unlike Match: case and hyphens count here.
bool IsOneOf(const String& Text, std::initializer_list<std::u16string_view> Names) {
  for (std::u16string_view name : Names)
    if (Text == name) return true;
  return false;
}

}  // namespace

// Tries the path as given, then the same path inside the anchor's fallback branch:
// wp:anchor/wp:positionH becomes wp:anchor/mc:AlternateContent/mc:Fallback/wp:positionH. Paths
// that do not start at wp:anchor/ have no second try and answer null.
THtXMLNode* TDOCXDrawingNode::WithFallback(std::u16string_view Path) {
  if (THtXMLNode* node = NodebyName(Path)) return node;
  constexpr std::u16string_view kAnchor = u"wp:anchor/";
  if (Path.substr(0, kAnchor.size()) != kAnchor) return nullptr;
  return NodebyName(String(kAnchor) + u"mc:AlternateContent/mc:Fallback/" + String(Path.substr(kAnchor.size())));
}

// Decided by the absence of wp:inline alone, so a drawing with neither wp:inline nor wp:anchor
// counts as floating and runs on the defaults of the anchor readers.
bool TDOCXDrawingNode::Floating() { return NodebyName(u"wp:inline") == nullptr; }

bool TDOCXDrawingNode::IsInline() { return !Floating(); }

// A missing wp:positionH and an unknown relativeFrom both read as haCharacter, which callers
// cannot tell from an explicit "character".
TShapeHPositionAnchor TDOCXDrawingNode::HPositionAnchor() {
  using A = TShapeHPositionAnchor;
  static constexpr std::pair<std::u16string_view, A> kRows[] = {
      {u"character", A::haCharacter}, {u"column", A::haColumn},       {u"insideMargin", A::haInsideMargin},
      {u"leftMargin", A::haLeftMargin}, {u"margin", A::haMargin},       {u"outsideMargin", A::haOutsizeMargin},
      {u"page", A::haPage},             {u"rightMargin", A::haRightMargin},
  };
  const THtXMLNode* position = WithFallback(u"wp:anchor/wp:positionH");
  if (!position) return A::haCharacter;
  return Match(position->GetAttribute(u"relativeFrom"), kRows, A::haCharacter);
}

// As for the horizontal anchor, but the default is vaParagraph, which makes AsHTML consider an
// outer box for the shape.
TShapeVPositionAnchor TDOCXDrawingNode::VPositionAnchor() {
  using A = TShapeVPositionAnchor;
  static constexpr std::pair<std::u16string_view, A> kRows[] = {
      {u"bottomMargin", A::vaBottomMargin}, {u"insideMargin", A::vaInsideMargin}, {u"line", A::vaLine},
      {u"margin", A::vaMargin},             {u"outsideMargin", A::vaOutsizeMargin}, {u"page", A::vaPage},
      {u"paragraph", A::vaParagraph},       {u"topMargin", A::vaTopMargin},
  };
  const THtXMLNode* position = WithFallback(u"wp:anchor/wp:positionV");
  if (!position) return A::vaParagraph;
  return Match(position->GetAttribute(u"relativeFrom"), kRows, A::vaParagraph);
}

// The text is trimmed before matching. A missing or unknown alignment is paLeft, for vertical
// alignments too, so a caller that must know whether one was given has to look for the element
// itself.
TDOCXPositionAlign DocxPositionAlignOf(const THtXMLNode* Align) {
  using A = TDOCXPositionAlign;
  static constexpr std::pair<std::u16string_view, A> kRows[] = {
      {u"center", A::paCenter}, {u"inside", A::paInside}, {u"left", A::paLeft}, {u"outside", A::paOutside},
      {u"right", A::paRight},   {u"bottom", A::paBottom}, {u"top", A::paTop},
  };
  if (!Align) return A::paLeft;
  return Match(HtTrim(Align->GetValue()), kRows, A::paLeft);
}

// A shape placed by wp:posOffset has no wp:align and therefore answers paLeft; ShapeRect then
// keeps the offset, since only paCenter and a right alignment in the left margin replace it.
TDOCXPositionAlign TDOCXDrawingNode::HPositionAlign() {
  return DocxPositionAlignOf(NodebyName(u"wp:anchor/wp:positionH/wp:align"));
}

bool TDOCXDrawingNode::FixedVerticalPosition() {
  const THtXMLNode* position = WithFallback(u"wp:anchor/wp:positionV");
  return position && IsOneOf(position->GetAttribute(u"relativeFrom"), {u"page", u"margin", u"topMargin"});
}

// "column" counts as fixed here, although it is relative to the text. A top-and-bottom shape is
// positioned absolutely only when this and FixedVerticalPosition both hold.
bool TDOCXDrawingNode::FixedHorizontalPosition() {
  const THtXMLNode* position = WithFallback(u"wp:anchor/wp:positionH");
  return position &&
         IsOneOf(position->GetAttribute(u"relativeFrom"), {u"page", u"margin", u"leftMargin", u"column"});
}

// True only for an explicit, untrimmed "left"; a missing alignment is false here while
// HPositionAlign reports paLeft for it.
bool TDOCXDrawingNode::FloatLeft() {
  const THtXMLNode* align = NodebyName(u"wp:anchor/wp:positionH/wp:align");
  return align && align->GetValue() == u"left";
}

// The result names the side the text runs on, so twLeft puts the object on the right. The first
// wrap element found decides alone: when its wrapText is none of the three values, the answer is
// twNone and wp:wrapTopAndBottom is not looked at.
TOOTextWrap TDOCXDrawingNode::WrapMode() {
  for (std::u16string_view path : {u"wp:anchor/wp:wrapSquare", u"wp:anchor/wp:wrapThrough", u"wp:anchor/wp:wrapTight"}) {
    const THtXMLNode* wrap = NodebyName(path);
    if (!wrap) continue;
    const String text = wrap->GetAttribute(u"wrapText");
    if (text == u"left") return TOOTextWrap::twLeft;
    if (text == u"right") return TOOTextWrap::twRight;
    if (text == u"bothSides") return TOOTextWrap::twAround;
    return TOOTextWrap::twNone;
  }
  return NodebyName(u"wp:anchor/wp:wrapTopAndBottom") ? TOOTextWrap::twTopBottom : TOOTextWrap::twNone;
}

bool TDOCXDrawingNode::FloatBottom() {
  const THtXMLNode* position = NodebyName(u"wp:anchor/wp:positionV");
  const String rel = position ? position->GetAttribute(u"relativeFrom") : String();
  const THtXMLNode* alignNode = NodebyName(u"wp:anchor/wp:positionV/wp:align");
  const String align = alignNode ? alignNode->GetValue() : String();
  // A shape tied to a line or paragraph moves with the text, so even the alignment "bottom" does
  // not send it to the foot of the page.
  if (rel == u"line" || rel == u"paragraph") return false;
  // Kept as documents have it: "ousideMargin" and names of relativeFrom among the
  // alignments of a header or footer band.
  const auto bandAlign = [&] {
    return IsOneOf(align, {u"bottom", u"center", u"top", u"bottomMargin", u"insideMargin", u"ousideMargin", u"page"});
  };
  // In a header or footer "center" and "top" count as bottom placement too; in the body only the
  // two bottom names below do.
  if (InFooter() && bandAlign()) return true;
  if (InHeader() && bandAlign()) return true;
  return align == u"bottom" || align == u"bottomMargin";
}

// Explicit right placement is tested first; otherwise the geometry decides. The shape counts as
// right when the gap to the text area's right edge is smaller than both its left offset and an
// eighth of the page, and the shape is narrower than the text area. With an 800 px page, 100 px
// margins and a shape from 560 to 660, the gap is 40, below 560 and 100, and 600 exceeds the width
// of 100: right.
bool TDOCXDrawingNode::FloatRight() {
  const TShapeHPositionAnchor h = HPositionAnchor();
  if (HPositionAlign() == TDOCXPositionAlign::paRight &&
      (h == TShapeHPositionAnchor::haOutsizeMargin || h == TShapeHPositionAnchor::haPage ||
       h == TShapeHPositionAnchor::haRightMargin))
    return true;
  if (h == TShapeHPositionAnchor::haRightMargin) return true;
  const TPageState page(OwnerDocument());
  const TRectF r = ShapeRect();
  const double w = page.WidthPx;
  const double gap = w - page.MarginRight - r.Right;
  return r.Left > gap && w / 8 > gap && w - page.MarginRight - page.MarginLeft > double(r.Right) - r.Left;
}

// Gives the shape's rectangle in pixels. An inline drawing sits at the origin with just its
// extent. A floating one starts from its offsets, which are then corrected for the page margins or
// replaced by the alignment; the right and bottom edges are computed last, so no correction
// changes the size.
TRectF TDOCXDrawingNode::ShapeRect() {
  TRectF r;
  if (IsInline()) {
    if (const THtXMLNode* extent = NodebyName(u"wp:inline/wp:extent")) {
      r.Right = AttrPx(extent, u"cx");
      r.Bottom = AttrPx(extent, u"cy");
    }
    return r;
  }
  const TPageState page(OwnerDocument());
  // 1. and 2.
  if (const THtXMLNode* offset = WithFallback(u"wp:anchor/wp:positionH/wp:posOffset"))
    r.Left = EmuToPxF(IntOrZero(HtTrim(offset->GetValue())));
  if (const THtXMLNode* offset = WithFallback(u"wp:anchor/wp:positionV/wp:posOffset"))
    r.Top = EmuToPxF(IntOrZero(HtTrim(offset->GetValue())));
  // A missing extent leaves both sizes 0, and AsHTML then writes no width or height.
  const THtXMLNode* extent = NodebyName(u"wp:anchor/wp:extent");
  const float cx = AttrPx(extent, u"cx"), cy = AttrPx(extent, u"cy");
  // 3. and 4.
  const bool header = InHeader(), footer = InFooter();
  const TShapeVPositionAnchor v = VPositionAnchor();
  // A top measured from the paper's edge becomes one measured from the text area: an offset of 150
  // with a top margin of 96 gives 54. In a header the header distance is taken off instead.
  if (FixedVerticalPosition() && !FloatBottom() && !header && !footer && v == TShapeVPositionAnchor::vaPage)
    r.Top -= page.MarginTop;
  if (header && v == TShapeVPositionAnchor::vaPage) r.Top -= page.HeaderDistance;
  // 5.
  const TShapeHPositionAnchor h = HPositionAnchor();
  const TDOCXPositionAlign a = HPositionAlign();
  // Centring replaces any offset. With a page of 800, margins of 100 left and 60 right and a shape
  // 200 wide, page centring gives 300 - 100 = 200 and centring in the text area gives 440 / 2 =
  // 220. Header and footer shapes get the left margin added back.
  if (a == TDOCXPositionAlign::paCenter) {
    if (h == TShapeHPositionAnchor::haPage)
      r.Left = (page.Width - cx) / 2 - page.MarginLeft;
    else
      r.Left = (page.Width - page.MarginRight - page.MarginLeft - cx) / 2;
    if (footer || header) r.Left += page.MarginLeft;
  } else {
    const TOOTextWrap wrap = WrapMode();
    const bool headerUnwrapped = header && (wrap == TOOTextWrap::twNone || wrap == TOOTextWrap::twTopBottom);
    // An unwrapped header shape is left out because AsHTML makes its own shift for the page
    // anchor; taking the margin off here as well would move it twice.
    if ((h == TShapeHPositionAnchor::haMargin || h == TShapeHPositionAnchor::haPage) &&
        (v == TShapeVPositionAnchor::vaMargin || v == TShapeVPositionAnchor::vaPage) && !headerUnwrapped)
      r.Left -= page.MarginLeft;
    // Puts the right edge exactly at the left margin: a margin of 100 and a width of 30 give 70 to
    // 100.
    if (h == TShapeHPositionAnchor::haLeftMargin && a == TDOCXPositionAlign::paRight) r.Left = page.MarginLeft - cx;
  }
  // 6.
  r.Right = r.Left + cx;
  r.Bottom = r.Top + cy;
  return r;
}

// The four fields are distances per side, not coordinates. Text distance and effect extent add up,
// so distL of 10 px and an effect of 5 px on the left give 15. Without a container all four stay
// 0.
TRectF TDOCXDrawingNode::MarginRect() {
  TRectF r;
  const THtXMLNode* container = NodebyName(u"wp:anchor");
  if (!container) container = NodebyName(u"wp:inline");
  if (!container) return r;
  r.Left = AttrPx(container, u"distL");
  r.Top = AttrPx(container, u"distT");
  r.Right = AttrPx(container, u"distR");
  r.Bottom = AttrPx(container, u"distB");
  const THtXMLNode* effect = NodebyName(u"wp:anchor/wp:effectExtent");
  if (!effect) effect = NodebyName(u"wp:inline/wp:effectExtent");
  if (effect) {
    r.Left += AttrPx(effect, u"l");
    r.Top += AttrPx(effect, u"t");
    r.Right += AttrPx(effect, u"r");
    r.Bottom += AttrPx(effect, u"b");
  }
  return r;
}

// The text begins with a space, so it can follow the class attribute directly in the tag that
// AsHTML is writing.
String TDOCXDrawingNode::SheetBottomAttr() {
  String out = u" data-vyk-sheet-fixed=\"1\"";
  const THtXMLNode* align = NodebyName(u"wp:anchor/wp:positionV/wp:align");
  // Aligned to the page's foot it stands on the sheet's bottom edge, whatever its
  // horizontal anchor (a left offset is the text area's either way); a right float
  // measures from the text area's right and stays on the area's bottom.
  if (VPositionAnchor() == TShapeVPositionAnchor::vaPage && align && align->GetValue() == u"bottom" && !FloatRight())
    out += u" data-vyk-sheet-edge=\"1\"";
  return out;
}

// The picture may sit inside a group, a text box or a nested drawing; RotatedDirectPicture sorts
// those out. Null when there is none.
TDOCXPicNode* TDOCXDrawingNode::FirstPicture() {
  return dynamic_cast<TDOCXPicNode*>(
      DocxFindBelow(this, [](THtNode* N) { return dynamic_cast<TDOCXPicNode*>(N) != nullptr; }));
}

// Answers the first picture only when it is turned, not flipped, and belongs to this drawing
// directly. The walk up from the picture stops at this node; a nested drawing, a group or text box
// content on the way means that other boxes lie between them, and the answer is null.
TDOCXPicNode* TDOCXDrawingNode::RotatedDirectPicture() {
  TDOCXPicNode* pic = FirstPicture();
  if (!pic || pic->Rotation() == 0 || pic->FlipHorizontal() || pic->FlipVertical()) return nullptr;
  for (const THtNode* up = pic->Parent(); up && up != this; up = up->Parent()) {
    if (dynamic_cast<const TDOCXDrawingNode*>(up)) return nullptr;
    for (std::u16string_view tag : {u"wpg:wgp", u"wpg:grpSp", u"w:txbxContent"})
      if (platform::SameText(up->Tag(), tag)) return nullptr;
  }
  return pic;
}

// The scope's FHasProps is negative while unknown, then 0 or 1. The first answer is kept for the
// scope's life, so a w:pPr added later is not noticed; without a scope each call looks again.
bool TDOCXDrawingNode::ParagraphHasProps(const THtNode* Paragraph) {
  // Asked by every drawing of a band paragraph, which may have very many children.
  TStoryHoistScope* scope = StoryScopeOf(Paragraph);
  if (scope && scope->FHasProps >= 0) return scope->FHasProps == 1;
  const bool has = Paragraph->NodebyName(u"w:pPr") != nullptr;
  if (scope) scope->FHasProps = has ? 1 : 0;
  return has;
}

// Writes the drawing in a fixed order: outer box, object box and position, rotation mode, size,
// margins, children. The style attribute stays open from the object box until just before the
// children, so each step in between may only append declarations.
void TDOCXDrawingNode::AsHTML(TFastString& Out) {
  using H = TShapeHPositionAnchor;
  using V = TShapeVPositionAnchor;
  // 1.
  if (FHoisted) {
    // The flag works once: this call writes nothing and clears it, so a later call writes the
    // drawing normally.
    FHoisted = false;
    return;
  }
  TDOCXDocument* doc = OwnerDocument();
  const TPageState page(doc);
  // A working copy: the steps below shift it or move it to zero, and the box size is taken from
  // what remains, so both edges must move together.
  TRectF r = ShapeRect();
  const TOOTextWrap wrap = WrapMode();
  const H h = HPositionAnchor();
  const V v = VPositionAnchor();
  const bool floating = Floating();
  const bool header = InHeader(), footer = InFooter();
  const THtXMLNode* anchor = NodebyName(u"wp:anchor");
  const bool inCell = anchor && anchor->GetAttribute(u"layoutInCell") == u"1" && UpTo(u"w:tc");
  // These carry the choice of box to later steps: absolute suppresses the margins, edge marks an
  // absolute box that keeps them, bottomPlaced goes into the rotation mode, marginRight asks for
  // the pull into the page margin, and wrapped calls for a second closing tag.
  bool absolute = false, floated = false, edge = false, bottomPlaced = false, marginRight = false, wrapped = false;
  String tail;
  // 2. and 3.
  const bool rightBand = floating && (h == H::haPage || h == H::haRightMargin) &&
                         HPositionAlign() == TDOCXPositionAlign::paRight && (header || footer);
  const bool story = StoryAnchored();
  const bool sideWrap = wrap == TOOTextWrap::twLeft || wrap == TOOTextWrap::twRight || wrap == TOOTextWrap::twAround;
  const bool flowFloat = story && v == V::vaParagraph && sideWrap;
  bool hold = false;
  if (flowFloat) {
    const int32_t side = StoryFloatSide();
    const int32_t before = side != 0 ? StoryFloatsBefore(side) : 0;
    // Only a float with a known side and no earlier float on that side asks for the hold.
    hold = side != 0 && before == 0;
  }
  const bool leftBandRight = h == H::haLeftMargin && HPositionAlign() == TDOCXPositionAlign::paRight;
  // 4. An anchor that text does not wrap, or a story float, gets an outer box spanning
  // its paragraph.
  if (v == V::vaParagraph && floating && (flowFloat || wrap == TOOTextWrap::twNone)) {
    // Comes before the outer div is opened, so what it writes stands outside that box.
    if (hold) StoryHold(Out, r);
    // The outer box in a header or footer is widened by the left margin because it also starts
    // that far to the left: from -96 px with a width of 100% + 96 px it still ends at the
    // paragraph's right edge.
    if (story)
      Out.Add(u"<div style=\"position:absolute;width:").Add(StoryWrapWidth()).AddChar(u';');
    else if ((header || footer) && (h == H::haLeftMargin || h == H::haPage) && !leftBandRight)
      Out.Add(u"<div style=\"position:absolute;width:calc(100% + ").Add(Num(page.MarginLeft, 0)).Add(u"px);");
    else
      Out.Add(u"<div style=\"position:absolute;width:100%;");
    // Shapes without wrapping go behind the text whatever behindDoc says; only wrapped story
    // floats follow that attribute.
    if (wrap == TOOTextWrap::twNone) {
      Out.Add(u"z-index:-10;");
    } else {
      const String behind = anchor ? anchor->GetAttribute(u"behindDoc") : String();
      if (behind == u"0") Out.Add(u"z-index:1;");
      if (behind == u"1") Out.Add(u"z-index:-100;");
    }
    float mt = 0, ml = 0;
    const THtNode* para = UpTo(u"w:p");
    // A story paragraph without properties of its own gets no correction for spacing or indent.
    if (story && para && !ParagraphHasProps(para)) para = nullptr;
    if (para) {
      const TDocxParagraphBox box = DocxParagraphBoxPx(para);
      // Negative margins cancel the paragraph's space before and start indent, which would
      // otherwise move the box: 16 and 48 give -16 and -48. In a story the left value stays 0, as
      // StoryWrapLeft sets the position.
      mt = -box.Before;
      ml = story ? 0 : -box.Start;
    }
    if (mt != 0 || ml != 0) Out.Add(u"margin-top:").Add(Num(mt, 2)).Add(u"px;margin-left:").Add(Num(ml, 2)).Add(u"px;");
    // The order matters: a right-aligned shape in the left margin must be caught before the
    // general left margin case, and moves left by its own width rather than by the margin.
    // Character and inside-margin anchors get no left at all.
    if (story)
      Out.Add(u";left:").Add(StoryWrapLeft()).Add(u"px");
    else if (leftBandRight)
      Out.Add(u";left:").Add(Num(-(double(r.Right) - r.Left), 2)).Add(u"px");
    else if (h == H::haLeftMargin || h == H::haPage)
      Out.Add(u";left:").Add(Num(-page.MarginLeft, 2)).Add(u"px");
    else if (h == H::haColumn || h == H::haMargin || h == H::haOutsizeMargin || h == H::haRightMargin)
      Out.Add(u";left:0px;");
    Out.Add(u"\">");
    wrapped = true;
  } else if (header && floating && (wrap == TOOTextWrap::twNone || wrap == TOOTextWrap::twTopBottom)) {
    // 5.
    const float shift = h == H::haPage ? -page.MarginLeft : h == H::haColumn ? page.MarginLeft : 0.0f;
    // Both edges shift, so the width is kept. Shapes with an outer box do not come here; that box
    // carries the shift itself.
    r.Left += shift;
    r.Right += shift;
  }
  // 6. The object box.
  if (story) {
    StoryOpen(Out, wrap, r, wrapped, absolute, tail);
  } else if (floating) {
    // Set when the shape goes to the foot; it suppresses the top declaration further down. Only
    // the twAround and twNone cases look for this.
    bool b = false;
    switch (wrap) {
      case TOOTextWrap::twLeft:
        // Text on the left means that the object floats right, and the next case is its mirror
        // image.
        Out.Add(u"<div style=\"float:right;position:relative;");
        floated = true;
        marginRight = rightBand;
        break;
      case TOOTextWrap::twRight:
        Out.Add(u"<div style=\"float:left;position:relative;");
        floated = true;
        break;
      case TOOTextWrap::twTopBottom:
        if (FixedVerticalPosition() && FixedHorizontalPosition()) {
          Out.Add(u"<div style=\"position:absolute;");
          absolute = true;
        } else {
          Out.Add(u"<div style=\"position:relative;");
        }
        break;
      case TOOTextWrap::twAround:
        b = FloatBottom();
        if (v == V::vaMargin || v == V::vaPage || v == V::vaTopMargin) {
          Out.Add(u"<div ");
          if (b) Out.Add(u"class=\"bottomanchor\"").Add(SheetBottomAttr()).Add(u" ");
          Out.Add(u"style=\"position:absolute;");
          // Sets edge rather than absolute, so the text distances are still written as margins
          // below.
          edge = true;
          bottomPlaced = b;
        } else if (FloatRight()) {
          Out.Add(u"<div style=\"float:right;position:relative;");
          marginRight = rightBand;
        } else {
          Out.Add(u"<div style=\"float:left;position:relative;");
        }
        break;
      case TOOTextWrap::twNone:
        if (FloatBottom()) {
          bottomPlaced = b = true;
          if (header || footer) {
            Out.Add(u"<div style=\"position:absolute;bottom:0px;");
            absolute = true;
          } else {
            Out.Add(u"<div class=\"bottomanchor\"").Add(SheetBottomAttr()).Add(u" style=\"");
          }
        } else {
          Out.Add(u"<div style=\"position:absolute;");
          absolute = true;
        }
        break;
    }
    if (floated) {
      // Positive offsets become margins, which make the surrounding text give way. Otherwise
      // relative left and top are used, which move the box without moving the text around it.
      if (r.Left > 0 && r.Top > 0)
        Out.Add(u"margin-left:").Add(Num(r.Left, 1)).Add(u"px;margin-top:").Add(Num(r.Top, 1)).Add(u"px;");
      else
        Out.Add(u"left:").Add(Num(r.Left, 1)).Add(u"px;top:").Add(Num(r.Top, 1)).Add(u"px;");
    } else if (FloatRight()) {
      bottomPlaced = true;
      // For these anchors the negative value carries the box past the text area to the paper's
      // edge: a right margin of 96 gives right: -96 px.
      if (h == H::haLeftMargin || h == H::haPage || h == H::haRightMargin)
        Out.Add(u"right:").Add(Num(-page.MarginRight, 1)).Add(u"px;top:").Add(Num(r.Top, 1)).Add(u"px;");
      else
        Out.Add(u"right:0px;top:").Add(Num(r.Top, 1)).Add(u"px;");
    } else {
      // Inside a table cell, offsets measured from the page or its margins are dropped while the
      // size is kept: 40 to 140 becomes 0 to 100. The far edge has to be reduced before the near
      // one is cleared.
      if (inCell && (h == H::haMargin || h == H::haPage)) {
        r.Right -= r.Left;
        r.Left = 0;
      }
      if (inCell && (v == V::vaMargin || v == V::vaPage || v == V::vaTopMargin)) {
        r.Bottom -= r.Top;
        r.Top = 0;
      }
      Out.Add(u"left:").Add(Num(r.Left, 1)).Add(u"px;");
      if (!b) Out.Add(u"top:").Add(Num(r.Top, 1)).Add(u"px;");
    }
  } else {
    Out.Add(u"<div style=\"position:relative;display:inline-block;");
  }
  // 7. The picture node reads the mode while it writes itself.
  FRotationMode = 0;
  // Stays 0 unless a directly contained picture is turned, so a mode from an earlier write cannot
  // linger. Without a document the compatibility mode is taken as 12.
  if (RotatedDirectPicture())
    FRotationMode = static_cast<uint8_t>(
        PictureRotationMode(false, bottomPlaced, edge || absolute, doc ? DocxCompatibilityMode(doc) : 12));
  // 8. A picture turned a quarter turns its box.
  const double width = double(r.Right) - r.Left, height = double(r.Bottom) - r.Top;
  // If either side is 0 neither is written, and the box takes its size from its content.
  if (width != 0 && height != 0) {
    TDOCXPicNode* pic = FirstPicture();
    const int32_t rotation = pic ? pic->Rotation() : 0;
    // The sides are swapped: 200 by 100 at 90 degrees is written as height 200 and width 100.
    // Exactly 90 and 270 always swap; other angles that IsQuarterTurn accepts do so only when a
    // rotation mode is set.
    if (pic && (rotation == 90 || rotation == 270 || (FRotationMode != 0 && IsQuarterTurn(rotation))))
      Out.Add(u"height:").Add(Num(width, 1)).Add(u"px;width:").Add(Num(height, 1)).Add(u"px;");
    else
      Out.Add(u"width:").Add(Num(width, 1)).Add(u"px;height:").Add(Num(height, 1)).Add(u"px;");
  }
  // 9. and 10.
  const TRectF m = MarginRect();
  // The values follow the CSS order top, right, bottom, left. Absolute boxes skip them, since a
  // margin would displace a box already placed by its coordinates.
  if (!absolute && (m.Left != 0 || m.Top != 0 || m.Right != 0 || m.Bottom != 0)) {
    Out.Add(u"margin:").Add(RoundEven(m.Top)).Add(u"px ").Add(RoundEven(m.Right)).Add(u"px ");
    Out.Add(RoundEven(m.Bottom)).Add(u"px ").Add(RoundEven(m.Left)).Add(u"px;");
  }
  // Has to follow the margin shorthand, which would reset it. The negative value pulls a
  // right-aligned header or footer shape over the page's right margin.
  if (marginRight) Out.Add(u"margin-right:").Add(Num(-page.MarginRight, 1)).Add(u"px;");
  // 11.
  Out.Add(tail).Add(u"\">");
  // By now the style attribute and the tag are closed and the rotation mode is set. The object box
  // closes after the children, then the outer box if one was opened.
  ChildrenAsHTML(Out);
  Out.Add(u"</div>");
  if (wrapped) Out.Add(u"</div>");
}

}  // namespace vyk
