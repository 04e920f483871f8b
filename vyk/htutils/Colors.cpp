/*
 * Turns colour text into 32-bit ARGB and back. ParseColorText is the centre: it tries keywords,
 * the hash form, named colours in HtColorDictionary and system names through HtThemeColorHook, and
 * last reads the text as bare hexadecimal. In the lookups 0 means not found, which works for named
 * colours because they get an alpha of 255. HtCreateColorTables must run before named colours are
 * recognised; system names need no dictionary. Both globals are read without locking, so set them
 * up before other threads parse.
 */
#include "vyk/htutils/Colors.h"

#include <algorithm>

#include "vyk/htutils/StringParser.h"
#include "vyk/htutils/Numbers.h"

namespace vyk {

// Owned here: HtCreateColorTables allocates it and HtFreeColorTables deletes it. While it is null,
// named colours are not found.
THtPointerDictionary* HtColorDictionary = nullptr;
// Can be replaced to supply other system colours, but HtCreateColorTables sets it back to the
// default, so install a replacement after that call.
TThemeColorProc HtThemeColorHook = HtDefaultThemeColor;

// HtSystemColorByName does a binary search here, so a new row must go in at its sorted place, in
// lower case, with the count in the header raised.
const TColorPair HtSystemColorNames[HtSystemColorNameCount] = {
    {u"activeborder", 10},
    {u"activecaption", 2},
    {u"appworkspace", 12},
    {u"background", 1},
    {u"btnface", 15},
    {u"btnhighlight", 20},
    {u"btnshadow", 16},
    {u"btntext", 18},
    {u"buttonface", 15},
    {u"buttontext", 18},
    {u"c3ddkshadow", 21},
    {u"c3dface", 15},
    {u"c3dhighlight", 20},
    {u"c3dhilight", 20},
    {u"c3dlight", 22},
    {u"c3dshadow", 16},
    {u"canvas", 5},
    {u"canvastext", 8},
    {u"captiontext", 9},
    {u"desktop", 1},
    {u"field", 5},
    {u"fieldtext", 8},
    {u"gradientactivecaption", 27},
    {u"gradientinactivecaption", 28},
    {u"graytext", 17},
    {u"highlight", 13},
    {u"highlight2", 130},
    {u"highlighttext", 14},
    {u"hotlight", 26},
    {u"inactiveborder", 11},
    {u"inactivecaption", 3},
    {u"inactivecaptiontext", 19},
    {u"infobk", 24},
    {u"infotext", 23},
    {u"menu", 4},
    {u"menubar", 30},
    {u"menuhighlight", 29},
    {u"menutext", 7},
    {u"scrollbar", 0},
    {u"window", 5},
    {u"windowframe", 6},
    {u"windowtext", 8},
};

namespace {

// Linux has no system colours: the usual desktop defaults, as the platform would
// hand them over (blue in the low byte), indexed like the system colour table.
constexpr uint32_t Platform(uint32_t rgb) { return HtSwapRB(rgb); }
// Kept blue-first, and HtDefaultThemeColor swaps the entry back: 0x0078D7 is stored as 0xD77800
// and comes out as 0xFF0078D7.
constexpr uint32_t kSystemPalette[31] = {
    Platform(0xC8C8C8),  // 0 scrollbar
    Platform(0x000000),  // 1 background
    Platform(0x99B4D1),  // 2 active caption
    Platform(0xBFCDDB),  // 3 inactive caption
    Platform(0xF0F0F0),  // 4 menu
    Platform(0xFFFFFF),  // 5 window
    Platform(0x646464),  // 6 window frame
    Platform(0x000000),  // 7 menu text
    Platform(0x000000),  // 8 window text
    Platform(0x000000),  // 9 caption text
    Platform(0xB4B4B4),  // 10 active border
    Platform(0xF4F7FC),  // 11 inactive border
    Platform(0xABABAB),  // 12 application workspace
    Platform(0x0078D7),  // 13 highlight
    Platform(0xFFFFFF),  // 14 highlight text
    Platform(0xF0F0F0),  // 15 button face
    Platform(0xA0A0A0),  // 16 button shadow
    Platform(0x6D6D6D),  // 17 gray text
    Platform(0x000000),  // 18 button text
    Platform(0x000000),  // 19 inactive caption text
    Platform(0xFFFFFF),  // 20 button highlight
    Platform(0x696969),  // 21 3-D dark shadow
    Platform(0xE3E3E3),  // 22 3-D light
    Platform(0x000000),  // 23 info text
    Platform(0xFFFFE1),  // 24 info background
    Platform(0x000000),  // 25 (unused)
    Platform(0x0066CC),  // 26 hot light
    Platform(0xB9D1EA),  // 27 gradient active caption
    Platform(0xD7E4F2),  // 28 gradient inactive caption
    Platform(0x3399FF),  // 29 menu highlight
    Platform(0xF0F0F0),  // 30 menu bar
};

std::u16string_view ColorName(const void* Row) { return static_cast<const TColorPair*>(Row)->Name; }

// ASCII lower case into a small buffer; false when the text is too long to be a name.
bool LowerName(std::u16string_view text, char16_t (&buffer)[64], std::u16string_view& out) {
  // On success out points into the caller's buffer, so it must not outlive it. A text of exactly
  // 64 units still fits, as no terminator is written.
  if (text.size() > 64) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    buffer[i] = c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c;
  }
  out = std::u16string_view(buffer, text.size());
  return true;
}

int HexValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

enum class HashForms { All, NoShortAlpha };

uint32_t ParseHashColor(std::u16string_view text, HashForms forms) {
  // Checks the digits first, because digit() below would cast HexValue's -1 to a huge number
  // without noticing.
  for (size_t i = 1; i < text.size(); ++i)
    if (HexValue(text[i]) < 0) return 1;
  auto digit = [&](size_t i) { return static_cast<uint32_t>(HexValue(text[i])); };
  auto pair = [&](size_t i) { return digit(i) * 16 + digit(i + 1); };
  const size_t len = text.size();
  // Times 17 doubles a hex digit: A is 10, and 170 is 0xAA.
  if (len == 4) return 0xFF000000u | (digit(1) * 17) << 16 | (digit(2) * 17) << 8 | digit(3) * 17;
  // The text puts alpha last, the result puts it in the top byte. With NoShortAlpha this length
  // falls through to the malformed result 1.
  if (len == 5 && forms == HashForms::All)
    return (digit(4) * 17) << 24 | (digit(1) * 17) << 16 | (digit(2) * 17) << 8 | digit(3) * 17;
  if (len == 7 || len == 8) return 0xFF000000u | pair(1) << 16 | pair(3) << 8 | pair(5);
  if (len >= 9) return pair(7) << 24 | pair(1) << 16 | pair(3) << 8 | pair(5);
  return 1;
}

uint32_t AlphaByte(TStringParser& parser) {
  const double alpha = HtRoundHalfEven(parser.ReadNum() * 255);
  return static_cast<uint32_t>(static_cast<int64_t>(alpha));
}

// The Ex form differs in three ways: it rejects #rgba, does not take rgba() and reports a system
// colour through FromSystemColor. The flag is set to true here but not cleared, so the caller
// clears it first.
template <bool Ex>
uint32_t ParseColorText(std::u16string_view Text, bool& FromSystemColor) {
  if (Text.empty()) return 0xFF000000u;
  if (Text == u"transparent") return HtColorTransparent;
  if (Text == u"none") return HtColorNone;
  if (Text[0] == u'#') return ParseHashColor(Text, Ex ? HashForms::NoShortAlpha : HashForms::All);
  if constexpr (!Ex) {
    if (Text.starts_with(u"rgba(")) return HtParseRGBA(Text);
  }
  uint32_t color = HtNamedColor(Text);
  if (color == 0) {
    color = HtSystemColorByName(Text);
    if (color != 0 && Ex) FromSystemColor = true;
  }
  if (color == 0) {
    if (Text == u"window") return 0xFFFFFFFFu;
    if (Text == u"windowtext") return 0xFF000000u;
    // Retried as bare hexadecimal: ff0000 becomes #ff0000 and gives 0xFFFF0000, while a word with
    // other letters fails the digit check and gives 1. The added # ends the recursion at the next
    // call.
    platform::String hashed = u"#";
    hashed.append(Text);
    return ParseColorText<Ex>(hashed, FromSystemColor);
  }
  return color;
}

}  // namespace

