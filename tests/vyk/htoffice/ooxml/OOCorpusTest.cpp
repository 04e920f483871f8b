// The DOCX, XLSX, XLSB and PPTX files of the real-document corpus (../shared/corpus,
// beside the source tree) through the package base: each opens with its main part and
// theme loaded and its theme colours resolved, or fails with the zip layer's or the
// reader's error. corpus-manifest.txt holds one row per file with what it gives, so a
// file that starts to pass or to fail shows as a changed row. The password-protected
// ones decrypt, with a preset password and through the callback, to the zip entries
// msoffcrypto-tool's decryption gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/rtl/BufferedFileStream.h"
#include "tests/vyk/htoffice/ooxml/OOTestSupport.h"
#include "vyk/htoffice/OfficeErrors.h"
#include "vyk/htoffice/ooxml/OORelations.h"

namespace tests::office {
namespace {

namespace fs = std::filesystem;

fs::path CorpusDir() { return DataDir() / ".." / ".." / ".." / "shared" / "corpus"; }

// The corpus's password-protected packages and their passwords (its README names them).
const std::map<std::string, std::u16string>& Passwords() {
  static const std::map<std::string, std::u16string> passwords = {
      {"docx/document_bug53475-password-is-solrcell.docx", u"solrcell"},
      {"xlsx/spreadsheet_protected_passtika.xlsx", u"tika"},
      {"xlsb/spreadsheet_protected_passtika.xlsb", u"tika"},
      {"xlsx/poifs_60320-protected.xlsx", u"Test001!!"},
  };
  return passwords;
}

// Others whose names give their passwords, which msoffcrypto-tool does not decrypt
// (this one's package stream ends in a part of a cipher block).
const std::map<std::string, std::u16string>& OtherPasswords() {
  static const std::map<std::string, std::u16string> passwords = {
      {"xlsx/poifs_extenxls_pwd123.xlsx", u"pwd123"},
  };
  return passwords;
}

std::u16string PasswordOf(const std::string& File) {
  for (const auto* table : {&Passwords(), &OtherPasswords()})
    if (const auto p = table->find(File); p != table->end()) return p->second;
  return {};
}

// A reader of the package's shared parts, as the format readers load them: the main
// part through the package's relationships, its relationships, its theme and settings.
class TPackageProbe : public vyk::TOODocument {
 public:
  std::u16string MainPart;

 protected:
  void ParseDocument() override {
    vyk::TOODocument::ParseDocument();
    const auto package = LoadXMLPartAs<vyk::TOORelations>(u"_rels/.rels");
    MainPart = TargetOfType(*package, u"/officeDocument");
    if (MainPart.empty()) return;
    DocumentXml = LoadXMLPart(MainPart);
    const size_t slash = MainPart.rfind(u'/');
    const std::u16string folder = slash == std::u16string::npos ? u"" : MainPart.substr(0, slash + 1);
    DocumentRels = LoadXMLPartAs<vyk::TOORelations>(folder + u"_rels/" + MainPart.substr(folder.size()) + u".rels");
    DocumentRels->Folder = folder;
    const std::u16string theme = TargetOfType(*DocumentRels, u"/theme");
    if (!theme.empty()) ThemeXml = LoadXMLPart(theme);
    const std::u16string settings = TargetOfType(*DocumentRels, u"/settings");
    if (!settings.empty()) SettingsXml = LoadXMLPart(settings);
  }

