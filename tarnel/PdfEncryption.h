// TPdfEncryption: what the writer asks of a document's encryption object. While a
// document is written, the strings and streams of each object go through EncodeBuffer,
// keyed by the object the document says is being written.
//
// TPdfEncryptionRC4MD5 is the standard security handler of ISO 32000-1, 7.6.3, in its
// revision 2 (40-bit RC4) and revision 3 (128-bit RC4) forms. Both are what the format
// defines for these versions; neither resists a determined attacker, so they restrict
// what a reader offers rather than keep a secret.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "vyk/htutils/Digests.h"

namespace tarnel {

class TPdfDictionary;
class TPdfDocument;

enum TPdfEncryptionLevel : uint8_t { elNone, elRC4_40, elRC4_128 };

enum TPdfEncryptionPermission : uint8_t {
  epPrinting,
  epGeneralEditing,
  epContentCopy,
  epAuthoringComment,
  epFillingForms,
  epContentExtraction,
  epDocumentAssembly,
  epPrintingHighResolution,
};
// A set of permissions, one bit each in the order above.
using TPdfEncryptionPermissions = uint8_t;
constexpr TPdfEncryptionPermissions PdfPermission(TPdfEncryptionPermission P) {
  return static_cast<TPdfEncryptionPermissions>(1u << P);
}

class TPdfEncryption {
 public:
  virtual ~TPdfEncryption() = default;
  // The handler for the level; nullptr for elNone. Raises EPdfInvalidOperation when
  // the owner password is empty.
  static std::unique_ptr<TPdfEncryption> New(TPdfEncryptionLevel aLevel, const std::u16string& aUserPassword,
                                             const std::u16string& aOwnerPassword,
                                             TPdfEncryptionPermissions aPermissions);

  // Encrypts Len bytes of Source into Dest (which may be Source) with the key of the
  // document's current object.
  virtual void EncodeBuffer(const uint8_t* Source, uint8_t* Dest, size_t Len) = 0;
  // Called by the document each time it starts an empty file, once its file
  // identifier exists.
  virtual void AttachDocument(TPdfDocument* aDoc) { fDoc = aDoc; }

  TPdfEncryptionLevel Level() const { return fLevel; }
  TPdfEncryptionPermissions Permissions() const { return fPermissions; }
  // The "P" value of the encryption dictionary.
  int32_t Flags() const { return static_cast<int32_t>(fFlags); }
  const std::vector<uint8_t>& InternalKey() const { return fInternalKey; }

 protected:
  TPdfEncryption() = default;
  TPdfEncryption(const char* aClassName, TPdfEncryptionLevel aLevel, TPdfEncryptionPermissions aPermissions,
                 const std::u16string& aUserPassword, const std::u16string& aOwnerPassword);

  TPdfEncryptionLevel fLevel = elNone;
  uint32_t fFlags = 0;
  std::vector<uint8_t> fInternalKey;
  TPdfEncryptionPermissions fPermissions = 0;
  std::u16string fUserPassword;
  std::u16string fOwnerPassword;
  TPdfDocument* fDoc = nullptr;
};

class TPdfEncryptionRC4MD5 : public TPdfEncryption {
 public:
  TPdfEncryptionRC4MD5(TPdfEncryptionLevel aLevel, TPdfEncryptionPermissions aPermissions,
                       const std::u16string& aUserPassword, const std::u16string& aOwnerPassword);
  void EncodeBuffer(const uint8_t* Source, uint8_t* Dest, size_t Len) override;
  void AttachDocument(TPdfDocument* aDoc) override;

  // The "U" and "O" values.
  const std::array<uint8_t, 32>& UserPass() const { return fUserPass; }
  const std::array<uint8_t, 32>& OwnerPass() const { return fOwnerPass; }

 private:
  int32_t fLastObjectNumber = -1;
  int32_t fLastGenerationNumber = -1;
  std::array<uint8_t, 32> fUserPass{};
  std::array<uint8_t, 32> fOwnerPass{};
  vyk::THtRC4State fLastRC4Key{};
};

}  // namespace tarnel
