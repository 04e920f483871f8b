// THtTarnelExport: box shadows (CSS Backgrounds and Borders 3, section 6.1). The shadow's
// shape is the box moved by the offsets and grown by the spread (shrunk for an inset
// shadow); an outer shadow shows only outside the box and an inset one only inside it,
// each by a clip of the page. Without blur the shape is filled as a path; a blurred
// shape becomes a picture of the shadow's colour whose soft mask (ISO 32000-1, 11.6.5.3)
// holds the shape's coverage blurred by a Gaussian of standard deviation half the blur
// radius. Pictures of one look are written once and drawn again where they recur.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Graphics.h"
#include "platform/graphics/GraphicsPath.h"
#include "platform/graphics/Paint.h"
#include "platform/graphics/Surface.h"
#include "platform/rtl/String.h"
#include "tarnel/HtTarnelExport.h"
#include "tarnel/PdfCanvas.h"
#include "tarnel/PdfDocument.h"
#include "tarnel/PdfImage.h"
#include "tarnel/PdfObjects.h"
#include "tarnel/PdfPictures.h"
#include "tarnel/PdfWrite.h"
#include "vyk/htcanvas/CustomPath.h"
#include "vyk/htcanvas/MatrixData.h"
#include "vyk/htcanvas/MetaImageRecords.h"
#include "vyk/htcanvas/Shadows.h"
#include "vyk/htcanvasGDIP/PathGP.h"
#include "vyk/htutils/Colors.h"

