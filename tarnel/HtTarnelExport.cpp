#include "tarnel/HtTarnelExport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/imaging/ImagePack.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/BinaryStream.h"
#include "platform/rtl/String.h"
#include "platform/text/FontFace.h"
#include "tarnel/PdfCanvas.h"
#include "tarnel/PdfCatalog.h"
#include "tarnel/PdfDocument.h"
#include "tarnel/PdfFontTrueType.h"
#include "tarnel/PdfImage.h"
#include "tarnel/PdfObjects.h"
#include "tarnel/PdfPage.h"
#include "tarnel/PdfPictures.h"
#include "tarnel/PdfXref.h"
#include "vyk/htcanvas/BitmapData.h"
#include "vyk/htcanvas/Brush.h"
#include "vyk/htcanvas/Canvas.h"
#include "vyk/htcanvas/CustomPath.h"
#include "vyk/htcanvas/DocumentConverter.h"
#include "vyk/htcanvas/Font.h"
#include "vyk/htcanvas/Image.h"
#include "vyk/htcanvas/ImageDecoding.h"
#include "vyk/htcanvas/MetaCanvas.h"
#include "vyk/htcanvas/MetaImageRecords.h"
#include "vyk/htcanvas/MetaList.h"
#include "vyk/htcanvas/MetaRecords.h"
#include "vyk/htcanvas/Path.h"
#include "vyk/htcanvas/Pen.h"
#include "vyk/htpdf/PDFImage.h"
#include "vyk/htutils/UnitScan.h"
#include "vyk/htutils/ColorUtils.h"
#include "vyk/htutils/Colors.h"

namespace tarnel {

HT_PAGED_EXPORTER_CLASS_IMPL(THtTarnelExport, vyk::THtPagedExporter);

using vyk::THtBrush;
using vyk::THtPen;

namespace {

// Common desktop families a reader is expected to have; the writer does not embed them.
constexpr std::string_view kDefaultEmbeddedTTFIgnore[] = {
    "Arial",  "Courier New", "Georgia",   "Impact",  "Lucida Console", "Roman",
    "Symbol", "Tahoma",      "Times New Roman", "Trebuchet", "Verdana", "WingDings"};

uint8_t AlphaOf(uint32_t Color) { return uint8_t(Color >> 24); }

// The run's letter spacing in pixels, within what a page's character spacing takes.
float LetterSpacingOf(const vyk::THtMetaTextRec& Rec) {
  const float spacing = Rec.TextStyle->LetterSpacing;
  if (!std::isfinite(spacing) || Rec.Text.empty()) return 0;
  return std::clamp(spacing, -30.0f, 300.0f);
}

// The recorded ARGB colour as the canvas takes it.
TPdfColor PdfColor(uint32_t Color) { return TPdfColor(vyk::HtSwapRB(Color) & 0xFFFFFF); }

// Whole points of a side in pixels, halves to even.
uint32_t Points(int32_t Pixels, int32_t DPI) {
  const int64_t scaled = int64_t(Pixels) * 72;
  const int64_t dpi = DPI > 0 ? DPI : 96;
  int64_t q = scaled / dpi, r = scaled % dpi;
  if (2 * r > dpi || (2 * r == dpi && (q & 1))) ++q;
  return uint32_t(std::max<int64_t>(q, 0));
}

uint8_t PdfStyle(const vyk::THtFontStyles& S) {
  uint8_t style = 0;
  if (S.Contains(vyk::hfsBold)) style |= pfsBold;
  if (S.Contains(vyk::hfsItalic)) style |= pfsItalic;
  if (S.Contains(vyk::hfsUnderline)) style |= pfsUnderline;
  if (S.Contains(vyk::hfsStrikeOut)) style |= pfsStrikeOut;
  return style;
}

// Equal names, compared as bytes: the comparison of UTF-16 strings goes a unit at a
// time, and every run of text asks for its font by name.
bool SameName(const platform::String& A, const platform::String& B) {
  return A.size() == B.size() && std::memcmp(A.data(), B.data(), A.size() * sizeof(char16_t)) == 0;
}

}  // namespace

std::string FormatDashNumber(double Value) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.4f", Value);
  std::string s = buf;
  if (s.find('.') != std::string::npos) {
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
  }
  if (s == "-0") s = "0";
  return s;
}

bool PenNeedsOwnState(const THtPen* Pen) {
  if (!Pen || !Pen->SvgStroke()) return false;
  if (Pen->LineCap() != vyk::lcFlat || Pen->LineJoin() != vyk::ljMiter) return true;
  vyk::TSingleArray dashes;
  float offset = 0;
  return vyk::HtPenDashPattern(*Pen, dashes, offset);
}

uint8_t AlphaOfColor(uint32_t Color, float Opacity) { return AlphaOf(vyk::HtApplyOpacity(Color, Opacity)); }

uint8_t AlphaOfOpacity(float Opacity) {
  if (Opacity >= 1) return 255;
  if (Opacity <= 0) return 0;
  return uint8_t(std::nearbyint(Opacity * 255));
}

THtTarnelExport::~THtTarnelExport() = default;

// --- the document

void THtTarnelExport::BeginDocument() {
  FImgCounter = 0;
  FShadingCounter = 0;
  FSelectedFonts.clear();
  FDocumentFonts.clear();
  FMatrixStack.clear();
  FCurrentMatrix.reset();
  FPDF = std::make_unique<TPdfDocument>(true, 0, false, nullptr);
  FPDF->SetEmbeddedTTF(true);
  FPDF->EmbeddedTTFIgnore().assign(std::begin(kDefaultEmbeddedTTFIgnore), std::end(kDefaultEmbeddedTTFIgnore));
  if (TPdfCatalog* root = FPDF->Root()) root->SetPageMode(pmUseNone);
  FPDF->SetCompressionMethod(cmFlateDecode);
  FPDF->SetUseUniscribe(true);
  // Deliberately on: without it, shaped glyphs (ligatures, Arabic forms, Indic
  // conjuncts) copy back as other characters or none.
  FPDF->SetGlyphLogicalToUnicode(true);
  // Layout measured every run shaped (kerned, ligatures formed): drawn the same way,
  // the words land where layout put them.
  FPDF->SetShapeSimpleText(true);
}

