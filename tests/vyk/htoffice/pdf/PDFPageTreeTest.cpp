// The page list, the outline, the pages' measures and HTML, and the whole-document
// outputs with the page style sheet. The drawing comes from a stand-in interpreter that
// writes what the content says, except where the streams a drawn page decodes are
// followed through the real one.
#include <gtest/gtest.h>

#include "tests/vyk/htoffice/pdf/PDFFileBuilder.h"
#include "tests/vyk/htoffice/pdf/PDFTestSupport.h"
#include "vyk/htoffice/OfficeErrors.h"
#include "vyk/htoffice/pdf/PDFArray.h"
#include "vyk/htoffice/pdf/PDFDictionary.h"
#include "vyk/htoffice/pdf/PDFPage.h"
#include "vyk/htoffice/pdf/PDFStreamObject.h"
#include "vyk/htoffice/pdf/PDFTextStrings.h"
#include "vyk/htoffice/pdf/PDFWarnings.h"
#include "vyk/htutils/Errors.h"

namespace tests::pdf {
namespace {

using namespace vyk;

// SetUp installs the sink that fills this list and clears it first, so a test sees just the
// warnings its own document raised.
std::vector<std::string> PageWarnings;
void KeepPageWarning(const String& Text) { PageWarnings.push_back(platform::StringToUtf8(Text)); }

// The content is the page's text; "fail" raises a damaged-file error, "fatal" a too
// large one.
void ContentAsText(TPDFPage&, const THtBytes& Content, TPDFDictionary*, const THtMatrixData&,
                   TPDFPageDrawing& Drawing) {
  const std::string text = Text(Content);
  // The two errors stand for the two ways a page can fail: the damaged-file error costs one page
  // its content, while the too-large error leaves GetHTML and ends the conversion.
  // APageWhoseContentFailsIsLeftEmpty relies on both.
  if (text.find("fatal") != std::string::npos) throw EHtOfficeTooLarge(std::string_view("too large"));
  if (text.find("fail") != std::string::npos) throw EHtOfficeFileCorrupted(std::string_view("Incorrect PDF"));
  Drawing.Text.Add(platform::Utf8ToString(text));
  // Text mode gets no SVG item. In HTML mode the empty group marks the place of the drawing, so
  // the page's markup can be compared whole in ThePageHTMLIsADocSectionAndAContainer.
  if (Drawing.HtmlMode) Drawing.Svg.Add(u"<g/>");
}

// Swaps the global content interpreter for ContentAsText, so these tests check pages, outline and
// output without depending on real drawing. The PDFPageStreams tests use plain TEST instead,
// because they need the real interpreter.
class PDFPages : public ::testing::Test {
 protected:
  void SetUp() override {
    // Must be read before the next line overwrites the global. TearDown puts it back, otherwise
    // tests run later in the same process would draw through ContentAsText.
    Saved = PdfContentInterpreter;
    PdfContentInterpreter = ContentAsText;
    PdfPageWarningSink = KeepPageWarning;
    PageWarnings.clear();
  }
  void TearDown() override {
    PdfContentInterpreter = Saved;
    PdfPageWarningSink = nullptr;
    // A test that sets the limit may leave early on a failed assertion, so it is cleared here as
    // well and cannot stop the output of the next test.
    PdfEarlyStopLimit = 0;
  }
  TPDFContentInterpreter Saved = nullptr;
};

// Writes the outline as one line per entry, "level title -> link", in the order of TOC, so that
// nesting, order and targets are compared in one string. Titles come out as they are stored,
// already escaped for HTML.
std::string Links(const TPDFDocument& Document) {
  std::string out;
  for (const THtTOCRec& entry : Document.TOC)
    out += std::to_string(entry.Level) + " " + platform::StringToUtf8(entry.Title) + " -> " +
           platform::StringToUtf8(entry.Link) + "\n";
  return out;
}

// The index belongs to the place in the page list, not to the dictionary: object 3 is listed twice
// and gives pages 0 and 2, which share one PageDict but keep their own PageIndex.
TEST_F(PDFPages, APageTwiceInKidsGivesTwoPages) {
  TPdfFileBuilder b;
  b.Obj(1, "<< /Type /Catalog /Pages 2 0 R >>");
  b.Obj(2, "<< /Type /Pages /Kids [3 0 R 4 0 R 3 0 R] /Count 3 >>");
  b.Obj(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
  b.Obj(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] >>");
  const auto doc = OpenPdf(b.Finish());
  ASSERT_EQ(doc->PageCount(), 3);
  for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(doc->Pages(i)->PageIndex, i);
  EXPECT_EQ(doc->Pages(0)->PageDict, doc->Pages(2)->PageDict);
  // Sizes are kept in pixels at 96 to the inch, while the box is in points at 72 to the inch: 100
  // points become 133.33.
  EXPECT_FLOAT_EQ(doc->Pages(1)->Width, 100 * 96 / 72.0f);
}

// Node 3 has Kids but no Type, and neither it nor node 2 has a Count. The walk must recognise it
// by its Kids and still find page 4 below it, ahead of page 5.
TEST_F(PDFPages, AnIntermediateNodeWithoutTypeIsWalked) {
  TPdfFileBuilder b;
  b.Obj(1, "<< /Type /Catalog /Pages 2 0 R >>");
  b.Obj(2, "<< /Type /Pages /Kids [3 0 R 5 0 R] >>");
  b.Obj(3, "<< /Kids [4 0 R] >>");
  b.Obj(4, "<< /Type /Page /Parent 3 0 R >>");
  b.Obj(5, "<< /Type /Page /Parent 2 0 R >>");
  const auto doc = OpenPdf(b.Finish());
  ASSERT_EQ(doc->PageCount(), 2);
  EXPECT_EQ(doc->Pages(0)->PageDict->FObjNum, 4u);
  EXPECT_EQ(doc->Pages(1)->PageDict->FObjNum, 5u);
}

TEST_F(PDFPages, ATreeThatLoopsOrRunsTooDeepKeepsWhatWasFound) {
  TWarningLog log;
  TPdfFileBuilder b;
  b.Obj(1, "<< /Type /Catalog /Pages 2 0 R >>");
  // The root names itself as its second kid. That kid is skipped with a warning and the walk goes
  // on to node 4, so both warnings are expected, in this order.
  b.Obj(2, "<< /Type /Pages /Kids [3 0 R 2 0 R 4 0 R] >>");
  b.Obj(3, "<< /Type /Page >>");
  // A chain of 100,000 nodes, one page at its end.
  constexpr int kChain = 100000;
  // Node 4 is one level below the root, so node 259 is 256 levels below it and its kid is the
  // first one past the limit. The page at the end, object 100004, is therefore not found and page
  // 3 remains alone.
  for (int n = 4; n < 4 + kChain; ++n) b.Obj(n, "<< /Kids [" + std::to_string(n + 1) + " 0 R] >>");
  b.Obj(4 + kChain, "<< /Type /Page >>");
  const auto doc = OpenPdf(b.Finish());
  ASSERT_EQ(doc->PageCount(), 1);
  EXPECT_EQ(doc->Pages(0)->PageDict->FObjNum, 3u);
  EXPECT_EQ(log.Text(), "page tree node 2 is met again: its pages are not walked twice\n"
                        "the page tree is deeper than 256 levels: the pages below node 259 are left out\n");
}

TEST_F(PDFPages, PagesTheTreeNeverReachesAreDropped) {
  // The catalog and a stray page share an object stream: the page is read with the
  // catalog, before the tree walk, and no Kids names it.
  TPdfFileBuilder b;
  const std::string catalog = "<< /Type /Catalog /Pages 2 0 R >>";
  const std::string stray = "<< /Type /Page /MediaBox [0 0 10 10] >>";
  // An object stream starts with pairs of object number and offset, the offsets counted from
  // First. Object 1 is at 0 and object 5 at 34, the catalog's 33 characters plus the blank that
  // joins the two.
  const std::string header = "1 0 5 " + std::to_string(catalog.size() + 1) + " ";
  b.Stream(10, "/Type /ObjStm /N 2 /First " + std::to_string(header.size()), header + catalog + " " + stray);
  b.Obj(2, "<< /Type /Pages /Kids [3 0 R] >>");
  b.Obj(3, "<< /Type /Page /Parent 2 0 R >>");
  std::string entries;
  // Packs one cross-reference entry in the widths W [1 2 1] declares: a byte of type, two bytes
  // with the high one first, a byte more. Type 1 holds a file offset, type 2 the object stream's
  // number and the index within it, so offsets here must stay below 65536.
  const auto entry = [](int Type, size_t Second, int Third) {
    return std::string{static_cast<char>(Type), static_cast<char>(Second >> 8), static_cast<char>(Second & 0xFF),
                       static_cast<char>(Third)};
  };
  // The entries must follow Index [1 5 10 1]: objects 1 to 5, then object 10. Object 4 does not
  // exist and is entered as free; object 5 is the second object in stream 10.
  entries += entry(2, 10, 0) + entry(1, b.Offsets[2], 0) + entry(1, b.Offsets[3], 0) + entry(0, 0, 255) +
             entry(2, 10, 1);
  entries += entry(1, b.Offsets[10], 0);
  // Taken before the stream is written, since startxref has to give the offset where the
  // cross-reference stream begins.
  const size_t at = b.Here();
  b.Stream(11, "/Type /XRef /W [1 2 1] /Index [1 5 10 1] /Size 12 /Root 1 0 R", entries);
  b.StartXRef(at);
  const auto doc = OpenPdf(b.Data);
  ASSERT_EQ(doc->PageCount(), 1);
  EXPECT_EQ(doc->Pages(0)->PageDict->FObjNum, 3u);
  EXPECT_EQ(doc->Pages(0)->PageIndex, 0);
}

TEST_F(PDFPages, OutlineLinksNamePagesOfTheTree) {
  TPdfFileBuilder b;
  b.Obj(1, "<< /Type /Catalog /Pages 2 0 R /Outlines 10 0 R /Names << /Dests 20 0 R >> >>");
  // Object 4 comes first in Kids, so it is page 0 and object 3 is page 1. The links follow this
  // order, not the object numbers.
  b.Obj(2, "<< /Type /Pages /Kids [4 0 R 3 0 R] >>");
  b.Obj(3, "<< /Type /Page /Parent 2 0 R >>");
  b.Obj(4, "<< /Type /Page /Parent 2 0 R >>");
  // A page object that no Kids names. The outline item that points to it gets the index -1, while
  // an item whose name is not found gets an empty link.
  b.Obj(5, "<< /Type /Page >>");
  b.Obj(10, "<< /Type /Outlines /First 11 0 R >>");
  b.Obj(11, "<< /Title (Explicit) /Dest [3 0 R /XYZ 0 0 0] /Next 12 0 R /First 16 0 R >>");
  b.Obj(12, "<< /Title (Outside) /Dest [5 0 R /Fit] /Next 13 0 R >>");
  b.Obj(13, "<< /Title (Unknown) /Dest (nowhere) /Next 14 0 R >>");
  b.Obj(14, "<< /Title (In a kid) /A << /S /GoTo /D (first) >> /Next 15 0 R >>");
  // The name is written in hex and must match the key of node 23 with its trailing blank. Next
  // leads back to item 11, which closes a loop: the list ends there with a warning and the items
  // read so far are kept.
  b.Obj(15, "<< /Title (In a grandchild) /Dest <6465657020> /Next 11 0 R >>");
  b.Obj(16, "<< /Title (A & B) /Dest [4 0 R /Fit] >>");
  b.Obj(20, "<< /Kids [21 0 R 22 0 R] >>");
  b.Obj(21, "<< /Names [(first) [4 0 R /Fit]] /Limits [(first) (first)] >>");
  // Neither this node nor node 23 has Limits, and the name sits two levels down. The search must
  // go into such nodes too, and accept a dictionary with D as well as a plain array as the value.
  b.Obj(22, "<< /Kids [23 0 R] >>");
  b.Obj(23, "<< /Names [(deep ) << /D [3 0 R /Fit] >>] >>");
  TWarningLog log;
  const auto doc = OpenPdf(b.Finish());
  // A child follows its parent directly, before the parent's next sibling, so item 16 stands
  // second with level 2.
  EXPECT_EQ(Links(*doc), "1 Explicit -> pdfpage1\n"
                         "2 A &amp; B -> pdfpage0\n"
                         "1 Outside -> pdfpage-1\n"
                         "1 Unknown -> \n"
                         "1 In a kid -> pdfpage0\n"
                         "1 In a grandchild -> pdfpage1\n");
  EXPECT_EQ(log.Text(), "outline item 11 is met again: the list of items ends there\n");
}

TEST_F(PDFPages, AnOutlineDeeperThanItsLimitKeepsItsUpperLevels) {
  TPdfFileBuilder b;
  b.Obj(1, "<< /Type /Catalog /Pages 2 0 R /Outlines 3 0 R >>");
  b.Obj(2, "<< /Type /Pages /Kids [] >>");
  b.Obj(3, "<< /First 10 0 R >>");
  // Each item is the first child of the one before. Item 10 is at level 1, so level 256 is item 10
  // + 255 = 265, the last one kept and the one the warning names.
  for (int n = 10; n < 310; ++n) b.Obj(n, "<< /Title (t) /First " + std::to_string(n + 1) + " 0 R >>");
  b.Obj(310, "<< /Title (last) >>");
  TWarningLog log;
  const auto doc = OpenPdf(b.Finish());
  ASSERT_EQ(doc->TOC.size(), 256u);
  EXPECT_EQ(doc->TOC.back().Level, 256);
  EXPECT_EQ(log.Text(), "the outline is deeper than 256 levels: the items below item 265 are left out\n");
}

TEST_F(PDFPages, ANameTreeFindsItsFirstPair) {
  // The array is read in pairs of key and value. The key a appears twice, and the first pair wins:
  // 1, not 3. An unknown key and a null array both give null.
  TParsed names("[(a) 1 (b) 2 (a) 3]");
  EXPECT_EQ(Written(TPDFDocument::FindInNameArray("a", PdfCast<TPDFArray>(names.Object.get()))), "1 ");
  EXPECT_EQ(Written(TPDFDocument::FindInNameArray("b", PdfCast<TPDFArray>(names.Object.get()))), "2 ");
  EXPECT_EQ(TPDFDocument::FindInNameArray("c", PdfCast<TPDFArray>(names.Object.get())), nullptr);
  EXPECT_EQ(TPDFDocument::FindInNameArray("a", nullptr), nullptr);
}

// The page rule takes its size from the first page. A catalog without Pages still opens, with no
// page to measure, so the sheet starts directly with the screen rule and no page markup follows
// it.
TEST_F(PDFPages, TheStyleSheetWithoutPagesHasNoPageRule) {
  TPdfFileBuilder b;
  b.Obj(1, "<< /Type /Catalog >>");
  const auto doc = OpenPdf(b.Finish());
  EXPECT_EQ(doc->PageCount(), 0);
  EXPECT_EQ(platform::StringToUtf8(doc->GetStyledHTML()),
            "<style>@media screen {.pdfpage{margin:10px;}}"
            ".pdfpage{position:relative;background:white;overflow:hidden;transform-origin:50% 50%;} "
            ".pdfpage p {position:absolute;white-space:pre;transform-origin:0 0;margin:0 0;}\r\n"
            ".pdfpage .ce {shape-rendering: crispEdges;} .pdfpage .ann p {margin:0} "
            ".pdfpage a {color:inherit; text-decoration:inherit;} .pdfpage .pdfformfield {white-space: pre-wrap}"
            ".pdfpage image {position:absolute;left:0px;top:0px;width:1px;height:1px;transform-origin:0 0} "
            ".pdfpage svg {position:absolute;stroke:none;fill:none;white-space:pre}"
            ".pdfpage text {unicode-bidi:bidi-override}</style>");
}

TEST_F(PDFPages, ThePageRuleTakesTheFirstPageUnrotated) {
  // 300 x 600 points are 400 x 800 pixels. At 90 and 270 degrees the page's own Width and Height
  // are swapped, yet the rule must give the size before rotation, so the four cases expect the
  // same text.
  for (const auto& [rotate, size] : std::vector<std::pair<const char*, const char*>>{
           {"0", "@page {size:400px 800px; margin:0}\r\n"},
           {"90", "@page {size:400px 800px; margin:0}\r\n"},
           {"180", "@page {size:400px 800px; margin:0}\r\n"},
           {"270", "@page {size:400px 800px; margin:0}\r\n"}}) {
    const auto doc = OpenPdf(SimplePdf({"/MediaBox [0 0 300 600] /Rotate " + std::string(rotate)}));
    ASSERT_EQ(doc->PageCount(), 1);
    const std::string html = platform::StringToUtf8(doc->GetStyledHTML());
    // The 7 is the length of "<style>": the rule has to be the first thing in the sheet.
    EXPECT_EQ(html.substr(0, 7 + std::string(size).size()), "<style>" + std::string(size)) << rotate;
  }
  // 612 x 792 points is the letter format, which the rule gives by name rather than as 816 x 1056
  // pixels.
  const auto letter = OpenPdf(SimplePdf({"/MediaBox [0 0 612 792]"}));
  EXPECT_EQ(platform::StringToUtf8(letter->GetStyledHTML()).substr(0, 45),
            "<style>@page {size:letter portrait; margin:0}");
}

TEST_F(PDFPages, TheThreadsLimitStopsTheOutput) {
  TPdfFileBuilder b;
  b.Obj(1, "<< /Type /Catalog /Pages 2 0 R >>");
  std::string kids;
  // The twenty pages are objects 13 to 32 and share content stream 9. Their text alone is 20 x 200
  // = 4000 characters, well past the limit of 1000 set below.
  for (int n = 3; n < 23; ++n) kids += std::to_string(n + 10) + " 0 R ";
  b.Obj(2, "<< /Type /Pages /Kids [" + kids + "] >>");
  b.Stream(9, "", std::string(200, 'x'));
  for (int n = 13; n < 33; ++n) b.Obj(n, "<< /Type /Page /Parent 2 0 R /Contents 9 0 R >>");
  const auto doc = OpenPdf(b.Finish());
  ASSERT_EQ(doc->PageCount(), 20);
  PdfEarlyStopLimit = 1000;
  try {
    doc->GetHTML();
    ADD_FAILURE() << "no limit";
  } catch (const EHtOfficeTooLarge& e) {
    EXPECT_STREQ(e.what(), "The document is too large to be converted to HTML: more than 1000 characters");
  }
  // The failed run must leave neither partial output nor its limit in the document, because the
  // same document is converted again below and has to come out complete once the global limit is
  // 0.
  EXPECT_EQ(doc->Html.TotalLength(), 0);
  EXPECT_EQ(doc->FHtmlLimit, 0);
  PdfEarlyStopLimit = 0;
  EXPECT_GT(doc->GetHTML().size(), 20u * 200);
}

// Three pages: the first shows stream 6, the second stream 7, the third Contents.
std::string ThreePages(std::string_view Contents, std::string_view Six, std::string_view Seven) {
  TPdfFileBuilder b;
  b.Obj(1, "<< /Type /Catalog /Pages 2 0 R >>");
  b.Obj(2, "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] >>");
  b.Obj(3, "<< /Type /Page /Contents 6 0 R >>");
  b.Obj(4, "<< /Type /Page /Contents 7 0 R >>");
  // Contents is put in as PDF source, so a caller can pass one reference or an array of them.
  b.Obj(5, "<< /Type /Page /Contents " + std::string(Contents) + " >>");
  b.Stream(6, "", Six).Stream(7, "", Seven);
  return b.Finish();
}

TEST_F(PDFPages, TextStopsWhenOnTextAnswersFalse) {
  const auto doc = OpenPdf(ThreePages("[6 0 R 7 0 R]", "one", "two"));
  doc->TextMode = true;
  int calls = 0;
  // The counter is already 1 when the first call compares it, so the callback answers false at
  // once: the text of the first page is kept and no further page is read.
  EXPECT_EQ(doc->AsText([&](TObject*, TFastString&) { return ++calls < 1; }), u"one");
  EXPECT_EQ(calls, 1);
  // An empty callback stops nothing. The third page's Contents is an array, which puts a blank
  // before each stream, hence "one", "two" and " one two" run together.
  EXPECT_EQ(doc->AsText(THtTextCallback()), u"onetwo one two");
}

TEST_F(PDFPages, APageWhoseContentFailsIsLeftEmpty) {
  const auto doc = OpenPdf(ThreePages("6 0 R", "fine", "fail"));
  const std::string html = platform::StringToUtf8(doc->GetHTML());
  // The failed page keeps its container, so the ids and indexes of the pages after it do not
  // shift. Ids count from 0 and the warning counts from 1, so pdfpage1 is its page 2.
  EXPECT_NE(html.find("id=\"pdfpage1\""), std::string::npos);
  EXPECT_EQ(html.find("fail"), std::string::npos);
  EXPECT_EQ(PageWarnings, std::vector<std::string>{"page 2: its content cannot be interpreted "
                                                   "(EHtOfficeFileCorrupted: Incorrect PDF): the page is left empty"});
  doc->TextMode = true;
  EXPECT_EQ(doc->AsText(THtTextCallback()), u"finefine");
  // A fatal failure still ends the conversion.
  TPdfFileBuilder f;
  f.Obj(1, "<< /Type /Catalog /Pages 2 0 R >>").Obj(2, "<< /Type /Pages /Kids [3 0 R] >>");
  f.Obj(3, "<< /Type /Page /Contents 4 0 R >>").Stream(4, "", "fatal");
  EXPECT_THROW(OpenPdf(f.Finish())->GetHTML(), EHtOfficeTooLarge);
}

// --- one page ---

TEST_F(PDFPages, APageWithoutAMediaBoxIsA4) {
  // No box, too few numbers, no array, and an entry that is not a number: each counts as no box,
  // so MediaBox stays null and the A4 size in pixels is used.
  for (const char* box : {"", "/MediaBox [0 0 612]", "/MediaBox 12", "/MediaBox [0 0 (a) 792]"}) {
    const auto doc = OpenPdf(SimplePdf({box}));
    const TPDFPage& page = *doc->Pages(0);
    EXPECT_FLOAT_EQ(page.Width, 793.7f) << box;
    EXPECT_FLOAT_EQ(page.Height, 1122.5f) << box;
    EXPECT_EQ(page.MediaBox, nullptr);
    // The scale is 96/72 = 1.333333. The negative vertical scale turns PDF's upward axis down, and
    // the shift by the page height brings the result back to positive values.
    const float expected[6] = {1.333333f, 0, 0, -1.333333f, 0, 1122.5f};
    for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(page.PageMatrix.Data[i], expected[i]) << box << " " << i;
  }
}

TEST_F(PDFPages, TheMatrixMapsTheBoxTopDown) {
  // The second box lists its corners with top and bottom exchanged and must give the same size and
  // matrix as the first.
  for (const char* box : {"/MediaBox [0 0 612 792]", "/MediaBox [0 792 612 0]"}) {
    const auto doc = OpenPdf(SimplePdf({box}));
    const TPDFPage& page = *doc->Pages(0);
    EXPECT_FLOAT_EQ(page.Width, 816);
    EXPECT_FLOAT_EQ(page.Height, 1056);
    EXPECT_NEAR(page.PageMatrix.a32(), 1056, 1e-3) << box;
    // The box's top left corner maps to the origin: 792 x -1.333333 + 1056 = 0. The bottom right
    // corner maps to the full size, 816 x 1056.
    const TPointF top = page.PageMatrix.TransformPoint(TPointF{0, 792});
    const TPointF corner = page.PageMatrix.TransformPoint(TPointF{612, 0});
    EXPECT_NEAR(top.X, 0, 1e-3);
    EXPECT_NEAR(top.Y, 0, 1e-3);
    EXPECT_NEAR(corner.X, 816, 1e-3);
    EXPECT_NEAR(corner.Y, 1056, 1e-3);
  }
  // The box inherited from the parent, its origin moved.
  TPdfFileBuilder b;
  b.Obj(1, "<< /Type /Catalog /Pages 2 0 R >>");
  // Also 612 x 792 points, but starting at (100, 200). The top left corner (100, 992) must still
  // land on the origin, so the matrix has to take the box's offset away.
  b.Obj(2, "<< /Type /Pages /Kids [3 0 R] /MediaBox [100 200 712 992] >>");
  b.Obj(3, "<< /Type /Page /Parent 2 0 R >>");
  const auto doc = OpenPdf(b.Finish());
  const TPointF origin = doc->Pages(0)->PageMatrix.TransformPoint(TPointF{100, 992});
  EXPECT_NEAR(origin.X, 0, 1e-3);
  EXPECT_NEAR(origin.Y, 0, 1e-3);
}

TEST_F(PDFPages, RotationIsReducedModulo360) {
  struct TCase {
    const char* Rotate;
    int32_t Degrees;
    bool Swapped;
  };
  // Negative angles come out positive: -90 + 360 = 270. A fraction is rounded, 89.6 to 90, and a
  // value that is no number counts as 0. 45 is kept as it is, but Width and Height are exchanged
  // just for 90 and 270.
  for (const TCase& c : {TCase{"0", 0, false}, TCase{"90", 90, true}, TCase{"450", 90, true},
                         TCase{"-270", 90, true}, TCase{"-90", 270, true}, TCase{"180", 180, false},
                         TCase{"720", 0, false}, TCase{"89.6", 90, true}, TCase{"45", 45, false},
                         TCase{"/Ninety", 0, false}, TCase{"-720", 0, false}}) {
    const auto doc = OpenPdf(SimplePdf({"/MediaBox [0 0 612 792] /Rotate " + std::string(c.Rotate)}));
    const TPDFPage& page = *doc->Pages(0);
    EXPECT_EQ(page.Rotate, c.Degrees) << c.Rotate;
    EXPECT_FLOAT_EQ(page.Width, c.Swapped ? 1056 : 816) << c.Rotate;
    EXPECT_FLOAT_EQ(page.Height, c.Swapped ? 816 : 1056) << c.Rotate;
  }
  // Turned a quarter clockwise, the top left corner of the box goes to the top right.
  const auto doc = OpenPdf(SimplePdf({"/MediaBox [0 0 612 792] /Rotate 90"}));
  const TPointF topLeft = doc->Pages(0)->PageMatrix.TransformPoint(TPointF{0, 792});
  EXPECT_NEAR(topLeft.X, 1056, 1e-2);
  EXPECT_NEAR(topLeft.Y, 0, 1e-2);
}

TEST_F(PDFPages, ContentStreamsJoinAfterABlankEach) {
  TPdfFileBuilder b;
  b.Obj(1, "<< /Type /Catalog /Pages 2 0 R >>");
  b.Obj(2, "<< /Type /Pages /Kids [3 0 R 4 0 R] >>");
  // The array mixes in an empty stream and an object that is no stream. Neither adds a blank, so
  // the result is " s1 s2" with single blanks; a Contents that is one stream, as on page 4, gets
  // no blank at all.
  b.Obj(3, "<< /Type /Page /Contents [5 0 R 7 0 R 6 0 R 8 0 R] >>");
  b.Obj(4, "<< /Type /Page /Contents 5 0 R >>");
  b.Stream(5, "", "s1").Stream(6, "", "s2").Stream(7, "", "").Obj(8, "(no stream)");
  const auto doc = OpenPdf(b.Finish());
  TPDFPage& page = *doc->Pages(0);
  page.LoadContentData();
  EXPECT_EQ(Text(page.ContentData), " s1 s2");
  doc->Pages(1)->LoadContentData();
  EXPECT_EQ(Text(doc->Pages(1)->ContentData), "s1");
  // Released, the streams decode again on the next read.
  page.ReleaseContentData();
  page.LoadContentData();
  EXPECT_EQ(Text(page.ContentData), " s1 s2");
}

TEST_F(PDFPages, ResourcesComeFromThePageOrItsParentOnly) {
  TPdfFileBuilder b;
  b.Obj(1, "<< /Type /Catalog /Pages 2 0 R >>");
  b.Obj(2, "<< /Type /Pages /Kids [3 0 R 5 0 R] /Resources << /Font << /F1 9 0 R >> >> >>");
  // This node has no Resources of its own, and the lookup for page 4 stops here instead of going
  // on to node 2, so it gives null. Page 5 hangs directly below node 2 and gets its fonts.
  b.Obj(3, "<< /Type /Pages /Parent 2 0 R /Kids [4 0 R] >>");
  b.Obj(4, "<< /Type /Page /Parent 3 0 R >>");
  b.Obj(5, "<< /Type /Page /Parent 2 0 R >>");
  b.Obj(6, "<< /Type /Page /Parent 2 0 R /Resources << /ProcSet [/PDF] >> >>");
  const auto doc = OpenPdf(b.Finish());
  ASSERT_EQ(doc->PageCount(), 2);
  EXPECT_EQ(doc->Pages(0)->GetResources(), nullptr);
  ASSERT_TRUE(doc->Pages(1)->GetResources());
  EXPECT_TRUE(doc->Pages(1)->GetResources()->HasKey("Font"));
}

TEST_F(PDFPages, ThePageHTMLIsADocSectionAndAContainer) {
  // 450 x 300 points give 600 x 400 pixels, wider than tall and so landscape. 100.5 points give
  // exactly 134 pixels, and a square page counts as portrait.
  const auto doc = OpenPdf(SimplePdf({"/MediaBox [0 0 450 300]", "/MediaBox [0 0 100.5 100.5]"}));
  EXPECT_EQ(platform::StringToUtf8(doc->Pages(0)->GetHTML()),
            "<doc-section margins=\"0 0 0 0\" size=\"600px 400px landscape\"></doc-section>"
            "<div class=\"part pdfpage\" data-orientation=\"landscape\" data-toc-id=\"pdfpage0\" data-index=\"0\" "
            "id=\"pdfpage0\" style=\"width:600px;height:400px;\">\r\n"
            "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"100%\" "
            "height=\"100%\"><style>image {position:absolute;left:0px;top:0px;width:1px;height:1px;"
            "transform-origin:0 0}</style><g/></svg>\r\n</div>");
  const std::string square = platform::StringToUtf8(doc->Pages(1)->GetHTML());
  EXPECT_NE(square.find("size=\"134px 134px portrait\"></doc-section>"), std::string::npos) << square;
  EXPECT_NE(square.find("data-orientation=\"portrait\" data-toc-id=\"pdfpage1\""), std::string::npos);
  EXPECT_NE(square.find("style=\"width:134px;height:134px;\""), std::string::npos);
  // The whole document: every page, the style sheet in front.
  const std::string styled = platform::StringToUtf8(doc->GetStyledHTML());
  EXPECT_EQ(styled.find("<style>@page {size:600px 400px; margin:0}"), 0u);
  EXPECT_NE(styled.find("</style><doc-section"), std::string::npos);
  EXPECT_NE(styled.find("id=\"pdfpage1\""), std::string::npos);
}

// A page drawn to HTML keeps no decoded stream: its content and the form it draws
// twice decode again for the next page that draws them, which comes out the same.
TEST(PDFPageStreams, APageDoneHoldsNoDecodedStream) {
  TPdfFileBuilder b;
  b.Obj(1, "<< /Type /Catalog /Pages 2 0 R >>");
  b.Obj(2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /MediaBox [0 0 200 200] "
           "/Resources << /XObject << /Fm1 6 0 R >> >> >>");
  b.Obj(3, "<< /Type /Page /Parent 2 0 R /Contents 5 0 R >>");
  b.Obj(4, "<< /Type /Page /Parent 2 0 R /Contents 5 0 R >>");
  // The form is drawn twice, the second time moved by 50 points each way, so its decoded bytes are
  // needed again within the page and may be let go once the page is done.
  b.Stream(5, "", "/Fm1 Do 1 0 0 1 50 50 cm /Fm1 Do");
  b.Stream(6, "/Type /XObject /Subtype /Form /BBox [0 0 20 20]", "0 0 1 rg 0 0 20 20 re f");
  const auto doc = OpenPdf(b.Finish());
  ASSERT_EQ(doc->PageCount(), 2);
  auto* content = PdfCast<TPDFStreamObject>(doc->Pages(0)->Contents);
  ASSERT_NE(content, nullptr);
  auto* xobjects = PdfCast<TPDFDictionary>(doc->Pages(0)->GetResources()->GetObject("XObject"));
  ASSERT_NE(xobjects, nullptr);
  auto* form = PdfCast<TPDFStreamObject>(xobjects->GetObject("Fm1"));
  ASSERT_NE(form, nullptr);
  const std::string first = platform::StringToUtf8(doc->Pages(0)->GetHTML());
  // The blue fill comes from the form, which shows that it was decoded and drawn before the checks
  // below find it released.
  EXPECT_NE(first.find("fill=\"#0000ff\""), std::string::npos) << first;
  EXPECT_FALSE(content->Decoded());
  EXPECT_FALSE(form->Decoded());
  EXPECT_TRUE(doc->Pages(0)->FDecodedForms.empty());
  const std::string second = platform::StringToUtf8(doc->Pages(1)->GetHTML());
  EXPECT_FALSE(form->Decoded());
  // The markup before the svg element holds the page's index and id, which differ between the two
  // pages, so the comparison starts at the drawing.
  const auto body = [](const std::string& Html) { return Html.substr(Html.find("<svg")); };
  EXPECT_EQ(body(second), body(first));
}

// Pages and forms are drawn from their streams' own bytes. A stream that is also the
// program of a font it sets is pinned while it draws: loading the program lets a
// font stream's bytes go, which would pull them from under the drawing.
TEST(PDFPageStreams, AStreamThatIsAlsoTheFontItSetsDrawsToItsEnd) {
  // The order matters: setting the font and showing text come first, the blue rectangle last. The
  // rectangle appears just if the stream's bytes are still there after the font's program was
  // loaded.
  const std::string text = "BT /F1 12 Tf 5 5 Td (a) Tj ET 0 0 1 rg 0 0 20 20 re f";
  for (const bool inForm : {false, true}) {
    TPdfFileBuilder b;
    b.Obj(1, "<< /Type /Catalog /Pages 2 0 R >>");
    b.Obj(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 /MediaBox [0 0 200 200] >>");
    b.Obj(3, "<< /Type /Page /Parent 2 0 R /Contents 5 0 R /Resources << /Font << /F1 7 0 R >> "
             "/XObject << /Fm1 6 0 R >> >> >>");
    b.Stream(5, "", inForm ? "/Fm1 Do" : text);
    b.Stream(6, "/Type /XObject /Subtype /Form /BBox [0 0 20 20] /Resources << /Font << /F1 7 0 R >> >>", text);
    b.Obj(7, "<< /Type /Font /Subtype /TrueType /BaseFont /Foo /FirstChar 97 /LastChar 97 /Widths [500] "
             "/FontDescriptor 8 0 R >>");
    // Closes the circle: the font's program is the stream being drawn, the page's content in the
    // first round and the form in the second.
    b.Obj(8, std::string("<< /Type /FontDescriptor /FontName /Foo /Flags 32 /FontFile2 ") + (inForm ? "6" : "5") +
                 " 0 R >>");
    const auto doc = OpenPdf(b.Finish());
    ASSERT_EQ(doc->PageCount(), 1);
    const std::string html = platform::StringToUtf8(doc->Pages(0)->GetHTML());
    // The path proves that drawing reached the end of the stream, and the text element below that
    // the letter was written too, although the program's bytes are only drawing operators.
    EXPECT_NE(html.find("fill=\"#0000ff\" d=\"M"), std::string::npos) << inForm << html;
    EXPECT_NE(html.find("</text>"), std::string::npos) << inForm << html;
    auto* content = PdfCast<TPDFStreamObject>(doc->Pages(0)->Contents);
    ASSERT_NE(content, nullptr);
    // Pins must balance: one left over would keep the bytes in memory after the page is done.
    EXPECT_EQ(content->FPinned, 0);
    // Unpinned when the page is done, the page lets the bytes go as before.
    EXPECT_FALSE(content->Decoded());
  }
}

}  // namespace
}  // namespace tests::pdf
