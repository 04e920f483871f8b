#include "vyk/htoffice/SymbolFontUnicode.h"

#include <string>

#include "vyk/htcanvas/CMap.h"
#include "vyk/htfonts/GlyphNames.h"
#include "vyk/htoffice/OfficeCssText.h"
#include "vyk/htoffice/SymbolFonts.h"

namespace vyk {

namespace {

bool IsPrivateSymbol(char16_t Ch) { return Ch >= 0xF000 && Ch <= 0xF0FF; }

// Shapes every plain face draws.
bool IsBasicShape(char32_t U) {
  static constexpr char32_t kShapes[] = {0x25A0, 0x25A1, 0x25AA, 0x25AB, 0x25AC, 0x25B2, 0x25BA, 0x25BC,
                                         0x25C4, 0x25CA, 0x25CB, 0x25CF, 0x25D8, 0x25D9, 0x25E6};
  for (char32_t s : kShapes)
    if (s == U) return true;
  return false;
}

// The font a value names, lower case.
String FontKey(std::u16string_view FontName) {
  String name = FirstFontFamily(FontName);
  for (char16_t& c : name)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
  return name;
}

char32_t KeyedUnicode(const String& Key, char16_t Ch) {
  if (!IsPrivateSymbol(Ch) && (Ch < 0x20 || Ch > 0xFF)) return 0;
  const char16_t code = IsPrivateSymbol(Ch) ? static_cast<char16_t>(Ch - 0xF000) : Ch;
  if (code < 0x20) return 0;
  if (Key == u"symbol" || Key == u"symbolmt") {
    const char16_t to = SymbolToUnicode(Ch);
    return IsPrivateSymbol(to) || (to >= 0x7F && to <= 0x9F) ? 0 : to;
  }
  if (Key == u"wingdings") {
    EnsureGlyphTables();
    const uint32_t to = WingdingsMap ? WingdingsMap->Decode(code) : 0;
    return to <= 0x1F || (to >= 0xF000 && to <= 0xF0FF) ? 0 : to;
  }
  if (const TSymbolFontTable table = SymbolFontTable(Key)) return table[code - 0x20];
  return 0;
}

}  // namespace

char32_t SymbolFontUnicode(std::u16string_view FontName, char16_t Ch) { return KeyedUnicode(FontKey(FontName), Ch); }

std::u16string_view SymbolUnicodeFace(char32_t Ch) {
  return Ch >= 0x2196 && !IsBasicShape(Ch) ? u"'Segoe UI Symbol'" : u"Arial";
}

char32_t TextBulletCharacter(char32_t Ch) {
  switch (Ch) {
    case 0x26AB: return 0x25CF;  // medium black circle: black circle
    case 0x26AA: return 0x25CB;  // medium white circle: white circle
    case 0x2B1B: return 0x25A0;  // black large square: black square
    case 0x2B1C: return 0x25A1;  // white large square: white square
    case 0x25FE: return 0x25AA;  // black medium small square: black small square
    case 0x25FD: return 0x25AB;  // white medium small square: white small square
    default: return Ch;
  }
}

String SymbolTextUnicodeSpan(std::u16string_view FontName, std::u16string_view Text) {
  const String key = FontKey(FontName);
  if (!IsSymbolFontName(key)) return {};
  std::u16string_view face;
  String body;
  for (char16_t c : Text) {
    if (c <= 0x20) {
      body += c;
      continue;
    }
    // Deliberately a bullet for a code without a meaning: the text is a label, and a
    // blank one hides the list.
    char32_t u = KeyedUnicode(key, c);
    if (u == 0) u = 0x2022;
    if (face.empty() || face == u"Arial") face = SymbolUnicodeFace(u);
    body += u"&#" + platform::AsciiToString(std::to_string(u)) + u";";
  }
  if (face.empty()) return {};
  return u"<span style=\"font-family: " + String(face) + u"\">" + body + u"</span>";
}

}  // namespace vyk
