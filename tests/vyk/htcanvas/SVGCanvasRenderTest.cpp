// The SVG canvas's documents, checked with real tools: every document is well-formed
// XML (xmllint), and scenes drawn through the canvas and rendered by rsvg-convert
// match the same scenes drawn straight with cairo (tests/data/svgcanvas, made by
// scripts/generate/svg_canvas_references.py) within a small pixel tolerance. Text is
// drawn in fonts of pinned files, which are also the only fonts rsvg-convert sees.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Surface.h"
#include "platform/process/Process.h"
#include "tests/support/TestSupport.h"
#include "tests/vyk/htcanvas/SVGCanvasFonts.h"
#include "tests/vyk/htcanvas/TestCanvas.h"
#include "vyk/htcanvas/Brush.h"
#include "vyk/htcanvas/CustomPath.h"
#include "vyk/htcanvas/Font.h"
#include "vyk/htcanvas/FontCollection.h"
#include "vyk/htcanvas/Image.h"
#include "vyk/htcanvas/Pen.h"
#include "vyk/htcanvas/SVGCanvas.h"
#include "vyk/htcanvas/SVGWriter.h"
#include "vyk/htcanvas/TextRun.h"
#include "vyk/htcanvasGDIP/CanvasGP.h"
#include "vyk/htutils/FastStringList.h"

namespace tests {
namespace {

using namespace vyk;
namespace fs = std::filesystem;

constexpr int kWidth = 120, kHeight = 80;
// A pixel differs when one of its channels is off by more than this ...
constexpr int kChannelTolerance = 48;
// ... and a scene matches while no more than this share of its pixels differ (edges
// antialiased a little differently).
constexpr double kDifferingShare = 0.004;
// Against the raster canvas both pictures are first averaged over 3 x 3 pixels: the
// raster canvas puts glyphs on whole pixels and hints them, the SVG renderer places
// them where they fall, so text edges move by up to half a pixel.
constexpr int kRasterBlurRadius = 1;

#define REQUIRE_TOOL(name)                                  \
  if (platform::process::FindProgram(name).empty())         \
  GTEST_SKIP() << name << " is not installed (scripts/setup.sh installs it)"

// 8-bit RGBA rows averaged over the square of Radius pixels round each pixel.
std::vector<uint8_t> Averaged(const std::vector<uint8_t>& Rgba, int Radius) {
  std::vector<uint8_t> out(Rgba.size());
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      for (int k = 0; k < 4; ++k) {
        int sum = 0, n = 0;
        for (int dy = -Radius; dy <= Radius; ++dy)
          for (int dx = -Radius; dx <= Radius; ++dx) {
            const int u = x + dx, v = y + dy;
            if (u < 0 || v < 0 || u >= kWidth || v >= kHeight) continue;
            sum += Rgba[static_cast<size_t>((v * kWidth + u) * 4 + k)];
            ++n;
          }
        out[static_cast<size_t>((y * kWidth + x) * 4 + k)] = static_cast<uint8_t>((sum + n / 2) / n);
      }
  return out;
}

// Runs a command; its exit status.
int RunTool(const std::string& Command) { return std::system((Command + " >/dev/null 2>&1").c_str()); }

std::string Quoted(const fs::path& P) { return "'" + P.string() + "'"; }

// The picture as 8-bit RGBA rows, through ImageMagick.
std::vector<uint8_t> Pixels(const fs::path& Png) {
  std::vector<uint8_t> out;
  const std::string command = "convert " + Quoted(Png) + " -depth 8 rgba:- 2>/dev/null";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) return out;
  uint8_t buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0) out.insert(out.end(), buffer, buffer + n);
  return out;
}

std::unique_ptr<THtCustomPath> PathOf(const char16_t* Data) {
  auto path = std::make_unique<THtCustomPath>(false);
  path->Parse(Data);
  return path;
}

// A picture of the canvas class's image class, from a file of the generator's.
std::unique_ptr<THtImage> SourcePicture(const char* Name) {
  std::ifstream in(DataDir() / "svgcanvas" / "sources" / Name, std::ios::binary);
  const THtBytes bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  return std::unique_ptr<THtImage>(THtSVGCanvas::ClassInfo.ImageClass()->CreateFromData(bytes));
}

THtTextStyle TextColor(uint32_t Color) {
  THtTextStyle style;
  style.Color = Color;
  return style;
}

