// The body conversion over documents built in memory: one text block, paragraphs cut at
// their marks, character runs with the sprms a case needs. The seams that later readers
// fill are left empty, except where a case needs one: the table depth, letter spacing
// and the text of each run are then stood in for by the test document.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "vyk/htmlpars/HtmlNode.h"
#include "vyk/htoffice/OfficeUnits.h"
#include "vyk/htoffice/word/WordDocument.h"

namespace tests::word {
namespace {

using platform::String;
using vyk::TWordDocument;
using vyk::TWordPara;
using vyk::TWordParaStyle;
using vyk::TWordProperty;

std::string Utf8(const String& S) { return platform::StringToUtf8(S); }

TWordProperty Sprm(uint16_t Code, std::vector<uint8_t> Operand) { return {Code, std::move(Operand)}; }
TWordProperty Word(uint16_t Code, uint16_t V) { return {Code, {static_cast<uint8_t>(V & 0xFF), static_cast<uint8_t>(V >> 8)}}; }

struct TRun {
  TRun(String T, std::vector<TWordProperty> P = {}) : Text(std::move(T)), Props(std::move(P)) {}
  String Text;
  std::vector<TWordProperty> Props;
};

class TBodyDocument : public TWordDocument {
 public:
  std::vector<std::unique_ptr<TWordParaStyle>> Styles;
  // Stand-ins for the seams of later readers.
  bool FakeTables = false;
  bool FakeSpacing = false;
  bool RecordRuns = false;
  bool RealChars = false;
  std::vector<std::string> Runs;
  int32_t ClosedRows = 0;
  std::vector<std::pair<int32_t, int32_t>> ColumnMarkers;

  TBodyDocument() {
    FRoot.reset(vyk::THtmlNode::Create(String()));
    FRoot->Parse(u"<div class=\"part docbody\"></div>", true);
    FBodyNode = FNode = static_cast<vyk::THtmlNode*>(FRoot->GetNode(0));
    FListsActive = true;
  }

  TWordParaStyle* Style(uint16_t Istd, std::vector<TWordProperty> Props) {
    Styles.push_back(std::make_unique<TWordParaStyle>());
    TWordParaStyle* s = Styles.back().get();
    s->DirectProps.Istd = Istd;
    s->DirectProps.Props = std::move(Props);
    s->MergedProps = s->DirectProps;
    return s;
  }
  // Paragraphs, each a list of runs; the last run of each ends with its mark.
  void Build(const std::vector<std::pair<TWordParaStyle*, std::vector<TRun>>>& Paras) {
    String all;
    for (const auto& [style, runs] : Paras) {
      const int32_t start = static_cast<int32_t>(all.size());
      for (const TRun& r : runs) {
        const int32_t from = static_cast<int32_t>(all.size());
        all += r.Text;
        if (!r.Props.empty()) {
          TWordParaStyle* props = Style(0, r.Props);
          FCharRuns.push_back({from, static_cast<int32_t>(all.size()) - 1, props});
          if (props->DirectProps.IsDeleted()) FHasDeletedRuns = true;
        }
      }
      FParaRuns.push_back({start, static_cast<int32_t>(all.size()) - 1, style});
    }
    FText.AddBlock(0, static_cast<int32_t>(all.size()) - 1, 0, all, true, 0, -1);
    FFibRgLw[3] = static_cast<int32_t>(all.size());
  }
  std::string Body() {
    ConvertParagraphs(0, static_cast<int32_t>(FParaRuns.size()) - 1);
    return Utf8(FBodyNode->InnerHTML());
  }

