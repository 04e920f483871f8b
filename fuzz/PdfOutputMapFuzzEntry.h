// The fuzz entry of the PDF reader's output maps (vyk/htoffice/pdf/PDFOutputMap.h),
// shared by the libFuzzer target and the test that replays its corpus. Header-only so
// both can compile it without a library of their own. The first byte chooses the font:
// bits 0-1 its kind (Type0, TrueType, Type1), bit 2 an identity CIDToGIDMap, bit 3 the
// text mode; the rest is a ToUnicode CMap, then, after a line "%%program", the bytes of
// an embedded TrueType program (a small font). Answers the first broken invariant, empty
// when none: the font loads, every record of its output map runs forwards, every code
// the ToUnicode map covers stays covered, the decoded line stays inside its buffers, and a composite font whose ranges can be split
// and whose ToUnicode values lie below the private codes shows no value for two codes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "fuzz/PdfFontFuzzEntry.h"
#include "fuzz/PdfObjectFuzzEntry.h"
#include "vyk/htcanvas/CMap.h"
#include "vyk/htcanvas/CanvasErrors.h"
#include "vyk/htoffice/pdf/PDFDocument.h"
#include "vyk/htoffice/pdf/PDFFont.h"
#include "vyk/htoffice/pdf/PDFFontLoader.h"
#include "vyk/htoffice/pdf/PDFLine.h"
#include "vyk/htoffice/pdf/PDFOutputMap.h"

namespace fuzz {

inline constexpr size_t kPdfOutputMapFuzzMaxLength = 64 * 1024;

inline std::string PdfFuzzStream(int Number, const std::string& Data) {
  return std::to_string(Number) + " 0 obj << /Length " + std::to_string(Data.size()) + " >> stream\n" + Data +
         "\nendstream endobj\n";
}

// The invariants of Font's output map beside its ToUnicode map.
inline std::string PdfOutputMapInvariants(vyk::TPDFFont& Font) {
  const vyk::THtCMap* map = Font.EncodingMap;
  const vyk::THtCMap* source = Font.ToUnicodeMap;
  if (!map || !source || Font.HasEncodingCMap || map == source) return {};
  for (const vyk::THtCMapRec& r : map->List())
    if (r.CEnd < r.CStart) return "an output record runs backwards";
  for (const vyk::THtCMapRec& r : source->List())
    if (r.CStart <= r.CEnd && (!map->Find(r.CStart) || !map->Find(r.CEnd))) return "a ToUnicode code lost its record";
  // The promise of uniqueness: codes with room for a private value, values below it.
  if (!vyk::CanSplitRanges(Font) || Font.CodeOffset != 0xE000) return {};
  for (const vyk::THtCMapRec& r : source->List())
    if (r.CEnd >= 0x1000 || (r.Ligature.empty() && uint64_t{r.CBase} + (r.CEnd - r.CStart) >= 0xE000))
      return {};
  std::unordered_map<uint64_t, uint32_t> shown;
  for (const vyk::THtCMapRec& r : map->List()) {
    if (!r.Ligature.empty()) continue;
    for (uint64_t code = r.CStart; code <= r.CEnd; ++code) {
      const uint64_t value = uint64_t{r.CBase} + (code - r.CStart);
      if (!shown.emplace(value, static_cast<uint32_t>(code)).second) return "two codes show one value";
    }
  }
  return {};
}

inline std::string PdfOutputMapForFuzzing(const uint8_t* Data, size_t Size) {
  if (Size == 0) return {};
  vyk::InitPdfCharClasses();
  const uint8_t choice = Data[0];
  std::string rest(reinterpret_cast<const char*>(Data) + 1, std::min(Size, kPdfOutputMapFuzzMaxLength) - 1);
  std::string program = "abcd";
  if (const size_t at = rest.find("\n%%program\n"); at != std::string::npos) {
    program = rest.substr(at + 11);
    rest.resize(at);
  }
  std::string font;
  switch (choice & 3) {
    case 0:
    case 3:
      font = std::string("<< /Type /Font /Subtype /Type0 /BaseFont /F /Encoding /Identity-H /ToUnicode 8 0 R "
                         "/DescendantFonts [<< /Type /Font /Subtype /CIDFontType2 ") +
             ((choice & 4) ? "/CIDToGIDMap 10 0 R " : "") + "/FontDescriptor << /FontFile2 9 0 R >> >>] >>";
      break;
    case 1:
      font = "<< /Type /Font /Subtype /TrueType /BaseFont /F /FirstChar 0 /LastChar 255 /ToUnicode 8 0 R "
             "/FontDescriptor << /FontFile2 9 0 R >> >>";
      break;
    default:
      font = "<< /Type /Font /Subtype /Type1 /BaseFont /F /FirstChar 32 /LastChar 126 /ToUnicode 8 0 R "
             "/FontDescriptor << /FontFile2 9 0 R >> >>";
  }
  std::string identity;
  for (int cid = 0; cid < 64; ++cid) identity += {static_cast<char>(cid >> 8), static_cast<char>(cid & 0xFF)};
  const std::string text = PdfFuzzStream(8, rest) + PdfFuzzStream(9, program) + PdfFuzzStream(10, identity) +
                           "11 0 obj " + font + " endobj\n";
  const auto data = std::make_shared<const vyk::THtBytes>(text.begin(), text.end());
  const vyk::TPdfWarningProc savedSink = vyk::PdfWarningSink;
  vyk::PdfWarningSink = PdfFuzzIgnoreWarning;
  std::string fault;
  try {
    vyk::TPDFDocument document;
    document.TextMode = (choice & 8) != 0;
    PdfFuzzReadObjects(data, document);
    auto* dict = vyk::PdfCast<vyk::TPDFDictionary>(document.GetObjectByNumber(11));
    if (dict) {
      vyk::TPDFFont* loaded = nullptr;
      try {
        loaded = vyk::LoadPDFFont(document, *dict);
      } catch (const vyk::EHtOfficeFileCorrupted&) {
        // Damaged stream data.
      }
      if (loaded) {
        fault = PdfOutputMapInvariants(*loaded);
        vyk::TPDFLine line;
        const std::vector<uint8_t> codes = {0, 1, 0, 2, 0, 0x20, 0x41, 0x42, 0xFF, 0xFF};
        loaded->DecodeText(codes, line);
        if (fault.empty()) fault = PdfLineInvariants(line);
        if (fault.empty()) vyk::CheckUniqueOutput(*loaded);
      }
    }
  } catch (const std::exception& e) {
    fault = std::string("raised: ") + vyk::DescribeException(e);
  }
  vyk::PdfWarningSink = savedSink;
  return fault;
}

}  // namespace fuzz
