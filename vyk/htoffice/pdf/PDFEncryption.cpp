#include "vyk/htoffice/pdf/PDFEncryption.h"

#include <unicode/usprep.h>

#include <algorithm>
#include <string_view>
#include <cstring>

#include "platform/crypto/Aes.h"
#include "platform/crypto/CryptoApi.h"
#include "platform/crypto/Hash.h"
#include "platform/rtl/Exception.h"
#include "vyk/htoffice/OfficeErrors.h"
#include "vyk/htoffice/pdf/PDFArray.h"
#include "vyk/htoffice/pdf/PDFDictionary.h"
#include "vyk/htoffice/pdf/PDFReaderUtils.h"
#include "vyk/htutils/Digests.h"

namespace vyk {

namespace {

using platform::THashAlgorithm;

// ISO 32000-1, 7.6.3.3, Algorithm 2 step a: the padding of passwords.
constexpr uint8_t kPasswordPadding[32] = {0x28, 0xBF, 0x4E, 0x5E, 0x4E, 0x75, 0x8A, 0x41, 0x64, 0x00, 0x4E,
                                          0x56, 0xFF, 0xFA, 0x01, 0x08, 0x2E, 0x2E, 0x00, 0xB6, 0xD0, 0x68,
                                          0x3E, 0x80, 0x2F, 0x0C, 0xA9, 0xFE, 0x64, 0x53, 0x69, 0x7A};
// Algorithm 1 step b: appended to the object key input of AES-128.
constexpr uint8_t kAesSalt[4] = {0x73, 0x41, 0x6C, 0x54};

THtBytes Bytes(TPDFDictionary& Dictionary, std::string_view Key) {
  TPDFObject* value = Dictionary.GetObject(Key);
  if (!value || (value->Kind() != TPDFKind::String && value->Kind() != TPDFKind::HexString)) return {};
  const std::span<const uint8_t> bytes = value->AsBytes();
  return {bytes.begin(), bytes.end()};
}

// The password's first 32 bytes completed with the padding.
void AppendPadded(THtBytes& Out, std::span<const uint8_t> Password) {
  const size_t n = std::min<size_t>(Password.size(), 32);
  Out.insert(Out.end(), Password.begin(), Password.begin() + static_cast<std::ptrdiff_t>(n));
  Out.insert(Out.end(), kPasswordPadding, kPasswordPadding + (32 - n));
}

void RC4(std::span<const uint8_t> Key, THtBytes& Data) {
  THtRC4State state;
  HtRC4Init(state, Key.data(), static_cast<int32_t>(Key.size()));
  HtRC4CryptBytes(state, Data);
}

// The 19 further RC4 passes of revisions 3 and 4 (Algorithms 5 and 7), under Key with
// each byte XOR the pass number: 1 to 19, or 19 down to 1.
void RC4Passes(std::span<const uint8_t> Key, THtBytes& Data, bool Descending) {
  THtBytes key(Key.begin(), Key.end());
  for (int pass = 1; pass <= 19; ++pass) {
    const int round = Descending ? 20 - pass : pass;
    for (size_t i = 0; i < key.size(); ++i) key[i] = static_cast<uint8_t>(Key[i] ^ round);
    RC4(key, Data);
  }
}

THtBytes Slice(const THtBytes& Bytes, size_t From, size_t Count) {
  if (Bytes.size() <= From) return {};
  const size_t n = std::min(Count, Bytes.size() - From);
  return {Bytes.begin() + static_cast<std::ptrdiff_t>(From), Bytes.begin() + static_cast<std::ptrdiff_t>(From + n)};
}

// AES data drop their padding: the value of the last byte, when from 1 to 16 and not
// above the length, is the number of bytes that go.
void DropAesPadding(THtBytes& Data) {
  if (Data.empty()) return;
  const size_t n = Data.back();
  if (n >= 1 && n <= 16 && n <= Data.size()) Data.resize(Data.size() - n);
}

// The first 16 bytes of Data are the initialisation vector; fewer give no data at all.
void AesDecrypt(std::span<const uint8_t> Key, THtBytes& Data) {
  if (Data.size() < platform::kAesBlockSize) {
    Data.clear();
    return;
  }
  platform::AesCrypt(Key, Data, true, false);
  DropAesPadding(Data);
}

}  // namespace

// --- reading the dictionary ---

std::unique_ptr<TPDFEncryption> TPDFEncryption::Create(TPDFDictionary& Encrypt, std::span<const uint8_t> ID) {
  std::unique_ptr<TPDFEncryption> e(new TPDFEncryption());
  try {
    e->Read(Encrypt, ID);
  } catch (const platform::EConvertError&) {
    // A number that is none (a name for V, say): no method can be told from it.
    e->Supported = false;
    e->StmMethod = e->StrMethod = TPDFCryptMethod::Unsupported;
    e->Filters.clear();
  }
  return e;
}

void TPDFEncryption::Read(TPDFDictionary& Encrypt, std::span<const uint8_t> FileID) {
  Filter = Encrypt.GetString("Filter");
  V = static_cast<int32_t>(std::clamp<int64_t>(Encrypt.GetInt("V", 0), -1, 100));
  R = static_cast<int32_t>(std::clamp<int64_t>(Encrypt.GetInt("R", 0), -1, 100));
  P = Encrypt.GetInt("P", 0);
  EncryptMetadata = Encrypt.GetString("EncryptMetadata") != "false";
  ID.assign(FileID.begin(), FileID.end());
  O = Bytes(Encrypt, "O");
  U = Bytes(Encrypt, "U");
  OE = Bytes(Encrypt, "OE");
  UE = Bytes(Encrypt, "UE");
  const int64_t length = Encrypt.GetInt("Length", 0);
  if (V == 4 && !Encrypt.HasKey("Length"))
    Length = CryptFilterKeyBits(&Encrypt);
  else
    Length = length >= 40 && length <= 256 ? static_cast<int32_t>(length) : 40;

  const bool supported = Filter == "Standard" && (((V == 1 || V == 2) && (R == 2 || R == 3)) ||
                                                  (V == 4 && R == 4) || (V == 5 && (R == 5 || R == 6)));
  if (!supported) {
    StmMethod = StrMethod = TPDFCryptMethod::Unsupported;
    return;
  }
  Supported = true;
  if (V < 4) {
    StmMethod = StrMethod = TPDFCryptMethod::RC4;
    return;
  }
  if (auto* filters = PdfCast<TPDFDictionary>(Encrypt.GetObject("CF")))
    for (size_t i = 0; i < filters->Count() && i < kPdfMaxCryptFilters; ++i) {
      const std::string& name = filters->Pairs(i).Key;
      auto* filter = PdfCast<TPDFDictionary>(filters->GetObject(name));
      const std::string cfm = filter ? filter->GetString("CFM") : std::string();
      TPDFCryptMethod method = TPDFCryptMethod::Unsupported;
      if (filter && (cfm.empty() || cfm == "None")) method = TPDFCryptMethod::Identity;
      if (filter && cfm == "V2" && V == 4) method = TPDFCryptMethod::RC4;
      if (filter && cfm == "AESV2" && V == 4) method = TPDFCryptMethod::AESV2;
      if (filter && cfm == "AESV3" && V == 5) method = TPDFCryptMethod::AESV3;
      Filters.emplace(name, method);
    }
  StmF = Encrypt.GetString("StmF");
  StrF = Encrypt.GetString("StrF");
  StmMethod = MethodOf(StmF);
  StrMethod = MethodOf(StrF);
}

TPDFCryptMethod TPDFEncryption::MethodOf(std::string_view Name) const {
  if (!Supported) return TPDFCryptMethod::Unsupported;
  if (V < 4) return TPDFCryptMethod::RC4;
  // ISO 32000-1, 7.6.5: a missing StmF or StrF is the Identity filter.
  if (Name.empty() || Name == "Identity") return TPDFCryptMethod::Identity;
  const auto it = Filters.find(std::string(Name));
  return it == Filters.end() ? TPDFCryptMethod::Unsupported : it->second;
}

size_t TPDFEncryption::KeyBytes() const {
  // Algorithm 2 step f: revision 2 always has 5 bytes.
  if (R == 2) return 5;
  return static_cast<size_t>(std::clamp(Length / 8, 5, 16));
}

bool TPDFEncryption::Encrypts(TPDFCryptTarget Target) const {
  return (Target == TPDFCryptTarget::String ? StrMethod : StmMethod) != TPDFCryptMethod::Identity;
}

// --- passwords ---

bool TPDFEncryption::ComputeKey(const platform::String& Password) {
  if (!Supported) return true;
  if (V == 5) return CheckAes256Password(PdfAes256PasswordBytes(Password));
  // Deliberately the low byte of each character: PDFDocEncoding agrees with Latin-1 on
  // the characters passwords are typed with.
  const THtBytes bytes = HtStrToBytes(Password);
  return CheckLegacyPassword(bytes);
}

THtBytes TPDFEncryption::FileKey(std::span<const uint8_t> Password) const {
  const size_t n = KeyBytes();
  THtBytes input;
  AppendPadded(input, Password);
  const THtBytes o = Slice(O, 0, 32);
  input.insert(input.end(), o.begin(), o.end());
  const uint32_t p = static_cast<uint32_t>(P);
  for (int shift = 0; shift < 32; shift += 8) input.push_back(static_cast<uint8_t>(p >> shift));
  // Unlike a reading cut to 16 bytes, the whole first ID string, as Algorithm 5 takes it.
  input.insert(input.end(), ID.begin(), ID.end());
  if (R >= 4 && !EncryptMetadata) input.insert(input.end(), 4, 0xFF);
  THtMD5Digest digest = HtMD5(input);
  if (R >= 3)
    for (int i = 0; i < 50; ++i) digest = HtMD5(digest.data(), n);
  return {digest.begin(), digest.begin() + static_cast<std::ptrdiff_t>(n)};
}

bool TPDFEncryption::MatchesU(const THtBytes& Candidate) const {
  if (R == 2) {
    // Algorithm 4: the padding under the key is U.
    THtBytes u(kPasswordPadding, kPasswordPadding + 32);
    RC4(Candidate, u);
    return U.size() >= 32 && std::equal(u.begin(), u.end(), U.begin());
  }
  // Algorithm 5: MD5 of the padding and the ID, then 20 RC4 passes; 16 bytes compared.
  THtBytes input(kPasswordPadding, kPasswordPadding + 32);
  input.insert(input.end(), ID.begin(), ID.end());
  const THtMD5Digest digest = HtMD5(input);
  THtBytes u(digest.begin(), digest.end());
  RC4(Candidate, u);
  RC4Passes(Candidate, u, false);
  return U.size() >= 16 && std::equal(u.begin(), u.end(), U.begin());
}

THtBytes TPDFEncryption::OwnerKey(std::span<const uint8_t> Password, size_t Rehashed) const {
  THtBytes padded;
  AppendPadded(padded, Password);
  THtMD5Digest digest = HtMD5(padded);
  if (R >= 3)
    for (int i = 0; i < 50; ++i) digest = HtMD5(digest.data(), Rehashed);
  return {digest.begin(), digest.begin() + static_cast<std::ptrdiff_t>(KeyBytes())};
}

bool TPDFEncryption::CheckLegacyPassword(std::span<const uint8_t> Password) {
  THtBytes key = FileKey(Password);
  if (MatchesU(key)) {
    Key = std::move(key);
    return true;
  }
  // Algorithm 7: O decrypted under the owner password's key is the user password.
  // Algorithm 3 rehashes the whole digest; writers that rehash its first n bytes, as
  // Algorithm 2 does, are met too (the two differ below 128 bits only).
  for (const size_t rehashed : {size_t{16}, KeyBytes()}) {
    const THtBytes ownerKey = OwnerKey(Password, rehashed);
    THtBytes user = Slice(O, 0, 32);
    if (R == 2) {
      RC4(ownerKey, user);
    } else {
      RC4Passes(ownerKey, user, true);
      RC4(ownerKey, user);
    }
    key = FileKey(user);
    if (MatchesU(key)) {
      Key = std::move(key);
      return true;
    }
    if (R == 2 || rehashed == KeyBytes()) break;
  }
  return false;
}

// ISO 32000-2 Algorithms 2.A, 11 and 12: U and O hold a 32-byte hash, an 8-byte
// validation salt and an 8-byte key salt; UE and OE the file key under the key salt's
// hash.
bool TPDFEncryption::CheckAes256Password(std::span<const uint8_t> Password) {
  if (U.size() < 48 || O.size() < 48) return false;
  const std::span<const uint8_t> u(U.data(), 48), o(O.data(), 48);
  auto unwrap = [&](std::span<const uint8_t> Salt, std::span<const uint8_t> UserKey, const THtBytes& Wrapped) {
    if (Wrapped.size() < 32) return false;
    const THtBytes hash = PdfPasswordHash(R, Password, Salt, UserKey);
    THtBytes key(Wrapped.begin(), Wrapped.begin() + 32);
    platform::AesCrypt(hash, key, false, false);
    Key = std::move(key);
    return true;
  };
  const THtBytes userHash = PdfPasswordHash(R, Password, u.subspan(32, 8), {});
  if (std::equal(userHash.begin(), userHash.end(), U.begin())) return unwrap(u.subspan(40, 8), {}, UE);
  const THtBytes ownerHash = PdfPasswordHash(R, Password, o.subspan(32, 8), u);
  if (std::equal(ownerHash.begin(), ownerHash.end(), O.begin())) return unwrap(o.subspan(40, 8), u, OE);
  return false;
}

THtBytes PdfPasswordHash(int32_t Revision, std::span<const uint8_t> Password, std::span<const uint8_t> Salt,
                         std::span<const uint8_t> UserKey) {
  THtBytes k = platform::Hash(THashAlgorithm::Sha256, {Password, Salt, UserKey});
  if (Revision < 6) return k;
  // Algorithm 2.B: at least 64 rounds, then on until the last byte of E is at most the
  // number of rounds done less 32.
  THtBytes k1, e;
  for (int32_t round = 1;; ++round) {
    k1.clear();
    for (int i = 0; i < 64; ++i) {
      k1.insert(k1.end(), Password.begin(), Password.end());
      k1.insert(k1.end(), k.begin(), k.end());
      k1.insert(k1.end(), UserKey.begin(), UserKey.end());
    }
    e = platform::AesTransform(std::span<const uint8_t>(k.data(), 16), platform::TCipherMode::Cbc,
                               platform::TCipherDirection::Encrypt, std::span<const uint8_t>(k.data() + 16, 16), k1);
    // The first 16 bytes of E as a big number modulo 3: 256 is 1 modulo 3, so the sum
    // of the bytes gives the same remainder.
    unsigned sum = 0;
    for (int i = 0; i < 16; ++i) sum += e[static_cast<size_t>(i)];
    static constexpr THashAlgorithm kNext[3] = {THashAlgorithm::Sha256, THashAlgorithm::Sha384,
                                                THashAlgorithm::Sha512};
    k = platform::Hash(kNext[sum % 3], {e});
    if (round >= 64 && e.back() <= round - 32) break;
  }
  k.resize(32);
  return k;
}

THtBytes PdfAes256PasswordBytes(const platform::String& Password) {
  std::string utf8 = platform::StringToUtf8(Password);
  UErrorCode status = U_ZERO_ERROR;
  UStringPrepProfile* profile = usprep_openByType(USPREP_RFC4013_SASLPREP, &status);
  if (U_SUCCESS(status) && profile) {
    std::u16string prepared(Password.size() * 4 + 16, u'\0');
    const int32_t n = usprep_prepare(profile, Password.data(), static_cast<int32_t>(Password.size()), prepared.data(),
                                     static_cast<int32_t>(prepared.size()), USPREP_ALLOW_UNASSIGNED, nullptr, &status);
    if (U_SUCCESS(status)) {
      prepared.resize(static_cast<size_t>(n));
      utf8 = platform::StringToUtf8(prepared);
    }
  }
  if (profile) usprep_close(profile);
  if (utf8.size() > kPdfMaxPasswordBytes) utf8.resize(kPdfMaxPasswordBytes);
  return {utf8.begin(), utf8.end()};
}

// --- data ---

void TPDFEncryption::Decrypt(THtBytes& Data, uint32_t ObjectNumber, uint32_t Generation,
                             TPDFCryptTarget Target) const {
  Decrypt(Data, ObjectNumber, Generation, Target == TPDFCryptTarget::String ? StrMethod : StmMethod);
}

void TPDFEncryption::Decrypt(THtBytes& Data, uint32_t ObjectNumber, uint32_t Generation,
                             TPDFCryptMethod Method) const {
  const TPDFCryptMethod method = Method;
  switch (method) {
    case TPDFCryptMethod::Identity:
      return;
    case TPDFCryptMethod::Unsupported:
      throw EHtOfficeFileEncrypted(std::string_view("Unsupported PDF encryption"));
    case TPDFCryptMethod::AESV3:
      if (Key.size() != 32) throw EHtOfficeFileEncrypted(std::string_view("Incorrect password"));
      AesDecrypt(Key, Data);
      return;
    case TPDFCryptMethod::RC4:
    case TPDFCryptMethod::AESV2:
      break;
  }
  if (Key.empty()) throw EHtOfficeFileEncrypted(std::string_view("Incorrect password"));
  // Algorithm 1: the file key, the low 3 bytes of the object number and the low 2 of
  // the generation, low-order bytes first (and the salt for AES).
  THtBytes input(Key.begin(), Key.end());
  for (int shift = 0; shift < 24; shift += 8) input.push_back(static_cast<uint8_t>(ObjectNumber >> shift));
  for (int shift = 0; shift < 16; shift += 8) input.push_back(static_cast<uint8_t>(Generation >> shift));
  if (method == TPDFCryptMethod::AESV2) input.insert(input.end(), kAesSalt, kAesSalt + 4);
  const THtMD5Digest digest = HtMD5(input);
  const std::span<const uint8_t> objectKey(digest.data(), std::min<size_t>(Key.size() + 5, 16));
  if (method == TPDFCryptMethod::RC4) {
    RC4(objectKey, Data);
    return;
  }
  // AES-128 takes a 16-byte key: a shorter file key cannot make one.
  if (objectKey.size() != 16) throw EHtOfficeFileEncrypted(std::string_view("Unsupported PDF encryption"));
  AesDecrypt(objectKey, Data);
}

}  // namespace vyk
