// TJBIG2Image: a JBIG2 picture of the PDF embedded organisation (ITU-T T.88, Annex D.3:
// no file header, segments one after another, the globals stream first) decoded into
// a 1-bit bitmap, 1 black; symbol and region bitmaps are TJBIG2Image objects too.
// TJBIG2Segment reads one segment header (T.88 7.2) and makes the region object of its
// type; TJBIG2Region is the base of the region kinds, each over its own copy of the
// segment data.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "vyk/htcanvas/BitmapData.h"
#include "vyk/htoffice/pdf/PDFJBIG2Decoder.h"
#include "vyk/htutils/ByteConversions.h"

namespace vyk {

// The page and every region or symbol bitmap of more pixels than this is refused
// before it is allocated: the image reader's own bound (64 M pixels). Counted with each
// row padded to its 32 pixels, as it is held: a page one pixel wide held 32 times its
// pixels.
inline constexpr int64_t kJBig2MaxPixels = int64_t{1} << 26;
// Width x Height pixels, rows padded to 32, pass kJBig2MaxPixels (or either is negative).
inline bool JBig2BeyondPixelBound(int64_t Width, int64_t Height) {
  return Width < 0 || Height < 0 || ((Width + 31) / 32) * 32 * Height > kJBig2MaxPixels;
}
// Pixels decoded and composed for one picture, over all its regions, symbols and
// instances (a row counting one more, so that rows of no pixels cost too), beyond
// which it is refused: a second or two of work, twice a 64 M-pixel page.
inline constexpr int64_t kJBig2MaxWork = int64_t{1} << 27;
// Symbol, height-class and instance counts above this many per byte of their segment's
// data are refused: every one of them takes at least a few coded decisions.
inline constexpr int64_t kJBig2MaxCountPerByte = 32;
// No segment may declare more new symbols than this, whatever its length.
inline constexpr uint32_t kJBig2MaxSymbols = uint32_t{1} << 20;
// Symbols made and symbol lists held (new symbols, exported runs, the symbols of each
// region) over one picture: 4 M entries, some 32 MB of lists at most.
inline constexpr int64_t kJBig2MaxSymbolEntries = int64_t{1} << 22;

class TJBIG2Segment;
class TJBIG2Image;
using TJBig2ImageArray = std::vector<TJBIG2Image*>;

class TJBIG2Image : public THtBitmapData {
 public:
  // An empty (0 x 0) bitmap, sized later by a page information segment.
  TJBIG2Image();
  // Width x Height white pixels; fails beyond kJBig2MaxPixels.
  TJBIG2Image(int64_t AWidth, int64_t AHeight);
  ~TJBIG2Image() override;
  TJBIG2Image(const TJBIG2Image&) = delete;
  TJBIG2Image& operator=(const TJBIG2Image&) = delete;

  // The page bitmap of Data (after Globals when given), every byte inverted so that 0
  // is black: rows padded to 4 bytes.
  static THtBytes DecodeToBytes(const THtBytes& Data, const THtBytes* Globals);
  // Reads every segment of one stream and decodes its regions; empty input does nothing.
  void Load(const THtBytes& Bytes);
  // Sizes the page (a page information segment).
  void SetPageSize(uint32_t AWidth, uint32_t AHeight);

  // The pixel at (X, Y); 0 outside the bitmap.
  int32_t Bit(int32_t X, int32_t Y) const {
    if (X < 0 || Y < 0 || X >= FWidth || Y >= FHeight) return 0;
    return Row(Y)[X >> 3] >> (7 - (X & 7)) & 1;
  }
  void SetBit(int32_t X, int32_t Y) { Row(Y)[X >> 3] |= static_cast<uint8_t>(0x80 >> (X & 7)); }
  uint8_t* Line(int32_t Y) { return Row(Y); }
  const uint8_t* Line(int32_t Y) const { return Row(Y); }
  // Every pixel black or white.
  void Fill(int32_t Value);
  // Counts Pixels against the picture's work budget (kJBig2MaxWork); fails past it.
  void ChargeWork(int64_t Pixels);
  // Counts symbol entries against kJBig2MaxSymbolEntries; fails past it.
  void CountSymbols(int64_t Entries);

  // The segment first read under each number.
  TJBIG2Segment* Segment(uint32_t Number) const;
  std::map<uint32_t, TJBIG2Segment*> Segments;

 private:
  std::vector<std::unique_ptr<TJBIG2Segment>> FOwnedSegments;
  int64_t FWork = 0;
  int64_t FSymbolEntries = 0;
};

// The region segment information field (T.88 7.4.1).
struct TJBIG2RegionInfo {
  int32_t X = 0;
  int32_t Y = 0;
  int32_t Width = 0;
  int32_t Height = 0;
  THtPixelOperation Operator = poOr;
};

class TJBIG2Region {
 public:
  // Over a copy of the segment data: DataLength bytes from Stream's position (all that
  // is left when the length is unknown or above a megabyte); Stream passes them.
  TJBIG2Region(TJBig2Stream& Stream, uint32_t DataLength, uint8_t AFlags, const std::vector<uint32_t>& ReferredTo,
               TJBIG2Image& APage);
  virtual ~TJBIG2Region();
  TJBIG2Region(const TJBIG2Region&) = delete;
  TJBIG2Region& operator=(const TJBIG2Region&) = delete;

  // --- virtual operations, in slot order ---
  // Decodes and composes into the page.
  virtual void Decode() {}

  // A region information field read from Data.
  TJBIG2RegionInfo ReadRegionInfo();
  // The exported symbols of the referred-to symbol dictionaries, in reference order.
  TJBig2ImageArray ReferredSymbols() const;
  // The count, refused when it exceeds what the segment's data can code.
  uint32_t BoundedCount(uint32_t Count) const;

  TJBIG2Image& Page;
  uint8_t Flags;
  std::vector<uint32_t> ReferredTo;
  TJBig2Stream Data;
  // While the region decodes.
  std::unique_ptr<TJBIG2Decoder> Decoder;
  // The bitmap of an intermediate region, kept for the refinement that refers to it.
  std::unique_ptr<TJBIG2Image> Intermediate;
};

class TJBIG2Segment {
 public:
  // One segment header at Stream's position and the region object of its type.
  TJBIG2Segment(TJBig2Stream& Stream, TJBIG2Image& Image);
  ~TJBIG2Segment();
  TJBIG2Segment(const TJBIG2Segment&) = delete;
  TJBIG2Segment& operator=(const TJBIG2Segment&) = delete;

  int32_t Type() const { return Flags & 0x3F; }

  uint32_t Number = 0;
  uint8_t Flags = 0;
  std::vector<uint32_t> ReferredTo;
  std::unique_ptr<TJBIG2Region> Region;
};

}  // namespace vyk
