// A document of several pages drawn through the PDF canvas (paths, curves, rectangles,
// ellipses, RGB and CMYK colours, line styles, transforms, clipping, bitmaps of each
// kind and JPEG pictures) passes qpdf's check, and pdftoppm renders each page to pixels
// that match the same drawing on the library's raster canvas within a tolerance.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Surface.h"
#include "platform/imaging/PixelDecoding.h"
#include "platform/process/Process.h"
#include "tarnel/PdfCanvas.h"
#include "tarnel/PdfDocument.h"
#include "tarnel/PdfImage.h"
#include "tarnel/PdfPage.h"
#include "tarnel/PdfPictures.h"
#include "tests/support/TestSupport.h"
#include "tests/tarnel/PdfTestSupport.h"
#include "tests/vyk/htcanvasGDIP/GPSupport.h"
#include "vyk/htcanvas/Brush.h"
#include "vyk/htcanvas/MatrixData.h"
#include "vyk/htcanvas/Path.h"
#include "vyk/htcanvas/Pen.h"
#include "vyk/htcanvasGDIP/BitmapGP.h"
#include "vyk/htcanvasGDIP/CanvasGP.h"

namespace tarnel::tests {
namespace {

namespace fs = std::filesystem;

// Pages of 400 x 300 CSS pixels: 300 x 225 points, rendered at 96 pixels an inch.
constexpr int kWidth = 400, kHeight = 300;
// A pixel differs when a channel is off by more than this from every pixel next to it
// in the other picture (the two rasterisers may put an antialiased edge a pixel apart,
// and convert CMYK a little differently) ...
constexpr int kChannelTolerance = 64;
// ... and a page matches while no more than this share of its pixels differ.
constexpr double kDifferingShare = 0.002;

// --- pictures ---

enum class TPicture { Checker24, Stripes4, Gradient32, Keyed24, JpegRgb, JpegGrey, JpegCmyk };

// 0xRRGGBB of the checker's cells, the stripes' palette.
constexpr uint32_t kChecker[2] = {0xF0C020, 0x2040A0};
constexpr uint32_t kStripes[3] = {0xC02040, 0xFFFFFF, 0x208040};

uint32_t SwapRB(uint32_t C) { return ((C & 0xFF) << 16) | (C & 0xFF00) | ((C >> 16) & 0xFF); }

// 48 x 32 pixels; what is keyed out in Keyed24 is pure red.
TPdfBitmap MakeBitmap(TPicture Kind) {
  constexpr int w = 48, h = 32;
  switch (Kind) {
    case TPicture::Stripes4: {
      TPdfBitmap b(w, h, pf4bit);
      std::vector<TPdfPaletteEntry> palette(16);
      for (int i = 0; i < 3; ++i)
        palette[static_cast<size_t>(i)] = {uint8_t(kStripes[i] >> 16), uint8_t(kStripes[i] >> 8), uint8_t(kStripes[i]), 0};
      b.SetPalette(palette);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) b.SetPixel(x, y, static_cast<uint32_t>((x / 8) % 3));
      return b;
    }
    case TPicture::Gradient32: {
      TPdfBitmap b(w, h, pf32bit);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) b.SetPixel(x, y, SwapRB(uint32_t(x * 5) << 16 | uint32_t(y * 7) << 8 | 0x80));
      return b;
    }
    case TPicture::Keyed24: {
      TPdfBitmap b(w, h, pf24bit);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          const bool ring = std::hypot(x - w / 2 + 0.5, y - h / 2 + 0.5) < 14;
          b.SetPixel(x, y, ring ? SwapRB(0x20A060) : SwapRB(0xFF0000));
        }
      b.SetTransparentColor(SwapRB(0xFF0000));
      return b;
    }
    default: {
      TPdfBitmap b(w, h, pf24bit);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) b.SetPixel(x, y, SwapRB(kChecker[(x / 8 + y / 8) % 2]));
      return b;
    }
  }
}

