#include "vyk/htcanvasGDIP/GPFontCollection.h"

#include <string>

#include "platform/rtl/BinaryStream.h"
#include "vyk/htcanvas/TextCase.h"
#include "vyk/htcanvasGDIP/GPPrivateFonts.h"

namespace vyk {

THtGPFontCollection::THtGPFontCollection(THtCanvasClass ACanvasClass, bool AShared)
    : THtFontCollection(ACanvasClass, AShared) {}

THtGPFontCollection::~THtGPFontCollection() {
  // The cached fonts refer to the private faces; they go first.
  Clear();
  CustomFonts.Clear();
  PrivateFonts.reset();
}

void THtGPFontCollection::AddFontStream(const String& AFamily, platform::TStream& AStream, THtFontStyles AStyle) {
  if (!PrivateFonts) PrivateFonts = std::make_unique<TGPPrivateFonts>();
  TGPPrivateFontData* data = PrivateFonts->AddFontData(AFamily, AStyle, AStream);
  if (!data) return;
  auto* custom = new THtCustomFontGP();
  custom->FontName = AFamily;
  custom->FamilyName = AFamily;
  custom->FontNameLower =
      AnsiLowerCase(AFamily) + u'|' + platform::AsciiToString(std::to_string(AStyle.Bits() & 0xFFFF));
  if (KeepFontData && !data->FFontData.empty()) custom->FontData = data->FFontData;
  CustomFonts.AddObject(custom);
}

void THtGPFontCollection::ImportFonts(THtFontCollection* ASource) {
  if (!ASource || ASource == this) return;
  std::vector<THtCustomFont*> wanted;
  int32_t cursor = 0;
  while (TObject* obj = ASource->CustomFonts.Next(cursor)) {
    auto* custom = static_cast<THtCustomFont*>(obj);
    TObject* present = nullptr;
    if (!custom->FontData.empty() && !CustomFonts.TryGetValue(custom->FontNameLower, present)) wanted.push_back(custom);
  }
  for (THtCustomFont* custom : wanted) {
    platform::TMemoryStream bytes(custom->FontData);
    AddFontStream(custom->FontName, bytes, custom->FontStyle);
  }
}

}  // namespace vyk