void THtTarnelExport::EndDocument() {
  FMatrixStack.clear();
  FCurrentMatrix.reset();
}

void THtTarnelExport::SavetoStream(platform::TStream& AStream) {
  if (!FPDF) throw platform::Exception(std::string_view("PDF Document not created"));
  FPDF->SaveToStream(AStream, 0);
}

bool THtTarnelExport::NoTransparency() const {
  return FPDF && (FPDF->PDFA() == pdfa1A || FPDF->PDFA() == pdfa1B);
}

bool THtTarnelExport::RenderPage(vyk::THtMetaList* AMeta, int32_t APageWidthPixels, int32_t APageHeightPixels) {
  const bool result = THtPagedExporter::RenderPage(AMeta, APageWidthPixels, APageHeightPixels);
  if (!FPDF) BeginDocument();
  FPDF->SetDefaultPageWidth(Points(APageWidthPixels, SourceDPI));
  FPDF->SetDefaultPageHeight(Points(APageHeightPixels, SourceDPI));
  FPage = FPDF->AddPage();
  FAlphaKeys.clear();
  FAlphaNames.clear();
  TPdfCanvas* c = FPDF->Canvas();
  c->GSave();
  try {
    FMatrixStack.clear();
    FCurrentMatrix.reset();
    FLastTextRec = nullptr;
    const double k = 72.0 / double(SourceDPI);
    c->ConcatToCTM(k, 0, 0, -k, 0, double(FPDF->DefaultPageHeight()), 6);
    AddOpaqueState();
    if (AMeta) ReplayRecords(AMeta);
  } catch (...) {
    c->GRestore();
    ++FPageIndex;
    throw;
  }
  c->GRestore();
  // The page's content is done: deflated now, it takes a fraction of its room while the
  // later pages are made.
  if (auto* contents = dynamic_cast<TPdfStream*>(FPage->ValueByName("Contents"))) contents->Pack();
  ++FPageIndex;
  return result;
}

// --- graphics states

bool THtTarnelExport::AddGraphicsState(const std::string& Name, double FillAlpha, double StrokeAlpha) {
  return AddGraphicsStateDict(Name, FillAlpha, StrokeAlpha) != nullptr;
}

TPdfDictionary* THtTarnelExport::AddGraphicsStateDict(const std::string& Name, double FillAlpha, double StrokeAlpha) {
  TPdfDictionary* resources = FPage ? FPage->Resources() : nullptr;
  if (!resources) return nullptr;
  auto* states = dynamic_cast<TPdfDictionary*>(resources->ValueByName("ExtGState"));
  if (!states) states = resources->Add("ExtGState", std::make_unique<TPdfDictionary>(FPDF->Xref()));
  TPdfDictionary* state = FPDF->Xref()->Add(std::make_unique<TPdfDictionary>(FPDF->Xref()));
  state->AddItem("Type", std::string_view("ExtGState"));
  state->Add("ca", std::make_unique<TPdfReal>(FillAlpha));
  state->Add("CA", std::make_unique<TPdfReal>(StrokeAlpha));
  states->AddItem(Name, state);
  ++gindex;
  return state;
}

void THtTarnelExport::AddOpaqueState() { AddGraphicsState("GS0", 1, 1); }

std::string THtTarnelExport::AlphaStateName(uint8_t FillAlpha, uint8_t StrokeAlpha) {
  const uint16_t key = uint16_t(FillAlpha << 8 | StrokeAlpha);
  const auto at = std::find(FAlphaKeys.begin(), FAlphaKeys.end(), key);
  if (at != FAlphaKeys.end()) return FAlphaNames[size_t(at - FAlphaKeys.begin())];
  const std::string name = "GS" + std::to_string(gindex);
  if (!AddGraphicsState(name, FillAlpha / 255.0, StrokeAlpha / 255.0)) return {};
  FAlphaKeys.push_back(key);
  FAlphaNames.push_back(name);
  return name;
}

void THtTarnelExport::SelectAlpha(uint8_t FillAlpha, uint8_t StrokeAlpha) {
  const std::string name = AlphaStateName(FillAlpha, StrokeAlpha);
  if (!name.empty()) FPDF->Canvas()->AddContent("/" + name + " gs\n");
}

void THtTarnelExport::ResetAlpha() { FPDF->Canvas()->AddContent("/GS0 gs\n"); }

// --- replay

void THtTarnelExport::SaveState() {
  FPDF->Canvas()->GSave();
  FMatrixStack.push_back(FCurrentMatrix);
  if (!FCurrentMatrix) {
    FCurrentMatrix.emplace();
    FCurrentMatrix->Reset();
  }
}

void THtTarnelExport::RestoreState() {
  FPDF->Canvas()->GRestore();
  FCurrentMatrix.reset();
  // An unmatched restore keeps the identity.
  if (!FMatrixStack.empty()) {
    FCurrentMatrix = FMatrixStack.back();
    FMatrixStack.pop_back();
  }
  // The restore took the text state with it: select the last font again.
  if (FLastTextRec && FLastTextRec->Font) {
    FPDF->Canvas()->Page()->SetFontSize(1);
    SelectFont(FLastTextRec);
  }
}

