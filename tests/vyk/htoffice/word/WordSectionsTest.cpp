// The section table and the column markers: sections from their SEPX, the gutter and
// even-page margins, side shifts of continuous sections, CSS column blocks and the
// nearly-even column test; and the corpus's section documents.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/rtl/BinaryStream.h"
#include "tests/support/TestSupport.h"
#include "tests/vyk/htoffice/word/WordFileBuilder.h"
#include "tests/vyk/htoffice/word/WordSprmBuilders.h"
#include "vyk/htimage/ImageConverter.h"
#include "vyk/htmlpars/HtmlNode.h"
#include "vyk/htoffice/word/WordDocument.h"
#include "vyk/htoffice/word/WordSections.h"

namespace tests::word {
namespace {

namespace fs = std::filesystem;

using platform::String;
using vyk::TWordProperty;
using vyk::TWordSection;

// A SEPX: its 16-bit length, then the sprms.
std::vector<uint8_t> Sepx(const std::vector<TWordProperty>& Props) {
  std::vector<uint8_t> grpprl;
  for (const TWordProperty& p : Props) {
    PutWord(grpprl, grpprl.size(), p.Sprm);
    if (vyk::SprmOperandSize(p.Sprm) < 0) grpprl.push_back(static_cast<uint8_t>(p.Operand.size()));
    grpprl.insert(grpprl.end(), p.Operand.begin(), p.Operand.end());
  }
  std::vector<uint8_t> out;
  PutWord(out, 0, static_cast<uint32_t>(grpprl.size()));
  out.insert(out.end(), grpprl.begin(), grpprl.end());
  return out;
}

// A Word 6/95 SEPX: its 16-bit length, then one-byte codes, with a size byte before a
// variable operand.
std::vector<uint8_t> Sepx6(const std::vector<TWordProperty>& Props) {
  std::vector<uint8_t> grpprl;
  for (const TWordProperty& p : Props) {
    grpprl.push_back(static_cast<uint8_t>(p.Sprm));
    if (vyk::Sprm6OperandSize(static_cast<uint8_t>(p.Sprm)) < 0) grpprl.push_back(static_cast<uint8_t>(p.Operand.size()));
    grpprl.insert(grpprl.end(), p.Operand.begin(), p.Operand.end());
  }
  std::vector<uint8_t> out;
  PutWord(out, 0, static_cast<uint32_t>(grpprl.size()));
  out.insert(out.end(), grpprl.begin(), grpprl.end());
  return out;
}

TWordProperty Indexed(uint16_t Code, uint8_t Index, uint16_t V) {
  return {Code, {Index, static_cast<uint8_t>(V & 0xFF), static_cast<uint8_t>(V >> 8)}};
}

class TSectionDocument : public vyk::TWordDocument {
 public:
  TSectionDocument() {
    FFib[0] = 0xEC;
    FFib[1] = 0xA5;
    FRoot.reset(vyk::THtmlNode::Create(String()));
    FRoot->Parse(u"<div class=\"part docbody\"></div>", true);
    FBodyNode = FNode = static_cast<vyk::THtmlNode*>(FRoot->GetNode(0));
  }
  // Sections from SEPXs placed in the WordDocument stream at 0x100, 0x200, ...; the
  // PlcfSed at 0 of the table stream, CPs as given. Lcb, when not 0, replaces the true one.
  void Read(const std::vector<std::vector<TWordProperty>>& Sections, const std::vector<uint32_t>& Cps, uint32_t Lcb = 0,
            uint32_t FcSepxOf0 = 0x100) {
    std::vector<uint8_t> word(0x100 * (Sections.size() + 1), 0);
    // The PLC at 0x10 of the table stream.
    std::vector<uint8_t> table;
    const size_t n = Sections.size();
    for (size_t i = 0; i <= n; ++i) PutDWord(table, 4 * i, Cps[i]);
    for (size_t i = 0; i < n; ++i) {
      const uint32_t fc = i == 0 ? FcSepxOf0 : static_cast<uint32_t>(0x100 * (i + 1));
      const size_t sed = 4 * (n + 1) + 12 * i;
      PutWord(table, sed, 0);
      PutDWord(table, sed + 2, fc);
      PutWord(table, sed + 6, 0);
      PutDWord(table, sed + 8, 0);
      const std::vector<uint8_t> sepx = IsWord95() ? Sepx6(Sections[i]) : Sepx(Sections[i]);
      if (fc + sepx.size() <= word.size()) std::copy(sepx.begin(), sepx.end(), word.begin() + fc);
    }
    FWordStream = std::make_unique<platform::TMemoryStream>(word);
    std::vector<uint8_t> shifted(0x10, 0);
    shifted.insert(shifted.end(), table.begin(), table.end());
    FTableStream = std::make_unique<platform::TMemoryStream>(shifted);
    ReadSections(0x10, Lcb ? Lcb : static_cast<uint32_t>(4 + 16 * n));
  }
  void Para(const String& Text) {
    FNode = FBodyNode;
    vyk::THtmlNode* div = AddChild(u"div");
    FNode = div;
    AddText(Text);
    FNode = FBodyNode;
  }
  std::string Body() { return Utf8(FBodyNode->InnerHTML()); }
  using vyk::TWordDocument::IsColumnSection;
  using vyk::TWordDocument::PrevPageSection;
  using vyk::TWordDocument::SectionSideShift;
  using vyk::TWordDocument::WriteColumnMarkers;
};

// A page that no section sizes is a section's default A4 page: it was 0 x 0 px, which
// the page CSS wrote as "size: 0px 0px".
TEST(WordSections, NoSectionTableGivesSixteenPixelMarginsAndTheDefaultPage) {
  TSectionDocument doc;
  doc.FTableStream = std::make_unique<platform::TMemoryStream>(std::vector<uint8_t>(64, 0));
  doc.FMarginsPx = {1, 2, 3, 4};
  doc.ReadSections(0, 0);
  EXPECT_EQ(doc.FMarginsPx, (std::array<int32_t, 4>{16, 16, 16, 16}));
  EXPECT_TRUE(doc.FSections.empty());
  EXPECT_EQ(doc.FPageWidthPx, 794);
  EXPECT_EQ(doc.FPageHeightPx, 1123);
  // A page size given before stays.
  TSectionDocument sized;
  sized.FTableStream = std::make_unique<platform::TMemoryStream>(std::vector<uint8_t>(64, 0));
  sized.FPageWidthPx = 600;
  sized.FPageHeightPx = 800;
  sized.ReadSections(0, 0);
  EXPECT_EQ(sized.FPageWidthPx, 600);
  EXPECT_EQ(sized.FPageHeightPx, 800);
  // An lcb too small for one section is no table either.
  doc.FMarginsPx = {1, 2, 3, 4};
  doc.ReadSections(8, 19);
  EXPECT_EQ(doc.FMarginsPx[0], 16);
}

TEST(WordSections, APageFromItsSepxAndTheDefaults) {
  TSectionDocument doc;
  doc.Read({{Word(0xB01F, 12240), Word(0xB020, 15840), Word(0xB021, 1800), Word(0xB022, 1440), Word(0x9023, -1440),
             Word(0x9024, 1080), Word(0xB017, 360), Byte(0x3009, 0), Byte(0x300A, 1)},
            {}},
           {0, 10, 20});
  ASSERT_EQ(doc.FSections.size(), 2u);
  const TWordSection& a = doc.FSections[0];
  EXPECT_EQ(a.PageWidthPx, 816);
  EXPECT_EQ(a.PageHeightPx, 1056);
  EXPECT_EQ(a.LeftPx, 120);
  EXPECT_EQ(a.RightPx, 96);
  EXPECT_EQ(a.TopPx, 96);  // the top margin is taken absolute
  EXPECT_EQ(a.BottomPx, 72);
  EXPECT_EQ(a.HeaderDistPx, 24);
  EXPECT_EQ(a.FooterDistPx, 48);
  EXPECT_EQ(a.BreakCode, 0);
  EXPECT_TRUE(a.TitlePage);
  EXPECT_EQ(a.CpStart, 0);
  EXPECT_EQ(a.CpEnd, 10);
  // No properties: A4, no margins, a new page.
  const TWordSection& b = doc.FSections[1];
  EXPECT_EQ(b.PageWidthPx, 794);
  EXPECT_EQ(b.PageHeightPx, 1123);
  EXPECT_EQ(b.LeftPx, 0);
  EXPECT_EQ(b.BreakCode, 2);
  EXPECT_EQ(b.CpStart, 10);
  EXPECT_EQ(b.CpEnd, 20);
  EXPECT_EQ(doc.FPageWidthPx, 816);
  EXPECT_EQ(doc.FPageHeightPx, 1056);
  EXPECT_EQ(doc.FMarginsPx, (std::array<int32_t, 4>{120, 96, 96, 72}));
}

TEST(WordSections, TheCountIsCutToTheTableAndAStraySepxGivesTheDefaults) {
  TSectionDocument doc;
  // lcb claims 100 sections; the table holds one. Its SEPX lies past the WordDocument stream.
  doc.Read({{Word(0xB01F, 12240)}}, {0, 5}, 4 + 16 * 100, 0x7FFFFFF0);
  ASSERT_EQ(doc.FSections.size(), 1u);
  EXPECT_EQ(doc.FSections[0].PageWidthPx, 794);
  EXPECT_EQ(doc.FSections[0].CpEnd, 5);
  // fcSepx -1: no properties.
  TSectionDocument none;
  none.Read({{Word(0xB01F, 12240)}}, {0, 5}, 0, 0xFFFFFFFF);
  ASSERT_EQ(none.FSections.size(), 1u);
  EXPECT_EQ(none.FSections[0].PageWidthPx, 794);
}

TEST(WordSections, PageNumberRestarts) {
  struct TCase {
    std::vector<std::vector<TWordProperty>> Sections;
    bool Restarts;
    int32_t Start0;
  };
  const TCase cases[] = {
      {{{Byte(0x3011, 1), Word(0x501C, 1)}}, false, 1},
      {{{Byte(0x3011, 1), {0x7044, {5, 0, 0, 0}}}}, true, 5},
      {{{Byte(0x3011, 1)}}, true, 0},
      {{{}, {Byte(0x3011, 1), Word(0x501C, 1)}}, true, 0},
      {{{Byte(0x3011, 0), Word(0x501C, 3)}}, false, 0},
  };
  for (const TCase& c : cases) {
    TSectionDocument doc;
    std::vector<uint32_t> cps;
    for (size_t i = 0; i <= c.Sections.size(); ++i) cps.push_back(static_cast<uint32_t>(10 * i));
    doc.Read(c.Sections, cps);
    EXPECT_EQ(doc.FRestartsPageNumbers, c.Restarts);
    EXPECT_EQ(doc.FSections[0].StartPageNumber, c.Start0);
  }
}

TEST(WordSections, TheGutterAndMirroredEvenPageMargins) {
  const std::vector<TWordProperty> sepx = {Word(0xB021, 1440), Word(0xB022, 1440), Word(0x9023, 1440),
                                           Word(0xB025, 360)};
  TSectionDocument mirrored;
  mirrored.FMirrorMargins = true;
  mirrored.Read({sepx}, {0, 10});
  const TWordSection& m = mirrored.FSections[0];
  EXPECT_EQ(m.LeftPx, 120);
  EXPECT_EQ(m.RightPx, 96);
  EXPECT_TRUE(m.HasEvenMargins);
  EXPECT_EQ(m.EvenLeftPx, 96);
  EXPECT_EQ(m.EvenRightPx, 120);
  EXPECT_EQ(m.EvenTopPx, 96);
  EXPECT_TRUE(mirrored.FAnyEvenMargins);
  EXPECT_EQ(mirrored.FMarginsPx[0], 120);
  // Facing pages without mirroring: the even page keeps its margins and takes the gutter on the right.
  TSectionDocument facing;
  facing.FDopRead = facing.FFacingPages = true;
  facing.Read({{Word(0xB021, 1440), Word(0xB022, 720), Word(0xB025, 360)}}, {0, 10});
  EXPECT_EQ(facing.FSections[0].LeftPx, 120);
  EXPECT_EQ(facing.FSections[0].EvenLeftPx, 96);
  EXPECT_EQ(facing.FSections[0].EvenRightPx, 72);
  TSectionDocument mirror2;
  mirror2.FMirrorMargins = true;
  mirror2.Read({{Word(0xB021, 1440), Word(0xB022, 720), Word(0xB025, 360)}}, {0, 10});
  EXPECT_EQ(mirror2.FSections[0].EvenLeftPx, 48);
  EXPECT_EQ(mirror2.FSections[0].EvenRightPx, 120);
  // Neither: no even-page margins.
  TSectionDocument single;
  single.Read({sepx}, {0, 10});
  EXPECT_FALSE(single.FSections[0].HasEvenMargins);
  EXPECT_FALSE(single.FAnyEvenMargins);
  // At the top, on the right.
  TSectionDocument top;
  top.FGutterAtTop = true;
  top.Read({sepx}, {0, 10});
  EXPECT_EQ(top.FSections[0].TopPx, 120);
  EXPECT_EQ(top.FSections[0].LeftPx, 96);
  std::vector<TWordProperty> rtl = sepx;
  rtl.push_back(Byte(0x322A, 1));
  TSectionDocument right;
  right.Read({rtl}, {0, 10});
  EXPECT_EQ(right.FSections[0].RightPx, 120);
  EXPECT_EQ(right.FSections[0].LeftPx, 96);
  // Word 6/95 files have no gutter adjustment (sprmSDxaLeft 166, sprmSDzaGutter 170).
  TSectionDocument old;
  old.FFib[0] = 0xDC;
  old.FMirrorMargins = true;
  old.Read({{Word(166, 1440), Word(167, 1440), Word(168, 1440), Word(170, 360)}}, {0, 10});
  EXPECT_EQ(old.FSections[0].LeftPx, 96);
  EXPECT_EQ(old.FSections[0].GutterTw, 360);
}

// Word 6/95 section properties have one-byte codes: read as Word 97 sprms they set no
// margin, and the text of Word95.doc ran to the paper's edge.
TEST(WordSections, Word6SectionsReadTheirOwnCodesAndWordsDefaultMargins) {
  TSectionDocument doc;
  doc.FFib[0] = 0xDC;
  // Letter paper, margins 1 inch and 1.5, a two-column continuous section with a line
  // between; the second section sets only its left margin; the third SEPX lies past the
  // stream.
  doc.Read({{Word(164, 12240), Word(165, 15840), Word(166, 1440), Word(167, 2160), Word(168, 1440), Word(169, 720),
             Byte(142, 0), Word(144, 1), Word(145, 360), Byte(158, 1), Word(156, 360)},
            {Word(166, 720)},
            {}},
           {0, 10, 20, 30});
  ASSERT_EQ(doc.FSections.size(), 3u);
  const TWordSection& a = doc.FSections[0];
  EXPECT_EQ(a.PageWidthPx, 816);
  EXPECT_EQ(a.PageHeightPx, 1056);
  EXPECT_EQ(a.LeftPx, 96);
  EXPECT_EQ(a.RightPx, 144);
  EXPECT_EQ(a.TopPx, 96);
  EXPECT_EQ(a.BottomPx, 48);
  EXPECT_EQ(a.HeaderDistPx, 24);
  EXPECT_EQ(a.BreakCode, 0);
  EXPECT_EQ(a.ColumnCount, 2);
  EXPECT_EQ(a.ColumnSpacingTw, 360);
  EXPECT_TRUE(a.LineBetween);
  EXPECT_EQ((std::array<int32_t, 4>{96, 96, 144, 48}), doc.FMarginsPx);
  // What a section does not set: Word's 1.25 inch sides and 1 inch top and bottom.
  const TWordSection& b = doc.FSections[1];
  EXPECT_EQ(b.LeftPx, 48);
  EXPECT_EQ(b.RightPx, 120);
  EXPECT_EQ(b.TopPx, 96);
  EXPECT_EQ(b.BottomPx, 96);
  EXPECT_EQ(b.BreakCode, 2);
  // A SEPX that cannot be read gives the same defaults.
  TSectionDocument lost;
  lost.FFib[0] = 0xDC;
  lost.Read({{Word(166, 1440)}}, {0, 10}, 0, 0xFFFF00);
  EXPECT_EQ(lost.FSections[0].LeftPx, 120);
  EXPECT_EQ(lost.FSections[0].BottomPx, 96);
}

TEST(WordSections, AContinuousSectionWiderOnTheLeftShiftsItsMargins) {
  TSectionDocument doc;
  doc.Read({{Word(0xB021, 1440), Word(0xB022, 1440)}, {Word(0xB021, 1740), Word(0xB022, 1440), Byte(0x3009, 0)}},
           {0, 10, 20});
  int32_t left = -1;
  int32_t right = -1;
  EXPECT_FALSE(doc.SectionSideShift(0, left, right));
  EXPECT_EQ(left, 0);
  ASSERT_TRUE(doc.SectionSideShift(1, left, right));
  EXPECT_EQ(left, 20);
  EXPECT_EQ(right, 0);
  EXPECT_EQ(doc.PrevPageSection(1), 0);
  doc.Para(u"one");
  doc.WriteColumnMarkers(0, 1);
  EXPECT_EQ(doc.Body(), "<div>one</div><doc-colbegin sl=\"20\" sr=\"0\"></doc-colbegin>");
  doc.Para(u"two");
  doc.Para(u"three");
  doc.GroupColumns();
  EXPECT_EQ(doc.Body(), "<div>one</div><div style=\"margin-left:20px;margin-right:0px;\"><div>two</div><div>three</div></div>");
  // A new-page section, or one with even-page margins, does not shift.
  doc.FSections[1].BreakCode = 2;
  EXPECT_FALSE(doc.SectionSideShift(1, left, right));
  doc.FSections[1].BreakCode = 1;
  doc.FSections[0].HasEvenMargins = true;
  EXPECT_FALSE(doc.SectionSideShift(1, left, right));
}

TEST(WordSections, ThreeColumnsWithALineBetweenBecomeACssColumnBlock) {
  TSectionDocument doc;
  doc.Read({{}, {Word(0x500B, 2), Word(0x900C, 720), Byte(0x3019, 1), Byte(0x3009, 0)}, {Byte(0x3009, 0)}},
           {0, 10, 20, 30});
  EXPECT_FALSE(doc.IsColumnSection(0));
  ASSERT_TRUE(doc.IsColumnSection(1));
  EXPECT_EQ(doc.FSections[1].ColumnCount, 3);
  doc.Para(u"before");
  doc.WriteColumnMarkers(0, 1);
  doc.Para(u"a");
  doc.Para(u"b");
  doc.WriteColumnMarkers(1, 2);
  doc.Para(u"after");
  EXPECT_EQ(doc.Body(), "<div>before</div><doc-colbegin cols=\"3\" gap=\"48px\" rule=\"1\"></doc-colbegin><div>a</div>"
                        "<div>b</div><doc-colend></doc-colend><div>after</div>");
  doc.GroupColumns();
  EXPECT_EQ(doc.Body(), "<div>before</div><div style=\"column-count:3;column-gap:48px;column-rule:0.5pt solid #000000;\">"
                        "<div>a</div><div>b</div></div><div>after</div>");
  // A section of three CPs or fewer is no column section.
  doc.FSections[1].CpEnd = 13;
  EXPECT_FALSE(doc.IsColumnSection(1));
}

TEST(WordSections, MarkersThatCloseNothingOrHoldNothingAreDropped) {
  TSectionDocument doc;
  doc.FBodyNode->AddNode(vyk::THtmlNode::Create(u"doc-colend"));
  doc.Para(u"a");
  vyk::THtmlNode* begin = vyk::THtmlNode::Create(u"doc-colbegin");
  begin->SetAttr(u"cols", u"2");
  begin->SetAttr(u"gap", u"10px");
  doc.FBodyNode->AddNode(begin);
  doc.FBodyNode->AddNode(vyk::THtmlNode::Create(u"doc-colend"));
  doc.Para(u"b");
  doc.FBodyNode->AddNode(vyk::THtmlNode::Create(u"doc-colbegin"));
  doc.Para(u"c");
  doc.GroupColumns();
  // The last group runs to the end; a group without cols or sl gets a bare div.
  EXPECT_EQ(doc.Body(), "<div>a</div><div>b</div><div><div>c</div></div>");
  // Without markers nothing changes.
  TSectionDocument plain;
  plain.Para(u"x");
  plain.GroupColumns();
  EXPECT_EQ(plain.Body(), "<div>x</div>");
}

TEST(WordSections, UnevenColumnsThatAreNearlyEvenCountAsEven) {
  // 11910 - 1355 - 1355 = 9200 twips of text.
  const std::vector<TWordProperty> margins = {Word(0xB021, 1355), Word(0xB022, 1355), Word(0x500B, 3),
                                              Byte(0x3005, 0)};
  auto section = [&](std::vector<TWordProperty> Extra) {
    vyk::TWordPropertyList list = List(margins);
    list.Props.insert(list.Props.end(), Extra.begin(), Extra.end());
    TWordSection s;
    vyk::SectionFromSepx(s, list);
    return s;
  };
  const TWordSection even = section({Indexed(0xF203, 0, 2000), Indexed(0xF203, 1, 2010), Indexed(0xF203, 2, 2000),
                                     Indexed(0xF203, 3, 1990), Indexed(0xF204, 0, 400), Indexed(0xF204, 1, 400),
                                     Indexed(0xF204, 2, 400)});
  EXPECT_EQ(even.ColumnCount, 4);
  EXPECT_TRUE(even.EvenColumns);
  EXPECT_EQ(even.ColumnSpacingTw, 400);
  // A missing spacing counts as the section's (720): 8000 + 400 + 400 + 720 is 9520, within 3%.
  const TWordSection missing = section({Indexed(0xF203, 0, 2000), Indexed(0xF203, 1, 2010), Indexed(0xF203, 2, 2000),
                                        Indexed(0xF203, 3, 1990), Indexed(0xF204, 0, 400), Indexed(0xF204, 1, 400)});
  EXPECT_FALSE(missing.EvenColumns);
  // 1000 and 7000 twips are not nearly even.
  vyk::TWordPropertyList two = List({Word(0xB021, 1355), Word(0xB022, 1355), Word(0x500B, 1), Byte(0x3005, 0),
                                     Indexed(0xF203, 0, 1000), Indexed(0xF203, 1, 7000), Indexed(0xF204, 0, 1200)});
  TWordSection uneven;
  vyk::SectionFromSepx(uneven, two);
  EXPECT_EQ(uneven.ColumnCount, 2);
  EXPECT_FALSE(uneven.EvenColumns);
  // A column without a width, or an index beyond the columns, leaves them uneven.
  const TWordSection gap = section({Indexed(0xF203, 0, 2000), Indexed(0xF203, 1, 2010), Indexed(0xF203, 2, 2000),
                                    Indexed(0xF203, 4, 1990), Indexed(0xF204, 0, 400)});
  EXPECT_FALSE(gap.EvenColumns);
}

TEST(WordSections, ColumnCountAndSpacingLimits) {
  TWordSection s;
  vyk::SectionFromSepx(s, List({Word(0x500B, 200), Word(0x900C, -50)}));
  EXPECT_EQ(s.ColumnCount, 45);
  EXPECT_EQ(s.ColumnSpacingTw, 0);
  EXPECT_TRUE(s.EvenColumns);
  vyk::SectionFromSepx(s, List({Word(0x500B, 0), Byte(0x3019, 1)}));
  EXPECT_EQ(s.ColumnCount, 1);
  EXPECT_FALSE(s.LineBetween);  // nothing more is read for one column
  vyk::SectionFromSepx(s, List({}));
  EXPECT_EQ(s.ColumnCount, 0);
}

TEST(WordSections, ColumnBreakKinds) {
  const std::pair<std::u16string, int32_t> cases[] = {
      {u"text\x0E\r", 2}, {u"\x0Etext\r", 1}, {u"\x0E\r", 2}, {u"text\r", 0}, {u"\r\x07\x0C", 0},
      {u"a\x0E" u"b\r", 0}, {u"text\x0E\x0C\r", 2}, {u"", 0},
  };
  for (const auto& [text, kind] : cases) EXPECT_EQ(vyk::ColumnBreakKind(text), kind) << Utf8(text);
}

TEST(WordSections, ASectionEndIsContinuousWhenTheNextSectionIs) {
  TSectionDocument doc;
  doc.Read({{}, {Byte(0x3009, 0)}, {Byte(0x3009, 1)}, {}}, {0, 10, 20, 30, 40});
  EXPECT_FALSE(doc.SectionEndIsContinuous(10));  // not while lists are off
  doc.FListsActive = true;
  EXPECT_TRUE(doc.SectionEndIsContinuous(10));
  EXPECT_TRUE(doc.SectionEndIsContinuous(20));
  EXPECT_FALSE(doc.SectionEndIsContinuous(30));
  EXPECT_FALSE(doc.SectionEndIsContinuous(40));
  EXPECT_FALSE(doc.SectionEndIsContinuous(15));
}

// The section documents of the corpus: their sections and what the body makes of them.
void DumpElements(const vyk::THtNode* Node, std::ostringstream& Out) {
  const String& tag = Node->Tag();
  const String style = Node->GetAttribute(u"style");
  if (tag == u"a" || (tag == u"span" && !Node->GetAttribute(u"class").empty() &&
                      Node->GetAttribute(u"class").find(u"page") != String::npos) ||
      style.find(u"column-") != String::npos || style.find(u"page-break-after") != String::npos ||
      style.find(u"dotted") != String::npos) {
    Out << "  <" << Utf8(tag);
    for (const char16_t* name : {u"href", u"class", u"style"})
      if (!Node->GetAttribute(name).empty()) Out << " " << Utf8(name) << "=\"" << Utf8(Node->GetAttribute(name)) << "\"";
    String text = const_cast<vyk::THtNode*>(Node)->TextContent();
    if (text.size() > 40) text = text.substr(0, 40);
    Out << "> " << Utf8(text) << "\n";
  }
  for (int32_t i = 0; i < Node->Count(); ++i) DumpElements(Node->GetNode(i), Out);
}

TEST(WordSections, CorpusSectionDocuments) {
  const fs::path dir = CorpusDir() / "doc";
  if (!fs::is_directory(dir)) GTEST_SKIP() << "no corpus";
  if (!vyk::THtDocumentConverter::ImageConverter()) vyk::InitializeImageConverter();
  std::ostringstream out;
  for (const char* name : {"document_ThreeColHead.doc", "document_ThreeColHeadFoot.doc", "document_test-fields.doc",
                           "document_pageref.doc", "document_Word6_sections2.doc", "document_Bug53380_3.doc",
                           "document_FloatingPictures.doc"}) {
    vyk::TWordDocument doc;
    doc.LoadFromFile(platform::Utf8ToString((dir / name).string()));
    out << "== " << name << "\n";
    for (const TWordSection& s : doc.FSections)
      out << "section cp " << s.CpStart << ".." << s.CpEnd << " break " << s.BreakCode << " page " << s.PageWidthPx << "x"
          << s.PageHeightPx << " margins " << s.LeftPx << " " << s.TopPx << " " << s.RightPx << " " << s.BottomPx
          << " header " << s.HeaderDistPx << " footer " << s.FooterDistPx << " columns " << s.ColumnCount << "\n";
    out << "margins " << doc.FMarginsPx[0] << " " << doc.FMarginsPx[1] << " " << doc.FMarginsPx[2] << " "
        << doc.FMarginsPx[3] << "\n";
    if (doc.FBodyNode) DumpElements(doc.FBodyNode, out);
  }
  const fs::path dump = DataDir() / "office" / "word" / "doc-sections.dump";
  if (const char* write = std::getenv("TESSIVO_WRITE_MANIFEST"); write && std::string(write) == "1")
    std::ofstream(dump) << out.str();
  EXPECT_EQ(out.str(), ReadFileText(dump));
}

}  // namespace
}  // namespace tests::word
