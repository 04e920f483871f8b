// Shared pieces of the GIF codec: its exception, colours and palettes, the
// descriptor records, the size limits and the exact reads every part uses.
// GIF89a: https://www.w3.org/Graphics/GIF/spec-gif89a.txt
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/rtl/Exception.h"

namespace platform {
class TStream;
}

namespace vyk {

class THtGifImage;
class THtGIFFrame;
class TGifBitmap;
class TGIFColorTable;
class TGIFExtension;
class TGIFExtensionList;
class TGIFGraphicControlExtension;

class EHtGIFException : public platform::Exception {
 public:
  using platform::Exception::Exception;
};

[[noreturn]] void GIFError(const char* Message);

struct TGIFColor {
  uint8_t Red = 0;
  uint8_t Green = 0;
  uint8_t Blue = 0;
  bool operator==(const TGIFColor&) const = default;
};
using TGIFPalette = std::vector<TGIFColor>;

enum THtGIFVersion { gvUnknown, gv87a, gv89a };

// Colours cross the codec's interface as 0x00BBGGRR.
inline uint32_t GIFColorToColor(TGIFColor C) {
  return static_cast<uint32_t>(C.Red) | (static_cast<uint32_t>(C.Green) << 8) | (static_cast<uint32_t>(C.Blue) << 16);
}
inline TGIFColor ColorToGIFColor(uint32_t C) {
  return {static_cast<uint8_t>(C), static_cast<uint8_t>(C >> 8), static_cast<uint8_t>(C >> 16)};
}

struct TGIFScreenDescriptor {
  uint16_t ScreenWidth = 0;
  uint16_t ScreenHeight = 0;
  uint8_t PackedFields = 0;
  uint8_t BackgroundColorIndex = 0;
  uint8_t AspectRatio = 0;
};

struct TGIFImageDescriptor {
  uint8_t Separator = 0;
  uint16_t Left = 0;
  uint16_t Top = 0;
  uint16_t Width = 0;
  uint16_t Height = 0;
  uint8_t PackedFields = 0;
};

// Block introducers.
constexpr uint8_t bsExtensionIntroducer = 0x21;
constexpr uint8_t bsImageSeparator = 0x2C;
constexpr uint8_t bsTrailer = 0x3B;

// The most pixels one frame buffer or one composed picture may hold. The format
// allows 65535 x 65535; pictures past 8192 x 8192 are refused with "Invalid image
// size" rather than allocated from a few hostile header bytes.
constexpr int64_t kGIFMaxPixels = int64_t{1} << 26;
// The most frame pixels one image may load: many frames of a few bytes each could
// otherwise ask for any amount of memory.
constexpr int64_t kGIFMaxImagePixels = int64_t{1} << 30;
// Raises "Invalid image size" when Width x Height is negative or above the limit.
void CheckGIFPixelCount(int64_t Width, int64_t Height);

// An exact read: "Premature end of data" when the stream holds fewer bytes.
void ReadCheck(platform::TStream& Stream, void* Buffer, size_t Count);
// One byte; false at the stream's end (callers that need the byte count it as 0).
bool ReadGIFByte(platform::TStream& Stream, uint8_t& Value);
// Gives the last byte read back to the stream.
void UnreadGIFByte(platform::TStream& Stream);
void WriteGIFByte(platform::TStream& Stream, uint8_t Value);
void WriteGIFWord(platform::TStream& Stream, uint16_t Value);
inline uint16_t GIFWord(const uint8_t* P) { return static_cast<uint16_t>(P[0] | (P[1] << 8)); }

}  // namespace vyk