// 48 x 32 pictures in large flat areas, so that compression leaves them close to
// their colours: a red and blue RGB picture, a grey ramp in steps, a CMYK picture of
// red (magenta and yellow inks) over white, stored inverted as Adobe's writers do.
std::vector<uint8_t> MakeJpeg(TPicture Kind) {
  constexpr int w = 48, h = 32;
  switch (Kind) {
    case TPicture::JpegGrey:
      return JpegBytes(1, w, h, [](int, uint8_t* Row) {
        for (int x = 0; x < w; ++x) Row[x] = static_cast<uint8_t>(x / 16 * 100 + 20);
      });
    case TPicture::JpegCmyk:
      return JpegBytes(4, w, h, [](int Y, uint8_t* Row) {
        for (int x = 0; x < w; ++x) {
          const uint8_t ink = Y < h / 2 ? 255 : 0;
          const uint8_t sample[4] = {0, ink, ink, 0};
          for (int c = 0; c < 4; ++c) Row[x * 4 + c] = static_cast<uint8_t>(255 - sample[c]);
        }
      });
    default:
      return JpegBytes(3, w, h, [](int, uint8_t* Row) {
        for (int x = 0; x < w; ++x) {
          const bool left = x < w / 2;
          Row[x * 3] = left ? 220 : 30;
          Row[x * 3 + 1] = 40;
          Row[x * 3 + 2] = left ? 40 : 200;
        }
      });
  }
}

bool IsJpeg(TPicture Kind) { return Kind >= TPicture::JpegRgb; }

// --- what the pages draw ---

struct TOp {
  enum TKind {
    FillRect,     // R in Color
    StrokeRect,   // R with Width and Join
    Ellipse,      // filled
    RoundRect,    // filled, Radius
    Line,         // from R's top left to its bottom right, Width, Cap, Dash
    Curve,        // a closed cubic curve through R's corners, filled
    Star,         // a five-pointed star in R, filled even-odd (a hole)
    CmykRect,     // R in CMYK inks C, M, Y, K (percent)
    Rotate,       // by Angle about R's centre, until Restore
    Scale,        // by R's width and height about the origin, until Restore
    Clip,         // to R, until Restore
    Restore,
    Picture,      // at R's top left, at its own size
  } Kind;
  vyk::TRectF R{};
  uint32_t Color = 0;  // 0xRRGGBB
  float Width = 0;
  TLineJoinStyle Join = ljMiterJoin;
  TLineCapStyle Cap = lcButt_End;
  std::vector<float> Dash;
  float Angle = 0;
  float Radius = 0;
  int32_t Inks[4] = {};
  TPicture Shown = TPicture::Checker24;
};

struct TPageScene {
  const char* Name;
  std::vector<TOp> Ops;
  // The share of pixels that may differ.
  double Share = kDifferingShare;
};

TOp Op(TOp::TKind Kind, vyk::TRectF R, uint32_t Color = 0) {
  TOp op;
  op.Kind = Kind;
  op.R = R;
  op.Color = Color;
  return op;
}

TOp Stroke(vyk::TRectF R, uint32_t Color, float Width, TLineJoinStyle Join) {
  TOp op = Op(TOp::StrokeRect, R, Color);
  op.Width = Width;
  op.Join = Join;
  return op;
}

TOp Line(vyk::TRectF R, uint32_t Color, float Width, TLineCapStyle Cap, std::vector<float> Dash = {}) {
  TOp op = Op(TOp::Line, R, Color);
  op.Width = Width;
  op.Cap = Cap;
  op.Dash = std::move(Dash);
  return op;
}

TOp Rounded(vyk::TRectF R, uint32_t Color, float Radius) {
  TOp op = Op(TOp::RoundRect, R, Color);
  op.Radius = Radius;
  return op;
}

TOp Cmyk(vyk::TRectF R, int32_t C, int32_t M, int32_t Y, int32_t K) {
  TOp op = Op(TOp::CmykRect, R);
  op.Inks[0] = C;
  op.Inks[1] = M;
  op.Inks[2] = Y;
  op.Inks[3] = K;
  return op;
}

TOp Rotate(vyk::TRectF R, float Angle) {
  TOp op = Op(TOp::Rotate, R);
  op.Angle = Angle;
  return op;
}

TOp Picture(TPicture Kind, float X, float Y) {
  TOp op = Op(TOp::Picture, {X, Y, X + 48, Y + 32});
  op.Shown = Kind;
  return op;
}

