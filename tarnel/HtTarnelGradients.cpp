// THtTarnelExport: gradient brushes written as PDF shadings (ISO 32000-1, 8.7.4.5.3
// axial and 8.7.4.5.4 radial shadings, painted with "sh" inside the clip of the filled
// outline), their colour stops as a stitching function (7.10.4) of exponential pieces
// (7.10.3), and stops with alpha as a luminosity soft mask (11.6.5.2) drawn by the same
// geometry in grey. The geometry is the raster canvas's: a linear brush runs through the
// middle of its fill rectangle at its angle, or along its own line when its geometry is
// exact; a radial brush runs from its focal point to the circle round its centre, under
// its matrix; both carry their end colours on beyond the ends.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tarnel/HtTarnelExport.h"
#include "tarnel/PdfCanvas.h"
#include "tarnel/PdfDocument.h"
#include "tarnel/PdfObjects.h"
#include "tarnel/PdfPage.h"
#include "tarnel/PdfWrite.h"
#include "tarnel/PdfXref.h"
#include "vyk/htcanvas/Brush.h"
#include "vyk/htcanvas/Pen.h"

namespace tarnel {

namespace {

// Stops closer than this count as one position (a hard colour change).
constexpr double kStopEpsilon = 1e-6;
// Coordinates beyond this are no geometry a page can show.
constexpr double kMaxCoordinate = 1e7;

std::string Num(double Value) { return RealToText(Value, 4); }

// One piece of the stitching function: from colour A at its start to colour B at its
// end (the next piece's start, or 1).
struct TPiece {
  double Start;
  uint32_t A, B;
};

// The stops in order over [0, 1]: positions clamped and never going back, zero-width
// spans dropped, and constant pieces before the first and after the last stop.
std::vector<TPiece> Pieces(const vyk::THtBrush& Brush) {
  const size_t n = std::min(Brush.GradientColors.size(), Brush.GradientPositions.size());
  std::vector<TPiece> pieces;
  if (n == 0) return pieces;
  std::vector<double> pos(n);
  double last = 0;
  for (size_t i = 0; i < n; ++i) {
    double p = Brush.GradientPositions[i];
    if (!std::isfinite(p)) p = last;
    last = pos[i] = std::max(last, std::clamp(p, 0.0, 1.0));
  }
  const auto& colors = Brush.GradientColors;
  if (pos[0] > kStopEpsilon) pieces.push_back({0, colors[0], colors[0]});
  for (size_t i = 0; i + 1 < n; ++i)
    if (pos[i + 1] - pos[i] > kStopEpsilon) pieces.push_back({pos[i], colors[i], colors[i + 1]});
  if (pos[n - 1] < 1 - kStopEpsilon || pieces.empty()) pieces.push_back({pos[n - 1], colors[n - 1], colors[n - 1]});
  // A hard change at the last position: the piece after it starts there.
  return pieces;
}

// The components of a colour for the function: red, green, blue, or alpha alone.
std::string Components(uint32_t Color, bool Alpha) {
  if (Alpha) return "[" + Num(double(Color >> 24) / 255) + "]";
  return "[" + Num(double((Color >> 16) & 0xFF) / 255) + " " + Num(double((Color >> 8) & 0xFF) / 255) + " " +
         Num(double(Color & 0xFF) / 255) + "]";
}

std::string Exponential(uint32_t A, uint32_t B, bool Alpha) {
  return "<</FunctionType 2/Domain[0 1]/C0" + Components(A, Alpha) + "/C1" + Components(B, Alpha) + "/N 1>>";
}

// The function of the stops: one exponential piece, or their stitching.
std::string StopFunction(const std::vector<TPiece>& Pieces, bool Alpha) {
  if (Pieces.size() == 1) return Exponential(Pieces[0].A, Pieces[0].B, Alpha);
  std::string functions, bounds, encode;
  for (size_t i = 0; i < Pieces.size(); ++i) {
    functions += Exponential(Pieces[i].A, Pieces[i].B, Alpha);
    if (i > 0) bounds += (bounds.empty() ? "" : " ") + Num(Pieces[i].Start);
    encode += i > 0 ? " 0 1" : "0 1";
  }
  return "<</FunctionType 3/Domain[0 1]/Functions[" + functions + "]/Bounds[" + bounds + "]/Encode[" + encode + "]>>";
}

bool Finite(std::initializer_list<double> Values) {
  return std::all_of(Values.begin(), Values.end(), [](double V) { return std::isfinite(V) && std::fabs(V) < kMaxCoordinate; });
}

}  // namespace

bool THtTarnelExport::GradientGeometry(const vyk::THtBrush* Brush, TGradientGeometry& G) {
  if (!Brush || Brush->GradientColors.empty() || Brush->GradientPositions.empty()) return false;
  G = {};
  if (Brush->Kind == vyk::hbRadial) {
    G.Radial = true;
    G.Coords[0] = Brush->FX;
    G.Coords[1] = Brush->FY;
    G.Coords[2] = Brush->CX;
    G.Coords[3] = Brush->CY;
    G.Radius = Brush->Radius;
    G.Matrix = Brush->Matrix();
    if (!(G.Radius > 0)) return false;
    const vyk::THtMatrixData& m = G.Matrix;
    if (m.Flags != vyk::mfIdentity && std::fabs(m.a11() * m.a22() - m.a12() * m.a21()) < 1e-12) return false;
    return Finite({G.Coords[0], G.Coords[1], G.Coords[2], G.Coords[3], G.Radius, m.a11(), m.a12(), m.a21(), m.a22(),
                   m.a31(), m.a32()});
  }
  if (Brush->Kind != vyk::hbGradient) return false;
  G.Matrix.Reset();
  if (Brush->ExactGeometry) {
    const vyk::TRectF& g = Brush->GradientRect;
    G.Coords[0] = g.Left;
    G.Coords[1] = g.Top;
    G.Coords[2] = g.Right;
    G.Coords[3] = g.Bottom;
  } else {
    // Through the middle of the fill rectangle, as long as the rectangle seen along the
    // angle (0 points up, 90 to the right).
    const vyk::TRectF& f = Brush->FillRect;
    const double w = std::max(1.0, double(f.Right) - f.Left), h = std::max(1.0, double(f.Bottom) - f.Top);
    const double a = double(Brush->Angle) * 3.14159265358979323846 / 180;
    const double dx = std::sin(a), dy = -std::cos(a);
    const double half = (std::fabs(w * dx) + std::fabs(h * dy)) / 2;
    const double cx = f.Left + w / 2, cy = f.Top + h / 2;
    G.Coords[0] = cx - dx * half;
    G.Coords[1] = cy - dy * half;
    G.Coords[2] = cx + dx * half;
    G.Coords[3] = cy + dy * half;
  }
  if (!Finite({G.Coords[0], G.Coords[1], G.Coords[2], G.Coords[3]})) return false;
  return std::hypot(G.Coords[2] - G.Coords[0], G.Coords[3] - G.Coords[1]) > kStopEpsilon;
}

bool THtTarnelExport::IsShadedBrush(const vyk::THtBrush* Brush) {
  TGradientGeometry g;
  return GradientGeometry(Brush, g);
}

TPdfDictionary* THtTarnelExport::NewShading(const TGradientGeometry& G, const std::string& Function, bool Gray) {
  TPdfDictionary* shading = FPDF->Xref()->Add(std::make_unique<TPdfDictionary>(FPDF->Xref()));
  shading->AddItem("ShadingType", G.Radial ? 3 : 2);
  shading->AddItem("ColorSpace", std::string_view(Gray ? "DeviceGray" : "DeviceRGB"));
  std::string coords = "[" + Num(G.Coords[0]) + " " + Num(G.Coords[1]) + " ";
  if (G.Radial) coords += "0 ";
  coords += Num(G.Coords[2]) + " " + Num(G.Coords[3]);
  if (G.Radial) coords += " " + Num(G.Radius);
  shading->Add("Coords", std::make_unique<TPdfRawText>(coords + "]"));
  shading->Add("Function", std::make_unique<TPdfRawText>(Function));
  shading->Add("Extend", std::make_unique<TPdfRawText>("[true true]"));
  return shading;
}

std::string THtTarnelExport::AddShadingResource(TPdfDictionary* Resources, TPdfDictionary* Shading) {
  auto* shadings = dynamic_cast<TPdfDictionary*>(Resources->ValueByName("Shading"));
  if (!shadings) shadings = Resources->Add("Shading", std::make_unique<TPdfDictionary>(FPDF->Xref()));
  const std::string name = "Sh" + UIntToText(uint32_t(FShadingCounter++));
  shadings->AddItem(name, Shading);
  return name;
}

bool THtTarnelExport::FillGradient(const vyk::THtBrush* Brush, bool EvenOdd, const vyk::TRectF& Bounds,
                                   bool StopAlphas) {
  TGradientGeometry g;
  if (!GradientGeometry(Brush, g)) return false;
  TPdfDictionary* resources = FPage ? FPage->Resources() : nullptr;
  if (!resources) return false;
  const std::vector<TPiece> pieces = Pieces(*Brush);
  uint32_t lowest = 255, highest = 0;
  for (const TPiece& p : pieces)
    for (uint32_t c : {p.A, p.B}) {
      lowest = std::min(lowest, c >> 24);
      highest = std::max(highest, c >> 24);
    }
  const std::string name = AddShadingResource(resources, NewShading(g, StopFunction(pieces, false), false));
  TPdfCanvas* c = FPDF->Canvas();
  if (EvenOdd)
    c->EoClip();
  else
    c->Clip();
  c->NewPath();
  // The shading's coordinates are the brush's space; the mask is set up in the same one.
  const vyk::THtMatrixData& m = g.Matrix;
  if (m.Flags != vyk::mfIdentity) c->ConcatToCTM(m.a11(), m.a12(), m.a21(), m.a22(), m.a31(), m.a32(), 6);
  if (!NoTransparency()) {
    if (highest == 0) return true;  // nothing shows
    if (lowest != highest && !StopAlphas)
      SelectAlpha(uint8_t(highest), 255);
    else if (lowest != highest)
      SelectSoftMask(g, StopFunction(pieces, true), m, Bounds);
    else if (lowest < 255)
      SelectAlpha(uint8_t(lowest), 255);
  }
  c->AddContent("/" + name + " sh\n");
  return true;
}

void THtTarnelExport::SelectSoftMask(const TGradientGeometry& G, const std::string& AlphaFunction,
                                     const vyk::THtMatrixData& M, const vyk::TRectF& Bounds) {
  // The mask's box in the brush's space: the filled outline's bounds taken back through
  // the brush's matrix, a pixel wider all round.
  vyk::TRectF box = Bounds;
  if (M.Flags != vyk::mfIdentity) {
    vyk::THtMatrixData inverse = M;
    if (inverse.Inverse()) box = inverse.TransformRect(Bounds);
  }
  auto form = std::make_unique<TPdfStream>(FPDF.get());
  TPdfStream* mask = FPDF->Xref()->Add(std::move(form));
  TPdfDictionary* a = mask->Attributes();
  a->AddItem("Type", std::string_view("XObject"));
  a->AddItem("Subtype", std::string_view("Form"));
  a->Add("BBox", std::make_unique<TPdfRawText>("[" + Num(box.Left - 1) + " " + Num(box.Top - 1) + " " +
                                               Num(box.Right + 1) + " " + Num(box.Bottom + 1) + "]"));
  a->Add("Group", std::make_unique<TPdfRawText>("<</Type/Group/S/Transparency/CS/DeviceGray>>"));
  auto* resources = a->Add("Resources", std::make_unique<TPdfDictionary>(FPDF->Xref()));
  const std::string name = AddShadingResource(resources, NewShading(G, AlphaFunction, true));
  mask->Writer().Add(std::string_view("/" + name + " sh\n"));
  const std::string state = "GS" + std::to_string(gindex);
  TPdfDictionary* gs = AddGraphicsStateDict(state, 1, 1);
  if (!gs) return;
  auto* smask = gs->Add("SMask", std::make_unique<TPdfDictionary>(FPDF->Xref()));
  smask->AddItem("Type", std::string_view("Mask"));
  smask->AddItem("S", std::string_view("Luminosity"));
  smask->AddItem("G", mask);
  // Soft masks came with PDF 1.4.
  if (FPDF->FileFormat() < pdf14) FPDF->SetFileFormat(pdf14);
  FPDF->Canvas()->AddContent("/" + state + " gs\n");
}

THtTarnelExport::TStrokeMask THtTarnelExport::BeginStrokeMask(const vyk::THtPen* Pen) {
  TStrokeMask mask;
  mask.Form = FPDF->Xref()->Add(std::make_unique<TPdfStream>(FPDF.get()));
  TPdfCanvas* c = FPDF->Canvas();
  const TPdfCanvas::TBinding page = c->Bind({});
  TPdfCanvas::TBinding form = page;
  form.Contents = mask.Form;
  c->Bind(form);
  mask.Page = page.Page;
  mask.FontList = page.FontList;
  mask.Contents = page.Contents;
  // White where the stroke paints: the mask's luminosity lets the shading through there.
  c->AddContent("1 G\n");
  ApplyPenShape(Pen, 1);
  return mask;
}

void THtTarnelExport::EndStrokeMask(const TStrokeMask& Mask, const vyk::THtBrush* Brush, const vyk::THtPen* Pen,
                                    const vyk::TRectF& Bounds) {
  TPdfCanvas* c = FPDF->Canvas();
  c->Bind({Mask.Page, Mask.FontList, Mask.Contents});
  // Wide enough for the stroke's width, its square caps and its mitred corners.
  const float margin = 4 * std::max(1.0f, Pen->Width()) + 1;
  const vyk::TRectF box{Bounds.Left - margin, Bounds.Top - margin, Bounds.Right + margin, Bounds.Bottom + margin};
  TPdfDictionary* a = Mask.Form->Attributes();
  a->AddItem("Type", std::string_view("XObject"));
  a->AddItem("Subtype", std::string_view("Form"));
  a->Add("BBox", std::make_unique<TPdfRawText>("[" + Num(box.Left) + " " + Num(box.Top) + " " + Num(box.Right) + " " +
                                               Num(box.Bottom) + "]"));
  a->Add("Group", std::make_unique<TPdfRawText>("<</Type/Group/S/Transparency/CS/DeviceGray>>"));
  a->Add("Resources", std::make_unique<TPdfDictionary>(FPDF->Xref()));
  const std::string state = "GS" + std::to_string(gindex);
  TPdfDictionary* gs = AddGraphicsStateDict(state, 1, 1);
  if (!gs) return;
  auto* smask = gs->Add("SMask", std::make_unique<TPdfDictionary>(FPDF->Xref()));
  smask->AddItem("Type", std::string_view("Mask"));
  smask->AddItem("S", std::string_view("Luminosity"));
  smask->AddItem("G", Mask.Form);
  if (FPDF->FileFormat() < pdf14) FPDF->SetFileFormat(pdf14);
  c->AddContent("/" + state + " gs\n");
  c->Rectangle(box.Left, box.Top, box.Right - box.Left, box.Bottom - box.Top);
  FillGradient(Brush, false, box, false);
}

}  // namespace tarnel
