// TDOCXWordShapeNode: a DrawingML shape of a word-processing document (wps:wsp) as one
// div of class "shape": its text box written inside by the ordinary node classes,
// rectangles and ellipses drawn by CSS, every other geometry as an inline svg of the
// Office drawing code, with the outline, fill, picture fill, insets, flips, rotation
// and text direction of the shape. Outline and fills are in DOCXShapeFill.cpp.
#pragma once

#include <cstdint>

#include "vyk/htmlcss/CSSKeywordEnums.generated.h"
#include "vyk/htoffice/docx/DOCXNode.h"
#include "vyk/htoffice/docx/DOCXStroke.h"
#include "vyk/htoffice/drawing/LineEndSeam.h"
#include "vyk/htoffice/drawing/ShapeAnchors.h"
#include "vyk/htutils/Geometry.h"

namespace vyk {

class TDOCXWordShapeNode : public TDOCXNode {
  HT_NODE_CLASS(TDOCXWordShapeNode)

 public:
  TDOCXWordShapeNode() = default;
  void AsHTML(TFastString& Out) override;

  // --- what a subclass (canvas shapes, pictures) answers differently ---
  // The prefix of the shape's own property elements (spPr, style, txbx, bodyPr).
  virtual String ElementPrefix();
  // CSS pixels (left, top, right, bottom) within the box the div is placed in; zero
  // without spPr/a:xfrm.
  virtual TRectF ShapeRect();
  // spPr/a:prstGeom/@prst; empty when none.
  virtual String PresetGeometry();
  // The a:blip of a picture fill; none when there is none.
  virtual THtXMLNode* ImageFill();
  // The text insets in pixels (left, top, right, bottom).
  virtual TRectF PaddingRect();
  // The shape sits in a group (wpg:wgp) and is placed absolutely inside it.
  virtual bool InGroup();

  // --- the shape's own queries ---
  THtXMLNode* CustomGeometry();
  bool FlipHorizontal();
  bool FlipVertical();
  // Whole degrees.
  int32_t Rotation();
  TCSSWritingMode TextDirection();
  int32_t TextRotation();
  TShapeHPositionAnchor HPositionAnchor();
  TDOCXPositionAlign HPositionAlign();
  // The geometry is drawn as svg: custom geometry, a line, or a preset of the library
  // other than a rectangle or an ellipse.
  bool HasSvgGeometry();
  // The text box gets the insets of DrawingML text (10 and 5 pixels) rather than 5.
  bool UsesDrawingTextInsets();

  // --- outline and fills (DOCXShapeFill.cpp) ---
  THtStroke BorderStyle();
  // A CSS colour or empty.
  String SolidFill();
  // A CSS gradient or empty.
  String GradientFill();
  // The gradient element GradientFill draws and its placeholder colour; none when the
  // shape has no gradient.
  const THtXMLNode* GradientElement(String& PlaceholderColor);
  String GradientCss(const THtXMLNode* Gradient, const String& PlaceholderColor);
  // The picture of the blip Blip as an img (cropped in a div), Width by Height pixels
  // (0: the page's), Style added to its style; empty without the picture.
  String PictureFillHTML(const THtXMLNode* Blip, int32_t Width, int32_t Height, const String& Style);

 protected:
  // The element at Path below the shape, ElementPrefix in front.
  THtXMLNode* OwnElement(std::u16string_view Path);
  // A DrawingML colour as CSS colour text, rewritten from its parsed value; empty for
  // none and for one that does not read as a colour.
  String ShapeColor(const THtXMLNode* Holder, const String& PlaceholderColor, bool Direct);

 private:
  // The HTML of the shape's children: its text box.
  String TextBoxHtml();
  // The svg of the line preset, W by H pixels, with its line ends.
  String LineSvg(const THtStroke& Stroke, const TOOLineEnd& Head, const TOOLineEnd& Tail, int32_t W,
                 int32_t H);
};

}  // namespace vyk
