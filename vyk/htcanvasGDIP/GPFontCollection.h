// THtGPFontCollection: the raster canvas's font collection. Fonts that documents bring
// are loaded as private fonts of the collection (TGPPrivateFonts), where its fonts
// look a family up first; no other collection sees them.
#pragma once

#include <memory>

#include "vyk/htcanvas/FontCollection.h"

namespace vyk {

class TGPPrivateFonts;

class THtCustomFontGP : public THtCustomFont {
 public:
  String FamilyName;
};

class THtGPFontCollection : public THtFontCollection {
 public:
  THtGPFontCollection(THtCanvasClass ACanvasClass, bool AShared);
  ~THtGPFontCollection() override;

  // Loads the stream's font as a private font registered under AFamily and files it
  // in CustomFonts; a font that cannot be loaded is dropped.
  void AddFontStream(const String& AFamily, platform::TStream& AStream, THtFontStyles AStyle) override;
  // Loads ASource's private fonts that kept their bytes and are missing here.
  void ImportFonts(THtFontCollection* ASource) override;

  // Made by the first AddFontStream.
  std::unique_ptr<TGPPrivateFonts> PrivateFonts;
};

}  // namespace vyk
