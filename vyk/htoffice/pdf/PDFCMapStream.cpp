/*
 * Reads a CMap program token by token and turns its character lists and ranges into records of a
 * TPDFCMap. ParseCMapStream is the way in: it has a reader fill a map the stream owns, and later
 * calls get that same map back. The reader's main loop acts only on section openers; the bfchar
 * and range methods then take tokens up to their closing keyword. On the way they tally empty and
 * multi-character destinations, from which the last step sets the map's cluster flag.
 */
#include "vyk/htoffice/pdf/PDFCMapStream.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "vyk/htoffice/pdf/PDFCMap.h"
#include "vyk/htoffice/pdf/PDFStreamObject.h"
#include "vyk/htoffice/pdf/PDFTokenizer.h"

namespace vyk {

namespace {

// A destination collects at most this many UTF-16 units.
constexpr size_t kMaxDestinationUnits = 15;

bool IsString(const TPDFToken& T) { return T.Kind == tkString || T.Kind == tkHexString; }

bool IsKeyword(const TPDFToken& T, std::string_view Word) { return T.Kind == tkKeyword && T.Text() == Word; }

// 1 to 3 bytes big-endian; 4 or more as UTF-16BE, the last code point.
uint32_t CodeValue(const THtBytes& B) {
  if (B.size() <= 3) {
    uint32_t v = 0;
    for (const uint8_t b : B) v = (v << 8) | b;
    return v;
  }
  // Only the last code point survives: <00660069> gives 0x69, and the surrogate pair <D835DC00>
  // gives 0x10000 + (0x35 << 10) + 0 = 0x1D400.
  uint32_t last = 0;
  for (size_t i = 0; i + 1 < B.size(); i += 2) {
    const uint32_t u = (uint32_t{B[i]} << 8) | B[i + 1];
    if (u >= 0xD800 && u < 0xDC00 && i + 3 < B.size()) {
      const uint32_t lo = (uint32_t{B[i + 2]} << 8) | B[i + 3];
      if (lo >= 0xDC00 && lo < 0xE000) {
        last = 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00);
        i += 2;
        continue;
      }
    }
    last = u;
  }
  return last;
}

class TCMapReader {
 public:
  TCMapReader(std::span<const uint8_t> Data, TPDFCMap& Map) : FTokens(Data), FMap(Map) {}

  void Run() {
    while (Next()) {
      const TPDFToken& t = FTokens.Current();
      if (IsKeyword(t, "begincodespacerange"))
        ReadCodeSpace();
      else if (IsKeyword(t, "beginbfchar"))
        ReadBfChar();
      else if (IsKeyword(t, "beginbfrange"))
        ReadRanges("endbfrange");
      else if (IsKeyword(t, "begincidrange"))
        ReadRanges("endcidrange");
    }
    FMap.Sort();
    // Needs three empty destinations, one destination of six units or more, and no fewer empties
    // than texts: 5 empties with 4 texts pass, 4 with 5 do not.
    FMap.FClusterText = FEmpty >= 3 && FLongest >= 6 && FEmpty >= FWithText;
  }

 private:
  bool Next() {
    FTokens.ResetHistory();
    std::string error;
    // The error text is dropped: a failed read stops the section and the main loop alike, and the
    // records added so far stay.
    return FTokens.TryNextToken(error);
  }

  void ReadCodeSpace() {
    // Skips the low end and lands on the high one. Only a section's first range counts, as Run
    // ignores the strings that follow: <00> <FF> sets 1, <0000> <FFFF> sets 2.
    if (!Next() || !Next()) return;
    const TPDFToken& high = FTokens.Current();
    if (IsString(high)) FMap.CodeSpaceBytes = high.Bytes.size() <= 1 ? 1 : 2;
  }

  void ReadBfChar() {
    while (Next() && !IsKeyword(FTokens.Current(), "endbfchar")) {
      if (!IsString(FTokens.Current())) continue;
      const uint32_t code = CodeValue(FTokens.Current().Bytes);
      if (!Next()) return;
      const TPDFToken& dest = FTokens.Current();
      if (IsKeyword(dest, "endbfchar")) return;
      if (!IsString(dest)) continue;
      AddChar(code, dest);
    }
  }

