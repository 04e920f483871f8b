#include "tarnel/PdfEncryption.h"

#include <algorithm>
#include <cstring>

#include "platform/rtl/CodePage.h"
#include "tarnel/PdfDocument.h"
#include "tarnel/PdfErrors.h"
#include "tarnel/PdfObjects.h"
#include "tarnel/PdfXref.h"

namespace tarnel {

namespace {

// ISO 32000-1, 7.6.3.3, Algorithm 2, step a.
constexpr uint8_t kPadding[32] = {0x28, 0xBF, 0x4E, 0x5E, 0x4E, 0x75, 0x8A, 0x41, 0x64, 0x00, 0x4E,
                                  0x56, 0xFF, 0xFA, 0x01, 0x08, 0x2E, 0x2E, 0x00, 0xB6, 0xD0, 0x68,
                                  0x3E, 0x80, 0x2F, 0x0C, 0xA9, 0xFE, 0x64, 0x53, 0x69, 0x7A};

// Bit of "P" (1 = least significant) each permission sets, in enumeration order.
constexpr int kPermissionBits[] = {3, 4, 5, 6, 9, 10, 11, 12};

struct TLevelInfo {
  int32_t V, R, LengthBits;
  size_t KeyBytes, ObjectKeyBytes;
  uint32_t InitialP;
};

const TLevelInfo& InfoOf(TPdfEncryptionLevel Level) {
  static constexpr TLevelInfo k40{1, 2, 40, 5, 10, 0xFFFFFFC0u};
  static constexpr TLevelInfo k128{2, 3, 128, 16, 16, 0xFFFFF0C0u};
  return Level == elRC4_128 ? k128 : k40;
}

std::array<uint8_t, 32> PaddedPassword(const std::u16string& Password) {
  const std::string bytes = platform::EncodeCodePage(platform::kAnsiCodePage, Password);
  std::array<uint8_t, 32> out;
  const size_t n = std::min<size_t>(bytes.size(), 32);
  std::memcpy(out.data(), bytes.data(), n);
  std::memcpy(out.data() + n, kPadding, 32 - n);
  return out;
}

// Revision 3 hashes its digest 50 more times, over the key's length.
vyk::THtMD5Digest Rehash(vyk::THtMD5Digest Digest, size_t KeyBytes) {
  for (int i = 0; i < 50; ++i) Digest = vyk::HtMD5(Digest.data(), KeyBytes);
  return Digest;
}

// RC4 keyed with Key XORed byte by byte with Pass.
void CryptWithPass(const uint8_t* Key, size_t KeyBytes, uint8_t Pass, uint8_t* Data, size_t Len) {
  uint8_t key[16];
  for (size_t i = 0; i < KeyBytes; ++i) key[i] = static_cast<uint8_t>(Key[i] ^ Pass);
  vyk::THtRC4State state;
  vyk::HtRC4Init(state, key, static_cast<int32_t>(KeyBytes));
  vyk::HtRC4Crypt(state, Data, Len);
}

}  // namespace

TPdfEncryption::TPdfEncryption(const char* aClassName, TPdfEncryptionLevel aLevel,
                               TPdfEncryptionPermissions aPermissions, const std::u16string& aUserPassword,
                               const std::u16string& aOwnerPassword)
    : fLevel(aLevel), fPermissions(aPermissions), fUserPassword(aUserPassword), fOwnerPassword(aOwnerPassword) {
  if (fOwnerPassword.empty())
    throw EPdfInvalidOperation(std::string_view(std::string(aClassName) + " expect a non void owner password"));
}

std::unique_ptr<TPdfEncryption> TPdfEncryption::New(TPdfEncryptionLevel aLevel, const std::u16string& aUserPassword,
                                                    const std::u16string& aOwnerPassword,
                                                    TPdfEncryptionPermissions aPermissions) {
  if (aLevel == elNone) return nullptr;
  return std::make_unique<TPdfEncryptionRC4MD5>(aLevel, aPermissions, aUserPassword, aOwnerPassword);
}

TPdfEncryptionRC4MD5::TPdfEncryptionRC4MD5(TPdfEncryptionLevel aLevel, TPdfEncryptionPermissions aPermissions,
                                           const std::u16string& aUserPassword,
                                           const std::u16string& aOwnerPassword)
    : TPdfEncryption("TPdfEncryptionRC4MD5", aLevel, aPermissions, aUserPassword, aOwnerPassword) {}

void TPdfEncryptionRC4MD5::AttachDocument(TPdfDocument* aDoc) {
  TPdfEncryption::AttachDocument(aDoc);
  const TLevelInfo& info = InfoOf(fLevel);
  const bool r3 = info.R == 3;
  fFlags = info.InitialP;
  for (int p = epPrinting; p <= epPrintingHighResolution; ++p)
    if (fPermissions & PdfPermission(static_cast<TPdfEncryptionPermission>(p))) fFlags |= 1u << (kPermissionBits[p] - 1);
  if (aDoc->FileFormat() == pdf13) aDoc->SetFileFormat(pdf14);

  const std::array<uint8_t, 32> user = PaddedPassword(fUserPassword);
  const std::array<uint8_t, 32> owner = PaddedPassword(fOwnerPassword);

  // "O": Algorithm 3.
  vyk::THtMD5Digest ownerKey = vyk::HtMD5(owner.data(), owner.size());
  if (r3) ownerKey = Rehash(ownerKey, info.KeyBytes);
  fOwnerPass = user;
  CryptWithPass(ownerKey.data(), info.KeyBytes, 0, fOwnerPass.data(), fOwnerPass.size());
  if (r3)
    for (uint8_t i = 1; i <= 19; ++i) CryptWithPass(ownerKey.data(), info.KeyBytes, i, fOwnerPass.data(), 32);

  // The document key: Algorithm 2.
  std::vector<uint8_t> input(user.begin(), user.end());
  input.insert(input.end(), fOwnerPass.begin(), fOwnerPass.end());
  for (int i = 0; i < 4; ++i) input.push_back(static_cast<uint8_t>(fFlags >> (8 * i)));
  const std::array<uint8_t, 16>& id = aDoc->FileID();
  input.insert(input.end(), id.begin(), id.end());
  vyk::THtMD5Digest key = vyk::HtMD5(input.data(), input.size());
  if (r3) key = Rehash(key, info.KeyBytes);
  fInternalKey.assign(key.begin(), key.begin() + static_cast<ptrdiff_t>(info.KeyBytes));

  // "U": Algorithms 4 and 5.
  if (!r3) {
    std::memcpy(fUserPass.data(), kPadding, 32);
    CryptWithPass(fInternalKey.data(), info.KeyBytes, 0, fUserPass.data(), 32);
  } else {
    std::vector<uint8_t> u(kPadding, kPadding + 32);
    u.insert(u.end(), id.begin(), id.end());
    vyk::THtMD5Digest digest = vyk::HtMD5(u.data(), u.size());
    for (uint8_t i = 0; i <= 19; ++i) CryptWithPass(fInternalKey.data(), info.KeyBytes, i, digest.data(), 16);
    std::memcpy(fUserPass.data(), digest.data(), 16);
    std::memcpy(fUserPass.data() + 16, digest.data(), 16);
  }
  fLastObjectNumber = fLastGenerationNumber = -1;

  // The dictionary is indirect: it lives on the document's table.
  TPdfXref* xref = aDoc->Xref();
  TPdfDictionary* dict = xref->Add(std::make_unique<TPdfDictionary>(xref));
  dict->AddItem("Filter", std::string_view("Standard"));
  dict->AddItem("V", info.V);
  dict->AddItem("R", info.R);
  dict->AddItem("Length", info.LengthBits);
  dict->AddItem("P", static_cast<int32_t>(fFlags));
  dict->Add("O", std::make_unique<TPdfClearText>(fOwnerPass.data(), fOwnerPass.size()));
  dict->Add("U", std::make_unique<TPdfClearText>(fUserPass.data(), fUserPass.size()));
  aDoc->Trailer()->Attributes()->AddItem("Encrypt", dict);
}

void TPdfEncryptionRC4MD5::EncodeBuffer(const uint8_t* Source, uint8_t* Dest, size_t Len) {
  const int32_t number = fDoc->CurrentObjectNumber();
  const int32_t generation = fDoc->CurrentGenerationNumber();
  if (number != fLastObjectNumber || generation != fLastGenerationNumber) {
    // Algorithm 1: the object's key from the document key, its number and generation.
    uint8_t input[16 + 5];
    std::memcpy(input, fInternalKey.data(), fInternalKey.size());
    uint8_t* p = input + fInternalKey.size();
    for (int i = 0; i < 3; ++i) *p++ = static_cast<uint8_t>(static_cast<uint32_t>(number) >> (8 * i));
    for (int i = 0; i < 2; ++i) *p++ = static_cast<uint8_t>(static_cast<uint32_t>(generation) >> (8 * i));
    const vyk::THtMD5Digest digest = vyk::HtMD5(input, static_cast<size_t>(p - input));
    vyk::HtRC4Init(fLastRC4Key, digest.data(), static_cast<int32_t>(InfoOf(fLevel).ObjectKeyBytes));
    fLastObjectNumber = number;
    fLastGenerationNumber = generation;
  }
  // Every string and stream starts at the beginning of its object's key stream.
  vyk::THtRC4State state = fLastRC4Key;
  if (Dest != Source) std::memcpy(Dest, Source, Len);
  vyk::HtRC4Crypt(state, Dest, Len);
}

}  // namespace tarnel
