// Password-protected OOXML packages ([MS-OFFCRYPTO] 2.3.4): a compound file holding the
// encryption description ("EncryptionInfo") and the encrypted package
// ("EncryptedPackage"), with agile (XML-described, 2.3.4.10 to 2.3.4.15) or standard
// (binary-described, 2.3.4.5 to 2.3.4.9) encryption. Reading the description, checking
// a password and decrypting the package; TOODocument::DecryptPackage drives them.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/rtl/String.h"
#include "vyk/htutils/ByteConversions.h"

namespace platform {
class TStream;
}  // namespace platform

namespace vyk {

using platform::String;

class TCDFContainer;

// The password Excel encrypts a workbook with when it is given none ([MS-XLS] 2.2.10):
// tried when the caller set no password, without being put into the document's.
inline constexpr std::u16string_view kDefaultPackagePassword = u"VelvetSweatshop";

// A description asking for more rounds of key stretching than this is refused; the
// standard bounds the count there ([MS-OFFCRYPTO] 2.3.4.11). Process-wide, so that a
// fuzzing run can lower it.
inline constexpr uint32_t kDefaultMaxSpinCount = 10000000;
extern uint32_t MaxEncryptionSpinCount;

// The package is decrypted in segments of this size ([MS-OFFCRYPTO] 2.3.4.15).
inline constexpr size_t kEncryptedSegmentSize = 4096;

// The agile block keys ([MS-OFFCRYPTO] 2.3.4.13).
inline constexpr std::array<uint8_t, 8> kVerifierHashInputBlockKey = {0xFE, 0xA7, 0xD2, 0x76, 0x3B, 0x4B, 0x9E, 0x79};
inline constexpr std::array<uint8_t, 8> kVerifierHashValueBlockKey = {0xD7, 0xAA, 0x0F, 0x6D, 0x30, 0x61, 0x34, 0x4E};
inline constexpr std::array<uint8_t, 8> kEncryptedKeyValueBlockKey = {0x14, 0x6E, 0x0B, 0xE7, 0xAB, 0xAC, 0xD0, 0xD6};

enum class TOOHashKind : uint8_t { Sha1, Sha256, Sha384, Sha512, Md5, Md4 };

// A hash name of an agile description: "SHA256", "SHA384" and "SHA512", "SHA1" (and
// "SHA-1"), "MD4" (refused where it is used); any other name is MD5.
TOOHashKind HashKindOf(std::u16string_view Name);

// The decryption state of one package, as its description gives it.
struct TOOEncryption {
  bool Agile = true;
  // The hash of the password's key derivation.
  TOOHashKind HashKind = TOOHashKind::Sha1;
  // The hash of the package's segment vectors (agile; the key data's own hash).
  TOOHashKind DataHashKind = TOOHashKind::Sha1;
  uint32_t SpinCount = 0;
  // The password key's bits, and (agile) the package key's; 0 when not given.
  uint32_t KeyBits = 0;
  uint32_t DataKeyBits = 0;
  THtBytes PasswordSalt;
  THtBytes KeyDataSalt;
  THtBytes EncryptedVerifierHashInput;
  THtBytes EncryptedVerifierHashValue;
  THtBytes EncryptedKeyValue;
};

// Reads "EncryptionInfo": its version says agile (4.4) or standard (minor version 2).
// Raises EHtOfficeFileCorrupted "DirEntry EncryptionInfo not found" without it or when it
// is damaged, EHtOfficeFileEncrypted for another encryption.
TOOEncryption ReadEncryptionInfo(TCDFContainer& Container);

// The keys of one password: the stretched password hash is computed once.
class TOOPasswordKey {
 public:
  // Raises EHtOfficeFileCorrupted "Unsupported hash: MD4" for that hash.
  TOOPasswordKey(const TOOEncryption& Info, std::u16string_view Password);

  // Agile: the key for BlockKey, KeyBits / 8 bytes. Standard: the key material (the
  // stretched hash and block number 0) from which the cipher key is derived.
  THtBytes DeriveKey(std::span<const uint8_t> BlockKey) const;
  // The password opens the package: the whole verifier hash matches.
  bool Verify() const;
  // The package's bytes decrypted: whole segments up to the declared size or the end
  // of the stream, whichever comes first.
  THtBytes DecryptPackage(platform::TStream& EncryptedPackage) const;

 private:
  const TOOEncryption& FInfo;
  THtBytes FStretched;
};

}  // namespace vyk
