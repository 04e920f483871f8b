// TPDFEncryption: the standard security handler of ISO 32000-1, 7.6.3 and 7.6.4 (RC4 of
// 40 to 128 bits, AES-128) and of ISO 32000-2, 7.6.4.3.3 and 7.6.4.4 (AES-256, revisions 5
// and 6). It reads the Encrypt dictionary, checks a password against U and O, and
// decrypts the strings and streams of indirect objects with the key found.
// Deliberately the permissions (P) are not enforced: the conversion is the user's own
// reading of a file the user could open.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>

#include "platform/rtl/String.h"
#include "vyk/htutils/ByteConversions.h"

namespace vyk {

class TPDFDictionary;

// How one crypt filter (or the whole file below V 4) encrypts its data.
enum class TPDFCryptMethod : uint8_t { Identity, RC4, AESV2, AESV3, Unsupported };
// Strings follow the string filter (StrF), streams the stream filter (StmF).
enum class TPDFCryptTarget : uint8_t { String, Stream };

// Passwords longer than this many bytes are cut (ISO 32000-2, 7.6.4.3.3).
inline constexpr size_t kPdfMaxPasswordBytes = 127;
// Crypt filters of an Encrypt dictionary's CF read; those past it are missing.
inline constexpr size_t kPdfMaxCryptFilters = 64;

class TPDFEncryption {
 public:
  // Reads Encrypt; ID is the first string of the trailer's ID array. No key is computed
  // yet: ComputeKey does that.
  static std::unique_ptr<TPDFEncryption> Create(TPDFDictionary& Encrypt, std::span<const uint8_t> ID);

  // Tries Password as the user password (ISO 32000-1 Algorithm 6, ISO 32000-2 Algorithm
  // 11), then as the owner password (Algorithms 7 and 12); on a match the file key is
  // kept and the answer is true. A handler, version or revision this one does not have
  // answers true: there is nothing to check, and Decrypt refuses the file's data.
  bool ComputeKey(const platform::String& Password);
  // Decrypts one string's or stream's bytes in place (ISO 32000-1 Algorithm 1, ISO
  // 32000-2 Algorithm 1.A). Raises EHtOfficeFileEncrypted: "Unsupported PDF encryption"
  // for a method this handler does not have, "Incorrect password" before a key.
  void Decrypt(THtBytes& Data, uint32_t ObjectNumber, uint32_t Generation, TPDFCryptTarget Target) const;
  // The same with the method of a crypt filter a stream names (ISO 32000-1, 7.4.10).
  void Decrypt(THtBytes& Data, uint32_t ObjectNumber, uint32_t Generation, TPDFCryptMethod Method) const;
  // The method of the crypt filter Name: Identity for none or "Identity", Unsupported
  // for a name CF lacks.
  TPDFCryptMethod MethodOf(std::string_view Name) const;
  // Whether Target's data are decrypted at all (false for the Identity filter).
  bool Encrypts(TPDFCryptTarget Target) const;

  // The Encrypt dictionary's fields, as read.
  int32_t V = 0;
  int32_t R = 0;
  // In bits; for V 4 without Length, the length of the stream filter.
  int32_t Length = 40;
  int64_t P = 0;
  bool EncryptMetadata = true;
  THtBytes ID, O, U, OE, UE;
  std::string Filter, StmF, StrF;
  // The handler is "Standard" with a version and revision this one has.
  bool Supported = false;
  TPDFCryptMethod StmMethod = TPDFCryptMethod::Identity;
  TPDFCryptMethod StrMethod = TPDFCryptMethod::Identity;
  // The crypt filters of CF by name (V 4 and 5).
  std::map<std::string, TPDFCryptMethod> Filters;
  // The file key, once a password matched: n bytes (RC4 and AESV2) or 32 (AESV3).
  THtBytes Key;

 private:
  TPDFEncryption() = default;
  void Read(TPDFDictionary& Encrypt, std::span<const uint8_t> FileID);
  // n: the file key's length in bytes below AES-256.
  size_t KeyBytes() const;
  // ISO 32000-1 Algorithm 2: the file key of a (padded) user password.
  THtBytes FileKey(std::span<const uint8_t> Password) const;
  // Algorithms 4 and 5: whether Key makes the stored U.
  bool MatchesU(const THtBytes& Candidate) const;
  // Algorithm 3 steps a to d: the RC4 key of an owner password, each of the 50 further
  // digests over the first Rehashed bytes of the one before.
  THtBytes OwnerKey(std::span<const uint8_t> Password, size_t Rehashed) const;
  bool CheckLegacyPassword(std::span<const uint8_t> Password);
  bool CheckAes256Password(std::span<const uint8_t> Password);
};

// ISO 32000-2 Algorithm 2.B (revision 6), and plain SHA-256 for revision 5: the hash of
// Password, Salt and UserKey (the 48 bytes of U for the owner's hashes, else empty).
THtBytes PdfPasswordHash(int32_t Revision, std::span<const uint8_t> Password, std::span<const uint8_t> Salt,
                         std::span<const uint8_t> UserKey);
// A password as revisions 5 and 6 hash it: SASLprep (RFC 4013) of the text, in UTF-8,
// cut to kPdfMaxPasswordBytes; the text itself in UTF-8 where the profile refuses it.
THtBytes PdfAes256PasswordBytes(const platform::String& Password);

}  // namespace vyk
