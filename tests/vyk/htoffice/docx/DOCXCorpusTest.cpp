// The packages of the real-document corpus (../shared/corpus/docx, beside the source
// tree): each opens in text mode and in HTML mode, or both refuse with the reader's
// error, as its row of corpus-manifest.txt says; and the text of text mode holds at
// least 95% of docx2txt's words of the same file in the same order (the peer's text is
// written by scripts/generate/docx_peers.sh), except on the rows that say why not.
// The HTML of each nests as xmllint's HTML parser reads it and holds at least 98% of
// the words of the text mode's body, except where html-words-manifest.txt says why not.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"
#include "tests/support/WordOrder.h"
#include "vyk/htoffice/OfficeErrors.h"
#include "vyk/htoffice/docx/DOCXDocument.h"

namespace tests::office {
namespace {

namespace fs = std::filesystem;

constexpr double kMinAgreement = 0.95;
// A file that takes longer than this in one mode is a hang, not a slow conversion.
constexpr double kHangSeconds = 60;

struct TRow {
  // "converts", "differs", "refused", or "no-main-part" (text mode refuses, HTML mode
  // writes an empty body)
  std::string Outcome;
  std::string Reason;
};

std::map<std::string, TRow> Manifest() {
  std::map<std::string, TRow> rows;
  std::ifstream in(DataDir() / "office" / "docx" / "corpus-manifest.txt");
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string name;
    TRow row;
    fields >> name >> row.Outcome;
    std::getline(fields, row.Reason);
    rows[name] = row;
  }
  return rows;
}

// The words between blanks; a byte order mark (which docx2txt copies out of a part
// that starts with one) is no part of a word.
std::vector<std::string> Words(std::string Text) {
  for (size_t at; (at = Text.find("\xEF\xBB\xBF")) != std::string::npos;) Text.replace(at, 3, " ");
  std::vector<std::string> words;
  std::istringstream in(Text);
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

enum class TOutcome { Converts, Refused };

TOutcome Load(const fs::path& File, bool TextMode, const std::u16string& Password, std::string& Text,
              std::string& Error) {
  vyk::TDOCXDocument doc;
  doc.SetTextMode(TextMode);
  doc.Password = Password;
  try {
    doc.LoadFromFile(platform::Utf8ToString(File.string()));
    Text = platform::StringToUtf8(TextMode ? doc.AsText(nullptr) : doc.GetStyledHTML());
    return TOutcome::Converts;
  } catch (const vyk::EHtOfficeFileCorrupted& e) {
    Error = e.what();
  } catch (const vyk::EHtOfficeFileEncrypted& e) {
    Error = e.what();
  }
  return TOutcome::Refused;
}

TEST(DOCXCorpus, EveryPackageConvertsOrRefusesAsItsRowSays) {
  const auto manifest = Manifest();
  ASSERT_FALSE(manifest.empty());
  int files = 0, compared = 0;
  for (const auto& entry : fs::directory_iterator(CorpusDir() / "docx")) {
    const std::string name = entry.path().filename().string();
    const std::string ext = entry.path().extension().string();
    if (ext != ".docx" && ext != ".docm") continue;
    ++files;
    const auto row = manifest.find(name);
    ASSERT_NE(row, manifest.end()) << name << " has no row in corpus-manifest.txt";
    std::string text, html, textError, htmlError;
    const auto start = std::chrono::steady_clock::now();
    const TOutcome textMode = Load(entry.path(), true, u"", text, textError);
    const TOutcome htmlMode = Load(entry.path(), false, u"", html, htmlError);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(seconds, kHangSeconds) << name;
    if (row->second.Outcome == "no-main-part") {
      // Both modes read the main part at word/document.xml only.
      EXPECT_EQ(textError, "The document is damaged: No zip entry \"word/document.xml\"") << name;
      EXPECT_NE(html.find("<div class=\"docbody part\">\r\n</div>"), std::string::npos) << name;
      continue;
    }
    EXPECT_EQ(textMode, htmlMode) << name << ": " << textError << htmlError;
    if (row->second.Outcome == "refused") {
      EXPECT_EQ(textMode, TOutcome::Refused) << name;
      continue;
    }
    if (textMode != TOutcome::Converts) {
      ADD_FAILURE() << name << " refused: " << textError;
      continue;
    }
    EXPECT_NE(html.find("<div class=\"docbody part\">"), std::string::npos) << name;
    const std::vector<std::string> peer =
        Words(ReadFileText(DataDir() / "office" / "docx" / "peers" / (entry.path().stem().string() + ".txt")));
    const bool agrees = Agrees(peer, Words(text), kMinAgreement);
    ++compared;
    if (row->second.Outcome == "differs")
      EXPECT_FALSE(agrees) << name << " now agrees: its row can say converts";
    else
      EXPECT_TRUE(agrees) << name << ": " << peer.size() << " peer words";
  }
  EXPECT_EQ(files, int(manifest.size()));
  EXPECT_GT(compared, 100);
}

std::string Run(const std::string& Command) {
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(Command.c_str(), "r"), pclose);
  if (!pipe) return "did not start: " + Command;
  std::string out;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0;) out.append(buffer, n);
  return out;
}

