#include "vyk/htfonts/GlyphNames.h"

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

std::u16string_view GlyphNameKey(const TObject* Obj) { return static_cast<const TGlyphNameRec*>(Obj)->Name; }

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
  // Name ';' code point (a second code point after a space is not kept).
  ForEachRow("ADOBEGLYPH", [&](std::string_view row) {
    const size_t semi = row.find(';');
    if (semi == std::string_view::npos) return;
    list->Add(platform::AsciiToString(row.substr(0, semi)), static_cast<uint16_t>(HexValue(row.substr(semi + 1, 4))));
  });
  static const char16_t kHex[] = u"0123456789ABCDEF";
  for (uint16_t n = 0x20; n <= 0xFF; ++n) {
    const char16_t name[] = {u'C', u'h', u'a', u'r', kHex[n >> 4], kHex[n & 15]};
    list->Add(std::u16string_view(name, 6), n);
  }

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

// Room for the list's 4,281 names and the 224 "Char" names: a table sized for 65,535
// entries cleared 2 MB at every PDF document's first font for 4,505 names.
constexpr int64_t kGlyphListCapacity = 4600;

TAdobeGlyphList::TAdobeGlyphList() : THtObjectDictionary(kGlyphListCapacity, true, GlyphNameKey) {}

void TAdobeGlyphList::Add(std::u16string_view Name, uint16_t Code) { AddObject(new TGlyphNameRec(Name, Code)); }

const TGlyphNameRec* TAdobeGlyphList::Find(std::u16string_view Name) const {
  TObject* obj = nullptr;
  return TryGetValue(Name, obj) ? static_cast<const TGlyphNameRec*>(obj) : nullptr;
}

uint32_t TAdobeGlyphList::GlyphToUnicode(std::u16string_view Name) const {
  if (Name.empty()) return 0;
  std::u16string_view cut = Name.substr(0, Name.find(u'.'));
  size_t sep = Name.find(u'_');
  if (sep == std::u16string_view::npos) sep = Name.find(u' ');
  if (sep < cut.size()) cut = cut.substr(0, sep);
  if (const TGlyphNameRec* rec = Find(cut)) return rec->Code;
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
    if (const TGlyphNameRec* rec = Find(comp)) {
      units.push_back(static_cast<char16_t>(rec->Code));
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
