// The cryptography layer against published vectors: FIPS 180-4's examples for the
// digests, FIPS 197 Appendix C and SP 800-38A F.1 and F.2 for AES, and for the CryptoAPI
// routines a standard-encryption key and verifier ([MS-OFFCRYPTO] 2.3.4.7 and 2.3.4.9,
// the password "Password1234_", the vector msoffcrypto-tool's documentation gives).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/crypto/Aes.h"
#include "platform/crypto/CryptoApi.h"
#include "platform/crypto/CryptoError.h"
#include "platform/crypto/Hash.h"

namespace platform {
namespace {

using TBytes = std::vector<uint8_t>;

TBytes Hex(std::string_view Text) {
  TBytes out;
  for (size_t i = 0; i + 1 < Text.size(); i += 2) out.push_back(static_cast<uint8_t>(std::stoi(std::string(Text.substr(i, 2)), nullptr, 16)));
  return out;
}

std::string HexOf(const TBytes& Bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (uint8_t b : Bytes) out += digits[b >> 4], out += digits[b & 15];
  return out;
}

TBytes Text(std::string_view S) { return TBytes(S.begin(), S.end()); }

TEST(Hash, FipsExamples) {
  struct TCase {
    THashAlgorithm Algorithm;
    const char* Message;
    const char* Digest;
  };
  const std::string twoBlocks = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
  const TCase cases[] = {
      {THashAlgorithm::Md5, "abc", "900150983cd24fb0d6963f7d28e17f72"},
      {THashAlgorithm::Sha1, "abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {THashAlgorithm::Sha256, "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {THashAlgorithm::Sha384, "abc",
       "cb00753f45a35e8bb5a03d699ac65007272c32ab0eded1631a8b605a43ff5bed8086072ba1e7cc2358baeca134c825a7"},
      {THashAlgorithm::Sha512, "abc",
       "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f"},
      {THashAlgorithm::Sha1, twoBlocks.c_str(), "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
      {THashAlgorithm::Sha256, twoBlocks.c_str(), "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {THashAlgorithm::Sha1, "", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Message);
    const TBytes whole = Hash(c.Algorithm, {Text(c.Message)});
    EXPECT_EQ(HexOf(whole), c.Digest);
    EXPECT_EQ(whole.size(), HashSize(c.Algorithm));
    // Piece by piece, and again after a Final: the hasher starts over.
    THasher h(c.Algorithm);
    h.Update(Text("junk"));
    h.Final();
    const std::string m = c.Message;
    for (size_t i = 0; i < m.size(); i += 7) h.Update(Text(std::string_view(m).substr(i, 7)));
    EXPECT_EQ(HexOf(h.Final()), c.Digest);
  }
}

TEST(Aes, Fips197AndSp800_38aVectors) {
  const TBytes plain = Hex("00112233445566778899aabbccddeeff");
  const struct {
    const char* Key;
    const char* Cipher;
  } ecb[] = {
      {"000102030405060708090a0b0c0d0e0f", "69c4e0d86a7b0430d8cdb78070b4c55a"},
      {"000102030405060708090a0b0c0d0e0f1011121314151617", "dda97ca4864cdfe06eaf70a0ec0d7191"},
      {"000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f", "8ea2b7ca516745bfeafc49904b496089"},
  };
  for (const auto& c : ecb) {
    SCOPED_TRACE(c.Key);
    EXPECT_EQ(HexOf(AesTransform(Hex(c.Key), TCipherMode::Ecb, TCipherDirection::Encrypt, {}, plain)), c.Cipher);
    EXPECT_EQ(AesTransform(Hex(c.Key), TCipherMode::Ecb, TCipherDirection::Decrypt, {}, Hex(c.Cipher)), plain);
  }
  // SP 800-38A F.2.1 and F.2.5: two chained blocks.
  const TBytes iv = Hex("000102030405060708090a0b0c0d0e0f");
  const TBytes message = Hex("6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51");
  const struct {
    const char* Key;
    const char* Cipher;
  } cbc[] = {
      {"2b7e151628aed2a6abf7158809cf4f3c", "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2"},
      {"603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4",
       "f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d"},
  };
  for (const auto& c : cbc) {
    SCOPED_TRACE(c.Key);
    EXPECT_EQ(HexOf(AesTransform(Hex(c.Key), TCipherMode::Cbc, TCipherDirection::Encrypt, iv, message)), c.Cipher);
    EXPECT_EQ(AesTransform(Hex(c.Key), TCipherMode::Cbc, TCipherDirection::Decrypt, iv, Hex(c.Cipher)), message);
  }
  // Lengths the cipher cannot take.
  EXPECT_THROW(AesTransform(Hex("0011"), TCipherMode::Ecb, TCipherDirection::Decrypt, {}, plain), ECryptoError);
  EXPECT_THROW(AesTransform(Hex(ecb[0].Key), TCipherMode::Ecb, TCipherDirection::Decrypt, {}, Hex("0011")), ECryptoError);
  EXPECT_THROW(AesTransform(Hex(ecb[0].Key), TCipherMode::Cbc, TCipherDirection::Decrypt, Hex("00"), plain), ECryptoError);
  EXPECT_TRUE(AesTransform(Hex(ecb[0].Key), TCipherMode::Ecb, TCipherDirection::Decrypt, {}, {}).empty());
}

TEST(AesCrypt, CbcWithTheVectorInFrontOrZero) {
  const TBytes key = Hex("2b7e151628aed2a6abf7158809cf4f3c");
  const TBytes cipher = Hex("7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2");
  // The vector in front of the data: it is taken off, and the length is kept.
  TBytes data = Hex("000102030405060708090a0b0c0d0e0f");
  data.insert(data.end(), cipher.begin(), cipher.end());
  AesCrypt(key, data, true, false);
  EXPECT_EQ(HexOf(data), "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51");
  // Encrypting and decrypting with a zero vector come back to the start.
  TBytes round = Text("thirty-two bytes of plain text!!");
  AesCrypt(key, round, false, true);
  EXPECT_EQ(round.size(), 32u);
  AesCrypt(key, round, false, false);
  EXPECT_EQ(std::string(round.begin(), round.end()), "thirty-two bytes of plain text!!");
  // A short last block decrypts as if zero-filled, and the data keep their length.
  TBytes cut(cipher.begin(), cipher.begin() + 20);
  TBytes full = cipher;
  AesCrypt(key, cut, false, false);
  AesCrypt(key, full, false, false);
  ASSERT_EQ(cut.size(), 20u);
  EXPECT_EQ(TBytes(cut.begin(), cut.begin() + 16), TBytes(full.begin(), full.begin() + 16));
  // Encrypting adds no padding, so it takes whole blocks only; keys are 16, 24 or 32 bytes.
  TBytes odd = Text("seventeen bytes!!");
  EXPECT_THROW(AesCrypt(key, odd, false, true), ECryptoError);
  TBytes block = Text("sixteen bytes!!!");
  EXPECT_THROW(AesCrypt(Hex("00112233445566778899aabbccddeeff00112233"), block, false, false), ECryptoError);
}

// Standard encryption's key and verifier: the stretched password hash, the digest of it
// with block 0, then CryptDeriveKey's 0x36 and 0x5C buffers.
TEST(DecryptWithDerivedKey, StandardEncryptionVector) {
  const std::u16string password = u"Password1234_";
  const TBytes salt = Hex("e88266490c5bd1eebd2b4394e3f830ef");
  TBytes h;
  {
    TBytes first = salt;
    for (char16_t c : password) first.push_back(static_cast<uint8_t>(c)), first.push_back(0);
    h = Hash(THashAlgorithm::Sha1, {first});
    for (uint32_t i = 0; i < 50000; ++i) {
      const uint8_t n[4] = {uint8_t(i), uint8_t(i >> 8), uint8_t(i >> 16), uint8_t(i >> 24)};
      h = Hash(THashAlgorithm::Sha1, {n, h});
    }
  }
  TBytes material = h;
  material.insert(material.end(), 4, 0);
  EXPECT_EQ(HexOf(CryptoApiDeriveKey(THashAlgorithm::Sha1, Hash(THashAlgorithm::Sha1, {material}), 16)),
            "40b13a71f90b966e375408f2d181a1aa");
  // The verifier decrypts to a value whose SHA-1 is the decrypted verifier hash.
  TBytes verifier = Hex("516f732e966fac17b1c5d7d8cc36c928");
  TBytes verifierHash = Hex("2b6168dabe2911ad2bd37c1746745c14d3cf1bb140a48f4e6f3d23880872b16a");
  DecryptWithDerivedKey(material, kCalgSha1, kCalgAes128, verifier);
  DecryptWithDerivedKey(material, kCalgSha1, kCalgAes128, verifierHash);
  ASSERT_EQ(verifier.size(), 16u);
  ASSERT_EQ(verifierHash.size(), 32u);
  EXPECT_EQ(Hash(THashAlgorithm::Sha1, {verifier}), TBytes(verifierHash.begin(), verifierHash.begin() + 20));
  // A short last piece gives nothing; identifiers the layer lacks are refused.
  TBytes ragged = Hex("516f732e966fac17b1c5d7d8cc36c928aabbcc");
  DecryptWithDerivedKey(material, kCalgSha1, kCalgAes128, ragged);
  EXPECT_EQ(ragged, verifier);
  TBytes any = verifier;
  EXPECT_THROW(DecryptWithDerivedKey(material, 0x8001, kCalgAes128, any), ECryptoError);
  EXPECT_THROW(DecryptWithDerivedKey(material, kCalgSha1, 0x6801, any), ECryptoError);
}

TEST(CryptoApiDeriveKey, LongerKeysTakeTheSecondBuffer) {
  const TBytes digest = Hash(THashAlgorithm::Sha1, {Text("key bytes")});
  const TBytes key256 = CryptoApiDeriveKey(THashAlgorithm::Sha1, digest, 32);
  const TBytes key128 = CryptoApiDeriveKey(THashAlgorithm::Sha1, digest, 16);
  ASSERT_EQ(key256.size(), 32u);
  EXPECT_EQ(TBytes(key256.begin(), key256.begin() + 16), key128);
  // The first 20 bytes hash the 0x36 buffer, the rest the 0x5C one.
  TBytes outer(64, 0x5C);
  for (size_t i = 0; i < digest.size(); ++i) outer[i] ^= digest[i];
  const TBytes x2 = Hash(THashAlgorithm::Sha1, {outer});
  EXPECT_EQ(TBytes(key256.begin() + 20, key256.end()), TBytes(x2.begin(), x2.begin() + 12));
  EXPECT_THROW(CryptoApiDeriveKey(THashAlgorithm::Sha1, digest, 41), ECryptoError);
}

}  // namespace
}  // namespace platform
