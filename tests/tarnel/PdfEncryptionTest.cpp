// The standard security handler: "P" from the permissions, passwords cut and padded to
// 32 bytes, per-object keys, and files that qpdf and poppler open with either password
// and refuse with a wrong one.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/process/Process.h"
#include "platform/rtl/BinaryStream.h"
#include "platform/rtl/CodePage.h"
#include "tarnel/PdfCanvas.h"
#include "tarnel/PdfCatalog.h"
#include "tarnel/PdfDocument.h"
#include "tarnel/PdfEncryption.h"
#include "tarnel/PdfErrors.h"
#include "tarnel/PdfObjects.h"
#include "tarnel/PdfOutlines.h"
#include "tarnel/PdfXref.h"
#include "tests/support/TestSupport.h"
#include "tests/tarnel/PdfTestSupport.h"

namespace tarnel::tests {
namespace {

// All eight permission bits at once. At either level the value of "P" is then -4, where only the
// two lowest bits are clear.
constexpr TPdfEncryptionPermissions kAll = 0xFF;

// The handler is made first and handed to the document's constructor, so tests that need its
// results read them back through Encryption().
std::unique_ptr<TPdfDocument> EncryptedDocument(TPdfEncryptionLevel Level, const std::u16string& User,
                                                const std::u16string& Owner, TPdfEncryptionPermissions P) {
  return std::make_unique<TPdfDocument>(true, 0, false, TPdfEncryption::New(Level, User, Owner, P));
}

// One level and permission set with the signed 32-bit "P" they must give.
struct TFlagsCase {
  TPdfEncryptionLevel Level;
  TPdfEncryptionPermissions Permissions;
  int32_t P;
};

// With no permissions the 40-bit level gives -64 and the 128-bit level -3904, and each granted
// right adds its bit. Printing adds 4, so -64 becomes -60 and -3904 becomes -3900. At 40 bits the
// bits from 256 to 2048 are already set in -64, so the rights that use them change nothing there.
TEST(PdfEncryption, FlagsFromPermissions) {
  const TFlagsCase cases[] = {
      {elRC4_40, PdfPermission(epPrinting), -60},
      {elRC4_128, PdfPermission(epPrinting), -3900},
      {elRC4_40, 0, -64},
      {elRC4_128, 0, -3904},
      {elRC4_40, kAll, -4},
      {elRC4_128, kAll, -4},
      {elRC4_128, PdfPermission(epPrintingHighResolution), -3904 + 2048},
      {elRC4_128, PdfPermission(epFillingForms) | PdfPermission(epContentCopy), -3904 + 256 + 16},
  };
  for (const TFlagsCase& c : cases) {
    auto doc = EncryptedDocument(c.Level, u"", u"owner", c.Permissions);
    EXPECT_EQ(doc->Encryption()->Flags(), c.P) << int(c.Level) << " " << int(c.Permissions);
    TPdfDictionary* dict = doc->Trailer()->Attributes()->PdfDictionaryByName("Encrypt");
    // Stops the test here, since the lines below dereference the dictionary.
    ASSERT_NE(dict, nullptr);
    EXPECT_EQ(dict->PdfNumberByName("P")->Value(), c.P);
    EXPECT_EQ(dict->PdfNumberByName("R")->Value(), c.Level == elRC4_128 ? 3 : 2);
    EXPECT_EQ(dict->PdfNumberByName("V")->Value(), c.Level == elRC4_128 ? 2 : 1);
    EXPECT_EQ(dict->PdfNumberByName("Length")->Value(), c.Level == elRC4_128 ? 128 : 40);
    // "Length" counts bits and the key counts bytes: 128 / 8 = 16 and 40 / 8 = 5.
    EXPECT_EQ(doc->Encryption()->InternalKey().size(), c.Level == elRC4_128 ? 16u : 5u);
  }
}

TEST(PdfEncryption, OwnerPasswordIsRequired) {
  try {
    TPdfEncryption::New(elRC4_128, u"user", u"", 0);
    // Reached only if New returns. FAIL also leaves the test, so the elNone check below runs only
    // after the expected exception.
    FAIL() << "no exception";
  } catch (const EPdfInvalidOperation& e) {
    EXPECT_EQ(e.Message(), u"TPdfEncryptionRC4MD5 expect a non void owner password");
  }
  // Without encryption the empty owner password is no error, and the result is null instead of a
  // handler.
  EXPECT_EQ(TPdfEncryption::New(elNone, u"", u"", 0), nullptr);
}

TEST(PdfEncryption, PasswordsAreCutAt32Bytes) {
  // 26 letters and 7 digits make 33 characters, so first32 lacks only the final "6".
  const std::u16string long33 = u"abcdefghijklmnopqrstuvwxyz0123456";
  const std::u16string first32 = long33.substr(0, 32);
  // "O" depends on both passwords only, not on the file identifier.
  auto ownerValue = [](const std::u16string& User, const std::u16string& Owner) {
    auto doc = EncryptedDocument(elRC4_128, User, Owner, 0);
    // The cast is unchecked and relies on New making the RC4 class for elRC4_128.
    return static_cast<TPdfEncryptionRC4MD5*>(doc->Encryption())->OwnerPass();
  };
  EXPECT_EQ(ownerValue(long33, u"o"), ownerValue(first32, u"o"));
  EXPECT_EQ(ownerValue(u"u", long33), ownerValue(u"u", first32));
  // The 32nd character still counts, which shows that the cut doesn't come too early.
  EXPECT_NE(ownerValue(first32.substr(0, 31), u"o"), ownerValue(first32, u"o"));
}

// Encrypts one text under several object numbers and generations and compares the bytes, then
// decrypts by encrypting again.
TEST(PdfEncryption, EachStringStartsTheObjectsKeyStream) {
  auto doc = EncryptedDocument(elRC4_40, u"", u"owner", 0);
  TPdfEncryption& e = *doc->Encryption();
  const std::string plain = "Same text";
  auto encrypt = [&](int32_t Number, int32_t Generation) {
    // The object must be chosen before encoding, because its number and generation go into the
    // key.
    doc->SetCurrentObject(Number, Generation);
    std::string out(plain.size(), '\0');
    e.EncodeBuffer(reinterpret_cast<const uint8_t*>(plain.data()), reinterpret_cast<uint8_t*>(out.data()),
                   plain.size());
    return out;
  };
  const std::string first = encrypt(5, 0);
  EXPECT_NE(first, plain);
  // Equal bytes the second time show that the key stream starts over. If it ran on from the
  // previous string, a reader couldn't decrypt strings one by one.
  EXPECT_EQ(encrypt(5, 0), first);
  EXPECT_NE(encrypt(6, 0), first);
  EXPECT_NE(encrypt(5, 1), first);
  // In place, and RC4 undoes itself.
  doc->SetCurrentObject(5, 0);
  // The last call to encrypt left object 5, generation 1 current, so 5, 0 is selected again before
  // its bytes are decrypted.
  std::string again = first;
  e.EncodeBuffer(reinterpret_cast<const uint8_t*>(again.data()), reinterpret_cast<uint8_t*>(again.data()),
                 again.size());
  EXPECT_EQ(again, plain);
}

TEST(PdfEncryption, RaisesVersionAndAddsIdentifier) {
  auto doc = EncryptedDocument(elRC4_40, u"", u"owner", 0);
  EXPECT_EQ(doc->FileFormat(), pdf14);
  // The file identifier is hashed into the file key, so without "ID" a reader couldn't derive the
  // same key.
  EXPECT_NE(doc->Trailer()->Attributes()->PdfArrayByName("ID"), nullptr);
  // PDF/A stays refused.
  EXPECT_THROW(doc->SetPDFA1(true), EPdfInvalidOperation);
}

// User is the password given to the document, and UserUtf8 the form of it that qpdf gets on its
// command line.
struct TFileCase {
  const char* Name;
  TPdfEncryptionLevel Level;
  TPdfFileFormat Format;
  const char16_t* User;
  const char* UserUtf8;
};

const TFileCase kFileCases[] = {
    {"Rc4_40EmptyUser", elRC4_40, pdf13, u"", ""},
    {"Rc4_40", elRC4_40, pdf14, u"secret", "secret"},
    {"Rc4_128", elRC4_128, pdf14, u"secret", "secret"},
    {"Rc4_128XrefStream", elRC4_128, pdf15, u"s\u00E9same", "s\xC3\xA9same"},
    {"Rc4_128Long", elRC4_128, pdf16, u"abcdefghijklmnopqrstuvwxyz0123456", "abcdefghijklmnopqrstuvwxyz012345"},
};

class PdfEncryptedFile : public ::testing::TestWithParam<TFileCase> {};

// Writes an encrypted file, then has qpdf check it with the user password and decrypt it with the
// owner password, and pdfinfo read its title. The document is gone before the tools run, so they
// depend on the file alone.
TEST_P(PdfEncryptedFile, ToolsOpenItWithEitherPassword) {
  if (platform::process::FindProgram("qpdf").empty() || platform::process::FindProgram("pdfinfo").empty())
    GTEST_SKIP() << "qpdf or pdfinfo is not installed (scripts/setup.sh installs them)";
  const TFileCase& c = GetParam();
  ::tests::TempDir dir;
  const std::filesystem::path path = dir / "file.pdf";
  {
    auto doc = EncryptedDocument(c.Level, c.User, u"the owner", PdfPermission(epPrinting));
    doc->SetFileFormat(c.Format);
    // NewDoc ran before the format was set; a new document attaches again.
    doc->SetUseOptionalContent(false);
    doc->Info()->SetTitle(u"Title (\u00E9) <x>");
    doc->AddPage();
    TPdfCanvas& C = *doc->Canvas();
    C.SetRGBFillColor(0x2040C0);
    C.Rectangle(20, 20, 50, 50);
    C.Fill();
    doc->CreateOutline(u"Chapter \u4E2D", 1, 800);
    // The parentheses are delimiters of PDF strings, so this address also tests escaping once the
    // file is decrypted.
    doc->CreateHyperLink({10, 70, 60, 90}, u"https://example.org/?q=(a)");
    platform::TMemoryStream stream;
    doc->SaveToStream(stream, kFixedDate);
    const std::string bytes(stream.Bytes().begin(), stream.Bytes().end());
    // The link's address must not be readable in the encrypted file.
    EXPECT_EQ(bytes.find("example.org"), std::string::npos);
    ::tests::WriteFileText(path, bytes);
  }
  const std::string file = "'" + path.string() + "'";
  // Single quotes keep the shell from altering the password, and an empty one becomes ''.
  const std::string user = std::string("'") + c.UserUtf8 + "'";
  const std::string check = RunTool("qpdf --password=" + user + " --check " + file);
  EXPECT_NE(check.find("No syntax or stream encoding errors found"), std::string::npos) << check;
  EXPECT_EQ(check.find("WARNING"), std::string::npos) << check;
  const std::string shown = RunTool("qpdf --password=" + user + " --show-encryption " + file);
  EXPECT_NE(shown.find(c.Level == elRC4_128 ? "R = 3" : "R = 2"), std::string::npos) << shown;
  // Only printing was granted, hence the same two values as in FlagsFromPermissions.
  EXPECT_NE(shown.find(c.Level == elRC4_128 ? "P = -3900" : "P = -60"), std::string::npos) << shown;
  EXPECT_NE(shown.find("User password = "), std::string::npos) << shown;
  // The owner password opens it too; the decrypted file keeps its strings and drawing.
  const std::filesystem::path plain = dir / "plain.pdf";
  // The --qdf form leaves streams uncompressed, and disabling object streams keeps each object in
  // plain view. The text searches below need both.
  const std::string decrypt = RunTool("qpdf --password='the owner' --decrypt --qdf --object-streams=disable " +
                                      file + " '" + plain.string() + "'");
  EXPECT_EQ(decrypt, "") << decrypt;
  const std::string plainText = ::tests::ReadFileText(plain);
  EXPECT_NE(plainText.find("https://example.org/?q=\\(a\\)"), std::string::npos);
  // The rectangle operator followed by the fill operator, as the canvas wrote them.
  EXPECT_NE(plainText.find("re\nf"), std::string::npos);
  EXPECT_EQ(PdfInfoField(plain, "Title"), "Title (\xC3\xA9) <x>");
  // poppler takes the password's bytes as they are: the WinAnsi ones, through printf.
  std::string octal;
  for (char ch : platform::EncodeCodePage(platform::kAnsiCodePage, c.User)) {
    const auto b = static_cast<unsigned char>(ch);
    // Each byte becomes a backslash and three octal digits: 0xE9 gives 3, 5, 1, so \351. The fixed
    // width keeps a digit that follows in the password from joining the escape. Here the
    // 33-character password is passed uncut.
    octal += {'\\', char('0' + (b >> 6)), char('0' + ((b >> 3) & 7)), char('0' + (b & 7))};
  }
  EXPECT_EQ(RunTool("TZ=UTC pdfinfo -upw \"$(printf '" + octal + "')\" " + file + " | grep '^Title:'"),
            "Title:           Title (\xC3\xA9) <x>\n");
  // A wrong password is refused.
  const std::string wrong = RunTool("qpdf --password=wrong --check " + file);
  EXPECT_NE(wrong.find("invalid password"), std::string::npos) << wrong;
}

INSTANTIATE_TEST_SUITE_P(Table, PdfEncryptedFile, ::testing::ValuesIn(kFileCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

}  // namespace
}  // namespace tarnel::tests
