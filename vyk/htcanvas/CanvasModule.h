// The canvas module's start-up and shut-down.
#pragma once

namespace vyk {

// Shut-down: releases the registered font service.
void FinalizeCanvas();

}  // namespace vyk
