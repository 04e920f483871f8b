#include "tests/vyk/htpdf/PDFTestImageConverter.h"

#include <cstdio>
#include <jpeglib.h>
#include <png.h>

#include <vector>

#include "vyk/htcanvas/BitmapData.h"
#include "vyk/htcanvas/ImageDecoding.h"

namespace vyk::tests {

bool TPDFTestImageConverter::Decode(const THtBytes& Data, std::unique_ptr<THtBitmapData>& Res) {
  Res = DecodeBitmapData(Data);
  return Res != nullptr;
}

bool TPDFTestImageConverter::EncodeJPEG(const THtBitmapData& ABitmap, THtBytes& Res) {
  const int32_t bytes = ABitmap.PixelBytes();
  if (ABitmap.Width() <= 0 || ABitmap.Height() <= 0 || (bytes != 3 && bytes != 4)) return false;
  jpeg_compress_struct info;
  jpeg_error_mgr errors;
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &out, &size);
  info.image_width = static_cast<JDIMENSION>(ABitmap.Width());
  info.image_height = static_cast<JDIMENSION>(ABitmap.Height());
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 90, TRUE);
  jpeg_start_compress(&info, TRUE);
  std::vector<uint8_t> row(static_cast<size_t>(ABitmap.Width()) * 3);
  const uint8_t* data = ABitmap.Data().data();
  for (int32_t y = 0; y < ABitmap.Height(); ++y) {
    const uint8_t* src = data + static_cast<size_t>(y) * static_cast<size_t>(ABitmap.Stride());
    for (int32_t x = 0; x < ABitmap.Width(); ++x) {
      // Blue, green, red (and alpha) in memory.
      row[3 * x] = src[bytes * x + 2];
      row[3 * x + 1] = src[bytes * x + 1];
      row[3 * x + 2] = src[bytes * x];
    }
    JSAMPROW line = row.data();
    jpeg_write_scanlines(&info, &line, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  Res.assign(out, out + size);
  std::free(out);
  return true;
}

bool TPDFTestImageConverter::EncodePNG(const THtBitmapData& ABitmap, THtBytes& Res) {
  const int32_t bytes = ABitmap.PixelBytes();
  if (ABitmap.Width() <= 0 || ABitmap.Height() <= 0 || (bytes != 3 && bytes != 4)) return false;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(ABitmap.Width());
  image.height = static_cast<png_uint_32>(ABitmap.Height());
  // Blue, green, red (and alpha) in memory.
  image.format = bytes == 4 ? PNG_FORMAT_BGRA : PNG_FORMAT_BGR;
  png_alloc_size_t size = 0;
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, ABitmap.Data().data(), ABitmap.Stride(), nullptr))
    return false;
  Res.resize(size);
  if (!png_image_write_to_memory(&image, Res.data(), &size, 0, ABitmap.Data().data(), ABitmap.Stride(), nullptr))
    return false;
  Res.resize(size);
  return true;
}

namespace {

void Restore(const std::shared_ptr<IHtImageConverter>& Saved) {
  if (Saved)
    THtDocumentConverter::RegisterImageConverter(Saved);
  else
    THtDocumentConverter::UnRegisterImageConverter();
}

}  // namespace

TPDFTestImageConverter::TScope::TScope() : FSaved(THtDocumentConverter::ImageConverter()) {
  THtDocumentConverter::RegisterImageConverter(std::make_shared<TPDFTestImageConverter>());
}

TPDFTestImageConverter::TScope::~TScope() { Restore(FSaved); }

TPDFTestImageConverter::TNoneScope::TNoneScope() : FSaved(THtDocumentConverter::ImageConverter()) {
  THtDocumentConverter::UnRegisterImageConverter();
}

TPDFTestImageConverter::TNoneScope::~TNoneScope() { Restore(FSaved); }

}  // namespace vyk::tests
