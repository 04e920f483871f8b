// A 100-page text-and-image document written to PDF in memory: through our PDF canvas
// and through cairo's PDF surface, on the same pages.
// Every page has a heading, 40 lines of text, a photo (JPEG) and a picture with alpha
// (PNG), each picture drawn four times its size.
//   Ours: each page drawn on a THtPDFCanvas (text shaped by our font toolkit, glyphs
//   and their moves written into the content stream, pictures placed by reference),
//   then the file written by the tests' small PDF file writer: Type 0 fonts with the
//   TrueType programs pruned to the glyphs drawn, ToUnicode maps, each picture once
//   as an image XObject (the JPEG as it is, the PNG as JPEG with a deflated soft
//   mask), streams deflated.
//   cairo: the same lines shaped by the same font toolkit (so that both sides shape),
//   shown as glyph runs of a FreeType face on a PDF surface; the pictures decoded once
//   into image surfaces (the photo carrying its JPEG bytes, which cairo embeds as they
//   are) and painted on every page; cairo subsets and deflates as it always does.
// Both report the file size (bytes) and the pages per second. With PDF_CANVAS_BENCH_OUT
// set to a folder, the two files are left there to look at.
#include <benchmark/benchmark.h>
#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "bench/vyk/LibraryStartup.h"
#include "tests/vyk/htpdf/PDFTestDocument.h"
#include "tests/vyk/htpdf/PDFTestImageConverter.h"
#include "vyk/htcanvas/BitmapData.h"
#include "vyk/htcanvas/Image.h"
#include "vyk/htcanvas/ImageDecoding.h"
#include "vyk/htpdf/PDFImage.h"
#include "vyk/htcanvas/Brush.h"
#include "vyk/htcanvas/TextRun.h"
#include "vyk/htfonts/HtLayout.h"
#include "vyk/htfonts/OTFFont.h"

