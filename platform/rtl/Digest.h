// Message digests from the cryptography library (OpenSSL's libcrypto), opened the first
// time a digest is asked for: a conversion that takes no digest does not load it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace platform {

// MD5 (RFC 1321) of Data[0..Len-1]; false when the library cannot give it.
bool Md5Digest(const uint8_t* Data, size_t Len, std::array<uint8_t, 16>& Digest);

}  // namespace platform
