// The tables of four documents of the corpus's doc folder: per table its
// nesting depth, style and columns, per row its cells' spans. doc-corpus-tables.dump
// holds them, so that a change of the grid, the merges or the widths shows as a changed
// line; TESSIVO_WRITE_MANIFEST=1 rewrites it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "tests/support/TestSupport.h"
#include "vyk/htmlpars/HtmlNode.h"
#include "vyk/htoffice/word/WordDocument.h"

namespace tests::word {
namespace {

namespace fs = std::filesystem;

std::string Attr(const vyk::THtNode* Node, const char16_t* Name) { return platform::StringToUtf8(Node->GetAttribute(Name)); }

void DumpTable(const vyk::THtNode* Table, std::ostringstream& Out) {
  int depth = 0;
  for (const vyk::THtNode* p = Table->Parent(); p; p = p->Parent())
    if (p->Tag() == u"table") ++depth;
  Out << "table depth " << depth << " style \"" << Attr(Table, u"style") << "\"";
  if (Table->HasAttribute(u"data-vyk-rowspan")) Out << " rowspans";
  Out << "\n  cols";
  for (int32_t i = 0; i < Table->Count(); ++i)
    if (Table->GetNode(i)->Tag() == u"col") Out << " " << Attr(Table->GetNode(i), u"width");
  Out << "\n";
  for (int32_t r = 0; r < Table->Count(); ++r) {
    const vyk::THtNode* row = Table->GetNode(r);
    if (row->Tag() != u"tr") continue;
    Out << "  row";
    for (int32_t c = 0; c < row->Count(); ++c) {
      const vyk::THtNode* cell = row->GetNode(c);
      if (cell->Tag() != u"td") continue;
      Out << " " << (cell->HasAttribute(u"colspan") ? Attr(cell, u"colspan") : "1");
      if (cell->HasAttribute(u"rowspan")) Out << "x" << Attr(cell, u"rowspan");
    }
    Out << "\n";
  }
}

TEST(WordTableCorpus, TheTableDocumentsGridsAreDumped) {
  const fs::path dir = CorpusDir() / "doc";
  if (!fs::is_directory(dir)) GTEST_SKIP() << "no corpus";
  const char* const files[] = {
      "document_simple-table.doc", "document_saved-by-table.doc",
      "document_au.edu.utas.www___data_assets_word_doc_0003_154335_International-Travel-Approval-Request-Form.doc",
      "document_ca.kwsymphony.www_education_School_Concert_Seat_Booking_Form_2011-12.doc"};
  std::ostringstream out;
  for (const char* name : files) {
    vyk::TWordDocument doc;
    doc.LoadFromFile(platform::Utf8ToString((dir / name).string()));
    doc.GetHTML();
    ASSERT_NE(doc.FBodyNode, nullptr) << name;
    out << "== " << name << "\n";
    int tables = 0;
    for (const vyk::THtNode* node = doc.FBodyNode->NextNode(); node && node->HasAsParent(doc.FBodyNode);
         node = node->NextNode())
      if (node->Tag() == u"table") {
        DumpTable(node, out);
        ++tables;
      }
    // saved-by-table.doc, despite its name, holds no table paragraph.
    if (tables == 0) out << "no tables\n";
  }
  const fs::path dump = DataDir() / "office" / "word" / "doc-corpus-tables.dump";
  const char* write = std::getenv("TESSIVO_WRITE_MANIFEST");
  if (write && std::string(write) == "1") std::ofstream(dump) << out.str();
  EXPECT_EQ(out.str(), ReadFileText(dump));
}

}  // namespace
}  // namespace tests::word
