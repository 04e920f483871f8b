/*
 * Turns the bytes of a PDF text string into characters and codes, and gives the widths that place
 * them. The constructors read the font dictionary, and LoadWidths and LoadToUnicode then fill the
 * width table and the character map. DecodeText fills a TPDFLine through a map or, without one,
 * from the raw codes, and TextWidth later adds up the widths of that line's codes. The two sides
 * share CodeOffset: raw decoding adds it to a code and CodeWidth takes it off again. A composite
 * font differs in taking its descriptor and widths from its descendant font.
 */
#include "vyk/htoffice/pdf/PDFFont.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "vyk/htcanvas/CMap.h"
#include "vyk/htcanvas/CanvasErrors.h"
#include "vyk/htoffice/pdf/PDFArray.h"
#include "vyk/htoffice/pdf/PDFCMap.h"
#include "vyk/htoffice/pdf/PDFCMapStream.h"
#include "vyk/htoffice/pdf/PDFDictionary.h"
#include "vyk/htoffice/pdf/PDFLine.h"
#include "vyk/htoffice/pdf/PDFReaderUtils.h"
#include "vyk/htoffice/pdf/PDFStreamObject.h"

namespace vyk {

namespace {

// Names are bytes: one character each.
String ByteText(std::string_view Text) {
  String out;
  out.reserve(Text.size());
  // The step through uint8_t keeps bytes above 0x7F positive: 0xE9 becomes U+00E9, where a signed
  // char would give 0xFFE9.
  for (const char c : Text) out += static_cast<char16_t>(static_cast<uint8_t>(c));
  return out;
}

// A dictionary entry that must be a dictionary when present.
TPDFDictionary* DictionaryEntry(TPDFObject* Value) {
  if (!Value) return nullptr;
  auto* dict = PdfCast<TPDFDictionary>(Value);
  // A missing entry is allowed and gives null, but an entry of another type ends the loading with
  // an exception.
  if (!dict) throw EInvalidCast();
  return dict;
}

// Clamps before the cast, since converting a double outside the int32_t range is undefined. With
// the default rounding mode halves go to even, so 500.5 gives 500.
int32_t Rounded(double Value) {
  return static_cast<int32_t>(std::nearbyint(std::clamp(Value, -2147483648.0, 2147483647.0)));
}

}  // namespace

String SanitizeFontName(std::u16string_view Name) {
  String out(Name);
  for (char16_t& c : out)
    if (c < 0x20) c = u'_';
  return out;
}

// Bits count from the high end of each byte, the order GIDtoCID and HasCID read: index 10 sets
// 0x20 in byte 1. The array grows with zero bytes as needed.
void SetBitInBytes(THtBytes& Bytes, uint32_t Index) {
  const size_t byte = Index / 8;
  if (Bytes.size() < byte + 1) Bytes.resize(byte + 1);
  Bytes[byte] |= static_cast<uint8_t>(0x80 >> (Index % 8));
}

// Without a dictionary the fields keep their defaults. FirstChar and LastChar are held to
// 0..0xFFFF, so later index arithmetic starts from a sane range.
TPDFFont::TPDFFont(IPDFDocument* ADocument, TPDFDictionary* AFontDict, TPDFFontKind AFontKind)
    : Document(ADocument), FontDict(AFontDict), FontKind(AFontKind) {
  if (!FontDict) return;
  FontDescriptor = DictionaryEntry(FontDict->GetObject("FontDescriptor"));
  FirstChar = static_cast<int32_t>(std::clamp<int64_t>(FontDict->GetInt("FirstChar", 0), 0, 0xFFFF));
  LastChar = static_cast<int32_t>(std::clamp<int64_t>(FontDict->GetInt("LastChar", 0), 0, 0xFFFF));
  Encoding = FontDict->GetObject("Encoding");
  BaseFont = ByteText(FontDict->GetString("BaseFont"));
  FontName = SanitizeFontName(BaseFont.empty() ? ByteText(FontDict->GetString("Name")) : BaseFont);
  BytesPerCode = 1;
}

TPDFFont::~TPDFFont() {
  ReleaseEncodingMap();
  ReleaseToUnicodeMap();
}

// A map is deleted only when this font owns it; a shared one is merely let go. Clearing the
// pointer makes a second call harmless.
void TPDFFont::ReleaseEncodingMap() {
  if (!EncodingMapShared) delete EncodingMap;
  EncodingMap = nullptr;
}

void TPDFFont::ReleaseToUnicodeMap() {
  if (!ToUnicodeShared) delete ToUnicodeMap;
  ToUnicodeMap = nullptr;
}

// Setting the map already held returns early, because releasing it first would delete the very map
// about to be stored. The Shared flag then stays as it was.
void TPDFFont::SetEncodingMap(THtCMap* Map, bool Shared) {
  if (Map == EncodingMap) return;
  ReleaseEncodingMap();
  EncodingMap = Map;
  EncodingMapShared = Shared;
}

void TPDFFont::SetToUnicodeMap(THtCMap* Map, bool Shared) {
  if (Map == ToUnicodeMap) return;
  ReleaseToUnicodeMap();
  ToUnicodeMap = Map;
  ToUnicodeShared = Shared;
}

int32_t TPDFFont::GetWidths(int32_t Code) {
  const int64_t index = int64_t{Code} - FirstChar;
  if (index >= 0 && index < static_cast<int64_t>(Widths.size())) return Widths[static_cast<size_t>(index)];
  return MissingWidth;
}

// Reads the map backwards, from character to code. A record with CStart 3, CEnd 5 and CBase 0x41
// turns 0x42 into 4. The first record that fits wins, and 0 means none did.
uint32_t TPDFFont::UnicodetoGID(uint32_t Code) {
  const THtCMap* map = ToUnicodeMap ? ToUnicodeMap : EncodingMap;
  if (!map) return 0;
  for (const THtCMapRec& r : map->List()) {
    const int64_t offset = int64_t{Code} - r.CBase;
    if (offset >= 0 && offset <= int64_t{r.CEnd} - r.CStart) return r.CStart + static_cast<uint32_t>(offset);
  }
  return 0;
}

uint16_t TPDFFont::GIDtoUnicode(uint16_t GID) {
  if (!ToUnicodeMap) return 0;
  return static_cast<uint16_t>(ToUnicodeMap->Decode(uint32_t{GID} + static_cast<uint32_t>(FirstChar)));
}

// With a CIDSet, glyph numbers count the set bits: if CIDs 3 and 7 are set, GID 2 gives 7. A GID
// beyond the last set bit gives the first CID past the set. Without one, the CID is simply
// FirstCID plus GID.
uint16_t TPDFFont::GIDtoCID(uint16_t GID) {
  if (CIDSet.empty()) return static_cast<uint16_t>(FirstCID + GID);
  if (GID == 0) return 0;
  // CID 0 is number 0 whether or not its bit is set; the set bits after it count on.
  uint32_t number = 0;
  const uint32_t bits = static_cast<uint32_t>(CIDSet.size() * 8);
  for (uint32_t cid = 1; cid < bits; ++cid) {
    if (!(CIDSet[cid / 8] & (0x80 >> (cid % 8)))) continue;
    if (++number == GID) return static_cast<uint16_t>(cid);
  }
  return static_cast<uint16_t>(bits);
}

uint32_t TPDFFont::CIDOutputCharacter(uint32_t CID) const {
  if (!CIDOutput) return 0;
  // Needs CIDOutput sorted by CID. The pair {CID, 0} sorts before or level with any entry for that
  // CID, so lower_bound lands on it if there is one.
  const auto at = std::lower_bound(CIDOutput->begin(), CIDOutput->end(), std::pair<uint32_t, uint32_t>{CID, 0});
  return at != CIDOutput->end() && at->first == CID ? at->second : 0;
}

bool TPDFFont::HasCID(uint32_t CID) const {
  // A CID past the end of the set counts as present, as does every CID when there is no set.
  if (CIDSet.empty() || CID / 8 >= CIDSet.size()) return true;
  return (CIDSet[CID / 8] & (0x80 >> (CID % 8))) != 0;
}

void TPDFFont::LoadWidths() {
  if (!FontDict) return;
  if (auto* widths = PdfCast<TPDFArray>(FontDict->GetObject("Widths"))) {
    Widths.clear();
    Widths.reserve(widths->Count());
    for (size_t i = 0; i < widths->Count(); ++i) {
      TPDFObject* item = widths->Items(i);
      // An empty item still takes its place as 0, since a width is found by its position from
      // FirstChar.
      Widths.push_back(item ? Rounded(item->AsNumber()) : 0);
    }
    return;
  }
  std::string name;
  for (const char16_t c : BaseFont) name += static_cast<char>(c);
  LoadStandardWidths(name, *this, Widths);
}

void TPDFFont::LoadToUnicode() {
  auto* stream = FontDict ? PdfCast<TPDFStreamObject>(FontDict->GetObject("ToUnicode")) : nullptr;
  if (!stream) {
    // 0xE000 starts Unicode's private use area, so codes without a known character do not pass for
    // real text.
    if (FontKind == fkType1 && FontDescriptor) CodeOffset = 0xE000;
    return;
  }
  // The map is set as shared, so the font does not delete it.
  SetToUnicodeMap(ParseCMapStream(*stream), true);
  // An ambiguous map is kept for lookups but does not become the way text is decoded.
  if (ToUnicodeMap->Unambiguous(LastChar)) DecodeMode = dmToUnicode;
}

void TPDFFont::DecodeText(std::span<const uint8_t> Bytes, TPDFLine& Line) {
  const THtCMap* map = nullptr;
  if (DecodeMode == dmToUnicode)
    map = ToUnicodeMap;
  else if (DecodeMode == dmEncodingMap)
    map = EncodingMap ? EncodingMap : (EncodingKind == 1 ? ToUnicodeMap : nullptr);
  if (map)
    TPDFCMap::DecodeCodes(*map, Bytes, Line, map->CodeSpaceBytes, TPDFLigatures::Expand, SingleByteCodes);
  else
    DecodeRawCodes(Bytes, Line);
}

void TPDFFont::DecodeRawCodes(std::span<const uint8_t> Bytes, TPDFLine& Line) const {
  const bool wide = BytesPerCode == 2;
  // The shift drops an odd last byte of two-byte text: 5 bytes give 2 codes. Grow's answer, not
  // the length asked for, bounds the loop.
  const int32_t n = Line.Grow(static_cast<int32_t>(std::min<size_t>(Bytes.size() >> (wide ? 1 : 0), kPdfMaxLineChars)));
  for (int32_t k = 0; k < n; ++k) {
    const size_t at = static_cast<size_t>(k) * (wide ? 2 : 1);
    uint32_t code = wide ? (uint32_t{Bytes[at]} << 8) | Bytes[at + 1] : Bytes[at];
    code = (code + static_cast<uint32_t>(CodeOffset)) & 0xFFFF;
    Line.Text[static_cast<size_t>(Line.Count + k)] = static_cast<char16_t>(code);
    Line.Codes[static_cast<size_t>(Line.CodeCount + k)] = static_cast<uint16_t>(code);
    Line.Adjust[static_cast<size_t>(Line.Count + k + 1)] = 0;
  }
  Line.Count += n;
  Line.CodeCount += n;
}

int32_t TPDFFont::CodeWidth(uint32_t Code) const {
  if (const THtCMapRec* r = CIDMap ? CIDMap->Find(Code) : nullptr; r && r->Ligature.empty())
    Code = r->CBase + (Code - r->CStart);
  int64_t index = int64_t{Code} - FirstChar;
  // With FirstChar 32 and CodeOffset 0xE000, raw code 0x41 arrives as 0xE041. The index is first
  // 0xE021, then 0x21, which is the slot for 0x41.
  if (CodeOffset > 0 && index >= CodeOffset) index -= CodeOffset;
  if (index < 0 || index >= static_cast<int64_t>(Widths.size())) return MissingWidth;
  const int32_t width = Widths[static_cast<size_t>(index)];
  // A composite font's W names its zero-width glyphs (combining marks); CIDs it leaves
  // out carry DW, which the array's gaps already hold.
  return width != 0 || FontKind == fkType0 ? width : MissingWidth;
}

float TPDFFont::TextWidth(const TPDFLine& Line, float FontSize) const {
  double sum = 0;
  // Sums over codes rather than characters, as the two counts are kept apart. Widths are
  // thousandths of the font size: a sum of 1500 at size 12 gives 18.
  for (int32_t k = 0; k < Line.CodeCount; ++k) sum += CodeWidth(Line.Codes[static_cast<size_t>(k)]);
  return static_cast<float>(sum * FontSize / 1000.0);
}

TPDFType0Font::TPDFType0Font(IPDFDocument* ADocument, TPDFDictionary* AFontDict, TPDFFontKind AFontKind)
    : TPDFFont(ADocument, AFontDict, AFontKind) {
  BytesPerCode = 2;
  CodeOffset = 0xE000;
  if (!FontDict) return;
  if (TPDFObject* descendants = FontDict->GetObject("DescendantFonts")) {
    auto* array = PdfCast<TPDFArray>(descendants);
    if (!array) throw EInvalidCast();
    if (array->Count() > 0) Descendant = DictionaryEntry(array->Items(0));
  }
  if (!Descendant) return;
  // Replaces the descriptor the base constructor took from the outer dictionary, even with null.
  FontDescriptor = DictionaryEntry(Descendant->GetObject("FontDescriptor"));
  if (auto* map = PdfCast<TPDFStreamObject>(Descendant->GetObject("CIDToGIDMap"))) {
    const THtBytes& bytes = map->GetDecodedBytes();
    CIDToGIDMap.assign(bytes.begin(), bytes.end());
  }
  if (FontDescriptor) {
    if (auto* set = PdfCast<TPDFStreamObject>(FontDescriptor->GetObject("CIDSet"))) {
      const THtBytes& bytes = set->GetDecodedBytes();
      CIDSet.assign(bytes.begin(), bytes.end());
      for (const uint8_t b : CIDSet) CIDCount += std::popcount(b);
    }
  }
}

// ISO 32000-1 9.7.4.3: c [w1 w2 ...] and c_first c_last w; a CID W leaves out has
// the width DW, 1000 when DW is missing.
void TPDFType0Font::LoadWidths() {
  if (!Descendant) return;
  const int32_t dw = Rounded(Descendant->GetFloat("DW", 1000));
  DefaultWidth = dw;
  MissingWidth = dw;
  auto* w = PdfCast<TPDFArray>(Descendant->GetObject("W"));
  if (!w) return;
  FirstCID = -1;
  // Counts every store, repeats included, so overlapping ranges cannot keep the loop running
  // without end.
  int64_t stores = 0;
  const auto store = [&](int64_t cid, int32_t width) {
    if (cid < 0 || cid > kPdfMaxCID || ++stores > kPdfMaxWidthStores) return false;
    if (FirstCID == -1) FirstCID = static_cast<int32_t>(cid);
    // Grows 64 slots past the CID, filled with DW, so a rising list does not resize at each step.
    if (cid >= static_cast<int64_t>(Widths.size())) Widths.resize(static_cast<size_t>(cid + 64), dw);
    Widths[static_cast<size_t>(cid)] = width;
    return true;
  };
  const auto number = [&](size_t i, double& value) {
    TPDFObject* item = w->Items(i);
    auto* n = PdfCast<TPDFNumberObject>(item);
    if (!n) return false;
    value = n->AsNumber();
    return true;
  };
  size_t i = 0;
  while (i < w->Count()) {
    double first = 0;
    if (!number(i, first)) break;
    if (auto* list = PdfCast<TPDFArray>(w->Items(i + 1))) {
      // "10 [500 600]" gives CID 10 the width 500 and CID 11 the width 600. A refused store ends
      // this list only; reading goes on with the next entry.
      int64_t cid = Rounded(first);
      for (size_t k = 0; k < list->Count(); ++k, ++cid) {
        TPDFObject* item = list->Items(k);
        if (!store(cid, item ? Rounded(item->AsNumber()) : 0)) break;
      }
      i += 2;
      continue;
    }
    double last = 0, width = 0;
    // A trailing lone number ends the reading.
    if (!number(i + 1, last) || !number(i + 2, width)) break;
    // "20 22 700" gives CIDs 20, 21 and 22 the width 700.
    for (int64_t cid = Rounded(first); cid <= Rounded(last); ++cid)
      if (!store(cid, Rounded(width))) break;
    i += 3;
  }
}

}  // namespace vyk