uint32_t HtDefaultThemeColor(int32_t Index) {
  // An index outside 0..30 gives opaque black.
  const uint32_t platform = Index >= 0 && Index < 31 ? kSystemPalette[Index] : 0;
  return HtSwapRB(platform) | 0xFF000000u;
}

uint32_t HtNamedColor(std::u16string_view Text) {
  if (!HtColorDictionary) return 0;
  char16_t buffer[64];
  std::u16string_view name;
  if (!LowerName(Text, buffer, name)) return 0;
  void* row;
  if (!HtColorDictionary->TryGetValue(name, row)) return 0;
  return static_cast<const TColorPair*>(row)->Value | 0xFF000000u;
}

uint32_t HtSystemColorByName(std::u16string_view Text) {
  char16_t buffer[64];
  std::u16string_view name;
  if (!LowerName(Text, buffer, name)) return 0;
  const auto* end = HtSystemColorNames + HtSystemColorNameCount;
  const auto* row = std::lower_bound(HtSystemColorNames, end, name,
                                     [](const TColorPair& pair, std::u16string_view key) { return pair.Name < key; });
  // lower_bound stops at the first name not below the key, which may be a different name.
  if (row == end || row->Name != name) return 0;
  return HtThemeColorHook(static_cast<int32_t>(row->Value));
}

