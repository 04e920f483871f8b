// Drawings anchored in headers and footers: a drawing whose anchor speaks of the page,
// the margins or the column is placed from the sheet geometry of its section rather
// than from the band box the header or footer is written in. Wrapped ones float to the
// side the paragraph's text leaves free, and the first of a side leaves a zero-width
// spacer that keeps the lines clear.
#include "vyk/htoffice/docx/DOCXDrawingStory.h"

#include <cmath>
#include <initializer_list>
#include <utility>

#include "vyk/htoffice/OfficeUnits.h"
#include "vyk/htoffice/docx/DOCXDocument.h"
#include "vyk/htoffice/docx/DOCXDrawingNode.h"
#include "vyk/htoffice/docx/DOCXPNode.h"
#include "vyk/htoffice/docx/DOCXPicNode.h"
#include "vyk/htoffice/docx/DOCXTabStops.h"
#include "vyk/htoffice/docx/DOCXTableNode.h"
#include "vyk/htoffice/docx/DOCXValues.h"
#include "vyk/htoffice/docx/DOCXWordShapeTransforms.h"
#include "vyk/htutils/FastString.h"
#include "vyk/htutils/Numbers.h"
#include "vyk/htutils/StringUtils.h"

namespace vyk {

namespace {

using H = TShapeHPositionAnchor;
using V = TShapeVPositionAnchor;

bool IsOneOf(const String& Text, std::initializer_list<std::u16string_view> Names) {
  for (std::u16string_view name : Names)
    if (Text == name) return true;
  return false;
}

// Halves to the even neighbour; 0 for what is no finite number in range.
int64_t Rounded(double X) {
  // Casting a double that int64_t cannot hold is undefined in C++, so infinities, NaN and anything
  // beyond 1e15 are turned away before the cast.
  if (!std::isfinite(X) || std::fabs(X) > 1e15) return 0;
  return static_cast<int64_t>(HtRoundHalfEven(X));
}

String Num(double X, int32_t Digits) {
  // No "-0" for a negated zero.
  return HtFloatToStr(X == 0 ? 0.0 : X, Digits);
}

// A missing node reads as empty text, so callers can compare the result with alignment names
// without a null check of their own.
String TextOf(const THtXMLNode* Node) { return Node ? HtTrim(Node->GetValue()) : String(); }

// Returns the attribute as written, without parsing it; a section without w:pgSz gives empty text.
String PageWidthText(const THtXMLNode* SectPr) {
  const THtXMLNode* size = SectPr ? SectPr->NodebyName(u"w:pgSz") : nullptr;
  return size ? size->GetAttribute(u"w:w") : String();
}

}  // namespace

// Before a section is current, the first section of the list supplies the size. Its twips become
// pixels by whole division by 15 (1440 twips and 96 pixels to the inch): 12240 gives 816, and
// 11906 gives 793 with the fraction dropped. The result is 0 without a document or size, which
// StoryAnchored takes as a reason to refuse sheet placement.
int32_t DocxStorySheetPx(TDOCXDocument* Document, bool Horizontal) {
  if (!Document) return 0;
  if (!Document->FCurrentSectPr && !Document->FSectPrList.empty()) {
    const THtXMLNode* size = Document->FSectPrList.front()->NodebyName(u"w:pgSz");
    return size ? DocxWholeNumber(size->GetAttribute(Horizontal ? u"w:w" : u"w:h")) / 15 : 0;
  }
  return Horizontal ? Document->PageWidthPx() : Document->PageHeightPx();
}

// Widths are compared as text against the first section's, so a section that states no width
// differs from one that does. Heights play no part.
bool DocxMixedPageWidths(const TDOCXDocument* Document) {
  if (!Document || Document->FSectPrList.size() < 2) return false;
  const String first = PageWidthText(Document->FSectPrList.front());
  for (const THtXMLNode* section : Document->FSectPrList)
    if (PageWidthText(section) != first) return true;
  return false;
}

// Lays one level of properties over the values already held: only a side named in w:ind is
// overwritten, so calls must run from the weakest level to the strongest.
void ApplyIndentTwips(const THtNode* Props, int32_t& Left, int32_t& Right) {
  const THtNode* ind = Props ? Props->NodebyName(u"w:ind") : nullptr;
  if (!ind) return;
  // The physical name wins over the logical one when both are present. An explicit 0 still counts
  // as present and cancels an inherited indent.
  const auto side = [ind](std::u16string_view Name, std::u16string_view Logical, int32_t& Value) {
    if (ind->HasAttribute(Name))
      Value = DocxWholeNumber(ind->GetAttribute(Name));
    else if (ind->HasAttribute(Logical))
      Value = DocxWholeNumber(ind->GetAttribute(Logical));
  };
  side(u"w:left", u"w:start", Left);
  side(u"w:right", u"w:end", Right);
}

// Builds the effective indents in order of precedence: document defaults, styles, list level, then
// the paragraph's own w:pPr. With a base style of left 720, a derived style of right 360 and a
// direct left of 0, the result is left 0 and right 360.
void ParagraphIndentTwips(TDOCXPNode* Paragraph, int32_t& Left, int32_t& Right) {
  Left = Right = 0;
  if (!Paragraph) return;
  TDOCXDocument* doc = Paragraph->OwnerDocument();
  if (doc && doc->StylesXml) {
    const THtXMLNode* styles = doc->StylesXml.get();
    ApplyIndentTwips(styles->NodebyName(u"w:docDefaults/w:pPrDefault/w:pPr"), Left, Right);
    THtXMLNode* style =
        Paragraph->GetStyleId().empty() ? DocxDefaultParagraphStyle(styles) : Paragraph->StyleNode();
    THtXMLNode* chain[kMaxDocxIndentStyleChain];
    int32_t n = 0;
    // The chain is gathered from the paragraph's style up to its ancestors and then applied
    // backwards, so a derived style overrides its base. The limit protects the array and also ends
    // a w:basedOn loop; in a longer chain the most distant ancestors are left out.
    while (style && n < kMaxDocxIndentStyleChain) {
      chain[n++] = style;
      const THtXMLNode* based = style->NodebyName(u"w:basedOn");
      style = based ? doc->StyleById(based->GetAttribute(u"w:val")) : nullptr;
    }
    while (n > 0) ApplyIndentTwips(chain[--n]->NodebyName(u"w:pPr"), Left, Right);
  }
  // List indents go over those of the styles but under the paragraph's own, so this must stay
  // between the two. A numbering id of 0 brings in no list indents.
  if (Paragraph->IsNumbered() && DocxNumId(Paragraph) != 0) ApplyIndentTwips(Paragraph->ListProps(), Left, Right);
  ApplyIndentTwips(Paragraph->NodebyName(u"w:pPr"), Left, Right);
}

String TDOCXDrawingNode::StoryRel(bool AHorizontal) {
  const THtXMLNode* position = NodebyName(AHorizontal ? u"wp:anchor/wp:positionH" : u"wp:anchor/wp:positionV");
  return position ? position->GetAttribute(u"relativeFrom") : String();
}

int32_t TDOCXDrawingNode::StorySheet(bool AHorizontal) { return DocxStorySheetPx(OwnerDocument(), AHorizontal); }

float TDOCXDrawingNode::StoryOffset(bool AHorizontal) {
  const THtXMLNode* offset =
      NodebyName(AHorizontal ? u"wp:anchor/wp:positionH/wp:posOffset" : u"wp:anchor/wp:positionV/wp:posOffset");
  return offset ? EmuToPxF(DocxWholeNumber(TextOf(offset))) : 0.0f;
}

// Admits only anchors that StoryLeft and StoryTop can work out. An inline drawing has no
// wp:positionH, so its empty relativeFrom already fails the first list. Drawings inside table
// cells or text boxes are refused as well.
bool TDOCXDrawingNode::StoryAnchored() {
  if (!InHeader() && !InFooter()) return false;
  if (!IsOneOf(StoryRel(true),
               {u"column", u"insideMargin", u"leftMargin", u"margin", u"outsideMargin", u"page", u"rightMargin"}))
    return false;
  const String vertical = StoryRel(false);
  if (!vertical.empty() && !IsOneOf(vertical, {u"bottomMargin", u"margin", u"page", u"paragraph", u"topMargin"}))
    return false;
  if (vertical.empty() && VPositionAnchor() != V::vaParagraph) return false;
  const String align = TextOf(NodebyName(u"wp:anchor/wp:positionV/wp:align"));
  // StoryTop has no case for these two and would fall through to the offset.
  if (align == u"inside" || align == u"outside") return false;
  if (StorySheet(true) <= 0 || StorySheet(false) <= 0) return false;
  return !UpTo(u"w:tc") && !UpTo(u"w:txbxContent");
}

// Picks a horizontal band from lo to hi, then aligns the object in it. On a sheet 816 wide with
// margins of 96, "margin" gives 96 to 720; an object 200 wide lands at 308 when centred and at 520
// when aligned right. "page" keeps the whole sheet.
float TDOCXDrawingNode::StoryLeft(float AWidth, bool& ARightEdge) {
  ARightEdge = false;
  const TDOCXDocument* doc = OwnerDocument();
  const float w = float(StorySheet(true));
  const float marginLeft = doc ? doc->FPageMarginLeft : 0, marginRight = doc ? doc->FPageMarginRight : 0;
  float lo = 0, hi = w;
  const String rel = StoryRel(true);
  if (rel == u"margin" || rel == u"column") {
    lo = marginLeft;
    hi = w - marginRight;
  } else if (rel == u"leftMargin" || rel == u"insideMargin") {
    hi = marginLeft;
  } else if (rel == u"rightMargin" || rel == u"outsideMargin") {
    lo = w - marginRight;
  }
  const String align = TextOf(NodebyName(u"wp:anchor/wp:positionH/wp:align"));
  if (align == u"center") return lo + (hi - lo - AWidth) / 2;
  if (align == u"right" || align == u"outside") {
    ARightEdge = true;
    return hi - AWidth;
  }
  // Also serves "left", "inside" and a missing alignment: without a posOffset the offset is 0 and
  // the object sits at the band's start.
  return lo + StoryOffset(true);
}

// Works like StoryLeft with a vertical band. For an anchor that is not tied to the sheet it
// returns 0, which is no position: StoryOpen then uses the top of the shape's rectangle instead.
float TDOCXDrawingNode::StoryTop(float AHeight) {
  const TDOCXDocument* doc = OwnerDocument();
  const float h = float(StorySheet(false));
  const float marginTop = doc ? doc->FPageMarginTop : 0, marginBottom = doc ? doc->FPageMarginBottom : 0;
  float lo = 0, hi = h;
  switch (VPositionAnchor()) {
    case V::vaBottomMargin: lo = h - marginBottom; break;
    case V::vaMargin:
      lo = marginTop;
      hi = h - marginBottom;
      break;
    case V::vaPage: break;
    case V::vaTopMargin: hi = marginTop; break;
    default: return 0;
  }
  const String align = TextOf(NodebyName(u"wp:anchor/wp:positionV/wp:align"));
  if (align == u"center") return lo + (hi - lo - AHeight) / 2;
  if (align == u"bottom") return hi - AHeight;
  if (align == u"top") return lo;
  return lo + StoryOffset(false);
}

void TDOCXDrawingNode::StoryEdges(float& ACL, float& ACR) {
  const TDOCXDocument* doc = OwnerDocument();
  const float marginLeft = doc ? doc->FPageMarginLeft : 0, marginRight = doc ? doc->FPageMarginRight : 0;
  ACL = marginLeft;
  ACR = float(StorySheet(true)) - marginRight;
  if (auto* paragraph = dynamic_cast<TDOCXPNode*>(UpTo(u"w:p"))) {
    int32_t left = 0, right = 0;
    // Outside a hoisting scope nothing is kept, so each call resolves the whole style chain again.
    if (TStoryHoistScope* scope = StoryScopeOf(paragraph)) {
      if (!scope->FIndentsKnown) ParagraphIndentTwips(paragraph, scope->FIndentLeft, scope->FIndentRight);
      scope->FIndentsKnown = true;
      left = scope->FIndentLeft;
      right = scope->FIndentRight;
    } else {
      ParagraphIndentTwips(paragraph, left, right);
    }
    // Dividing by 15.0 keeps fractions of a pixel: 100 twips move the edge by about 6.67. A
    // negative indent widens the text area, so -720 on the left moves that edge 48 pixels
    // outwards.
    ACL = float(double(ACL) + left / 15.0);
    ACR = float(double(ACR) - right / 15.0);
  }
}

// Both rotation tests feed one flag, and the second runs only when the first fails, so the sides
// are exchanged at most once: 200 by 100 becomes 100 by 200.
void TDOCXDrawingNode::StorySize(const TRectF& R, float& AWidth, float& AHeight) {
  AWidth = R.Right - R.Left;
  AHeight = R.Bottom - R.Top;
  TDOCXPicNode* pic = FirstPicture();
  const int32_t rotation = pic ? pic->Rotation() : 0;
  bool turned = pic && (rotation == 90 || rotation == 270);
  if (!turned)
    if (TDOCXPicNode* direct = RotatedDirectPicture(); direct && IsQuarterTurn(direct->Rotation())) {
      TDOCXDocument* doc = OwnerDocument();
      turned = PictureRotationMode(false, false, true, doc ? DocxCompatibilityMode(doc) : 12) != 0;
    }
  if (turned) std::swap(AWidth, AHeight);
}

// The object goes to the side with the smaller gap. With text from 96 to 720, an object 100 wide
// at 500 has gaps of 404 and 120 and floats right. When the gaps differ by less than half a pixel
// the wrap mode decides: twLeft sends it right, other modes left.
bool TDOCXDrawingNode::StoryFloatRight(TOOTextWrap tw, float X, float AWidth, float CL, float CR) {
  const double leftGap = double(X) - CL, rightGap = double(CR) - (double(X) + AWidth);
  if (std::fabs(leftGap - rightGap) < 0.5) return tw == TOOTextWrap::twLeft;
  return leftGap > rightGap;
}

int32_t TDOCXDrawingNode::StoryFloatSide() {
  const TOOTextWrap wrap = WrapMode();
  if ((wrap != TOOTextWrap::twLeft && wrap != TOOTextWrap::twRight && wrap != TOOTextWrap::twAround) ||
      VPositionAnchor() != V::vaParagraph || !StoryAnchored())
    return 0;
  const TRectF r = ShapeRect();
  float w, h;
  StorySize(r, w, h);
  bool rightEdge;
  // The position comes from the unturned width, while the side test below takes the turned one.
  // StoryOpen does the same; the two must stay alike, or the counted side could differ from the
  // written one.
  const float x = StoryLeft(r.Right - r.Left, rightEdge);
  float cl, cr;
  StoryEdges(cl, cr);
  // A text area narrower than 60 pixels counts as having no float.
  if (double(cr) - cl < 60) return 0;
  return StoryFloatRight(wrap, x, w, cl, cr) ? 2 : 1;
}

bool TDOCXDrawingNode::StoryMixedWidth() { return DocxMixedPageWidths(OwnerDocument()); }

// With mixed page widths no fixed number fits every sheet, so the box is the width of its
// container plus both margins, such as calc(100% + 192px) for margins of 96.
String TDOCXDrawingNode::StoryWrapWidth() {
  const TDOCXDocument* doc = OwnerDocument();
  if (doc && StoryMixedWidth()) {
    // Each margin is rounded by itself, in step with StoryWrapLeft: two of 95.6 add up to 192, not
    // 191.
    const int64_t margins = Rounded(doc->FPageMarginLeft) + Rounded(doc->FPageMarginRight);
    return u"calc(100% + " + DocxDecimal(margins) + u"px)";
  }
  return DocxDecimal(StorySheet(true)) + u"px";
}

// Pulls the outer box back over the left margin to the sheet's edge, so that positions inside it
// can be plain sheet coordinates.
String TDOCXDrawingNode::StoryWrapLeft() {
  const TDOCXDocument* doc = OwnerDocument();
  const float marginLeft = doc ? doc->FPageMarginLeft : 0;
  if (StoryMixedWidth()) return DocxDecimal(-Rounded(marginLeft));
  return Num(-marginLeft, 2);
}

void TDOCXDrawingNode::StoryHold(TFastString& AOut, const TRectF& R) {
  const TRectF m = MarginRect();
  float w, h;
  StorySize(R, w, h);
  // The margin already pushes the spacer down by t, so top carries only the rest: a rectangle top
  // of 20 with a margin of 12.4 gives margin 12 and top 8.
  const int64_t t = Rounded(m.Top);
  AOut.Add(u"<div style=\"float:left;position:relative;top:").Add(Num(double(R.Top) - double(t), 1));
  AOut.Add(u"px;width:0px;height:").Add(Num(h, 1));
  AOut.Add(u"px;margin:").Add(DocxDecimal(t)).Add(u"px 0px ").Add(DocxDecimal(Rounded(m.Bottom)));
  AOut.Add(u"px 0px;\"></div>");
}

// Chooses between an absolute box, a relative one and a float. IsAbcolute is only ever set to true
// and ATail is left alone for an absolute box, so the caller must initialise both.
void TDOCXDrawingNode::StoryOpen(TFastString& AOut, TOOTextWrap tw, const TRectF& R, bool AWrapped, bool& IsAbcolute,
                                 String& ATail) {
  const TDOCXDocument* doc = OwnerDocument();
  const double marginLeft = doc ? doc->FPageMarginLeft : 0, marginRight = doc ? doc->FPageMarginRight : 0;
  const double W = StorySheet(true), Hs = StorySheet(false);
  const float w0 = R.Right - R.Left, h0 = R.Bottom - R.Top;
  float w, h;
  StorySize(R, w, h);
  const TRectF m = MarginRect();
  bool e = false;
  const double X = StoryLeft(w0, e);
  const double Y = StoryTop(h0);
  float cl, cr;
  StoryEdges(cl, cr);
  // 1.
  const V v = VPositionAnchor();
  const bool pageY = v == V::vaBottomMargin || v == V::vaMargin || v == V::vaPage || v == V::vaTopMargin;
  const bool abs = pageY || AWrapped;
  const bool rel = !abs && tw == TOOTextWrap::twTopBottom;
  const bool right = !abs && !rel && StoryFloatRight(tw, float(X), w, cl, cr);
  // An unwrapped box counts from the left margin, a wrapped one from the sheet's edge: X 300 with
  // a margin of 96 gives left 204 or 300.
  const double shift = AWrapped ? 0 : marginLeft;
  const String boxTop = Num(double(R.Top) - double(Rounded(m.Top)), 1);
  if (abs) {
    // 2.
    AOut.Add(u"<div style=\"position:absolute;");
    IsAbcolute = true;
    const String horizontal = StoryRel(true);
    const bool mixed = StoryMixedWidth();
    // A left distance computed from this section's width would be off on a sheet of another width,
    // so with mixed widths objects in the right margin are also measured from the right.
    const bool rightSide = e || (mixed && (horizontal == u"rightMargin" || horizontal == u"outsideMargin"));
    // Centred objects are given as a distance from the middle, which holds at any width. For X 308
    // on a sheet of 816 with margins of 96, both the wrapped form (308 - 408) and the unwrapped
    // one (308 - 96 - 312) give -100.
    const bool centred = mixed && TextOf(NodebyName(u"wp:anchor/wp:positionH/wp:align")) == u"center" &&
                         IsOneOf(horizontal, {u"page", u"margin", u"column"});
    const double l = double(Rounded(marginLeft)), rm = double(Rounded(marginRight));
    if (rightSide)
      AOut.Add(u"right:").Add(Num(W - X - w, 2)).Add(u"px;");
    else if (AWrapped && centred)
      AOut.Add(u"left:calc(50% + ").Add(Num(X - W / 2, 2)).Add(u"px);");
    else if (centred)
      AOut.Add(u"left:calc(50% + ").Add(Num(X - l - (W - l - rm) / 2, 2)).Add(u"px);");
    else
      AOut.Add(u"left:").Add(Num(X - shift, 2)).Add(u"px;");
    // Sheet positions are converted to the band's own: a header counts down from the header
    // distance, so Y 60 with distance 48 gives top 12. A footer counts up from the footer
    // distance: sheet height 1056, distance 48 and an object ending at 990 give bottom 18.
    if (pageY && InHeader())
      AOut.Add(u"top:").Add(Num(Y - (doc ? doc->FHeaderDistance : 0), 2)).Add(u"px;");
    else if (pageY)
      AOut.Add(u"bottom:").Add(Num(Hs - (doc ? doc->FFooterDistance : 0) - (Y + h), 2)).Add(u"px;");
    else
      AOut.Add(u"top:").Add(Num(R.Top, 1)).Add(u"px;");
  } else if (rel) {
    // 3.
    AOut.Add(u"<div style=\"position:relative;left:").Add(Num(X - cl, 2)).Add(u"px;top:").Add(boxTop).Add(u"px;");
    // The left offset already holds the whole distance from the text edge, so a left margin on top
    // of it would move the box twice.
    ATail = u"margin-left:0px;";
  } else {
    // 4. A float beside the paragraph's text.
    AOut.Add(right ? u"<div style=\"float:right;position:relative;" : u"<div style=\"float:left;position:relative;");
    AOut.Add(u"top:").Add(boxTop).Add(u"px;");
    // The margin is the gap between the object and the text edge on its side: with that edge at
    // 720, an object 100 wide at 500 gets margin-right 120. An object reaching past the edge gets
    // a negative margin, which pulls it outwards.
    if (right)
      ATail = u"margin-right:" + Num(double(cr) - (X + w), 2) + u"px;";
    else
      ATail = u"margin-left:" + Num(X - cl, 2) + u"px;";
  }
}

}  // namespace vyk
