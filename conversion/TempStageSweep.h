// Staging folders for ImageMagick runs: each run gets a folder of its own (told to
// the child through MAGICK_TMPDIR), removed when the run is over; folders that
// crashed or killed runs left behind are swept at a process's first run and now
// and then after.
#pragma once

#include <cstdint>

#include "platform/rtl/String.h"

namespace conversion {

using platform::String;

// ZV_NO_MAGICKTEMPDIR=1 turns staging off; read at each call.
bool MagickStagingDisabled();
// The root of all staging folders ("zv_magick/" in the per-user temporary folder),
// with a trailing delimiter; empty when there is none.
String MagickTempRoot();
// A fresh staging folder (mode 0700, created exclusively) with a trailing
// delimiter, or an empty text.
String CreateMagickStageDir();
// Deletes the folder (two levels deep) and forgets it.
void RemoveMagickStageDir(std::u16string_view Folder);
// Installs a fresh staging folder for the calling thread; answers the one it
// replaces, to be handed back to EndMagickStage.
String BeginMagickStage();
// Restores the saved folder and removes the one it replaces.
void EndMagickStage(std::u16string_view Saved);
// The calling thread's staging folder with its trailing delimiter, or empty.
String CurrentMagickStageDir();
// "MAGICK_TMPDIR=<folder>" for the calling thread's folder, or empty.
String MagickTmpDirEnvEntry();
// The rate-limited sweep of stale folders; true when a sweep ran.
bool SweepMagickTemp(uint32_t& Checked, uint32_t& Deleted, uint32_t& Kept);
// Deletes the folder's files and, while Depth is above 0, its subfolders; symbolic
// links are never followed (a link to a folder stays, so its parent stays too).
// True when the folder itself could be removed.
bool DeleteTreeDepth(std::u16string_view Folder, int Depth);

// Start-up unit: shut-down removes the folders this process still holds.
void InitializeTempStageSweep();
void FinalizeTempStageSweep();

namespace detail {

// The time sources of the module; tests replace them.
struct TStageClock {
  uint64_t (*Tick)();        // monotonic milliseconds
  int64_t (*SystemTime)();   // 100-nanosecond units since 1970-01-01 UTC
};
// Null restores the system's clocks.
void SetStageClock(const TStageClock* Clock);
// Replaces the root (a folder with a trailing delimiter); empty restores the default.
void SetMagickTempRootOverride(std::u16string_view Root);
// Forgets the time of this process's last sweep.
void ResetSweepState();
// The folders this process created and still holds.
size_t StageDirCount();

struct TStageDirName {
  int64_t Pid = 0;
  int64_t Tick = -1;
};
// "<pid>_<tick>_<n>", decimal fields of 1 to 20 digits; a field too large for a
// signed 64-bit number reads as negative. False leaves pid 0 and tick -1.
bool ParseStageDirName(std::u16string_view Name, TStageDirName& Parsed);
// True while the process runs and was not started after the folder was created.
bool StageOwnerAlive(int64_t Pid, int64_t FolderCreated);
// Scans the root within the budget and deletes the folders whose owners are gone;
// counts what it did.
void SweepStaleStageDirs(std::u16string_view Root, int BudgetMs, uint32_t& Checked, uint32_t& Deleted,
                         uint32_t& Kept);
// Creation time of a file or folder (not followed when a link), in the units of
// TStageClock::SystemTime; 0 when unreadable.
int64_t FileCreationTime(std::u16string_view Path);

}  // namespace detail

}  // namespace conversion
