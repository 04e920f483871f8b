// THtFontCollectionGDI: the reference canvas's font collection. Fonts documents bring
// are loaded as private fonts of the collection, as the raster canvas's collection does,
// and the reference canvas's fonts look a family up there first.
#pragma once

#include "vyk/htcanvasGDIP/GPFontCollection.h"

namespace vyk {

class THtFontCollectionGDI : public THtGPFontCollection {
 public:
  THtFontCollectionGDI(THtCanvasClass ACanvasClass, bool AShared) : THtGPFontCollection(ACanvasClass, AShared) {}
};

}  // namespace vyk
