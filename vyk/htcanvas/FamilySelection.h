// Font family selection: the process-wide mono face, set at start-up and cleared at
// shut-down. The selection itself is the canvas class's DecodeFontFamily, HasFont and
// MonoFace (CanvasClass.h).
#pragma once

namespace vyk {

void InitializeFamilySelection();
void FinalizeFamilySelection();

}  // namespace vyk
