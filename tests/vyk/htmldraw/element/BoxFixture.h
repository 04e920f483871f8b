// What the box-building and layout tests share: a test picture class and fonts that
// measure 8 px a character.
#pragma once

#include "fuzz/TextRunsFuzzEntry.h"
#include "vyk/htcanvas/FontCollection.h"
#include "vyk/htmldraw/element/Element.h"

namespace vyk {

// A replaced element with a natural size of 400 x 100 that keeps its aspect ratio; its
// class record is defined in BoxBuildingTest.cpp.
class TTestPicture : public TElement {
  HT_NODE_CLASS(TTestPicture)

 public:
  bool IsReplacedElement() override { return true; }
  bool GetNaturalSize(int32_t& W, int32_t& H, bool& KeepAspect) override {
    W = 400;
    H = 100;
    KeepAspect = true;
    return true;
  }
};

namespace tests {

struct TEightPxFonts {
  THtFontCollection Fonts{&fuzz::FixedPitchCanvasClass, false};
};

}  // namespace tests
}  // namespace vyk
