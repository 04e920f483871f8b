// Reading CMap programs: a font's ToUnicode stream or an embedded encoding CMap,
// parsed once per stream.
#pragma once

namespace vyk {

class TPDFCMap;
class TPDFStreamObject;

// The map of the stream's CMap program, kept by the stream; never null. What cannot
// be read ends the map there.
TPDFCMap* ParseCMapStream(TPDFStreamObject& Stream);

}  // namespace vyk
