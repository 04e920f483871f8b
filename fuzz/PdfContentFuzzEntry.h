// The fuzz entry of the PDF content processor, shared by the libFuzzer target and the
// test that replays its corpus. Header-only so both can compile it without a library
// of their own. The bytes are one page's content stream; the page is 75 by 75 points
// with a few colour spaces and a pattern among its resources (no fonts, no images).
// Answers the first broken invariant, empty when none: whatever the bytes, the stream
// runs to its end or stops with the tokenizer's damaged-name error, the too-large error
// of the document's limit or a tint transform's own refusal; saved states and clip
// depth stay within their bounds, the finished SVG opens as many groups as it closes,
// no text is written without a font (the text mode's line breaks aside), and a run in
// text mode writes no SVG at all.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

#include "vyk/htcanvas/CanvasErrors.h"
#include "vyk/htfonts/HtFontException.h"
#include "vyk/htfonts/PSProcessor.h"
#include "vyk/htoffice/OfficeErrors.h"
#include "vyk/htoffice/pdf/PDFDocument.h"
#include "vyk/htoffice/pdf/PDFOutput.h"
#include "vyk/htoffice/pdf/PDFPage.h"
#include "vyk/htoffice/pdf/PDFProcessor.h"
#include "vyk/htoffice/pdf/PDFState.h"
#include "vyk/htoffice/pdf/PDFTokenizer.h"
#include "fuzz/PdfFuzzWarnings.h"
#include "vyk/htoffice/pdf/PDFWarnings.h"

namespace fuzz {

// Longer inputs are cut: one input must stay cheap to run.
inline constexpr size_t kPdfContentFuzzMaxLength = 256 * 1024;
// The document's HTML limit during the run, so that the size check is reached.
inline constexpr int64_t kPdfContentFuzzHtmlLimit = 2 * 1024 * 1024;


// A one-page document whose page has the resources the colour operators look up.
inline std::string PdfContentFuzzPage() {
  const std::string objects[] = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 75 75] /Resources << /ColorSpace << /Gr /DeviceGray "
      "/Ix [/Indexed /DeviceRGB 1 <ff000000ff00>] /Cal [/CalRGB << /WhitePoint [0.95 1 1.09] >>] "
      "/Sep [/Separation /Spot /DeviceRGB << /FunctionType 2 /Domain [0 1] /C0 [0 0 0] /C1 [1 0 0] /N 1 >>] "
      "/Cm /DeviceCMYK /Pat /Pattern >> /Pattern << /P1 << /PatternType 1 >> >> >> >>",
  };
  std::string file = "%PDF-1.7\n";
  std::string xref = "xref\n0 4\n0000000000 65535 f \n";
  for (size_t i = 0; i < 3; ++i) {
    char entry[24];
    std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", file.size());
    xref += entry;
    file += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const size_t at = file.size();
  return file + xref + "trailer\n<< /Size 4 /Root 1 0 R >>\nstartxref\n" + std::to_string(at) + "\n%%EOF\n";
}

inline size_t PdfContentFuzzCount(const platform::String& Text, std::u16string_view Part) {
  size_t n = 0;
  for (size_t at = Text.find(Part); at != platform::String::npos; at = Text.find(Part, at + 1)) ++n;
  return n;
}

// One run of the bytes in HTML or text mode; empty when the invariants hold.
inline std::string PdfContentRun(const uint8_t* Data, size_t Size, bool HtmlMode) {
  const std::string file = PdfContentFuzzPage();
  vyk::TPDFDocument document;
  // Read in text mode, which needs no image service; the HTML run then paints.
  document.SetTextMode(true);
  document.LoadFromBytes(vyk::THtBytes(file.begin(), file.end()));
  if (document.PageCount() != 1) return "the page of the entry does not open";
  if (HtmlMode) {
    document.TextMode = false;
    document.SetImages(true);
  }
  vyk::TPDFPage& page = *document.Pages(0);
  vyk::TPDFOutput output(&document, &page);
  output.HTMLMode = HtmlMode;
  document.FHtmlLimit = kPdfContentFuzzHtmlLimit;
  {
    vyk::TPDFProcessor processor(std::span<const uint8_t>(Data, Size), &page, page.GetResources(), &output);
    try {
      processor.Execute(HtmlMode ? page.PageMatrix : vyk::HtIdentityMatrix());
    } catch (const vyk::EHtOfficeFileCorrupted&) {
    } catch (const vyk::EHtOfficeTooLarge&) {
      return {};
    } catch (const vyk::EPSException&) {
    } catch (const vyk::EHtFontException&) {
    }
    if (processor.StateStack->Count() > static_cast<size_t>(vyk::kPdfMaxSavedStates)) return "too many saved states";
  }
  if (output.ClipDepth < 0 || output.ClipDepth > vyk::kPdfMaxClipDepth)
    return "a clip depth of " + std::to_string(output.ClipDepth);
  document.FHtmlLimit = 0;
  if (HtmlMode) output.Finish();
  const platform::String svg = output.SVGBuffer.AsString();
  if (!HtmlMode && !svg.empty()) return "text mode wrote SVG";
  if (PdfContentFuzzCount(svg, u"<g ") != PdfContentFuzzCount(svg, u"</g>")) return "the groups are not balanced";
  for (const char16_t c : output.TextBuffer.AsString())
    if (HtmlMode || c != u'\r') return "text was written without a font";
  return {};
}

inline std::string PdfContentForFuzzing(const uint8_t* Data, size_t Size) {
  vyk::InitPdfCharClasses();
  const size_t size = std::min(Size, kPdfContentFuzzMaxLength);
  const TPdfFuzzWarningsOff quiet;
  std::string fault;
  try {
    fault = PdfContentRun(Data, size, true);
    if (fault.empty()) fault = PdfContentRun(Data, size, false);
  } catch (const std::exception& e) {
    fault = std::string("escaped: ") + vyk::DescribeException(e);
  }
  return fault;
}

}  // namespace fuzz
