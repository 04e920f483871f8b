// The standard security handler on its own: Encrypt dictionaries whose O, U, OE and UE
// qpdf computes for known passwords, checked against the file keys and object keys qpdf
// derives, and data encrypted under those keys decrypted again.
#define POINTERHOLDER_TRANSITION 4  // qpdf: no PointerHolder compatibility
#include <gtest/gtest.h>
#include <qpdf/QPDF.hh>

#include <string>

#include "fuzz/PdfEncryptFuzzEntry.h"
#include "platform/crypto/Aes.h"
#include "platform/rtl/String.h"
#include "tests/support/TestSupport.h"
#include "tests/vyk/htoffice/pdf/PDFTestSupport.h"
#include "vyk/htoffice/OfficeErrors.h"
#include "vyk/htoffice/pdf/PDFDictionary.h"
#include "vyk/htoffice/pdf/PDFEncryption.h"
#include "vyk/htutils/Digests.h"

namespace tests::pdf {
namespace {

using namespace vyk;

const std::string kID = "0123456789abcdef";

std::string Str(const THtBytes& Bytes) { return {Bytes.begin(), Bytes.end()}; }
THtBytes Raw(const std::string& Text) { return {Text.begin(), Text.end()}; }

std::unique_ptr<TPDFEncryption> Handler(const std::string& Dictionary, const std::string& ID = kID) {
  TParsed parsed(Dictionary);
  return TPDFEncryption::Create(parsed.Dictionary(), std::span<const uint8_t>(Raw(ID)));
}

// A revision 2 to 4 dictionary whose O and U qpdf computed for the passwords.
struct TLegacyCase {
  const char* Name;
  int V, R;
  // Length as qpdf computes with it (bytes), and the dictionary's own keys after V and R.
  int KeyBytes;
  const char* Keys;
  bool Aes;
  size_t ObjectKeyBytes;
  bool Metadata = true;
};

class LegacyHandler : public ::testing::TestWithParam<TLegacyCase> {
 protected:
  std::string Dictionary(const char* User, const char* Owner) const {
    const TLegacyCase& c = GetParam();
    std::string o, u;
    QPDF::compute_encryption_O_U(User, Owner, c.V, c.R, c.KeyBytes, -4, c.Metadata, kID, o, u);
    return "<< /Filter /Standard /V " + std::to_string(c.V) + " /R " + std::to_string(c.R) + " " + c.Keys +
           " /P -4 /O " + HexStringOf(o) + " /U " + HexStringOf(u) + " >>";
  }
  std::string QpdfKey(const std::string& Password, const std::string& Dict) const {
    const TLegacyCase& c = GetParam();
    auto handler = Handler(Dict);
    QPDF::EncryptionData data(c.V, c.R, c.KeyBytes, -4, Str(handler->O), Str(handler->U), "", "", "", kID,
                              c.Metadata);
    return QPDF::compute_encryption_key(Password, data);
  }
};

TEST_P(LegacyHandler, TheUserAndTheOwnerPasswordGiveQpdfsKeyAndOthersFail) {
  const TLegacyCase& c = GetParam();
  const std::string dict = Dictionary("user", "owner");
  auto handler = Handler(dict);
  EXPECT_EQ(handler->Length, c.KeyBytes * 8);
  EXPECT_FALSE(handler->ComputeKey(u""));
  EXPECT_FALSE(handler->ComputeKey(u"wrong"));
  EXPECT_TRUE(handler->Key.empty());
  ASSERT_TRUE(handler->ComputeKey(u"user"));
  EXPECT_EQ(Str(handler->Key), QpdfKey("user", dict));
  EXPECT_EQ(handler->Key.size(), static_cast<size_t>(c.KeyBytes));
  auto byOwner = Handler(dict);
  ASSERT_TRUE(byOwner->ComputeKey(u"owner"));
  EXPECT_EQ(byOwner->Key, handler->Key);
}

TEST_P(LegacyHandler, AnEmptyUserPasswordOpensWithoutOne) {
  auto handler = Handler(Dictionary("", "owner"));
  EXPECT_TRUE(handler->ComputeKey(u""));
  EXPECT_FALSE(handler->Key.empty());
}

TEST_P(LegacyHandler, StringsAndStreamsDecryptUnderQpdfsObjectKey) {
  const TLegacyCase& c = GetParam();
  auto handler = Handler(Dictionary("", "owner"));
  ASSERT_TRUE(handler->ComputeKey(u""));
  const std::string objectKey = QPDF::compute_data_key(Str(handler->Key), 12, 3, c.Aes, c.V, c.R);
  EXPECT_EQ(objectKey.size(), c.ObjectKeyBytes);
  const std::string plain = "Hello, encrypted world: more than one block of text.";
  THtBytes data = Raw(plain);
  if (c.Aes) {
    const THtBytes iv = Raw("sixteen byte IV!");
    THtBytes padded = data;
    padded.insert(padded.end(), 16 - padded.size() % 16, static_cast<uint8_t>(16 - padded.size() % 16));
    data = iv;
    const THtBytes cipher = platform::AesTransform(Raw(objectKey), platform::TCipherMode::Cbc,
                                                   platform::TCipherDirection::Encrypt, iv, padded);
    data.insert(data.end(), cipher.begin(), cipher.end());
  } else {
    THtRC4State state;
    HtRC4Init(state, reinterpret_cast<const uint8_t*>(objectKey.data()), static_cast<int32_t>(objectKey.size()));
    HtRC4CryptBytes(state, data);
  }
  for (const TPDFCryptTarget target : {TPDFCryptTarget::String, TPDFCryptTarget::Stream}) {
    THtBytes copy = data;
    handler->Decrypt(copy, 12, 3, target);
    EXPECT_EQ(Str(copy), plain);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, LegacyHandler,
    ::testing::Values(
        // Without Length: 40 bits, 5-byte keys and 10-byte object keys.
        TLegacyCase{"Rc4Without_Length", 1, 2, 5, "", false, 10},
        TLegacyCase{"Rc4_128", 2, 3, 16, "/Length 128", false, 16},
        TLegacyCase{"Rc4_56", 2, 3, 7, "/Length 56", false, 12},
        // V 4 without Length: the crypt filter's Length 16 counts bytes, 128 bits.
        TLegacyCase{"V4FilterLengthInBytes", 4, 4, 16,
                    "/CF << /StdCF << /CFM /V2 /Length 16 >> >> /StmF /StdCF /StrF /StdCF", false, 16},
        TLegacyCase{"Aes128", 4, 4, 16,
                    "/Length 128 /CF << /StdCF << /CFM /AESV2 /Length 16 >> >> /StmF /StdCF /StrF /StdCF", true, 16},
        // The metadata left in the clear changes the key.
        TLegacyCase{"Aes128MetadataInTheClear", 4, 4, 16,
                    "/Length 128 /EncryptMetadata false /CF << /StdCF << /CFM /AESV2 >> >> /StmF /StdCF /StrF /StdCF",
                    true, 16, false}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// qpdf's AES-256 parameters for the passwords (ISO 32000-2: Algorithms 8, 9 and 10 with
// the hash of Algorithm 2.A for revision 5, 2.B for revision 6).
struct TAes256 {
  std::string Dictionary, Key;
};

TAes256 Aes256(int R, const char* User, const char* Owner) {
  std::string key, o, u, oe, ue, perms;
  QPDF::compute_encryption_parameters_V5(User, Owner, 5, R, 32, -4, true, kID, key, o, u, oe, ue, perms);
  return {"<< /Filter /Standard /V 5 /R " + std::to_string(R) +
              " /Length 256 /CF << /StdCF << /CFM /AESV3 /Length 32 >> >> /StmF /StdCF /StrF /StdCF /P -4 /O " +
              HexStringOf(o) + " /U " + HexStringOf(u) + " /OE " + HexStringOf(oe) + " /UE " + HexStringOf(ue) + " /Perms " + HexStringOf(perms) + " >>",
          key};
}

class Aes256Handler : public ::testing::TestWithParam<int> {};

TEST_P(Aes256Handler, TheUserAndTheOwnerPasswordUnwrapQpdfsKeyAndOthersFail) {
  const TAes256 file = Aes256(GetParam(), "user", "owner");
  for (const char16_t* password : {u"user", u"owner"}) {
    auto handler = Handler(file.Dictionary);
    ASSERT_TRUE(handler->ComputeKey(password));
    EXPECT_EQ(Str(handler->Key), file.Key);
  }
  for (const char16_t* password : {u"", u"User", u"owner "}) EXPECT_FALSE(Handler(file.Dictionary)->ComputeKey(password));
}

TEST_P(Aes256Handler, AnEmptyUserPasswordOpensWithoutOne) {
  const TAes256 file = Aes256(GetParam(), "", "owner");
  auto handler = Handler(file.Dictionary);
  ASSERT_TRUE(handler->ComputeKey(u""));
  EXPECT_EQ(Str(handler->Key), file.Key);
}

TEST_P(Aes256Handler, ANonAsciiPasswordIsHashedAsUtf8) {
  const TAes256 file = Aes256(GetParam(), "\xC3\x9C" "ber", "owner");
  EXPECT_TRUE(Handler(file.Dictionary)->ComputeKey(u"\u00DCber"));
  EXPECT_FALSE(Handler(file.Dictionary)->ComputeKey(u"\u00FCber"));
}

TEST_P(Aes256Handler, DataDecryptUnderTheFileKeyWithTheirIV) {
  const TAes256 file = Aes256(GetParam(), "", "owner");
  auto handler = Handler(file.Dictionary);
  ASSERT_TRUE(handler->ComputeKey(u""));
  const THtBytes iv = Raw("0000111122223333");
  const THtBytes cipher = platform::AesTransform(Raw(file.Key), platform::TCipherMode::Cbc,
                                                 platform::TCipherDirection::Encrypt, iv,
                                                 Raw(std::string("abc") + std::string(13, '\x0D')));
  THtBytes data = iv;
  data.insert(data.end(), cipher.begin(), cipher.end());
  handler->Decrypt(data, 7, 0, TPDFCryptTarget::String);
  EXPECT_EQ(Str(data), "abc");
}

INSTANTIATE_TEST_SUITE_P(Revisions, Aes256Handler, ::testing::Values(5, 6),
                         [](const auto& Info) { return "R" + std::to_string(Info.param); });

TEST(PDFEncryption, TheRevision6HashMatchesQpdfsForEachPassword) {
  // The key wrapped in UE under the hardened hash of the user password and the key
  // salt: a hash that differs in one round would unwrap another key.
  for (const char* password : {"", "a", "user", "a much longer password of more than thirty-two bytes"}) {
    SCOPED_TRACE(password);
    const TAes256 file = Aes256(6, password, "owner");
    auto handler = Handler(file.Dictionary);
    ASSERT_TRUE(handler->ComputeKey(platform::Utf8ToString(password)));
    EXPECT_EQ(Str(handler->Key), file.Key);
  }
}

TEST(PDFEncryption, AnAesV2StringOfOneBlockAndItsIVDecryptsToAtMostFifteenCharacters) {
  auto handler = Handler("<< /Filter /Standard /V 4 /R 4 /Length 128 /CF << /StdCF << /CFM /AESV2 >> >> "
                         "/StmF /StdCF /StrF /StdCF /P -4 >>");
  // Without U nothing matches; the key is set by hand for the cipher alone.
  handler->Key = Raw("0123456789ABCDEF");
  const std::string objectKey = QPDF::compute_data_key(Str(handler->Key), 5, 0, true, 4, 4);
  const THtBytes iv = Raw("ivivivivivivivi!");
  for (const std::string& plain : {std::string("fifteen chars!!"), std::string("")}) {
    THtBytes block = Raw(plain);
    block.resize(16, static_cast<uint8_t>(16 - plain.size()));
    const THtBytes cipher = platform::AesTransform(Raw(objectKey), platform::TCipherMode::Cbc,
                                                   platform::TCipherDirection::Encrypt, iv, block);
    THtBytes data = iv;
    data.insert(data.end(), cipher.begin(), cipher.end());
    handler->Decrypt(data, 5, 0, TPDFCryptTarget::String);
    EXPECT_EQ(Str(data), plain);
  }
  // The vector alone, or less, holds no data.
  THtBytes ivOnly = iv;
  handler->Decrypt(ivOnly, 5, 0, TPDFCryptTarget::Stream);
  EXPECT_TRUE(ivOnly.empty());
  THtBytes shortData = Raw("short");
  handler->Decrypt(shortData, 5, 0, TPDFCryptTarget::Stream);
  EXPECT_TRUE(shortData.empty());
}

TEST(PDFEncryption, StringsFollowStrFAndStreamsStmF) {
  struct TCase {
    const char* Keys;
    TPDFCryptMethod Strings, Streams;
  };
  const TCase cases[] = {
      {"/StmF /Identity /StrF /Identity", TPDFCryptMethod::Identity, TPDFCryptMethod::Identity},
      {"", TPDFCryptMethod::Identity, TPDFCryptMethod::Identity},
      {"/StmF /StdCF /StrF /Identity", TPDFCryptMethod::Identity, TPDFCryptMethod::AESV2},
      {"/StmF /Identity /StrF /StdCF", TPDFCryptMethod::AESV2, TPDFCryptMethod::Identity},
      {"/StmF /StdCF /StrF /Other", TPDFCryptMethod::RC4, TPDFCryptMethod::AESV2},
      {"/StmF /Missing /StrF /None", TPDFCryptMethod::Identity, TPDFCryptMethod::Unsupported},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Keys);
    auto handler = Handler(std::string("<< /Filter /Standard /V 4 /R 4 /Length 128 /CF << /StdCF << /CFM /AESV2 >> "
                                       "/Other << /CFM /V2 >> /None << /CFM /None >> >> ") +
                           c.Keys + " >>");
    EXPECT_EQ(handler->StrMethod, c.Strings);
    EXPECT_EQ(handler->StmMethod, c.Streams);
  }
  // Identity leaves the data as they are, whatever the key.
  auto handler = Handler("<< /Filter /Standard /V 4 /R 4 /StmF /Identity /StrF /Identity >>");
  THtBytes data = Raw("as it is");
  handler->Decrypt(data, 1, 0, TPDFCryptTarget::String);
  handler->Decrypt(data, 1, 0, TPDFCryptTarget::Stream);
  EXPECT_EQ(Str(data), "as it is");
}

TEST(PDFEncryption, AMethodThisHandlerLacksOpensButItsDataAreRefused) {
  for (const char* dict : {"<< /Filter /PubSec /V 4 /R 4 >>", "<< /Filter /Standard /V 3 /R 3 >>",
                           "<< /Filter /Standard /V 2 /R 7 >>", "<< /Filter /Standard /V 4 /R 3 >>",
                           "<< /Filter /Standard /V /Four /R 4 >>",
                           "<< /Filter /Standard /V 4 /R 4 /CF << /StdCF << /Length /Long >> >> /StmF /StdCF >>"}) {
    SCOPED_TRACE(dict);
    auto handler = Handler(dict);
    EXPECT_TRUE(handler->ComputeKey(u"anything"));
    THtBytes data = Raw("data");
    try {
      handler->Decrypt(data, 1, 0, TPDFCryptTarget::Stream);
      ADD_FAILURE() << "decrypted";
    } catch (const EHtOfficeFileEncrypted& e) {
      EXPECT_STREQ(e.what(), "Unsupported PDF encryption");
    }
  }
}

TEST(PDFEncryption, AFilterNameNotInCFRefusesItsTargetOnly) {
  TAes256 file = Aes256(6, "", "owner");
  file.Dictionary.replace(file.Dictionary.find("/StmF /StdCF"), 12, "/StmF /Gone ");
  auto handler = Handler(file.Dictionary);
  ASSERT_TRUE(handler->ComputeKey(u""));
  THtBytes data = Raw(std::string(32, 'x'));
  EXPECT_NO_THROW(handler->Decrypt(data, 1, 0, TPDFCryptTarget::String));
  EXPECT_THROW(handler->Decrypt(data, 1, 0, TPDFCryptTarget::Stream), EHtOfficeFileEncrypted);
}

TEST(PDFEncryption, DataBeforeAKeyAreRefused) {
  for (const std::string& dict : {Aes256(6, "user", "owner").Dictionary,
                                  std::string("<< /Filter /Standard /V 2 /R 3 /Length 128 >>")}) {
    auto handler = Handler(dict);
    EXPECT_FALSE(handler->ComputeKey(u"wrong"));
    THtBytes data = Raw(std::string(32, 'x'));
    try {
      handler->Decrypt(data, 1, 0, TPDFCryptTarget::String);
      ADD_FAILURE() << "decrypted";
    } catch (const EHtOfficeFileEncrypted& e) {
      EXPECT_STREQ(e.what(), "Incorrect password");
    }
  }
}

TEST(PDFEncryption, MissingOAndUMatchNoPassword) {
  for (const char* dict : {"<< /Filter /Standard /V 2 /R 3 >>", "<< /Filter /Standard /V 5 /R 6 /U <00> >>"})
    EXPECT_FALSE(Handler(dict)->ComputeKey(u"")) << dict;
}

TEST(PDFEncryption, PasswordsOfRevisionsFiveAndSixAreSaslPrepared) {
  struct TCase {
    std::u16string Password;
    std::string Bytes;
  };
  // RFC 4013, section 3: a soft hyphen maps to nothing, NFKC folds the Roman numeral,
  // a non-ASCII space becomes a space.
  const TCase cases[] = {
      {u"I\u00ADX", "IX"},
      {u"\u2168", "IX"},
      {u"a\u00A0b", "a b"},
      {u"user", "user"},
      {u"\u00DCber", "\xC3\x9C" "ber"},
  };
  for (const TCase& c : cases) EXPECT_EQ(Str(PdfAes256PasswordBytes(c.Password)), c.Bytes);
  EXPECT_EQ(PdfAes256PasswordBytes(std::u16string(200, u'x')).size(), kPdfMaxPasswordBytes);
}

TEST(PDFEncryption, TheDictionaryFieldsAreReadAsStored) {
  auto handler = Handler("<< /Filter /Standard /V 4 /R 4 /P 4294967292 /EncryptMetadata false "
                         "/CF << /StdCF << /CFM /AESV2 /Length 5 >> >> /StmF /StdCF /StrF /StdCF >>");
  EXPECT_EQ(handler->V, 4);
  EXPECT_EQ(handler->R, 4);
  EXPECT_EQ(handler->P, 4294967292);
  EXPECT_FALSE(handler->EncryptMetadata);
  // Length 5 counts bytes: 40 bits.
  EXPECT_EQ(handler->Length, 40);
  EXPECT_EQ(Str(handler->ID), kID);
  EXPECT_EQ(handler->StmF, "StdCF");
}

// The corpus of scripts/generate/pdf_encrypt_fuzz_corpus.py, with the inputs the fuzzer
// found, through the fuzz target's own entry.
TEST(PdfEncryptFuzzCorpus, EveryFileKeepsTheInvariants) {
  EXPECT_GE(ReplayFuzzCorpus(DataDir() / "fuzz" / "pdf-encryption", fuzz::PdfEncryptionForFuzzing), 56);
  const uint8_t empty[] = {0};
  EXPECT_EQ(fuzz::PdfEncryptionForFuzzing(empty, 0), "");
  // The seeds made from the fixtures reach the key: their dictionary and password match.
  const auto seed = ReadPdfFile(DataDir() / "fuzz" / "pdf-encryption" / "aes_256_user_user");
  ASSERT_TRUE(seed);
  const std::string text(seed->begin() + 8, std::find(seed->begin() + 8, seed->end(), 0));
  TParsed parsed(text);
  const std::span<const uint8_t> id = parsed.Dictionary().GetBytes("ID");
  auto handler = TPDFEncryption::Create(parsed.Dictionary(), THtBytes(id.begin(), id.end()));
  EXPECT_TRUE(handler->ComputeKey(u"user"));
}

}  // namespace
}  // namespace tests::pdf
