// List labels: the label texts of a level, lengths read back from CSS, w:bidi, emboss
// and imprint, the style chain, and the spans numbered list items and headings write,
// with the indents of empty right-to-left items. The measured label widths come from
// the installed Liberation Serif (the stand-in of Times New Roman), whose file and
// widths DOCXLabelFontsTest pins.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/vyk/htmldraw/ElementFixture.h"
#include "tests/vyk/htoffice/docx/DocxTestSupport.h"
#include "vyk/htmlcss/CSSStyleSet.h"
#include "vyk/htmlcss/StyleIndexer.h"
#include "vyk/htoffice/docx/DOCXLabelFonts.h"
#include "vyk/htoffice/docx/DOCXListLabels.h"
#include "vyk/htoffice/docx/DOCXNumbering.h"
#include "vyk/htoffice/docx/DOCXPNode.h"
#include "vyk/htxml/XMLNode.h"

namespace tests::office {
namespace {

using platform::StringToUtf8;
using platform::Utf8ToString;

std::string NumberingPart(const std::string& Inner) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:numbering" + kWNs + ">" + Inner + "</w:numbering>";
}

std::string StylesPart(const std::string& Inner) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:styles" + kWNs + ">" + Inner + "</w:styles>";
}

// One level: number, format, text, start and further children (w:suff, w:pPr ...).
std::string Lvl(int Level, const std::string& Format, const std::string& Text, int Start = 1,
                const std::string& Extra = "") {
  return "<w:lvl w:ilvl=\"" + std::to_string(Level) + "\"><w:start w:val=\"" + std::to_string(Start) +
         "\"/><w:numFmt w:val=\"" + Format + "\"/><w:lvlText w:val=\"" + Text + "\"/>" + Extra + "</w:lvl>";
}

// Numbering 1 over abstract numbering 0 with Levels.
std::string Numbering(const std::string& Levels) {
  return NumberingPart("<w:abstractNum w:abstractNumId=\"0\">" + Levels +
                       "</w:abstractNum><w:num w:numId=\"1\"><w:abstractNumId w:val=\"0\"/></w:num>");
}

std::string NumPr(int Level) {
  return "<w:numPr><w:ilvl w:val=\"" + std::to_string(Level) + "\"/><w:numId w:val=\"1\"/></w:numPr>";
}

std::string P(const std::string& Props, const std::string& Runs = "<w:r><w:t>item</w:t></w:r>") {
  return "<w:p><w:pPr>" + Props + "</w:pPr>" + Runs + "</w:p>";
}

std::unique_ptr<vyk::TDOCXDocument> Load(const std::string& Body, const std::string& NumberingXml,
                                         const std::string& Styles = "") {
  std::vector<TZipTestEntry> extra = {{"word/numbering.xml", NumberingXml}};
  if (!Styles.empty()) extra.push_back({"word/styles.xml", StylesPart(Styles)});
  return LoadDocx(DocxBytes(DocumentPart(Body), extra), false);
}

std::string Html(const std::string& Body, const std::string& NumberingXml, const std::string& Styles = "") {
  return StringToUtf8(Load(Body, NumberingXml, Styles)->GetHTML());
}

// The element of the first paragraph: from its start tag to its end tag.
std::string FirstItem(const std::string& Html, const std::string& Tag = "li") {
  const size_t start = Html.find("<" + Tag + " ");
  if (start == std::string::npos) return "no " + Tag;
  const size_t end = Html.find("</" + Tag + ">", start);
  return Html.substr(start, end == std::string::npos ? std::string::npos : end + Tag.size() + 3 - start);
}

vyk::TDOCXPNode* FirstParagraph(vyk::TDOCXDocument& Doc) {
  return static_cast<vyk::TDOCXPNode*>(vyk::DocxFindBelow(
      Doc.BodyNode(), [](vyk::THtNode* N) { return dynamic_cast<vyk::TDOCXPNode*>(N) != nullptr; }));
}

TEST(DOCXListLabels, LevelLabelTexts) {
  struct TCase {
    const char* Name;
    std::string Levels;
    int Level;
    std::vector<int> Counters;
    bool Ok;
    std::string Measure, Display;
  };
  const std::string upperParent = Lvl(0, "upperLetter", "%1.");
  for (const TCase& c : {
           TCase{"the level's own number alone is measured",
                 Lvl(0, "decimal", "%1.") + Lvl(1, "decimal", "%1.%2."), 1, {3, 2}, true, "%1.2.  ", "3.2."},
           {"a deeper placeholder", Lvl(0, "decimal", "%1.") + Lvl(1, "decimal", "%1.%3."), 1, {1, 1}, false, "", ""},
           {"no placeholder of the level", Lvl(0, "decimal", "%1.") + Lvl(1, "decimal", "%1)"), 1, {1, 1}, false, "",
            ""},
           {"legal numbering writes letters as digits",
            upperParent + Lvl(1, "decimal", "%1.%2", 1, "<w:isLgl/>"), 1, {1, 2}, true, "%1.2  ", "1.2"},
           {"without it the parent keeps its letter", upperParent + Lvl(1, "decimal", "%1.%2"), 1, {1, 2}, true,
            "%1.2  ", "A.2"},
           {"the start wins over a lower counter", Lvl(0, "lowerRoman", "(%1)", 4), 0, {0}, true, "(iv)  ", "(iv)"},
           {"a number with no text", Lvl(0, "lowerLetter", "%1.", 0), 0, {0}, false, "", ""},
           {"the second own placeholder is written as is", Lvl(0, "decimal", "%1-%1"), 0, {7}, true, "7-%1  ",
            "7-7"},
           {"a lone percent sign and %0 are text", Lvl(0, "decimal", "%0%1%"), 0, {5}, true, "%05%  ", "%05%"},
       }) {
    const auto doc = Load(Para("x"), Numbering(c.Levels));
    vyk::TDOCXNumbering& numbering = *doc->NumberingByNumId(u"1");
    for (size_t i = 0; i < c.Counters.size(); ++i) numbering.SetCounter(int32_t(i), c.Counters[i]);
    platform::String measure, display;
    EXPECT_EQ(vyk::DocxLevelLabelTexts(numbering, c.Level, measure, display), c.Ok) << c.Name;
    if (c.Ok) {
      EXPECT_EQ(StringToUtf8(measure), c.Measure) << c.Name;
      EXPECT_EQ(StringToUtf8(display), c.Display) << c.Name;
    }
  }
}