THtCanvasScene Scene(float Scale = 1, int32_t Left = 0, int32_t Top = 0) {
  THtCanvasScene scene;
  scene.Init(TRect{Left, Top, Left + kWidth, Top + kHeight}, nullptr);
  scene.Scale = Scale;
  return scene;
}

std::unique_ptr<THtBrush> BrushOf(THtCanvas& C, uint32_t Color) {
  return std::unique_ptr<THtBrush>(C.ClassType()->BrushClass()->Create(Color));
}

std::unique_ptr<THtPen> PenOf(THtCanvas& C, uint32_t Color, float Width, THtPenStyle Style = hpsSolid) {
  std::unique_ptr<THtPen> pen(C.ClassType()->PenClass()->Create(Color, Width));
  pen->SetStyle(Style);
  return pen;
}

// Where a scene's expected picture comes from.
enum class TReference : uint8_t {
  // Drawn straight with cairo by the reference script (tests/data/svgcanvas).
  Cairo,
  // The raster canvas drawing the same scene: what the SVG stands for.
  RasterCanvas,
};

// The scenes, drawn through the SVG canvas and compared with their reference.
struct TRenderScene {
  const char* Name;
  THtCanvasScene (*MakeScene)();
  void (*Draw)(THtCanvas&);
  TReference Reference = TReference::Cairo;
};

