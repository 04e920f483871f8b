// THtImagePDF: a picture as the bytes that go into a PDF file. JPEG data is kept as it
// is (DCTDecode); GIF data becomes JPEG through the registered image converter, its
// first frame only; everything else is kept for the file writer to convert.
#pragma once

#include <memory>

#include "platform/rtl/BinaryStream.h"
#include "vyk/htcanvas/Image.h"
#include "vyk/htutils/Digests.h"

namespace vyk {

class THtImagePDF : public THtImage {
  HT_IMAGE_CLASS(THtImagePDF)
 public:
  THtImagePDF() = default;
  ~THtImagePDF() override;

  // The bytes that go into the PDF; none when nothing was kept.
  platform::TStream* GetStream() override { return FData.get(); }
  void LoadFromBytes(const THtBytes& ABytes) override;

  // What the entry was made from: the encoded bytes' size and digest. A picture drawn
  // again (by the same or another image object with the same data) finds its entry.
  size_t SourceSize = 0;
  THtMD5Digest SourceDigest{};

 private:
  std::unique_ptr<platform::TMemoryStream> FData;
};

}  // namespace vyk
