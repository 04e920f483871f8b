// The fuzz entry of the PDF reader's fonts and CMaps, shared by the libFuzzer target
// and the test that replays its corpus. Header-only so both can compile it without a
// library of their own. The bytes are PDF objects (indirect ones are registered by
// number, so that references resolve: an embedded program, a ToUnicode stream and an
// encoding CMap reach the fonts that way); every font dictionary among them is loaded
// and decodes every string read, and every stream is read as a CMap and written back
// as a ToUnicode map. Each font then shows the strings through the text operators (Tj,
// TJ with adjustments, ' and " with spacing, a rotated Tm, render mode 3), in HTML mode
// and in the text mode, and every other stream runs as a content stream over it.
// Answers the first broken invariant, empty when none: whatever the objects, a font
// loads (or is refused with the invalid-cast, damaged-file or conversion error), its glyph line
// stays inside its buffers, its text widths are finite, and the text run of the page
// output stays inside its array.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/PdfObjectFuzzEntry.h"
#include "platform/rtl/BinaryStream.h"
#include "platform/rtl/Exception.h"
#include "vyk/htcanvas/CanvasErrors.h"
#include "vyk/htoffice/pdf/PDFCMap.h"
#include "vyk/htoffice/pdf/PDFCMapStream.h"
#include "vyk/htoffice/pdf/PDFDocument.h"
#include "vyk/htoffice/pdf/PDFFont.h"
#include "vyk/htoffice/pdf/PDFFontLoader.h"
#include "vyk/htoffice/pdf/PDFLine.h"
#include "vyk/htoffice/pdf/PDFOutput.h"
#include "vyk/htoffice/pdf/PDFProcessor.h"
#include "vyk/htoffice/pdf/PDFState.h"
#include "vyk/htpdf/PDFWriter.h"

