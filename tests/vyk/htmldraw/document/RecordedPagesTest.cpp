// The recorded pages taken from a document: they outlive it with the pictures and fonts
// their records borrow, those of its frames' documents too, and the document keeps no
// surface.
#include "vyk/htmldraw/document/RecordedPages.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"
#include "vyk/htcanvas/Font.h"
#include "vyk/htcanvas/Image.h"
#include "vyk/htcanvas/MetaCanvas.h"
#include "vyk/htcanvas/MetaImageRecords.h"
#include "vyk/htcanvas/MetaRecords.h"
#include "vyk/htcanvasGDI/MetaCanvasGDI.h"
#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htmldraw/element/ImageElement.h"

namespace vyk::tests {
namespace {

namespace fs = std::filesystem;

// What a record borrows, as it read while the document was there.
struct TBorrowed {
  std::string Kind;
  int32_t Width = 0, Height = 0;
  size_t Bytes = 0;
  std::string FontName;
  bool operator==(const TBorrowed&) const = default;
};

std::vector<TBorrowed> BorrowedBy(THtCanvas& Surface) {
  std::vector<TBorrowed> out;
  for (int32_t p = 0; p < Surface.PageCount(); ++p) {
    THtMetaList& list = *static_cast<THtPageMeta*>(Surface.GetPage(p))->Meta;
    for (int32_t i = 0; i < list.Count(); ++i) {
      if (auto* image = dynamic_cast<THtMetaImageRec*>(list.GetRec(i)); image && image->Image)
        out.push_back({"picture", image->Image->Width, image->Image->Height, image->Image->AsBytes().size(), ""});
      else if (auto* text = dynamic_cast<THtMetaTextRec*>(list.GetRec(i)); text && text->Font)
        out.push_back({"text", 0, 0, 0, platform::StringToUtf8(text->Font->Name())});
    }
  }
  return out;
}

// A page with a picture (also a background) and a font of its own, and a frame whose
// document brings another picture, paged on the recording canvas of the HTML-to-PDF
// driver.
TEST(RecordedPages, OutliveTheirDocumentWithWhatTheirRecordsBorrow) {
  const ::tests::TempDir dir;
  fs::copy_file(::tests::DataDir() / "images" / "rgba.png", dir.Path() / "a.png");
  fs::copy_file(::tests::DataDir() / "images" / "rgb.jpg", dir.Path() / "b.jpg");
  fs::copy_file(::tests::DataDir() / "fonts" / "TessivoGlyphInk.ttf", dir.Path() / "ink.ttf");
  ::tests::WriteFileText(dir / "frame.html", "<html><body><p>framed</p><img src='b.jpg'></body></html>");
  ::tests::WriteFileText(dir / "page.html",
                         "<html><head><style>@font-face { font-family: Ink; src: url(ink.ttf) format('truetype') }</style></head>"
                         "<body><p style='font-family: Ink'>ink</p><img src='a.png' width='40' height='20'>"
                         "<div style='page-break-before: always; background: url(a.png)'>second</div>"
                         "<iframe src='frame.html'></iframe></body></html>");
  auto doc = std::make_unique<THtDocument>(&THtMetaCanvasGDI::ClassInfo, false);
  doc->LoadfromFile(platform::Utf8ToString((dir.Path() / "page.html").string()));
  doc->CalcSize(794, 0);
  doc->GeneratePagesForPrint(0, 0, false, 0);
  THtCanvas* surface = doc->Surface;
  ASSERT_EQ(surface->PageCount(), 2);
  ASSERT_NE(doc->FontCollection, nullptr) << "the page's own font did not load";
  const std::vector<TBorrowed> before = BorrowedBy(*surface);
  // The page's picture, the same as a background and the frame's picture; text in the
  // page's own font.
  size_t pictures = 0, ink = 0;
  for (const TBorrowed& b : before) {
    pictures += b.Kind == "picture";
    ink += b.FontName == "ink";
  }
  EXPECT_EQ(pictures, 3u);
  EXPECT_EQ(ink, 1u);

  std::unique_ptr<THtRecordedPages> pages = doc->TakeRecordedPages();
  EXPECT_EQ(pages->Surface(), surface);
  EXPECT_EQ(doc->Surface, nullptr);
  EXPECT_EQ(doc->FontCollection, nullptr);
  doc.reset();
  EXPECT_EQ(BorrowedBy(*pages->Surface()), before);
}

// Frames are followed as they load, load again and go: the document a frame holds at
// the end gives up its pictures, and once every frame is freed none is left counted.
TEST(RecordedPages, FramesAreFollowedAsTheyLoadAndGo) {
  const ::tests::TempDir dir;
  fs::copy_file(::tests::DataDir() / "images" / "rgb.jpg", dir.Path() / "b.jpg");
  ::tests::WriteFileText(dir / "frame.html", "<html><body><img src='b.jpg'></body></html>");
  ::tests::WriteFileText(dir / "page.html",
                         "<html><body><p>page</p><iframe id=a src='frame.html'></iframe>"
                         "<iframe id=b src='frame.html'></iframe></body></html>");
  auto doc = std::make_unique<THtDocument>(&THtMetaCanvasGDI::ClassInfo, false);
  doc->LoadfromFile(platform::Utf8ToString((dir.Path() / "page.html").string()));
  doc->CalcSize(794, 0);
  doc->GeneratePagesForPrint(0, 0, false, 0);
  auto* a = dynamic_cast<TIFrameElement*>(doc->GetElementbyId(u"a"));
  auto* b = dynamic_cast<TIFrameElement*>(doc->GetElementbyId(u"b"));
  ASSERT_TRUE(a && b);
  ASSERT_TRUE(a->FrameDocument() && b->FrameDocument());
  EXPECT_TRUE(TIFrameElement::AnyHoldsDocument());
  // A frame loaded again holds a new document; the other frame leaves the tree.
  const THtDocument* first = a->FrameDocument();
  a->LoadResource();
  ASSERT_NE(a->FrameDocument(), nullptr);
  EXPECT_NE(a->FrameDocument(), first);
  b->Parent()->DeleteChild(b);
  EXPECT_TRUE(TIFrameElement::AnyHoldsDocument());
  const THtImages* images = a->FrameDocument()->Images();
  std::unique_ptr<THtRecordedPages> pages = doc->TakeRecordedPages();
  EXPECT_NE(a->FrameDocument()->Images(), images) << "the frame's pictures stayed with its document";
  doc.reset();
  pages.reset();
  EXPECT_FALSE(TIFrameElement::AnyHoldsDocument());
}

// A canvas lent to the document stays its lender's.
TEST(RecordedPages, ALentCanvasIsNotTaken) {
  THtMetaCanvas lent;
  {
    auto doc = std::make_unique<THtDocument>(&THtMetaCanvasGDI::ClassInfo, false);
    doc->Surface = &lent;
    std::unique_ptr<THtRecordedPages> pages = doc->TakeRecordedPages();
    EXPECT_EQ(pages->Surface(), &lent);
  }
  lent.BeginPaging(210, 297, 96, coDefault);
  EXPECT_EQ(lent.PageCount(), 1);
}

}  // namespace
}  // namespace vyk::tests
