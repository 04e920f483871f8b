#include "platform/graphics/PrivateFontCollection.h"

#include <algorithm>

#include "platform/rtl/String.h"
#include "platform/text/FontFace.h"

namespace platform::graphics {

bool FaceIsBold(const text::TFontFace& Face) { return Face.Metrics().Weight >= 600; }

bool TFontFamily::IsStyleAvailable(bool Bold, bool Italic) const {
  bool makeBold = false, makeOblique = false;
  return FaceFor(Bold, Italic, makeBold, makeOblique) != nullptr;
}

std::shared_ptr<const text::TFontFace> TFontFamily::FaceFor(bool Bold, bool Italic, bool& MakeBold,
                                                            bool& MakeOblique) const {
  MakeBold = MakeOblique = false;
  std::shared_ptr<const text::TFontFace> regular;
  for (size_t i = 0; i < FFaces.size(); ++i) {
    const auto& face = FFaces[i];
    const int8_t declared = i < FDeclared.size() ? FDeclared[i] : int8_t{-1};
    const bool bold = declared >= 0 ? (declared & 1) != 0 : FaceIsBold(*face);
    const bool italic = declared >= 0 ? (declared & 2) != 0 : face->Metrics().Italic;
    if (bold == Bold && italic == Italic) return face;
    if (!bold && !italic && !regular) regular = face;
  }
  if (!regular) return nullptr;
  MakeBold = Bold;
  MakeOblique = Italic;
  return regular;
}

void TFontFamily::AddDeclaredFace(std::shared_ptr<const text::TFontFace> Face, bool Bold, bool Italic) {
  if (!Face) return;
  FDeclared.resize(FFaces.size(), int8_t{-1});
  FFaces.push_back(std::move(Face));
  FDeclared.push_back(int8_t((Bold ? 1 : 0) | (Italic ? 2 : 0)));
}

bool TPrivateFontCollection::AddFace(std::shared_ptr<const text::TFontFace> Face) {
  if (!Face || Face->FamilyName().empty()) return false;
  const std::u16string name = Utf8ToString(Face->FamilyName());
  auto family = std::find_if(FFamilies.begin(), FFamilies.end(), [&](const TFontFamily& f) { return f.FName == name; });
  if (family == FFamilies.end()) family = FFamilies.insert(FFamilies.end(), TFontFamily(name));
  if (std::find(family->FFaces.begin(), family->FFaces.end(), Face) == family->FFaces.end())
    family->FFaces.push_back(std::move(Face));
  return true;
}

}  // namespace platform::graphics
