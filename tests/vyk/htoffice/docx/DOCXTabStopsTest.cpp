// Tab stops: the four tab properties a paragraph writes (the stops collected, the
// whole cascade when it holds a tab, a cell's single decimal stop), the tab state and
// the stop list, the list label's tab list, tab offsets and the paragraph box.
#include <gtest/gtest.h>

#include <string>

#include "tests/vyk/htoffice/docx/DocxTestSupport.h"
#include "vyk/htmlcss/CSSStyleSet.h"
#include "vyk/htoffice/docx/DOCXPNode.h"
#include "vyk/htoffice/docx/DOCXTabStops.h"
#include "vyk/htxml/XMLNode.h"

namespace tests::office {
namespace {

using platform::StringToUtf8;
using vyk::TDOCXPNode;

// Builds small Word packages in memory from XML strings, loads them, and checks the tab stops that
// come out. Most document tests go from a body string through the loader to the first paragraph,
// whose style is read after the HTML has been written, because writing fills in the tab
// properties. Other tests call the tab helpers directly on parsed fragments, with no package
// around them. Positions go in as twips and come out as pixels at 15 twips each, so 1440 becomes
// 96px.
std::string StylesPart(const std::string& Inner) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:styles" + kWNs + ">" + Inner + "</w:styles>";
}

// The id doubles as the style's name, and Inner follows the name element, so basedOn and the
// paragraph properties both go in there.
std::string Style(const std::string& Id, const std::string& Inner) {
  return "<w:style w:type=\"paragraph\" w:styleId=\"" + Id + "\"><w:name w:val=\"" + Id + "\"/>" + Inner +
         "</w:style>";
}

// Kind goes into the attribute as it stands, which lets the tests pass clear or an unknown kind as
// easily as a real one.
std::string Tab(const std::string& Kind, int Pos) {
  return "<w:tab w:val=\"" + Kind + "\" w:pos=\"" + std::to_string(Pos) + "\"/>";
}

std::string Tabs(const std::string& Inner) { return "<w:tabs>" + Inner + "</w:tabs>"; }

// Base: a right stop at 4320; Tabbed (on Base): an indent of 360 and a left stop at
// 2160; Rtl: right to left.
const std::string kStyles = StylesPart(
    Style("Base", "<w:pPr>" + Tabs(Tab("right", 4320)) + "</w:pPr>") +
    Style("Tabbed", "<w:basedOn w:val=\"Base\"/><w:pPr><w:ind w:left=\"360\"/>" + Tabs(Tab("left", 2160)) +
                        "</w:pPr>") +
    Style("Rtl", "<w:pPr><w:bidi/></w:pPr>"));
// The default paragraph style stops at 1440.
const std::string kDefaultStyle =
    StylesPart("<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\"><w:pPr>" +
               Tabs(Tab("left", 1440)) + "</w:pPr></w:style>");
// Right to left by the document defaults.
const std::string kRtlDefaults =
    StylesPart("<w:docDefaults><w:pPrDefault><w:pPr><w:bidi/></w:pPr></w:pPrDefault></w:docDefaults>");
// Number 1 points to abstract list 0, whose level 0 has a hanging indent and stops at 720 and
// 1800. A paragraph naming that number and level inherits them.
const std::string kNumbering =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:numbering" + kWNs +
    "><w:abstractNum w:abstractNumId=\"0\"><w:lvl w:ilvl=\"0\"><w:start w:val=\"1\"/><w:numFmt w:val=\"decimal\"/>"
    "<w:lvlText w:val=\"%1.\"/><w:pPr><w:ind w:left=\"720\" w:hanging=\"360\"/>" +
    Tabs(Tab("num", 720) + Tab("decimal", 1800)) +
    "</w:pPr></w:lvl></w:abstractNum><w:num w:numId=\"1\"><w:abstractNumId w:val=\"0\"/></w:num></w:numbering>";

// The value is not checked here, so a test can write a default stop that makes no sense, such as a
// negative one.
std::string Settings(int DefaultTab) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:settings" + kWNs + "><w:defaultTabStop w:val=\"" +
         std::to_string(DefaultTab) + "\"/></w:settings>";
}

// The property element is written even when Props is empty, and without a second argument the
// paragraph holds one run of plain text with no tab.
std::string P(const std::string& Props, const std::string& Runs = "<w:r><w:t>x</w:t></w:r>") {
  return "<w:p><w:pPr>" + Props + "</w:pPr>" + Runs + "</w:p>";
}

