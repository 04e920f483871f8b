// The SVG element classes: the base of every element below the svg root (presentation
// attributes into style, transforms, container painting, fill and stroke painting with
// cached paint-server brushes and pattern tiles), the group, anchor, defs and clipPath
// containers, and the svg root that maps its viewport into the page.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/rtl/String.h"
#include "vyk/htmlcss/Measure.h"
#include "vyk/htmldraw/element/Element.h"
#include "vyk/htsvg/SvgHooks.h"
#include "vyk/htutils/StringUtils.h"

namespace vyk {

class THtBrush;
class THtCanvas;
class THtImage;
class THtPen;
class TSVGElementStyle;

struct TSVGStats {
  int32_t Primitives = 0;
  int32_t Polygons = 0;
  int32_t Paths = 0;
  int32_t Texts = 0;
  int32_t Points = 0;
};

enum TPreserveAspectRatio : uint8_t { paMeet, paSlice, paNone };

class TSVGBaseElement : public TElement {
  HT_NODE_CLASS(TSVGBaseElement)

 public:
  TSVGBaseElement();
  ~TSVGBaseElement() override;

  // Found lazily from FClipPathId; not owned.
  THtNode* FClipElement = nullptr;
  String FClipPathId;
  String FMaskId;
  // Paint-server brushes by fill opacity and reference; owned.
  std::unique_ptr<THtBrush> FFillBrush;
  float FFillBrushOpacity = 0;
  std::vector<float> FExtraBrushOpacities;
  std::vector<std::unique_ptr<THtBrush>> FExtraBrushes;
  String FFillBrushUrl;
  std::vector<String> FExtraBrushUrls;
  String FFilterId;
  // The picture pattern of the fill, resolved once.
  THtNode* FPatternElement = nullptr;
  THtNode* FPatternImage = nullptr;
  bool FPatternImageResolved = false;
  THtNode* FPatternImageUse = nullptr;

  TSVGElementStyle* SvgStyle() const;

  // --- new virtual operations
  // The element's geometry into Path; the base adds its base-element children's.
  virtual void AddToPath(THtPath* Path);
  // Boxes for content drawn through a reference, outside the layout pass.
  virtual void BoxForUse();
  virtual void GetStats(TSVGStats& Stats);
  // Hit test by geometry; shapes answer through ContainsPoint.
  virtual bool HitTest(float X, float Y, bool SelfOnly, bool Outside);
  virtual bool ContainsPoint(float X, float Y, float DX, float DY, bool SelfOnly, bool Outside);

  // --- overrides
  THtNodeClass GetElementClass(std::u16string_view Tag, THtNode* ARoot) override;
  void CreateStyle() override;
  void FindContainer() override;
  void ParseAttribute(std::u16string_view Name, std::u16string_view Value) override;
  bool IsReplacedElement() override;
  bool ApplyTransform(float CX, float CY) override;
  TPointF GetTransformOrigin(float CX, float CY) override;
  void DrawInline(TFlow* Flow, const THtDrawInfo& DI) override;
  void NormalizeComputedStyle() override;
  void UpdateStyleFlags() override;
  void CalcBoxes(TFlow* Flow) override;
  // True and nothing else for a replaced element; the inherited layout for a container.
  bool CalcLayout() override;
  // Passed on to the container (the svg root).
  void RecalcStyle() override;
  // Marks the element as having content out of its box, then the inherited walk.
  void MouseMove(int32_t X, int32_t Y, uint32_t State, bool Outside, const THtDrawInfo& DI) override;

  void ResolveClipPath();
  bool IsRenderable();

  // --- fill and stroke painting
  // The fill brush (nil: nothing to fill); a solid brush belongs to the canvas, a
  // paint-server brush to this element.
  THtBrush* FillBrush(float Opacity, const TRectF& Rect);
  uint32_t SolidFillColor(float Opacity);
  THtBrush* PaintServerBrush(float OpacityKey, const TRectF& Rect);
  // The stroke pen (the canvas's), nil for no stroke.
  THtPen* StrokePen(float Opacity);
  void SetupPen(THtPen* Pen);
  bool FillVisible();
  bool StrokeVisible();
  bool FillImageBrush(THtBrush* Brush, THtPath* ClipPath);
  bool FillImageBrushRect(THtBrush* Brush);
  bool FillImageBrushEllipse(THtBrush* Brush);
  bool FillPattern(TFlow* Flow, const THtDrawInfo& DI, THtPath* ClipPath);
  bool FillPatternRect(TFlow* Flow, const THtDrawInfo& DI);
  bool FillPatternEllipse(TFlow* Flow, const THtDrawInfo& DI);
  bool ParseTransformList(THtMatrixData& Matrix, std::u16string_view Text);
  // The corner radii of a rectangle from "rx" and "ry" (or the style).
  void RectRadii(const TRectF& Rect, float& RX, float& RY);
  // Strokes the element's outline (Path, or AddToPath's) with its gradient stroke.
  void StrokeWithGradient(const TRectF& Box, THtPath* Path);
  // Draws a picture pattern tile by tile; false when the caller should stretch it.
  bool DrawPatternImage(THtCanvas* Canvas, THtImage* Picture);

