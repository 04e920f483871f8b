// The layout entry and the footnote searches of paged multi-column blocks and table rows,
// run over a fake paging pass: a page whose content area ends where its bottom margin
// begins, and passes that lay scripted lines into the block's flow and have the document
// place the footnotes of the lines they keep.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <stdexcept>
#include <vector>

#include "tests/vyk/htmldraw/ElementFixture.h"
#include "vyk/htmldraw/document/ElementClassTable.h"
#include "vyk/htmldraw/element/LayoutPass.h"
#include "vyk/htmldraw/text/Flow.h"
#include "vyk/htmldraw/text/LineBlock.h"

namespace vyk::tests {
namespace layout_entry {

// Stand-ins for the table classes, which the element layer knows by their names.
class TTableElement : public TElement {
  HT_NODE_CLASS(TTableElement)
};
HT_NODE_CLASS_IMPL(TTableElement, TElement);
class TTableCell : public TElement {
  HT_NODE_CLASS(TTableCell)
};
HT_NODE_CLASS_IMPL(TTableCell, TElement);

// A block whose layout pass is scripted; it notes the footnote reserve each pass met.
class TScriptedBlock : public TElement {
  HT_NODE_CLASS(TScriptedBlock)

 public:
  std::function<bool(TScriptedBlock*)> Script;
  std::vector<int32_t> Reserves;
  bool CalcLayoutPass() override { return RowPass(); }
  // The pass a table row hands to its search.
  bool RowPass() {
    Reserves.push_back(Document->FFootNoteReserve);
    return Script ? Script(this) : false;
  }
};
HT_NODE_CLASS_IMPL(TScriptedBlock, TElement);

namespace {

// One line of scripted content: its height and the footnote met on it (0: none). A kept
// line is placed even where it does not fit, as an unbreakable box is.
struct TFakeLine {
  int32_t Height = 100;
  int32_t Footnote = 0;
  bool Keep = false;
};

std::vector<TFakeLine> Lines(int32_t Count) { return std::vector<TFakeLine>(size_t(Count)); }

// The paging driver's side: the page is 1000 px tall and its content area ends where the
// bottom margin begins.
struct TFakePaging {
  explicit TFakePaging(const String& Html)
      : Doc(Html, [](THtDocument&) {
          RegisterElementClass(u"x-block", &TScriptedBlock::ClassInfo);
          RegisterElementClass(u"x-ftable", &TTableElement::ClassInfo);
          RegisterElementClass(u"x-fcell", &TTableCell::ClassInfo);
        }) {
    D = Doc.Doc.get();
    D->Paged = true;
    D->Page = 0;
    D->HasFootNotes = true;
    D->FFootNoteLimit = PageHeight;
    SetPageBottom();
  }

  TScriptedBlock* Block(std::u16string_view Id) {
    auto* b = static_cast<TScriptedBlock*>(Doc.ById(Id));
    b->EnsureSelfFlow();
    b->OuterRect = {0, 0, 500, 2000};
    b->CalcRects();
    b->SetFlag(efCompletelyDrawn, true, true, false, nullptr);
    return b;
  }

  // The footnote of line Line of E's content, G pixels tall, placed by the document: the
  // reserve a trial took goes first, the bottom margin grows by the rest.
  void PlaceFootNote(TElement* E, int32_t Line, int32_t G) {
    TElement*& note = Notes[{E, Line}];
    if (!note) note = TElement::From(D->AddChild(&TElement::ClassInfo));
    note->OuterRect = {0, 0, 100, float(G)};
    D->AddFootNote(note);
  }
  // The page bottom once the trial has given back the reserve no footnote used.
  void SetPageBottom() { D->FPageBottom = float(PageHeight - (D->PageMargins[2] - D->FFootNoteReserve)); }

  // Lays Content into E's flow as a column balancer does: how many lines fit is decided
  // once, against the page bottom at the start of the pass; the footnotes of the lines
  // kept are placed as they are met.
  void Lay(TElement* E, const std::vector<TFakeLine>& Content) {
    TFlow* f = E->SelfFlow.get();
    const float top = E->SurfaceTop() + E->InnerRect().Top;
    const float limit = float(PageHeight - D->PageMargins[2]);
    float y = 0;
    int32_t index = 0;
    for (const TFakeLine& line : Content) {
      ++index;
      if (!line.Keep && top + y + float(line.Height) > limit) break;
      THtLineInfo& l = f->Lines[size_t(f->Line)];
      l.Y = y;
      l.Height = float(line.Height);
      f->NextLine();
      if (line.Footnote) PlaceFootNote(E, index, line.Footnote);
      y += float(line.Height);
    }
    f->ContentBottom = y;
    f->IndentLine = 3;
    SetPageBottom();
  }