const TPageScene kPages[] = {
    {"shapes",
     {Op(TOp::FillRect, {10, 10, 110, 70}, 0xD03020), Stroke({130, 10, 250, 80}, 0x2050C0, 6, ljMiterJoin),
      Stroke({270, 10, 390, 80}, 0x206020, 10, ljRoundJoin), Op(TOp::Ellipse, {10, 100, 150, 180}, 0x30A060),
      Rounded({170, 100, 290, 180}, 0x8040B0, 20), Cmyk({310, 100, 390, 180}, 0, 100, 100, 0),
      Op(TOp::Curve, {10, 200, 130, 290}, 0x108080), Op(TOp::Star, {150, 195, 250, 295}, 0xE09010),
      Cmyk({270, 200, 390, 290}, 0, 0, 0, 60)}},
    {"strokes",
     {Line({20, 20, 380, 20}, 0x000000, 8, lcButt_End), Line({20, 50, 380, 50}, 0x000000, 8, lcRound_End),
      Line({20, 80, 380, 80}, 0x000000, 8, lcProjectingSquareEnd),
      Line({20, 120, 380, 120}, 0xC02020, 4, lcButt_End, {20, 10}),
      Line({20, 150, 380, 150}, 0x2020C0, 6, lcButt_End, {30, 10, 5, 10}),
      Line({20, 180, 380, 290}, 0x208020, 3, lcRound_End), Stroke({40, 200, 160, 280}, 0x606060, 12, ljBevelJoin)}},
    {"transforms",
     {Rotate({40, 40, 160, 160}, 30), Op(TOp::FillRect, {40, 40, 160, 160}, 0x3060C0), Op(TOp::Restore, {}),
      Op(TOp::Scale, {0, 0, 2, 0.5f}), Op(TOp::Ellipse, {100, 40, 180, 520}, 0xC08030), Op(TOp::Restore, {}),
      Op(TOp::Clip, {220, 160, 340, 260}), Op(TOp::Ellipse, {200, 140, 390, 290}, 0x902090),
      Rotate({220, 160, 340, 260}, -15), Stroke({240, 180, 320, 240}, 0xFFFFFF, 5, ljMiterJoin),
      Op(TOp::Restore, {}), Op(TOp::Restore, {})}},
    {"pictures",
     {Op(TOp::FillRect, {0, 150, 400, 300}, 0x203080), Picture(TPicture::Checker24, 20, 20),
      Picture(TPicture::Stripes4, 90, 20), Picture(TPicture::Gradient32, 160, 20), Picture(TPicture::Checker24, 230, 20),
      Picture(TPicture::Keyed24, 20, 200), Picture(TPicture::Keyed24, 90, 200), Picture(TPicture::JpegRgb, 20, 90),
      Picture(TPicture::JpegGrey, 90, 90), Picture(TPicture::JpegCmyk, 160, 90),
      Op(TOp::Clip, {300, 20, 330, 40}), Picture(TPicture::Gradient32, 290, 15), Op(TOp::Restore, {})},
     // pdftoppm smooths pictures drawn at their own size: an edge between two colours
     // inside a picture comes out as a column of their blend, far from both.
     0.005},
};

// The star's points in a 100-unit box.
constexpr float kStar[5][2] = {{50, 0}, {79, 90}, {2, 35}, {98, 35}, {21, 90}};

// --- the PDF side, in CSS pixels with y down ---