  // Narrow the canvas clip to the element's clip path or to its mask's shown area;
  // true when a canvas state was saved, which the caller restores.
  virtual bool ApplyClipPath();
  virtual bool ApplyMask();

 protected:
  // A new path of the document canvas's path class (caller owns).
  THtPath* NewPath();
  THtCanvas* Canvas() const;
};

class TSVGGElement : public TSVGBaseElement {
  HT_NODE_CLASS(TSVGGElement)

 public:
  bool IsReplacedElement() override { return false; }
  void Draw(TFlow* Flow, const THtDrawInfo& DI) override;
  void DrawInnerElements(TFlow* Flow, const THtDrawInfo& DI) override;
  // The later of overlapping children wins.
  bool ContainsPoint(float X, float Y, float DX, float DY, bool SelfOnly, bool Outside) override;
};

class TSVGAElement : public TSVGGElement {
  HT_NODE_CLASS(TSVGAElement)
};

// Gradients, patterns, masks and defs: containers never painted where they stand.
class TSVGDefsElement : public TSVGBaseElement {
  HT_NODE_CLASS(TSVGDefsElement)

 public:
  // The cascade itself gave the element display none on its first style computation.
  bool FCascadeNone = false;

  void Draw(TFlow*, const THtDrawInfo&) override {}
  void DrawInline(TFlow*, const THtDrawInfo&) override {}
  // Display none whatever the style says: nothing inside is laid out or painted in place.
  bool CalcStyle(TCSSStyleSheet* Sheet) override;
};

// Its content is reached only through the geometry it adds to clip paths.
class TSVGClipPathElement : public TSVGBaseElement {
  HT_NODE_CLASS(TSVGClipPathElement)

 public:
  void Draw(TFlow*, const THtDrawInfo&) override {}
  void DrawInline(TFlow*, const THtDrawInfo&) override {}
  void CalcBoxes(TFlow*) override {}
};

// An island of HTML in SVG user space, positioned absolutely inside its svg root.
class TSVGForeignObject : public TElement {
  HT_NODE_CLASS(TSVGForeignObject)

 public:
  void FindContainer() override;
  void ParseAttribute(std::u16string_view Name, std::u16string_view Value) override;
  TPointF GetTransformOrigin(float CX, float CY) override;
  void DrawInnerElements(TFlow* Flow, const THtDrawInfo& DI) override;
  bool CalcStyle(TCSSStyleSheet* Sheet) override;
};

class TSVGElement : public TElement {
  HT_NODE_CLASS(TSVGElement)

 public:
  TSVGElement();
  ~TSVGElement() override;

  // Public viewport state.
  TRectF ViewBox;
  double VXRatio = 1;
  double VYRatio = 1;
  TPreserveAspectRatio PreserveAspect = paMeet;

  bool Nested = false;
  uint8_t WidthMode = 0;
  uint8_t HeightMode = 0;
  TMeasure WidthAttr;
  TMeasure HeightAttr;
  bool HasViewBox = false;
  bool ChildBoxesDone = false;
  std::unique_ptr<TSvgIdMap> IdCache;
  int32_t ForeignObjectState = 0;
  int32_t OutermostState = 0;
  bool CapReported = false;
  bool NaturalSizeDone = false;
  // Elements that use copies have added to this fragment (the outermost root's count).
  int32_t UseCopiedElements = 0;

  TSVGElementStyle* SvgStyle() const;

  THtNodeClass GetElementClass(std::u16string_view Tag, THtNode* ARoot) override;
  void CreateStyle() override;
  void ParseAttribute(std::u16string_view Name, std::u16string_view Value) override;
  float MaxHeight() override;
  bool IsReplacedElement() override { return true; }
  bool OwnsViewport() override { return true; }
  bool GetNaturalSize(int32_t& W, int32_t& H, bool& HasRatio) override;
  void CalcChildBoxes(TFlow* Flow) override;
  bool CalcChildStyles(TCSSStyleSheet* Sheet) override;
  bool CalcStyle(TCSSStyleSheet* Sheet) override;
  void NormalizeComputedStyle() override;
  void UpdateStyleFlags() override;
  void DrawInnerElements(TFlow* Flow, const THtDrawInfo& DI) override;
  void Draw(TFlow* Flow, const THtDrawInfo& DI) override;
  // The inherited layout, the outer rectangle put back as it was, the own flow's content
  // the box itself, then the foreign objects laid out.
  bool CalcLayout() override;
  // A user resize is kept as the width and height attributes.
  void ApplyUserSize() override;
  // Sized as a replaced element only: an inline-block of indefinite width takes its
  // max-content width, the picture's natural width. The children are not re-sized.
  float RecalcBoxWidth() override;
  // Only while a selection reaches an end element: nothing else of the root is placed.
  void UpdatePositions() override;
  // A nested root starts at the origin its enclosing root set up.
  float SurfaceLeft() override;
  float SurfaceTop() override;
  // The children start from the origin of the space DrawInnerElements sets up.
  void AddClientOrigin(float& X, float& Y) override;
  // Outside the box, mapped through the canvas's matrix, nothing is hit; inside, the
  // inherited test.
  bool ContainsPoint(float X, float Y, float DX, float DY, bool SelfOnly, bool Clipped) override;
  // Nothing outside the box; inside, marked as having out-of-box content, the inherited walk.
  void MouseMove(int32_t X, int32_t Y, uint32_t State, bool Outside, const THtDrawInfo& DI) override;
  // A picture does not scroll.
  void MouseWheel(uint32_t, int32_t, const TPoint&) override {}
  // One text position, as a picture.
  int32_t AbsolutePositionDelta() override { return 1; }

