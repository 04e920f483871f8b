/*
 * Converts RTF data to HTML or, in text mode, to plain text. ParseDocument resets the page
 * geometry, reads all the bytes and runs a TRTFProcessor that is given this document to fill in.
 * The open paragraph and section are then finished, and the collected paragraphs are written to
 * Html. For HTML, sections and lists are resolved first, and headers and footers go out as running
 * blocks ahead of the body. The style sheet is fetched from the processor last.
 */
#include "vyk/htoffice/rtf/RTFDocument.h"

#include <string_view>

#include "vyk/htmlpars/HtmlOutput.h"
#include "vyk/htoffice/docx/DOCXAltChunk.h"
#include "vyk/htoffice/rtf/RTFParaWriter.h"
#include "vyk/htoffice/rtf/RTFProcessor.h"
#include "vyk/htutils/StringUtils.h"

namespace vyk {

HT_OFFICE_DOCUMENT_CLASS_IMPL(TRTFDocument, THtOfficeDocument);

namespace {

bool HasRtfSignature(const THtBytes& Data) {
  constexpr std::string_view kSignature = "{\\rtf";
  // The signature may stand a little way into the data, at any of the first kSignatureWindow
  // offsets; data too short for it gives false.
  for (size_t i = 0; i < TRTFDocument::kSignatureWindow && i + kSignature.size() <= Data.size(); ++i)
    if (std::string_view(reinterpret_cast<const char*>(Data.data()) + i, kSignature.size()) == kSignature) return true;
  return false;
}

}  // namespace

void TRTFDocument::ParseDocument() {
  if (DocxAltChunkDepth() > 0) Embedded = true;
  PaperWidth = 0;
  PaperHeight = 0;
  MarginTop = MarginRight = MarginBottom = MarginLeft = 48;
  THtBytes data = ReadRest();
  // A missing signature does not stop the conversion; it only drops the page geometry.
  NoRtfSignature = !HasRtfSignature(data);
  TRTFProcessor processor(std::move(data), *this);
  processor.Parse();
  // A last paragraph without its own \par is still open here and has to be ended before its
  // section is.
  processor.EndPara();
  processor.FinishLastSection();
  if (TextMode)
    WriteRtfText(processor);
  else
    WriteRtfHtml(processor);
  StylesCss = processor.GetDocumentCss();
}

void TRTFDocument::WriteRtfText(TRTFProcessor& Processor) {
  const TRTFParaList& paras = Processor.FMainDest->Paras;
  for (int32_t i = 0; i < paras.Count(); ++i) {
    Html.Add(paras.Para(i)->Text);
    Html.Add(u"\r\n");
  }
}

void TRTFDocument::WriteRtfHtml(TRTFProcessor& Processor) {
  // The \info title is the HTML's title (the element draws nothing); an RTF embedded in
  // another document leaves that document's title alone.
  if (const String title = HtTrim(Title); !title.empty() && !Embedded)
    Html.Add(u"<title>").Add(HtEncodeEntities(title)).Add(u"</title>");
  Processor.BuildAllSectionHF();
  Processor.FixupSections();
  LinkRtfLists(Processor, *Processor.FMainDest);
  for (TObject* item : Processor.FHFDests.List()) {
    auto* dest = static_cast<TRTFDestination*>(item);
    if (dest->Paras.Count() == 0) continue;
    Html.Add(u"<div id=\"").Add(dest->Name).Add(u"\" class=\"");
    if (dest->Name.starts_with(u"header"))
      Html.Add(u"pageheader\" style=\"position:running(heading);left: 0%; width: 100%;");
    else
      Html.Add(u"pagefooter\" style=\"position:running(footer);left: 0%; width: 100%;");
    Html.Add(Processor.RefPadding(dest->Name)).Add(u"\">");
    WriteRtfParagraphs(Processor, *dest, Html);
    Html.Add(u"</div>");
  }
  WriteRtfParagraphs(Processor, *Processor.FMainDest, Html);
}

String TRTFDocument::AsText(const THtTextCallback& OnText) {
  // In text mode the buffer already holds plain text, so there is no markup to take out.
  if (TextMode) return GetHTML();
  return THtOfficeDocument::AsText(OnText);
}

THtBytes TRTFDocument::GetPicture(int32_t Index) {
  if (Index < 0 || static_cast<size_t>(Index) >= Pictures.size()) return {};
  return Pictures[static_cast<size_t>(Index)];
}

const THtClassInfo* TRTFConverterInt::DocumentClass() { return &TRTFDocument::ClassInfo; }

}  // namespace vyk