namespace tarnel {

namespace {

// Lengths beyond this are no geometry a page can show.
constexpr double kMaxLength = 1e6;
// The mask of a blurred shadow has at most this many samples; a larger one is sampled
// more coarsely, which a blur hides.
constexpr double kMaxMaskSamples = 4e6;
// Samples per standard deviation of the blur: enough for a smooth edge once the reader
// interpolates, few enough that a wide blur stays a small picture.
constexpr double kSamplesPerSigma = 3;

bool Finite(double V) { return std::isfinite(V) && std::fabs(V) < kMaxLength; }

double WidthOf(const vyk::TRectF& R) { return double(R.Right) - R.Left; }
double HeightOf(const vyk::TRectF& R) { return double(R.Bottom) - R.Top; }

vyk::TRectF Inflated(const vyk::TRectF& R, double D) {
  return {float(R.Left - D), float(R.Top - D), float(R.Right + D), float(R.Bottom + D)};
}

// The box's outline: the recorded path, or the rectangle with its one radius.
std::unique_ptr<vyk::THtCustomPath> BoxOutline(const vyk::THtMetaShadowRec& Rec) {
  auto path = std::make_unique<vyk::THtCustomPath>(false);
  const vyk::THtShadowProps& p = Rec.FProps;
  if (!Rec.FPathData.empty()) {
    path->Parse(Rec.FPathData);
    path->EndPath();
  } else if (p.MaxBorderRadius > 0) {
    path->AddRoundRect(p.R, p.MaxBorderRadius, p.MaxBorderRadius);
    path->CloseFigure();
  } else {
    path->vyk::THtPath::AddRectangle(p.R);
  }
  path->SetFillModeWinding(true);
  return path;
}

// The shadow's outline: the box's moved by the offsets and grown by Grow on each side
// (a recorded path is scaled about its box to the grown box). None when nothing is left.
std::unique_ptr<vyk::THtCustomPath> ShadowOutline(const vyk::THtMetaShadowRec& Rec, double Grow) {
  const vyk::THtShadowProps& p = Rec.FProps;
  const vyk::TRectF to = Inflated(
      {p.R.Left + p.HOffset, p.R.Top + p.VOffset, p.R.Right + p.HOffset, p.R.Bottom + p.VOffset}, Grow);
  if (!(WidthOf(to) > 0 && HeightOf(to) > 0)) return nullptr;
  auto path = std::make_unique<vyk::THtCustomPath>(false);
  if (Rec.FPathData.empty()) {
    const double radius = p.MaxBorderRadius > 0 ? std::max(0.0, double(p.MaxBorderRadius) + Grow) : 0;
    if (radius > 0) {
      path->AddRoundRect(to, float(radius), float(radius));
      path->CloseFigure();
    } else {
      path->vyk::THtPath::AddRectangle(to);
    }
  } else {
    path->Parse(Rec.FPathData);
    path->EndPath();
    const double sx = WidthOf(to) / WidthOf(p.R), sy = HeightOf(to) / HeightOf(p.R);
    vyk::THtMatrixData m;
    m.Init(float(sx), 0, 0, float(sy), float(to.Left - p.R.Left * sx), float(to.Top - p.R.Top * sy));
    path->Transform(m);
  }
  path->SetFillModeWinding(true);
  return path;
}

// A one-dimensional Gaussian of standard deviation Sigma over Count samples spaced Step
// apart in Values, each line in turn; samples beyond the ends count as Outside.
void BlurLines(std::vector<float>& Values, int32_t Count, int32_t Lines, ptrdiff_t Step, ptrdiff_t LineStep,
               double Sigma, float Outside) {
  const int32_t r = std::max(1, int32_t(std::ceil(3 * Sigma)));
  std::vector<float> kernel(size_t(2 * r + 1));
  double sum = 0;
  for (int32_t i = -r; i <= r; ++i) sum += kernel[size_t(i + r)] = float(std::exp(-0.5 * i * i / (Sigma * Sigma)));
  for (float& k : kernel) k = float(k / sum);
  std::vector<float> line(static_cast<size_t>(Count));
  for (int32_t l = 0; l < Lines; ++l) {
    float* base = Values.data() + l * LineStep;
    for (int32_t i = 0; i < Count; ++i) line[size_t(i)] = base[i * Step];
    for (int32_t i = 0; i < Count; ++i) {
      double v = 0;
      for (int32_t j = -r; j <= r; ++j) {
        const int32_t at = i + j;
        v += kernel[size_t(j + r)] * (at < 0 || at >= Count ? Outside : line[size_t(at)]);
      }
      base[i * Step] = float(v);
    }
  }
}

}  // namespace

void THtTarnelExport::DrawShadowRec(vyk::THtMetaShadowRec* Rec) {
  const vyk::THtShadowProps& p = Rec->FProps;
  if (!Finite(p.R.Left) || !Finite(p.R.Top) || !Finite(p.R.Right) || !Finite(p.R.Bottom) || !Finite(p.HOffset) ||
      !Finite(p.VOffset) || !(WidthOf(p.R) > 0 && HeightOf(p.R) > 0))
    return;
  const double spread = Finite(p.Spread) ? p.Spread : 0;
  const double blur = Finite(p.Blur) ? std::clamp(double(p.Blur), 0.0, double(vyk::HtShadowMaxBlur)) : 0;
  const uint8_t alpha =
      NoTransparency() ? 255 : uint8_t(std::lround(double(p.Color >> 24) * double(p.Opacity) / 255));
  if (alpha == 0) return;
  const auto box = BoxOutline(*Rec);
  const auto shape = ShadowOutline(*Rec, p.Inset ? -spread : spread);
  if (!shape && !p.Inset) return;
  // Three standard deviations of the blur carry all but a trace of it.
  const double sigma = blur / 2, reach = std::ceil(3 * sigma);
  TPdfCanvas* c = FPDF->Canvas();

  // The painted area: the shape; for an inset shadow, everything round the shape as far
  // as the blur reaches into the box.
  vyk::TRectF shapeBounds{};
  if (shape) shape->GetBounds(shapeBounds, nullptr);
  const vyk::TRectF around = Inflated(p.R, reach + std::fabs(p.HOffset) + std::fabs(p.VOffset) + 1);
  vyk::TRectF extent = p.Inset ? Inflated(p.R, reach + 1) : Inflated(shapeBounds, reach + 1);

  c->GSave();
  c->NewPath();
  if (p.Inset) {
    AddPathFigures(*box);
    c->Clip();
  } else {
    // Outside the box: a frame round everything the shadow covers, the box cut out.
    const vyk::TRectF frame{std::min(extent.Left, p.R.Left) - 1, std::min(extent.Top, p.R.Top) - 1,
                            std::max(extent.Right, p.R.Right) + 1, std::max(extent.Bottom, p.R.Bottom) + 1};
    c->Rectangle(frame.Left, frame.Top, WidthOf(frame), HeightOf(frame));
    c->Closepath();
    AddPathFigures(*box);
    c->EoClip();
  }
  c->NewPath();

  if (blur <= 0 || NoTransparency()) {
    if (alpha < 255) SelectAlpha(alpha, alpha);
    c->SetRGBFillColor(TPdfColor(vyk::HtSwapRB(p.Color) & 0xFFFFFF));
    if (p.Inset) {
      c->Rectangle(around.Left, around.Top, WidthOf(around), HeightOf(around));
      c->Closepath();
    }
    if (shape) AddPathFigures(*shape);
    if (p.Inset)
      c->EoFill();
    else
      c->Fill();
    c->GRestore();
    return;
  }

  // Blurred: the coverage of the painted area sampled k to a pixel, blurred, as the soft
  // mask of a picture of the colour.
  const double area = WidthOf(extent) * HeightOf(extent);
  double k = std::min(1.0, kSamplesPerSigma / sigma);
  if (area * k * k > kMaxMaskSamples) k = std::sqrt(kMaxMaskSamples / area);
  const int32_t w = std::max(1, int32_t(std::ceil(WidthOf(extent) * k)));
  const int32_t h = std::max(1, int32_t(std::ceil(HeightOf(extent) * k)));
  // The samples cover the extent exactly: its right and bottom move out to whole samples.
  extent.Right = float(extent.Left + w / k);
  extent.Bottom = float(extent.Top + h / k);

  const uint32_t color = p.Color & 0xFFFFFF;
  std::string key = std::to_string(w) + "x" + std::to_string(h) + " " + std::to_string(color) + " " +
                    std::to_string(alpha) + " " + (p.Inset ? "i" : "o") + " " + RealToText(k, 4) + " " +
                    RealToText(sigma, 2);
  {
    // The shape relative to the extent decides the look.
    auto relative = std::make_unique<vyk::THtCustomPath>(false);
    if (shape) relative->AddPath(shape.get());
    vyk::THtMatrixData m;
    m.Init(1, 0, 0, 1, -extent.Left, -extent.Top);
    relative->Transform(m);
    key += " " + platform::StringToUtf8(relative->AsString());
  }
  std::string name;
  if (const auto found = FShadowImages.find(key); found != FShadowImages.end()) {
    name = found->second;
  } else {
    platform::graphics::TSurface surface(w, h);
    if (surface.Empty()) {
      c->GRestore();
      return;
    }
    {
      platform::graphics::TGraphics g(surface);
      g.SetTransform({k, 0, 0, k, -extent.Left * k, -extent.Top * k});
      platform::graphics::TGraphicsPath painted;
      if (p.Inset) {
        painted.AddRectangle({around.Left - reach - 1, around.Top - reach - 1, WidthOf(around) + 2 * reach + 2,
                              HeightOf(around) + 2 * reach + 2});
      }
      if (shape) painted.AddPath(vyk::HtGraphicsPathOf(*shape), false);
      painted.SetWinding(!p.Inset);
      g.FillPath(platform::graphics::TPaint(0xFF000000u), painted);
    }
    surface.Flush();
    std::vector<float> mask(size_t(w) * size_t(h));
    const uint8_t* rows = surface.Rows();
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x)
        mask[size_t(y) * size_t(w) + size_t(x)] = float(rows[size_t(y) * size_t(surface.Stride()) + 4 * size_t(x) + 3]) / 255;
    // Beyond the samples an inset shadow's area goes on; an outer one's has ended.
    const float outside = p.Inset ? 1.0f : 0.0f;
    BlurLines(mask, w, h, 1, w, sigma * k, outside);
    BlurLines(mask, h, w, w, 1, sigma * k, outside);
    TPdfBitmap bitmap(w, h, pf32bit);
    bitmap.SetHasAlpha(true);
    for (int32_t y = 0; y < h; ++y) {
      uint8_t* row = bitmap.ScanLine(y);
      for (int32_t x = 0; x < w; ++x) {
        const float m = std::clamp(mask[size_t(y) * size_t(w) + size_t(x)], 0.0f, 1.0f);
        row[4 * x] = uint8_t(color & 0xFF);
        row[4 * x + 1] = uint8_t((color >> 8) & 0xFF);
        row[4 * x + 2] = uint8_t((color >> 16) & 0xFF);
        row[4 * x + 3] = uint8_t(std::lround(m * alpha));
      }
    }
    auto image = std::make_unique<TPdfImage>(FPDF.get(), bitmap, true);
    // A coarse mask is smoothed by the reader as it is enlarged.
    image->Attributes()->Add("Interpolate", std::make_unique<TPdfBoolean>(true));
    if (auto* smask = dynamic_cast<TPdfStream*>(image->Attributes()->ValueByName("SMask")))
      smask->Attributes()->Add("Interpolate", std::make_unique<TPdfBoolean>(true));
    name = "TarnelShadow" + std::to_string(FShadowImages.size());
    FPDF->RegisterXObject(image.release(), name);
    FShadowImages.emplace(std::move(key), name);
  }
  c->ConcatToCTM(1, 0, 0, -1, 0, 0, 6);
  c->DrawXObject(extent.Left, -extent.Bottom, float(WidthOf(extent)), float(HeightOf(extent)), name);
  c->GRestore();
}

}  // namespace tarnel
