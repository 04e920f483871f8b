// The base exception of the system and the input/output error family.
#pragma once

#include <exception>
#include <string>

#include "platform/rtl/String.h"

namespace platform {

class Exception : public std::exception {
 public:
  explicit Exception(String message);
  explicit Exception(std::string_view utf8Message);

  const String& Message() const noexcept { return FMessage; }
  const char* what() const noexcept override { return FWhat.c_str(); }

 private:
  String FMessage;
  std::string FWhat;
};

// Input/output failures; ErrorCode is an errno-style code, 0 when none applies.
class EInOutError : public Exception {
 public:
  EInOutError(String message, int errorCode = 0) : Exception(std::move(message)), ErrorCode(errorCode) {}
  EInOutError(std::string_view utf8Message, int errorCode = 0) : Exception(utf8Message), ErrorCode(errorCode) {}

  int ErrorCode;
};

}  // namespace platform
