// The fuzz entry of the PDF reader's whole document, shared by the libFuzzer target and
// the test that replays its corpus. Header-only so both can compile it without a
// library of their own. Answers the first broken invariant, empty when none: whatever
// the bytes, the document opens or fails with one of the reader's errors (damaged,
// encrypted, a Prev or W that is no number or array); an opened document has pages of
// finite sizes in tree order, an outline whose links name pages of the list or none,
// and each page writes its container, its text and the whole document its style sheet.
// The bytes are read twice: in text mode, and, when an image converter is registered
// (the HTML mode needs one; the tests' replay has it), as HTML with pictures on, where
// the annotations are written and their page links name pages of the list.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

#include "vyk/htcanvas/CanvasErrors.h"
#include "vyk/htcanvas/DocumentConverter.h"
#include "vyk/htoffice/OfficeErrors.h"
#include "vyk/htoffice/pdf/PDFDocument.h"
#include "vyk/htoffice/pdf/PDFPage.h"
#include "vyk/htoffice/pdf/PDFTokenizer.h"
#include "fuzz/PdfFuzzWarnings.h"
#include "vyk/htoffice/pdf/PDFWarnings.h"

namespace fuzz {

// Longer inputs are cut: one input must stay cheap to run.
inline constexpr size_t kPdfDocumentFuzzMaxLength = 512 * 1024;


// The invariants of an opened document; empty when they hold.
inline std::string PdfDocumentInvariants(vyk::TPDFDocument& Document) {
  const int32_t count = Document.PageCount();
  for (int32_t i = 0; i < count; ++i) {
    const vyk::TPDFPage& page = *Document.Pages(i);
    if (!std::isfinite(page.Width) || !std::isfinite(page.Height) || page.Width < 0 || page.Height < 0)
      return "page " + std::to_string(i) + " has no finite size";
    if (page.Rotate < 0 || page.Rotate >= 360) return "page " + std::to_string(i) + " turns by " +
                                                       std::to_string(page.Rotate);
    if (page.PageIndex != i && page.PageIndex != -1)
      return "page " + std::to_string(i) + " has the index " + std::to_string(page.PageIndex);
  }
  for (const vyk::THtTOCRec& entry : Document.TOC) {
    if (entry.Level < 1) return "an outline entry at level " + std::to_string(entry.Level);
    if (entry.Link.empty()) continue;
    const std::string link = platform::StringToUtf8(entry.Link);
    if (link.rfind("pdfpage", 0) != 0) return "the outline link " + link;
    const int64_t index = std::stoll(link.substr(7));
    if (index < -1 || index >= count) return "the outline link " + link + " names no page";
  }
  const platform::String styled = Document.GetStyledHTML();
  if (styled.rfind(u"<style>", 0) != 0) return "the styled HTML starts without its style sheet";
  for (int32_t i = 0; i < count; ++i)
    if (Document.Pages(i)->GetHTML().find(u"class=\"part pdfpage\"") == platform::String::npos)
      return "page " + std::to_string(i) + " writes no container";
  Document.AsText(vyk::THtTextCallback());
  return {};
}

// Every "#pdfpage<n>" link of the HTML names a page below Count.
inline std::string PdfPageLinkInvariant(const platform::String& Html, int32_t Count) {
  const std::u16string_view mark = u"href=\"#pdfpage";
  for (size_t at = Html.find(mark); at != platform::String::npos; at = Html.find(mark, at + 1)) {
    size_t end = at + mark.size();
    int64_t index = 0;
    while (end < Html.size() && Html[end] >= u'0' && Html[end] <= u'9' && index < Count) index = index * 10 + (Html[end++] - u'0');
    if (index >= Count) return "a link to page " + std::to_string(index) + " of " + std::to_string(Count);
  }
  return {};
}

// Opens the bytes as Document; false (with nothing wrong) for a file the reader refuses.
inline bool PdfFuzzOpen(vyk::TPDFDocument& Document, const uint8_t* Data, size_t Size) {
  try {
    Document.LoadFromBytes(vyk::THtBytes(Data, Data + Size));
    return true;
  } catch (const vyk::EHtOfficeFileCorrupted&) {
  } catch (const vyk::EHtOfficeFileEncrypted&) {
  } catch (const vyk::EInvalidCast&) {
  }
  return false;
}

inline std::string PdfDocumentForFuzzing(const uint8_t* Data, size_t Size) {
  // The start-up step of the tokenizer; a fuzzing program runs no start-up list.
  vyk::InitPdfCharClasses();
  const size_t size = std::min(Size, kPdfDocumentFuzzMaxLength);
  const TPdfFuzzWarningsOff quiet;
  std::string fault;
  try {
    vyk::TPDFDocument document;
    // Text mode needs no image service: the entry reads the structure only.
    document.TextMode = true;
    if (PdfFuzzOpen(document, Data, size)) {
      try {
        fault = PdfDocumentInvariants(document);
      } catch (const vyk::EHtOfficeFileCorrupted&) {
        // A lazily read object may still be damaged.
      }
    }
    vyk::TPDFDocument html;
    // Pictures on: content, fonts, images and the security handler run end to end.
    html.SetImages(true);
    if (fault.empty() && vyk::THtDocumentConverter::ImageConverter() && PdfFuzzOpen(html, Data, size)) {
      try {
        for (int32_t i = 0; i < html.PageCount() && fault.empty(); ++i)
          fault = PdfPageLinkInvariant(html.Pages(i)->GetHTML(), html.PageCount());
      } catch (const vyk::EHtOfficeFileCorrupted&) {
      }
    }
  } catch (const std::exception& e) {
    fault = std::string("escaped: ") + vyk::DescribeException(e);
  }
  return fault;
}

}  // namespace fuzz
