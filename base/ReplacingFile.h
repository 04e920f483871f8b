// TReplacingFile: a file written under a temporary name in its destination's folder and
// moved onto the destination in one step once it is whole, as the settings store writes
// its files. A kill while writing leaves the destination as it was (or absent) and a
// stray temporary ".tessivo-<pid>-<n>.tmp"; the next writer into the folder deletes the
// temporaries of writers that no longer run. A writer holds a lock on its temporary
// while it lives, so that no sweep takes it for a dead one's.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/rtl/String.h"

namespace platform {
class TStream;
class TFileStream;
}  // namespace platform

namespace base {

class TReplacingFile {
 public:
  // Sweeps the folder, then creates the temporary; raises EFCreateError when it cannot.
  explicit TReplacingFile(const platform::String& Destination);
  // Without Commit the temporary goes and the destination stays as it was.
  ~TReplacingFile();
  TReplacingFile(const TReplacingFile&) = delete;
  TReplacingFile& operator=(const TReplacingFile&) = delete;

  platform::TStream& Stream();
  // The bytes written so far.
  int64_t Size() const;
  // On disk, then under the destination's name (a link is followed: the file it names is
  // replaced); raises EInOutError, and the temporary goes.
  void Commit();
  // The temporary goes now.
  void Discard();
  const std::string& TemporaryName() const { return FTemp; }

 private:
  void ReleaseLock();

  std::string FTarget;
  std::string FTemp;
  // The temporary's descriptor that holds its lock, or -1.
  int FLock = -1;
  std::unique_ptr<platform::TFileStream> FStream;
};

// Deletes the temporaries ".tessivo-<pid>-<n>.tmp" in Folder that are regular files of
// this user made by a process that no longer runs and that no writer holds locked;
// answers how many went. At most
// kMaxSweptReservations entries are looked at.
size_t SweepDeadWriterTemporaries(const std::string& Folder);

// The next temporary name for a file replaced in Folder (with its trailing '/', or
// empty for the current folder).
std::string NextReplacingTemporary(const std::string& Folder);

}  // namespace base
