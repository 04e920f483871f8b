#include "vyk/htfonts/GlyphNames.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <vector>

#include "platform/rtl/Resources.h"
#include "vyk/htcanvas/CMap.h"
#include "vyk/htfonts/FontModule.h"
#include "vyk/htutils/Numbers.h"

namespace vyk {

TAdobeGlyphList* AdobeGlyphList = nullptr;
THtCMap* DingbatsMap = nullptr;
THtCMap* PdfDocTextMap = nullptr;
THtCMap* IsoEncodingMap = nullptr;
THtCMap* WingdingsMap = nullptr;

namespace {

bool IsHexDigit(char16_t C) { return (C >= u'0' && C <= u'9') || ((C | 0x20) >= u'a' && (C | 0x20) <= u'f'); }
bool IsDigit(char16_t C) { return C >= u'0' && C <= u'9'; }

// The rows of a text resource: CR LF separated, the last one may lack it.
template <class F>
void ForEachRow(std::string_view Resource, F&& Row) {
  const std::span<const uint8_t> bytes = platform::LoadResource(Resource);
  std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view row = text.substr(0, end);
    if (!row.empty() && row.back() == '\r') row.remove_suffix(1);
    Row(row);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
}

uint32_t HexValue(std::string_view S) {
  uint32_t v = 0;
  for (char c : S) {
    if (!IsHexDigit(static_cast<char16_t>(c))) break;
    v = v * 16 + static_cast<uint32_t>(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
  }
  return v;
}

uint32_t DecimalValue(std::string_view S, size_t& Pos) {
  uint32_t v = 0;
  while (Pos < S.size() && IsDigit(static_cast<char16_t>(S[Pos]))) v = v * 10 + static_cast<uint32_t>(S[Pos++] - '0');
  return v;
}

void LoadGlyphTables() {
  auto list = std::make_unique<TAdobeGlyphList>();

  auto dingbats = std::make_unique<THtCMap>();
  ForEachRow("DINGBATS", [&](std::string_view row) {
    const size_t tab = row.find('\t');
    if (tab == std::string_view::npos) return;
    const uint32_t code = HexValue(row.substr(0, tab));
    dingbats->AddRec(code, code, static_cast<int32_t>(HexValue(row.substr(tab + 1))));
  });
  dingbats->Sort();

  auto pdfDoc = std::make_unique<THtCMap>();
  uint32_t row = 0;
  ForEachRow("PDFDOCENCODING", [&](std::string_view text) {
    const size_t tab = text.find('\t');
    if (tab == std::string_view::npos) return;
    pdfDoc->AddRec(row, row, static_cast<int32_t>(HexValue(text.substr(tab + 1))));
    ++row;
  });
  pdfDoc->Sort();

  auto iso = std::make_unique<THtCMap>();
  row = 0;
  ForEachRow("ISOENCODING", [&](std::string_view text) {
    const size_t space = text.find(' ');
    if (space == std::string_view::npos) return;
    iso->AddRec(row, row, static_cast<int32_t>(HexValue(text.substr(0, space))), {},
                platform::AsciiToString(text.substr(space + 1)));
    ++row;
  });
  iso->Sort();

  // Deliberately left empty when the program carries no Wingdings table.
  auto wingdings = std::make_unique<THtCMap>();
  std::span<const uint8_t> probe;
  if (platform::FindResource("WINGDINGS", probe))
    ForEachRow("WINGDINGS", [&](std::string_view text) {
      size_t pos = 0;
      const uint32_t code = DecimalValue(text, pos);
      if (pos == 0 || pos >= text.size()) return;
      ++pos;
      while (pos < text.size() && !IsDigit(static_cast<char16_t>(text[pos]))) ++pos;
      wingdings->AddRec(code, code, static_cast<int32_t>(DecimalValue(text, pos)));
    });
  wingdings->Sort();

  DingbatsMap = dingbats.release();
  PdfDocTextMap = pdfDoc.release();
  IsoEncodingMap = iso.release();
  WingdingsMap = wingdings.release();
  AdobeGlyphList = list.release();  // last: its presence says the tables are loaded
}

}  // namespace

namespace {

// Name compared with the row's name (the bytes before its ';'), unit by unit.
int CompareName(std::u16string_view Name, std::string_view Row) {
  const size_t semi = Row.find(';');
  const std::string_view rowName = Row.substr(0, semi);
  const size_t n = std::min(Name.size(), rowName.size());
  for (size_t i = 0; i < n; ++i) {
    const uint32_t a = Name[i], b = static_cast<uint8_t>(rowName[i]);
    if (a != b) return a < b ? -1 : 1;
  }
  return Name.size() == rowName.size() ? 0 : Name.size() < rowName.size() ? -1 : 1;
}

// The row that starts at Start, without its line end.
std::string_view RowAt(std::string_view Text, size_t Start) {
  size_t end = Text.find('\n', Start);
  if (end == std::string_view::npos) end = Text.size();
  std::string_view row = Text.substr(Start, end - Start);
  if (!row.empty() && row.back() == '\r') row.remove_suffix(1);
  return row;
}

size_t NextRow(std::string_view Text, size_t Start) {
  const size_t end = Text.find('\n', Start);
  return end == std::string_view::npos ? Text.size() : end + 1;
}

}  // namespace

TAdobeGlyphList::TAdobeGlyphList() {
  const std::span<const uint8_t> bytes = platform::LoadResource("ADOBEGLYPH");
  FText = std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  for (size_t at = 0; at < FText.size(); at = NextRow(FText, at))
    FRows += RowAt(FText, at).find(';') != std::string_view::npos;
}

bool TAdobeGlyphList::Find(std::u16string_view Name, uint16_t& Code) const {
  if (Name.size() == 6 && Name.substr(0, 4) == u"Char") {
    const auto hex = [](char16_t c) { return c >= u'0' && c <= u'9' ? c - u'0' : c >= u'A' && c <= u'F' ? c - u'A' + 10 : -1; };
    const int high = hex(Name[4]), low = hex(Name[5]);
    if (high >= 2 && low >= 0) {
      Code = static_cast<uint16_t>(high * 16 + low);
      return true;
    }
  }
  // Binary search over row starts in [lo, hi).
  size_t lo = 0, hi = FText.size();
  while (lo < hi) {
    size_t mid = lo + (hi - lo) / 2;
    while (mid > lo && FText[mid - 1] != '\n') --mid;
    const std::string_view row = RowAt(FText, mid);
    const int order = CompareName(Name, row);
    if (order == 0) {
      const size_t semi = row.find(';');
      if (semi == std::string_view::npos) return false;
      // A second code point after a space is not kept.
      Code = static_cast<uint16_t>(HexValue(row.substr(semi + 1, 4)));
      return true;
    }
    if (order < 0)
      hi = mid;
    else
      lo = NextRow(FText, mid);
  }
  return false;
}

uint32_t TAdobeGlyphList::GlyphToUnicode(std::u16string_view Name) const {
  if (Name.empty()) return 0;
  std::u16string_view cut = Name.substr(0, Name.find(u'.'));
  size_t sep = Name.find(u'_');
  if (sep == std::u16string_view::npos) sep = Name.find(u' ');
  if (sep < cut.size()) cut = cut.substr(0, sep);
  if (uint16_t code = 0; Find(cut, code)) return code;
  if (Name.size() > 3 && Name.substr(0, 3) == u"uni") {
    const size_t n = cut.size() > 3 ? std::min<size_t>(4, cut.size() - 3) : 0;
    return static_cast<uint32_t>(HtHexToInt(cut.substr(std::min<size_t>(3, cut.size()), n)));
  }
  if (Name.size() > 2 && Name[0] == u'u' && IsDigit(Name[1]))
    return static_cast<uint32_t>(HtHexToInt(cut.substr(std::min<size_t>(1, cut.size()))));
  return 0;
}

void TAdobeGlyphList::DecodeGlyphName(std::u16string_view Name, int32_t& Code, String& Text) const {
  constexpr size_t kMaxUnits = 4;
  Code = 0;
  Text.clear();
  if (Name.empty()) return;
  const size_t e = std::min(Name.find(u'.'), Name.size());
  std::vector<char16_t> units;
  size_t start = 0;
  while (start < e && units.size() < kMaxUnits) {
    size_t sep = Name.find(u'_', start);
    if (sep == std::u16string_view::npos) sep = Name.find(u' ', start);
    const size_t end = std::min(sep, e);
    const std::u16string_view comp = Name.substr(start, end - start);
    if (uint16_t code = 0; Find(comp, code)) {
      units.push_back(static_cast<char16_t>(code));
    } else if (comp.size() >= 4 && comp.substr(0, 3) == u"uni" && IsHexDigit(comp[3])) {
      for (size_t p = 3; p < comp.size() && units.size() < kMaxUnits; p += 4)
        units.push_back(static_cast<char16_t>(HtHexToInt(comp.substr(p, 4))));
    } else if (comp.size() > 2 && comp[0] == u'u' && IsDigit(comp[1])) {
      const uint32_t v = static_cast<uint32_t>(HtHexToInt(comp.substr(1)));
      if (v > 0xFFFF) {
        units.push_back(static_cast<char16_t>(0xD800 + (((v - 0x10000) >> 10) & 0x3FF)));
        if (units.size() < kMaxUnits) units.push_back(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
      } else {
        units.push_back(static_cast<char16_t>(v));
      }
    } else {
      units.push_back(0);
    }
    start = end + 1;
  }
  if (units.empty()) return;
  Code = units[0];
  if (units.size() > 1) Text.assign(units.begin(), units.end());
}

void EnsureGlyphTables() {
  {
    std::shared_lock read(FontTablesLock());
    if (AdobeGlyphList) return;
  }
  std::unique_lock write(FontTablesLock());
  if (!AdobeGlyphList) LoadGlyphTables();
}

void FreeGlyphTables() {
  std::unique_lock write(FontTablesLock());
  delete AdobeGlyphList;
  delete DingbatsMap;
  delete PdfDocTextMap;
  delete IsoEncodingMap;
  delete WingdingsMap;
  AdobeGlyphList = nullptr;
  DingbatsMap = PdfDocTextMap = IsoEncodingMap = WingdingsMap = nullptr;
}

}  // namespace vyk