void DrawPdf(TPdfDocument& Doc, const TPageScene& Scene) {
  TPdfCanvas& c = *Doc.Canvas();
  c.ConcatToCTM(0.75, 0, 0, -0.75, 0, kHeight * 0.75);
  auto rgb = [](uint32_t C) { return static_cast<TPdfColor>(SwapRB(C)); };
  for (const TOp& op : Scene.Ops) {
    const vyk::TRectF& r = op.R;
    const float w = r.Right - r.Left, h = r.Bottom - r.Top;
    switch (op.Kind) {
      case TOp::FillRect:
        c.SetRGBFillColor(rgb(op.Color));
        c.Rectangle(r.Left, r.Top, w, h);
        c.Fill();
        break;
      case TOp::StrokeRect:
        c.SetRGBStrokeColor(rgb(op.Color));
        c.SetLineWidth(op.Width);
        c.SetLineJoin(op.Join);
        c.Rectangle(r.Left, r.Top, w, h);
        c.Stroke();
        c.SetLineJoin(ljMiterJoin);
        break;
      case TOp::Ellipse:
        c.SetRGBFillColor(rgb(op.Color));
        c.Ellipse(r.Left, r.Top, w, h);
        c.Fill();
        break;
      case TOp::RoundRect:
        c.SetRGBFillColor(rgb(op.Color));
        c.RoundRect(r.Left, r.Top, r.Right, r.Bottom, 2 * op.Radius, 2 * op.Radius);
        c.Fill();
        break;
      case TOp::Line: {
        c.SetRGBStrokeColor(rgb(op.Color));
        c.SetLineWidth(op.Width);
        c.SetLineCap(op.Cap);
        std::vector<int32_t> dash(op.Dash.begin(), op.Dash.end());
        c.SetDash(dash, 0);
        c.MoveTo(r.Left, r.Top);
        c.LineTo(r.Right, r.Bottom);
        c.Stroke();
        c.SetDash({}, 0);
        c.SetLineCap(lcButt_End);
        break;
      }
      case TOp::Curve:
        c.SetRGBFillColor(rgb(op.Color));
        c.MoveTo(r.Left, r.Bottom);
        c.CurveToC(r.Left, r.Top, r.Right, r.Top, r.Right, r.Bottom);
        c.CurveToY(r.Left + w / 2, r.Top + h / 2, r.Left, r.Bottom);
        c.Closepath();
        c.Fill();
        break;
      case TOp::Star:
        c.SetRGBFillColor(rgb(op.Color));
        c.MoveTo(r.Left + kStar[0][0] * w / 100, r.Top + kStar[0][1] * h / 100);
        for (int i = 1; i < 5; ++i) c.LineTo(r.Left + kStar[i][0] * w / 100, r.Top + kStar[i][1] * h / 100);
        c.Closepath();
        c.EoFill();
        break;
      case TOp::CmykRect:
        c.SetCMYKFillColor(op.Inks[0], op.Inks[1], op.Inks[2], op.Inks[3]);
        c.Rectangle(r.Left, r.Top, w, h);
        c.Fill();
        break;
      case TOp::Rotate: {
        const double cx = (r.Left + r.Right) / 2, cy = (r.Top + r.Bottom) / 2, a = op.Angle * M_PI / 180;
        c.GSave();
        c.ConcatToCTM(1, 0, 0, 1, cx, cy);
        c.ConcatToCTM(std::cos(a), std::sin(a), -std::sin(a), std::cos(a), 0, 0, 6);
        c.ConcatToCTM(1, 0, 0, 1, -cx, -cy);
        break;
      }
      case TOp::Scale:
        c.GSave();
        c.ConcatToCTM(r.Right, 0, 0, r.Bottom, 0, 0);
        break;
      case TOp::Clip:
        c.GSave();
        c.Rectangle(r.Left, r.Top, w, h);
        c.Clip();
        c.NewPath();
        break;
      case TOp::Restore:
        c.GRestore();
        break;
      case TOp::Picture: {
        // Upright in a y-down space: the picture's box runs up from its bottom edge.
        const TPdfBox box{r.Left, r.Bottom, w, -h};
        if (IsJpeg(op.Shown)) {
          const std::string name = "Jpeg" + std::to_string(static_cast<int>(op.Shown));
          if (!Doc.GetXObject(name)) {
            TPdfJpegPicture jpeg;
            ASSERT_TRUE(jpeg.LoadFromBytes(MakeJpeg(op.Shown)));
            Doc.AddXObject(name, std::make_unique<TPdfImage>(&Doc, jpeg, false));
          }
          c.DrawXObject(box.Left, box.Top, box.Width, box.Height, name);
        } else {
          const TPdfBitmap bitmap = MakeBitmap(op.Shown);
          Doc.CreateOrGetImage(&bitmap, &box);
        }
        break;
      }
    }
  }
}

// --- the raster canvas's side ---

// Straight 0xAARRGGBB pixels of a picture into a bitmap of the raster canvas.
std::unique_ptr<vyk::THtBitmapGP> RasterBitmap(TPicture Kind) {
  std::vector<uint32_t> argb;
  int w = 0, h = 0;
  if (IsJpeg(Kind)) {
    const std::vector<uint8_t> bytes = MakeJpeg(Kind);
    platform::imaging::TDecodedPixels pixels;
    EXPECT_TRUE(platform::imaging::DecodeJpegPixels(bytes.data(), bytes.size(), pixels));
    w = pixels.Width;
    h = pixels.Height;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const uint8_t* p = pixels.Pixels.data() + size_t(y) * pixels.Stride;
        if (pixels.Layout == platform::imaging::TPixelLayout::Cmyk) {
          p += 4 * x;  // inks, 255 full: plain subtraction
          auto channel = [&](int ink) { return uint32_t(std::max(0, 255 - p[ink] - p[3])); };
          argb.push_back(0xFF000000 | channel(0) << 16 | channel(1) << 8 | channel(2));
        } else {
          p += 3 * x;
          argb.push_back(0xFF000000 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0]);
        }
      }
  } else {
    const TPdfBitmap b = MakeBitmap(Kind);
    w = b.Width();
    h = b.Height();
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const uint32_t c = SwapRB(static_cast<uint32_t>(b.Pixel(x, y)));
        const bool keyed = b.TransparentMode() == tmFixed && b.Pixel(x, y) == b.TransparentColor();
        argb.push_back(keyed ? 0 : 0xFF000000 | c);
      }
  }
  auto bitmap = std::make_unique<vyk::THtBitmapGP>(w, h, true);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) bitmap->FillRect({x, y, x + 1, y + 1}, argb[size_t(y) * w + x]);
  return bitmap;
}