 protected:
  void SyncTableDepth(vyk::TWordWalk& W, const vyk::TWordPropertyList& P) override {
    if (FakeTables) W.OpenTables = W.OpenRows = P.TableDepth();
  }
  void CloseTableRow(vyk::TWordWalk&) override { ++ClosedRows; }
  void WordCharPropsToCss(const vyk::TWordPropertyList& P, vyk::TCSSStyleSet& Css) override {
    if (RealChars) return TWordDocument::WordCharPropsToCss(P, Css);
    if (!FakeSpacing) return;
    if (const TWordProperty* space = P.Find(0x8840)) Css.SetValue(u"letter-spacing", vyk::LetterSpacingCss(*space, u""));
  }
  void WriteRunText(const String& Text, int32_t FcStart, int32_t FcEnd, int32_t RunIndex, vyk::TCSSStyleSet& Css) override {
    if (RecordRuns) Runs.push_back(Utf8(Text) + "|" + Utf8(Css.AsString()));
    TWordDocument::WriteRunText(Text, FcStart, FcEnd, RunIndex, Css);
  }
  void WriteColumnMarkers(int32_t From, int32_t To) override { ColumnMarkers.push_back({From, To}); }
};

TEST(WordBody, BlanksMarksAndEmptyParagraphs) {
  TBodyDocument doc;
  doc.Build({{nullptr, {{u"a   b\r"}}}, {nullptr, {{u"\r"}}}, {nullptr, {{String(u"x\0y\r", 4)}}}});
  EXPECT_EQ(doc.Body(), "<div>a &nbsp; b&nbsp;</div><div>&nbsp;</div><div>x y&nbsp;</div>");
}

TEST(WordBody, AMarkAloneKeepsItsWeightButDrawsNoLine) {
  const std::vector<TWordProperty> underlinedBold = {Sprm(0x2A3E, {1}), Sprm(0x0835, {1})};
  TBodyDocument doc;
  doc.RealChars = true;
  doc.Build({{nullptr, {{u"\r", underlinedBold}}}, {nullptr, {{u"ab", underlinedBold}, {u"\r", underlinedBold}}}});
  const std::string body = doc.Body();
  // The empty paragraph's filler and the mark after "ab" are bold without a line; the
  // text keeps its underline.
  EXPECT_EQ(body.find("underline;\">&nbsp;"), std::string::npos) << body;
  EXPECT_NE(body.find("font-weight:bold;\">&nbsp;"), std::string::npos) << body;
  EXPECT_NE(body.find("underline;\">ab"), std::string::npos) << body;
}

TEST(WordBody, HeadingsAndOutlineLevels) {
  TBodyDocument doc;
  auto heading = [&](uint16_t Istd, uint8_t Level) { return doc.Style(Istd, {Sprm(0x2640, {Level})}); };
  doc.Build({{heading(1, 0), {{u"One\r"}}},
             {heading(3, 2), {{u"Three\r"}}},
             {heading(9, 5), {{u"Six\r"}}},
             {heading(2, 6), {{u"Body level 7\r"}}},
             {heading(0, 1), {{u"Toc\r"}}},
             {heading(1, 0), {{u"\x13 TOC \x14" u"Field\x15\r"}}},
             {heading(1, 0), {{u"  \r"}}}});
  EXPECT_EQ(doc.Body(),
            "<h1>One&nbsp;</h1><h3>Three&nbsp;</h3><h6>Six&nbsp;</h6><div>Body level 7&nbsp;</div>"
            "<div _toc_level=\"2\">Toc&nbsp;</div><div><span>Field</span>&nbsp;</div><div> &nbsp;&nbsp;</div>");
  EXPECT_EQ(Utf8(doc.Title), "");
  doc.TakeTitle();
  EXPECT_EQ(Utf8(doc.Title), "One");
}

TEST(WordBody, DeletedParagraphs) {
  const std::vector<TWordProperty> del = {Sprm(0x0800, {1})};
  TBodyDocument doc;
  doc.Build({{nullptr, {{u"gone\r", del}}},
             {nullptr, {{u"abc"}, {u"\r", del}}},
             {nullptr, {{u"def\r"}}},
             {nullptr, {{u"\x13 X \x14\x15\r", del}}},
             {nullptr, {{u"last\r"}}}});
  // The first writes nothing; the second's content moves into the third; a deleted
  // paragraph with field characters keeps its element, and its field's (empty) span.
  EXPECT_EQ(doc.Body(), "<div>abcdef&nbsp;</div><div><span></span></div><div>last&nbsp;</div>");
  TBodyDocument plain;
  plain.Build({{nullptr, {{u"gone\r", del}}}, {nullptr, {{u"kept\r"}}}});
  plain.FHasDeletedRuns = false;
  EXPECT_EQ(plain.Body(), "<div>gone&nbsp;</div><div>kept&nbsp;</div>");
}

TEST(WordBody, CellMarksAndTheParagraphAfterATable) {
  TBodyDocument doc;
  doc.FakeTables = true;
  vyk::TWordParaStyle* cell = doc.Style(0, {Sprm(0x2416, {1})});
  doc.Build({{cell, {{u"x\a"}}}, {nullptr, {{u"\a"}}}, {nullptr, {{u"\r"}}}, {nullptr, {{u"after\r"}}}});
  EXPECT_EQ(doc.Body(), "\r\n<td>x</td><div>after&nbsp;</div>");
  EXPECT_EQ(doc.ClosedRows, 1);
  // No open row: the cell mark is an ordinary paragraph.
  TBodyDocument lone;
  lone.FakeTables = true;
  lone.Build({{nullptr, {{u"\a"}}}, {nullptr, {{u"y\r"}}}});
  EXPECT_EQ(lone.Body(), "<div></div><div>y&nbsp;</div>");
  EXPECT_EQ(lone.ClosedRows, 0);
  // In a story the empty paragraph after the table stays.
  TBodyDocument story;
  story.FakeTables = true;
  vyk::TWordParaStyle* storyCell = story.Style(0, {Sprm(0x2416, {1})});
  story.Build({{storyCell, {{u"x\a"}}}, {nullptr, {{u"\r"}}}});
  story.ConvertStoryRange(0, 1);
  EXPECT_EQ(Utf8(story.FBodyNode->InnerHTML()), "\r\n<td>x</td><div>&nbsp;</div>");
  EXPECT_FALSE(story.FKeepEmptyParas);
  EXPECT_TRUE(story.FListsActive);
}

TEST(WordBody, ParagraphsOfOneFrameShareItsDiv) {
  TBodyDocument doc;
  auto frame = [&](uint16_t Width, uint16_t Pos) { return doc.Style(0, {Word(0x841A, Width), Word(0x8419, Pos)}); };
  doc.Build({{frame(2000, 65535), {{u"a\r"}}},
             {frame(2000, 65516), {{u"b\r"}}},
             {frame(2000, 0), {{u"c\r"}}},
             {frame(3000, 0), {{u"d\r"}}},
             {frame(3000, 240), {{u"e\r"}}},
             {nullptr, {{u"f\r"}}}});
  doc.FPageWidthPx = 816;
  // Each frame's div carries its placement; -1 is a position (0 px), 0 a special one.
  EXPECT_EQ(doc.Body(),
            "<div style=\"max-width:784px;position:relative;top:0px;width:133px;\"><div>a&nbsp;</div><div>b&nbsp;</div>"
            "<div>c&nbsp;</div></div><div style=\"max-width:784px;width:200px;\"><div>d&nbsp;</div></div>"
            "<div style=\"max-width:784px;position:relative;top:16px;width:200px;\"><div>e&nbsp;</div></div>"
            "<div>f&nbsp;</div>");
}

TEST(WordBody, ParagraphsCarryTheirParagraphAndMarkCss) {
  TBodyDocument doc;
  doc.RealChars = true;
  doc.FakeTables = true;
  const std::vector<TWordProperty> props = {Sprm(0x2403, {2}), Word(0xA413, 0xFF88), Sprm(0x0835, {1})};
  std::vector<TWordProperty> cellProps = props;
  cellProps.push_back(Sprm(0x2416, {1}));
  doc.RecordRuns = true;
  doc.Build({{doc.Style(0, props), {{u"x", {Sprm(0x0835, {0x81})}}, {u"a\r"}}}, {doc.Style(0, cellProps), {{u"b\a"}}}});
  // The mark's bold goes on the paragraph, the run's toggle on its span; in a cell
  // spacing becomes clamped padding.
  EXPECT_EQ(doc.Body(),
            "<div style=\"margin-top:-8px;text-align:right;font-weight:bold;\"><span style=\"font-weight:normal;\">x"
            "</span>a&nbsp;</div>\r\n<td style=\"padding-top:0px;"
            "text-align:right;font-weight:bold;\">b</td>");
  // A run's 0x81 toggles against the paragraph's bold.
  ASSERT_FALSE(doc.Runs.empty());
  EXPECT_EQ(doc.Runs[0], "x|font-weight:normal;");
}

TEST(WordBody, SpacingThatReachesTheMarkEndsWithAZeroWidthRun) {
  TBodyDocument doc;
  doc.FakeSpacing = true;
  doc.RecordRuns = true;
  doc.Build({{nullptr, {{u"ab\r", {Word(0x8840, 40)}}}}, {nullptr, {{u"cd", {Word(0x8840, 40)}}, {u"\r"}}}});
  doc.Body();
  EXPECT_EQ(doc.Runs, (std::vector<std::string>{"ab|letter-spacing:2pt;", "\u200B|", "cd|letter-spacing:2pt;", "|", "\u200B|"}));
}

TEST(WordBody, SectionMarkersFollowTheTextOfTheParagraphEndingTheSectionBefore) {
  TBodyDocument doc;
  doc.FSections = {{816, 1056, 96, 90, 80, 70}, {1056, 816, 10, 20, 30, 40}};
  doc.FSections[0].CpEnd = 6;
  doc.FSections[1].CpStart = 6;
  doc.FSections[1].CpEnd = 9;
  doc.FSections[1].BreakCode = 2;
  // Boxes made for section 1 carry their whole style into its references.
  const auto box = [&](vyk::THtHeaderFooterList& List, vyk::THtHeaderFooterPageType Type, const char16_t* Style) {
    auto* b = new vyk::TWordPageHeaderFooter(&doc);
    b->PageType = Type;
    b->SectionIndex = 1;
    b->Style = Style;
    List.Add(b);
  };
  box(doc.FHeaders, vyk::THtHeaderFooterPageType::hfpDefault, u"h:1");
  box(doc.FHeaders, vyk::THtHeaderFooterPageType::hfpFirst, u"h:2");
  box(doc.FHeaders, vyk::THtHeaderFooterPageType::hfpEven, u"h:3");
  box(doc.FFooters, vyk::THtHeaderFooterPageType::hfpOdd, u"f:1");
  doc.Build({{nullptr, {{u"ab\r"}}}, {nullptr, {{u"cd\x0C"}}}, {nullptr, {{u"ef\r"}}}});
  // The section mark lies at CpEnd 6: paragraph 1 still belongs to section 0, and the
  // marker of section 1 stands after its text, before the page break of the mark; so the
  // pages paragraph 1 reaches keep section 0's sheet.
  EXPECT_EQ(doc.Body(),
            "<div>ab&nbsp;</div><div>cd<doc-section margins=\"10px 20px 30px 40px \" size=\"1056px 816px\">"
            "<header ref=\"header3\" style=\"h:3\"></header><header ref=\"header1\" style=\"h:1\"></header>"
            "<footer ref=\"footer1\" style=\"f:1\"></footer></doc-section><div style=\"page-break-after:always\"></div>"
            "</div><div>ef&nbsp;</div>");
  EXPECT_EQ(doc.FColumnState, 1);
  EXPECT_EQ(doc.ColumnMarkers, (std::vector<std::pair<int32_t, int32_t>>{{0, 1}}));
}

struct TSectionEdgeCase {
  const char* Name;
  int32_t CpEnd;
  std::vector<std::pair<TWordParaStyle*, std::vector<TRun>>> Paras;
  const char* Body;
};

// Where the closing paragraph holds no section mark, the marker stays before it; a
// paragraph that lies past the boundary is the section's first and the marker precedes it.
TEST(WordBody, SectionMarkersWithoutASectionMark) {
  const TSectionEdgeCase cases[] = {
      {"a mark of 13", 3, {{nullptr, {{u"ab\r"}}}, {nullptr, {{u"cd\r"}}}},
       "<doc-section margins=\"1px 1px 1px 1px \" size=\"1056px 816px\"></doc-section><div>ab&nbsp;</div>"
       "<div>cd&nbsp;</div>"},
      {"past the boundary", 2, {{nullptr, {{u"ab\r"}}}, {nullptr, {{u"cd\r"}}}},
       "<doc-section margins=\"1px 1px 1px 1px \" size=\"1056px 816px\"></doc-section><div>ab&nbsp;</div>"
       "<div>cd&nbsp;</div>"},
      {"a page break before the section mark", 4, {{nullptr, {{u"a\x0C"}}}, {nullptr, {{u"b\x0C"}}}, {nullptr, {{u"cd\r"}}}},
       "<div>a<div style=\"page-break-after:always\"></div></div><div>b<doc-section margins=\"1px 1px 1px 1px \" "
       "size=\"1056px 816px\"></doc-section><div style=\"page-break-after:always\"></div></div>"
       "<div>cd&nbsp;</div>"},
  };
  for (const TSectionEdgeCase& c : cases) {
    TBodyDocument doc;
    doc.FSections = {{816, 1056, 96, 96, 96, 96}, {1056, 816, 1, 1, 1, 1}};
    doc.FSections[0].CpEnd = c.CpEnd;
    doc.FSections[1].CpStart = c.CpEnd;
    doc.FSections[1].CpEnd = 100;
    doc.FSections[1].BreakCode = 2;
    doc.Build(c.Paras);
    EXPECT_EQ(doc.Body(), c.Body) << c.Name;
  }
}

TEST(WordBody, DeletedRangeLooksAtEveryPosition) {
  TBodyDocument doc;
  const std::vector<TWordProperty> del = {Sprm(0x0800, {1})};
  doc.Build({{nullptr, {{u"ab", del}, {u"c"}, {u"\r", del}}}});
  vyk::TWordWalk w;
  bool all = false;
  bool mark = false;
  doc.DeletedRange(w, 0, 3, all, mark);
  EXPECT_FALSE(all);
  EXPECT_TRUE(mark);
  doc.DeletedRange(w, 0, 1, all, mark);
  EXPECT_TRUE(all);
  EXPECT_TRUE(mark);
  doc.DeletedRange(w, 2, 2, all, mark);
  EXPECT_FALSE(all);
  EXPECT_FALSE(mark);
  // A position no run covers counts as not deleted.
  doc.DeletedRange(w, 0, 10, all, mark);
  EXPECT_FALSE(all);
  EXPECT_FALSE(mark);
}

// Tables of one level as the table reader will build them: a table and a row opened on
// the first cell, a row per row end, the frame CSS a max-width of the frame's width.
class TTableDocument : public TBodyDocument {
 public:
  int32_t FinishedTables = 0;

