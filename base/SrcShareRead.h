// A probe for sources that someone is still writing.
#pragma once

#include <string_view>

namespace base {

// True when the file can be read but is held open for writing somewhere (by any
// process, this one included). Linux has no share modes, so the writer is found
// with a read lease, which the kernel refuses while a writer is open. False for an
// empty name, a file we cannot open, a file nobody writes, and where leases are not
// to be had (files of other users, file systems without leases).
bool CanShareRead(std::u16string_view fileName);

}  // namespace base
