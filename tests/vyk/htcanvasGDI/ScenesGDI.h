// Drawing scenes of the reference canvas's own rules: snapped lines, pens at a scale,
// rectangle outlines, gradients in bands and meshes with their alpha rules, clips,
// and text in several scripts.
#pragma once

#include <span>

#include "tests/vyk/htcanvasGDIP/Scenes.h"

namespace tests {

std::span<const TDrawingScene> GdiScenes();

}  // namespace tests
