#include "platform/text/FontFace.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ot.h>
#include <hb.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <functional>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <utility>

#include "platform/text/DisplayOrder.h"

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

// Big-endian fields of a font table; a field beyond the table reads as absent.
class TTableBytes {
 public:
  TTableBytes(hb_face_t* Face, const char* Tag) : FBlob(hb_face_reference_table(Face, hb_tag_from_string(Tag, 4))) {
    unsigned int length = 0;
    FData = reinterpret_cast<const uint8_t*>(hb_blob_get_data(FBlob, &length));
    FLength = length;
  }
  ~TTableBytes() { hb_blob_destroy(FBlob); }
  TTableBytes(const TTableBytes&) = delete;
  TTableBytes& operator=(const TTableBytes&) = delete;

  bool Has(size_t Offset, size_t Size) const { return FData && Offset + Size <= FLength; }
  std::optional<uint16_t> U16(size_t Offset) const {
    if (!Has(Offset, 2)) return std::nullopt;
    return static_cast<uint16_t>(FData[Offset] << 8 | FData[Offset + 1]);
  }
  std::optional<int16_t> S16(size_t Offset) const {
    const auto v = U16(Offset);
    return v ? std::optional<int16_t>(static_cast<int16_t>(*v)) : std::nullopt;
  }
  std::optional<uint32_t> U32(size_t Offset) const {
    const auto hi = U16(Offset), lo = U16(Offset + 2);
    return hi && lo ? std::optional<uint32_t>(uint32_t{*hi} << 16 | *lo) : std::nullopt;
  }

 private:
  hb_blob_t* FBlob;
  const uint8_t* FData = nullptr;
  size_t FLength = 0;
};

// The desktop cell, line spacing, decoration lines, pitch and style, read from the
// OS/2, hhea, post and head tables (OpenType 1.9, "OS/2", "hhea", "post", "head").
void ReadDesktopMetrics(hb_face_t* Face, TFaceMetrics& M) {
  const TTableBytes os2(Face, "OS/2"), hhea(Face, "hhea"), post(Face, "post"), head(Face, "head");
  const int32_t hheaAscent = hhea.S16(4).value_or(static_cast<int16_t>(M.Ascent));
  const int32_t hheaDescent = -hhea.S16(6).value_or(static_cast<int16_t>(-M.Descent));
  const int32_t hheaGap = hhea.S16(8).value_or(0);
  M.CellAscent = os2.Has(74, 4) ? *os2.U16(74) : hheaAscent;
  M.CellDescent = os2.Has(74, 4) ? *os2.U16(76) : hheaDescent;
  const int32_t cell = M.CellAscent + M.CellDescent;
  M.LineSpacing = cell + std::max(0, hheaGap - (cell - (hheaAscent + hheaDescent)));
  M.UnderlinePosition = post.S16(8).value_or(0);
  M.UnderlineThickness = post.S16(10).value_or(0);
  M.FixedPitch = post.U32(12).value_or(0) != 0;
  M.StrikeoutSize = os2.S16(26).value_or(0);
  M.StrikeoutPosition = os2.S16(28).value_or(0);
  M.Weight = os2.U16(4).value_or(400);
  if (os2.U16(0).value_or(0) >= 2) {
    M.XHeight = os2.S16(86).value_or(0);
    M.CapHeight = os2.S16(88).value_or(0);
  }
  M.Italic = (os2.U16(62).value_or(0) & 1) != 0 || (head.U16(44).value_or(0) & 2) != 0;
}

char32_t NextCodePoint(std::u16string_view Text, size_t& i) {
  char32_t c = Text[i++];
  if (U16_IS_LEAD(c) && i < Text.size() && U16_IS_TRAIL(Text[i])) c = U16_GET_SUPPLEMENTARY(c, Text[i++]);
  return c;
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
  ReadDesktopMetrics(FHbFace, FMetrics);
  FHbFont1000 = hb_font_create(FHbFace);
  hb_font_set_scale(FHbFont1000, 1000, 1000);
  hb_font_make_immutable(FHbFont1000);
  for (char32_t c = 0; c < 128; ++c) {
    hb_codepoint_t glyph = 0;
    if (hb_font_get_nominal_glyph(FHbFont, c, &glyph) && glyph != 0) FAsciiGlyphs[c >> 6] |= uint64_t{1} << (c & 63);
  }
}

