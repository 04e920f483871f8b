// Whole PDF files written through the PDF canvas, checked with real tools: qpdf finds
// no damage, pdffonts lists every face embedded as a subset, pdftotext gives back the
// text of every script, pdfinfo the links, and pdftoppm renders each page to pixels
// that match, within a small tolerance, both the same page drawn straight with cairo
// (glyphs placed by the same layout, shapes and gradients by cairo's own primitives)
// and the same page drawn by the library's raster canvas.
#include <gtest/gtest.h>

#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/process/Process.h"
#include "tests/support/TestSupport.h"
#include "tests/vyk/htcanvasGDIP/GPSupport.h"
#include "tests/vyk/htpdf/PDFTestDocument.h"
#include "tests/vyk/htpdf/PDFTestFonts.h"
#include "tests/vyk/htpdf/PDFTestImageConverter.h"
#include "vyk/htcanvas/BitmapData.h"
#include "vyk/htcanvas/ImageDecoding.h"
#include "vyk/htpdf/PDFImage.h"
#include "vyk/htcanvas/Brush.h"
#include "vyk/htcanvas/Pen.h"
#include "vyk/htcanvas/TextRun.h"
#include "vyk/htcanvasGDIP/CanvasGP.h"
#include "vyk/htfonts/HtLayout.h"
#include "vyk/htfonts/OTFFont.h"

