// The fuzz entry of the metafile converter, shared by the libFuzzer target and the test
// that replays its corpus. Header-only so both can compile it without a library of its
// own. Answers the first broken invariant, empty when none: whatever the bytes, the
// answer is empty or one well-formed svg element of a size in proportion to the input.
//
// Input: one byte of options (bit 0: text only; bit 1: drawn into a rectangle of
// 320 x 240; bit 2: a style with a width; bit 3: with an image converter, which takes
// the bitmap records down the road of decoded pixels instead of GIF files), then the
// metafile (EMF or WMF). The svg is also read back as a picture the canvases play.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/XmlFault.h"
#include "platform/rtl/String.h"
#include "vyk/htcanvas/BitmapData.h"
#include "vyk/htcanvas/DocumentConverter.h"
#include "vyk/htoffice/metafile/EMFImage.h"
#include "vyk/htoffice/metafile/MetafilePicture.h"

namespace fuzz {

// Longer inputs are cut: one input must stay cheap to run.
inline constexpr size_t kMetafileFuzzMaxLength = 64 * 1024;
// Output characters a byte of input may give at most (a WMF character placed on its
// own with a long escaped face name is the dearest), and a fixed allowance.
inline constexpr size_t kMetafileFuzzOutputPerByte = 128;
inline constexpr size_t kMetafileFuzzOutputBase = 4096;

// An image converter whose PNG files are the pixel buffer's bytes as they are: cheap,
// and enough for the converter, which only embeds them. Every other service declines.
class TFuzzImageConverter : public vyk::IHtImageConverter {
 public:
  using String = platform::String;
  using THtBytes = vyk::THtBytes;
  String EMFtoSVG(vyk::TObject*, const THtBytes&, int32_t, int32_t, const String&, bool) override { return {}; }
  void MakeTransparent(vyk::TObject*, THtBytes&, String&, uint32_t) override {}
  bool DecodeJPEG(const THtBytes&, std::unique_ptr<vyk::THtBitmapData>&) override { return false; }
  bool DecodeJPEG2000(THtBytes&) override { return false; }
  bool DecodePNG(const THtBytes&, std::unique_ptr<vyk::THtBitmapData>&) override { return false; }
  bool DecodeGIF(const THtBytes&, std::unique_ptr<vyk::THtBitmapData>&) override { return false; }
  bool EncodePNG(const vyk::THtBitmapData& B, THtBytes& Res) override {
    Res = B.Data();
    return !Res.empty();
  }
  bool EncodeJPEG(const vyk::THtBitmapData&, THtBytes&) override { return false; }
  bool HTMLtoPNG(vyk::TObject*, const String&, int32_t, int32_t, int32_t, int32_t,
                 const std::function<THtBytes(const String&)>&, THtBytes&, bool) override {
    return false;
  }
  String WMZtoSVG(vyk::TObject*, THtBytes&, int32_t, int32_t, const String&) override { return {}; }
  THtBytes SVGtoEMF(vyk::TObject*, const String&, int32_t&, int32_t&) override { return {}; }
  String HTMLtoSVG(const String&, const String&, int32_t, int32_t, bool) override { return {}; }
  bool DecodeTiff(platform::TStream&, std::vector<THtBytes>&) override { return false; }
  THtBytes FileIcon(const String&, int32_t) override { return {}; }
};

// Registers the converter for one input when asked to, and puts back the one that was
// registered before (the corpus replay runs beside tests that need the start-up's).
class TFuzzConverterScope {
 public:
  explicit TFuzzConverterScope(bool Register) : FRegistered(Register) {
    if (!Register) return;
    FSaved = vyk::THtDocumentConverter::ImageConverter();
    vyk::THtDocumentConverter::RegisterImageConverter(std::make_shared<TFuzzImageConverter>());
  }
  ~TFuzzConverterScope() {
    if (!FRegistered) return;
    if (FSaved)
      vyk::THtDocumentConverter::RegisterImageConverter(FSaved);
    else
      vyk::THtDocumentConverter::UnRegisterImageConverter();
  }
  TFuzzConverterScope(const TFuzzConverterScope&) = delete;
  TFuzzConverterScope& operator=(const TFuzzConverterScope&) = delete;

 private:
  bool FRegistered;
  std::shared_ptr<vyk::IHtImageConverter> FSaved;
};

inline std::string MetafileForFuzzing(const uint8_t* Data, size_t Size) {
  if (Size < 1) return {};
  const uint8_t options = Data[0];
  const std::span<const uint8_t> bytes(Data + 1, std::min(Size - 1, kMetafileFuzzMaxLength));
  try {
    const TFuzzConverterScope converter((options & 8) != 0);
    const vyk::TRect r = options & 2 ? vyk::TRect{0, 0, 320, 240} : vyk::TRect{};
    const std::u16string_view style = options & 4 ? u"width:10pt;height:5pt" : u"";
    const platform::String svg = vyk::THtEMFImage::EmfBytesToSvg(bytes, r, style, (options & 1) != 0);
    if (svg.empty()) return {};
    if (svg.size() > kMetafileFuzzOutputBase + kMetafileFuzzOutputPerByte * bytes.size())
      return "output of " + std::to_string(svg.size()) + " characters for " + std::to_string(bytes.size()) +
             " bytes";
    if (!svg.starts_with(u"<svg xmlns=\"http://www.w3.org/2000/svg\"") || !svg.ends_with(u"</svg>"))
      return "not one svg element";
    if (std::string fault = XmlFault(svg); !fault.empty()) return "not well-formed: " + fault;
    // Read back as the canvases read metafile pictures: a picture that does not read is
    // none, never a raise.
    (void)vyk::THtMetafilePicture::FromSvg(svg);
  } catch (const std::exception& e) {
    return std::string("raised: ") + e.what();
  }
  return {};
}

}  // namespace fuzz
