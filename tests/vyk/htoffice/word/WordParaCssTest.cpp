// Paragraph properties to CSS and the tab-stop model, over hand-made property lists.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/vyk/htoffice/word/WordSprmBuilders.h"
#include "vyk/htoffice/word/WordDocument.h"
#include "vyk/htoffice/word/WordParaCss.h"
#include "vyk/htoffice/word/WordProperty.h"

namespace tests::word {
namespace {

using platform::String;
using vyk::TWordProperty;
using vyk::TWordPropertyList;
using vyk::TWordTabStops;

// The line value goes in as a little-endian 16-bit word in two's complement, then the multiplier
// flag as a second word. Line(-300, 0) becomes D4 FE 00 00.
TWordProperty Line(int32_t DyaLine, uint8_t Mult) {
  return {0x6412, {static_cast<uint8_t>(DyaLine & 0xFF), static_cast<uint8_t>((DyaLine >> 8) & 0xFF), Mult, 0}};
}
// Low byte first. Masking the int keeps its two's complement, so negative positions and tolerances
// go in as they are: -20 becomes EC FF.
void PutWord(std::vector<uint8_t>& Out, int32_t V) {
  Out.push_back(static_cast<uint8_t>(V & 0xFF));
  Out.push_back(static_cast<uint8_t>((V >> 8) & 0xFF));
}
// sprmPChgTabsPapx: deletions, then additions with their kinds.
TWordProperty TabsPapx(std::vector<int32_t> Del, std::vector<std::pair<int32_t, uint8_t>> Add) {
  // Both counts are one byte, so a list must stay below 256 entries. All added positions come
  // before all kinds, hence the two loops. TabsPapx({}, {{720, 0}}) gives 00 01 D0 02 00.
  std::vector<uint8_t> d{static_cast<uint8_t>(Del.size())};
  for (int32_t v : Del) PutWord(d, v);
  d.push_back(static_cast<uint8_t>(Add.size()));
  for (const auto& a : Add) PutWord(d, a.first);
  for (const auto& a : Add) d.push_back(a.second);
  return {0xC60D, d};
}
// sprmPChgTabs: deletions with their tolerances, then additions.
TWordProperty ChgTabs(std::vector<std::pair<int32_t, int32_t>> Del, std::vector<std::pair<int32_t, uint8_t>> Add) {
  // Unlike the form above, a word of tolerance per deletion follows the deleted positions, before
  // the count of additions. ChgTabs({{1440, -20}}, {}) gives 01 A0 05 EC FF 00.
  std::vector<uint8_t> d{static_cast<uint8_t>(Del.size())};
  for (const auto& del : Del) PutWord(d, del.first);
  for (const auto& del : Del) PutWord(d, del.second);
  d.push_back(static_cast<uint8_t>(Add.size()));
  for (const auto& a : Add) PutWord(d, a.first);
  for (const auto& a : Add) d.push_back(a.second);
  return {0xC615, d};
}

// The document comes last here but third in the function under test, so that most cases can leave
// it out; a null document stands for a paragraph read without one.
std::string Css(std::vector<TWordProperty> Props, bool AsPadding = false, bool IsListLevel = false, bool HasTab = false,
                const vyk::TWordDocument* Doc = nullptr) {
  return Utf8(vyk::WordParaPropsToCss(List(std::move(Props)), AsPadding, Doc, IsListLevel, HasTab));
}

// Lengths are in twips, 15 to a pixel: 720 gives 48px and -150 gives -10px. A line height with the
// multiplier flag is the value over 240 plus 0.2, so 360 gives 1.5 + 0.2 = 1.7. Without the flag,
// a negative value is an exact height, and -300 gives 20px.
TEST(WordParaCss, TheSprmTable) {
  struct TCase {
    std::vector<TWordProperty> Props;
    // The whole text is compared, so the order counts too: declarations come out sorted by name,
    // whatever the order of the properties.
    const char* Css;
  };
  // When a property repeats, the later one wins, even if it only takes the earlier declaration
  // away. The first border byte is the width in eighths of a point (8 gives 1pt, 4 gives .5pt) and
  // the last is the padding. Colour 0 writes no colour, which leaves the two spaces after
  // "double". In the shading rows, FF in the byte after the three colour bytes means no
  // background.
  const TCase cases[] = {
      {{Byte(0x2403, 1), Byte(0x2403, 2)}, "text-align:right;"},
      {{Byte(0x2461, 4)}, "text-align:justify;"},
      {{Byte(0x2461, 9)}, ""},
      {{Byte(0x2441, 1), Byte(0x2441, 0)}, ""},
      {{Byte(0x2441, 0x81)}, "direction:rtl;"},
      {{Byte(0x2405, 0x81), Byte(0x2407, 1)}, "page-break-before:always;page-break-inside:avoid;"},
      {{Byte(0x2431, 1), Byte(0x2434, 0)}, "page-break-inside:avoid;word-break:break-word;"},
      {{Line(240, 1)}, "line-height:1.2;"},
      {{Line(360, 1)}, "line-height:1.7;"},
      {{Line(480, 1)}, "line-height:2.2;"},
      {{Line(120, 1)}, "line-height:.7;"},
      {{Line(-300, 0)}, "line-height:20px;"},
      {{Line(-240, 0)}, "line-height:16px;"},
      {{Line(300, 0)}, ""},        // at least
      {{Line(32000, 1)}, ""},      // beyond 22 inches
      {{Line(-32000, 0)}, ""},     // beyond 22 inches
      {{Word(0x840F, 720), Word(0x840E, -150), Word(0xA413, 240), Word(0xA414, 90)},
       "margin-bottom:6px;margin-left:48px;margin-right:-10px;margin-top:16px;"},
      {{Word(0x8460, -360)}, "text-indent:-24px;"},
      {{Word(0x8460, 360), Word(0x8460, 0)}, ""},
      {{Word(0x8411, 360)}, "text-indent:24px;"},
      {{Word(0x8460, 360), Word(0x8411, -360)}, ""},
      // The newer forms of the indents give them in a list without the 80-forms (files
      // of other programs); with them, the 80-forms alone count, whatever the order.
      {{Word(0x845E, 720), Word(0x845D, 360), Word(0x442D, 0x1234)}, "margin-left:48px;margin-right:24px;"},
      {{Word(0x845E, 720), Word(0x840F, 360), Word(0x845D, 150), Word(0x840E, 0)}, "margin-left:24px;margin-right:0px;"},
      {{Word(0x840F, 360), Word(0x845E, 720)}, "margin-left:24px;"},
      {{{0x6424, {8, 1, 6, 4}}, {0x6427, {4, 3, 0, 0}}},
       "border-right:double  .5pt;border-top:solid #ff0000 1pt;padding-top:4pt;"},
      {{{0x6426, {0xFF, 0xFF, 0xFF, 0xFF}}}, ""},
      {{{0xC64D, {0, 0, 0, 0xFF, 0xCC, 0xDD, 0xEE, 0, 0, 0}}}, "background-color:#ccddee;"},
      {{{0xC64D, {0, 0, 0, 0xFF, 0xCC, 0xDD, 0xEE, 0, 0, 0}}, {0xC64D, {0, 0, 0, 0xFF, 0, 0, 0, 0xFF, 0, 0}}}, ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Css);
    EXPECT_EQ(Css(c.Props), c.Css);
  }
}

// CSS padding cannot be negative, so as padding the top -120 and left -30 become 0px instead of
// vanishing, while 60 gives 4px.
TEST(WordParaCss, CellsPadAndListLevelsDropNegativeIndents) {
  EXPECT_EQ(Css({Word(0xA413, -120), Word(0xA414, 60), Word(0x840F, -30)}, true),
            "padding-bottom:4px;padding-left:0px;padding-top:0px;");
  // A list level loses a hanging indent but keeps a positive first-line indent.
  EXPECT_EQ(Css({Word(0x8460, -360)}, false, true), "");
  EXPECT_EQ(Css({Word(0x8460, 360)}, false, true), "text-indent:24px;");
}

// The -4 in 0x8418 centres the frame only inside a header or footer, where it overrides the
// paragraph's own left alignment. The header flag stays set for the later checks, so each of them
// fails for one reason: the added 0x841A value, a non-zero frame id or a null document.
TEST(WordParaCss, CentredHeaderFrames) {
  vyk::TWordDocument doc;
  const std::vector<TWordProperty> frame = {Byte(0x2403, 0), Word(0x8418, -4)};
  EXPECT_EQ(Css(frame, false, false, false, &doc), "text-align:left;");
  doc.FInHeaderFooter = true;
  EXPECT_EQ(Css(frame, false, false, false, &doc), "text-align:center;");
  EXPECT_FALSE(vyk::IsCentredHeaderFrame(List({Word(0x8418, -4), Word(0x841A, 1440)}), &doc));
  doc.FFrameId = 2;
  EXPECT_FALSE(vyk::IsCentredHeaderFrame(List(frame), &doc));
  EXPECT_FALSE(vyk::IsCentredHeaderFrame(List(frame), nullptr));
}

TEST(WordParaCss, TabStopsOfBothModels) {
  // The hanging indent makes a stop at the indent, only for a paragraph with a tab.
  EXPECT_EQ(Css({Word(0x840F, 720), Word(0x8460, -360)}, false, false, true),
            "margin-left:48px;tab-stops: 48px;text-indent:-24px;");
  EXPECT_EQ(Css({Word(0x840F, 720), Word(0x8460, -360)}), "margin-left:48px;text-indent:-24px;");
  // 0xFE98 is -360 as a 16-bit word. In the 0x8411 form it gives neither an indent nor a stop.
  EXPECT_EQ(Css({Word(0x840F, 720), Word(0x8411, 0xFE98)}, false, false, true), "margin-left:48px;");
  // Right-to-left: the right indent.
  EXPECT_EQ(Css({Byte(0x2441, 1), Word(0x840E, 360), Word(0x8460, -360)}, false, false, true),
            "direction:rtl;margin-right:24px;tab-stops: 24px;text-indent:-24px;");
  // "left" is written out only after a stop of another kind: the first stop is a bare 48px, the
  // fourth needs "left 200px".
  const TWordProperty four = TabsPapx({}, {{720, 0}, {1440, 1}, {2160, 2}, {3000, 0}});
  EXPECT_EQ(Utf8(vyk::TabStopsCss(List({four}), false, false, 0, 0, false)), " 48px center 96px right 144px left 200px");
  EXPECT_EQ(Utf8(vyk::TabStopsCss(List({four}), false, true, 0, 0, false)), " 48px center 96px right 144px left 200px");
  // 1444 / 15 is 96.27, which the tab model keeps to two decimals.
  const TWordProperty decimal = TabsPapx({}, {{1444, 3}});
  EXPECT_EQ(Utf8(vyk::TabStopsCss(List({decimal}), false, true, 0, 0, false)), " word decimal 96.27px");
  // Without the tab model a decimal tab is a left one, whole pixels.
  EXPECT_EQ(Utf8(vyk::TabStopsCss(List({decimal}), false, false, 0, 0, false)), " 96px");
  // A decimal tab becomes a cell one either through the in-table property 0x2416 or through the
  // padding mode that cells use.
  EXPECT_EQ(Css({Byte(0x2416, 1), TabsPapx({}, {{540, 3}})}), "tab-stops: cell decimal 36px;");
  EXPECT_EQ(Css({TabsPapx({}, {{540, 3}})}, true), "tab-stops: cell decimal 36px;");
  EXPECT_EQ(Css({TabsPapx({}, {{540, 3}})}), "tab-stops: 36px;");
  // Bar tabs are skipped by the tab model, negative positions by the other.
  const TWordProperty odd = TabsPapx({}, {{-300, 0}, {600, 4}, {900, 2}});
  EXPECT_EQ(Utf8(vyk::TabStopsCss(List({odd}), false, true, 0, 0, false)), " -20px right 60px");
  EXPECT_EQ(Utf8(vyk::TabStopsCss(List({odd}), false, false, 0, 0, false)), " 40px right 60px");
  // A list level reads only sprmPChgTabsPapx.
  EXPECT_EQ(Utf8(vyk::TabStopsCss(List({ChgTabs({}, {{720, 0}})}), true, false, 0, 0, false)), "");
  EXPECT_EQ(Utf8(vyk::TabStopsCss(List({ChgTabs({}, {{720, 0}})}), false, false, 0, 0, false)), " 48px");
}

// Position and kind of each stop in stored order, so the expected strings also check the sorting.
std::string Dump(const TWordTabStops& Tabs) {
  std::string s;
  for (const auto& t : Tabs) s += std::to_string(t.Position) + "/" + std::to_string(t.Kind) + " ";
  return s;
}

// One list runs through all the steps, so each expected text depends on the merges before it.
TEST(WordParaCss, MergeTabStopsDeletesWithinToleranceAndKeepsOrder) {
  TWordTabStops tabs;
  // Only the low bits of the kind byte count: 0x23 is stored as 3.
  vyk::MergeTabStops(TabsPapx({}, {{1461, 0}, {1425, 1}, {1460, 2}, {3000, 0x23}}), tabs);
  EXPECT_EQ(Dump(tabs), "1425/1 1460/2 1461/0 3000/3 ");
  // The tolerance works by its size, limits included: 1425 and 1460 lie within 20 of 1440 and go,
  // 1461 is 21 away and stays.
  vyk::MergeTabStops(ChgTabs({{1440, -20}}, {}), tabs);
  EXPECT_EQ(Dump(tabs), "1461/0 3000/3 ");
  // A held position changes only its kind; a new one goes to its sorted place.
  vyk::MergeTabStops(TabsPapx({}, {{3000, 1}, {100, 2}}), tabs);
  EXPECT_EQ(Dump(tabs), "100/2 1461/0 3000/1 ");
  // Without tolerance only the exact position goes.
  vyk::MergeTabStops(TabsPapx({1460, 100}, {}), tabs);
  EXPECT_EQ(Dump(tabs), "1461/0 3000/1 ");
  // Cut-off operands: the added part past the end, a missing kind byte reads 0.
  vyk::MergeTabStops({0xC60D, {}}, tabs);
  // Three deletions are announced but only one is there, B5 05 or 1461; it still applies.
  vyk::MergeTabStops({0xC60D, {3, 0xB5, 0x05}}, tabs);
  EXPECT_EQ(Dump(tabs), "3000/1 ");
  // Of two announced additions only the first position is whole, so 16 is added and the lone 0x20
  // is dropped.
  vyk::MergeTabStops({0xC60D, {0, 2, 0x10, 0x00, 0x20}}, tabs);
  EXPECT_EQ(Dump(tabs), "16/0 3000/1 ");
}

TEST(WordParaCss, MergeTabPropsPutsTheLevelsTabsBeforeTheTail) {
  // The paragraph deletes 720 after the level adds it; the tail stays last.
  const TWordPropertyList para = List({TabsPapx({}, {{1440, 0}}), TabsPapx({720}, {})});
  const TWordPropertyList level = List({Word(0x840F, 720), TabsPapx({}, {{720, 2}})});
  // With a tail of one, the order is add 1440, the level's 720, delete 720, which leaves 96px.
  EXPECT_EQ(Utf8(vyk::MergeTabProps(para, level, 0, 0, 1)), " 96px");
  // Without a tail the level comes last, so the deletion finds nothing yet and 720 survives.
  EXPECT_EQ(Utf8(vyk::MergeTabProps(para, level, 0, 0, 0)), " right 48px left 96px");
  // A tail longer than the paragraph's list counts as none; it does not put the level first.
  EXPECT_EQ(Utf8(vyk::MergeTabProps(para, level, 0, 0, 5)), " right 48px left 96px");
  // The hanging indent's stop stands at the indent passed in, 360 or 24px, and not at the level's
  // own left indent of 720.
  EXPECT_EQ(Utf8(vyk::MergeTabProps(List({}), level, 360, -360, 0)), " 24px right 48px");
}

}  // namespace
}  // namespace tests::word
