// The process-wide canvas classes: the class new documents draw with, and the optional
// override of the class recording canvases measure with. Back-end modules store them at
// start-up; afterwards they are only read.
#pragma once

#include "vyk/htcanvas/forward.h"

namespace vyk {

// None until a back end's start-up stores one.
extern THtCanvasClass HtDefaultCanvasClass;
// None unless set.
extern THtCanvasClass HtRefCanvasClass;

}  // namespace vyk