const TRenderScene kScenes[] = {
    {"shapes", [] { return Scene(); },
     [](THtCanvas& c) {
       c.FillRectangle(BrushOf(c, 0xFFFF0000).get(), 10, 10, 40, 30);
       c.FillEllipse(BrushOf(c, 0x800000FF).get(), 40, 20, 50, 40);
       c.DrawRectangle(PenOf(c, 0xFF008000, 2).get(), 60, 5, 50, 20);
       c.DrawLine(PenOf(c, 0xFF000000, 3).get(), 5, 70, 115, 60);
       c.DrawEllipse(PenOf(c, 0xFF800080, 1.5f).get(), 5, 45, 30, 25);
     }},
    {"roundrects", [] { return Scene(); },
     [](THtCanvas& c) {
       c.FillRoundRect(BrushOf(c, 0xFFFFA500).get(), TRectF{10, 10, 80, 60}, 12, 8);
       c.RoundRect(PenOf(c, 0xFF333333, 2).get(), TRectF{10, 10, 80, 60}, 12, 8);
       THtCustomPath path(false);
       path.AddRoundRect(85, 10, 30, 60, 20, 40);
       c.FillPath(BrushOf(c, 0xFF2E8B57).get(), &path);
     }},
    {"paths", [] { return Scene(); },
     [](THtCanvas& c) {
       const struct {
         const char16_t* Data;
         uint32_t Color;
       } stroked[] = {{u"M10 40 C10 10 50 10 50 40 S90 70 90 40", 0xFF000080},
                      {u"M10 70 Q30 55 50 70 T90 70", 0xFFB22222},
                      {u"M70 15 A25 10 30 0 1 112 35", 0xFF006400},
                      {u"M58 75 A22 11 0 0 0 100 66", 0xFF8B4513}};
       for (const auto& s : stroked) c.DrawPath(PenOf(c, s.Color, 2).get(), PathOf(s.Data).get());
       c.FillPath(BrushOf(c, 0x80FF8C00).get(), PathOf(u"M20 20 a12 12 0 1 0 24 0 Z").get());
       c.FillPath(BrushOf(c, 0xFF4682B4).get(), PathOf(u"M95 50 h15 v20 h-15 z").get());
     }},
    {"gradients", [] { return Scene(); },
     [](THtCanvas& c) {
       THtBrushClass brushes = c.ClassType()->BrushClass();
       // Upwards, and across a box that is not square.
       std::unique_ptr<THtBrush> up(brushes->CreateGradient(TRectF{10, 10, 60, 70}, 0, 0, 0, TRectF{10, 10, 60, 70}));
       up->SetGradientColors({0, 0.5f, 1}, {0xFFFF0000, 0xFF00FF00, 0x800000FF});
       c.FillRectangle(up.get(), 10, 10, 50, 60);
       std::unique_ptr<THtBrush> across(brushes->CreateGradient(TRectF{5, 72, 115, 78}, 0, 0, 90, TRectF{5, 72, 115, 78}));
       across->SetGradientColors({0, 1}, {0xFF2980B9, 0xFFE74C3C});
       c.FillRectangle(across.get(), 5, 72, 110, 6);
       std::unique_ptr<THtBrush> radial(brushes->CreateRadialGradient(0, 0, 90, 40, 85, 35, 25, HtIdentityMatrix()));
       radial->SetGradientColors({0, 1}, {0xFFFFFFFF, 0xFF000000});
       c.FillEllipse(radial.get(), 65, 15, 50, 50);
     },
     TReference::RasterCanvas},
    {"transforms", [] { return Scene(); },
     [](THtCanvas& c) {
       c.SaveState();
       c.TranslateTransform(30, 10);
       c.RotateTransform(30);
       c.FillRectangle(BrushOf(c, 0xFFFF0000).get(), 0, 0, 40, 20);
       c.RestoreState();
       c.SaveState();
       c.IntersectClip(TRectF{60, 10, 115, 50});
       c.FillEllipse(BrushOf(c, 0xFF0000FF).get(), 50, 0, 60, 60);
       c.RestoreState();
       c.SaveState();
       std::unique_ptr<THtCustomPath> triangle = PathOf(u"M10 75 L50 45 L60 75 Z");
       c.IntersectClip(triangle.get());
       c.FillRectangle(BrushOf(c, 0xFF008000).get(), 0, 40, 120, 40);
       c.RestoreState();
       c.SaveState();
       c.ScaleTransform(2, 0.5f);
       c.FillRectangle(BrushOf(c, 0xFFFFA500).get(), 55, 120, 5, 30);
       c.RestoreState();
     }},
    {"scaled", [] { return Scene(2, 5, 5); },
     [](THtCanvas& c) {
       c.FillRectangle(BrushOf(c, 0xFF1E90FF).get(), 5, 5, 20, 10);
       c.DrawPath(PenOf(c, 0xFFDC143C, 1).get(), PathOf(u"M30 5 l15 10 -15 10 z").get());
     }},
    {"dashes", [] { return Scene(); },
     [](THtCanvas& c) {
       const struct {
         float Y;
         THtPenStyle Style;
       } lines[] = {{10, hpsDash}, {22, hpsDot}, {34, hpsDashDot}, {46, hpsDashDotDot}};
       for (const auto& l : lines) c.DrawLine(PenOf(c, 0xFF000000, 2, l.Style).get(), 10, l.Y, 110, l.Y);
       THtCustomPath rect(false);
       rect.AddRectangle(10, 56, 100, 18);
       c.DrawPath(PenOf(c, 0xFF0000CD, 2, hpsDash).get(), &rect);
       c.DrawEllipse(PenOf(c, 0xFF006400, 1, hpsDot).get(), 40, 60, 40, 10);
     },
     TReference::RasterCanvas},
    {"text", [] { return Scene(); },
     [](THtCanvas& c) {
       std::unique_ptr<THtFontCollection> fonts = PinnedFontCollection();
       c.DrawString(u"Wave office", TRectF{5, 4, 115, 30}, fonts->GetFont(u"Liberation Sans", 20, {}),
                    TextColor(0xFF000080), 1, -1);
       c.DrawString(u"Bold 42", TRectF{8, 30, 60, 50}, fonts->GetFont(u"Liberation Sans", 14, {hfsBold}),
                    TextColor(0xFFB22222), 1, -1);
       c.DrawStringEx(u"(italic)", TRectF{62, 28, 115, 50}, fonts->GetFont(u"Liberation Serif", 16, {hfsItalic}),
                      TextColor(0xFF006400), {}, nullptr, nullptr, 2, 6);
       THtTextStyle spaced = TextColor(0xFF000000);
       spaced.LetterSpacing = 2;
       spaced.Opacity = 0.6f;
       c.DrawString(u"DejaVu 11px", TRectF{5, 56, 115, 75}, fonts->GetFont(u"DejaVu Sans", 11, {}), spaced, 1, -1);
     },
     TReference::RasterCanvas},
    {"pictures", [] { return Scene(); },
     [](THtCanvas& c) {
       std::unique_ptr<THtImage> png = SourcePicture("picture.png"), bmp = SourcePicture("picture.bmp");
       c.DrawImage(png.get(), TRectF{10, 10, 34, 26}, 1);
       c.FillImage(TRectF{40, 8, 88, 40}, png.get(), 0, 0, nullptr, 1, 0);
       c.DrawImage(bmp.get(), TRectF{10, 50, 26, 62}, 1);
       c.DrawImage(bmp.get(), TRectF{60, 46, 92, 70}, 1);
     }},
};

