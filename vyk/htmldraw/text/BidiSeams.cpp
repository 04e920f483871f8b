/*
 * Fills the line builder's shared table of hooks with the bidi routines, which the line builder
 * then reaches through that table.
 */
#include "vyk/htmldraw/text/BidiClasses.h"
#include "vyk/htmldraw/text/BidiMarks.h"
#include "vyk/htmldraw/text/BidiReorder.h"
#include "vyk/htmldraw/text/BidiResolve.h"
#include "vyk/htmldraw/text/LineBuilder.h"

namespace vyk {

void InstallBidiLineSeams() {
  // Must stay a reference: a copy would take the assignments and leave the shared table unchanged.
  TLineBuilderSeams& seams = LineBuilderSeams();
  seams.ResolveBidiRuns = ResolveBidiRuns;
  seams.DeclaresLtrDirection = DeclaresLtrDirection;
  seams.HasBaseRunInOpposingDir = HasBaseRunInOpposingDir;
  seams.IsolateMarkedInlines = IsolateMarkedInlines;
  seams.PlaceInlineMarks = PlaceInlineMarks;
  seams.NeedsEmbeddedReorder = NeedsEmbeddedReorder;
  seams.ReorderDirElements = [](TElement* Owner, THtLineBlock* First, THtLineBlock* Last, bool LineRTL,
                                float Avail) { ReorderDirElements(Owner, First, Last, LineRTL, Avail); };
}

}  // namespace vyk
