// Bidi classes of runs that carry no text: an atomic inline box (an image, an
// inline-block, inline-flex or inline-table box, an out-of-flow box) takes part in
// reordering as one object unless an inline ancestor opens an isolate or override, and
// inside a right-to-left override it counts as right-to-left.
#pragma once

#include "vyk/htutils/CharBidi.h"
#include "vyk/htmldraw/forward.h"

namespace vyk {

// THtLineBlock::BidiScope values; box building resets the scope to bsUnknown.
enum THtBidiScope : int8_t { bsUnknown = 0, bsNone = 1, bsIsolate = 2, bsOverrideRTL = 3 };

bool IsAtomicInline(const THtLineBlock* Run);
// unicode-bidi isolate-override, or a "bdo" element whose unicode-bidi is normal.
bool IsBidiOverrideElement(TElement* E);
// An inline element that opens a bidi context: unicode-bidi other than normal, a "bdi"
// or "bdo" element, or a dir attribute of ltr, rtl or auto.
bool HasBidiContext(TElement* E);
// An inline ancestor, up to the first element that is not inline, opens a bidi context.
bool HasBidiContextAbove(TElement* E);
// Works out (once; the scope is kept in the run) whether the run lies inside an isolate
// or override opened by an ancestor.
bool ResolveBidiScope(THtLineBlock* Run);
// bdRTL inside a right-to-left override, else bdLTR.
THtTextRunBidi ObjectBidiClass(THtLineBlock* Run);
// An atomic box outside every isolate: reordered as one object.
bool IsBidiObjectRun(THtLineBlock* Run);
// A line break, or a block run that is not a bidi object.
bool EndsBidiRun(THtLineBlock* Run);

}  // namespace vyk
