#include "vyk/htoffice/rtf/RTFParaWriter.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/vyk/htoffice/rtf/RTFDumps.h"
#include "vyk/htoffice/rtf/RTFProcessor.h"

namespace tests::rtf {
namespace {

// One definition of id 7: a bullet level and a decimal level; \ls1 names it.
#define LISTS                                                                                         \
  "{\\*\\listtable{\\list\\listtemplateid1{\\listlevel\\levelnfc23{\\leveltext\\'01\\u8226 ?;}}"      \
  "{\\listlevel\\levelnfc0{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}}\\listid7}}"               \
  "{\\*\\listoverridetable{\\listoverride\\listid7\\listoverridecount0\\ls1}}"
#define P_ "<p class=\"MsoNormal\" style=\"\">"
#define LI_ "<li class=\"MsoNormal\" style=\"margin-left:0px;\">"

TEST(RTFParaWriter, ParagraphWithoutStyle) {
  vyk::TRTFProcessor p({});
  auto* para = new vyk::TRTFPara();
  para->State = new vyk::TRTFState();
  para->Text = u"T";
  p.FMainDest->Paras.Add(para);
  // Without a state only raw text is written.
  auto* bare = new vyk::TRTFPara();
  bare->Text = u"lost";
  p.FMainDest->Paras.Add(bare);
  auto* raw = new vyk::TRTFPara();
  raw->Text = u"<hr>";
  raw->Raw = true;
  p.FMainDest->Paras.Add(raw);
  vyk::TFastString out;
  vyk::WriteRtfParagraphs(p, *p.FMainDest, out);
  EXPECT_EQ(Utf8(out.AsString()), "<p class=\"MsoNormal\" style=\"\">T</p><hr>");
}

TEST(RTFParaWriter, LevelsOpenAndClose) {
  EXPECT_EQ(BodyHtml("{\\rtf1" LISTS "\\pard\\ls1 a\\par\\pard\\ls1\\ilvl1 b\\par\\pard\\ls1 c\\par}"),
            "<ul class=\"MsoNormal\" style=\"list-style-type:disc;padding-left:14px;\">" LI_ "<span>a</span>"
            "<ul class=\"MsoNormal\" style=\"list-style-type:decimal;padding-left:14px;\">" LI_
            "<span>b</span></li></ul>" LI_ "<span>c</span></li></ul>");
}

TEST(RTFParaWriter, ParagraphsBetweenItemsStayInTheList) {
  EXPECT_EQ(BodyHtml("{\\rtf1" LISTS "\\pard\\ls1 a\\par\\pard x\\par\\pard\\ls1 c\\par\\pard y\\par}"),
            "<ul class=\"MsoNormal\" style=\"list-style-type:disc;padding-left:14px;\">" LI_
            "<span>a</span></li>" P_ "<span>x</span></p>" LI_ "<span>c</span></li></ul>" P_ "<span>y</span></p>");
}

TEST(RTFParaWriter, IndentFoldsIntoTheMargin) {
  EXPECT_EQ(BodyHtml("{\\rtf1" LISTS "\\pard\\ls1\\li720\\fi-360 a\\par}"),
            "<ul class=\"MsoNormal\" style=\"list-style-type:disc;\">"
            "<li class=\"MsoNormal\" style=\"margin-left:24px;\"><span>a</span></li></ul>");
}

// Levels that jump open one list each: as many lists close as opened.
TEST(RTFParaWriter, LevelJumpsCloseWhatTheyOpened) {
  for (const char* rtf : {"{\\rtf1" LISTS "\\pard\\ls1 a\\par\\pard\\ls1\\ilvl3 b\\par\\pard\\ls1 c\\par}",
                          "{\\rtf1" LISTS "\\pard\\ls1\\ilvl2 a\\par}",
                          "{\\rtf1" LISTS "\\pard\\ls1\\ilvl2 a\\par\\pard\\ls1 b\\par\\pard\\ls1\\ilvl8 c\\par}",
                          "{\\rtf1" LISTS "\\pard\\ls1\\ilvl-5 a\\par\\pard\\ls1\\ilvl99 b\\par\\ilvl4 c\\par}"}) {
    const std::string html = BodyHtml(rtf);
    EXPECT_EQ(Count(html, "<ul"), Count(html, "</ul>")) << rtf << "\n" << html;
    EXPECT_GE(Count(html, "<ul"), 1u) << rtf;
  }
}

TEST(RTFParaWriter, AnotherListEndsTheWalk) {
  const std::string html = BodyHtml(
      "{\\rtf1{\\*\\listtable{\\list{\\listlevel\\levelnfc23}\\listid7}{\\list{\\listlevel\\levelnfc0}\\listid8}}"
      "{\\*\\listoverridetable{\\listoverride\\listid7\\ls1}{\\listoverride\\listid8\\ls2}}"
      "\\pard\\ls1 a\\par\\pard\\ls2 b\\par\\pard\\ls1 c\\par}");
  EXPECT_EQ(html,
            "<ul class=\"MsoNormal\" style=\"list-style-type:disc;padding-left:14px;\">" LI_ "<span>a</span></li></ul>"
            "<ul class=\"MsoNormal\" style=\"list-style-type:decimal;padding-left:14px;\">" LI_
            "<span>b</span></li></ul>"
            "<ul class=\"MsoNormal\" style=\"list-style-type:disc;padding-left:14px;\">" LI_
            "<span>c</span></li></ul>");
}

TEST(RTFParaWriter, UnlinkedListParagraphs) {
  // The override names no definition, there is no override, the definition has no
  // levels: ordinary paragraphs, or bullet items with \pnlvlblt.
  const char* tables =
      "{\\*\\listtable{\\list\\listid5}}"
      "{\\*\\listoverridetable{\\listoverride\\listid99\\ls1}{\\listoverride\\listid5\\ls2}}";
  EXPECT_EQ(BodyHtml(std::string("{\\rtf1") + tables + "\\pard\\ls1 a\\par\\pard\\ls3 b\\par\\pard\\ls2 c\\par}"),
            P_ "<span>a</span></p>" P_ "<span>b</span></p>" P_ "<span>c</span></p>");
  EXPECT_EQ(BodyHtml(std::string("{\\rtf1") + tables + "\\pard\\ls1{\\*\\pn\\pnlvlblt{\\pntxtb\\'B7}}a\\par}"),
            "<li class=\"MsoNormal\" style=\"list-style-type:disc;margin-left:0px;\"><span>a</span></li>");
}

TEST(RTFParaWriter, OldBulletWithoutAList) {
  // The group after \pn reads normally.
  EXPECT_EQ(BodyHtml("{\\rtf1\\pard{\\*\\pn\\pnlvlblt\\pnf1{\\pntxtb\\'B7}}{\\b x}\\par\\pard y\\par}"),
            "<li class=\"MsoNormal\" style=\"list-style-type:disc;margin-left:0px;\">"
            "<span style=\"font-weight:bold;\">x</span></li>" P_ "<span>y</span></p>");
}

#define BOX "\\brdrt\\brdrs\\brdrl\\brdrs\\brdrb\\brdrs\\brdrr\\brdrs"
#define BOX_DIV                                                                                          \
  "<div style=\"border-bottom:solid #000000 1px;border-left:solid #000000 1px;border-right:solid #000000 " \
  "1px;border-top:solid #000000 1px;\">"

struct TBorderCase {
  const char* Name;
  const char* Rtf;
  const char* Html;
};

class RTFBorderBlock : public testing::TestWithParam<TBorderCase> {};

TEST_P(RTFBorderBlock, IsWritten) { EXPECT_EQ(BodyHtml(GetParam().Rtf), GetParam().Html); }

const TBorderCase kBorderCases[] = {
    {"ClosedByTheNextReset", "{\\rtf1\\pard" BOX " a\\par b\\par\\pard c\\par}",
     BOX_DIV P_ "<span>a</span></p>" P_ "<span>b</span></p></div>" P_ "<span>c</span></p>"},
    {"ClosedAtTheEnd", "{\\rtf1\\pard" BOX " a\\par}", BOX_DIV P_ "<span>a</span></p></div>"},
    {"ClosedByATable", "{\\rtf1\\pard" BOX " a\\par\\intbl b\\cell\\row}",
     BOX_DIV P_ "<span>a</span></p></div><table cellspacing=\"0\" style=\"border-collapse: collapse;clear:both\" >"
             "<tr><td><p class=\"MsoNormal\" style=\"\"><span>b</span></p></td></tr></table>"},
    {"EachSideKeepsItsStyle", "{\\rtf1\\pard\\brdrt\\brdrdot\\brdrb\\brdrdash\\brdrl\\brdrdb a\\par}",
     "<div style=\"border-bottom:dashed #000000 1px;border-left:double #000000 3px;border-top:dotted #000000 "
     "1px;\">" P_ "<span>a</span></p></div>"},
    {"ColourAndWidth", "{\\rtf1{\\colortbl;\\red255\\green0\\blue0;}\\pard\\brdrb\\brdrs\\brdrw30\\brdrcf1 a\\par}",
     "<div style=\"border-bottom:solid #ff0000 2px;\">" P_ "<span>a</span></p></div>"},
    {"WithoutResetNoBlock", "{\\rtf1\\pard a\\par" BOX " b\\par}", P_ "<span>a</span></p>" P_ "<span>b</span></p>"},
    {"NoneRemovesTheSide", "{\\rtf1\\pard\\brdrb\\brdrs\\brdrnone a\\par}", P_ "<span>a</span></p>"},
};

INSTANTIATE_TEST_SUITE_P(Cases, RTFBorderBlock, testing::ValuesIn(kBorderCases),
                         [](const testing::TestParamInfo<TBorderCase>& Info) { return std::string(Info.param.Name); });

TEST(RTFParaWriter, BorderHelpers) {
  vyk::TRTFBorder b;
  b.Widths = {1, 0, 2, 0};
  b.Colors = {0, 0, static_cast<int32_t>(0xFF00FF00u), 0};
  b.Styles = {u"", u"", u"dashed", u""};
  b.Side = 2;
  EXPECT_EQ(vyk::RtfBorderColor(b, 0), 0xFF000000u);
  EXPECT_EQ(vyk::RtfBorderColor(b, 2), 0xFF00FF00u);
  vyk::TCSSStyleSet css;
  vyk::RtfBorderCss(b, css);
  EXPECT_EQ(Utf8(css.AsString()), "border-bottom:dashed #00ff00 2px;border-top:solid #000000 1px;");
  vyk::TRTFBorder copy;
  copy.Side = 1;
  vyk::CopyRtfBorder(b, copy);
  EXPECT_EQ(copy.Widths, b.Widths);
  EXPECT_EQ(copy.Styles, b.Styles);
  EXPECT_EQ(copy.Side, 1);
  vyk::ClearRtfBorderWidths(copy);
  EXPECT_EQ(copy.Widths, (std::array<int32_t, 4>{}));
  EXPECT_EQ(copy.Colors, b.Colors);
  EXPECT_EQ(Utf8(copy.Styles[2]), "dashed");
  css.Clear();
  vyk::RtfBorderCss(copy, css);
  EXPECT_EQ(Utf8(css.AsString()), "");
}

// A block left open by one destination is closed before the next is written.
TEST(RTFParaWriter, EveryDestinationClosesItsBlock) {
  const auto p = Parsed("{\\rtf1\\pard" BOX " a\\par}");
  vyk::TFastString out;
  vyk::WriteRtfParagraphs(*p, *p->FMainDest, out);
  EXPECT_FALSE(p->FBorderDivOpen);
  vyk::WriteRtfParagraphs(*p, *p->FNoneDest, out);
  EXPECT_EQ(Count(Utf8(out.AsString()), "<div"), Count(Utf8(out.AsString()), "</div>"));
}

}  // namespace
}  // namespace tests::rtf
