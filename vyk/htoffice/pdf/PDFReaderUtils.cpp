/*
 * Lookup, conversion and checking helpers that keep no state between calls; the one static table
 * is constant. Unusable input is answered with a fallback instead of an error: false, -1, 128 bits
 * or a map left as it was. The two code map functions meet in the records of THtCMap, where the
 * codes CStart to CEnd stand for consecutive characters from CBase on: InstalledFontCodeMap adds
 * such records, ToUnicodeCovers compares two maps made of them.
 */
#include "vyk/htoffice/pdf/PDFReaderUtils.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <unordered_map>

#include "vyk/htcanvas/BaseFont.h"
#include "vyk/htcanvas/CMap.h"
#include "vyk/htfonts/CMAPFormat4Table.h"
#include "vyk/htfonts/FontManager.h"
#include "vyk/htfonts/OTFCMAPTable.h"
#include "vyk/htfonts/OTFFont.h"
#include "vyk/htoffice/pdf/PDFDictionary.h"

namespace vyk {

bool LoadStandardWidths(std::string_view BaseFont, THtBaseFont& Font, std::vector<int32_t>& Widths) {
  // The value is the row in kPdfStandardWidths, so aliases such as Arial and Helvetica share one.
  // Names must match exactly: a subset prefix or a style suffix not listed here finds nothing.
  static const std::unordered_map<std::string_view, int32_t> kTables = {
      {"Helvetica", 0},
      {"Arial", 0},
      {"Helvetica-Bold", 1},
      {"Helvetica-Oblique", 2},
      {"Helvetica-BoldOblique", 3},
      {"Times", 4},
      {"Times-Roman", 4},
      {"Times-Bold", 5},
      {"Times-Oblique", 6},
      {"Times-Italic", 6},
      {"Times-BoldOblique", 7},
      {"Times-BoldItalic", 7},
  };
  // Courier is fixed pitch, so one number fills the whole array and no table row is needed.
  if (BaseFont == "Courier") {
    Widths.assign(kPdfStandardWidthCount, 600);
  } else if (const auto it = kTables.find(BaseFont); it != kTables.end()) {
    const int16_t* table = kPdfStandardWidths[it->second];
    Widths.assign(table, table + kPdfStandardWidthCount);
  } else {
    return false;
  }
  // The range must agree with the array: 255 - 30 + 1 = 226 entries, the width of code c at index
  // c - 30 (code 65 at 35).
  Font.FirstChar = 30;
  Font.LastChar = 255;
  return true;
}

void InstalledFontCodeMap(const platform::String& FamilyName, std::unique_ptr<THtCMap>& Map) {
  const THtFontFile file = THtFontManager::GetFontFile(FamilyName, THtFontStyles());
  if (file.Bytes.empty()) return;
  TOTFFont font;
  THtFontManager::LoadFontFile(font, file);
  // Points into font, which has to outlive the loops below. The first format 4 subtable is taken,
  // and a later one replaces it only when it is the first of platform 3.
  const TCMAPFormat4Table* subtable = nullptr;
  if (font.cmap)
    for (const auto& table : font.cmap->Subtables)
      if (table && table->Format == 4 && (!subtable || (table->PlatformID == 3 && subtable->PlatformID != 3)))
        if (auto* format4 = dynamic_cast<const TCMAPFormat4Table*>(table.get())) subtable = format4;
  if (!subtable) return;
  // Made only now, so that a null Map stays null when no subtable was found.
  if (!Map) Map = std::make_unique<THtCMap>();
  // The four arrays run in parallel; the shortest sets the count, so no index passes an end.
  const size_t segments = std::min(
      {subtable->endCode.size(), subtable->startCode.size(), subtable->idDelta.size(), subtable->idRangeOffset.size()});
  for (size_t s = 0; s < segments; ++s) {
    const uint32_t start = subtable->startCode[s], end = subtable->endCode[s];
    if (subtable->idRangeOffset[s] != 0) {
      // The counter is wider than 16 bits: with an end of 65535 a 16-bit one would wrap and never
      // leave the loop. Glyphs looked up this way need not be consecutive, hence a record for each
      // character.
      for (uint32_t c = start; c <= end; ++c) {
        const uint32_t glyph = subtable->RangeGlyph(s, c);
        Map->AddRec(glyph, glyph, static_cast<int32_t>(c));
      }
    } else {
      // The delta counts modulo 65536, so the whole segment fits one record: start 65 with delta
      // -29 gives 65 + 65507 = 65572, masked to glyph 36.
      const uint32_t delta = static_cast<uint16_t>(subtable->idDelta[s]);
      Map->AddRec((start + delta) & 0xFFFF, (end + delta) & 0xFFFF, static_cast<int32_t>(start));
    }
  }
  // The segments come in character order, but the records are keyed by glyph.
  Map->Sort();
}

bool ToUnicodeCovers(const THtCMap& ToUnicode, const THtCMap& Encoding, int32_t LastChar) {
  const uint32_t last = LastChar == 0 ? 65535u : static_cast<uint32_t>(std::max(LastChar, 0));
  for (const THtCMapRec& rec : Encoding.List())
    if (rec.CStart <= last && !ToUnicode.Find(rec.CStart)) return false;
  // Character -> the code that gave it first.
  std::unordered_map<uint32_t, uint32_t> noted;
  int64_t visited = 0;
  const THtCMAPRecs& list = ToUnicode.List();
  // Runs from the last record to the first, so a character given twice is noted under the code of
  // the later record.
  for (size_t r = list.size(); r > 0; --r) {
    const THtCMapRec& rec = list[r - 1];
    if (!rec.Ligature.empty() || rec.CEnd > last || rec.CEnd < rec.CStart) continue;
    // A map too large to check is not trusted.
    visited += int64_t{rec.CEnd} - rec.CStart + 1;
    if (visited > HtCMapMaxCheckedCodes) return false;
    // The test compares before it decrements: 5 to 7 visits 7, 6, 5, and a range starting at 0
    // ends without unsigned wrap-around.
    for (uint32_t code = rec.CEnd + 1; code-- > rec.CStart;) {
      const uint32_t c = rec.CBase + (code - rec.CStart);
      if (c >= 0x100000) continue;
      const auto [it, added] = noted.emplace(c, code);
      // A repeated character matters only when the encoding separates the two codes: if 65 and 97
      // both give "A" here but decode to "A" and "a" there, the answer is false.
      if (added || it->second == code || c == 32 || c == 126 || c == 0x2022) continue;
      const THtCMapRec* mine = Encoding.Find(code);
      const THtCMapRec* other = Encoding.Find(it->second);
      if (mine && other && (Encoding.Decode(code) != Encoding.Decode(it->second) || mine->Name != other->Name))
        return false;
    }
  }
  return true;
}

int32_t ArabicFormToBase(int32_t CodePoint) {
  // Arabic Presentation Forms-A and -B.
  if (CodePoint < 0xFB50 || CodePoint > 0xFEFF) return -1;
  switch (u_getIntPropertyValue(CodePoint, UCHAR_DECOMPOSITION_TYPE)) {
    case U_DT_ISOLATED:
    case U_DT_FINAL:
    case U_DT_INITIAL:
    case U_DT_MEDIAL: break;
    default: return -1;
  }
  UErrorCode error = U_ZERO_ERROR;
  const icu::Normalizer2* nfkd = icu::Normalizer2::getNFKDInstance(error);
  icu::UnicodeString decomposition;
  // The raw mapping is a single step. U+FE83 gives U+0623, one letter, where the full
  // decomposition would split off the hamza and fail the count below. Lam-alef ligatures such as
  // U+FEFB map to two letters and are refused there.
  if (U_FAILURE(error) || !nfkd->getRawDecomposition(CodePoint, decomposition)) return -1;
  if (decomposition.countChar32() != 1) return -1;
  return decomposition.char32At(0);
}

uint32_t PackRGB(uint32_t R, uint32_t G, uint32_t B) {
  // Clamping keeps a large component out of its neighbour's byte; (300, 128, 0) packs to 0x0080FF,
  // with the top byte zero.
  return std::min(R, 255u) | std::min(G, 255u) << 8 | std::min(B, 255u) << 16;
}

uint32_t PackRGBA(uint8_t R, uint8_t G, uint8_t B, uint8_t A) {
  // Widened before shifting, since a uint8_t promotes to a signed int and an alpha of 128 or more
  // would reach its sign bit.
  return R | uint32_t{G} << 8 | uint32_t{B} << 16 | uint32_t{A} << 24;
}

int32_t CryptFilterKeyBits(TPDFDictionary* EncryptDict) {
  if (!EncryptDict) return 128;
  auto* filters = PdfCast<TPDFDictionary>(EncryptDict->GetObject("CF"));
  const std::string stmf = EncryptDict->GetString("StmF");
  if (!filters || stmf.empty()) return 128;
  auto* filter = PdfCast<TPDFDictionary>(filters->GetObject(stmf));
  if (!filter) return 128;
  int64_t length = filter->GetInt("Length", 0);
  // A length too small to be bits is read as bytes: 16 becomes 128, 5 becomes 40. A value such as
  // 100, not a multiple of 8, falls back to 128 below.
  if (length >= 1 && length <= 39) length *= 8;
  return length >= 40 && length <= 128 && length % 8 == 0 ? static_cast<int32_t>(length) : 128;
}

std::vector<uint8_t> HexTextToBytes(std::string_view Text) {
  std::vector<uint8_t> out;
  out.reserve(Text.size() / 2);
  // -1 means no digit is waiting; 0 cannot serve, being a digit itself. "4 1B>" gives 0x41, then
  // 0xB0 from the lone B.
  int high = -1;
  for (const char ch : Text) {
    if (ch == '>') break;
    int digit;
    if (ch >= '0' && ch <= '9')
      digit = ch - '0';
    else if (ch >= 'A' && ch <= 'F')
      digit = ch - 'A' + 10;
    else if (ch >= 'a' && ch <= 'f')
      digit = ch - 'a' + 10;
    else
      continue;
    if (high < 0) {
      high = digit;
    } else {
      out.push_back(static_cast<uint8_t>(high << 4 | digit));
      high = -1;
    }
  }
  if (high >= 0) out.push_back(static_cast<uint8_t>(high << 4));
  return out;
}

}  // namespace vyk
