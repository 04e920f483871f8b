#include "vyk/htmlcss/CSSSwitches.h"

#include "platform/rtl/Switches.h"

namespace vyk {

namespace {

TCSSSwitches ReadSwitches() {
  TCSSSwitches s;
  s.NoDVHUnits = platform::SwitchIsSet("DVHUNITS");
  s.NoUnitDrop = platform::SwitchIsSet("UNITDROP");
  s.NoFontSizeIdentDrop = platform::SwitchIsSet("FONTSIZEIDENTDROP");
  s.NoColorIdentDrop = platform::SwitchIsSet("COLORIDENTDROP");
  s.NoGradientVar = platform::SwitchIsSet("VYKGRADVAR");
  return s;
}

TCSSSwitches& Cached() {
  // Thread-safe first read; two first readers at once get the same answer anyway.
  static TCSSSwitches switches = ReadSwitches();
  return switches;
}

}  // namespace

const TCSSSwitches& CSSSwitches() { return Cached(); }

void RereadCSSSwitches() { Cached() = ReadSwitches(); }

}  // namespace vyk