TEST(DOCXListLabels, LengthsInPoints) {
  struct TCase {
    std::u16string Text;
    bool Ok;
    double Points;
  };
  for (const TCase& c : {TCase{u"-0.pt", true, 0},
                         {u"12px", true, 9},
                         {u" -18pt ", true, -18},
                         {u"0pt", true, 0},
                         {u"00.0px", true, 0},
                         {u"3.5pt", true, 3.5},
                         {u"pt", false, 0},
                         {u"--1pt", false, 0},
                         {u"12em", false, 0},
                         {u"1 2pt", false, 0},
                         {u"", false, 0}}) {
    double points = -1;
    EXPECT_EQ(vyk::DocxParseLengthPt(c.Text, points), c.Ok) << StringToUtf8(platform::String(c.Text));
    EXPECT_DOUBLE_EQ(points, c.Points) << StringToUtf8(platform::String(c.Text));
  }
}

TEST(DOCXListLabels, BidiAndShadow) {
  const auto read = [](const std::string& Xml) {
    return vyk::THtXMLNode::Create<vyk::THtXMLNode>(Utf8ToString("<x" + kWNs + ">" + Xml + "</x>"));
  };
  struct TBidi {
    std::string PPr;
    bool Found, Value;
  };
  for (const TBidi& c : {TBidi{"<w:pPr><w:bidi/></w:pPr>", true, true},
                         {"<w:pPr><w:bidi w:val=\"off\"/></w:pPr>", true, false},
                         {"<w:pPr><w:bidi w:val=\"none\"/></w:pPr>", true, true},
                         {"<w:pPr><w:jc w:val=\"left\"/></w:pPr>", false, false}}) {
    const auto root = read(c.PPr);
    bool value = !c.Value;
    EXPECT_EQ(vyk::DocxBidiOf(root->NodebyName(u"w:pPr"), value), c.Found) << c.PPr;
    EXPECT_EQ(value, c.Value) << c.PPr;
  }
  bool value = true;
  EXPECT_FALSE(vyk::DocxBidiOf(nullptr, value));
  struct TShadow {
    std::string RPr;
    std::string Shadow;  // "-" when text-shadow stays as it was
  };
  for (const TShadow& c : {TShadow{"<w:emboss/>", "1px 1px 2px white"},
                           {"<w:imprint w:val=\"1\"/>", "-1px -1px 2px white"},
                           {"<w:emboss/><w:imprint w:val=\"false\"/>", "1px 1px 2px white"},
                           {"<w:emboss w:val=\"none\"/>", ""},
                           {"<w:b/>", "-"}}) {
    const auto root = read("<w:rPr>" + c.RPr + "</w:rPr>");
    vyk::TCSSStyleSet set;
    set.SetValue(u"text-shadow", u"red 1px 1px");
    vyk::DocxEmbossShadow(root->NodebyName(u"w:rPr"), set);
    EXPECT_EQ(StringToUtf8(set.GetValue(u"text-shadow")), c.Shadow == "-" ? "red 1px 1px" : c.Shadow) << c.RPr;
  }
}

std::string ParaStyle(const std::string& Id, const std::string& Inner) {
  return "<w:style w:type=\"paragraph\" w:styleId=\"" + Id + "\"><w:name w:val=\"" + Id + "\"/>" + Inner +
         "</w:style>";
}

TEST(DOCXListLabels, FamilyWalk) {
  using vyk::DocxLabelTextWidthInFamilies;
  const double times = vyk::DocxLabelTextWidth(u"Times New Roman", 11, false, false, u"1.1.  ");
  ASSERT_GT(times, 0);
  EXPECT_EQ(vyk::DocxLabelTextWidth(u"No Such Face Here", 11, false, false, u"1.1.  "), 0);
  EXPECT_EQ(vyk::DocxLabelTextWidth(u"Times New Roman", 0, false, false, u"1.1.  "), 0);
  EXPECT_EQ(vyk::DocxLabelTextWidth(u"Times New Roman", 11, false, false, u""), 0);
  struct TCase {
    std::u16string Families;
    double Width;
  };
  for (const TCase& c : {TCase{u"Times New Roman", times},
                         {u"'No Such Face Here', Times New Roman", times},
                         {u" \"No Such, Face\" ,Times New Roman ,Arial", times},
                         {u"No Such Face Here", 0},
                         {u"'Unclosed, Times New Roman", 0},
                         {u"", 0}})
    EXPECT_DOUBLE_EQ(DocxLabelTextWidthInFamilies(c.Families, 11, false, false, u"1.1.  "), c.Width)
        << StringToUtf8(platform::String(c.Families));
  // Bold is a face of its own (digits and points are as wide in both).
  EXPECT_GT(vyk::DocxLabelTextWidth(u"Times New Roman", 11, true, false, u"WM"),
            vyk::DocxLabelTextWidth(u"Times New Roman", 11, false, false, u"WM"));
}