// The element Tag of an XML text read on its own.
struct TXmlPiece {
  // Owns the tree that Element points into, so Element is good just as long as this object lives.
  std::unique_ptr<vyk::THtXMLNode> Root;
  const vyk::THtNode* Element = nullptr;
  TXmlPiece(const std::u16string& Xml, std::u16string_view Tag) : Root(vyk::THtXMLNode::Create<vyk::THtXMLNode>(Xml)) {
    // The wanted tag may be the root itself or lie below it, depending on how the text was read;
    // callers with a required element assert that it is not null.
    Element = Root->Tag() == Tag ? Root.get() : Root->NodebyName(Tag);
  }
};

// The decimal number after the tab gives a decimal stop something to align on.
const std::string kTabRun = "<w:r><w:t>a</w:t><w:tab/><w:t>1.5</w:t></w:r>";

// The smallest table that puts a paragraph inside a cell: one row, one column.
std::string InCell(const std::string& Para) { return "<w:tbl><w:tr><w:tc>" + Para + "</w:tc></w:tr></w:tbl>"; }

// A DefaultTab of 0 means that no settings part is added at all; any other value, including a
// negative one, is written to the package. The numbering part is added on request as well.
std::unique_ptr<vyk::TDOCXDocument> Load(const std::string& Body, const std::string& Styles = kStyles,
                                         int DefaultTab = 0, bool Numbered = false) {
  std::vector<TZipTestEntry> extra = {{"word/styles.xml", Styles}};
  if (DefaultTab) extra.push_back({"word/settings.xml", Settings(DefaultTab)});
  if (Numbered) extra.push_back({"word/numbering.xml", kNumbering});
  return LoadDocx(DocxBytes(DocumentPart(Body), extra), false);
}

TDOCXPNode* FirstParagraph(vyk::TDOCXDocument& Doc) {
  // The predicate accepts nothing but paragraph nodes, which makes the static cast valid; the
  // search also reaches paragraphs inside table cells.
  return static_cast<TDOCXPNode*>(
      vyk::DocxFindBelow(Doc.BodyNode(), [](vyk::THtNode* N) { return dynamic_cast<TDOCXPNode*>(N) != nullptr; }));
}

// The four tab properties of the first paragraph once the document is written.
std::string TabProperties(vyk::TDOCXDocument& Doc) {
  // Has to come first: the properties are read from the paragraph's style after the document has
  // been written.
  Doc.GetHTML();
  TDOCXPNode* p = FirstParagraph(Doc);
  // A distinct text makes a missing paragraph show up as a failed comparison instead of a null
  // access.
  if (!p) return "no paragraph";
  std::string out;
  // The order of the names fixes the order of the brackets in the expected strings, and a property
  // that is not set prints as an empty pair.
  for (std::u16string_view name : {u"tab-stops", u"tab-interval", u"tab-origin", u"tab-wrap"})
    out += "[" + StringToUtf8(p->FStyle.GetValue(name)) + "]";
  return out;
}

