// Revision marks resolved as accepted on the loaded tree: moved-away text, paragraphs
// whose mark was deleted, deleted rows and tables, with bookmarks and comment ranges
// moving along with their content and the guards that keep content.
#include <gtest/gtest.h>

#include <algorithm>

#include <cctype>
#include <filesystem>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"
#include "tests/support/WordOrder.h"
#include "tests/vyk/htoffice/docx/DocxTestSupport.h"
#include "vyk/htoffice/docx/DOCXDocument.h"
#include "vyk/htoffice/docx/DOCXNode.h"
#include "vyk/htoffice/docx/DOCXTrackChanges.h"

namespace tests::office {
namespace {

// The children of the cleaned w:body as XML, in a short notation: every element as its
// tag without the prefix, text as it is, "(" and ")" around children.
std::string Dump(const vyk::THtNode* Node) {
  std::string out;
  for (int32_t i = 0; i < Node->Count(); ++i) {
    const vyk::THtNode* child = Node->GetNode(i);
    if (!out.empty()) out += " ";
    std::string tag = platform::StringToUtf8(child->Tag());
    if (tag.starts_with("w:")) tag.erase(0, 2);
    if (tag == "t" || tag == "delText" || tag == "instrText") {
      out += (tag == "t" ? "" : tag + ":") + platform::StringToUtf8(child->Content());
      continue;
    }
    if (tag == "bookmarkStart" || tag == "commentRangeStart" || tag == "commentRangeEnd")
      tag += "#" + platform::StringToUtf8(child->GetAttribute(u"w:id"));
    out += tag;
    if (child->Count() > 0) out += "(" + Dump(child) + ")";
  }
  return out;
}

std::string CleanedBody(const std::string& Body) {
  const auto doc = LoadDocx(DocxBytes(DocumentPart(Body)), false);
  return Dump(doc->BodyNode());
}

const std::string kDeletedMark = "<w:pPr><w:rPr><w:del w:id=\"9\" w:author=\"a\"/></w:rPr></w:pPr>";
const std::string kMovedMark = "<w:pPr><w:rPr><w:moveFrom w:id=\"9\" w:author=\"a\"/></w:rPr></w:pPr>";

std::string TextRun(const std::string& Text) { return "<w:r><w:t>" + Text + "</w:t></w:r>"; }
std::string DeletedRun(const std::string& Text) {
  return "<w:del w:id=\"1\" w:author=\"a\"><w:r><w:delText>" + Text + "</w:delText></w:r></w:del>";
}
std::string P(const std::string& Inner) { return "<w:p>" + Inner + "</w:p>"; }
std::string Bookmark(const std::string& Id) { return "<w:bookmarkStart w:id=\"" + Id + "\" w:name=\"b" + Id + "\"/>"; }
std::string MoveFrom(const std::string& Inner) { return "<w:moveFrom w:id=\"5\" w:author=\"a\">" + Inner + "</w:moveFrom>"; }
std::string Table(const std::string& Rows) { return "<w:tbl><w:tblPr/><w:tblGrid/>" + Rows + "</w:tbl>"; }
std::string Row(const std::string& Cells, bool Deleted) {
  return "<w:tr>" + std::string(Deleted ? "<w:trPr><w:del w:id=\"3\" w:author=\"a\"/></w:trPr>" : "") + Cells +
         "</w:tr>";
}
std::string Cell(const std::string& Blocks) { return "<w:tc>" + Blocks + "</w:tc>"; }

struct TCase {
  const char* Name;
  std::string Body;
  std::string Cleaned;
};

TEST(DOCXTrackChanges, AcceptedAsTheTableShows) {
  const std::string pPrCentered = "<w:pPr><w:jc w:val=\"center\"/></w:pPr>";
  std::string manyComments;
  for (int i = 0; i < 257; ++i)
    manyComments += "<w:commentRangeStart w:id=\"" + std::to_string(i) + "\"/><w:commentRangeEnd w:id=\"" +
                    std::to_string(i) + "\"/>";
  const TCase cases[] = {
      {"a deleted mark joins the next paragraph, which keeps its properties",
       P(kDeletedMark + TextRun("abc")) + P(pPrCentered + TextRun("def")), "p(pPr(jc) r(abc) r(def))"},
      {"a moved-away mark joins too", P(kMovedMark + TextRun("abc")) + P(TextRun("def")), "p(r(abc) r(def))"},
      {"deleted text only: the paragraph disappears", P(kDeletedMark + DeletedRun("gone")) + P(TextRun("next")),
       "p(r(next))"},
      {"its bookmark start opens the next paragraph", P(kDeletedMark + Bookmark("1") + DeletedRun("gone")) + P(TextRun("next")),
       "p(bookmarkStart#1 r(next))"},
      {"before a table without range marks it disappears",
       P(kDeletedMark + DeletedRun("gone")) + Table(Row(Cell(P(TextRun("c"))), false)) + P(TextRun("after")),
       "tbl(tblPr tblGrid tr(tc(p(r(c))))) p(r(after))"},
      {"before a table with range marks it stays, as it is",
       P(kDeletedMark + Bookmark("2") + DeletedRun("gone")) + Table(Row(Cell(P(TextRun("c"))), false)) + P(TextRun("after")),
       "p(pPr(rPr(del)) bookmarkStart#2 del(r(delText:gone))) tbl(tblPr tblGrid tr(tc(p(r(c))))) p(r(after))"},
      {"three deleted marks merge into the normal paragraph in order",
       P(kDeletedMark + TextRun("a")) + P(kDeletedMark + TextRun("b")) + P(kDeletedMark + TextRun("c")) + P(pPrCentered + TextRun("d")),
       "p(pPr(jc) r(a) r(b) r(c) r(d))"},
      {"a range mark between them moves along",
       P(kDeletedMark + TextRun("a")) + Bookmark("4") + P(TextRun("b")), "p(r(a) bookmarkStart#4 r(b))"},
      {"a deleted mark before a table keeps its content",
       P(kDeletedMark + TextRun("kept")) + Table(Row(Cell(P(TextRun("c"))), false)) + P(TextRun("after")),
       "p(pPr(rPr(del)) r(kept)) tbl(tblPr tblGrid tr(tc(p(r(c))))) p(r(after))"},
      {"the last paragraph of a body stays", P(TextRun("first")) + P(kDeletedMark + TextRun("last")),
       "p(r(first)) p(pPr(rPr(del)) r(last))"},
      {"a moved pair shows its text once, where it was moved to",
       P(MoveFrom(TextRun("moved")) + TextRun(" stays")) + P("<w:moveTo w:id=\"6\" w:author=\"a\">" + TextRun("moved") + "</w:moveTo>"),
       "p(r( stays)) p(moveTo(r(moved)))"},
      {"a move holding a field begin without its end stays",
       P(MoveFrom("<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r>" + TextRun("x"))),
       "p(moveFrom(r(fldChar) r(x)))"},
      {"a move holding a bookmark keeps only the bookmark",
       P(MoveFrom(Bookmark("7") + TextRun("x")) + TextRun("y")), "p(moveFrom(bookmarkStart#7) r(y))"},
      {"a hyperlink of only a moved-away run disappears",
       P("<w:hyperlink w:anchor=\"x\">" + MoveFrom(TextRun("m")) + "</w:hyperlink>" + TextRun("y")), "p(r(y))"},
      {"a structured tag's content in the same case stays",
       P("<w:sdt><w:sdtContent>" + MoveFrom(TextRun("m")) + "</w:sdtContent></w:sdt>" + TextRun("y")),
       "p(sdt(sdtContent) r(y))"},
      {"an all-deleted table before a paragraph disappears",
       Table(Row(Cell(P(TextRun("r1"))), true) + Row(Cell(P(TextRun("r2"))), true)) + P(TextRun("after")), "p(r(after))"},
      {"a deleted row goes, the others stay and their cells are cleaned",
       Table(Row(Cell(P(TextRun("r1"))), true) + Row(Cell(P(kDeletedMark + TextRun("x")) + P(TextRun("y"))), false)) + P(TextRun("after")),
       "tbl(tblPr tblGrid tr(tc(p(r(x) r(y))))) p(r(after))"},
      {"an all-deleted table at the end of a cell stays whole",
       Table(Row(Cell(P(TextRun("c")) + Table(Row(Cell(P(TextRun("inner"))), true))), false)) + P(TextRun("after")),
       "tbl(tblPr tblGrid tr(tc(p(r(c)) tbl(tblPr tblGrid tr(trPr(del) tc(p(r(inner)))))))) p(r(after))"},
      {"a deleted row holding the end of a comment begun outside it stays",
       P("<w:commentRangeStart w:id=\"8\"/>" + TextRun("x")) +
           Table(Row(Cell(P("<w:commentRangeEnd w:id=\"8\"/>" + TextRun("r1"))), true) + Row(Cell(P(TextRun("r2"))), false)) +
           P(TextRun("after")),
       "p(commentRangeStart#8 r(x)) tbl(tblPr tblGrid tr(trPr(del) tc(p(commentRangeEnd#8 r(r1)))) tr(tc(p(r(r2))))) "
       "p(r(after))"},
      {"a deleted row holding a whole comment goes",
       Table(Row(Cell(P("<w:commentRangeStart w:id=\"8\"/><w:commentRangeEnd w:id=\"8\"/>" + TextRun("r1"))), true) +
             Row(Cell(P(TextRun("r2"))), false)) +
           P(TextRun("after")),
       "tbl(tblPr tblGrid tr(tc(p(r(r2))))) p(r(after))"},
  };
  for (const TCase& c : cases) EXPECT_EQ(CleanedBody(c.Body), c.Cleaned) << c.Name;

  // More than 256 comment ends are not compared: the row stays.
  const std::string many = CleanedBody(Table(Row(Cell(P(manyComments + TextRun("r1"))), true) + Row(Cell(P(TextRun("r2"))), false)) +
                                       P(TextRun("after")));
  EXPECT_TRUE(many.starts_with("tbl(tblPr tblGrid tr(trPr(del) tc(p(commentRangeStart#0")) << many.substr(0, 80);
}

TEST(DOCXTrackChanges, WhatTheBodyWrites) {
  EXPECT_EQ(BodyHtml(P(kDeletedMark + TextRun("abc")) + P(TextRun("def"))),
            "<div class=\"docbody part\">\r\n<div class=\"docpara \">abcdef</div></div>");
}

TEST(DOCXTrackChanges, OnlyDocumentHeaderAndFooterRootsAndFreedFieldsForgotten) {
  vyk::TDOCXDocument doc;
  const std::string part = P(kDeletedMark + TextRun("a")) + P(TextRun("b"));
  for (const char* root : {"w:hdr", "w:ftr", "w:comments"}) {
    auto tree = std::make_unique<vyk::TDOCXNode>();
    tree->LoadXML(platform::Utf8ToString("<" + std::string(root) + kWNs + ">" + part + "</" + root + ">"));
    vyk::CleanTrackedChanges(tree.get(), &doc);
    EXPECT_EQ(Dump(tree.get()), std::string(root) == "w:comments" ? "p(pPr(rPr(del)) r(a)) p(r(b))" : "p(r(a) r(b))")
        << root;
  }
  // A field begun inside a removed row is no longer open.
  auto tree = std::make_unique<vyk::TDOCXRootNode>();
  tree->TagObject = &doc;
  tree->LoadXML(platform::Utf8ToString(DocumentPart(
      Table(Row(Cell(P("<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r>")), true)) + P(TextRun("after")))));
  ASSERT_EQ(doc.FOpenFields.size(), 1u);
  ASSERT_NE(doc.FCurrentField, nullptr);
  vyk::CleanTrackedChanges(tree.get(), &doc);
  EXPECT_TRUE(doc.FOpenFields.empty());
  EXPECT_EQ(doc.FCurrentField, nullptr);
  EXPECT_EQ(Dump(tree->NodebyName(u"w:body")), "p(r(after))");
  // No body, no root: nothing happens and nothing is raised.
  vyk::CleanTrackedChanges(nullptr, &doc);
  auto bare = std::make_unique<vyk::TDOCXNode>();
  bare->LoadXML(u"<w:document/>");
  vyk::CleanTrackedChanges(bare.get(), nullptr);
}

// A footer part is cleaned as it is loaded, while the body is written; the field the
// body has open when it loads stays open.
TEST(DOCXTrackChanges, FooterPartsAreCleanedToo) {
  const std::string rels =
      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId10\" "
      "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/footer\" Target=\"footer1.xml\"/>"
      "</Relationships>";
  const std::string footer = "<w:ftr" + kWNs + ">" + P(kDeletedMark + TextRun("F")) + P(MoveFrom(TextRun("gone")) + TextRun("oot")) +
                             // A page field the footer leaves open ends with its paragraph.
                             P("<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText> PAGE </w:instrText></w:r>") +
                             "</w:ftr>";
  const std::string section = "<w:sectPr><w:footerReference w:type=\"default\" r:id=\"rId10\"/></w:sectPr>";
  const std::string body = P("<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText>HYPERLINK \"http://a/\""
                             "</w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>" + TextRun("x")) +
                           P("<w:pPr>" + section + "</w:pPr>" + TextRun("y")) + P(TextRun("z")) + section;
  const auto doc = LoadDocx(DocxBytes(DocumentPart(body), {{"word/_rels/document.xml.rels", rels, false, true},
                                                            {"word/footer1.xml", footer, false, true}}),
                            false);
  const std::string html = platform::StringToUtf8(doc->GetHTML());
  EXPECT_NE(html.find(">Foot</div>"), std::string::npos) << html;
  EXPECT_EQ(html.find("gone"), std::string::npos) << html;
  EXPECT_EQ(doc->FOpenFields.size(), 1u) << "the body's link field, never ended";
}

// As deep as the parse allows: the clean-up recurses through content controls, tables
// and moves without a limit of its own, within the tree's nesting guard.
TEST(DOCXTrackChanges, DeepNestingStaysWithinTheTreeGuard) {
  std::string controls, tables, moves;
  constexpr int kControls = 500, kTables = 330, kInline = 1000;
  for (int i = 0; i < kControls; ++i) controls += "<w:sdt><w:sdtContent>";
  controls += P(kDeletedMark + TextRun("a")) + P(TextRun("b"));
  for (int i = 0; i < kControls; ++i) controls += "</w:sdtContent></w:sdt>";
  for (int i = 0; i < kTables; ++i) tables += "<w:tbl><w:tr><w:tc>";
  tables += P(TextRun("cell"));
  for (int i = 0; i < kTables; ++i) tables += "</w:tc></w:tr></w:tbl>";
  moves = "<w:p>" + MoveFrom([&] {
            std::string s;
            for (int i = 0; i < kInline; ++i) s += "<w:smartTag>";
            s += Bookmark("1") + TextRun("m");
            for (int i = 0; i < kInline; ++i) s += "</w:smartTag>";
            return s;
          }()) +
          "</w:p>";
  for (const std::string& body : {controls, tables, moves}) {
    const auto doc = LoadDocx(DocxBytes(DocumentPart(body + P(TextRun("end")))), false);
    EXPECT_TRUE(platform::StringToUtf8(doc->GetHTML()).ends_with("end</div></div>"));
  }
  // The deepest paragraphs merged, the moved text is gone and its bookmark kept.
  const auto doc = LoadDocx(DocxBytes(DocumentPart(controls + moves)), false);
  const std::string html = platform::StringToUtf8(doc->GetHTML());
  EXPECT_NE(html.find(">ab<"), std::string::npos);
  EXPECT_EQ(html.find(">m<"), std::string::npos);
}

// The words between blanks that hold a letter or digit, without the punctuation around
// them (pandoc's list bullets and quotes are not words); zero-width spaces (of runs
// without text) go, no-break spaces are blanks.
std::vector<std::string> LetterWords(std::string Text) {
  for (size_t at; (at = Text.find("\xE2\x80\x8B")) != std::string::npos;) Text.erase(at, 3);
  for (size_t at; (at = Text.find("\xC2\xA0")) != std::string::npos;) Text.replace(at, 2, " ");
  std::vector<std::string> words;
  std::istringstream in(Text);
  const auto letter = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || (c & 0x80); };
  for (std::string w; in >> w;) {
    size_t from = 0, to = w.size();
    while (from < to && !letter(w[from])) ++from;
    while (to > from && !letter(w[to - 1])) --to;
    if (from >= to) continue;
    // A list label in a symbol font (U+F0B7 and its like, private use, or the bullet and
    // shape it shows) is no word: pandoc writes such labels as list marks.
    const std::u16string word = platform::Utf8ToString(w.substr(from, to - from));
    if (std::all_of(word.begin(), word.end(), [](char16_t c) {
          return (c >= 0xE000 && c <= 0xF8FF) || c == 0x2022 || (c >= 0x25A0 && c <= 0x25FF);
        }))
      continue;
    words.push_back(w.substr(from, to - from));
  }
  return words;
}

// The corpus's packages with revision marks (scripts/generate/docx_pandoc_peers.sh
// lists them with pandoc's accepted and rejected text): the HTML's text holds at least
// 95% of the accepted words in order and they hold 95% of its words, and none of the
// words that only the rejected text has.
TEST(DOCXTrackChanges, CorpusPackagesReadAsPandocAcceptsThem) {
  namespace fs = std::filesystem;
  const fs::path peers = DataDir() / "office" / "docx" / "pandoc-changes";
  int compared = 0;
  for (const auto& entry : fs::directory_iterator(peers)) {
    const std::string file = entry.path().filename().string();
    if (!file.ends_with(".accept.txt")) continue;
    const std::string name = file.substr(0, file.size() - 11);
    SCOPED_TRACE(name);
    const std::vector<std::string> accepted = LetterWords(ReadFileText(entry.path()));
    const std::vector<std::string> rejected = LetterWords(ReadFileText(peers / (name + ".reject.txt")));
    vyk::TDOCXDocument doc;
    doc.LoadFromFile(platform::Utf8ToString((CorpusDir() / "docx" / (name + ".docx")).string()));
    const std::vector<std::string> ours = LetterWords(platform::StringToUtf8(doc.AsText(nullptr)));
    EXPECT_TRUE(Agrees(accepted, ours, 0.95)) << accepted.size() << " accepted words";
    // Nor words twice (a moved text at both places).
    EXPECT_TRUE(Agrees(ours, accepted, 0.95)) << ours.size() << " words of ours";
    const std::set<std::string> acceptedSet(accepted.begin(), accepted.end()), oursSet(ours.begin(), ours.end());
    for (const std::string& word : rejected)
      if (!acceptedSet.contains(word)) {
        EXPECT_FALSE(oursSet.contains(word)) << word << " is rejected text";
      }
    ++compared;
  }
  EXPECT_GE(compared, 5);
}

}  // namespace
}  // namespace tests::office
