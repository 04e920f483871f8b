// Emptying an open folder without following links, for the sweeps of staging
// folders and browser profiles.
#pragma once

#include <cstdint>

namespace conversion {

struct TEmptyFolderRules {
  int Depth = -1;                // folder levels entered below this one; -1: no limit
  uint64_t DeadlineTick = 0;     // stop listing past this tick count; 0: no deadline
  bool MakeWritable = false;     // give read-only files their write bit before they go
  bool KeepFolderLinks = false;  // leave links to folders in place (the junction case)
};

// Removes the entries of the open folder dirFd: files and links go (links are never
// entered), folders within Rules.Depth are emptied the same way and removed.
void EmptyFolderAt(int dirFd, const TEmptyFolderRules& Rules);

}  // namespace conversion
