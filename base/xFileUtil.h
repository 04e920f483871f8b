// File, path, process and console utilities.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/rtl/Exception.h"
#include "platform/rtl/String.h"

namespace base {

using platform::String;

// "Cannot open file "<name>". <system text>" and "Cannot create file ...".
using platform::EFCreateError;
using platform::EFOpenError;

// A failed system call: "System Error.  Code: <errno>.\n<system text>".
class EOSError : public platform::Exception {
 public:
  explicit EOSError(int errorCode);
  int ErrorCode;
};

// Folder of the running program file, with a trailing delimiter.
String ExeDir();

// Empty paths and paths ending in "\" or "/" stay as they are; a one-letter path is
// a drive and gets ":\"; otherwise "/" when the path already holds one, else "\".
String AddPathDelim(std::u16string_view path);
// Drops one trailing "\" or "/", except from a drive root such as "C:\".
String DelPathDelim(std::u16string_view path);

// The system's message for an errno-style code; 0 means the calling thread's errno.
// Empty for a code the system does not know.
String SysErrorText(int code = 0);

// Opens a file or address with the desktop's default handler (xdg-open, started
// directly, never through a shell). Answers a value above 32 when the handler
// started, 2 when it could not be found or started. Parameters, when given, are
// passed as one further argument; the show command is accepted and not used.
int ShellOpen(std::u16string_view file, std::u16string_view parameters = {}, std::u16string_view folder = {},
              int showCommand = 1);

// Start-up unit of the module: creates the job of the process runner and sweeps
// the reservations that ended processes left in TempDir. Shut-down deletes the
// temporary files and folders the module created.
void InitializeFileUtil();
void FinalizeFileUtil();

// ---- paths and names ----

// The extension without its point, lower case (ASCII); "" when there is none.
String FileExtLower(std::u16string_view fileName);
// The name without its extension; with KeepPath false also without its folder.
String FileNameNoExt(std::u16string_view fileName, bool KeepPath);
// The part after the last "\" or "/" (all of it when there is none).
String ExtractFileNameAny(std::u16string_view path);

// The per-user temporary folder ($TMPDIR or /tmp, then "tessivo-<uid>", mode 0700,
// owned by us) with a trailing delimiter. Raises EInOutError when no such folder
// can be had.
String TempDir();
// A fresh base name in TempDir: random number, "_", process id, "_", tick count.
// The name is reserved by creating an empty file exclusively. Callers derive their
// own names from it by adding suffixes and hand it to ReleaseTempBaseName when they
// are done; reservations still held are deleted at shut-down, and those of
// processes that no longer run by the start-up sweep of a later process.
String TempBaseName();
// Deletes the reservation of a TempBaseName (not the names derived from it).
void ReleaseTempBaseName(std::u16string_view name);
// A TempBaseName reserved for the life of the object.
class ScopedTempBaseName {
 public:
  ScopedTempBaseName() : FName(TempBaseName()) {}
  ~ScopedTempBaseName() { ReleaseTempBaseName(FName); }
  ScopedTempBaseName(const ScopedTempBaseName&) = delete;
  ScopedTempBaseName& operator=(const ScopedTempBaseName&) = delete;
  const String& Name() const { return FName; }

