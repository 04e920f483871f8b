// DOCX documents on the road to PDF and HTML through the conversion entry: every
// package of the corpus that the reader opens (tests/data/office/docx/
// corpus-manifest.txt says which) becomes an HTML file with the body in its wrapper and
// a PDF that qpdf finds sound, or, when its body holds no text (nor a run that writes
// a zero-width space), a PDF refused for holding nothing to show; the refused packages and the
// password-protected one (no password is given here) are not converted. The python-docx
// fixture's text comes back from the PDF in order, and the PDFs of pandoc's own test
// documents hold pandoc's words.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#include "conversion/xWeb.h"
#include "tarnel/xVyk.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WordOrder.h"
#include "tests/support/ZipWriter.h"
#include "tests/tarnel/PdfTestSupport.h"
#include "vyk/htoffice/docx/DOCXDocument.h"
#include "vyk/htoffice/docx/DOCXNode.h"
#include "vyk/htutils/FastString.h"

namespace tarnel::tests {
namespace {

namespace fs = std::filesystem;
using ::tests::TempDir;

String U16(const fs::path& Path) { return platform::Utf8ToString(Path.string()); }

// File name to its manifest outcome.
std::map<std::string, std::string> Outcomes() {
  std::map<std::string, std::string> out;
  std::istringstream rows(::tests::ReadFileText(::tests::DataDir() / "office" / "docx" / "corpus-manifest.txt"));
  for (std::string row; std::getline(rows, row);) {
    if (row.empty() || row[0] == '#') continue;
    std::istringstream fields(row);
    std::string name, outcome;
    fields >> name >> outcome;
    out[name] = outcome;
  }
  return out;
}

// A run below Node that holds something but no text of its own (a drawing, a tab, a
// field mark): it writes a zero-width space, which the PDF shows as content; a run
// with empty run properties writes its children alone.
bool HasRunWithoutText(const vyk::THtNode* Node) {
  for (int32_t i = 0; i < Node->Count(); ++i) {
    const vyk::THtNode* child = Node->GetNode(i);
    const vyk::THtNode* props = child->NodebyName(u"w:rPr");
    if (child->Tag() == u"w:r" && child->Count() > 0 && !child->NodebyName(u"w:t") && !child->NodebyName(u"w:pict") &&
        !(props && props->Count() == 0))
      return true;
    if (HasRunWithoutText(child)) return true;
  }
  return false;
}

// The text of the main part's tree has something other than blanks (the comments
// are not in the body), a run without text writes its zero-width space, or a header
// or footer band holds text.
bool HasText(const fs::path& File) {
  vyk::TDOCXDocument doc;
  doc.LoadFromFile(U16(File));
  vyk::TFastString text;
  static_cast<vyk::TDOCXNode*>(doc.DocumentXml.get())->AsText(text);
  for (char16_t c : text.AsString())
    if (c > u' ') return true;
  if (HasRunWithoutText(doc.DocumentXml.get())) return true;
  // The rest of the HTML is the bands: characters outside tags and entities.
  bool inTag = false, inEntity = false;
  for (char16_t c : doc.GetHTML()) {
    if (inTag || inEntity) {
      inTag = inTag && c != u'>';
      inEntity = inEntity && c != u';';
    } else if (c == u'<' || c == u'&') {
      (c == u'<' ? inTag : inEntity) = true;
    } else if (c > u' ') {
      return true;
    }
  }
  return false;
}

TEST(DocxRoad, EveryCorpusPackageConvertsOrIsRefused) {
  const fs::path dir = ::tests::CorpusDir() / "docx";
  if (!fs::is_directory(dir)) GTEST_SKIP() << "no corpus at " << dir;
  const auto outcomes = Outcomes();
  ASSERT_GE(outcomes.size(), 150u);
  const TempDir work;
  int pdfs = 0;
  for (const auto& [name, outcome] : outcomes) {
    SCOPED_TRACE(name);
    const fs::path file = dir / name;
    const fs::path pdf = work / "out.pdf", html = work / "out.html";
    fs::remove(pdf);
    fs::remove(html);
    const bool opens = outcome != "refused";
    EXPECT_EQ(ConvertDocumentToHTML(U16(file), U16(html)), opens);
    const bool text = opens && outcome != "no-main-part" && HasText(file);
    const bool converted = conversion::HtmlToPdfProc(U16(file), U16(pdf));
    EXPECT_EQ(converted, text);
    if (opens) {
      EXPECT_NE(::tests::ReadFileText(html).find("<div class=\"docbody part\">\r\n"), std::string::npos);
    }
    if (!converted) continue;
    ++pdfs;
    EXPECT_EQ(QpdfProblems(pdf), "");
  }
  EXPECT_GE(pdfs, 110);
}

TEST(DocxRoad, TheFixturesTextComesBackInOrder) {
  const TempDir work;
  const fs::path pdf = work / "document.pdf";
  ASSERT_TRUE(conversion::HtmlToPdfProc(U16(::tests::DataDir() / "office" / "docx" / "python-docx.docx"), U16(pdf)));
  // In page order: the cells are painted after the paragraphs around their table
  // (relatively positioned), so the order of the page's content is not the reading order.
  const std::string text = RunTool("pdftotext -layout -enc UTF-8 '" + pdf.string() + "' -");
  size_t at = 0;
  for (const char* words : {"Heading one", "First paragraph with bold", "Second paragraph & <markup>", "r0c0", "r0c1",
                            "r1c0", "r1c1", "Last paragraph"}) {
    const size_t found = text.find(words, at);
    ASSERT_NE(found, std::string::npos) << words << " after " << at << " in " << text;
    at = found + 1;
  }
}

// The fixture's font part holds Caladea obfuscated by the generator under a family no
// installed font has: the PDF draws its text with the de-obfuscated face.
TEST(DocxRoad, TheEmbeddedFontDrawsItsFamily) {
  const TempDir work;
  const fs::path pdf = work / "document.pdf";
  ASSERT_TRUE(conversion::HtmlToPdfProc(U16(::tests::DataDir() / "office" / "docx" / "embedded-font.docx"), U16(pdf)));
  // A web font is embedded under its CSS family, folded.
  const std::vector<std::string> fonts = PdfFontList(pdf);
  EXPECT_NE(std::find(fonts.begin(), fonts.end(), "tessivoembeddedcaladea emb"), fonts.end()) << ::testing::PrintToString(fonts);
  const std::string text = RunTool("pdftotext -enc UTF-8 '" + pdf.string() + "' -");
  EXPECT_NE(text.find("Embedded Caladea: Quick brown fox 0123"), std::string::npos) << text;
}

// Words of Text with a letter or a digit: the rules and marks both sides draw of their
// own (table borders, bullets, emphasis marks) are left out.
std::vector<std::string> LetterWords(const std::string& Text) {
  std::vector<std::string> words;
  std::istringstream in(Text);
  for (std::string w; in >> w;)
    if (std::any_of(w.begin(), w.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || (c & 0x80); }))
      words.push_back(w);
  return words;
}

// The packages of pandoc's own tests (docx_*.docx) through the conversion entry to PDF:
// pdftotext of the PDF holds at least 95% of pandoc's plain-text words (written by
// scripts/generate/docx_pandoc_peers.sh) in the same order, except where
// pandoc-words-manifest.txt says why not.
TEST(DocxRoad, ThePdfHoldsPandocsWordsOfItsOwnTestDocuments) {
  const fs::path dir = ::tests::CorpusDir() / "docx";
  if (!fs::is_directory(dir)) GTEST_SKIP() << "no corpus at " << dir;
  std::map<std::string, std::string> exceptions;
  {
    std::istringstream rows(::tests::ReadFileText(::tests::DataDir() / "office" / "docx" / "pandoc-words-manifest.txt"));
    for (std::string row; std::getline(rows, row);)
      if (!row.empty() && row[0] != '#') exceptions[row.substr(0, row.find(' '))] = row;
  }
  const TempDir work;
  int compared = 0;
  for (const auto& peerFile : fs::directory_iterator(::tests::DataDir() / "office" / "docx" / "pandoc")) {
    const std::string name = peerFile.path().stem().string() + ".docx";
    SCOPED_TRACE(name);
    const std::vector<std::string> peer = LetterWords(::tests::ReadFileText(peerFile.path()));
    if (peer.empty()) continue;
    const fs::path pdf = work / "out.pdf";
    fs::remove(pdf);
    std::vector<std::string> ours;
    if (conversion::HtmlToPdfProc(U16(dir / name), U16(pdf)))
      ours = LetterWords(RunTool("pdftotext -enc UTF-8 '" + pdf.string() + "' -"));
    ++compared;
    const bool agrees = ::tests::Agrees(peer, ours, 0.95);
    if (exceptions.contains(name))
      EXPECT_FALSE(agrees) << "now agrees: its row of pandoc-words-manifest.txt can go";
    else
      EXPECT_TRUE(agrees) << peer.size() << " words of pandoc";
  }
  EXPECT_GE(compared, 60);
}

// The URI targets of the PDF's links, in order. Read through qpdf: pdfinfo -url of this
// poppler dies on a link annotation without an action, which a link to a bookmark the
// document lacks writes.
std::vector<std::string> PdfUris(const fs::path& Pdf) {
  std::istringstream lines(RunTool("qpdf --qdf --object-streams=disable '" + Pdf.string() + "' -"));
  std::vector<std::string> uris;
  for (std::string line; std::getline(lines, line);)
    if (const size_t at = line.find("/URI ("); at != std::string::npos && line.ends_with(")"))
      uris.push_back(line.substr(at + 6, line.size() - at - 7));
  return uris;
}

// The lines of page N's text, bidirectional marks taken out.
std::vector<std::string> PageLines(const fs::path& Pdf, int N) {
  std::string text = RunTool("pdftotext -enc UTF-8 -f " + std::to_string(N) + " -l " + std::to_string(N) + " '" +
                             Pdf.string() + "' -");
  for (const char* mark : {"\u200e", "\u200f", "\u202a", "\u202b", "\u202c", "\u202d", "\u202e"})
    for (size_t at; (at = text.find(mark)) != std::string::npos;) text.erase(at, 3);
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A table's leading header rows (w:tblHeader) stand at the top of every page the table
// runs onto, as Word prints them; a body row is printed once.
TEST(DocxRoad, HeaderRowsRepeatOnEachPageOfTheirTable) {
  const auto cell = [](const std::string& Text) {
    return "<w:tc><w:tcPr><w:tcW w:w=\"2880\" w:type=\"dxa\"/></w:tcPr><w:p><w:r><w:t>" + Text +
           "</w:t></w:r></w:p></w:tc>";
  };
  std::string rows = "<w:tr><w:trPr><w:tblHeader/></w:trPr>" + cell("Heading") + cell("Value") + "</w:tr>";
  for (int i = 0; i < 120; ++i) rows += "<w:tr>" + cell("row" + std::to_string(i)) + cell("v") + "</w:tr>";
  const std::string body =
      "<w:tbl><w:tblGrid><w:gridCol w:w=\"2880\"/><w:gridCol w:w=\"2880\"/></w:tblGrid>" + rows +
      "</w:tbl><w:p/><w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/><w:pgMar w:top=\"1440\" w:right=\"1440\" "
      "w:bottom=\"1440\" w:left=\"1440\"/></w:sectPr>";
  const std::string package = ::tests::ZipArchiveBytes(
      {{"[Content_Types].xml",
        "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Override PartName=\"/word/document.xml\" ContentType=\"application/"
        "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/></Types>"},
       {"_rels/.rels",
        "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
        "officeDocument\" Target=\"word/document.xml\"/></Relationships>"},
       {"word/document.xml",
        "<?xml version=\"1.0\"?><w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
        "<w:body>" + body + "</w:body></w:document>"}});
  const TempDir work;
  const fs::path docx = work / "header.docx", pdf = work / "header.pdf";
  {
    std::ofstream file(docx, std::ios::binary);
    file << package;
  }
  ASSERT_TRUE(conversion::HtmlToPdfProc(U16(docx), U16(pdf)));
  const int pages = std::stoi("0" + PdfInfoField(pdf, "Pages"));
  ASSERT_GE(pages, 3);
  int bodyRows = 0;
  for (int n = 1; n <= pages; ++n) {
    const std::vector<std::string> lines = PageLines(pdf, n);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Heading"), 1) << "page " << n;
    bodyRows += int(std::count_if(lines.begin(), lines.end(), [](const std::string& L) { return L.starts_with("row"); }));
  }
  EXPECT_EQ(bodyRows, 120);
}

// Hyperlink fields and w:hyperlink by relationship become links to their targets (a
// bookmark in an outside target is its fragment), and internal links are no URIs.
TEST(DocxRoad, TheLinksOfFieldsAndHyperlinks) {
  const fs::path dir = ::tests::CorpusDir() / "docx";
  if (!fs::is_directory(dir)) GTEST_SKIP() << "no corpus at " << dir;
  const TempDir work;
  const std::pair<const char*, std::vector<std::string>> cases[] = {
      {"docx_instrText_hyperlink.docx",
       {"https://books.google.com/books?id=sp_Zcb9ot90C&lpg=PR4&hl=zh-CN&pg=PA19",
        "https://books.google.ae/books?id=dlc0DwAAQBAJ&lpg=PT29&hl=zh-CN&pg=PT26#v=onepage&q&f=true"}},
      {"docx_links.docx", {"http://google.com", "http://pandoc.org/README.html#synopsis"}},
      {"document_FldSimple.docx", {}},
      {"docx_pageref.docx", {}},
  };
  for (const auto& [name, uris] : cases) {
    const fs::path pdf = work / "links.pdf";
    ASSERT_TRUE(conversion::HtmlToPdfProc(U16(dir / name), U16(pdf))) << name;
    EXPECT_EQ(PdfUris(pdf), uris) << name;
  }
}

// Page fields in footers show each page's own number (the first page of the stress
// document has a footer of its own, without one).
TEST(DocxRoad, FooterPageFieldsNumberEachPage) {
  const fs::path dir = ::tests::CorpusDir() / "docx";
  if (!fs::is_directory(dir)) GTEST_SKIP() << "no corpus at " << dir;
  const TempDir work;
  const fs::path stress = work / "stress.pdf", fancy = work / "fancy.pdf";
  ASSERT_TRUE(conversion::HtmlToPdfProc(U16(dir / "integration_stress011.docx"), U16(stress)));
  for (int n = 2; n <= 25; ++n) {
    const std::vector<std::string> lines = PageLines(stress, n);
    EXPECT_NE(std::find(lines.begin(), lines.end(), std::to_string(n)), lines.end()) << "page " << n;
  }
  // A simple PAGE field, after a positional tab to the right margin: the number stands
  // apart from the footer's text.
  ASSERT_TRUE(conversion::HtmlToPdfProc(U16(dir / "document_FancyFoot.docx"), U16(fancy)));
  for (int n = 1; n <= 2; ++n) {
    const std::vector<std::string> lines = PageLines(fancy, n);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Page " + std::to_string(n)), lines.end()) << "page " << n;
    EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                           [](const std::string& L) { return L.ends_with("with page number and everything"); }),
              lines.end())
        << "page " << n;
  }
}

