/*
 * Confines an element's painting to its clip path or mask by narrowing the canvas clip. For a
 * clip, the shapes of the clip element's children are united in one path, with their transforms or
 * scaled to the element's box. A mask is applied only when its content can be collected as a path,
 * cut to the mask's region; otherwise the element paints unmasked. ApplyClipPath and ApplyMask
 * save a canvas state exactly when they return true, and the caller restores it after painting.
 */
#include <algorithm>
#include <cmath>
#include <memory>

#include "vyk/htcanvas/Canvas.h"
#include "vyk/htcanvas/CustomPath.h"
#include "vyk/htcanvas/Path.h"
#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htsvg/SVGElementStyle.h"
#include "vyk/htsvg/SvgAttrValues.h"
#include "vyk/htsvg/SvgIdLookup.h"
#include "vyk/htsvg/SvgImageLine.h"
#include "vyk/htsvg/SvgMasks.h"
#include "vyk/htsvg/SvgUse.h"
#include "vyk/htsvg/SvgPathGeometry.h"
#include "vyk/htsvg/SvgShapes.h"
#include "vyk/htutils/StringUtils.h"

namespace vyk {

namespace {

// True only while ApplyClipPath gathers shapes for a clip in bounding-box units. Geometry code
// called meanwhile can ask for it through SvgClipInBoundingBoxUnits; one flag per thread keeps
// parallel painting apart.
thread_local bool tClipInBoundingBoxUnits = false;

// Bounds the walk in MaskHidden, which jumps from a use to its target and could otherwise go round
// in a circle.
constexpr int32_t kMaxAncestorSteps = 1000;
constexpr float kMaxRegion = 10000000;

bool Is(const THtNode* N, const THtNodeClassInfo& Class) { return N && N->ClassType()->InheritsFrom(&Class); }

bool ComputedNone(THtNode* N) {
  if (!Is(N, TStyledHTMLNode::ClassInfo)) return false;
  TBaseElementStyle* s = static_cast<TStyledHTMLNode*>(N)->BaseStyle();
  return s && s->Display() == dsNone;
}

bool Blank(std::u16string_view Text) { return SvgStrip(Text).empty(); }

// An attribute that the parser may keep in either spelling.
String AttrEither(THtNode* Node, std::u16string_view Lower, std::u16string_view Camel) {
  // An empty value counts as absent, so the second spelling is then tried.
  String v = Node->GetAttribute(Lower);
  return v.empty() ? Node->GetAttribute(Camel) : v;
}

// The element's geometry as a record path: its built path, or Scratch filled by its
// AddToPath; nil for other elements.
const THtCustomPath* ShapeGeometry(TSVGBaseElement* E, std::unique_ptr<THtCustomPath>& Scratch) {
  if (Is(E, TSVGPathElement::ClassInfo)) {
    auto* p = static_cast<TSVGPathElement*>(E);
    // Builds the path when needed, so it must run before BasePath is read; BasePath may still be
    // null afterwards.
    p->EnsurePath();
    return p->BasePath ? p->BasePath->CustomPath() : nullptr;
  }
  if (Is(E, TSVGRectElement::ClassInfo) || Is(E, TSVGEllipseElement::ClassInfo)) {
    // The result points into Scratch, which the caller must keep alive as long as it uses the
    // geometry.
    Scratch = std::make_unique<THtCustomPath>(false);
    E->AddToPath(Scratch.get());
    return Scratch.get();
  }
  return nullptr;
}

// A transform that comes to identity counts as none, which lets AddElementToClip take its direct
// way.
bool OwnTransform(TSVGBaseElement* E) { return E->SvgStyle()->HasTransform() && E->M().Flags != mfIdentity; }

}  // namespace

bool SvgClipInBoundingBoxUnits() { return tClipInBoundingBoxUnits; }

const THtCustomPath* SvgShapeGeometry(TSVGBaseElement* Element, std::unique_ptr<THtCustomPath>& Scratch) {
  return ShapeGeometry(Element, Scratch);
}

bool TSVGBaseElement::ApplyClipPath() {
  // Tries again for a clip element that was not found when the container was set.
  if (!FClipElement && !FClipPathId.empty() && Is(Container, TSVGElement::ClassInfo)) ResolveClipPath();
  THtCanvas* c = Canvas();
  if (!FClipElement || !c) return false;
  // Every refusal lies before this line; from here on the method returns true and the caller owes
  // a RestoreState.
  c->SaveState();
  std::unique_ptr<THtPath> path(NewPath());
  // The children's shapes unite: pieces drawn the same way round do not cancel.
  path->SetFillModeWinding(true);
  // The destructor clears the flag however the method is left; a flag still set would make shapes
  // built later look like part of a unit-box clip.
  struct TFlagReset {
    ~TFlagReset() { tClipInBoundingBoxUnits = false; }
  } reset;
  tClipInBoundingBoxUnits = SvgClipPathUnitsIsBBox(FClipElement);
  // The clip element's own transform applies to all of its children, so it is handed down with
  // each of them.
  const THtMatrixData* outer = nullptr;
  if (Is(FClipElement, TSVGBaseElement::ClassInfo)) {
    auto* clip = static_cast<TSVGBaseElement*>(FClipElement);
    if (OwnTransform(clip)) outer = &clip->M();
  }
  for (int32_t i = 0; i < FClipElement->Count(); ++i)
    if (Is(FClipElement->ChildNodes(i), TSVGBaseElement::ClassInfo))
      AddElementToClip(static_cast<TSVGBaseElement*>(FClipElement->ChildNodes(i)), path.get(), outer);
  // Unit-box geometry lands on the shape's own box (groups have none to give).
  if (tClipInBoundingBoxUnits && (Is(this, TSVGRectElement::ClassInfo) || Is(this, TSVGEllipseElement::ClassInfo) ||
                                  Is(this, TSVGPathElement::ClassInfo))) {
    THtMatrixData box;
    // Maps the unit square onto the shape's rectangle. For one from 10, 20 to 110, 70 the point
    // 0.5, 0.5 lands on 0.5 * 100 + 10 = 60 and 0.5 * 50 + 20 = 45.
    box.Init(OuterRect.Right - OuterRect.Left, 0, 0, OuterRect.Bottom - OuterRect.Top, OuterRect.Left, OuterRect.Top);
    path->Transform(box);
  }
  path->EndPath();
  c->IntersectClip(path.get());
  return true;
}

void AddElementToClip(TSVGBaseElement* Element, THtPath* ClipPath, const THtMatrixData* Matrix) {
  const bool own = OwnTransform(Element);
  // In bounding-box units, or without any transform, the shape adds itself directly and no record
  // path is needed.
  if (tClipInBoundingBoxUnits || (!Matrix && !own)) {
    Element->AddToPath(ClipPath);
    return;
  }
  THtMatrixData t = Matrix ? *Matrix : HtIdentityMatrix();
  // The clip element's matrix stands first and the child's own second, the same order in which
  // JoinWithAncestors composes parent and child.
  if (own) t.Multiply(Element->M());
  std::unique_ptr<THtCustomPath> scratch;
  const THtCustomPath* geometry = ShapeGeometry(Element, scratch);
  if (geometry && SvgPathIsSimple(*geometry)) SvgReplayPath(*ClipPath, *geometry, t);
  else Element->AddToPath(ClipPath);
}

// Reads one side of a mask region. In box units the result is a fraction, else a user-space
// length. With a reference of 300, a blank text with default -0.1 gives -30, "50%" gives 150 and
// "40px" gives 40. A negative reference makes defaults and percentages fail.
bool MaskLength(std::u16string_view Text, bool BoxUnits, float Default, float Reference, float& Value) {
  Value = 0;
  if (Blank(Text)) {
    if (BoxUnits) {
      Value = Default;
      return true;
    }
    if (Reference < 0) return false;
    Value = Default * Reference;
    return true;
  }
  if (BoxUnits) return SvgParseUserLength(Text, true, Value);
  // The plain length is tried first, because the fraction reader also accepts bare numbers and
  // would turn 40 into 40 times the reference.
  if (SvgParseUserLength(Text, false, Value)) return true;
  float share;
  if (Reference < 0 || !SvgParseUserLength(Text, true, share)) return false;
  Value = share * Reference;
  return true;
}

// A mask set through CSS makes ApplyMask leave the element alone. The raw style text is searched
// as well as the property set, to find the other mask properties and prefixed ones; mask-type is
// left out, as it describes a mask element rather than asking for one.
bool HasCssMask(TSVGBaseElement* Element) {
  if (Element->BaseStyle() && Element->BaseStyle()->PropertySet.Contains(cspMaskImage)) return true;
  const String style = StripCssComments(SvgLowerAscii(Element->GetAttribute(u"style")));
  if (SvgEachDeclaration(style, [](const String& name, std::u16string_view) {
        return (name.starts_with(u"mask") && name != u"mask-type") || name.starts_with(u"-webkit-mask");
      }))
    return true;
  return false;
}

// Whether such an element shows depends on conditions that are not evaluated here, so MaskHidden
// treats a mask inside one as hidden.
bool IsSwitchLike(THtNode* Node) {
  return SvgSameText(Node->Tag(), u"switch") || Node->HasAttribute(u"systemLanguage") ||
         Node->HasAttribute(u"systemlanguage") || Node->HasAttribute(u"requiredExtensions") ||
         Node->HasAttribute(u"requiredextensions");
}

// A defs element hides by what its cascade said: it always computes display none itself.
bool CascadeNone(THtNode* N) {
  return Is(N, TSVGDefsElement::ClassInfo) ? static_cast<TSVGDefsElement*>(N)->FCascadeNone : ComputedNone(N);
}

// True makes ApplyMask give up, and the element paints unmasked. Hidden visibility counts when
// declared on the mask or anywhere above it.
bool MaskHidden(THtNode* Mask) {
  if (DeclaredValue(Mask, u"display") == u"none" || (Is(Mask, TSVGDefsElement::ClassInfo) && CascadeNone(Mask)))
    return true;
  THtNode* q = Mask;
  for (int32_t steps = 0; q && steps < kMaxAncestorSteps; ++steps) {
    if (IsSwitchLike(q)) return true;
    const String visibility = DeclaredValue(q, u"visibility");
    if (visibility == u"hidden" || visibility == u"collapse") return true;
    // The mask's own display was tested at the top; from here on just the ancestors are judged.
    if (q != Mask) {
      const bool declaredNone = DeclaredValue(q, u"display") == u"none";
      // Elements outside the SVG classes hide by declared or computed display. Among SVG ancestors
      // a group is exempt, and CascadeNone is asked because a defs element always computes to
      // none.
      if (!Is(q, TSVGBaseElement::ClassInfo)) {
        if (declaredNone || ComputedNone(q)) return true;
      } else if (!SvgSameText(q->Tag(), u"g") && (declaredNone || CascadeNone(q))) {
        return true;
      }
    }
    // Inside a use's copy the walk goes on at the copied target.
    THtNode* copied = Is(q, TSVGUseElement::ClassInfo) ? static_cast<TSVGUseElement*>(q)->CopiedTarget : nullptr;
    q = copied ? copied : q->Parent();
  }
  return false;
}

// Accepts only style text that can be split at semicolons without a real tokenizer.
// "mask-type:alpha" passes; "a:url(x;y)" fails at the semicolon, where one parenthesis is open;
// "a)(" fails at once, since the count drops to -1.
bool BalancedStyleText(std::u16string_view Text) {
  int32_t open = 0;
  for (const char16_t ch : Text) {
    switch (ch) {
      case u'"':
      case u'\'':
      case u'[':
      case u']':
      case u'\\':
      case u'{':
      case u'}':
        return false;
      case u'(':
        ++open;
        break;
      case u')':
        if (--open < 0) return false;
        break;
      case u';':
        if (open > 0) return false;
        break;
      default:
        break;
    }
  }
  return open == 0;
}

bool TSVGBaseElement::ApplyMask() {
  THtCanvas* c = Canvas();
  // The cheap reasons to do nothing come first; the id search and the scan of the mask's content
  // follow only when these pass.
  if (!c || FMaskId.empty() || !Is(Container, TSVGElement::ClassInfo) || HasCssMask(this)) return false;
  THtNode* mask = SvgFindElementById(this, u"", FMaskId);
  if (!Is(mask, TSVGDefsElement::ClassInfo) || !SvgSameText(mask->Tag(), u"mask")) return false;
  // Content measured in units of the element's box is not handled, so such a mask is not applied.
  if (SvgSameText(SvgStrip(AttrEither(mask, u"maskcontentunits", u"maskContentUnits")), u"objectBoundingBox"))
    return false;
  if (MaskHidden(mask)) return false;
  if (!BalancedStyleText(StripCssComments(SvgLowerAscii(mask->GetAttribute(u"style"))))) return false;
  auto scan = std::make_unique<TSvgMaskScan>();
  scan->AlphaType = DeclaredValue(mask, u"mask-type") == u"alpha";
  std::unique_ptr<THtPath> content(NewPath());
  // Shown shapes unite; the scan refused every overlap that would cancel.
  content->SetFillModeWinding(true);
  // Collection starts at the mask with the identity matrix and depth 0. A refusal, or a mask
  // without a single counted box, leaves the element unmasked.
  if (!CollectMaskContent(mask, content.get(), HtIdentityMatrix(), *scan, 0) || scan->BoxCount <= 0) return false;

  const String ax = mask->GetAttribute(u"x"), ay = mask->GetAttribute(u"y");
  const String aw = mask->GetAttribute(u"width"), ah = mask->GetAttribute(u"height");
  const bool given = !Blank(ax) || !Blank(ay) || !Blank(aw) || !Blank(ah);
  const bool image = Is(this, TSVGImageElement::ClassInfo);
  const bool hasBox = Is(this, TSVGRectElement::ClassInfo) || Is(this, TSVGEllipseElement::ClassInfo) ||
                      Is(this, TSVGPathElement::ClassInfo) || image;
  // Without attributes a shape still takes the default region, -10 % to 110 % of its box;
  // other elements have no box to take it from.
  const bool hasRegion = given || hasBox;
  TRectF region;
  if (hasRegion) {
    float x, y, w, h;
    if (given && AttrEither(mask, u"maskunits", u"maskUnits") == u"userSpaceOnUse") {
      float vw, vh;
      ViewportSize(this, vw, vh);
      // Horizontal values refer to the viewport's width and vertical ones to its height. With a
      // width of 400, missing x and width give -40 and 480, a region from -40 to 440.
      if (!MaskLength(ax, false, -0.1f, vw, x) || !MaskLength(ay, false, -0.1f, vh, y) ||
          !MaskLength(aw, false, 1.2f, vw, w) || !MaskLength(ah, false, 1.2f, vh, h))
        return false;
      // A negative width or height is held at 0, which gives an empty region rather than an
      // inverted one.
      region = {x, y, x + std::max(w, 0.f), y + std::max(h, 0.f)};
    } else {
      if (!hasBox) return false;
      TRectF b = OuterRect;
      if (image) {
        // An image's box is its picture's size, known only when both sides are given.
        TMeasure iw, ih;
        BaseStyle()->Width(iw);
        BaseStyle()->Height(ih);
        if (iw.GetAuto() || ih.GetAuto()) return false;
        auto* picture = static_cast<TSVGImageElement*>(this);
        // Has to run before ContentWidth and ContentHeight are read below, as it works out the
        // picture's size.
        picture->SizeFromImage();
        b = {OuterRect.Left, OuterRect.Top, OuterRect.Left + picture->ContentWidth, OuterRect.Top + picture->ContentHeight};
      }
      if (!MaskLength(ax, true, -0.1f, 1, x) || !MaskLength(ay, true, -0.1f, 1, y) ||
          !MaskLength(aw, true, 1.2f, 1, w) || !MaskLength(ah, true, 1.2f, 1, h))
        return false;
      const float bw = b.Right - b.Left, bh = b.Bottom - b.Top;
      // The defaults -0.1 and 1.2 on a box from 10 to 110 give a left edge of 10 - 10 = 0 and a
      // right edge of 10 + 1.1 * 100 = 120.
      region = {b.Left + x * bw, b.Top + y * bh, b.Left + (x + std::max(w, 0.f)) * bw,
                b.Top + (y + std::max(h, 0.f)) * bh};
    }
    // The comparison is written in the negative so that NaN, which fails every comparison, is
    // refused together with values that are too large.
    for (const float v : {region.Left, region.Top, region.Right, region.Bottom})
      if (!(std::fabs(v) <= kMaxRegion)) return false;
  }
  content->EndPath();
  // Nothing can fail after this point. Region and content narrow the same saved state, so a single
  // restore removes both.
  c->SaveState();
  if (hasRegion) c->IntersectClip(region);
  c->IntersectClip(content.get());
  return true;
}

}  // namespace vyk
