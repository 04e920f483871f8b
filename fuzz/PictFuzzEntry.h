// The fuzz entry of the PICT reader, shared by the libFuzzer target and the test that
// replays its corpus. Answers the first broken invariant, empty when none: whatever the
// bytes, the answer is the reader's opcode error or one well-formed svg element of a
// size in proportion to the input.
//
// Input: one byte of options (bit 0: text only; bit 1: drawn into a rectangle of
// 320 x 240; bit 2: a style; bit 3: with an image converter, so bitmaps and raw
// QuickTime images are encoded; else with one that encodes nothing, as a reader needs an
// image converter to load at all), then the picture as PictToHTML takes it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <span>
#include <string>

#include "fuzz/MetafileFuzzEntry.h"
#include "platform/rtl/Exception.h"
#include "vyk/htcanvas/BitmapData.h"
#include "vyk/htoffice/pict/PictImage.h"

namespace fuzz {

inline constexpr size_t kPictFuzzMaxLength = 64 * 1024;
// Output characters a byte of input may give at most (a same-shape opcode of two bytes
// writes a whole element), and a fixed allowance.
inline constexpr size_t kPictFuzzOutputPerByte = 128;
inline constexpr size_t kPictFuzzOutputBase = 4096;

// A converter whose "PNG" is a short digest of the pixels: the reader only embeds it,
// and a large bitmap must not make a large output here.
class TPictFuzzImageConverter : public TFuzzImageConverter {
 public:
  bool EncodePNG(const vyk::THtBitmapData& B, THtBytes& Res) override {
    uint32_t h = 2166136261u;
    for (uint8_t b : B.Data()) h = (h ^ b) * 16777619u;
    Res = {static_cast<uint8_t>(h), static_cast<uint8_t>(h >> 8), static_cast<uint8_t>(h >> 16),
           static_cast<uint8_t>(h >> 24)};
    return true;
  }
};

// Encodes nothing: bitmaps stay out of the picture.
class TPictFuzzNoEncoder : public TFuzzImageConverter {
 public:
  bool EncodePNG(const vyk::THtBitmapData&, THtBytes&) override { return false; }
};

inline std::string PictForFuzzing(const uint8_t* Data, size_t Size) {
  if (Size < 1) return {};
  const uint8_t options = Data[0];
  const std::span<const uint8_t> bytes(Data + 1, std::min(Size - 1, kPictFuzzMaxLength));
  const std::shared_ptr<vyk::IHtImageConverter> saved = vyk::THtDocumentConverter::ImageConverter();
  if (options & 8) vyk::THtDocumentConverter::RegisterImageConverter(std::make_shared<TPictFuzzImageConverter>());
  else vyk::THtDocumentConverter::RegisterImageConverter(std::make_shared<TPictFuzzNoEncoder>());
  std::string fault;
  try {
    const vyk::TRectF r = options & 2 ? vyk::TRectF{0, 0, 320, 240} : vyk::TRectF{};
    const platform::String style = options & 4 ? u"width:10pt;height:5pt" : u"";
    const platform::String svg = vyk::TPictImage::PictToHTML(bytes, r, style, (options & 1) != 0);
    if (svg.size() > kPictFuzzOutputBase + kPictFuzzOutputPerByte * bytes.size())
      fault = "output of " + std::to_string(svg.size()) + " characters for " + std::to_string(bytes.size()) + " bytes";
    else if (!svg.starts_with(u"<svg xmlns=\"http://www.w3.org/2000/svg\"") || !svg.ends_with(u"</svg>"))
      fault = "not one svg element";
    else if (std::string f = XmlFault(svg); !f.empty())
      fault = "not well-formed: " + f;
  } catch (const platform::Exception& e) {
    // The reader's one error: an opcode it does not know.
    if (!std::string_view(e.what()).starts_with("Opcode ")) fault = std::string("raised: ") + e.what();
  } catch (const std::exception& e) {
    fault = std::string("raised: ") + e.what();
  }
  if (saved) vyk::THtDocumentConverter::RegisterImageConverter(saved);
  else vyk::THtDocumentConverter::UnRegisterImageConverter();
  return fault;
}

}  // namespace fuzz
