/*
 * Keeps the drawing state that PDF operators change, and a stack of such states. The setters turn
 * operands into the values stored for drawing, replacing or ignoring unusable ones. The stack owns
 * what it holds: Push takes the pointer over without copying and Pop hands it back, so a state
 * needed on both sides must first be duplicated with Assign.
 */
#include "vyk/htoffice/pdf/PDFState.h"

#include <algorithm>
#include <cmath>

#include "vyk/htcanvas/CustomMatrix.h"
#include "vyk/htutils/Numbers.h"

namespace vyk {

namespace {

// PDF's join and cap numbers to the canvas's: 0 stays, 1 and 2 trade places.
bool MappedLineStyle(double Operand, uint8_t& Into) {
  // Any other number leaves Into untouched; the setters ignore the result, so the previous style
  // stays.
  if (Operand == 0)
    Into = 0;
  else if (Operand == 1)
    Into = 2;
  else if (Operand == 2)
    Into = 1;
  else
    return false;
  return true;
}

}  // namespace

// Both matrices exist from the start because Assign dereferences them unchecked.
TPDFState::TPDFState(TPDFDocument* ADocument)
    : TextMatrix(std::make_unique<THtCustomMatrix>(1, 0, 0, 1, 0, 0)),
      ClipMatrix(std::make_unique<THtCustomMatrix>(1, 0, 0, 1, 0, 0)),
      Document(ADocument) {}

TPDFState::~TPDFState() = default;

// Copies field by field, so a new field must be added here too. Matrix contents are copied into
// this state's own objects, and Document is left as it is.
void TPDFState::Assign(const TPDFState& Source) {
  CTM = Source.CTM;
  TextMatrix->Assign(*Source.TextMatrix);
  ClipMatrix->Assign(*Source.ClipMatrix);
  ClipBox = Source.ClipBox;
  StrokeColor = Source.StrokeColor;
  FillColor = Source.FillColor;
  FontSize = Source.FontSize;
  LineWidth = Source.LineWidth;
  LineJoin = Source.LineJoin;
  LineCap = Source.LineCap;
  DashStyle = Source.DashStyle;
  SnValue = Source.SnValue;
  StrokeAlpha = Source.StrokeAlpha;
  FillAlpha = Source.FillAlpha;
  Leading = Source.Leading;
  CharSpacing = Source.CharSpacing;
  HorizScale = Source.HorizScale;
  WordSpacing = Source.WordSpacing;
  TextRise = Source.TextRise;
  StrokeSpaceKind = Source.StrokeSpaceKind;
  FillSpaceKind = Source.FillSpaceKind;
  StrokeSpace = Source.StrokeSpace;
  FillSpace = Source.FillSpace;
  BlendMode = Source.BlendMode;
  Overprint = Source.Overprint;
  OverprintMode = Source.OverprintMode;
  FillPatternDict = Source.FillPatternDict;
  FillPattern = Source.FillPattern;
  SoftMask = Source.SoftMask;
  Font = Source.Font;
  RenderMode = Source.RenderMode;
  DashArray = Source.DashArray;
  SavedClipDepth = Source.SavedClipDepth;
}

uint32_t TPDFState::FillColorWithAlpha() const {
  // Limited before the cast, so NaN and negative values give 0. An alpha of 0.5 is 127.5, rounded
  // to the even 128.
  const double a = HtRoundHalfEven(FillAlpha * 255);
  const uint32_t alpha = a > 0 ? (a < 255 ? static_cast<uint32_t>(a) : 255u) : 0u;
  return (FillColor & 0x00FFFFFFu) | alpha << 24;
}

// Written so that NaN, like zero and negative widths, gives 0.1.
void TPDFState::SetLineWidth(double Operand) { LineWidth = Operand > 0.1 ? Operand : 0.1; }

void TPDFState::SetLineJoin(double Operand) { MappedLineStyle(Operand, LineJoin); }

void TPDFState::SetLineCap(double Operand) { MappedLineStyle(Operand, LineCap); }

void TPDFState::SetDash(const std::vector<float>& Lengths) {
  DashArray = Lengths;
  // Only the first two lengths choose the style: [3] and [3 3] give 1, [3 1] gives 3. The size
  // test comes first, as a single length has no second to compare.
  if (Lengths.empty())
    DashStyle = 0;
  else if (Lengths.size() == 1 || Lengths[0] == Lengths[1])
    DashStyle = 1;
  else
    DashStyle = 3;
}

// The operand is a percentage and its sign is dropped: 50 gives 0.5, -100 gives 1.
void TPDFState::SetHorizScale(double Operand) { HorizScale = std::fabs(Operand / 100); }

// --- TPDFStateStack ---

TPDFStateStack::TPDFStateStack(TPDFDocument* ADocument) : Document(ADocument) {}

TPDFStateStack::~TPDFStateStack() = default;

void TPDFStateStack::Push(std::unique_ptr<TPDFState> State) { States.push_back(std::move(State)); }

std::unique_ptr<TPDFState> TPDFStateStack::Pop() {
  // More pops than pushes give a fresh default state, never null.
  if (States.empty()) return std::make_unique<TPDFState>(Document);
  std::unique_ptr<TPDFState> state = std::move(States.back());
  States.pop_back();
  return state;
}

}  // namespace vyk
