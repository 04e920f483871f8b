#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "base/xFileUtil.h"
#include "conversion/xPDF7.h"
#include "conversion/xPdfEngine.h"
#include "platform/imaging/ImagePack.h"
#include "tests/conversion/pdf/PdfTestFiles.h"
#include "tests/support/TestSupport.h"

namespace {

using namespace conversion;
using platform::imaging::TImageFormat;
using tests::pdf::U16;
namespace fs = std::filesystem;

struct Captured {
  std::vector<std::u16string> lines;
  static void Sink(void* data, const String&, const String& line) {
    static_cast<Captured*>(data)->lines.push_back(line);
  }
};

class PdfToImagesTest : public ::testing::Test {
 protected:
  void SetUp() override { SetProcessPdfLog({Captured::Sink, &log}); }
  void TearDown() override {
    SetProcessPdfLog({});
    unsetenv("PDFRENDER_REFUSE_PAGES");
  }
  // The decision line without its time.
  std::u16string LastLine() const {
    if (log.lines.empty()) return u"";
    const std::u16string& l = log.lines.back();
    return l.substr(0, l.rfind(u" ms="));
  }
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir.Path()))
      if (e.path().extension() != ".pdf") names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  tests::TempDir dir;
  Captured log;
};

struct FormatCase {
  const char* target;
  TImageFormat format;
};

TEST_F(PdfToImagesTest, EveryTargetFormatThroughBothEngines) {
  const FormatCase cases[] = {
      {"out.png", TImageFormat::Png}, {"out.jpg", TImageFormat::Jpeg}, {"out.jpeg", TImageFormat::Jpeg},
      {"out.bmp", TImageFormat::Bmp}, {"out.gif", TImageFormat::Gif},  {"out", TImageFormat::Jpeg},
      {"out.dib", TImageFormat::Bmp},  // not direct: BMP pages converted by the image pack
  };
  for (bool shading : {false, true}) {
    tests::pdf::MakePdf(dir / "in.pdf", 3, shading);
    for (const FormatCase& c : cases) {
      const std::string stem = fs::path(c.target).stem().string();
      const std::string ext = fs::path(c.target).extension().string();
      // A source that does not load writes nothing and fails.
      EXPECT_FALSE(Convert_PDF_to_Image(U16(dir / "none.pdf"), U16(dir / c.target), false, 0, 36)) << c.target;
      ASSERT_TRUE(Convert_PDF_to_Image(U16(dir / "in.pdf"), U16(dir / c.target), false, 0, 36))
          << c.target << " shading " << shading;
      for (int p = 1; p <= 3; ++p) {
        const fs::path page = dir / (stem + "_" + std::to_string(p) + (ext.empty() ? "." : ext));
        EXPECT_EQ(platform::imaging::DetectFileFormat(page.string()), c.format) << page;
        platform::imaging::TImageIO io;
        io.LoadFromFile(page.string());
        EXPECT_FALSE(io.Aborted) << page;
        EXPECT_EQ(io.Bitmap().Width(), 298) << page;  // 595 pt at 36 dpi
        fs::remove(page);
      }
      const std::u16string engine = shading ? u"Convert_PDF_to_Image: engine=pdfium reason=shading-pattern pages=1-3"
                                            : u"";
      EXPECT_EQ(shading ? LastLine() : u"", engine) << c.target;
      log.lines.clear();
      EXPECT_EQ(Files(), std::vector<std::string>{}) << c.target;
    }
  }
}

TEST_F(PdfToImagesTest, PageNamesFollowTheTarget) {
  tests::pdf::MakePdf(dir / "in.pdf", 3, false);
  ASSERT_TRUE(Convert_PDF_to_Image(U16(dir / "in.pdf"), U16(dir / "a.b.png"), false, 0, 20));
  EXPECT_EQ(Files(), (std::vector<std::string>{"a_b_1.png", "a_b_2.png", "a_b_3.png"}));
}

TEST_F(PdfToImagesTest, MaxPagesOfOneWritesTheTargetItself) {
  tests::pdf::MakePdf(dir / "in.pdf", 3, true);
  ASSERT_TRUE(Convert_PDF_to_Image(U16(dir / "in.pdf"), U16(dir / "x.png"), false, 1, 20));
  EXPECT_EQ(Files(), std::vector<std::string>{"x.png"});
  EXPECT_EQ(LastLine(), u"Convert_PDF_to_Image: engine=pdfium reason=shading-pattern pages=1-1");
}

