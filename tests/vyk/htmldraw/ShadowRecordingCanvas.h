// The recording canvas, keeping the last shadow it was asked for. It logs the call
// without painting: the base paints shadows through a bitmap canvas, which the
// recording canvas has not.
#pragma once

#include <string>

#include "tests/vyk/htcanvas/TestCanvas.h"
#include "vyk/htcanvas/Shadows.h"

namespace vyk::tests {

class TShadowRecordingCanvas : public ::tests::TTestCanvas {
 public:
  void DrawShadow(THtPath* Path, const THtShadowProps& Props) override {
    Shadow = Props;
    Log += "DrawShadow(" + ::tests::PathText(Path) + ")\n";
  }
  THtShadowProps Shadow;
};

}  // namespace vyk::tests
