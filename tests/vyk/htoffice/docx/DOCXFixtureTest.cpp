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

#define DOCPARA "<div class=\"docpara \">"
#define CELLPARA "<div class=\"docpara \" style=\"margin-bottom:0;margin-top:0;\">"

const TFixture kFixtures[] = {
    {"python-docx.docx",
     "Heading one\r\nFirst paragraph with bold\r\nSecond paragraph & <markup>\r\nr0c0\r\n\r\nr0c1\r\n\r\nr1c0\r\n\r\n"
     "r1c1\r\n\r\nLast paragraph\r\n",
     "<h1 class=\"s_Heading1\">Heading one</h1>" DOCPARA "First paragraph with <span style=\"font-weight:bold;\">bold</span>"
     "</div>" DOCPARA "Second paragraph &amp; &lt;markup&gt;</div>" CELLPARA "r0c0</div>" CELLPARA "r0c1</div>" CELLPARA
     "r1c0</div>" CELLPARA "r1c1</div>" DOCPARA "Last paragraph</div>"},
    {"comments-and-changes.docx", "Body text\r\ninserted\r\nmoved\r\ncell one\r\n\r\ncell two\r\n\r\nA comment\r\n",
     // w:delText is no text node; tracked changes stay as written until their clean-up. The run
     // of the deleted text keeps its zero-width space.
     DOCPARA "Body text</div>" DOCPARA "&#8203;inserted</div>" DOCPARA "moved</div>" CELLPARA "cell one</div>" CELLPARA
             "cell two</div>"},
    {"symbols-and-boxes.docx", "\tx\r\n\r\nbox\r\n",
     DOCPARA "<span style=\"font-family: Cambria\">&#945;</span><span style=\"font-family: 'Wingdings'\">&#61514;</span>"
             "&#65;&#9;x</div>" DOCPARA "&#9745;&#8203;</div>" DOCPARA "box</div>"},
    // The first section is followed by one without a type: a new page.
    {"sections.docx", "Portrait\r\nLandscape\r\n",
     "<div class=\"docpara \" style=\"page-break-after:always;\">Portrait</div>" DOCPARA "Landscape</div>"},
    {"relationships.docx", "Pictures by relationship\r\n", DOCPARA "Pictures by relationship</div>"},
    {"stray-closing-tag.docx", "kept\r\nlost\r\n", DOCPARA "kept</div>"},
    {"deep-nesting.docx", "before\r\ndeep\r\n", nullptr},
};

#undef DOCPARA
#undef CELLPARA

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