void THtTarnelExport::DrawOtherRec(vyk::THtMetaCanvasRec* Rec) {
  // A record of no class of the table (the metafile picture of a document) is drawn as
  // the other canvases draw it: its calls are recorded, and the records replayed here.
  if (FOtherDepth >= kMaxOtherRecordDepth) return;
  vyk::THtMetaCanvas canvas;
  vyk::THtMetaList list(true);
  canvas.SetMeta(&list);
  try {
    Rec->Draw(&canvas, 1);
  } catch (...) {
    canvas.SetMeta(nullptr);
    throw;
  }
  canvas.SetMeta(nullptr);
  if (list.Count() == 0) return;
  vyk::THtMetaTextRec* lastText = FLastTextRec;
  ++FOtherDepth;
  SaveState();
  try {
    ReplayRecords(&list);
  } catch (...) {
    --FOtherDepth;
    FLastTextRec = lastText;
    throw;
  }
  --FOtherDepth;
  // The list's text records go with it; the last one of the page is the one before.
  FLastTextRec = lastText;
  RestoreState();
}

void THtTarnelExport::ReplayRecords(vyk::THtMetaList* List) {
  using vyk::THtMetaRecClass;
  TPdfCanvas* c = FPDF->Canvas();
  for (int32_t i = 0; i < List->Count(); ++i) {
    vyk::THtMetaCanvasRec* r = List->GetRec(i);
    if (!r) continue;
    switch (r->RecClass()) {
      case THtMetaRecClass::Text:
        DrawTextRec(static_cast<vyk::THtMetaTextRec*>(r));
        break;
      case THtMetaRecClass::TextEx:
        DrawTextExRec(static_cast<vyk::THtMetaTextExRec*>(r));
        break;
      case THtMetaRecClass::Matrix: {
        const vyk::THtMatrixData& m = static_cast<vyk::THtMetaMatrixRec*>(r)->M;
        c->ConcatToCTM(m.a11(), m.a12(), m.a21(), m.a22(), m.a31(), m.a32(), 6);
        if (!FCurrentMatrix) {
          FCurrentMatrix.emplace();
          FCurrentMatrix->Reset();
        }
        FCurrentMatrix->Multiply(m);
        break;
      }
      case THtMetaRecClass::State:
        if (static_cast<vyk::THtMetaStateRec*>(r)->Save) {
          SaveState();
        } else {
          RestoreState();
        }
        break;
      case THtMetaRecClass::Path:
        DrawPathRec(static_cast<vyk::THtMetaPathRec*>(r));
        break;
      case THtMetaRecClass::Line: {
        auto* l = static_cast<vyk::THtMetaLineRec*>(r);
        const bool own = PenNeedsOwnState(l->Pen.get());
        if (own) c->GSave();
        ApplyBrushAndPen(nullptr, 0, l->Pen.get(), 0, 1);
        c->NewPath();
        c->MoveTo(l->x1, l->y1);
        c->LineTo(l->x2, l->y2);
        if (!own) c->Closepath();
        c->Stroke();
        if (own) c->GRestore();
        if (l->Pen && AlphaOf(l->Pen->Color()) < 255 && !NoTransparency()) ResetAlpha();
        break;
      }
      case THtMetaRecClass::Ellipse: {
        auto* e = static_cast<vyk::THtMetaEllipseRec*>(r);
        c->GSave();
        ApplyBrushAndPen(e->Brush.get(), 0, e->Pen.get(), 0, 1);
        c->NewPath();
        c->Ellipse(e->X, e->Y, e->w, e->h);
        c->Closepath();
        if (!e->Brush)
          c->Stroke();
        else if (!FillGradient(e->Brush.get(), false, vyk::TRectF{e->X, e->Y, e->X + e->w, e->Y + e->h}))
          c->Fill();
        c->GRestore();
        break;
      }
      case THtMetaRecClass::Rectangle: {
        auto* q = static_cast<vyk::THtMetaRectRec*>(r);
        c->GSave();
        ApplyBrushAndPen(q->Brush.get(), q->BrushColor, q->Pen.get(), q->PenColor, q->PenWidth);
        const double m = q->Pen ? q->Pen->Width() : q->PenWidth;
        c->NewPath();
        if (q->Fill && IsShadedBrush(q->Brush.get())) {
          // The gradient inside its outline first, then the stroke over it.
          if (q->Rounded)
            c->RoundRect(q->X, q->Y, q->X + q->w, q->Y + q->h, 2 * q->Rx, 2 * q->Ry);
          else
            c->Rectangle(q->X, q->Y, q->w, q->h);
          c->Closepath();
          FillGradient(q->Brush.get(), false, vyk::TRectF{q->X, q->Y, q->X + q->w, q->Y + q->h});
          if (q->Stroke) {
            if (q->Rounded)
              c->RoundRect(q->X + m / 2, q->Y + m / 2, q->X + q->w - m / 2, q->Y + q->h - m / 2, 2 * q->Rx,
                           2 * q->Ry);
            else
              c->Rectangle(q->X + m / 2, q->Y + m / 2, q->w - m, q->h - m);
            c->Closepath();
            c->Stroke();
          }
          c->GRestore();
          break;
        }
        if (q->Stroke) {
          if (q->Rounded)
            c->RoundRect(q->X + m / 2, q->Y + m / 2, q->X + q->w - m / 2, q->Y + q->h - m / 2, 2 * q->Rx, 2 * q->Ry);
          else
            c->Rectangle(q->X + m / 2, q->Y + m / 2, q->w - m, q->h - m);
        }
        if (q->Fill) {
          if (q->Rounded)
            c->RoundRect(q->X, q->Y, q->X + q->w, q->Y + q->h, 2 * q->Rx, 2 * q->Ry);
          else
            c->Rectangle(q->X, q->Y, q->w, q->h);
        }
        c->Closepath();
        if (q->Fill) c->Fill();
        if (q->Stroke) c->Stroke();
        c->GRestore();
        break;
      }
      case THtMetaRecClass::Clip: {
        auto* k = static_cast<vyk::THtMetaClipRec*>(r);
        if (!k->Path) {
          c->NewPath();
          c->Rectangle(k->Clip.Left, k->Clip.Top, k->Clip.Right - k->Clip.Left,
                       std::fabs(k->Clip.Bottom - k->Clip.Top));
          c->Closepath();
          c->Clip();
          c->NewPath();
        } else {
          ClipToPath(*k->Path);
        }
        break;
      }
      case THtMetaRecClass::Image:
        DrawImageRec(static_cast<vyk::THtMetaImageRec*>(r));
        break;
      case THtMetaRecClass::FillImage:
        DrawImageFromRec(static_cast<vyk::THtMetaFillImageRec*>(r));
        break;
      case THtMetaRecClass::Link:
        AddLinkRec(static_cast<vyk::THtMetaLinkRec*>(r));
        break;
      case THtMetaRecClass::Other:
        DrawOtherRec(r);
        break;
      case THtMetaRecClass::Shadow:
        DrawShadowRec(static_cast<vyk::THtMetaShadowRec*>(r));
        break;
    }
  }
}

