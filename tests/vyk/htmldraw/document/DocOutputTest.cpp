// The document as a picture and as a printout, and the document's surface changed with
// its canvas class: what the change keeps between a recording class and the class it
// records for, what it starts anew otherwise, and the transparency switch.
#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/graphics/Surface.h"
#include "tests/support/TestSupport.h"
#include "tests/vyk/htcanvas/TestCanvas.h"
#include "tests/vyk/htcanvasGDIP/GPSupport.h"
#include "tests/vyk/htmldraw/ElementFixture.h"
#include "tests/vyk/htprinters/PrintSupport.h"
#include "vyk/htcanvas/Bitmap.h"
#include "vyk/htcanvas/Font.h"
#include "vyk/htcanvas/FontCollection.h"
#include "vyk/htcanvas/Image.h"
#include "vyk/htcanvasGDI/CanvasGDI.h"
#include "vyk/htcanvasGDI/FontGDI.h"
#include "vyk/htcanvasGDIP/CanvasGP.h"
#include "vyk/htcanvasGDIP/FontGP.h"
#include "vyk/htcanvasGDIP/MetaCanvasGP.h"
#include "vyk/htmlpars/HTMLTokenizer.h"
#include "vyk/htprinters/PrintPages.h"
#include "vyk/htutils/Digests.h"

namespace vyk::tests {
namespace {

// With no body margin the boxes have exact edges: red covers x 0 to 40 and y 0 to 20, blue x 10 to
// 40 and y 20 to 50. Whatever lies outside them shows the paper, which the pixel checks below rely
// on.
const char16_t* const kBlocks =
    u"<body style='margin:0'><div style='width:40px; height:20px; background:#e02020'></div>"
    u"<div style='margin-left:10px; width:30px; height:30px; background:#2040e0'></div></body>";

// The document is parsed but not laid out, so the bitmap tests call CalcSize before they ask for a
// picture.
std::unique_ptr<THtDocument> RasterDocument(const String& Html) {
  auto doc = std::make_unique<THtDocument>(&THtCanvasGP::ClassInfo, false);
  doc->Parse(Html);
  return doc;
}

// The bitmap's pixels on a surface of their own.
std::unique_ptr<platform::graphics::TSurface> Pixels(THtBitmap& B) {
  auto s = std::make_unique<platform::graphics::TSurface>(B.Width(), B.Height());
  B.DrawOnCanvas(static_cast<platform::graphics::TPaintTarget*>(s.get()),
                 TRectF{0, 0, float(B.Width()), float(B.Height())}, 255, false);
  return s;
}

// Color is written alpha first, as in 0xFFE02020 for opaque red, and is compared with the straight
// pixel, not one multiplied by its alpha.
struct TPixelCase {
  int32_t X, Y;
  uint32_t Color;
};

// Source and Dest start at 0,0 in the cases, so the Right and Bottom of Dest can be compared
// directly with the bitmap's width and height.
struct TBitmapCase {
  float Scale;
  TRect Source, Dest;
  std::vector<TPixelCase> Pixels;
};

TEST(DocOutput, AsBitmapPaintsTheSourceAtTheScale) {
  const uint32_t red = 0xFFE02020u, blue = 0xFF2040E0u, white = 0xFFFFFFFFu;
  // The points sit close to the box edges, so a small shift or a wrong scale is noticed. At scale
  // 1 the red box ends at 40 x 20: 39,19 is its last pixel and 45,5 is already paper. At scale 2
  // it ends at 80 x 40, so 78,38 is red and 82,5 white, while blue starts at 20,40, so 22,42 is
  // blue and 18,50 white.
  const TBitmapCase cases[] = {
      {1, {0, 0, 100, 80}, {0, 0, 100, 80}, {{5, 5, red}, {39, 19, red}, {45, 5, white}, {12, 25, blue}, {39, 49, blue},
                                             {5, 25, white}, {45, 35, white}, {90, 70, white}}},
      // Twice the size: every box twice as large.
      {2, {0, 0, 200, 160}, {0, 0, 200, 160}, {{5, 5, red}, {78, 38, red}, {82, 5, white}, {22, 42, blue},
                                               {78, 98, blue}, {18, 50, white}, {82, 70, white}, {150, 150, white}}},
  };
  for (const TBitmapCase& c : cases) {
    SCOPED_TRACE(c.Scale);
    // A new document for each case, because AsBitmap leaves its scale behind in the document and
    // its surface, as the DPI checks below show.
    auto doc = RasterDocument(kBlocks);
    doc->CalcSize(100, 80);
    std::unique_ptr<THtBitmap> b = doc->AsBitmap(c.Source, c.Dest, c.Scale);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->Width(), c.Dest.Right);
    EXPECT_EQ(b->Height(), c.Dest.Bottom);
    // The scale stays on the document after the call: scale 2 gives 96 * 2 = 192, in the document
    // and in its surface alike.
    EXPECT_EQ(doc->DPI, int32_t(96 * c.Scale));
    EXPECT_EQ(doc->Surface->DPI(), int32_t(96 * c.Scale));
    EXPECT_EQ(doc->Surface->ScaleFactor(), c.Scale);
    // The surface keeps no hold on the bitmap.
    EXPECT_NE(doc->Surface->Scene.Canvas, b->Canvas());
    const auto pixels = Pixels(*b);
    for (const TPixelCase& p : c.Pixels)
      EXPECT_EQ(::tests::StraightPixel(*pixels, p.X, p.Y), p.Color) << p.X << "," << p.Y;
  }
}

// A document without a background is painted on its default background colour made
// opaque: transparent white, the default, gives white paper (it gave a see-through
// bitmap on the raster canvas, which clears with the alpha it is given). A colour the
// caller gives is kept; only Transparent leaves the bitmap clear.
TEST(DocOutput, TheBitmapOfADocumentWithoutBackgroundHasOpaquePaper) {
  // The green case shows that the colour part survives when the alpha is filled in: 0x0000FF00
  // becomes 0xFF00FF00. In the last case the same default colour as in the first one stays clear,
  // so the switch alone makes the difference.
  const struct {
    uint32_t Background;
    bool Transparent;
    uint32_t Paper;
  } cases[] = {
      {0x00FFFFFFu, false, 0xFFFFFFFFu},
      {0xFF102030u, false, 0xFF102030u},
      {0x0000FF00u, false, 0xFF00FF00u},
      {0x00FFFFFFu, true, 0x00000000u},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Background);
    auto doc = RasterDocument(kBlocks);
    doc->DefaultBackgroundColor = c.Background;
    doc->SetTransparent(c.Transparent);
    doc->CalcSize(100, 80);
    std::unique_ptr<THtBitmap> b = doc->AsBitmap({0, 0, 100, 80}, {0, 0, 100, 80}, 1);
    ASSERT_NE(b, nullptr);
    const auto pixels = Pixels(*b);
    // 90,70 lies outside both boxes and shows the bare paper; 5,5 lies in the red box, which has
    // to be opaque even on a clear bitmap.
    EXPECT_EQ(::tests::StraightPixel(*pixels, 90, 70), c.Paper);
    EXPECT_EQ(::tests::StraightPixel(*pixels, 5, 5), 0xFFE02020u);
  }
}

