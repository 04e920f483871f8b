#include "platform/rtl/Digest.h"

#include <openssl/evp.h>

#include "platform/rtl/LazyLibrary.h"

namespace platform {

namespace {

constinit TLazyLibrary Crypto(TESSIVO_CRYPTO_SONAME);

}  // namespace

bool Md5Digest(const uint8_t* Data, size_t Len, std::array<uint8_t, 16>& Digest) {
  static const auto digest = Crypto.Function<decltype(EVP_Digest)>("EVP_Digest");
  static const auto md5 = Crypto.Function<decltype(EVP_md5)>("EVP_md5");
  if (!digest || !md5) return false;
  unsigned int size = 0;
  static const uint8_t Empty = 0;
  return digest(Len ? Data : &Empty, Len, Digest.data(), &size, md5(), nullptr) == 1 && size == Digest.size();
}

}  // namespace platform
