// THtFontCollectionGDI: the reference canvas's font collection. Fonts documents bring
// are loaded as private fonts of the collection, as the raster canvas's collection does,
// and the reference canvas's fonts look a family up there first. The face bookkeeping
// of the base decides whether bytes are new: the same bytes for a family and style
// are installed once, and other bytes for a face in use become an extra face.
#pragma once

#include "vyk/htcanvasGDIP/GPFontCollection.h"

namespace vyk {

// Family names this long or longer are no face name a device knows.
constexpr size_t kMaxFaceNameLength = 32;

class THtFontCollectionGDI : public THtGPFontCollection {
 public:
  THtFontCollectionGDI(THtCanvasClass ACanvasClass, bool AShared) : THtGPFontCollection(ACanvasClass, AShared) {}

  // A file that cannot be installed is skipped.
  void AddFontFile(const String& AFamily, const String& AFileName, THtFontStyles AStyle) override;
  // Raises platform::Exception when new bytes cannot be installed; the face is
  // forgotten first.
  void AddFontStream(const String& AFamily, platform::TStream& AStream, THtFontStyles AStyle) override;
  // A private font of the collection, or an installed family, under that very name.
  bool HasFamily(const String& AFamily) override;
  bool SupportsExtraFaces() override { return true; }
  // Drops the private font installed for the face.
  void ReleaseFace(THtFontFace* AFace) override;
};

}  // namespace vyk
