#include "platform/text/FontFace.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ot.h>
#include <hb.h>

#include <algorithm>
#include <functional>
#include <mutex>
#include <unordered_map>
#include <utility>

namespace platform::text {

namespace {

// One FreeType library for the process: FreeType asks for a lock around creating
// and freeing faces when threads share it.
struct TFreeType {
  std::mutex Lock;
  FT_Library Library = nullptr;

  static TFreeType& Get() {
    static TFreeType instance;
    return instance;
  }
};

// The open faces by key, held weakly: a face lives as long as somebody uses it.
struct TFaceRegistry {
  std::mutex Lock;
  std::unordered_map<std::string, std::weak_ptr<const TFontFace>> Faces;
  size_t SweepAt = 64;

  static TFaceRegistry& Get() {
    static TFaceRegistry instance;
    return instance;
  }

  // Under Lock.
  void SweepIfLarge() {
    if (Faces.size() < SweepAt) return;
    std::erase_if(Faces, [](const auto& entry) { return entry.second.expired(); });
    SweepAt = std::max<size_t>(64, Faces.size() * 2);
  }
};

std::string NameOf(hb_face_t* Face, hb_ot_name_id_t Id) {
  hb_language_t english = hb_language_from_string("en", -1);
  unsigned int length = hb_ot_name_get_utf8(Face, Id, english, nullptr, nullptr);
  if (length == 0) return {};
  std::string text(length + 1, '\0');
  unsigned int size = length + 1;
  hb_ot_name_get_utf8(Face, Id, english, &size, text.data());
  text.resize(size);
  return text;
}

int32_t MetricOf(hb_font_t* Font, hb_ot_metrics_tag_t Tag, int32_t Fallback) {
  hb_position_t value = 0;
  return hb_ot_metrics_get_position(Font, Tag, &value) ? value : Fallback;
}

}  // namespace

// --- the FreeType face ---

TFreeTypeFace::~TFreeTypeFace() { Reset(); }

TFreeTypeFace::TFreeTypeFace(TFreeTypeFace&& Other) noexcept
    : FFace(std::move(Other.FFace)), FHandle(std::exchange(Other.FHandle, nullptr)) {}

TFreeTypeFace& TFreeTypeFace::operator=(TFreeTypeFace&& Other) noexcept {
  if (this != &Other) {
    Reset();
    FFace = std::move(Other.FFace);
    FHandle = std::exchange(Other.FHandle, nullptr);
  }
  return *this;
}

void TFreeTypeFace::Reset() {
  if (FHandle) {
    TFreeType& ft = TFreeType::Get();
    std::lock_guard guard(ft.Lock);
    FT_Done_Face(FHandle);
    FHandle = nullptr;
  }
  FFace.reset();
}

// --- the face ---

TFontFace::TFontFace(TPrivate, hb_blob_t* ABlob, int AIndex) : FBlob(ABlob), FIndex(AIndex) {
  FHbFace = hb_face_create(FBlob, static_cast<unsigned int>(AIndex) & 0xFFFF);
  FHbFont = hb_font_create(FHbFace);
  hb_font_make_immutable(FHbFont);
  FMetrics.UnitsPerEm = static_cast<int32_t>(hb_face_get_upem(FHbFace));
  hb_font_extents_t extents{};
  hb_font_get_h_extents(FHbFont, &extents);
  FMetrics.Ascent = MetricOf(FHbFont, HB_OT_METRICS_TAG_HORIZONTAL_ASCENDER, extents.ascender);
  FMetrics.Descent = -MetricOf(FHbFont, HB_OT_METRICS_TAG_HORIZONTAL_DESCENDER, extents.descender);
  FMetrics.LineGap = MetricOf(FHbFont, HB_OT_METRICS_TAG_HORIZONTAL_LINE_GAP, extents.line_gap);
  FColor = hb_ot_color_has_layers(FHbFace) || hb_ot_color_has_png(FHbFace) || hb_ot_color_has_svg(FHbFace);
  FFamily = NameOf(FHbFace, HB_OT_NAME_ID_TYPOGRAPHIC_FAMILY);
  if (FFamily.empty()) FFamily = NameOf(FHbFace, HB_OT_NAME_ID_FONT_FAMILY);
}

TFontFace::~TFontFace() {
  hb_font_destroy(FHbFont);
  hb_face_destroy(FHbFace);
  hb_blob_destroy(FBlob);
}

std::shared_ptr<const TFontFace> TFontFace::Share(std::string Key, std::vector<uint8_t> Bytes, hb_blob_t* Blob,
                                                  const TFaceLocation* Location, int Index) {
  TFaceRegistry& registry = TFaceRegistry::Get();
  std::lock_guard guard(registry.Lock);
  if (auto hit = registry.Faces.find(Key); hit != registry.Faces.end()) {
    if (auto face = hit->second.lock(); face && (Location || face->FBytes == Bytes)) {
      hb_blob_destroy(Blob);
      return face;
    }
  }
  if (!Blob) {
    // The vector's buffer stays where it is when the vector moves into the face.
    Blob = hb_blob_create(reinterpret_cast<const char*>(Bytes.data()), static_cast<unsigned int>(Bytes.size()),
                          HB_MEMORY_MODE_READONLY, nullptr, nullptr);
  }
  if (hb_face_count(Blob) <= (static_cast<unsigned int>(Index) & 0xFFFF)) {
    hb_blob_destroy(Blob);
    return nullptr;
  }
  auto face = std::make_shared<TFontFace>(TPrivate{}, Blob, Index);
  face->FBytes = std::move(Bytes);
  if (face->FMetrics.UnitsPerEm <= 0 || hb_face_get_glyph_count(face->FHbFace) == 0) return nullptr;
  if (Location) {
    face->FFile = Location->File;
    if (!Location->Family.empty()) face->FFamily = Location->Family;
  }
  face->FKey = Key;
  registry.SweepIfLarge();
  registry.Faces[Key] = face;
  return face;
}

std::shared_ptr<const TFontFace> TFontFace::OpenInstalled(const TFaceLocation& Location) {
  // Deliberately re-checked: a location may come from anywhere, and only files that
  // fontconfig lists are opened by path.
  if (!LocateInstalledFile(Location.File, Location.Index)) return nullptr;
  const std::string key = "file:" + std::to_string(Location.Index) + ":" + Location.File;
  {
    TFaceRegistry& registry = TFaceRegistry::Get();
    std::lock_guard guard(registry.Lock);
    if (auto hit = registry.Faces.find(key); hit != registry.Faces.end())
      if (auto face = hit->second.lock()) return face;
  }
  hb_blob_t* blob = hb_blob_create_from_file_or_fail(Location.File.c_str());
  if (!blob) return nullptr;
  return Share(key, {}, blob, &Location, Location.Index);
}

std::shared_ptr<const TFontFace> TFontFace::FromMemory(std::span<const uint8_t> Bytes, int Index) {
  if (Bytes.empty() || Bytes.size() > kMaxFontBytes || Index < 0) return nullptr;
  const std::string_view view(reinterpret_cast<const char*>(Bytes.data()), Bytes.size());
  const std::string key = "data:" + std::to_string(Index) + ":" + std::to_string(Bytes.size()) + ":" +
                          std::to_string(std::hash<std::string_view>{}(view));
  return Share(key, std::vector<uint8_t>(Bytes.begin(), Bytes.end()), nullptr, nullptr, Index);
}

bool TFontFace::HasChar(char32_t CodePoint) const {
  hb_codepoint_t glyph = 0;
  return hb_font_get_nominal_glyph(FHbFont, CodePoint, &glyph) && glyph != 0;
}

double TFontFace::Advance(std::u16string_view Text, double SizePx) const {
  if (Text.empty() || FMetrics.UnitsPerEm <= 0) return 0;
  hb_buffer_t* buffer = hb_buffer_create();
  const int length = static_cast<int>(Text.size());
  hb_buffer_add_utf16(buffer, reinterpret_cast<const uint16_t*>(Text.data()), length, 0, length);
  hb_buffer_guess_segment_properties(buffer);
  hb_shape(FHbFont, buffer, nullptr, 0);
  unsigned int count = 0;
  const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
  int64_t units = 0;
  for (unsigned int i = 0; i < count; ++i) units += positions[i].x_advance;
  hb_buffer_destroy(buffer);
  return static_cast<double>(units) * SizePx / FMetrics.UnitsPerEm;
}

TFreeTypeFace TFontFace::NewFreeTypeFace() const {
  unsigned int length = 0;
  const char* data = hb_blob_get_data(FBlob, &length);
  TFreeType& ft = TFreeType::Get();
  FT_Face handle = nullptr;
  {
    std::lock_guard guard(ft.Lock);
    if (!ft.Library && FT_Init_FreeType(&ft.Library) != 0) return {};
    if (FT_New_Memory_Face(ft.Library, reinterpret_cast<const FT_Byte*>(data), static_cast<FT_Long>(length), FIndex,
                           &handle) != 0)
      return {};
  }
  return TFreeTypeFace(shared_from_this(), handle);
}

}  // namespace platform::text
