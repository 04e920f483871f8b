// A font face: the bytes of one face of an installed file or of a document's own font,
// read through HarfBuzz for character coverage, vertical metrics and shaped advances,
// and handed to FreeType for drawing. Faces are shared: opening the same installed
// face, or the same font bytes, again gives the face already open, and the face goes
// when its last user lets go. A face is immutable and may be used from any thread;
// a FreeType face made from it belongs to one user at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text/FontMatch.h"

struct hb_blob_t;
struct hb_face_t;
struct hb_font_t;
struct FT_FaceRec_;

namespace platform::text {

class TFontFace;

// Font units of the face.
struct TFaceMetrics {
  int32_t UnitsPerEm = 0;
  int32_t Ascent = 0;   // above the baseline, positive
  int32_t Descent = 0;  // below the baseline, positive
  int32_t LineGap = 0;
  // The cell that desktop text engines fit a line into: the OS/2 table's Windows
  // ascent and descent (the horizontal header's when the face has no OS/2 table).
  int32_t CellAscent = 0;
  int32_t CellDescent = 0;
  // The cell plus the external leading: the part of the horizontal header's line gap
  // that its ascender and descender leave beyond the cell.
  int32_t LineSpacing = 0;
  // From the post table: the underline's position (above the baseline positive, so
  // usually negative) and thickness; from OS/2 the strike-out's position (above the
  // baseline) and size.
  int32_t UnderlinePosition = 0;
  int32_t UnderlineThickness = 0;
  int32_t StrikeoutPosition = 0;
  int32_t StrikeoutSize = 0;
  // From OS/2 version 2 on: the height of lower-case x and of capitals; 0 without.
  int32_t XHeight = 0;
  int32_t CapHeight = 0;
  // Every glyph has the same advance (post table).
  bool FixedPitch = false;
  // OS/2 weight class and the italic bit of OS/2 or head.
  int32_t Weight = 400;
  bool Italic = false;
};

// Shaping with the font's kerning and ligatures, or reordering only (the characters'
// own glyphs, no kerning, no ligatures).
enum class TShapeFeatures { KerningAndLigatures, ReorderOnly };

// An OpenType feature ("kern", "liga" ...) with its value, over a whole shaped run.
struct TFeatureSetting {
  char Tag[4] = {};
  uint32_t Value = 0;
};

// A text placed as glyphs at an em of 1000 units, in display order (left to right).
struct TGlyphPlacement {
  std::vector<uint32_t> Glyphs;
  // Per glyph: the advance, and the offset from the pen position (y up), in 1/1000 em.
  std::vector<int32_t> Advances;
  std::vector<int32_t> OffsetsX;
  std::vector<int32_t> OffsetsY;
  // Per glyph: the UTF-16 index of the first character it stands for.
  std::vector<int32_t> Clusters;

  size_t Count() const { return Glyphs.size(); }
  void Clear();
};

// A FreeType face over the bytes of a TFontFace, which it keeps alive.
class TFreeTypeFace {
 public:
  TFreeTypeFace() = default;
  TFreeTypeFace(std::shared_ptr<const TFontFace> AFace, FT_FaceRec_* AHandle) : FFace(std::move(AFace)), FHandle(AHandle) {}
  ~TFreeTypeFace();
  TFreeTypeFace(TFreeTypeFace&& Other) noexcept;
  TFreeTypeFace& operator=(TFreeTypeFace&& Other) noexcept;
  TFreeTypeFace(const TFreeTypeFace&) = delete;
  TFreeTypeFace& operator=(const TFreeTypeFace&) = delete;

  FT_FaceRec_* Handle() const { return FHandle; }
  explicit operator bool() const { return FHandle != nullptr; }

 private:
  void Reset();

  std::shared_ptr<const TFontFace> FFace;
  FT_FaceRec_* FHandle = nullptr;
};

class TFontFace : public std::enable_shared_from_this<TFontFace> {
 public:
  // Documents' fonts larger than this are refused.
  static constexpr size_t kMaxFontBytes = 64u << 20;