// --- fill and stroke

void THtTarnelExport::ApplyBrushAndPen(const THtBrush* Brush, uint32_t BrushColor, const THtPen* Pen,
                                       uint32_t PenColor, float PenWidth) {
  TPdfCanvas* c = FPDF->Canvas();
  uint32_t f = Brush ? Brush->Color() : BrushColor;
  if (IsShadedBrush(Brush)) {
    // Drawn as a shading, which brings its own alphas; the colour stands for it only.
    f = 0xFF000000u | (Brush->GradientColors.front() & 0xFFFFFF);
  } else if (Brush && (Brush->Kind == vyk::hbGradient || Brush->Kind == vyk::hbRadial)) {
    if (Brush->GradientColors.empty()) {
      f = 0;
    } else {
      uint32_t lowest = 255;
      for (uint32_t g : Brush->GradientColors) lowest = std::min(lowest, g >> 24);
      f = lowest << 24 | (Brush->GradientColors.front() & 0xFFFFFF);
    }
  }
  if (Brush || f != 0) {
    if (AlphaOf(f) == 255) {
      c->AddContent("/GS0 gs\n");
    } else {
      const std::string name = "GS" + std::to_string(gindex);
      if (AddGraphicsState(name, AlphaOf(f) / 255.0, 1)) c->AddContent("/" + name + " gs\n");
    }
    c->SetRGBFillColor(PdfColor(f));
  } else {
    c->SetRGBFillColor(PdfColor(vyk::HtColorNone));
  }

  const uint32_t p = Pen ? Pen->Color() : PenColor;
  if (Pen || p != 0) {
    if (AlphaOf(p) == 255 || NoTransparency())
      c->AddContent("/GS0 gs\n");
    else
      SelectAlpha(255, AlphaOf(p));
    c->SetRGBStrokeColor(PdfColor(p));
    ApplyPenShape(Pen, PenWidth);
  } else {
    c->SetRGBStrokeColor(PdfColor(vyk::HtColorNone));
  }
}

void THtTarnelExport::ApplyPenShape(const THtPen* Pen, float PenWidth) {
  TPdfCanvas* c = FPDF->Canvas();
  vyk::TSingleArray dashes;
  float offset = 0;
  if (!Pen) {
    c->SetDash({}, 0);
  } else if (Pen->SvgStroke() && vyk::HtPenDashPattern(*Pen, dashes, offset)) {
    std::string text = "[";
    for (float d : dashes) text += FormatDashNumber(d) + " ";
    text += "] " + FormatDashNumber(offset) + " d\n";
    c->AddContent(text);
  } else {
    static constexpr float kDash[] = {4, 4}, kDot[] = {1, 1}, kDashDot[] = {4, 1, 1, 1},
                           kDashDotDot[] = {4, 1, 1, 1, 1, 1};
    std::span<const float> pattern;
    switch (Pen->Style()) {
      case vyk::hpsDash:
        pattern = kDash;
        break;
      case vyk::hpsDot:
        pattern = kDot;
        break;
      case vyk::hpsDashDot:
        pattern = kDashDot;
        break;
      case vyk::hpsDashDotDot:
        pattern = kDashDotDot;
        break;
      default:
        break;
    }
    if (pattern.empty()) {
      c->SetDash({}, 0);
    } else {
      // Deliberately in units of the pen's width, as the screen draws them: a 3 px
      // dotted border has 3 px dots, not a hatch of 1 px stripes.
      const float unit = std::max(1.0f, Pen->Width());
      std::string text = "[";
      for (float d : pattern) text += FormatDashNumber(d * unit) + " ";
      c->AddContent(text + "] 0 d\n");
    }
  }
  if (Pen) {
    c->SetLineWidth(Pen->Width());
    switch (Pen->LineJoin()) {
      case vyk::ljMiter:
        c->SetLineJoin(ljMiterJoin);
        break;
      case vyk::ljBevel:
        c->SetLineJoin(ljBevelJoin);
        break;
      case vyk::ljRound:
        c->SetLineJoin(ljRoundJoin);
        break;
    }
    if (Pen->SvgStroke()) {
      if (Pen->LineCap() == vyk::lcSquare) c->SetLineCap(lcProjectingSquareEnd);
      if (Pen->LineCap() == vyk::lcRound) c->SetLineCap(lcRound_End);
    }
  } else {
    c->SetLineWidth(PenWidth);
  }
}

