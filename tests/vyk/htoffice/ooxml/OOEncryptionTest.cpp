// Password-protected packages: the fixtures (agile SHA-512 with AES-256 at a spin count
// of 1234, the same under the default password, standard SHA-1 with AES-128; all three
// decrypt with msoffcrypto-tool to plain.docx, which their generator checks; and copies
// of plain.docx that LibreOffice saved with standard encryption), variants
// of them rebuilt with one stream changed, and the key derivation against the vectors
// msoffcrypto-tool's documentation gives.
#include <gtest/gtest.h>

#include <functional>

#include "platform/crypto/CryptoApi.h"
#include "platform/rtl/BinaryStream.h"
#include "tests/vyk/htoffice/CompoundFileBuilder.h"
#include "tests/vyk/htoffice/ooxml/OOTestSupport.h"
#include "vyk/htoffice/CDFContainer.h"
#include "vyk/htoffice/OfficeErrors.h"
#include "vyk/htoffice/ooxml/OOEncryption.h"
#include "vyk/htutils/Digests.h"

namespace tests::office {
namespace {

using vyk::THtBytes;

constexpr char16_t kPassword[] = u"fixture-pass";

// A password callback that counts its calls, sees what it is handed, and answers.
struct TCallback {
  int Calls = 0;
  std::u16string Seen;
  std::u16string Answer;
  bool Accept = true;
  vyk::THtPasswordEvent Event() {
    return [this](vyk::TObject*, platform::String& Password) {
      ++Calls;
      Seen = Password;
      if (Accept) Password = Answer;
      return Accept;
    };
  }
};

// The two streams of a fixture, edited, in a compound file of their own.
std::vector<uint8_t> Rebuilt(const std::string& Fixture, const std::function<void(THtBytes& Info, THtBytes& Package)>& Edit) {
  platform::TMemoryStream input(FileBytes(OoxmlFixture(Fixture)));
  vyk::TCDFContainer cdf(&input);
  THtBytes info = cdf.OpenStream(u"EncryptionInfo")->Bytes();
  THtBytes package = cdf.OpenStream(u"EncryptedPackage")->Bytes();
  Edit(info, package);
  TCompoundFileBuilder builder;
  builder.Add(u"EncryptionInfo", info);
  builder.Add(u"EncryptedPackage", package);
  return builder.Build();
}

// An agile description with one attribute of p:encryptedKey (the first such text) replaced.
void ReplaceInXml(THtBytes& Info, const std::string& From, const std::string& To) {
  std::string text(Info.begin(), Info.end());
  const size_t at = text.find(From);
  ASSERT_NE(at, std::string::npos) << From;
  text.replace(at, From.size(), To);
  Info.assign(text.begin(), text.end());
}

std::string ErrorOf(const std::function<void()>& Action) {
  try {
    Action();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "no error";
}

const std::map<std::string, std::string>& PlainEntries() {
  static const std::map<std::string, std::string> entries = EntriesOf(FileBytes(OoxmlFixture("plain.docx")));
  return entries;
}

TEST(EncryptedPackage, EachFixtureDecryptsToThePlainPackage) {
  for (const char* name : {"agile-sha512.docx", "standard.docx"}) {
    SCOPED_TRACE(name);
    const auto doc = OpenPackage(FileBytes(OoxmlFixture(name)), kPassword);
    ASSERT_TRUE(doc->Package);
    EXPECT_EQ(EntriesOf(*doc->Package), PlainEntries());
    // The package is held in memory, whole segments up to the declared size.
    EXPECT_GE(doc->DecryptedPackage->Bytes().size(), FileBytes(OoxmlFixture("plain.docx")).size());
    EXPECT_LT(doc->DecryptedPackage->Bytes().size(), FileBytes(OoxmlFixture("plain.docx")).size() + 16);
  }
}

// The copies LibreOffice saved of plain.docx, with a password and with the default one
// (standard encryption, its salt and verifier its own): the package LibreOffice wrote
// opens, with the document's text in its main part.
TEST(EncryptedPackage, LibreOfficesCopiesOpen) {
  const auto textOf = [](vyk::TOODocument& Doc) {
    return platform::StringToUtf8(Doc.LoadXMLPart(u"word/document.xml")->Code());
  };
  TCallback callback;
  callback.Answer = kPassword;
  const auto asked = OpenPackage(FileBytes(OoxmlFixture("libreoffice-standard.docx")), {}, callback.Event());
  EXPECT_EQ(callback.Calls, 1);
  EXPECT_NE(textOf(*asked).find("A paragraph of the plain package."), std::string::npos) << textOf(*asked);
  const auto preset = OpenPackage(FileBytes(OoxmlFixture("libreoffice-standard.docx")), kPassword);
  EXPECT_EQ(EntriesOf(*preset->Package), EntriesOf(*asked->Package));
  EXPECT_EQ(ErrorOf([&] { OpenPackage(FileBytes(OoxmlFixture("libreoffice-standard.docx")), u"fixture-pas"); }),
            "File is encrypted");
  TCallback none;
  const auto byDefault = OpenPackage(FileBytes(OoxmlFixture("libreoffice-default.docx")), {}, none.Event());
  EXPECT_EQ(none.Calls, 0);
  EXPECT_NE(textOf(*byDefault).find("A paragraph of the plain package."), std::string::npos);
  platform::TMemoryStream file(FileBytes(OoxmlFixture("libreoffice-standard.docx")));
  vyk::TCDFContainer cdf(&file);
  const vyk::TOOEncryption info = vyk::ReadEncryptionInfo(cdf);
  EXPECT_FALSE(info.Agile);
  EXPECT_EQ(info.KeyBits, 128u);
}

TEST(EncryptedPackage, TheDefaultPasswordOpensWithoutACallback) {
  TCallback callback;
  const auto doc = OpenPackage(FileBytes(OoxmlFixture("agile-default.docx")), {}, callback.Event());
  EXPECT_EQ(callback.Calls, 0);
  EXPECT_EQ(EntriesOf(*doc->Package), PlainEntries());
  // The default is tried without being put into the caller's password.
  EXPECT_EQ(doc->Password, u"");
  EXPECT_EQ(vyk::kDefaultPackagePassword, u"VelvetSweatshop");
}

TEST(EncryptedPackage, APresetRightPasswordNeedsNoCallback) {
  TCallback callback;
  const auto doc = OpenPackage(FileBytes(OoxmlFixture("agile-sha512.docx")), kPassword, callback.Event());
  EXPECT_EQ(callback.Calls, 0);
  EXPECT_TRUE(doc->Package);
  // The default password is not this file's: with a preset wrong one it is not tried
  // either, and the callback decides.
  TCallback decline;
  decline.Accept = false;
  EXPECT_EQ(ErrorOf([&] { OpenPackage(FileBytes(OoxmlFixture("agile-default.docx")), u"wrong", decline.Event()); }),
            "File is encrypted");
  EXPECT_EQ(decline.Calls, 1);
}

TEST(EncryptedPackage, AWrongPresetAndACallbackWithTheRightOneOpenAfterOneCall) {
  for (const char* name : {"agile-sha512.docx", "standard.docx"}) {
    SCOPED_TRACE(name);
    TCallback callback;
    callback.Answer = kPassword;
    const auto doc = OpenPackage(FileBytes(OoxmlFixture(name)), u"wrong", callback.Event());
    EXPECT_EQ(callback.Calls, 1);
    EXPECT_EQ(callback.Seen, u"wrong");
    EXPECT_EQ(doc->Password, kPassword);
    EXPECT_EQ(EntriesOf(*doc->Package), PlainEntries());
  }
  // Without a password the callback is handed an empty one, not the default.
  TCallback callback;
  callback.Answer = kPassword;
  OpenPackage(FileBytes(OoxmlFixture("agile-sha512.docx")), {}, callback.Event());
  EXPECT_EQ(callback.Calls, 1);
  EXPECT_EQ(callback.Seen, u"");
}

TEST(EncryptedPackage, WrongPasswordsAreRefusedWithoutNamingThem) {
  const std::vector<uint8_t> file = FileBytes(OoxmlFixture("agile-sha512.docx"));
  // No callback, and one that declines.
  EXPECT_EQ(ErrorOf([&] { OpenPackage(file, u"secret-guess"); }), "File is encrypted");
  TCallback decline;
  decline.Accept = false;
  EXPECT_EQ(ErrorOf([&] { OpenPackage(file, {}, decline.Event()); }), "File is encrypted");
  EXPECT_EQ(decline.Calls, 1);
  // A callback whose password fails too.
  TCallback wrong;
  wrong.Answer = u"second-guess";
  EXPECT_EQ(ErrorOf([&] { OpenPackage(file, u"first-guess", wrong.Event()); }), "Incorrect password");
  EXPECT_EQ(wrong.Calls, 1);
  EXPECT_THROW(OpenPackage(file, u"x"), vyk::EHtOfficeFileEncrypted);
  const std::vector<uint8_t> standardFile = FileBytes(OoxmlFixture("standard.docx"));
  EXPECT_EQ(ErrorOf([&] { OpenPackage(standardFile, u"fixture-pas"); }), "File is encrypted");
}

TEST(EncryptedPackage, TheDescriptionIsReadAsItsVersionSays) {
  platform::TMemoryStream agileFile(FileBytes(OoxmlFixture("agile-sha512.docx")));
  vyk::TCDFContainer agileCdf(&agileFile);
  const vyk::TOOEncryption agile = vyk::ReadEncryptionInfo(agileCdf);
  EXPECT_TRUE(agile.Agile);
  EXPECT_EQ(agile.HashKind, vyk::TOOHashKind::Sha512);
  EXPECT_EQ(agile.DataHashKind, vyk::TOOHashKind::Sha512);
  EXPECT_EQ(agile.SpinCount, 1234u);
  EXPECT_EQ(agile.KeyBits, 256u);
  EXPECT_EQ(agile.PasswordSalt.size(), 16u);
  EXPECT_EQ(agile.EncryptedVerifierHashValue.size(), 64u);
  EXPECT_EQ(agile.EncryptedKeyValue.size(), 32u);
  platform::TMemoryStream standardFile(FileBytes(OoxmlFixture("standard.docx")));
  vyk::TCDFContainer standardCdf(&standardFile);
  const vyk::TOOEncryption standard = vyk::ReadEncryptionInfo(standardCdf);
  EXPECT_FALSE(standard.Agile);
  EXPECT_EQ(standard.HashKind, vyk::TOOHashKind::Sha1);
  EXPECT_EQ(standard.SpinCount, 50000u);
  EXPECT_EQ(standard.KeyBits, 128u);
  EXPECT_EQ(standard.EncryptedVerifierHashInput.size(), 16u);
  EXPECT_EQ(standard.EncryptedVerifierHashValue.size(), 32u);
}

// The key is stretched by the file's own spin count: another count is another key.
TEST(EncryptedPackage, TheFilesSpinCountIsTheOneUsed) {
  const auto withCount = [](const std::string& Count) {
    return Rebuilt("agile-sha512.docx", [&](THtBytes& Info, THtBytes&) {
      ReplaceInXml(Info, "spinCount=\"1234\"", "spinCount=\"" + Count + "\"");
    });
  };
  EXPECT_EQ(EntriesOf(*OpenPackage(withCount("1234"), kPassword)->Package), PlainEntries());
  EXPECT_EQ(ErrorOf([&] { OpenPackage(withCount("1235"), kPassword); }), "File is encrypted");
  EXPECT_EQ(ErrorOf([&] { OpenPackage(withCount("100000"), kPassword); }), "File is encrypted");
  // A count past the standard's bound is refused before any stretching.
  EXPECT_EQ(ErrorOf([&] { OpenPackage(withCount("10000001"), kPassword); }),
            "The encryption information is damaged: a spin count of 10000001, above 10000000");
}

TEST(EncryptedPackage, HashNames) {
  using vyk::HashKindOf;
  using vyk::TOOHashKind;
  const std::pair<const char16_t*, TOOHashKind> cases[] = {
      {u"SHA512", TOOHashKind::Sha512}, {u"SHA384", TOOHashKind::Sha384}, {u"SHA256", TOOHashKind::Sha256},
      {u"SHA1", TOOHashKind::Sha1},     {u"SHA-1", TOOHashKind::Sha1},    {u"MD4", TOOHashKind::Md4},
      {u"MD5", TOOHashKind::Md5},       {u"sha512", TOOHashKind::Md5},    {u"", TOOHashKind::Md5},
  };
  for (const auto& [name, kind] : cases) EXPECT_EQ(HashKindOf(name), kind) << platform::StringToUtf8(name);
  // MD4 is refused where it is first used.
  const std::vector<uint8_t> md4 = Rebuilt("agile-sha512.docx", [](THtBytes& Info, THtBytes&) {
    ReplaceInXml(Info, "spinCount=\"1234\" saltSize=\"16\" blockSize=\"16\" keyBits=\"256\" hashSize=\"64\" "
                       "cipherAlgorithm=\"AES\" cipherChaining=\"ChainingModeCBC\" hashAlgorithm=\"SHA512\"",
                 "spinCount=\"1234\" saltSize=\"16\" blockSize=\"16\" keyBits=\"256\" hashSize=\"64\" "
                 "cipherAlgorithm=\"AES\" cipherChaining=\"ChainingModeCBC\" hashAlgorithm=\"MD4\"");
  });
  EXPECT_EQ(ErrorOf([&] { OpenPackage(md4, kPassword); }), "Unsupported hash: MD4");
  EXPECT_THROW(OpenPackage(md4, kPassword), vyk::EHtOfficeFileCorrupted);
}

// An empty or cut stored verifier hash matches no password.
TEST(EncryptedPackage, TheWholeVerifierHashMustMatch) {
  platform::TMemoryStream file(FileBytes(OoxmlFixture("agile-sha512.docx")));
  vyk::TCDFContainer cdf(&file);
  const vyk::TOOEncryption info = vyk::ReadEncryptionInfo(cdf);
  EXPECT_TRUE(vyk::TOOPasswordKey(info, kPassword).Verify());
  EXPECT_FALSE(vyk::TOOPasswordKey(info, u"other").Verify());
  vyk::TOOEncryption empty = info;
  empty.EncryptedVerifierHashValue.clear();
  EXPECT_FALSE(vyk::TOOPasswordKey(empty, kPassword).Verify());
  vyk::TOOEncryption cut = info;
  cut.EncryptedVerifierHashValue.resize(32);
  EXPECT_FALSE(vyk::TOOPasswordKey(cut, kPassword).Verify());
  // Through the reader: an empty attribute, whatever the password.
  const std::string value = platform::StringToUtf8(vyk::HtBase64Encode(info.EncryptedVerifierHashValue));
  const std::vector<uint8_t> emptied = Rebuilt("agile-sha512.docx", [&](THtBytes& Info, THtBytes&) {
    ReplaceInXml(Info, "encryptedVerifierHashValue=\"" + value + "\"", "encryptedVerifierHashValue=\"\"");
  });
  EXPECT_EQ(ErrorOf([&] { OpenPackage(emptied, kPassword); }), "File is encrypted");
  EXPECT_EQ(ErrorOf([&] { OpenPackage(emptied, u"anything"); }), "File is encrypted");
}

// A stream shorter than its declared size ends the decryption at its end; the data
// are never sized by the declared number.
TEST(EncryptedPackage, AShortStreamEndsAtItsEnd) {
  const std::vector<uint8_t> cut = Rebuilt("agile-sha512.docx", [](THtBytes&, THtBytes& Package) {
    Package.resize(8 + 3 * 4096 + 100);
  });
  vyk::TOODocument doc;
  doc.SetTextMode(true);
  doc.Password = kPassword;
  // The zip directory went with the cut: the zip layer refuses what is left.
  EXPECT_THROW(doc.LoadFromBytes(cut), platform::EZipError);
  ASSERT_TRUE(doc.DecryptedPackage);
  EXPECT_EQ(doc.DecryptedPackage->Bytes().size(), 3u * 4096 + 100);
  // A declared size of 4 GiB - 1 over the same bytes reads no further.
  const std::vector<uint8_t> huge = Rebuilt("agile-sha512.docx", [](THtBytes&, THtBytes& Package) {
    Package[0] = Package[1] = Package[2] = Package[3] = 0xFF;
  });
  const auto opened = OpenPackage(huge, kPassword);
  EXPECT_EQ(EntriesOf(*opened->Package), PlainEntries());
  EXPECT_LT(opened->DecryptedPackage->Bytes().size(), 64u * 1024);
  // A declared size of one segment stops after it.
  const std::vector<uint8_t> small = Rebuilt("agile-sha512.docx", [](THtBytes&, THtBytes& Package) {
    Package[0] = 0x10, Package[1] = 0x00, Package[2] = Package[3] = 0;
  });
  vyk::TOODocument one;
  one.SetTextMode(true);
  one.Password = kPassword;
  EXPECT_THROW(one.LoadFromBytes(small), platform::EZipError);
  EXPECT_EQ(one.DecryptedPackage->Bytes().size(), 4096u);
}

TEST(EncryptedPackage, DamagedDescriptions) {
  const auto withInfo = [](std::function<void(THtBytes&)> Edit) {
    return Rebuilt("agile-sha512.docx", [&](THtBytes& Info, THtBytes&) { Edit(Info); });
  };
  // Extensible encryption (version 3.3) and unknown versions are not read.
  EXPECT_EQ(ErrorOf([&] { OpenPackage(withInfo([](THtBytes& I) { I[0] = 3, I[2] = 3; }), kPassword); }),
            "Unsupported encryption version 3.3");
  EXPECT_THROW(OpenPackage(withInfo([](THtBytes& I) { I[0] = 9; }), kPassword), vyk::EHtOfficeFileEncrypted);
  // An agile description without a password's key encryptor opens with no password.
  EXPECT_EQ(ErrorOf([&] { OpenPackage(withInfo([](THtBytes& I) { I.resize(8); }), kPassword); }),
            "File is encrypted");
  EXPECT_EQ(ErrorOf([&] {
              OpenPackage(withInfo([](THtBytes& I) {
                            ReplaceInXml(I, "<keyEncryptors>", "<keyEncryptors><keyEncryptor uri=\"certificate\"/>");
                            ReplaceInXml(I, "<p:encryptedKey ", "<p:otherKey ");
                          }),
                          kPassword);
            }),
            "File is encrypted");
  // A certificate's key encryptor before the password's.
  EXPECT_EQ(EntriesOf(*OpenPackage(withInfo([](THtBytes& I) {
                                     ReplaceInXml(I, "<keyEncryptors>",
                                                  "<keyEncryptors><keyEncryptor uri=\"certificate\"><c:encryptedKey/>"
                                                  "</keyEncryptor>");
                                   }),
                                   kPassword)
                           ->Package),
            PlainEntries());
  // A key length AES does not have.
  EXPECT_EQ(ErrorOf([&] {
              OpenPackage(withInfo([](THtBytes& I) {
                            ReplaceInXml(I, "spinCount=\"1234\" saltSize=\"16\" blockSize=\"16\" keyBits=\"256\"",
                                         "spinCount=\"1234\" saltSize=\"16\" blockSize=\"16\" keyBits=\"4000000000\"");
                          }),
                          kPassword);
            }),
            "The encryption information is damaged: a key of 4000000000 bits");
  // A standard description cut inside its verifier.
  const std::vector<uint8_t> cutStandard = [] {
    platform::TMemoryStream input(FileBytes(OoxmlFixture("standard.docx")));
    vyk::TCDFContainer cdf(&input);
    THtBytes info = cdf.OpenStream(u"EncryptionInfo")->Bytes();
    info.resize(info.size() - 10);
    TCompoundFileBuilder builder;
    builder.Add(u"EncryptionInfo", info);
    builder.Add(u"EncryptedPackage", cdf.OpenStream(u"EncryptedPackage")->Bytes());
    return builder.Build();
  }();
  EXPECT_EQ(ErrorOf([&] { OpenPackage(cutStandard, kPassword); }),
            "The encryption information is damaged: the header or the verifier is cut");
  // Missing streams.
  TCompoundFileBuilder noInfo;
  noInfo.Add(u"EncryptedPackage", Bytes(100));
  EXPECT_EQ(ErrorOf([&] { OpenPackage(noInfo.Build(), kPassword); }), "DirEntry EncryptionInfo not found");
  const std::vector<uint8_t> noPackage = [] {
    platform::TMemoryStream input(FileBytes(OoxmlFixture("agile-sha512.docx")));
    vyk::TCDFContainer cdf(&input);
    TCompoundFileBuilder builder;
    builder.Add(u"EncryptionInfo", cdf.OpenStream(u"EncryptionInfo")->Bytes());
    return builder.Build();
  }();
  EXPECT_EQ(ErrorOf([&] { OpenPackage(noPackage, kPassword); }), "DirEntry EncryptedPackage not found");
  // A compound file that is no encrypted package at all.
  EXPECT_EQ(ErrorOf([&] { OpenPackage(FileBytes(DataDir() / "office" / "letter.doc"), kPassword); }),
            "DirEntry EncryptionInfo not found");
}

// The vectors of msoffcrypto-tool's documentation (agile, SHA-512, AES-256, 100000
// rounds, the password "Password1234_").
TEST(EncryptedPackage, AgileKeyVectors) {
  using namespace std::string_view_literals;
  const auto bytes = [](std::string_view S) { return THtBytes(S.begin(), S.end()); };
  vyk::TOOEncryption key;
  key.HashKind = vyk::TOOHashKind::Sha512;
  key.SpinCount = 100000;
  key.KeyBits = 256;
  key.PasswordSalt = bytes("Lr]E\xdc" "a\x0f\x93\x94\x12\xa0M\xa7\x91\x04" "f"sv);
  key.EncryptedKeyValue = bytes(
      "\xa1l\xd5\x16Zz\xb9\xd2q\x11>\xd3\x86\xa7\x8c\xf4\x96\x92\xe8\xe5'\xb0\xc5\xfc\x00U\xed\x08\x0b|\xb9K"sv);
  const vyk::TOOPasswordKey k(key, u"Password1234_");
  THtBytes data(16, 0);
  std::copy(key.PasswordSalt.begin(), key.PasswordSalt.end(), data.begin());
  data.insert(data.end(), key.EncryptedKeyValue.begin(), key.EncryptedKeyValue.end());
  platform::AesCrypt(k.DeriveKey(vyk::kEncryptedKeyValueBlockKey), data, true, false);
  EXPECT_EQ(data, bytes("@ f\t\xd9\xfa\xad\xf2K\x07j\xeb\xf2\xc4" "5\xb7" "B\x92\xc8\xb8\xa7\xaa\x81\xbcg\x9b\xe8\x97\x11\xb0*\xc2"sv));

  vyk::TOOEncryption verifier = key;
  verifier.PasswordSalt = bytes("\xcb\xca\x1c\x99\x93" "C\xfb\xad\x92\x07V4\x15\x00" "4\xb0"sv);
  verifier.EncryptedVerifierHashInput = bytes("9\xee\xa5N&\xe5\x14y\x8c(K\xc7qM8\xac"sv);
  verifier.EncryptedVerifierHashValue = bytes(
      "\x14" "7mm\x81s4\xe6\xb0\xffO\xd8\"\x1a|g\x8e]\x8axN\x8f\x99\x9fL\x18\x89" "0\xc3jK)\xc5\xb3" "3`"
      "[\\\xd4\x03\xb0P\x03\xad\xcf\x18\xcc\xa8\xcb\xab\x8d\xeb\xe3s\xc6V\x04\xa0\xbe\xcf\xae\\\n\xd0"sv);
  EXPECT_TRUE(vyk::TOOPasswordKey(verifier, u"Password1234_").Verify());
  EXPECT_FALSE(vyk::TOOPasswordKey(verifier, u"Password1234").Verify());
  // Where the hash is shorter than the key, the key goes on in 0x36 bytes.
  vyk::TOOEncryption sha1 = key;
  sha1.HashKind = vyk::TOOHashKind::Sha1;
  sha1.SpinCount = 10;
  const THtBytes longKey = vyk::TOOPasswordKey(sha1, u"x").DeriveKey(vyk::kEncryptedKeyValueBlockKey);
  ASSERT_EQ(longKey.size(), 32u);
  EXPECT_EQ(THtBytes(longKey.begin() + 20, longKey.end()), THtBytes(12, 0x36));
}

}  // namespace
}  // namespace tests::office
