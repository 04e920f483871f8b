// The running header and footer boxes: the style a doc-section's reference carries,
// which boxes the first and the later sections refer to, in which order; and the boxes
// and section slots read from header stories of documents built in memory (a main text,
// then six stories per section addressed by a PlcfHdd in the table stream).
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/BinaryStream.h"
#include "vyk/htmlpars/HtmlNode.h"
#include "vyk/htoffice/word/WordDocument.h"

namespace tests::word {
namespace {

using enum vyk::THtHeaderFooterPageType;
using vyk::THtHeaderFooterPageType;
using vyk::TWordDocument;
using vyk::TWordPageHeaderFooter;

std::string Utf8(const platform::String& S) { return platform::StringToUtf8(S); }

class TRefDocument : public TWordDocument {
 public:
  using TWordDocument::WriteHeaderFooterRefs;
};

TEST(WordHeaderFooter, TheSectionStyle) {
  TWordDocument doc;
  TWordPageHeaderFooter box(&doc);
  EXPECT_EQ(box.Document, &doc);
  EXPECT_TRUE(box.Id.empty());
  box.Style = u"page:2+;top:0;padding: 0px 96px 0px 96px;";
  box.HTML = u"<div class=\"pageheader\"></div>";
  EXPECT_EQ(Utf8(box.GetHTML()), "<div class=\"pageheader\"></div>");
  EXPECT_TRUE(vyk::THtPageHeaderFooter(&doc).GetHTML().empty());
  const std::pair<THtHeaderFooterPageType, const char*> first[] = {
      {hfpNone, ""}, {hfpDefault, ""}, {hfpFirst, "page:1;"}, {hfpEven, "page:even;"}, {hfpOdd, "page:odd;"}};
  for (const auto& [type, style] : first) {
    box.PageType = type;
    box.SectionIndex = 0;
    EXPECT_EQ(Utf8(box.SectionStyle()), style);
    // A box made for a later section carries its whole style.
    box.SectionIndex = 1;
    EXPECT_EQ(Utf8(box.SectionStyle()), Utf8(box.Style));
  }
}

// Adds a box to the document's list of its kind, with the id of its place.
void AddBox(TRefDocument& Doc, bool Header, THtHeaderFooterPageType Type, int32_t Section) {
  auto* box = new TWordPageHeaderFooter(&Doc);
  box->IsHeader = Header;
  box->PageType = Type;
  box->SectionIndex = Section;
  box->Style = u"S" + platform::AsciiToString(std::to_string(Section)) + u";";
  vyk::THtHeaderFooterList& list = Header ? Doc.FHeaders : Doc.FFooters;
  list.Add(box);
  box->Id = (Header ? u"header" : u"footer") + platform::AsciiToString(std::to_string(list.Count()));
}

std::string Refs(TRefDocument& Doc, int32_t Section) {
  std::unique_ptr<vyk::THtmlNode> section(vyk::THtmlNode::Create(u"doc-section"));
  Doc.WriteHeaderFooterRefs(section.get(), Section);
  return Utf8(section->InnerHTML());
}

TEST(WordHeaderFooter, TheFirstSectionRefersInListOrder) {
  TRefDocument doc;
  AddBox(doc, true, hfpFirst, 0);
  AddBox(doc, true, hfpDefault, 0);
  AddBox(doc, true, hfpEven, 0);
  // An even header made for a later section is not the first section's.
  AddBox(doc, true, hfpEven, 1);
  AddBox(doc, true, hfpOdd, 1);
  AddBox(doc, true, hfpNone, 0);
  AddBox(doc, false, hfpOdd, 0);
  EXPECT_EQ(Refs(doc, 0),
            "<header ref=\"header1\" style=\"page:1;\"></header><header ref=\"header2\" style=\"\"></header>"
            "<header ref=\"header3\" style=\"page:even;\"></header><header ref=\"header5\" style=\"S1;\"></header>"
            "<footer ref=\"footer1\" style=\"page:odd;\"></footer>");
}

TEST(WordHeaderFooter, LaterSectionsReferInReverseWithoutFirstPageBoxes) {
  TRefDocument doc;
  AddBox(doc, true, hfpDefault, 0);
  AddBox(doc, true, hfpFirst, 1);
  AddBox(doc, true, hfpOdd, 1);
  AddBox(doc, true, hfpEven, 1);
  AddBox(doc, false, hfpDefault, 0);
  AddBox(doc, false, hfpOdd, 1);
  EXPECT_EQ(Refs(doc, 1),
            "<header ref=\"header4\" style=\"S1;\"></header><header ref=\"header3\" style=\"S1;\"></header>"
            "<header ref=\"header1\" style=\"\"></header>"
            "<footer ref=\"footer2\" style=\"S1;\"></footer><footer ref=\"footer1\" style=\"\"></footer>");
  // Without boxes a section gets no references.
  TRefDocument bare;
  EXPECT_EQ(Refs(bare, 0), "");
  EXPECT_EQ(Refs(bare, 2), "");
}


using Stories = std::array<std::u16string, vyk::kWordHfSlots>;

vyk::TWordSection Section(int32_t Top, int32_t Left, int32_t Right, int32_t BreakCode = 2, bool TitlePage = false) {
  vyk::TWordSection s;
  s.PageWidthPx = 816;
  s.PageHeightPx = 1056;
  s.TopPx = Top;
  s.BottomPx = 96;
  s.LeftPx = Left;
  s.RightPx = Right;
  s.HeaderDistPx = 48;
  s.FooterDistPx = 40;
  s.BreakCode = BreakCode;
  s.TitlePage = TitlePage;
  return s;
}

void PutDWord(std::vector<uint8_t>& B, size_t At, uint32_t V) {
  if (B.size() < At + 4) B.resize(At + 4);
  for (int k = 0; k < 4; ++k) B[At + k] = static_cast<uint8_t>(V >> (8 * k));
}

class THfDocument : public TWordDocument {
 public:
  using TWordDocument::WriteEvenMargins;
  using TWordDocument::WritePageNumbering;
  std::vector<std::unique_ptr<vyk::TWordParaStyle>> Styles;