// Two forms are told apart. Without a tab in the text, a paragraph lists its own and inherited
// stops with their kinds, led by its left indent if it has one, and writes no interval, origin or
// wrap. With a tab it writes all four, leaves the kind off left stops and lists the indent only
// for a hanging line. The numbered case keeps the kinds though it holds a tab.
TEST(DOCXTabStops, WhatEachParagraphWrites) {
  struct TCase {
    const char* Name;
    std::string Body;
    std::string Properties;  // stops, interval, origin, wrap
    std::string Styles = kStyles;
    int DefaultTab = 0;
    bool Numbered = false;
  };
  for (const TCase& c : {
           // 720 twips / 15 = 48px. The interval follows the same rule: a default stop of 708
           // gives 47.2px, while a missing or negative one falls back to 720, that is 48px.
           TCase{"an indent gives a left stop", P("<w:ind w:left=\"720\"/>"), "[left 48px ][][][]"},
           {"an indent without a left", P("<w:ind w:firstLine=\"360\"/>"), "[left 0px ][][][]"},
           {"no stops, no tab", P("<w:jc w:val=\"left\"/>"), "[][][][]"},
           {"the whole cascade with a tab",
            P(Tabs(Tab("left", 1440) + Tab("decimal", 2880)), kTabRun),
            "[word 96px decimal 192px][47.2px][0px][0px]", kStyles, 708},
           {"a tab in the text", P(Tabs(Tab("center", 1440)), "<w:r><w:t>a&#9;b</w:t></w:r>"),
            "[center 96px][48px][0px][0px]"},
           {"a tab with no stops anywhere", P("", kTabRun), "[][48px][0px][0px]"},
           {"a zero default stop is 720", P("", kTabRun), "[][48px][0px][0px]", kStyles, -5},
           {"a cell's single decimal stop", InCell(P("<w:ind w:left=\"0\"/>" + Tabs(Tab("decimal", 1440)))),
            "[cell decimal 96px ][][][]"},
           {"a cell's single decimal stop with a tab",
            InCell(P("<w:ind w:left=\"0\"/>" + Tabs(Tab("decimal", 1440)), kTabRun)), "[cell decimal 96px ][][][]"},
           {"two stops in a cell are no cell stop",
            InCell(P(Tabs(Tab("left", 720) + Tab("decimal", 1440)))), "[word left 48px decimal 96px ][][][]"},
           {"a decimal stop outside a cell", P(Tabs(Tab("decimal", 1440))), "[word decimal 96px ][][][]"},
           // Right to left by its own properties, its style or the defaults: its stops are
           // measured from its start margin as a left-to-right paragraph's are (they were
           // written from the indent, as if it held no tab, and moved with it).
           {"own bidi", P("<w:bidi/>" + Tabs(Tab("left", 1440) + Tab("decimal", 2880)), kTabRun),
            "[word 96px decimal 192px][48px][0px][0px]"},
           {"style bidi", P("<w:pStyle w:val=\"Rtl\"/>" + Tabs(Tab("left", 1440)), kTabRun), "[96px][48px][0px][0px]"},
           {"defaults bidi", P(Tabs(Tab("left", 1440)), kTabRun), "[96px][48px][0px][0px]", kRtlDefaults},
           {"bidi switched off", P("<w:pStyle w:val=\"Rtl\"/><w:bidi w:val=\"0\"/>" + Tabs(Tab("left", 1440)), kTabRun),
            "[96px][48px][0px][0px]"},
           // The style's indent and stops, and those of the style it is based on.
           {"style stops", P("<w:pStyle w:val=\"Tabbed\"/>"), "[left 24px left 144px right 288px ][][][]"},
           {"style stops with a tab", P("<w:pStyle w:val=\"Tabbed\"/>", kTabRun), "[144px right 288px][48px][0px][0px]"},
           {"a style stop cleared", P("<w:pStyle w:val=\"Tabbed\"/>" + Tabs(Tab("clear", 2160) + Tab("center", 2880))),
            "[left 24px center 192px right 288px ][][][]"},
           {"a style stop cleared with a tab",
            P("<w:pStyle w:val=\"Tabbed\"/>" + Tabs(Tab("clear", 2160) + Tab("center", 2880)), kTabRun),
            "[center 192px right 288px][48px][0px][0px]"},
           {"clearing a stop nobody set", P(Tabs(Tab("clear", 999)), kTabRun), "[][48px][0px][0px]"},
           // A hanging line stops at its indent.
           {"hanging indent", P("<w:ind w:left=\"720\" w:hanging=\"360\"/>", kTabRun), "[48px][48px][0px][0px]"},
           {"negative first line", P("<w:ind w:start=\"1440\" w:firstLine=\"-360\"/>" + Tabs(Tab("right", 2880)), kTabRun),
            "[96px right 192px][48px][0px][0px]"},
           {"the default paragraph style", P("", kTabRun), "[96px][48px][0px][0px]", kDefaultStyle},
           {"the list level's properties",
            P("<w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"1\"/></w:numPr>", kTabRun),
            "[word left 48px decimal 120px ][48px][0px][0px]", kStyles, 0, true},
           // Only the kinds the line builder knows are written.
           {"kinds mended",
            P(Tabs(Tab("bar", 720) + Tab("end", 1440) + Tab("start", 2160) + Tab("num", 2880) + Tab("x;color:red", 3600))),
            "[right 96px left 144px left 192px left 240px ][][][]"},
           {"kinds mended with a tab",
            P(Tabs(Tab("bar", 720) + Tab("end", 1440) + Tab("start", 2160) + Tab("num", 2880) + Tab("x;color:red", 3600)),
              kTabRun),
            "[right 96px left 144px 192px 240px][48px][0px][0px]"},
       }) {
    // Every case loads its own document, so styles, settings and numbering of one case can't reach
    // the next.
    auto doc = Load(c.Body, c.Styles, c.DefaultTab, c.Numbered);
    // The case name is printed on failure, as many of the expected strings look alike.
    EXPECT_EQ(TabProperties(*doc), c.Properties) << c.Name;
  }
}

