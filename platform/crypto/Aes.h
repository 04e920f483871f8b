// AES (FIPS 197) in CBC or ECB mode without padding, over libcrypto.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace platform {

inline constexpr size_t kAesBlockSize = 16;

enum class TCipherMode : uint8_t { Cbc, Ecb };
enum class TCipherDirection : uint8_t { Decrypt, Encrypt };

// Data, whose length must be a multiple of the block size, through AES under a key of
// 16, 24 or 32 bytes; CBC takes a 16-byte initialisation vector, ECB none. Raises
// ECryptoError for any other length and when libcrypto is missing.
std::vector<uint8_t> AesTransform(std::span<const uint8_t> Key, TCipherMode Mode, TCipherDirection Direction,
                                  std::span<const uint8_t> IV, std::span<const uint8_t> Data);

}  // namespace platform
