// Text painting: a text element paints its blocks itself (TTextElement::Draw, DrawRun)
// or the run painter calls its search, selection and spell marks.
#pragma once

namespace vyk {

class TTextElement;

// The colours the text paints with, read again: from the style while animations run,
// and over a background clipped to the text, the text colour composited onto it.
void RefreshTextColors(TTextElement* T);

// Fills the run painter's text hooks.
void InstallTextPaint();

}  // namespace vyk
