#include "vyk/htoffice/pdf/PDFCMap.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>

#include "vyk/htfonts/CFFFont.h"
#include "vyk/htfonts/GlyphNames.h"
#include "vyk/htfonts/PdfEncoding.h"
#include "vyk/htoffice/pdf/PDFArray.h"
#include "vyk/htoffice/pdf/PDFDictionary.h"
#include "vyk/htoffice/pdf/PDFLine.h"
#include "vyk/htpdf/PDFWriter.h"

namespace vyk {

namespace {

// The code a value came from, and the glyph that gave it.
struct TReverseRec {
  uint32_t Code;
  String Name;
};

// Private values: a code's own (0xE000 + code, codes below 0x1000), then the repeats'.
constexpr uint32_t kPrivateCodes = 0xE000;
constexpr uint32_t kPrivateRepeats = 0xF000;
constexpr uint32_t kPrivateLast = 0xF8FF;

std::string Ascii(std::u16string_view Text) {
  std::string out;
  out.reserve(Text.size());
  for (const char16_t c : Text) out += static_cast<char>(c);
  return out;
}

}  // namespace

TPDFCMap::TPDFCMap(const TPDFDictionary& EncodingDict, const TPDFEncodingFont& Font) {
  int64_t last = Font.LastChar;
  // Unlike the design this replaces, whose values for glyphs without a character ran on
  // from 256 (Latin letters: CJK headings read "AĀCĀDĀ"), they are private values: a
  // glyph name that names no character takes 0xE000 + its code, a repeated character
  // the next value from 0xF000.
  uint32_t privateValue = kPrivateRepeats;
  if (last <= 0) last = 0xFFFF;

  const std::string base = EncodingDict.GetString("BaseEncoding");
  const THtCMap* source = nullptr;
  if (base == "WinAnsiEncoding") {
    EncodingKind = 2;
    source = TPDFEncoding::WinAnsiEncoding();
  } else if (base == "MacRomanEncoding") {
    EncodingKind = 3;
    source = TPDFEncoding::MacRomanEncoding();
  }
  if (source) {
    if (Font.IsType1 && Font.CFFProgram) {
      // Only the glyphs the embedded program has; the others would draw nothing.
      for (const THtCMapRec& r : source->List())
        if (int64_t{r.CStart} <= last && Font.CFFProgram->GlyphIndex(Ascii(r.Name)) >= 0)
          Records().push_back(r);
      IsIdentity = source->IsIdentity;
    } else {
      Assign(*source, static_cast<int32_t>(last));
    }
  }

  auto* differences = PdfCast<TPDFArray>(EncodingDict.GetObject("Differences"));
  if (differences) {
    EnsureGlyphTables();
    std::unordered_map<uint32_t, TReverseRec> reverse;
    for (const THtCMapRec& r : List())
      if (int64_t{r.CStart} <= last) reverse.try_emplace(r.CBase, TReverseRec{r.CStart, r.Name});

    int64_t c = -1;
    for (size_t i = 0; i < differences->Count(); ++i) {
      ++c;
      TPDFObject* item = differences->Items(i);
      if (!item) continue;
      if (auto* number = PdfCast<TPDFNumberObject>(item)) {
        // Simple fonts' codes are bytes; a number outside 16 bits names no code.
        c = static_cast<int64_t>(std::nearbyint(std::clamp(number->AsNumber(), 0.0, 65535.0))) - 1;
        continue;
      }
      auto* nameObject = PdfCast<TPDFNameObject>(item);
      if (!nameObject || c < 0) continue;
      const String name = platform::AsciiToString(nameObject->Name());
      const uint32_t code = static_cast<uint32_t>(c);

      int32_t decoded = 0;
      String text;
      if (AdobeGlyphList) AdobeGlyphList->DecodeGlyphName(name, decoded, text);
      uint32_t value = static_cast<uint32_t>(decoded);
      if (value == 0 && name != u".notdef") value = code < kPrivateRepeats - kPrivateCodes ? kPrivateCodes + code : code;

      PCMAPRec r = Find(code);
      const auto s = reverse.find(value);
      if (s != reverse.end() && (!r || r->CStart != s->second.Code) &&
          (s->second.Name != name || (!Font.IsType1 && Font.HasFontProgram)))
        value = privateValue <= kPrivateLast ? privateValue++ : kPrivateCodes + (code & 0xFFF);

      if (r) {
        r->CBase = value;
        r->Name = name;
        r->Ligature = text;
      } else {
        InsertRec(code, code, static_cast<int32_t>(value), text, name);
      }
      reverse.insert_or_assign(value, TReverseRec{code, name});
    }
  }
  Sort();
  // Kept for the font's life: the room the records grew into is let go.
  Records().shrink_to_fit();
}

void TPDFCMap::DecodeCodes(const THtCMap& Map, std::span<const uint8_t> Bytes, TPDFLine& Run, int32_t CodeBytes,
                           TPDFLigatures UseLigatures, const std::bitset<256>* SingleByteCodes) {
  const bool wide = CodeBytes == 2;
  const int32_t room =
      static_cast<int32_t>(std::min<size_t>(Bytes.size() / (wide && !SingleByteCodes ? 2 : 1) * 2 + 2, kPdfMaxLineChars));
  Run.EnsureRoom(room);
  const int32_t first = Run.Count;
  auto put = [&](char16_t ch) {
    if (Run.Count >= static_cast<int32_t>(Run.Text.size()) && Run.EnsureRoom(1) == 0) return;
    Run.Text[static_cast<size_t>(Run.Count++)] = ch;
  };

  size_t i = 0;
  while (i < Bytes.size()) {
    uint32_t code = Bytes[i++];
    if (wide && i < Bytes.size() && !(SingleByteCodes && SingleByteCodes->test(code))) code = (code << 8) | Bytes[i++];
    if (Run.CodeCount >= static_cast<int32_t>(Run.Codes.size()) && Run.EnsureRoom(1) == 0) break;
    Run.Codes[static_cast<size_t>(Run.CodeCount++)] = static_cast<uint16_t>(code);

    const THtCMapRec* r = Map.Find(code);
    if (!r) {
      put(static_cast<char16_t>((code + static_cast<uint32_t>(Map.CIDShift)) & 0xFFFF));
    } else if (!r->Ligature.empty() && UseLigatures == TPDFLigatures::Expand) {
      Run.EnsureRoom(static_cast<int32_t>(r->Ligature.size()));
      for (const char16_t ch : r->Ligature) put(ch);
    } else {
      const uint32_t v = code - r->CStart + r->CBase;
      if (v > 0xFFFF) {
        put(static_cast<char16_t>(0xD800 + (((v - 0x10000) >> 10) & 0x3FF)));
        put(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
      } else {
        put(static_cast<char16_t>(v));
      }
    }
  }
  Run.EnsureRoom(0);
  for (int32_t k = first + 1; k <= Run.Count; ++k) Run.Adjust[static_cast<size_t>(k)] = 0;
}

std::unique_ptr<TPDFCMap> TPDFCMap::CopyWithoutLigatures() const {
  auto copy = std::make_unique<TPDFCMap>();
  copy->CodeSpaceBytes = CodeSpaceBytes;
  copy->CIDShift = CIDShift;
  copy->IsIdentity = IsIdentity;
  copy->EncodingKind = EncodingKind;
  for (const THtCMapRec& r : List())
    if (r.Ligature.empty() && r.CBase != 0)
      copy->AddRec(r.CStart, r.CEnd, static_cast<int32_t>(r.CBase), {}, r.Name);
  copy->Sort();
  return copy;
}

namespace {

void WriteHex(THtPDFWriter& Writer, uint32_t Value) {
  char digits[16];
  const int n = std::snprintf(digits, sizeof digits, "%04X", Value);
  Writer.Name(std::string_view(digits, static_cast<size_t>(n)));
}

// A destination value as UTF-16BE: one unit, or a surrogate pair above U+FFFF.
void WriteValue(THtPDFWriter& Writer, uint32_t Value) {
  if (Value <= 0xFFFF) {
    WriteHex(Writer, Value);
    return;
  }
  WriteHex(Writer, 0xD800 + (((Value - 0x10000) >> 10) & 0x3FF));
  WriteHex(Writer, 0xDC00 + (Value & 0x3FF));
}

struct TToUnicodeEntry {
  uint32_t Start;
  uint32_t End;
  uint32_t Value;
  // A ligature's text, written instead of Value.
  String Text;
};

// A bfrange only increments the last byte of its source and destination, so a range
// is cut where either would carry into the byte before. Values past Unicode are left out.
void SplitRange(const THtCMapRec& R, std::vector<TToUnicodeEntry>& Ranges, std::vector<TToUnicodeEntry>& Singles) {
  uint64_t start = R.CStart;
  uint64_t value = R.CBase;
  while (start <= R.CEnd && value <= 0x10FFFF) {
    const uint64_t room = std::min(0xFF - (start & 0xFF), 0xFF - (value & 0xFF));
    const uint64_t end = std::min<uint64_t>(R.CEnd, start + room);
    auto& list = end == start ? Singles : Ranges;
    list.push_back({static_cast<uint32_t>(start), static_cast<uint32_t>(end), static_cast<uint32_t>(value), {}});
    value += end - start + 1;
    start = end + 1;
  }
}

template <class TWriteEntry>
void WriteBlocks(THtPDFWriter& Writer, const std::vector<TToUnicodeEntry>& Entries, std::string_view Begin,
                 std::string_view End, TWriteEntry WriteEntry) {
  for (size_t at = 0; at < Entries.size(); at += kToUnicodeBlockEntries) {
    const size_t n = std::min<size_t>(kToUnicodeBlockEntries, Entries.size() - at);
    Writer.Int(static_cast<int64_t>(n));
    Writer.Name(Begin);
    for (size_t k = at; k < at + n; ++k) WriteEntry(Entries[k]);
    Writer.Name(End);
  }
}

}  // namespace

// ISO 32000-1 9.10.3 and the ToUnicode CMap format: codes as two-byte hex strings,
// destinations as UTF-16BE, at most 100 entries per block.
void WriteToUnicodeCMap(const THtCMap& Map, THtPDFWriter& Writer) {
  Writer.Name(
      "/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CIDSystemInfo << /Registry (Adobe) "
      "/Ordering (UCS) /Supplement 0 >> def /CMapName /Adobe-Identity-UCS def /CMapType 2 def 1 "
      "begincodespacerange <0000> <FFFF> endcodespacerange ");
  std::vector<TToUnicodeEntry> ranges, singles;
  for (const THtCMapRec& r : Map.List()) {
    // The code space is two bytes: a wider code cannot be written.
    if (r.CStart > r.CEnd || r.CStart > 0xFFFF) continue;
    THtCMapRec clipped = r;
    clipped.CEnd = std::min<uint32_t>(r.CEnd, 0xFFFF);
    if (!r.Ligature.empty()) {
      // Each code of a ligature record stands for the whole text, in a bfchar entry.
      for (uint32_t c = clipped.CStart; c <= clipped.CEnd; ++c) singles.push_back({c, c, 0, r.Ligature});
      continue;
    }
    SplitRange(clipped, ranges, singles);
  }
  WriteBlocks(Writer, ranges, "beginbfrange ", "endbfrange ", [&](const TToUnicodeEntry& e) {
    Writer.Name("<");
    WriteHex(Writer, e.Start);
    Writer.Name("><");
    WriteHex(Writer, e.End);
    Writer.Name("><");
    WriteValue(Writer, e.Value);
    Writer.Name(">");
  });
  WriteBlocks(Writer, singles, "beginbfchar ", "endbfchar ", [&](const TToUnicodeEntry& e) {
    Writer.Name("<");
    WriteHex(Writer, e.Start);
    Writer.Name("><");
    if (e.Text.empty())
      WriteValue(Writer, e.Value);
    else
      for (const char16_t u : e.Text) WriteHex(Writer, u);
    Writer.Name(">");
  });
  Writer.Name("endcmap CMapName currentdict /CMap defineresource pop end end");
}

}  // namespace vyk
