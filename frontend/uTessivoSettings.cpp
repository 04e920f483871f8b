// The dialog's remembered values: read when the form is created, saved on Convert.
#include "frontend/uTessivo.h"

namespace frontend {

void TForm1::LoadSettings() {}

void TForm1::SaveSettings() {}

}  // namespace frontend
