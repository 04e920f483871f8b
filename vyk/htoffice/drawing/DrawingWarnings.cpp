/*
 * Passes each warning to one process-wide sink and drops it while that is null.
 */
#include "vyk/htoffice/drawing/DrawingWarnings.h"

namespace vyk {

TDrawingWarningProc DrawingWarningSink = nullptr;

void ReportDrawingWarning(const platform::String& Text) {
  if (DrawingWarningSink) DrawingWarningSink(Text);
}

}  // namespace vyk
