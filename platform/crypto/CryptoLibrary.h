// The functions of OpenSSL's libcrypto this layer calls, resolved the first time a hash
// or a cipher is asked for: a conversion that decrypts nothing does not load the library.
#pragma once

#include <openssl/evp.h>

namespace platform::crypto_detail {

struct TCryptoFunctions {
  decltype(&EVP_MD_CTX_new) MdCtxNew;
  decltype(&EVP_MD_CTX_free) MdCtxFree;
  decltype(&EVP_DigestInit_ex) DigestInit;
  decltype(&EVP_DigestUpdate) DigestUpdate;
  decltype(&EVP_DigestFinal_ex) DigestFinal;
  decltype(&EVP_md5) Md5;
  decltype(&EVP_sha1) Sha1;
  decltype(&EVP_sha256) Sha256;
  decltype(&EVP_sha384) Sha384;
  decltype(&EVP_sha512) Sha512;
  decltype(&EVP_CIPHER_CTX_new) CipherCtxNew;
  decltype(&EVP_CIPHER_CTX_free) CipherCtxFree;
  decltype(&EVP_CipherInit_ex) CipherInit;
  decltype(&EVP_CIPHER_CTX_set_padding) CipherSetPadding;
  decltype(&EVP_CipherUpdate) CipherUpdate;
  decltype(&EVP_aes_128_cbc) Aes128Cbc;
  decltype(&EVP_aes_192_cbc) Aes192Cbc;
  decltype(&EVP_aes_256_cbc) Aes256Cbc;
  decltype(&EVP_aes_128_ecb) Aes128Ecb;
  decltype(&EVP_aes_192_ecb) Aes192Ecb;
  decltype(&EVP_aes_256_ecb) Aes256Ecb;
};

// Raises ECryptoError when libcrypto or one of its functions is missing.
const TCryptoFunctions& Crypto();

}  // namespace platform::crypto_detail
