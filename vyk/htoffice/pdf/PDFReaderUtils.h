// Small operations several parts of the PDF reader share: the colour-space factory,
// the widths of the standard fonts, the code map taken from an installed font, whether
// a ToUnicode map may stand in for an encoding, the base letter of an Arabic
// presentation form, colour packing, the key length of a crypt filter and the decoding
// of hexadecimal text.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/rtl/String.h"

namespace vyk {

class THtBaseFont;
class THtCMap;
class TPDFColorSpace;
class TPDFDictionary;
class TPDFDocument;
class TPDFObject;

// Colour spaces built inside one another (an Indexed base naming, through a
// reference, the array it sits in) stop at this depth: deeper ones read as DeviceRGB.
inline constexpr int32_t kPdfMaxColorSpaceDepth = 8;

// A colour space from a name or an array, every family given Document; never null.
// Without CSObject, DefaultKind chooses: 1 DeviceRGB, 2 DeviceGray, 3 DeviceCMYK, 4
// Pattern. What no family claims (Lab, an unknown or abbreviated name, a device name
// inside an array) reads as DeviceRGB. A family's own refusal (a Matrix or /N that is
// no number, a calculator error) propagates.
std::unique_ptr<TPDFColorSpace> CreateColorSpace(TPDFDocument* Document, TPDFObject* CSObject, int32_t DefaultKind);

// The standard fonts' widths cover the codes 30 to 255.
inline constexpr int32_t kPdfStandardWidthCount = 226;
// The four Helvetica styles, then the four Times styles; in each, codes 30 and 31
// hold the family's ascent and descent.
extern const int16_t kPdfStandardWidths[8][kPdfStandardWidthCount];
// For a font without Widths whose BaseFont is a Helvetica, Times or Courier face: sets
// FirstChar 30, LastChar 255 and fills Widths (thousandths of an em, code 30 first);
// any other name changes nothing and answers false.
bool LoadStandardWidths(std::string_view BaseFont, THtBaseFont& Font, std::vector<int32_t>& Widths);

// Adds to Map (made when null) glyph id -> character records from the format 4 cmap
// subtable (platform 3 preferred) of the font installed for FamilyName, then sorts it.
// Nothing happens without such a font or subtable.
void InstalledFontCodeMap(const platform::String& FamilyName, std::unique_ptr<THtCMap>& Map);

// Whether ToUnicode may replace Encoding up to LastChar (0 counts as 65535): every
// encoded code has a ToUnicode record, and no two codes share a character (other than
// space, tilde and bullet) while the encoding tells them apart.
bool ToUnicodeCovers(const THtCMap& ToUnicode, const THtCMap& Encoding, int32_t LastChar);

// The letter an isolated, final, initial or medial Arabic presentation form stands
// for; -1 for any other code point, ligatures included.
int32_t ArabicFormToBase(int32_t CodePoint);

// The letters of a Latin ligature (U+FB00 to U+FB06), as text extraction gives them;
// empty for any other code point.
inline std::u16string_view LatinLigatureLetters(uint32_t CodePoint) {
  static constexpr std::u16string_view kLetters[] = {u"ff", u"fi", u"fl", u"ffi", u"ffl", u"\u017Ft", u"st"};
  return CodePoint >= 0xFB00 && CodePoint <= 0xFB06 ? kLetters[CodePoint - 0xFB00] : std::u16string_view();
}

// Components above 255 count as 255; the first lands in the lowest byte.
uint32_t PackRGB(uint32_t R, uint32_t G, uint32_t B);
uint32_t PackRGBA(uint8_t R, uint8_t G, uint8_t B, uint8_t A);

// The key length in bits of the stream crypt filter of an Encrypt dictionary (for V 4
// without Length): 128 unless StmF names a filter whose Length is 40 to 128 bits in
// whole bytes (1 to 39 counts as bytes).
int32_t CryptFilterKeyBits(TPDFDictionary* EncryptDict);

// Hexadecimal digits up to ">" or the end, in pairs, other characters skipped; a last
// lone digit is the high half of a byte.
std::vector<uint8_t> HexTextToBytes(std::string_view Text);

}  // namespace vyk
