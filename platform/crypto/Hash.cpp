/*
 * Computes message digests through the function table that Crypto() returns. A THasher picks its
 * method and context once in the constructor, then takes any number of Update calls; finishing a
 * digest restarts the context, so one object can serve many messages in turn. Hash() wraps that
 * sequence for a single message given in parts.
 */
#include "platform/crypto/Hash.h"

#include <string_view>

#include "platform/crypto/CryptoError.h"
#include "platform/crypto/CryptoLibrary.h"

namespace platform {

using crypto_detail::Crypto;

size_t HashSize(THashAlgorithm Algorithm) {
  switch (Algorithm) {
    case THashAlgorithm::Md5: return 16;
    case THashAlgorithm::Sha1: return 20;
    case THashAlgorithm::Sha256: return 32;
    case THashAlgorithm::Sha384: return 48;
    case THashAlgorithm::Sha512: return 64;
  }
  // Reached only by a value outside the enumerators.
  return 0;
}

THasher::THasher(THashAlgorithm Algorithm) : FAlgorithm(Algorithm) {
  const auto& c = Crypto();
  switch (Algorithm) {
    case THashAlgorithm::Md5: FMethod = c.Md5(); break;
    case THashAlgorithm::Sha1: FMethod = c.Sha1(); break;
    case THashAlgorithm::Sha256: FMethod = c.Sha256(); break;
    case THashAlgorithm::Sha384: FMethod = c.Sha384(); break;
    case THashAlgorithm::Sha512: FMethod = c.Sha512(); break;
  }
  FContext = c.MdCtxNew();
  if (!FContext || !FMethod) {
    // The destructor does not run for an object whose constructor throws, so the context is
    // released here.
    if (FContext) c.MdCtxFree(static_cast<EVP_MD_CTX*>(FContext));
    throw ECryptoError(std::string_view("The digest cannot be started"));
  }
  Start();
}

THasher::~THasher() { Crypto().MdCtxFree(static_cast<EVP_MD_CTX*>(FContext)); }

void THasher::Start() {
  // After the first start the context keeps its digest: starting again without naming
  // it spares the library's look-up, which counts in long chains of small digests.
  const EVP_MD* method = FStarted ? nullptr : static_cast<const EVP_MD*>(FMethod);
  if (Crypto().DigestInit(static_cast<EVP_MD_CTX*>(FContext), method, nullptr) != 1)
    throw ECryptoError(std::string_view("The digest cannot be started"));
  FStarted = true;
}

void THasher::Update(std::span<const uint8_t> Data) {
  // An empty span may carry a null pointer, and adding nothing leaves the digest as it is.
  if (Data.empty()) return;
  if (Crypto().DigestUpdate(static_cast<EVP_MD_CTX*>(FContext), Data.data(), Data.size()) != 1)
    throw ECryptoError(std::string_view("The digest cannot take more data"));
}

// Digest must have room for Size() bytes; the length libcrypto reports is checked against that
// afterwards.
void THasher::FinalInto(uint8_t* Digest) {
  unsigned int size = 0;
  if (Crypto().DigestFinal(static_cast<EVP_MD_CTX*>(FContext), Digest, &size) != 1 || size != Size())
    throw ECryptoError(std::string_view("The digest cannot be finished"));
  // A finished context takes no more data until it is initialised again, so the next Update begins
  // a new message.
  Start();
}

std::vector<uint8_t> THasher::Final() {
  std::vector<uint8_t> digest(Size());
  FinalInto(digest.data());
  return digest;
}

// Part boundaries leave no trace: the parts "ab" and "c" give the same digest as "abc".
std::vector<uint8_t> Hash(THashAlgorithm Algorithm, std::initializer_list<std::span<const uint8_t>> Parts) {
  THasher h(Algorithm);
  for (std::span<const uint8_t> p : Parts) h.Update(p);
  return h.Final();
}

}  // namespace platform
