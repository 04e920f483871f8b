// The handlers of TPDFProcessor that build the current path, paint it as SVG path
// elements, clip, set the line style and the colours (ISO 32000-1, 8.5, 8.4.3 and 8.6.8).
#include <cmath>

#include "vyk/htcanvas/CustomMatrix.h"
#include "vyk/htcanvas/CustomPath.h"
#include "vyk/htcanvas/SVGWriter.h"
#include "vyk/htmlcss/StyleIndexer.h"
#include "vyk/htoffice/pdf/PDFArray.h"
#include "vyk/htoffice/pdf/PDFColorSpace.h"
#include "vyk/htoffice/pdf/PDFDictionary.h"
#include "vyk/htoffice/pdf/PDFDocument.h"
#include "vyk/htoffice/pdf/PDFOutput.h"
#include "vyk/htoffice/pdf/PDFProcessor.h"
#include "vyk/htoffice/pdf/PDFReaderUtils.h"
#include "vyk/htoffice/pdf/PDFState.h"
#include "vyk/htoffice/pdf/PDFStreamObject.h"
#include "vyk/htoffice/pdf/PDFTokenizer.h"
#include "vyk/htutils/Colors.h"
#include "vyk/htutils/Numbers.h"

namespace vyk {

namespace {

// A channel of RG and G (truncated) and of rg and g (rounded, halves to even); a value
// outside 0..255 comes out as 255.
uint32_t Channel(double Value, bool Rounded) {
  // A value of 0.5 gives 127.5 here: truncated it is 127, rounded half to even it is 128, so RG
  // and rg can differ by one for the same operand.
  const double v = Rounded ? HtRoundHalfEven(Value * 255) : std::trunc(Value * 255);
  // The range is tested before the cast, which would be undefined for a value that does not fit;
  // NaN fails both comparisons and so comes out as 255 too.
  return v >= 0 && v <= 255 ? static_cast<uint32_t>(v) : 255u;
}

// Packs an opaque colour with red in bits 16 to 23, green in 8 to 15 and blue in the low byte: 1,
// 0, 0 gives 0xFFFF0000. PackedOperands lays its components out the other way round.
uint32_t DeviceColor(double R, double G, double B, bool Rounded) {
  return 0xFF000000u | Channel(R, Rounded) << 16 | Channel(G, Rounded) << 8 | Channel(B, Rounded);
}

// These codes are what FillSpaceKind and StrokeSpaceKind hold, and rg, g, k and their stroke forms
// set the same numbers directly, so both places must change together. 0 stands for any other
// family, such as ICCBased or Indexed.
uint8_t SpaceKindOf(const std::string& Name) {
  if (Name == "DeviceRGB") return 1;
  if (Name == "DeviceGray") return 2;
  if (Name == "DeviceCMYK") return 3;
  if (Name == "Pattern") return 4;
  return 0;
}

// A double beyond the range of float has no defined conversion, so large and infinite values stop
// at 1e30 with their sign; NaN passes through unchanged.
float ClampedFloat(double Value) {
  constexpr double kMax = 1e30;
  return static_cast<float>(Value > kMax ? kMax : (Value < -kMax ? -kMax : Value));
}

}  // namespace

// --- path construction ---

void TPDFProcessor::m() {
  // Operands count back from the last one written: for "100 200 m", Number(2) is 100 and Number(1)
  // is 200. With fewer than two the path stays as it is, but the tolerance below is still set.
  if (OperandCount() >= 2) Path->MoveTo(static_cast<float>(Number(2)), static_cast<float>(Number(1)));
  const THtMatrixData& tm = State->TextMatrix->Matrix;
  // The tolerance shrinks as the scale grows: a sum of 2 gives 0.02. The floor of 0.01 prevents a
  // division by zero and caps the tolerance at 4.
  Path->Tolerance = 0.04f / std::max(0.01f, std::fabs(tm.a11()) + std::fabs(tm.a12()));
}

void TPDFProcessor::l() {
  if (OperandCount() >= 2) Path->LineTo(static_cast<float>(Number(2)), static_cast<float>(Number(1)));
}

// CurvePoints is a buffer shared by c, v and y: two control points, then the end point. The curve
// starts at the path's last point, so only three points are passed on.
void TPDFProcessor::c() {
  if (OperandCount() < 6 || !ImagesOn()) return;
  CurvePoints[0] = {static_cast<float>(Number(6)), static_cast<float>(Number(5))};
  CurvePoints[1] = {static_cast<float>(Number(4)), static_cast<float>(Number(3))};
  CurvePoints[2] = {static_cast<float>(Number(2)), static_cast<float>(Number(1))};
  Path->AddBeziers(CurvePoints);
}

void TPDFProcessor::v() {
  if (!ImagesOn()) return;
  // The first control point is the current point itself, so it must be read before the curve is
  // added.
  CurvePoints[0] = Path->LastPoint();
  CurvePoints[1] = {static_cast<float>(Number(4)), static_cast<float>(Number(3))};
  CurvePoints[2] = {static_cast<float>(Number(2)), static_cast<float>(Number(1))};
  Path->AddBeziers(CurvePoints);
}

void TPDFProcessor::y() {
  if (!ImagesOn()) return;
  CurvePoints[0] = {static_cast<float>(Number(4)), static_cast<float>(Number(3))};
  CurvePoints[1] = {static_cast<float>(Number(2)), static_cast<float>(Number(1))};
  // The second control point coincides with the end point, hence the copy.
  CurvePoints[2] = CurvePoints[1];
  Path->AddBeziers(CurvePoints);
}

void TPDFProcessor::re() {
  if (!ImagesOn()) return;
  Path->AddRectangle(static_cast<float>(Number(4)), static_cast<float>(Number(3)), static_cast<float>(Number(2)),
                     static_cast<float>(Number(1)));
}

void TPDFProcessor::h() { Path->CloseFigure(); }

// Ends a path without painting it. A clip taken from it survives, because Clip works on a copy.
void TPDFProcessor::n() { Path->Clear(); }

// --- painting ---

bool TPDFProcessor::PathVisible() {
  // ClipBox is kept in coordinates already mapped by the matrix in force when Clip ran, so the
  // path's bounds are mapped by the CTM before the two are compared.
  if (!State->HasClipBox()) return true;
  TRectF bounds;
  Path->GetBounds(bounds, &State->CTM);
  return HtRectsOverlapS(bounds, State->ClipBox);
}

float TPDFProcessor::StrokeWidth() const {
  // The length of the matrix's first row serves as the scale, so rotation does not change the
  // width: rows (2, 0) and (0, 2) both count as 2. With a scale of 2.6666, a line width of 3 comes
  // out as 6.
  return static_cast<float>(std::hypot(State->CTM.a11(), State->CTM.a12()) * State->LineWidth / 1.3333);
}

String TPDFProcessor::StrokeAttributes() {
  return THtSVGWriter::StrokeStyle(State->StrokeColor, StrokeWidth(), static_cast<THtPenStyle>(State->DashStyle),
                                   State->DashArray);
}

String TPDFProcessor::StrokeCSS() {
  return THtSVGWriter::StrokeStyleCSS(State->StrokeColor, StrokeWidth(), static_cast<THtPenStyle>(State->DashStyle),
                                      State->DashArray);
}

String TPDFProcessor::BlendPart() const {
  // Normal blending needs no attribute, so the callers can append the result unconditionally; the
  // leading space separates it from what stands before.
  if (State->BlendMode.empty() || State->BlendMode == "Normal") return {};
  return u" style=\"mix-blend-mode:" + platform::LowerCase(platform::Utf8ToString(State->BlendMode)) + u"\"";
}

// Decides how the current fill is to be written, but also acts: a pattern is painted from here,
// while Path is still intact. Call it once for each painting operator, after the visibility tests
// and before the path is cleared. Color is set only when the result is not fkPattern.
TPDFProcessor::TFillKind TPDFProcessor::FillWritten(uint32_t& Color) {
  if (State->FillSpaceKind == 4) {
    PaintPattern();
    return fkPattern;
  }
  Color = State->FillColorWithAlpha();
  if (Color == 0) return fkNone;
  if (State->Overprint && State->OverprintMode == 1 && State->FillSpaceKind == 3 && Color == 0xFF000000u)
    return fkNone;
  if (Color == 0xFFFFFFFFu && (State->BlendMode == "Multiply" || State->BlendMode == "Overlay")) return fkNone;
  return fkColor;
}

void TPDFProcessor::Stroke(bool Close) {
  if (Close && ImagesOn()) Path->CloseFigure();
  if (ImagesOn() && PathVisible() && Output) {
    const String name = Document ? Document->FStyleIndexer->AddStyle(StrokeCSS(), String()) : String();
    // Only a solid outline made of straight segments gets the additional class "ce"; a dash or a
    // curve rules it out.
    const bool crisp = State->DashStyle == 0 && !Path->HasCurves();
    Output->AddPath(u" <path class=\"" + name + (crisp ? u" ce" : u"") + u"\" d=\"", *Path, &State->CTM, false);
  }
  // The path is cleared whether or not anything was written, so that the next path starts empty;
  // Fill, FillStroke and CloseFillStroke keep the same rule.
  Path->Clear();
}

void TPDFProcessor::Fill(bool EvenOdd) {
  uint32_t color = 0;
  // FillWritten stands last because it may paint a pattern: the tests before it must have passed
  // first.
  if (ImagesOn() && PathVisible() && !State->SoftMask && Output && FillWritten(color) == fkColor) {
    String head = EvenOdd ? u" <path fill-rule=\"evenodd\" " : u" <path ";
    head += BlendPart() + u" fill=\"" + HtColorToHTML(color) + u"\" d=\"";
    Output->AddPath(head, *Path, &State->CTM, false);
  }
  Path->Clear();
}

void TPDFProcessor::FillStroke(bool EvenOdd) {
  uint32_t color = 0;
  if (ImagesOn() && PathVisible() && !State->SoftMask && Output) {
    const TFillKind fill = FillWritten(color);
    if (fill != fkPattern) {
      String head = u" <path ";
      if (State->DashStyle == 0 && !Path->HasCurves()) head += u" class=\"ce\" ";
      head += BlendPart();
      if (fill == fkColor) head += u" fill=\"" + HtColorToHTML(color) + u"\" ";
      if (EvenOdd) head += u"fill-rule=\"evenodd\" ";
      head += u" " + StrokeAttributes() + u" d=\"";
      Output->AddPath(head, *Path, &State->CTM, EvenOdd);
    }
  }
  Path->Clear();
}

void TPDFProcessor::CloseFillStroke(bool EvenOdd) {
  Path->CloseFigure();
  uint32_t color = 0;
  if (ImagesOn() && PathVisible() && !State->SoftMask && Output) {
    const TFillKind fill = FillWritten(color);
    if (fill != fkPattern) {
      String head = u"<path";
      if (State->DashStyle == 0 && !Path->HasCurves()) head += u" class=\"ce\"";
      head += BlendPart();
      if (fill == fkColor) head += u" fill=\"" + HtColorToHTML(color) + u"\"";
      if (EvenOdd) head += u" fill-rule=\"evenodd\"";
      // A solid outline in the fill's own colour is not written, and the path goes out as a fill
      // alone. With both colours 0xFF0000FF, DashStyle 0 and an empty DashArray, no stroke
      // attributes appear; any difference, or a fill that is not written, brings them back.
      if (fill != fkColor || color != State->StrokeColor || State->DashStyle != 0 || !State->DashArray.empty())
        head += u" " + StrokeAttributes();
      head += u" d=\"";
      Output->AddPath(head, *Path, &State->CTM, false);
    }
  }
  Path->Clear();
}

// --- clipping ---

void TPDFProcessor::Clip(bool EvenOdd) {
  // Works on a copy, so Path stays whole for the painting operator or n that follows and clears
  // it.
  ClipPath->Clear();
  ClipPath->AddPath(Path.get());
  State->ClipMatrix->Matrix = State->CTM;
  // The state only borrows this pointer: the processor owns the one ClipPath, and the next clip
  // refills it in place.
  State->ClipPath = ClipPath.get();
  TRectF bounds;
  // The bounds are taken before ClipPath is transformed, since the next line maps them by the CTM;
  // taken afterwards, they would be mapped twice.
  ClipPath->GetBounds(bounds, nullptr);
  const TRectF box = State->CTM.TransformRect(bounds);
  // At positive coordinates the box widens to whole units, so that 10.7 to 20.2 becomes 10 to 21
  // and PathVisible does not drop a path touching its edge.
  State->ClipBox = {ClampedFloat(std::trunc(box.Left)), ClampedFloat(std::trunc(box.Top)),
                    ClampedFloat(std::ceil(box.Right)), ClampedFloat(std::ceil(box.Bottom))};
  ClipPath->Transform(State->CTM);
  if (Output) Output->SetClipPath(*ClipPath, EvenOdd);
}

// --- line style ---

void TPDFProcessor::w() { State->SetLineWidth(Number(1)); }

void TPDFProcessor::J() { State->SetLineCap(Number(1)); }

void TPDFProcessor::j() { State->SetLineJoin(Number(1)); }

// The numbers between the brackets; the phase is not used.
void TPDFProcessor::d() {
  std::vector<float> lengths;
  bool inArray = false;
  // Counting down visits the operands in written order. For "[3 2] 0 d" there are five: the
  // bracket at 5 opens the array, 3 and 2 are collected, the bracket at 2 closes it, and the phase
  // at 1 falls outside. An empty array yields an empty list.
  for (int32_t i = OperandCount(); i >= 1; --i) {
    const TPDFToken& token = Operand(i);
    if (token.Kind == tkArrayStart) inArray = true;
    else if (token.Kind == tkArrayEnd) inArray = false;
    else if (inArray && token.IsNumber()) lengths.push_back(ClampedFloat(Number(i)));
  }
  State->SetDash(lengths);
}

// --- colours ---

void TPDFProcessor::SetFillColor(uint32_t Color) {
  // Fill colours must go through here rather than be assigned directly, or StyleChanged would miss
  // the change; setting the same colour again does not raise it. Stroke colours do not touch the
  // flag.
  if (Color != State->FillColor) StyleChanged = true;
  State->FillColor = Color;
}

void TPDFProcessor::RG() {
  State->StrokeColor = DeviceColor(Number(3), Number(2), Number(1), false);
  State->StrokeSpaceKind = 1;
  // Drops the space object an earlier CS may have stored; otherwise a later SC would still hand it
  // to CreateColorSpace.
  State->StrokeSpace = nullptr;
}

void TPDFProcessor::G() {
  State->StrokeColor = DeviceColor(Number(1), Number(1), Number(1), false);
  State->StrokeSpaceKind = 2;
  State->StrokeSpace = nullptr;
}

void TPDFProcessor::rg() {
  SetFillColor(DeviceColor(Number(3), Number(2), Number(1), true));
  State->FillSpaceKind = 1;
  State->FillSpace = nullptr;
}

void TPDFProcessor::g() {
  SetFillColor(DeviceColor(Number(1), Number(1), Number(1), true));
  State->FillSpaceKind = 2;
  State->FillSpace = nullptr;
}

void TPDFProcessor::K() {
  // Kind and space are set first because StrokeColorFromOperands reads them. With too few operands
  // the space still changes, while the colour keeps its old value.
  State->StrokeSpaceKind = 3;
  State->StrokeSpace = nullptr;
  const uint32_t color = StrokeColorFromOperands();
  if (!ShortOperands) State->StrokeColor = color;
}

void TPDFProcessor::k() {
  State->FillSpaceKind = 3;
  State->FillSpace = nullptr;
  const uint32_t color = FillColorFromOperands();
  if (!ShortOperands) SetFillColor(color);
}

// Returns the family name of a colour space and puts its resource entry in Space. An array is
// named by its first item: one starting with ICCBased returns that, which SpaceKindOf turns into
// 0. A name not in the resources, such as DeviceRGB, comes back as it is with Space null.
std::string TPDFProcessor::SpaceName(const std::string& Name, TPDFObject*& Space) {
  Space = nullptr;
  auto* spaces = Resources ? PdfCast<TPDFDictionary>(Resources->GetObject("ColorSpace")) : nullptr;
  TPDFObject* entry = spaces ? spaces->GetObject(Name) : nullptr;
  if (!entry) return Name;
  Space = entry;
  if (auto* array = PdfCast<TPDFArray>(entry)) {
    TPDFObject* first = array->Count() > 0 ? array->Items(0) : nullptr;
    return first ? first->AsString() : std::string();
  }
  return entry->AsString();
}

void TPDFProcessor::StrokeColorSpaceName(std::string Name) {
  const std::string family = SpaceName(Name, State->StrokeSpace);
  State->StrokeSpaceKind = SpaceKindOf(family);
}

void TPDFProcessor::FillColorSpaceName(std::string Name) {
  const std::string family = SpaceName(Name, State->FillSpace);
  State->FillSpaceKind = SpaceKindOf(family);
}

void TPDFProcessor::CS() { StrokeColorSpaceName(Operand(1).Name); }

void TPDFProcessor::cs() { FillColorSpaceName(Operand(1).Name); }

void TPDFProcessor::SC() {
  const uint32_t color = StrokeColorFromOperands();
  if (!ShortOperands) State->StrokeColor = color;
}

void TPDFProcessor::sc() {
  const uint32_t color = FillColorFromOperands();
  if (!ShortOperands) SetFillColor(color);
}

uint32_t TPDFProcessor::PackedOperands(int32_t Components, bool Fill, bool Index) {
  // Deliberately an Indexed space's operand is its palette index as it stands
  // (ISO 32000-1, 8.6.6.3): scaled by 255 like a component, index 1 would read entry 255.
  auto byte = [this, Index](int32_t At) {
    const double v = Number(At);
    if (!Index) return PdfComponentByte(v * 255);
    // An index is only rounded and held to 0..255: 2.5 gives 2, and 300 gives 255.
    return v <= 0 ? 0u : (v >= 255 ? 255u : static_cast<uint32_t>(HtRoundHalfEven(v)));
  };
  // An unsupported number of components asks for no operands, so it reaches the default case below
  // instead of being reported as short.
  const int32_t needed = Components == 1 || Components == 2 || Components == 3 || Components == 4 ? Components : 0;
  // Callers must test ShortOperands, not the result: 0 is also returned for a stroke with two
  // components.
  ShortOperands = OperandsMissing(needed);
  if (ShortOperands) return 0;
  switch (Components) {
    case 1: {
      const uint32_t v = byte(1);
      // The single value is repeated in all three colour channels: index 5 packs as 0xFF050505.
      return 0xFF000000u | v | v << 8 | v << 16;
    }
    case 2:
      return Fill ? 0xFF000000u | byte(2) | byte(1) << 8 : 0;
    case 3:
      // The first component goes into the low byte: bytes 0x10, 0x20 and 0x30 pack as 0xFF302010.
      // This is the input for ConvertColor, not a finished colour.
      return 0xFF000000u | byte(3) | byte(2) << 8 | byte(1) << 16;
    case 4:
      // The fourth component takes the top byte, so a four-component value carries no alpha.
      return byte(4) | byte(3) << 8 | byte(2) << 16 | byte(1) << 24;
    default:
      return Fill ? 0xFFFFFFFFu : 0;
  }
}

uint32_t TPDFProcessor::StrokeColorFromOperands() {
  int32_t kind = State->StrokeSpaceKind;
  // Without a chosen space the operand count decides. The count includes the operator, so 4 means
  // three operands (RGB), 5 means four (CMYK), and anything else is read as grey. The guess stays
  // local: the state keeps kind 0, and the next SC chooses anew.
  if (!State->StrokeSpace && kind == 0) {
    const int32_t n = Tokenizer->Count();
    kind = n == 4 ? 1 : (n == 5 ? 3 : 2);
  }
  std::unique_ptr<TPDFColorSpace> space = CreateColorSpace(Document, State->StrokeSpace, kind);
  const bool index = dynamic_cast<TPDFIndexedColorSpace*>(space.get()) != nullptr;
  const uint32_t packed = PackedOperands(space->InComponentCount(), false, index);
  return ShortOperands ? 0 : space->ConvertColor(packed);
}

uint32_t TPDFProcessor::FillColorFromOperands() {
  // Reset here because the pattern branch can return before PackedOperands sets the flag, and a
  // value left by an earlier operator would make the caller ignore this colour.
  ShortOperands = false;
  if (State->FillSpaceKind == 4) {
    if (OperandsMissing(1)) {
      ShortOperands = true;
      return 0;
    }
    auto* patterns = Resources ? PdfCast<TPDFDictionary>(Resources->GetObject("Pattern")) : nullptr;
    TPDFObject* entry = patterns ? patterns->GetObject(Operand(1).Name) : nullptr;
    if (!entry) return 0xFFFFFFFFu;
    auto* stream = PdfCast<TPDFStreamObject>(entry);
    // A tiling pattern is a stream, whose dictionary is taken; a shading pattern is a plain
    // dictionary. FillPattern keeps the entry itself in both cases, and the colour is then still
    // worked out below.
    State->FillPatternDict = stream ? stream->Dictionary() : PdfCast<TPDFDictionary>(entry);
    State->FillPattern = entry;
  }
  int32_t kind = State->FillSpaceKind;
  if (!State->FillSpace && kind == 0) {
    const int32_t n = Tokenizer->Count();
    kind = n == 4 ? 1 : (n == 5 ? 3 : 2);
  }
  std::unique_ptr<TPDFColorSpace> space = CreateColorSpace(Document, State->FillSpace, kind);
  // Must be known before packing, since PackedOperands scales components by 255 but leaves palette
  // indices as they are.
  const bool index = dynamic_cast<TPDFIndexedColorSpace*>(space.get()) != nullptr;
  const uint32_t packed = PackedOperands(space->InComponentCount(), true, index);
  return ShortOperands ? 0 : space->ConvertColor(packed);
}

}  // namespace vyk