  int32_t LinesLaid(TElement* E) const { return E->SelfFlow->LineCount() - 1; }

  TTestDocument Doc;
  THtDocument* D;
  int32_t PageHeight = 1000;
  std::map<std::pair<TElement*, int32_t>, TElement*> Notes;
};

const char16_t* const kColumns = u"<x-block id=m style='display:block;column-count:2'></x-block>";

// A multi-column block laying Content on every pass.
struct TColumnsCase {
  explicit TColumnsCase(std::vector<TFakeLine> Content, const char16_t* Html = kColumns) : Paging(Html) {
    M = Paging.Block(u"m");
    M->Script = [this, Content](TScriptedBlock* E) {
      Paging.Lay(E, Content);
      return PassResult;
    };
  }
  TFakePaging Paging;
  TScriptedBlock* M;
  bool PassResult = false;
};

std::vector<TFakeLine> WithFootnotes(int32_t Count, std::initializer_list<std::pair<int32_t, int32_t>> Notes) {
  std::vector<TFakeLine> lines = Lines(Count);
  for (const auto& [line, height] : Notes) lines[size_t(line - 1)].Footnote = height;
  return lines;
}

TEST(FootnoteSearch, WithoutFootnotesOnePass) {
  TColumnsCase c(Lines(12));
  c.PassResult = true;
  EXPECT_TRUE(c.M->CalcLayout());
  EXPECT_EQ(c.M->Reserves, std::vector<int32_t>({0}));
  EXPECT_EQ(c.Paging.LinesLaid(c.M), 10);
}

TEST(FootnoteSearch, FirstLayoutWithinHalfAPixelStays) {
  // 300 px of lines under a 50 px footnote: nothing overflows.
  TColumnsCase few(WithFootnotes(3, {{2, 50}}));
  few.M->CalcLayout();
  EXPECT_EQ(few.M->Reserves, std::vector<int32_t>({0}));
  EXPECT_EQ(few.Paging.D->PageMargins[2], 50);
  EXPECT_EQ(few.Paging.D->FPageFootNotes.size(), 1u);
  // Content reaching 0.5 px below the raised page bottom still counts as fitting.
  std::vector<TFakeLine> content = WithFootnotes(9, {{1, 50}});
  content.push_back({50, 0, false});
  TColumnsCase half(content);
  half.M->Script = [&half, content](TScriptedBlock* E) {
    half.Paging.Lay(E, content);
    E->SelfFlow->ContentBottom += 0.5f;
    return false;
  };
  half.M->CalcLayout();
  EXPECT_EQ(half.M->Reserves, std::vector<int32_t>({0}));
}

TEST(FootnoteSearch, MeasuredReserveWins) {
  TColumnsCase c(WithFootnotes(10, {{3, 150}}));
  c.M->CalcLayout();
  // Without a reserve ten lines fill the page and the footnote pushes two below it; with
  // the footnote's height reserved eight lines fit beside it.
  EXPECT_EQ(c.M->Reserves, std::vector<int32_t>({0, 150}));
  THtDocument* d = c.Paging.D;
  EXPECT_EQ(c.Paging.LinesLaid(c.M), 8);
  EXPECT_EQ(d->PageMargins[2], 150);
  EXPECT_EQ(d->FFootNoteUsed, 150);
  EXPECT_EQ(d->FPageFootNotes.size(), 1u);
  EXPECT_EQ(d->FFootNoteWindows.size(), 1u);
  EXPECT_EQ(d->FFootNoteReserve, 0);
  EXPECT_EQ(d->FootNoteTrialDepth, 0);
}

TEST(FootnoteSearch, SmallerSecondMeasureWinsWhenItFits) {
  // Under 200 px of reserve only the first note is met (50 px); reserving that much
  // keeps nine lines and the second note's line off the page.
  TColumnsCase c(WithFootnotes(10, {{2, 50}, {10, 150}}));
  c.M->CalcLayout();
  EXPECT_EQ(c.M->Reserves, std::vector<int32_t>({0, 200, 50}));
  EXPECT_EQ(c.Paging.LinesLaid(c.M), 9);
  EXPECT_EQ(c.Paging.D->PageMargins[2], 50);
}

TEST(FootnoteSearch, BestReserveIsRunAgainAndNoMorePasses) {
  // The smaller reserve lets the second note's line back in and overflows: the search
  // runs the better reserve a second time, its fourth and last pass.
  TColumnsCase c(WithFootnotes(10, {{2, 50}, {9, 150}}));
  c.M->CalcLayout();
  EXPECT_EQ(c.M->Reserves, std::vector<int32_t>({0, 200, 50, 200}));
  EXPECT_EQ(c.Paging.LinesLaid(c.M), 8);
  EXPECT_EQ(c.Paging.D->PageMargins[2], 50);
  EXPECT_EQ(c.Paging.D->FFootNoteUsed, 50);
}

TEST(FootnoteSearch, WorseTrialRunsAgainWithoutReserve) {
  // An unbreakable 950 px box: reserving its footnote's height moves nothing.
  TColumnsCase c({{950, 100, true}, {100, 0, false}});
  c.M->CalcLayout();
  EXPECT_EQ(c.M->Reserves, std::vector<int32_t>({0, 100, 0}));
  EXPECT_EQ(c.Paging.D->PageMargins[2], 100);
  EXPECT_EQ(c.Paging.LinesLaid(c.M), 1);
}

TEST(FootnoteSearch, PageBreakInATrialEndsTheSearch) {
  const struct {
    size_t BreakOnPass;
    std::vector<int32_t> Reserves;
  } cases[] = {{1, {0}}, {2, {0, 200}}, {3, {0, 200, 50}}};
  for (const auto& k : cases) {
    TColumnsCase c(WithFootnotes(10, {{2, 50}, {9, 150}}));
    const std::vector<TFakeLine> content = WithFootnotes(10, {{2, 50}, {9, 150}});
    c.M->Script = [&c, &k, content](TScriptedBlock* E) {
      c.Paging.Lay(E, content);
      if (E->Reserves.size() == k.BreakOnPass) ++c.Paging.D->FNextForcedPage;
      return true;
    };
    EXPECT_TRUE(c.M->CalcLayout());
    EXPECT_EQ(c.M->Reserves, k.Reserves) << "break on pass " << k.BreakOnPass;
    // The layout of the trial that broke stays.
    const int32_t reserve = k.Reserves.back();
    EXPECT_EQ(c.Paging.LinesLaid(c.M), (1000 - reserve) / 100) << "break on pass " << k.BreakOnPass;
  }
}

// The block's first paragraph has a top margin that the pass drops at the page top, as
// the line builder does, noting it for undo.
struct TMarginCase : TColumnsCase {
  TMarginCase() : TColumnsCase(WithFootnotes(10, {{2, 50}, {9, 150}}), u"<div id=before></div><x-block id=m "
                                                                     u"style='display:block;column-count:2'>"
                                                                     u"<div id=p></div></x-block>") {
    P = Paging.Doc.ById(u"p");
    P->MarginTop = 20;
    // A note from before the search stays.
    Paging.D->NoteMarginUndo(Paging.Doc.ById(u"before"));
    const std::vector<TFakeLine> content = WithFootnotes(10, {{2, 50}, {9, 150}});
    M->Script = [this, content](TScriptedBlock* E) {
      Seen.push_back(Snapshot());
      Paging.D->NoteMarginUndo(P);
      P->MarginTop = 0;
      Paging.Lay(E, content);
      E->SetFlag(efCompletelyDrawn, false, true, false, nullptr);
      if (int32_t(E->Reserves.size()) == ThrowOnPass) throw std::runtime_error("pass failed");
      return false;
    };
  }
  // The state a pass starts from, with the reserve the trial added taken off again.
  std::string Snapshot() const {
    THtDocument* d = Paging.D;
    TFlow* f = M->SelfFlow.get();
    return "bottom=" + std::to_string(d->PageMargins[2] - d->FFootNoteReserve) +
           " used=" + std::to_string(d->FFootNoteUsed) + " notes=" + std::to_string(d->FPageFootNotes.size()) +
           " margin=" + std::to_string(int(P->MarginTop)) + " undo=" + std::to_string(d->FMarginUndo.size()) +
           " line=" + std::to_string(f->Line) + "/" + std::to_string(f->LineCount()) +
           " indent=" + std::to_string(f->IndentLine) + " drawn=" + std::to_string(M->HasFlag(efCompletelyDrawn)) +
           std::to_string(d->BodyElement->HasFlag(efCompletelyDrawn));
  }
  TElement* P;
  int32_t ThrowOnPass = 0;
  std::vector<std::string> Seen;
};

TEST(FootnoteSearch, EveryTrialStartsFromTheSavedState) {
  TMarginCase c;
  c.Paging.D->ReplacedPageBreakCount = 1;
  c.M->CalcLayout();
  ASSERT_EQ(c.M->Reserves.size(), 4u);
  for (const std::string& s : c.Seen)
    EXPECT_EQ(s, "bottom=0 used=0 notes=0 margin=20 undo=1 line=0/1 indent=-1 drawn=11");
  // The search keeps the last pass's layout and drops the passes' undo notes.
  EXPECT_EQ(c.P->MarginTop, 0);
  EXPECT_EQ(c.Paging.D->FMarginUndo.size(), 1u);
  EXPECT_FALSE(c.M->HasFlag(efCompletelyDrawn));
  EXPECT_EQ(c.Paging.D->ReplacedPageBreakCount, 1);
}

TEST(FootnoteSearch, ExceptionRestoresMargins) {
  for (int32_t pass = 1; pass <= 4; ++pass) {
    TMarginCase c;
    c.ThrowOnPass = pass;
    EXPECT_THROW(c.M->CalcLayout(), std::runtime_error);
    EXPECT_EQ(c.Snapshot(), "bottom=0 used=0 notes=0 margin=20 undo=1 line=0/1 indent=-1 drawn=11")
        << "thrown on pass " << pass;
    EXPECT_EQ(c.Paging.D->FFootNoteReserve, 0);
    EXPECT_EQ(c.Paging.D->FootNoteTrialDepth, 0);
    // The document can search again.
    c.ThrowOnPass = 0;
    c.M->Reserves.clear();
    c.M->CalcLayout();
    EXPECT_EQ(c.M->Reserves, std::vector<int32_t>({0, 200, 50, 200})) << "thrown on pass " << pass;
  }
}

TEST(FootnoteSearch, NestedBlockInATrialRunsOnePass) {
  TColumnsCase c(WithFootnotes(10, {{3, 150}}),
                 u"<x-block id=m style='display:block;column-count:2'>"
                 u"<x-block id=n style='display:block;column-count:2'></x-block></x-block>");
  TScriptedBlock* n = c.Paging.Block(u"n");
  n->Script = [&c](TScriptedBlock* E) {
    c.Paging.Lay(E, WithFootnotes(2, {{1, 40}}));
    return false;
  };
  const std::vector<TFakeLine> content = WithFootnotes(10, {{3, 150}});
  c.M->Script = [&c, n, content](TScriptedBlock* E) {
    n->CalcLayout();
    c.Paging.Lay(E, content);
    return false;
  };
  c.M->CalcLayout();
  EXPECT_EQ(c.M->Reserves.size(), n->Reserves.size());
  EXPECT_GE(c.M->Reserves.size(), 2u);
}

TEST(FootnoteSearch, SpanningBlocksAndTablesKeepOnePass) {
  // A block spanning the columns among the content of the page.
  TColumnsCase span(WithFootnotes(10, {{3, 150}}),
                    u"<x-block id=m style='display:block;column-count:2'><div id=s></div></x-block>");
  TElement* s = span.Paging.Doc.ById(u"s");
  s->LineBlocks.Clear();
  THtLineBlock* run = s->LineBlocks.CreateBlock(s);
  run->Flags = {trfBlock};
  run->Line = -1;
  s->FSpansColumns = true;
  const std::vector<TFakeLine> content = WithFootnotes(10, {{3, 150}});
  span.M->Script = [&span, run, content](TScriptedBlock* E) {
    span.Paging.Lay(E, content);
    E->SelfFlow->FirstBlocktoPrint = run;
    return false;
  };
  span.M->CalcLayout();
  EXPECT_EQ(span.M->Reserves, std::vector<int32_t>({0}));
  EXPECT_TRUE(s->FSpansColumns);

  // Met only under the reserve: that layout is not taken, and the span is let go.
  span.M->Reserves.clear();
  span.Paging.D->PageMargins[2] = 0;
  span.Paging.D->FFootNoteUsed = 0;
  span.Paging.D->FPageFootNotes.clear();
  span.Paging.D->FFootNoteWindows.clear();
  span.M->Script = [&span, run, content](TScriptedBlock* E) {
    span.Paging.Lay(E, content);
    E->SelfFlow->FirstBlocktoPrint = E->Reserves.back() > 0 ? run : nullptr;
    return false;
  };
  span.M->CalcLayout();
  EXPECT_EQ(span.M->Reserves, std::vector<int32_t>({0, 150, 0}));
  EXPECT_FALSE(s->FSpansColumns);

  TColumnsCase table(WithFootnotes(10, {{3, 150}}), u"<x-block id=m style='display:block;column-count:2'>"
                                                    u"<div><x-ftable></x-ftable></div></x-block>");
  table.M->CalcLayout();
  EXPECT_EQ(table.M->Reserves, std::vector<int32_t>({0}));
}

TEST(FootnoteSearch, WhenTheColumnsSearchApplies) {
  const auto applies = [](const char16_t* Html, const std::function<void(TFakePaging&, TScriptedBlock*)>& Change) {
    TFakePaging p(Html);
    TScriptedBlock* m = p.Block(u"m");
    if (Change) Change(p, m);
    return m->FootnoteColumnsApply();
  };
  const String block = u"<x-block id=m style='display:block;column-count:2'></x-block>";
  EXPECT_TRUE(applies(block.c_str(), nullptr));
  EXPECT_TRUE(applies(u"<x-block id=m style='display:list-item;column-width:10px'></x-block>", nullptr));
  EXPECT_FALSE(applies(u"<x-block id=m style='display:block;column-count:1'></x-block>", nullptr));
  EXPECT_FALSE(applies(u"<x-block id=m style='display:inline-block;column-count:2'></x-block>", nullptr));
  EXPECT_FALSE(applies(u"<x-block id=m style='display:block;column-count:2;float:left'></x-block>", nullptr));
  EXPECT_FALSE(applies(u"<x-block id=m style='display:block;column-count:2;position:absolute'></x-block>", nullptr));
  EXPECT_FALSE(
      applies(u"<x-block id=m style='display:block;column-count:2;writing-mode:vertical-rl'></x-block>", nullptr));
  EXPECT_FALSE(applies(u"<div style='float:left'><x-block id=m style='display:block;column-count:2'></x-block></div>",
                       nullptr));
  EXPECT_FALSE(applies(
      u"<div style='display:inline-block'><x-block id=m style='display:block;column-count:2'></x-block></div>",
      nullptr));
  EXPECT_FALSE(applies(
      u"<div style='position:fixed'><div><x-block id=m style='display:block;column-count:2'></x-block></div></div>",
      nullptr));
  EXPECT_FALSE(applies(block.c_str(), [](TFakePaging& P, TScriptedBlock*) { P.D->Paged = false; }));
  EXPECT_FALSE(applies(block.c_str(), [](TFakePaging& P, TScriptedBlock*) { P.D->Page = -1; }));
  EXPECT_FALSE(applies(block.c_str(), [](TFakePaging& P, TScriptedBlock*) { P.D->FootNoteTrialDepth = 1; }));
  EXPECT_FALSE(applies(block.c_str(), [](TFakePaging&, TScriptedBlock* M) { M->SetFlag(efCompletelyDrawn, false); }));
  EXPECT_FALSE(applies(block.c_str(), [](TFakePaging&, TScriptedBlock* M) { M->SelfFlow.reset(); }));
  // The next block to print spans the columns (hidden runs before it do not count).
  const auto spanning = [](TFakePaging&, TScriptedBlock* M) {
    // The element first: statics go in reverse order, and a block reads its element as it goes.
    static TElement spanner;
    static THtLineBlock hidden, run;
    hidden.Flags = {trfHidden};
    run.Flags = {trfBlock};
    run.E = &spanner;
    spanner.FSpansColumns = true;
    hidden.SetNextBlock(&run);
    M->SelfFlow->FirstNonPrintedBlock = &hidden;
  };
  EXPECT_FALSE(applies(block.c_str(), spanning));

  // Without a column declaration the entry runs the one pass whatever the search says.
  TColumnsCase plain(WithFootnotes(10, {{3, 150}}), u"<x-block id=m style='display:block'></x-block>");
  plain.M->CalcLayout();
  EXPECT_EQ(plain.M->Reserves, std::vector<int32_t>({0}));
}

TEST(FootnoteSearch, TableRowSearchesOverItsCells) {
  const char16_t* html =
      u"<x-block id=row><x-fcell id=a>x</x-fcell><x-fcell id=b>y<span style='float:footnote'>n</span></x-fcell>"
      u"<x-fcell id=gone style='display:none'>z</x-fcell></x-block>";
  TFakePaging p(html);
  TScriptedBlock* row = p.Block(u"row");
  TElement* a = p.Doc.ById(u"a");
  TElement* b = p.Doc.ById(u"b");
  TElement* gone = p.Doc.ById(u"gone");
  for (TElement* cell : {a, b, gone}) {
    cell->EnsureSelfFlow();
    cell->OuterRect = {0, 0, 200, 2000};
    cell->CalcRects();
  }
  ASSERT_TRUE(row->FootnoteCellsApply());
  // Cell a is short; cell b carries the footnote and decides the overflow.
  std::vector<int32_t> cellLines;
  row->Script = [&](TScriptedBlock*) {
    cellLines.push_back(b->SelfFlow->LineCount());
    p.Lay(a, Lines(2));
    p.Lay(b, WithFootnotes(10, {{3, 150}}));
    gone->SelfFlow->Line = 7;
    return false;
  };
  row->CalcLayoutFootnoteCells(THtLayoutPass::Of<TScriptedBlock, &TScriptedBlock::RowPass>(row));
  EXPECT_EQ(row->Reserves, std::vector<int32_t>({0, 150}));
  // Each trial starts from the cell flows as they were; a cell not displayed is not kept.
  EXPECT_EQ(cellLines, std::vector<int32_t>({1, 1}));
  EXPECT_EQ(p.LinesLaid(b), 8);
  EXPECT_EQ(gone->SelfFlow->Line, 7);

  // The row's search needs a footnote in the row and no table inside it.
  TFakePaging none(u"<x-block id=row><x-fcell>x</x-fcell></x-block>");
  EXPECT_FALSE(none.Block(u"row")->FootnoteCellsApply());
  TFakePaging table(u"<x-block id=row><x-fcell><x-ftable></x-ftable><span style='float:footnote'>n</span></x-fcell>"
                    u"</x-block>");
  EXPECT_FALSE(table.Block(u"row")->FootnoteCellsApply());
  TFakePaging floated(u"<div style='float:left'><x-block id=row><x-fcell><span style='float:footnote'>n</span>"
                      u"</x-fcell></x-block></div>");
  EXPECT_FALSE(floated.Block(u"row")->FootnoteCellsApply());
}

TEST(LayoutEntry, SubtreeRangesOfTablesAndFootnotes) {
  TFakePaging p(
      u"<div id=a><p>x</p></div><x-ftable></x-ftable>"
      u"<div id=b><p><x-ftable></x-ftable></p></div>"
      u"<div id=r1><p>x<span style='float:footnote'>n</span></p></div>"
      u"<div id=r2><x-ftable></x-ftable><span style='float:footnote'>n</span></div>"
      u"<div id=r3><span style='float:footnote'>n</span><x-ftable></x-ftable></div>"
      u"<div id=r4>x</div><span style='float:footnote'>n</span>");
  EXPECT_FALSE(p.Doc.ById(u"a")->HasNestedTable());
  EXPECT_TRUE(p.Doc.ById(u"b")->HasNestedTable());
  EXPECT_TRUE(p.Doc.ById(u"r1")->RowHasFootnote());
  EXPECT_FALSE(p.Doc.ById(u"r2")->RowHasFootnote());
  EXPECT_FALSE(p.Doc.ById(u"r3")->RowHasFootnote());
  EXPECT_FALSE(p.Doc.ById(u"r4")->RowHasFootnote());
}

}  // namespace
}  // namespace layout_entry
}  // namespace vyk::tests
