#include "platform/crypto/Aes.h"

#include <algorithm>
#include <string>

#include "platform/crypto/CryptoError.h"
#include "platform/crypto/CryptoLibrary.h"

namespace platform {

using crypto_detail::Crypto;

std::vector<uint8_t> AesTransform(std::span<const uint8_t> Key, TCipherMode Mode, TCipherDirection Direction,
                                  std::span<const uint8_t> IV, std::span<const uint8_t> Data) {
  const auto& c = Crypto();
  const bool cbc = Mode == TCipherMode::Cbc;
  const EVP_CIPHER* cipher = nullptr;
  switch (Key.size()) {
    case 16: cipher = cbc ? c.Aes128Cbc() : c.Aes128Ecb(); break;
    case 24: cipher = cbc ? c.Aes192Cbc() : c.Aes192Ecb(); break;
    case 32: cipher = cbc ? c.Aes256Cbc() : c.Aes256Ecb(); break;
    default: throw ECryptoError("An AES key of " + std::to_string(Key.size()) + " bytes");
  }
  if (cbc && IV.size() != kAesBlockSize)
    throw ECryptoError("An AES initialisation vector of " + std::to_string(IV.size()) + " bytes");
  if (Data.size() % kAesBlockSize != 0)
    throw ECryptoError("AES data of " + std::to_string(Data.size()) + " bytes: not whole blocks");
  std::vector<uint8_t> out(Data.size());
  if (Data.empty()) return out;
  EVP_CIPHER_CTX* ctx = c.CipherCtxNew();
  if (!ctx) throw ECryptoError(std::string_view("The cipher cannot be started"));
  bool ok = c.CipherInit(ctx, cipher, nullptr, Key.data(), cbc ? IV.data() : nullptr,
                         Direction == TCipherDirection::Encrypt ? 1 : 0) == 1 &&
            c.CipherSetPadding(ctx, 0) == 1;
  // The library counts in int: long data goes through in pieces, the chain carrying over.
  constexpr size_t kPiece = size_t{1} << 30;
  for (size_t at = 0; ok && at < Data.size(); at += kPiece) {
    const int n = static_cast<int>(std::min(kPiece, Data.size() - at));
    int written = 0;
    ok = c.CipherUpdate(ctx, out.data() + at, &written, Data.data() + at, n) == 1 && written == n;
  }
  c.CipherCtxFree(ctx);
  if (!ok) throw ECryptoError(std::string_view("AES failed"));
  return out;
}

}  // namespace platform