  // A bfchar destination: 1 or 2 bytes a value, longer ones UTF-16BE text.
  void AddChar(uint32_t Code, const TPDFToken& Dest) {
    const THtBytes& b = Dest.Bytes;
    if (b.empty()) {
      // An empty destination adds no record here, while ReadRangeArray records the value 0 for
      // one.
      if (Dest.Kind == tkHexString) ++FEmpty;
      return;
    }
    if (b.size() <= 2) {
      FLongest = std::max<size_t>(FLongest, 1);
      const int32_t value = b.size() == 1 ? b[0] : (b[0] << 8) | b[1];
      if (value != 0xFFFD) FMap.AddRec(Code, Code, value);
      return;
    }
    String units;
    uint32_t last = 0;
    for (size_t i = 0; i + 1 < b.size() && units.size() < kMaxDestinationUnits; i += 2) {
      const char16_t u = static_cast<char16_t>((b[i] << 8) | b[i + 1]);
      if (u == 0xFFFD) continue;
      units += u;
      last = u;
      if (u >= 0xD800 && u < 0xDC00 && i + 3 < b.size()) {
        const char16_t lo = static_cast<char16_t>((b[i + 2] << 8) | b[i + 3]);
        if (lo >= 0xDC00 && lo < 0xE000 && units.size() < kMaxDestinationUnits) {
          units += lo;
          last = 0x10000 + ((uint32_t{u} - 0xD800) << 10) + (uint32_t{lo} - 0xDC00);
          i += 2;
        }
      }
    }
    FLongest = std::max(FLongest, b.size() / 2);
    String text;
    // A single surrogate pair is two units but one character, so it stays a plain value.
    // <00660069> keeps the text "fi" with 0x69 as its value, which is what decoding without
    // ligature expansion yields.
    if ((units.size() > 1 && last < 0xFFFF) || units.size() > 2) text = units;
    if (!text.empty()) ++FWithText;
    if (last == 0xFFFD && text.empty()) return;
    FMap.AddRec(Code, Code, static_cast<int32_t>(last), text);
  }

  // bfrange and cidrange: low, high, then a first value (a string, or a CID number) or
  // an array of one destination per code.
  void ReadRanges(std::string_view End) {
    while (Next()) {
      if (IsKeyword(FTokens.Current(), End)) return;
      if (!IsString(FTokens.Current())) continue;
      const uint32_t low = CodeValue(FTokens.Current().Bytes);
      if (!Next()) return;
      if (IsKeyword(FTokens.Current(), End)) return;
      if (!IsString(FTokens.Current())) continue;
      const uint32_t high = CodeValue(FTokens.Current().Bytes);
      if (!Next()) return;
      const TPDFToken& dest = FTokens.Current();
      if (IsKeyword(dest, End)) return;
      // An array is read to its end even when low is above high, so that its items are not taken
      // for the next range's bounds.
      if (dest.Kind == tkArrayStart) {
        ReadRangeArray(low, high);
      } else if (low <= high) {
        if (IsString(dest))
          FMap.AddRec(low, high, static_cast<int32_t>(CodeValue(dest.Bytes)));
        else if (dest.IsNumber() && dest.IntValue >= 0 && dest.IntValue <= 0xFFFFFFFF)
          FMap.AddRec(low, high, static_cast<int32_t>(static_cast<uint32_t>(dest.IntValue)));
      }
    }
  }

  void ReadRangeArray(uint32_t Low, uint32_t High) {
    // 64 bits wide, so that counting past 0xFFFFFFFF cannot wrap round to code 0.
    uint64_t code = Low;
    while (Next()) {
      const TPDFToken& item = FTokens.Current();
      if (item.Kind == tkArrayEnd) return;
      if (!IsString(item)) continue;
      const THtBytes& b = item.Bytes;
      uint32_t value = 0;
      String text;
      if (b.empty()) {
        if (item.Kind == tkHexString) ++FEmpty;
      } else if (b.size() <= 3) {
        value = CodeValue(b);
        FLongest = std::max<size_t>(FLongest, (b.size() + 1) / 2);
      } else {
        FLongest = std::max(FLongest, b.size() / 2);
        for (size_t i = 0; i + 1 < b.size(); i += 2) {
          const char16_t u = static_cast<char16_t>((b[i] << 8) | b[i + 1]);
          // Surrogates stay out of the text, so a lone pair leaves it empty and reaches the record
          // through CodeValue instead.
          if (u >= 0xD800 && u < 0xE000) continue;
          if (text.size() < kMaxDestinationUnits) text += u;
        }
        value = CodeValue(b);
        if (text.size() <= 1) text.clear();
        if (!text.empty()) ++FWithText;
      }
      // Items beyond High are consumed without a record; an empty item still uses up its code,
      // which keeps later items aligned.
      if (code <= High && code <= 0xFFFFFFFF)
        FMap.AddRec(static_cast<uint32_t>(code), static_cast<uint32_t>(code), static_cast<int32_t>(value), text);
      ++code;
    }
  }

  TPDFTokenizer FTokens;
  TPDFCMap& FMap;
  int32_t FEmpty = 0;
  int32_t FWithText = 0;
  // In UTF-16 units, measured before a text is cut to kMaxDestinationUnits.
  size_t FLongest = 0;
};

}  // namespace

TPDFCMap* ParseCMapStream(TPDFStreamObject& Stream) {
  if (Stream.FToUnicode) return Stream.FToUnicode.get();
  // Stored before the data is decoded: should decoding throw, later calls return this empty map
  // and do not try again.
  Stream.FToUnicode = std::make_unique<TPDFCMap>();
  const THtBytes& data = Stream.GetDecodedBytes();
  TCMapReader(data, *Stream.FToUnicode).Run();
  return Stream.FToUnicode.get();
}

}  // namespace vyk
