// Forward declarations of the layout engine's types, for headers that only refer to them.
#pragma once

#include <cstdint>

namespace vyk {

class TElement;
class TElementList;
class TElementStyle;
class THtDocument;
class TDocSelection;
class THtScriptAdapter;
class TPageBreakElement;
class TTextElement;
class TFlow;
class THtLineBlock;
class THtLineBlocks;
class TOverflowData;
struct THtElementEvent;
struct THtMouseEvent;

// How the document decides quirks mode: from the DOCTYPE, never, always.
enum THtQuirksMode : uint8_t { qmAuto, qmDocType, qmQuirks };

}  // namespace vyk
