// The content processor and the page output over small hand-written content streams:
// the operator table and its dispatch, q and Q with the clip groups, cm, paths,
// painting, clipping, line style and colours, and what the output writes of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <typeinfo>
#include <vector>

#include "platform/rtl/Exception.h"
#include "tests/vyk/htoffice/pdf/PDFFileBuilder.h"
#include "tests/vyk/htoffice/pdf/PDFTestSupport.h"
#include "vyk/htcanvas/CustomPath.h"
#include "vyk/htmlcss/StyleIndexer.h"
#include "vyk/htoffice/OfficeErrors.h"
#include "vyk/htoffice/pdf/PDFDocument.h"
#include "vyk/htoffice/pdf/PDFOutput.h"
#include "vyk/htoffice/pdf/PDFPage.h"
#include "vyk/htoffice/pdf/PDFProcessor.h"
#include "vyk/htoffice/pdf/PDFState.h"
#include "vyk/htoffice/pdf/PDFWarnings.h"

namespace tests::pdf {
namespace {

using namespace vyk;

// Filled by KeepWarning while it is installed as PdfPageWarningSink. SetUp empties it before each
// test; a test that checks a second content on its own must clear it in between.
std::vector<std::string> Warnings;
void KeepWarning(const String& Text) { Warnings.push_back(platform::StringToUtf8(Text)); }

std::string Utf8(const String& Text) { return platform::StringToUtf8(Text); }

// One content stream run on the first page of a document into an output of its own.
struct TRun {
  // With Shared null the run makes and owns its output; otherwise it writes to the caller's, which
  // outlives the run and can take several runs one after another. The document must outlive the
  // run, since the processor works on its first page.
  TRun(TPDFDocument& Document, std::string_view Content, const THtMatrixData& Matrix = HtIdentityMatrix(),
       TPDFOutput* Shared = nullptr)
      : Data(Content.begin(), Content.end()),
        Own(Shared ? nullptr : std::make_unique<TPDFOutput>(&Document, Document.Pages(0))),
        Output(Shared ? *Shared : *Own),
        Processor(Data, Document.Pages(0), Document.Pages(0)->GetResources(), &Output) {
    // Set on a shared output too. A test that wants another mode must change it between the
    // construction and Execute.
    Output.HTMLMode = true;
    Start = Matrix;
  }
  TRun& Execute() {
    // The returned reference lets Execute and Svg be chained on a temporary, which lives until the
    // end of the full expression.
    Processor.Execute(Start);
    return *this;
  }
  // Finish is what turns the collected items into SVGBuffer, so this comes after Execute, once for
  // a run, and ClipDepth is read before it.
  std::string Svg() {
    Output.Finish();
    return Utf8(Output.SVGBuffer.AsString());
  }
  // One digit for each item in output order: 1 is a path, 2 an image, 3 the start of a clip group
  // and 4 its end. "314" is thus one path inside one group. The digits hold only while the kinds
  // stay below ten.
  std::string Kinds() const {
    std::string out;
    for (const TPDFOutputItem& item : Output.OutputItems) out += char('0' + item.Kind);
    return out;
  }

  // The order of these members matters, as they are initialised in it: Output binds to what Own
  // holds, and Processor takes Data and Output. Moving Processor up would hand it members not yet
  // constructed.
  THtBytes Data;
  std::unique_ptr<TPDFOutput> Own;
  TPDFOutput& Output;
  TPDFProcessor Processor;
  // Assigned in the constructor's body, after the processor exists; Execute is its only reader.
  THtMatrixData Start;
};

class PDFProcessorTest : public ::testing::Test {
 protected:
  // Each test gets a new document, so class names start again at f0 and clip ids at cl0. The sink
  // is set before Open so that warnings raised while opening are caught too.
  void SetUp() override {
    Warnings.clear();
    PdfPageWarningSink = KeepWarning;
    Open("/MediaBox [0 0 100 100]");
  }
  // The sink outlives the fixture, so it is taken out again or later tests would go on writing to
  // Warnings.
  void TearDown() override { PdfPageWarningSink = nullptr; }
  // This destroys the former document, so a TRun made before it must not be used afterwards. Tests
  // that need other page entries call it first.
  void Open(std::string_view Page) { Doc = OpenPdf(SimplePdf({Page})); }
  // Each call has an output of its own but shares Doc, so clip numbers and style classes carry on
  // from one call to the next.
  std::string Svg(std::string_view Content, const THtMatrixData& Matrix = HtIdentityMatrix()) {
    return TRun(*Doc, Content, Matrix).Execute().Svg();
  }
  // Reads the document's style indexer, not one output: the rules of every run made on Doc so far
  // are in it.
  std::string Css() const {
    TFastString css(1024);
    Doc->FStyleIndexer->WriteCSS(css);
    return Utf8(css.AsString());
  }

