#include "platform/rtl/Exception.h"

namespace platform {

Exception::Exception(String message) : FMessage(std::move(message)), FWhat(StringToUtf8(FMessage)) {}

Exception::Exception(std::string_view utf8Message) : FMessage(Utf8ToString(utf8Message)), FWhat(utf8Message) {}

}  // namespace platform
