// Running headers and footers of RTF sections: their blocks before the body, and the
// doc-section elements whose references tell the pager which block serves which page.
#include <gtest/gtest.h>

#include <string>

#include "fuzz/MetafileFuzzEntry.h"
#include "tests/support/TestSupport.h"
#include "tests/vyk/htoffice/rtf/RTFDumps.h"

namespace tests::rtf {
namespace {

std::string Html(std::string_view Rtf, bool Text = false) {
  const fuzz::TFuzzConverterScope scope(!Text && !vyk::THtDocumentConverter::ImageConverter());
  vyk::TRTFDocument doc;
  doc.SetTextMode(Text);
  doc.LoadFromBytes(Bytes(Rtf));
  return Utf8(doc.GetHTML());
}

constexpr const char* kBreak = "<div style=\"page-break-after:always\"></div>";

// The body after the running blocks, with the page break shortened.
std::string Body(std::string_view Rtf) {
  std::string html = Html(Rtf);
  const size_t body = html.find("<doc-section");
  html = body == std::string::npos ? html : html.substr(body);
  for (size_t at; (at = html.find(kBreak)) != std::string::npos;)
    html.replace(at, std::string_view(kBreak).size(), "[break]");
  return html;
}

#define P_(x) "<p class=\"MsoNormal\" style=\"\"><span>" x "</span></p>"
#define HEAD_(id, x) \
  "<div id=\"" id "\" class=\"pageheader\" style=\"position:running(heading);left: 0%; width: 100%;\">" P_(x) "</div>"

struct THFCase {
  const char* Name;
  const char* Rtf;
  const char* Body;
};

class RTFHeaderFooterCase : public testing::TestWithParam<THFCase> {};

TEST_P(RTFHeaderFooterCase, WritesItsReferences) { EXPECT_EQ(Body(GetParam().Rtf), GetParam().Body); }

const THFCase kCases[] = {
    {"TitlePageAndDefault", "{\\rtf1\\titlepg{\\headerf F}{\\header H}a}",
     "<doc-section><header ref=\"header0\" style=\"page:1;\"/><header ref=\"header1\"/></doc-section>" P_("a")},
    {"TitlePageWithoutItsHeader", "{\\rtf1\\titlepg{\\header H}a}",
     "<doc-section><header ref=\"-\" style=\"page:1;\"/><header ref=\"header0\"/></doc-section>" P_("a")},
    {"FacingPages", "{\\rtf1\\facingp{\\headerl L}{\\headerr R}a}",
     "<doc-section page-number=\"continue\"><header ref=\"header1\" style=\"page:odd;\"/>"
     "<header ref=\"header0\" style=\"page:even;\"/></doc-section>" P_("a")},
    {"HeadersThenFooters", "{\\rtf1{\\footer F}{\\header H}a}",
     "<doc-section><header ref=\"header1\"/><footer ref=\"footer0\"/></doc-section>" P_("a")},
    // The second section takes the first one's references at its boundary.
    {"SecondSectionInherits", "{\\rtf1{\\header H}a\\sect\\sectd\\marglsxn1440 b}",
     "<doc-section size=\"letter portrait\" margins=\"48px 48px 48px 48px\"><header ref=\"header0\"/></doc-section>"
     P_("a") "<doc-section margins=\"48px 48px 48px 96px\"><header ref=\"header0\"/></doc-section>[break]" P_("b")},
    // A title page of the second section is served by the inherited slots.
    {"InheritedTitlePage", "{\\rtf1{\\headerf F}{\\header H}a\\sect\\sectd\\titlepg\\marglsxn1440 b}",
     "<doc-section size=\"letter portrait\" margins=\"48px 48px 48px 48px\"><header ref=\"header1\"/></doc-section>"
     P_("a") "<doc-section margins=\"48px 48px 48px 96px\"><header ref=\"header0\" style=\"page:1;\"/>"
     "<header ref=\"header1\"/></doc-section>[break]" P_("b")},
    {"SectInAHeaderEndsNoSection", "{\\rtf1{\\header h\\sect}a\\par b}",
     "<doc-section><header ref=\"header0\"/></doc-section>" P_("a") P_("b")},
    // Repeated after body text: a second record, which does not serve the title page.
    {"RepeatedAfterBodyText", "{\\rtf1\\titlepg{\\header A}a\\par{\\header B}b}",
     "<doc-section><header ref=\"-\" style=\"page:1;\"/><header ref=\"header0\"/></doc-section>" P_("a")
     "<doc-section><header ref=\"header1\"/></doc-section>" P_("b")},
    // Without body text between them the second group replaces the first in its slot.
    {"RepeatedWithoutBodyText", "{\\rtf1{\\header A}{\\header B}a}",
     "<doc-section><header ref=\"header1\"/></doc-section>" P_("a")},
    // A later section's own element goes before its boundary and takes its page; the
    // body opens with the first section's page.
    {"LaterSectionHeader", "{\\rtf1 a\\sect\\sectd\\marglsxn1440{\\header H}b}",
     "<doc-section size=\"letter portrait\" margins=\"48px 48px 48px 48px\"></doc-section>" P_("a")
     "<doc-section margins=\"48px 48px 48px 96px\"><header ref=\"header0\"/></doc-section>"
     "<doc-section margins=\"48px 48px 48px 96px\"></doc-section>[break]" P_("b")},
    // Facing pages spread page-number continuation to the later boundaries.
    {"ContinuationSpreads", "{\\rtf1\\facingp{\\header H}a\\sect\\sectd\\marglsxn1440 b}",
     "<doc-section size=\"letter portrait\" margins=\"48px 48px 48px 48px\" page-number=\"continue\">"
     "<header ref=\"header0\" style=\"page:odd;\"/><header ref=\"-\" style=\"page:even;\"/></doc-section>" P_("a")
     "<doc-section page-number=\"continue\" margins=\"48px 48px 48px 96px\"><header ref=\"header0\" "
     "style=\"page:odd;\"/><header ref=\"-\" style=\"page:even;\"/></doc-section>[break]" P_("b")},
};

INSTANTIATE_TEST_SUITE_P(Table, RTFHeaderFooterCase, testing::ValuesIn(kCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST(RTFHeaderFooter, BlocksComeBeforeTheBodyInTheirOrder) {
  const std::string html = Html("{\\rtf1{\\header A}{\\footer\\b F}{\\headerl L}{\\footerf}a}");
  EXPECT_EQ(html, HEAD_("header0", "A") "<div id=\"footer1\" class=\"pagefooter\" style=\"position:running(footer);"
                  "left: 0%; width: 100%;\"><p class=\"MsoNormal\" style=\"\"><span style=\"font-weight:bold;\">F"
                  "</span></p></div>" HEAD_("header2", "L")
                  "<doc-section><header ref=\"header0\"/><footer ref=\"footer1\"/></doc-section>" P_("a"));
}

TEST(RTFHeaderFooter, TextModeLeavesThemOut) {
  EXPECT_EQ(Html("{\\rtf1\\titlepg{\\header H\\par G}{\\footer F}a\\par b}", true), "a\r\nb\r\n");
}

TEST(RTFHeaderFooter, BlocksOfSectionsWithOtherSideMarginsArePadded) {
  const std::string html = Html("{\\rtf1 a\\sect\\sectd\\marglsxn1440\\margrsxn720{\\footer F}{\\header H}b}");
  EXPECT_TRUE(html.starts_with("<div id=\"footer0\" class=\"pagefooter\" style=\"position:running(footer);left: 0%; "
                               "width: 100%;padding-left:96px;padding-right:48px;\">" P_("F") "</div>"
                               "<div id=\"header1\" class=\"pageheader\" style=\"position:running(heading);left: 0%; "
                               "width: 100%;padding-left:96px;padding-right:48px;\">"))
      << html;
  // Same side margins as the first section: no padding of its own.
  EXPECT_TRUE(Html("{\\rtf1 a\\sect\\sectd\\margtsxn1440{\\header H}b}").starts_with(HEAD_("header0", "H"))) << html;
}

TEST(RTFHeaderFooter, RecordsFollowTheTokenizersSections) {
  // The \\sect inside the header counts for the tokenizer: the footer starts a record.
  const auto p = Parsed("{\\rtf1{\\header h\\sect}{\\footer f}a}");
  ASSERT_EQ(p->FHFRecs.size(), 2u);
  EXPECT_EQ(p->FHFRecs[0].Section, 0);
  EXPECT_EQ(p->FHFRecs[1].Section, 1);
  // Slots carry over: the second record still names the header.
  EXPECT_EQ(p->FHFRecs[1].Slots[0], p->FHFRecs[0].Slots[0]);
  EXPECT_EQ(Utf8(p->FHFRecs[1].Slots[3]->Name), "footer1");
  EXPECT_EQ(p->FLastHeader, p->FHFRecs[0].Slots[0]);
  EXPECT_EQ(p->FLastFooter, p->FHFRecs[1].Slots[3]);
  EXPECT_EQ(BodyText(*p), "<doc-section></doc-section>|<doc-section></doc-section>|<span>a</span>");
  EXPECT_EQ(p->FDest, p->FMainDest.get());
}

TEST(RTFHeaderFooter, ListTextInsideAHeaderLeavesTheStacks) {
  const auto p = Parsed("{\\rtf1{\\header\\b a{\\listtext\\'95\\tab}b{\\*\\pntext 1.}c}d}");
  auto* header = static_cast<vyk::TRTFDestination*>(p->FHFDests.Get(0));
  ASSERT_EQ(header->Paras.Count(), 1);
  EXPECT_EQ(Utf8(header->Paras.Para(0)->Text), "<span style=\"font-weight:bold;\">abc</span>");
  EXPECT_EQ(BodyText(*p), "<doc-section></doc-section>|<span>d</span>");
  EXPECT_EQ(p->FStack.Count(), 0);
  EXPECT_EQ(p->FDestDepth, 0);
  EXPECT_EQ(p->FDest, p->FMainDest.get());
}

TEST(RTFHeaderFooter, AWordInsideAGroupOpensNoHeader) {
  const auto p = Parsed("{\\rtf1{\\b\\header x}y}");
  EXPECT_EQ(p->FHFDests.Count(), 0);
  EXPECT_EQ(BodyText(*p), "<span style=\"font-weight:bold;\">x</span><span>y</span>");
}

TEST(RTFHeaderFooter, GroupsPastTheLimitAreDropped) {
  std::string rtf = "{\\rtf1";
  for (int32_t i = 0; i < vyk::kRTFMaxHeaderFooters + 50; ++i) rtf += "{\\footer f\\par}";
  rtf += "body}";
  const auto p = Parsed(rtf);
  EXPECT_EQ(p->FHFDests.Count(), vyk::kRTFMaxHeaderFooters);
  // Without body text between them every group refills the one slot of one record.
  EXPECT_EQ(p->FHFRecs.size(), 1u);
  EXPECT_EQ(BodyText(*p), "<doc-section></doc-section>|<span>body</span>");
  EXPECT_EQ(p->FDest, p->FMainDest.get());
}

// The doc-section elements of the LibreOffice-made and hand-written files
// (scripts/generate/rtf_running_fixtures.sh), one a line.
TEST(RTFHeaderFooter, RealFilesReferTheirBlocks) {
  const std::pair<const char*, const char*> kFiles[] = {
      {"running_title.rtf",
       "<doc-section><header ref=\"header2\" style=\"page:1;\"/><header ref=\"header0\"/>"
       "<footer ref=\"footer3\" style=\"page:1;\"/><footer ref=\"footer1\"/>\n"},
      // The second section's own element takes its page; its boundary follows.
      {"running_sections.rtf",
       "<doc-section size=\"A4 portrait\" margins=\"113px 76px 113px 76px\"><header ref=\"header0\"/>"
       "<footer ref=\"footer1\"/>\n"
       "<doc-section margins=\"113px 38px 113px 151px\"><header ref=\"header2\"/><footer ref=\"footer3\"/>\n"
       "<doc-section margins=\"113px 38px 113px 151px\">\n"},
      {"running_facing.rtf",
       "<doc-section page-number=\"continue\"><header ref=\"header0\" style=\"page:1;\"/><header ref=\"header1\" "
       "style=\"page:odd;\"/><header ref=\"header2\" style=\"page:even;\"/><footer ref=\"-\" style=\"page:1;\"/>"
       "<footer ref=\"footer3\" style=\"page:odd;\"/><footer ref=\"footer4\" style=\"page:even;\"/>\n"},
  };
  for (const auto& [name, expected] : kFiles) {
    SCOPED_TRACE(name);
    const std::string html = Html(ReadFileText(DataDir() / "office" / "rtf" / "running" / name));
    std::string sections;
    for (size_t at = html.find("<doc-section"); at != std::string::npos; at = html.find("<doc-section", at + 1)) {
      const size_t end = html.find("</doc-section>", at);
      sections += html.substr(at, end - at) + "\n";
    }
    EXPECT_EQ(sections, expected);
  }
}

}  // namespace
}  // namespace tests::rtf
