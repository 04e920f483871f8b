// Border values, the facts of a row's table properties, cell shading and the placement
// CSS of frames, each over hand-made property lists.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/vyk/htoffice/word/WordSprmBuilders.h"
#include "vyk/htmlcss/CSSStyleSet.h"
#include "vyk/htmlpars/HtmlNode.h"
#include "vyk/htoffice/word/WordBorders.h"
#include "vyk/htoffice/word/WordDocument.h"
#include "vyk/htoffice/word/WordFrame.h"
#include "vyk/htoffice/word/WordProperty.h"

namespace tests::word {
namespace {

using platform::String;
using vyk::TWordProperty;
using vyk::TWordPropertyList;


TEST(WordBorders, Brc80Values) {
  struct TCase {
    std::vector<uint8_t> Bytes;
    bool Nil;
    int32_t Space;
    const char* Css;
  };
  const TCase cases[] = {
      {{0xFF, 0xFF, 0xFF, 0xFF}, true, 0, ""},
      {{4, 0, 1, 3}, true, 0, ""},                     // brcType 0
      {{1, 1, 1, 0}, false, 0, "solid #000000 .25pt"},  // at least 2 eighths
      {{4, 1, 1, 0}, false, 0, "solid #000000 .5pt"},
      {{8, 3, 0, 0x22}, false, 2, "double  1pt"},  // auto colour leaves two spaces; the shadow bit is no space
      {{12, 6, 6, 5}, false, 5, "dotted #ff0000 1.5pt"},
      {{6, 9, 2, 0}, false, 0, "dashed #0000ff .75pt"},
      {{6, 22, 2, 0}, false, 0, "solid #0000ff .75pt"},
      {{6, 1, 2}, false, 0, "solid #0000ff .75pt"},  // short: no space, a value
      {{6}, false, 0, ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.Bytes));
    EXPECT_EQ(vyk::Brc80IsNil(c.Bytes), c.Nil);
    EXPECT_EQ(vyk::Brc80Space(c.Bytes), c.Space);
    EXPECT_EQ(Utf8(vyk::Brc80Css({0x6424, c.Bytes})), c.Css);
  }
}

TEST(WordBorders, BrcAndCellBrcValues) {
  const std::pair<std::vector<uint8_t>, const char*> brc[] = {
      {{0xFF, 0, 0, 0, 6, 1, 0, 0}, "solid #ff0000 .75pt"},
      {{0, 0, 0, 0xFF, 4, 3, 0, 0}, "double black .5pt"},
      {{0, 0, 0, 0, 1, 1, 0, 0}, "solid #000000 .12pt"},  // no minimum width; the writer rounds .125 to even
      {{0, 0, 0, 0, 12, 70, 0, 0}, "solid #000000 12pt"},  // an art border in points
      {{0, 0, 0, 0, 12, 255, 0, 0}, ""},
      {{0, 0, 0, 0, 12, 0, 0, 0}, ""},
  };
  for (const auto& [bytes, css] : brc) EXPECT_EQ(Utf8(vyk::BrcCss(bytes)), css) << testing::PrintToString(bytes);
  const std::pair<std::vector<uint8_t>, const char*> cell[] = {
      {{4, 1, 6, 0}, "solid #ff0000 .5pt"},
      {{1, 7, 0, 0}, "dashed .25pt"},
      {{16, 3, 1, 0}, "double #000000 2pt"},
      {{0xFF, 0xFF, 0, 0}, ""},
      {{4, 0, 6, 0}, ""},
  };
  for (const auto& [bytes, css] : cell) EXPECT_EQ(Utf8(vyk::CellBrcCss(bytes)), css) << testing::PrintToString(bytes);
}

TEST(WordTableFacts, RowCssTakesTheInsideBordersAndTheHeight) {
  // Six Brc80: the outer four are not drawn, inside horizontal red, inside vertical none.
  std::vector<uint8_t> borders(24, 0);
  for (size_t i = 0; i < 16; i += 4) borders[i] = 8, borders[i + 1] = 1;
  borders[16] = 4, borders[17] = 1, borders[18] = 6;
  TWordPropertyList row = List({Byte(0x3403, 1), Word(0x9407, -300), Byte(0x560B, 1), {0xD605, borders}});
  EXPECT_EQ(Utf8(row.TableRowCss()),
            "page-break-inside:avoid;height:20px;direction:rtl;border-top:solid #ff0000 .5pt;border-bottom:solid "
            "#ff0000 .5pt;");
  // A later inside-vertical border joins; a cut-off one and a zero height add nothing.
  borders[21] = 1;
  row = List({Word(0x9407, 0), {0xD605, borders}, {0xD605, std::vector<uint8_t>(borders.begin(), borders.begin() + 22)},
              Byte(0x3619, 0)});
  EXPECT_EQ(Utf8(row.TableRowCss()),
            "border-top:solid #ff0000 .5pt;border-bottom:solid #ff0000 .5pt;border-left:solid .25pt;border-right:solid "
            ".25pt;");
}

TWordProperty Padding(uint16_t Code, uint8_t First, uint8_t Lim, uint8_t Sides, uint8_t Fts, uint16_t Width) {
  return {Code, {First, Lim, Sides, Fts, static_cast<uint8_t>(Width & 0xFF), static_cast<uint8_t>(Width >> 8)}};
}

TEST(WordTableFacts, CellPadding) {
  int32_t t = -1, l = -1, b = -1, r = -1;
  EXPECT_FALSE(List({}).TableCellPadding(0, t, l, b, r));
  EXPECT_EQ(t + l + b + r, 0);
  EXPECT_TRUE(List({Word(0x9602, -100)}).TableCellPadding(0, t, l, b, r));
  EXPECT_EQ(l, 0);
  EXPECT_EQ(r, 0);
  // Twips only; a per-cell entry over the default, for the cells of its range.
  const TWordPropertyList row = List({Padding(0xD632, 0, 2, 15, 3, 60), Padding(0xD634, 0, 0, 15, 3, 100),
                                      Padding(0xD632, 1, 3, 2, 2, 500), Word(0x9602, 108)});
  EXPECT_TRUE(row.TableCellPadding(0, t, l, b, r));
  EXPECT_EQ(std::vector<int32_t>({t, l, b, r}), std::vector<int32_t>({60, 60, 60, 60}));
  EXPECT_TRUE(row.TableCellPadding(2, t, l, b, r));
  EXPECT_EQ(std::vector<int32_t>({t, l, b, r}), std::vector<int32_t>({100, 100, 100, 100}));
  EXPECT_FALSE(List({Padding(0xD632, 0, 2, 15, 2, 60)}).TableCellPadding(0, t, l, b, r));
  EXPECT_TRUE(List({Padding(0xD634, 0, 0, 8, 3, 40000)}).TableCellPadding(0, t, l, b, r));
  EXPECT_EQ(r, 31680);
  EXPECT_EQ(l, 0);
}

TEST(WordTableFacts, LeftOffsetAlignAndRtl) {
  const TWordProperty def{0xD608, {1, 0x2C, 0x01, 0x10, 0x0E}};  // one cell from 300 twips
  int32_t offset = 0;
  EXPECT_FALSE(List({}).TableLeftOffset(false, offset));
  EXPECT_TRUE(List({def, Word(0x9601, -50)}).TableLeftOffset(false, offset));
  EXPECT_EQ(offset, 250);
  EXPECT_FALSE(List({def, Byte(0x360D, 0x20)}).TableLeftOffset(false, offset));
  EXPECT_FALSE(List({def, Word(0x548A, 1)}).TableLeftOffset(false, offset));
  EXPECT_FALSE(List({def, Word(0x940E, -8)}).TableLeftOffset(true, offset));
  EXPECT_TRUE(List({def, Word(0x940E, 200)}).TableLeftOffset(true, offset));
  EXPECT_EQ(offset, -45);
  EXPECT_TRUE(List({def, Word(0x9602, 80)}).TableLeftOffset(true, offset));
  EXPECT_EQ(offset, -80);

  EXPECT_EQ(List({}).TableAlign(), 0);
  EXPECT_EQ(List({Word(0x5400, 2), Word(0x548A, 1)}).TableAlign(), 1);
  EXPECT_EQ(List({Word(0x5400, 2)}).TableAlign(), 2);
  EXPECT_EQ(List({Word(0x5400, 2), Byte(0x560B, 1)}).TableAlign(), 0);
  EXPECT_EQ(List({Word(0x548A, 3)}).TableAlign(), 0);

  int32_t jc = -1, left = -1;
  EXPECT_FALSE(List({def}).TableRtlGeometry(jc, left));
  EXPECT_TRUE(List({def, Byte(0x560B, 1), Word(0x5400, 2), Word(0x548A, 1), Word(0x9601, 15)}).TableRtlGeometry(jc, left));
  EXPECT_EQ(jc, 2);
  EXPECT_EQ(left, 315);
}

// A row of cells; a style of "-" leaves the cell without one.
std::unique_ptr<vyk::THtmlNode> Row(std::vector<std::pair<String, String>> Cells) {
  std::unique_ptr<vyk::THtmlNode> row(vyk::THtmlNode::Create(u"tr"));
  for (const auto& [tag, style] : Cells) {
    vyk::THtmlNode* cell = vyk::THtmlNode::Create(tag);
    if (!style.empty()) cell->SetAttr(u"style", style);
    row->AddNode(cell);
  }
  return row;
}

TEST(WordTableFacts, CellShadingGoesToTheCellsInOrder) {
  vyk::TWordDocument doc;
  auto row = Row({{u"td", u""}, {u"th", u""}, {u"td", u"width:5px;"}, {u"td", u""}});
  doc.SetNode(row.get());
  // Cell 1: fore red, back blue (the back wins); cell 2: back auto (31); one byte for cell 3.
  const uint16_t shd1 = 6 | 2 << 5;
  const uint16_t shd2 = 1 | 31 << 5;
  doc.CellShd80Css({0xD612, {shd1 & 0xFF, shd1 >> 8, shd2 & 0xFF, shd2 >> 8, 7}});
  EXPECT_EQ(Utf8(row->InnerHTML()),
            "<td style=\"background: #ff0000;background: #0000ff;\"></td><th></th><td style=\"width:5px;background: "
            "#000000;\"></td><td></td>");
  // A pattern blends its colours by its share: 10% black over the automatic (white)
  // back, 50% red over yellow.
  row = Row({{u"td", u""}, {u"td", u""}});
  doc.SetNode(row.get());
  const uint16_t tenPercent = 1 | 0 << 5 | 3 << 10;
  const uint16_t half = 6 | 7 << 5 | 8 << 10;
  doc.CellShd80Css({0xD612, {tenPercent & 0xFF, tenPercent >> 8, half & 0xFF, half >> 8}});
  EXPECT_EQ(Utf8(row->InnerHTML()), "<td style=\"background: #e6e6e6;\"></td><td style=\"background: #ff8000;\"></td>");
  // Shd records: an automatic fore colour takes the back colour; the last record is cut short.
  row = Row({{u"td", u""}, {u"td", u""}});
  doc.SetNode(row.get());
  doc.CellShdCss({0xD612, {0, 0, 0, 0xFF, 0x10, 0x20, 0x30, 0, 0, 0, 0, 0, 0x80, 0}});
  EXPECT_EQ(Utf8(row->InnerHTML()), "<td style=\"background: #102030;\"></td><td style=\"background: #000000;\"></td>");
}

// A document with a first section of 816 x 1056 px, margins 96 px all round.
class TFrameDocument : public vyk::TWordDocument {
 public:
  TFrameDocument() {
    FPageWidthPx = 816;
    FPageHeightPx = 1056;
    FMarginsPx = {96, 96, 96, 96};
    vyk::TWordSection section;
    section.PageWidthPx = 816;
    section.PageHeightPx = 1056;
    section.TopPx = section.BottomPx = section.LeftPx = section.RightPx = 96;
    section.FooterDistPx = 48;
    FSections.push_back(section);
  }
  std::string Css(std::vector<TWordProperty> Para, bool AllFrames = false, const TWordPropertyList* Table = nullptr) {
    return Utf8(vyk::WordFramePropsToCss(List(std::move(Para)), *this, AllFrames, Table));
  }
};

// pcVert and pcHorz into a position code byte.
TWordProperty Pc(uint16_t Code, int Vert, int Horz) { return Byte(Code, static_cast<uint8_t>(Vert << 4 | Horz << 6)); }

TEST(WordFrame, CentredHeaderFrameSpansThePage) {
  TFrameDocument doc;
  doc.FInHeaderFooter = true;
  doc.FFrameId = 1;
  doc.FHfHeaderDist = 48;
  EXPECT_EQ(doc.Css({Word(0x8418, -4), Pc(0x261B, 1, 2), Word(0x8419, 1440)}),
            "left:0px;max-width:816px;position:absolute;text-align:center;top:48px;width:816px;");
  // Margin-relative: the text column.
  EXPECT_EQ(doc.Css({Word(0x8418, -4), Pc(0x261B, 1, 0), Word(0x8419, 1440)}),
            "left:96px;max-width:624px;position:absolute;text-align:center;top:48px;width:624px;");
  // Several paragraphs share the frame: full width without centring.
  doc.FFrameId = 2;
  EXPECT_EQ(doc.Css({Word(0x8418, -4), Pc(0x261B, 1, 2), Word(0x8419, 1440)}),
            "left:0px;max-width:816px;position:absolute;top:48px;width:816px;");
}

TEST(WordFrame, OutsideFramesFollowThePageSide) {
  TFrameDocument doc;
  doc.FInHeaderFooter = true;
  doc.FEvenPageStory = true;
  EXPECT_EQ(doc.Css({Word(0x8418, -16)}), "max-width:624px;");
  doc.FEvenPageStory = false;
  EXPECT_EQ(doc.Css({Word(0x8418, -16)}), "float:right;max-width:624px;");
  // Inside is the mirror; right always floats right.
  EXPECT_EQ(doc.Css({Word(0x8418, -12)}), "max-width:624px;");
  doc.FEvenPageStory = true;
  EXPECT_EQ(doc.Css({Word(0x8418, -12)}), "float:right;max-width:624px;");
  EXPECT_EQ(doc.Css({Word(0x8418, -8)}), "float:right;max-width:624px;");
}

TEST(WordFrame, BodyFramesAreRelativeUnlessAllFrames) {
  TFrameDocument doc;
  EXPECT_EQ(doc.Css({Pc(0x261B, 2, 0), Word(0x8419, 240)}), "max-width:624px;position:relative;top:16px;");
  EXPECT_EQ(doc.Css({Pc(0x261B, 2, 0), Word(0x8419, 240)}, true), "max-width:624px;position:absolute;top:16px;");
  // Page-relative: the page's top margin is taken off; a left on the page loses the margin.
  EXPECT_EQ(doc.Css({Pc(0x261B, 1, 2), Word(0x8419, 2880), Word(0x8418, 2160), Word(0x841A, 1500)}),
            "left:48px;max-width:624px;position:absolute;top:96px;width:100px;");
  // The special vertical positions write nothing.
  EXPECT_EQ(doc.Css({Pc(0x261B, 1, 2), Word(0x8419, -8)}), "max-width:624px;");
}

TEST(WordFrame, FloatingTablesTakeTheTablePositionAndLeaveWrapTexts) {
  TFrameDocument doc;
  doc.FListsActive = true;
  // The table's positions replace the paragraph's.
  const TWordPropertyList table = List({Pc(0x360D, 2, 0), Word(0x940E, 300), Word(0x940F, -300), Word(0x9410, 180),
                                        Word(0x941E, -30)});
  EXPECT_EQ(doc.Css({Word(0x8418, 3000), Word(0x8419, 3000)}, false, &table),
            "left:20px;max-width:624px;position:relative;top:-20px;");
  EXPECT_EQ(Utf8(doc.FWrapPin), "12,0");
  EXPECT_EQ(Utf8(doc.FWrapDrop), "");
  const TWordPropertyList below = List({Pc(0x360D, 2, 0), Word(0x940F, 300)});
  EXPECT_EQ(doc.Css({}, false, &below), "max-width:624px;position:relative;top:20px;");
  EXPECT_EQ(Utf8(doc.FWrapPin), "");
  EXPECT_EQ(Utf8(doc.FWrapDrop), "20");
  // A section shifted sideways moves page-relative relative frames back.
  doc.FSectionSideMargin = 10;
  const TWordPropertyList page = List({Pc(0x360D, 2, 2), Word(0x940E, 3000), Word(0x940F, 300)});
  EXPECT_EQ(doc.Css({}, false, &page), "left:94px;max-width:624px;position:relative;top:20px;");
}

TEST(WordFrame, FooterFramesArePinnedWithTheirTopMargin) {
  TFrameDocument doc;
  doc.FInHeaderFooter = doc.FInFooter = true;
  // Paragraph-relative: absolute with the position as top margin; the left becomes a margin.
  EXPECT_EQ(doc.Css({Pc(0x261B, 2, 0), Word(0x8419, 300), Word(0x8418, 150)}),
            "left:auto;margin-left:106px;margin-top:20px;max-width:624px;position:absolute;top:auto;width:624px;");
  // Page-relative: above the footer's own top (1056 - 96 - 48 = 912).
  EXPECT_EQ(doc.Css({Pc(0x261B, 1, 2), Word(0x8419, 14400)}), "max-width:624px;position:absolute;top:48px;");
}

TEST(WordFrame, HeaderFrameReachingTheBodyPushesItDown) {
  TFrameDocument doc;
  doc.FInHeaderFooter = true;
  doc.FHfHeaderDist = 48;
  doc.FHfTopMargin = 96;
  doc.FHfLeftMargin = 96;
  doc.FHfTextRight = 720;
  doc.FHfBodyLimit = 900;
  const std::vector<TWordProperty> frame = {Pc(0x261B, 1, 2), Byte(0x2423, 1), Word(0x442B, 1500), Word(0x8419, 720),
                                            Word(0x8418, 1440), Word(0x841A, 3000)};
  EXPECT_EQ(vyk::FrameReachesBody(List(frame), doc), 148);
  doc.Css(frame);
  EXPECT_EQ(doc.FHfPushBottom, 148);
  // Without wrapping, or wholly left of the text column, it does not reach the body.
  std::vector<TWordProperty> noWrap = frame;
  noWrap[1] = Byte(0x2423, 2);
  EXPECT_EQ(vyk::FrameReachesBody(List(noWrap), doc), 0);
  std::vector<TWordProperty> leftOf = frame;
  leftOf[4] = Word(0x8418, 0);
  leftOf[5] = Word(0x841A, 1440);
  EXPECT_EQ(vyk::FrameReachesBody(List(leftOf), doc), 0);
}

}  // namespace
}  // namespace tests::word