  std::unique_ptr<TPDFDocument> Doc;
};

THtMatrixData Scale(float S) {
  THtMatrixData m;
  m.Init(S, 0, 0, S, 0, 0);
  return m;
}

// --- the operator table and the dispatch ---

TEST_F(PDFProcessorTest, TheTableHoldsTheSeventyThreeOperatorsByTheirPackedIds) {
  EXPECT_EQ(PdfCommandCount(), 73);
  // The first character is in the lowest byte: 'r' is 0x72 and 'e' is 0x65, which gives 0x6572.
  EXPECT_EQ(PdfOperatorId("re"), 0x6572u);
  EXPECT_EQ(PdfOperatorId("Tj"), 0x6A54u);
  ASSERT_TRUE(FindPdfCommand(PdfOperatorId("W*")));
  EXPECT_EQ(FindPdfCommand(PdfOperatorId("W*"))->Name, "W*");
  // Four characters make the id: a keyword starting "Actu" is the ActualText entry.
  EXPECT_EQ(FindPdfCommand(PdfOperatorId("Actual")), FindPdfCommand(PdfOperatorId("ActualText")));
  EXPECT_FALSE(FindPdfCommand(PdfOperatorId("xyz")));
}

// The RTF reader's records share the class name: the PDF reader's are a class of their
// own, whose destructor and virtual table the link cannot swap for the RTF one's.
TEST_F(PDFProcessorTest, TheOperatorRecordsAreThePdfReadersOwnClass) {
  const TObject* record = FindPdfCommand(PdfOperatorId("Tf"));
  ASSERT_NE(record, nullptr);
  // Dereferencing the TObject pointer makes typeid report the dynamic type, so this compares the
  // class the table really built and not the declared one.
  EXPECT_STREQ(typeid(*record).name(), typeid(vyk::pdf::TCommandRec).name());
  // In the Itanium C++ ABI's type names a namespace is written after its length, so vyk::pdf shows
  // up as "3pdf".
  EXPECT_NE(std::string(typeid(*record).name()).find("3pdf"), std::string::npos);
}

TEST_F(PDFProcessorTest, TheTableIsBuiltOnceWhenTwoThreadsStartAtOnce) {
  // Drops the table earlier tests have built, so that the two lookups below race to build it.
  // Record pointers taken before this call must not be used after it.
  FreePdfCommands();
  // One slot for each thread, sized beforehand, so the threads write to different elements and
  // need no lock here.
  std::vector<const TCommandRec*> found(2);
  std::thread a([&] { found[0] = FindPdfCommand(PdfOperatorId("re")); });
  std::thread b([&] { found[1] = FindPdfCommand(PdfOperatorId("re")); });
  a.join();
  b.join();
  ASSERT_TRUE(found[0]);
  // The same address from both threads shows that they were served from one table; the count below
  // would double if both had filled it.
  EXPECT_EQ(found[0], found[1]);
  EXPECT_EQ(PdfCommandCount(), 73);
}

TEST_F(PDFProcessorTest, AnEmptyStreamWritesAndRaisesNothing) {
  EXPECT_EQ(Svg(""), "");
  EXPECT_EQ(Svg("   \n% a comment only\n"), "");
  EXPECT_TRUE(Warnings.empty());
}

TEST_F(PDFProcessorTest, AKeywordStartingActuIsTheActualTextEntryAndIgnored) {
  // The id holds only the first four characters, so "Actuality" is found as the ActualText entry
  // and no unknown-operator warning is raised. Its operands /Span and the dictionary go with it,
  // and re sees just its own four numbers.
  EXPECT_EQ(Svg("/Span << >> Actuality 0 0 10 10 re f"), " <path  fill=\"#000000\" d=\"M0 0h10 v10 h-10 z \"/>\r");
  EXPECT_TRUE(Warnings.empty());
}

// Mended: an unknown operator ended the page with "Unknoun command ".
TEST_F(PDFProcessorTest, AnUnknownOperatorIsSkippedWithItsOperandsAndOneWarning) {
  // The operator stands here twice with different operands, yet warns once: a repeated unknown
  // operator cannot flood the sink.
  EXPECT_EQ(Svg("1 2 foo 3 foo 0 0 10 10 re f"), " <path  fill=\"#000000\" d=\"M0 0h10 v10 h-10 z \"/>\r");
  ASSERT_EQ(Warnings.size(), 1u);
  EXPECT_EQ(Warnings[0], "page 1: the content operator \"foo\" is unknown: it is skipped with its operands");
  // Inside BX and EX they go without a word.
  Warnings.clear();
  EXPECT_EQ(Svg("BX 1 bar EX 0 0 10 10 re f"), " <path  fill=\"#000000\" d=\"M0 0h10 v10 h-10 z \"/>\r");
  EXPECT_TRUE(Warnings.empty());
}

// Mended: too few operands ended the page with "PDF token index is outside token history".
TEST_F(PDFProcessorTest, AnOperatorWithTooFewOperandsIsSkipped) {
  // Four operators fall short: cm has 3 of 6 operands, rg 1 of 3, the second re 1 of 4 and sc 2 of
  // 3 for DeviceRGB. That gives the four warnings. The second f then finds an empty path and adds
  // no item, and the fill is still the grey of 0.5 g.
  TRun run(*Doc, "2 0 0 cm 0.5 g 1 rg 0 0 10 10 re f 7 re f /DeviceRGB cs 1 0 sc");
  run.Execute();
  EXPECT_EQ(run.Processor.State->CTM.Flags, mfIdentity);
  EXPECT_EQ(run.Processor.State->FillColor, 0xFF808080u);
  EXPECT_EQ(run.Kinds(), "1");
  EXPECT_EQ(Warnings.size(), 4u);
  EXPECT_EQ(Warnings[0], "page 1: the content operator \"cm\" has too few operands: it is skipped with its operands");
}

TEST_F(PDFProcessorTest, AnInlineImageIsPassedOverUpToItsEI) {
  // An EI without a line break before it is data; the image is drawn, then the path.
  TRun run(*Doc, "BI /W 2 /H 1 /BPC 8 /CS /G ID \xff(/#zz ]EIx EI\nEI\n0 0 10 10 re f");
  run.Execute();
  EXPECT_EQ(run.Kinds(), "21");
  EXPECT_NE(run.Svg().find("<path  fill=\"#000000\" d=\"M0 0h10 v10 h-10 z \"/>"), std::string::npos);
  EXPECT_TRUE(Warnings.empty());
}

// --- q, Q and cm ---

TEST_F(PDFProcessorTest, AnIdentityCmLeavesTheMatrixAndItsKind) {
  // The first cm is multiplied with the starting scale of 1.5: 2 and 3 become 3 and 4.5, and the
  // shift 5 7 becomes 7.5 10.5. The identity that follows must change neither these numbers nor
  // the flags.
  TRun run(*Doc, "2 0 0 3 5 7 cm 1 0 0 1 0 0 cm", Scale(1.5f));
  run.Execute();
  const THtMatrixData& ctm = run.Processor.State->CTM;
  EXPECT_EQ(ctm.Flags, mfScale);
  EXPECT_FLOAT_EQ(ctm.a11(), 3);
  EXPECT_FLOAT_EQ(ctm.a22(), 4.5f);
  EXPECT_FLOAT_EQ(ctm.a31(), 7.5f);
  EXPECT_FLOAT_EQ(ctm.a32(), 10.5f);
}

TEST_F(PDFProcessorTest, QWithoutDrawingDropsThePendingClip) {
  // W only makes the clip pending; its group is written when something is drawn under it. Here Q
  // comes first, so there is no group to close.
  TRun run(*Doc, "q 0 0 50 50 re W n Q");
  run.Execute();
  EXPECT_EQ(run.Kinds(), "");
  EXPECT_EQ(run.Output.ClipDepth, 0);
  EXPECT_EQ(run.Svg(), "");
}

TEST_F(PDFProcessorTest, QAfterAFillUnderAClipWritesTheGroupBeforeTheFillAndOneEnd) {
  // The fill makes the pending clip real: the group start goes in ahead of the path, and Q adds
  // the end and brings the depth back to 0.
  TRun run(*Doc, "q 0 0 50 50 re W n 0 0 10 10 re f Q");
  run.Execute();
  EXPECT_EQ(run.Kinds(), "314");
  EXPECT_EQ(run.Output.OutputItems[0].Head, u"<g clip-path=\"url(#cl0)\">");
  EXPECT_EQ(run.Output.OutputItems[2].Body, u"</g>");
  EXPECT_EQ(run.Output.ClipDepth, 0);
}

TEST_F(PDFProcessorTest, QAfterAFillColourInsideQMarksTheStyleChanged) {
  TRun run(*Doc, "q 1 0 0 rg Q");
  // Planted by hand to see whether Q clears it. It does when the fill colour differs between the
  // two states, and leaves it when only the line width does, as in the second run.
  run.Processor.FontResourceName = "F1";
  run.Execute();
  EXPECT_TRUE(run.Processor.StyleChanged);
  EXPECT_EQ(run.Processor.FontResourceName, "");
  EXPECT_EQ(run.Processor.State->FillColor, 0xFF000000u);
  TRun same(*Doc, "q 2 w Q");
  same.Processor.FontResourceName = "F1";
  same.Execute();
  EXPECT_FALSE(same.Processor.StyleChanged);
  EXPECT_EQ(same.Processor.FontResourceName, "F1");
}

// Mended: saved states are bounded, and a Q beyond the bound still matches its q.
TEST_F(PDFProcessorTest, SavesBeyondTheBoundAreCountedSoThatTheirRestoresMatch) {
  // The matrix is scaled by 2 before the saves and by 3 after them, so a11 is 6 when the restores
  // begin. Ending at 2 with an empty stack shows that the 50 saves that were not stored were
  // matched by 50 restores. All 50 together give one warning.
  std::string content = "2 0 0 2 0 0 cm ";
  for (int i = 0; i < kPdfMaxSavedStates + 50; ++i) content += "q ";
  content += "3 0 0 3 0 0 cm ";
  for (int i = 0; i < kPdfMaxSavedStates + 50; ++i) content += "Q ";
  TRun run(*Doc, content);
  run.Execute();
  EXPECT_EQ(run.Processor.StateStack->Count(), 0u);
  EXPECT_FLOAT_EQ(run.Processor.State->CTM.a11(), 2);
  EXPECT_EQ(Warnings.size(), 1u);
}

// Deliberately: a Q without its q keeps the stream's starting matrix.
TEST_F(PDFProcessorTest, AStrayQKeepsTheStartingMatrix) {
  // The run starts at a scale of 2, so the side of 10 comes out as 20; a fall back to the identity
  // would give 10.
  EXPECT_EQ(Svg("Q 0 0 10 10 re f", Scale(2)), " <path  fill=\"#000000\" d=\"M0 0h20 v20 h-20 z \"/>\r");
}

// --- paths and painting ---

TEST_F(PDFProcessorTest, AStrokeOfWidthOneUnderTheScaleOfAPointIsOnePixelWide) {
  THtMatrixData m;
  // 1.333333 is 96/72, from points to CSS pixels. The default width is written as .75 under the
  // identity, as other tests here show, and times 4/3 it is 1. The length 10 becomes 13.3333, cut
  // to four decimals.
  m.Init(1.333333f, 0, 0, 1.333333f, 0, 0);
  EXPECT_EQ(Svg("0 0 m 10 0 l S", m), " <path class=\"f0 ce\" d=\"M0 0h13.3333 \"/>\r");
  EXPECT_EQ(Css(), ".f0{stroke:#000000; stroke-width:1;}\r\n");
}

TEST_F(PDFProcessorTest, DashArraysGiveTheirKinds) {
  struct TCase {
    const char* Content;
    uint8_t Kind;
    std::vector<float> Lengths;
  };
  // Kind 0 is a solid line, 1 a dash with one length and 3 one with two different lengths. Two
  // equal lengths count as kind 1 though both stay in the array, and the phase may be missing.
  const TCase cases[] = {
      {"[] 0 d", 0, {}},        {"[3] 0 d", 1, {3}},    {"[3 5] 0 d", 3, {3, 5}},
      {"[4 4] 0 d", 1, {4, 4}}, {"[3 5] d", 3, {3, 5}},
  };
  for (const TCase& c : cases) {
    TRun run(*Doc, c.Content);
    run.Execute();
    EXPECT_EQ(run.Processor.State->DashStyle, c.Kind) << c.Content;
    EXPECT_EQ(run.Processor.State->DashArray, c.Lengths) << c.Content;
  }
  // The cases above only set the state and never stroke, so this line's style is the first to be
  // indexed and gets f0.
  Svg("[3 5] 0 d 0 0 m 10 0 l S");
  EXPECT_EQ(Css(), ".f0{stroke:#000000; stroke-width:.75; stroke-dasharray:3,5;}\r\n");
}

TEST_F(PDFProcessorTest, GrayFillsRoundAndGrayStrokesTruncate) {
  // 0.5 times 255 is 127.5: the fill rounds it to 128, which is 0x80, and the stroke cuts it to
  // 127, which is 0x7F.
  TRun run(*Doc, "0.5 g 0.5 G");
  run.Execute();
  EXPECT_EQ(run.Processor.State->FillColor, 0xFF808080u);
  EXPECT_EQ(run.Processor.State->StrokeColor & 0xFFFFFFu, 0x7F7F7Fu);
  EXPECT_TRUE(run.Processor.StyleChanged);
}

TEST_F(PDFProcessorTest, AFillWithoutAlphaIsWrittenOnlyWhenItIsNotBlack) {
  TRun black(*Doc, "0 0 10 10 re f");
  // Set in the state before Execute, and rg leaves it alone. A black fill at alpha 0 adds nothing,
  // while the red one is written with eight digits, whose last two are the alpha.
  black.Processor.State->FillAlpha = 0;
  black.Execute();
  EXPECT_EQ(black.Svg(), "");
  TRun red(*Doc, "1 0 0 rg 0 0 10 10 re f");
  red.Processor.State->FillAlpha = 0;
  red.Execute();
  EXPECT_EQ(red.Svg(), " <path  fill=\"#ff000000\" d=\"M0 0h10 v10 h-10 z \"/>\r");
}

TEST_F(PDFProcessorTest, FillsOfOneHeadMergeAndBStarAlwaysStartsAnElement) {
  // Equal heads let the second rectangle join the first element's path data. The two B* shapes
  // below stay apart although their heads are equal too: joined under evenodd, overlapping shapes
  // would cut holes in each other.
  EXPECT_EQ(Svg("0 0 10 10 re f 20 0 10 10 re f"),
            " <path  fill=\"#000000\" d=\"M0 0h10 v10 h-10 z  M20 0h10 v10 h-10 z \"/>\r");
  EXPECT_EQ(Svg("0 0 10 10 re B* 20 0 10 10 re B*"),
            " <path  class=\"ce\"  fill=\"#000000\" fill-rule=\"evenodd\"  stroke=\"#000000\" stroke-width=\".75\" "
            "d=\"M0 0h10 v10 h-10 z \"/>\r"
            " <path  class=\"ce\"  fill=\"#000000\" fill-rule=\"evenodd\"  stroke=\"#000000\" stroke-width=\".75\" "
            "d=\"M20 0h10 v10 h-10 z \"/>\r");
}

TEST_F(PDFProcessorTest, APathOutsideTheClipIsNotWrittenAndDoesNotComeBack) {
  // The second rectangle lies wholly outside the 10 by 10 clip and adds no item. Its data must be
  // dropped all the same, or the next f would paint it along with its own shape.
  TRun run(*Doc, "0 0 10 10 re W n 50 50 10 10 re f 0 0 5 5 re f");
  run.Execute();
  EXPECT_EQ(run.Kinds(), "31");
  EXPECT_EQ(run.Output.OutputItems[1].PathData, "M0 0h5 v5 h-5 z ");
}

TEST_F(PDFProcessorTest, MoveWithoutOperandsAndLineWithOneAddNothing) {
  // Unlike cm, rg or re with too few operands, these two are passed over without a warning.
  TRun run(*Doc, "m 5 l");
  run.Execute();
  EXPECT_TRUE(run.Processor.Path->Empty());
  EXPECT_TRUE(Warnings.empty());
}

TEST_F(PDFProcessorTest, ClosedFillAndStrokeInOneColourWritesNoStrokeAttributesButBDoes) {
  // Black is not needed for this: b leaves the stroke out when it has the fill's colour. B writes
  // it even then. The markup is compared to the character, so the differing spaces in the two
  // heads count.
  EXPECT_EQ(Svg("1 0 0 rg 1 0 0 RG 0 0 10 10 re b"),
            "<path class=\"ce\" fill=\"#ff0000\" d=\"M0 0h10 v10 h-10 z  \"/>\r");
  EXPECT_EQ(
      Svg("1 0 0 rg 1 0 0 RG 0 0 10 10 re B"),
      " <path  class=\"ce\"  fill=\"#ff0000\"  stroke=\"#ff0000\" stroke-width=\".75\" d=\"M0 0h10 v10 h-10 z \"/>\r");
}

TEST_F(PDFProcessorTest, ThePaintingOperatorsWriteTheirHeads) {
  struct TCase {
    const char* Content;
    const char* Svg;
  };
  // For v the current point is the first control point, hence "c0 0,"; for y the end point is also
  // the second, hence the repeated "10 0". Paths of straight lines carry the class ce, stroked
  // curves do not.
  const TCase cases[] = {
      {"0 0 10 10 re f*", " <path fill-rule=\"evenodd\"  fill=\"#000000\" d=\"M0 0h10 v10 h-10 z \"/>\r"},
      {"0 0 10 10 re F", " <path  fill=\"#000000\" d=\"M0 0h10 v10 h-10 z \"/>\r"},
      {"0 0 m 10 10 l s", " <path class=\"f0 ce\" d=\"M0 0l10 10 z \"/>\r"},
      {"0 0 m 0 10 10 10 10 0 c S", " <path class=\"f0\" d=\"M0 0c0 10,10 10,10 0\"/>\r"},
      {"0 0 m 10 10 10 0 v 10 10 20 0 y S", " <path class=\"f0\" d=\"M0 0c0 0,10 10,10 0 0 10,10 0,10 0\"/>\r"},
      {"0 0 10 10 re b*", "<path class=\"ce\" fill=\"#000000\" fill-rule=\"evenodd\" d=\"M0 0h10 v10 h-10 z  \"/>\r"},
      {"1 0 0 RG 0 0 10 10 re b*",
       "<path class=\"ce\" fill=\"#000000\" fill-rule=\"evenodd\" stroke=\"#ff0000\" stroke-width=\".75\" "
       "d=\"M0 0h10 v10 h-10 z  \"/>\r"},
      {"1 1 1 rg 0 0 10 10 re f", " <path  fill=\"#ffffff\" d=\"M0 0h10 v10 h-10 z \"/>\r"},
      {"0 0 10 10 re n", ""},
  };
  // All cases share one document. The strokes have the same style, so each of them finds f0 again.
  for (const TCase& c : cases) EXPECT_EQ(Svg(c.Content), c.Svg) << c.Content;
}

TEST_F(PDFProcessorTest, ABlendModeIsWrittenAndWhiteUnderMultiplyIsLeftOut) {
  struct TCase {
    const char* Mode;
    const char* Svg;
  };
  const TCase cases[] = {
      {"Multiply", " <path  style=\"mix-blend-mode:multiply\" fill=\"#ff0000\" d=\"M0 0h10 v10 h-10 z \"/>\r"},
      {"Overlay", " <path  style=\"mix-blend-mode:overlay\" fill=\"#ff0000\" d=\"M0 0h10 v10 h-10 z \"/>\r"},
      {"Normal",
       " <path  fill=\"#ffffff\" d=\"M20 0h10 v10 h-10 z \"/>\r <path  fill=\"#ff0000\" d=\"M0 0h10 v10 h-10 z \"/>\r"},
      {"ColorDodge",
       " <path  style=\"mix-blend-mode:colordodge\" fill=\"#ffffff\" d=\"M20 0h10 v10 h-10 z \"/>\r"
       " <path  style=\"mix-blend-mode:colordodge\" fill=\"#ff0000\" d=\"M0 0h10 v10 h-10 z \"/>\r"},
  };
  for (const TCase& c : cases) {
    // White comes first and red second, so a missing white path shows as a single element. The two
    // heads differ in colour and cannot merge.
    TRun run(*Doc, "1 1 1 rg 20 0 10 10 re f 1 0 0 rg 0 0 10 10 re f");
    run.Processor.State->BlendMode = c.Mode;
    run.Execute();
    EXPECT_EQ(run.Svg(), c.Svg) << c.Mode;
  }
}

TEST_F(PDFProcessorTest, NothingIsPaintedWithTheImagesOptionOff) {
  Doc->SetImages(false);
  TRun run(*Doc, "0 0 10 10 re f 0 0 m 10 0 l S");
  run.Execute();
  EXPECT_EQ(run.Kinds(), "");
  // The painting operators must empty the path even when they write nothing, or it would grow
  // through the whole page.
  EXPECT_TRUE(run.Processor.Path->Empty());
}

// --- colours ---

TEST_F(PDFProcessorTest, ColourOperatorsConvertThroughTheirSpaces) {
  Open(
      "/MediaBox [0 0 100 100] /Resources << /ColorSpace << /Cs1 /DeviceCMYK /Cs2 [/ICCBased 9 0 R] "
      "/Cs3 [/Indexed /DeviceRGB 1 <ff000000ff00>] >> >>");
  struct TCase {
    const char* Content;
    uint32_t Fill;
    uint8_t Kind;
  };
  // Without a cs the number of operands decides: three are RGB, one is grey, where 0.2 times 255
  // is 51 or 0x33, and the kind stays 0. Kind 1 is RGB, 3 CMYK and 4 Pattern. Index 1 of /Cs3
  // picks the second triple of its table, 00ff00.
  const TCase cases[] = {
      {"1 0 0 sc", 0xFFFF0000u, 0},
      {"0.2 sc", 0xFF333333u, 0},
      {"/DeviceRGB cs 0 1 0 sc", 0xFF00FF00u, 1},
      {"/Cs1 cs 0 0 0 1 scn", 0xFF231F20u, 3},
      {"0 0 0 0 k", 0xFFFFFFFFu, 3},
      {"/Cs3 cs 1 sc", 0xFF00FF00u, 0},
      {"/Pattern cs /P1 scn", 0xFFFFFFFFu, 4},
      {"1.5 -1 0.25 rg", 0xFFFFFF40u, 1},
  };
  for (const TCase& c : cases) {
    TRun run(*Doc, c.Content);
    run.Execute();
    EXPECT_EQ(run.Processor.State->FillColor, c.Fill) << c.Content;
    EXPECT_EQ(run.Processor.State->FillSpaceKind, c.Kind) << c.Content;
  }
  // The capital operators set the stroke's fields, separate from the fill's checked above.
  TRun stroke(*Doc, "/Cs1 CS 0 1 0 0 SCN");
  stroke.Execute();
  EXPECT_EQ(stroke.Processor.State->StrokeSpaceKind, 3);
  EXPECT_NE(stroke.Processor.State->StrokeSpace, nullptr);
  EXPECT_EQ(stroke.Processor.State->StrokeColor >> 24, 0xFFu);
}

TEST_F(PDFProcessorTest, APatternFillPaintsNothingUntilPatternsAreDrawn) {
  // The fill colour reads white after a pattern is chosen, as the table above shows, so without a
  // check of the space's kind a white rectangle would be painted here.
  EXPECT_EQ(Svg("/Pattern cs /P1 scn 0 0 10 10 re f"), "");
}

// --- the page output ---

TEST_F(PDFProcessorTest, AClipWithNothingDrawnWritesNothing) { EXPECT_EQ(Svg("0 0 10 10 re W n"), ""); }

// The page road's output lets each item go once it is written: the markup is the same.
TEST_F(PDFProcessorTest, AnOutputThatLetsItsItemsGoWritesTheSameMarkup) {
  // Holds a group with one path, a group with two strokes and loose paths, so that folded groups,
  // written groups and ungrouped items all pass through both outputs.
  const char* content = "q 0 0 10 10 re W n 0 0 5 5 re f Q q 0 0 20 20 re W n 1 1 m 9 9 l S 2 2 m 3 3 l S Q "
                        "20 0 10 10 re f 30 0 m 40 10 l S";
  TPDFOutput kept(Doc.get(), Doc->Pages(0)), released(Doc.get(), Doc->Pages(0));
  // Must be set before the run, since items are let go while the content is still being executed.
  released.ReleaseWrittenItems = true;
  // The clip numbers run across the document: each run starts them again.
  Doc->FClipCounter = 0;
  TRun(*Doc, content, HtIdentityMatrix(), &kept).Execute();
  Doc->FClipCounter = 0;
  TRun(*Doc, content, HtIdentityMatrix(), &released).Execute();
  // The same items; those already settled are written and let go before the end.
  ASSERT_EQ(kept.OutputItems.size(), released.OutputItems.size());
  for (size_t i = 0; i < kept.OutputItems.size(); ++i)
    EXPECT_EQ(kept.OutputItems[i].Kind, released.OutputItems[i].Kind) << i;
  // Item 1 is the first group's path. Once settled, its text is moved to ShapesBuffer and its
  // strings are emptied, but the entry stays so that kinds and indices still match.
  EXPECT_TRUE(released.OutputItems[1].PathData.empty());
  EXPECT_GT(released.ShapesBuffer.TotalLength(), 0);
  EXPECT_EQ(kept.ShapesBuffer.TotalLength(), 0);
  kept.Finish();
  released.Finish();
  EXPECT_GT(kept.SVGBuffer.TotalLength(), 100);
  EXPECT_EQ(Utf8(released.SVGBuffer.AsString()), Utf8(kept.SVGBuffer.AsString()));
  ASSERT_GT(released.OutputItems.size(), 4u);
  for (const TPDFOutputItem& item : released.OutputItems)
    EXPECT_TRUE(item.Head.empty() && item.Body.empty() && item.PathData.empty() && item.Tail.empty()) << int(item.Kind);
  EXPECT_FALSE(kept.OutputItems[1].PathData.empty());
}

TEST_F(PDFProcessorTest, TwoFillsOfOneHeadMergeAcrossATextItem) {
  TPDFOutput output(Doc.get(), Doc->Pages(0));
  TRun(*Doc, "0 0 10 10 re f", HtIdentityMatrix(), &output).Execute();
  // Text ends up in TextBuffer and shapes in SVGBuffer, so a text item between two fills does not
  // alter the order of the shapes, and the second fill can still join the first.
  output.AddItem(okText)->Body = u"<text>a</text>";
  TRun(*Doc, "20 0 10 10 re f", HtIdentityMatrix(), &output).Execute();
  ASSERT_EQ(output.OutputItems.size(), 2u);
  EXPECT_EQ(output.OutputItems[0].PathData, "M0 0h10 v10 h-10 z  M20 0h10 v10 h-10 z ");
  output.Finish();
  EXPECT_EQ(Utf8(output.SVGBuffer.AsString()),
            " <path  fill=\"#000000\" d=\"M0 0h10 v10 h-10 z  M20 0h10 v10 h-10 z \"/>\r");
  EXPECT_EQ(Utf8(output.TextBuffer.AsString()), "<text>a</text>\r");
}

TEST_F(PDFProcessorTest, AGroupOfOnePathFoldsIntoItsClipAttributeAlsoAtTheEndOfThePage) {
  const std::string folded =
      "<defs><clipPath id=\"cl0\"><path d=\"M0 0h50 v50 h-50 z \"/></clipPath></defs>"
      " <path  fill=\"#000000\" d=\"M0 0h10 v10 h-10 z \" clip-path=\"url(#cl0)\"/>\r";
  EXPECT_EQ(Svg("q 0 0 50 50 re W n 0 0 10 10 re f Q"), folded);
  // The clip numbers run across the document.
  std::string second = folded;
  // The loop ends because the replacement does not contain "cl0" itself.
  for (size_t at; (at = second.find("cl0")) != std::string::npos;) second.replace(at, 3, "cl1");
  // There is no Q here: Finish closes the group still open and folds it in the same way.
  EXPECT_EQ(Svg("q 0 0 50 50 re W n 0 0 10 10 re f"), second);
}

TEST_F(PDFProcessorTest, TheSameClipTwiceReopensOneGroup) {
  // The second clip equals the first, so the group's end is taken back and the red path joins it:
  // "3114" and not "314314". With two paths inside, the group cannot fold into an attribute.
  TRun run(*Doc, "q 0 0 50 50 re W* n 0 0 10 10 re f Q q 0 0 50 50 re W* n 1 0 0 rg 20 0 10 10 re f Q");
  run.Execute();
  EXPECT_EQ(run.Kinds(), "3114");
  EXPECT_EQ(run.Svg(),
            "<defs><clipPath id=\"cl0\"><path d=\"M0 0h50 v50 h-50 z \" clip-rule=\"evenodd\"/></clipPath></defs>"
            "<g clip-path=\"url(#cl0)\">\r <path  fill=\"#000000\" d=\"M0 0h10 v10 h-10 z \"/>\r"
            " <path  fill=\"#ff0000\" d=\"M20 0h10 v10 h-10 z \"/>\r</g>\r");
}

TEST_F(PDFProcessorTest, AGroupFarBackIsNotLookedForAgain) {
  std::string content = "q 0 0 50 50 re W n ";
  // Fills and strokes alternate so that no two neighbours merge and each adds an item. That puts
  // more than kPdfMaxReopenWalk items behind the second clip, and the search gives up before it
  // reaches the first group.
  for (size_t i = 0; i < kPdfMaxReopenWalk + 10; ++i) content += i % 2 ? "0 0 1 1 re f " : "0 0 1 1 re S ";
  content += "Q q 0 0 50 50 re W n 0 0 1 1 re f Q";
  TRun run(*Doc, content);
  run.Execute();
  const std::string kinds = run.Kinds();
  EXPECT_EQ(std::count(kinds.begin(), kinds.end(), '3'), 2);
  EXPECT_EQ(std::count(kinds.begin(), kinds.end(), '4'), 2);
  // The same shape of content with just two items in the group: here the group is found and
  // reopened.
  TRun near(*Doc, "q 0 0 50 50 re W n 0 0 1 1 re f 0 0 1 1 re S Q q 0 0 50 50 re W n 0 0 1 1 re f Q");
  near.Execute();
  EXPECT_EQ(near.Kinds(), "31114");
}

TEST_F(PDFProcessorTest, AClipSetWhileAnotherIsPendingNests) {
  // Both clips are still pending at the fill, so both groups open before it. Only the inner one
  // folds, as a path can carry one clip-path attribute; Finish closes the outer.
  TRun run(*Doc, "0 0 50 50 re W n 0 0 40 40 re W n 0 0 10 10 re f");
  run.Execute();
  EXPECT_EQ(run.Kinds(), "331");
  EXPECT_EQ(run.Output.ClipDepth, 2);
  const std::string svg = run.Svg();
  EXPECT_NE(svg.find("<g clip-path=\"url(#cl0)\">\r <path  fill=\"#000000\" d=\"M0 0h10 v10 h-10 z \" "
                     "clip-path=\"url(#cl1)\"/>\r</g>\r"),
            std::string::npos)
      << svg;
}

TEST_F(PDFProcessorTest, AQBelowAnUnopenedClipClosesNothing) {
  TRun run(*Doc, "q 0 0 50 50 re W n Q 0 0 10 10 re f");
  run.Execute();
  EXPECT_EQ(run.Kinds(), "1");
}

// Mended: open clip groups are bounded.
TEST_F(PDFProcessorTest, ClipsNestedBeyondTheBoundAreSkipped) {
  std::string content;
  // Each clip is one unit narrower than the last, so no two are equal and each would open a group
  // of its own.
  for (int i = 0; i < kPdfMaxClipDepth + 10; ++i) content += "0 0 " + std::to_string(500 - i) + " 50 re W n ";
  content += "0 0 10 10 re f";
  TRun run(*Doc, content);
  run.Execute();
  EXPECT_EQ(run.Output.ClipDepth, kPdfMaxClipDepth);
  EXPECT_EQ(Warnings.size(), 1u);
  const std::string svg = run.Svg();
  size_t opened = 0, closed = 0;
  for (size_t at = 0; (at = svg.find("<g ", at)) != std::string::npos; ++at) ++opened;
  for (size_t at = 0; (at = svg.find("</g>", at)) != std::string::npos; ++at) ++closed;
  // The clips that were skipped must not leave an end behind. Finish closes what is open, and a
  // folded group loses both its tags.
  EXPECT_EQ(opened, closed);
}

TEST_F(PDFProcessorTest, AnnotsAsADictionaryAreSkippedWithAWarning) {
  Open("/MediaBox [0 0 100 100] /Annots << /Subtype /Link >>");
  EXPECT_EQ(Svg("0 0 10 10 re f"), " <path  fill=\"#000000\" d=\"M0 0h10 v10 h-10 z \"/>\r");
  ASSERT_EQ(Warnings.size(), 1u);
  EXPECT_EQ(Warnings[0], "page 1: /Annots is a TPDFDictionary, not an array: the annotations of the page are skipped");
}

TEST_F(PDFProcessorTest, AGradientWithoutClipsStillWritesTheDefinitions) {
  TRun run(*Doc, "0 0 10 10 re f");
  run.Execute();
  EXPECT_EQ(run.Output.NextGradientId(), 0);
  EXPECT_EQ(run.Output.NextGradientId(), 1);
  // Put in before Finish, which writes the defs element. There is no clip here, so the extra
  // definitions alone must bring it about.
  run.Output.ExtraDefs = u"<linearGradient id=\"gr0\"/>";
  EXPECT_EQ(run.Svg(),
            "<defs><linearGradient id=\"gr0\"/></defs> <path  fill=\"#000000\" d=\"M0 0h10 v10 h-10 z \"/>\r");
}

TEST_F(PDFProcessorTest, TextModeWritesNothingToTheSvgBuffer) {
  Doc->SetTextMode(true);
  TRun run(*Doc, "0 0 10 10 re f 0 0 m 10 0 l S q 0 0 5 5 re W n Q");
  // The constructor has switched HTMLMode on, so it is turned off here, before Execute.
  run.Output.HTMLMode = false;
  run.Execute();
  EXPECT_EQ(Utf8(run.Output.SVGBuffer.AsString()), "");
  EXPECT_EQ(run.Kinds(), "");
  EXPECT_EQ(Utf8(Doc->Pages(0)->AsText(THtTextCallback())), "");
}

TEST_F(PDFProcessorTest, ItemsAreSizedAndLinked) {
  TPDFOutput output(Doc.get(), Doc->Pages(0));
  EXPECT_EQ(output.LastItem(), nullptr);
  EXPECT_EQ(output.LastItemSize(), 0);
  TPDFOutputItem* text = output.AddItem(okText);
  text->Body = u"<text>ab</text>";
  text->ItemBounds = {0, 0, 10, 10};
  // The body has 15 characters and one more is counted for the line end. In the same way the image
  // gives 6 + 2 + 1 = 9 and the group end 4 + 1 = 5.
  EXPECT_EQ(output.LastItemSize(), 16);
  TPDFOutputItem* image = output.AddItem(okImage);
  image->Head = u"<image";
  image->Tail = u"/>";
  EXPECT_EQ(TPDFOutput::ItemSize(*image), 9);
  TPDFOutputItem* end = output.AddItem(okGroupEnd);
  end->Body = u"</g>";
  EXPECT_EQ(TPDFOutput::ItemSize(*end), 5);
  output.SetLinkTarget({5, 5, 20, 20}, u"javascript:alert(1)");
  // This area starts at x = 10, where the text's bounds end, and the item keeps the target it got
  // from the area that does overlap it.
  output.SetLinkTarget({10, 0, 20, 20}, u"https://a.example/");
  EXPECT_EQ(output.OutputItems[0].Href, u"javascript:alert(1)");
  output.Finish();
  // The target's scheme is not one a page may link to: no link is written.
  EXPECT_EQ(Utf8(output.TextBuffer.AsString()), "<text>ab</text>\r");
}

// Mended: a page of endless paths ends with the document's too-large error.
TEST_F(PDFProcessorTest, ThePageIsHeldToTheDocumentsLimitAsItemsAreAdded) {
  // The three contents grow in different ways: fills that merge into one item, items that
  // alternate and cannot merge, and clips under which nothing is drawn. Each must reach the limit.
  for (const char* unit : {"0 0 1 1 re f ", "0 0 1 1 re f 0 0 m 1 1 l S ",
                           "q 0 0 1 1 re W n 0 0 2 2 re W n Q q 0 0 3 3 re W n 0 0 2 2 re W n Q "}) {
    std::string content;
    for (int i = 0; i < 20000; ++i) content += unit;
    Doc->FHtmlLimit = 5000;
    TRun run(*Doc, content);
    EXPECT_THROW(run.Execute(), EHtOfficeTooLarge) << unit;
    // The limit is 5000, and staying below 6000 shows that the run stopped soon after passing it
    // and did not first collect all 20000 repeats.
    EXPECT_LT(run.Output.CountedSize, 6000) << unit;
  }
}

TEST_F(PDFProcessorTest, ThePageRunsTheProcessor) {
  Open("/MediaBox [0 0 75 75] /Contents 9 0 R");
  TPdfFileBuilder b;
  b.Obj(1, "<< /Type /Catalog /Pages 2 0 R >>");
  b.Obj(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  b.Obj(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 75 75] /Contents 4 0 R >>");
  // The page of 75 points is 100 pixels wide at 96/72. PDF's y axis points up, so the rectangle on
  // the bottom edge starts at y = 100 and goes up by 37.5 points, which is 50 pixels.
  b.Stream(4, "", "0 0 1 rg 0 0 75 37.5 re f");
  Doc = OpenPdf(b.Finish());
  TFastString svg(1024);
  Doc->Pages(0)->WriteSVG(svg);
  const std::string text = Utf8(svg.AsString());
  EXPECT_NE(text.find("</style> <path  fill=\"#0000ff\" d=\"M0 100h100 v-50 h-100 z \"/>\r</svg>"), std::string::npos)
      << text;
}

}  // namespace
}  // namespace tests::pdf
