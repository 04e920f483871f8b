// The operating-system error of the network layer: a failure to reach, secure, send
// to or read from a server, with a numeric code and the text that explains it.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/rtl/Exception.h"

namespace platform::net {

// The codes callers inspect carry the numbers the HTTP service of the original platform
// uses, so that code written against those keeps reading them.
enum TNetErrorCode : int32_t {
  kNetTimeout = 12002,
  kNetInternalError = 12004,
  kNetInvalidUrl = 12005,
  kNetUnrecognizedScheme = 12006,
  kNetNameNotResolved = 12007,
  kNetCannotConnect = 12029,
  // The server asks for a client certificate and none is configured for it.
  kNetClientCertificateNeeded = 12044,
  kNetConnectionError = 12030,
  kNetRedirectFailed = 12156,
  kNetSecureChannelError = 12157,
  kNetSecureFailure = 12175,
  // Ours: no counterpart there.
  kNetHostNotAllowed = 12900,
  kNetResponseTooLarge = 12901,
};

class ENetOSError : public Exception {
 public:
  ENetOSError(int32_t code, std::string_view utf8Message) : Exception(utf8Message), ErrorCode(code) {}
  int32_t ErrorCode;
};

}  // namespace platform::net
