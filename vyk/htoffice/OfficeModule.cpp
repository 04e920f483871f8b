#include "vyk/htoffice/OfficeModule.h"

#include "vyk/htoffice/chm/CHMContainer.h"
#include "vyk/htoffice/docx/DOCXDocument.h"
#include "vyk/htoffice/docx/DOCXLabelFonts.h"
#include "vyk/htoffice/docx/DOCXNode.h"
#include "vyk/htoffice/docx/DOCXVmlLine.h"
#include "vyk/htoffice/drawing/ShapeLibrary.h"
#include "vyk/htoffice/ebook/EPUBDocument.h"
#include "vyk/htoffice/ebook/FB2Document.h"
#include "vyk/htoffice/FormatQualifier.h"
#include "vyk/htoffice/HTMLContainer.h"
#include "vyk/htoffice/markdown/MarkDownDocument.h"
#include "vyk/htoffice/metafile/MetafileDocument.h"
#include "vyk/htoffice/msg/OutlookMessage.h"
#include "vyk/htoffice/pdf/PDFDocument.h"
#include "vyk/htoffice/pdf/PDFExport.h"
#include "vyk/htoffice/pdf/PDFProcessor.h"
#include "vyk/htoffice/pdf/PDFTokenizer.h"
#include "vyk/htoffice/pict/PictureConverters.h"
#include "vyk/htoffice/presentation/PPTXDocument.h"
#include "vyk/htoffice/presentation/PowerPointDocument.h"
#include "vyk/htoffice/rtf/RTFDocument.h"
#include "vyk/htoffice/sheets/ExcelDocument.h"
#include "vyk/htoffice/sheets/SXCConverter.h"
#include "vyk/htoffice/sheets/XLSXDocument.h"
#include "vyk/htoffice/text/CSVDocument.h"
#include "vyk/htoffice/text/TextDocument.h"
#include "vyk/htoffice/word/WordDocument.h"

namespace vyk {

namespace {

template <class T>
std::shared_ptr<IHtDocumentConverter> Make() {
  return std::make_shared<T>();
}

// XLSB is read by the XLSX reader, PCT by the PICT reader, CHML by the CHM reader and
// CFG by the text reader: each pair has two converter objects of one class.
constexpr TOfficeConverterRow kRows[] = {
    {u"DOC", u"*.doc", u"Word 97-2003", "TDOCConverterInt", Make<TDOCConverterInt>},
    {u"DOCX", u"*.docx", u"Word", "TDOCXConverterInt", Make<TDOCXConverterInt>},
    {u"XLS", u"*.xls", u"Excel 97-2003", "TXLSConverterInt", Make<TXLSConverterInt>},
    {u"XLSX", u"*.xlsx", u"Excel", "TXLSXConverterInt", Make<TXLSXConverterInt>},
    {u"XLSB", u"*.xlsb", u"Excel Binary", "TXLSXConverterInt", Make<TXLSXConverterInt>},
    {u"PPT", u"*.ppt", u"PowerPoint 97-2003", "TPPTConverterInt", Make<TPPTConverterInt>},
    {u"PPTX", u"*.pptx", u"PowerPoint", "TPPTXConverterInt", Make<TPPTXConverterInt>},
    {u"EPUB", u"*.epub", u"EPub", "TEPUBConverterInt", Make<TEPUBConverterInt>},
    {u"PDF", u"*.pdf", u"PDF", "TKestrovaInt", Make<TKestrovaInt>},
    {u"RTF", u"*.rtf", u"Rich Text Format", "TRTFConverterInt", Make<TRTFConverterInt>},
    {u"HTML", u"*.html", u"HTML", "THTMLConverterInt", Make<THTMLConverterInt>},
    {u"HTM", u"*.htm", u"HTML", "THTMLConverterInt", Make<THTMLConverterInt>},
    {u"TXT", u"*.txt", u"Text", "TTextConverterInt", Make<TTextConverterInt>},
    {u"CSV", u"*.csv", u"Comma Separated", "TCSVConverterInt", Make<TCSVConverterInt>},
    {u"CFG", u"*.cfg", u"Config", "TTextConverterInt", Make<TTextConverterInt>},
    {u"MD", u"*.md", u"Markdown", "TMarkDownConverterInt", Make<TMarkDownConverterInt>},
    {u"MSG", u"*.msg", u"Message", "TOutlookOfficeMessageConverterInt", Make<TOutlookOfficeMessageConverterInt>},
    {u"FB2", u"*.fb2", u"FB2", "TFB2ConverterInt", Make<TFB2ConverterInt>},
    {u"PICT", u"*.pict", u"PICT", "TPictConverterInt", Make<TPictConverterInt>},
    {u"PCT", u"*.pct", u"PICT", "TPictConverterInt", Make<TPictConverterInt>},
    {u"SXC", u"*.sxc", u"SXC", "TSXCConverterInt", Make<TSXCConverterInt>},
    {u"CHM", u"*.chm", u"CHM", "TCHMConverterInt", Make<TCHMConverterInt>},
    {u"CHML", u"*.chml", u"CHM", "TCHMConverterInt", Make<TCHMConverterInt>},
    {u"TIFF", u"*.tiff", u"TIFF", "TTiffConverterInt", Make<TTiffConverterInt>},
    {u"TIF", u"*.tif", u"TIF", "TTiffConverterInt", Make<TTiffConverterInt>},
    // Deliberately three rows more, after the others so that their places stand: the
    // longer Markdown extension (such files converted to PDF, read as a page, and were
    // refused to HTML), and metafiles as documents (read as text, pages of mojibake).
    {u"MARKDOWN", u"*.markdown", u"Markdown", "TMarkDownConverterInt", Make<TMarkDownConverterInt>},
    {u"EMF", u"*.emf", u"EMF", "TMetafileConverterInt", Make<TMetafileConverterInt>},
    {u"WMF", u"*.wmf", u"WMF", "TMetafileConverterInt", Make<TMetafileConverterInt>},
};
static_assert(std::size(kRows) == 28);

bool Started = false;

}  // namespace

std::span<const TOfficeConverterRow> OfficeConverterTable() { return kRows; }

void RegisterOfficeConverters(TOfficeConverterMaker AStandIn) {
  for (const TOfficeConverterRow& row : kRows) {
    const TOfficeConverterMaker make = row.Make ? row.Make : AStandIn;
    if (make) THtDocumentConverter::RegisterConverter(row.FileType, row.FileExt, row.Name, make());
  }
  THtDocumentConverter::RegisterFormatQualifier(std::make_shared<THtFormatQualifier>());
}

// In the module's order: its locks (the metafile glyph-cache lock is the metafile
// unit's; the preset-shape lock is the drawing library's, the DOCX label-font lock the
// label measuring's),
// the PDF character classes and the DOCX element classes, then the converters and the
// qualifier, then the library's own "PDF" exporter. Readers that bring a table or an
// exporter add their step here in that order.
void InitializeOffice() {
  if (Started) return;
  Started = true;
  InitializeOfficeDrawing();
  RegisterDocxLineEndMarkers();
  CreateDocxLabelFontLock();
  InitPdfCharClasses();
  RegisterDocxElementClasses();
  RegisterOfficeConverters();
  RegisterPDFExport();
}

// The PDF operator table, then the preset library, when one was built, before its lock,
// then the DOCX label fonts before theirs.
void FinalizeOffice() {
  FreePdfCommands();
  FinalizeOfficeDrawing();
  ClearDocxLabelFontCache();
  FreeDocxLabelFontLock();
  Started = false;
}

}  // namespace vyk
