/*
 * Runs Convert_PDF_to_Image over freshly made PDFs in a temporary folder and checks what lands
 * there: file names, detected formats, pixel widths and leftovers. Captured stores the decision
 * lines the converter logs, so a test can tell which engine was chosen and why. A gradient stroke
 * in the source steers the pages to pdfium, and PDFRENDER_REFUSE_PAGES makes it refuse chosen
 * pages so that the image pack takes over. Another test compares pages with pdftocairo's output,
 * and the closing ones call the helpers directly. Log sinks, environment and thread settings
 * outlive a single test, so they have to be put back.
 */
#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>

#include "base/xFileUtil.h"
#include "conversion/xPDF7.h"
#include "conversion/xPdfEngine.h"
#include "conversion/xWebNotices.h"
#include "platform/imaging/ImagePack.h"
#include "tests/conversion/pdf/PdfTestFiles.h"
#include "tests/support/TestSupport.h"

namespace {

using namespace conversion;
using platform::imaging::TImageFormat;
using tests::pdf::U16;
namespace fs = std::filesystem;

// The sink is a static function because the log takes a function and a data pointer; that pointer
// must be the Captured object itself, which has to live until the sink is taken away.
struct Captured {
  std::vector<std::u16string> lines;
  static void Sink(void* data, const String&, const String& line) {
    static_cast<Captured*>(data)->lines.push_back(line);
  }
};

class PdfToImagesTest : public ::testing::Test {
 protected:
  // The log now points into this fixture, so TearDown must detach it before the member goes away.
  void SetUp() override { SetProcessPdfLog({Captured::Sink, &log}); }
  void TearDown() override {
    SetProcessPdfLog({});
    // The environment belongs to the process; a value left here would make pages fail in the tests
    // that follow.
    unsetenv("PDFRENDER_REFUSE_PAGES");
  }
  // The decision line without its time.
  std::u16string LastLine() const {
    if (log.lines.empty()) return u"";
    const std::u16string& l = log.lines.back();
    // Cuts at the last " ms=", as the elapsed time differs from run to run. A line without that
    // mark comes back whole, because substr then gets npos as its length.
    return l.substr(0, l.rfind(u" ms="));
  }
  // Leaves out the PDF sources, so an empty result means that no output remains. Directory order
  // is unspecified, hence the sort before names are compared with a fixed list.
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

// Covers each target name with and without the gradient, so both ways of drawing have to give the
// same names, formats and sizes. A target without an extension yields JPEG pages named "out_1.",
// with the dot kept.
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
        // 595 * 36 / 72 is 297.5, and the partial pixel counts as a whole one.
        EXPECT_EQ(io.Bitmap().Width(), 298) << page;  // 595 pt at 36 dpi
        // The targets share the stem "out", so pages are removed before the next format; whatever
        // is then still listed by Files() was not expected.
        fs::remove(page);
      }
      const std::u16string engine = shading ? u"Convert_PDF_to_Image: engine=pdfium reason=shading-pattern pages=1-3"
                                            : u"";
      EXPECT_EQ(shading ? LastLine() : u"", engine) << c.target;
      // Lines of this format must not be taken for those of the next.
      log.lines.clear();
      EXPECT_EQ(Files(), std::vector<std::string>{}) << c.target;
    }
  }
}

TEST_F(PdfToImagesTest, PageNamesFollowTheTarget) {
  tests::pdf::MakePdf(dir / "in.pdf", 3, false);
  // The dot inside the stem turns into an underscore, while the last one still marks the
  // extension: "a.b.png" gives "a_b_1.png".
  ASSERT_TRUE(Convert_PDF_to_Image(U16(dir / "in.pdf"), U16(dir / "a.b.png"), false, 0, 20));
  EXPECT_EQ(Files(), (std::vector<std::string>{"a_b_1.png", "a_b_2.png", "a_b_3.png"}));
}

TEST_F(PdfToImagesTest, MaxPagesOfOneWritesTheTargetItself) {
  tests::pdf::MakePdf(dir / "in.pdf", 3, true);
  // The fourth argument caps the number of pages. With a cap of 1 the three-page source gives one
  // file without a page number, and the logged range shrinks to 1-1.
  ASSERT_TRUE(Convert_PDF_to_Image(U16(dir / "in.pdf"), U16(dir / "x.png"), false, 1, 20));
  EXPECT_EQ(Files(), std::vector<std::string>{"x.png"});
  EXPECT_EQ(LastLine(), u"Convert_PDF_to_Image: engine=pdfium reason=shading-pattern pages=1-1");
}