TEST(DOCXListLabels, StyleChainIsBounded) {
  const std::string styles = ParaStyle("A", "<w:basedOn w:val=\"B\"/>") + ParaStyle("B", "<w:basedOn w:val=\"C\"/>") +
                             ParaStyle("C", "<w:basedOn w:val=\"Missing\"/>") +
                             ParaStyle("Loop", "<w:basedOn w:val=\"Loop\"/>");
  const auto doc = Load(Para("x"), Numbering(""), styles);
  vyk::TDocxLiNodes chain;
  doc->StyleChain(doc->StyleById(u"A"), chain);
  std::string ids;
  for (const vyk::THtXMLNode* s : chain) ids += StringToUtf8(s->GetAttribute(u"w:styleId"));
  EXPECT_EQ(ids, "ABC");
  doc->StyleChain(doc->StyleById(u"Loop"), chain);
  EXPECT_EQ(chain.size(), size_t(vyk::kMaxDocxLabelStyleChain));
  doc->StyleChain(nullptr, chain);
  EXPECT_TRUE(chain.empty());
}

// Three decimal levels starting at 12, 10 and 11 with the texts %1., %1.%2. and
// %1.%2.%3.; Extra2 goes into level 2.
std::string DeepLevels(const std::string& Extra2, const std::string& Text2 = "%1.%2.%3.") {
  return Numbering(Lvl(0, "decimal", "%1.", 12) + Lvl(1, "decimal", "%1.%2.", 10) +
                   Lvl(2, "decimal", Text2, 11, Extra2));
}

const std::string k11pt = "<w:rPr><w:sz w:val=\"22\"/></w:rPr>";
// A hanging indent with room for a label of several numbers.
const std::string kRoomy = "<w:pPr><w:ind w:left=\"1440\" w:hanging=\"360\"/></w:pPr>";

struct TItemCase {
  const char* Name;
  std::string Body;
  std::string NumberingXml;
  std::string Item;  // the li element, or a piece it holds ("!" before a piece it must not hold)
};

// The case's piece is in Text, or, after "!", is not.
void ExpectPiece(const std::string& Text, const TItemCase& Case) {
  if (Case.Item[0] == '!')
    EXPECT_EQ(Text.find(Case.Item.substr(1)), std::string::npos) << Case.Name << "\n" << Text;
  else
    EXPECT_NE(Text.find(Case.Item), std::string::npos) << Case.Name << "\n" << Text;
}

