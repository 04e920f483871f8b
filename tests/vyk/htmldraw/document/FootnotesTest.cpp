// Footnotes of paged output: the part of a note that fits the room left, the bottom margin
// they take, and notes cut at the page bottom that continue on the next page.
#include <gtest/gtest.h>

#include "tests/vyk/htmldraw/document/PagingFixture.h"

namespace vyk::tests {
namespace {

// A note of Lines lines, 20 px each.
String Note(int32_t Lines, const char16_t* Id = u"n") {
  String html = String(u"<div id=") + Id + u" style='float: footnote'>";
  for (int32_t i = 0; i < Lines; ++i)
    html += platform::Utf8ToString("<div style='height:20px; background: rgb(" + std::to_string(100 + i) + ",0,0)'></div>");
  return html + u"</div>";
}

struct TNoteDocument : TPagedDocument {
  explicit TNoteDocument(const String& Html) : TPagedDocument(Html) {
    Doc->Paged = true;
    Doc->RecalcStyles();
    Doc->CalcSize(400, 600);
    // The line builder lays a note out before it places it.
    for (THtNode* n = Doc.get(); n; n = n->NextNode())
      if (TElement* e = TElement::From(n); e && e->BaseStyle() && e->BaseStyle()->Float() == fFootNote)
        Doc->RelayoutFromOrigin(e);
  }
};

TEST(FootNoteWindow, ShowsTheWholeLinesThatFit) {
  TBlockPager pager;
  TNoteDocument doc(Note(5) + u"<p>x</p>");
  TElement* n = doc.ById(u"n");
  const THtFootNoteWindow w = doc.Doc->FootNoteWindow(n, nullptr, 45, false);
  EXPECT_EQ(w.Height, 40);
  EXPECT_EQ(w.Top, 0);
  EXPECT_TRUE(w.Rest);
  EXPECT_FALSE(w.Empty);
  ASSERT_NE(w.Stop, nullptr);
  EXPECT_EQ(w.Stop->Line, 2);
  // Carried from there, the rest fits in 60 px.
  const THtFootNoteWindow rest = doc.Doc->FootNoteWindow(n, w.Stop, 60, false);
  EXPECT_EQ(rest.Top, 40);
  EXPECT_EQ(rest.Height, 60);
  EXPECT_FALSE(rest.Rest);
  EXPECT_EQ(rest.Stop, nullptr);
}

TEST(FootNoteWindow, TableOfRooms) {
  TBlockPager pager;
  TNoteDocument doc(Note(5) + u"<div id=e style='float: footnote; height: 100px'></div>");
  TElement* n = doc.ById(u"n");
  TElement* e = doc.ById(u"e");
  struct TCase {
    TElement* Note;
    int32_t Room;
    bool Force;
    int32_t Height;
    bool Empty, Rest;
  };
  const TCase cases[] = {
      {n, 100, false, 100, false, false},
      {n, 19, false, 0, true, true},
      // Forced, one line is taken anyway.
      {n, 19, true, 20, false, true},
      {n, 0, false, 0, true, true},
      // A note without lines is not cut: it takes the room.
      {e, 60, false, 60, false, false},
      {e, 150, false, 100, false, false},
  };
  for (const TCase& c : cases) {
    const THtFootNoteWindow w = doc.Doc->FootNoteWindow(c.Note, nullptr, c.Room, c.Force);
    EXPECT_EQ(w.Height, c.Height) << c.Room;
    EXPECT_EQ(w.Empty, c.Empty) << c.Room;
    EXPECT_EQ(w.Rest, c.Rest) << c.Room;
  }
}

TEST(AddFootNote, PlacesEachNoteOnceAndTakesTheReserveFirst) {
  TBlockPager pager;
  TNoteDocument doc(u"<div id=e style='float: footnote; height: 50px'></div>");
  THtDocument* d = doc.Doc.get();
  TElement* e = doc.ById(u"e");
  d->FFootNoteLimit = 500;
  d->PageMargins[2] = 15;
  d->FFootNoteReserve = 30;
  d->AddFootNote(e);
  d->AddFootNote(e);
  EXPECT_EQ(d->FPageFootNotes, std::vector<TElement*>{e});
  ASSERT_EQ(d->FFootNoteWindows.size(), 1u);
  EXPECT_EQ(d->FFootNoteWindows[0].Height, 50);
  EXPECT_EQ(d->FFootNoteUsed, 50);
  EXPECT_EQ(d->FFootNoteReserve, 0);
  EXPECT_EQ(d->PageMargins[2], 35);
  EXPECT_EQ(d->FootNoteGrowth(e, false), 0);
}

TEST(PlaceCarriedFootNotes, FirstNoteOfAPageShowsALineEvenWithoutRoom) {
  TBlockPager pager;
  TNoteDocument doc(Note(5) + Note(2, u"m"));
  THtDocument* d = doc.Doc.get();
  TElement* n = doc.ById(u"n");
  TElement* m = doc.ById(u"m");
  d->FFootNoteLimit = 0;
  d->PageMargins[2] = 15;
  d->CarryFootNote(n, nullptr);
  d->CarryFootNote(m, nullptr);
  d->PlaceCarriedFootNotes();
  EXPECT_TRUE(d->FFootNoteCarry.empty());
  EXPECT_EQ(d->FPageFootNotes, (std::vector<TElement*>{n, m}));
  EXPECT_EQ(d->FFootNoteWindows[0].Height, 20);
  EXPECT_TRUE(d->FFootNoteWindows[0].Rest);
  EXPECT_TRUE(d->FFootNoteWindows[1].Empty);
  EXPECT_EQ(d->PageMargins[2], 35);
  EXPECT_EQ(d->PrintedFootNotes, (std::vector<TElement*>{n, m}));
}

TEST(PlaceCarriedFootNotes, AStartThatIsNoLongerTheNotesDropsIt) {
  TBlockPager pager;
  TNoteDocument doc(Note(3) + Note(3, u"m"));
  THtDocument* d = doc.Doc.get();
  d->FFootNoteLimit = 100;
  d->CarryFootNote(doc.ById(u"n"), doc.ById(u"m")->SelfFlow->FirstBlock);
  d->PlaceCarriedFootNotes();
  EXPECT_TRUE(d->FPageFootNotes.empty());
}

// Paging a page whose text calls a note of 10 lines: 181 px of footnote room (70% of
// 258) take 9 lines; the tenth continues on the next page.
TEST(Footnotes, ANoteCutAtThePageBottomContinuesOnTheNextPage) {
  TBlockPager pager([](TFlow* F) {
    THtDocument* d = F->Owner->Document;
    if (d->Page == 0 && F->Owner == d->BodyElement) {
      for (THtNode* n = d; n; n = n->NextNode())
        if (n->GetAttribute(u"id") == u"n") {
          d->RelayoutFromOrigin(TElement::From(n));
          d->AddFootNote(TElement::From(n));
          d->NotePrintedFootNote(TElement::From(n));
        }
    }
  });
  TPagedDocument doc(u"<body style='margin:0'>" + Note(10) + u"<div style='height:50px; background: rgb(7,0,0)'></div></body>");
  doc.Doc->GeneratePagesForPrint(kSheetW, kSheetH, false, 0);
  const std::vector<std::string> fills = doc.PageFills();
  ASSERT_EQ(fills.size(), 2u);
  // The text block, then the note's first nine lines; the tenth on the next page. Where
  // the footnote area lands on the sheet is the element drawing's business.
  EXPECT_EQ(fills[0].substr(0, 4), "7@15");
  const std::string nine = "100 101 102 103 104 105 106 107 108";
  const std::string first = Colours(fills[0]);
  EXPECT_EQ(first.substr(first.size() - nine.size()), nine);
  EXPECT_EQ(Colours(fills[1]), "109");
  EXPECT_TRUE(doc.Doc->FFootNoteCarry.empty());
}

}  // namespace
}  // namespace vyk::tests
