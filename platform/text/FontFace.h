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
  std::string FFamily;
  std::string FFile;
  int FIndex = 0;
  bool FColor = false;
  TFaceMetrics FMetrics;
};

}  // namespace platform::text