// Compares the whole markup, so the class names, the line breaks and the blank after the last stop
// are all pinned.
TEST(DOCXTabStops, TheStyleAttributeCarriesTheStops) {
  // One indent gives two units: the margin is 720 / 20 = 36pt, the stop 720 / 15 = 48px.
  auto doc = Load(P("<w:ind w:left=\"720\"/>"));
  EXPECT_EQ(StringToUtf8(doc->GetHTML()),
            "<div class=\"docbody part\">\r\n"
            "<div class=\"docpara \" style=\"margin-left:36pt;tab-stops:left 48px ;\">x</div></div>");
}

TEST(DOCXTabStops, TheParagraphKeepsItsStopsWithTheirClearedMarks) {
  // The clear comes before the new stop at the same place, so it marks the style's stop at 2160
  // and the new one is then put ahead of it. The clear at 50 finds nothing and leaves no entry.
  // The stop at 4320 comes from the base style and the one at 360 from the indent of Tabbed.
  auto doc = Load(P("<w:pStyle w:val=\"Tabbed\"/>" + Tabs(Tab("clear", 2160) + Tab("left", 2160) + Tab("clear", 50))));
  doc->GetHTML();
  const TDOCXPNode* p = FirstParagraph(*doc);
  ASSERT_NE(p, nullptr);
  std::string list;
  for (const vyk::TDocxTabEntry& e : p->FTabs)
    list += StringToUtf8(e.Kind) + " " + std::to_string(e.Position) + (e.Cleared ? " cleared" : "") + "; ";
  // A new stop goes before one at the same place; a clear takes the first one there.
  EXPECT_EQ(list, "left 360; left 2160; left 2160 cleared; right 4320; ");
}

TEST(DOCXTabStops, TabContentIsFoundInRunsOnly) {
  struct TCase {
    std::string Xml;
    bool Found;
  };
  std::string deep = "<w:r><w:tab/></w:r>";
  // Ten wrappers put the run eleven levels below the paragraph, one more than the search goes
  // down.
  for (int i = 0; i < 10; ++i) deep = "<w:sdt>" + deep + "</w:sdt>";
  // The last row cuts 7 characters off the front and 8 off the back, which is exactly one opening
  // and one closing wrapper, 15 in all. Nine wrappers remain, the run sits at level ten, and the
  // tab is found.
  for (const TCase& c : {
           TCase{"<w:p><w:r><w:tab/></w:r></w:p>", true},
           {"<w:p><w:r><w:t>a&#9;</w:t></w:r></w:p>", true},
           {"<w:p><w:hyperlink><w:r><w:tab/></w:r></w:hyperlink></w:p>", true},
           {"<w:p><w:r><w:t>a b</w:t></w:r></w:p>", false},
           // Stops of the properties, the mark's and text boxes' tabs do not count.
           {"<w:p><w:pPr><w:tabs><w:tab w:val=\"left\" w:pos=\"1\"/></w:tabs></w:pPr></w:p>", false},
           {"<w:p><w:r><w:rPr><w:tab/></w:rPr></w:r></w:p>", false},
           {"<w:p><w:r><w:pict><w:txbxContent><w:p><w:r><w:tab/></w:r></w:p></w:txbxContent></w:pict></w:r></w:p>", false},
           // Ten levels below the paragraph at most.
           {"<w:p>" + deep + "</w:p>", false},
           {"<w:p>" + deep.substr(7, deep.size() - 15) + "</w:p>", true},
       }) {
    const TXmlPiece piece(platform::Utf8ToString(c.Xml), u"w:p");
    const vyk::THtNode* p = piece.Element;
    // Stops the test on a fragment without a paragraph, before the search gets a null node.
    ASSERT_NE(p, nullptr) << c.Xml;
    // The second argument is the depth already reached, so a search from the paragraph itself
    // starts at 0.
    EXPECT_EQ(vyk::DocxHasTabContent(p, 0), c.Found) << c.Xml;
  }
}

