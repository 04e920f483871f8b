/*
 * Keeps the line state of one block container: resetting its measures, closing a line and opening
 * the next below it, and finding the child nearest to a point on a line. The line table starts
 * with one entry, so a current line exists from construction on. Two colour functions for dark
 * mode stand at the end.
 */
#include "vyk/htmldraw/text/Flow.h"

#include <cmath>

#include "platform/rtl/Exception.h"
#include "vyk/htmlcss/BaseElementStyle.h"
#include "vyk/htmlcss/Measure.h"
#include "vyk/htmlcss/LightToDark.h"
#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htmldraw/element/Element.h"
#include "vyk/htutils/Numbers.h"

namespace vyk {

// One per block container of a long document: keep it from growing unnoticed.
static_assert(sizeof(void*) != 8 || sizeof(TFlow) <= 232, "TFlow grew");

PLATFORM_CONSTINIT const TFlowClamp kNoFlowClamp;

TFlow::TFlow(TElement* AOwner) : Lines(1), Owner(AOwner) {}

void TFlow::Reset() {
  TextIndent = 0;
  if (TBaseElementStyle* s = Owner ? Owner->BaseStyle() : nullptr) {
    TMeasure indent;
    s->TextIndent(indent);
    // Halves go to the even neighbour: 2.5 becomes 2 and 3.5 becomes 4.
    TextIndent = int32_t(HtRoundHalfEven(double(indent.PxF())));
    // An inside marker sits on the first line before the text.
    if (s->Display() == dsListItem && s->ListStylePosition() == lspInside && s->ListStyleType() != lstNone)
      TextIndent += 20;
  }
  // The indent takes up width before any content, so every width measure starts from it rather
  // than from zero.
  MinWidth = MaxContentWidth = MinChunk = MaxLine = float(TextIndent);
  FlexPureMin = -1;
  FloatWidth = 0;
  FirstBlock = nullptr;
  LastBlock = nullptr;
  ForgetPageUndo();
  ForgetRealTail();
  if (FClamp) {
    FClamp->ClampHidden.clear();
    FClamp->ClampCut = nullptr;
    FClamp->ClampStartBlock = nullptr;
    FClamp->ClampShownBefore = 0;
    FClamp->ClampShownOnPage = 0;
    FClamp->ClampPageMark = 0;
  }
  ContentWidth = int32_t(HtRoundHalfEven(double(MinWidth)));
  ContentRect = TRectF();
}

// The pointer is valid only until the table grows, which NextLine can cause.
PHtLineInfo TFlow::GetLine(int32_t Index) {
  if (Index < 0 || Index >= LineCount()) throw platform::Exception(std::string_view("flow line index out of range"));
  return &Lines[size_t(Index)];
}

void TFlow::NextLine() {
  const THtLineInfo& closing = *CurrentLine();
  CurY += closing.Height + closing.BottomMargin;
  ContentBottom = std::max(ContentBottom, CurY);
  // Copied before the resize below, which may move the table and leave the reference to the
  // closing line dangling.
  const THAlign align = closing.Align;
  ++Line;
  if (size_t(Line) >= Lines.size()) Lines.resize(size_t(Line) + 1);
  THtLineInfo& opened = *CurrentLine();
  opened.Y = CurY;
  opened.Align = align;
  opened.Height = 0;
  if (TBaseElementStyle* s = Owner ? Owner->BaseStyle() : nullptr) {
    TMeasure height;
    s->LineHeight(height);
    // An explicit line height is the starting height even of an empty line; otherwise the line
    // starts at 0.
    if (!height.Flags.Contains(mfInitial) && !height.GetAuto()) opened.Height = float(HtRoundHalfEven(double(height.PxF())));
  }
  CurX = 0;
}

TElement* TFlow::GetLineElement(int32_t ALine, float X) {
  if (!Owner) return nullptr;
  TElement* nearest = nullptr;
  // Also the reach of the search: a child 10000 or more away is not found. A distance of 0 ends
  // the loop early.
  float best = 10000;
  for (int32_t i = 0; i < Owner->Count() && best > 0; ++i) {
    TElement* child = TElement::From(Owner->ChildNodes(i));
    if (!child || !child->Visible()) continue;
    if (const TBaseElementStyle* s = child->BaseStyle()) {
      const TElementPosition p = s->Position();
      if (p == epAbsolute || p == epFixed || p == epRunning) continue;
    }
    if (ALine < child->StartLine() || ALine > child->EndLine()) continue;
    const TRectF r = child->Rects(ALine - child->StartLine());
    const float distance = X < r.Left ? r.Left - X : X > r.Right ? X - r.Right : 0;
    if (distance < best) {
      best = distance;
      nearest = child;
    }
  }
  return nearest;
}

void TFlow::ClampRestore() {
  if (!FClamp) return;
  for (THtLineBlock* b : FClamp->ClampHidden) b->Flags.Exclude(trfHidden);
  FClamp->ClampHidden.clear();
  FClamp->ClampCut = nullptr;
}

}  // namespace vyk

namespace vyk {

namespace {

// Hue, saturation and alpha stay. White has lightness 1, so it becomes 0 for a pen, but 0.05 for a
// brush, whose backgrounds never turn fully black.
uint32_t InvertLightness(uint32_t Color, float MinLightness) {
  float h = 0, s = 0, l = 0;
  RGBToHSL(Color, h, s, l);
  return (HSLToRGB(h, s, std::max(MinLightness, 1 - l)) & 0x00FFFFFFu) | (Color & 0xFF000000u);
}

}  // namespace

uint32_t TElement::PenColor(uint32_t Color) {
  return Document && Document->DarkMode ? InvertLightness(Color, 0) : Color;
}

uint32_t TElement::BrushColor(uint32_t Color) {
  return Document && Document->DarkMode ? InvertLightness(Color, 0.05f) : Color;
}

}  // namespace vyk
