// The VML shape base: the style text and coordinate space of an element, its page
// anchoring, and the placement fixes that put header and footer shapes where the word
// processor draws them.
#include "vyk/htoffice/docx/DOCXVmlNode.h"

#include <cmath>

#include "vyk/htmlcss/CSSTypes.generated.h"
#include "vyk/htmlcss/Measure.h"
#include "vyk/htoffice/docx/DOCXDocument.h"
#include "vyk/htoffice/docx/DOCXPNode.h"
#include "vyk/htoffice/docx/DOCXValues.h"
#include "vyk/htoffice/docx/DOCXVmlShapes.h"
#include "vyk/htoffice/docx/DOCXVmlValues.h"
#include "vyk/htoffice/officeart/OfficeArtShape.h"
#include "vyk/htutils/Numbers.h"

namespace vyk {

// Builds the Style and Transform that a VML element's HTML is written from. ResolveStyle refills
// both from the style attribute and then runs a chain of steps that read and rewrite Style in
// place, so a step sees the values the earlier ones left. Coordinate spaces come first, then
// centring, paint and rotation, then the page placement fixes. A child maps itself through its
// parent's Transform, so the parent has to be resolved before it. Page sizes come from the
// document's section list, and RightAnchored carries the result of the horizontal fixes to
// SheetAttributes.
HT_NODE_CLASS_IMPL(TDOCXVMLNode, TDOCXNode);
HT_NODE_CLASS_IMPL(TDOCXVGroupNode, TDOCXVMLNode);
HT_NODE_CLASS_IMPL(TDOCXRectNode, TDOCXVMLNode);
HT_NODE_CLASS_IMPL(TDOCXRoundRectNode, TDOCXVMLNode);
HT_NODE_CLASS_IMPL(TDOCXLineNode, TDOCXVMLNode);
HT_NODE_CLASS_IMPL(TDOCXVShapeNode, TDOCXVMLNode);
HT_NODE_CLASS_IMPL(TDOCXPictNode, TDOCXVMLNode);

namespace {

bool HasAncestor(const THtNode* Node, std::u16string_view Tag) {
  for (const THtNode* n = Node->Parent(); n; n = n->Parent())
    if (n->Tag() == Tag) return true;
  return false;
}

bool InHeaderOrFooter(const THtNode* Node) { return HasAncestor(Node, u"w:hdr") || HasAncestor(Node, u"w:ftr"); }

// Only the parts after the style set: the entries of a style text as they are.
TCSSStyleSet OwnStyle(const THtNode* Node) {
  TCSSStyleSet set;
  // Unlike in ResolveStyle, no VmlSafeDeclaration filter runs here, so callers only test and
  // measure these values and copy none of the text into Style.
  set.Parse(Node->GetAttribute(u"style"));
  return set;
}

}  // namespace

TDOCXVMLNode* TDOCXVMLNode::VmlParent() const { return dynamic_cast<TDOCXVMLNode*>(Parent()); }

// Only the direct parent counts: a shape whose parent is an ordinary node, such as a paragraph
// inside another shape's text box, is a top shape too.
bool TDOCXVMLNode::IsTopShape() const {
  const TDOCXVMLNode* parent = VmlParent();
  return !parent || dynamic_cast<const TDOCXPictNode*>(parent);
}

void TDOCXVMLNode::SetPx(std::u16string_view Name, double Value, int32_t Digits) {
  Style.SetValue(Name, VmlPxText(Value, Digits));
}

// Starts from an empty Style and an identity Transform, so a second call does not apply scales or
// offsets twice.
void TDOCXVMLNode::ResolveStyle() {
  Transform.Reset();
  // The style text keeps every declaration, the names CSS does not know too, but only
  // plain values: a quote becomes an apostrophe, and a value that could close the
  // attribute, open a rule or load something is left out.
  TCSSStyleSet parsed;
  parsed.Parse(GetAttribute(u"style"));
  Style.Clear();
  for (TCSSStyleSetRec& rec : parsed.Items)
    if (VmlSafeDeclaration(rec.Name, rec.Value)) Style.Items.push_back(std::move(rec));
  // The own space must come first: it divides the unscaled width and height by coordsize.
  // ApplyGroupSpace then overwrites both with scaled values and multiplies the parent's scale into
  // Transform; the other way round, that scale would count twice.
  ApplyCoordinateSpace();
  ApplyGroupSpace();
  TDOCXDocument* doc = OwnerDocument();
  const String area = Style.GetValue(u"mso-position-vertical-relative");
  float areaTop = 0, areaBottom = 0, areaPage = 0;
  if (doc && Style.ValueIs(u"mso-position-vertical", u"center") &&
      (area == u"top-margin-area" || area == u"bottom-margin-area") && IsTopShape() &&
      UniformVerticalPageMetrics(areaTop, areaBottom, areaPage)) {
    // Centred in the margin area it names, on the sheet: the legacy anchor Word writes
    // beside it (w10:wrap anchory="margin") would centre it between the margins, which
    // put a footer's page-number circle below the page.
    const double start = area == u"top-margin-area" ? 0.0 : double(areaPage) - areaBottom;
    const double room = area == u"top-margin-area" ? areaTop : areaBottom;
    // With a page 1056px high, a bottom margin of 96 and a shape 40 high, start is 960 and room
    // 96, so top is 960 + 28 = 988. That counts from the sheet's top edge, hence the fixed
    // position. FixPageAnchoredTop reads a centred shape as "aligned" and does not move it again.
    SetPx(u"top", start + (room - Style.GetPx(u"height")) / 2, 2);
    Style.SetValue(u"position", u"fixed");
  } else if (doc && Style.ValueIs(u"mso-position-vertical", u"center") &&
             VerticalAnchor() == TShapeVPositionAnchor::vaMargin) {
    // Centred between the margins, counted from the top margin: (1056 - 96 - 96 - 64) / 2 = 400
    // for a shape 64 high. As mso-position-vertical is "center" here, the margin anchor can only
    // have come from w10:wrap.
    SetPx(u"top",
          (double(doc->PageHeightPx()) - doc->FPageMarginTop - doc->FPageMarginBottom - Style.GetPx(u"height")) / 2, 1);
  }
  if (doc && Style.ValueIs(u"mso-position-horizontal", u"center") &&
      HorizontalAnchor() == TShapeHPositionAnchor::haMargin)
    SetPx(u"left",
          (double(doc->PageWidthPx()) - doc->FPageMarginLeft - doc->FPageMarginRight - Style.GetPx(u"width")) / 2, 1);
  const String relative = Style.GetValue(u"mso-position-horizontal-relative");
  if (relative == u"page") {
    // A left measured from the page edge becomes one measured from the left margin: 120 with a
    // margin of 96 is stored as 24.
    SetPx(u"left", double(Style.GetPx(u"left")) - (doc ? doc->FPageMarginLeft : 0), 2);
  } else if (relative == u"left-margin-area" && Style.ValueIs(u"mso-position-horizontal", u"right")) {
    // Moves the shape left by its own width, so that its right edge lands where its left edge was.
    SetPx(u"left", double(Style.GetPx(u"left")) - Style.GetPx(u"width"), 2);
  }
  if (IsFilled()) ApplyFill();
  ApplyStroke();
  ApplyRotation();
  // These three keep their order. FixPageAnchoredTop may set the fixed position that
  // AnchorToPageRight requires, and AnchorToPageRight clears RightAnchored, which AlignToPage may
  // then set. The last two never both place a shape: one wants no horizontal alignment or
  // "absolute", the other left, center or right.
  FixPageAnchoredTop();
  AnchorToPageRight();
  AlignToPage();
  ApplyTextBoxInset();
  ApplyStrokeOutline();
  ApplyPictureFrame();
}

// Maps coordsize units onto the element's box in pixels. A box of 200 by 50 with coordsize
// "2000,1000" gives scales of 0.1 and 0.05; with coordorigin "100,200" the offsets are -10 and
// -10, so a child at x 500 lands at 500 * 0.1 - 10 = 40.
void TDOCXVMLNode::ApplyCoordinateSpace() {
  if (!HasAttribute(u"coordsize")) return;
  const float width = Style.GetPx(u"width");
  const float height = Style.GetPx(u"height");
  const String size = GetAttribute(u"coordsize");
  const size_t comma = size.find(u',');
  // A text without a comma is taken as the y extent alone. An extent of 0 leaves its axis at scale
  // 1 and avoids a division by zero.
  const int32_t xExtent = comma == String::npos ? 0 : DocxWholeNumber(size.substr(0, comma));
  const int32_t yExtent = DocxWholeNumber(comma == String::npos ? std::u16string_view(size) : size.substr(comma + 1));
  if (xExtent != 0) Transform.Data[0] = width / float(xExtent);
  if (yExtent != 0) Transform.Data[3] = height / float(yExtent);
  if (HasAttribute(u"coordorigin")) {
    // Decimal numbers in the point format; anything else is 0.
    const String origin = GetAttribute(u"coordorigin");
    const size_t at = origin.find(u',');
    if (at != String::npos && at > 0) Transform.Data[4] = float(-VmlDecimalOr0(origin.substr(0, at)) * Transform.Data[0]);
    Transform.Data[5] =
        float(-VmlDecimalOr0(at == String::npos ? std::u16string_view(origin) : origin.substr(at + 1)) * Transform.Data[3]);
    // An origin too large for a float would otherwise spread infinity to the position of every
    // child.
    for (int i = 4; i < 6; ++i)
      if (!std::isfinite(Transform.Data[i])) Transform.Data[i] = 0;
  }
  // ApplyGroupSpace of a child tests Flags against mfIdentity, so they have to follow the entries
  // of Data set by hand above.
  Transform.UpdateFlags();
}

void TDOCXVMLNode::ApplyGroupSpace() {
  const TDOCXVMLNode* parent = VmlParent();
  // Without a scaling or shifting parent the coordinates are final already, and only the page
  // anchor is left to apply.
  if (!parent || parent->Transform.Flags == mfIdentity) {
    if (VerticalAnchor() == TShapeVPositionAnchor::vaPage) Style.SetValue(u"position", u"fixed");
    return;
  }
  const THtMatrixData& m = parent->Transform;
  // A size that reads as 0 is left as it stands, so no explicit zero is written for it. Left and
  // top are written in any case, because the parent's origin can move a child that stands at 0.
  if (const float w = Style.GetPx(u"width"); w != 0) SetPx(u"width", double(w) * m.a11(), 1);
  if (const float h = Style.GetPx(u"height"); h != 0) SetPx(u"height", double(h) * m.a22(), 1);
  const double x = Style.GetPx(u"left");
  const double y = Style.GetPx(u"top");
  const double mappedX = x * m.a11() + y * m.a21() + m.a31();
  const double mappedY = x * m.a12() + y * m.a22() + m.a32();
  if (VerticalAnchor() == TShapeVPositionAnchor::vaPage) Style.SetValue(u"position", u"fixed");
  SetPx(u"left", mappedX, 1);
  SetPx(u"top", mappedY, 1);
  // The children are placed inside this element's own box: their coordinates go through
  // this element's space, then through the parent's scale, but not again through the
  // parent's origin, which this element's left and top hold already.
  THtMatrixData scale = m;
  scale.Data[4] = scale.Data[5] = 0;
  scale.UpdateFlags();
  scale.Multiply(Transform);
  Transform = scale;
}

void TDOCXVMLNode::ApplyStroke() {
  if (GetAttribute(u"stroked") == u"f") return;
  String color = VmlCutBeforeBracket(GetAttribute(u"strokecolor"));
  // The black default stands in for a missing colour only; a text that does not read as a colour
  // leaves border-color unset.
  if (color.empty()) color = u"black";
  // A colour only when it reads as one.
  if (VmlReadsAsColor(color)) Style.SetValue(u"border-color", color);
  String width = u"1px";
  if (HasAttribute(u"stroke-weight")) {
    TMeasure m;
    m.Init(nullptr);
    m.Parse(GetAttribute(u"stroke-weight"));
    if (m.FMUnit != muPercent && m.FMUnit != muEM && m.FMUnit != muEX && m.FMUnit != muVW && m.FMUnit != muVH) {
      width = VmlPxText(m.PxF(), 1);
      width.resize(width.size() - 2);
    }
  }
  Style.SetValue(u"border-width", width);
}

void TDOCXVMLNode::ApplyRotation() {
  const String rotation = Style.GetValue(u"rotation");
  // Only a number goes into the transform.
  if (rotation.empty() || !VmlIsDecimal(rotation)) return;
  Style.SetValue(u"transform", u"translate(50%, 50%) rotate(" + rotation + u"deg) translate(-50%, -50%)");
  // The translations turn the box about its centre from its top left corner; about the
  // centre, CSS's own origin, the box moved by its width and height (a footer's page
  // number circle turned half round fell off the page).
  Style.SetValue(u"transform-origin", u"0 0");
}

// The w10:wrap child wins, and the style is asked only when it names no anchor. Any value other
// than "page" and "margin" counts as the paragraph.
TShapeVPositionAnchor TDOCXVMLNode::VerticalAnchor() const {
  String anchor = VmlChildAttr(this, u"w10:wrap", u"anchory");
  if (anchor.empty()) anchor = Style.GetValue(u"mso-position-vertical");
  if (anchor == u"page") return TShapeVPositionAnchor::vaPage;
  if (anchor == u"margin") return TShapeVPositionAnchor::vaMargin;
  return TShapeVPositionAnchor::vaParagraph;
}

TShapeHPositionAnchor TDOCXVMLNode::HorizontalAnchor() const {
  String anchor = VmlChildAttr(this, u"w10:wrap", u"anchorx");
  if (anchor.empty()) anchor = Style.GetValue(u"mso-position-horizontal");
  if (anchor == u"page") return TShapeHPositionAnchor::haPage;
  if (anchor == u"margin") return TShapeHPositionAnchor::haMargin;
  return TShapeHPositionAnchor::haColumn;
}

// Reads the final position and RightAnchored, so it must be called after ResolveStyle and after
// any later change of position, such as the one in TDOCXLineNode::FixMarginTop.
String TDOCXVMLNode::SheetAttributes() const {
  if (!Style.ValueIs(u"position", u"fixed")) return {};
  String out = u" data-vyk-sheet-fixed=\"1\"";
  if (RightAnchored) out += u" data-vyk-sheet-edge=\"1\"";
  return out;
}

// Gives "aligned" when an alignment such as "center" decides the place, one of four known areas
// when an offset from it does, and the empty text for any other relation. Callers add page margins
// only for the areas, never for "aligned".
String TDOCXVMLNode::VerticalRelation() const {
  const String vertical = Style.GetValue(u"mso-position-vertical");
  if (!vertical.empty() && vertical != u"absolute") return u"aligned";
  const String relative = Style.GetValue(u"mso-position-vertical-relative");
  if (relative == u"page" || relative == u"top-margin-area" || relative == u"margin" ||
      relative == u"bottom-margin-area")
    return relative;
  return {};
}

// Succeeds only when all sections agree on top margin, bottom margin and page height, since a
// fixed top is one number for the whole document. The attribute texts are compared as written, so
// equal lengths spelled differently count as different. On failure all three results are 0.
bool TDOCXVMLNode::UniformVerticalPageMetrics(float& Top, float& Bottom, float& Height) {
  Top = Bottom = Height = 0;
  TDOCXDocument* doc = OwnerDocument();
  if (!doc || doc->FSectPrList.empty()) return false;
  String top, bottom, height;
  bool first = true;
  for (const THtXMLNode* sect : doc->FSectPrList) {
    const String t = VmlChildAttr(sect, u"w:pgMar", u"w:top");
    const String b = VmlChildAttr(sect, u"w:pgMar", u"w:bottom");
    const String h = VmlChildAttr(sect, u"w:pgSz", u"w:h");
    if (first) {
      top = t, bottom = b, height = h;
      first = false;
    } else if (t != top || b != bottom || h != height) {
      return false;
    }
  }
  if (top.empty() || bottom.empty() || height.empty()) return false;
  const float t = VmlPageLengthToPx(top), b = VmlPageLengthToPx(bottom), h = VmlPageLengthToPx(height);
  // Written as a negation so that a NaN is refused as well. Margins that leave no room between
  // them are refused too.
  if (!(t >= 0 && b >= 0 && h > t + b)) return false;
  Top = t, Bottom = b, Height = h;
  return true;
}

// Answers the page width only when at least two sections share it and their left margins differ.
// Widths of 12240 with left margins of 1440 and 1800 qualify; two margins of 1440 do not.
bool TDOCXVMLNode::SharedPageWidthMixedMargins(float& Width) {
  Width = 0;
  TDOCXDocument* doc = OwnerDocument();
  if (!doc) return false;
  // The flag is set before the scan, so a failed search is remembered as 0 and not repeated.
  // Sections added after the first call are not seen.
  if (!doc->FPageMetricCached[0]) {
    doc->FPageMetricCached[0] = true;
    doc->FPageMetric[0] = 0;
    String width, left;
    size_t seen = 0;
    bool differ = false;
    bool same = true;
    for (const THtXMLNode* sect : doc->FSectPrList) {
      // A w:sectPrChange holds the former properties of a tracked change, which describe no
      // current page.
      if (sect->Parent() && sect->Parent()->Tag() == u"w:sectPrChange") continue;
      const String w = VmlChildAttr(sect, u"w:pgSz", u"w:w");
      const String l = VmlChildAttr(sect, u"w:pgMar", u"w:left");
      if (seen++ == 0) {
        width = w, left = l;
      } else if (w != width) {
        same = false;
        break;
      } else if (l != left) {
        differ = true;
      }
    }
    if (same && seen >= 2 && differ && !width.empty() && VmlPageLengthToPx(width) > 0)
      doc->FPageMetric[0] = VmlPageLengthToPx(width);
  }
  Width = doc->FPageMetric[0];
  return Width > 0;
}

// Looser than SharedPageWidthMixedMargins: one section is enough and left margins do not matter.
// It therefore has its own cache slot, 1 instead of 0.
bool TDOCXVMLNode::SharedPageWidth(float& Width) {
  Width = 0;
  TDOCXDocument* doc = OwnerDocument();
  if (!doc) return false;
  if (!doc->FPageMetricCached[1]) {
    doc->FPageMetricCached[1] = true;
    doc->FPageMetric[1] = 0;
    String width;
    size_t seen = 0;
    bool same = true;
    for (const THtXMLNode* sect : doc->FSectPrList) {
      if (sect->Parent() && sect->Parent()->Tag() == u"w:sectPrChange") continue;
      const String w = VmlChildAttr(sect, u"w:pgSz", u"w:w");
      if (seen++ == 0) {
        width = w;
      } else if (w != width) {
        same = false;
        break;
      }
    }
    if (same && seen >= 1 && !width.empty() && VmlPageLengthToPx(width) > 0) doc->FPageMetric[1] = VmlPageLengthToPx(width);
  }
  Width = doc->FPageMetric[1];
  return Width > 0;
}

void TDOCXVMLNode::FixPageAnchoredTop() {
  if (!IsTopShape()) return;
  if (!Style.ValueIs(u"position", u"absolute") && !Style.ValueIs(u"position", u"fixed")) return;
  const String relation = VerticalRelation();
  if (relation == u"aligned") return;
  if (relation == u"page" || relation == u"top-margin-area") {
    Style.SetValue(u"position", u"fixed");
  } else if (relation == u"margin" || relation == u"bottom-margin-area") {
    float top, bottom, height;
    // Lines are left out because TDOCXLineNode::FixMarginTop makes the same shift while writing
    // its HTML; doing it here too would add the margin twice.
    if (dynamic_cast<const TDOCXLineNode*>(this) || !UniformVerticalPageMetrics(top, bottom, height)) return;
    const double at = Style.GetPx(u"top");
    // On a page 1056px high with margins of 96, a top of 10 becomes 106 from "margin" and 970 from
    // "bottom-margin-area".
    SetPx(u"top", relation == u"margin" ? at + top : at + height - bottom, 2);
    Style.SetValue(u"position", u"fixed");
  } else if (dynamic_cast<const TDOCXVGroupNode*>(this) && Style.ValueIs(u"position", u"absolute") &&
             Style.GetValue(u"top").empty()) {
    // Without an offset or a known area, auto leaves the group at the height where it stands in
    // the text.
    Style.SetValue(u"top", u"auto");
  }
}

// Places a page-relative header or footer shape by its right edge when sections differ in left
// margin. Its left was reduced by one FPageMarginLeft, which cannot suit all of them, while the
// distance from the right edge needs only the shared page width.
void TDOCXVMLNode::AnchorToPageRight() {
  RightAnchored = false;
  if (dynamic_cast<const TDOCXVGroupNode*>(this) || dynamic_cast<const TDOCXLineNode*>(this)) return;
  if (!IsTopShape() || !InHeaderOrFooter(this) || !Style.ValueIs(u"position", u"fixed")) return;
  if (!Style.ValueIs(u"mso-position-horizontal-relative", u"page")) return;
  const String horizontal = Style.GetValue(u"mso-position-horizontal");
  if (!horizontal.empty() && horizontal != u"absolute") return;
  if (!HasVmlLengthUnit(Style.GetValue(u"width"))) return;
  // The declared left, not the page-relative one of the steps before.
  const TCSSStyleSet own = OwnStyle(this);
  if (!own.GetValue(u"margin-right").empty() || !IsZeroOrAbsoluteLength(own.GetValue(u"left")) ||
      !IsZeroOrAbsoluteLength(own.GetValue(u"margin-left")))
    return;
  float page;
  if (!SharedPageWidthMixedMargins(page)) return;
  const double x = double(own.GetPx(u"left")) + own.GetPx(u"margin-left");
  const double w = Style.GetPx(u"width");
  if (!(w > 0)) return;
  // Left must go: CSS ignores right in left-to-right text when left, width and right are all set.
  Style.SetValue(u"left", u"");
  Style.SetValue(u"margin-left", u"");
  // On a page 800px wide, a shape 200 wide at x 500 gets a right of 100.
  SetPx(u"right", page - x - w, 2);
  RightAnchored = true;
}

void TDOCXVMLNode::AlignToPage() {
  if (dynamic_cast<const TDOCXLineNode*>(this) || !IsTopShape() || !InHeaderOrFooter(this)) return;
  const bool fixed = Style.ValueIs(u"position", u"fixed");
  if (!fixed && !Style.ValueIs(u"position", u"absolute")) return;
  if (!Style.ValueIs(u"mso-position-horizontal-relative", u"page")) return;
  const String h = Style.GetValue(u"mso-position-horizontal");
  if (h != u"left" && h != u"center" && h != u"right") return;
  if (HasAncestor(this, u"w:txbxContent") || !Style.GetValue(u"rotation").empty()) return;
  const String percent = Style.GetValue(u"mso-width-percent");
  if (!percent.empty() && percent != u"0") return;
  if (!HasVmlLengthUnit(Style.GetValue(u"width"))) return;
  const double a = Style.GetPx(u"width");
  if (!(a > 0)) return;
  const TCSSStyleSet own = OwnStyle(this);
  if (!own.GetValue(u"margin-right").empty() || !own.GetValue(u"margin").empty()) return;
  // Distances in pixels kept from the page edge when the style declares none. A declared one
  // replaces its side only if it is zero or an absolute length; otherwise the shape stays where it
  // is.
  double dL = 12, dR = 12;
  if (const String d = own.GetValue(u"mso-wrap-distance-left"); !d.empty()) {
    if (!IsZeroOrAbsoluteLength(d)) return;
    dL = own.GetPx(u"mso-wrap-distance-left");
  }
  if (const String d = own.GetValue(u"mso-wrap-distance-right"); !d.empty()) {
    if (!IsZeroOrAbsoluteLength(d)) return;
    dR = own.GetPx(u"mso-wrap-distance-right");
  }
  if (dL < 0 || dR < 0) return;
  if (!fixed) {
    // The left written below counts from the page's left margin, which does not hold inside a
    // table cell or a framed paragraph.
    if (HasAncestor(this, u"w:tc")) return;
    THtNode* para = Parent();
    while (para && !dynamic_cast<TDOCXPNode*>(para)) para = para->Parent();
    if (para && DocxParagraphFramePr(para)) return;
  }
  float pageWidth;
  const bool found = SharedPageWidth(pageWidth);
  double p = pageWidth;
  if (!found) {
    // Without a common page width only two cases can go on: an absolute shape on the left, which
    // needs just dL, and a fixed one on the right, which needs just dR.
    if (h == u"center" || (h == u"right" && !fixed) || (h == u"left" && fixed)) return;
    p = 0;
  }
  // c is the left edge measured from the page edge. For a page of 800, a width of 200 and
  // distances of 12 it is 12, 588 or 300 for left, right and center.
  double c = h == u"left" ? dL : h == u"right" ? p - a - dR : (p - a) / 2;
  // A shape wider than the page starts at its left edge and runs over on the right: 900 centred on
  // 800 would give -50. With no page width c may be meaningless, and the fixed right case below
  // uses dR instead.
  if (found && c < 0) c = 0;
  if (fixed) {
    Style.SetValue(u"left", u"");
    Style.SetValue(u"margin-left", u"");
    SetPx(u"right", found ? p - c - a : dR, 2);
    RightAnchored = true;
  } else {
    TDOCXDocument* doc = OwnerDocument();
    // Back from the page edge to the left margin: 588 with a margin of 96 is written as 492.
    SetPx(u"left", c - (doc ? doc->FPageMarginLeft : 0), 2);
    Style.SetValue(u"margin-left", u"");
  }
}

}  // namespace vyk
