#include "platform/crypto/CryptoApi.h"

#include <algorithm>
#include <array>
#include <string>

#include "platform/crypto/Aes.h"
#include "platform/crypto/CryptoError.h"

namespace platform {

namespace {

THashAlgorithm HashOf(uint32_t AlgId) {
  switch (AlgId) {
    case kCalgMd5: return THashAlgorithm::Md5;
    case kCalgSha1: return THashAlgorithm::Sha1;
    case kCalgSha256: return THashAlgorithm::Sha256;
    case kCalgSha384: return THashAlgorithm::Sha384;
    case kCalgSha512: return THashAlgorithm::Sha512;
  }
  throw ECryptoError("Unsupported hash algorithm " + std::to_string(AlgId));
}

size_t AesKeyLengthOf(uint32_t AlgId) {
  switch (AlgId) {
    case kCalgAes128: return 16;
    case kCalgAes192: return 24;
    case kCalgAes256: return 32;
  }
  throw ECryptoError("Unsupported cipher algorithm " + std::to_string(AlgId));
}

}  // namespace

std::vector<uint8_t> CryptoApiDeriveKey(THashAlgorithm Algorithm, std::span<const uint8_t> Digest, size_t KeyLength) {
  std::array<uint8_t, 64> inner, outer;
  inner.fill(0x36);
  outer.fill(0x5C);
  for (size_t i = 0; i < Digest.size() && i < inner.size(); ++i) {
    inner[i] ^= Digest[i];
    outer[i] ^= Digest[i];
  }
  std::vector<uint8_t> key = Hash(Algorithm, {inner});
  const std::vector<uint8_t> second = Hash(Algorithm, {outer});
  key.insert(key.end(), second.begin(), second.end());
  if (KeyLength > key.size()) throw ECryptoError("A derived key of " + std::to_string(KeyLength) + " bytes");
  key.resize(KeyLength);
  return key;
}

void AesCrypt(std::span<const uint8_t> Key, std::vector<uint8_t>& Data, bool IVInData, bool Encrypt) {
  std::array<uint8_t, kAesBlockSize> iv{};
  if (IVInData && Data.size() >= kAesBlockSize) {
    std::copy_n(Data.begin(), kAesBlockSize, iv.begin());
    Data.erase(Data.begin(), Data.begin() + kAesBlockSize);
  }
  if (Encrypt) {
    Data = AesTransform(Key, TCipherMode::Cbc, TCipherDirection::Encrypt, iv, Data);
    return;
  }
  const size_t length = Data.size();
  Data.resize((length + kAesBlockSize - 1) / kAesBlockSize * kAesBlockSize, 0);
  Data = AesTransform(Key, TCipherMode::Cbc, TCipherDirection::Decrypt, iv, Data);
  Data.resize(length);
}

void DecryptWithDerivedKey(std::span<const uint8_t> KeyBytes, uint32_t HashAlgId, uint32_t CipherAlgId,
                           std::vector<uint8_t>& Data) {
  const THashAlgorithm hash = HashOf(HashAlgId);
  const std::vector<uint8_t> key = CryptoApiDeriveKey(hash, Hash(hash, {KeyBytes}), AesKeyLengthOf(CipherAlgId));
  Data.resize(Data.size() / kAesBlockSize * kAesBlockSize);
  Data = AesTransform(key, TCipherMode::Ecb, TCipherDirection::Decrypt, {}, Data);
}

}  // namespace platform
