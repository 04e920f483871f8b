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
