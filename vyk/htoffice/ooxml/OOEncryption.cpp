#include "vyk/htoffice/ooxml/OOEncryption.h"

#include <algorithm>
#include <memory>
#include <string>

#include "platform/crypto/CryptoApi.h"
#include "platform/rtl/BinaryStream.h"
#include "vyk/htoffice/CDFContainer.h"
#include "vyk/htoffice/OfficeErrors.h"
#include "vyk/htutils/Digests.h"
#include "vyk/htxml/XMLNode.h"

namespace vyk {

uint32_t MaxEncryptionSpinCount = kDefaultMaxSpinCount;

namespace {

using platform::THashAlgorithm;

constexpr size_t kAesBlock = 16;
// The standard encryption's fixed stretching ([MS-OFFCRYPTO] 2.3.4.7).
constexpr uint32_t kStandardSpinCount = 50000;
constexpr size_t kStandardVerifierHashSize = 20;

[[noreturn]] void Damaged(const std::string& What) {
  throw EHtOfficeFileCorrupted("The encryption information is damaged: " + What);
}

THashAlgorithm AlgorithmOf(TOOHashKind Kind) {
  switch (Kind) {
    case TOOHashKind::Sha1: return THashAlgorithm::Sha1;
    case TOOHashKind::Sha256: return THashAlgorithm::Sha256;
    case TOOHashKind::Sha384: return THashAlgorithm::Sha384;
    case TOOHashKind::Sha512: return THashAlgorithm::Sha512;
    case TOOHashKind::Md5: return THashAlgorithm::Md5;
    case TOOHashKind::Md4: break;
  }
  throw EHtOfficeFileCorrupted(std::string_view("Unsupported hash: MD4"));
}

bool IsAesKeyLength(size_t Bytes) { return Bytes == 16 || Bytes == 24 || Bytes == 32; }

uint32_t U32At(const THtBytes& B, size_t At) {
  return uint32_t{B[At]} | uint32_t{B[At + 1]} << 8 | uint32_t{B[At + 2]} << 16 | uint32_t{B[At + 3]} << 24;
}

void AppendU32(THtBytes& B, uint32_t V) {
  for (int i = 0; i < 4; ++i) B.push_back(static_cast<uint8_t>(V >> (8 * i)));
}

// A whole number of the description, 0 when the attribute is not one.
uint32_t WholeNumber(const THtXMLNode* Node, std::u16string_view Name) {
  if (!Node) return 0;
  const String text = Node->GetAttribute(Name);
  if (text.empty() || text.size() > 10) return 0;
  uint64_t v = 0;
  for (char16_t c : text) {
    if (c < u'0' || c > u'9') return 0;
    v = v * 10 + static_cast<uint64_t>(c - u'0');
  }
  return v > UINT32_MAX ? 0 : static_cast<uint32_t>(v);
}

THtBytes Base64Of(const THtXMLNode* Node, std::u16string_view Name) {
  return Node ? HtBase64Decode(Node->GetAttribute(Name)) : THtBytes();
}

// The first 16 bytes of Material, zero-filled when shorter, in front of Data: the form
// AesCrypt takes its initialisation vector in.
THtBytes WithVector(const THtBytes& Material, const THtBytes& Data) {
  THtBytes out(kAesBlock + Data.size(), 0);
  std::copy_n(Material.begin(), std::min(Material.size(), kAesBlock), out.begin());
  std::copy(Data.begin(), Data.end(), out.begin() + kAesBlock);
  return out;
}

THtBytes AesCbcDecrypt(const THtBytes& Key, const THtBytes& IVMaterial, const THtBytes& Data) {
  THtBytes data = WithVector(IVMaterial, Data);
  platform::AesCrypt(Key, data, true, false);
  return data;
}

void ReadAgile(const THtBytes& Info, TOOEncryption& E) {
  const std::string_view xml(reinterpret_cast<const char*>(Info.data()) + 8, Info.size() - 8);
  const std::unique_ptr<THtXMLNode> root = THtXMLNode::Create(platform::Utf8ToString(xml));
  // The password's key encryptor, wherever it stands among the key encryptors.
  const THtXMLNode* key = nullptr;
  if (const THtXMLNode* encryptors = root->NodebyName(u"keyEncryptors"))
    for (int32_t i = 0; i < encryptors->Count() && !key; ++i)
      if (encryptors->GetNode(i)->Tag() == u"keyEncryptor")
        key = static_cast<const THtXMLNode*>(encryptors->GetNode(i))->NodebyName(u"p:encryptedKey");
  const THtXMLNode* data = root->NodebyName(u"keyData");
  // Without a password's key encryptor (a certificate's only, say) no password opens it.
  if (!key) throw EHtOfficeFileEncrypted(std::string_view("File is encrypted"));
  E.Agile = true;
  E.PasswordSalt = Base64Of(key, u"saltValue");
  E.SpinCount = WholeNumber(key, u"spinCount");
  E.KeyBits = WholeNumber(key, u"keyBits");
  // Deliberately each key with its own hash: the password's key encryptor and the key
  // data may name different ones ([MS-OFFCRYPTO] 2.3.4.10), and files that do exist.
  E.HashKind = HashKindOf(key ? key->GetAttribute(u"hashAlgorithm") : String());
  E.DataHashKind = HashKindOf(data ? data->GetAttribute(u"hashAlgorithm") : String());
  E.DataKeyBits = WholeNumber(data, u"keyBits");
  E.KeyDataSalt = Base64Of(data, u"saltValue");
  E.EncryptedVerifierHashInput = Base64Of(key, u"encryptedVerifierHashInput");
  E.EncryptedVerifierHashValue = Base64Of(key, u"encryptedVerifierHashValue");
  E.EncryptedKeyValue = Base64Of(key, u"encryptedKeyValue");
}

// [MS-OFFCRYPTO] 2.3.4.6 (the header) and 2.3.4.8 (the verifier), after the version and
// flags.
void ReadStandard(const THtBytes& Info, TOOEncryption& E) {
  if (Info.size() < 12) Damaged("no header size");
  const uint64_t header = U32At(Info, 8);
  if (header < 32 || 12 + header + 72 > Info.size()) Damaged("the header or the verifier is cut");
  E.Agile = false;
  E.KeyBits = U32At(Info, 12 + 16);
  const size_t verifier = static_cast<size_t>(12 + header);
  E.PasswordSalt.assign(Info.begin() + verifier + 4, Info.begin() + verifier + 20);
  E.EncryptedVerifierHashInput.assign(Info.begin() + verifier + 20, Info.begin() + verifier + 36);
  E.EncryptedVerifierHashValue.assign(Info.begin() + verifier + 40, Info.begin() + verifier + 72);
  E.HashKind = TOOHashKind::Sha1;
  E.SpinCount = kStandardSpinCount;
}

}  // namespace

TOOHashKind HashKindOf(std::u16string_view Name) {
  if (Name == u"SHA256") return TOOHashKind::Sha256;
  if (Name == u"SHA384") return TOOHashKind::Sha384;
  if (Name == u"SHA512") return TOOHashKind::Sha512;
  // The standard's table writes "SHA-1", the files "SHA1".
  if (Name == u"SHA-1" || Name == u"SHA1") return TOOHashKind::Sha1;
  if (Name == u"MD4") return TOOHashKind::Md4;
  return TOOHashKind::Md5;
}

TOOEncryption ReadEncryptionInfo(TCDFContainer& Container) {
  const std::unique_ptr<platform::TMemoryStream> stream = Container.OpenStream(u"EncryptionInfo");
  const THtBytes& info = stream->Bytes();
  if (info.size() < 8) Damaged("no version");
  const uint32_t major = uint32_t{info[0]} | uint32_t{info[1]} << 8;
  const uint32_t minor = uint32_t{info[2]} | uint32_t{info[3]} << 8;
  // Deliberately told apart by the version ([MS-OFFCRYPTO] 2.3.4.5, 2.3.4.10): the
  // transform's stream under "\x06DataSpaces" reads the same for both kinds.
  TOOEncryption e;
  if (major == 4 && minor == 4)
    ReadAgile(info, e);
  else if (minor == 2 && major >= 2 && major <= 4)
    ReadStandard(info, e);
  else
    throw EHtOfficeFileEncrypted("Unsupported encryption version " + std::to_string(major) + "." +
                                 std::to_string(minor));
  // AES's key lengths only: another is refused before a key of its length is made.
  if (e.Agile && e.KeyBits != 128 && e.KeyBits != 192 && e.KeyBits != 256)
    Damaged("a key of " + std::to_string(e.KeyBits) + " bits");
  if (e.SpinCount > MaxEncryptionSpinCount)
    Damaged("a spin count of " + std::to_string(e.SpinCount) + ", above " + std::to_string(MaxEncryptionSpinCount));
  return e;
}

// [MS-OFFCRYPTO] 2.3.4.11 and 2.3.4.7: H0 = Hash(salt + password), then SpinCount rounds
// of Hash(round number + H).
TOOPasswordKey::TOOPasswordKey(const TOOEncryption& Info, std::u16string_view Password) : FInfo(Info) {
  platform::THasher hash(AlgorithmOf(Info.HashKind));
  THtBytes password;
  password.reserve(2 * Password.size());
  for (char16_t c : Password) password.push_back(static_cast<uint8_t>(c)), password.push_back(static_cast<uint8_t>(c >> 8));
  hash.Update(Info.PasswordSalt);
  hash.Update(password);
  THtBytes round(4 + hash.Size());
  hash.FinalInto(round.data() + 4);
  for (uint32_t i = 0; i < Info.SpinCount; ++i) {
    round[0] = static_cast<uint8_t>(i), round[1] = static_cast<uint8_t>(i >> 8);
    round[2] = static_cast<uint8_t>(i >> 16), round[3] = static_cast<uint8_t>(i >> 24);
    hash.Update(round);
    hash.FinalInto(round.data() + 4);
  }
  FStretched.assign(round.begin() + 4, round.end());
}

THtBytes TOOPasswordKey::DeriveKey(std::span<const uint8_t> BlockKey) const {
  if (!FInfo.Agile) {
    // The block number 0, as 4 bytes; the cipher key is derived from its hash.
    THtBytes material = FStretched;
    AppendU32(material, 0);
    return material;
  }
  THtBytes key = platform::Hash(AlgorithmOf(FInfo.HashKind), {FStretched, BlockKey});
  // Deliberately padded with 0x36 where the hash is shorter than the key, as
  // [MS-OFFCRYPTO] 2.3.4.11 says (and peers do).
  key.resize(FInfo.KeyBits / 8, 0x36);
  return key;
}

bool TOOPasswordKey::Verify() const {
  if (FInfo.Agile) {
    const THtBytes input =
        AesCbcDecrypt(DeriveKey(kVerifierHashInputBlockKey), FInfo.PasswordSalt, FInfo.EncryptedVerifierHashInput);
    const THtBytes expected = platform::Hash(AlgorithmOf(FInfo.HashKind), {input});
    const THtBytes stored =
        AesCbcDecrypt(DeriveKey(kVerifierHashValueBlockKey), FInfo.PasswordSalt, FInfo.EncryptedVerifierHashValue);
    // Deliberately the whole hash: an empty or cut stored hash matches no password.
    return stored.size() >= expected.size() && std::equal(expected.begin(), expected.end(), stored.begin());
  }
  const THtBytes material = DeriveKey({});
  THtBytes verifier = FInfo.EncryptedVerifierHashInput;
  THtBytes stored = FInfo.EncryptedVerifierHashValue;
  platform::DecryptWithDerivedKey(material, platform::kCalgSha1, platform::kCalgAes128, verifier);
  platform::DecryptWithDerivedKey(material, platform::kCalgSha1, platform::kCalgAes128, stored);
  const THtBytes expected = platform::Hash(THashAlgorithm::Sha1, {verifier});
  return stored.size() >= kStandardVerifierHashSize &&
         std::equal(expected.begin(), expected.begin() + kStandardVerifierHashSize, stored.begin());
}

// [MS-OFFCRYPTO] 2.3.4.4 (the stream: its size, then the encrypted segments), 2.3.4.15
// (agile segments, each with its own vector) and 2.3.4.9 (standard: AES in ECB).
THtBytes TOOPasswordKey::DecryptPackage(platform::TStream& EncryptedPackage) const {
  uint8_t head[8] = {};
  EncryptedPackage.Seek(0, platform::SeekOrigin::Beginning);
  if (EncryptedPackage.Read(head, 8) != 8)
    throw EHtOfficeFileCorrupted(std::string_view("The encrypted package is damaged: its size is cut"));
  // Only the low half of the declared size counts; the data are sized by what the
  // stream really holds.
  const uint64_t declared = uint32_t{head[0]} | uint32_t{head[1]} << 8 | uint32_t{head[2]} << 16 |
                            uint32_t{head[3]} << 24;
  THtBytes secretKey, material;
  if (FInfo.Agile) {
    secretKey = AesCbcDecrypt(DeriveKey(kEncryptedKeyValueBlockKey), FInfo.PasswordSalt, FInfo.EncryptedKeyValue);
    // The stored key is whole blocks: as long as the package key's bits say.
    const size_t bytes = FInfo.DataKeyBits / 8;
    if (IsAesKeyLength(bytes) && bytes < secretKey.size()) secretKey.resize(bytes);
    if (!IsAesKeyLength(secretKey.size())) Damaged("a package key of " + std::to_string(secretKey.size()) + " bytes");
  } else {
    material = DeriveKey({});
  }
  THtBytes out;
  THtBytes segment(kEncryptedSegmentSize);
  uint64_t consumed = 0;
  for (uint32_t n = 0; consumed < declared; ++n) {
    size_t got = 0;
    while (got < segment.size()) {
      const size_t r = EncryptedPackage.Read(segment.data() + got, segment.size() - got);
      if (r == 0) break;
      got += r;
    }
    if (got == 0) break;
    THtBytes data(segment.begin(), segment.begin() + static_cast<ptrdiff_t>(got));
    if (FInfo.Agile) {
      THtBytes salt = FInfo.KeyDataSalt;
      AppendU32(salt, n);
      data = AesCbcDecrypt(secretKey, platform::Hash(AlgorithmOf(FInfo.DataHashKind), {salt}), data);
    } else {
      platform::DecryptWithDerivedKey(material, platform::kCalgSha1, platform::kCalgAes128, data);
    }
    out.insert(out.end(), data.begin(), data.end());
    consumed += got;
    if (got < segment.size()) break;
  }
  return out;
}

}  // namespace vyk
