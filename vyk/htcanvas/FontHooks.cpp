#include "vyk/htcanvas/FontHooks.h"

namespace vyk {

THtGenericFamilyStandInProc HtGenericFamilyStandIn = nullptr;
THtFamilyStandInProc HtFamilyStandIn = nullptr;
THtFamilyKnownProc HtFamilyKnown = nullptr;
THtLocaleFamilyFaceProc HtLocaleFamilyFace = nullptr;
THtLocaleFamiliesProc HtLocaleFamiliesHook = nullptr;
THtCodePointFallbackProc HtCodePointFallbackHook = nullptr;
THtCJKLocaleProc HtCJKLocaleHook = nullptr;
THtFontNameProc FontNameHook = nullptr;

}  // namespace vyk
