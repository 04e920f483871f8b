// The records of font-fallback planning: the faces a back end finds inside one
// measured run, and the map of a whole text as segments of one face each, anchored
// where the measuring font put them.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/rtl/String.h"
#include "vyk/htutils/Object.h"

namespace vyk {

using platform::String;

// One face piece of a run.
struct THtRunFace {
  int32_t Offs = 0;  // inside the run, 0-based
  int32_t Count = 0;
  String Family;     // empty: the font's own face
  float Scale = 1;
  bool Color = false;
  float X = 0;       // offset of the piece inside the run
  float W = -1;      // its width; negative when unknown
  bool Slot = false;
};
using THtRunFaces = std::vector<THtRunFace>;

// One segment of a fallback map.
struct THtFallbackSeg {
  int32_t Start = 0;  // 1-based
  int32_t Count = 0;
  String Family;      // empty: the font itself
  float Scale = 1;
  bool ColorFace = false;
  // From the start of the text in meter units; -1 continues the previous segment.
  float Anchor = 0;
  float RunWidth = 0;
  bool Slot = false;
};
using THtFallbackMap = std::vector<THtFallbackSeg>;

// A measured word run, cached per font by back ends that allow it.
class THtMeterRun : public TObject {
 public:
  float Width = 0;
  THtRunFaces Faces;
};

}  // namespace vyk
