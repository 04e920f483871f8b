// The tests and measures the HTML import applies to a picture before it builds it into
// the document (TDOCXDrawingNode::AddPicture): whether its bytes can be imported, the
// extension a metafile gets, the size a picture takes, and the size of an SVG drawing.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/rtl/String.h"

namespace vyk {

using platform::String;

class THtImage;
class THtNode;

// Above this many pixels an SVG length is not used.
inline constexpr double kMaxSvgLengthPx = 1000000;

// "wmf" for the bytes of a placeable or plain Windows metafile, else "emf" (also for
// none).
String MetafileExtension(THtImage* Image);
// The picture can be imported: none, a detected format, or bytes that are a picture, a
// WebP or a metafile. ZV_NO_DOCXIMAGEMAGIC or ZV_NO_NETIMGMARKUP set to "1" (read at
// every call) imports every picture.
bool ImportableImage(THtImage* Image);
// The size a picture takes, in whole pixels of at least 1: the incoming size, else the
// style's, else the natural size kept in proportion, capped by the maximum and the
// available sizes in that order (KeepHeight keeps the height when only the height was
// given and a width cap applies). OneByOne answers 1 by 1.
void PictureExtent(int32_t& Width, int32_t& Height, double StyleWidth, double StyleHeight, double NaturalWidth,
                   double NaturalHeight, double MaxWidth, double MaxHeight, double AvailableWidth,
                   double AvailableHeight, bool OneByOne, bool KeepHeight);
// A plain or "px" length of an SVG root; -1 for any other text and past the maximum.
double SvgLengthPx(std::u16string_view Text);
// The size of an SVG root from its width, height and viewBox; 300 by 150 without them.
void SvgIntrinsicSize(const THtNode* Svg, int32_t& Width, int32_t& Height);

}  // namespace vyk
