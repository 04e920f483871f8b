// Helpers shared by the test suites.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/rtl/Startup.h"

namespace tests {

// Each test executable names the start-up units of the modules it tests
// (defined once per suite, in its Units.cpp).
std::vector<std::span<const platform::StartupUnit>> TestStartupUnits();

// tests/data in the source tree.
std::filesystem::path DataDir();
// The shared corpus of real documents, one folder per format (TESSIVO_CORPUS, else the
// "shared/corpus" folder beside the source tree); it may be missing.
std::filesystem::path CorpusDir();

// A fresh folder for one test, removed with the object.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& Path() const { return FPath; }
  std::filesystem::path operator/(const std::string& name) const { return FPath / name; }

 private:
  std::filesystem::path FPath;
};

// An environment variable set (or, with none, removed) while the object lives.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string FName;
  std::optional<std::string> FOld;
};

// Puts the working folder back as it was when the object was made, for tests that move it.
class KeepCurrentDir {
 public:
  KeepCurrentDir() : FSaved(std::filesystem::current_path()) {}
  ~KeepCurrentDir() { std::filesystem::current_path(FSaved); }
  KeepCurrentDir(const KeepCurrentDir&) = delete;
  KeepCurrentDir& operator=(const KeepCurrentDir&) = delete;

 private:
  std::filesystem::path FSaved;
};

// XDG_CONFIG_HOME pointed at a fresh folder, so that the registry's ini file starts empty.
class RegistryFolder {
 public:
  RegistryFolder() : FEnv("XDG_CONFIG_HOME", FDir.Path().c_str()) {}

 private:
  TempDir FDir;
  ScopedEnv FEnv;
};

std::string ReadFileText(const std::filesystem::path& file);
void WriteFileText(const std::filesystem::path& file, std::string_view text);
// What a shell command writes on its standard output.
std::string CommandOutput(const std::string& command);
// The length of the longest common subsequence of two word lists: how many words of
// one come in the other in the same order.
size_t CommonWordCount(const std::vector<std::string>& A, const std::vector<std::string>& B);
// Text a PDF viewer gave back (UTF-8), for comparing with what was written:
// compatibility forms (the Arabic presentation forms a viewer may give back) folded;
// white space, bidi controls and marks dropped (where a viewer puts a mark it draws
// apart is its own guess).
std::string FoldedText(const std::string& Utf8Text);

// Waits until ready() answers true, asking again every few milliseconds. There is no
// deadline of its own: a wait that never ends is ended by ctest's time limit, so that
// a loaded machine cannot fail a test that merely runs slowly.
void WaitUntil(const std::function<bool()>& ready);
// Waits until the process has ended (a zombie nobody reaped yet counts as ended).
void WaitUntilGone(int pid);
// The process runs: it exists and is no zombie.
bool ProcessRuns(int pid);

// The pixels (red, green, blue) of a binary PPM file of width x height; empty when it
// is not one of that size.
std::vector<uint8_t> PpmPixels(const std::filesystem::path& file, int width, int height);
// The pixels of a that no pixel of b at the same place or next to it matches within
// tolerance in every channel, both pictures rows of width x height RGB pixels: two
// rasterisers may put an antialiased edge a pixel apart, but a shape out of place,
// missing or of another colour counts.
size_t DifferingPixels(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int width, int height,
                       int tolerance);

// Runs every file of a fuzz corpus folder through the fuzz target's entry, expecting
// no fault for each; answers how many files there were.
using TFuzzEntry = std::function<std::string(const uint8_t*, size_t)>;
int ReplayFuzzCorpus(const std::filesystem::path& folder, const TFuzzEntry& entry);

// One corpus folder under the test data's "fuzz" folder and the entry that replays it.
struct TFuzzCorpus {
  const char* Folder;
  TFuzzEntry Entry;
};

// Runs the check in a child process that sees a fresh file system of the given
// size (a tmpfs in a mount namespace of its own, so nothing outside sees it) at
// the folder it is handed. Answers what the check answers (empty: all well), or
// nothing when no such file system can be had here.
std::optional<std::string> RunOnSmallFileSystem(size_t bytes,
                                                const std::function<std::string(const std::filesystem::path&)>& check);

}  // namespace tests