  bool NeedsEagerLayout();
  bool HasForeignObject();
  void EnsureChildBoxes(TFlow* Flow);
  // CalcLayout of each foreign object of the subtree (not of those inside another).
  void LayoutForeignObjects();
  void ApplyNaturalSize();
  void ViewportUserSize(float& UW, float& UH);
  bool IsNestedSvg() const;
  // The root's user units of a document point.
  void PointToLocal(TPointF& P);
  bool PointInBox(float DX, float DY);
  void GetStats(TSVGStats& Stats);

 private:
  void ReadSizeAttribute(std::u16string_view Name, TMeasure& Css, uint8_t& Mode, TMeasure& Attr);
  void ResolveAttributeSizes(TMeasure& W, TMeasure& H, bool& HeightAuto);
  void InheritNestedPaint();
  bool HeightIsAuto(TMeasure& H);
  bool CapBox(float A, float B, float& CW, float& CH);
  bool PageCapSize(float& CW, float& CH);
  void ApplyPageCap(int32_t& W, int32_t& H, bool& HasRatio);
  void ApplyAttributeCap(int32_t& W, int32_t& H, bool& HasRatio);
  void PlaceNested();
  bool HasComplexTransform();
  void LayoutChildren(TFlow* Flow);
  // The viewBox centring offsets of the viewport mapping.
  void ViewOffsets(float& OX, float& OY);
};

// --- shared functions of the SVG module
// The nearest svg root's user size; -1 each without one.
void ViewportSize(THtNode* Element, float& W, float& H);
// What percentages of Element refer to: the nearest svg root's user size, or a symbol's
// viewBox; -1 each without either.
void PercentReferenceSize(THtNode* Element, float& W, float& H);
float PercentOf(TMeasure& Measure, float Reference);
String StripCssComments(std::u16string_view Text);
// Walks the declarations of a style text: Visit(name, value), the name trimmed and the
// value as written; a Visit answering true stops the walk, and then so does this.
template <class F>
bool SvgEachDeclaration(std::u16string_view Style, F&& Visit) {
  while (!Style.empty()) {
    const size_t semi = Style.find(u';');
    const std::u16string_view piece = Style.substr(0, semi);
    Style = semi == std::u16string_view::npos ? std::u16string_view() : Style.substr(semi + 1);
    const size_t colon = piece.find(u':');
    if (colon != std::u16string_view::npos && Visit(HtTrim(piece.substr(0, colon)), piece.substr(colon + 1)))
      return true;
  }
  return false;
}
// The value Node declares for Name, as an attribute or in its style attribute (last wins).
String DeclaredValue(THtNode* Node, std::u16string_view Name);
// A gradient anywhere in Node's tree, refused when hidden by display none.
THtNode* FindGradientById(THtNode* Node, std::u16string_view Id);
// Set while the children of an objectBoundingBox clipPath add their geometry (this
// thread): shapes add their raw attribute geometry.
bool SvgClipInBoundingBoxUnits();
// Move, three lines and close, corner by corner: a back end's own rectangle may be
// snapped to its pixel grid.
void SvgAddRectanglePath(THtPath& Path, const TRectF& R);
// The style text declares Name (a name followed by ":", at the start or after a blank or ";").
bool StyleTextDeclares(std::u16string_view Text, std::u16string_view Name);
// E's fill is the default black, not declared by the element itself.
bool FillIsDefaultBlack(THtNode* E, TSVGElementStyle* S);
// The point in E's own space, mapped back through its transform when that can be inverted.
TPointF SvgUnmapped(TElement* E, float X, float Y);
// E's transform origin on its outer rectangle.
TPointF SvgTransformOrigin(TElement* E);
// NearlyEqual of the SVG code: within 1e-4, or 1e-4 of the smaller magnitude.
bool SvgNearlyEqual(double A, double B);

// Start-up and shut-down of the SVG module.
void InitializeSvg();
void FinalizeSvg();

}  // namespace vyk
