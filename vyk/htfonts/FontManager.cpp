#include "vyk/htfonts/FontManager.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <memory>
#include <set>

#include "platform/rtl/String.h"
#include "platform/rtl/BinaryStream.h"
#include "vyk/htfonts/CFFFont.h"
#include "vyk/htfonts/HtFontException.h"
#include "vyk/htfonts/OTFFont.h"

namespace vyk {

namespace {

struct TPatternFree {
  void operator()(FcPattern* P) const { FcPatternDestroy(P); }
};
using TPattern = std::unique_ptr<FcPattern, TPatternFree>;

std::vector<uint8_t> ReadWholeFile(const char* Path) {
  std::ifstream in(Path, std::ios::binary | std::ios::ate);
  if (!in) return {};
  const std::streamoff size = in.tellg();
  if (size <= 0 || static_cast<uint64_t>(size) > kOTFMaxFontSize) return {};
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  in.seekg(0);
  if (!in.read(reinterpret_cast<char*>(bytes.data()), size)) return {};
  return bytes;
}

}  // namespace

int32_t THtFontManager::WeightOf(THtFontStyles S) {
  if (S.Contains(hfsBold)) return 700;
  if (S.Contains(hfsBlack)) return 900;
  if (S.Contains(hfsLight)) return 300;
  if (S.Contains(hfsUltraLight)) return 200;
  if (S.Contains(hfsSemibold)) return 600;
  return 0;
}

std::vector<uint8_t> THtFontManager::GetFont(std::u16string_view FontFamily, THtFontStyles FontStyle) {
  return GetFontFile(FontFamily, FontStyle).Bytes;
}

// Unlike handing over the file alone, the face fontconfig chose in a collection goes
// with it: the faces of one collection are different fonts (the Simplified Chinese,
// Japanese and Korean faces of one CJK collection).
THtFontFile THtFontManager::GetFontFile(std::u16string_view FontFamily, THtFontStyles FontStyle) {
  const std::string family = platform::StringToUtf8(FontFamily);
  TPattern pattern(FcPatternCreate());
  if (!pattern) return {};
  FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  if (const int32_t weight = WeightOf(FontStyle))
    FcPatternAddInteger(pattern.get(), FC_WEIGHT, FcWeightFromOpenType(weight));
  FcPatternAddInteger(pattern.get(), FC_SLANT, FontStyle.Contains(hfsItalic) ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
  FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(pattern.get());
  FcResult result = FcResultNoMatch;
  // Like the system's font mapper, an unknown family yields the font substituted for it.
  TPattern match(FcFontMatch(nullptr, pattern.get(), &result));
  if (!match) return {};
  FcChar8* file = nullptr;
  if (FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch || !file) return {};
  int index = 0;
  if (FcPatternGetInteger(match.get(), FC_INDEX, 0, &index) != FcResultMatch || index < 0) index = 0;
  // The upper 16 bits of fontconfig's index name a variable font's named instance.
  return THtFontFile(ReadWholeFile(reinterpret_cast<const char*>(file)), static_cast<uint32_t>(index) & 0xFFFF);
}

namespace {

// https://adobe-type-tools.github.io/font-tech-notes/pdfs/5040.Download_Fonts.pdf, 3.3:
// a PFB file is segments of a 0x80 byte, a type (1 text, 2 binary, 3 end) and a
// little-endian length; the program is the segments' data joined.
bool IsPfb(const std::vector<uint8_t>& B) { return B.size() >= 6 && B[0] == 0x80 && B[1] == 0x01; }

std::vector<uint8_t> PfbProgram(const std::vector<uint8_t>& B) {
  std::vector<uint8_t> program;
  size_t at = 0;
  while (at + 2 <= B.size() && B[at] == 0x80 && B[at + 1] != 3) {
    if (at + 6 > B.size()) break;
    const uint32_t length = uint32_t{B[at + 2]} | (uint32_t{B[at + 3]} << 8) | (uint32_t{B[at + 4]} << 16) |
                            (uint32_t{B[at + 5]} << 24);
    const size_t take = std::min<size_t>(length, B.size() - at - 6);
    program.insert(program.end(), B.begin() + static_cast<std::ptrdiff_t>(at + 6),
                   B.begin() + static_cast<std::ptrdiff_t>(at + 6 + take));
    at += 6 + take;
  }
  return program;
}

bool StartsWith(const std::vector<uint8_t>& B, std::string_view Text) {
  return B.size() >= Text.size() && std::equal(Text.begin(), Text.end(), B.begin());
}

// A PFA program's eexec section is hexadecimal; the interpreter reads the binary form.
std::vector<uint8_t> BinaryEexec(std::vector<uint8_t> B) {
  static constexpr std::string_view kEexec = "eexec";
  auto at = std::search(B.begin(), B.end(), kEexec.begin(), kEexec.end());
  if (at == B.end()) return B;
  size_t i = static_cast<size_t>(at - B.begin()) + kEexec.size();
  while (i < B.size() && (B[i] == '\r' || B[i] == '\n' || B[i] == ' ' || B[i] == '\t')) ++i;
  auto hex = [](uint8_t c) { return std::isxdigit(c) != 0; };
  // Binary already when the first four bytes are not all hex digits.
  if (i + 4 > B.size() || !hex(B[i]) || !hex(B[i + 1]) || !hex(B[i + 2]) || !hex(B[i + 3])) return B;
  std::vector<uint8_t> out(B.begin(), B.begin() + static_cast<std::ptrdiff_t>(i));
  int nibbles = 0;
  uint8_t value = 0;
  for (; i < B.size(); ++i) {
    const uint8_t c = B[i];
    if (c == '\r' || c == '\n' || c == ' ' || c == '\t') continue;
    if (!hex(c)) break;
    value = uint8_t((value << 4) | (std::isdigit(c) ? c - '0' : (std::tolower(c) - 'a' + 10)));
    if (++nibbles % 2 == 0) out.push_back(value);
  }
  out.insert(out.end(), B.begin() + static_cast<std::ptrdiff_t>(i), B.end());
  return out;
}

}  // namespace

// Installed Type 1 fonts come without a code map: each glyph maps the character its
// name stands for; the box of the program gives the ascent and descent.
void THtFontManager::LoadFontFile(TOTFFont& Font, const THtFontFile& File) {
  const std::vector<uint8_t>& b = File.Bytes;
  if (!IsPfb(b) && !StartsWith(b, "%!PS-AdobeFont") && !StartsWith(b, "%!FontType1")) {
    platform::TMemoryStream stream(b);
    Font.LoadFromStreamOrWOFF(stream, File.FaceIndex);
    return;
  }
  TCFFFont source;
  source.LoadType1(IsPfb(b) ? PfbProgram(b) : BinaryEexec(b));
  if (source.CharStrings.size() < 2) throw EHtFontException(std::string_view("Type 1 font program holds no glyphs"));
  for (size_t gid = 1; gid < source.Glyphs.size() && gid < source.CharStrings.size(); ++gid)
    if (const uint16_t c = source.Glyphs[gid].Unicode)
      source.CodeMap.push_back({c, c, static_cast<uint32_t>(gid)});
  std::stable_sort(source.CodeMap.begin(), source.CodeMap.end(),
                   [](const TOTFCodeRange& a, const TOTFCodeRange& b) { return a.First < b.First; });
  source.CodeMap.erase(std::unique(source.CodeMap.begin(), source.CodeMap.end(),
                                   [](const TOTFCodeRange& a, const TOTFCodeRange& b) { return a.First == b.First; }),
                       source.CodeMap.end());
  // In glyph units, as the built hhea and OS/2 take them.
  source.Ascent = static_cast<int32_t>(std::lround(source.FontBBox[3]));
  source.Descent = static_cast<int32_t>(std::lround(source.FontBBox[1]));
  Font.BuildFromType1(source);
}

void THtFontManager::GetFonts(std::vector<platform::String>& AList) {
  TPattern pattern(FcPatternCreate());
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_SCALABLE, nullptr);
  FcFontSet* fonts = FcFontList(nullptr, pattern.get(), objects);
  FcObjectSetDestroy(objects);
  if (!fonts) return;
  std::set<std::string> families;
  for (int i = 0; i < fonts->nfont; ++i) {
    FcBool scalable = FcFalse;
    FcChar8* name = nullptr;
    if (FcPatternGetBool(fonts->fonts[i], FC_SCALABLE, 0, &scalable) != FcResultMatch || !scalable) continue;
    if (FcPatternGetString(fonts->fonts[i], FC_FAMILY, 0, &name) != FcResultMatch || !name || name[0] == '@') continue;
    families.insert(reinterpret_cast<const char*>(name));
  }
  FcFontSetDestroy(fonts);
  for (const std::string& f : families) AList.push_back(platform::Utf8ToString(f));
}

}  // namespace vyk
