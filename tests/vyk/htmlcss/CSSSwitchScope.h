// Sets a behaviour switch of the CSS engine for one test and restores it after.
#pragma once

#include <cstdlib>
#include <string>

#include "vyk/htmlcss/CSSSwitches.h"

namespace vyk::tests {

class CSSSwitchScope {
 public:
  CSSSwitchScope(const char* Name, const char* Value) : FName(std::string("ZV_NO_") + Name) {
    if (const char* old = std::getenv(FName.c_str())) {
      FHadOld = true;
      FOld = old;
    }
    setenv(FName.c_str(), Value, 1);
    RereadCSSSwitches();
  }
  ~CSSSwitchScope() {
    if (FHadOld)
      setenv(FName.c_str(), FOld.c_str(), 1);
    else
      unsetenv(FName.c_str());
    RereadCSSSwitches();
  }
  CSSSwitchScope(const CSSSwitchScope&) = delete;
  CSSSwitchScope& operator=(const CSSSwitchScope&) = delete;

 private:
  std::string FName;
  std::string FOld;
  bool FHadOld = false;
};

}  // namespace vyk::tests