TEST(DOCXListLabels, WideListLabels) {
  const std::string hanging = "<w:pPr><w:ind w:left=\"720\" w:hanging=\"720\"/></w:pPr>";
  for (const TItemCase& c : {
           TItemCase{"a long label gets a span and no marker", P(NumPr(2)), DeepLevels(k11pt),
                 "<li class=\"docpara \" style=\"list-style-type:none;tab-interval:48px;tab-origin:0px;tab-stops:left 0px ;"
                 "tab-wrap:0px;\"><span class=\"f0\">12.10.11.&#9;</span>"},
           // However short, a label is a span whose tab reaches the hanging indent, as
           // Word's does: the marker put the text 20 px past the first line's start.
           {"a short label in its hanging indent tabs to the indent",
            P(NumPr(0)), Numbering(Lvl(0, "decimal", "%1.", 1, hanging)),
            "<li class=\"docpara \" style=\"list-style-type:none;margin-left:36pt;tab-interval:48px;tab-origin:0px;"
            "tab-stops:left 48px ;tab-wrap:0px;text-indent:-36pt;\"><span>1.&#9;</span>item</li>"},
           {"a label a little wider than the marker's room", P(NumPr(0)),
            Numbering(Lvl(0, "decimal", "%1.", 10, hanging)), "<span>10.&#9;</span>item</li>"},
           {"a label much wider than the room", P(NumPr(0)), Numbering(Lvl(0, "decimal", "%1.", 1000, hanging)),
            "<span>1000.&#9;</span>"},
           {"a hanging first line stops the label at the margin",
            P(NumPr(2)), DeepLevels(k11pt + "<w:pPr><w:ind w:left=\"720\" w:hanging=\"360\"/></w:pPr>"),
            "tab-stops:left 48px ;"},
           {"the level's and the paragraph's stops join the list",
            P(NumPr(2) + "<w:tabs><w:tab w:val=\"right\" w:pos=\"2880\"/></w:tabs>"),
            DeepLevels(k11pt + "<w:pPr><w:tabs><w:tab w:val=\"center\" w:pos=\"1440\"/></w:tabs></w:pPr>"),
            "tab-stops:center 96px right 192px ;"},
           {"a space suffix writes no stops", P(NumPr(2)), DeepLevels(k11pt + "<w:suff w:val=\"space\"/>"),
            "<li class=\"docpara \" style=\"list-style-type:none;\"><span class=\"f0\">12.10.11. </span>"},
           {"nothing after the label", P(NumPr(2)), DeepLevels(k11pt + "<w:suff w:val=\"nothing\"/>"),
            "<span class=\"f0\">12.10.11.</span>"},
           {"a symbol font label", P(NumPr(2)),
            DeepLevels(
                "<w:rPr><w:rFonts w:ascii=\"Wingdings\" w:hAnsi=\"Wingdings\"/><w:sz w:val=\"22\"/></w:rPr>"),
            "!&#9;</span>"},
           // The marker counts its own level only: it would draw a parent's "%1" as written.
           {"a parent's number is a span however much room there is", P(NumPr(1)),
            Numbering(Lvl(0, "decimal", "%1.") + Lvl(1, "decimal", "%1.%2.", 1, kRoomy)),
            "<li class=\"docpara \" style=\"list-style-type:none;margin-left:72pt;tab-interval:48px;tab-origin:0px;"
            "tab-stops:left 96px ;tab-wrap:0px;text-indent:-18pt;\"><span>1.1.&#9;</span>item</li>"},
           {"its own placeholder twice", P(NumPr(0)), Numbering(Lvl(0, "decimal", "%1.%1.", 1, kRoomy)),
            "<span>1.1.&#9;</span>"},
           {"a deeper placeholder", P(NumPr(1)),
            Numbering(Lvl(0, "decimal", "%1.") + Lvl(1, "decimal", "%1.%2.%3.", 1, k11pt)), "!<span"},
           {"a centred level", P(NumPr(2)), DeepLevels(k11pt + "<w:lvlJc w:val=\"center\"/>"), "!&#9;</span>"},
           {"a right to left paragraph", P(NumPr(2) + "<w:bidi/>"), DeepLevels(k11pt), "!&#9;</span>"},
           // Centred and right-aligned items tab the same way, the line placed as a whole.
           {"a right aligned paragraph", P(NumPr(2) + "<w:jc w:val=\"right\"/>"), DeepLevels(k11pt),
            "<li class=\"docpara \" style=\"list-style-type:none;tab-interval:48px;tab-origin:0px;tab-stops:left 0px ;"
            "tab-wrap:0px;text-align:right;\"><span class=\"f0\">12.10.11.&#9;</span>item</li>"},
           {"a centred paragraph", P(NumPr(2) + "<w:jc w:val=\"center\"/>"), DeepLevels(k11pt),
            "text-align:center;\"><span class=\"f0\">12.10.11.&#9;</span>item</li>"},
           {"an indent that ends left of the margin", P(NumPr(2) + "<w:ind w:left=\"0\" w:hanging=\"360\"/>"),
            DeepLevels(k11pt), "!&#9;</span>"},
           {"a hidden label", P(NumPr(2)), DeepLevels("<w:rPr><w:vanish/><w:sz w:val=\"22\"/></w:rPr>"), "!<span"},
           {"a bullet level", P(NumPr(0)), Numbering(Lvl(0, "bullet", "-")), "!<span"},
           {"levels beyond 8 keep the marker", P(NumPr(9)),
            Numbering(Lvl(9, "decimal", "%10.%10.%10.%10.%10.%10.", 1, k11pt)), "!<span"},
       }) {
    ExpectPiece(FirstItem(Html(c.Body, c.NumberingXml)), c);
  }
}

// Laid out (as a browser lays it out too), an item whose label is a span of its own has
// no marker text, though its level's ::marker rule gives one: it showed its number
// twice. An item left to its marker (one of a centred level) keeps it.
TEST(DOCXListLabels, AnItemWithItsOwnLabelHasNoMarkerText) {
  const auto doc = Load(P(NumPr(0)) + P(NumPr(1)),
                        Numbering(Lvl(0, "decimal", "%1.") + Lvl(1, "decimal", "%2.", 2, "<w:lvlJc w:val=\"center\"/>")));
  const platform::String html = doc->GetHTML();
  vyk::tests::TTestDocument page(u"<style>" + doc->GetStyles() + u"</style>" + html);
  vyk::TElement* labelled = page.ByTag(u"li", 0);
  vyk::TElement* marked = page.ByTag(u"li", 1);
  ASSERT_TRUE(labelled && marked) << StringToUtf8(html);
  EXPECT_NE(StringToUtf8(html).find("<span>1.&#9;</span>item</li>"), std::string::npos) << StringToUtf8(html);
  EXPECT_EQ(StringToUtf8(labelled->Content()), "");
  EXPECT_EQ(StringToUtf8(marked->Content()), "2.  ");
}

