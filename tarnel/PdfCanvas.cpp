/*
 * Turns drawing calls into PDF operators, appended as text to the content stream that SetPage or
 * Bind has attached. Writes go through Out, which answers null when no stream is attached, so
 * nothing is written then. Shapes are composed from the basic path calls, and the
 * device-coordinate variants first map their points to page space and then use the same calls.
 * Saving, restoring and fill colours also update a record on the page, so that synthetic bold
 * knows the current fill. XObjects are entered in the page's resources before the operator that
 * names them is written.
 */
#include "tarnel/PdfCanvas.h"
#include "tarnel/PdfEmfReplay.h"

#include <cmath>
#include <utility>

#include "platform/rtl/String.h"
#include "tarnel/EllipticArc.h"
#include "tarnel/PdfDocument.h"
#include "tarnel/PdfErrors.h"
#include "tarnel/PdfForm.h"
#include "tarnel/PdfObjects.h"
#include "tarnel/PdfPage.h"
#include "tarnel/PdfWrite.h"
#include "tarnel/PdfXref.h"

namespace tarnel {

// One pointer shared by all canvases and read at each RenderMetaFile call, so a replacement takes
// effect from the next replay.
TPdfMetaFileReplay PdfMetaFileReplay = &PdfEmfReplay;

namespace {

// A quarter of a circle as one cubic curve: the control points lie this far along the
// tangents, in radii.
constexpr double kBezierCircle = 0.5522848;

}  // namespace

TPdfCanvas::TPdfCanvas(TPdfDocument* APdfDoc) : FDoc(APdfDoc) {
  // Points per screen pixel: 96 pixels per inch, also assumed without a document, give 72 / 96 =
  // 0.75.
  FFactor = 72.0f / static_cast<float>(APdfDoc ? APdfDoc->ScreenLogPixels() : 96);
  FFactorX = FFactor;
  FFactorY = FFactor;
}

void TPdfCanvas::SetPage(TPdfPage* APage) {
  FPage = APage;
  FPageFontList = APage ? APage->ResourceDictionary("Font") : nullptr;
  // A missing Contents entry, or one that is not a stream, leaves FContents null, and drawing on
  // the page then writes nothing.
  FContents = APage ? dynamic_cast<TPdfStream*>(APage->ValueByName("Contents")) : nullptr;
  // Drops a factor set through SetFactor. FFactorX, FFactorY and the rest of the metafile mapping
  // keep their values across pages.
  FFactor = 72.0f / static_cast<float>(FDoc ? FDoc->ScreenLogPixels() : 96);
  fFakeBoldWrap = false;
  fFakeBoldOn = false;
}

TPdfPage* TPdfCanvas::Page() const {
  if (!FPage) throw EPdfInvalidOperation(std::string_view("GetPage"));
  return FPage;
}

TPdfDocument* TPdfCanvas::Doc() const {
  if (!FDoc) throw EPdfInvalidOperation(std::string_view("GetDoc"));
  return FDoc;
}

// Swaps only these three pointers; factor, mapping and synthetic bold flags stay as they are.
// Passing the answer back to Bind restores the former target.
TPdfCanvas::TBinding TPdfCanvas::Bind(const TBinding& Binding) {
  TBinding previous{FPage, FPageFontList, FContents};
  FPage = Binding.Page;
  FPageFontList = Binding.FontList;
  FContents = Binding.Contents;
  return previous;
}

TPdfWrite* TPdfCanvas::Out() const { return FContents ? &FContents->Writer() : nullptr; }

void TPdfCanvas::Operator(std::string_view Text) {
  if (TPdfWrite* W = Out()) W->Add(Text);
}

// --- graphics state and paths ---

void TPdfCanvas::GSave() {
  if (!FContents) return;
  // The page's fill record is stacked together with the "q", so that the matching GRestore brings
  // back both the real colour and the recorded one. Calls must therefore be paired.
  if (FPage) FPage->PushFakeBoldGS();
  Operator("q\n");
}

void TPdfCanvas::GRestore() {
  if (!FContents) return;
  if (FPage) FPage->PopFakeBoldGS();
  Operator("Q\n");
}

// Decimals limits the precision of all six numbers. Small scale factors suffer most from few
// decimals, which is why the XObject calls ask for 6.
void TPdfCanvas::ConcatToCTM(double a, double b, double c, double d, double e, double f, int Decimals) {
  TPdfWrite* W = Out();
  if (!W) return;
  for (double v : {a, b, c, d, e, f}) W->AddWithSpace(v, Decimals);
  W->Add(std::string_view("cm\n"));
}

void TPdfCanvas::SetFlat(uint8_t flatness) {
  if (TPdfWrite* W = Out()) W->Add(static_cast<int32_t>(flatness)).Add(std::string_view(" i\n"));
}

void TPdfCanvas::SetLineCap(TLineCapStyle linecap) {
  // The enum's ordinal is written as it stands, so its values have to be PDF's own cap numbers, 0
  // to 2. SetLineJoin relies on the same.
  if (TPdfWrite* W = Out()) W->Add(static_cast<int32_t>(linecap)).Add(std::string_view(" J\n"));
}

void TPdfCanvas::SetLineJoin(TLineJoinStyle linejoin) {
  if (TPdfWrite* W = Out()) W->Add(static_cast<int32_t>(linejoin)).Add(std::string_view(" j\n"));
}

void TPdfCanvas::SetLineWidth(double linewidth) {
  if (TPdfWrite* W = Out()) W->AddWithSpace(linewidth).Add(std::string_view("w\n"));
}

void TPdfCanvas::SetMiterLimit(double miterlimit) {
  if (TPdfWrite* W = Out()) W->AddWithSpace(miterlimit).Add(std::string_view("M\n"));
}

void TPdfCanvas::SetDash(std::span<const int32_t> aarray, int32_t phase) {
  TPdfWrite* W = Out();
  if (!W) return;
  W->Add('[');
  // A pattern starting with a zero-length dash is taken for a solid line.
  if (!aarray.empty() && aarray[0] != 0)
    for (int32_t element : aarray) W->AddWithSpace(element);
  // Empty brackets mean a solid line: an empty span and {0, 3} both end up so, while {3, 2} keeps
  // its two lengths. The phase is written in either case.
  W->Add(std::string_view("] ")).Add(phase).Add(std::string_view(" d\n"));
}

void TPdfCanvas::MoveTo(double x, double y) {
  if (TPdfWrite* W = Out()) W->AddWithSpace(x).AddWithSpace(y).Add(std::string_view("m\n"));
}

void TPdfCanvas::LineTo(double x, double y) {
  if (TPdfWrite* W = Out()) W->AddWithSpace(x).AddWithSpace(y).Add(std::string_view("l\n"));
}

void TPdfCanvas::CurveToC(double x1, double y1, double x2, double y2, double x3, double y3) {
  TPdfWrite* W = Out();
  if (!W) return;
  for (double v : {x1, y1, x2, y2, x3, y3}) W->AddWithSpace(v);
  W->Add(std::string_view("c\n"));
}

// The current point serves as the first control point, so a path must already have been started.
void TPdfCanvas::CurveToV(double x2, double y2, double x3, double y3) {
  TPdfWrite* W = Out();
  if (!W) return;
  for (double v : {x2, y2, x3, y3}) W->AddWithSpace(v);
  W->Add(std::string_view("v\n"));
}

// The end point (x3, y3) doubles as the second control point.
void TPdfCanvas::CurveToY(double x1, double y1, double x3, double y3) {
  TPdfWrite* W = Out();
  if (!W) return;
  for (double v : {x1, y1, x3, y3}) W->AddWithSpace(v);
  W->Add(std::string_view("y\n"));
}

void TPdfCanvas::Rectangle(double x, double y, double width, double height) {
  TPdfWrite* W = Out();
  if (!W) return;
  for (double v : {x, y, width, height}) W->AddWithSpace(v);
  W->Add(std::string_view("re\n"));
}

void TPdfCanvas::Closepath() { Operator("h\n"); }

void TPdfCanvas::NewPath() {
  FNewPath = true;
  // Ends the path without painting it. After Clip or EoClip this is also what puts the new clip
  // into force.
  Operator("n\n");
}

void TPdfCanvas::Stroke() { Operator("S\n"); }
void TPdfCanvas::ClosePathStroke() { Operator("s\n"); }
void TPdfCanvas::Fill() { Operator("f\n"); }
// The starred operators use the even-odd rule: a ring inside another stays a hole whatever its
// direction. The plain ones use the nonzero winding rule, where direction counts.
void TPdfCanvas::EoFill() { Operator("f*\n"); }
void TPdfCanvas::FillStroke() { Operator("B\n"); }
void TPdfCanvas::ClosepathFillStroke() { Operator("b\n"); }
void TPdfCanvas::EofillStroke() { Operator("B*\n"); }
void TPdfCanvas::ClosepathEofillStroke() { Operator("b*\n"); }
// Only marks the current path as a clip. A painting operator or NewPath has to follow before the
// clip applies.
void TPdfCanvas::Clip() { Operator("W\n"); }
void TPdfCanvas::EoClip() { Operator("W*\n"); }

// --- colours ---

void TPdfCanvas::TrackFill(uint8_t Kind, TPdfColor RGB, int32_t C, int32_t M, int32_t Y, int32_t K) {
  if (!FPage) return;
  TPdfFakeBoldGState& gs = FPage->FakeBoldGS();
  // Only the colour that belongs to Kind is updated and the other keeps an old value, so a reader
  // must look at FillKind first.
  gs.FillKind = Kind;
  if (Kind == 1)
    gs.FillRGB = RGB;
  else
    gs.FillCMYK = {C, M, Y, K};
}

void TPdfCanvas::SetRGBFillColor(TPdfColor Value) {
  TPdfWrite* W = Out();
  if (!W) return;
  W->AddColorStr(Value).Add(std::string_view("rg\n"));
  // Recorded only once the operator is written, so the record does not run ahead of the stream.
  // Stroke colours are not recorded.
  TrackFill(1, Value, 0, 0, 0, 0);
}

void TPdfCanvas::SetRGBStrokeColor(TPdfColor Value) {
  if (TPdfWrite* W = Out()) W->AddColorStr(Value).Add(std::string_view("RG\n"));
}

void TPdfCanvas::SetCMYKFillColor(int32_t C, int32_t M, int32_t Y, int32_t K) {
  TPdfWrite* W = Out();
  if (!W) return;
  // Percent to PDF's 0 to 1 range: 35 becomes 0.35. The divisor is a double because integer
  // division would turn every ink below 100 into 0. Values are not clamped.
  for (int32_t ink : {C, M, Y, K}) W->AddWithSpace(ink / 100.0);
  W->Add(std::string_view("k\n"));
  TrackFill(2, 0, C, M, Y, K);
}

void TPdfCanvas::SetCMYKStrokeColor(int32_t C, int32_t M, int32_t Y, int32_t K) {
  TPdfWrite* W = Out();
  if (!W) return;
  for (int32_t ink : {C, M, Y, K}) W->AddWithSpace(ink / 100.0);
  W->Add(std::string_view("K\n"));
}

// --- shapes ---

void TPdfCanvas::Ellipse(double x, double y, double width, double height) {
  // Four quarter curves, starting at the middle of the left side. For the box 0, 0, 100, 50 the
  // first runs from (0, 25) to (50, 0) with control points near (0, 11.19) and (22.39, 0).
  const double a = height / 2, e = width / 2, cx = x + e, cy = y + a;
  const double k = kBezierCircle;
  MoveTo(x, cy);
  CurveToC(x, cy - a * k, cx - e * k, y, cx, y);
  CurveToC(cx + e * k, y, x + width, cy - a * k, x + width, cy);
  CurveToC(x + width, cy + a * k, cx + e * k, y + height, cx, y + height);
  // Ends on the starting point but writes no closing operator; a caller that wants a joined
  // outline closes the path itself.
  CurveToC(cx - e * k, y + height, x, cy + a * k, x, cy);
}

void TPdfCanvas::RoundRect(double x1, double y1, double x2, double y2, double cx, double cy) {
  // cx and cy are the full width and height of the corner ellipse, hence the halves. With x from 0
  // to 100 and cx 20, the first straight side runs from 10 to 90. The sign of ry must follow the
  // direction from y1 to y2, or the corners bend outwards.
  const double rx = cx / 2, ry = cy / 2, k = kBezierCircle;
  MoveTo(x1 + rx, y1);
  LineTo(x2 - rx, y1);
  CurveToC(x2 - rx + k * rx, y1, x2, y1 + ry - k * ry, x2, y1 + ry);
  LineTo(x2, y2 - ry);
  CurveToC(x2, y2 - ry + k * ry, x2 - rx + k * rx, y2, x2 - rx, y2);
  LineTo(x1 + rx, y2);
  CurveToC(x1 + rx - k * rx, y2, x1, y2 - ry + k * ry, x1, y2 - ry);
  LineTo(x1, y1 + ry);
  CurveToC(x1, y1 + ry - k * ry, x1 + rx - k * rx, y1, x1 + rx, y1);
  Closepath();
}

// --- XObjects ---

void TPdfCanvas::ExecuteXObject(std::string_view xObject) {
  TPdfWrite* W = Out();
  if (!W) return;
  W->Add('/').AddEscapeName(xObject).Add(std::string_view(" Do\n"));
}

void TPdfCanvas::RegisterXObjectOnPage(std::string_view AXObjectName) {
  TPdfXObject* xobject = Doc()->GetXObject(AXObjectName);
  if (!xobject)
    throw EPdfInvalidValue(platform::FormatString(u"DrawXObject: unknown %s", {platform::Utf8ToString(AXObjectName)}));
  TPdfDictionary* xobjects = FPage ? FPage->ResourceDictionary("XObject") : nullptr;
  if (!xobjects) throw EPdfInvalidValue(std::string_view("DrawXObject: no XObject"));
  // Keyed by name, so drawing the same XObject again on a page adds no second entry.
  if (!xobjects->ValueByName(AXObjectName)) xobjects->AddItem(AXObjectName, xobject);
  // A form's fonts become the page's too, under the form's keys.
  if (const auto* form = dynamic_cast<const TPdfForm*>(xobject); form && FPageFontList)
    for (const TPdfDictionaryElement& element : form->FontList()->List())
      if (!FPageFontList->ValueByName(element.Key()))
        FPageFontList->AddItem(element.Key(), form->FontList()->ValueByName(element.Key()));
}

void TPdfCanvas::DrawXObject(float X, float Y, float AWidth, float AHeight, std::string_view AXObjectName) {
  // Returns before the lookup, so without a content stream even an unknown name raises nothing.
  if (!FContents) return;
  // Registration can throw, so it comes before GSave; otherwise an error would leave a "q" without
  // its "Q".
  RegisterXObjectOnPage(AXObjectName);
  GSave();
  // An image fills the unit square, which this matrix stretches to the box: 200 by 100 at (50, 60)
  // puts the corner (1, 1) at (250, 160). For a form the two sizes act as scale factors on its own
  // coordinates.
  ConcatToCTM(AWidth, 0, 0, AHeight, X, Y, 6);
  ExecuteXObject(AXObjectName);
  GRestore();
}

void TPdfCanvas::DrawXObjectEx(float X, float Y, float AWidth, float AHeight, float ClipX, float ClipY,
                               float ClipWidth, float ClipHeight, std::string_view AXObjectName) {
  if (!FContents) return;
  RegisterXObjectOnPage(AXObjectName);
  GSave();
  // Set before the matrix, so the clip box is in the same units as X and Y and is not scaled with
  // the XObject.
  Rectangle(ClipX, ClipY, ClipWidth, ClipHeight);
  Clip();
  NewPath();
  // NewPath raised the flag for the clip path made here; clearing it keeps PathEnded from
  // reporting that path to the caller.
  FNewPath = false;
  ConcatToCTM(AWidth, 0, 0, AHeight, X, Y, 6);
  ExecuteXObject(AXObjectName);
  GRestore();
}

// --- optional content ---

void TPdfCanvas::BeginMarkedContent(TPdfOptionalContentGroup* Group) {
  TPdfWrite* W = Out();
  // EndMarkedContent tests the same setting, so it must not change between the two calls, or the
  // operators no longer pair up.
  if (!W || !Doc()->UseOptionalContent()) return;
  // No group still opens a sequence, so that the later EndMarkedContent has something to close.
  if (!Group) {
    W->Add(std::string_view("/OC BMC\n"));
    return;
  }
  // The name comes from the object number, so object 17 is "oc17" on whichever page it is used.
  const std::string name = "oc" + UIntToText(static_cast<uint32_t>(Group->ObjectNumber()));
  if (TPdfDictionary* resources = FPage ? FPage->Resources() : nullptr) {
    TPdfDictionary* properties = resources->PdfDictionaryByName("Properties");
    if (!properties) properties = resources->Add("Properties", std::make_unique<TPdfDictionary>(Doc()->Xref()));
    properties->AddItem(name, Group);
  }
  W->Add(std::string_view("/OC /")).Add(name).Add(std::string_view(" BDC\n"));
}

void TPdfCanvas::EndMarkedContent() {
  if (FContents && Doc()->UseOptionalContent()) Operator("EMC\n");
}

// --- device coordinates ---

float TPdfCanvas::DeviceToViewX(double x) const {
  // Window to viewport. With window origin 100, sizes 400 and 200 and viewport origin 10, x = 150
  // gives 50 * 200 / 400 + 10 = 35. The window size must not be zero.
  return static_cast<float>((x - FWinOrg.X) * FViewSize.X / FWinSize.X + FViewOrg.X);
}

float TPdfCanvas::DeviceToViewY(double y) const {
  return static_cast<float>((y - FWinOrg.Y) * FViewSize.Y / FWinSize.Y + FViewOrg.Y);
}

float TPdfCanvas::FloatToPdfX(float x) const {
  // The order matters: viewport, then world factor and offset, then device scale, and last the
  // page offset, which is therefore not scaled. FWorldCos and FWorldSin take no part, so a
  // rotation is not applied here.
  return static_cast<float>(FOffsetXDef + (FWorldOffsetX + DeviceToViewX(x) * FWorldFactorX) * FDevScaleX);
}

float TPdfCanvas::FloatToPdfY(float y) const {
  const int32_t height = FPage ? FPage->PageHeight() : 0;
  // Metafile y grows downwards and PDF y upwards, hence the subtraction from the page height. With
  // height 842, zero offsets, world factor 1 and device scale 0.75, a view y of 100 lands at 767.
  return static_cast<float>(height - FOffsetYDef - (FWorldOffsetY + DeviceToViewY(y) * FWorldFactorY) * FDevScaleY);
}

void TPdfCanvas::CurveToInt(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3) {
  CurveToC(IntToPdfX(x1), IntToPdfY(y1), IntToPdfX(x2), IntToPdfY(y2), IntToPdfX(x3), IntToPdfY(y3));
}

void TPdfCanvas::RoundRectInt(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t cx, int32_t cy) {
  // The corner height is negated because mapped y values fall from y1 to y2. With scales of 1, cy
  // = 10 gives ry = -5, and a top at 800 has its first corner end at 795.
  RoundRect(IntToPdfX(x1), IntToPdfY(y1), IntToPdfX(x2), IntToPdfY(y2),
            static_cast<float>(cx) * FDevScaleX * FWorldFactorX, -static_cast<float>(cy) * FDevScaleY * FWorldFactorY);
}

TPdfRect TPdfCanvas::BoxToPdfRect(const vyk::TRect& rect, bool normalize) const {
  // The last pixel inside, in float: a side at the least integer has none before it.
  TPdfRect r{IntToPdfX(rect.Left), IntToPdfY(rect.Top), FloatToPdfX(static_cast<float>(rect.Right) - 1),
             FloatToPdfY(static_cast<float>(rect.Bottom) - 1)};
  // The flip of y leaves Top above Bottom in value. At page height 100 and unit scales, a device
  // box from 0 to 10 maps to Top 100 and Bottom 91; normalizing swaps them.
  if (normalize) NormalizePdfRect(r);
  return r;
}

void TPdfCanvas::NormalizePdfRect(TPdfRect& rect) {
  if (rect.Left > rect.Right) std::swap(rect.Left, rect.Right);
  if (rect.Top > rect.Bottom) std::swap(rect.Top, rect.Bottom);
}

void TPdfCanvas::NormalizeRect(vyk::TRect& rect) {
  if (rect.Left > rect.Right) std::swap(rect.Left, rect.Right);
  if (rect.Top > rect.Bottom) std::swap(rect.Top, rect.Bottom);
}

void TPdfCanvas::ArcInt(int32_t centerx, int32_t centery, int32_t width, int32_t height, int32_t startx,
                        int32_t starty, int32_t endx, int32_t endy, bool clockwise, int32_t kind,
                        vyk::TPoint& position) {
  teaDrawArray commands;
  // The arc is built in device units and mapped point by point below. When the builder reports
  // failure, nothing is written and position keeps the caller's value.
  if (!BuildEllipticArc(centerx, centery, width, height, startx, starty, endx, endy, clockwise, kind, commands))
    return;
  for (const teaDrawtype& c : commands) switch (c.res) {
      case caMoveto:
        MoveToFloat(c.pts[0].X, c.pts[0].Y);
        break;
      case caLine:
        LineToFloat(c.pts[0].X, c.pts[0].Y);
        break;
      case caCurve:
        CurveToC(FloatToPdfX(c.pts[0].X), FloatToPdfY(c.pts[0].Y), FloatToPdfX(c.pts[1].X), FloatToPdfY(c.pts[1].Y),
                 FloatToPdfX(c.pts[2].X), FloatToPdfY(c.pts[2].Y));
        break;
      case caPosition:
        // Stays in device units, unlike the drawn points. In the default rounding mode halves go
        // to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
        position = {static_cast<int32_t>(std::nearbyint(c.pts[0].X)),
                    static_cast<int32_t>(std::nearbyint(c.pts[0].Y))};
        break;
    }
}

void TPdfCanvas::RenderMetaFile(std::span<const uint8_t> MetaFile, const TPdfMetaFileReplayArgs& Args) {
  if (!PdfMetaFileReplay) throw EPdfInvalidOperation(std::string_view("RenderMetaFile"));
  PdfMetaFileReplay(*this, MetaFile, Args);
}

}  // namespace tarnel