// --- paths

void THtTarnelExport::AddPathFigures(const vyk::THtCustomPath& Path) {
  const vyk::THtCustomPath* path = &Path;
  TPdfCanvas* c = FPDF->Canvas();
  for (int32_t i = 0; i < path->Count(); ++i) {
    const vyk::THtPathRec& s = *path->GetRec(i);
    const auto& p = s.Points;
    switch (s.Kind) {
      case vyk::prMoveTo:
        c->MoveTo(s.Point.X, s.Point.Y);
        break;
      case vyk::prLineTo:
        c->LineTo(s.Point.X, s.Point.Y);
        break;
      case vyk::prCurveTo:
        if (p.size() == 2) {
          c->CurveToV(p[0].X, p[0].Y, p[1].X, p[1].Y);
        } else if (p.size() == 3) {
          c->CurveToC(p[0].X, p[0].Y, p[1].X, p[1].Y, p[2].X, p[2].Y);
        } else if (p.size() >= 4) {
          c->CurveToC(p[1].X, p[1].Y, p[2].X, p[2].Y, p[3].X, p[3].Y);
          for (size_t k = 0; k < (p.size() - 4) / 2; ++k)
            c->CurveToV(p[4 + 2 * k].X, p[4 + 2 * k].Y, p[5 + 2 * k].X, p[5 + 2 * k].Y);
        }
        break;
      case vyk::prArc: {
        if (p.size() < 3) break;
        const float x = p[0].X, y = p[0].Y, w = p[1].X, h = p[1].Y;
        const double start = p[2].X, sweep = p[2].Y;
        constexpr double kPi = 3.14159265358979323846;
        const double a = vyk::THtPath::XCircle(float(start * kPi / 180), w / 2, h / 2);
        double b = vyk::THtPath::XCircle(float((start + sweep) * kPi / 180), w / 2, h / 2);
        if (sweep < 0) {
          while (b > a) b -= 2 * kPi;
        } else {
          while (b < a) b += 2 * kPi;
        }
        vyk::TPointFArray q;
        vyk::THtPath::ArctoBezier(x + w / 2, y + h / 2, w / 2, h / 2, a, b - a, q);
        if (q.empty()) break;
        if (i > 0 && path->GetRec(i - 1)->Kind != vyk::prStartFigure)
          c->LineTo(q[0].X, q[0].Y);
        else
          c->MoveTo(q[0].X, q[0].Y);
        for (size_t k = 0; k < (q.size() - 1) / 3; ++k)
          c->CurveToC(q[1 + 3 * k].X, q[1 + 3 * k].Y, q[2 + 3 * k].X, q[2 + 3 * k].Y, q[3 + 3 * k].X, q[3 + 3 * k].Y);
        break;
      }
      case vyk::prStartFigure:
        c->NewPath();
        break;
      case vyk::prCloseFigure:
        c->Closepath();
        break;
      case vyk::prEllipse:
        if (p.size() >= 2) c->Ellipse(p[0].X, p[0].Y, p[1].X, p[1].Y);
        break;
      default:  // quadratic curves and polylines are not carried over
        break;
    }
  }
}

// Deliberately clipped, where the recorded clip with a path once clipped nothing: the
// rounded corners of a box with overflow hidden, an SVG clip path. The path's own fill
// rule decides what is inside, as on the raster canvas.
void THtTarnelExport::ClipToPath(const vyk::THtPath& Path) {
  TPdfCanvas* c = FPDF->Canvas();
  const vyk::THtCustomPath* path = Path.CustomPath();
  c->NewPath();
  if (!path || path->Count() == 0) {
    // An empty outline leaves nothing inside.
    c->Rectangle(0, 0, 0, 0);
    c->Clip();
  } else {
    AddPathFigures(*path);
    if (Path.FillModeWinding())
      c->Clip();
    else
      c->EoClip();
  }
  c->NewPath();
}

void THtTarnelExport::DrawPathRec(vyk::THtMetaPathRec* Rec) {
  const vyk::THtCustomPath* path = Rec->Path ? Rec->Path->CustomPath() : nullptr;
  if (!path) return;
  TPdfCanvas* c = FPDF->Canvas();
  c->GSave();
  // A gradient outline: the path is stroked into a mask, through which the shading shows.
  const bool shadedStroke = !Rec->Fill && Rec->Pen && IsShadedBrush(Rec->Brush.get()) && !NoTransparency();
  TStrokeMask mask;
  if (shadedStroke)
    mask = BeginStrokeMask(Rec->Pen.get());
  else
    ApplyBrushAndPen(Rec->Brush.get(), 0, Rec->Pen.get(), 0, 1);
  AddPathFigures(*path);
  if (shadedStroke) {
    c->Stroke();
    vyk::TRectF bounds;
    Rec->Path->GetBounds(bounds, nullptr);
    EndStrokeMask(mask, Rec->Brush.get(), Rec->Pen.get(), bounds);
  } else if (!Rec->Fill) {
    c->Stroke();
  } else if (IsShadedBrush(Rec->Brush.get())) {
    vyk::TRectF bounds;
    Rec->Path->GetBounds(bounds, nullptr);
    FillGradient(Rec->Brush.get(), Rec->EvenOdd, bounds);
  } else if (!Rec->EvenOdd) {
    c->Fill();
  } else {
    c->EoFill();
  }
  c->GRestore();
}

// --- pictures

namespace {

// Intersects the clip with D (a rectangle whose height may run upwards).
void ClipToRect(TPdfCanvas* C, const vyk::TRectF& D) {
  C->NewPath();
  C->Rectangle(D.Left, D.Top, D.Right - D.Left, std::fabs(D.Bottom - D.Top));
  C->Closepath();
  C->Clip();
  C->NewPath();
}

}  // namespace

