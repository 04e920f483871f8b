// TOODocument::DecryptPackage: the road of a password-protected package, from the
// compound file to the zip archive of its decrypted bytes (OOEncryption.h).
#include "platform/rtl/BinaryStream.h"
#include "platform/rtl/ZipArchive.h"
#include "vyk/htoffice/CDFContainer.h"
#include "vyk/htoffice/OfficeErrors.h"
#include "vyk/htoffice/ooxml/OODocument.h"
#include "vyk/htoffice/ooxml/OOEncryption.h"

namespace vyk {

void TOODocument::DecryptPackage() {
  TCDFContainer container(Stream);
  const TOOEncryption info = ReadEncryptionInfo(container);
  // Deliberately the default is tried in a text of its own: the caller's Password, and
  // what a callback is handed, stay what the caller set. No password is ever written
  // into a message.
  std::unique_ptr<TOOPasswordKey> key = std::make_unique<TOOPasswordKey>(
      info, Password.empty() ? std::u16string_view(kDefaultPackagePassword) : std::u16string_view(Password));
  if (!key->Verify()) {
    if (!OnPassword || !OnPassword(this, Password)) throw EHtOfficeFileEncrypted(std::string_view("File is encrypted"));
    key = std::make_unique<TOOPasswordKey>(info, Password);
    if (!key->Verify()) throw EHtOfficeFileEncrypted(std::string_view("Incorrect password"));
  }
  const std::unique_ptr<platform::TMemoryStream> encrypted = container.OpenStream(u"EncryptedPackage");
  DecryptedPackage = std::make_unique<platform::TMemoryStream>(key->DecryptPackage(*encrypted));
  Package = std::make_unique<platform::TZipArchive>(*DecryptedPackage);
}

}  // namespace vyk
