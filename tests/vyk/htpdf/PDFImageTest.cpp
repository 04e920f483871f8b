// The PDF canvas's pictures: the bytes an image keeps for the file (GIF turned into
// JPEG through the image converter, everything else as it is), and images drawn into
// the content stream, each picture stored once in the document's list.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/support/TestSupport.h"
#include "tests/vyk/htpdf/PDFTestImageConverter.h"
#include "vyk/htcanvas/Image.h"
#include "vyk/htpdf/PDFCanvas.h"
#include "vyk/htpdf/PDFFontCollection.h"
#include "vyk/htpdf/PDFImage.h"

namespace vyk::tests {
namespace {

THtBytes Fixture(const char* Name) {
  const std::string s = ::tests::ReadFileText(::tests::DataDir() / "pdfcanvas" / Name);
  return THtBytes(s.begin(), s.end());
}

std::unique_ptr<THtImagePDF> ImageOf(const THtBytes& Bytes) {
  return std::unique_ptr<THtImagePDF>(static_cast<THtImagePDF*>(THtImagePDF::ClassInfo.CreateFromData(Bytes)));
}

TEST(PDFImage, KeepsPNGAndJPEGBytesAsTheyAre) {
  for (const char* name : {"alpha.png", "photo.jpg"}) {
    const THtBytes bytes = Fixture(name);
    ASSERT_FALSE(bytes.empty()) << name;
    std::unique_ptr<THtImagePDF> image = ImageOf(bytes);
    EXPECT_TRUE(image->IsLoaded()) << name;
    EXPECT_EQ(image->AsBytes(), bytes) << name;
  }
}

TEST(PDFImage, GIFBecomesJPEGThroughTheConverter) {
  const THtBytes gif = Fixture("logo.gif");
  {
    TPDFTestImageConverter::TScope converter;
    std::unique_ptr<THtImagePDF> image = ImageOf(gif);
    EXPECT_TRUE(image->IsLoaded());
    EXPECT_TRUE(THtImage::IsJPEG(image->AsBytes()));
    EXPECT_EQ(image->Width, 64);
    EXPECT_EQ(image->Height, 48);
    // Data that does not decode: nothing kept, not loaded.
    THtBytes broken(gif.begin(), gif.begin() + 13);
    std::unique_ptr<THtImagePDF> bad = ImageOf(broken);
    EXPECT_FALSE(bad->IsLoaded());
    EXPECT_EQ(bad->GetStream(), nullptr);
  }
  // Without a converter the picture counts as loaded, with nothing to write.
  const TPDFTestImageConverter::TNoneScope none;
  std::unique_ptr<THtImagePDF> image = ImageOf(gif);
  EXPECT_TRUE(image->IsLoaded());
  EXPECT_TRUE(image->AsBytes().empty());
}

TEST(PDFImage, DrawnOncePerPicture) {
  THtPDFFontCollection fonts(&THtPDFCanvas::ClassInfo, false);
  THtObjectList images(true);
  THtPDFCanvas canvas(&fonts, &images);
  THtCanvasScene scene;
  scene.Init(TRect{0, 0, 200, 200}, nullptr);
  canvas.BeginScene(scene);
  std::unique_ptr<THtImagePDF> photo = ImageOf(Fixture("photo.jpg"));
  photo->Width = 64;
  photo->Height = 48;
  std::unique_ptr<THtImagePDF> samePhoto = ImageOf(Fixture("photo.jpg"));
  std::unique_ptr<THtImagePDF> logo = ImageOf(Fixture("alpha.png"));
  canvas.DrawImage(photo.get(), TRectF{10, 20, 74, 68}, 1);
  canvas.DrawImage(photo.get(), TRectF{100, 20, 132, 44}, 1);
  canvas.DrawImage(samePhoto.get(), TRectF{0, 0, 10, 10}, 1);
  canvas.DrawImage(logo.get(), TRectF{0, 100, 64, 148}, 0.5f);
  // An entry of the list itself is found as it is.
  canvas.DrawImage(static_cast<THtImage*>(images[1]), TRectF{0, 0, 1, 1}, 1);
  // (The index's own space and the one before "Do" make two.)
  const std::vector<uint8_t> data = canvas.Data();
  EXPECT_EQ(std::string(data.begin(), data.end()),
            "0.75 0 0 -0.75 0 150 cm "
            "q 64 0 0 -48 10 68 cm /Im0  Do Q\r"
            "q 32 0 0 -24 100 44 cm /Im0  Do Q\r"
            "q 10 0 0 -10 0 10 cm /Im0  Do Q\r"
            "q 64 0 0 -48 0 148 cm /Im1  Do Q\r"
            "q 1 0 0 -1 0 1 cm /Im1  Do Q\r");
  ASSERT_EQ(images.Count(), 2);
  const auto* entry = static_cast<THtImagePDF*>(images[0]);
  EXPECT_NE(entry, photo.get());
  EXPECT_EQ(entry->Width, 64);
  EXPECT_EQ(entry->Height, 48);
  EXPECT_EQ(THtPDFCanvas::ClassInfo.ImageClass(), &THtImagePDF::ClassInfo);
}

}  // namespace
}  // namespace vyk::tests
