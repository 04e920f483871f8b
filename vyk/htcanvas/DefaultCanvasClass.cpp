#include "vyk/htcanvas/DefaultCanvasClass.h"

namespace vyk {

THtCanvasClass HtDefaultCanvasClass = nullptr;
THtCanvasClass HtRefCanvasClass = nullptr;

}  // namespace vyk