// Parsing alone gives this document no surface. The first check makes sure of that, since the
// exception expected below depends on it.
TEST(DocOutput, AsBitmapNeedsASurface) {
  TTestDocument doc(u"<p>x</p>");
  ASSERT_EQ(doc.Doc->Surface, nullptr);
  EXPECT_THROW(doc.Doc->AsBitmap({0, 0, 10, 10}, {0, 0, 10, 10}, 1), platform::Exception);
}

// --- printing

std::unique_ptr<THtDocument> PrintedDocument() {
  // A recording canvas class is used here, so the printed text can be read back from the job's
  // pages. The title element is what the job is expected to be named after.
  auto doc = std::make_unique<THtDocument>(&THtMetaCanvasGP::ClassInfo, true);
  doc->Parse(u"<html><head><title>Quarterly report</title></head><body><p>Hello printer</p></body></html>");
  return doc;
}

TEST(DocOutput, PrintPagesTheDocumentOnceAndPrintsItUnderItsTitle) {
  ::tests::UseOfficePrinter();
  // The sink is created anew in each round, so the job counts start from zero for both ways of
  // printing.
  for (const bool asBitmap : {false, true}) {
    SCOPED_TRACE(asBitmap);
    ::tests::TJobSink sink;
    auto doc = PrintedDocument();
    int32_t pages = 0;
    // Counts the page callbacks, so that a second paging run would show up as a higher number.
    doc->OnNewPage = [&](THtDocument*, int32_t) {
      ++pages;
      return true;
    };
    // Null in place of a dialog prints without asking.
    ASSERT_TRUE(doc->Print(nullptr, asBitmap));
    EXPECT_TRUE(doc->Paged);
    EXPECT_EQ(doc->Surface->PrintAsBitmap(), asBitmap);
    // An assertion and not an expectation, because the next lines index the first job.
    ASSERT_EQ(sink.Jobs.size(), 1u);
    EXPECT_EQ(sink.Jobs[0].Title, "Quarterly report");
    const std::vector<std::string> texts = ::tests::PageTexts(sink.Jobs[0]);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NE(texts[0].find("Hello printer"), std::string::npos) << texts[0];
    // Paged already: printing again pages nothing more.
    const int32_t paged = pages;
    // The count must be above zero here; otherwise the comparison after the second print would
    // hold even if the callback were not called at all.
    EXPECT_GT(paged, 0);
    ASSERT_TRUE(doc->Print(nullptr, asBitmap));
    // The second print adds a job, making two, but no page callback: the pages recorded the first
    // time are used again.
    EXPECT_EQ(pages, paged);
    EXPECT_EQ(sink.Jobs.size(), 2u);
  }
}