void DrawRaster(vyk::THtCanvas& C, const TPageScene& Scene) {
  using namespace vyk;
  const THtCanvasClassInfo& cls = *C.ClassType();
  auto pen = [&](const TOp& Op) {
    std::unique_ptr<THtPen> p(cls.PenClass()->Create(0xFF000000 | Op.Color, Op.Width));
    static constexpr THtLineJoin kJoins[] = {ljMiter, ljRound, ljBevel};
    static constexpr THtLineCap kCaps[] = {lcFlat, lcRound, lcSquare};
    // The raster canvas lengthens each dash by the pen's width (as square caps on the
    // dashes would), and gives dashed pens square caps: the dashes are given shorter by
    // the width and the cap set after them.
    if (!Op.Dash.empty()) {
      std::vector<float> dashes = Op.Dash;
      for (size_t i = 0; i < dashes.size(); i += 2) dashes[i] -= Op.Width;
      p->SetDashes(dashes);
    }
    p->SetLineJoin(kJoins[Op.Join]);
    p->SetLineCap(kCaps[Op.Cap]);
    return p;
  };
  auto brush = [&](uint32_t Color) { return std::unique_ptr<THtBrush>(cls.BrushClass()->Create(0xFF000000 | Color)); };
  auto path = [&] { return std::unique_ptr<THtPath>(cls.PathClass()->Create(false)); };
  for (const TOp& op : Scene.Ops) {
    const TRectF& r = op.R;
    const float w = r.Right - r.Left, h = r.Bottom - r.Top;
    switch (op.Kind) {
      case TOp::FillRect:
        C.FillRectangle(brush(op.Color).get(), r.Left, r.Top, w, h);
        break;
      case TOp::StrokeRect: {
        auto p = path();
        p->AddRectangle(r.Left, r.Top, w, h);
        C.DrawPath(pen(op).get(), p.get());
        break;
      }
      case TOp::Ellipse:
        C.FillEllipse(brush(op.Color).get(), r.Left, r.Top, w, h);
        break;
      case TOp::RoundRect:
        C.FillRoundRect(brush(op.Color).get(), r, op.Radius, op.Radius);
        break;
      case TOp::Line: {
        // A path, not the canvas's line, which always ends flat.
        auto p = path();
        p->MoveTo(r.Left, r.Top);
        p->LineTo(r.Right, r.Bottom);
        C.DrawPath(pen(op).get(), p.get());
        break;
      }
      case TOp::Curve: {
        auto p = path();
        auto n = [](float V) { return std::to_string(V); };
        const std::string d = "M" + n(r.Left) + " " + n(r.Bottom) + " C" + n(r.Left) + " " + n(r.Top) + " " +
                              n(r.Right) + " " + n(r.Top) + " " + n(r.Right) + " " + n(r.Bottom) + " C" +
                              n(r.Left + w / 2) + " " + n(r.Top + h / 2) + " " + n(r.Left) + " " + n(r.Bottom) + " " +
                              n(r.Left) + " " + n(r.Bottom) + " Z";
        p->Parse(platform::Utf8ToString(d));
        C.FillPath(brush(op.Color).get(), p.get());
        break;
      }
      case TOp::Star: {
        auto p = path();
        p->MoveTo(r.Left + kStar[0][0] * w / 100, r.Top + kStar[0][1] * h / 100);
        for (int i = 1; i < 5; ++i) p->LineTo(r.Left + kStar[i][0] * w / 100, r.Top + kStar[i][1] * h / 100);
        p->CloseFigure();
        p->SetFillModeWinding(false);
        C.FillPath(brush(op.Color).get(), p.get());
        break;
      }
      case TOp::CmykRect: {
        // Plain subtraction; pdftoppm's conversion is a little warmer, within the tolerance.
        auto channel = [&](int ink) { return uint32_t(std::max(0, 255 - (op.Inks[ink] + op.Inks[3]) * 255 / 100)); };
        C.FillRectangle(brush(channel(0) << 16 | channel(1) << 8 | channel(2)).get(), r.Left, r.Top, w, h);
        break;
      }
      case TOp::Rotate: {
        const float cx = (r.Left + r.Right) / 2, cy = (r.Top + r.Bottom) / 2;
        C.SaveState();
        C.TranslateTransform(cx, cy);
        C.RotateTransform(op.Angle);
        C.TranslateTransform(-cx, -cy);
        break;
      }
      case TOp::Scale:
        C.SaveState();
        C.ScaleTransform(r.Right, r.Bottom);
        break;
      case TOp::Clip:
        C.SaveState();
        C.IntersectClip(r);
        break;
      case TOp::Restore:
        C.RestoreState();
        break;
      case TOp::Picture: {
        std::unique_ptr<THtBitmapGP> bitmap = RasterBitmap(op.Shown);
        C.DrawBitmap(bitmap.get(), r, {0, 0, bitmap->Width(), bitmap->Height()}, 1);
        break;
      }
    }
  }
}

