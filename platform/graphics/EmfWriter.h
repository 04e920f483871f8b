// TEmfWriter: an enhanced metafile written record by record through libuemf, in the
// device pixels of a page. Shapes, paths and text become the metafile's own vector
// records; pictures become 32-bit bitmap records. Colours carry no alpha in these
// records, so callers send translucent drawing as pictures.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/graphics/GraphicsPath.h"

namespace platform::graphics {

class TSurface;

// Sides and counts past these are refused.
constexpr int32_t kMaxEmfSide = 1 << 20;
constexpr size_t kMaxEmfTextLength = 1 << 16;
constexpr uint64_t kMaxEmfBytes = uint64_t{1} << 31;

struct TEmfRect {
  int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
};

// A font of a text record: a face name (31 characters at most are kept), the em in
// device pixels, weight and slant.
struct TEmfFont {
  std::u16string Face;
  int32_t Em = 0;
  int32_t Weight = 400;
  bool Italic = false;
  bool Underline = false;
  bool StrikeOut = false;
};

class TEmfWriter {
 public:
  // A picture of Width x Height device pixels at Dpi (sides from 1 to kMaxEmfSide).
  TEmfWriter(int32_t Width, int32_t Height, double Dpi);
  ~TEmfWriter();
  TEmfWriter(const TEmfWriter&) = delete;
  TEmfWriter& operator=(const TEmfWriter&) = delete;

  // False once a record could not be made or the sizes were refused.
  bool Ok() const { return FOk; }

  void SaveDC();
  // Back Levels saved states (at least one).
  void RestoreDC(int32_t Levels = 1);
  void IntersectClip(const TEmfRect& R);
  // The path's figures (whole pixels) taken into the clip.
  void IntersectClip(const TGraphicsPath& Path);
  // No clip but the page.
  void ResetClip();
  // Colours are 0xAARRGGBB; the alpha is dropped.
  void FillRectangle(const TEmfRect& R, uint32_t Argb);
  void FillEllipse(const TEmfRect& R, uint32_t Argb);
  // The path's figures rounded to whole pixels, filled by the winding or alternate rule.
  void FillPath(const TGraphicsPath& Path, uint32_t Argb);
  // Width 0 is the device's one-pixel pen.
  void StrokePath(const TGraphicsPath& Path, uint32_t Argb, int32_t Width);
  void Line(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, uint32_t Argb, int32_t Width);
  // Text with its baseline's start at (X, Y); Advances (one per code unit, or none)
  // place the characters.
  void Text(int32_t X, int32_t Y, std::u16string_view Text, const TEmfFont& Font, uint32_t Argb,
            std::span<const int32_t> Advances = {});
  // Glyph indices of a face with their baseline's start at (X, Y); Advances (one per
  // glyph) place them.
  void Glyphs(int32_t X, int32_t Y, std::span<const uint32_t> Glyphs, std::span<const int32_t> Advances,
              const TEmfFont& Font, uint32_t Argb);
  // The surface's pixels (Source of them; all when Source is empty) stretched over
  // Dest as a 32-bit bitmap. OverWhite: the pixels are laid over white first, for
  // players that copy bitmaps without their alpha.
  void Picture(const TEmfRect& Dest, TSurface& Pixels, TEmfRect Source = {}, bool OverWhite = false);

  // The metafile: header, records, end. The writer is spent afterwards.
  std::vector<uint8_t> Finish();
  // Records so far, header included.
  size_t RecordCount() const { return FRecords.size(); }

 private:
  struct TFree {
    void operator()(char* p) const;
  };
  using TRecord = std::unique_ptr<char, TFree>;

  void Add(char* Record);
  void Include(const TEmfRect& R);
  void SelectBrush(uint32_t Argb);
  void SelectPen(uint32_t Argb, int32_t Width);
  void DropObjects();
  bool AddFigures(const TGraphicsPath& Path, TEmfRect& Box);
  void TextRecord(int32_t X, int32_t Y, const std::vector<uint16_t>& Units, std::span<const int32_t> Advances,
                  const TEmfFont& Font, uint32_t Argb, uint32_t Options);

  int32_t FWidth = 0, FHeight = 0;
  double FDpi = 96;
  bool FOk = true;
  std::vector<TRecord> FRecords;
  uint64_t FBytes = 0;
  TEmfRect FBounds{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
};

}  // namespace platform::graphics
