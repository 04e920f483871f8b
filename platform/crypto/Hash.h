// Message digests (MD5, SHA-1 and SHA-2 of FIPS 180-4) over libcrypto, whole or piece
// by piece.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <vector>

namespace platform {

enum class THashAlgorithm : uint8_t { Md5, Sha1, Sha256, Sha384, Sha512 };

// The digest's length in bytes.
size_t HashSize(THashAlgorithm Algorithm);

// One digest fed piece by piece. Raises ECryptoError when libcrypto is missing.
class THasher {
 public:
  explicit THasher(THashAlgorithm Algorithm);
  ~THasher();
  THasher(const THasher&) = delete;
  THasher& operator=(const THasher&) = delete;

  THashAlgorithm Algorithm() const { return FAlgorithm; }
  size_t Size() const { return HashSize(FAlgorithm); }
  void Update(std::span<const uint8_t> Data);
  // Writes the digest of everything fed since the start (Size() bytes) and starts over.
  void FinalInto(uint8_t* Digest);
  std::vector<uint8_t> Final();

 private:
  void Start();

  THashAlgorithm FAlgorithm;
  void* FContext = nullptr;
  const void* FMethod = nullptr;
  bool FStarted = false;
};

// The digest of the parts one after another.
std::vector<uint8_t> Hash(THashAlgorithm Algorithm, std::initializer_list<std::span<const uint8_t>> Parts);

}  // namespace platform