uint32_t HtParseColor(std::u16string_view Text) {
  bool fromSystem = false;
  return ParseColorText<false>(Text, fromSystem);
}

uint32_t HtParseColorEx(std::u16string_view Text, bool& FromSystemColor) {
  FromSystemColor = false;
  return ParseColorText<true>(Text, FromSystemColor);
}

uint32_t HtParseRGBA(std::u16string_view Text) {
  TStringParser parser{platform::String(Text)};
  parser.Skipto(u'(');
  parser.Next();
  // A digit means three numbers and an alpha; otherwise the first argument is itself a colour,
  // such as a name, and only its low 24 bits are kept under the new alpha.
  if (parser.Current() >= u'0' && parser.Current() <= u'9') {
    const auto red = static_cast<uint32_t>(parser.ReadInt());
    parser.Skipto(u',');
    parser.Next();
    const auto green = static_cast<uint32_t>(parser.ReadInt());
    parser.Skipto(u',');
    parser.Next();
    const auto blue = static_cast<uint32_t>(parser.ReadInt());
    parser.Skipto(u',');
    parser.Next();
    const uint32_t alpha = AlphaByte(parser);
    return red << 16 | green << 8 | blue | alpha << 24;
  }
  platform::String first;
  parser.ReadtoChar(u',', first, true);
  const uint32_t color = HtParseColor(first);
  const uint32_t alpha = AlphaByte(parser);
  return (color & 0xFFFFFFu) | alpha << 24;
}

platform::String HtColorToHex6(uint32_t Color) {
  static constexpr char16_t kHex[] = u"0123456789abcdef";
  platform::String out(6, u'0');
  for (int i = 0; i < 6; ++i) out[i] = kHex[(Color >> (20 - 4 * i)) & 15];
  return out;
}

platform::String HtColorToHTML(uint32_t Color) {
  platform::String out = u"#" + HtColorToHex6(Color);
  // Alpha goes last, as HtParseColor expects it: 0x80FF0000 becomes #ff000080 and reads back
  // unchanged.
  if ((Color >> 24) != 0xFF) {
    static constexpr char16_t kHex[] = u"0123456789abcdef";
    out.push_back(kHex[(Color >> 28) & 15]);
    out.push_back(kHex[(Color >> 24) & 15]);
  }
  return out;
}

void HtCreateColorTables() {
  // Makes a repeated call replace the old dictionary, not leak it.
  HtFreeColorTables();
  HtColorDictionary = new THtPointerDictionary(HtColorNameCount, ColorName, HtRSHash);
  for (const auto& row : HtColorNames) HtColorDictionary->Add(const_cast<TColorPair*>(&row));
  HtThemeColorHook = HtDefaultThemeColor;
}

void HtFreeColorTables() {
  delete HtColorDictionary;
  // Lets HtNamedColor see that the table is gone and makes a second call harmless.
  HtColorDictionary = nullptr;
}

}  // namespace vyk
