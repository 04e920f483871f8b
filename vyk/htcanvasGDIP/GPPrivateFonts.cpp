#include "vyk/htcanvasGDIP/GPPrivateFonts.h"

#include <algorithm>
#include <filesystem>

#include "platform/rtl/BinaryStream.h"
#include "platform/text/FontFace.h"
#include "vyk/htcanvas/TextCase.h"

namespace vyk {

using platform::graphics::TFontFamily;
using platform::graphics::TPrivateFontCollection;

namespace {

constexpr size_t kMatchLength = 31;

}  // namespace

bool HtGPBold(THtFontStyles AStyle) {
  return AStyle.Contains(hfsBold) || AStyle.Contains(hfsSemibold) || AStyle.Contains(hfsBlack);
}

// --- one font ---

TGPPrivateFontData::TGPPrivateFontData(TGPPrivateFonts* AOwner) : FOwner(AOwner) { Release(); }

TGPPrivateFontData::TGPPrivateFontData(TGPPrivateFonts* AOwner, const void* AData, int64_t ADataSize)
    : TGPPrivateFontData(AOwner) {
  LoadData(AData, ADataSize);
}

TGPPrivateFontData::TGPPrivateFontData(TGPPrivateFonts* AOwner, const String& AFontUrl) : TGPPrivateFontData(AOwner) {
  const std::filesystem::path path(platform::StringToUtf8(AFontUrl));
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return;
  const auto size = std::filesystem::file_size(path, error);
  if (error || size == 0 || size > platform::text::TFontFace::kMaxFontBytes) return;
  std::vector<uint8_t> bytes(size);
  try {
    platform::TFileStream stream(path, platform::FileMode::OpenRead);
    bytes.resize(stream.Read(bytes.data(), bytes.size()));
  } catch (const platform::Exception&) {
    return;
  }
  LoadData(bytes.data(), static_cast<int64_t>(bytes.size()));
  if (FFontHandle) FFontFile = AFontUrl;
}

TGPPrivateFontData::~TGPPrivateFontData() { Release(); }

void TGPPrivateFontData::Release() {
  FFontHandle.reset();
  FFontData.clear();
  FFontData.shrink_to_fit();
  FFontDataSize = 0;
  FFontFile.clear();
}

void TGPPrivateFontData::LoadData(const void* Source, int64_t Len) {
  if (!FOwner || !Source || Len <= 0) return;
  if (static_cast<uint64_t>(Len) > platform::text::TFontFace::kMaxFontBytes) return;
  const auto* bytes = static_cast<const uint8_t*>(Source);
  FFontData.assign(bytes, bytes + Len);
  FFontDataSize = Len;
  FFontHandle = platform::text::TFontFace::FromMemory(FFontData);
  if (!FFontHandle) return;
  if (!FOwner->Fonts->AddFace(FFontHandle)) Release();
}

// --- the name lists ---

TGPFonts::~TGPFonts() = default;

bool TGPFonts::HasName(const String& ALowerName) const {
  for (const auto& entry : FontNames)
    if (entry.first == ALowerName) return true;
  return false;
}

std::unique_ptr<TFontFamily> TGPFonts::GetFont(const String& AFontName, THtFontStyles AStyle) {
  if (!Fonts || !HasName(AnsiLowerCase(AFontName))) return nullptr;
  {
    // CSS Fonts 4, 4.2 to 4.4: a face rule's descriptors say what its face is. A rule
    // without a weight is a normal face even over a bold file, and the face of exactly
    // the asked weight and slant is taken before any other.
    const String lower = AnsiLowerCase(AFontName);
    constexpr uint32_t kDrawnBits = ~((1u << hfsUnderline) | (1u << hfsStrikeOut));
    const auto weightAndSlant = [&](THtFontStyles S) { return S.Bits() & kDrawnBits; };
    // Named as its faces name their family, as a family of the collection is.
    const auto familyOf = [](const TGPPrivateFontData& Data) {
      return std::make_unique<TFontFamily>(platform::Utf8ToString(Data.FFontHandle->FamilyName()));
    };
    std::unique_ptr<TFontFamily> declared;
    const TGPPrivateFontData* exact = nullptr;
    for (const auto& [name, data] : FontNames) {
      if (name != lower || !data || !data->FFontHandle) continue;
      if (!exact && weightAndSlant(data->FStyle) == weightAndSlant(AStyle)) exact = data.get();
      if (!declared) declared = familyOf(*data);
      declared->AddDeclaredFace(data->FFontHandle, HtGPBold(data->FStyle), data->FStyle.Contains(hfsItalic));
    }
    if (exact) {
      declared = familyOf(*exact);
      declared->AddDeclaredFace(exact->FFontHandle, HtGPBold(exact->FStyle), exact->FStyle.Contains(hfsItalic));
    }
    if (declared && declared->IsStyleAvailable(HtGPBold(AStyle), AStyle.Contains(hfsItalic)))
      return declared;
  }
  const String n = AFontName.substr(0, kMatchLength);
  const String lowerN = AnsiLowerCase(n);
  for (const TFontFamily& family : Fonts->Families()) {
    const String name(family.Name());
    const bool matches = AnsiLowerCase(name) == lowerN || AnsiLowerCase(name).find(n) != String::npos;
    if (matches && family.IsStyleAvailable(HtGPBold(AStyle), AStyle.Contains(hfsItalic)))
      return std::make_unique<TFontFamily>(family);
  }
  // Unlike a match by the family names inside the fonts alone, the fonts registered
  // under the name: a web font's family is the name its rule gives, which its file
  // need not carry (a barcode font declared as "Code", a copy of a face as "Narrow").
  const String lower = AnsiLowerCase(AFontName);
  for (const auto& [name, data] : FontNames) {
    if (name != lower || !data || !data->FFontHandle) continue;
    for (const TFontFamily& family : Fonts->Families()) {
      const auto& faces = family.Faces();
      if (std::find(faces.begin(), faces.end(), data->FFontHandle) != faces.end() &&
          family.IsStyleAvailable(HtGPBold(AStyle), AStyle.Contains(hfsItalic)))
        return std::make_unique<TFontFamily>(family);
    }
  }
  return nullptr;
}

bool TGPFonts::GetFontFamily(const String& AFontName, std::unique_ptr<TFontFamily>& FontFamily) {
  FontFamily.reset();
  const String lower = AnsiLowerCase(AFontName);
  if (!Fonts || !HasName(lower)) return false;
  for (const TFontFamily& family : Fonts->Families())
    if (AnsiLowerCase(String(family.Name())) == lower) {
      FontFamily = std::make_unique<TFontFamily>(family);
      return true;
    }
  return false;
}

std::vector<String> TGPFonts::GetFamilyNames() {
  std::vector<String> names;
  if (Fonts)
    for (const TFontFamily& family : Fonts->Families()) names.emplace_back(family.Name());
  return names;
}

// --- private fonts ---

TGPPrivateFonts::TGPPrivateFonts() { Fonts = CreateCollection(); }

TGPPrivateFonts::~TGPPrivateFonts() {
  // The fonts go before the collection they were added to.
  FontNames.clear();
  Fonts = nullptr;
}

TPrivateFontCollection* TGPPrivateFonts::CreateCollection() {
  if (!FCollection) FCollection = std::make_unique<TPrivateFontCollection>();
  return FCollection.get();
}

TGPPrivateFontData* TGPPrivateFonts::AddFont(const String& FontName, THtFontStyles AStyle, const String& FontUrl) {
  auto data = std::make_unique<TGPPrivateFontData>(this, FontUrl);
  if (data->FFontFile.empty()) return nullptr;
  data->FStyle = AStyle;
  FontNames.emplace_back(AnsiLowerCase(FontName), std::move(data));
  return FontNames.back().second.get();
}

TGPPrivateFontData* TGPPrivateFonts::AddFontData(const String& FontName, THtFontStyles AStyle,
                                                 platform::TStream& FontData) {
  try {
    std::vector<uint8_t> copy;
    const std::vector<uint8_t>* bytes = nullptr;
    if (auto* memory = dynamic_cast<platform::TMemoryStream*>(&FontData)) {
      bytes = &memory->Bytes();
    } else {
      const int64_t size = FontData.Size();
      if (size <= 0 || static_cast<uint64_t>(size) > platform::text::TFontFace::kMaxFontBytes) return nullptr;
      copy.resize(static_cast<size_t>(size));
      FontData.Seek(0, platform::SeekOrigin::Beginning);
      copy.resize(FontData.Read(copy.data(), copy.size()));
      bytes = &copy;
    }
    if (bytes->empty()) return nullptr;
    auto data = std::make_unique<TGPPrivateFontData>(this, bytes->data(), static_cast<int64_t>(bytes->size()));
    if (!data->FFontHandle) return nullptr;
    data->FStyle = AStyle;
    FontNames.emplace_back(AnsiLowerCase(FontName), std::move(data));
    return FontNames.back().second.get();
  } catch (const std::exception&) {
    return nullptr;
  }
}

}  // namespace vyk
