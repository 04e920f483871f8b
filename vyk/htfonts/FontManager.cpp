#include "vyk/htfonts/FontManager.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <set>

#include "platform/rtl/String.h"
#include "vyk/htfonts/OTFFont.h"

namespace vyk {

namespace {

struct TPatternFree {
  void operator()(FcPattern* P) const { FcPatternDestroy(P); }
};
using TPattern = std::unique_ptr<FcPattern, TPatternFree>;

std::vector<uint8_t> ReadWholeFile(const char* Path) {
  std::ifstream in(Path, std::ios::binary | std::ios::ate);
  if (!in) return {};
  const std::streamoff size = in.tellg();
  if (size <= 0 || static_cast<uint64_t>(size) > kOTFMaxFontSize) return {};
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  in.seekg(0);
  if (!in.read(reinterpret_cast<char*>(bytes.data()), size)) return {};
  return bytes;
}

}  // namespace

int32_t THtFontManager::WeightOf(THtFontStyles S) {
  if (S.Contains(hfsBold)) return 700;
  if (S.Contains(hfsBlack)) return 900;
  if (S.Contains(hfsLight)) return 300;
  if (S.Contains(hfsUltraLight)) return 200;
  if (S.Contains(hfsSemibold)) return 600;
  return 0;
}

std::vector<uint8_t> THtFontManager::GetFont(std::u16string_view FontFamily, THtFontStyles FontStyle) {
  const std::string family = platform::StringToUtf8(FontFamily);
  TPattern pattern(FcPatternCreate());
  if (!pattern) return {};
  FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  if (const int32_t weight = WeightOf(FontStyle))
    FcPatternAddInteger(pattern.get(), FC_WEIGHT, FcWeightFromOpenType(weight));
  FcPatternAddInteger(pattern.get(), FC_SLANT, FontStyle.Contains(hfsItalic) ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
  FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(pattern.get());
  FcResult result = FcResultNoMatch;
  // Like the system's font mapper, an unknown family yields the font substituted for it.
  TPattern match(FcFontMatch(nullptr, pattern.get(), &result));
  if (!match) return {};
  FcChar8* file = nullptr;
  if (FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch || !file) return {};
  return ReadWholeFile(reinterpret_cast<const char*>(file));
}

void THtFontManager::GetFonts(std::vector<platform::String>& AList) {
  TPattern pattern(FcPatternCreate());
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_SCALABLE, nullptr);
  FcFontSet* fonts = FcFontList(nullptr, pattern.get(), objects);
  FcObjectSetDestroy(objects);
  if (!fonts) return;
  std::set<std::string> families;
  for (int i = 0; i < fonts->nfont; ++i) {
    FcBool scalable = FcFalse;
    FcChar8* name = nullptr;
    if (FcPatternGetBool(fonts->fonts[i], FC_SCALABLE, 0, &scalable) != FcResultMatch || !scalable) continue;
    if (FcPatternGetString(fonts->fonts[i], FC_FAMILY, 0, &name) != FcResultMatch || !name || name[0] == '@') continue;
    families.insert(reinterpret_cast<const char*>(name));
  }
  FcFontSetDestroy(fonts);
  for (const std::string& f : families) AList.push_back(platform::Utf8ToString(f));
}

}  // namespace vyk
