#include "vyk/htcanvasGDI/FontCollectionGDI.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/String.h"
#include "platform/text/TextDevice.h"
#include "vyk/htcanvas/TextCase.h"
#include "vyk/htcanvasGDIP/GPPrivateFonts.h"

namespace vyk {

void THtFontCollectionGDI::AddFontFile(const String& AFamily, const String& AFileName, THtFontStyles AStyle) {
  try {
    THtGPFontCollection::AddFontFile(AFamily, AFileName, AStyle);
  } catch (const std::exception&) {
    // Skipped: a document's font file that cannot be used leaves its family to others.
  }
}

void THtFontCollectionGDI::AddFontStream(const String& AFamily, platform::TStream& AStream, THtFontStyles AStyle) {
  THtFontFace* face = nullptr;
  if (AddCustomFont(AFamily, AStyle, AStream, face) != 1 || !face) return;
  const size_t before = PrivateFonts ? PrivateFonts->FontNames.size() : 0;
  THtGPFontCollection::AddFontStream(AFamily, AStream, AStyle);
  if (!PrivateFonts || PrivateFonts->FontNames.size() == before) {
    RemoveFace(face);
    throw platform::Exception(std::string_view("The font could not be installed"));
  }
  face->Handle = reinterpret_cast<uintptr_t>(PrivateFonts->FontNames.back().second.get());
}

bool THtFontCollectionGDI::HasFamily(const String& AFamily) {
  if (AFamily.empty() || AFamily.size() >= kMaxFaceNameLength) return false;
  if (PrivateFonts && PrivateFonts->HasName(AnsiLowerCase(AFamily))) return true;
  platform::text::TLogFont lf;
  lf.FaceName = AFamily;
  lf.Height = 13;
  const auto font = platform::text::TDeviceFont::Create(lf);
  return font && platform::SameText(font->FaceName().substr(0, kMaxFaceNameLength), AFamily);
}

void THtFontCollectionGDI::ReleaseFace(THtFontFace* AFace) {
  if (!AFace || AFace->Handle == 0) return;
  if (PrivateFonts) {
    auto& names = PrivateFonts->FontNames;
    for (size_t i = 0; i < names.size(); ++i)
      if (reinterpret_cast<uintptr_t>(names[i].second.get()) == AFace->Handle) {
        names.erase(names.begin() + static_cast<ptrdiff_t>(i));
        break;
      }
  }
  AFace->Handle = 0;
}

}  // namespace vyk
