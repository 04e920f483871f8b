// Test main: runs the start-up list of the modules under test around all tests,
// as the program does around its dialog.
#include <gtest/gtest.h>

#include "platform/rtl/Startup.h"
#include "tests/support/TestSupport.h"

namespace {

class StartupEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    for (auto units : tests::TestStartupUnits()) FList.Add(units);
    FList.Initialize();
  }
  void TearDown() override { FList.Finalize(); }

 private:
  platform::StartupList FList;
};

}  // namespace

// Sanitizer runs: leaks inside system libraries are not ours to fix.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\nleak:libQt6Gui.so\nleak:libQt6Core.so\n";
}

// Sanitizer runs: undefined behaviour ends the test that meets it with its stack, as the
// other sanitizers' reports do, instead of a line in a log of a test that passes.
extern "C" const char* __ubsan_default_options() { return "halt_on_error=1:print_stacktrace=1"; }

// ThreadSanitizer runs: Qt is not built with it, so its own atomics and locks are
// invisible and the data its threads share looks unguarded.
extern "C" const char* __tsan_default_suppressions() {
  return "race:libQt6Core.so\nrace:libQt6Gui.so\nrace:libQt6Widgets.so\n";
}

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new StartupEnvironment);
  return RUN_ALL_TESTS();
}
