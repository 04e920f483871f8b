// The two AES routines of the desktop CryptoAPI that the readers of encrypted documents
// call, written over our own AES and digests with the same results: AesCrypt (a raw key
// in CBC mode) and DecryptWithDerivedKey (a key that the API derives from a digest of
// key bytes, in ECB mode).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/crypto/Hash.h"

namespace platform {

// CryptoAPI algorithm identifiers (ALG_ID) of the digests and ciphers this layer has.
inline constexpr uint32_t kCalgMd5 = 0x8003;
inline constexpr uint32_t kCalgSha1 = 0x8004;
inline constexpr uint32_t kCalgSha256 = 0x800C;
inline constexpr uint32_t kCalgSha384 = 0x800D;
inline constexpr uint32_t kCalgSha512 = 0x800E;
inline constexpr uint32_t kCalgAes128 = 0x660E;
inline constexpr uint32_t kCalgAes192 = 0x660F;
inline constexpr uint32_t kCalgAes256 = 0x6610;

// The key of KeyLength bytes that the API's key derivation makes from the digest
// Digest ([MS-OFFCRYPTO] 2.3.4.7: the digest mixed into 64 bytes of 0x36 and of 0x5C,
// each hashed again, the two results one after the other, cut to the length).
std::vector<uint8_t> CryptoApiDeriveKey(THashAlgorithm Algorithm, std::span<const uint8_t> Digest, size_t KeyLength);

// AES in CBC mode under Key (16 bytes AES-128, 24 AES-192, 32 AES-256). With IVInData
// and at least 16 bytes, the first 16 bytes of Data are the initialisation vector and
// are taken off it; otherwise the vector is zero. Encrypting adds no padding, so Data
// must be whole blocks; decrypting keeps Data's length, a short last block decrypted as
// if zero-filled. Raises ECryptoError for a key or length the cipher cannot take.
void AesCrypt(std::span<const uint8_t> Key, std::vector<uint8_t>& Data, bool IVInData, bool Encrypt);

// Decrypts Data in ECB mode under the CipherAlgId key derived from the HashAlgId digest
// of KeyBytes (CryptoApiDeriveKey). Whole blocks are decrypted; a short last piece gives
// nothing, so Data becomes the whole blocks' plain text. Raises ECryptoError for an
// algorithm identifier this layer does not have.
void DecryptWithDerivedKey(std::span<const uint8_t> KeyBytes, uint32_t HashAlgId, uint32_t CipherAlgId,
                           std::vector<uint8_t>& Data);

}  // namespace platform
