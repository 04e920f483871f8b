// The tables of the corpus's packages (../shared/corpus/docx) against pandoc's HTML of
// the same files (counted by scripts/generate/docx_pandoc_tables.sh into
// pandoc-tables.txt): the same tables, rows, cells and grid cells (each cell's colspan
// times its rowspan), except where pandoc-tables-manifest.txt says why not.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "tests/support/TestSupport.h"
#include "vyk/htoffice/docx/DOCXDocument.h"

namespace tests::office {
namespace {

namespace fs = std::filesystem;

struct TCounts {
  long Tables = 0;
  long Rows = 0;
  long Cells = 0;
  long Grid = 0;
  bool operator==(const TCounts&) const = default;
};

std::string Text(const TCounts& C) {
  return std::to_string(C.Tables) + " " + std::to_string(C.Rows) + " " + std::to_string(C.Cells) + " " +
         std::to_string(C.Grid);
}

bool TagAt(const std::string& Html, size_t At, const std::string& Tag) {
  if (Html.compare(At, Tag.size(), Tag) != 0) return false;
  const char next = At + Tag.size() < Html.size() ? Html[At + Tag.size()] : '\0';
  return next == ' ' || next == '>' || next == '/';
}

// The value of a span attribute in the start tag from At; 1 without one.
long Span(const std::string& Html, size_t At, const std::string& Name) {
  const size_t end = Html.find('>', At);
  const size_t attr = Html.find(" " + Name + "=\"", At);
  if (attr == std::string::npos || attr > end) return 1;
  return std::stol(Html.substr(attr + Name.size() + 3));
}

TCounts Count(const std::string& Html) {
  TCounts c;
  for (size_t at = Html.find('<'); at != std::string::npos; at = Html.find('<', at + 1)) {
    if (TagAt(Html, at, "<table")) {
      ++c.Tables;
    } else if (TagAt(Html, at, "<tr")) {
      ++c.Rows;
    } else if (TagAt(Html, at, "<td") || TagAt(Html, at, "<th")) {
      ++c.Cells;
      c.Grid += Span(Html, at, "colspan") * Span(Html, at, "rowspan");
    }
  }
  return c;
}

// name to the words after it, from a file of "name rest" lines ("#" lines skipped).
std::map<std::string, std::string> Lines(const fs::path& File) {
  std::map<std::string, std::string> out;
  std::ifstream in(File);
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    const size_t blank = line.find(' ');
    out[line.substr(0, blank)] = blank == std::string::npos ? "" : line.substr(blank + 1);
  }
  return out;
}

TEST(DOCXCorpusTables, TheTablesRowsAndCellsOfPandoc) {
  const fs::path dir = CorpusDir() / "docx";
  if (!fs::is_directory(dir)) GTEST_SKIP() << "no corpus at " << dir;
  const auto peer = Lines(DataDir() / "office" / "docx" / "pandoc-tables.txt");
  const auto manifest = Lines(DataDir() / "office" / "docx" / "pandoc-tables-manifest.txt");
  ASSERT_GT(peer.size(), 10u);
  for (const auto& [name, counts] : peer) {
    vyk::TDOCXDocument doc;
    doc.LoadFromFile(platform::Utf8ToString((dir / (name + ".docx")).string()));
    const std::string ours = Text(Count(platform::StringToUtf8(doc.GetHTML())));
    if (manifest.contains(name))
      EXPECT_NE(ours, counts) << name << " now agrees: its row of pandoc-tables-manifest.txt can go";
    else
      EXPECT_EQ(ours, counts) << name << " (tables rows cells grid-cells)";
  }
}

}  // namespace
}  // namespace tests::office