// Where no span is written, a marker that would draw a placeholder as written gives way
// to a text label with every number; a marker that counts the whole label stays.
TEST(DOCXListLabels, ItemsTheirMarkerCannotCountWriteTheirLabel) {
  for (const TItemCase& c : {
           TItemCase{"a centred level", P(NumPr(2)), DeepLevels(k11pt + "<w:lvlJc w:val=\"center\"/>"),
                 "<li class=\"docpara \" style=\"list-style-type:none;\"><span class=\"f0\">12.10.11. </span>item</li>"},
           {"a right to left paragraph", P(NumPr(2) + "<w:bidi/>"), DeepLevels(k11pt), ">12.10.11. </span>item</li>"},
           {"a right aligned paragraph", P(NumPr(2) + "<w:jc w:val=\"right\"/>"), DeepLevels(k11pt),
            "list-style-type:none;"},
           {"a symbol label font", P(NumPr(2)),
            DeepLevels("<w:rPr><w:rFonts w:ascii=\"Wingdings\" w:hAnsi=\"Wingdings\"/></w:rPr>"),
            ">12.10.11. </span>item</li>"},
           // The level names its parent only: that number, as the level's text says.
           {"the parent's number alone", P(NumPr(0)) + P(NumPr(1), "<w:r><w:t>sub</w:t></w:r>"),
            Numbering(Lvl(0, "decimal", "%1.", 4) + Lvl(1, "decimal", "%1.", 1, kRoomy)),
            "<li class=\"docpara \" style=\"list-style-type:none;margin-left:72pt;text-indent:-18pt;\">4. sub</li>"},
           // A centred item writes its label too, as a left-aligned one does.
           {"its own number only, centred", P(NumPr(0) + "<w:jc w:val=\"center\"/>"),
            Numbering(Lvl(0, "decimal", "%1.")),
            "<li class=\"docpara \" style=\"list-style-type:none;tab-interval:48px;tab-origin:0px;tab-stops:left 0px ;"
            "tab-wrap:0px;text-align:center;\"><span>1.&#9;</span>item</li>"},
           {"a deeper level's number keeps the marker", P(NumPr(1)),
            Numbering(Lvl(0, "decimal", "%1.") + Lvl(1, "decimal", "%1.%2.%3.")), "!list-style-type:none"},
           {"a bullet level keeps its own", P(NumPr(0)), Numbering(Lvl(0, "bullet", "%1")),
            "<li class=\"docpara \" style=\"tab-interval:48px;tab-origin:0px;tab-stops:left 0px ;tab-wrap:0px;\">&#9;item</li>"},
       }) {
    const std::string html = Html(c.Body, c.NumberingXml);
    const std::string body = html.substr(std::min(html.find("<div class=\"docbody"), html.size()));
    ExpectPiece(body, c);
    EXPECT_EQ(body.find('%'), std::string::npos) << c.Name << "\n" << body;
  }
}

// A bullet's text label ends with a tab, as Word's does: under a hanging first line to
// the indent, so that the first line's text starts where the wrapped lines start (a
// stop at the margin takes it there), else to the next stop. With a blank suffix and
// right to left it keeps its blank; with nothing it has none.
TEST(DOCXListLabels, ABulletsTextLabelTabsToTheHangingIndent) {
  const std::string hanging = "<w:pPr><w:ind w:left=\"720\" w:hanging=\"360\"/></w:pPr>";
  for (const TItemCase& c : {
           TItemCase{"a hanging bullet", P(NumPr(0)), Numbering(Lvl(0, "bullet", "\xE2\x80\xA2", 1, hanging)),
                     "<li class=\"docpara \" style=\"margin-left:36pt;tab-interval:48px;tab-origin:0px;tab-stops:left 48px ;"
                     "tab-wrap:0px;text-indent:-18pt;\">\xE2\x80\xA2&#9;item</li>"},
           {"the paragraph's own indent over the level's hanging", P(NumPr(0) + "<w:ind w:left=\"600\"/>"),
            Numbering(Lvl(0, "bullet", "\xE2\x80\xA2", 1, hanging)), "tab-stops:left 40px ;"},
           // Without a hanging first line the tab goes to the next default stop.
           {"a first line that does not hang", P(NumPr(0)),
            Numbering(Lvl(0, "bullet", "\xE2\x80\xA2", 1, "<w:pPr><w:ind w:left=\"720\"/></w:pPr>")),
            "<li class=\"docpara \" style=\"margin-left:36pt;tab-interval:48px;tab-origin:0px;tab-stops:left 0px ;"
            "tab-wrap:0px;\">\xE2\x80\xA2&#9;item</li>"},
           {"a blank after the label", P(NumPr(0)),
            Numbering(Lvl(0, "bullet", "\xE2\x80\xA2", 1, "<w:suff w:val=\"space\"/>" + hanging)),
            "\xE2\x80\xA2 item</li>"},
           {"right to left", P(NumPr(0) + "<w:bidi/>"), Numbering(Lvl(0, "bullet", "\xE2\x80\xA2", 1, hanging)),
            "!&#9;"},
           {"nothing after the label", P(NumPr(0)),
            Numbering(Lvl(0, "bullet", "\xE2\x80\xA2", 1, "<w:suff w:val=\"nothing\"/>" + hanging)),
            "\xE2\x80\xA2item</li>"},
       }) {
    ExpectPiece(FirstItem(Html(c.Body, c.NumberingXml)), c);
  }
}

