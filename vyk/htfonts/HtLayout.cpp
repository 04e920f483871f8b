#include "vyk/htfonts/HtLayout.h"

#include "vyk/htfonts/OTFFont.h"
#include "vyk/htfonts/OTFLayoutTables.h"

namespace vyk {

float THtLayout::ScaleFactor() const { return Font ? Size / static_cast<float>(Font->UnitsPerEm()) : 0; }

void THtLayout::Reset(TOTFFont* AFont, float ASize) {
  Font = AFont;
  Size = ASize;
  Glyphs.clear();
  Flags = kLayoutKerning | kLayoutSubstitution | kLayoutPositioning;
  StylisticSets = 0;
  Features = DefaultLayoutFeatures();
  Options = 0;
  StageFeatures = nullptr;
  PerSyllable = false;
}

}  // namespace vyk