  // The face of an installed file; none when fontconfig does not list the file, so
  // that no path from elsewhere is ever opened, or when it holds no readable face.
  static std::shared_ptr<const TFontFace> OpenInstalled(const TFaceLocation& Location);
  // A face from font bytes (a web or embedded font); none when they hold no readable
  // face or are too large. Equal bytes share one face.
  static std::shared_ptr<const TFontFace> FromMemory(std::span<const uint8_t> Bytes, int Index = 0);

  ~TFontFace();
  TFontFace(const TFontFace&) = delete;
  TFontFace& operator=(const TFontFace&) = delete;

  // The family named in the face (the installed family for installed faces).
  const std::string& FamilyName() const { return FFamily; }
  const std::string& File() const { return FFile; }
  int Index() const { return FIndex; }
  bool Installed() const { return !FFile.empty(); }
  const TFaceMetrics& Metrics() const { return FMetrics; }
  // Colour glyph layers or bitmaps.
  bool Color() const { return FColor; }
  bool HasChar(char32_t CodePoint) const;
  // The shaped advance of Text at SizePx pixels to the em, pair kerning included.
  double Advance(std::u16string_view Text, double SizePx) const;
  // Whether the character map holds a glyph for every code point of Text.
  bool HasGlyphsFor(std::u16string_view Text) const;
  // The character map's glyph for a code point, 0 when it has none.
  uint32_t GlyphIndex(char32_t CodePoint) const;
  // A glyph's own advance (no shaping) at SizePx pixels to the em.
  double GlyphAdvance(uint32_t Glyph, double SizePx) const;
  // The bytes of a table ("cmap", "COLR" ...) of the face; empty when it has none.
  // They live as long as the face.
  std::span<const uint8_t> TableData(std::string_view Tag) const;
  // Text reordered for display (right-to-left runs turned round, the paragraph
  // right-to-left with RTL) and shaped at an em of 1000 units. Out is replaced.
  void PlaceText(std::u16string_view Text, bool RTL, TShapeFeatures Features, TGlyphPlacement& Out) const;
  // Length characters of Text from Start (the rest of Text is context) shaped in one
  // direction with exactly the features given beside the shaper's defaults, at an em
  // of 1000 units, in logical order: for RTL the glyphs run from the run's right end.
  void ShapeRun(std::u16string_view Text, int32_t Start, int32_t Length, bool RTL,
                std::span<const TFeatureSetting> Features, TGlyphPlacement& Out) const;
  // The whole file an installed face was opened from (a collection's every face); empty
  // for a face made from memory. The bytes live as long as the face.
  std::span<const uint8_t> FileBytes() const;
  // The bytes the face was opened from: the installed file (a collection's every face)
  // or the document's font. They live as long as the face.
  std::span<const uint8_t> SourceBytes() const;
  // A FreeType face of the same bytes for one user; empty when FreeType refuses it.
  TFreeTypeFace NewFreeTypeFace() const;

 private:
  struct TPrivate {};

 public:
  TFontFace(TPrivate, hb_blob_t* ABlob, int AIndex);

 private:
  static std::shared_ptr<const TFontFace> Share(std::string Key, std::vector<uint8_t> Bytes, hb_blob_t* Blob,
                                                const TFaceLocation* Location, int Index);

  std::string FKey;
  std::vector<uint8_t> FBytes;  // a document's font; installed faces map their file
  hb_blob_t* FBlob = nullptr;
  hb_face_t* FHbFace = nullptr;
  hb_font_t* FHbFont = nullptr;
  // The same font scaled to an em of 1000 units.
  hb_font_t* FHbFont1000 = nullptr;
  std::string FFamily;
  std::string FFile;
  int FIndex = 0;
  bool FColor = false;
  TFaceMetrics FMetrics;
  // Bit c: the character map holds a glyph for ASCII character c (text is mostly
  // ASCII, and asking the map costs more than the rest of a check).
  uint64_t FAsciiGlyphs[2] = {};
};

}  // namespace platform::text
