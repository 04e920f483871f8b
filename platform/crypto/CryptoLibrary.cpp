/*
 * Fills one table of libcrypto function pointers and hands it to callers, turning a failed load
 * into an exception. Crypto() gets the table from ResolvedOnce, whose callback fills the slots one
 * after another through TLibCrypto.
 */
#include "platform/crypto/CryptoLibrary.h"

#include <string_view>

#include "platform/crypto/CryptoError.h"
#include "platform/rtl/LazyLibrary.h"
#include "platform/rtl/LibCrypto.h"

namespace platform::crypto_detail {

namespace {

// TLazyLibrary's Resolve over the library the digests open too.
struct TLibCrypto {
  // F is deduced from the slot's declared type, so the looked-up address is cast to the signature
  // in OpenSSL's own header.
  template <class F>
  bool Resolve(F*& Slot, const char* Name) {
    Slot = reinterpret_cast<F*>(LibCryptoSymbol(Name));
    return Slot != nullptr;
  }
};

}  // namespace

const TCryptoFunctions& Crypto() {
  const TCryptoFunctions* table = ResolvedOnce<TCryptoFunctions>([](TCryptoFunctions& F) {
    TLibCrypto l;
    // The chain stops at the first missing name and the whole table then counts as failed. A field
    // added to TCryptoFunctions needs its own Resolve here.
    return l.Resolve(F.MdCtxNew, "EVP_MD_CTX_new") && l.Resolve(F.MdCtxFree, "EVP_MD_CTX_free") &&
           l.Resolve(F.DigestInit, "EVP_DigestInit_ex") && l.Resolve(F.DigestUpdate, "EVP_DigestUpdate") &&
           l.Resolve(F.DigestFinal, "EVP_DigestFinal_ex") && l.Resolve(F.Md5, "EVP_md5") &&
           l.Resolve(F.Sha1, "EVP_sha1") && l.Resolve(F.Sha256, "EVP_sha256") && l.Resolve(F.Sha384, "EVP_sha384") &&
           l.Resolve(F.Sha512, "EVP_sha512") && l.Resolve(F.CipherCtxNew, "EVP_CIPHER_CTX_new") &&
           l.Resolve(F.CipherCtxFree, "EVP_CIPHER_CTX_free") && l.Resolve(F.CipherInit, "EVP_CipherInit_ex") &&
           l.Resolve(F.CipherSetPadding, "EVP_CIPHER_CTX_set_padding") &&
           l.Resolve(F.CipherUpdate, "EVP_CipherUpdate") && l.Resolve(F.Aes128Cbc, "EVP_aes_128_cbc") &&
           l.Resolve(F.Aes192Cbc, "EVP_aes_192_cbc") && l.Resolve(F.Aes256Cbc, "EVP_aes_256_cbc") &&
           l.Resolve(F.Aes128Ecb, "EVP_aes_128_ecb") && l.Resolve(F.Aes192Ecb, "EVP_aes_192_ecb") &&
           l.Resolve(F.Aes256Ecb, "EVP_aes_256_ecb");
  });
  // Callers get a reference and need no null check.
  if (!table) throw ECryptoError(std::string_view("Cryptography is not available: libcrypto cannot be loaded"));
  return *table;
}

}  // namespace platform::crypto_detail
