// RC4 decryption of BIFF8 workbooks ([MS-OFFCRYPTO] 2.3.6, Office binary document RC4
// encryption; [MS-XLS] 2.2.10): record headers stay in clear, the key stream runs over
// them, and the key changes every 1024 bytes of the stream.
#include <cstring>

#include "vyk/htoffice/OfficeErrors.h"
#include "vyk/htoffice/sheets/ExcelDocument.h"

namespace vyk {

namespace {

// The password [MS-OFFCRYPTO] 2.3.6.2 makes workbooks protected for writing readable
// with. Used only to derive the key.
constexpr char16_t kDefaultRc4Password[] = u"VelvetSweatshop";

// Len bytes of the key stream thrown away.
void Discard(THtRC4State& State, int64_t Len) {
  uint8_t sink[256];
  while (Len > 0) {
    const size_t n = static_cast<size_t>(std::min<int64_t>(Len, sizeof sink));
    HtRC4Crypt(State, sink, n);
    Len -= static_cast<int64_t>(n);
  }
}

}  // namespace

// [MS-XLS] 2.4.117 FilePass with [MS-OFFCRYPTO] 2.3.6.1 RC4 encryption header.
void TExcelDocument::ReadFilePass(const TExcelRecord& Record) {
  FEncrypted = true;
  // Deliberately an encryption error: the workbook is obfuscated, not damaged.
  if (Record.Word(0) == 0) throw EHtOfficeFileEncrypted(std::string_view("Unsupported XOR encryption"));
  if (Record.Word(2) != 1) throw EHtOfficeFileEncrypted(std::string_view("Unsupported CryptoAPI encryption"));
  for (size_t i = 0; i < 16; ++i) {
    FSalt[i] = Record.Byte(6 + i);
    FEncryptedVerifier[i] = Record.Byte(22 + i);
    FEncryptedVerifierHash[i] = Record.Byte(38 + i);
  }
  DeriveRc4Key();
  Rc4Rekey(0);
  uint8_t verifier[16], hash[16];
  std::memcpy(verifier, FEncryptedVerifier, 16);
  std::memcpy(hash, FEncryptedVerifierHash, 16);
  HtRC4Crypt(FRc4, verifier, 16);
  HtRC4Crypt(FRc4, hash, 16);
  const THtMD5Digest digest = HtMD5(verifier, 16);
  if (std::memcmp(digest.data(), hash, 16) != 0)
    throw EHtOfficeFileEncrypted(std::string_view("File is password protected"));
  FBlock = -1;
}

// [MS-OFFCRYPTO] 2.3.6.2: H0 of the password, H1 of sixteen times its first 5 bytes
// and the salt; the first 5 bytes of H1 key every block.
void TExcelDocument::DeriveRc4Key() {
  THtBytes password;
  for (const char16_t* p = kDefaultRc4Password; *p; ++p) {
    password.push_back(static_cast<uint8_t>(*p & 0xFF));
    password.push_back(static_cast<uint8_t>(*p >> 8));
  }
  const THtMD5Digest h0 = HtMD5(password);
  THtBytes units;
  units.reserve(16 * 21);
  for (int i = 0; i < 16; ++i) {
    units.insert(units.end(), h0.begin(), h0.begin() + 5);
    units.insert(units.end(), FSalt, FSalt + 16);
  }
  const THtMD5Digest h1 = HtMD5(units);
  std::memcpy(FIntermediateKey, h1.data(), 5);
}

void TExcelDocument::Rc4Rekey(int64_t Block) {
  std::memcpy(FBlockKey, FIntermediateKey, 5);
  const uint32_t block = static_cast<uint32_t>(Block);
  for (int i = 0; i < 4; ++i) FBlockKey[5 + i] = static_cast<uint8_t>(block >> (8 * i));
  const THtMD5Digest key = HtMD5(FBlockKey, sizeof FBlockKey);
  HtRC4Init(FRc4, key.data(), static_cast<int32_t>(key.size()));
}

void TExcelDocument::DecryptRecord(uint8_t* Body, size_t Length, int64_t Offset) {
  int64_t skip = Offset - FKeyStreamPos;
  if (Offset / kRc4BlockSize != FBlock) {
    FBlock = Offset / kRc4BlockSize;
    Rc4Rekey(FBlock);
    skip = Offset % kRc4BlockSize;
  }
  if (skip > 0) Discard(FRc4, skip);
  const int64_t end = Offset + static_cast<int64_t>(Length);
  FKeyStreamPos = end;
  int64_t at = Offset;
  while (end / kRc4BlockSize != FBlock) {
    const int64_t n = (FBlock + 1) * kRc4BlockSize - at;
    HtRC4Crypt(FRc4, Body, static_cast<size_t>(n));
    Body += n;
    at += n;
    ++FBlock;
    Rc4Rekey(FBlock);
  }
  HtRC4Crypt(FRc4, Body, static_cast<size_t>(end - at));
}

}  // namespace vyk
