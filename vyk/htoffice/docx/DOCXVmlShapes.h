// The VML element classes of a DOCX body: w:pict, groups, rectangles, rounded
// rectangles, ovals, lines, shapes, pictures and WordArt text paths. Each prints one
// positioned div from the declaration set of TDOCXVMLNode::ResolveStyle and then its
// children (DOCXVmlNodes.cpp; the line in DOCXVmlLineNode.cpp).
#pragma once

#include <string_view>

#include "vyk/htoffice/docx/DOCXVmlNode.h"
#include "vyk/htutils/Geometry.h"

namespace vyk {

// v:group: its children live in its coordsize space.
class TDOCXVGroupNode : public TDOCXVMLNode {
  HT_NODE_CLASS(TDOCXVGroupNode)

 public:
  void AsHTML(TFastString& Out) override;
};

// v:rect.
class TDOCXRectNode : public TDOCXVMLNode {
  HT_NODE_CLASS(TDOCXRectNode)

 public:
  void AsHTML(TFastString& Out) override;
};

// v:roundrect: the corner radius is arcsize times the shorter side.
class TDOCXRoundRectNode : public TDOCXVMLNode {
  HT_NODE_CLASS(TDOCXRoundRectNode)

 public:
  void AsHTML(TFastString& Out) override;
};

// v:oval: a rounded box with its stroke as a ring centred on the outline.
class TDOCXOvalNode : public TDOCXVMLNode {
  HT_NODE_CLASS(TDOCXOvalNode)

 public:
  void AsHTML(TFastString& Out) override;
};

// v:line: drawn by the first of five ways that can show it (DOCXVmlLineNode.cpp).
class TDOCXLineNode : public TDOCXVMLNode {
  HT_NODE_CLASS(TDOCXLineNode)

 public:
  void AsHTML(TFastString& Out) override;

  // Both ends read with units by VmlParseLength (each "x,y").
  bool GetFromTo(TPointF& From, TPointF& To) const;
  // What a page-relative line outside groups subtracts from its x values: the left
  // margin of the section it stands in, in whole pixels.
  float PageLeftMargin();
  // Either side has a shaped end, or a square or round cap on an undashed line.
  bool NeedsEndsSvg() const;
  // The absolute box of a line without ends, for its diagonal.
  bool GetBoxSize(float& Width, float& Height);
  // The top of a line placed in the margin areas, made fixed on the page.
  void FixMarginTop();
};

// v:shape: a connector or path as inline SVG, or a plain box; with a text path its
// fill colour becomes the text colour.
class TDOCXVShapeNode : public TDOCXVMLNode {
  HT_NODE_CLASS(TDOCXVShapeNode)

 public:
  void AsHTML(TFastString& Out) override;
};

// w:pict: the frame of a legacy drawing; it resolves no style and writes its children.
class TDOCXPictNode : public TDOCXVMLNode {
  HT_NODE_CLASS(TDOCXPictNode)

 public:
  void AsHTML(TFastString& Out) override;
};

// v:imagedata: the picture filling its shape's box; metafiles as inline SVG. No VML
// base node: it resolves no style.
class TDOCXVImageNode : public TDOCXNode {
  HT_NODE_CLASS(TDOCXVImageNode)

 public:
  void AsHTML(TFastString& Out) override;
};

// v:textpath: WordArt text as an SVG that scales with its shape's div.
class TDOCXVTextPath : public TDOCXVMLNode {
  HT_NODE_CLASS(TDOCXVTextPath)

 public:
  void AsHTML(TFastString& Out) override;
};

// An arcsize: "<n>f" in 65536ths, else a decimal number with a point; 0 (square
// corners) for any other text.
float VmlFractionToFloat(std::u16string_view Text);
// The ring of an oval W x H pixels large, or empty when its stroke is off or has no
// weight.
String OvalStrokeHTML(const TDOCXOvalNode* Oval, float W, float H);

// The VML class of the element-class table's class name; none for other names.
THtNodeClass DocxVmlClass(std::string_view Name);

// A length of a line end: a number (within 1e9) or a number with a unit of px, in, mm,
// pt, cm or pc, in pixels; false for anything else.
bool VmlParseLength(std::u16string_view Text, float& Px);

}  // namespace vyk
