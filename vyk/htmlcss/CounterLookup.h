// The node whose counter a counter rule of a node reads or raises: the node itself, or
// else its nearest preceding sibling that holds a counter of the name. A style pass asks
// this for every node in document order, and most siblings hold no counter: a walk back
// over all of them for each would cost the square of a long list. The last answer under
// each parent is kept, so that the next sibling's walk ends where the last one began.
#pragma once

#include <cstdint>
#include <string_view>

namespace vyk {

class THtNode;
class TStyledHTMLNode;

// Nil when neither N nor any sibling before it holds a counter Name.
TStyledHTMLNode* HtCounterHereOrBefore(THtNode* N, std::u16string_view Name);

// A node took a counter it did not hold, or let its counters go: kept answers are
// checked again.
void HtCounterHoldersChanged();

// Siblings looked at by HtCounterHereOrBefore on this thread: a deterministic count for
// the tests.
extern thread_local constinit int64_t HtCounterSearchSteps;

}  // namespace vyk