 private:
  String FName;
};
// UniqueTempName in TempDir.
String TempFileWithExt(std::u16string_view extension);
// Folder + random number + "_" + tick count + "_" + three digits + extension. The
// file is created empty and exclusively (O_EXCL), so the name is ours; when the
// folder is TempDir it is deleted at shut-down unless deleted before.
String UniqueTempName(std::u16string_view folder, std::u16string_view extension);
// The first free name the pattern's "?" counter gives: the first "?" is the
// counter's place, every "?" adds a digit of width; zero-padded, never cut.
// A pattern without "?" comes back unchanged. Names only: nothing is created.
String UniqueNumberedName(std::u16string_view pattern);
// Windows long-path prefix for paths of 255 characters or more, then
// EscapeDeviceNames. Pure text.
String ToLongPath(std::u16string_view path);
// Components (split at "\") that are reserved device names become "_name_".
String EscapeDeviceNames(std::u16string_view path);
// Moves the current folder to the folder's parent when it lies inside the folder.
bool LeaveDirIfCurrent(std::u16string_view folder);

// ---- files and folders ----

// Size of the first entry a search finds ("*" and "?" allowed in the last
// component); a folder counts 0; -1 when nothing is found.
int64_t FileSizeByName(std::u16string_view path);
// The whole file, or its first MaxCount bytes (negative: all). Empty for an empty
// name or a missing file; EFOpenError for a file that cannot be opened.
std::vector<uint8_t> ReadFileBytes(std::u16string_view fileName, int64_t MaxCount = -1);
// The step at which WriteWholeFile failed.
enum class TFileWriteStep { Create, Write };
// Writes the bytes as the file's whole content. They go to a new file in the same
// folder that takes the target's name only once it is complete, so a write that
// fails half way (a full disk) leaves the old file as it was and nothing cut short
// under the name. An existing target keeps its permission bits (and owner where
// allowed). A target that is no regular file, or one whose folder takes no new
// files, is written in place. Answers 0, or the errno code with the failed step.
int WriteWholeFile(std::u16string_view fileName, std::string_view bytes, TFileWriteStep& failedStep);
// The file's whole content becomes the bytes (WriteWholeFile); EFCreateError when
// it cannot be created, EInOutError (" [<file name>]" at the end) when writing fails.
void WriteFileBytes(const std::vector<uint8_t>& bytes, std::u16string_view fileName);
// Creates the file's folders, then writes the text (WriteWholeFile): UTF-8 with
// byte-order mark, or Windows-1252 (unmappable characters become "?"). An open
// failure of the latter raises EInOutError whose message ends in " [<file name>]".
void SaveTextFile(std::u16string_view text, std::u16string_view fileName, bool AsUTF8);
// Deletes the folder's files (and with Recurse its subfolders, but never through
// symbolic links), then with RemoveSelf the folder. Stops at the first failure.
bool DeleteDirTree(std::u16string_view folder, bool RemoveSelf, bool Recurse);

// A read stream over a file opened without updating its access time where the
// system allows it. Owns its descriptor.
class TNoAtimeFileStream {
 public:
  ~TNoAtimeFileStream();
  TNoAtimeFileStream(const TNoAtimeFileStream&) = delete;
  TNoAtimeFileStream& operator=(const TNoAtimeFileStream&) = delete;

  int Handle() const { return FHandle; }
  // Reads up to count bytes; answers the number read (0 at the end).
  int64_t Read(void* buffer, int64_t count);
  enum class Origin { Beginning, Current, End };
  int64_t Seek(int64_t offset, Origin origin);
  int64_t Size() const;
  int64_t Position() const;

 private:
  friend std::unique_ptr<TNoAtimeFileStream> OpenNoAtime(std::u16string_view fileName);
  explicit TNoAtimeFileStream(int handle) : FHandle(handle) {}
  int FHandle;
};

// Opens the file for reading with O_NOATIME, else plainly; EFOpenError when
// neither works.
std::unique_ptr<TNoAtimeFileStream> OpenNoAtime(std::u16string_view fileName);

// ---- system and console ----

// True when a command-line parameter is "-" or "/" followed by the name (ASCII case
// folded).
bool CmdSwitchPresent(std::u16string_view switchName);
// Notes once per process whether standard output can take lines.
void AttachConsoleOutput();
// Writes the text as one line to standard output, only when Force is true or
// VerboseLog is set; after a failed write the log stays silent.
void ConsoleLog(std::u16string_view text, bool Force);
// Off from the start; nothing in the program turns it on.
extern std::atomic<bool> VerboseLog;

namespace detail {
// Deletes a file made by TempFileWithExt now and drops it from the shut-down list.
void DeleteTempFile(std::u16string_view fileName);
// Deletes the TempBaseName reservations in the folder whose process no longer runs
// (or was started after the reservation was made), and the files named after them
// ("<reservation>_..." or "<reservation>....", whatever their size); answers how
// many went. At most kMaxSweptReservations entries are looked at in each pass.
constexpr size_t kMaxSweptReservations = 4096;
size_t SweepStaleReservations(std::u16string_view folder);
}  // namespace detail

}  // namespace base
