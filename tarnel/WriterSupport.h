// Routines the PDF writer's document, fonts, canvas and metafile replay share: 2-D
// transforms, the default printer's resolution, a locale's ANSI code page, the
// installed font families, TrueType tables in host order and the face index of East
// Asian font collections. The arc builder is in EllipticArc.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "vyk/htutils/Geometry.h"

namespace platform::text {
class TTextDevice;
}

namespace tarnel {

// A 2-D affine transform: x' = x eM11 + y eM21 + eDx, y' = x eM12 + y eM22 + eDy.
struct TXForm {
  float eM11 = 1, eM12 = 0, eM21 = 0, eM22 = 1, eDx = 0, eDy = 0;
};

// First, then Second; computed in double precision.
void CombineTransform(TXForm& Out, const TXForm& First, const TXForm& Second);
void IdentityTransform(TXForm& Out);
// The scale and offset of Transform, or 1, 1, 0, 0 without one.
void TransformScaleOffset(const TXForm* Transform, float& ScaleX, float& ScaleY, float& OffsetX, float& OffsetY);

// Pixels per inch of the default printer, 300 x 300 when there is none.
vyk::TPoint DefaultPrinterResolution();

// The system runs under a fixed English (United States) locale, whatever the machine's.
inline constexpr uint32_t kUserDefaultLocale = 0x0409;
// The default ANSI code page of a Windows locale identifier; locales without one (those
// written only in Unicode) and unknown ones answer the system's, 1252.
uint32_t LocaleAnsiCodePage(uint32_t Locale);

// Font types of the family enumeration.
inline constexpr int32_t kDeviceFontType = 2;
inline constexpr int32_t kTrueTypeFontType = 4;
// Takes device and TrueType families whose name does not begin with "@" (the vertical
// forms), in UTF-8, each once when the enumeration repeats it. Answers 1: go on.
int32_t FontFamilyEnumCallback(std::u16string_view FaceName, int32_t FontType, std::vector<std::string>& List);
// Every installed family (stand-ins under the names they stand for) through the callback.
void EnumInstalledFontFamilies(std::vector<std::string>& List);

// The table Tag of the device's selected font as big-endian 16-bit words turned to host
// order, with a word to spare; empty when the font has no such table.
std::vector<uint16_t> ReadFontTableWords(const platform::text::TTextDevice& DC, std::string_view Tag);
// Swaps the two bytes of each word.
void SwapWordsInPlace(uint16_t* Words, size_t Count);

// The face of a family inside the collection file it shares with its siblings (MS
// Gothic and MS PGothic, Batang and BatangChe ...); false for other families and when
// the index is not below FaceCount.
bool CollectionFaceIndex(std::string_view FamilyName, uint16_t& Index, int32_t FaceCount);

}  // namespace tarnel
