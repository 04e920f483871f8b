// The image, line, polyline and polygon elements. An image places a picture that the
// document loads through its image rules (local files only where the document allows);
// a line strokes one segment; polylines and polygons become path data of the path element.
#pragma once

#include "vyk/htsvg/SvgShapes.h"

namespace vyk {

class THtImage;

class TSVGImageElement : public TSVGBaseElement {
  HT_NODE_CLASS(TSVGImageElement)

 public:
  bool HrefSeen = false;
  String Url;
  // Owned by the document's image cache.
  THtImage* HI = nullptr;

  void ParseAttribute(std::u16string_view Name, std::u16string_view Value) override;
  bool IsReplacedElement() override { return true; }
  void DrawInnerElements(TFlow* Flow, const THtDrawInfo& DI) override;
  void DrawInline(TFlow* Flow, const THtDrawInfo& DI) override { DrawInnerElements(Flow, DI); }
  bool ContainsPoint(float X, float Y, float DX, float DY, bool SelfOnly, bool Outside) override;
  // The inherited reset, then the picture is let go: it is asked for again at the next
  // layout or drawing (the document's cache may have dropped it).
  void ResetJointMatrix() override;
  // Boxes, and the picture loaded unless the document loads pictures lazily.
  void CalcBoxes(TFlow* Flow) override;
  void BoxForUse() override;
  // With lazy loading the picture is loaded here, when first drawn.
  virtual void DrawImage(const TRectF& R);

  void LoadImage();
  void SizeFromImage();

 private:
  void PlaceOuterRect();
};

class TSVGLineElement : public TSVGBaseElement {
  HT_NODE_CLASS(TSVGLineElement)

 public:
  void ParseAttribute(std::u16string_view Name, std::u16string_view Value) override;
  bool ContainsPoint(float X, float Y, float DX, float DY, bool SelfOnly, bool Outside) override;
  void CalcBoxes(TFlow*) override {}
  void Draw(TFlow* Flow, const THtDrawInfo& DI) override;
  // (x1, y1) and (x2, y2) in px.
  void Segment(float& X1, float& Y1, float& X2, float& Y2);
};

class TSVGPolyLineElement : public TSVGPathElement {
  HT_NODE_CLASS(TSVGPolyLineElement)

 public:
  void ParseAttribute(std::u16string_view Name, std::u16string_view Value) override;
  void CalcBoxes(TFlow*) override {}
  void BuildPath() override;
};

}  // namespace vyk