  vyk::TWordParaStyle* Style(std::vector<vyk::TWordProperty> Props) {
    Styles.push_back(std::make_unique<vyk::TWordParaStyle>());
    Styles.back()->DirectProps.Props = std::move(Props);
    Styles.back()->MergedProps = Styles.back()->DirectProps;
    return Styles.back().get();
  }
  // "Body\r", then the stories of each section in slot order and a last mark, a paragraph
  // run per paragraph or cell mark; the first section's page is the document's; the PlcfHdd
  // at 16 of the table stream. Cps, when given, stand in place of the true CPs; Lcb
  // likewise.
  void Build(const std::vector<Stories>& PerSection, std::vector<uint32_t> Cps = {}, uint32_t Lcb = 0) {
    FFib[0] = 0xEC;
    FFib[1] = 0xA5;
    if (!FSections.empty()) {
      const vyk::TWordSection& first = FSections.front();
      FPageWidthPx = static_cast<float>(first.PageWidthPx);
      FPageHeightPx = static_cast<float>(first.PageHeightPx);
      FMarginsPx = {first.LeftPx, first.TopPx, first.RightPx, first.BottomPx};
    }
    std::u16string all = u"Body\r";
    FFibRgLw[3] = static_cast<int32_t>(all.size());
    const size_t base = all.size();
    std::vector<uint32_t> cps(7, 0);
    for (const Stories& stories : PerSection)
      for (const std::u16string& story : stories) {
        all += story;
        cps.push_back(static_cast<uint32_t>(all.size() - base));
      }
    all += u"\r";
    FFibRgLw[5] = static_cast<int32_t>(all.size() - base);
    if (!Cps.empty()) cps = Cps;
    for (size_t start = 0, i = 0; i < all.size(); ++i)
      if (all[i] == u'\r' || all[i] == u'\a') {
        FParaRuns.push_back({static_cast<int32_t>(start), static_cast<int32_t>(i), Style({})});
        start = i + 1;
      }
    FText.AddBlock(0, static_cast<int32_t>(all.size()) - 1, 0, all, true, 0, -1);
    std::vector<uint8_t> table(16, 0);
    for (size_t i = 0; i < cps.size(); ++i) PutDWord(table, 16 + 4 * i, cps[i]);
    FTableStream = std::make_unique<platform::TMemoryStream>(std::move(table));
    FFibRgFcLcb[11] = {16, Lcb ? Lcb : static_cast<uint32_t>(4 * cps.size())};
    ReadHeadersFooters();
  }
  std::string Box(bool Header, int32_t Index) {
    const vyk::THtHeaderFooterList& list = Header ? FHeaders : FFooters;
    return Index < list.Count() ? Utf8(list.Items(Index)->GetHTML()) : "none";
  }
  std::string Slots(int32_t Index) {
    std::unique_ptr<vyk::THtmlNode> node(vyk::THtmlNode::Create(u"doc-section"));
    WriteSectionSlots(node.get(), Index);
    return Utf8(node->InnerHTML());
  }
};

TEST(WordHeaderFooter, ADocumentWithoutAHeaderStoryHasNoBoxes) {
  THfDocument doc;
  doc.FSections = {Section(96, 96, 96)};
  doc.FDopRead = true;
  doc.Build({});
  doc.FFibRgLw[5] = 0;
  doc.ReadHeadersFooters();
  EXPECT_EQ(doc.FHeaders.Count() + doc.FFooters.Count(), 0);
  EXPECT_TRUE(doc.FSectionSlots.empty());
  EXPECT_TRUE(doc.FHfStories.empty());
}

TEST(WordHeaderFooter, BoxesOfTheFirstSectionWithoutTheDop) {
  THfDocument doc;
  doc.FSections = {Section(96, 96, 90, 2, true)};
  doc.Build({{u"Even\r", u"Odd\r", u"", u"Foot\r", u"First\r", u""}});
  // Without the DOP the even header is shown: the odd one serves odd pages.
  ASSERT_EQ(doc.FHeaders.Count(), 3);
  ASSERT_EQ(doc.FFooters.Count(), 1);
  EXPECT_EQ(doc.Box(true, 0),
            "<div class=\"pageheader\" id=\"header1\" style=\"page:even;margin-top:48px;padding-left:96px;padding-right:90px;\">"
            "<div>Even&nbsp;</div></div>");
  EXPECT_EQ(doc.Box(true, 1),
            "<div class=\"pageheader\" id=\"header2\" style=\"page:odd;margin-top:48px;padding-left:96px;padding-right:90px;\">"
            "<div>Odd&nbsp;</div></div>");
  EXPECT_EQ(doc.Box(true, 2),
            "<div class=\"pageheader\" id=\"header3\" style=\"page:1;margin-top:48px;padding-left:96px;padding-right:90px;\">"
            "<div>First&nbsp;</div></div>");
  // A footer of the default kind: no first-page footer is stored, so no rule.
  EXPECT_EQ(doc.Box(false, 0),
            "<div class=\"pagefooter\" id=\"footer1\" style=\"margin-bottom:40px;bottom:0;padding-left:96px;padding-right:90px;\">"
            "<div>Foot&nbsp;</div></div>");
  EXPECT_TRUE(doc.FSectionSlots.empty());
  const auto* odd = static_cast<const TWordPageHeaderFooter*>(doc.FHeaders.Items(1));
  EXPECT_EQ(odd->PageType, hfpOdd);
  EXPECT_EQ(odd->SectionIndex, 0);
  EXPECT_FALSE(doc.FInHeaderFooter);
  EXPECT_TRUE(doc.FListStack.empty());
}

TEST(WordHeaderFooter, WithoutFacingPagesTheEvenHeaderIsIgnored) {
  THfDocument doc;
  doc.FDopRead = true;
  doc.FSections = {Section(96, 96, 96, 2, true)};
  doc.Build({{u"Even\r", u"Odd\r", u"", u"", u"First\r", u""}});
  ASSERT_EQ(doc.FHeaders.Count(), 2);
  const auto* odd = static_cast<const TWordPageHeaderFooter*>(doc.FHeaders.Items(0));
  EXPECT_EQ(odd->PageType, hfpDefault);
  EXPECT_EQ(Utf8(odd->Style), "page:2+;margin-top:48px;padding-left:96px;padding-right:96px;");
  EXPECT_EQ(doc.Slots(0), "<header ref=\"header1\" style=\"\"></header><header ref=\"header2\" style=\"page:1;\"></header>");
  // With facing pages the even header has its slot.
  THfDocument facing;
  facing.FDopRead = facing.FFacingPages = true;
  facing.FSections = {Section(96, 96, 96)};
  facing.Build({{u"Even\r", u"Odd\r", u"", u"", u"", u""}});
  EXPECT_EQ(facing.Slots(0),
            "<header ref=\"header1\" style=\"page:even;\"></header><header ref=\"header2\" style=\"page:odd;\"></header>");
}

TEST(WordHeaderFooter, LaterSectionsInheritTheirSlots) {
  THfDocument doc;
  doc.FDopRead = true;
  // Section 2 stores its own header; 3 is continuous and stores one too, which only
  // later sections show; 4 has other margins; 5 has a first page again.
  doc.FSections = {Section(96, 96, 96, 2, true), Section(96, 96, 96), Section(96, 96, 96, 0), Section(96, 50, 60),
                   Section(96, 96, 96, 2, true)};
  doc.Build({{u"", u"One\r", u"", u"Foot\r", u"Title\r", u""},
             {u"", u"Two\r", u"", u"", u"", u""},
             {u"", u"Three\r", u"", u"", u"", u""},
             {u"", u"", u"", u"", u"", u""},
             {u"", u"", u"", u"", u"", u""}});
  // The title page has no footer of its own: none shows there.
  EXPECT_EQ(doc.Slots(0), "<header ref=\"header1\" style=\"\"></header><header ref=\"header2\" style=\"page:1;\"></header>"
                          "<footer ref=\"footer1\" style=\"\"></footer><footer ref=\"-\" style=\"page:1;\"></footer>");
  EXPECT_EQ(doc.Slots(1), "<header ref=\"header3\" style=\"\"></header><footer ref=\"footer1\" style=\"\"></footer>");
  // The continuous section makes no box of its own and repeats the slots before it.
  EXPECT_EQ(doc.Slots(2), doc.Slots(1));
  // The continuous section's story with section 4's margins.
  EXPECT_EQ(doc.Slots(3), "<header ref=\"header4\" style=\"\"></header><footer ref=\"footer2\" style=\"\"></footer>");
  EXPECT_EQ(doc.Box(true, 3),
            "<div class=\"pageheader\" id=\"header4\" style=\"margin-top:48px;padding-left:50px;padding-right:60px;\">"
            "<div>Three&nbsp;</div></div>");
  EXPECT_EQ(doc.Box(false, 1),
            "<div class=\"pagefooter\" id=\"footer2\" style=\"margin-bottom:40px;bottom:0;padding-left:50px;padding-right:60px;\">"
            "<div>Foot&nbsp;</div></div>");
  // Equal margins again: the first page's box is the first section's, the footer's too;
  // the continuous section's header gets a box with these margins.
  EXPECT_EQ(doc.Slots(4), "<header ref=\"header5\" style=\"\"></header><header ref=\"header2\" style=\"page:1;\"></header>"
                          "<footer ref=\"footer1\" style=\"\"></footer><footer ref=\"-\" style=\"page:1;\"></footer>");
  ASSERT_EQ(doc.FHeaders.Count(), 5);
  EXPECT_EQ(doc.FFooters.Count(), 2);
  const auto* reused = static_cast<const TWordPageHeaderFooter*>(doc.FHeaders.Items(4));
  EXPECT_EQ(reused->SectionIndex, 2);
  EXPECT_EQ(reused->PageType, hfpDefault);
  // Later sections' boxes keep their own rule and geometry in their style.
  EXPECT_EQ(Utf8(reused->SectionStyle()), "margin-top:48px;padding-left:96px;padding-right:96px;");
}

TEST(WordHeaderFooter, AContinuousSectionDropsTheFirstPageSlots) {
  THfDocument doc;
  doc.FDopRead = true;
  doc.FSections = {Section(96, 96, 96, 2, true), Section(96, 96, 96, 0)};
  doc.Build({{u"", u"Odd\r", u"", u"", u"", u"First foot\r"}, {u"", u"", u"", u"", u"", u""}});
  EXPECT_EQ(doc.Slots(0), "<header ref=\"header1\" style=\"\"></header><header ref=\"-\" style=\"page:1;\"></header>"
                          "<footer ref=\"footer1\" style=\"page:1;\"></footer>");
  // A first-page footer was seen and none is copied: the continuous section's first page
  // shows none.
  EXPECT_EQ(doc.Slots(1), "<header ref=\"header1\" style=\"\"></header><footer ref=\"-\" style=\"page:1;\"></footer>");
}

TEST(WordHeaderFooter, EmptyParagraphsThatPushTheBodyDownArePresent) {
  const auto boxes = [](int32_t Top) {
    THfDocument doc;
    doc.FDopRead = true;
    doc.FSections = {Section(Top, 96, 96)};
    // Three empty lines: (3 - 1) * 11 px below the header's 48 px.
    doc.Build({{u"", u"\r\r\r", u"", u"\r\r\r", u"", u""}});
    return doc.FHeaders.Count() * 10 + doc.FFooters.Count();
  };
  EXPECT_EQ(boxes(69), 10);
  EXPECT_EQ(boxes(70), 0);
  // One empty line never is.
  THfDocument one;
  one.FSections = {Section(10, 96, 96)};
  one.Build({{u"", u"\r", u"", u"", u"", u""}});
  EXPECT_EQ(one.FHeaders.Count(), 0);
}

TEST(WordHeaderFooter, AHeaderFrameThatReachesIntoTheBodyIsPresent) {
  THfDocument doc;
  doc.FSections = {Section(96, 96, 96)};
  doc.FFacingPages = true;
  // Paragraph 0 is the body, 1 the odd header's: a page-anchored wrapping frame 60 px
  // down, 120 px high and 300 px wide.
  const auto frame = [&](uint16_t Width) {
    const auto word = [](uint16_t Sprm, uint16_t V) {
      return vyk::TWordProperty{Sprm, {static_cast<uint8_t>(V), static_cast<uint8_t>(V >> 8)}};
    };
    return doc.Style({{0x261B, {0x10}}, {0x2423, {1}}, word(0x442B, 1800), word(0x8419, 900), word(0x8418, 0),
                      word(0x841A, Width)});
  };
  THfDocument probe;
  probe.FSections = doc.FSections;
  probe.Build({{u"", u"\r", u"", u"", u"", u""}});
  EXPECT_EQ(probe.FHeaders.Count(), 0);
  doc.FParaRuns.clear();
  doc.Styles.clear();
  // Built once for the runs, then read again with the frame on the header paragraph.
  doc.Build({{u"", u"\r", u"", u"", u"", u""}});
  doc.FParaRuns[1].Props = frame(4500);
  doc.ReadHeadersFooters();
  ASSERT_EQ(doc.FHeaders.Count(), 1);
  EXPECT_NE(doc.Box(true, 0).find("min-height:132px;"), std::string::npos) << doc.Box(true, 0);
  // No width: not present.
  doc.FParaRuns[1].Props = frame(0);
  doc.ReadHeadersFooters();
  EXPECT_EQ(doc.FHeaders.Count(), 0);
}

TEST(WordHeaderFooter, APlcfHddThatLiesReadsOnlyWhatTheStreamHolds) {
  // CPs that run backwards, past the header story, or a count beyond the stream.
  THfDocument backwards;
  backwards.FSections = {Section(96, 96, 96)};
  backwards.Build({{u"", u"Odd\r", u"", u"Foot\r", u"", u""}}, {0, 0, 0, 0, 0, 0, 0, 0, 4, 4, 1, 1, 1});
  EXPECT_EQ(backwards.FHeaders.Count(), 1);
  EXPECT_EQ(backwards.FFooters.Count(), 0);
  THfDocument past;
  past.FSections = {Section(96, 96, 96)};
  past.Build({{u"", u"Odd\r", u"", u"", u"", u""}}, {0, 0, 0, 0, 0, 0, 0, 0, 4000, 4000, 4000, 4000, 4000});
  EXPECT_EQ(past.FHeaders.Count(), 0);
  EXPECT_EQ(past.FHfStories[0][1].Length, 0);
  THfDocument huge;
  huge.FSections = {Section(96, 96, 96), Section(96, 96, 96)};
  huge.Build({{u"", u"Odd\r", u"", u"", u"", u""}}, {}, 0xFFFFFFF0u);
  // The second section's group lies past the stream: only the first's is read.
  EXPECT_EQ(huge.FHeaders.Count(), 1);
  EXPECT_EQ(huge.FHfStories.size(), 2u);
  EXPECT_EQ(huge.FHfStories[1][1].Length, 0);
}

TEST(WordHeaderFooter, PageNumberingAndEvenMargins) {
  THfDocument doc;
  doc.FSections = {Section(96, 96, 96), Section(96, 96, 96, 3), Section(96, 96, 96, 4)};
  doc.FSections[2].RestartPageNumbers = true;
  doc.FSections[2].StartPageNumber = 5;
  doc.FSections[1].HasEvenMargins = true;
  doc.FSections[1].EvenTopPx = 1;
  doc.FSections[1].EvenRightPx = 2;
  doc.FSections[1].EvenBottomPx = 3;
  doc.FSections[1].EvenLeftPx = 4;
  const auto attrs = [&](int32_t Index) {
    std::unique_ptr<vyk::THtmlNode> node(vyk::THtmlNode::Create(u"doc-section"));
    doc.WritePageNumbering(node.get(), Index);
    doc.WriteEvenMargins(node.get(), Index);
    return Utf8(node->GetOuterHTML());
  };
  // Nothing restarts and no section has even margins of its own: no numbering.
  EXPECT_EQ(attrs(0), "<doc-section></doc-section>");
  doc.FRestartsPageNumbers = true;
  EXPECT_EQ(attrs(0), "<doc-section page-number=\"continue\"></doc-section>");
  EXPECT_EQ(attrs(1), "<doc-section margins-even=\"1px 2px 3px 4px\" page-number=\"continue\" page-side=\"even\"></doc-section>");
  EXPECT_EQ(attrs(2), "<doc-section page-number=\"5\"></doc-section>");
  EXPECT_EQ(attrs(7), "<doc-section></doc-section>");
  // Facing pages number every section of a document of several.
  doc.FRestartsPageNumbers = false;
  doc.FDopRead = doc.FFacingPages = true;
  EXPECT_EQ(attrs(0), "<doc-section page-number=\"continue\"></doc-section>");
  doc.FSections.resize(1);
  EXPECT_EQ(attrs(0), "<doc-section></doc-section>");
}

// A header story holding a page-anchored floating table of one row: two cells of
// Twips / 2 each, placed Left twips from the page's edge.
std::string HeaderTable(bool Header, int16_t Width, uint16_t Left) {
  THfDocument doc;
  doc.FDopRead = true;
  doc.FSections = {Section(96, 96, 96)};
  const auto word = [](uint16_t Sprm, uint16_t V) {
    return vyk::TWordProperty{Sprm, {static_cast<uint8_t>(V), static_cast<uint8_t>(V >> 8)}};
  };
  const int16_t half = static_cast<int16_t>(Width / 2);
  std::vector<uint8_t> def{2};
  for (const int16_t c : {int16_t(0), half, Width}) def.insert(def.end(), {static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 8)});
  const std::vector<vyk::TWordProperty> frame = {{0x261B, {0x90}}, word(0x8418, Left), word(0x8419, 150)};
  std::vector<vyk::TWordProperty> cell = frame;
  cell.push_back({0x2416, {1}});
  std::vector<vyk::TWordProperty> rowEnd = cell;
  rowEnd.insert(rowEnd.end(), {{0x2417, {1}}, {0xD608, def}, {0x360D, {0x90}}, word(0x940E, Left), word(0x940F, 150)});
  Stories stories{u"", u"", u"", u"", u"", u""};
  stories[Header ? 1 : 3] = u"a\ab\a\a\r";
  doc.Build({stories});
  // Paragraph 0 is the body's; then the two cells, the row end and the story's last mark.
  doc.FParaRuns[1].Props = doc.FParaRuns[2].Props = doc.Style(cell);
  doc.FParaRuns[3].Props = doc.Style(rowEnd);
  doc.ReadHeadersFooters();
  return doc.Box(Header, 0);
}

TEST(WordHeaderFooter, AHeaderTableThatLeavesTooLittleRoomTakesTheTextWidth) {
  // 600 px from 107 px (110 less the cell padding): 11 px free on the left of the text
  // column, 13 on the right.
  const std::string wide = HeaderTable(true, 9000, 1650);
  EXPECT_NE(wide.find("<table data-vyk-hf-reach=\"624\""), std::string::npos) << wide;
  EXPECT_NE(wide.find("width:600px;"), std::string::npos) << wide;
  EXPECT_EQ(wide.find("max-width"), std::string::npos) << wide;
  // 300 px leaves room on the right; a footer's table is never widened.
  const std::string narrow = HeaderTable(true, 4500, 1650);
  EXPECT_EQ(narrow.find("data-vyk-hf-reach"), std::string::npos) << narrow;
  EXPECT_NE(narrow.find("<table"), std::string::npos) << narrow;
  const std::string footer = HeaderTable(false, 9000, 1650);
  EXPECT_EQ(footer.find("data-vyk-hf-reach"), std::string::npos) << footer;
  EXPECT_NE(footer.find("<table"), std::string::npos) << footer;
}

TEST(WordHeaderFooter, StoriesPastTheConversionBudgetGiveEmptyBoxes) {
  THfDocument doc;
  doc.FSections = {Section(96, 96, 96)};
  doc.Build({{u"", u"Odd\r", u"", u"", u"", u""}});
  ASSERT_EQ(doc.FHeaders.Count(), 1);
  EXPECT_EQ(doc.FHfConverted, 4);
  // Three characters left: the four of the story are not converted.
  doc.FHfConverted = TWordDocument::kMaxHfStoryChars - 3;
  const vyk::TWordPageHeaderFooter* box =
      doc.AddHeaderFooter(0, 1, 0, doc.FHfStories[0][1], u"page:odd;", hfpOdd);
  EXPECT_EQ(Utf8(box->HTML),
            "<div class=\"pageheader\" id=\"header2\" style=\"page:odd;margin-top:48px;padding-left:96px;padding-right:96px;\">"
            "</div>");
  EXPECT_EQ(doc.FHfConverted, TWordDocument::kMaxHfStoryChars - 3);
}

}  // namespace
}  // namespace tests::word