 protected:
  void SyncTableDepth(vyk::TWordWalk& W, const vyk::TWordPropertyList& P) override {
    if (P.TableDepth() == 1 && W.OpenTables == 0) {
      FNode = AddChild(u"table");
      W.OpenTables = 1;
    } else if (P.TableDepth() == 0 && W.OpenTables == 1) {
      FNode = static_cast<vyk::THtmlNode*>(FNode->Parent());
      W.OpenTables = W.OpenRows = 0;
      return;
    }
    if (W.OpenTables == 1 && W.OpenRows == 0) {
      FNode = AddChild(u"tr");
      W.OpenRows = 1;
    }
  }
  void EndTableRow(vyk::TWordWalk& W, int32_t) override {
    FNode = static_cast<vyk::THtmlNode*>(FNode->Parent());
    W.OpenRows = 0;
  }
  void FinishTable(vyk::THtNode*) override { ++FinishedTables; }
  String WordFramePropsToCss(const vyk::TWordPropertyList& P, bool, const vyk::TWordPropertyList*) override {
    const TWordProperty* width = P.Find(0x841A);
    return u"max-width:" + platform::AsciiToString(std::to_string(width ? vyk::TwipsToPx(width->AsWord()) : 0)) + u"px;";
  }
};

TEST(WordBody, AFramedTableWhoseFrameChangesIsSplit) {
  TTableDocument doc;
  auto cell = [&](uint16_t Width) { return doc.Style(0, {Sprm(0x2416, {1}), Word(0x841A, Width), Word(0x8419, 0)}); };
  auto rowEnd = [&](uint16_t Width) {
    return doc.Style(0, {Sprm(0x2416, {1}), Sprm(0x2417, {1}), Word(0x841A, Width), Word(0x8419, 0)});
  };
  doc.Build({{cell(2000), {{u"a\a"}}},
             {rowEnd(2000), {{u"\a"}}},
             {cell(3000), {{u"b\a"}}},
             {rowEnd(3000), {{u"\a"}}},
             {cell(3000), {{u"c\a"}}},
             {rowEnd(3000), {{u"\a"}}},
             {nullptr, {{u"after\r"}}}});
  EXPECT_EQ(doc.Body(),
            "<table style=\"max-width:133px;\"><tr>\r\n<td>a</td></tr></table>"
            "<table style=\"max-width:200px;\"><tr>\r\n<td>b</td></tr><tr>\r\n<td>c</td></tr></table><div>after&nbsp;</div>");
  EXPECT_EQ(doc.FinishedTables, 1);
}

// A text box whose story holds an anchor of itself: the nesting ends at the limit.
class TNestingDocument : public TBodyDocument {
 public:
  int32_t Deepest = 0;

 protected:
  void WriteRunText(const String& Text, int32_t FcStart, int32_t FcEnd, int32_t RunIndex, vyk::TCSSStyleSet& Css) override {
    TBodyDocument::WriteRunText(Text, FcStart, FcEnd, RunIndex, Css);
    Deepest = std::max(Deepest, FStoryDepth);
    vyk::THtmlNode* box = AddChild(u"div");
    vyk::THtmlNode* outer = FNode;
    FNode = box;
    ++FStoryDepth;
    ConvertStoryRange(0, 0);
    --FStoryDepth;
    FNode = outer;
  }
};

TEST(WordBody, NestedStoriesEndAtTheDepthLimit) {
  TNestingDocument doc;
  doc.Build({{nullptr, {{u"box\r"}}}});
  const std::string body = doc.Body();
  EXPECT_EQ(doc.Deepest, TWordDocument::kMaxStoryDepth);
  EXPECT_EQ(doc.FStoryDepth, 0);
  // Every level but the last converts the story; the last writes its plain text.
  EXPECT_NE(body.find("<div>box&nbsp;<div>box\r</div></div>"), std::string::npos) << body;
}

}  // namespace
}  // namespace tests::word
