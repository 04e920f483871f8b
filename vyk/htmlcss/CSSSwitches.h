// The CSS engine's behaviour switches (ZV_NO_<name> = "1"), read from the environment
// on first use and kept for the life of the process.
#pragma once

namespace vyk {

struct TCSSSwitches {
  // ZV_NO_DVHUNITS: no prefixed viewport units; every "v" unit but vw reads as vh.
  bool NoDVHUnits = false;
  // ZV_NO_UNITDROP: a number with an unknown unit becomes an identifier and no
  // declaration is dropped for its unit.
  bool NoUnitDrop = false;
  // ZV_NO_FONTSIZEIDENTDROP: font-size keeps a value that is an unknown word.
  bool NoFontSizeIdentDrop = false;
  // ZV_NO_COLORIDENTDROP: a colour that is an unknown word is kept (its colour unchanged).
  bool NoColorIdentDrop = false;
  // ZV_NO_VYKGRADVAR: var() in gradient stop colours is not resolved.
  bool NoGradientVar = false;
};

const TCSSSwitches& CSSSwitches();
// Reads the environment again. Only for tests that change it: the engine itself reads
// the switches once.
void RereadCSSSwitches();

}  // namespace vyk