// After a plain paragraph a list's item is a block with a text label, which ends as its
// level says, as Word's does: a tab to the hanging indent (it ended with a blank), a
// blank, or nothing.
TEST(DOCXListLabels, AnInterruptedItemsLabelEndsWithItsLevelsSuffix) {
  const std::string hanging = "<w:pPr><w:ind w:left=\"720\" w:hanging=\"360\"/></w:pPr>";
  const std::string body = P(NumPr(0)) + P("", "<w:r><w:t>plain</w:t></w:r>") + P(NumPr(0));
  for (const TItemCase& c : {
           TItemCase{"a tab", body, Numbering(Lvl(0, "decimal", "%1.", 1, hanging)),
                     "<div class=\"docpara \" style=\"margin-left:36pt;tab-interval:48px;tab-origin:0px;"
                     "tab-stops:left 48px ;tab-wrap:0px;text-indent:-18pt;\">2.&#9;item</div>"},
           {"a blank", body, Numbering(Lvl(0, "decimal", "%1.", 1, "<w:suff w:val=\"space\"/>" + hanging)),
            "<div class=\"docpara \" style=\"margin-left:36pt;text-indent:-18pt;\">2. item</div>"},
           {"nothing", body, Numbering(Lvl(0, "decimal", "%1.", 1, "<w:suff w:val=\"nothing\"/>" + hanging)),
            "<div class=\"docpara \" style=\"margin-left:36pt;text-indent:-18pt;\">2.item</div>"},
           // A centred one's tab reaches the indent as well (a blank put the text 4 pt
           // short of LibreOffice's in bug65649's centred headings).
           {"a tab, centred", P(NumPr(0)) + P("", "<w:r><w:t>plain</w:t></w:r>") + P(NumPr(0) + "<w:jc w:val=\"center\"/>"),
            Numbering(Lvl(0, "decimal", "%1.", 1, hanging)),
            "<div class=\"docpara \" style=\"margin-left:36pt;tab-interval:48px;tab-origin:0px;"
            "tab-stops:left 48px ;tab-wrap:0px;text-align:center;text-indent:-18pt;\">2.&#9;item</div>"},
           {"a tab without a hanging line", body,
            Numbering(Lvl(0, "decimal", "%1.", 1, "<w:pPr><w:ind w:left=\"720\"/></w:pPr>")),
            "<div class=\"docpara \" style=\"margin-left:36pt;tab-interval:48px;tab-origin:0px;tab-stops:left 0px ;"
            "tab-wrap:0px;\">2.&#9;item</div>"},
       }) {
    ExpectPiece(Html(c.Body, c.NumberingXml), c);
  }
}

TEST(DOCXListLabels, HeadingLabels) {
  const std::string styles = ParaStyle("Heading1", "<w:pPr>" + NumPr(1) + "</w:pPr>") +
                             ParaStyle("Heading2", "<w:pPr>" + NumPr(1) + "<w:jc w:val=\"center\"/></w:pPr>") +
                             ParaStyle("Heading3", "<w:pPr>" + NumPr(1) + "<w:bidi/></w:pPr>") +
                             ParaStyle("Heading4", "<w:basedOn w:val=\"Heading3\"/><w:pPr>" + NumPr(1) + "<w:bidi w:val=\"0\"/></w:pPr>");
  const auto levels = [](const std::string& Extra) {
    return Numbering(Lvl(0, "decimal", "%1") + Lvl(1, "decimal", "%1.%2", 1, Extra));
  };
  const std::string h = "<w:pStyle w:val=\"Heading1\"/>";
  struct TCase {
    const char* Name;
    std::string Body;
    std::string NumberingXml;
    std::string Tag;
    std::string Heading;
  };
  for (const TCase& c : {
           TCase{"a space after the number", P("<w:pStyle w:val=\"Heading1\"/>"),
                 levels("<w:suff w:val=\"space\"/>"), "h1",
                 "<h1 class=\"s_Heading1\"><span>1.1 </span>item</h1>"},
           {"a tab after the number of a left heading", P(h),
            levels("<w:pPr><w:ind w:left=\"720\" w:hanging=\"720\"/></w:pPr>"), "h1",
            "<h1 class=\"s_Heading1\" style=\"margin-left:36pt;tab-interval:48px;tab-origin:0px;tab-stops:left 48px ;"
            "tab-wrap:0px;text-indent:-36pt;\"><span>1.1&#9;</span>item</h1>"},
           {"a centred heading takes a blank", P("<w:pStyle w:val=\"Heading2\"/>"), levels(""), "h2",
            "<h2 class=\"s_Heading2\"><span>1.1 </span>item</h2>"},
           // Headings 1, 3 and 4 write the same rule: their classes are aliases of the first.
           {"a right to left heading has no span", P("<w:pStyle w:val=\"Heading3\"/>"), levels(""), "h3",
            "<h3 class=\"s_Heading1\">item</h3>"},
           {"a nearer style turns it off again", P("<w:pStyle w:val=\"Heading4\"/>"), levels(""), "h4",
            "<h4 class=\"s_Heading1\" style=\"tab-interval:48px;tab-origin:0px;tab-stops:left 0px ;tab-wrap:0px;\">"
            "<span>1.1&#9;</span>item</h4>"},
           {"a symbol font heading number", P(h), levels("<w:rPr><w:rFonts w:ascii=\"Wingdings\"/></w:rPr>"), "h1",
            "<h1 class=\"s_Heading1\">item</h1>"},
       }) {
    EXPECT_EQ(FirstItem(Html(c.Body, c.NumberingXml, styles), c.Tag), c.Heading) << c.Name;
  }
}

