// The decoded pictures a process holds at once are bounded: a document of a few
// hundred kilobytes can name pictures of a billion pixels each. Holders of decoded
// pixels for a document's life (a canvas's pictures) count them here; a picture to be
// held is decoded only while it fits beside those already held, else it is left out
// and counted for a notice.
#pragma once

#include <cstdint>

namespace platform::imaging {

// 128 M pixels: 512 MB of 32-bit pixels held at once.
inline constexpr int64_t kMaxHeldPicturePixels = int64_t{1} << 27;

// Pixels held now, and what a new picture may have to fit beside them.
int64_t HeldPicturePixels();
int64_t PicturePixelsLeft();

// Pixels counted as held while the object lives; moved, it hands them on.
class TPixelHold {
 public:
  TPixelHold() = default;
  explicit TPixelHold(int64_t Pixels);
  ~TPixelHold();
  TPixelHold(TPixelHold&& Other) noexcept;
  TPixelHold& operator=(TPixelHold&& Other) noexcept;
  TPixelHold(const TPixelHold&) = delete;
  TPixelHold& operator=(const TPixelHold&) = delete;

 private:
  int64_t FPixels = 0;
};

// While the scope lives, the decoders of this thread refuse pictures of more pixels
// than Limit (and count them left out).
class TDecodeLimitScope {
 public:
  explicit TDecodeLimitScope(int64_t Limit);
  ~TDecodeLimitScope();
  TDecodeLimitScope(const TDecodeLimitScope&) = delete;
  TDecodeLimitScope& operator=(const TDecodeLimitScope&) = delete;

 private:
  int64_t FSaved;
};

// The limit in force on this thread (no scope: none below the decoders' own).
int64_t DecodeLimit();
// A decoder refused a picture by the limit.
void NotePictureLeftOut();

// The pictures left out since the last call, and the count set back to 0.
int32_t TakeLeftOutPictureCount();

}  // namespace platform::imaging
