// The pieces of a presentation picture (a:blip, ECMA-376 Part 1, 20.1.8.14) that the
// slide's picture writer decides from the XML and the numbers alone: the source
// rectangle crop, the box a cropped picture is drawn in, the picture's source text, the
// colour made transparent and one channel of a duotone recolouring.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/rtl/String.h"
#include "vyk/htutils/ByteConversions.h"

namespace vyk {

using platform::String;

class TFastString;
class THtXMLNode;
class TPPTXDocument;

// Percentages of the picture cut away on each side (a:srcRect l, t, r, b / 1000).
struct TPictureCrop {
  float Left = 0, Top = 0, Right = 0, Bottom = 0;
};

// A box bigger than this many pixels is no crop.
inline constexpr double kMaxCropBox = 1000000;

// True only for an a:srcRect child of Node with attributes; a value that is not a whole
// number counts 0.
bool ReadSrcRect(const THtXMLNode* Node, TPictureCrop& Crop);
// The place and size of the whole picture whose visible part fills Width by Height;
// false (all 0) when nothing would be visible or the box would be absurdly large.
bool SrcRectCropBox(const TPictureCrop& Crop, double Width, double Height, double& Left, double& Top,
                    double& FullWidth, double& FullHeight);

// What one picture writes as its source.
struct TPictureSource {
  const THtXMLNode* Blip = nullptr;
  TPPTXDocument* Document = nullptr;
  THtBytes Bytes;
  String Kind;
  // The name after the target's last "/" or "\".
  String FileName;
  // The relationship target; empty once Bytes no longer hold what the package stores.
  String Target;
  // A picture drawn with an effect: the name of its variant in the document's
  // PictureVariants, which the src then names instead of the file.
  String Variant;
};
// The name a linked picture (no variant) is written with: its file name, or, for a
// picture outside the media folder, a variant that serves it as stored.
String LinkedPictureName(const TPictureSource& Source);
// The opacity into the open style, then the src attribute: a data URI when pictures
// are embedded, else the document's image prefix and the file name (or the variant's
// name).
void AppendPictureSource(TFastString& Out, const TPictureSource& Source);

// A picture cropped by Crop: a clipping div of Width by Height (DivStyle ends its
// style) and the img inside it placed so that the kept part fills it; Source writes
// the img's opacity and source into its open style attribute.
void AppendCroppedPicture(TFastString& Out, const TPictureCrop& Crop, int32_t Width, int32_t Height,
                          const String& DivStyle, const std::function<void(TFastString&)>& Source);

// A colour as HtParseColor gives it (0xAARRGGBB) in the form the image converter's
// MakeTransparent takes: red and blue exchanged (0x00BBGGRR). The alpha byte stays, as
// opaque black would otherwise be 0, which the converter takes for no colour.
uint32_t ConverterTransparentColor(uint32_t Argb);

// One byte of a duotone pixel: the channel at Shift (0 blue, 8 green, 16 red) of First
// and Second mixed by Grey.
uint8_t DuotoneChannel(uint32_t First, uint32_t Second, uint8_t Grey, int32_t Shift);

}  // namespace vyk