TEST(DocOutput, ACancelledPrintDialogPrintsNothing) {
  ::tests::UseOfficePrinter();
  ::tests::TJobSink sink;
  auto doc = PrintedDocument();
  THtPrintDialog dialog;
  int32_t shown = 0;
  // MaxPage is already 1 when the dialog runs, so the document has been paged before the user is
  // asked. Returning false stands for the user cancelling, which makes Print return false and
  // leaves the sink without a job.
  dialog.Execute = [&](THtPrintDialog& D) {
    ++shown;
    EXPECT_EQ(D.MaxPage, 1);
    return false;
  };
  EXPECT_FALSE(doc->Print(&dialog, false));
  EXPECT_EQ(shown, 1);
  EXPECT_TRUE(sink.Jobs.empty());
}

// --- the canvas class

THtImage* CachedPicture(THtDocument& Doc) {
  // The picture travels inside its own address, so no file lookup or image handler is involved.
  // The same bytes give the same address on every call, which lets a caller tell from the returned
  // pointer whether the cache was kept.
  const String png = HtBase64Encode(::tests::FileBytes((::tests::DataDir() / "images/rgb.png").string()));
  return Doc.GetImage(u"data:image/png;base64," + png, nullptr, false);
}

// The class of the font the first text of the document measures with.
THtFontClass TextFontClass(THtDocument& Doc) {
  // Walks the nodes in document order, starting with the document itself. Texts that have no font
  // yet are passed over, and the result is null if none has one.
  for (THtNode* n = &Doc; n; n = n->NextNode())
    if (TTextElement* t = HtAsTextElement(n); t && t->Font) return t->Font->ClassType();
  return nullptr;
}

// Comparing the surface pointer shows that the call returns without building a new canvas.
TEST(DocumentObject, SetCanvasClassToTheSameClassChangesNothing) {
  auto doc = RasterDocument(u"<p>x</p>");
  THtCanvas* surface = doc->Surface;
  doc->SetCanvasClass(&THtCanvasGP::ClassInfo);
  EXPECT_EQ(doc->Surface, surface);
}

TEST(DocumentObject, RecordingForTheOldClassKeepsFontsAndPictures) {
  THtDocument doc(&THtCanvasGP::ClassInfo, true);
  doc.Parse(u"<p>text</p>");
  doc.CalcSize(200, 100);
  THtFontCollection* fonts = doc.FontCollection;
  ASSERT_NE(fonts, nullptr);
  THtImage* picture = CachedPicture(doc);
  ASSERT_NE(picture, nullptr);
  // A scale other than 1, so that a surface created with default settings would fail the check in
  // the loop.
  doc.Surface->SetScaleFactor(1.5f);
  // Goes to the recording class and back again, so the fonts and pictures have to survive both
  // directions. The casts give the braced list a single element type to deduce.
  for (const THtCanvasClass cls : {static_cast<THtCanvasClass>(&THtMetaCanvasGP::ClassInfo),
                                   static_cast<THtCanvasClass>(&THtCanvasGP::ClassInfo)}) {
    doc.SetCanvasClass(cls);
    EXPECT_EQ(doc.CanvasClass, cls);
    EXPECT_EQ(doc.Surface->ClassType(), cls);
    EXPECT_EQ(doc.Surface->ScaleFactor(), 1.5f);
    EXPECT_EQ(doc.FontCollection, fonts);
    EXPECT_EQ(doc.Surface->FontCollection(), fonts);
    // Count is read before CachedPicture runs again, because that call would put the picture back
    // into an emptied cache and hide the loss.
    EXPECT_EQ(doc.Images()->Count(), 1);
    EXPECT_EQ(CachedPicture(doc), picture);
  }
}

