// The font table ([MS-DOC] 2.9.274 SttbfFfn, 2.9.82 FFN) into FFonts: the names the run
// CSS, the document CSS and the line-height model take families from.
#include <algorithm>

#include "platform/rtl/BinaryStream.h"
#include "vyk/htcanvas/FontHooks.h"
#include "vyk/htoffice/word/WordDocument.h"
#include "vyk/htutils/CharBidi.h"

namespace vyk {

namespace {

// The zero-terminated UTF-16 string at At; it ends at the table's end when no zero
// comes first. Stored is the number of characters read, the zero not counted.
String TableString(std::span<const uint8_t> Table, size_t At, size_t& Stored) {
  String out;
  Stored = 0;
  for (size_t p = At; p + 2 <= Table.size(); p += 2) {
    const char16_t c = static_cast<char16_t>(Table[p] | Table[p + 1] << 8);
    if (c == 0) break;
    out += c;
    ++Stored;
  }
  return out;
}

// Chinese KaiTi comes under its Chinese name or as "KaiTi" with a suffix; both are the one face.
String KaiTiName(String Name) {
  if (Name.size() >= 2 && Name[0] == u'\u6977' && Name[1] == u'\u4F53') return u"KaiTi";
  if (std::u16string_view(Name).starts_with(u"KaiTi")) return u"KaiTi";
  return Name;
}

}  // namespace

void TWordDocument::ReadFontEntries(std::span<const uint8_t> Table, std::vector<TWordFont>& Fonts) {
  Fonts.clear();
  if (Table.size() < 4) return;
  // A cData larger than the table is a lie: each FFN takes at least its fixed part.
  const size_t count = std::min<size_t>(Table[0] | Table[1] << 8, (Table.size() - 4) / kFfnFixedSize);
  Fonts.resize(count);
  size_t p = 4;
  for (TWordFont& font : Fonts) {
    if (p < Table.size()) std::copy_n(Table.begin() + static_cast<std::ptrdiff_t>(p),
                                      std::min(font.Ffn.size(), Table.size() - p), font.Ffn.begin());
    font.Family = static_cast<uint8_t>(font.Ffn[1] >> 4 & 0x07);
    font.Pitch = static_cast<uint8_t>(font.Ffn[1] & 0x03);
    size_t stored = 0;
    font.Name = KaiTiName(TableString(Table, p + kFfnFixedSize, stored));
    // Entries follow their strings, not cbFfnM1.
    p += kFfnFixedSize + 2 * stored + 2;
    if (font.Ffn[5] != 0) {
      font.AltName = TableString(Table, p, stored);
      p += 2 * stored + 2;
      // An empty alternative is no name to take.
      if (!font.AltName.empty() && HtHasCJK(font.Name) && !HtHasCJK(font.AltName)) font.Name = font.AltName;
    }
    if (FontNameHook)
      FontNameHook(font.ResolvedName, font.Name, font.Family, font.Pitch, &font.Ffn[6], font.Charset());
  }
}

void TWordDocument::ReadFontTable() {
  FFonts.clear();
  const uint32_t fc = PairFc(wfib::kSttbfFfn);
  const uint32_t lcb = PairLcb(wfib::kSttbfFfn);
  if (IsWord95() || fc == 0 || lcb == 0 || !FTableStream) return;
  const std::vector<uint8_t>& all = FTableStream->Bytes();
  if (fc >= all.size()) return;
  ReadFontEntries(std::span<const uint8_t>(all).subspan(fc, std::min<size_t>(lcb, all.size() - fc)), FFonts);
}

}  // namespace vyk