TEST(DOCXListLabels, EmptyRightToLeftItems) {
  const std::string levels = Numbering(Lvl(0, "decimal", "%1."));
  const std::string rtlMark = "<w:rPr><w:rtl/></w:rPr>";
  struct TCase {
    const char* Name;
    std::string Props;
    std::string Declarations;  // margin-left, margin-right, text-indent, direction, text-align
  };
  for (const TCase& c : {
           TCase{"no direction without bidi", "<w:ind w:left=\"360\" w:hanging=\"360\"/>" + rtlMark,
                 "[0pt][0pt][0pt][][]"},
           {"direction again with bidi", "<w:bidi/><w:ind w:left=\"360\" w:hanging=\"360\"/>" + rtlMark,
            "[0pt][0pt][0pt][rtl][]"},
           {"the indent that remains", "<w:ind w:left=\"720\" w:hanging=\"360\"/>" + rtlMark, "[0pt][0pt][18pt][][]"},
           {"a right aligned bidi item turns left", "<w:bidi/><w:jc w:val=\"right\"/>" + rtlMark,
            "[0pt][0pt][0pt][rtl][left]"},
           {"left to right is left alone", "<w:ind w:left=\"360\" w:hanging=\"360\"/>", "[18pt][][-18pt][][]"},
       }) {
    const auto doc = Load(P(NumPr(0) + c.Props, ""), levels);
    doc->GetHTML();
    const vyk::TDOCXPNode* p = FirstParagraph(*doc);
    std::string out;
    for (std::u16string_view name : {u"margin-left", u"margin-right", u"text-indent", u"direction", u"text-align"})
      out += "[" + StringToUtf8(p->FStyle.GetValue(name)) + "]";
    EXPECT_EQ(out, c.Declarations) << c.Name;
  }
}

TEST(DOCXListLabels, BidiAndLabelSizeCascade) {
  const std::string styles =
      "<w:docDefaults><w:pPrDefault><w:pPr><w:bidi/></w:pPr></w:pPrDefault></w:docDefaults>" +
      ParaStyle("Base", "<w:pPr><w:bidi w:val=\"0\"/></w:pPr><w:rPr><w:sz w:val=\"30\"/></w:rPr>") +
      ParaStyle("Child", "<w:basedOn w:val=\"Base\"/>");
  const auto levels = [](const std::string& Extra) { return Numbering(Lvl(0, "decimal", "%1.", 1, Extra)); };
  struct TCase {
    const char* Name;
    std::string Props;
    std::string Levels;
    bool Bidi;
    float Size;
  };
  for (const TCase& c : {
           TCase{"the document defaults", "", levels(""), true, 10},
           {"the style chain", "<w:pStyle w:val=\"Child\"/>", levels(""), false, 15},
           {"the level", "<w:pStyle w:val=\"Child\"/>",
            levels("<w:pPr><w:bidi/></w:pPr><w:rPr><w:sz w:val=\"18\"/></w:rPr>"), true, 9},
           {"the paragraph", "<w:pStyle w:val=\"Child\"/><w:bidi w:val=\"off\"/>",
            levels("<w:pPr><w:bidi/></w:pPr>"), false, 15},
       }) {
    const auto doc = Load(P(NumPr(0) + c.Props), c.Levels, styles);
    vyk::TDOCXPNode* p = FirstParagraph(*doc);
    vyk::TCSSStyleSet none;
    EXPECT_EQ(p->IsBidi(p->Numbering(), 0), c.Bidi) << c.Name;
    EXPECT_FLOAT_EQ(p->LabelFontSizePt(p->Numbering(), 0, none), c.Size) << c.Name;
  }
}

}  // namespace
// The lists of lists-beside-peer.docx, made after the corpus's document_bug65649 and
// integration_stress018, labelled as LibreOffice labels them (pdftotext of both PDFs,
// scripts/generate/docx_list_labels_compare.sh).
TEST(DOCXListLabels, TheCorpusCasesLabelAsThePeerDoes) {
  vyk::TDOCXDocument doc;
  doc.LoadFromFile(Utf8ToString((DataDir() / "office" / "docx" / "lists-beside-peer.docx").string()));
  const std::string html = StringToUtf8(doc.GetHTML());
  const std::string body = html.substr(std::min(html.find("<div class=\"docbody"), html.size()));
  const std::string tabs = "tab-interval:48px;tab-origin:0px;tab-stops:left 0px ;tab-wrap:0px;";
  size_t at = 0;
  for (const std::string& piece : {
           // A short roman label that fits its hanging indent tabs to it, as LibreOffice
           // places it (the marker put the text 15 pt short of it).
           std::string("<li class=\"docpara s_ListParagraph\" style=\"list-style-type:none;margin-left:54pt;"
                       "tab-interval:48px;tab-origin:0px;tab-stops:left 72px ;tab-wrap:0px;text-indent:-36pt;\">"
                       "<span class=\"f2\">I.&#9;</span>El Mandato Presidencial</li>"),
           // After a plain paragraph the numbering's items are blocks with text labels,
           // which tab to the hanging indent too (a blank stopped 15 pt short of it).
           std::string("<div class=\"docpara \">Texto entre las partes.</div>"),
           std::string("tab-stops:left 72px ;tab-wrap:0px;text-indent:-36pt;\"><span class=\"f2\">III.&#9;</span>"
                       "COMENTARIOS FINALES</div>"),
           // The label is a span in the mark's 12 pt, not the item's 11 pt.
           "<li class=\"docpara \" style=\"list-style-type:none;margin-left:0pt;" + tabs +
               "text-indent:28.4pt;\"><span class=\"f3\">1.&#9;</span>Level 0 item</li>",
           // 1.1. counts its parent, which no marker could.
           "<li class=\"docpara \" style=\"list-style-type:none;margin-left:0pt;" + tabs +
               "text-indent:28.4pt;\"><span class=\"f3\">1.1.&#9;</span>Level 1 item</li>",
           std::string("<span class=\"f3\">1.1.1.1.1.1.&#9;</span>Level 5 item</li>"),
           // A number typed in the text stays text.
           std::string("<span class=\"f3\">1.1.1.1.1.2.&#9;</span>Second item of level 5, see 1.1.1.1.1.1 above"),
           // The second instance of the abstract numbering goes on where the first stands...
           std::string("<div class=\"docpara \">Between the instances.</div><ol start=\"2\" class=\"lfm9_4\""),
           std::string("<span class=\"f2\">1.1.1.1.2.&#9;</span>The other instance goes on at level 4</li>"),
           // ... and the first, interrupted, goes on from there.
           std::string("<span class=\"f2\">1.1.1.1.2.1.&#9;</span>Back in the first instance</div></ol>"),
           std::string("<div class=\"docpara \" style=\"tab-interval:48px;tab-origin:0px;tab-stops:75.6px;"
                       "tab-wrap:0px;text-indent:28.4pt;\">5.1.1.&#9;A number typed before a tab.</div></div>"),
       }) {
    const size_t found = body.find(piece, at);
    ASSERT_NE(found, std::string::npos) << piece << "\nafter " << body.substr(at, 300);
    at = found + piece.size();
  }
  // No label shows a placeholder.
  EXPECT_EQ(body.find('%'), std::string::npos) << body;
  // The labels' class is the marks' 12 pt.
  const std::string css = StringToUtf8(doc.FStyleIndexer->AsCSS());
  EXPECT_NE(css.find(".f3{font-family: 'Liberation Serif'!important;font-size:12pt!important;}"), std::string::npos)
      << css;
}

