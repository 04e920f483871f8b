#include "platform/graphics/Surface.h"

#include <cairo.h>

#include <cstring>

namespace platform::graphics {

namespace {

bool SizeAllowed(int32_t Width, int32_t Height) {
  return Width > 0 && Height > 0 && int64_t{Width} * Height <= TSurface::kMaxPixels;
}

}  // namespace

TSurface::TSurface(int32_t Width, int32_t Height) {
  if (SizeAllowed(Width, Height)) Adopt(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, Width, Height));
}

TSurface::TSurface(uint8_t* Rows, int32_t Width, int32_t Height, int32_t Stride) {
  if (Rows && SizeAllowed(Width, Height))
    Adopt(cairo_image_surface_create_for_data(Rows, CAIRO_FORMAT_ARGB32, Width, Height, Stride));
}

void TSurface::Adopt(_cairo_surface* Surface) {
  if (cairo_surface_status(Surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(Surface);
    return;
  }
  FSurface = Surface;
  FWidth = cairo_image_surface_get_width(Surface);
  FHeight = cairo_image_surface_get_height(Surface);
}

std::unique_ptr<TSurface> TSurface::OverVectorSurface(_cairo_surface* Surface, int32_t Width, int32_t Height) {
  auto out = std::unique_ptr<TSurface>(new TSurface(0, 0));
  if (!Surface || cairo_surface_status(Surface) != CAIRO_STATUS_SUCCESS || Width <= 0 || Height <= 0) return out;
  out->FSurface = cairo_surface_reference(Surface);
  out->FWidth = Width;
  out->FHeight = Height;
  out->FVector = true;
  return out;
}

std::unique_ptr<TSurface> TSurface::Recording(int32_t Width, int32_t Height) {
  if (Width <= 0 || Height <= 0 || Width > kMaxRecordingSide || Height > kMaxRecordingSide)
    return std::make_unique<TSurface>(0, 0);
  const cairo_rectangle_t extents{0, 0, static_cast<double>(Width), static_cast<double>(Height)};
  cairo_surface_t* recording = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &extents);
  std::unique_ptr<TSurface> out = OverVectorSurface(recording, Width, Height);
  cairo_surface_destroy(recording);
  return out;
}

TSurface::~TSurface() {
  if (FSurface) cairo_surface_destroy(FSurface);
}

std::unique_ptr<TSurface> TSurface::ReadPng(const std::string& FileName) {
  cairo_surface_t* png = cairo_image_surface_create_from_png(FileName.c_str());
  std::unique_ptr<TSurface> out;
  if (cairo_surface_status(png) == CAIRO_STATUS_SUCCESS) {
    const int32_t w = cairo_image_surface_get_width(png), h = cairo_image_surface_get_height(png);
    out = std::make_unique<TSurface>(w, h);
    if (!out->Empty()) {
      cairo_t* cr = cairo_create(out->FSurface);
      cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
      cairo_set_source_surface(cr, png, 0, 0);
      cairo_paint(cr);
      cairo_destroy(cr);
    } else {
      out.reset();
    }
  }
  cairo_surface_destroy(png);
  return out;
}

bool TSurface::WritePng(const std::string& FileName) {
  return FSurface && !FVector && cairo_surface_write_to_png(FSurface, FileName.c_str()) == CAIRO_STATUS_SUCCESS;
}

int32_t TSurface::Stride() const { return FSurface && !FVector ? cairo_image_surface_get_stride(FSurface) : 0; }

uint8_t* TSurface::Rows() { return FSurface && !FVector ? cairo_image_surface_get_data(FSurface) : nullptr; }

const uint8_t* TSurface::Rows() const { return FSurface && !FVector ? cairo_image_surface_get_data(FSurface) : nullptr; }

uint32_t TSurface::Pixel(int32_t X, int32_t Y) const {
  if (!FSurface || FVector || X < 0 || Y < 0 || X >= FWidth || Y >= FHeight) return 0;
  uint32_t v;
  std::memcpy(&v, Rows() + static_cast<ptrdiff_t>(Y) * Stride() + X * 4, 4);
  return v;
}

void TSurface::Flush() {
  if (FSurface) cairo_surface_flush(FSurface);
}

void TSurface::MarkDirty() {
  if (FSurface) cairo_surface_mark_dirty(FSurface);
}

std::unique_ptr<TSurface> TSurface::Copy() const {
  if (FVector) return std::make_unique<TSurface>(0, 0);
  auto out = std::make_unique<TSurface>(FWidth, FHeight);
  if (out->Empty()) return out;
  cairo_surface_flush(FSurface);
  for (int32_t y = 0; y < FHeight; ++y)
    std::memcpy(out->Rows() + static_cast<ptrdiff_t>(y) * out->Stride(),
                Rows() + static_cast<ptrdiff_t>(y) * Stride(), static_cast<size_t>(FWidth) * 4);
  out->MarkDirty();
  return out;
}

}  // namespace platform::graphics