TEST_F(PdfToImagesTest, OnePageLandsUnderTheTargetUnlessItExists) {
  tests::pdf::MakePdf(dir / "in.pdf", 1, false);
  ASSERT_TRUE(Convert_PDF_to_Image(U16(dir / "in.pdf"), U16(dir / "x.png"), false, 0, 20));
  EXPECT_EQ(Files(), std::vector<std::string>{"x.png"});
  // The second run meets its own earlier result and moves on to "x1.png" instead of replacing it.
  ASSERT_TRUE(Convert_PDF_to_Image(U16(dir / "in.pdf"), U16(dir / "x.png"), false, 0, 20));
  EXPECT_EQ(Files(), (std::vector<std::string>{"x.png", "x1.png"}));
}

TEST_F(PdfToImagesTest, ARefusedPageGoesBackToThePack) {
  tests::pdf::MakePdf(dir / "in.pdf", 3, true);
  // Only page 2 is refused, yet the whole range is logged for the pack: the names still run from 1
  // to 3 without a gap or a leftover from the first attempt.
  setenv("PDFRENDER_REFUSE_PAGES", "2", 1);
  ASSERT_TRUE(Convert_PDF_to_Image(U16(dir / "in.pdf"), U16(dir / "r.png"), false, 0, 20));
  EXPECT_EQ(Files(), (std::vector<std::string>{"r_1.png", "r_2.png", "r_3.png"}));
  EXPECT_EQ(LastLine(), u"Convert_PDF_to_Image: engine=debenu reason=pdfium-refused page=2 pages=1-3");
}

// The resolution argument is 20, which would give a width near 165 pixels; 595 * 150 / 72 is
// 1239.58, hence the 1240 expected below.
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
  // The refusal comes at the last page, when a range is nearly done. The count of 3 below shows
  // that the fallback neither loses pages nor adds them twice.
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
  // The process id sits between underscores so that it cannot match as part of a longer number.
  const std::string mine = "_" + std::to_string(getpid()) + "_";
  const auto tempEntries = [&] {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(temp))
      if (e.path().filename().string().find(mine) != std::string::npos) names.push_back(e.path().filename().string());
    return names;
  };
  // Taken before the first conversion; the comparison after the loop then covers all the formats
  // at once.
  const auto before = tempEntries();
  for (const char* ext : {"webp", "ico", "tga", "pcx", "ppm", "pgm", "pbm", "wbmp", "psd", "jp2", "j2k"}) {
    const std::string target = std::string("out.") + ext;
    ASSERT_TRUE(Convert_PDF_to_Image(U16(dir / "in.pdf"), U16(dir / target), false, 0, 36)) << target;
    const TImageFormat format = platform::imaging::FormatFromExtension(ext);
    for (int p = 1; p <= 2; ++p) {
      const fs::path page = dir / ("out_" + std::to_string(p) + "." + ext);
      ASSERT_TRUE(fs::exists(page)) << page;
      const TImageFormat detected = platform::imaging::DetectFileFormat(page.string());
      // Detection may answer Unknown for a format it does not recognise by content, and this is
      // accepted. A different known format is not: it would mean the page was written as something
      // else.
      EXPECT_TRUE(detected == format || detected == TImageFormat::Unknown) << page;
      fs::remove(page);
    }
    EXPECT_EQ(Files(), std::vector<std::string>{}) << target;
  }
  EXPECT_EQ(tempEntries(), before);
}

// The notice sink is a plain function without a data pointer, so it has to collect into a global;
// the test empties it before use.
std::vector<std::u16string> gDelivered;
void KeepDelivered(std::u16string_view Text, std::u16string_view) { gDelivered.emplace_back(Text); }

TEST_F(PdfToImagesTest, FormatsWithoutAWriterFail) {
  tests::pdf::MakePdf(dir / "in.pdf", 2, false);
  EXPECT_FALSE(Convert_PDF_to_Image(U16(dir / "in.pdf"), U16(dir / "x.xyz"), false, 0, 20));
  EXPECT_EQ(Files(), std::vector<std::string>{});
  // The refusal's notice waits in the queue of deferred notices: delivered here, not to
  // whatever conversion flushes the queue next.
  gDelivered.clear();
  // The earlier sink goes back right after the flush, so that later notices do not end up in this
  // list.
  const auto old = SetNoticeSink(KeepDelivered);
  FlushDeferredNotices();
  SetNoticeSink(old);
  EXPECT_EQ(gDelivered, std::vector<std::u16string>{u"Sorry, the result cannot be saved as XYZ: this image format cannot be written."});
}