// A blank before every tag but the inline ones, so that blocks and line breaks keep
// their words apart once the tags are gone.
std::string SpacedBlocks(const std::string& Html) {
  std::string out;
  out.reserve(Html.size() * 11 / 10);
  for (size_t i = 0; i < Html.size(); ++i) {
    if (Html[i] == '<') {
      const size_t name = Html[i + 1] == '/' ? i + 2 : i + 1;
      const auto is = [&](const char* Tag) {
        const size_t n = std::strlen(Tag);
        return Html.compare(name, n, Tag) == 0 && (Html[name + n] == ' ' || Html[name + n] == '>');
      };
      if (!is("span") && !is("abbr") && !is("a") && !is("wbr")) out += ' ';
    }
    out += Html[i];
  }
  return out;
}

// Zero-width spaces taken out, no-break spaces as blanks.
std::string Blanked(std::string Text) {
  for (size_t at; (at = Text.find("\xE2\x80\x8B")) != std::string::npos;) Text.erase(at, 3);
  for (size_t at; (at = Text.find("\xC2\xA0")) != std::string::npos;) Text.replace(at, 2, " ");
  return Text;
}

// xmllint's HTML parser over the body: its lines about the nesting (an end tag without
// its start, or two that do not match) into Errors, and the text of the body, tags
// taken out and entities read, as the answer; the zero-width spaces go, no-break
// spaces are blanks.
std::string XmllintBodyText(const std::string& Html, std::string& Errors) {
  const TempDir dir;
  const fs::path file = dir / "body.html";
  WriteFileText(file, "<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body>" + SpacedBlocks(Html) +
                          "</body></html>");
  std::istringstream lines(Run("xmllint --html --noout '" + file.string() + "' 2>&1"));
  Errors.clear();
  for (std::string line; std::getline(lines, line);)
    if (line.find("Unexpected end tag") != std::string::npos || line.find("tag mismatch") != std::string::npos)
      Errors += line + "\n";
  std::string text = Run("xmllint --html --xpath 'string(/html/body)' '" + file.string() + "' 2>/dev/null");
  // libxml2's HTML parser knows the entities of HTML 4 only.
  for (size_t at; (at = text.find("&numero;")) != std::string::npos;) text.replace(at, 8, "\xE2\x84\x96");
  return Blanked(text);
}

// The packages whose HTML does not hold the words of text mode, and why.
std::map<std::string, std::string> HtmlWordExceptions() {
  std::map<std::string, std::string> rows;
  std::ifstream in(DataDir() / "office" / "docx" / "html-words-manifest.txt");
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    const size_t blank = line.find(' ');
    rows[line.substr(0, blank)] = blank == std::string::npos ? "" : line.substr(blank + 1);
  }
  return rows;
}

// Every package the reader opens writes HTML that nests, and whose text holds the
// words of the text mode's body in the same order (the comments, which text mode adds
// after the body, are not written into the body here).
TEST(DOCXCorpus, TheHtmlOfEveryPackageNestsAndHoldsTheWordsOfTextMode) {
  constexpr double kMinHtmlAgreement = 0.98;
  const auto manifest = Manifest();
  const auto exceptions = HtmlWordExceptions();
  int checked = 0;
  for (const auto& entry : fs::directory_iterator(CorpusDir() / "docx")) {
    const std::string name = entry.path().filename().string();
    const auto row = manifest.find(name);
    if (row == manifest.end() || row->second.Outcome == "refused" || row->second.Outcome == "no-main-part") continue;
    vyk::TDOCXDocument doc;
    doc.LoadFromFile(platform::Utf8ToString(entry.path().string()));
    const std::string html = platform::StringToUtf8(doc.GetHTML());
    ++checked;
    std::string errors;
    const std::vector<std::string> ours = Words(XmllintBodyText(html, errors));
    EXPECT_EQ(errors, "") << name;
    // The body's text alone: text mode writes the comments after it.
    vyk::TDOCXDocument bodyOnly;
    bodyOnly.SetTextMode(true);
    bodyOnly.LoadFromFile(platform::Utf8ToString(entry.path().string()));
    bodyOnly.Html.Clear();
    bodyOnly.AppendPartText(u"word/document.xml");
    const std::vector<std::string> body = Words(Blanked(platform::StringToUtf8(bodyOnly.Html.AsString())));
    const bool agrees = Agrees(body, ours, kMinHtmlAgreement);
    if (exceptions.contains(name))
      EXPECT_FALSE(agrees) << name << " now agrees: its row of html-words-manifest.txt can go";
    else
      EXPECT_TRUE(agrees) << name << ": " << body.size() << " words";
  }
  EXPECT_GT(checked, 100);
}

TEST(DOCXCorpus, ThePasswordProtectedPackage) {
  const fs::path file = CorpusDir() / "docx" / "document_bug53475-password-is-solrcell.docx";
  for (bool textMode : {true, false}) {
    std::string text, error;
    EXPECT_EQ(Load(file, textMode, u"", text, error), TOutcome::Refused);
    EXPECT_EQ(error, "File is encrypted");
    EXPECT_EQ(Load(file, textMode, u"wrong", text, error), TOutcome::Refused);
    EXPECT_EQ(error, "File is encrypted");
    ASSERT_EQ(Load(file, textMode, u"solrcell", text, error), TOutcome::Converts) << error;
    EXPECT_NE(text.find("This is password protected Word document."), std::string::npos) << text.substr(0, 200);
  }
}

}  // namespace
}  // namespace tests::office