void THtTarnelExport::DrawPictureRecording(vyk::THtMetaImageRec* Rec, vyk::THtMetaList* Recording) {
  TPdfCanvas* c = FPDF->Canvas();
  const vyk::TRectF& d = Rec->RDest;
  c->GSave();
  ClipToRect(c, d);
  vyk::THtMatrixData t;
  t.Init(1, 0, 0, 1, d.Left, d.Top);
  const float w = d.Right - d.Left, h = d.Bottom - d.Top;
  const int32_t pw = Rec->Image->Width, ph = Rec->Image->Height;
  if (std::nearbyint(w) != float(pw) && pw != 0) t.Data[0] = w / float(pw);
  if (ph != 0 && std::nearbyint(std::fabs(h)) != float(ph)) t.Data[3] = std::fabs(h / float(ph));
  t.UpdateFlags();
  c->ConcatToCTM(t.a11(), t.a12(), t.a21(), t.a22(), t.a31(), t.a32(), 6);
  if (!FCurrentMatrix) {
    FCurrentMatrix.emplace();
    FCurrentMatrix->Reset();
  }
  FCurrentMatrix->Multiply(t);
  if (Recording) ReplayRecords(Recording);
  c->GRestore();
}

void THtTarnelExport::DrawImageRec(vyk::THtMetaImageRec* Rec) {
  // A unified recording (the drawing of a picture of its own, an SVG shown as an img)
  // holds its pictures' bytes, not the pictures: made again from them, kept with the
  // record, which frees them.
  if (!Rec->Image && !Rec->ImageData.empty()) {
    try {
      Rec->Image = vyk::THtImagePDF::ClassInfo.CreateFromData(Rec->ImageData);
      Rec->FImageSelfCreated = Rec->Image != nullptr;
    } catch (const std::exception&) {
      Rec->Image = nullptr;
    }
  }
  vyk::THtImage* image = Rec->Image;
  if (!image) return;
  if (image->IsVector && image->Recording) {
    DrawPictureRecording(Rec, dynamic_cast<vyk::THtMetaList*>(image->Recording));
    return;
  }
  platform::TStream* stream = image->GetStream();
  if (!stream) return;
  const uint8_t a = NoTransparency() ? 255 : AlphaOfOpacity(Rec->Opacity);
  const std::string key = std::to_string(reinterpret_cast<uintptr_t>(image));
  std::string name;
  if (const auto found = FImageDictionary.find(key); found != FImageDictionary.end()) {
    name = found->second;
  } else {
    const vyk::THtBytes bytes = image->AsBytes();
    std::unique_ptr<TPdfImage> pdfImage;
    switch (image->ImageFormat) {
      case vyk::ifJPEG: {
        TPdfJpegPicture jpeg;
        if (jpeg.LoadFromBytes(std::vector<uint8_t>(bytes.begin(), bytes.end())))
          pdfImage = std::make_unique<TPdfImage>(FPDF.get(), jpeg, true);
        break;
      }
      case vyk::ifPNG: {
        // Rows the file deflates as PDF reads them go in without decoding; the pixels
        // are the same, only the work is saved.
        if (TPngDeflatedRows rows; PngDeflatedRgbRows(bytes, rows)) {
          pdfImage = TPdfImage::CreatePngDirect(FPDF.get(), std::move(rows), true);
          break;
        }
        TPdfBitmap bitmap;
        // PDF/A-1 holds no soft masks: there the picture is laid over white.
        const bool loaded = NoTransparency() ? LoadPngBitmap(bytes, bitmap) : LoadPngBitmapWithAlpha(bytes, bitmap);
        if (loaded) pdfImage = std::make_unique<TPdfImage>(FPDF.get(), bitmap, true);
        break;
      }
      case vyk::ifBMP: {
        platform::imaging::TImageIO io;
        io.LoadFromStream(std::vector<uint8_t>(bytes.begin(), bytes.end()));
        const platform::imaging::TBitmap24& src = io.Bitmap();
        if (io.Aborted || src.Empty()) break;
        TPdfBitmap bitmap(src.Width(), src.Height(), pf24bit);
        for (int32_t y = 0; y < src.Height(); ++y)
          std::copy_n(src.ScanLine(y), size_t(src.Width()) * 3, bitmap.ScanLine(y));
        pdfImage = std::make_unique<TPdfImage>(FPDF.get(), bitmap, true);
        break;
      }
      default: {
        // Other pictures that decode (GIF, TIFF, ICO) go in as their pixels, by way of
        // PNG: the first frame, its transparency kept. Left out, a GIF never showed.
        if (image->IsVector) break;
        const auto converter = vyk::THtDocumentConverter::ImageConverter();
        const std::unique_ptr<vyk::THtBitmapData> decoded = vyk::DecodeBitmapData(bytes);
        vyk::THtBytes png;
        if (!converter || !decoded || !converter->EncodePNG(*decoded, png) || png.empty()) break;
        TPdfBitmap bitmap;
        const bool loaded = NoTransparency() ? LoadPngBitmap(png, bitmap) : LoadPngBitmapWithAlpha(png, bitmap);
        if (loaded) pdfImage = std::make_unique<TPdfImage>(FPDF.get(), bitmap, true);
        break;
      }
    }
    if (!pdfImage) return;
    name = "TarnelImg" + std::to_string(FImgCounter);
    FPDF->RegisterXObject(pdfImage.release(), name);
    ++FImgCounter;
    FImageDictionary.emplace(key, name);
  }
  TPdfCanvas* c = FPDF->Canvas();
  const vyk::TRectF& d = Rec->RDest;
  c->GSave();
  if (a < 255) SelectAlpha(a, a);
  c->ConcatToCTM(1, 0, 0, -1, 0, 0, 6);
  c->DrawXObject(d.Left, -d.Bottom, d.Right - d.Left, d.Bottom - d.Top, name);
  c->GRestore();
}