TEST_F(PdfToImagesTest, OnePageLandsUnderTheTargetUnlessItExists) {
  tests::pdf::MakePdf(dir / "in.pdf", 1, false);
  ASSERT_TRUE(Convert_PDF_to_Image(U16(dir / "in.pdf"), U16(dir / "x.png"), false, 0, 20));
  EXPECT_EQ(Files(), std::vector<std::string>{"x.png"});
  ASSERT_TRUE(Convert_PDF_to_Image(U16(dir / "in.pdf"), U16(dir / "x.png"), false, 0, 20));
  EXPECT_EQ(Files(), (std::vector<std::string>{"x.png", "x1.png"}));
}

TEST_F(PdfToImagesTest, ARefusedPageGoesBackToThePack) {
  tests::pdf::MakePdf(dir / "in.pdf", 3, true);
  setenv("PDFRENDER_REFUSE_PAGES", "2", 1);
  ASSERT_TRUE(Convert_PDF_to_Image(U16(dir / "in.pdf"), U16(dir / "r.png"), false, 0, 20));
  EXPECT_EQ(Files(), (std::vector<std::string>{"r_1.png", "r_2.png", "r_3.png"}));
  EXPECT_EQ(LastLine(), u"Convert_PDF_to_Image: engine=debenu reason=pdfium-refused page=2 pages=1-3");
}

TEST_F(PdfToImagesTest, MultiPageTiffHoldsEveryPageAt150Dpi) {
  for (bool shading : {false, true}) {
    tests::pdf::MakePdf(dir / "in.pdf", 3, shading);
    ASSERT_TRUE(Convert_PDF_to_Image(U16(dir / "in.pdf"), U16(dir / "x.tiff"), false, 0, 20));
    EXPECT_EQ(platform::imaging::TiffPageCount((dir / "x.tiff").string()), 3);
    platform::imaging::TImageIO io;
    io.LoadFromFile((dir / "x.tiff").string());
    EXPECT_EQ(io.Bitmap().Width(), 1240);  // 595 pt at 150 dpi whatever was asked
    EXPECT_EQ(LastLine(), shading ? u"Convert_PDF_to_Image: engine=pdfium reason=shading-pattern pages=1-3" : u"");
    log.lines.clear();
  }
}

TEST_F(PdfToImagesTest, TiffFallsBackToThePackWhenAPageIsRefused) {
  tests::pdf::MakePdf(dir / "in.pdf", 3, true);
  setenv("PDFRENDER_REFUSE_PAGES", "3", 1);
  ASSERT_TRUE(Convert_PDF_to_Image(U16(dir / "in.pdf"), U16(dir / "x.tif"), false, 0, 20));
  EXPECT_EQ(platform::imaging::TiffPageCount((dir / "x.tif").string()), 3);
  EXPECT_EQ(LastLine(), u"Convert_PDF_to_Image: engine=debenu reason=pdfium-refused page=3 pages=1-3");
}

// Formats the image pack writes beside the direct ones go through BMP pages; the
// run leaves nothing in the temporary folder.
TEST_F(PdfToImagesTest, FurtherFormatsGoThroughBmpPages) {
  tests::pdf::MakePdf(dir / "in.pdf", 2, false);
  // Names in the shared temporary folder that this process reserved or made from a
  // reservation: "<random>_<pid>_<tick>...". Other test programs share the folder.
  const fs::path temp = platform::StringToUtf8(base::TempDir());
  const std::string mine = "_" + std::to_string(getpid()) + "_";
  const auto tempEntries = [&] {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(temp))
      if (e.path().filename().string().find(mine) != std::string::npos) names.push_back(e.path().filename().string());
    return names;
  };
  const auto before = tempEntries();
  for (const char* ext : {"webp", "ico", "tga", "pcx", "ppm", "pgm", "pbm", "wbmp", "psd", "jp2", "j2k"}) {
    const std::string target = std::string("out.") + ext;
    ASSERT_TRUE(Convert_PDF_to_Image(U16(dir / "in.pdf"), U16(dir / target), false, 0, 36)) << target;
    const TImageFormat format = platform::imaging::FormatFromExtension(ext);
    for (int p = 1; p <= 2; ++p) {
      const fs::path page = dir / ("out_" + std::to_string(p) + "." + ext);
      ASSERT_TRUE(fs::exists(page)) << page;
      const TImageFormat detected = platform::imaging::DetectFileFormat(page.string());
      EXPECT_TRUE(detected == format || detected == TImageFormat::Unknown) << page;
      fs::remove(page);
    }
    EXPECT_EQ(Files(), std::vector<std::string>{}) << target;
  }
  EXPECT_EQ(tempEntries(), before);
}

