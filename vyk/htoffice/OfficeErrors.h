// Errors of the office-document readers: misuse of a reader, and the family of input
// errors under the platform's input/output error that every reader raises.
#pragma once

#include "platform/rtl/Exception.h"

namespace vyk {

// A reader used wrongly: no input stream, parts asked of a reader without parts.
class EHtOfficeException : public platform::Exception {
 public:
  using platform::Exception::Exception;
};

// The input is encrypted and cannot be opened (no password, a wrong one, a scheme not read).
class EHtOfficeFileEncrypted : public platform::EInOutError {
 public:
  using platform::EInOutError::EInOutError;
};

// Damaged input found by a reader's checks; the message names what was wrong.
class EHtOfficeFileCorrupted : public platform::EInOutError {
 public:
  using platform::EInOutError::EInOutError;
};

// The input forbids its conversion.
class EHtOfficeFileProtected : public platform::EInOutError {
 public:
  using platform::EInOutError::EInOutError;
};

// The input holds nothing a reader can show.
class EHtOfficeFileNoContent : public EHtOfficeFileCorrupted {
 public:
  using EHtOfficeFileCorrupted::EHtOfficeFileCorrupted;
};

// The HTML would pass MaxHtmlLength characters.
class EHtOfficeTooLarge : public platform::EInOutError {
 public:
  using platform::EInOutError::EInOutError;
};

}  // namespace vyk
