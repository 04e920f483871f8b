#include "vyk/htcanvas/RefCanvasClass.h"

#include "vyk/htcanvas/Canvas.h"

namespace vyk {

THtCanvasClass HtReferenceCanvasClass(THtCanvasClass Own) {
  THtCanvasClass c = HtRefCanvasClass ? HtRefCanvasClass : HtDefaultCanvasClass;
  if (!c || c->InheritsFrom(Own)) return &THtCanvas::ClassInfo;
  return c;
}

}  // namespace vyk