// The last argument of SetStop chooses between setting and clearing. A position holds one stop at
// most: setting it again changes the kind, and clearing an empty place does nothing.
TEST(DOCXTabStops, TheTabStateKeepsOneStopAPlace) {
  vyk::TDocxTabState state;
  state.SetStop(1440, vyk::dtkLeft, false);
  state.SetStop(720, vyk::dtkRight, false);
  state.SetStop(1440, vyk::dtkDecimal, false);  // replaces
  state.SetStop(2000, vyk::dtkLeft, true);      // nothing there
  state.SetStop(2880, vyk::dtkCenter, false);
  // The stop at 720 was a right one and is removed though left is passed, so clearing goes by
  // position alone.
  state.SetStop(720, vyk::dtkLeft, true);  // removes
  std::string list;
  // Kinds are printed as numbers, so the expected text also depends on the enumeration's values:
  // decimal is 3 and center is 1.
  for (const vyk::TDocxTabStop& s : state.Stops) list += std::to_string(s.Position) + ":" + std::to_string(s.Kind) + " ";
  EXPECT_EQ(list, "1440:3 2880:1 ");
  // Hostile documents: the list stops growing.
  for (int32_t i = 0; i < 5000; ++i) state.SetStop(i * 3 + 1, vyk::dtkLeft, false);
  EXPECT_EQ(state.Stops.size(), vyk::kMaxDocxTabStops);
}

TEST(DOCXTabStops, TheTabStateReadsIndentsDirectionAndStops) {
  const TXmlPiece props(
      u"<w:pPr><w:ind w:start=\"300\" w:hanging=\"200\"/><w:bidi w:val=\"off\"/><w:tabs>"
      u"<w:tab w:val=\"bar\" w:pos=\"100\"/><w:tab w:pos=\"x\"/><w:tab w:val=\"end\" w:pos=\"500\"/>"
      u"<w:tab w:val=\"clear\" w:pos=\"900\"/></w:tabs></w:pPr>",
      u"w:pPr");
  vyk::TDocxTabState state;
  // The state starts with values the properties must overwrite: a first-line indent, right-to-left
  // direction and a stop at 900. An untouched field would show up below.
  state.FirstLineIndent = 50;
  state.Bidi = 1;
  state.SetStop(900, vyk::dtkCenter, false);
  vyk::DocxApplyTabState(props.Element, state);
  // Null properties are accepted and change nothing, so the checks below still see the result of
  // the first call.
  vyk::DocxApplyTabState(nullptr, state);
  EXPECT_EQ(state.LeftIndent, 300);
  EXPECT_EQ(state.HangingIndent, 200);
  // The hanging indent resets the first-line indent of 50 that was there before.
  EXPECT_EQ(state.FirstLineIndent, 0);
  EXPECT_EQ(state.Bidi, 0);
  // Two stops remain. The bar is skipped and the clear removes the preset stop at 900. The tab
  // with the unreadable position and no kind becomes a left stop at 0, and end becomes a right
  // stop at 500.
  ASSERT_EQ(state.Stops.size(), 2u);
  EXPECT_EQ(state.Stops[0].Position, 0);
  EXPECT_EQ(state.Stops[0].Kind, vyk::dtkLeft);
  EXPECT_EQ(state.Stops[1].Position, 500);
  EXPECT_EQ(state.Stops[1].Kind, vyk::dtkRight);
}

TEST(DOCXTabStops, TheLabelTabList) {
  auto doc = Load(P(""));
  vyk::TDocxLiInts positions;
  vyk::TDocxLiStrs kinds;
  vyk::TCSSStyleSet set;
  // No stops anywhere, a negative text indent: one left tab at the margin (36pt).
  vyk::DocxLabelTabSet(positions, kinds, u"left", 720);
  // The document supplies the interval; it has no settings part, so the interval is 720 / 15 =
  // 48px.
  vyk::DocxLabelTabDeclarations(positions, kinds, doc.get(), set);
  EXPECT_EQ(StringToUtf8(set.AsString()), "tab-interval:48px;tab-origin:0px;tab-stops:left 48px ;tab-wrap:0px;");

  const TXmlPiece tabs(
      u"<w:tabs><w:tab w:val=\"bar\" w:pos=\"100\"/><w:tab w:pos=\"18pt\"/><w:tab w:val=\"end\" w:pos=\"1440\"/>"
      u"<w:tab w:val=\"num\" w:pos=\"2160\"/><w:tab w:val=\"clear\" w:pos=\"720\"/><w:tab w:val=\"center\" w:pos=\"1440\"/>"
      u"<w:tab w:val=\"x;y\" w:pos=\"3000\"/><w:tab w:val=\"clear\" w:pos=\"5\"/></w:tabs>",
      u"w:tabs");
  // Traced through: the bar is skipped, 18 * 20 = 360 goes in ahead of 720, and end puts a right
  // stop at 1440. After num adds a left stop at 2160, the clear takes out 720 and center changes
  // the kind at 1440. The unknown kind becomes a left stop at 3000, and the clear at 5 finds
  // nothing.
  vyk::DocxLabelTabsAdd(tabs.Element, positions, kinds);
  // Without a tab element the lists stay as they are.
  vyk::DocxLabelTabsAdd(nullptr, positions, kinds);
  std::string list;
  // The two lists run in parallel, one kind for each position, so they must be walked with the
  // same index.
  for (size_t i = 0; i < positions.size(); ++i) list += StringToUtf8(kinds[i]) + " " + std::to_string(positions[i]) + "; ";
  // 18pt is 360 twips; the tab at 720 was cleared; 1440 became centred.
  EXPECT_EQ(list, "left 360; center 1440; left 2160; left 3000; ");

  // An empty list, and the settings' default stop.
  auto settled = Load(P(""), kStyles, 567);
  vyk::TCSSStyleSet empty;
  // With no stops given, a left stop at 0px is still declared, and the interval is 567 / 15 =
  // 37.8px.
  vyk::DocxLabelTabDeclarations({}, {}, settled.get(), empty);
  EXPECT_EQ(StringToUtf8(empty.AsString()), "tab-interval:37.8px;tab-origin:0px;tab-stops:left 0px ;tab-wrap:0px;");
}

