// TSurface: 32-bit pixels with premultiplied alpha, the little-endian ARGB word of each
// pixel stored blue, green, red, alpha, over cairo's image surface. It owns its pixels,
// or draws into a caller's buffer (a negative stride reads rows bottom-up).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/graphics/PaintTarget.h"

struct _cairo_surface;

namespace platform::graphics {

class TSurface : public TPaintTarget {
 public:
  // Surfaces larger than this many pixels are refused.
  static constexpr int64_t kMaxPixels = int64_t{1} << 28;
  // Recording surfaces wider or higher than this are refused: coordinates past it lose
  // precision in the drawing library's fixed-point form.
  static constexpr int32_t kMaxRecordingSide = 1 << 20;

  // Transparent black; an empty surface when a side is not positive or the size is
  // too large.
  TSurface(int32_t Width, int32_t Height);
  // Over Rows, the top row of a caller's buffer that outlives the surface; Stride is
  // the distance in bytes from one row to the next one down.
  TSurface(uint8_t* Rows, int32_t Width, int32_t Height, int32_t Stride);
  ~TSurface() override;
  TSurface(const TSurface&) = delete;
  TSurface& operator=(const TSurface&) = delete;

  // A surface over a vector surface of cairo (a PDF page) that draws Width x Height
  // device units and keeps no pixels: rows read as none. Takes a reference of its own.
  static std::unique_ptr<TSurface> OverVectorSurface(_cairo_surface* Surface, int32_t Width, int32_t Height);
  // A surface of Width x Height device units that keeps the drawing done on it instead
  // of pixels (rows read as none), so that it can be drawn again at any resolution
  // (TGraphics::DrawRecording); an empty one when a side is not positive or
  // beyond kMaxRecordingSide.
  static std::unique_ptr<TSurface> Recording(int32_t Width, int32_t Height);

  // A PNG file as a surface; none when it cannot be read.
  static std::unique_ptr<TSurface> ReadPng(const std::string& FileName);
  bool WritePng(const std::string& FileName);

  bool Empty() const { return FWidth <= 0 || FHeight <= 0; }
  int32_t Width() const { return FWidth; }
  int32_t Height() const { return FHeight; }
  int32_t Stride() const;
  // The top row; none for an empty surface. Call Flush before reading pixels that
  // drawing wrote, and MarkDirty after changing them directly.
  uint8_t* Rows();
  const uint8_t* Rows() const;
  uint32_t Pixel(int32_t X, int32_t Y) const;
  void Flush();
  void MarkDirty();
  // A surface of its own with the same pixels (an empty one for a vector surface).
  std::unique_ptr<TSurface> Copy() const;

  _cairo_surface* Handle() const { return FSurface; }

 private:
  // Takes the surface when cairo made it, frees it otherwise.
  void Adopt(_cairo_surface* Surface);

  _cairo_surface* FSurface = nullptr;
  int32_t FWidth = 0;
  int32_t FHeight = 0;
  bool FVector = false;
};

}  // namespace platform::graphics