// list-fonts-and-labels.docx: list items take the document's default font as other
// paragraphs do; text labels show in the font of the paragraph mark; a label hidden by
// the level's or the mark's run shows neither as text nor as a marker.
TEST(DOCXListLabels, ItemsAndTextLabelsTakeTheirFonts) {
  vyk::TDOCXDocument doc;
  doc.LoadFromFile(Utf8ToString((DataDir() / "office" / "docx" / "list-fonts-and-labels.docx").string()));
  const std::string html = StringToUtf8(doc.GetHTML());
  const std::string css = StringToUtf8(doc.FCss) + StringToUtf8(doc.FStyleIndexer->AsCSS());
  EXPECT_NE(css.find(".docpara {font-family:'Liberation Sans';font-size:11pt;"), std::string::npos) << css;
  const std::string body = html.substr(std::min(html.find("<div class=\"docbody"), html.size()));
  EXPECT_EQ(body.find("<li class=\"\""), std::string::npos) << body;
  // The labels of the list's items are spans of the default font; the mark's is another.
  EXPECT_NE(css.find(".f1{font-family: 'Liberation Sans'!important;font-size:11pt!important;}"), std::string::npos)
      << css;
  const std::string markFont = ".f2{font-family: 'Liberation Serif'!important;font-size:14pt!important;}";
  EXPECT_NE(css.find(markFont), std::string::npos) << css;
  const std::string tabs = "tab-interval:48px;tab-origin:0px;tab-stops:left 48px ;tab-wrap:0px;";
  size_t at = 0;
  for (const std::string& piece : {
           "<li class=\"docpara \" style=\"list-style-type:none;margin-left:36pt;" + tabs +
               "text-indent:-18pt;\"><span class=\"f1\">1.&#9;</span>First list item</li>",
           std::string("<div class=\"docpara \">A plain paragraph between.</div>"),
           // The items after it are blocks whose labels tab to the hanging indent too.
           "<div class=\"docpara \" style=\"margin-left:36pt;" + tabs +
               "text-indent:-18pt;\"><span class=\"f2\" style=\"font-weight:bold;\">3.&#9;</span>Third item, labelled</div>",
           std::string("<span class=\"f2\" style=\"font-weight:bold;\">4.&#9;</span>Fourth item, labelled</div>"),
           std::string("3.1.&#9;</span>Child of a parent that starts at three</li>"),
           std::string("<li class=\"docpara \" style=\"list-style-type:none;margin-left:36pt;text-indent:-18pt;\">"
                       "An item whose level hides its label</li>"),
           std::string("<div class=\"docpara \" style=\"margin-left:36pt;text-indent:-18pt;\">An item whose mark "
                       "hides its label</div>"),
       }) {
    const size_t found = body.find(piece, at);
    ASSERT_NE(found, std::string::npos) << piece << "\nafter " << body.substr(at, 400);
    at = found + piece.size();
  }
  for (const char* hidden : {"5. ", "5.&#9;", "(1)"}) EXPECT_EQ(body.find(hidden), std::string::npos) << body;
}

}  // namespace tests::office
