// COM-style status codes for the settings store's interface and the status test
// that turns a failing status into an exception with the system's text for it
// ("Catastrophic failure" for E_UNEXPECTED). They are the COM layer's own.
#pragma once

#include "platform/com/ComError.h"
#include "platform/com/ComTypes.h"

namespace base {

using platform::com::HRESULT;
using platform::com::E_FAIL;
using platform::com::E_NOINTERFACE;
using platform::com::E_NOTIMPL;
using platform::com::E_POINTER;
using platform::com::E_UNEXPECTED;
using platform::com::S_FALSE;
using platform::com::S_OK;
using platform::com::Succeeded;

// A failing COM status seen by a caller; ErrorCode holds the status.
using EOleStatusError = platform::com::EOleSysError;

// Raises EOleStatusError for a failing status.
using platform::com::OleCheck;

}  // namespace base
