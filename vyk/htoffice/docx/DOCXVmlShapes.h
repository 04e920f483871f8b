// The VML element kinds the shape base tells apart: groups, rectangles, rounded
// rectangles, lines, shapes and w:pict. Each writes its children until the stage that
// prints VML boxes gives it its own HTML; none is in the element-class table yet.
#pragma once

#include "vyk/htoffice/docx/DOCXVmlNode.h"

namespace vyk {

// v:group: its children live in its coordsize space.
class TDOCXVGroupNode : public TDOCXVMLNode {
  HT_NODE_CLASS(TDOCXVGroupNode)
};

// v:rect.
class TDOCXRectNode : public TDOCXVMLNode {
  HT_NODE_CLASS(TDOCXRectNode)
};

// v:roundrect.
class TDOCXRoundRectNode : public TDOCXVMLNode {
  HT_NODE_CLASS(TDOCXRoundRectNode)
};

// v:line.
class TDOCXLineNode : public TDOCXVMLNode {
  HT_NODE_CLASS(TDOCXLineNode)
};

// v:shape.
class TDOCXVShapeNode : public TDOCXVMLNode {
  HT_NODE_CLASS(TDOCXVShapeNode)
};

// w:pict: the frame of a legacy drawing; it resolves no style of its own.
class TDOCXPictNode : public TDOCXVMLNode {
  HT_NODE_CLASS(TDOCXPictNode)
};

}  // namespace vyk
