// The pictures of a binary Office drawing's blip store ([MS-ODRAW] 2.2.20 OfficeArtBStoreContainer,
// 2.2.32 OfficeArtFBSE, 2.2.23 OfficeArtBlip): each store entry becomes a TOfficeArtPicture
// with bytes a renderer can use (metafiles inflated, device-independent bitmaps re-encoded)
// and the name of its kind. Every size the file gives is bounded by the bytes that hold it
// and by named limits; a picture that passes them stays empty and is reported.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <tuple>
#include <vector>

#include "platform/rtl/String.h"
#include "vyk/htutils/ByteConversions.h"

namespace platform {
class TStream;
}  // namespace platform

namespace vyk {

using platform::String;

struct TOfficeArtRecordHeader;
class TPictureVariants;

struct TOfficeArtPicture {
  THtBytes Data;
  // "EMF", "WMF", "PICT", "JPEG", "PNG", "GIF" or "TIFF"; empty for other blips.
  String Kind;
  // Metafiles: the header's size in EMU; device-independent bitmaps: pixels; else 0.
  int32_t Width = 0;
  int32_t Height = 0;
};

// The 36 bytes of a store entry's body.
struct TOfficeArtBse {
  static constexpr int64_t kSize = 36;
  static constexpr uint32_t kNoDelay = 0xFFFFFFFF;
  uint8_t WinBlipType = 0;
  uint8_t MacBlipType = 0;
  uint8_t Identifier[16] = {};
  uint16_t Tag = 0;
  uint32_t Size = 0;
  uint32_t RefCount = 0;
  uint32_t DelayOffset = kNoDelay;
  uint8_t NameLength = 0;
};

// A metafile inflates to no more than this, nor to more than kMaxBlipInflateRatio times
// its stored bytes.
constexpr uint32_t kMaxBlipInflatedSize = 256u << 20;
constexpr uint32_t kMaxBlipInflateRatio = 1024;

// Told why a picture was left empty; the reading goes on.
using TOfficeArtPictureRefused = std::function<void(const String& Message)>;

// Who answers the 0-based pictures of a drawing (the PowerPoint slide, the Word document).
// The URLs written for a store's raster pictures, by picture index, transparent colour
// (0: as stored) and whether pictures are written inline.
using TOfficeArtPictureUrls = std::map<std::tuple<int32_t, uint32_t, bool>, String>;
// The markup of a store's metafile and PICT pictures drawn into a box, by picture index,
// the way it was drawn, the box and whether pictures are drawn and written inline.
using TOfficeArtDrawnPictures = std::map<std::tuple<int32_t, uint8_t, int32_t, int32_t, int32_t, int32_t, bool, bool>, String>;

class IOfficeArtPictures {
 public:
  virtual ~IOfficeArtPictures() = default;
  // None for an index outside the store.
  virtual const TOfficeArtPicture* GetOfficeArtPicture(int32_t Index) = 0;
  // Where an owner whose pictures many shapes show (a master's on every slide) keeps
  // their URLs, so that each is encoded once; none by default.
  virtual TOfficeArtPictureUrls* PictureUrls() { return nullptr; }
  // Where such an owner keeps its metafile and PICT pictures drawn, so that each is read
  // once for the same box; none by default.
  virtual TOfficeArtDrawnPictures* DrawnPictures() { return nullptr; }
  // Where an owner that serves its pictures by name (its document's GetImage) keeps the
  // pictures it draws with effects; none by default: without it such a picture is
  // named as stored.
  virtual TPictureVariants* PictureVariants() { return nullptr; }
};

// Reads an entry's 36 bytes; false when fewer are there.
bool ReadOfficeArtBse(platform::TStream& Stream, TOfficeArtBse& Entry);
// The stream stands after the entry's 36 bytes (blip in the same stream) or at its delay
// offset (delay stream): skips the name when the blip follows the entry, then reads the
// blip's header and the blip.
void ReadBseBlip(const TOfficeArtBse& Entry, platform::TStream& Stream, TOfficeArtPicture& Picture,
                 const TOfficeArtPictureRefused& Refused = nullptr);
// One blip whose 8-byte header was just read.
void ReadBlip(const TOfficeArtBse& Entry, platform::TStream& Stream, TOfficeArtPicture& Picture,
              const TOfficeArtRecordHeader& Blip, const TOfficeArtPictureRefused& Refused = nullptr);

// The children of a blip store from the stream's position to End: every OfficeArtFBSE
// appends one picture to Pictures (empty when it cannot be read, or when its blip lies
// in a Delay stream that is missing), other children are skipped; the stream ends at End.
void ReadOfficeArtBlipStore(platform::TStream& Stream, int64_t End, platform::TStream* Delay,
                            std::vector<TOfficeArtPicture>& Pictures, const TOfficeArtPictureRefused& Refused = nullptr);

}  // namespace vyk
