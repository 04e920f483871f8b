// The dialog's toolkit lending live controls to the select elements of documents shown
// in one of its windows: a drop-down list for a select without "size", an owner-drawn
// list box (which the element's TInternalListBox draws) for one with it. Other form
// elements get none and paint themselves.
#pragma once

#include "vyk/htmldraw/forms/FormControl.h"

namespace platform::ui {
class Control;
}

namespace frontend {

// Installs the factory for controls inside Host; the seams it replaces come back, for
// the caller to put back when Host goes.
vyk::THtFormControlSeams InstallHtmlFormControls(platform::ui::Control& Host);

}  // namespace frontend
