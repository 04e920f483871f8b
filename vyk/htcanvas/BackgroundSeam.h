// What the canvas reads of an element's background description: the repeat and size
// modes and the four measures of size and position. Declared here until the style
// engine declares the background itself; then this header includes that one instead.
#pragma once

#include <cstdint>

#include "vyk/htmlcss/CSSKeywordEnums.generated.h"
#include "vyk/htmlcss/Measure.h"
#include "vyk/htutils/Object.h"

namespace vyk {

enum TBackgroundSize : uint8_t { bsAuto, bsSize, bsCover, bsContain };

class TElementBackground : public TObject {
 public:
  TBackgroundRepeat Repeat = brRepeat;
  TBackgroundSize Size = bsAuto;
  // Width and height of the image; auto unless set.
  TMeasure SizeX;
  TMeasure SizeY;
  // Keyword positions carry mfLeft, mfRight, mfCenter (x) and mfTop, mfBottom, mfCenter (y).
  TMeasure PositionX;
  TMeasure PositionY;

  // Copies everything the canvas reads: modes and measures, styles included.
  void Assign(const TElementBackground& Source) {
    Repeat = Source.Repeat;
    Size = Source.Size;
    SizeX = Source.SizeX;
    SizeY = Source.SizeY;
    PositionX = Source.PositionX;
    PositionY = Source.PositionY;
  }
};

}  // namespace vyk
