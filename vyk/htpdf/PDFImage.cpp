#include "vyk/htpdf/PDFImage.h"

#include "vyk/htcanvas/BitmapData.h"
#include "vyk/htcanvas/DocumentConverter.h"

namespace vyk {

HT_IMAGE_CLASS_IMPL(THtImagePDF, THtImage);

THtImagePDF::~THtImagePDF() = default;

void THtImagePDF::LoadFromBytes(const THtBytes& ABytes) {
  THtImage::LoadFromBytes(ABytes);
  FData.reset();
  Loaded = false;
  if (ImageFormat == ifGIF) {
    // GIF has no PDF filter: the first frame goes in as JPEG; transparency and
    // animation are lost.
    std::shared_ptr<IHtImageConverter> converter = THtDocumentConverter::ImageConverter();
    if (!converter) {
      Loaded = true;
      return;
    }
    std::unique_ptr<THtBitmapData> bitmap;
    THtBytes jpeg;
    if (!converter->DecodeGIF(ABytes, bitmap) || !bitmap || !converter->EncodeJPEG(*bitmap, jpeg)) return;
    if (Width == 0 || Height == 0) {
      Width = bitmap->Width();
      Height = bitmap->Height();
    }
    FData = std::make_unique<platform::TMemoryStream>(std::move(jpeg));
    Loaded = true;
    return;
  }
  FData = std::make_unique<platform::TMemoryStream>(ABytes);
  Loaded = true;
}

}  // namespace vyk
