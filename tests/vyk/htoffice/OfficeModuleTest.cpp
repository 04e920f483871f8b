/*
 * Checks the office module's converter registry from start-up to finished output: which file types
 * register and in what order, which document class answers each type, and how lookup, replacement
 * and repeated start-up behave. The fixture empties the registry before a test and restores the
 * start-up registry after it, so row positions and counts refer to what the test itself
 * registered. Two tests carry on from the lookup and convert a .doc and an .rtf fixture through
 * the converter found. The others cover what start-up sets beside the rows, the PDF character
 * classes and the PDF exporter, and the exception of a converter that has no document class.
 */
#include "vyk/htoffice/docx/DOCXDocument.h"
#include "vyk/htoffice/OfficeModule.h"

#include <gtest/gtest.h>

#include "platform/rtl/BinaryStream.h"
#include "tests/support/TestSupport.h"
#include "tests/vyk/htcanvas/ConverterRegistrySupport.h"
#include "vyk/htcanvas/PagedExporter.h"
#include "vyk/htimage/ImageConverter.h"
#include "vyk/htoffice/BaseConverter.h"
#include "vyk/htoffice/chm/CHMContainer.h"
#include "vyk/htoffice/ebook/EPUBDocument.h"
#include "vyk/htoffice/ebook/FB2Document.h"
#include "vyk/htoffice/FormatQualifier.h"
#include "vyk/htoffice/HTMLContainer.h"
#include "vyk/htoffice/markdown/MarkDownDocument.h"
#include "vyk/htoffice/metafile/MetafileDocument.h"
#include "vyk/htoffice/msg/OutlookMessage.h"
#include "vyk/htoffice/pdf/PDFDocument.h"
#include "vyk/htoffice/pdf/PDFExport.h"
#include "vyk/htoffice/pdf/PDFTokenizer.h"
#include "vyk/htoffice/pict/PictImage.h"
#include "vyk/htoffice/pict/PictureConverters.h"
#include "vyk/htoffice/presentation/PPTXDocument.h"
#include "vyk/htoffice/presentation/PowerPointDocument.h"
#include "vyk/htoffice/rtf/RTFDocument.h"
#include "vyk/htoffice/sheets/ExcelDocument.h"
#include "vyk/htoffice/sheets/SXCConverter.h"
#include "vyk/htoffice/sheets/XLSXDocument.h"
#include "vyk/htoffice/text/CSVDocument.h"
#include "vyk/htoffice/word/WordDocument.h"

namespace tests::office {
namespace {

using vyk::THtDocumentConverter;

// Stands in for the converters of readers that do not exist yet.
class TStandIn : public vyk::TBaseConverterInt {
 public:
  const vyk::THtClassInfo* DocumentClass() override { return &vyk::THTMLContainer::ClassInfo; }
};
// Returns a new object on each call, so a pointer comparison can tell a converter registered later
// from the one that held the row before.
std::shared_ptr<vyk::IHtDocumentConverter> MakeStandIn() { return std::make_shared<TStandIn>(); }

// The registry is static and shared by the whole test program. A test that registers or finalizes
// converters belongs in this fixture, or its rows would leak into tests that rely on the start-up
// ones.
class TOfficeModule : public ::testing::Test {
 protected:
  // Leaves no rows at all, so positions such as Converters(8) count from the test's own
  // registration.
  void SetUp() override { vyk::FinalizeDocumentConverter(); }
  // Runs after a fatal assertion in the test body too, so a test that stops early still gives the
  // registry back.
  void TearDown() override { vyk::RestoreStartupRegistry(); }

