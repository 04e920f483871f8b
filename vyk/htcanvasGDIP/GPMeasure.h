// TGPMeasure: the process-wide measuring object of the string path. Its scale is
// state shared by every caller, so measuring takes its lock: the image-loading thread
// and a conversion may measure at the same time.
#pragma once

#include <mutex>
#include <string_view>

#include "vyk/htutils/Object.h"

namespace vyk {

class THtFontGP;

class TGPMeasure : public TObject {
 public:
  TGPMeasure();

  // Nothing for 0 or the scale already set.
  virtual void SetScale(float S);
  // The width Text takes when the string path draws it with Font, at the given scale.
  float Measure(std::u16string_view Text, THtFontGP& Font, bool RTL, float Scale);

  float Scale() const { return fScale; }

 private:
  float fScale = 0;
  std::mutex FLock;
};

// Made on first use (safely from any thread).
TGPMeasure& SharedMeasure();
void FreeSharedMeasure();

}  // namespace vyk
