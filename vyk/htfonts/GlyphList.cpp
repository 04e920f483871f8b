#include "vyk/htfonts/GlyphList.h"

#include <algorithm>
#include <cstring>

namespace vyk {

namespace {

bool IsHex(char C) { return (C >= '0' && C <= '9') || (C >= 'A' && C <= 'F') || (C >= 'a' && C <= 'f'); }
bool IsDecimal(char C) { return C >= '0' && C <= '9'; }

// The hex value of the characters; characters that are not hex digits count as 0.
uint32_t HexValue(std::string_view Text) {
  uint32_t v = 0;
  for (char c : Text) {
    uint32_t d = 0;
    if (c >= '0' && c <= '9')
      d = uint32_t(c - '0');
    else if (c >= 'A' && c <= 'F')
      d = uint32_t(c - 'A' + 10);
    else if (c >= 'a' && c <= 'f')
      d = uint32_t(c - 'a' + 10);
    v = v * 16 + d;
  }
  return v;
}

}  // namespace

void EnsureGlyphTables() {}

bool TAdobeGlyphList::Find(std::string_view Name, uint16_t& Code) {
  using glyph_tables::kAdobeGlyphList;
  const auto* end = kAdobeGlyphList + glyph_tables::kAdobeGlyphListCount;
  const auto* it = std::lower_bound(kAdobeGlyphList, end, Name, [](const glyph_tables::TGlyphNameRow& R,
                                                                     std::string_view N) { return R.Name < N; });
  if (it != end && it->Name == Name) {
    Code = it->Code;
    return true;
  }
  // The program's own names Char20 .. CharFF (upper-case hex digits).
  if (Name.size() == 6 && Name.substr(0, 4) == "Char") {
    auto upperHex = [](char c) { return IsDecimal(c) || (c >= 'A' && c <= 'F'); };
    if (upperHex(Name[4]) && upperHex(Name[5])) {
      const uint32_t v = HexValue(Name.substr(4));
      if (v >= 0x20) {
        Code = uint16_t(v);
        return true;
      }
    }
  }
  return false;
}

uint32_t TAdobeGlyphList::GlyphToUnicode(std::string_view Name) {
  if (Name.empty()) return 0;
  std::string_view cut = Name.substr(0, std::min(Name.find('.'), Name.size()));
  size_t sep = Name.find('_');
  if (sep == std::string_view::npos) sep = Name.find(' ');
  if (sep < cut.size()) cut = cut.substr(0, sep);
  uint16_t code;
  if (Find(cut, code)) return code;
  if (Name.size() > 3 && Name.substr(0, 3) == "uni")
    return HexValue(cut.substr(std::min<size_t>(3, cut.size()), 4));
  if (Name.size() > 2 && Name[0] == 'u' && IsDecimal(Name[1])) return HexValue(cut.substr(1));
  return 0;
}

void TAdobeGlyphList::DecodeGlyphName(std::string_view Name, int32_t& Code, std::u16string& Text) {
  Code = 0;
  Text.clear();
  if (Name.empty()) return;
  constexpr size_t kMaxUnits = 4;
  const size_t end = std::min(Name.find('.'), Name.size());
  std::u16string units;
  size_t start = 0;
  while (start < end && units.size() < kMaxUnits) {
    size_t sep = Name.find('_', start);
    if (sep == std::string_view::npos) sep = Name.find(' ', start);
    const size_t stop = std::min(sep, end);
    const std::string_view part = Name.substr(start, stop - start);
    uint16_t code;
    if (Find(part, code)) {
      units.push_back(char16_t(code));
    } else if (part.size() >= 4 && part.substr(0, 3) == "uni" && IsHex(part[3])) {
      for (size_t at = 3; at < part.size() && units.size() < kMaxUnits; at += 4)
        units.push_back(char16_t(HexValue(part.substr(at, 4))));
    } else if (part.size() > 2 && part[0] == 'u' && IsDecimal(part[1])) {
      const uint32_t v = HexValue(part.substr(1));
      if (v > 0xFFFF && v <= 0x10FFFF) {
        units.push_back(char16_t(0xD800 + ((v - 0x10000) >> 10)));
        units.push_back(char16_t(0xDC00 + ((v - 0x10000) & 0x3FF)));
      } else {
        units.push_back(v > 0xFFFF ? 0 : char16_t(v));
      }
    } else {
      units.push_back(0);
    }
    start = stop + 1;
  }
  if (units.size() > kMaxUnits) units.resize(kMaxUnits);
  Code = units.empty() ? 0 : units[0];
  if (units.size() > 1) Text = units;
}

const char* StandardEncodingName(int32_t Code) {
  return Code >= 0 && Code < 256 ? glyph_tables::kStandardEncoding[Code] : nullptr;
}

}  // namespace vyk