  // Joins the rows' types in registry order with one space between them, so a single string
  // comparison covers the number, order and spelling of the rows. An empty registry gives an empty
  // string.
  static std::string Types() {
    std::string out;
    for (int32_t i = 0; i < THtDocumentConverter::ConverterCount(); ++i)
      out += (i ? " " : "") + platform::StringToUtf8(THtDocumentConverter::Converters(i)->FileType);
    return out;
  }
};

// Registers without a factory for missing readers, so each row listed here has a reader of its own
// behind it.
TEST_F(TOfficeModule, RegistersTheRowsWhoseReadersExistInTheTablesOrder) {
  vyk::RegisterOfficeConverters();
  // The design's 25 rows, then the longer Markdown extension and the two metafiles.
  EXPECT_EQ(Types(), "DOC DOCX XLS XLSX XLSB PPT PPTX EPUB PDF RTF HTML HTM TXT CSV CFG MD MSG FB2 PICT PCT SXC CHM CHML TIFF TIF "
            "MARKDOWN EMF WMF");
  // Positions count from zero, and a row inserted in the middle shifts all the checks after it:
  // TIF, the 25th row of the design, is Converters(24), and MARKDOWN follows it at 25.
  EXPECT_EQ(THtDocumentConverter::Converters(0)->FileExt, u"*.doc");
  EXPECT_EQ(THtDocumentConverter::Converters(0)->Name, u"Word 97-2003");
  EXPECT_EQ(THtDocumentConverter::Converters(1)->FileExt, u"*.docx");
  EXPECT_EQ(THtDocumentConverter::Converters(1)->Name, u"Word");
  EXPECT_EQ(THtDocumentConverter::Converters(2)->FileExt, u"*.xls");
  EXPECT_EQ(THtDocumentConverter::Converters(3)->FileExt, u"*.xlsx");
  EXPECT_EQ(THtDocumentConverter::Converters(4)->FileExt, u"*.xlsb");
  EXPECT_EQ(THtDocumentConverter::Converters(5)->FileExt, u"*.ppt");
  EXPECT_EQ(THtDocumentConverter::Converters(6)->FileExt, u"*.pptx");
  EXPECT_EQ(THtDocumentConverter::Converters(6)->Name, u"PowerPoint");
  EXPECT_EQ(THtDocumentConverter::Converters(7)->FileExt, u"*.epub");
  EXPECT_EQ(THtDocumentConverter::Converters(8)->FileExt, u"*.pdf");
  EXPECT_EQ(THtDocumentConverter::Converters(9)->FileExt, u"*.rtf");
  EXPECT_EQ(THtDocumentConverter::Converters(9)->Name, u"Rich Text Format");
  EXPECT_EQ(THtDocumentConverter::Converters(10)->FileExt, u"*.html");
  EXPECT_EQ(THtDocumentConverter::Converters(11)->Name, u"HTML");
  EXPECT_EQ(THtDocumentConverter::Converters(24)->Name, u"TIF");
  // Each row has a converter object of its own.
  EXPECT_NE(THtDocumentConverter::Converters(10)->Converter, THtDocumentConverter::Converters(11)->Converter);
  // The comparison is by the address of the static ClassInfo, so it proves which reader class
  // stands behind a type, not merely that some converter was found.
  EXPECT_EQ(THtDocumentConverter::GetConverter(u"rtf")->DocumentClass(), &vyk::TRTFDocument::ClassInfo);
  EXPECT_EQ(THtDocumentConverter::GetConverter(u"doc")->DocumentClass(), &vyk::TWordDocument::ClassInfo);
  EXPECT_EQ(THtDocumentConverter::GetConverter(u"pdf")->DocumentClass(), &vyk::TPDFDocument::ClassInfo);
  EXPECT_EQ(THtDocumentConverter::GetConverter(u"xls")->DocumentClass(), &vyk::TExcelDocument::ClassInfo);
  EXPECT_EQ(THtDocumentConverter::GetConverter(u"xlsx")->DocumentClass(), &vyk::TXLSXDocument::ClassInfo);
  EXPECT_EQ(THtDocumentConverter::GetConverter(u"pptx")->DocumentClass(), &vyk::TPPTXDocument::ClassInfo);
  EXPECT_EQ(THtDocumentConverter::GetConverter(u"ppt")->DocumentClass(), &vyk::TPowerPointDocument::ClassInfo);
  // XLSB is read by the XLSX reader, through a converter object of its own.
  EXPECT_EQ(THtDocumentConverter::GetConverter(u"XLSB")->DocumentClass(), &vyk::TXLSXDocument::ClassInfo);
  EXPECT_NE(THtDocumentConverter::GetConverter(u"XLSB"), THtDocumentConverter::GetConverter(u"XLSX"));
  EXPECT_EQ(THtDocumentConverter::GetConverter(u"sxc")->DocumentClass(), &vyk::TSXCConverter::ClassInfo);
  EXPECT_EQ(THtDocumentConverter::GetConverter(u"TIF")->DocumentClass(), &vyk::THtTiffImage::ClassInfo);
  EXPECT_EQ(THtDocumentConverter::GetConverter(u"TIFF")->DocumentClass(), &vyk::THtTiffImage::ClassInfo);
  EXPECT_EQ(THtDocumentConverter::GetConverter(u"pct")->DocumentClass(), &vyk::TPictImage::ClassInfo);
  EXPECT_EQ(THtDocumentConverter::GetConverter(u".Htm")->DocumentClass(), &vyk::THTMLContainer::ClassInfo);
  // The text reader serves TXT and CFG through two converter objects.
  EXPECT_EQ(THtDocumentConverter::GetConverter(u"txt")->DocumentClass(), &vyk::TTextDocument::ClassInfo);
  EXPECT_EQ(THtDocumentConverter::GetConverter(u"CFG")->DocumentClass(), &vyk::TTextDocument::ClassInfo);
  EXPECT_NE(THtDocumentConverter::GetConverter(u"CFG"), THtDocumentConverter::GetConverter(u"TXT"));
  EXPECT_EQ(THtDocumentConverter::GetConverter(u"csv")->DocumentClass(), &vyk::TCSVDocument::ClassInfo);
  EXPECT_EQ(THtDocumentConverter::GetConverter(u"md")->DocumentClass(), &vyk::TMarkDownDocument::ClassInfo);
  EXPECT_EQ(THtDocumentConverter::GetConverter(u"markdown")->DocumentClass(), &vyk::TMarkDownDocument::ClassInfo);
  EXPECT_NE(THtDocumentConverter::GetConverter(u"markdown"), THtDocumentConverter::GetConverter(u"md"));
  EXPECT_EQ(THtDocumentConverter::GetConverter(u"emf")->DocumentClass(), &vyk::TMetafileDocument::ClassInfo);
  EXPECT_EQ(THtDocumentConverter::GetConverter(u"WMF")->DocumentClass(), &vyk::TMetafileDocument::ClassInfo);
  EXPECT_EQ(THtDocumentConverter::GetConverter(u"msg")->DocumentClass(), &vyk::TOutlookMessage::ClassInfo);
  EXPECT_EQ(THtDocumentConverter::GetConverter(u"Epub")->DocumentClass(), &vyk::TEPUBDocument::ClassInfo);
  EXPECT_EQ(THtDocumentConverter::GetConverter(u"fb2")->DocumentClass(), &vyk::TFB2Document::ClassInfo);
  EXPECT_EQ(THtDocumentConverter::GetConverter(u"docx")->DocumentClass(), &vyk::TDOCXDocument::ClassInfo);
  // The help-file reader serves CHM and CHML through two converter objects.
  EXPECT_EQ(THtDocumentConverter::GetConverter(u"chm")->DocumentClass(), &vyk::TCHMContainer::ClassInfo);
  EXPECT_EQ(THtDocumentConverter::GetConverter(u"CHML")->DocumentClass(), &vyk::TCHMContainer::ClassInfo);
  EXPECT_NE(THtDocumentConverter::GetConverter(u"CHM"), THtDocumentConverter::GetConverter(u"CHML"));
  // The qualifier came with them.
  platform::TMemoryStream pdf(std::vector<uint8_t>{'%', 'P', 'D', 'F', '-', '1'});
  // The six bytes %PDF-1 are enough to name the format, and the answer is spelled like the row's
  // type, so it can be handed to GetConverter.
  EXPECT_EQ(THtDocumentConverter::GetStreamFormat(pdf), u"PDF");
}

TEST_F(TOfficeModule, TheWholeTableInItsOrder) {
  vyk::RegisterOfficeConverters(MakeStandIn);
  EXPECT_EQ(Types(),
            "DOC DOCX XLS XLSX XLSB PPT PPTX EPUB PDF RTF HTML HTM TXT CSV CFG MD MSG FB2 PICT PCT SXC CHM CHML TIFF TIF "
            "MARKDOWN EMF WMF");
  const auto table = vyk::OfficeConverterTable();
  // 25 design rows, one for MARKDOWN and two for the metafiles. This has to be a fatal check,
  // because the code below indexes table[3] and table[4].
  ASSERT_EQ(table.size(), 28u);
  for (size_t i = 0; i < table.size(); ++i) {
    // Registration began with an empty registry and appends in table order, so row i must show the
    // mask and name of table entry i.
    const vyk::THtDocumentConverterRec* rec = THtDocumentConverter::Converters(static_cast<int32_t>(i));
    EXPECT_EQ(rec->FileExt, table[i].FileExt);
    EXPECT_EQ(rec->Name, table[i].Name);
  }
  // XLSB is the XLSX reader's, under its own entry; the lookup ignores case and one point.
  EXPECT_EQ(THtDocumentConverter::GetConverter(u"xlsb"), THtDocumentConverter::Converters(4)->Converter);
  EXPECT_EQ(THtDocumentConverter::GetConverter(u".XLSB"), THtDocumentConverter::Converters(4)->Converter);
  // Both entries name the same converter class, though the registry holds a separate object for
  // each. The names are C strings, so they are compared by content and not by pointer.
  EXPECT_STREQ(table[4].ConverterClass, "TXLSXConverterInt");
  EXPECT_STREQ(table[3].ConverterClass, "TXLSXConverterInt");
  // A later "PDF" converter takes entry 9's place and keeps its mask and name.
  const auto later = MakeStandIn();
  // Entry 9 counted from one is Converters(8). A known type is replaced in place, so the count
  // stays 28 instead of growing to 29; the different mask and name are passed to show that neither
  // is taken over.
  THtDocumentConverter::RegisterConverter(u"PDF", u"*.x", u"Another", later);
  EXPECT_EQ(THtDocumentConverter::ConverterCount(), 28);
  EXPECT_EQ(THtDocumentConverter::Converters(8)->Converter, later);
  EXPECT_EQ(THtDocumentConverter::Converters(8)->FileExt, u"*.pdf");
  EXPECT_EQ(THtDocumentConverter::Converters(8)->Name, u"PDF");
}

// Takes one converter from the registry and sends the same letter through it twice, first as a
// file to HTML and then as a stream to text.
TEST_F(TOfficeModule, WordFilesConvertThroughTheDocRow) {
  vyk::RegisterOfficeConverters();
  // Only fills the gap when there is no image converter, so one that is already set stays in
  // place.
  if (!THtDocumentConverter::ImageConverter()) vyk::InitializeImageConverter();
  const std::shared_ptr<vyk::IHtDocumentConverter> doc = THtDocumentConverter::GetConverter(u"doc");
  // Fatal, because the conversions below call through the pointer.
  ASSERT_NE(doc, nullptr);
  const platform::String file = platform::Utf8ToString((DataDir() / "office" / "letter.doc").string());
  const std::string html = platform::StringToUtf8(doc->FiletoHTML(file, nullptr));
  // The paragraph carries its alignment sprm as CSS with the line height of its font,
  // and the Normal style's font and size as a font class of the style sheet.
  EXPECT_NE(html.find("<div class=\"part docbody\"><doc-section size=\"794px 1123px\"></doc-section><div class=\"f0\" "
                      "style=\"text-align:left;line-height:18.4px;\">"
                      "Compound file fixture: a short letter.&nbsp;</div></div>"),
            std::string::npos)
      << html;
  // This is the rule for the class f0 that the paragraph's div uses. Its 12pt is 16px in CSS, so
  // the line height of 18.4px above is 1.15 times the font size.
  EXPECT_NE(html.find(".f0{font-family: 'Liberation Serif', 'Times New Roman', 'Times New Roman', serif!important;"
                      "font-size:12pt!important;}"),
            std::string::npos)
      << html;
  // The same file again, now from memory: the stream entry has no file name to go by, and the
  // converter object is used a second time.
  const std::string bytes = ReadFileText(DataDir() / "office" / "letter.doc");
  platform::TMemoryStream stream(std::vector<uint8_t>(bytes.begin(), bytes.end()));
  const std::string text = platform::StringToUtf8(doc->StreamtoText(stream, nullptr, nullptr));
  // In the text form the paragraph ends with a carriage return, where the HTML form has a closing
  // div.
  EXPECT_NE(text.find("Compound file fixture: a short letter.\r"), std::string::npos) << text;
}

TEST_F(TOfficeModule, RtfFilesConvertThroughTheRtfRow) {
  vyk::RegisterOfficeConverters();
  if (!THtDocumentConverter::ImageConverter()) vyk::InitializeImageConverter();
  const std::shared_ptr<vyk::IHtDocumentConverter> rtf = THtDocumentConverter::GetConverter(u"rtf");
  ASSERT_NE(rtf, nullptr);
  const platform::String file = platform::Utf8ToString((DataDir() / "office" / "rtf" / "basic.rtf").string());
  const std::string html = platform::StringToUtf8(rtf->FiletoHTML(file, nullptr));
  // A change of formatting starts a new span: plain text gets a bare one, bold text carries its
  // weight inline. Only the start of the paragraph is matched, so whatever follows the bold run is
  // left open.
  EXPECT_NE(html.find("<p class=\"MsoNormal\" style=\"\"><span>Plain </span><span style=\"font-weight:bold;\">bold</span>"),
            std::string::npos)
      << html;
}

// Whether the module counts as started is kept apart from the registry's contents. Only
// FinalizeOffice resets it; emptying the registry does not.
TEST_F(TOfficeModule, StartsOnceUntilItsShutDown) {
  // The module may have been started before this test. Without this call InitializeOffice would
  // then do nothing, and the registry that SetUp emptied would stay at 0 rows.
  vyk::FinalizeOffice();
  vyk::InitializeOffice();
  EXPECT_EQ(THtDocumentConverter::ConverterCount(), 28);
  // Drops the 28 rows but leaves the module started, which is why the next InitializeOffice brings
  // none of them back.
  vyk::FinalizeDocumentConverter();
  vyk::InitializeOffice();  // already started: nothing
  EXPECT_EQ(THtDocumentConverter::ConverterCount(), 0);
  vyk::FinalizeOffice();
  vyk::InitializeOffice();
  EXPECT_EQ(THtDocumentConverter::ConverterCount(), 28);
}

// The PDF tokenizer's class table is filled by the module's start-up, before the
// converters register.
TEST_F(TOfficeModule, StartUpFillsThePdfCharacterClasses) {
  // Needed for the InitializeOffice below to run at all, since a started module skips it.
  vyk::FinalizeOffice();
  // Wipes the classes an earlier start-up filled in, so the values checked below must come from
  // the start-up that follows.
  vyk::PdfCharClasses.fill(vyk::tkBlank);
  vyk::InitializeOffice();
  EXPECT_EQ(vyk::PdfCharClasses['%'], vyk::tkComment);
  EXPECT_EQ(vyk::PdfCharClasses['a'], vyk::tkLetter);
  EXPECT_EQ(vyk::PdfCharClasses['9'], vyk::tkNumber);
}

// Last in the start-up: "PDF" is the library's own exporter until the export engine,
// which these tests do not link, registers over it.
TEST_F(TOfficeModule, StartUpRegistersTheLibrarysPdfExporter) {
  // Looks before any restart, so this check relies on a start-up that ran before the test.
  EXPECT_EQ(vyk::THtPagedExporter::FindExporter(u"PDF"), &vyk::THtPDFExport::ClassInfo);
  vyk::FinalizeOffice();
  // Puts null in the exporter's place, so the last check cannot pass on the earlier registration:
  // start-up has to register the exporter again.
  vyk::THtPagedExporter::RegisterExporter(u"PDF", nullptr);
  vyk::InitializeOffice();
  EXPECT_EQ(vyk::THtPagedExporter::FindExporter(u"PDF"), &vyk::THtPDFExport::ClassInfo);
}

TEST_F(TOfficeModule, AConverterWithoutItsClassRaises) {
  // The base class itself, with no override of DocumentClass.
  vyk::TBaseConverterInt bare;
  platform::TMemoryStream s;
  // All four entries end in the same message. For the conversions that means the missing class is
  // reported ahead of any trouble with the input, although the test supplies no x.doc and the
  // stream is empty.
  for (const auto& call : std::initializer_list<std::function<void()>>{
           [&] { bare.DocumentClass(); }, [&] { bare.FiletoHTML(u"x.doc", nullptr); },
           [&] { bare.StreamtoHTML(s, nullptr); }, [&] { bare.StreamtoText(s, nullptr, nullptr); }}) {
    // Written out instead of EXPECT_THROW because the message is checked as well; a call that
    // returns normally is caught by ADD_FAILURE.
    try {
      call();
      ADD_FAILURE() << "no exception";
    } catch (const platform::Exception& e) {
      EXPECT_STREQ(e.what(), "DocumentClass not implemented");
    }
  }
  // The readers' exceptions pass through unchanged.
  vyk::InitializeImageConverter();
  vyk::THTMLConverterInt html;
  // The missing file comes out as the I/O error type, so a caller can tell it from a converter
  // that has no class.
  EXPECT_THROW(html.FiletoHTML(u"/nonexistent/page.html", nullptr), platform::EInOutError);
  EXPECT_EQ(html.DocumentClass(), &vyk::THTMLContainer::ClassInfo);
}

}  // namespace
}  // namespace tests::office
