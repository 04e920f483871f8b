// Installed Debian font files the PDF canvas's tests pin by path, and a font source
// that answers them by family name.
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/String.h"
#include "vyk/htcanvas/TextCase.h"
#include "vyk/htpdf/PDFFontCollection.h"

namespace vyk::tests {

inline const char* const kLatinFont = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
inline const char* const kLatinBoldFont = "/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf";
inline const char* const kSerifFont = "/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf";
inline const char* const kDejaVuFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline const char* const kCJKFont = "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf";
// CFF outlines, built into TrueType as the font loads; the collection's first face.
inline const char* const kCJKCFFFont = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
inline const char* const kDevanagariFont = "/usr/share/fonts/truetype/noto/NotoSansDevanagari-Regular.ttf";
inline const char* const kNaskhFont = "/usr/share/fonts/truetype/noto/NotoNaskhArabic-Regular.ttf";

// Read in one piece: the CJK collection is 20 MB.
inline std::vector<uint8_t> ReadFontFile(const std::string& Path) {
  std::ifstream in(Path, std::ios::binary | std::ios::ate);
  if (!in) return {};
  std::vector<uint8_t> bytes(static_cast<size_t>(in.tellg()));
  in.seekg(0);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return bytes;
}

// "Arial" (and any unknown family) is Liberation Sans; "Times New Roman" Liberation
// Serif; "DejaVu Sans", "Droid Sans Fallback", "Noto Sans CJK", "Noto Sans Devanagari"
// and "Noto Naskh Arabic" themselves. "Missing" has no file.
inline std::vector<uint8_t> PinnedFontFile(std::u16string_view Family, THtFontStyles Style) {
  const platform::String f = AnsiLowerCase(Family);
  if (f == u"missing") return {};
  if (f == u"times new roman") return ReadFontFile(kSerifFont);
  if (f == u"dejavu sans") return ReadFontFile(kDejaVuFont);
  if (f == u"droid sans fallback") return ReadFontFile(kCJKFont);
  if (f == u"noto sans cjk") return ReadFontFile(kCJKCFFFont);
  if (f == u"noto sans devanagari") return ReadFontFile(kDevanagariFont);
  if (f == u"noto naskh arabic") return ReadFontFile(kNaskhFont);
  return ReadFontFile(Style.Contains(hfsBold) ? kLatinBoldFont : kLatinFont);
}

}  // namespace vyk::tests
