// Text painting: a text element paints its blocks itself (TTextElement::Draw, DrawRun)
// or the run painter calls its search, selection and spell marks.
#pragma once

namespace vyk {

class TFlow;
class TTextElement;
struct THtDrawInfo;
struct TRectF;

// The colours the text paints with, read again: from the style while animations run,
// and over a background clipped to the text, the text colour composited onto it.
void RefreshTextColors(TTextElement* T);

// The touch selection marker of E at surface rectangle R (the caret, 10 px wide and one
// font size tall): its handle below the caret, the caret line, and while Tracking the
// magnifier above it. The handle's point is kept in the selection for hit tests.
void DrawSelectionMarker(TTextElement* E, const TRectF& R, bool IsLeft, bool Tracking, const THtDrawInfo& DI);
// A rounded lens above R showing the caret's line at 1.5 times its size.
void DrawMagnifier(TTextElement* E, const TRectF& R, TFlow* Flow, const THtDrawInfo& DI);

// Fills the run painter's text hooks.
void InstallTextPaint();

}  // namespace vyk