void PrintTo(const TRenderScene& S, std::ostream* Out) { *Out << S.Name; }

// The document of one page of the scene, with the canvas's class sheet as its first
// element, as the documents made for callers carry it.
std::string Document(const TRenderScene& S) {
  THtSVGCanvas canvas;
  // 120 x 80 pixels at 96 dots an inch.
  canvas.BeginPaging(kWidth * 25.4f / 96, kHeight * 25.4f / 96, 96, coDefault);
  canvas.BeginScene(S.MakeScene());
  S.Draw(canvas);
  canvas.EndScene();
  canvas.EndPaging();
  std::string svg = platform::StringToUtf8(static_cast<THtPageSVG*>(canvas.GetPage(0))->SVG);
  const std::string sheet = platform::StringToUtf8(canvas.Style());
  if (!sheet.empty()) svg.insert(svg.find('>') + 1, "<style>" + sheet + "</style>");
  return svg;
}

// A fontconfig set-up in Dir that knows the pinned font files only, unhinted as the
// reference pictures are drawn; its path.
fs::path PinnedFontConfig(const TempDir& Dir) {
  const fs::path fonts = Dir / "fonts";
  fs::create_directories(fonts);
  for (const TPinnedFont& f : kPinnedFonts) fs::create_symlink(f.File, fonts / fs::path(f.File).filename());
  const fs::path config = Dir / "fonts.conf";
  WriteFileText(config, "<?xml version=\"1.0\"?>\n<fontconfig>\n  <dir>" + fonts.string() + "</dir>\n  <cachedir>" +
                            (Dir / "fontcache").string() +
                            "</cachedir>\n"
                            "  <match target=\"font\">\n"
                            "    <edit name=\"hinting\" mode=\"assign\"><bool>false</bool></edit>\n"
                            "    <edit name=\"antialias\" mode=\"assign\"><bool>true</bool></edit>\n"
                            "  </match>\n</fontconfig>\n");
  return config;
}

class SVGCanvasRender : public ::testing::TestWithParam<TRenderScene> {};

// The scene drawn by the raster canvas on white, written as a PNG file.
void DrawOnTheRasterCanvas(const TRenderScene& S, const fs::path& Png) {
  platform::graphics::TSurface pixels(kWidth, kHeight);
  {
    THtCanvasGP canvas;
    THtCanvasScene scene = S.MakeScene();
    scene.Canvas = static_cast<platform::graphics::TPaintTarget*>(&pixels);
    canvas.BeginScene(scene);
    canvas.Clear(0xFFFFFFFF);
    S.Draw(canvas);
    canvas.EndScene();
  }
  ASSERT_TRUE(pixels.WritePng(Png.string()));
}

TEST_P(SVGCanvasRender, MatchesItsReference) {
  REQUIRE_TOOL("rsvg-convert");
  REQUIRE_TOOL("xmllint");
  REQUIRE_TOOL("convert");
  const TRenderScene& scene = GetParam();
  TempDir temp;
  const fs::path svg = temp / (std::string(scene.Name) + ".svg");
  const fs::path png = temp / (std::string(scene.Name) + ".png");
  WriteFileText(svg, Document(scene));
  ASSERT_EQ(RunTool("xmllint --noout --nonet " + Quoted(svg)), 0) << ReadFileText(svg);
  const fs::path config = PinnedFontConfig(temp);
  ASSERT_EQ(RunTool("FONTCONFIG_FILE=" + Quoted(config) + " rsvg-convert --background-color=white -o " +
                    Quoted(png) + " " + Quoted(svg)),
            0);

  fs::path reference = DataDir() / "svgcanvas" / (std::string(scene.Name) + ".png");
  if (scene.Reference == TReference::RasterCanvas) {
    reference = temp / (std::string(scene.Name) + "-raster.png");
    DrawOnTheRasterCanvas(scene, reference);
  }
  if (std::getenv("TESSIVO_KEEP_SVG_RENDERS")) {
    const fs::path keep = std::getenv("TESSIVO_KEEP_SVG_RENDERS");
    fs::copy_file(png, keep / png.filename(), fs::copy_options::overwrite_existing);
    fs::copy_file(reference, keep / (std::string(scene.Name) + "-reference.png"), fs::copy_options::overwrite_existing);
  }
  std::vector<uint8_t> got = Pixels(png);
  std::vector<uint8_t> want = Pixels(reference);
  ASSERT_EQ(got.size(), static_cast<size_t>(kWidth * kHeight * 4));
  ASSERT_EQ(want.size(), got.size());
  if (scene.Reference == TReference::RasterCanvas) {
    got = Averaged(got, kRasterBlurRadius);
    want = Averaged(want, kRasterBlurRadius);
  }
  int differing = 0;
  for (size_t i = 0; i < got.size(); i += 4) {
    bool differs = false;
    for (size_t k = 0; k < 4; ++k) differs = differs || std::abs(got[i + k] - want[i + k]) > kChannelTolerance;
    differing += differs;
  }
  EXPECT_LE(differing, static_cast<int>(kDifferingShare * kWidth * kHeight))
      << differing << " pixels differ; the document:\n"
      << ReadFileText(svg);
}