namespace {

// Tiles of one fill drawn one by one at most; a finer repeat (a pixel-sized texture
// over a box) keeps the one picture over the whole area.
constexpr size_t kMaxDrawnTiles = 256;

// Where the canvas's own background filling puts the picture: one place per tile.
class TTilePlaces : public vyk::THtCanvas {
 public:
  std::vector<vyk::TRectF> Places;
  void DrawImage(vyk::THtImage*, const vyk::TRectF& R, float) override { Places.push_back(R); }
};

}  // namespace

// Unlike a plain picture the fill keeps its background's size, position and repeat
// (contain, cover, lengths): each tile is drawn at its place, clipped to the area.
void THtTarnelExport::DrawImageFromRec(vyk::THtMetaFillImageRec* Rec) {
  vyk::THtImage* image = Rec->Image;
  TTilePlaces places;
  if (image && Rec->Background && image->Width > 0 && image->Height > 0)
    places.FillImage(Rec->RDest, image, Rec->OriginDeltaX, Rec->OriginDeltaY, Rec->Background.get(), Rec->Opacity,
                     Rec->Radius);
  if (!image || !Rec->Background || places.Places.size() > kMaxDrawnTiles) {
    vyk::THtMetaImageRec plain(Rec->Image, Rec->RSource, Rec->RDest, Rec->Opacity);
    DrawImageRec(&plain);
    return;
  }
  if (places.Places.empty()) return;
  TPdfCanvas* c = FPDF->Canvas();
  c->GSave();
  ClipToRect(c, Rec->RDest);
  for (const vyk::TRectF& r : places.Places) {
    vyk::THtMetaImageRec plain(image, Rec->RSource, r, Rec->Opacity);
    DrawImageRec(&plain);
  }
  c->GRestore();
}

// --- text

void THtTarnelExport::Decoration(const vyk::THtMetaTextRec* Rec, uint32_t Color, uint8_t Alpha, float Y) {
  TPdfCanvas* c = FPDF->Canvas();
  if (Alpha < 255) SelectAlpha(Alpha, Alpha);
  c->SetRGBStrokeColor(PdfColor(Color));
  c->SetLineWidth(1);
  c->MoveTo(Rec->R.Left, Y);
  c->LineTo(Rec->R.Right, Y);
  c->Stroke();
  if (Alpha < 255) ResetAlpha();
}

void THtTarnelExport::SelectFont(const vyk::THtMetaTextRec* Rec) {
  // A family's font stays registered for the document's life, so a name and style met
  // before select the font they resolved to then.
  constexpr size_t kMaxSelectedFonts = 64;
  TPdfCanvas* c = FPDF->Canvas();
  // Deliberately the em the run was measured with: a raster font reports its size in
  // whole points, and 12.8 px text written at 13.33 px overprints the run after it.
  const float size = Rec->Font->Height() > 0 ? Rec->Font->Height() : Rec->Font->Size() * 96 / 72;
  const uint8_t style = PdfStyle(Rec->FontStyle);
  // A name with a style suffix the font took apart ("Calibri Light") draws in its family
  // when the whole name is no family the document knows, as it was measured.
  const platform::String& name =
      Rec->Font->Name() != Rec->Font->Family() && !Rec->Font->DocumentFace() &&
              FPDF->GetTrueTypeFontIndex(platform::StringToUtf8(Rec->Font->Name())) < 0
          ? Rec->Font->Family()
          : Rec->Font->Name();
  if (const auto face = Rec->Font->DocumentFace()) {
    const auto key = std::make_pair(static_cast<const void*>(face.get()), style);
    auto known = FDocumentFonts.find(key);
    if (known == FDocumentFonts.end()) {
      const std::string family = platform::StringToUtf8(name);
      FPDF->AddTrueTypeFont(family);
      TPdfLogFont lf;
      lf.FaceName = name;
      lf.Weight = (style & pfsBold) ? 700 : 400;
      lf.Italic = (style & pfsItalic) != 0;
      known = FDocumentFonts
                  .emplace(key, TPdfFontTrueType::CreateFromFace(FPDF.get(), FPDF->GetTrueTypeFontIndex(family), style,
                                                                 lf, face))
                  .first;
    }
    if (known->second) {
      c->SetPDFFont(known->second, size);
      return;
    }
  }
  if (FPDF->TrueTypeFonts().size() != FSelectedFontsFamilies || FSelectedFonts.size() >= kMaxSelectedFonts) {
    FSelectedFonts.clear();
    FSelectedFontsFamilies = FPDF->TrueTypeFonts().size();
  }
  for (const TSelectedFont& known : FSelectedFonts)
    if (known.Style == style && SameName(known.Name, name)) {
      c->SetPDFFont(known.Font, size);
      return;
    }
  if (TPdfFont* font = c->SetFont(platform::StringToUtf8(name), size, style, -1, -1, false))
    FSelectedFonts.push_back({name, style, font});
}

