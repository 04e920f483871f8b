// Every file of the corpus's doc folder through the Word reader, as HTML and in text
// mode: each reads its FIB, pieces and property pages or is refused with an office
// reader's error. doc-corpus-manifest.txt holds one row per file with what it gives, so
// a file that starts to pass or to fail shows as a changed row; doc-corpus-fib.dump shows the
// FIB fields and run tables of three files. TESSIVO_WRITE_MANIFEST=1 rewrites both.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include "tests/support/TestSupport.h"
#include "vyk/htimage/ImageConverter.h"
#include "vyk/htoffice/OfficeErrors.h"
#include "vyk/htoffice/word/WordDocument.h"
#include "vyk/htutils/DateFormat.h"
#include "vyk/htutils/ObjectList.h"

namespace tests::word {
namespace {

namespace fs = std::filesystem;

bool WriteManifests() {
  const char* write = std::getenv("TESSIVO_WRITE_MANIFEST");
  return write && std::string(write) == "1";
}

std::string Summary(const vyk::TWordDocument& Doc) {
  std::ostringstream s;
  s << std::hex << "ident 0x" << Doc.FibIdent() << std::dec << " lid " << Doc.FibLid() << " cp " << Doc.FCodePage;
  if (Doc.IsWord95()) return s.str() + " word95";
  s << " csw " << Doc.FCsw << " cslw " << Doc.FCslw << " pairs " << Doc.FCbRgFcLcb << " ccpText " << Doc.CcpText()
    << " paras " << Doc.FParaRuns.size() << " chars " << Doc.FCharRuns.size() << " exceptions "
    << (Doc.FPropertySets ? Doc.FPropertySets->Count() : 0) << (Doc.FHasDeletedRuns ? " deleted" : "");
  return s.str();
}

// The section table as read: its count, the first page, and whether the sections follow
// one another from CP 0, each with a page size above 0.
std::string Sections(const vyk::TWordDocument& Doc) {
  if (Doc.FSections.empty()) return "no sections";
  const vyk::TWordSection& first = Doc.FSections.front();
  bool chained = first.CpStart == 0;
  bool pages = true;
  for (size_t i = 0; i < Doc.FSections.size(); ++i) {
    const vyk::TWordSection& s = Doc.FSections[i];
    chained = chained && s.CpStart <= s.CpEnd && (i == 0 || s.CpStart == Doc.FSections[i - 1].CpEnd);
    pages = pages && s.PageWidthPx > 0 && s.PageHeightPx > 0;
  }
  std::ostringstream out;
  out << Doc.FSections.size() << " sections, first " << first.PageWidthPx << "x" << first.PageHeightPx << " to cp "
      << Doc.FSections.back().CpEnd << (chained ? "" : ", not chained") << (pages ? "" : ", a page without size");
  return out.str();
}

// Metafile pictures number their text clips ("emftc12") from a counter of the whole
// process, so that ids stay unique in a page: the length counts each document's ids as
// if they started at 1, whatever ran before in the process.
int64_t ClipIdShift(const std::string& Html) {
  static const std::regex clip("emftc([0-9]+)");
  std::map<std::string, std::string> own;
  int64_t shift = 0;
  for (auto it = std::sregex_iterator(Html.begin(), Html.end(), clip); it != std::sregex_iterator(); ++it) {
    const std::string id = (*it)[1].str();
    auto [at, added] = own.try_emplace(id, std::to_string(own.size() + 1));
    shift += static_cast<int64_t>(at->second.size()) - static_cast<int64_t>(id.size());
  }
  return shift;
}

std::string Outcome(const fs::path& File, std::string& SectionRow) {
  const platform::String name = platform::Utf8ToString(File.string());
  try {
    vyk::TWordDocument html;
    html.LoadFromFile(name);
    const platform::String htmlText = html.GetHTML();
    const std::string body = platform::StringToUtf8(htmlText);
    // Finished tables keep no merge marker and no cell width.
    for (const char* marker : {"colspan=\"s\"", "colspan=\"f\"", "rowspan=\"s\"", "rowspan=\"f\"", "<td width="})
      EXPECT_EQ(body.find(marker), std::string::npos) << marker;
    // Pictures keep their width attribute; cells do not.
    for (size_t at = body.find("<td"); at != std::string::npos; at = body.find("<td", at + 1))
      EXPECT_EQ(body.substr(at, body.find('>', at) - at).find(" width=\""), std::string::npos) << "cell width";
    const int64_t length = static_cast<int64_t>(htmlText.size() + html.GetStyles().size()) + ClipIdShift(body);
    SectionRow = Sections(html);
    vyk::TWordDocument text;
    text.SetTextMode(true);
    text.LoadFromFile(name);
    const size_t characters = text.AsText(nullptr).size();
    return Summary(html) + " blocks " + std::to_string(text.FText.Blocks.size()) + " text " +
           std::to_string(characters) + " html " + std::to_string(length);
  } catch (const vyk::EHtOfficeFileEncrypted& e) {
    return "refused encrypted: " + std::string(e.what());
  } catch (const vyk::EHtOfficeFileCorrupted& e) {
    return "refused corrupted: " + std::string(e.what());
  } catch (const vyk::EHtOfficeTooLarge& e) {
    return "refused too large: " + std::string(e.what());
  }
}

std::vector<fs::path> CorpusFiles() {
  std::vector<fs::path> files;
  const fs::path dir = CorpusDir() / "doc";
  if (!fs::is_directory(dir)) return files;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.is_regular_file()) files.push_back(e.path());
  std::sort(files.begin(), files.end());
  return files;
}

// The corpus's DATE and TIME fields show the clock's date and time, whose lengths vary
// ("9:09 PM", "10:09 PM"): the rows are taken at one fixed moment, 2026-12-20 21:09 UTC.
class TFixedClock {
 public:
  TFixedClock() : FSaved(vyk::HtSetClock(&Moment)) {}
  ~TFixedClock() { vyk::HtSetClock(FSaved); }
  TFixedClock(const TFixedClock&) = delete;
  TFixedClock& operator=(const TFixedClock&) = delete;

