// Tests that empty the converter registry put back what start-up registered, so that
// the tests after them in the same process find the image converter and the office
// module's converters as a running program does.
#pragma once

#include "vyk/htcanvas/DocumentConverter.h"
#include "vyk/htimage/ImageConverter.h"
#include "vyk/htoffice/OfficeModule.h"

namespace vyk {

inline void RestoreStartupRegistry() {
  FinalizeDocumentConverter();
  InitializeImageConverter();
  RegisterOfficeConverters();
}

}  // namespace vyk
