#include "platform/rtl/LibCrypto.h"

#include <openssl/crypto.h>

#include <cstdint>

#include "platform/rtl/LazyLibrary.h"

namespace platform {

namespace {

constinit TLazyLibrary Library(TESSIVO_CRYPTO_SONAME);

}  // namespace

void* LibCryptoSymbol(const char* Name) {
  // Before any other call: the first use of the library otherwise loads the
  // configuration file (OPENSSL_CONF or the system's openssl.cnf).
  static const bool started = [] {
    const auto init = Library.Function<int(uint64_t, const OPENSSL_INIT_SETTINGS*)>("OPENSSL_init_crypto");
    return init != nullptr && init(OPENSSL_INIT_NO_LOAD_CONFIG, nullptr) == 1;
  }();
  return started ? Library.Symbol(Name) : nullptr;
}

}  // namespace platform