// The third argument asks for the source to be deleted once the conversion has succeeded. The last
// call shows the effect: the same source can no longer be loaded, so it fails.
TEST_F(PdfToImagesTest, EpsPagesAndSourceDeletion) {
  tests::pdf::MakePdf(dir / "in.pdf", 1, false);
  ASSERT_TRUE(Convert_PDF_to_Image(U16(dir / "in.pdf"), U16(dir / "x.eps"), true, 0, 20));
  EXPECT_EQ(tests::ReadFileText(dir / "x.eps").substr(0, 10), "%!PS-Adobe");
  EXPECT_FALSE(fs::exists(dir / "in.pdf"));
  EXPECT_FALSE(Convert_PDF_to_Image(U16(dir / "in.pdf"), U16(dir / "y.png"), true, 0, 20));
}

// Pages the way documents look and then some: text in a pinned face, hairlines, an
// axial shading filled as a rectangle (which the scan for type 2 patterns leaves to
// the pack), a small picture scaled up; sizes that are no whole number of pixels.
void MakeRichPdf(const fs::path& file) {
  // The ASSERT macros below leave only this function, not the test that called it.
  static const char* const kFont = "/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf";
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  ASSERT_EQ(FT_Init_FreeType(&library), 0);
  ASSERT_EQ(FT_New_Face(library, kFont, 0, &face), 0) << kFont;
  // The cairo face uses the FreeType face without owning it. That is why the end of the function
  // releases the cairo font first, then the face, then the library.
  cairo_font_face_t* font = cairo_ft_font_face_create_for_ft_face(face, 0);
  cairo_surface_t* picture = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 48, 32);
  // A fixed seed makes the noise in the blue channel the same on every run.
  std::mt19937 random(5);
  for (int y = 0; y < 32; ++y) {
    // Rows are found through the stride, which cairo chooses and which may exceed 48 * 4 bytes.
    // Red reaches 47 * 5 = 235 and green 31 * 7 = 217, so neither spills into its neighbour's
    // bits.
    auto* row = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(picture) +
                                            y * cairo_image_surface_get_stride(picture));
    for (int x = 0; x < 48; ++x) row[x] = (uint32_t(x * 5) << 16) | (uint32_t(y * 7) << 8) | (random() & 0xFF);
  }
  // The pixels were written behind cairo's back, so it has to be told before the picture is used
  // as a source.
  cairo_surface_mark_dirty(picture);
  cairo_surface_t* surface = cairo_pdf_surface_create(file.c_str(), 600.5, 400.3);
  cairo_t* cr = cairo_create(surface);
  for (int page = 1; page <= 2; ++page) {
    if (page == 2) cairo_pdf_surface_set_size(surface, 595, 842);
    cairo_set_font_face(cr, font);
    cairo_set_font_size(cr, 11.5);
    cairo_set_source_rgb(cr, 0.1, 0.1, 0.3);
    for (int line = 0; line < 12; ++line) {
      cairo_move_to(cr, 40.3, 60 + line * 14.2);
      cairo_show_text(cr, "Sphinx of black quartz, judge my vow: 0123456789 (page images).");
    }
    cairo_set_line_width(cr, 0.3);
    cairo_move_to(cr, 30, 250.5);
    cairo_line_to(cr, 570, 262.25);
    cairo_stroke(cr);
    cairo_pattern_t* gradient = cairo_pattern_create_linear(40, 0, 300, 0);
    cairo_pattern_add_color_stop_rgb(gradient, 0, 0.9, 0.2, 0.1);
    cairo_pattern_add_color_stop_rgb(gradient, 1, 0.1, 0.3, 0.9);
    cairo_set_source(cr, gradient);
    cairo_rectangle(cr, 40, 280, 260, 60);
    cairo_fill(cr);
    cairo_pattern_destroy(gradient);
    // Keeps the shift and the scale to the picture; without the restore the second page would be
    // drawn with them too. At 3.3 the 48 x 32 picture covers 158.4 x 105.6 points.
    cairo_save(cr);
    cairo_translate(cr, 330.7, 280.2);
    cairo_scale(cr, 3.3, 3.3);
    cairo_set_source_surface(cr, picture, 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_show_page(cr);
  }
  cairo_destroy(cr);
  cairo_surface_finish(surface);
  EXPECT_EQ(cairo_surface_status(surface), CAIRO_STATUS_SUCCESS);
  cairo_surface_destroy(surface);
  cairo_surface_destroy(picture);
  cairo_font_face_destroy(font);
  FT_Done_Face(face);
  FT_Done_FreeType(library);
}