std::vector<uint8_t> RasterPixels(const TPageScene& Scene) {
  ::tests::TGPScene g(kWidth, kHeight);
  g.Canvas.Clear(0xFFFFFFFF);
  DrawRaster(g.Canvas, Scene);
  g.End();
  return SurfaceRgb(g.Surface);
}

// --- comparison ---

std::string PpmHeader() { return "P6\n" + std::to_string(kWidth) + " " + std::to_string(kHeight) + "\n255\n"; }

size_t Count(const std::string& Text, std::string_view What) {
  size_t n = 0;
  for (size_t at = Text.find(What); at != std::string::npos; at = Text.find(What, at + 1)) ++n;
  return n;
}

TEST(PdfRender, EveryPageMatchesTheRasterCanvasDrawingTheSame) {
  for (const char* tool : {"qpdf", "pdftoppm"})
    if (platform::process::FindProgram(tool).empty())
      GTEST_SKIP() << tool << " is not installed (scripts/setup.sh installs it)";
  ::tests::TempDir temp;
  const fs::path pdf = temp / "pages.pdf";
  {
    TPdfDocument doc;
    doc.SetDefaultPageWidth(kWidth * 3 / 4);
    doc.SetDefaultPageHeight(kHeight * 3 / 4);
    for (const TPageScene& page : kPages) {
      doc.AddPage();
      DrawPdf(doc, page);
    }
    ASSERT_TRUE(doc.SaveToFile(pdf));
  }
  EXPECT_EQ(QpdfProblems(pdf), "");
  EXPECT_EQ(PdfInfoField(pdf, "Pages"), std::to_string(std::size(kPages)));
  // The checker and keyed bitmaps drawn twice are stored once.
  const std::string file = ::tests::ReadFileText(pdf);
  EXPECT_EQ(Count(file, "/Subtype/Image"), 7u);

  RunTool("pdftoppm -r 96 -aa yes -aaVector yes '" + pdf.string() + "' '" + (temp / "page").string() + "'");
  const char* keep = std::getenv("PDF_RENDER_TEST_KEEP");
  for (size_t i = 0; i < std::size(kPages); ++i) {
    const TPageScene& page = kPages[i];
    const std::vector<uint8_t> actual =
        ::tests::PpmPixels(temp / ("page-" + std::to_string(i + 1) + ".ppm"), kWidth, kHeight);
    const std::vector<uint8_t> expected = RasterPixels(page);
    ASSERT_EQ(actual.size(), expected.size()) << page.Name << ": pdftoppm gave no page of " << kWidth << " x " << kHeight;
    if (keep) {
      // Both pictures for a look.
      ::tests::WriteFileText(fs::path(keep) / (std::string(page.Name) + "-pdf.ppm"),
                             PpmHeader() + std::string(actual.begin(), actual.end()));
      ::tests::WriteFileText(fs::path(keep) / (std::string(page.Name) + "-raster.ppm"),
                             PpmHeader() + std::string(expected.begin(), expected.end()));
    }
    const size_t differing = ::tests::DifferingPixels(actual, expected, kWidth, kHeight, kChannelTolerance);
    EXPECT_LE(double(differing) / (kWidth * kHeight), page.Share)
        << page.Name << ": " << differing << " pixels differ from the raster canvas's";
  }
}

}  // namespace
}  // namespace tarnel::tests