 private:
  static vyk::TDateTime Moment() { return 46376.88125; }
  vyk::THtClock FSaved;
};

TEST(WordCorpus, EveryDocumentReadsOrIsRefusedClearly) {
  const TFixedClock clock;
  const std::vector<fs::path> files = CorpusFiles();
  if (files.empty()) GTEST_SKIP() << "no corpus";
  if (!vyk::THtDocumentConverter::ImageConverter()) vyk::InitializeImageConverter();
  std::ostringstream rows;
  std::ostringstream sectionRows;
  int read = 0;
  int encrypted = 0;
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.filename().string());
    std::string outcome;
    std::string sections;
    EXPECT_NO_THROW(outcome = Outcome(file, sections));
    if (!outcome.starts_with("refused")) ++read;
    if (outcome.starts_with("refused encrypted: File is encrypted")) ++encrypted;
    rows << file.filename().string() << "\t" << outcome << "\n";
    if (!sections.empty()) sectionRows << file.filename().string() << "\t" << sections << "\n";
  }
  const fs::path manifest = DataDir() / "office" / "word" / "doc-corpus-manifest.txt";
  const fs::path sectionManifest = DataDir() / "office" / "word" / "doc-corpus-sections.txt";
  if (WriteManifests()) {
    std::ofstream(manifest) << rows.str();
    std::ofstream(sectionManifest) << sectionRows.str();
  }
  EXPECT_EQ(rows.str(), ReadFileText(manifest));
  EXPECT_EQ(sectionRows.str(), ReadFileText(sectionManifest));
  EXPECT_GE(read, 50);
  EXPECT_GE(encrypted, 1);
}

// The FIB, its pairs that are set, and the first runs with their sprms.
std::string Dump(const vyk::TWordDocument& Doc) {
  std::ostringstream s;
  s << Summary(Doc) << "\n";
  s << "flags encrypted " << Doc.FibEncrypted() << " whichTable " << Doc.FibWhichTableStream() << " farEast "
    << Doc.FibFarEast() << "\n";
  s << "ccp text " << Doc.FFibRgLw[3] << " ftn " << Doc.FFibRgLw[4] << " hdd " << Doc.FFibRgLw[5] << " atn "
    << Doc.FFibRgLw[7] << " edn " << Doc.FFibRgLw[8] << " txbx " << Doc.FFibRgLw[9] << " hdrTxbx " << Doc.FFibRgLw[10]
    << "\n";
  for (int32_t i = 0; i < std::min<int32_t>(Doc.FCbRgFcLcb, vyk::TWordDocument::kMaxFibRgFcLcb); ++i)
    if (Doc.PairLcb(i) != 0) s << "pair " << i << " fc " << Doc.PairFc(i) << " lcb " << Doc.PairLcb(i) << "\n";
  s << "dop read " << Doc.FDopRead << " facing " << Doc.FFacingPages << " mirror " << Doc.FMirrorMargins << " tab "
    << Doc.FDefaultTabTwips << "\n";
  auto runs = [&](const char* Kind, const std::vector<vyk::TWordPara>& Runs) {
    for (size_t i = 0; i < std::min<size_t>(Runs.size(), 6); ++i) {
      s << Kind << " " << Runs[i].FcStart << ".." << Runs[i].FcLast << " istd " << Runs[i].Props->DirectProps.Istd << ":";
      for (const vyk::TWordProperty& p : Runs[i].Props->DirectProps.Props) {
        s << " " << std::hex << p.Sprm << std::dec << "/" << p.Operand.size();
      }
      s << "\n";
    }
  };
  runs("para", Doc.FParaRuns);
  runs("char", Doc.FCharRuns);
  return s.str();
}

TEST(WordCorpus, ThreeDocumentsDumped) {
  const fs::path dir = CorpusDir() / "doc";
  if (!fs::is_directory(dir)) GTEST_SKIP() << "no corpus";
  if (!vyk::THtDocumentConverter::ImageConverter()) vyk::InitializeImageConverter();
  std::ostringstream out;
  for (const char* name : {"document_Lists.doc", "document_FancyFoot.doc", "document_Word95.doc"}) {
    vyk::TWordDocument doc;
    doc.LoadFromFile(platform::Utf8ToString((dir / name).string()));
    out << "== " << name << "\n" << Dump(doc);
  }
  const fs::path dump = DataDir() / "office" / "word" / "doc-corpus-fib.dump";
  if (WriteManifests()) std::ofstream(dump) << out.str();
  EXPECT_EQ(out.str(), ReadFileText(dump));
}

}  // namespace
}  // namespace tests::word
