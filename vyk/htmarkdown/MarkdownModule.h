// The Markdown module's shut-down: the list of registered extension classes goes (it is
// made by the first registration).
#pragma once

namespace vyk {

void FinalizeMarkdown();

}  // namespace vyk