// An HTML destination is read by a browser: the notes follow the text, each note once,
// each reference a link to its note. The same package's PDF keeps its footnotes at the
// foot of their pages (DocxPages.PageFieldsAndNotesPrintWhereWordPrintsThem).
TEST(DocxRoad, TheHtmlDestinationPutsTheNotesAfterTheText) {
  const TempDir work;
  const fs::path html = work / "notes.html";
  ASSERT_TRUE(ConvertDocumentToHTML(U16(::tests::DataDir() / "office" / "docx" / "notes-and-page-fields.docx"), U16(html)));
  const std::string text = ::tests::ReadFileText(html);
  EXPECT_EQ(text.find("float:footnote"), std::string::npos);
  const size_t notes = text.find("<div class=\"footnotes\"");
  ASSERT_NE(notes, std::string::npos);
  EXPECT_LT(text.find("Body page"), notes);
  EXPECT_LT(notes, text.find("<div class=\"endnotes\""));
  const auto count = [&](const std::string& Piece) {
    size_t n = 0;
    for (size_t at = text.find(Piece); at != std::string::npos; at = text.find(Piece, at + 1)) ++n;
    return n;
  };
  for (const char* note : {"First footnote opens.", "Third footnote.", "First endnote.", "Second endnote."})
    EXPECT_EQ(count(note), 1u) << note;
  // Footnote 3 is referenced twice; its note and its first reference each hold an anchor once.
  EXPECT_EQ(count("<a href=\"#docfn1\""), 2u);
  EXPECT_EQ(count("id=\"docfnref1\""), 1u);
  EXPECT_EQ(count("<div id=\"docfn1\">"), 1u);
  EXPECT_EQ(count("<a href=\"#docfnref1\">3</a>"), 1u);
}

