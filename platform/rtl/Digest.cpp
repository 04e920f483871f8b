#include "platform/rtl/Digest.h"

#include <openssl/evp.h>

#include "platform/rtl/LibCrypto.h"

namespace platform {

bool Md5Digest(const uint8_t* Data, size_t Len, std::array<uint8_t, 16>& Digest) {
  static const auto digest = reinterpret_cast<decltype(EVP_Digest)*>(LibCryptoSymbol("EVP_Digest"));
  static const auto md5 = reinterpret_cast<decltype(EVP_md5)*>(LibCryptoSymbol("EVP_md5"));
  if (!digest || !md5) return false;
  unsigned int size = 0;
  static const uint8_t Empty = 0;
  return digest(Len ? Data : &Empty, Len, Digest.data(), &size, md5(), nullptr) == 1 && size == Digest.size();
}

}  // namespace platform