// The pack draws pages with poppler on cairo, as pdftocairo does: the PNG pages we
// write hold exactly the pixels pdftocairo gives for the same pages.
TEST_F(PdfToImagesTest, PngPagesMatchPopplersRenderingPixelForPixel) {
  MakeRichPdf(dir / "rich.pdf");
  // The comparison only means something when the pack draws the pages, so a source sent to pdfium
  // ends the test here.
  ASSERT_EQ(ChoosePdfEngine(U16(dir / "rich.pdf")), pevPlain);
  ASSERT_TRUE(Convert_PDF_to_Image(U16(dir / "rich.pdf"), U16(dir / "ours.png"), false, 0, 150));
  for (int page = 1; page <= 2; ++page) {
    const std::string p = std::to_string(page);
    // Equal -f and -l values pick one page, and -singlefile keeps pdftocairo from adding its own
    // number, so the names are "poppler1.png" and "poppler2.png".
    const std::string command = "pdftocairo -png -r 150 -f " + p + " -l " + p + " -singlefile '" +
                                (dir / "rich.pdf").string() + "' '" + (dir / ("poppler" + p)).string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    platform::imaging::TImageIO ours, poppler;
    ours.LoadFromFile((dir / ("ours_" + p + ".png")).string());
    poppler.LoadFromFile((dir / ("poppler" + p + ".png")).string());
    ASSERT_FALSE(ours.Aborted || poppler.Aborted) << page;
    const platform::imaging::TBitmap24& a = ours.Bitmap();
    const platform::imaging::TBitmap24& b = poppler.Bitmap();
    ASSERT_EQ(a.Width(), b.Width()) << page;
    ASSERT_EQ(a.Height(), b.Height()) << page;
    // Sizes are rounded up: 1251.04 becomes 1252, where rounding to the nearest would give 1251.
    // Page 2 has 1239.58, so 1240.
    EXPECT_EQ(a.Width(), page == 1 ? 1252 : 1240) << page;  // 600.5 pt: 1251.04 pixels
    // Counts pixels where one or more of the three bytes differ, giving one number per page
    // instead of a failure for each pixel.
    int differing = 0;
    for (int y = 0; y < a.Height(); ++y)
      for (int x = 0; x < a.Width(); ++x) differing += std::memcmp(a.ScanLine(y) + x * 3, b.ScanLine(y) + x * 3, 3) != 0;
    EXPECT_EQ(differing, 0) << "page " << page;
  }
}

TEST(PdfToImagesHelpers, ExtensionsAndStamps) {
  // Extensions are accepted in either case and with or without the dot. "dib" separates the two
  // questions: it can be written, but not directly.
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
  // The requested format fills in for a bare "." when the path is this thread's target; the
  // capital X shows that the comparison ignores case.
  SetThreadPdfTarget(u"/t/X");
  SetThreadPdfRequestedFormat(u"PNG");
  EXPECT_EQ(ResolveImageExt(u"/t/x", u"."), u".png");
  SetThreadPdfRequestedFormat(u"JPG2000");
  EXPECT_EQ(ResolveImageExt(u"/t/x", u"."), u".j2k");
  // A format name that is not known leaves the extension as it was.
  SetThreadPdfRequestedFormat(u"XYZ");
  EXPECT_EQ(ResolveImageExt(u"/t/x", u"."), u".");
  EXPECT_EQ(ResolveImageExt(u"/t/y", u"."), u".");
  // Both settings stay with the thread, so they are emptied for the tests that run after this one.
  SetThreadPdfTarget(u"");
  SetThreadPdfRequestedFormat(u"");
  tests::TempDir dir;
  // A folder and a missing file both give 0, so 0 serves as "no stamp".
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
  // The sink points to a local object and has to be detached before the test returns.
  SetThreadPdfFileWritten({});
  // The full paths arrive in page order, one for each finished file.
  EXPECT_EQ(heard.files, (std::vector<std::u16string>{U16(dir / "w_1.png"), U16(dir / "w_2.png")}));
}

}  // namespace
