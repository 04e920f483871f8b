// Encrypted files as whole documents: the fixtures of scripts/generate/
// pdf_encrypted_fixtures.sh (one manual page encrypted by qpdf with each method) give the
// text of the plain page with the right password, from the caller or asked through
// OnPassword, and are refused with a wrong one; the corpus's encrypted files open.
#define POINTERHOLDER_TRANSITION 4  // qpdf: no PointerHolder compatibility
#include <gtest/gtest.h>
#include <qpdf/QPDF.hh>

#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/support/TestSupport.h"
#include "tests/vyk/htoffice/pdf/PDFCorpusFiles.h"
#include "tests/vyk/htoffice/pdf/PDFFileBuilder.h"
#include "tests/vyk/htoffice/pdf/PDFTestSupport.h"
#include "vyk/htoffice/OfficeErrors.h"
#include "vyk/htoffice/pdf/PDFAnnotations.h"
#include "vyk/htoffice/pdf/PDFDictionary.h"
#include "vyk/htoffice/pdf/PDFDocument.h"
#include "vyk/htoffice/pdf/PDFEncryption.h"
#include "vyk/htutils/Digests.h"

namespace tests::pdf {
namespace {

using namespace vyk;
namespace fs = std::filesystem;

fs::path Fixture(const std::string& Name) { return DataDir() / "pdf" / "encrypted" / (Name + ".pdf"); }

std::shared_ptr<const THtBytes> FixtureBytes(const std::string& Name) { return ReadPdfFile(Fixture(Name)); }

// The document's text, opened with Password (and OnPassword, when given).
std::string TextOf(const THtBytes& Data, const String& Password, const THtPasswordEvent& OnPassword = nullptr) {
  TPDFDocument doc;
  doc.SetTextMode(true);
  doc.Password = Password;
  doc.OnPassword = OnPassword;
  doc.LoadFromBytes(Data);
  return platform::StringToUtf8(doc.AsText(nullptr));
}

// The message of the EHtOfficeFileEncrypted that opening raises, or "opened".
std::string Refusal(const THtBytes& Data, const String& Password, const THtPasswordEvent& OnPassword = nullptr) {
  try {
    TextOf(Data, Password, OnPassword);
    return "opened";
  } catch (const EHtOfficeFileEncrypted& e) {
    return e.what();
  }
}

const std::string& PlainText() {
  static const std::string text = TextOf(*FixtureBytes("plain"), u"");
  return text;
}

struct TFixture {
  const char* Name;
  // The user password; empty for the files with an owner password alone.
  const char16_t* User;
};

class EncryptedFixture : public ::testing::TestWithParam<TFixture> {
 protected:
  THtBytes Data() const {
    const auto bytes = FixtureBytes(GetParam().Name);
    return bytes ? *bytes : THtBytes();
  }
};

TEST_P(EncryptedFixture, TheUserPasswordGivesThePlainText) {
  const THtBytes data = Data();
  ASSERT_FALSE(data.empty());
  ASSERT_GT(PlainText().size(), 500u);
  EXPECT_EQ(TextOf(data, GetParam().User), PlainText());
}

TEST_P(EncryptedFixture, TheOwnerPasswordGivesThePlainText) {
  EXPECT_EQ(TextOf(Data(), u"owner"), PlainText());
}

TEST_P(EncryptedFixture, AWrongPasswordIsRefused) {
  const THtBytes data = Data();
  // As poppler does, a password given is the one tried, even where the empty user
  // password would open the file.
  EXPECT_EQ(Refusal(data, u"wrong"), "Incorrect password");
  if (*GetParam().User != 0) {
    EXPECT_EQ(Refusal(data, u""), "Incorrect password");
  }
}

TEST_P(EncryptedFixture, OnPasswordIsAskedOnceWhenThePasswordFails) {
  const THtBytes data = Data();
  // Whatever happens, no password reaches a warning.
  TWarningLog log;
  int asked = 0;
  if (*GetParam().User == 0) {
    // The empty user password opens the file without asking.
    EXPECT_EQ(TextOf(data, u"", [&](TObject*, String&) { return ++asked, true; }), PlainText());
    EXPECT_EQ(asked, 0);
    return;
  }
  const String user = GetParam().User;
  auto answer = [&](const String& Given) {
    return [&, Given](TObject*, String& Password) {
      ++asked;
      // The callback sees the password that failed, not a default put in its place.
      EXPECT_EQ(Password, u"wrong");
      Password = Given;
      return true;
    };
  };
  EXPECT_EQ(TextOf(data, u"wrong", answer(user)), PlainText());
  EXPECT_EQ(asked, 1);
  asked = 0;
  EXPECT_EQ(Refusal(data, u"wrong", answer(u"still wrong")), "Incorrect password");
  EXPECT_EQ(asked, 1);
  asked = 0;
  EXPECT_EQ(Refusal(data, u"wrong", [&](TObject*, String&) { return ++asked, false; }), "Incorrect password");
  EXPECT_EQ(asked, 1);
  for (const char* password : {"wrong", "still wrong", "user", "\xC3\x9C" "ser"})
    EXPECT_EQ(log.Text().find(password), std::string::npos) << password;
}

INSTANTIATE_TEST_SUITE_P(
    Files, EncryptedFixture,
    ::testing::Values(TFixture{"rc4-40-user", u"user"}, TFixture{"rc4-40-owner", u""},
                      TFixture{"rc4-128-user", u"user"}, TFixture{"rc4-128-owner", u""},
                      TFixture{"aes-128-user", u"user"}, TFixture{"aes-128-owner", u""},
                      TFixture{"aes-256-user", u"user"}, TFixture{"aes-256-owner", u""},
                      TFixture{"aes-256-r5-user", u"user"}, TFixture{"aes-256-utf8-user", u"\u00DCser"}),
    [](const auto& Info) {
      std::string name = Info.param.Name;
      for (char& c : name)
        if (c == '-') c = '_';
      return name;
    });

TEST(PDFEncryptedDocument, StringsOfObjectsAndOfCompressedObjectsReadAsStored) {
  // Object 10 is a font descriptor with a CharSet string: at a file offset in the
  // "user" files, inside an object stream in the "owner" ones.
  for (const char* name : {"rc4-128-user", "rc4-128-owner", "aes-128-owner", "aes-256-user", "aes-256-owner"}) {
    SCOPED_TRACE(name);
    TPDFDocument doc;
    doc.Password = u"owner";
    doc.LoadFromBytes(*FixtureBytes(name));
    auto* indirect = PdfCast<TPDFIndirectObject>(doc.GetObjectByNumber(10));
    ASSERT_TRUE(indirect);
    auto* descriptor = PdfCast<TPDFDictionary>(indirect->Content());
    ASSERT_TRUE(descriptor);
    EXPECT_EQ(Text(descriptor->GetBytes("CharSet")).substr(0, 12), "/A/B/C/D/E/G") << Written(descriptor);
  }
}

TEST(PDFEncryptedDocument, TheHandlerFollowsTheFile) {
  TPDFDocument doc;
  doc.Password = u"user";
  doc.LoadFromBytes(*FixtureBytes("aes-256-user"));
  ASSERT_TRUE(doc.FEncryption);
  EXPECT_EQ(doc.FEncryption->R, 6);
  EXPECT_EQ(doc.FEncryption->StmMethod, TPDFCryptMethod::AESV3);
  EXPECT_EQ(doc.FEncryption->Key.size(), 32u);
  EXPECT_TRUE(doc.HasSecurity());
  TPDFDocument plain;
  plain.LoadFromBytes(*FixtureBytes("plain"));
  EXPECT_FALSE(plain.HasSecurity());
}

// The catalog (1, with CatalogExtra), the page tree (2), one page (3) whose Contents
// are Contents, and its font (5).
void OnePage(TPdfFileBuilder& B, const std::string& Contents, const std::string& CatalogExtra = {}) {
  B.Obj(1, "<< /Type /Catalog /Pages 2 0 R " + CatalogExtra + " >>");
  B.Obj(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  B.Obj(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Contents " + Contents +
               " /Resources << /Font << /F1 5 0 R >> >> >>");
  B.Obj(5, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
}

// A one-page file whose Encrypt dictionary is Encrypt and whose page shows Text.
std::string FileWithEncrypt(const std::string& Encrypt, const std::string& Content, const std::string& Trailer = {}) {
  TPdfFileBuilder b;
  OnePage(b, "4 0 R");
  b.Stream(4, "", Content);
  b.Obj(6, Encrypt);
  b.Obj(7, "<< /Title (Clear title) >>");
  return b.Finish("/Encrypt 6 0 R /ID [<30313233343536373839616263646566> <00>] " + Trailer);
}

TEST(PDFEncryptedDocument, IdentityFiltersReadAsUnencryptedStringsIncluded) {
  std::string o, u;
  QPDF::compute_encryption_O_U("", "owner", 4, 4, 16, -4, true, "0123456789abcdef", o, u);
  const std::string file =
      FileWithEncrypt("<< /Filter /Standard /V 4 /R 4 /Length 128 /CF << /StdCF << /CFM /AESV2 >> >> /StmF /Identity "
                      "/StrF /Identity /O " + HexStringOf(o) + " /U " + HexStringOf(u) + " /P -4 >>",
                      "BT /F1 12 Tf 10 50 Td (in the clear) Tj ET",
                      "/Info 7 0 R");
  TPDFDocument doc;
  doc.SetTextMode(true);
  doc.LoadFromBytes(THtBytes(file.begin(), file.end()));
  ASSERT_TRUE(doc.HasSecurity());
  EXPECT_EQ(doc.Title, u"Clear title");
  EXPECT_NE(platform::StringToUtf8(doc.AsText(nullptr)).find("in the clear"), std::string::npos);
}

// Bytes under the RC4 object key of object Number (generation 0) of a file with Key
// (V 2 and R 3, or V 4 and R 4 with the V2 crypt filter).
std::string Rc4(const std::string& Key, int Number, const std::string& Plain, int V = 2) {
  const std::string objectKey = QPDF::compute_data_key(Key, Number, 0, false, V, V == 4 ? 4 : 3);
  THtBytes data(Plain.begin(), Plain.end());
  THtRC4State state;
  HtRC4Init(state, reinterpret_cast<const uint8_t*>(objectKey.data()), static_cast<int32_t>(objectKey.size()));
  HtRC4CryptBytes(state, data);
  return {data.begin(), data.end()};
}

// Every byte as an octal escape, so that a literal string holds any bytes.
std::string Literal(const std::string& Bytes) {
  std::string out = "(";
  char buffer[8];
  for (const unsigned char c : Bytes) {
    std::snprintf(buffer, sizeof buffer, "\\%03o", c);
    out += buffer;
  }
  return out + ")";
}

// O, U and the file key qpdf computes for an empty user password, 128 bits.
struct TRc4Keys {
  std::string ID = "0123456789abcdef";
  std::string O, U, Key;
  explicit TRc4Keys(int V) {
    const int r = V == 4 ? 4 : 3;
    QPDF::compute_encryption_O_U("", "owner", V, r, 16, -4, true, ID, O, U);
    QPDF::EncryptionData data(V, r, 16, -4, O, U, "", "", "", ID, true);
    Key = QPDF::compute_encryption_key("", data);
  }
  std::string Trailer() const { return "/Encrypt 6 0 R /ID [" + HexStringOf(ID) + HexStringOf(ID) + "]"; }
};

TEST(PDFEncryptedDocument, LiteralAndHexStringsAndContentStreamsDecrypt) {
  const TRc4Keys keys(2);
  const std::string& key = keys.Key;
  TPdfFileBuilder b;
  OnePage(b, "4 0 R", "/Outlines 8 0 R");
  b.Stream(4, "", Rc4(key, 4, "BT /F1 12 Tf 10 50 Td (secret text) Tj ET"));
  b.Obj(6, "<< /Filter /Standard /V 2 /R 3 /Length 128 /P -4 /O " + HexStringOf(keys.O) + " /U " +
               HexStringOf(keys.U) + " >>");
  b.Obj(7, "<< /Title " + Literal(Rc4(key, 7, "A literal title")) + " >>");
  b.Obj(8, "<< /Type /Outlines /First 9 0 R /Last 9 0 R /Count 1 >>");
  b.Obj(9, "<< /Title " + HexStringOf(Rc4(key, 9, "A hex title")) + " /Parent 8 0 R /Dest [3 0 R /Fit] >>");
  b.Obj(10, "<< /V " + HexStringOf(Rc4(key, 10, "field value")) + " /DA " + Literal(Rc4(key, 10, "/F1 0 Tf")) + " >>");
  const std::string file = b.Finish("/Info 7 0 R " + keys.Trailer());

  TPDFDocument doc;
  doc.SetTextMode(true);
  doc.LoadFromBytes(THtBytes(file.begin(), file.end()));
  EXPECT_EQ(doc.Title, u"A literal title");
  ASSERT_EQ(doc.TOC.size(), 1u);
  EXPECT_EQ(doc.TOC[0].Title, u"A hex title");
  EXPECT_NE(platform::StringToUtf8(doc.AsText(nullptr)).find("secret text"), std::string::npos);
  auto* field = PdfCast<TPDFDictionary>(PdfCast<TPDFIndirectObject>(doc.GetObjectByNumber(10))->Content());
  ASSERT_TRUE(field);
  const THtBytes value = GetFieldBytes(&doc, *field, "V");
  EXPECT_EQ(std::string(value.begin(), value.end()), "field value");
  const THtBytes appearance = GetFieldBytes(&doc, *field, "DA");
  EXPECT_EQ(std::string(appearance.begin(), appearance.end()), "/F1 0 Tf");
}

TEST(PDFEncryptedDocument, AStreamsOwnCryptFilterWinsOverStmF) {
  const TRc4Keys keys(4);
  const std::string& key = keys.Key;
  TPdfFileBuilder b;
  OnePage(b, "[4 0 R 7 0 R 8 0 R]");
  b.Stream(4, "", Rc4(key, 4, "BT /F1 12 Tf 10 50 Td (first) Tj ET", 4));
  b.Obj(6, "<< /Filter /Standard /V 4 /R 4 /Length 128 /CF << /StdCF << /CFM /V2 /Length 16 >> >> /StmF /StdCF "
           "/StrF /StdCF /P -4 /O " + HexStringOf(keys.O) + " /U " + HexStringOf(keys.U) + " >>");
  // In the clear through the Identity crypt filter, and through StdCF named.
  b.Stream(7, "/Filter /Crypt /DecodeParms << /Name /Identity >>", "BT /F1 12 Tf 10 30 Td (second) Tj ET");
  b.Stream(8, "/Filter [/Crypt] /DecodeParms [<< /Name /StdCF >>]", Rc4(key, 8, "BT /F1 12 Tf 10 10 Td (third) Tj ET", 4));
  const std::string file = b.Finish(keys.Trailer());
  const std::string text = TextOf(THtBytes(file.begin(), file.end()), u"");
  for (const char* word : {"first", "second", "third"}) EXPECT_NE(text.find(word), std::string::npos) << word << text;
}

TEST(PDFEncryptedDocument, AMethodTheHandlerLacksIsRefusedWhenItsDataAreRead) {
  const std::string file = FileWithEncrypt("<< /Filter /PubSec /V 4 /R 4 >>", "BT /F1 12 Tf 10 50 Td (x) Tj ET");
  TPDFDocument doc;
  doc.LoadFromBytes(THtBytes(file.begin(), file.end()));
  EXPECT_EQ(doc.PageCount(), 1);
  try {
    doc.GetStyledHTML();
    ADD_FAILURE() << "converted";
  } catch (const EHtOfficeFileEncrypted& e) {
    EXPECT_STREQ(e.what(), "Unsupported PDF encryption");
  }
}

TEST(PDFEncryptedDocument, TheCorpusFilesOpenOrAreRefusedAsQpdfRefusesThem) {
  struct TCase {
    const char* File;
    // Words of its text; null: refused with this message.
    const char* Text;
    const char* Message;
  };
  const TCase cases[] = {
      // RC4 of 40 bits, the empty user password.
      {"bug900822.pdf", "Test test test test test test", nullptr},
      // AES-128 whose U no password makes (qpdf: "Incorrect password supplied").
      {"bug1782186.pdf", nullptr, "Incorrect password"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.File);
    const auto data = ReadPdfFile(PdfCorpusDir() / c.File);
    if (!data) GTEST_SKIP() << "no corpus at " << PdfCorpusDir();
    if (c.Text) {
      EXPECT_NE(TextOf(*data, u"").find(c.Text), std::string::npos);
    } else {
      EXPECT_EQ(Refusal(*data, u""), c.Message);
    }
  }
}

// Form field strings of files that qpdf encrypted: with AES (whose block filler is
// dropped) and RC4, as objects of their own and inside object streams (whose strings
// are not encrypted on their own), the field's bytes come back in the clear, and its
// text reaches the page's HTML once.
TEST(PDFEncryptedDocument, FieldStringsOfEncryptedFilesReadInTheClear) {
  TPdfFileBuilder b;
  b.Obj(1, "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [10 0 R] >> >>");
  b.Obj(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  b.Obj(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Contents 4 0 R /Annots [10 0 R] "
           "/Resources << /Font << /F1 5 0 R >> >> >>");
  b.Stream(4, "", "BT /F1 12 Tf 10 50 Td (page) Tj ET");
  b.Obj(5, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  b.Obj(10, "<< /Type /Annot /Subtype /Widget /FT /Tx /P 3 0 R /Rect [10 10 150 30] /T (name) "
            "/V <6669656c642076616c7565> /DA (/F1 10 Tf 0 g) >>");
  const std::string plain = b.Finish("");
  const TempDir work;
  WriteFileText(work / "plain.pdf", plain);
  const std::string source = (work / "plain.pdf").string();
  struct TCase {
    const char* Name;
    const char* Options;
  };
  for (const TCase& c : {TCase{"aes-128", "128 --use-aes=y"}, TCase{"aes-256", "256"},
                         TCase{"rc4-128", "128 --use-aes=n"}}) {
    for (const char* streams : {"disable", "generate"}) {
      SCOPED_TRACE(std::string(c.Name) + " " + streams);
      const fs::path file = work / (std::string(c.Name) + "-" + streams + ".pdf");
      CommandOutput("qpdf --static-id --allow-weak-crypto --object-streams=" + std::string(streams) +
                    " --encrypt user owner " + c.Options + " -- '" + source + "' '" + file.string() + "' 2>&1");
      const auto data = ReadPdfFile(file);
      ASSERT_TRUE(data);
      TPDFDocument doc;
      doc.Password = u"user";
      doc.LoadFromBytes(*data);
      ASSERT_TRUE(doc.FEncryption);
      TPDFDictionary* field = nullptr;
      for (int32_t n = 1; n < 40 && !field; ++n)
        if (auto* object = PdfCast<TPDFIndirectObject>(doc.GetObjectByNumber(n)))
          if (auto* dict = PdfCast<TPDFDictionary>(object->Content()); dict && dict->HasKey("FT")) field = dict;
      ASSERT_TRUE(field);
      const THtBytes value = GetFieldBytes(&doc, *field, "V");
      EXPECT_EQ(std::string(value.begin(), value.end()), "field value");
      const THtBytes appearance = GetFieldBytes(&doc, *field, "DA");
      EXPECT_EQ(std::string(appearance.begin(), appearance.end()), "/F1 10 Tf 0 g");
      const std::string html = platform::StringToUtf8(doc.GetStyledHTML());
      size_t shown = 0;
      for (size_t at = html.find(">field value</p>"); at != std::string::npos; at = html.find(">field value</p>", at + 1))
        ++shown;
      EXPECT_EQ(shown, 1u) << html.substr(0, 3000);
    }
  }
}

}  // namespace
}  // namespace tests::pdf
