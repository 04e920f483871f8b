#include "vyk/htpdf/PDFCanvas.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/rtl/Exception.h"
#include "vyk/htcanvas/Brush.h"
#include "vyk/htcanvas/CanvasMath.h"
#include "vyk/htcanvas/CustomPath.h"
#include "vyk/htcanvas/Image.h"
#include "vyk/htcanvas/Pen.h"
#include "vyk/htcanvas/TextRun.h"
#include "vyk/htfonts/HtLayout.h"
#include "vyk/htfonts/OTFFont.h"
#include "vyk/htfonts/OTFGlyphTable.h"
#include "vyk/htpdf/PDFAnnotation.h"
#include "vyk/htpdf/PDFFontCollection.h"
#include "vyk/htpdf/PDFImage.h"
#include "vyk/htpdf/PDFWriter.h"

namespace vyk {

HT_CANVAS_CLASS_IMPL(THtPDFCanvas, THtCanvas, THtPDFCanvasClassInfo);

namespace {

// The largest move along a line of text, in thousandths of an em.
constexpr double kMaxTextShift = 1e9;

// CSS pixels to PDF points.
constexpr float kPointsPerPixel = 72.0f / 96.0f;

// The page height in points, as the page transform places the origin.
int32_t PageHeightPoints(const THtCanvasScene& Scene) {
  return HtRoundToInt(static_cast<double>(Scene.ViewPort.Bottom) * 72 / 96);
}

// Shaping offers no other font: characters without a glyph stay glyph 0.
TOTFFont* NoFallbackFont(uint32_t, uint16_t, void*) { return nullptr; }

// A fresh, all-zero record is of the identity's kind too.
bool IsIdentity(const THtMatrixData& M) { return M.Flags == mfIdentity; }

}  // namespace

// --- class-level operations ---

THtStringList* THtPDFCanvasClassInfo::AllFonts() const {
  throw platform::Exception(std::string_view("PDF canvas should be not used for UI"));
}

THtFontClass THtPDFCanvasClassInfo::FontClass() const { return &THtFontPDF::ClassInfo; }

THtImageClass THtPDFCanvasClassInfo::ImageClass() const { return &THtImagePDF::ClassInfo; }

THtPathClass THtPDFCanvasClassInfo::PathClass() const { return &THtCustomPath::ClassInfo; }

float THtPDFCanvasClassInfo::MeasureString(const String&, THtFont*, const THtTextStyle&, float, int32_t,
                                           int32_t) const {
  return 0;
}

// --- life ---

THtPDFCanvas::THtPDFCanvas(THtFontCollection* AFontCollection, THtObjectList* AImageList)
    : FStream(std::make_unique<platform::TMemoryStream>()),
      FOut(std::make_unique<THtPDFWriter>(*FStream)),
      FImageList(AImageList) {
  SetFontCollection(AFontCollection);
}

THtPDFCanvas::~THtPDFCanvas() = default;

// --- scene and state ---

void THtPDFCanvas::BeginScene(const THtCanvasScene& AScene) {
  // Pixels with y down become points with y up from the page's bottom edge.
  FOut->Name("0.75 0 0 -0.75 0 ").Int(PageHeightPoints(AScene)).Name("cm ");
  THtCanvas::BeginScene(AScene);
}

void THtPDFCanvas::EndScene() {
  EndText();
  THtCanvas::EndScene();
}

void THtPDFCanvas::SaveState() {
  EndText();
  THtCanvas::SaveState();
  FOut->Name("q ");
}

void THtPDFCanvas::RestoreState() {
  EndText();
  // Deliberately nothing for a restore without a save: an unbalanced Q is an error in
  // the content stream.
  if (FStateStackIndex < 0) return;
  THtCanvas::RestoreState();
  FOut->Name("Q ");
}

void THtPDFCanvas::MatrixTransform(const THtMatrixData& M, bool Add) {
  EndText();
  const THtMatrixData before = FCurrentMatrix;
  THtCanvas::MatrixTransform(M, Add);
  THtMatrixData m = M;
  if (!Add && !IsIdentity(before)) {
    // Content streams only concatenate: replacing the transform concatenates what
    // turns the one in force into M.
    THtMatrixData undo = before;
    if (undo.Inverse()) {
      undo.Multiply(M);
      m = undo;
    }
  }
  FOut->Float(m.a11()).Float(m.a12()).Float(m.a21()).Float(m.a22()).Float(m.a31()).Float(m.a32()).Name("cm ");
}

// --- colours, fills and strokes ---

void THtPDFCanvas::EndText() {
  if (!FLastFont) return;
  FOut->Name("ET Q\r");
  FLastFont = nullptr;
}

void THtPDFCanvas::WriteFillColor(uint32_t Color, const char* Suffix) {
  String converted;
  if (FColorConversion && FColorConversion(Color, converted)) {
    FOut->Name(converted).Name(" k ").Name(Suffix);
    return;
  }
  FOut->Color(Color).Name("rg ").Name(Suffix);
}

void THtPDFCanvas::WriteFill(THtBrush* Brush) {
  if (Brush->Kind != hbSolid) {
    const int32_t index = Brushes.Add(Brush->Clone());
    FOut->Name("q W n ");
    const THtMatrixData& m = Brush->Matrix();
    if (!IsIdentity(m))
      FOut->Float(m.a11()).Float(m.a12()).Float(m.a21()).Float(m.a22()).Float(m.a31()).Float(m.a32()).Name("cm ");
    FOut->Name("/B").Int(index).Name(" sh Q ");
    return;
  }
  WriteFillColor(Brush->Color(), "f ");
}

void THtPDFCanvas::WriteStroke(THtPen* Pen) {
  String converted;
  if (FColorConversion && FColorConversion(Pen->Color(), converted)) {
    FOut->Name(converted).Name(" K ").Float(Pen->Width()).Name("w S ");
    return;
  }
  FOut->Color(Pen->Color()).Name("RG ").Float(Pen->Width()).Name("w S ");
}

// --- paths ---

void THtPDFCanvas::WritePath(THtPath* Path) {
  EndText();
  THtCustomPath* path = Path ? Path->CustomPath() : nullptr;
  if (!path) return;
  THtPDFWriter& w = *FOut;
  // The current point and the start of the figure: quadratic curves and arcs start
  // from them.
  TPointF current{}, figureStart{};
  bool hasCurrent = false;
  auto moveTo = [&](const TPointF& P) {
    w.Moveto(P.X, P.Y);
    current = figureStart = P;
    hasCurrent = true;
  };
  auto lineTo = [&](const TPointF& P) {
    if (!hasCurrent) return moveTo(P);
    w.Lineto(P.X, P.Y);
    current = P;
  };
  auto curveTo = [&](const TPointF& A, const TPointF& B, const TPointF& C) {
    if (!hasCurrent) moveTo(A);
    w.Curveto(A.X, A.Y, B.X, B.Y, C.X, C.Y);
    current = C;
  };
  for (int32_t r = 0; r < path->Count(); ++r) {
    const THtPathRec& rec = *path->GetRec(r);
    const TPointFArray& p = rec.Points;
    switch (rec.Kind) {
      case prMoveTo:
        moveTo(rec.Point);
        break;
      case prLineTo:
        lineTo(rec.Point);
        break;
      case prCurveTo:
        for (size_t i = 0; i + 2 < p.size(); i += 3) curveTo(p[i], p[i + 1], p[i + 2]);
        break;
      case prArc: {
        if (p.size() < 3) break;
        // The record's angles are geometric; the arc geometry turns them into the
        // parametric ones the Bézier quarters need, so ellipses come out right too.
        const THtArcGeometry arc = HtArcGeometry(rec);
        TPointFArray q;
        THtPath::ArctoBezier(arc.Center.X, arc.Center.Y, arc.RadiusX, arc.RadiusY, arc.StartAngle, arc.SweepAngle, q);
        if (q.empty()) break;
        lineTo(q[0]);
        for (size_t i = 1; i + 2 < q.size(); i += 3) curveTo(q[i], q[i + 1], q[i + 2]);
        break;
      }
      case prStartFigure:
        break;
      case prCloseFigure:
        if (hasCurrent) {
          w.Name("h ");
          current = figureStart;
        }
        break;
      case prEllipse:
        if (p.size() < 2) break;
        w.Ellipse(p[0].X, p[0].Y, p[1].X, p[1].Y);
        current = figureStart = {p[0].X, p[0].Y + p[1].Y / 2};
        hasCurrent = true;
        break;
      case prQCurveto:
        // Unlike refusing the record, each (control, end) pair is drawn as the cubic
        // curve of the same shape.
        for (size_t i = 0; i + 1 < p.size(); i += 2) {
          const TPointF start = hasCurrent ? current : p[i];
          const TPointF c = p[i], e = p[i + 1];
          curveTo({start.X + 2.0f / 3 * (c.X - start.X), start.Y + 2.0f / 3 * (c.Y - start.Y)},
                  {e.X + 2.0f / 3 * (c.X - e.X), e.Y + 2.0f / 3 * (c.Y - e.Y)}, e);
        }
        break;
      case prPolyline:
        for (const TPointF& v : p) lineTo(v);
        break;
    }
  }
}

void THtPDFCanvas::IntersectClip(const TRectF& R) {
  EndText();
  FOut->Float(R.Left).Float(R.Top).Float(R.Right - R.Left).Float(R.Bottom - R.Top).Name("re W n ");
}

void THtPDFCanvas::IntersectClip(THtPath* ClipPath) {
  WritePath(ClipPath);
  FOut->Name("W n ");
}

void THtPDFCanvas::DrawPath(THtPen* Pen, THtPath* Path) {
  WritePath(Path);
  WriteStroke(Pen);
}

void THtPDFCanvas::FillPath(THtBrush* Brush, THtPath* Path) {
  EndText();
  WritePath(Path);
  WriteFill(Brush);
}

void THtPDFCanvas::DrawLine(THtPen* Pen, float x1, float y1, float x2, float y2) {
  EndText();
  FOut->Color(Pen->Color()).Name("RG ").Float(Pen->Width()).Name(" w ");
  FOut->Float(x1).Float(y1).Name("m ").Float(x2).Float(y2).Name("l S ");
}

void THtPDFCanvas::DrawRectangle(THtPen* Pen, float X, float Y, float w, float h) {
  EndText();
  // The stroke stays inside the rectangle.
  const float W = Pen->Width();
  FOut->Float(X + W / 2).Float(Y + W / 2).Float(w - W).Float(h - W).Name("re ");
  WriteStroke(Pen);
}

void THtPDFCanvas::FillRectangle(THtBrush* Brush, float X, float Y, float w, float h) {
  EndText();
  FOut->Float(X).Float(Y).Float(w).Float(h).Name("re ");
  WriteFill(Brush);
}

void THtPDFCanvas::DrawEllipse(THtPen* Pen, float X, float Y, float w, float h) {
  EndText();
  FOut->Ellipse(X, Y, w, h);
  WriteStroke(Pen);
}

void THtPDFCanvas::FillEllipse(THtBrush* Brush, float X, float Y, float w, float h) {
  EndText();
  FOut->Ellipse(X, Y, w, h);
  WriteFill(Brush);
}

// --- text ---

namespace {

// A run whose clusters go backwards somewhere or hold several glyphs (a mark raised
// over its letter in a right-to-left run too: it would read as a line of its own).
bool NeedsActualText(const THtLayout& Layout) {
  const auto& g = Layout.Glyphs;
  for (size_t i = 1; i < g.size(); ++i)
    if (g[i].Cluster <= g[i - 1].Cluster) return true;
  if (Layout.RightToLeft())
    for (const THtLayoutGlyph& glyph : g)
      if (glyph.YOffset != 0) return true;
  return false;
}

}  // namespace

void THtPDFCanvas::WriteGlyphs(const TPDFFontData& Data, const THtLayout& Layout, float Size) {
  const TOTFFont& font = *Data.OTFFont;
  const float scale = Size / static_cast<float>(font.UnitsPerEm());
  const size_t n = Layout.Glyphs.size();
  std::vector<uint16_t> run;
  run.reserve(n);
  // A run without offsets and with the font's own advances is one string; otherwise
  // the moves between glyphs go into a TJ array (thousandths of an em, ISO 32000-1,
  // 9.4.3) and vertical offsets into the text rise.
  bool plain = true;
  for (const THtLayoutGlyph& g : Layout.Glyphs)
    if (g.XOffset != 0 || g.YOffset != 0 || std::fabs(g.Advance - font.GetAdvance(g.Glyph) * scale) > 0.001f) {
      plain = false;
      break;
    }
  if (plain) {
    for (size_t k = 0; k < n; ++k) run.push_back(Layout.Glyphs[Layout.RightToLeft() ? n - 1 - k : k].Glyph);
    FOut->HexString(std::span<const uint16_t>(run)).Name("Tj ");
    return;
  }
  THtPDFWriter& w = *FOut;
  float pen = 0;    // where the layout puts the next glyph's origin
  float placed = 0;  // where the text position stands
  float rise = 0;
  bool open = false;
  auto flush = [&] {
    if (!run.empty()) {
      w.HexString(std::span<const uint16_t>(run));
      run.clear();
    }
  };
  for (size_t k = 0; k < n; ++k) {
    const THtLayoutGlyph& g = Layout.Glyphs[Layout.RightToLeft() ? n - 1 - k : k];
    if (g.YOffset != rise) {
      if (open) {
        flush();
        w.Name("] TJ ");
        open = false;
      }
      rise = g.YOffset;
      w.Float(rise).Name("Ts ");
    }
    if (!open) {
      w.Name("[");
      open = true;
    }
    const float target = pen + g.XOffset;
    // Whole thousandths of an em are plenty; the text position follows the move as
    // written, so rounding never adds up along the line.
    // A glyph placed past any page (a damaged font's advance) moves at most a page's width
    // of ems: llround of a larger move answers the least 64-bit value.
    const double move = double(target - placed) * 1000 / Size;
    const int64_t shift = std::isfinite(move) ? std::llround(std::clamp(move, -kMaxTextShift, kMaxTextShift)) : 0;
    if (shift != 0) {
      flush();
      w.Int(-shift);
      placed += static_cast<float>(shift) * Size / 1000;
    }
    run.push_back(g.Glyph);
    placed += font.GetAdvance(g.Glyph) * scale;
    pen += g.Advance;
  }
  flush();
  w.Name("] TJ ");
  if (rise != 0) w.Name("0 Ts ");
}

void THtPDFCanvas::DrawString(const String& s, const TRectF& R, THtFont* Font, const THtTextStyle& TextStyle,
                              int32_t AFirstChar, int32_t ALength) {
  auto* font = dynamic_cast<THtFontPDF*>(Font);
  // Pages recorded with another canvas's fonts draw with this collection's face of
  // the same name, size and style.
  if (!font && Font)
    if (auto* collection = dynamic_cast<THtPDFFontCollection*>(FontCollection()))
      font = dynamic_cast<THtFontPDF*>(collection->GetFont(Font->Name(), Font->Height(), Font->Style()));
  if (!font || !font->FontData || !font->FontData->OTFFont) return;
  TPDFFontData& data = *font->FontData;
  TOTFFont& file = *data.OTFFont;

  const size_t first = AFirstChar > 0 ? static_cast<size_t>(AFirstChar - 1) : 0;
  std::u16string_view slice = first < s.size() ? std::u16string_view(s).substr(first) : std::u16string_view();
  if (ALength >= 0) slice = slice.substr(0, static_cast<size_t>(ALength));
  const float size = font->Height();
  THtLayout layout;
  if (!file.Layout(slice, size, layout)) file.ApplyFallback(layout, NoFallbackFont, this);
  file.ApplyFeatures(layout);

  float x = R.Left;
  // The baseline lies the ascent below the line's top.
  float d = font->Ascent;
  if (FLastFont == &data && HtNearlyEqual(FLastFontSize, size) && HtNearlyEqual(FLastFontY, R.Top)) {
    if (TextStyle.Color != FLastFontColor) WriteFillColor(TextStyle.Color, "");
    x = R.Left - FLastFontX;
    d = 0;
  } else {
    EndText();
    FOut->Name("q 1 0 0 -1 0 ").Float(R.Top).Name("cm ");
    WriteFillColor(TextStyle.Color, "");
    FOut->Name("BT /").Name(font->ID).Name(" ").Float(size).Name("Tf ");
    FLastFont = &data;
    FLastFontSize = size;
    FLastFontY = R.Top;
    FLastFontX = 0;
  }
  FLastFontColor = TextStyle.Color;
  FOut->Float(x).Float(-d).Name("Td ");
  // A run whose glyphs do not follow its characters cluster by cluster (an Indic
  // syllable reordered, a cluster of several glyphs) copies back through an ActualText
  // span of its characters (ISO 32000-1, 14.9.4).
  // A right-to-left run's text goes last character first, as extraction reads its
  // glyphs from the left.
  const bool spanned = NeedsActualText(layout);
  if (spanned) {
    String actual(slice);
    if (layout.RightToLeft()) std::reverse(actual.begin(), actual.end());
    FOut->Name("/Span<</ActualText").HexString(u"\uFEFF" + actual).Name(">> BDC ");
  }
  WriteGlyphs(data, layout, size);
  if (spanned) FOut->Name("EMC ");

  if (data.CIDMin == 0) {
    data.CIDMin = 65535;
    data.GIDMin = 65535;
  }
  for (const THtLayoutGlyph& g : layout.Glyphs) {
    data.GIDMin = std::min<int32_t>(data.GIDMin, g.Glyph);
    data.GIDMax = std::max<int32_t>(data.GIDMax, g.Glyph);
    if (file.glyf) file.glyf->MarkUsed(g.Glyph);
  }
  // Deliberately the text each glyph stands for, as shaping left it, rather than a look
  // back from glyph to character through cmap: ligatures, contextual forms and
  // conjuncts have no cmap entry, and a glyph several characters share has one only.
  data.RecordGlyphs(layout, slice, spanned);
  for (const char16_t c : s) {
    data.CIDMin = std::min<int32_t>(data.CIDMin, c);
    data.CIDMax = std::max<int32_t>(data.CIDMax, c);
  }
  FLastFontX += x;

  if (font->Style().Contains(hfsUnderline)) {
    EndText();
    DrawLine(GetPen(TextStyle.DecorationColor, 1), R.Left, R.Bottom, R.Right, R.Bottom);
  }
}

// --- images ---

void THtPDFCanvas::DrawImage(THtImage* Image, const TRectF& R, float Opacity) {
  EndText();
  if (!Image || !FImageList) return;
  // Vector pictures replay their drawing onto the page.
  if (Image->IsVector && Image->Recording) return THtCanvas::DrawImage(Image, R, Opacity);
  int32_t index = FImageList->IndexOf(Image);
  if (index < 0) {
    // Unlike adding an entry per call, a picture drawn again (through the same object
    // or another with the same bytes) is stored once.
    const THtBytes bytes = Image->AsBytes();
    const THtMD5Digest digest = HtMD5(bytes);
    for (int32_t i = 0; i < FImageList->Count() && index < 0; ++i) {
      const auto* entry = dynamic_cast<const THtImagePDF*>(FImageList->Get(i));
      if (entry && entry->SourceSize == bytes.size() && entry->SourceDigest == digest) index = i;
    }
    if (index < 0) {
      auto entry = std::unique_ptr<THtImagePDF>(
          static_cast<THtImagePDF*>(THtImagePDF::ClassInfo.CreateFromData(bytes)));
      entry->Width = Image->Width;
      entry->Height = Image->Height;
      entry->SourceSize = bytes.size();
      entry->SourceDigest = digest;
      index = FImageList->Add(entry.release());
    }
  }
  FOut->Name("q ").Float(R.Right - R.Left).Name("0 0 ").Float(R.Top - R.Bottom).Float(R.Left).Float(R.Bottom);
  FOut->Name("cm /Im").Int(index).Name(" Do Q\r");
}

// --- links ---

void THtPDFCanvas::DrawLink(const TRectF& R, const String& Href, bool IsAnchor) {
  if (IsAnchor) return;
  // Script addresses never become link actions.
  if (THtPDFAnnotaion::ActionOf(Href) == plaNone) return;
  THtMatrixData page;
  page.Init(kPointsPerPixel, 0, 0, -kPointsPerPixel, 0, static_cast<float>(PageHeightPoints(Scene)));
  const TRectF r = page.TransformRect(FCurrentMatrix.TransformRect(R));
  Annotations.Add(new THtPDFAnnotaion(r, Href));
}

}  // namespace vyk
