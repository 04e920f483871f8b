#include "platform/rtl/Exception.h"

#include <cstring>

namespace platform {

Exception::Exception(String message) : FMessage(std::move(message)), FWhat(StringToUtf8(FMessage)) {}

Exception::Exception(std::string_view utf8Message) : FMessage(Utf8ToString(utf8Message)), FWhat(utf8Message) {}

namespace {

std::string Reason(int error) {
  const char* text = strerrordesc_np(error);
  return text ? text : "Unknown error " + std::to_string(error);
}

}  // namespace

void RaiseFileOpenError(std::string_view fileName, int error) {
  throw EFOpenError("Cannot open file \"" + std::string(fileName) + "\". " + Reason(error));
}

void RaiseFileCreateError(std::string_view fileName, int error) {
  throw EFCreateError("Cannot create file \"" + std::string(fileName) + "\". " + Reason(error));
}

}  // namespace platform
