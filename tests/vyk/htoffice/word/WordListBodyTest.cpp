// Numbered and bulleted paragraphs in the body: ol and ul elements nested by level,
// numbering that resumes after an interruption, lists kept apart by table cells, and
// the ilfo and ilvl values that make no list item.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/vyk/htoffice/word/WordListLevel.h"
#include "vyk/htmlpars/HtmlNode.h"
#include "vyk/htoffice/GdiTextWidth.h"
#include "vyk/htoffice/word/WordDocument.h"

namespace tests::word {
namespace {

using platform::String;
using vyk::TWordProperty;

// Builds small Word documents in memory, converts their paragraphs and compares the HTML of the
// body. TListBodyDocument stands in for a loaded file: its constructor sets up the body node and
// list tables, Style and Item make paragraph properties, Build lays out text and runs, and Convert
// runs the conversion and returns the markup. Changes to levels, overrides or counters go in
// before Convert, since the conversion reads them and advances the counters. Two-byte operands are
// stored low byte first, so Ilfo(0xF801) holds 0x01, 0xF8. The last test leaves the fake out and
// measures labels with real fonts.
TWordProperty Ilfo(uint16_t V) { return {0x460B, {static_cast<uint8_t>(V & 0xFF), static_cast<uint8_t>(V >> 8)}}; }
TWordProperty Ilvl(uint8_t V) { return {0x260A, {V}}; }
const TWordProperty kInCell = {0x2416, {1}};

// One nine-level list: decimal "1." at level 0, lower letters "1.a)" at level 1, bullets
// below; two overrides of it.
class TListBodyDocument : public vyk::TWordDocument {
 public:
  // Owns the styles. Paragraph runs keep raw pointers to them, and the unique_ptr elements keep
  // those addresses valid while the vector grows.
  std::vector<std::unique_ptr<vyk::TWordParaStyle>> Styles;
  // While false, SyncTableDepth does nothing, so even a paragraph with kInCell opens no table.
  bool FakeTables = false;
  // The width every label measures, and the texts and families measured.
  double LabelWidth = 0;
  // One entry per ListLabelWidthPx call, as text|families|size with |b and |i added for bold and
  // italic.
  std::vector<std::string> Measured;

  // No file is loaded, so this sets just what paragraph conversion needs: a parsed root, its first
  // child as both body and current node, and the list tables.
  TListBodyDocument() {
    FRoot.reset(vyk::THtmlNode::Create(String()));
    FRoot->Parse(u"<div class=\"part docbody\"></div>", true);
    FBodyNode = FNode = static_cast<vyk::THtmlNode*>(FRoot->GetNode(0));
    FLists.resize(1);
    // A character with a level's index is the placeholder for that level's number. The braces are
    // needed because a string literal starting with a zero character would come out empty. For
    // level 1, {0, '.', 1, ')'} with both counters at 1 gives "1.a)".
    FListLevels.push_back(Level(1, 0, std::u16string{0, u'.'}));
    FListLevels.push_back(Level(1, 4, std::u16string{0, u'.', 1, u')'}));
    for (int i = 2; i < 9; ++i) FListLevels.push_back(Level(1, 23, u"\u2022"));
    FListOverrides.resize(2);
    // These pointers go into FLists, so a test must not resize FLists afterwards. An override
    // added later starts without a list and has to be given one.
    for (vyk::TWordListOverrideData& o : FListOverrides) o.List = &FLists[0];
  }
  // Direct and merged properties are made equal, so nothing is inherited from a style. The merged
  // copy has to be taken after Props has been moved in.
  vyk::TWordParaStyle* Style(std::vector<TWordProperty> Props, uint16_t Istd = 0) {
    Styles.push_back(std::make_unique<vyk::TWordParaStyle>());
    vyk::TWordParaStyle* s = Styles.back().get();
    s->DirectProps.Istd = Istd;
    s->DirectProps.Props = std::move(Props);
    s->MergedProps = s->DirectProps;
    return s;
  }
  // IlfoValue counts overrides from 1, while Level counts from 0: Item(1, 0) is the outermost
  // level of FListOverrides[0].
  vyk::TWordParaStyle* Item(uint16_t IlfoValue, uint8_t Level, bool Cell = false) {
    std::vector<TWordProperty> p = {Ilfo(IlfoValue), Ilvl(Level)};
    if (Cell) p.push_back(kInCell);
    return Style(std::move(p));
  }
  // The paragraphs' text, runs and properties, converted with ConvertParagraphs by Convert.
  void Build(const std::vector<std::pair<vyk::TWordParaStyle*, String>>& Paras) {
    // Runs have inclusive ends: "a\r" and "b\r" become 0 to 1 and 2 to 3. Each text therefore
    // needs at least its end mark, or its run would end before it starts. A null style makes a
    // paragraph without properties.
    String all;
    for (const auto& [style, text] : Paras) {
      const int32_t start = static_cast<int32_t>(all.size());
      all += text;
      FParaRuns.push_back({start, static_cast<int32_t>(all.size()) - 1, style});
    }
    FText.AddBlock(0, static_cast<int32_t>(all.size()) - 1, 0, all, true, 0, -1);
    FFibRgLw[3] = static_cast<int32_t>(all.size());
  }
  // Meant for one call per document: Build starts its positions at 0 again and appends to the runs
  // already there, so a second call would overlap the first.
  std::string Convert(const std::vector<std::pair<vyk::TWordParaStyle*, String>>& Paras) {
    Build(Paras);
    ConvertParagraphs(0, static_cast<int32_t>(FParaRuns.size()) - 1);
    return platform::StringToUtf8(FBodyNode->InnerHTML());
  }