namespace fuzz {

inline constexpr size_t kPdfFontFuzzMaxLength = 64 * 1024;
inline constexpr size_t kPdfFontFuzzMaxFonts = 32;

inline std::string PdfLineInvariants(const vyk::TPDFLine& Line) {
  if (Line.Count < 0 || static_cast<size_t>(Line.Count) > Line.Text.size()) return "the line counts past its text";
  if (Line.CodeCount < 0 || static_cast<size_t>(Line.CodeCount) > Line.Codes.size())
    return "the line counts past its codes";
  if (Line.Adjust.size() < static_cast<size_t>(Line.Count) + 1) return "the line has fewer adjustments than characters";
  if (Line.Count > vyk::kPdfMaxLineChars) return "the line passed its limit";
  return {};
}

// Content streams run over each font.
inline constexpr size_t kPdfFontFuzzMaxContents = 4;

inline std::string PdfHexString(std::span<const uint8_t> Bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out = "<";
  for (const uint8_t b : Bytes) out += {kDigits[b >> 4], kDigits[b & 15]};
  return out + ">";
}

// Content over Font in a fresh page output, as HTML or as plain text.
inline std::string PdfShowForFuzzing(vyk::TPDFDocument& Document, vyk::TPDFFont& Font, const std::string& Content,
                                     bool TextMode) {
  Document.TextMode = TextMode;
  vyk::TPDFOutput output(&Document, nullptr);
  output.HTMLMode = !TextMode;
  const vyk::THtBytes bytes(Content.begin(), Content.end());
  try {
    vyk::TPDFProcessor processor(bytes, nullptr, nullptr, &output);
    processor.State->Font = &Font;
    processor.State->FontSize = 12;
    processor.Execute(vyk::HtIdentityMatrix());
  } catch (const vyk::EHtOfficeFileCorrupted&) {
    // Damaged content (a name with a bad escape): the page is left empty.
    Document.TextMode = false;
    return {};
  }
  if (output.RunCount < 0 || output.RunCount > vyk::kPdfMaxRunChars) return "the text run counts past its array";
  if (!TextMode) output.Finish();
  Document.TextMode = false;
  return {};
}

inline std::string PdfFontsForFuzzing(const uint8_t* Data, size_t Size) {
  vyk::InitPdfCharClasses();
  const size_t size = std::min(Size, kPdfFontFuzzMaxLength);
  const auto data = std::make_shared<const vyk::THtBytes>(Data, Data + size);
  const vyk::TPdfWarningProc savedSink = vyk::PdfWarningSink;
  vyk::PdfWarningSink = PdfFuzzIgnoreWarning;
  std::string fault;
  try {
    vyk::TPDFDocument document;
    const std::vector<vyk::TPDFObject*> candidates = PdfFuzzReadObjects(data, document);
    std::vector<vyk::TPDFFont*> fonts;
    for (vyk::TPDFObject* c : candidates) {
      if (fonts.size() >= kPdfFontFuzzMaxFonts) break;
      auto* dict = vyk::PdfCast<vyk::TPDFDictionary>(c);
      if (!dict || dict->GetString("Type") != "Font") continue;
      try {
        fonts.push_back(vyk::LoadPDFFont(document, *dict));
      } catch (const vyk::EInvalidCast&) {
        // A descriptor or descendant of the wrong kind.
      } catch (const vyk::EHtOfficeFileCorrupted&) {
        // Damaged stream data.
      } catch (const platform::EConvertError&) {
        // A FirstChar or LastChar that is no number: Tf keeps the previous font then.
      }
    }
    for (vyk::TPDFFont* font : fonts) {
      vyk::TPDFLine line;
      for (vyk::TPDFObject* c : candidates) {
        if (c->Kind() != vyk::TPDFKind::String && c->Kind() != vyk::TPDFKind::HexString) continue;
        font->DecodeText(c->AsBytes(), line);
        fault = PdfLineInvariants(line);
        if (!fault.empty()) break;
        if (!std::isfinite(font->TextWidth(line, 12))) fault = "a text width is not finite";
        line.Clear();
      }
      if (!fault.empty()) break;
    }
    std::string shown = "BT 10 50 Td ";
    std::vector<std::string> contents;
    for (vyk::TPDFObject* c : candidates) {
      if (c->Kind() == vyk::TPDFKind::String || c->Kind() == vyk::TPDFKind::HexString) {
        const std::string s = PdfHexString(c->AsBytes());
        shown += s + " Tj [" + s + " -250 " + s + " 900] TJ 1 Tc 2 Tw " + s + " ' 0.5 -1 " + s +
                 " \" 0 1 -1 0 30 30 Tm 3 Tr " + s + " Tj 0 Tr 1 0 0 1 10 20 Tm 50 Tz " + s + " Tj 100 Tz ";
      } else if (auto* stream = vyk::PdfCast<vyk::TPDFStreamObject>(c);
                 stream && contents.size() < kPdfFontFuzzMaxContents) {
        try {
          const vyk::THtBytes& bytes = stream->GetDecodedBytes();
          contents.emplace_back(bytes.begin(), bytes.end());
        } catch (const vyk::EHtOfficeFileCorrupted&) {
        }
      }
    }
    contents.push_back(shown + "ET");
    for (vyk::TPDFFont* font : fonts)
      for (const std::string& content : contents)
        for (const bool textMode : {false, true})
          if (fault.empty()) fault = PdfShowForFuzzing(document, *font, content, textMode);
    for (vyk::TPDFObject* c : candidates) {
      auto* stream = vyk::PdfCast<vyk::TPDFStreamObject>(c);
      if (!stream || !fault.empty()) continue;
      try {
        vyk::TPDFCMap* map = vyk::ParseCMapStream(*stream);
        platform::TMemoryStream out;
        vyk::THtPDFWriter writer(out);
        vyk::WriteToUnicodeCMap(*map, writer);
      } catch (const vyk::EHtOfficeFileCorrupted&) {
      }
    }
  } catch (const std::exception& e) {
    fault = std::string("raised: ") + vyk::DescribeException(e);
  }
  vyk::PdfWarningSink = savedSink;
  return fault;
}

}  // namespace fuzz
