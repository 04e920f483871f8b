/*
 * Feeds short RTF strings and real files to the RTF document class and compares the HTML or plain
 * text and the style sheet that come back. The usual path is Load: it picks the mode, loads the
 * bytes and hands over the document with its output as UTF-8, so a test can check both the markup
 * and the document's own fields. Two tables of cases share one parameterized test for section and
 * page breaks. Where the output doesn't show enough, a test drives the processor itself and reads
 * the section geometry it collected. Expected lengths follow one scale throughout: 15 twips make a
 * pixel, so 1440 twips are 96px.
 */
#include "vyk/htoffice/rtf/RTFDocument.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "fuzz/MetafileFuzzEntry.h"
#include "tests/support/TestSupport.h"
#include "tests/vyk/htoffice/rtf/RTFDumps.h"
#include "vyk/htoffice/docx/DOCXAltChunk.h"

namespace tests::rtf {
namespace {

// The rules every style sheet ends with.
constexpr const char* kFixedRules =
    ".pagenum:before {content:counter(page)} .pagecount:before {content:counter(pagecount)}"
    ".textbox {padding: 5px 9px 5px 9px;box-sizing:border-box;}"
    "p.MsoNormal, li.MsoNormal, ul.MsoNormal, div.MsoNormal{\tmargin-top:0px;\tmargin-right:0px;\tmargin-bottom: "
    "1.0pt; margin-left:0cm;line-height:1.07;\tfont-size:11.0pt; white-space: pre-wrap; tab-interval:48px}";

// One finished conversion. The document stays alive beside its output because tests go on to read
// its flags, its title and AsText after Load has returned.
struct TLoaded {
  std::unique_ptr<vyk::TRTFDocument> Doc = std::make_unique<vyk::TRTFDocument>();
  // Holds plain text instead of markup when the document was loaded in text mode, since both modes
  // are read through GetHTML.
  std::string Html;
  std::string Styles;
};

// Text chooses plain text over HTML. Each call builds a new document, so nothing carries over
// between two loads in the same test.
TLoaded Load(std::string_view Rtf, bool Text = false) {
  // Must outlive the load and both getters, hence a local of the whole function. Its argument is
  // true only for HTML output with no image converter set; text mode never asks for one.
  const fuzz::TFuzzConverterScope scope(!Text && !vyk::THtDocumentConverter::ImageConverter());
  TLoaded out;
  // The mode goes in before the bytes, so that the load already runs in it.
  out.Doc->SetTextMode(Text);
  out.Doc->LoadFromBytes(Bytes(Rtf));
  out.Html = Utf8(out.Doc->GetHTML());
  out.Styles = Utf8(out.Doc->GetStyles());
  return out;
}

TEST(RTFDocument, SignatureIsLookedForInTheFirstBytes) {
  // The five characters {\rtf after 251 blanks end at byte 256 and are still found. One blank more
  // moves the last of them to byte 257, and the signature counts as absent.
  const std::string pad251(251, ' '), pad252(252, ' ');
  EXPECT_FALSE(Load("{\\rtf1 a}").Doc->NoRtfSignature);
  EXPECT_FALSE(Load(pad251 + "{\\rtf1 a}").Doc->NoRtfSignature);
  const TLoaded late = Load(pad252 + "{\\rtf1 a}", true);
  EXPECT_TRUE(late.Doc->NoRtfSignature);
  // A missing signature is only a flag, not a failure: the input is still parsed, and the blanks
  // before the group come out as text.
  EXPECT_EQ(late.Html, pad252 + "a\r\n");
  const TLoaded none = Load("{\\b a}", true);
  EXPECT_TRUE(none.Doc->NoRtfSignature);
  EXPECT_EQ(none.Html, "a\r\n");
}

// Empty input is no error. The HTML is empty but the style sheet is complete, with 48px standing
// in for each margin.
TEST(RTFDocument, EmptyInputKeepsTheFixedRules) {
  const TLoaded doc = Load("");
  EXPECT_EQ(doc.Html, "");
  // No signature: no page size, the document's margins.
  EXPECT_EQ(doc.Styles, std::string("@page {margin: 48px 48px 48px 48px;}"
                                    ".pageheader, .pagefooter {padding-left:48px;padding-right:48px;"
                                    "box-sizing:border-box}") +
                            kFixedRules);
}

TEST(RTFDocument, TextModeGivesEachParagraphAndCrLf) {
  const TLoaded doc = Load("{\\rtf1{\\info{\\title T}}{\\b a<}\\par b\\par\\par c}", true);
  // Text mode leaves the < unescaped, gives the empty paragraph between two \par its own line, and
  // ends the last paragraph with CR LF although the input has no \par there. The title from \info
  // goes to the document and not into the text.
  EXPECT_EQ(doc.Html, "a<\r\nb\r\n\r\nc\r\n");
  EXPECT_EQ(Utf8(doc.Doc->AsText({})), doc.Html);
  EXPECT_EQ(Utf8(doc.Doc->Title), "T");
}

TEST(RTFDocument, HtmlModeWritesTheParagraphs) {
  const TLoaded doc = Load("{\\rtf1{\\b a}\\par b}");
  EXPECT_EQ(doc.Html,
            "<p class=\"MsoNormal\" style=\"\"><span style=\"font-weight:bold;\">a</span></p>"
            "<p class=\"MsoNormal\" style=\"\"><span>b</span></p>");
  // Text taken from a document loaded as HTML puts CR LF between paragraphs only. The text-mode
  // output above also has one at the end.
  EXPECT_EQ(Utf8(doc.Doc->AsText({})), "a\r\nb");
}

// The page shows Symbol's bullet for its private-use code in a plain font; the text
// conversion keeps the document's character, as LibreOffice's text does.
TEST(RTFDocument, PrivateUseBulletIsDrawnAndKeptInText) {
  EXPECT_EQ(Load("{\\rtf1 a\\u-3913?b}").Html, "<p class=\"MsoNormal\" style=\"\"><span>a\xE2\x80\xA2" "b</span></p>");
  EXPECT_EQ(Load("{\\rtf1 a\\u-3913?b}", true).Html, "a\xEF\x82\xB7" "b\r\n");
}

// The name of an image is its decimal position in Pictures. A name that is no number, a negative
// one and one past the end (2 with two pictures) give empty bytes, not an error.
TEST(RTFDocument, PicturesByTheirIndex) {
  vyk::TRTFDocument doc;
  doc.Pictures = {{1, 2, 3}, {4}};
  EXPECT_EQ(doc.GetImage(u"0"), (vyk::THtBytes{1, 2, 3}));
  EXPECT_EQ(doc.GetImage(u"1"), (vyk::THtBytes{4}));
  EXPECT_TRUE(doc.GetImage(u"x").empty());
  EXPECT_TRUE(doc.GetImage(u"-1").empty());
  EXPECT_TRUE(doc.GetImage(u"2").empty());
}

TEST(RTFDocument, AlternativeChunkOfADocxDocumentIsEmbedded) {
  // A4 upright, then A4 on its side, so that a document standing on its own has a page change to
  // write. The same input is loaded inside and outside the scope.
  const char* rtf = "{\\rtf1\\paperw11906\\paperh16838\\margl720 a\\sect\\pgwsxn16838\\pghsxn11906 b}";
  {
    // The depth counts open scopes: 1 while this object lives, 0 after the closing brace. A
    // document loaded meanwhile is embedded and leaves page size and section elements out, keeping
    // only the margins.
    const vyk::TDocxAltChunkScope chunk;
    EXPECT_EQ(vyk::DocxAltChunkDepth(), 1);
    const TLoaded doc = Load(rtf);
    EXPECT_TRUE(doc.Doc->Embedded);
    EXPECT_EQ(doc.Html.find("doc-section"), std::string::npos);
    EXPECT_TRUE(doc.Styles.starts_with("@page {margin: 48px 48px 48px 48px;}")) << doc.Styles;
  }
  EXPECT_EQ(vyk::DocxAltChunkDepth(), 0);
  const TLoaded own = Load(rtf);
  EXPECT_FALSE(own.Doc->Embedded);
  EXPECT_TRUE(own.Styles.starts_with("@page {size: A4 portrait; margin: 48px 48px 48px 48px;}")) << own.Styles;
}

TEST(RTFDocument, ConverterNamesTheClass) {
  vyk::TRTFConverterInt converter;
  EXPECT_EQ(converter.DocumentClass(), &vyk::TRTFDocument::ClassInfo);
  EXPECT_TRUE(vyk::TRTFDocument::ClassInfo.HasTextMode());
  EXPECT_FALSE(vyk::TRTFDocument::ClassInfo.HasFixedLayout());
}

// Folders that don't exist are skipped, so the set of files depends on what is present.
TEST(RTFDocument, EveryRealFileConvertsInBothModes) {
  namespace fs = std::filesystem;
  std::vector<fs::path> files;
  for (const fs::path& folder : {CorpusDir() / "rtf", DataDir() / "office" / "rtf" / "libreoffice",
                                  DataDir() / "office" / "rtf" / "running", DataDir() / "office" / "rtf" / "shapes"})
    if (fs::is_directory(folder))
      for (const auto& e : fs::directory_iterator(folder))
        if (e.path().extension() == ".rtf") files.push_back(e.path());
  // Without a minimum, missing folders would leave the loop below empty and the test would pass
  // having checked nothing.
  ASSERT_GE(files.size(), 3u);
  for (const fs::path& file : files) {
    // The checks in the loop don't stop at a failure, so the file name has to be attached to each
    // message.
    SCOPED_TRACE(file.filename().string());
    const std::string rtf = ReadFileText(file);
    const TLoaded html = Load(rtf);
    const TLoaded text = Load(rtf, true);
    EXPECT_TRUE(html.Html.starts_with("<")) << html.Html.substr(0, 80);
    EXPECT_TRUE(html.Styles.starts_with("@page {size: ")) << html.Styles.substr(0, 80);
    // A single section: only running headers and footers make doc-section elements.
    const bool running = rtf.find("{\\header") != std::string::npos || rtf.find("{\\footer") != std::string::npos;
    // Compared in both directions: a file with running headers or footers must have the element
    // and one without must not. The raw search also matches longer words such as \headerl, as it
    // looks for the beginning only.
    EXPECT_EQ(html.Html.find("<doc-section") != std::string::npos, running);
    EXPECT_FALSE(text.Html.empty());
    EXPECT_EQ(text.Html.find("<span"), std::string::npos);
  }
}

// --- sections ---

constexpr const char* kBreak = "<div style=\"page-break-after:always\"></div>";

// One row of the tables below: an RTF input with its expected body and the beginning of its style
// sheet.
struct TSectionCase {
  // Becomes the last part of the test's name, so it has to be unique within its table and may hold
  // no blanks or punctuation.
  const char* Name;
  const char* Rtf;
  // The whole body, with [break] standing for each page break element.
  const char* Html;
  // The start of the style sheet.
  const char* Page;
};

class RTFSectionCase : public testing::TestWithParam<TSectionCase> {};

TEST_P(RTFSectionCase, WritesItsBoundaries) {
  const TLoaded doc = Load(GetParam().Rtf);
  std::string html = doc.Html;
  // Each pass searches from the start again. It ends because the replacement doesn't contain the
  // text searched for.
  for (size_t at; (at = html.find(kBreak)) != std::string::npos;) html.replace(at, std::string_view(kBreak).size(), "[break]");
  EXPECT_EQ(html, GetParam().Html);
  EXPECT_TRUE(doc.Styles.starts_with(GetParam().Page)) << doc.Styles;
}

// Joined with its neighbours by literal concatenation, so the argument has to be a string literal,
// not a variable.
#define P_(x) "<p class=\"MsoNormal\" style=\"\"><span>" x "</span></p>"

// A section element appears when a section that starts a new page differs from the one before;
// continuous sections and equal geometry write none. The first element then states size and
// margins, a later one its size only if that changed. In ThirdSectionBackToTheFirst, \marglsxn1440
// gives 96px on the left, and the next \sectd returns to the document's 48px, which is a change
// again. Negative top and bottom margins count by their absolute value: -1440 gives 96px.
const TSectionCase kSectionCases[] = {
    {"NoSectionNoElement", "{\\rtf1 a}", P_("a"), "@page {size: letter portrait; margin: 48px 48px 48px 48px;}"},
    {"TooSmallPaperIsIgnored", "{\\rtf1\\paperw500 a}", P_("a"), "@page {size: letter portrait; margin:"},
    {"DocumentMargins", "{\\rtf1\\margl1440\\margr720\\margt360\\margb0 a}", P_("a"),
     "@page {size: letter portrait; margin: 24px 48px 0px 96px;}.pageheader, .pagefooter {padding-left:96px;"
     "padding-right:48px;"},
    {"SameGeometryPageBreakOnly", "{\\rtf1 a\\sect b}", P_("a") "[break]" P_("b"), "@page {size: letter portrait;"},
    {"SameGeometryContinuousWritesNothing", "{\\rtf1 a\\sect\\sbknone b}", P_("a") P_("b"), "@page {size: letter"},
    {"OtherMarginsContinuousWritesNothing", "{\\rtf1 a\\sect\\sectd\\sbknone\\marglsxn2880 b}", P_("a") P_("b"),
     "@page {size: letter portrait; margin: 48px 48px 48px 48px;}"},
    {"AbsoluteTopMargin", "{\\rtf1\\margtsxn-1440\\margbsxn-720 a}", P_("a"),
     "@page {size: letter portrait; margin: 96px 48px 48px 48px;}"},
    {"SectInATableRowBreaksNothing", "{\\rtf1\\intbl a\\sect\\cell\\row b}",
     "<table cellspacing=\"0\" style=\"border-collapse: collapse;clear:both\" ><tr><td>"
     "<p class=\"MsoNormal\" style=\"\"><span>a</span></p></td></tr></table>" P_("b"),
     "@page {size: letter"},
    {"SectInAHeaderBreaksNothing", "{\\rtf1{\\header h\\sect\\pgwsxn5000}a}",
     "<div id=\"header0\" class=\"pageheader\" style=\"position:running(heading);left: 0%; width: 100%;\">" P_("h")
     "</div><doc-section><header ref=\"header0\"/></doc-section>" P_("a"),
     "@page {size: letter portrait;"},
    {"SectAtTheEndBreaksNothing", "{\\rtf1 a\\sect}", P_("a"), "@page {size: letter"},
    {"LaterSectionChangesTheMargins", "{\\rtf1 a\\sect\\sectd\\marglsxn1440 b}",
     "<doc-section size=\"letter portrait\" margins=\"48px 48px 48px 48px\"></doc-section>" P_("a")
     "<doc-section margins=\"48px 48px 48px 96px\"></doc-section>[break]" P_("b"),
     "@page {size: letter portrait; margin: 48px 48px 48px 48px;}"},
    {"LaterSectionChangesThePage", "{\\rtf1\\paperw11906\\paperh16838 a\\sect\\sectd\\pgwsxn16838\\pghsxn11906 b}",
     "<doc-section size=\"A4 portrait\" margins=\"48px 48px 48px 48px\"></doc-section>" P_("a")
     "<doc-section size=\"A4 landscape\" margins=\"48px 48px 48px 48px\"></doc-section>[break]" P_("b"),
     "@page {size: A4 portrait; margin: 48px 48px 48px 48px;}"},
    {"ThirdSectionBackToTheFirst",
     "{\\rtf1 a\\sect\\sectd\\marglsxn1440 b\\sect\\sectd c}",
     "<doc-section size=\"letter portrait\" margins=\"48px 48px 48px 48px\"></doc-section>" P_("a")
     "<doc-section margins=\"48px 48px 48px 96px\"></doc-section>[break]" P_("b")
     "<doc-section margins=\"48px 48px 48px 48px\"></doc-section>[break]" P_("c"),
     "@page {size: letter portrait;"},
};

// The first argument tells this table's tests from those of the page break table, which run the
// same test body.
INSTANTIATE_TEST_SUITE_P(Table, RTFSectionCase, testing::ValuesIn(kSectionCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// \page is a break where it stands, not a property of the paragraph: the text before it
// ends a paragraph that breaks the page, the text after it goes on in the next one, and
// the paragraphs after those do not break again.
#define PB_(x) "<p class=\"MsoNormal\" style=\"page-break-after:always;\"><span>" x "</span></p>"

// A [break] here is a break standing alone; one that ends a paragraph shows in that paragraph's
// style instead. The geometry is the same throughout, so only the opening of the style sheet is
// compared. The cell width is 2000 / 15, cut to 133.
const TSectionCase kPageBreakCases[] = {
    {"InMidParagraph", "{\\rtf1 a\\page b\\par c\\par}", PB_("a") P_("b") P_("c"), "@page"},
    // At the start of a paragraph the break stands alone, with no empty line before it.
    {"AfterTheMark", "{\\rtf1 a\\par\\page b\\par c\\par}", P_("a") "[break]" P_("b") P_("c"), "@page"},
    {"AfterTheMarkAndNewProperties", "{\\rtf1 a\\par\\pard\\qc\\page b\\par}",
     P_("a") "[break]<p class=\"MsoNormal\" style=\"text-align:center;\"><span>b</span></p>", "@page"},
    {"BeforeATable", "{\\rtf1 a\\par\\page\\trowd\\cellx2000\\intbl b\\cell\\row\\pard c\\par}",
     P_("a") "[break]<table cellspacing=\"0\" style=\"border-collapse: collapse;clear:both\" ><tr><td width=\"133\">"
     "<p class=\"MsoNormal\" style=\"\"><span>b</span></p></td></tr></table>" P_("c"),
     "@page"},
    // A page meant blank keeps its empty paragraph: at the top of the document and
    // between two breaks.
    {"AtTheTop", "{\\rtf1\\page a\\par}", "<p class=\"MsoNormal\" style=\"page-break-after:always;\">&nbsp;</p>" P_("a"),
     "@page"},
    {"TwoInMidParagraph", "{\\rtf1 a\\page\\page b\\par}",
     PB_("a") "<p class=\"MsoNormal\" style=\"page-break-after:always;\">&nbsp;</p>" P_("b"), "@page"},
    {"TwoAfterTheMark", "{\\rtf1 a\\par\\page\\page b\\par}",
     P_("a") "[break]<p class=\"MsoNormal\" style=\"page-break-after:always;\">&nbsp;</p>" P_("b"), "@page"},
    {"BeforeTheMark", "{\\rtf1 a\\page\\par b\\par}", PB_("a") "<p class=\"MsoNormal\" style=\"\">&nbsp;</p>" P_("b"),
     "@page"},
    {"TwoInOneParagraph", "{\\rtf1 a\\page b\\page c\\par}", PB_("a") PB_("b") P_("c"), "@page"},
    // The paragraph's own properties go on past the break.
    {"KeepsTheParagraphProperties", "{\\rtf1\\qc a\\page b\\par}",
     "<p class=\"MsoNormal\" style=\"page-break-after:always;text-align:center;\"><span>a</span></p>"
     "<p class=\"MsoNormal\" style=\"text-align:center;\"><span>b</span></p>",
     "@page"},
    // Dropped in a table cell and in a header.
    {"InATableCell", "{\\rtf1\\trowd\\cellx2000\\intbl a\\page b\\cell\\row\\pard c\\par}",
     "<table cellspacing=\"0\" style=\"border-collapse: collapse;clear:both\" ><tr><td width=\"133\">"
     "<p class=\"MsoNormal\" style=\"\"><span>ab</span></p></td></tr></table>" P_("c"),
     "@page"},
    {"InAHeader", "{\\rtf1{\\header h\\page i\\par}a\\par}",
     "<div id=\"header0\" class=\"pageheader\" style=\"position:running(heading);left: 0%; width: 100%;\">"
     P_("hi") "</div><doc-section><header ref=\"header0\"/></doc-section>" P_("a"),
     "@page"},
};

INSTANTIATE_TEST_SUITE_P(PageBreaks, RTFSectionCase, testing::ValuesIn(kPageBreakCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST(RTFSections, DocumentCssIsPinned) {
  const TLoaded doc =
      Load("{\\rtf1\\deff1{\\fonttbl{\\f0 Arial;}{\\f1 Times New Roman;}}\\paperw12240\\paperh15840\\margl1440 a}");
  // The full sheet in its order: page, header and footer padding, body font, fixed rules. The
  // padding repeats the left and right page margins, here 1440 / 15 = 96px and the default 48px.
  // \deff1 selects the second font of the table.
  EXPECT_EQ(doc.Styles, std::string("@page {size: letter portrait; margin: 48px 48px 48px 96px;}"
                                    ".pageheader, .pagefooter {padding-left:96px;padding-right:48px;"
                                    "box-sizing:border-box}.docbody {font-family: 'Times New Roman'}") +
                            kFixedRules);
}

// The default font number is held against how many fonts there are. The table has one entry, so 5
// is out of range even though that entry is itself numbered \f5.
TEST(RTFSections, DefaultFontPastTheFontCountWritesNoBodyRule) {
  const TLoaded doc = Load("{\\rtf1\\deff5{\\fonttbl{\\f5 Arial;}} a}");
  EXPECT_EQ(doc.Styles.find(".docbody"), std::string::npos);
}

TEST(RTFSections, GeometryOfEachSectionIsKept) {
  vyk::TRTFDocument doc;
  // Works on the processor directly, with the document passed in, because the per-section geometry
  // isn't part of the HTML.
  vyk::TRTFProcessor p(Bytes("{\\rtf1 a\\sect\\sectd\\margrsxn1440\\pgwsxn99999 b\\sect c}"), doc);
  p.Parse();
  p.EndPara();
  // The input has two \sect but three sections. The last has no \sect to close it, so it is added
  // here, after its paragraph has been ended.
  p.FinishLastSection();
  ASSERT_EQ(p.FSecGeoms.size(), 3u);
  EXPECT_EQ(p.FSecGeoms[0].Right, 48);
  EXPECT_EQ(p.FSecGeoms[1].Right, 96);
  // The third section keeps the values: no \\sectd.
  EXPECT_EQ(p.FSecGeoms[2].Right, 96);
  // Too wide a page is taken as not given: letter.
  EXPECT_EQ(p.FSecGeoms[1].Width, 816);
  // The letter page in pixels: 12240 / 15 = 816 wide and 15840 / 15 = 1056 high.
  EXPECT_EQ(p.FSecGeoms[1].Height, 1056);
  ASSERT_EQ(p.FSecParas.size(), 1u);
  // Section indexes count from 0. The second section is listed because its right margin went from
  // 48 to 96; the third repeats that geometry and adds no entry.
  EXPECT_EQ(p.FSecParaSections, (std::vector<int32_t>{1}));
}

TEST(RTFSections, DocSectionTag) {
  EXPECT_TRUE(vyk::IsDocSectionTag(u"<doc-section>"));
  EXPECT_TRUE(vyk::IsDocSectionTag(u"<doc-section margins=\"1px\">"));
  // The tag has to be complete up to its closing bracket, and the name has to end right after
  // doc-section, so a longer name with the same beginning doesn't pass.
  EXPECT_FALSE(vyk::IsDocSectionTag(u"<doc-section"));
  EXPECT_FALSE(vyk::IsDocSectionTag(u"<doc-sections>"));
  EXPECT_FALSE(vyk::IsDocSectionTag(u"<div>"));
}

}  // namespace
}  // namespace tests::rtf