 protected:
  // Sets the open table and row counts straight to the paragraph's depth without writing table or
  // row elements, which is why the expected markup has td elements alone.
  void SyncTableDepth(vyk::TWordWalk& W, const vyk::TWordPropertyList& P) override {
    if (FakeTables) W.OpenTables = W.OpenRows = P.TableDepth();
  }
  // A fixed width makes the choice between marker and span independent of the fonts installed.
  double ListLabelWidthPx(const String& Families, double SizePt, bool Bold, bool Italic, const String& Text) override {
    Measured.push_back(platform::StringToUtf8(Text) + "|" + platform::StringToUtf8(Families) + "|" +
                       std::to_string(SizePt) + (Bold ? "|b" : "") + (Italic ? "|i" : ""));
    return LabelWidth;
  }
};

// Negative values are stored as two's complement: -720 is 0xFD30, bytes 0x30, 0xFD.
TWordProperty Twips(uint16_t Sprm, int16_t V) {
  const uint16_t u = static_cast<uint16_t>(V);
  return {Sprm, {static_cast<uint8_t>(u & 0xFF), static_cast<uint8_t>(u >> 8)}};
}

// Level 0 indented 720 twips (48 px) with the given first line, its number followed by
// Follow (0 TAB, 1 blank, 2 nothing) and aligned by Jc; Arial the default font.
void SetLabelLevel(TListBodyDocument& Doc, uint8_t Follow, uint8_t Jc, std::vector<TWordProperty> More = {}) {
  // The level's properties are replaced, not extended, and More comes after the indent. The
  // level's start, format and text stay as the constructor set them.
  vyk::TLVLF& l = Doc.FListLevels[0];
  l.Lvlf[15] = Follow;
  l.Lvlf[5] = Jc;
  l.Props.Props = {Twips(0x840F, 720)};
  for (TWordProperty& p : More) l.Props.Props.push_back(std::move(p));
  Doc.FFonts.resize(1);
  Doc.FFonts[0].Name = u"Arial";
}

// Inner lists become children of the outer ol, beside its li elements. Returning to level 0 closes
// the inner list and counts on to 2. Going from level 0 to 2 opens one ul, with nothing made for
// the skipped level, and bullets carry no num.
TEST(WordListBody, DeeperLevelsNestInsideTheOuterList) {
  TListBodyDocument doc;
  EXPECT_EQ(doc.Convert({{doc.Item(1, 0), u"a\r"}, {doc.Item(1, 1), u"b\r"}, {doc.Item(1, 1), u"c\r"},
                         {doc.Item(1, 0), u"d\r"}, {doc.Item(1, 2), u"e\r"}}),
            "<ol class=\"lfm1_0\" id=\"1\" level=\"0\" style=\"list-style-type:decimal;\"><li num=\"1.\">a&nbsp;</li>"
            "<ol class=\"lfm1_1\" id=\"1\" level=\"1\" style=\"list-style-type:lower-alpha;\"><li num=\"1.a)\">b&nbsp;</li>"
            "<li num=\"1.b)\">c&nbsp;</li></ol><li num=\"2.\">d&nbsp;</li>"
            "<ul class=\"lfm1_2\" id=\"1\" level=\"2\"><li>e&nbsp;</li></ul></ol>");
}

// The counter outlives the ol element: a and b take 5 and 6, the text closes the list, and c opens
// a new one with start 7. Override 2 has not counted yet, so d begins at 5 although both overrides
// use the same list.
TEST(WordListBody, AnInterruptedListResumesWithItsStart) {
  TListBodyDocument doc;
  doc.FListLevels[0].SetStartAt(5);
  // A blank paragraph stays inside the list; text ends it; the second override counts
  // on its own.
  EXPECT_EQ(doc.Convert({{doc.Item(1, 0), u"a\r"}, {nullptr, u" \r"}, {doc.Item(1, 0), u"b\r"}, {nullptr, u"text\r"},
                         {doc.Item(1, 0), u"c\r"}, {doc.Item(2, 0), u"d\r"}}),
            "<ol class=\"lfm1_0\" id=\"1\" level=\"0\" start=\"5\" style=\"list-style-type:decimal;\"><li num=\"5.\">a&nbsp;</li>"
            "<div> &nbsp;</div><li num=\"6.\">b&nbsp;</li></ol><div>text&nbsp;</div>"
            "<ol class=\"lfm1_0\" id=\"1\" level=\"0\" start=\"7\" style=\"list-style-type:decimal;\"><li num=\"7.\">c&nbsp;</li></ol>"
            "<ol class=\"lfm2_0\" id=\"2\" level=\"0\" start=\"5\" style=\"list-style-type:decimal;\"><li num=\"5.\">d&nbsp;</li></ol>");
}

TEST(WordListBody, ValuesThatMakeNoItem) {
  TListBodyDocument doc;
  // As a signed value 0xFFFF is -1 and ends up as override 1; the next four values name no usable
  // override and leave plain divs. Style 2 and outline value 5 make headings, which print their
  // number as text and still advance the counter, so the final item is 4 after 1, 2 and 3. Outline
  // value 6 does not make a heading, so that paragraph stays a list item.
  EXPECT_EQ(doc.Convert({{doc.Item(0xFFFF, 0), u"lfo 1\r"},
                         {doc.Item(0xF801, 0), u"word 6\r"},
                         {doc.Item(0, 0), u"none\r"},
                         {doc.Item(3, 0), u"past the overrides\r"},
                         {doc.Item(0x8000, 0), u"negative\r"},
                         {doc.Item(1, 12), u"level 12\r"},
                         {doc.Style({Ilfo(1)}), u"no level\r"},
                         {doc.Style({Ilfo(1), Ilvl(0)}, 2), u"heading style\r"},
                         {doc.Style({Ilfo(1), Ilvl(0), {0x2640, {5}}}), u"outline\r"},
                         {doc.Style({Ilfo(1), Ilvl(0), {0x2640, {6}}}), u"outline 7\r"}}),
            "<ol class=\"lfm1_0\" id=\"1\" level=\"0\" style=\"list-style-type:decimal;\"><li num=\"1.\">lfo 1&nbsp;</li></ol>"
            "<div>word 6&nbsp;</div><div>none&nbsp;</div><div>past the overrides&nbsp;</div><div>negative&nbsp;</div>"
            "<div>level 12&nbsp;</div><div>no level&nbsp;</div><div><span>2.\t</span>heading style&nbsp;</div>"
            "<div _toc_level=\"6\"><span>3.\t</span>outline&nbsp;</div>"
            "<ol class=\"lfm1_0\" id=\"1\" level=\"0\" start=\"4\" style=\"list-style-type:decimal;\"><li num=\"4.\">outline 7&nbsp;</li></ol>");
}

// Numbered headings keep their element and show their number in front of their text,
// hung by the level's indents with the TAB to the indent (61490.doc's "1." and "1.1."
// were lost); overrides sharing their list's counters number on across each other, and
// one restarting a level starts at its override's value.
TEST(WordListBody, HeadingsShowTheirNumbersAndSharedCountersNumberOn) {
  TListBodyDocument doc;
  doc.FListLevels[0].Props.Props = {Twips(0x840F, 720), Twips(0x8460, -720)};
  doc.FListOverrides.resize(3);
  doc.FListOverrides[2].List = &doc.FLists[0];
  // CounterOwner is an index from 0, unlike ilfo. Override 2 now counts in override 1's counters:
  // Heading takes 1, the shared item shows "1.a)", and Outline goes on to 2.
  doc.FListOverrides[1].CounterOwner = 0;
  vyk::TWordLfoLevel restart;
  restart.Level = 1;
  // The first four bytes hold the start value 99, low byte first; the fifth holds level 1 together
  // with the bit 0x10. In letters 99 is 3 * 26 + 21, so "cu". Override 3 has its own counters, and
  // its level 0, not yet used, shows as 1.
  restart.Lfolvl = {99, 0, 0, 0, 1 | 0x10, 0, 0, 0};
  doc.FListOverrides[2].Levels.push_back(restart);
  EXPECT_EQ(doc.Convert({{doc.Style({Ilfo(1), Ilvl(0)}, 1), u"Heading\r"},
                         {doc.Item(2, 1), u"shared\r"},
                         {doc.Style({Ilfo(2), Ilvl(0), {0x2640, {0}}}), u"Outline\r"},
                         {doc.Item(3, 1), u"restarted\r"}}),
            "<div style=\"margin-left:48px;text-indent:-48px;tab-stops: 48px;\"><span>1.\t</span>Heading&nbsp;</div>"
            "<ol class=\"lfm2_1\" id=\"2\" level=\"1\" style=\"list-style-type:lower-alpha;\"><li num=\"1.a)\">shared&nbsp;</li></ol>"
            "<div _toc_level=\"1\" style=\"margin-left:48px;text-indent:-48px;tab-stops: 48px;\"><span>2.\t</span>Outline&nbsp;</div>"
            "<ol class=\"lfm3_1\" id=\"3\" level=\"1\" start=\"99\" style=\"list-style-type:lower-alpha;\"><li num=\"1.cu)\">restarted&nbsp;</li></ol>");
  // None of the four texts contains a TAB, so the flag has to come from the numbering.
  EXPECT_TRUE(doc.FHasTabs);
}

TEST(WordListBody, LevelsAboveEightHaveNoDefinitionAndTouchNoCounterPastTen) {
  TListBodyDocument doc;
  // Filling with 7 makes each kind of change visible: an untouched counter stays 7, a counted one
  // becomes 8, and a restarted one falls below 7.
  doc.FListOverrides[0].Counters.fill(7);
  EXPECT_EQ(doc.Convert({{doc.Item(1, 9), u"nine\r"}, {doc.Item(1, 255), u"deep\r"}}),
            "<ul id=\"1\" level=\"9\" start=\"8\"><li>nine&nbsp;</li><ul id=\"1\" level=\"255\"><li>deep&nbsp;</li></ul></ul>");
  const auto& c = doc.FListOverrides[0].Counters;
  // Level 9 counts and restarts level 10; level 255 only sets the unset outer ones.
  EXPECT_EQ(c[8], 7);
  EXPECT_EQ(c[9], 8);
  EXPECT_EQ(c[10], 1);
}

TEST(WordListBody, AStoryKeepsItsListsToItself) {
  TListBodyDocument doc;
  doc.Build({{doc.Item(1, 0), u"a\r"}, {doc.Item(2, 0), u"s1\r"}, {nullptr, u"s2\r"}, {doc.Item(1, 0), u"b\r"}});
  // Converts the first paragraph alone, which leaves its list open for the box to be placed in.
  doc.ConvertParagraphs(0, 0);
  // A text box inside the open list: its paragraph after its own list stays in the box.
  vyk::THtmlNode* box = doc.AddChild(u"span");
  // The node to return to after the box. The span is a child of the open ol, so the box's content
  // has to go in through SetNode and the old position be restored by hand.
  vyk::THtmlNode* outer = doc.FNode;
  doc.SetNode(box);
  doc.ConvertStoryRange(1, 2);
  doc.SetNode(outer);
  // One entry means that the box's own list is closed again and the outer one is still open.
  // Without that, b would start a new ol instead of becoming item 2 of the first.
  ASSERT_EQ(doc.FListStack.size(), 1u);
  doc.ConvertParagraphs(3, 3);
  EXPECT_EQ(platform::StringToUtf8(doc.FBodyNode->InnerHTML()),
            "<ol class=\"lfm1_0\" id=\"1\" level=\"0\" style=\"list-style-type:decimal;\"><li num=\"1.\">a&nbsp;</li>"
            "<span><ol class=\"lfm2_0\" id=\"2\" level=\"0\" style=\"list-style-type:decimal;\"><li num=\"1.\">s1&nbsp;</li></ol>"
            "<div>s2&nbsp;</div></span><li num=\"2.\">b&nbsp;</li></ol>");
}

// Each cell closes its list at its end, but the override's counter runs on through cells, the
// paragraph after them and the last list: 1, 2, 3.
TEST(WordListBody, EachTableCellGetsItsOwnList) {
  TListBodyDocument doc;
  doc.FakeTables = true;
  EXPECT_EQ(doc.Convert({{doc.Item(1, 0, true), u"a\a"}, {doc.Item(1, 0, true), u"b\a"}, {nullptr, u"after\r"},
                         {doc.Item(1, 0), u"c\r"}}),
            "\r\n<td><ol class=\"lfm1_0\" id=\"1\" level=\"0\" style=\"list-style-type:decimal;\"><li num=\"1.\">a</li></ol></td>"
            "\r\n<td><ol class=\"lfm1_0\" id=\"1\" level=\"0\" start=\"2\" style=\"list-style-type:decimal;\"><li num=\"2.\">b</li></ol></td>"
            "<div>after&nbsp;</div>"
            "<ol class=\"lfm1_0\" id=\"1\" level=\"0\" start=\"3\" style=\"list-style-type:decimal;\"><li num=\"3.\">c&nbsp;</li></ol>");
}

// sprmPChgTabsPapx adding a left tab stop at 720 twips.
const TWordProperty kLevelTab = {0xC60D, {0, 1, 0xD0, 0x02, 0}};

// A label that fits stays the browser's marker. One that is too wide turns the marker off with
// list-style-type:none and is written as text in a span, followed by the TAB, blank or nothing
// that the level asks for. Centred or right-aligned labels, the Symbol font and right-to-left
// paragraphs keep the marker at any width tried here.
TEST(WordListBody, ALabelWiderThanTheIndentGetsASpan) {
  struct TCase {
    const char* Name;
    double Width;
    uint8_t Follow;
    uint8_t Jc;
    std::vector<TWordProperty> LevelProps;
    std::vector<TWordProperty> ParaProps;
    const char* FontName;
    const char* Expected;
  };
  // With a room of 48 px, 40 fits and 44 does not, so the limit lies somewhat below the indent
  // itself. A first line of -360 twips hangs by 24 px, where 20 still fits. A width of 0 counts as
  // not measured and keeps the marker.
  const TCase cases[] = {
      {"fits", 40, 0, 0, {}, {}, "Arial", "<li num=\"1.\" style=\"margin-left:48px;\">a&nbsp;</li>"},
      {"wider", 44, 0, 0, {}, {}, "Arial", "<li num=\"1.\" style=\"margin-left:48px;list-style-type:none;\"><span>1.\t</span>a&nbsp;</li>"},
      {"blank after", 44, 1, 0, {}, {}, "Arial", "<li num=\"1.\" style=\"margin-left:48px;list-style-type:none;\"><span>1. </span>a&nbsp;</li>"},
      {"nothing after", 44, 2, 0, {}, {}, "Arial", "<li num=\"1.\" style=\"margin-left:48px;list-style-type:none;\"><span>1.</span>a&nbsp;</li>"},
      {"unmeasured", 0, 0, 0, {}, {}, "Arial", "<li num=\"1.\" style=\"margin-left:48px;\">a&nbsp;</li>"},
      {"centred", 44, 0, 1, {}, {}, "Arial", "<li num=\"1.\" style=\"margin-left:48px;\">a&nbsp;</li>"},
      {"right", 44, 0, 2, {}, {}, "Arial", "<li num=\"1.\" style=\"margin-left:48px;\">a&nbsp;</li>"},
      {"symbol font", 44, 0, 0, {}, {}, "Symbol", "<li num=\"1.\" style=\"margin-left:48px;\">a&nbsp;</li>"},
      {"right to left", 44, 0, 0, {}, {{0x2441, {1}}}, "Arial", "<li num=\"1.\" style=\"margin-left:48px;direction:rtl;\">a&nbsp;</li>"},
      {"hanging fits", 20, 0, 0, {Twips(0x8411, -360)}, {}, "Arial", "<li num=\"1.\" style=\"margin-left:48px;\">a&nbsp;</li>"},
      {"hanging wider", 44, 0, 0, {Twips(0x8411, -360)}, {}, "Arial",
       "<li num=\"1.\" style=\"margin-left:48px;list-style-type:none;text-indent:-24px;tab-stops: 48px;\"><span>1.\t</span>a&nbsp;</li>"},
      {"tab of the level", 44, 0, 0, {kLevelTab}, {}, "Arial",
       "<li num=\"1.\" style=\"margin-left:48px;tab-stops: 48px;list-style-type:none;tab-stops: 48px;\"><span>1.\t</span>a&nbsp;</li>"},
  };
  for (const TCase& c : cases) {
    // A fresh document per case, because the counter would otherwise carry on and the second case
    // would show "2.".
    TListBodyDocument doc;
    doc.LabelWidth = c.Width;
    SetLabelLevel(doc, c.Follow, c.Jc, c.LevelProps);
    // Has to come after SetLabelLevel, which sets the name to Arial.
    doc.FFonts[0].Name = platform::Utf8ToString(c.FontName);
    std::vector<TWordProperty> props = {Ilfo(1), Ilvl(0)};
    for (const TWordProperty& p : c.ParaProps) props.push_back(p);
    const std::string body = doc.Convert({{doc.Style(props), u"a\r"}});
    // Cuts out the item alone, so the attributes of the ol around it do not matter to the cases.
    const size_t li = body.find("<li");
    EXPECT_EQ(body.substr(li, body.find("</ol>") - li), c.Expected) << c.Name;
  }
}

TEST(WordListBody, TheLabelMeasuresInTheDefaultFontAndItsCase) {
  TListBodyDocument doc;
  doc.LabelWidth = 44;
  // Upper case through sprmCFCaps of the level; bold through the paragraph.
  SetLabelLevel(doc, 0, 0, {{0x083B, {1}}});
  doc.FListLevels[0].Lvlf[4] = 4;
  // The counter already stands at 1, so this paragraph is number 2: "b" in lower letters, measured
  // as "B" because of the capitals.
  doc.FListOverrides[0].Counters[0] = 1;
  doc.Convert({{doc.Style({Ilfo(1), Ilvl(0), {0x0835, {1}}}), u"a\r"}});
  ASSERT_EQ(doc.Measured.size(), 1u);
  EXPECT_EQ(doc.Measured[0].substr(0, 3), "B.|");
  EXPECT_NE(doc.Measured[0].find("Arial"), std::string::npos) << doc.Measured[0];
  EXPECT_NE(doc.Measured[0].find("|b"), std::string::npos) << doc.Measured[0];
}

// Opens the protected ListLabelWidthPx to the test without overriding it, so the real measuring
// runs.
class TMeasuringDocument : public vyk::TWordDocument {
 public:
  double Width(const String& Families) { return ListLabelWidthPx(Families, 11, false, false, u"1.1."); }
};

TEST(WordListBody, LabelsMeasureInTheFirstFamilyThatMeasures) {
  TMeasuringDocument doc;
  const double dejaVu = vyk::GdiTextWidthPx(u"DejaVu Sans", 11, false, false, u"1.1.");
  // Guards the comparisons below: if the font were missing, its width could be 0 and equal the
  // result of a failed lookup.
  ASSERT_GT(dejaVu, 10);
  EXPECT_EQ(doc.Width(u"DejaVu Sans"), dejaVu);
  // Blanks around names and either kind of quote are dropped, an unknown face passes the turn to
  // the next, and the first that measures decides, so serif plays no part.
  EXPECT_EQ(doc.Width(u" 'No Such Face' , \"DejaVu Sans\", serif"), dejaVu);
  EXPECT_EQ(doc.Width(u"No Such Face,  DejaVu Sans  "), dejaVu);
  // An unclosed quote ends the list.
  EXPECT_EQ(doc.Width(u"'No Such Face, DejaVu Sans"), 0);
  // When no family measures, the result is 0, the width that the label cases treat as unmeasured.
  EXPECT_EQ(doc.Width(u"No Such Face"), 0);
  EXPECT_EQ(doc.Width(u""), 0);
}

}  // namespace
}  // namespace tests::word
