// The hidden-text tests of the walk that writes anchored drawings at the start of their
// paragraph (TDOCXDrawingNode::StoryWalk).
#pragma once

#include <cstdint>

namespace vyk {

class THtNode;

// A run's character style chain is searched for hidden text through at most this many
// styles.
inline constexpr int32_t kMaxDocxHiddenStyleChain = 24;

// The node's w:rPr/w:vanish is on; false for none.
bool VanishSet(const THtNode* Node);
// The run is hidden: by its own w:vanish, or by a style of its character style chain
// or a style linked from one.
bool RunHidden(THtNode* Run);

}  // namespace vyk
