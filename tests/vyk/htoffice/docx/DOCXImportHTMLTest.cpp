// Laid-out HTML imported into the DOCX body: paragraphs and runs, blanks, breaks, links
// inside a paragraph and around blocks, list items, the inline-block row tables, the
// depth bound, the page size and the repair of paragraphs left in tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "tests/vyk/htoffice/docx/DocxImportSupport.h"
#include "vyk/htcanvas/Font.h"
#include "vyk/htmldraw/element/Element.h"
#include "vyk/htmldraw/element/ElementStyle.h"
#include "vyk/htoffice/docx/DOCXImportHTML.h"
#include "vyk/htutils/FastString.h"

namespace tests::office {
namespace {

struct TWalkCase {
  const char* Name;
  const char* Html;
  const char* Dump;
};

class DOCXImportWalk : public ::testing::TestWithParam<TWalkCase> {};

TEST_P(DOCXImportWalk, GivesTheBody) {
  const TWalkCase& c = GetParam();
  TImported imported(c.Html);
  EXPECT_EQ(imported.Dump(), c.Dump) << imported.Xml();
  EXPECT_TRUE(imported.Docx->FImportLinkId.empty());
  EXPECT_EQ(imported.Docx->FImportDepth, 0);
}

const TWalkCase kWalkCases[] = {
    {"TextThenBold", "<html><body><p>one <b>two</b></p></body></html>", "p(r('one ') r('two'))"},
    {"BlanksBetweenBlocksAreDropped", "<html><body><div>a</div>\n   <div>b</div></body></html>",
     "p(r('a')) p(r('b'))"},
    {"BlanksInsideAParagraphStay", "<html><body><p><b>x</b> <i>y</i></p></body></html>",
     "p(r('x') r(' ') r('y'))"},
    {"ALineBreakIsABreakInARun", "<html><body><p>a<br>b</p></body></html>", "p(r('a') r(br) r('b'))"},
    {"ALinkAroundOneRun", "<html><body><p><a href=\"http://x.test/\">go</a></p></body></html>",
     "p(hyperlink@rId1(r('go')))"},
    {"ALinkAroundTwoBlocks", "<html><body><a href=\"http://x.test/\"><div>one</div><div>two</div></a></body></html>",
     "p(hyperlink@rId1(r('one'))) p(hyperlink@rId1(r('two')))"},
    {"ThreeSpansWithABlockInTheMiddleAreARowTable",
     "<html><body><span>a</span><span><div>b</div></span><span>c</span></body></html>",
     "tbl(tr(tc(p(r('a'))) tc(p(r('b'))) tc(p(r('c')))))"},
    {"TwoSuchSpansAreImportedOneByOne", "<html><body><span>a</span><span><div>b</div></span></body></html>",
     "p(r('a')) p(r('b'))"},
    {"AnSvgsChildrenAreNoText",
     "<html><body><p>x<svg width=\"10\" height=\"10\"><text>hidden</text></svg></p></body></html>",
     "p(r('x') r(inline[imagerId1.emf]))"},
    // The blanks the layout collapses: one space, none at the start of the paragraph or
    // after a blank; pre keeps them.
    {"CollapsedBlanksAreOneSpace", "<html><body><p>\n  a\n    b  <b> c</b></p></body></html>",
     "p(r('a b ') r('c'))"},
    {"APreKeepsItsBlanks", "<html><body><pre>a   b</pre></body></html>", "p(r('a   b'))"},
    {"APreKeepsALineFeedAfterAnElement", "<html><body><pre><b>a</b>\nb\nc</pre></body></html>",
     "p(r('a') r(br 'b' br 'c'))"},
    // A cell's links stay on its one line with the text around them (each used to open
    // a paragraph of its own); after a block a link starts another.
    {"ACellsLinksStayOnItsLine",
     "<html><body><table><tr><td>a <b>b</b> <a href=\"http://x.test/\">c</a> <a href=\"http://y.test/\">d</a>"
     "</td></tr></table></body></html>",
     "tbl(tr(tc(p(r('a ') r('b') r(' ') hyperlink@rId1(r('c')) r(' ') hyperlink@rId2(r('d'))))))"},
    {"ALinkAfterABlockInACellStartsAParagraph",
     "<html><body><table><tr><td><a href=\"http://x.test/\">a</a><div>b</div><a href=\"http://y.test/\">c</a>"
     "</td></tr></table></body></html>",
     "tbl(tr(tc(p(hyperlink@rId1(r('a'))) p(r('b')) p(hyperlink@rId2(r('c'))))))"},
    {"PreLineKeepsItsLineFeeds", "<html><body><p style=\"white-space:pre-line\">a  \n  b</p></body></html>",
     "p(r('a' br 'b'))"},
    // What follows a table in the same block stands after the table.
    {"TextAfterATableFollowsIt", "<html><body><div>one<table><tr><td>cell</td></tr></table>two</div></body></html>",
     "p(r('one')) tbl(tr(tc(p(r('cell'))))) p(r('two'))"},
    {"BlanksBetweenNestedBlocksAreDropped",
     "<html><body><div><div><p>a</p></div>\n  <hr>\n  <div><p>b</p></div>\n</div></body></html>",
     "p(r('a') r(' ')) p p(r('b'))"},
    {"ABlockAfterATableFollowsIt",
     "<html><body><div><table><tr><td>cell</td></tr></table><h2>after</h2></div></body></html>",
     // The div's paragraph, left empty before the table, is gone.
     "tbl(tr(tc(p(r('cell'))))) p(r('after'))"},
    // A button shows its label; a checkbox, a hidden field and an image button bring
    // nothing (text boxes: TextBoxesKeepTheirValueAcrossTheirBox).
    {"AButtonsLabelIsText",
     "<html><body><p>x <input type=\"Submit\" value=\" Search \n ...\"><input type=\"hidden\" value=\"typed\">"
     "<input type=\"checkbox\" value=\"on\"><input type=\"image\" value=\"i\"><input type=\"button\" value=\" \">y"
     "<input type=\"reset\" "
     "value=\"Clear\"></p></body></html>",
     "p(r('x ') r('Search ... ') r('y') r(' Clear '))"},
    // A positioned group's picture paragraph takes no room: the text after it stays in
    // its own paragraph.
    {"TextAfterAPositionedBoxStaysInItsParagraph",
     "<html><body><h2>Head<span style=\"position:absolute;left:0;top:0;display:block;width:9px;height:9px;"
     "background:red\"></span> tail</h2><p>next</p></body></html>",
     "p(r('Head') r(' tail')) p(r(anchor[imagerId1.emf])) p(r('next'))"},
    // A positioned box the layout places wholly off the page is on no page; one on the
    // page becomes the group's picture.
    {"ABoxPlacedOffThePageBringsNothing",
     "<html><body><a href=\"#c\" style=\"position:fixed;top:-300%\">Skip to content</a><p>text</p>"
     "<span style=\"position:absolute;left:-50px;top:0;width:20px;height:9px\">left</span></body></html>",
     "p(r('text'))"},
    // Generated boxes bring their text, before and after the element's own.
    {"GeneratedContentIsText",
     "<html><head><style>.x::before{content:'[' attr(title) '] '} .x::after{content:'experimental';"
     "margin-left:4px}</style></head><body><p class=\"x\" title=\"t\">key</p><p><span class=\"x\"></span></p>"
     "</body></html>",
     "p(r('[t] ') r('key') r(' ') r('experimental')) p(r('[] ') r('experimental'))"},
    // An inline box's own room (margin, border, padding of a fifth of its font size or
    // more) keeps its text apart from the text around it: a blank, unless one is there;
    // less room, or kept text, adds none.
    {"AnInlineBoxsRoomIsABlank",
     "<html><body><p>a<span style=\"padding:0 4px\">b</span>c <span style=\"margin-left:4px\">d</span>"
     "<span style=\"padding:0 2px\">e</span></p><pre>f<span style=\"padding:0 9px\">g</span></pre></body></html>",
     "p(r('a') r(' ') r('b') r(' ') r('c ') r('d') r('e')) p(r('f') r('g'))"},
    {"HiddenElementsAreSkipped", "<html><body><p>a<span style=\"display:none\">gone</span></p></body></html>",
     "p(r('a'))"},
};

INSTANTIATE_TEST_SUITE_P(Cases, DOCXImportWalk, ::testing::ValuesIn(kWalkCases),
                         [](const ::testing::TestParamInfo<TWalkCase>& I) { return std::string(I.param.Name); });

TEST(DOCXImportHTML, TheBoldRunCarriesBoldAndTheParagraphItsBox) {
  TImported imported("<html><body><p style=\"margin:0 0 0 20px\">one <b>two</b></p></body></html>");
  const vyk::THtXMLNode* para = imported.Body()->NodebyName(u"w:p");
  ASSERT_NE(para, nullptr);
  EXPECT_NE(platform::StringToUtf8(para->NodebyName(u"w:pPr")->Code()).find("w:start=\"300\""), std::string::npos)
      << imported.Xml();
  ASSERT_GE(para->Count(), 3);
  EXPECT_EQ(para->GetNode(1)->NodebyName(u"w:rPr/w:b"), nullptr) << imported.Xml();
  EXPECT_NE(para->GetNode(2)->NodebyName(u"w:rPr/w:b"), nullptr) << imported.Xml();
}

// Kept text holding tabs takes stops every eight spaces of its font from its box's start
// (the layout's tab size), not the document's one default interval; other paragraphs,
// and kept text without tabs, get no stops.
TEST(DOCXImportHTML, KeptTextWithTabsGetsStopsEveryEightSpacesOfItsFont) {
  TImported imported("<html><body><pre style=\"margin-left:20px\">int\tx;\n\t\ty;</pre><pre>no tab</pre>"
                     "<p>a\tb</p></body></html>");
  vyk::TElement* pre = nullptr;
  for (vyk::TElement* e = imported.Layout.Doc->Body(); e && !pre; e = e->NextElement())
    if (e->Tag() == u"pre") pre = e;
  ASSERT_NE(pre, nullptr);
  const vyk::THtFont* font = pre->GetStyle() ? pre->GetStyle()->GetFont() : nullptr;
  ASSERT_TRUE(font && font->SpaceWidth > 0);
  const double step = font->SpaceWidth * 8 * 15;
  std::vector<const vyk::THtXMLNode*> paras;
  for (int32_t i = 0; i < imported.Body()->Count(); ++i)
    if (imported.Body()->GetNode(i)->Tag() == u"w:p") paras.push_back(imported.Body()->GetNode(i));
  ASSERT_EQ(paras.size(), 3u) << imported.Xml();
  const vyk::THtXMLNode* tabs = paras[0]->NodebyName(u"w:pPr/w:tabs");
  ASSERT_NE(tabs, nullptr) << imported.Xml();
  ASSERT_GE(tabs->Count(), 2);
  EXPECT_LE(tabs->Count(), 64);
  EXPECT_GE(tabs->Count() * step, pre->CalcWidth() * 15 - 1) << "the stops cover the box";
  for (int32_t k = 0; k < tabs->Count(); ++k) {
    EXPECT_EQ(tabs->GetNode(k)->GetAttribute(u"w:val"), u"left");
    EXPECT_NEAR(std::stod(platform::StringToUtf8(tabs->GetNode(k)->GetAttribute(u"w:pos"))), 300 + step * (k + 1), 1);
  }
  EXPECT_EQ(paras[1]->NodebyName(u"w:pPr/w:tabs"), nullptr) << imported.Xml();
  EXPECT_EQ(paras[2]->NodebyName(u"w:pPr/w:tabs"), nullptr) << imported.Xml();
}

// A text box comes back as its value padded with no-break spaces across the box's
// width (a password's value as bullets), inside the box's border; a box the import left
// out made its line, and a column holding a search form, shorter than the page's.
TEST(DOCXImportHTML, TextBoxesKeepTheirValueAcrossTheirBox) {
  TImported imported(
      "<html><body><p>x <input type=\"text\" value=\"typed\" style=\"width:150px;border:2px solid #ff0000\">"
      "<input style=\"width:150px;border:2px solid #ff0000\"><input type=\"password\" value=\"ab\" "
      "style=\"width:40px;border:0\">y</p><ul><li><input style=\"width:90px\"> z</li></ul></body></html>");
  std::vector<const vyk::THtXMLNode*> runs;
  for (int32_t k = 0; k < imported.Body()->Count(); ++k) {
    const vyk::THtXMLNode* p = imported.Body()->GetNode(k);
    for (int32_t i = 0; p->Tag() == u"w:p" && i < p->Count(); ++i)
      if (p->GetNode(i)->Tag() == u"w:r") runs.push_back(p->GetNode(i));
  }
  ASSERT_EQ(runs.size(), 7u) << imported.Xml();
  vyk::TElement* input = nullptr;
  for (vyk::TElement* e = imported.Layout.Doc->Body(); e && !input; e = e->NextElement())
    if (e->Tag() == u"input") input = e;
  ASSERT_TRUE(input && input->GetStyle() && input->GetStyle()->GetFont());
  const float space = input->GetStyle()->GetFont()->SpaceWidth;
  ASSERT_GT(space, 0);
  const auto text = [](const vyk::THtXMLNode* Run) { return Run->NodebyName(u"w:t")->GetValue(); };
  const auto blanks = [](const platform::String& Text) { return std::count(Text.begin(), Text.end(), u'\u00a0'); };
  // The empty box: no-break spaces across its content, 150 less its borders, after a
  // blank for its margin.
  const platform::String empty = text(runs[2]);
  EXPECT_EQ(empty[0], u' ') << imported.Xml();
  EXPECT_EQ(size_t(blanks(empty)), empty.size() - 1) << imported.Xml();
  EXPECT_LE(blanks(empty) * space, 146.0f);
  EXPECT_GT(blanks(empty) * space, 146.0f - space);
  // The value stands first and takes its room from the blanks.
  const platform::String typed = text(runs[1]);
  EXPECT_EQ(typed.substr(0, 5), u"typed") << imported.Xml();
  EXPECT_EQ(size_t(blanks(typed)), typed.size() - 5);
  EXPECT_LT(blanks(typed), blanks(empty) - 5);
  for (const vyk::THtXMLNode* run : {runs[1], runs[2]}) {
    const vyk::THtXMLNode* border = run->NodebyName(u"w:rPr/w:bdr");
    ASSERT_NE(border, nullptr) << imported.Xml();
    EXPECT_EQ(border->GetAttribute(u"w:val"), u"single");
    EXPECT_EQ(border->GetAttribute(u"w:sz"), u"12");
    EXPECT_EQ(platform::LowerCase(border->GetAttribute(u"w:color")), u"ff0000");
  }
  // The password's value never stands in the document; a box without a border has none.
  EXPECT_EQ(text(runs[3]).substr(0, 3), u" \u2022\u2022") << imported.Xml();
  EXPECT_EQ(imported.Xml().find("ab"), std::string::npos) << imported.Xml();
  EXPECT_EQ(runs[3]->NodebyName(u"w:rPr/w:bdr"), nullptr);
  EXPECT_EQ(text(runs[4]), u"y");
  // In a list item too, where the written body collapses blanks: no-break spaces stay.
  EXPECT_GT(blanks(text(runs[5])), 0) << imported.Xml();
  EXPECT_EQ(text(runs[6]), u" z");
}

TEST(DOCXImportHTML, LinksGetExternalRelationshipsAsWritten) {
  TImported imported("<html><body><p><a href=\"http://x.test/a?b=1\">go</a> <a>none</a></p></body></html>");
  const std::string rels = imported.Rels();
  EXPECT_NE(rels.find("Id=\"rId1\" Target=\"http://x.test/a?b=1\" TargetMode=\"External\""), std::string::npos)
      << rels;
  EXPECT_NE(rels.find("Id=\"rId2\" Target=\"\" TargetMode=\"External\""), std::string::npos) << rels;
  EXPECT_NE(rels.find("relationships/hyperlink"), std::string::npos) << rels;
  EXPECT_EQ(imported.Dump(), "p(hyperlink@rId1(r('go')) r(' ') hyperlink@rId2(r('none')))");
}

size_t Count(const std::string& Text, const std::string& Part) {
  size_t n = 0;
  for (size_t at = Text.find(Part); at != std::string::npos; at = Text.find(Part, at + 1)) ++n;
  return n;
}

// The body written back: a link comes back as a link to its address (the form Word
// stores such links in, a relationship of its own), a script or data target as text.
TEST(DOCXImportHTML, LinksComeBackWithTheirAddresses) {
  TImported imported("<html><body><p><a href=\"http://x.test/a?b=1&amp;c\">go</a> <a>none</a> "
                     "<a href=\" JavaScript:alert(1)\">js</a> <a href=\"data:text/html,x\">data</a></p>"
                     "<a href=\"mailto:a@x.test\"><div>one</div><div>two</div></a></body></html>");
  vyk::TFastString html;
  static_cast<vyk::TDOCXNode*>(imported.Body())->AsHTML(html);
  const std::string out = platform::StringToUtf8(html.AsString());
  EXPECT_NE(out.find("<a href=\"http://x.test/a?b=1&amp;c\"><span class=\" f0\" style=\"text-decoration:underline;\">go"
                     "</span></a>"),
            std::string::npos)
      << out;
  // The block link's two paragraphs link each.
  EXPECT_EQ(Count(out, "<a href=\"mailto:a@x.test\">"), 2u) << out;
  for (const char* text : {"none", "js", "data", "one", "two"}) EXPECT_NE(out.find(text), std::string::npos) << out;
  std::string lower = out;
  for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
  EXPECT_EQ(lower.find("javascript:"), std::string::npos) << out;
  EXPECT_EQ(lower.find("data:text"), std::string::npos) << out;
  EXPECT_EQ(Count(out, "<a "), 3u) << out;
}

// A stored package: a link by relationship, one with a bookmark in its target, one whose
// relationship is inside the package or missing, a link in a link and a bookmark in a
// link.
TEST(DOCXImportHTML, RelationshipLinksOfAStoredPackage) {
  const std::string rels =
      "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
      "<Relationship Id=\"rId7\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
      "hyperlink\" Target=\"https://example.test/?q=&quot;1&quot;\" TargetMode=\"External\"/>"
      "<Relationship Id=\"rId8\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
      "hyperlink\" Target=\"media/x.png\"/>"
      "<Relationship Id=\"rId9\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
      "hyperlink\" Target=\"vbscript:x\" TargetMode=\"External\"/></Relationships>";
  const std::string body =
      "<w:p><w:hyperlink r:id=\"rId7\"><w:r><w:t>out</w:t></w:r></w:hyperlink>"
      "<w:hyperlink r:id=\"rId7\" w:anchor=\"m\"><w:r><w:t>mark</w:t></w:r></w:hyperlink>"
      "<w:hyperlink r:id=\"rId8\"><w:r><w:t>inside</w:t></w:r></w:hyperlink>"
      "<w:hyperlink r:id=\"rId9\"><w:r><w:t>script</w:t></w:r></w:hyperlink>"
      "<w:hyperlink r:id=\"rId5\"><w:r><w:t>missing</w:t></w:r></w:hyperlink>"
      "<w:hyperlink r:id=\"rId7\"><w:r><w:t>outer </w:t></w:r><w:hyperlink w:anchor=\"b\"><w:r><w:t>inner</w:t>"
      "</w:r></w:hyperlink></w:hyperlink>"
      "<w:hyperlink r:id=\"rId7\"><w:r><w:t>a</w:t></w:r><w:bookmarkStart w:id=\"0\" w:name=\"_GoBack\"/><w:r>"
      "<w:t>b</w:t></w:r></w:hyperlink></w:p>";
  const auto doc = LoadDocx(DocxBytes(DocumentPart(body), {{"word/_rels/document.xml.rels", rels}}), false);
  std::string html = platform::StringToUtf8(doc->GetHTML());
  for (size_t at; (at = html.find("&#8203;")) != std::string::npos;) html.erase(at, 7);
  EXPECT_NE(html.find("<a href=\"https://example.test/?q=&quot;1&quot;\">out</a><a href=\"https://example.test/?q=&quot;1&quot;#m\">"
                      "mark</a>insidescript"
                      "missing<a href=\"https://example.test/?q=&quot;1&quot;\">outer inner</a>"
                      // A bookmark inside goes before the link: no anchor in an anchor.
                      "<a class=\"bookmark\" id=\"_GoBack\" data-toc-id=\"_GoBack\"></a>"
                      "<a href=\"https://example.test/?q=&quot;1&quot;\">ab</a>"),
            std::string::npos)
      << html;
}

TEST(DOCXImportHTML, ABlockInACellTheAlignAttributeCentresIsCentred) {
  TImported cell("<html><body><table><tr><td align=\"center\"><h1>title</h1></td></tr></table></body></html>");
  const vyk::THtXMLNode* heading = cell.Body()->NodebyName(u"w:tbl/w:tr/w:tc/w:p");
  ASSERT_NE(heading, nullptr) << cell.Xml();
  EXPECT_NE(platform::StringToUtf8(heading->Code()).find("<w:jc w:val=\"center\"/>"), std::string::npos) << cell.Xml();
}

TEST(DOCXImportHTML, ListItemsTakeTheirListsOwnNumbering) {
  TImported imported("<html><body><ol><li>a</li><li>b</li></ol><ul><li>c</li></ul><li>d</li></body></html>");
  std::vector<std::string> ids, levels;
  for (int32_t i = 0; i < imported.Body()->Count(); ++i) {
    const vyk::THtXMLNode* p = imported.Body()->GetNode(i);
    if (p->Tag() != u"w:p") continue;
    const vyk::THtXMLNode* num = p->NodebyName(u"w:pPr/w:numPr/w:numId");
    const vyk::THtXMLNode* lvl = p->NodebyName(u"w:pPr/w:numPr/w:ilvl");
    ids.push_back(num ? platform::StringToUtf8(num->GetAttribute(u"w:val")) : "-");
    levels.push_back(lvl ? platform::StringToUtf8(lvl->GetAttribute(u"w:val")) : "-");
  }
  ASSERT_EQ(ids.size(), 4u) << imported.Xml();
  EXPECT_EQ(ids[0], ids[1]);
  EXPECT_NE(ids[0], ids[2]);
  EXPECT_NE(ids[0], "0");
  EXPECT_EQ(ids[3], "0");
  EXPECT_EQ(levels, (std::vector<std::string>{"0", "0", "0", "0"}));
  // The ol's definition counts in decimal, the ul's with bullets.
  const std::string numbering = platform::StringToUtf8(imported.Docx->FNumberingPart->Code());
  EXPECT_NE(numbering.find("decimal"), std::string::npos) << numbering;
  EXPECT_NE(numbering.find("bullet"), std::string::npos) << numbering;
}

// An item of a list without markers, in a list without indent, comes back with its first
// line where its others start: the numbering's hanging indent used to put it 18 points
// left of them, past the page's left edge; a list with markers keeps the room.
TEST(DOCXImportHTML, AListWithoutMarkersKeepsNoRoomForThem) {
  TImported imported("<html><body><ul style=\"list-style:none;padding-left:0\"><li>noConflict</li></ul>"
                     "<ul><li>marked</li></ul></body></html>");
  vyk::TFastString html;
  static_cast<vyk::TDOCXNode*>(imported.Body())->AsHTML(html);
  const std::string out = platform::StringToUtf8(html.AsString());
  const size_t bare = out.find(">noConflict<"), marked = out.find(">marked<");
  ASSERT_NE(bare, std::string::npos) << out;
  ASSERT_NE(marked, std::string::npos) << out;
  const std::string first = out.substr(out.rfind("<li", bare), bare - out.rfind("<li", bare));
  EXPECT_EQ(first.find("text-indent:-"), std::string::npos) << first;
  const std::string second = out.substr(out.rfind("<li", marked), marked - out.rfind("<li", marked));
  EXPECT_NE(second.find("text-indent:-"), std::string::npos) << second;
}

TEST(DOCXImportHTML, ControlCharactersBecomeBlanks) {
  EXPECT_EQ(vyk::ImportCleanText(u"a\x01" u"b\x1f\t\n\r\x08" u"c"), u"a b \t\n\r\x08" u"c");
  EXPECT_EQ(vyk::ImportCleanText(u""), u"");
}

TEST(DOCXImportHTML, AnElementPastTheDepthBoundBringsItsText) {
  // 5,000 levels: the parser keeps a bounded tree, the import goes no deeper than its
  // bound, and the innermost text still arrives.
  std::string html = "<html><body>";
  for (int i = 0; i < 5000; ++i) html += "<span>";
  html += "deep";
  for (int i = 0; i < 5000; ++i) html += "</span>";
  html += "<p>after</p></body></html>";
  TImported imported(html);
  const std::string dump = imported.Dump();
  EXPECT_NE(dump.find("'deep'"), std::string::npos) << dump.substr(0, 400);
  EXPECT_NE(dump.find("p(r('after'))"), std::string::npos) << dump.substr(0, 400);
  // Nested divs: paragraphs go no deeper than the body, whatever the nesting.
  std::string divs = "<html><body>";
  for (int i = 0; i < 5000; ++i) divs += "<div>";
  divs += "x";
  for (int i = 0; i < 5000; ++i) divs += "</div>";
  divs += "</body></html>";
  TImported blocks(divs);
  EXPECT_NE(blocks.Dump().find("'x'"), std::string::npos);
  EXPECT_EQ(blocks.Docx->FImportDepth, 0);
}

struct TPageCase {
  const char* Html;
  const char* Width;
  const char* Height;
};

TEST(DOCXImportHTML, ThePageTurnsForWideContent) {
  for (const TPageCase& c : {TPageCase{"<div style=\"width:900px\">x</div>", "16845", "11895"},
                             TPageCase{"<div style=\"width:1500px\">x</div>", "22500", "11895"},
                             TPageCase{"<div style=\"width:800px\">x</div>", "11895", "16845"}}) {
    TImported imported(std::string("<html><body style=\"margin:0\">") + c.Html + "</body></html>");
    const vyk::THtXMLNode* size = imported.Body()->NodebyName(u"w:sectPr/w:pgSz");
    ASSERT_NE(size, nullptr);
    EXPECT_EQ(platform::StringToUtf8(size->GetAttribute(u"w:w")), c.Width) << c.Html;
    EXPECT_EQ(platform::StringToUtf8(size->GetAttribute(u"w:h")), c.Height) << c.Html;
  }
}

TEST(DOCXImportHTML, ParagraphsLeftInARowMoveBeforeTheirTable) {
  // A text paragraph and a blank one directly in a w:tr, one directly in the w:tbl, and
  // a table nested in a cell with its own stray paragraph.
  auto body = vyk::THtXMLNode::Create(
      u"<w:body><w:p/><w:tbl><w:tr><w:p><w:r><w:t>moved</w:t></w:r></w:p><w:tc><w:p/></w:tc>"
      u"<w:p><w:pPr/><w:r><w:rPr/><w:t> </w:t></w:r></w:p></w:tr><w:p><w:hyperlink><w:r><w:t>too</w:t></w:r>"
      u"</w:hyperlink></w:p><w:tr><w:tc><w:tbl><w:tr><w:p><w:r><w:t>inner</w:t></w:r></w:p></w:tr></w:tbl><w:p/>"
      u"</w:tc></w:tr></w:tbl></w:body>");
  vyk::HoistStrayTableParagraphs(body.get());
  EXPECT_EQ(platform::StringToUtf8(body->Code()),
            "<w:body><w:p/><w:p><w:r><w:t>moved</w:t></w:r></w:p><w:p><w:hyperlink><w:r><w:t>too</w:t></w:r>"
            "</w:hyperlink></w:p><w:tbl><w:tr><w:tc><w:p/></w:tc></w:tr><w:tr><w:tc><w:p><w:r><w:t>inner</w:t>"
            "</w:r></w:p><w:tbl><w:tr></w:tr></w:tbl><w:p/></w:tc></w:tr></w:tbl></w:body>");
  // A drawing or any other element counts as content; blank text and properties do not.
  EXPECT_TRUE(vyk::HasNonBlankContent(vyk::THtXMLNode::Create(u"<w:p><w:r><w:drawing/></w:r></w:p>").get()));
  EXPECT_FALSE(vyk::HasNonBlankContent(
      vyk::THtXMLNode::Create(u"<w:p><w:pPr><w:jc/></w:pPr><w:r><w:rPr><w:b/></w:rPr><w:t> \t</w:t></w:r></w:p>")
          .get()));
}

// A bordered block of lines keeps its border as the paragraph's (w:pBdr): each side
// drawn, its width in eighths of a point, its padding as the border's space in points,
// and the indents holding the border and the padding, as Word draws the border outside
// them. A bordered block of blocks frames none of its paragraphs.
TEST(DOCXImportHTML, ABorderedBlockKeepsItsBorder) {
  TImported pre("<html><body style=\"margin:0\"><pre style=\"margin:0;border:2px solid #00f;border-right:none;"
                "padding:8px\">line one\nline two</pre></body></html>");
  const vyk::THtXMLNode* para = pre.Body()->NodebyName(u"w:p");
  ASSERT_NE(para, nullptr);
  const vyk::THtXMLNode* borders = para->NodebyName(u"w:pPr/w:pBdr");
  ASSERT_NE(borders, nullptr) << pre.Xml();
  EXPECT_EQ(platform::StringToUtf8(borders->Code()),
            "<w:pBdr><w:top w:color=\"0000ff\" w:space=\"6\" w:sz=\"12\" w:val=\"single\"/><w:left w:color=\"0000ff\" "
            "w:space=\"6\" w:sz=\"12\" w:val=\"single\"/><w:bottom w:color=\"0000ff\" w:space=\"6\" w:sz=\"12\" "
            "w:val=\"single\"/></w:pBdr>");
  // 8 px of padding and 2 px of border at the start, the padding alone at the end.
  const vyk::THtXMLNode* ind = para->NodebyName(u"w:pPr/w:ind");
  ASSERT_NE(ind, nullptr);
  EXPECT_EQ(platform::StringToUtf8(ind->GetAttribute(u"w:start")), "150");
  EXPECT_EQ(platform::StringToUtf8(ind->GetAttribute(u"w:end")), "120");
  // A rule is a bordered empty paragraph whose mark is a point high; the text after it
  // has a paragraph of its own.
  TImported rule("<html><body><hr><p>after</p></body></html>");
  const vyk::THtXMLNode* hr = rule.Body()->NodebyName(u"w:p");
  ASSERT_NE(hr, nullptr);
  EXPECT_NE(hr->NodebyName(u"w:pPr/w:pBdr/w:top"), nullptr) << rule.Xml();
  EXPECT_EQ(platform::StringToUtf8(hr->NodebyName(u"w:pPr/w:rPr/w:sz")->GetAttribute(u"w:val")), "2");
  EXPECT_EQ(rule.Dump(), "p p(r('after'))");
  EXPECT_EQ(pre.Xml().find("w:sz w:val=\"2\""), std::string::npos);
  TImported nested("<html><body><div style=\"border:1px solid red\"><p>a</p><p>b</p></div></body></html>");
  EXPECT_EQ(nested.Xml().find("w:pBdr"), std::string::npos) << nested.Xml();
  TImported plain("<html><body><p>a</p></body></html>");
  EXPECT_EQ(plain.Xml().find("w:pBdr"), std::string::npos) << plain.Xml();
}

// A link into the document is a link to its bookmark (w:hyperlink w:anchor), with no
// relationship; before, "#frag" became an outside address.
TEST(DOCXImportHTML, ALinkIntoTheDocumentNamesItsBookmark) {
  TImported imported("<html><body><p><a href=\"#part2\">see</a> <a href=\"#\">top</a></p>"
                     "<a href=\"#part3\"><div>one</div></a></body></html>");
  const std::string xml = imported.Xml();
  EXPECT_NE(xml.find("<w:hyperlink w:anchor=\"part2\">"), std::string::npos) << xml;
  EXPECT_NE(xml.find("<w:hyperlink w:anchor=\"part3\">"), std::string::npos) << xml;
  const std::string rels = imported.Rels();
  EXPECT_EQ(rels.find("#part"), std::string::npos) << rels;
  // A bare "#" names no bookmark: an address as before.
  EXPECT_NE(rels.find("Target=\"#\""), std::string::npos) << rels;
  vyk::TFastString html;
  static_cast<vyk::TDOCXNode*>(imported.Body())->AsHTML(html);
  EXPECT_NE(platform::StringToUtf8(html.AsString()).find("<a href=\"#part2\">"), std::string::npos);
}

// A right-to-left block is a right-to-left paragraph, its sides named from its start;
// before, it was a left-to-right paragraph aligned right.
TEST(DOCXImportHTML, ARightToLeftBlockIsABidiParagraph) {
  TImported imported("<html><body><p dir=\"rtl\">\u0645\u0631\u062D\u0628\u0627</p>"
                     "<p dir=\"rtl\" style=\"text-align:left\">end</p><p>ltr</p></body></html>");
  const std::string xml = imported.Xml();
  const size_t first = xml.find("<w:p>"), second = xml.find("<w:p>", first + 1), third = xml.find("<w:p>", second + 1);
  ASSERT_NE(third, std::string::npos) << xml;
  const std::string a = xml.substr(first, second - first), b = xml.substr(second, third - second),
                    c = xml.substr(third);
  EXPECT_NE(a.find("<w:bidi/>"), std::string::npos) << a;
  EXPECT_EQ(a.find("w:val=\"right\""), std::string::npos) << a;
  // Visually left in a right-to-left paragraph is its end.
  EXPECT_NE(b.find("<w:bidi/>"), std::string::npos) << b;
  EXPECT_NE(b.find("<w:jc w:val=\"right\"/>"), std::string::npos) << b;
  EXPECT_EQ(c.find("<w:bidi"), std::string::npos) << c;
  // Read back, the first is a right-to-left block.
  vyk::TFastString html;
  static_cast<vyk::TDOCXNode*>(imported.Body())->AsHTML(html);
  EXPECT_NE(platform::StringToUtf8(html.AsString()).find("direction:rtl"), std::string::npos);
}

// Underline and line-through together: an ancestor's decoration reaches the text of an
// element that draws the other (u > s), as CSS draws it; before, only the strike stayed.
TEST(DOCXImportHTML, UnderlineAndStrikeTogether) {
  TImported imported("<html><body><p><u>under <s>both</s></u> <span style=\"text-decoration:underline "
                     "line-through\">one</span> <s>struck</s></p></body></html>");
  const std::string xml = imported.Xml();
  const auto runOf = [&](const std::string& Text) {
    const size_t at = xml.find(">" + Text + "<");
    const size_t run = xml.rfind("<w:r>", at);
    return at == std::string::npos || run == std::string::npos ? std::string("none") : xml.substr(run, at - run);
  };
  for (const char* text : {"both", "one"}) {
    EXPECT_NE(runOf(text).find("<w:strike w:val=\"1\"/>"), std::string::npos) << runOf(text);
    EXPECT_NE(runOf(text).find("<w:u w:val=\"single\"/>"), std::string::npos) << runOf(text);
  }
  EXPECT_EQ(runOf("struck").find("<w:u "), std::string::npos) << runOf("struck");
  EXPECT_NE(runOf("under ").find("<w:u w:val=\"single\"/>"), std::string::npos) << runOf("under ");
}

}  // namespace
}  // namespace tests::office
