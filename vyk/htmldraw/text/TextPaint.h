// Text painting: a text element paints its blocks itself (TTextElement::Draw, DrawRun)
// or the run painter calls its search, selection and spell marks.
#pragma once

namespace vyk {

// Fills the run painter's text hooks.
void InstallTextPaint();

}  // namespace vyk