TFontFace::~TFontFace() {
  hb_font_destroy(FHbFont1000);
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
  const std::string key = "file:" + std::to_string(Location.Index) + ":" + Location.File;
  {
    // A face open under this key was opened from a listed file.
    TFaceRegistry& registry = TFaceRegistry::Get();
    std::lock_guard guard(registry.Lock);
    if (auto hit = registry.Faces.find(key); hit != registry.Faces.end())
      if (auto face = hit->second.lock()) return face;
  }
  // Deliberately re-checked: a location may come from anywhere, and only files that
  // fontconfig lists are opened by path.
  if (!InstalledFileListed(Location.File, Location.Index)) return nullptr;
  hb_blob_t* blob = nullptr;
  {
    // The faces of one collection share one mapping of its file, so that the pages of
    // the tables they share are resident once.
    TFaceRegistry& registry = TFaceRegistry::Get();
    std::lock_guard guard(registry.Lock);
    for (const auto& [key2, weak] : registry.Faces)
      if (auto face = weak.lock(); face && face->FFile == Location.File) {
        blob = hb_blob_reference(face->FBlob);
        break;
      }
  }
  if (!blob) blob = hb_blob_create_from_file_or_fail(Location.File.c_str());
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
  if (CodePoint < 128) return (FAsciiGlyphs[CodePoint >> 6] >> (CodePoint & 63)) & 1;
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

bool TFontFace::HasGlyphsFor(std::u16string_view Text) const {
  for (size_t i = 0; i < Text.size();)
    if (!HasChar(NextCodePoint(Text, i))) return false;
  return true;
}

uint32_t TFontFace::GlyphIndex(char32_t CodePoint) const {
  hb_codepoint_t glyph = 0;
  return hb_font_get_nominal_glyph(FHbFont, CodePoint, &glyph) ? glyph : 0;
}

double TFontFace::GlyphAdvance(uint32_t Glyph, double SizePx) const {
  if (FMetrics.UnitsPerEm <= 0) return 0;
  return static_cast<double>(hb_font_get_glyph_h_advance(FHbFont, Glyph)) * SizePx / FMetrics.UnitsPerEm;
}

std::span<const uint8_t> TFontFace::TableData(std::string_view Tag) const {
  if (Tag.size() != 4) return {};
  // The table's blob is a view into the face's own bytes, which outlive it.
  hb_blob_t* table = hb_face_reference_table(FHbFace, hb_tag_from_string(Tag.data(), 4));
  unsigned int length = 0;
  const char* data = hb_blob_get_data(table, &length);
  hb_blob_destroy(table);
  if (!data || length == 0) return {};
  return {reinterpret_cast<const uint8_t*>(data), length};
}

void TGlyphPlacement::Clear() {
  Glyphs.clear();
  Advances.clear();
  OffsetsX.clear();
  OffsetsY.clear();
  Clusters.clear();
}

namespace {

// Placing text shapes one short run after another: each thread keeps one shaping buffer
// (cleared before every run, so nothing carries over) instead of making and freeing one
// per call. A nested placement makes its own, and so does a long text, whose buffer
// would stay large.
constexpr size_t kKeptShapingLimit = 4096;

class TShapingBuffer {
 public:
  explicit TShapingBuffer(size_t Length) : FLeased(!tHolder.Busy && Length <= kKeptShapingLimit) {
    if (!FLeased) {
      FBuffer = hb_buffer_create();
      return;
    }
    tHolder.Busy = true;
    if (!tHolder.Buffer) tHolder.Buffer = hb_buffer_create();
    FBuffer = tHolder.Buffer;
  }
  ~TShapingBuffer() {
    if (FLeased)
      tHolder.Busy = false;
    else
      hb_buffer_destroy(FBuffer);
  }
  TShapingBuffer(const TShapingBuffer&) = delete;
  TShapingBuffer& operator=(const TShapingBuffer&) = delete;
  hb_buffer_t* Get() const { return FBuffer; }

 private:
  struct THolder {
    hb_buffer_t* Buffer = nullptr;
    bool Busy = false;
    ~THolder() { hb_buffer_destroy(Buffer); }
  };
  static thread_local THolder tHolder;
  bool FLeased;
  hb_buffer_t* FBuffer = nullptr;
};

thread_local TShapingBuffer::THolder TShapingBuffer::tHolder;

}  // namespace

void TFontFace::PlaceText(std::u16string_view Text, bool RTL, TShapeFeatures Features, TGlyphPlacement& Out) const {
  Out.Clear();
  if (Text.empty()) return;
  static constexpr hb_feature_t kReorderOnly[] = {
      {HB_TAG('k', 'e', 'r', 'n'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
      {HB_TAG('l', 'i', 'g', 'a'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
      {HB_TAG('c', 'l', 'i', 'g'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
  };
  const bool reorderOnly = Features == TShapeFeatures::ReorderOnly;
  const TShapingBuffer shaping(Text.size());
  hb_buffer_t* buffer = shaping.Get();
  const int length = static_cast<int>(Text.size());
  for (const TDisplayRun& run : DisplayRuns(Text, RTL)) {
    hb_buffer_clear_contents(buffer);
    // The whole text goes in as context, so that shaping at the run's edges sees its
    // neighbours.
    hb_buffer_add_utf16(buffer, reinterpret_cast<const uint16_t*>(Text.data()), length,
                        static_cast<unsigned int>(run.Start), run.Length);
    hb_buffer_set_direction(buffer, run.RTL ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    hb_buffer_guess_segment_properties(buffer);
    hb_shape(FHbFont1000, buffer, reorderOnly ? kReorderOnly : nullptr, reorderOnly ? 3 : 0);
    unsigned int count = 0;
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
    for (unsigned int g = 0; g < count; ++g) {
      Out.Glyphs.push_back(infos[g].codepoint);
      Out.Advances.push_back(positions[g].x_advance);
      Out.OffsetsX.push_back(positions[g].x_offset);
      Out.OffsetsY.push_back(positions[g].y_offset);
      Out.Clusters.push_back(static_cast<int32_t>(infos[g].cluster));
    }
  }
}

void TFontFace::ShapeRun(std::u16string_view Text, int32_t Start, int32_t Length, bool RTL,
                         std::span<const TFeatureSetting> Features, TGlyphPlacement& Out) const {
  Out.Clear();
  if (Start < 0 || Length <= 0 || static_cast<size_t>(Start) + static_cast<size_t>(Length) > Text.size()) return;
  std::vector<hb_feature_t> features;
  features.reserve(Features.size());
  for (const TFeatureSetting& f : Features)
    features.push_back({HB_TAG(f.Tag[0], f.Tag[1], f.Tag[2], f.Tag[3]), f.Value, HB_FEATURE_GLOBAL_START,
                        HB_FEATURE_GLOBAL_END});
  const TShapingBuffer shaping(Text.size());
  hb_buffer_t* buffer = shaping.Get();
  hb_buffer_clear_contents(buffer);
  hb_buffer_add_utf16(buffer, reinterpret_cast<const uint16_t*>(Text.data()), static_cast<int>(Text.size()),
                      static_cast<unsigned int>(Start), Length);
  hb_buffer_set_direction(buffer, RTL ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
  hb_buffer_guess_segment_properties(buffer);
  hb_shape(FHbFont1000, buffer, features.data(), static_cast<unsigned int>(features.size()));
  unsigned int count = 0;
  const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
  const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
  for (unsigned int k = 0; k < count; ++k) {
    // The shaper gives right-to-left runs in display order; the run goes out logical.
    const unsigned int g = RTL ? count - 1 - k : k;
    Out.Glyphs.push_back(infos[g].codepoint);
    Out.Advances.push_back(positions[g].x_advance);
    Out.OffsetsX.push_back(positions[g].x_offset);
    Out.OffsetsY.push_back(positions[g].y_offset);
    Out.Clusters.push_back(static_cast<int32_t>(infos[g].cluster));
  }
}

std::span<const uint8_t> TFontFace::SourceBytes() const {
  if (Installed()) return FileBytes();
  return FBytes;
}

std::span<const uint8_t> TFontFace::FileBytes() const {
  if (!Installed()) return {};
  unsigned int length = 0;
  const char* data = hb_blob_get_data(FBlob, &length);
  return {reinterpret_cast<const uint8_t*>(data), length};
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
