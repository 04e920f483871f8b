#include "vyk/htpdf/PDFFontProgram.h"

#include <algorithm>
#include <cmath>

#include "platform/rtl/BinaryStream.h"
#include "vyk/htfonts/OTFFont.h"
#include "vyk/htfonts/OTFFontHeaderTable.h"
#include "vyk/htfonts/OTFNameTable.h"
#include "vyk/htfonts/OTFOS2Table.h"
#include "vyk/htfonts/OTFPostScriptTable.h"
#include "vyk/htpdf/PDFFontCollection.h"

namespace vyk {

namespace {

std::string Hex4(uint32_t V) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string s(4, '0');
  for (int i = 3; i >= 0; --i, V >>= 4) s[static_cast<size_t>(i)] = kHex[V & 15];
  return s;
}

// A subset tag of six capital letters from the glyphs kept and the face number
// (ISO 32000-1, 9.6.4).
std::string SubsetTag(const std::map<uint16_t, String>& Glyphs, int32_t Face) {
  uint32_t h = 2166136261u ^ static_cast<uint32_t>(Face);
  for (const auto& [g, text] : Glyphs) h = (h ^ g) * 16777619u;
  std::string tag(6, 'A');
  for (char& c : tag) {
    c = static_cast<char>('A' + h % 26);
    h /= 26;
  }
  return tag;
}

// The characters a PDF name may hold unescaped (ISO 32000-1, 7.3.5), the others left
// out.
std::string PdfNameText(std::u16string_view Name) {
  std::string s;
  for (char16_t c : Name)
    if (c > 32 && c < 127 && c != '/' && c != '(' && c != ')' && c != '[' && c != ']' && c != '<' && c != '>' &&
        c != '{' && c != '}' && c != '%' && c != '#')
      s += static_cast<char>(c);
  return s;
}

// The embedded font's own name: its PostScript name, else its full name, else the name
// it was built with (a Type 1 or CFF program's).
std::string PostScriptName(const TOTFFont& Font) {
  std::string name;
  if (Font.name) {
    name = PdfNameText(Font.name->NameText(6));
    if (name.empty()) name = PdfNameText(Font.name->NameText(4));
  }
  if (name.empty()) name = PdfNameText(Font.FontName);
  return name.empty() ? "Font" : name;
}

}  // namespace

std::string PdfToUnicodeCMap(const std::map<uint16_t, String>& GlyphTexts) {
  std::string s =
      "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
      "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
      "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
  auto it = GlyphTexts.begin();
  while (it != GlyphTexts.end()) {
    std::string block;
    int n = 0;
    // At most 100 entries in a block.
    for (; it != GlyphTexts.end() && n < 100; ++it) {
      if (it->second.empty()) continue;
      block += "<" + Hex4(it->first) + "> <";
      for (char16_t c : it->second) block += Hex4(c);
      block += ">\n";
      ++n;
    }
    if (n) s += std::to_string(n) + " beginbfchar\n" + block + "endbfchar\n";
  }
  s += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
  return s;
}

TPDFFontProgram PdfFontProgram(TPDFFontData& Data, int32_t Face) {
  TPDFFontProgram p;
  TOTFFont& font = *Data.OTFFont;
  std::vector<uint16_t> drawn{0};
  for (const auto& [g, text] : Data.Glyphs)
    if (g != 0) drawn.push_back(g);
  // Outlines still in a CFF program are built for the glyphs drawn alone (their widths
  // come from the same charstrings): a CJK face holds tens of thousands.
  font.EnsureOutlinesFor(drawn);
  p.Name = SubsetTag(Data.Glyphs, Face) + "+" + PostScriptName(font);
  p.ToUnicode = PdfToUnicodeCMap(Data.Glyphs);

  const float unit = 1000.0f / static_cast<float>(font.UnitsPerEm());
  // Hundredths: a glyph's width is then off by less than 1/200,000 em.
  for (uint16_t g : drawn) p.Widths.emplace_back(g, std::round(font.GetAdvance(g) * unit * 100) / 100);
  p.Ascent = font.Ascent(1000);
  p.Descent = -font.Descent(1000);
  p.CapHeight = font.OS2 && font.OS2->version >= 2 && font.OS2->sCapHeight > 0 ? font.OS2->sCapHeight * unit : p.Ascent;
  if (font.post) {
    p.ItalicAngle = static_cast<float>(font.post->italicAngle) / 65536.0f;
    if (font.post->isFixedPitch) p.Flags |= 1;
  }
  if (p.ItalicAngle != 0) p.Flags |= 64;

  const std::vector<uint16_t> kept = font.SubsetForPdf(drawn);
  platform::TMemoryStream program;
  font.SaveToStream(program);
  p.Program = program.Bytes();
  if (!kept.empty()) {
    const uint16_t last = drawn.back() > kept.back() ? drawn.back() : kept.back();
    p.CIDToGIDMap.assign(2 * (size_t{last} + 1), 0);
    for (size_t n = 0; n < kept.size(); ++n) {
      p.CIDToGIDMap[2 * size_t{kept[n]}] = uint8_t(n >> 8);
      p.CIDToGIDMap[2 * size_t{kept[n]} + 1] = uint8_t(n);
    }
  }
  if (font.head)
    p.BBox = {font.head->xMin * unit, font.head->yMin * unit, font.head->xMax * unit, font.head->yMax * unit};
  else
    p.BBox = {0, 0, 1000, 1000};
  return p;
}

}  // namespace vyk
