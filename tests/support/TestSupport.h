// Helpers shared by the test suites.
#pragma once

#include <filesystem>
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

std::string ReadFileText(const std::filesystem::path& file);
void WriteFileText(const std::filesystem::path& file, std::string_view text);

}  // namespace tests
