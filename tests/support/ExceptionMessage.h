// The message of the platform exception an action raises, for tests that pin messages.
#pragma once

#include <functional>
#include <string>

#include "platform/rtl/Exception.h"

namespace tests {

// what() of the exception Action raises; "(no exception)" when it raises none.
inline std::string ExceptionMessage(const std::function<void()>& Action) {
  try {
    Action();
  } catch (const platform::Exception& e) {
    return e.what();
  }
  return "(no exception)";
}

}  // namespace tests
