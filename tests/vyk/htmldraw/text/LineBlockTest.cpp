// Line blocks: the chain links, navigation across an inline-block's own flow, words,
// line ends, the vertical swap of positions and the flags taken from elements.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/rtl/Exception.h"
#include "tests/vyk/htmldraw/ElementFixture.h"
#include "tests/vyk/htmldraw/text/TextRunsFixture.h"
#include "vyk/htmldraw/document/DocSelection.h"
#include "vyk/htmldraw/text/Flow.h"
#include "vyk/htmldraw/text/LineBlock.h"
#include "vyk/htmldraw/text/TextElement.h"

namespace vyk::tests {
namespace {

// A text block of T covering Count characters from Start.
THtLineBlock* TextBlock(TElement* T, int32_t Start, int32_t Count, THtTextRunFlags Flags = {trfText}) {
  // The block is made by T's own LineBlocks list and is not chained here; tests that need
  // neighbours link it afterwards. Start counts characters from 1, so in "foo bar.baz" Start 5
  // with Count 7 covers "bar.baz".
  THtLineBlock* b = T->LineBlocks.CreateBlock(T);
  b->Start = Start;
  b->Count = Count;
  b->Flags = Flags;
  return b;
}

// One forward pass is enough because SetNextBlock also sets the successor's back link. The first
// block's back link and the last block's forward link are left as they were, and a list of one
// block changes nothing.
void Chain(std::initializer_list<THtLineBlock*> Blocks) {
  THtLineBlock* prev = nullptr;
  for (THtLineBlock* b : Blocks) {
    if (prev) prev->SetNextBlock(b);
    prev = b;
  }
}

TEST(LineBlock, SettersKeepBothLinksSymmetric) {
  THtLineBlocks list;
  THtLineBlock* a = list.CreateBlock(nullptr);
  THtLineBlock* b = list.CreateBlock(nullptr);
  THtLineBlock* c = list.CreateBlock(nullptr);
  a->SetNextBlock(b);
  EXPECT_EQ(b->PreviousBlock(), a);
  // A new successor frees the old one's back link.
  a->SetNextBlock(c);
  EXPECT_EQ(b->PreviousBlock(), nullptr);
  EXPECT_EQ(c->PreviousBlock(), a);
  // The mirror: a new predecessor frees the old one's forward link.
  c->SetPreviousBlock(b);
  // Block c still had a as its predecessor, so taking b must clear a's forward link as well as set
  // b's; otherwise two blocks would claim c as their next.
  EXPECT_EQ(a->NextBlock(), nullptr);
  EXPECT_EQ(b->NextBlock(), c);
  c->SetPreviousBlock(nullptr);
  EXPECT_EQ(b->NextBlock(), nullptr);
  // Both setters share a signature, so one loop can call each through a member pointer and hold
  // them to the same rule: a block can't be its own neighbour.
  for (auto link : {&THtLineBlock::SetNextBlock, &THtLineBlock::SetPreviousBlock}) {
    try {
      (a->*link)(a);
      ADD_FAILURE() << "a self link was taken";
    } catch (const platform::EAssertionFailed& e) {
      EXPECT_STREQ(e.what(), "Assertion failure");
    }
  }
  // The refused calls must not leave half a link behind. Block a had no neighbours before the loop
  // and must have none after it.
  EXPECT_EQ(a->NextBlock(), nullptr);
  EXPECT_EQ(a->PreviousBlock(), nullptr);
}

// LinkAfter against the three setter calls it stands for, from every chain that three
// setter calls among four blocks leave.
TEST(LineBlock, LinkAfterLeavesWhatTheSettersLeave) {
  constexpr int kBlocks = 4;
  struct TLinks {
    THtLineBlocks List;
    THtLineBlock* B[kBlocks];
    TLinks() {
      for (THtLineBlock*& b : B) b = List.CreateBlock(nullptr);
    }
    // Block index or -1 for every link, next then previous.
    std::vector<int> State() const {
      std::vector<int> out;
      // A null link is not found among the four blocks, so std::find returns the end and the link
      // is recorded as 4. The comparison only needs null to have a number that no block has.
      for (const THtLineBlock* b : B)
        for (const THtLineBlock* l : {b->NextBlock(), b->PreviousBlock()}) out.push_back(int(std::find(B, B + kBlocks, l) - B));
      return out;
    }
  };
  // Operation n: block n / kBlocks gets successor n % kBlocks, itself standing for nil.
  constexpr int kOps = kBlocks * kBlocks;
  int cases = 0;
  // Each n packs three operations as base-16 digits, lowest first. For n = 22 the digits are 6, 1,
  // 0: block 1 gets successor 2, block 0 gets successor 1, then block 0's successor is cleared.
  // The sequences also produce rings, such as 0 to 1 and 1 back to 0.
  for (int n = 0; n < kOps * kOps * kOps; ++n)
    for (int after = -1; after < kBlocks; ++after) {
      // Block 0 is linked; After is never the block itself.
      if (after == 0) continue;
      // Both sets are built anew for every case, since the links left by one case would change the
      // starting chain of the next.
      TLinks viaSetters, viaLink;
      for (TLinks* l : {&viaSetters, &viaLink})
        for (int op = n, k = 0; k < 3; ++k, op /= kOps) {
          const int from = op % kOps / kBlocks, to = op % kBlocks;
          l->B[from]->SetNextBlock(from == to ? nullptr : l->B[to]);
        }
      // The starting chains must match before the two ways are compared, so that a later
      // difference can only come from LinkAfter.
      ASSERT_EQ(viaSetters.State(), viaLink.State());
      THtLineBlock* a = viaSetters.B[0];
      // The block first lets go of both neighbours, and these are not joined to each other.
      // Linking it behind After then cuts off After's old successor: from 1 to 2, linking 0 after
      // 1 leaves 1 to 0, and 2 without a predecessor. LinkAfter therefore moves a block to a
      // chain's end and does not insert it in the middle.
      a->SetNextBlock(nullptr);
      a->SetPreviousBlock(nullptr);
      if (after >= 0) viaSetters.B[after]->SetNextBlock(a);
      viaLink.B[0]->LinkAfter(after >= 0 ? viaLink.B[after] : nullptr);
      EXPECT_EQ(viaSetters.State(), viaLink.State()) << "ops " << n << " after " << after;
      ++cases;
    }
  // There are 4096 operation sequences and four values of After (null and blocks 1 to 3), 16384
  // cases in all. The count shows that the loops really ran through them.
  EXPECT_EQ(cases, kOps * kOps * kOps * kBlocks);
}

TEST(LineBlock, FreedBlockLeavesTheChainWhole) {
  THtLineBlocks list;
  THtLineBlock* a = list.CreateBlock(nullptr);
  THtLineBlock* b = list.CreateBlock(nullptr);
  THtLineBlock* c = list.CreateBlock(nullptr);
  Chain({a, b, c});
  // Index 1 is b. Unlike the plain setters, deleting a block joins its two neighbours, and b must
  // not be used from here on.
  list.Delete(1);
  EXPECT_EQ(a->NextBlock(), c);
  EXPECT_EQ(c->PreviousBlock(), a);
  // RemoveFromFlow only takes the block out of the chain; c stays in the list and can still be
  // asked for its links.
  c->RemoveFromFlow();
  EXPECT_EQ(a->NextBlock(), nullptr);
  EXPECT_EQ(c->PreviousBlock(), nullptr);
}

TEST(LineBlock, NextAndPreviousCrossAnInlineBlocksOwnFlow) {
  TTestDocument doc(u"<div id=d>a<span id=ib style='display:inline-block'>b</span>c</div>");
  TElement* d = doc.ById(u"d");
  TElement* ib = doc.ById(u"ib");
  TTextElement* ta = TTestDocument::TextIn(d);
  TTextElement* tb = TTestDocument::TextIn(ib);
  auto* tc = HtAsTextElement(d->ChildNodes(2));
  ASSERT_TRUE(ta && tb && tc);
  // These containers are what the test rests on: b's text lies inside the inline-block, one flow
  // deeper than a, c and the inline-block's own box.
  ASSERT_EQ(tb->Container, ib);
  ASSERT_EQ(ta->Container, d);
  ASSERT_EQ(ib->Container, d);
  THtLineBlock* a = TextBlock(ta, 1, 1);
  THtLineBlock* outer = ib->LineBlocks.CreateBlock(ib);
  THtLineBlock* b = TextBlock(tb, 1, 1);
  THtLineBlock* c = TextBlock(tc, 1, 1);
  Chain({a, outer, c});
  ib->EnsureSelfFlow();
  // Block b is the whole inner flow and is never linked to outer or c, so any step between them
  // has to go through the flows and not through NextBlock or PreviousBlock.
  ib->SelfFlow->FirstBlock = ib->SelfFlow->LastBlock = b;

  EXPECT_EQ(a->Next(), outer);
  EXPECT_EQ(outer->Next(), b);
  EXPECT_EQ(b->Next(), c);
  EXPECT_EQ(c->Next(), nullptr);
  EXPECT_EQ(c->Previous(), b);
  // The two directions differ: forward the walk is a, outer, b, c, but backward it is c, b, a,
  // without stopping at the inline-block's own box.
  EXPECT_EQ(b->Previous(), a);
  EXPECT_EQ(outer->Last(), b);
  EXPECT_EQ(a->Last(), a);
  EXPECT_EQ(a->Previous(), nullptr);
}

TEST(LineBlock, WordTakesDigitsForwardOnly) {
  TTestDocument doc(u"<p id=p>12ab34 x</p>");
  TTextElement* t = TTestDocument::TextIn(doc.ById(u"p"));
  THtLineBlock* digits = TextBlock(t, 1, 2);
  THtLineBlock* letters = TextBlock(t, 3, 2);
  THtLineBlock* more = TextBlock(t, 5, 2);
  THtLineBlock* space = TextBlock(t, 7, 1, {trfText, trfSpace, trfBlank});
  THtLineBlock* x = TextBlock(t, 8, 1);
  Chain({digits, letters, more, space, x});
  struct TCase {
    THtLineBlock* From;
    // Going back, a word takes letters but not the digits before them: from "34" it reaches "ab"
    // and stops short of "12". Going forward it takes both, so only a start on "12" gives
    // "12ab34".
    const char16_t* Word;
  } cases[] = {{letters, u"ab34"}, {digits, u"12ab34"}, {more, u"ab34"}, {x, u"x"}};
  for (const TCase& c : cases) {
    THtWord w;
    ASSERT_TRUE(c.From->GetWord(w));
    EXPECT_EQ(w.Text(), String(c.Word)) << ElementU8(c.Word);
  }
  THtWord w;
  EXPECT_FALSE(space->GetWord(w));
}

TEST(LineBlock, LineEndOfAnImageAndBreakIsTheBreak) {
  TTestDocument doc(u"<p id=p><img id=i><br>a<br></p>");
  TElement* img = doc.ById(u"i");
  TTextElement* br1 = HtAsTextElement(doc.ByTag(u"br", 0));
  TTextElement* a = HtAsTextElement(doc.ById(u"p")->ChildNodes(2));
  TTextElement* br2 = HtAsTextElement(doc.ByTag(u"br", 1));
  ASSERT_TRUE(img && br1 && a && br2);
  THtLineBlock* ib = img->LineBlocks.CreateBlock(img);
  THtLineBlock* b1 = TextBlock(br1, 1, 1, {trfText, trfLineBreak});
  THtLineBlock* ab = TextBlock(a, 1, 1);
  THtLineBlock* b2 = TextBlock(br2, 1, 1, {trfText, trfLineBreak});
  Chain({ib, b1, ab, b2});
  // No layout runs here, so the line numbers are set by hand. They alone split the single chain
  // into two lines: image and break, then text and break.
  ab->Line = b2->Line = 1;
  EXPECT_EQ(ib->LineEnd(), b1);
  // A text block before the break ends its own line.
  EXPECT_EQ(ab->LineEnd(), ab);
  EXPECT_EQ(ab->LineStart(), ab);
  EXPECT_EQ(b2->LineEnd(), b2);
  // The break shares the line with "a" but adds nothing to the line's text.
  EXPECT_EQ(ab->FullLineText(), u"a");
}

TEST(LineBlock, VerticalWritingSwapsPositionsAndSizes) {
  TTestDocument doc(u"<p id=p>x</p>");
  TElement* p = doc.ById(u"p");
  for (bool vertical : {false, true}) {
    p->SetFlag(efVertical, vertical);
    THtLineBlock* b = p->LineBlocks.CreateBlock(p);
    b->Left = 1;
    b->Top = 2;
    b->LogicalWidth = 10;
    b->LogicalHeight = 20;
    const TRectF r = b->R();
    // In vertical writing the logical top becomes the left edge and the logical height the width:
    // Left is 2 and Right 2 + 20 = 22, while Top is 1 and Bottom 1 + 10 = 11.
    if (vertical) {
      EXPECT_EQ(r.Left, 2);
      EXPECT_EQ(r.Top, 1);
      EXPECT_EQ(r.Right, 22);
      EXPECT_EQ(r.Bottom, 11);
    } else {
      EXPECT_EQ(r.Left, 1);
      EXPECT_EQ(r.Top, 2);
      EXPECT_EQ(r.Right, 11);
      EXPECT_EQ(r.Bottom, 22);
    }
    b->SetX(5);
    b->SetYSize(7);
    // The setters swap in the same way as R: with the vertical flag SetX writes Top and SetYSize
    // writes LogicalWidth.
    EXPECT_EQ(vertical ? b->Top : b->Left, 5);
    EXPECT_EQ(vertical ? b->LogicalWidth : b->LogicalHeight, 7);
  }
}

TEST(LineBlock, FlagsFromTheElement) {
  TTestDocument doc(
      u"<div id=d></div><span id=s></span><div id=f style='float:left'></div>"
      u"<span id=a style='position:absolute'></span><span id=ib style='display:inline-block'></span>");
  // A float or an absolutely positioned span counts as a block out of the flow, while an
  // inline-block gets no flags, like a plain span. Blocks answer wsNowrap although no style here
  // sets white-space.
  struct TCase {
    const char16_t* Id;
    THtTextRunFlags Flags;
    TWhiteSpace WhiteSpace;
  } cases[] = {
      {u"d", {trfBlock}, wsNowrap},
      {u"s", {}, wsNormal},
      {u"f", {trfBlock, trfOutofFlow}, wsNowrap},
      {u"a", {trfBlock, trfOutofFlow}, wsNowrap},
      {u"ib", {}, wsNormal},
  };
  for (const TCase& c : cases) {
    TElement* e = doc.ById(c.Id);
    THtLineBlock* b = e->LineBlocks.CreateBlock(e);
    EXPECT_EQ(b->Flags, c.Flags) << ElementU8(c.Id);
    EXPECT_EQ(b->WhiteSpace(), c.WhiteSpace) << ElementU8(c.Id);
    b->Flags.Include(trfBreakBefore);
    // The break flag alone is not enough: a box that answers wsNowrap refuses the break even with
    // the flag set.
    EXPECT_EQ(b->CanBreakBefore(), c.WhiteSpace == wsNormal) << ElementU8(c.Id);
    EXPECT_FALSE(b->CanBreakAfter());
  }
}

TEST(LineBlock, LineBlockOfALine) {
  THtLineBlocks list;
  EXPECT_EQ(list.GetLineBlock(0), nullptr);
  THtLineBlock* a = list.CreateBlock(nullptr);
  THtLineBlock* b = list.CreateBlock(nullptr);
  THtLineBlock* c = list.CreateBlock(nullptr);
  a->Line = 0;
  b->Line = 1;
  c->Line = 1;
  EXPECT_EQ(list.GetLineBlock(1), b);
  EXPECT_EQ(list.GetLineBlock(2), nullptr);
}

TEST(LineBlock, SelectWordAtStopsAtSeparatorsAndCrossesElements) {
  TTestDocument doc(u"<p id=p>foo bar.baz</p><p id=q>ab<b id=b>cd</b></p>");
  TTextElement* t = TTestDocument::TextIn(doc.ById(u"p"));
  THtLineBlock* foo = TextBlock(t, 1, 3);
  THtLineBlock* space = TextBlock(t, 4, 1, {trfText, trfSpace, trfBlank});
  THtLineBlock* rest = TextBlock(t, 5, 7);
  Chain({foo, space, rest});
  TDocSelection* sel = doc.Doc->Selection.get();

  // Position 6 is the "a" of "bar". The word runs from 5 up to the full stop at 8, so EndPos is
  // the position after the last selected character.
  rest->SelectWordAt(6, true, true);
  EXPECT_EQ(sel->StartElement, t);
  EXPECT_EQ(sel->StartPos, 5);
  EXPECT_EQ(sel->EndElement, t);
  EXPECT_EQ(sel->EndPos, 8);

  // On a space nothing moves.
  space->SelectWordAt(4, true, true);
  EXPECT_EQ(sel->StartPos, 5);
  EXPECT_EQ(sel->EndPos, 8);

  TTextElement* ab = TTestDocument::TextIn(doc.ById(u"q"));
  TTextElement* cd = TTestDocument::TextIn(doc.ById(u"b"));
  THtLineBlock* b1 = TextBlock(ab, 1, 2);
  THtLineBlock* b2 = TextBlock(cd, 1, 2);
  Chain({b1, b2});
  // No separator stands between "ab" and "cd", so the word goes on into the bold element and ends
  // at 3, just past its second character. Starting from b2 below finds the same start by going
  // backward.
  b1->SelectWordAt(2, true, true);
  EXPECT_EQ(sel->StartElement, ab);
  EXPECT_EQ(sel->StartPos, 1);
  EXPECT_EQ(sel->EndElement, cd);
  EXPECT_EQ(sel->EndPos, 3);
  b2->SelectWordAt(1, true, true);
  EXPECT_EQ(sel->StartElement, ab);
  EXPECT_EQ(sel->StartPos, 1);

  // A word is given by its first and last blocks. It is in the selection here because the last
  // SelectWordAt call still covers both.
  THtWord w{b1, b2};
  EXPECT_TRUE(w.InSelection());
  sel->Clear();
  EXPECT_FALSE(w.InSelection());
  w.Select();
  EXPECT_EQ(sel->StartElement, ab);
  EXPECT_EQ(sel->EndElement, cd);
  EXPECT_EQ(sel->EndPos, 3);
}

TEST(LineBlock, SpaceKerningOfTheSpaceRunAtTheBlockStart) {
  TTestDocument doc(u"<p id=p>a b c</p>");
  TTextElement* t = TTestDocument::TextIn(doc.ById(u"p"));
  t->Runs = std::make_unique<THtTextRuns>();
  // Runs: "a" 1, an empty text run at 2, " " 2, "b" 3, " " 4, "c" 5.
  const std::pair<int32_t, bool> runs[] = {{1, false}, {2, false}, {2, true}, {3, false}, {4, true}, {5, false}};
  for (auto [start, space] : runs) {
    auto* r = new THtTextRun();
    r->Start = start;
    r->Count = 1;
    if (space) r->Flags.Include(trfSpace);
    t->Runs->Add(r);
  }
  t->EnsureElementRareData().RunKerning = {0, 0, 1.5f, 0};
  // Kerning is looked up by run index. Start 2 must pass over the text run at index 1 to the space
  // run at index 2, giving 10 + 1.5. Start 1 is no space, the space at 4 has index 5 - 1 = 4,
  // beyond the four kerning entries, and no run starts at 9, so these widths stay 10.
  struct TCase {
    int32_t Start;
    float Width;
  } cases[] = {{2, 11.5f}, {1, 10}, {4, 10}, {9, 10}};
  for (const TCase& c : cases) {
    THtLineBlock* b = TextBlock(t, c.Start, 1);
    b->LogicalWidth = 10;
    b->AddSpaceKerning();
    EXPECT_EQ(b->LogicalWidth, c.Width) << c.Start;
  }
}

// A block answers the word spacing of its text's style; a box without text has none.
TEST(LineBlock, WordSpacingOfTheTextStyle) {
  TTextRunsDocument d(u"<body style='margin:0'><p id=p style='word-spacing:6px'>ab cd</p><p id=q>ef</p></body>");
  d.Doc.Doc->CalcSize(800, 600);
  TTextElement* t = TTestDocument::TextIn(d.Doc.ById(u"p"));
  ASSERT_GT(t->LineBlocks.Count(), 0);
  EXPECT_FLOAT_EQ(t->LineBlocks.GetBlock(0)->WordSpacing(), 6);
  EXPECT_FLOAT_EQ(TTestDocument::TextIn(d.Doc.ById(u"q"))->LineBlocks.GetBlock(0)->WordSpacing(), 0);
  // The paragraph's own style has the 6 px, yet its box answers 0; only the text inside it reports
  // the spacing.
  EXPECT_FLOAT_EQ(d.Doc.ById(u"p")->LineBlocks.GetBlock(0)->WordSpacing(), 0);
}

// The block of an element nearest to an x: the one under it, the first before the
// element's start, the chain's last past its end.
TEST(LineBlock, NearesttoFindsTheBlockUnderX) {
  TTextRunsDocument d(u"<body style='margin:0'><p id=p style='margin-left:10px'>ab cd ef</p></body>");
  d.Doc.Doc->CalcSize(800, 600);
  TTextElement* t = TTestDocument::TextIn(d.Doc.ById(u"p"));
  // The words and the spaces between them are separate blocks, five at least, which is why index 2
  // below is "cd".
  ASSERT_GE(t->LineBlocks.Count(), 5);
  THtLineBlock* ab = t->LineBlocks.GetBlock(0);
  THtLineBlock* cd = t->LineBlocks.GetBlock(2);
  THtLineBlock* last = ab;
  while (last->NextBlock()) last = last->NextBlock();
  // Nearestto takes x in the coordinates of RealLeft, while a block's Left is relative to the
  // element, so the two are added.
  const float left = t->RealLeft();
  EXPECT_EQ(ElementU8(cd->Text()), "cd");
  // The search may start from any block of the chain: the calls begin at the last, a middle and
  // the first block and still find blocks on either side.
  EXPECT_EQ(last->Nearestto(left + cd->Left + 3), cd);
  EXPECT_EQ(cd->Nearestto(left + ab->Left + 1), ab);
  EXPECT_EQ(cd->Nearestto(left - 5), ab);
  EXPECT_EQ(ab->Nearestto(left + 5000), last);
}

}  // namespace
}  // namespace vyk::tests