 private:
  static std::u16string TargetOfType(const vyk::TOORelations& Rels, std::u16string_view TypeEnd) {
    for (int32_t i = 0; i < Rels.Count(); ++i) {
      const vyk::THtNode* r = Rels.GetNode(i);
      if (r->GetAttribute(u"Type").ends_with(TypeEnd)) return Rels.GetFileName(r->GetAttribute(u"Id"));
    }
    return {};
  }
};

std::string Utf8(const std::u16string& S) { return platform::StringToUtf8(S); }

// What the file gives, as its manifest row says it.
std::string Outcome(const fs::path& File, const std::u16string& Password) {
  try {
    platform::TBufferedFileStream input(File, platform::FileMode::OpenRead);
    TPackageProbe doc;
    doc.SetTextMode(true);
    doc.Password = Password;
    doc.LoadFromStream(&input);
    if (!doc.Package) return "no package";
    std::string row = "opens " + (doc.MainPart.empty() ? std::string("(no main part)") : Utf8(doc.MainPart));
    row += " root " + (doc.DocumentXml ? Utf8(doc.DocumentXml->Tag()) : std::string("-"));
    row += " theme " + (doc.ThemeXml ? Utf8(doc.ThemeXml->Tag()) : std::string("-"));
    std::string colors;
    for (int32_t i = 0; i < 12; ++i) colors += (i ? "," : "") + Utf8(doc.ThemeColor(i));
    for (const char16_t* name : {u"tx1", u"tx2", u"bg1", u"bg2"}) colors += ";" + Utf8(doc.SchemeColor(name));
    return row + " colours " + colors;
  } catch (const platform::EZipError& e) {
    return std::string("fails EZipError: ") + e.what();
  } catch (const vyk::EHtOfficeFileEncrypted& e) {
    return std::string("fails EHtOfficeFileEncrypted: ") + e.what();
  } catch (const vyk::EHtOfficeFileCorrupted& e) {
    return std::string("fails EHtOfficeFileCorrupted: ") + e.what();
  } catch (const std::exception& e) {
    return std::string("UNEXPECTED ") + e.what();
  }
}

std::vector<std::string> CorpusFiles() {
  std::vector<std::string> files;
  for (const char* folder : {"docx", "xlsx", "xlsb", "pptx"}) {
    if (!fs::is_directory(CorpusDir() / folder)) continue;
    for (const auto& e : fs::directory_iterator(CorpusDir() / folder))
      if (e.is_regular_file()) files.push_back(std::string(folder) + "/" + e.path().filename().string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

fs::path ManifestFile() { return OoxmlFixture("corpus-manifest.txt"); }

TEST(OOCorpus, EveryPackageGivesWhatItsManifestRowSays) {
  if (!fs::is_directory(CorpusDir())) GTEST_SKIP() << "no corpus at " << CorpusDir();
  std::map<std::string, std::string> actual;
  size_t opened = 0, failed = 0;
  for (const std::string& file : CorpusFiles()) {
    const std::string outcome = Outcome(CorpusDir() / file, PasswordOf(file));
    EXPECT_EQ(outcome.find("UNEXPECTED"), std::string::npos) << file << ": " << outcome;
    (outcome.starts_with("opens") ? opened : failed)++;
    actual[file] = outcome;
  }
  std::printf("packages: %zu opened, %zu refused\n", opened, failed);
  if (const char* write = std::getenv("TESSIVO_WRITE_MANIFEST"); write && std::string(write) == "1") {
    std::ofstream out(ManifestFile());
    out << "# What each DOCX, XLSX, XLSB and PPTX file of the corpus gives the package base (OOCorpusTest.cpp).\n";
    for (const auto& [file, outcome] : actual) out << file << "\t" << outcome << "\n";
  }
  std::map<std::string, std::string> expected;
  std::istringstream manifest(ReadFileText(ManifestFile()));
  for (std::string line; std::getline(manifest, line);) {
    if (line.empty() || line[0] == '#') continue;
    const size_t tab = line.find('\t');
    expected[line.substr(0, tab)] = tab == std::string::npos ? "" : line.substr(tab + 1);
  }
  for (const auto& [file, outcome] : actual) {
    const auto row = expected.find(file);
    if (row == expected.end())
      ADD_FAILURE() << "no manifest row for " << file << ": " << outcome;
    else
      EXPECT_EQ(outcome, row->second) << file;
  }
  for (const auto& [file, outcome] : expected)
    EXPECT_TRUE(actual.count(file)) << "the manifest names " << file << ", which the corpus lacks";
  EXPECT_GT(opened, 300u);
  // Every encrypted package opens.
  for (const auto* table : {&Passwords(), &OtherPasswords()})
    for (const auto& [file, password] : *table)
      EXPECT_TRUE(actual[file].starts_with("opens")) << file << ": " << actual[file];
}

std::map<std::string, std::string> PeerDecryption(const fs::path& File, const std::u16string& Password) {
  TempDir dir;
  const std::string command = "msoffcrypto-tool -p '" + Utf8(Password) + "' '" + File.string() + "' '" +
                              (dir / "plain").string() + "' 2>&1";
  const std::string output = CommandOutput(command);
  EXPECT_TRUE(fs::exists(dir / "plain")) << command << ": " << output;
  if (!fs::exists(dir / "plain")) return {};
  return EntriesOf(FileBytes(dir / "plain"));
}

// The real encrypted packages, our fixtures and LibreOffice's copies decrypt to what msoffcrypto-tool makes
// of them; the corpus's both with a preset password and through the callback.
TEST(OOCorpus, EncryptedPackagesDecryptAsTheOutsideToolDoes) {
  if (CommandOutput("command -v msoffcrypto-tool").empty()) GTEST_FAIL() << "msoffcrypto-tool is missing (scripts/setup.sh)";
  std::vector<std::pair<fs::path, std::u16string>> files;
  if (fs::is_directory(CorpusDir()))
    for (const auto& [file, password] : Passwords()) files.push_back({CorpusDir() / file, password});
  for (const char* name : {"agile-sha512.docx", "standard.docx"}) files.push_back({OoxmlFixture(name), u"fixture-pass"});
  files.push_back({OoxmlFixture("agile-default.docx"), u"VelvetSweatshop"});
  files.push_back({OoxmlFixture("libreoffice-standard.docx"), u"fixture-pass"});
  files.push_back({OoxmlFixture("libreoffice-default.docx"), u"VelvetSweatshop"});
  for (const auto& [file, password] : files) {
    SCOPED_TRACE(file.string());
    const std::map<std::string, std::string> peer = PeerDecryption(file, password);
    ASSERT_FALSE(peer.empty());
    const auto preset = OpenPackage(FileBytes(file), password);
    EXPECT_EQ(EntriesOf(*preset->Package), peer);
    int calls = 0;
    const auto asked = OpenPackage(FileBytes(file), u"", [&](vyk::TObject*, platform::String& P) {
      ++calls;
      P = password;
      return true;
    });
    EXPECT_EQ(EntriesOf(*asked->Package), peer);
    EXPECT_EQ(calls, password == u"VelvetSweatshop" ? 0 : 1);
  }
}

}  // namespace
}  // namespace tests::office