void THtTarnelExport::DrawTextRun(vyk::THtMetaTextRec* Rec, const TTextPaint& Paint, std::span<const float> Shifts) {
  TPdfCanvas* c = FPDF->Canvas();
  const bool stroked = Paint.Mode != trFill;
  c->GSave();
  if (Paint.FillAlpha < 255 || Paint.StrokeAlpha < 255) SelectAlpha(Paint.FillAlpha, Paint.StrokeAlpha);
  // Upright glyphs in the page's downward y axis: ConcatToCTM(1, 0, 0, -1, 0, 0, 6).
  c->AddContent("1.000000 0.000000 0.000000 -1.000000 0.000000 0.000000 cm\n");
  c->SetRGBFillColor(PdfColor(Paint.Fill));
  if (stroked) {
    c->SetRGBStrokeColor(PdfColor(Paint.Stroke));
    c->SetLineWidth(Paint.StrokeWidth);
    c->SetTextRenderingMode(Paint.Mode);
  }
  vyk::HtReplaceUnits(
      Rec->Text.data(), Rec->Text.size(), u' ', [](uint64_t W) { return vyk::detail::HasUnit(W, u'\u00A0'); },
      [](char16_t C) { return C == u'\u00A0'; });
  // The run was measured in its own reading direction: on a right-to-left run the
  // closing full stop is drawn at the left end, where layout left room for it.
  c->SetRightToLeftText(Rec->TextStyle->RTL);
  // Layout measured the run with the letter spacing after each character: drawn with it
  // as the character spacing, the glyphs stand where layout put them. The page tracks
  // the spacing, so it goes back to none inside the saved state.
  const float spacing = LetterSpacingOf(*Rec);
  if (spacing != 0) c->SetCharSpace(spacing);
  c->TextOutSpaced(Rec->R.Left, -(Rec->R.Top + Rec->Font->Ascent), Rec->Text, Shifts);
  if (spacing != 0) c->SetCharSpace(0);
  c->SetRightToLeftText(false);
  // The page keeps the mode it tracks for synthetic bold: filled again before the restore.
  if (stroked) c->SetTextRenderingMode(trFill);
  c->GRestore();
  if (Paint.Mode == trInvisible) return;
  const float descent = Rec->Font->Descent;
  const uint8_t alpha = Paint.Mode == trStroke ? Paint.StrokeAlpha : Paint.FillAlpha;
  if (Rec->FontStyle.Contains(vyk::hfsUnderline))
    Decoration(Rec, Rec->TextStyle->Color, alpha, std::nearbyint(Rec->R.Bottom - descent / 2));
  if (Rec->FontStyle.Contains(vyk::hfsStrikeOut))
    Decoration(Rec, Rec->TextStyle->Color, alpha, std::nearbyint(Rec->R.Bottom - 2 * descent));
}

void THtTarnelExport::DrawTextRec(vyk::THtMetaTextRec* Rec) {
  if (!Rec->Font) return;
  SelectFont(Rec);
  FLastTextRec = Rec;
  const uint8_t a = NoTransparency() ? 255 : AlphaOfColor(Rec->TextStyle->Color, Rec->Opacity);
  DrawTextRun(Rec, {Rec->TextStyle->Color, a, 0, a});
}

void THtTarnelExport::DrawTextExRec(vyk::THtMetaTextExRec* Rec) {
  if (!Rec->Font) return;
  SelectFont(Rec);
  FLastTextRec = Rec;
  TTextPaint paint;
  paint.Fill = Rec->FillColor;
  paint.FillAlpha = NoTransparency()             ? 255
                    : Rec->HasFill && !Rec->Fill ? AlphaOfColor(Rec->FillColor, Rec->Opacity)
                                                 : AlphaOfColor(0xFF000000u, Rec->Opacity);
  paint.StrokeAlpha = paint.FillAlpha;
  if (Rec->HasStroke) {
    // Deliberately the outline too, which the format of the record leaves to the canvas:
    // an outlined text without a fill (SVG fill none) is stroked, not filled black.
    paint.Stroke = Rec->Stroke ? Rec->Stroke->Color() : Rec->StrokeColor;
    paint.StrokeWidth = Rec->Stroke ? Rec->Stroke->Width() : Rec->StrokeWidth;
    paint.StrokeAlpha = NoTransparency() ? 255 : AlphaOfColor(paint.Stroke, Rec->Opacity);
    paint.Mode = Rec->HasFill ? trFillThenStroke : trStroke;
    if (!Rec->HasFill) paint.FillAlpha = paint.StrokeAlpha;
  } else if (Rec->HasFill && !Rec->Fill && AlphaOfColor(Rec->FillColor, Rec->Opacity) == 0) {
    // A fill of no alpha is text without ink (the text of a marker drawn as a shape):
    // invisible text, which extraction reads and no reader paints, with or without
    // transparency.
    paint.Mode = trInvisible;
    paint.FillAlpha = paint.StrokeAlpha = 255;
  }
  DrawTextRun(Rec, paint, Rec->Spacing);
}

// --- links

void THtTarnelExport::AddLinkRec(vyk::THtMetaLinkRec* Rec) {
  vyk::TRectF r = Rec->R;
  if (FCurrentMatrix) r = FCurrentMatrix->TransformRect(r);
  const double k = 72.0 / double(SourceDPI);
  const TPdfRect rect{float(r.Left * k), float((FPageHeightPixels - r.Bottom) * k), float(r.Right * k),
                      float((FPageHeightPixels - r.Top) * k)};
  const std::string href = platform::StringToUtf8(Rec->Href);
  if (Rec->IsAnchor) {
    // A name met twice keeps its first place.
    const std::string name = "#" + href;
    try {
      FPDF->AddBookMark(rect.Bottom, name);
    } catch (...) {
      // Left unmarked, as a duplicate would be.
    }
    return;
  }
  if (!href.empty() && href[0] == '#')
    FPDF->CreateLink(rect, href, abSolid, 0);
  else
    FPDF->CreateHyperLink(rect, Rec->Href, abSolid, 0);
}

// --- start-up

void InitializeHtTarnelExport() {
  vyk::THtPagedExporter::RegisterExporter(THtTarnelExport::FileFormat(), &THtTarnelExport::ClassInfo);
}

}  // namespace tarnel
