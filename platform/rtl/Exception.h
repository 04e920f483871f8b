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

// A text that does not read as the number or date asked for.
class EConvertError : public Exception {
 public:
  using Exception::Exception;
};

// A broken internal precondition ("Assertion failure").
class EAssertionFailed : public Exception {
 public:
  EAssertionFailed() : Exception(std::string_view("Assertion failure")) {}
};

// File streams that cannot be opened or created ("Cannot open file "x". reason").
class EFileStreamError : public Exception {
 public:
  using Exception::Exception;
};
class EFOpenError : public EFileStreamError {
 public:
  using EFileStreamError::EFileStreamError;
};
class EFCreateError : public EFileStreamError {
 public:
  using EFileStreamError::EFileStreamError;
};

// The messages the runtime gives for a file it cannot open or create; reason is
// the system's text for errno.
[[noreturn]] void RaiseFileOpenError(std::string_view fileName, int error);
[[noreturn]] void RaiseFileCreateError(std::string_view fileName, int error);

}  // namespace platform