INSTANTIATE_TEST_SUITE_P(Scenes, SVGCanvasRender, ::testing::ValuesIn(kScenes),
                         [](const ::testing::TestParamInfo<TRenderScene>& info) { return info.param.Name; });

// An SVG canvas whose fonts and images answer with fixed facts, so that text and
// images reach the document.
class TTextSVGCanvas : public THtSVGCanvas {
 protected:
  bool GetTextFacts(THtFont*, const THtTextStyle&, THtSVGTextFacts& Facts) override {
    Facts.FontName = FontName;
    Facts.FontHeight = 12;
    Facts.Ascent = 10;
    Facts.TextColor = 0xFF000000;
    Facts.FontStyle = {hfsBold, hfsUnderline};
    return true;
  }
  bool GetImageFacts(THtImage*, THtSVGImageFacts& Facts) override {
    Facts.Ref = ImageRef;
    return true;
  }

 public:
  String FontName;
  String ImageRef;
};

TEST(SVGCanvasDocuments, StayWellFormedWhateverTheDocumentText) {
  REQUIRE_TOOL("xmllint");
  const String hostile = u"\"'<>&\x01\t\r\n\u00A0\uFFFE\xD800 ]]> <!-- --> &amp; \U0001F600 \u00E9";
  TTextSVGCanvas canvas;
  canvas.FontName = hostile;
  canvas.ImageRef = hostile;
  canvas.BeginPaging(20, 20, 96, coDefault);
  canvas.BeginScene(Scene());
  canvas.DrawLink(TRectF{}, hostile, true);
  canvas.DrawLink(TRectF{}, hostile, true);
  canvas.CustomAttributes().Add(u"data-x=" + hostile);
  canvas.CustomAttributes().Add(hostile + u"=1");
  canvas.BeginLink(hostile, hostile);
  canvas.DrawString(hostile, TRectF{0, 0, 10, 10}, nullptr, UnreadTextStyle(), 1, -1);
  canvas.EndLink();
  THtImage picture;
  THtImage* image = &picture;
  canvas.DrawImage(image, TRectF{0, 0, 5, 5}, 1);
  THtBrush brush(0xFF000000);
  brush.Kind = hbImage;
  brush.Image = image;
  canvas.FillRectangle(&brush, 0, 0, 5, 5);
  std::unique_ptr<THtCustomPath> path = PathOf(u"M0 0 C1 2 3 4 5 6 A3 4 10 1 1 9 9 Q1 1 2 2 Z");
  THtPen pen(0x80FF0000, 1.5f);
  pen.SetStyle(hpsDashDotDot);
  canvas.IntersectClip(path.get());
  canvas.DrawPath(&pen, path.get());
  canvas.EndScene();
  canvas.EndPaging();

  TempDir temp;
  const fs::path svg = temp / "hostile.svg";
  const std::string document = platform::StringToUtf8(static_cast<THtPageSVG*>(canvas.GetPage(0))->SVG);
  WriteFileText(svg, document);
  EXPECT_EQ(RunTool("xmllint --noout --nonet " + Quoted(svg)), 0) << document;
  // The class sheet goes into a style element of its own: framed as CSS it is
  // well-formed too and cannot close that element.
  const fs::path sheet = temp / "sheet.svg";
  WriteFileText(sheet, "<svg xmlns=\"http://www.w3.org/2000/svg\"><style>" + platform::StringToUtf8(canvas.Style()) +
                           "</style></svg>");
  EXPECT_EQ(RunTool("xmllint --noout --nonet " + Quoted(sheet)), 0) << ReadFileText(sheet);
}

}  // namespace
}  // namespace tests