TEST(DocumentObject, AnUnrelatedClassBringsItsOwnFontsAndANewPictureCache) {
  // The document is built with both values of its second constructor argument, as the change must
  // come out the same for each.
  for (const bool threaded : {false, true}) {
    SCOPED_TRACE(threaded);
    THtDocument doc(&THtCanvasGP::ClassInfo, threaded);
    doc.Parse(u"<p>text</p>");
    doc.CalcSize(200, 100);
    // The layout has given the text a font of the old class. Without this check the one after the
    // second layout would not prove that the font was replaced.
    EXPECT_EQ(TextFontClass(doc), &THtFontGP::ClassInfo);
    ASSERT_NE(CachedPicture(doc), nullptr);
    doc.Surface->SetScaleFactor(2);
    doc.SetCanvasClass(&THtCanvasGDI::ClassInfo);
    EXPECT_EQ(doc.Surface->ClassType(), &THtCanvasGDI::ClassInfo);
    EXPECT_EQ(doc.Surface->ScaleFactor(), 2);
    // The document drops its own collection, and the getter then falls back to the one shared by
    // the new class.
    EXPECT_EQ(doc.FontCollection, nullptr);
    EXPECT_EQ(doc.GetFontCollection(), THtCanvasGDI::ClassInfo.SharedFontCollection());
    // Buffering follows the flags of the new class and is not carried over from the old one.
    EXPECT_EQ(doc.DoubleBuffered, THtCanvasGDI::ClassInfo.GetFlags().Contains(hcfNeedBuffer));
    EXPECT_EQ(doc.Images()->Count(), 0);
    EXPECT_EQ(doc.B, nullptr);
    // The text measures with the new class's fonts (the old ones may be gone).
    doc.CalcSize(200, 100);
    EXPECT_EQ(TextFontClass(doc), &THtFontGDI::ClassInfo);
  }
}

TEST(DocumentObject, CanvasClassStaysWhilePicturesLoad) {
  auto doc = std::make_unique<THtDocument>(&THtCanvasGDI::ClassInfo, false);
  // Has to be set before the picture is requested: the handler below blocks until it is released,
  // so on this thread GetImage would not return.
  doc->BackgroundImageLoading = true;
  // One mutex and one condition variable serve both directions: release lets the handler go on,
  // loaded reports back to the test. Both waits use a predicate, so a notification that comes
  // early or is meant for the other side does no harm.
  std::mutex lock;
  std::condition_variable cond;
  bool release = false, loaded = false;
  doc->OnGetImage = [&](THtDocument*, const String&, TElement*) {
    std::unique_lock<std::mutex> l(lock);
    cond.wait(l, [&] { return release; });
    return ::tests::FileBytes((::tests::DataDir() / "images/rgb.png").string());
  };
  doc->AfterImageLoaded = [&](THtImage*) {
    std::lock_guard<std::mutex> l(lock);
    loaded = true;
    cond.notify_all();
  };
  // The image object is handed out at once, while its bytes are still held back in the handler.
  ASSERT_NE(doc->GetImage(u"pic.png", nullptr, false), nullptr);
  THtCanvas* surface = doc->Surface;
  // Written out instead of EXPECT_THROW, because the message is checked too.
  try {
    doc->SetCanvasClass(&THtCanvasGP::ClassInfo);
    ADD_FAILURE() << "changed while loading";
  } catch (const EHtmlParserException& e) {
    EXPECT_EQ(e.Message(), u"Cannot change canvas class while loading images");
  }
  // The refusal has to come before anything is altered: class and surface are both as they were.
  EXPECT_EQ(doc->CanvasClass, &THtCanvasGDI::ClassInfo);
  EXPECT_EQ(doc->Surface, surface);
  {
    std::lock_guard<std::mutex> l(lock);
    release = true;
    cond.notify_all();
  }
  {
    std::unique_lock<std::mutex> l(lock);
    // Without this wait the second change could still meet the running load and be refused again.
    cond.wait(l, [&] { return loaded; });
  }
  doc->SetCanvasClass(&THtCanvasGP::ClassInfo);
  EXPECT_EQ(doc->Surface->ClassType(), &THtCanvasGP::ClassInfo);
}

TEST(DocumentObject, TransparentLeavesTheCanvasUncleared) {
  for (const bool transparent : {false, true}) {
    TTestDocument doc(u"<p>x</p>");
    doc.Doc->SetTransparent(transparent);
    EXPECT_EQ(doc.Doc->Transparent, transparent);
    doc.Doc->CalcSize(100, 100);
    ::tests::TTestCanvas canvas;
    doc.Doc->Draw(&canvas, TRect{0, 0, 100, 100});
    // The log must lack a Clear call exactly when the document is transparent, so one comparison
    // covers both rounds.
    EXPECT_EQ(canvas.TakeLog().find("Clear(") == std::string::npos, transparent) << transparent;
  }
}

}  // namespace
}  // namespace vyk::tests
