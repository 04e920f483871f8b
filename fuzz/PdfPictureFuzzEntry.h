// The fuzz entry of the PDF writer's picture readers, shared by the libFuzzer target
// and the test that replays its corpus. Header-only so both can compile it without a
// library of its own. Answers the first broken invariant, empty when none; the
// readers' refusals of bad input are not faults.
//
// The same bytes go to each reader: the JPEG header scan and the image made straight
// from JPEG data, the JPEG picture (kept as it is and compressed anew), the PNG
// reader and the metafile size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <span>
#include <string>
#include <vector>

#include "platform/rtl/Exception.h"
#include "tarnel/PdfDocument.h"
#include "tarnel/PdfErrors.h"
#include "tarnel/PdfForm.h"
#include "tarnel/PdfImage.h"
#include "tarnel/PdfObjects.h"
#include "tarnel/PdfPictures.h"
#include "tarnel/PdfWrite.h"

namespace fuzz {

// Pictures are decoded and compressed again only up to this size, so that one input
// stays cheap to run.
inline constexpr int64_t kPdfPictureFuzzMaxPixels = int64_t{1} << 16;

inline std::string PdfPicturesForFuzzing(const uint8_t* Data, size_t Size) {
  const std::span<const uint8_t> bytes(Data, Size);
  try {
    tarnel::TPdfDocument doc;
    doc.SetCompressionMethod(tarnel::cmNone);

    tarnel::TJpegHeaderScan scan;
    const bool scanned = tarnel::ScanJpegHeader(bytes, scan);
    if (scanned && (scan.Width < 0 || scan.Width > 65535 || scan.Height < 0 || scan.Height > 65535))
      return "frame size outside 16 bits";
    const auto direct = tarnel::TPdfImage::CreateJpegDirect(&doc, bytes, true);
    if (scanned != (direct->Attributes()->ValueByName("Subtype") != nullptr)) return "direct image and scan disagree";
    if (scanned && direct->Writer().Position() != static_cast<int64_t>(Size)) return "direct image lost bytes";

    tarnel::TPdfJpegPicture picture;
    if (picture.LoadFromBytes(std::vector<uint8_t>(bytes.begin(), bytes.end()))) {
      const int64_t pixels = int64_t{picture.Width()} * picture.Height();
      if (picture.Width() <= 0 || picture.Height() <= 0 || pixels > tarnel::kMaxPdfBitmapPixels)
        return "JPEG picture size outside the limit";
      const tarnel::TPdfImage kept(&doc, picture, true);
      // Data that decodes whole is kept as it is; a cut picture is compressed anew.
      if (!picture.CompressedAnew() && kept.Writer().Position() != static_cast<int64_t>(Size))
        return "JPEG picture not kept as it is";
      if (pixels <= kPdfPictureFuzzMaxPixels) {
        doc.SetForceJPEGCompression(50);
        try {
          const tarnel::TPdfImage encoded(&doc, picture, true);
          if (encoded.PixelWidth() != picture.Width()) return "compressed picture changed its width";
        } catch (const tarnel::EPdfInvalidValue&) {
          // Data whose pixels cannot be decoded is refused.
        }
        doc.SetForceJPEGCompression(0);
      }
    }

    tarnel::TPdfBitmap bitmap;
    if (tarnel::LoadPngBitmap(bytes, bitmap)) {
      if (bitmap.Width() <= 0 || bitmap.Height() <= 0 || bitmap.PixelFormat() != tarnel::pf24bit)
        return "PNG bitmap without pixels";
      if (int64_t{bitmap.Width()} * bitmap.Height() <= kPdfPictureFuzzMaxPixels) {
        const tarnel::TPdfImage image(&doc, bitmap, true);
        if (image.Writer().Position() != int64_t{3} * bitmap.Width() * bitmap.Height())
          return "PNG image samples differ from its size";
      }
    }

    tarnel::TPdfBitmap alpha;
    if (tarnel::LoadPngBitmapWithAlpha(bytes, alpha)) {
      if (alpha.Width() != bitmap.Width() || alpha.Height() != bitmap.Height())
        return "PNG with alpha differs in size from the one without";
      if (alpha.HasAlpha() != (alpha.PixelFormat() == tarnel::pf32bit)) return "PNG alpha without 32 bits a pixel";
      if (int64_t{alpha.Width()} * alpha.Height() <= kPdfPictureFuzzMaxPixels) {
        const tarnel::TPdfImage image(&doc, alpha, true);
        if (image.Writer().Position() != int64_t{3} * alpha.Width() * alpha.Height())
          return "PNG image samples with alpha differ from its size";
      }
    }

    int32_t width = -1, height = -1;
    if (tarnel::MetaFileSize(bytes, width, height) && (width < 0 || height < 0)) return "negative metafile size";
  } catch (const std::exception& e) {
    return std::string("raised: ") + e.what();
  }
  return {};
}

}  // namespace fuzz
