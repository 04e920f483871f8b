// Resolution of run directions for one line: every block from the line's first to its
// last gets bdLTR or bdRTL. The rules follow the ideas of the Unicode Bidirectional
// Algorithm (UAX #9) on whole blocks: the paragraph direction is the owner's, inline
// elements whose dir attribute opposes it form groups of their own (one level deep),
// numbers take the last strong direction, bracket pairs and neutrals follow N0 to N2,
// and the start and end of the line take their context from the text around the line
// in its paragraph. No levels are computed here and nothing is reordered.
#pragma once

#include "vyk/htmldraw/forward.h"
#include "vyk/htutils/CharBidi.h"

namespace vyk {

// The line builder's entry: resolves First .. Last of the flow's owner.
void ResolveBidiRuns(TFlow* Flow, THtLineBlock* First, THtLineBlock* Last);
// Groups the runs by their opposing dir elements and resolves each group.
void ResolveRunDirections(TElement* Owner, THtLineBlock* First, THtLineBlock* Last, THtTextRunBidi BaseDir);

}  // namespace vyk

namespace vyk {

// Plugs the bidi resolution and reordering into the line builder's seams.
void InstallBidiLineSeams();

}  // namespace vyk
