// THtOfficeDocument::OlePresToHTML: the presentation picture an OLE compound object
// keeps for itself ([MS-OLEDS] 2.3.4, OLEPresentationStream), drawn as SVG or HTML.
#include <algorithm>

#include "platform/rtl/BinaryStream.h"
#include "vyk/htoffice/CDFContainer.h"
#include "vyk/htoffice/OfficeDocument.h"
#include "vyk/htoffice/metafile/EMFImage.h"
#include "vyk/htoffice/pict/PictImage.h"

namespace vyk {

namespace {

// Clipboard formats of the presentation data.
constexpr uint32_t kMetafilePicture = 3;
constexpr uint32_t kEnhancedMetafile = 14;
// "PICT" read as a big-endian number.
constexpr uint32_t kPictFormat = 0x50494354;

class TOlePresReader {
 public:
  explicit TOlePresReader(platform::TStream& S) : FStream(S) {}
  // Little-endian; what the stream lacks reads as zero.
  uint32_t U32() {
    uint8_t b[4] = {};
    FStream.Read(b, 4);
    return uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 24;
  }
  void Skip(int64_t N) { FStream.Seek(N, platform::SeekOrigin::Current); }
  THtBytes Bytes(uint32_t N) {
    // Never more than the stream holds.
    const int64_t left = std::max<int64_t>(0, FStream.Size() - FStream.Position());
    THtBytes data(static_cast<size_t>(std::min<int64_t>(left, N)));
    data.resize(FStream.Read(data.data(), data.size()));
    return data;
  }

 private:
  platform::TStream& FStream;
};

}  // namespace

String THtOfficeDocument::OlePresToHTML(const THtBytes& Bytes, int32_t AWidth, int32_t AHeight, const String& Source) {
  platform::TMemoryStream input(Bytes);
  TCDFContainer container(&input);
  const int32_t index = container.IndexOf(String(1, char16_t{2}) + u"OlePres000");
  if (index < 0) return {};
  const std::unique_ptr<platform::TMemoryStream> stream = container.GetStream(index);
  TOlePresReader r(*stream);
  const uint32_t marker = r.U32();
  const uint32_t format = marker >= 0xFFFFFFFEu ? r.U32() : marker;
  // [MS-OLEDS] 2.3.4: the target-device size counts its own 4 bytes (4 says there is no
  // device). Deliberately unlike the design, which skipped the whole size again and read
  // the picture 4 bytes off.
  const uint32_t targetDevice = r.U32();
  if (targetDevice > 4) r.Skip(int64_t{targetDevice} - 4);
  r.Skip(16);  // aspect, lindex, advf, reserved
  r.U32();     // the extent, not used
  r.U32();
  const THtBytes data = r.Bytes(r.U32());
  if (format == kMetafilePicture || format == kEnhancedMetafile)
    return THtEMFImage::EmfBytesToSvg(data, TRect{0, 0, AWidth, AHeight}, Source, !Images);
  if (format == kPictFormat)
    return TPictImage::PictToHTML(data, TRectF{0, 0, static_cast<float>(AWidth), static_cast<float>(AHeight)}, Source,
                                  !Images);
  return {};
}

}  // namespace vyk