TEST_F(PdfToImagesTest, FormatsWithoutAWriterFail) {
  tests::pdf::MakePdf(dir / "in.pdf", 2, false);
  EXPECT_FALSE(Convert_PDF_to_Image(U16(dir / "in.pdf"), U16(dir / "x.xyz"), false, 0, 20));
  EXPECT_EQ(Files(), std::vector<std::string>{});
}

TEST_F(PdfToImagesTest, EpsPagesAndSourceDeletion) {
  tests::pdf::MakePdf(dir / "in.pdf", 1, false);
  ASSERT_TRUE(Convert_PDF_to_Image(U16(dir / "in.pdf"), U16(dir / "x.eps"), true, 0, 20));
  EXPECT_EQ(tests::ReadFileText(dir / "x.eps").substr(0, 10), "%!PS-Adobe");
  EXPECT_FALSE(fs::exists(dir / "in.pdf"));
  EXPECT_FALSE(Convert_PDF_to_Image(U16(dir / "in.pdf"), U16(dir / "y.png"), true, 0, 20));
}

TEST(PdfToImagesHelpers, ExtensionsAndStamps) {
  EXPECT_TRUE(IsDirectImageExt(u".JPEG"));
  EXPECT_FALSE(IsDirectImageExt(u".dib"));
  EXPECT_TRUE(CanWriteImageExt(u"dib"));
  EXPECT_TRUE(CanWriteImageExt(u"."));
  for (const char16_t* ext : {u".webp", u"ico", u".TGA", u".pcx", u".ppm", u".pgm", u".pbm", u".wbmp", u".psd",
                              u".jp2", u".j2k"})
    EXPECT_TRUE(CanWriteImageExt(ext)) << platform::StringToUtf8(ext);
  EXPECT_FALSE(CanWriteImageExt(u".dicom"));
  EXPECT_FALSE(CanWriteImageExt(u".heic"));
  EXPECT_EQ(ResolveImageExt(u"/t/x", u"."), u".");
  SetThreadPdfTarget(u"/t/X");
  SetThreadPdfRequestedFormat(u"PNG");
  EXPECT_EQ(ResolveImageExt(u"/t/x", u"."), u".png");
  SetThreadPdfRequestedFormat(u"JPG2000");
  EXPECT_EQ(ResolveImageExt(u"/t/x", u"."), u".j2k");
  SetThreadPdfRequestedFormat(u"XYZ");
  EXPECT_EQ(ResolveImageExt(u"/t/x", u"."), u".");
  EXPECT_EQ(ResolveImageExt(u"/t/y", u"."), u".");
  SetThreadPdfTarget(u"");
  SetThreadPdfRequestedFormat(u"");
  tests::TempDir dir;
  EXPECT_EQ(FileWriteStamp(U16(dir.Path())), 0);
  EXPECT_EQ(FileWriteStamp(U16(dir / "none")), 0);
  tests::WriteFileText(dir / "f", "x");
  EXPECT_GT(FileWriteStamp(U16(dir / "f")), 116444736000000000LL);
}

TEST(PdfToImagesHelpers, FileWrittenSinkHearsOfEveryPage) {
  tests::TempDir dir;
  tests::pdf::MakePdf(dir / "in.pdf", 2, false);
  struct Heard {
    std::vector<std::u16string> files;
    static void Sink(void* d, const String& f) { static_cast<Heard*>(d)->files.push_back(f); }
  } heard;
  SetThreadPdfFileWritten({Heard::Sink, &heard});
  ASSERT_TRUE(Convert_PDF_to_Image(U16(dir / "in.pdf"), U16(dir / "w.png"), false, 0, 20));
  SetThreadPdfFileWritten({});
  EXPECT_EQ(heard.files, (std::vector<std::u16string>{U16(dir / "w_1.png"), U16(dir / "w_2.png")}));
}

}  // namespace
