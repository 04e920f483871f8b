/*
 * Answers from the process environment; an unset variable, an empty value and "10" all count as
 * not set.
 */
#include "platform/rtl/Switches.h"

#include <cstdlib>
#include <string>

namespace platform {

bool SwitchIsSet(std::string_view name) {
  std::string variable = "ZV_NO_";
  variable.append(name);
  const char* value = std::getenv(variable.c_str());
  return value != nullptr && value[0] == '1' && value[1] == '\0';
}

}  // namespace platform