// The index counts tabs from 0 and the result is in pixels from the start indent. Past the last
// stop, each further tab adds the default 48px.
TEST(DOCXTabStops, TabOffsetsFromTheStartIndent) {
  struct TCase {
    std::string Props;
    int32_t Index;
    int32_t Offset;
  };
  const std::string two = Tabs(Tab("left", 720) + Tab("left", 1440));
  // For two stops, index 2 is 96 + 48 = 144, and an indent of 300 takes off 300 / 15 = 20. With
  // start 600 and left 300 the 20 is still taken off, so left decides. In the row with a right
  // stop, index 1 uses that stop up without moving, and indexes 2 and 3 add 48 each.
  for (const TCase& c : {
           TCase{two, 2, 96 + 48},
           {two, 0, 48},
           {two, 1, 96},
           {"<w:ind w:left=\"300\"/>" + two, 2, 96 + 48 - 20},
           {"<w:ind w:start=\"600\" w:left=\"300\"/>" + two, 0, 48 - 20},
           // A right stop counts without moving; cleared and negative stops do not count.
           {Tabs(Tab("left", 720) + Tab("right", 2880) + Tab("clear", 1000) + Tab("left", -5)), 1, 48},
           {Tabs(Tab("left", 720) + Tab("right", 2880)), 3, 48 + 2 * 48},
           {"", 0, 48},
       }) {
    auto doc = Load(P(c.Props));
    TDOCXPNode* p = FirstParagraph(*doc);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->TabOffset(c.Index), c.Offset) << c.Props << " " << c.Index;
  }
}

TEST(DOCXTabStops, TheParagraphBoxInPixels) {
  // Right wins over end, 300 / 15 = 20, where end would have given 2. The spacing before carries a
  // unit: 15pt is 300 twips, again 20px. The empty paragraph after it is the one without
  // properties.
  auto doc = Load(P("<w:ind w:start=\"150\" w:end=\"30\" w:right=\"300\"/><w:spacing w:before=\"15pt\" w:after=\"45\"/>") +
                  "<w:p/>");
  TDOCXPNode* p = FirstParagraph(*doc);
  ASSERT_NE(p, nullptr);
  const vyk::TDocxParagraphBox box = vyk::DocxParagraphBoxPx(p);
  EXPECT_FLOAT_EQ(box.Start, 10);
  EXPECT_FLOAT_EQ(box.End, 20);
  EXPECT_FLOAT_EQ(box.Before, 20);
  EXPECT_FLOAT_EQ(box.After, 3);
  // Without properties all four are 0, and none are created.
  vyk::THtNode* bare = p->NextSibling();
  ASSERT_NE(bare, nullptr);
  const vyk::TDocxParagraphBox none = vyk::DocxParagraphBoxPx(bare);
  EXPECT_EQ(none.Start + none.End + none.Before + none.After, 0);
  // Measuring must not change the tree: a paragraph without a property element still has no
  // children afterwards.
  EXPECT_EQ(bare->Count(), 0);
}

}  // namespace
}  // namespace tests::office
