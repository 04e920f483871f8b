// The generated fixtures (scripts/generate/docx_fixtures.py): a document that
// python-docx wrote, and hand-written packages, each in text mode and in HTML mode.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/TestSupport.h"
#include "vyk/htoffice/docx/DOCXDocument.h"

namespace tests::office {
namespace {

struct TFixture {
  const char* File;
  const char* Text;
  const char* Body;
};

#define MARKER "<doc-section></doc-section>"
#define DOCPARA "<div class=\"docpara \">"
#define TABPARA "<div class=\"docpara \" style=\"tab-interval:48px;tab-origin:0px;tab-wrap:0px;\">"

const TFixture kFixtures[] = {
    {"python-docx.docx",
     "Heading one\r\nFirst paragraph with bold\r\nSecond paragraph & <markup>\r\nr0c0\r\n\r\nr0c1\r\n\r\nr1c0\r\n\r\n"
     "r1c1\r\n\r\nLast paragraph\r\n",
     "<doc-section size=\"letter portrait\" margins=\"96px 120px 96px 120px\"></doc-section>"
     "<h1 class=\"s_Heading1\">Heading one</h1>" DOCPARA "First paragraph with <span style=\"font-weight:bold;\">bold</span>"
     "</div>" DOCPARA "Second paragraph &amp; &lt;markup&gt;</div><table id=\"_t1\" style=\"border-collapse: collapse;\">"
     "<col width=\"288\"/><col width=\"288\"/><tr><td style=\"width:273.6px;\">" DOCPARA "r0c0</div></td>"
     "<td style=\"width:273.6px;\">" DOCPARA "r0c1</div></td></tr><tr><td style=\"width:273.6px;\">" DOCPARA
     "r1c0</div></td><td style=\"width:273.6px;\">" DOCPARA "r1c1</div></td></tr></table>" DOCPARA "Last paragraph</div>"},
    {"comments-and-changes.docx", "Body text\r\ninserted\r\nmoved\r\ncell one\r\n\r\ncell two\r\n\r\nA comment\r\n",
     // w:delText is no text node, and the moved-away text is gone (text mode reads the
     // package as written). The run of the deleted text keeps its zero-width space.
     DOCPARA "Body text</div>" DOCPARA "&#8203;inserted</div>" DOCPARA "&nbsp;</div>"
             "<table id=\"_t1\" style=\"border-collapse: collapse;\"><tr><td>" DOCPARA "cell one</div></td><td>" DOCPARA
             "cell two</div></td></tr></table>"},
    {"symbols-and-boxes.docx", "\tx\r\n\r\nbox\r\n",
     // A paragraph that holds a tab takes the whole tab cascade.
     TABPARA "<span style=\"font-family: Cambria\">&#945;</span><span style=\"font-family: 'Segoe UI Symbol'\">&#9786;</span>"
             "&#65;&#9;x</div>" DOCPARA "&#9745;&#8203;</div>"
             // The content control keeps its (empty) id around its paragraph.
             "<div class=\"sdt\" sd-id=\"\">" DOCPARA "box</div></div>"},
    // The first section is followed by one without a type: a new page.
    {"sections.docx", "Portrait\r\nLandscape\r\n",
     "<doc-section size=\"A4 portrait\"></doc-section>"
     "<doc-section size=\"A4 landscape\"></doc-section>"
     "<div class=\"docpara \" style=\"page-break-after:always;\">Portrait</div>" DOCPARA "Landscape</div>"},
    {"relationships.docx", "Pictures by relationship\r\n", DOCPARA "Pictures by relationship</div>"},
    {"stray-closing-tag.docx", "kept\r\nlost\r\n", DOCPARA "kept</div>"},
    {"deep-nesting.docx", "before\r\ndeep\r\n", nullptr},
    // Spaced and Titre2 convert to the same declarations: one class. Contextual spacing
    // between the two Spaced paragraphs; a cell's paragraph without
    // margins; each section end breaks the page but before the continuous section; the
    // page break before the empty section end is left out; the field's marks have no
    // wrapper; the inner link of two writes its text only; the object writes nothing
    // of its shape yet, and the numbered paragraph is an item of a list to come.
    {"paragraphs-and-breaks.docx",
     "Heading by id\r\nHeading by name\r\nSpaced one\r\nSpaced two\r\n\r\nLight on dark\r\nIn a cell\r\n\r\n"
     "Two columns\r\nCrafted columns\r\nLine\r\nbreak\r\ncarriage\r\ncolumn\tpage\r\nafter\r\n"
     "Before the section end\r\n\r\n\r\nab styled sized\r\nthe link\r\nouter inner\r\nObject:hidden\r\n\r\n"
     "Numbered\r\n",
     MARKER "<h1 class=\"s_Heading1\">Heading by id</h1><h2 class=\"s_Titre2\">Heading by name</h2>"
     "<div class=\"docpara s_Titre2\" style=\"margin-bottom:0;margin-top:12pt;\">Spaced one</div>"
     "<div class=\"docpara s_Titre2\" style=\"margin-bottom:12pt;margin-top:0;\">Spaced two</div>"
     "<div class=\"docpara \" style=\"font-size:20pt;\">&nbsp;</div>"
     "<div class=\"docpara \" style=\"background-color:#303030;color:white;\">Light on dark</div>"
     "<table id=\"_t1\" style=\"border-collapse: collapse;\"><tr><td><div class=\"docpara \" style=\"margin-top:24pt;\">In a cell</div></td></tr></table>" MARKER "<div class=\"docpara \" style=\"column-count:2;column-gap:36pt;page-break-after:always;\">"
     "Two columns</div>" MARKER "<div class=\"docpara \" style=\"column-gap:0pt;page-break-after:always;\">Crafted columns</div>"
     TABPARA "Line<br/>break<br/>carriage<br/>column&#9;&#8203;page<div style=\"page-break-before: always;\"></div>"
     "after</div>" DOCPARA "Before the section end&#8203;</div>"
     "<doc-section size=\"letter portrait\"></doc-section>"
     "<div class=\"docpara \" style=\"page-break-after:always;\">&nbsp;</div>" DOCPARA
     "<span class=\" f3\">\xCE\xB1\xCE\xB2</span><span class=\"s_Strong\" style=\"font-style:italic;\"> styled</span>"
     "<span class=\" f4\"> sized</span></div>" DOCPARA
     "<a href=\"http://example.com/\" title=\"\">&#8203;&#8203;&#8203;<span style=\"text-decoration:underline;\">"
     "the link</span></a>&#8203;</div>" DOCPARA "<a href=\"#outer\">outer inner</a></div>" DOCPARA
     "Object:&#8203;</div><ul><li class=\"docpara \">Numbered</li></ul>"},
};

#undef MARKER
#undef DOCPARA
#undef TABPARA

std::string Load(const char* File, bool TextMode) {
  vyk::TDOCXDocument doc;
  doc.SetTextMode(TextMode);
  doc.LoadFromFile(platform::Utf8ToString((DataDir() / "office" / "docx" / File).string()));
  return platform::StringToUtf8(TextMode ? doc.AsText(nullptr) : doc.GetHTML());
}

TEST(DOCXFixtures, TextModeAndTheBody) {
  for (const TFixture& f : kFixtures) {
    EXPECT_EQ(Load(f.File, true), f.Text) << f.File;
    if (f.Body) {
      EXPECT_EQ(Load(f.File, false), std::string("<div class=\"docbody part\">\r\n") + f.Body + "</div>") << f.File;
    }
  }
}

TEST(DOCXFixtures, TheNestingPastTheGuardEndsTheBody) {
  // The paragraph the guard cut keeps the runs read so far, without the text.
  const std::string html = Load("deep-nesting.docx", false);
  EXPECT_TRUE(html.starts_with("<div class=\"docbody part\">\r\n<div class=\"docpara \">before</div>"
                               "<div class=\"docpara \">&#8203;"))
      << html.substr(0, 200);
  EXPECT_TRUE(html.ends_with("&#8203;</div></div>"));
  EXPECT_EQ(html.find("deep"), std::string::npos);
}

TEST(DOCXFixtures, DocumentPropertiesOfPythonDocx) {
  vyk::TDOCXDocument doc;
  doc.LoadFromFile(platform::Utf8ToString((DataDir() / "office" / "docx" / "python-docx.docx").string()));
  EXPECT_EQ(doc.Title, u"Fixture");
  EXPECT_EQ(doc.Author, u"Tessivo");
  EXPECT_GT(doc.Created, 45000);
  EXPECT_EQ(doc.Created, doc.Modified);
  EXPECT_NE(doc.StyleById(u"Heading1"), nullptr);
}

TEST(DOCXFixtures, SectionsAndThePageCountHint) {
  vyk::TDOCXDocument doc;
  doc.LoadFromFile(platform::Utf8ToString((DataDir() / "office" / "docx" / "sections.docx").string()));
  EXPECT_EQ(doc.FPageCountHint, 2);
  ASSERT_EQ(doc.FSectPrList.size(), 2u);
  EXPECT_EQ(doc.PageWidthPx(), 1122);
}

TEST(DOCXFixtures, OutsideAndEscapingTargetsReadNothing) {
  vyk::TDOCXDocument doc;
  doc.LoadFromFile(platform::Utf8ToString((DataDir() / "office" / "docx" / "relationships.docx").string()));
  std::u16string path;
  EXPECT_EQ(doc.RelationPicture(u"rId1", path).size(), 8u);
  EXPECT_EQ(path, u"word/media/image1.png");
  EXPECT_TRUE(doc.RelationPicture(u"rId2", path).empty());
  EXPECT_EQ(path, u"");
  EXPECT_TRUE(doc.RelationPicture(u"rId3", path).empty());
  EXPECT_EQ(path, u"etc/passwd");
  EXPECT_EQ(doc.RelationTarget(u"rId4"), u"");
}

}  // namespace
}  // namespace tests::office
