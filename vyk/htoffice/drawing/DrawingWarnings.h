// Where the DrawingML code reports what it left out of a damaged document (a value that
// is not a number, a style reference past its list); none by default.
#pragma once

#include "platform/rtl/String.h"

namespace vyk {

using TDrawingWarningProc = void (*)(const platform::String& Text);
extern TDrawingWarningProc DrawingWarningSink;

void ReportDrawingWarning(const platform::String& Text);

}  // namespace vyk