namespace vyk::tests {
namespace {

namespace fs = std::filesystem;
using ::tests::ReadFileText;
using ::tests::TempDir;
using ::tests::WriteFileText;

constexpr int kWidth = 400, kHeight = 300;
// A pixel differs when one of its channels is off by more than this from every pixel
// next to it in the other picture ...
constexpr int kChannelTolerance = 64;
// ... and a page matches while no more than this share of its pixels differ.
constexpr double kDifferingShare = 0.003;

#define REQUIRE_TOOL(name)                          \
  if (platform::process::FindProgram(name).empty()) \
  GTEST_SKIP() << name << " is not installed (scripts/setup.sh installs it)"

std::string Quoted(const fs::path& P) { return "'" + P.string() + "'"; }

// A command's standard output.
std::string RunTool(const std::string& Command) {
  return ::tests::CommandOutput(Command + " 2>&1");
}

// What one scene draws, in CSS pixels.
struct TOp {
  enum TKind { Fill, Stroke, Ellipse, Line, Linear, Radial, Text, Link, Picture, Clip, Unclip } Kind;
  TRectF R;
  uint32_t Color = 0xFF000000;
  float Width = 0;
  // Text: the family the collection pins, its file, the size and the text. Pictures:
  // the fixture's name in FontFile.
  const char16_t* Family = nullptr;
  const char* FontFile = nullptr;
  float Size = 0;
  const char16_t* Chars = nullptr;
  // Gradients: the stops.
  std::vector<float> Stops;
  std::vector<uint32_t> Colors;
};

struct TScene {
  const char* Name;
  std::vector<TOp> Ops;
  // The text pdftotext should give back, in order; empty entries are skipped.
  std::vector<const char16_t*> Texts;
  // The share of pixels that may differ from the raster canvas's drawing, which
  // shapes and places text itself.
  double RasterShare = kDifferingShare;
};

TOp Shape(TOp::TKind Kind, TRectF R, uint32_t Color, float Width = 0) {
  TOp op{Kind, R, Color, Width, nullptr, nullptr, 0, nullptr, {}, {}};
  return op;
}

TOp Text(const char16_t* Family, const char* File, float Size, TRectF R, uint32_t Color, const char16_t* Chars) {
  TOp op{TOp::Text, R, Color, 0, Family, File, Size, Chars, {}, {}};
  return op;
}

TOp Gradient(TOp::TKind Kind, TRectF R, std::vector<float> Stops, std::vector<uint32_t> Colors) {
  TOp op{Kind, R, 0, 0, nullptr, nullptr, 0, nullptr, std::move(Stops), std::move(Colors)};
  return op;
}

TOp Link(TRectF R, const char16_t* Href) {
  TOp op{TOp::Link, R, 0, 0, nullptr, nullptr, 0, Href, {}, {}};
  return op;
}

TOp Picture(const char* Name, TRectF R) {
  TOp op{TOp::Picture, R, 0, 0, nullptr, Name, 0, nullptr, {}, {}};
  return op;
}

const char16_t* const kCyrillic = u"\u041F\u0440\u0438\u0432\u0435\u0442, \u043C\u0438\u0440";
const char16_t* const kChinese = u"\u4E2D\u6587\u5B57\u4F53";
const char16_t* const kJapanese = u"\u65E5\u672C\u8A9E\u306E\u6587\u5B57";
const char16_t* const kArabic = u"\u0645\u064E\u0631\u062D\u0628\u0627";  // with a mark
// कि नमस्ते अर्थ क्षमा प्रकाश: a pre-base vowel sign, half forms, a reph, conjuncts.
const char16_t* const kDevanagari =
    u"\u0915\u093F \u0928\u092E\u0938\u094D\u0924\u0947 \u0905\u0930\u094D\u0925 "
    u"\u0915\u094D\u0937\u092E\u093E \u092A\u094D\u0930\u0915\u093E\u0936";
// The Allah ligature with its marks on their own components, and lam-alef.
const char16_t* const kAllah = u"\u0671\u0644\u0644\u064E\u0651\u0670\u0647\u0650 \u0644\u0627";
// Accents after their letters, which the face composes.
const char16_t* const kDecomposed = u"cafe\u0301 nai\u0308ve";

const TScene kScenes[] = {
    {"scripts",
     {Text(u"Arial", kLatinFont, 24, {10, 10, 390, 40}, 0xFF000000, u"Hello, PDF canvas!"),
      Text(u"Times New Roman", kSerifFont, 24, {10, 60, 390, 90}, 0xFF1F3F8F, kCyrillic),
      Text(u"Droid Sans Fallback", kCJKFont, 24, {10, 110, 390, 140}, 0xFF8F1F1F, kChinese),
      Text(u"DejaVu Sans", kDejaVuFont, 24, {10, 160, 390, 190}, 0xFF006000, kArabic),
      Text(u"Arial", kLatinFont, 30, {10, 210, 390, 240}, 0xFF000000, u"AVATAR Wo"),
      Text(u"Noto Sans CJK", kCJKCFFFont, 24, {10, 255, 390, 290}, 0xFF404040, kJapanese)},
     {u"Hello, PDF canvas!", kCyrillic, kChinese, kArabic, u"AVATAR Wo", kJapanese},
     // The raster canvas shapes with its own engine (the kerning of "AVATAR Wo" comes
     // out a little apart) and places the CFF face's baseline by its own metrics.
     0.008},
    // Text shaped beyond one glyph a character: drawn as cairo draws it, read back whole.
    {"shaped",
     {Text(u"Noto Sans Devanagari", kDevanagariFont, 24, {10, 10, 390, 50}, 0xFF000000, kDevanagari),
      Text(u"Noto Naskh Arabic", kNaskhFont, 28, {10, 70, 390, 120}, 0xFF000000, kAllah),
      Text(u"Times New Roman", kSerifFont, 24, {10, 140, 390, 170}, 0xFF000000, kDecomposed)},
     {kDevanagari, kAllah, u"caf\u00E9 na\u00EFve"}},
    {"shapes",
     {Shape(TOp::Fill, {20, 20, 140, 100}, 0xFFFF0000), Shape(TOp::Stroke, {160, 20, 300, 120}, 0xFF0000FF, 4),
      Shape(TOp::Ellipse, {40, 140, 200, 260}, 0xFF20A020), Shape(TOp::Line, {220, 150, 380, 280}, 0xFF000000, 3),
      Gradient(TOp::Linear, {220, 20, 380, 130}, {0, 0.5f, 1}, {0xFFFF0000, 0xFFFFFF00, 0xFF0000FF}),
      Gradient(TOp::Radial, {240, 160, 360, 280}, {0, 1}, {0xFFFFFFFF, 0xFF203080}),
      Link({20, 20, 140, 100}, u"https://example.org/shapes"), Link({160, 20, 300, 120}, u"javascript:alert(1)")},
     {}},
    // Pictures at their own size: a PNG with alpha over a stripe, a JPEG twice, a GIF;
    // and a clip rectangle cutting a disc and a picture.
    {"pictures",
     {Shape(TOp::Fill, {0, 40, 400, 60}, 0xFF000000), Picture("alpha.png", {20, 20, 84, 68}),
      Picture("photo.jpg", {120, 20, 184, 68}), Picture("photo.jpg", {220, 20, 284, 68}),
      Picture("logo.gif", {320, 20, 384, 68}), Shape(TOp::Clip, {40, 120, 200, 200}, 0),
      Shape(TOp::Ellipse, {20, 100, 220, 260}, 0xFF8020C0), Picture("photo.jpg", {150, 150, 214, 198}),
      Shape(TOp::Unclip, {}, 0), Text(u"Arial", kLatinFont, 20, {240, 200, 390, 230}, 0xFF000000, u"Pictures")},
     {u"Pictures"}},
};

void PrintTo(const TScene& S, std::ostream* Out) { *Out << S.Name; }

std::unique_ptr<THtBrush> GradientBrush(const TOp& Op, THtBrushClass Class = &THtBrush::ClassInfo) {
  const TRectF& r = Op.R;
  std::unique_ptr<THtBrush> b;
  if (Op.Kind == TOp::Linear) {
    // At 90 degrees the gradient runs from the left edge to the right.
    b.reset(Class->CreateGradient(r, 0, 0, 90, r));
  } else {
    const float cx = (r.Left + r.Right) / 2, cy = (r.Top + r.Bottom) / 2;
    b.reset(Class->CreateRadialGradient(0, 0, cx, cy, cx - 20, cy - 20, (r.Right - r.Left) / 2, HtIdentityMatrix()));
  }
  b->SetGradientColors(Op.Stops, Op.Colors);
  return b;
}

THtBytes Fixture(const char* Name) {
  const std::string s = ReadFileText(::tests::DataDir() / "pdfcanvas" / Name);
  return THtBytes(s.begin(), s.end());
}

using TPictures = std::vector<std::unique_ptr<THtImage>>;

// The scene on any canvas, with brushes, pens and pictures of the canvas's classes;
// the pictures live in Pictures until the caller is done with them.
void DrawScene(THtCanvas& C, THtFontCollection& Fonts, const TScene& S, TPictures& Pictures) {
  const THtCanvasClassInfo& cls = *C.ClassType();
  auto brush = [&](uint32_t Color) { return std::unique_ptr<THtBrush>(cls.BrushClass()->Create(Color)); };
  auto pen = [&](uint32_t Color, float Width) { return std::unique_ptr<THtPen>(cls.PenClass()->Create(Color, Width)); };
  for (const TOp& op : S.Ops) {
    const TRectF& r = op.R;
    const float w = r.Right - r.Left, h = r.Bottom - r.Top;
    switch (op.Kind) {
      case TOp::Fill:
        C.FillRectangle(brush(op.Color).get(), r.Left, r.Top, w, h);
        break;
      case TOp::Stroke:
        C.DrawRectangle(pen(op.Color, op.Width).get(), r.Left, r.Top, w, h);
        break;
      case TOp::Ellipse:
        C.FillEllipse(brush(op.Color).get(), r.Left, r.Top, w, h);
        break;
      case TOp::Line:
        C.DrawLine(pen(op.Color, op.Width).get(), r.Left, r.Top, r.Right, r.Bottom);
        break;
      case TOp::Linear:
      case TOp::Radial: {
        std::unique_ptr<THtBrush> b = GradientBrush(op, cls.BrushClass());
        if (op.Kind == TOp::Linear)
          C.FillRectangle(b.get(), r.Left, r.Top, w, h);
        else
          C.FillEllipse(b.get(), r.Left, r.Top, w, h);
        break;
      }
      case TOp::Text: {
        THtTextStyle style;
        style.Color = op.Color;
        C.DrawString(op.Chars, r, Fonts.GetFont(op.Family, op.Size, {}), style, 1, -1);
        break;
      }
      case TOp::Link:
        C.DrawLink(r, op.Chars, false);
        break;
      case TOp::Picture: {
        // A picture of the canvas's class, as a page would hand it over, with its size.
        Pictures.emplace_back(cls.ImageClass()->CreateFromData(Fixture(op.FontFile)));
        if (Pictures.back()->Width == 0) Pictures.back()->Width = static_cast<int32_t>(w);
        if (Pictures.back()->Height == 0) Pictures.back()->Height = static_cast<int32_t>(h);
        C.DrawImage(Pictures.back().get(), r, 1);
        break;
      }
      case TOp::Clip:
        C.SaveState();
        C.IntersectClip(r);
        break;
      case TOp::Unclip:
        C.RestoreState();
        break;
    }
  }
}

void SetColor(cairo_t* Cr, uint32_t C) {
  cairo_set_source_rgba(Cr, ((C >> 16) & 255) / 255.0, ((C >> 8) & 255) / 255.0, (C & 255) / 255.0,
                        (C >> 24) / 255.0);
}

void CairoEllipse(cairo_t* Cr, const TRectF& R) {
  cairo_save(Cr);
  cairo_translate(Cr, (R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2);
  cairo_scale(Cr, (R.Right - R.Left) / 2, (R.Bottom - R.Top) / 2);
  cairo_new_sub_path(Cr);
  cairo_arc(Cr, 0, 0, 1, 0, 2 * M_PI);
  cairo_restore(Cr);
}

// The glyphs of the text as the canvas lays them out, drawn by cairo from the same
// font file, the baseline the ascent below the box's top.
// FreeType faces go when cairo lets their font face go: cairo keeps font faces keyed
// by the FreeType face's address, which a face freed earlier could hand on.
void CairoText(cairo_t* Cr, const TOp& Op, THtFontPDF& Font) {
  static FT_Library library = [] {
    FT_Library l = nullptr;
    FT_Init_FreeType(&l);
    return l;
  }();
  static cairo_user_data_key_t faceKey;
  TOTFFont& file = *Font.FontData->OTFFont;
  THtLayout layout;
  file.Layout(Op.Chars, Op.Size, layout);
  file.ApplyFeatures(layout);
  FT_Face face;
  ASSERT_EQ(FT_New_Face(library, Op.FontFile, 0, &face), 0);
  cairo_font_face_t* cf = cairo_ft_font_face_create_for_ft_face(face, 0);
  cairo_font_face_set_user_data(cf, &faceKey, face, [](void* F) { FT_Done_Face(static_cast<FT_Face>(F)); });
  cairo_set_font_face(Cr, cf);
  cairo_set_font_size(Cr, Op.Size);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_set_font_options(Cr, options);
  cairo_font_options_destroy(options);
  std::vector<cairo_glyph_t> glyphs;
  float pen = 0;
  const size_t n = layout.Glyphs.size();
  for (size_t k = 0; k < n; ++k) {
    const THtLayoutGlyph& g = layout.Glyphs[layout.RightToLeft() ? n - 1 - k : k];
    glyphs.push_back({g.Glyph, Op.R.Left + pen + g.XOffset, Op.R.Top + Font.Ascent - g.YOffset});
    pen += g.Advance;
  }
  SetColor(Cr, Op.Color);
  cairo_show_glyphs(Cr, glyphs.data(), static_cast<int>(glyphs.size()));
  cairo_set_font_face(Cr, nullptr);
  cairo_font_face_destroy(cf);
}

// The scene drawn with cairo, as RGB bytes.
std::vector<uint8_t> CairoPixels(const TScene& S, THtPDFFontCollection& Fonts) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  for (const TOp& op : S.Ops) {
    const TRectF& r = op.R;
    switch (op.Kind) {
      case TOp::Fill:
        SetColor(cr, op.Color);
        cairo_rectangle(cr, r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
        cairo_fill(cr);
        break;
      case TOp::Stroke:
        SetColor(cr, op.Color);
        cairo_set_line_width(cr, op.Width);
        cairo_rectangle(cr, r.Left + op.Width / 2, r.Top + op.Width / 2, r.Right - r.Left - op.Width,
                        r.Bottom - r.Top - op.Width);
        cairo_stroke(cr);
        break;
      case TOp::Ellipse:
        SetColor(cr, op.Color);
        CairoEllipse(cr, r);
        cairo_fill(cr);
        break;
      case TOp::Line:
        SetColor(cr, op.Color);
        cairo_set_line_width(cr, op.Width);
        cairo_move_to(cr, r.Left, r.Top);
        cairo_line_to(cr, r.Right, r.Bottom);
        cairo_stroke(cr);
        break;
      case TOp::Linear:
      case TOp::Radial: {
        std::unique_ptr<THtBrush> b = GradientBrush(op);
        cairo_pattern_t* p =
            op.Kind == TOp::Linear
                ? cairo_pattern_create_linear(b->CalcGradientRect().Left, b->CalcGradientRect().Top,
                                              b->CalcGradientRect().Right, b->CalcGradientRect().Bottom)
                : cairo_pattern_create_radial(b->FX, b->FY, 0, b->CX, b->CY, b->Radius);
        for (size_t i = 0; i < op.Stops.size(); ++i) {
          const uint32_t c = op.Colors[i];
          cairo_pattern_add_color_stop_rgb(p, op.Stops[i], ((c >> 16) & 255) / 255.0, ((c >> 8) & 255) / 255.0,
                                           (c & 255) / 255.0);
        }
        cairo_pattern_set_extend(p, CAIRO_EXTEND_PAD);
        cairo_set_source(cr, p);
        if (op.Kind == TOp::Linear)
          cairo_rectangle(cr, r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
        else
          CairoEllipse(cr, r);
        cairo_fill(cr);
        cairo_pattern_destroy(p);
        break;
      }
      case TOp::Text:
        CairoText(cr, op, *static_cast<THtFontPDF*>(Fonts.GetFont(op.Family, op.Size, {})));
        break;
      case TOp::Link:
        break;
      case TOp::Picture: {
        std::unique_ptr<THtBitmapData> bitmap = DecodeBitmapData(Fixture(op.FontFile));
        if (!bitmap) break;
        bitmap->Convertto32(nullptr);
        cairo_surface_t* picture = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, bitmap->Width(), bitmap->Height());
        uint8_t* dest = cairo_image_surface_get_data(picture);
        const int stride = cairo_image_surface_get_stride(picture);
        for (int32_t y = 0; y < bitmap->Height(); ++y)
          for (int32_t x = 0; x < bitmap->Width(); ++x) {
            const uint32_t c = bitmap->GetPixel(x, y), a = c >> 24;
            const uint32_t premultiplied = (a << 24) | ((((c >> 16) & 255) * a / 255) << 16) |
                                           ((((c >> 8) & 255) * a / 255) << 8) | ((c & 255) * a / 255);
            *reinterpret_cast<uint32_t*>(dest + y * stride + 4 * x) = premultiplied;
          }
        cairo_surface_mark_dirty(picture);
        cairo_save(cr);
        cairo_translate(cr, r.Left, r.Top);
        cairo_scale(cr, (r.Right - r.Left) / bitmap->Width(), (r.Bottom - r.Top) / bitmap->Height());
        cairo_set_source_surface(cr, picture, 0, 0);
        cairo_paint(cr);
        cairo_restore(cr);
        cairo_surface_destroy(picture);
        break;
      }
      case TOp::Clip:
        cairo_save(cr);
        cairo_rectangle(cr, r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
        cairo_clip(cr);
        break;
      case TOp::Unclip:
        cairo_restore(cr);
        break;
    }
  }
  cairo_surface_flush(surface);
  std::vector<uint8_t> rgb;
  const uint8_t* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const uint32_t px = *reinterpret_cast<const uint32_t*>(data + y * stride + 4 * x);
      rgb.push_back(static_cast<uint8_t>(px >> 16));
      rgb.push_back(static_cast<uint8_t>(px >> 8));
      rgb.push_back(static_cast<uint8_t>(px));
    }
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  return rgb;
}

// The scene drawn by the library's raster canvas on white, with the canvas's own fonts
// (the installed families that stand for the names), as RGB bytes.
std::vector<uint8_t> RasterPixels(const TScene& S) {
  std::unique_ptr<THtFontCollection> fonts(THtCanvasGP::ClassInfo.CreateFontCollection());
  TPictures pictures;
  ::tests::TGPScene g(kWidth, kHeight);
  g.Canvas.Clear(0xFFFFFFFF);
  DrawScene(g.Canvas, *fonts, S, pictures);
  g.End();
  std::vector<uint8_t> rgb;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const uint32_t px = g.Surface.Pixel(x, y);
      rgb.push_back(static_cast<uint8_t>(px >> 16));
      rgb.push_back(static_cast<uint8_t>(px >> 8));
      rgb.push_back(static_cast<uint8_t>(px));
    }
  return rgb;
}

std::string Utf8(std::u16string_view S) { return platform::StringToUtf8(S); }

// The scene on a page of a new document, saved as Pdf; Before sees the document's fonts
// while they still hold their programs (saving prunes them).
void SaveScene(const TScene& S, const fs::path& Pdf, const std::function<void(THtPDFFontCollection&)>& Before = {}) {
  TPDFTestImageConverter::TScope converter;
  TPDFTestDocument doc;
  doc.Fonts.FontFileSource = PinnedFontFile;
  TPictures pictures;
  THtPDFCanvas& page = doc.AddPage(kWidth, kHeight);
  DrawScene(page, doc.Fonts, S, pictures);
  page.EndScene();
  if (Before) Before(doc.Fonts);
  const std::vector<uint8_t> bytes = doc.Save();
  pictures.clear();
  WriteFileText(Pdf, PdfText(bytes));
}

class PDFCanvasFile : public ::testing::TestWithParam<TScene> {};

TEST_P(PDFCanvasFile, ChecksRendersAndGivesBackItsText) {
  REQUIRE_TOOL("qpdf");
  REQUIRE_TOOL("pdftoppm");
  REQUIRE_TOOL("pdftotext");
  REQUIRE_TOOL("pdffonts");
  const TScene& scene = GetParam();
  TempDir temp;
  const fs::path pdf = temp / "page.pdf";
  std::vector<uint8_t> expected;
  // The reference lays text out before saving prunes the font programs.
  SaveScene(scene, pdf, [&](THtPDFFontCollection& Fonts) { expected = CairoPixels(scene, Fonts); });

  const std::string check = RunTool("qpdf --check " + Quoted(pdf));
  EXPECT_NE(check.find("No syntax or stream encoding errors found"), std::string::npos) << check;

  // Every face drawn is embedded as a subset.
  const std::string fonts = RunTool("pdffonts " + Quoted(pdf));
  size_t faces = 0;
  for (size_t at = fonts.find("CID TrueType"); at != std::string::npos; at = fonts.find("CID TrueType", at + 1)) {
    ++faces;
    const std::string line = fonts.substr(at, fonts.find('\n', at) - at);
    EXPECT_NE(line.find("Identity-H") , std::string::npos) << line;
    EXPECT_NE(line.find("yes yes yes"), std::string::npos) << line;  // embedded, subset, ToUnicode
  }
  size_t textFaces = 0;
  std::vector<std::u16string> families;
  for (const TOp& op : scene.Ops)
    if (op.Kind == TOp::Text && std::find(families.begin(), families.end(), op.Family) == families.end()) {
      families.push_back(op.Family);
      ++textFaces;
    }
  EXPECT_EQ(faces, textFaces) << fonts;

  const std::string text = ::tests::FoldedText(RunTool("pdftotext -layout " + Quoted(pdf) + " -"));
  for (const char16_t* t : scene.Texts) EXPECT_NE(text.find(::tests::FoldedText(Utf8(t))), std::string::npos) << Utf8(t) << "\n" << text;

  // Only the allowed link becomes an annotation with an action.
  const std::string urls = RunTool("pdfinfo -url " + Quoted(pdf));
  for (const TOp& op : scene.Ops)
    if (op.Kind == TOp::Link) {
      const bool allowed = std::u16string_view(op.Chars).starts_with(u"https:");
      EXPECT_EQ(urls.find(Utf8(op.Chars)) != std::string::npos, allowed) << urls;
    }

  RunTool("pdftoppm -r 96 -aa yes -aaVector yes " + Quoted(pdf) + " " + Quoted(temp / "page"));
  std::vector<uint8_t> actual;
  for (const auto& entry : fs::directory_iterator(temp.Path()))
    if (entry.path().extension() == ".ppm") actual = ::tests::PpmPixels(entry.path(), kWidth, kHeight);
  ASSERT_EQ(actual.size(), expected.size()) << "pdftoppm gave no page of " << kWidth << " x " << kHeight;
  const size_t differing = ::tests::DifferingPixels(actual, expected, kWidth, kHeight, kChannelTolerance);
  const double share = double(differing) / (kWidth * kHeight);
  const std::vector<uint8_t> raster = RasterPixels(scene);
  const size_t rasterDiffering = ::tests::DifferingPixels(actual, raster, kWidth, kHeight, kChannelTolerance);
  if (const char* keep = std::getenv("PDF_CANVAS_TEST_KEEP")) {
    // Both pictures for a look when a page does not match.
    const std::string head = "P6\n" + std::to_string(kWidth) + " " + std::to_string(kHeight) + "\n255\n";
    WriteFileText(fs::path(keep) / (std::string(scene.Name) + "-pdf.ppm"), head + std::string(actual.begin(), actual.end()));
    WriteFileText(fs::path(keep) / (std::string(scene.Name) + "-cairo.ppm"), head + std::string(expected.begin(), expected.end()));
    WriteFileText(fs::path(keep) / (std::string(scene.Name) + "-raster.ppm"), head + std::string(raster.begin(), raster.end()));
    fs::copy_file(pdf, fs::path(keep) / (std::string(scene.Name) + ".pdf"), fs::copy_options::overwrite_existing);
  }
  EXPECT_LE(share, kDifferingShare) << differing << " pixels differ from cairo's";
  EXPECT_LE(double(rasterDiffering) / (kWidth * kHeight), scene.RasterShare)
      << rasterDiffering << " pixels differ from the raster canvas's";
}

INSTANTIATE_TEST_SUITE_P(Scenes, PDFCanvasFile, ::testing::ValuesIn(kScenes),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// The shaped scene read back letter for letter, in logical order: reordered Indic
// syllables and the marks of an Arabic ligature through their ActualText spans, the
// accents as the text wrote them.
TEST(PDFCanvasFileText, ShapedTextReadsBackAsWritten) {
  REQUIRE_TOOL("pdftotext");
  const TScene* scene = nullptr;
  for (const TScene& s : kScenes)
    if (std::string_view(s.Name) == "shaped") scene = &s;
  ASSERT_NE(scene, nullptr);
  TempDir temp;
  const fs::path pdf = temp / "shaped.pdf";
  SaveScene(*scene, pdf);
  std::string text = RunTool("pdftotext " + Quoted(pdf) + " -");
  // The embedding marks pdftotext puts round right-to-left lines.
  for (const char* mark : {"\xE2\x80\xAB", "\xE2\x80\xAC", "\xE2\x80\xAA"})
    for (size_t at; (at = text.find(mark)) != std::string::npos;) text.erase(at, 3);
  for (const char16_t* line : {kDevanagari, kAllah, kDecomposed})
    EXPECT_NE(text.find(Utf8(line) + "\n"), std::string::npos) << Utf8(line) << "\n" << text;
}

}  // namespace
}  // namespace vyk::tests