namespace {

using namespace vyk;

constexpr int kPages = 100;
constexpr int kPageWidth = 816, kPageHeight = 1056;  // Letter at 96 pixels an inch
constexpr int kLines = 40;
constexpr float kTextSize = 14, kHeadingSize = 22;
constexpr float kLineStep = 20;
const char* const kRegularFont = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
const char* const kBoldFont = "/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf";

std::vector<uint8_t> ReadFile(const char* Path) {
  std::ifstream in(Path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::vector<uint8_t> Picture(const char* Name) {
  return ReadFile((std::string(TESSIVO_SOURCE_DIR) + "/tests/data/pdfcanvas/" + Name).c_str());
}

constexpr float kPictureScale = 4;
constexpr float kPhotoX = 48, kPhotoY = 90, kAlphaX = 400, kAlphaY = 90;

const std::vector<uint8_t>& FontBytes(bool Bold) {
  static const std::vector<uint8_t> regular = ReadFile(kRegularFont), bold = ReadFile(kBoldFont);
  return Bold ? bold : regular;
}

// Line i of page p: words from a fixed list, so every run writes the same document.
std::u16string LineText(int Page, int Line) {
  static const char16_t* const kWords[] = {u"document", u"canvas", u"glyph", u"stream", u"page", u"font",
                                           u"layout", u"vector", u"image", u"table", u"offset", u"writer",
                                           u"quick", u"brown", u"jumps", u"over", u"lazy", u"AVATAR"};
  std::u16string s;
  uint32_t h = static_cast<uint32_t>(Page * 7919 + Line * 104729);
  while (s.size() < 90) {
    h = h * 1103515245u + 12345u;
    if (!s.empty()) s += u' ';
    s += kWords[(h >> 16) % (sizeof kWords / sizeof *kWords)];
  }
  return s;
}

struct TLine {
  bool Heading;
  float X, Top;
  std::u16string Text;
};

std::vector<TLine> PageLines(int Page) {
  std::vector<TLine> lines;
  lines.push_back({true, 48, 40, u"Chapter " + std::u16string(1, char16_t(u'A' + Page % 26)) + u": page text"});
  for (int l = 0; l < kLines; ++l) lines.push_back({false, 48, 300 + l * kLineStep, LineText(Page, l)});
  return lines;
}

void KeepFile(const char* Name, const std::vector<uint8_t>& File) {
  if (const char* folder = std::getenv("PDF_CANVAS_BENCH_OUT"))
    std::ofstream(std::string(folder) + "/" + Name, std::ios::binary)
        .write(reinterpret_cast<const char*>(File.data()), static_cast<std::streamsize>(File.size()));
}

void BM_OurPDFCanvas(benchmark::State& State) {
  bench::StartLibrary();
  size_t size = 0;
  vyk::tests::TPDFTestImageConverter::TScope converter;
  const std::vector<uint8_t> photoBytes = Picture("photo.jpg"), alphaBytes = Picture("alpha.png");
  for (auto _ : State) {
    vyk::tests::TPDFTestDocument doc;
    std::unique_ptr<THtImage> photo(THtImagePDF::ClassInfo.CreateFromData(photoBytes));
    std::unique_ptr<THtImage> alpha(THtImagePDF::ClassInfo.CreateFromData(alphaBytes));
    for (THtImage* image : {photo.get(), alpha.get()}) {
      image->Width = 64;
      image->Height = 48;
    }
    doc.Fonts.FontFileSource = [](std::u16string_view, THtFontStyles Style) {
      return FontBytes(Style.Contains(hfsBold));
    };
    THtBrush band(0xFFE8EEF8);
    for (int p = 0; p < kPages; ++p) {
      THtPDFCanvas& c = doc.AddPage(kPageWidth, kPageHeight);
      c.FillRectangle(&band, 40, 30, kPageWidth - 80, 36);
      c.DrawImage(photo.get(), TRectF{kPhotoX, kPhotoY, kPhotoX + 64 * kPictureScale, kPhotoY + 48 * kPictureScale}, 1);
      c.DrawImage(alpha.get(), TRectF{kAlphaX, kAlphaY, kAlphaX + 64 * kPictureScale, kAlphaY + 48 * kPictureScale}, 1);
      for (const TLine& line : PageLines(p)) {
        THtTextStyle style;
        style.Color = line.Heading ? 0xFF203060 : 0xFF000000;
        const float size = line.Heading ? kHeadingSize : kTextSize;
        THtFont* font = doc.Fonts.GetFont(u"Arial", size, line.Heading ? THtFontStyles{hfsBold} : THtFontStyles{});
        c.DrawString(line.Text, TRectF{line.X, line.Top, kPageWidth - 48.0f, line.Top + size * 1.2f}, font, style, 1,
                     -1);
      }
      c.EndScene();
    }
    const std::vector<uint8_t> file = doc.Save();
    size = file.size();
    KeepFile("ours.pdf", file);
    benchmark::DoNotOptimize(file.data());
  }
  State.counters["bytes"] = static_cast<double>(size);
  State.counters["pages_per_second"] = benchmark::Counter(double(kPages), benchmark::Counter::kIsIterationInvariantRate);
}

// A picture decoded into a premultiplied image surface.
cairo_surface_t* ImageSurface(const std::vector<uint8_t>& Bytes) {
  std::unique_ptr<THtBitmapData> bitmap = DecodeBitmapData(Bytes);
  bitmap->Convertto32(nullptr);
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, bitmap->Width(), bitmap->Height());
  uint8_t* dest = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  for (int32_t y = 0; y < bitmap->Height(); ++y)
    for (int32_t x = 0; x < bitmap->Width(); ++x) {
      const uint32_t c = bitmap->GetPixel(x, y), a = c >> 24;
      *reinterpret_cast<uint32_t*>(dest + y * stride + 4 * x) =
          (a << 24) | ((((c >> 16) & 255) * a / 255) << 16) | ((((c >> 8) & 255) * a / 255) << 8) | ((c & 255) * a / 255);
    }
  cairo_surface_mark_dirty(s);
  return s;
}

cairo_status_t AppendBytes(void* Closure, const unsigned char* Data, unsigned int Length) {
  auto* out = static_cast<std::vector<uint8_t>*>(Closure);
  out->insert(out->end(), Data, Data + Length);
  return CAIRO_STATUS_SUCCESS;
}

void BM_CairoPDFSurface(benchmark::State& State) {
  bench::StartLibrary();
  FT_Library library;
  FT_Init_FreeType(&library);
  size_t size = 0;
  const std::vector<uint8_t> photoBytes = Picture("photo.jpg"), alphaBytes = Picture("alpha.png");
  for (auto _ : State) {
    std::vector<uint8_t> file;
    cairo_surface_t* photo = ImageSurface(photoBytes);
    // cairo embeds the JPEG bytes themselves when the surface carries them.
    auto* jpeg = new std::vector<uint8_t>(photoBytes);
    cairo_surface_set_mime_data(photo, CAIRO_MIME_TYPE_JPEG, jpeg->data(), jpeg->size(),
                                [](void* Data) { delete static_cast<std::vector<uint8_t>*>(Data); }, jpeg);
    cairo_surface_t* alpha = ImageSurface(alphaBytes);
    // The same shaping as ours: the font toolkit lays each line out.
    TOTFFont regular, bold;
    regular.LoadFromBytes(FontBytes(false));
    bold.LoadFromBytes(FontBytes(true));
    FT_Face regularFace, boldFace;
    FT_New_Memory_Face(library, FontBytes(false).data(), static_cast<FT_Long>(FontBytes(false).size()), 0,
                       &regularFace);
    FT_New_Memory_Face(library, FontBytes(true).data(), static_cast<FT_Long>(FontBytes(true).size()), 0, &boldFace);
    cairo_font_face_t* regularCairo = cairo_ft_font_face_create_for_ft_face(regularFace, 0);
    cairo_font_face_t* boldCairo = cairo_ft_font_face_create_for_ft_face(boldFace, 0);
    // Points: the pixels of our pages times 0.75.
    cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(AppendBytes, &file, kPageWidth * 0.75,
                                                                   kPageHeight * 0.75);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, 0.75, 0.75);
    std::vector<cairo_glyph_t> glyphs;
    for (int p = 0; p < kPages; ++p) {
      cairo_set_source_rgb(cr, 0xE8 / 255.0, 0xEE / 255.0, 0xF8 / 255.0);
      cairo_rectangle(cr, 40, 30, kPageWidth - 80, 36);
      cairo_fill(cr);
      for (auto [picture, x, y] : {std::tuple{photo, kPhotoX, kPhotoY}, std::tuple{alpha, kAlphaX, kAlphaY}}) {
        cairo_save(cr);
        cairo_translate(cr, x, y);
        cairo_scale(cr, kPictureScale, kPictureScale);
        cairo_set_source_surface(cr, picture, 0, 0);
        cairo_paint(cr);
        cairo_restore(cr);
      }
      for (const TLine& line : PageLines(p)) {
        TOTFFont& font = line.Heading ? bold : regular;
        const float size = line.Heading ? kHeadingSize : kTextSize;
        THtLayout layout;
        font.Layout(line.Text, size, layout);
        font.ApplyFeatures(layout);
        glyphs.clear();
        float pen = 0;
        const float baseline = line.Top + font.Ascent(size);
        for (const THtLayoutGlyph& g : layout.Glyphs) {
          glyphs.push_back({g.Glyph, line.X + pen + g.XOffset, baseline - g.YOffset});
          pen += g.Advance;
        }
        cairo_set_font_face(cr, line.Heading ? boldCairo : regularCairo);
        cairo_set_font_size(cr, size);
        if (line.Heading)
          cairo_set_source_rgb(cr, 0x20 / 255.0, 0x30 / 255.0, 0x60 / 255.0);
        else
          cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_show_glyphs(cr, glyphs.data(), static_cast<int>(glyphs.size()));
      }
      cairo_show_page(cr);
    }
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    cairo_surface_destroy(surface);
    cairo_surface_destroy(photo);
    cairo_surface_destroy(alpha);
    cairo_font_face_destroy(regularCairo);
    cairo_font_face_destroy(boldCairo);
    FT_Done_Face(regularFace);
    FT_Done_Face(boldFace);
    size = file.size();
    KeepFile("cairo.pdf", file);
    benchmark::DoNotOptimize(file.data());
  }
  FT_Done_FreeType(library);
  State.counters["bytes"] = static_cast<double>(size);
  State.counters["pages_per_second"] = benchmark::Counter(double(kPages), benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(BM_OurPDFCanvas)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CairoPDFSurface)->Unit(benchmark::kMillisecond);

}  // namespace
