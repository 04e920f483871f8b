// libFuzzer target for the settings store: over a file with any bytes, every key and
// value read (and some written back) must answer a status, never crash or raise.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "fuzz/SettingsFuzzEntry.h"

namespace {
platform::String gFileName;
std::filesystem::path gFolder;
void RemoveScratchFolder() {
  std::error_code ec;
  std::filesystem::remove_all(gFolder, ec);
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const auto folder = std::filesystem::temp_directory_path() / ("settings-ini-fuzz-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  gFileName = platform::Utf8ToString((folder / "Tessivo.xml").string());
  gFolder = folder;
  std::atexit(RemoveScratchFolder);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string fault = fuzz::IniForFuzzing(Data, Size, gFileName);
  if (!fault.empty()) {
    std::fprintf(stderr, "settings store rule broken: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
