// Pictures are written under a temporary name in their target's folder and renamed
// onto the target when whole, so that a killed run never leaves a cut file under the
// target's name. The temporary name carries the writer's process id: the first write
// of a later process into the folder deletes the ones whose process is gone.
#pragma once

#include <string>

namespace platform::imaging {

// "<target>.~<pid>.part", in the target's folder.
std::string PartFileName(const std::string& target);
// Deletes the folder's part files of processes that no longer run (or were started
// after the file was made), once per folder and process; answers how many went.
// At most kMaxSweptPartEntries entries are looked at.
inline constexpr int kMaxSweptPartEntries = 4096;
int SweepPartFilesOnce(const std::string& target);

namespace detail {
// The sweep itself, every time it is called.
int SweepPartFiles(const std::string& folder);
}  // namespace detail

}  // namespace platform::imaging