#ifdef HTML_TO_PDF_PROGRAM
TEST(DocxRoad, TheConversionProgramWritesTheTextToATxtDestination) {
  const TempDir work;
  const fs::path txt = work / "comments.txt", none = work / "none.txt";
  const fs::path src = ::tests::DataDir() / "office" / "docx" / "comments-and-changes.docx";
  EXPECT_EQ(RunTool(std::string("'") + HTML_TO_PDF_PROGRAM + "' '" + src.string() + "' '" + txt.string() + "'; echo $?"),
            "0\n");
  EXPECT_EQ(::tests::ReadFileText(txt), "Body text\r\ninserted\r\nmoved\r\ncell one\r\n\r\ncell two\r\n\r\nA comment\r\n");
  // A source no reader is registered for is not converted.
  const fs::path unknown = work / "data.xyz";
  {
    std::ofstream(unknown) << "\x01\x02";
  }
  const std::string out =
      RunTool(std::string("'") + HTML_TO_PDF_PROGRAM + "' '" + unknown.string() + "' '" + none.string() + "' 2>&1; echo $?");
  EXPECT_TRUE(out.ends_with("no converter\n1\n")) << out;
  EXPECT_FALSE(fs::exists(none));
}
#endif

}  // namespace
}  // namespace tarnel::tests
