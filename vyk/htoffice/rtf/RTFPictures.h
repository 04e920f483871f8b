// Pictures of RTF documents: the \pict group (hexadecimal or \bin data, goal sizes,
// scaling, blip kind) and the shape instance around a \shppict, written into their
// paragraph as inline SVG for metafiles or as img elements.
#pragma once

#include <cstdint>
#include <unordered_map>

#include "platform/rtl/String.h"
#include "vyk/htutils/ByteConversions.h"

namespace vyk {

// Goal sizes, picture sizes and shape bounds are kept within this many twips (or
// pixels) either way, so that scaling a huge goal gives no absurd size.
inline constexpr int64_t kRTFMaxPictureExtent = 327680;

// Shape properties kept per shape; later names are read and dropped.
inline constexpr size_t kRTFMaxShapeProps = 1024;

// The properties of a shape by name; names beginning "x-" are the reader's own.
using TRTFShapeProps = std::unordered_map<platform::String, platform::String>;

struct TRTFPicture {
  THtBytes Bytes;
  // ".emf", ".png", ".jpg", ".bmp" or ".wmf"; empty until a blip word names it.
  platform::String Extension;
  // \dibitmap or \wbitmap: bare bits without a file header.
  bool BareBits = false;
  int32_t PicW = 0;
  int32_t PicH = 0;
  // Twips.
  int32_t PicWGoal = 0;
  int32_t PicHGoal = 0;
  // Percent.
  int32_t ScaleX = 0;
  int32_t ScaleY = 0;
  // Twips; -1 when the shape instance gives none.
  int32_t ShapeLeft = -1;
  int32_t ShapeTop = -1;
  int32_t ShapeRight = -1;
  int32_t ShapeBottom = -1;
  bool BehindText = false;
};

// The bytes of hexadecimal Text appended to Bytes: Text's length / 2 new bytes,
// decoded pair by pair up to the first character that is no hexadecimal digit.
void AppendPictHex(THtBytes& Bytes, std::u16string_view Text);

}  // namespace vyk
