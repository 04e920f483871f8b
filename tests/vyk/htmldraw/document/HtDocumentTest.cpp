// What the document does for its elements here: one parse with its style elements, the
// body found or made, element classes from the table, the style pass's flags.
#include <gtest/gtest.h>

#include <vector>

#include "tests/vyk/htmldraw/ElementFixture.h"
#include "vyk/htmlpars/HTMLTokenizer.h"

namespace vyk::tests {
namespace {

// What a new document starts from.
TEST(HtDocument, DefaultsOfANewDocument) {
  TTestDocument doc(u"<p>x</p>");
  const THtDocument& d = *doc.Doc;
  // Transparent white, no colour set; painting clears with it opaque (DocPaint tests).
  EXPECT_EQ(d.DefaultBackgroundColor, 0x00FFFFFFu);
  EXPECT_EQ(d.PaperColor(), 0xFFFFFFFFu);
  EXPECT_TRUE(d.EnableResize);
  EXPECT_FALSE(d.LazyImageLoading);
  EXPECT_EQ(d.MediaViewportWidth, 0);
  EXPECT_EQ(d.ParentDocument, nullptr);
  EXPECT_EQ(d.HPage, 0);
  EXPECT_FALSE(d.Options.Contains(hoAddColMarks));
  EXPECT_FALSE(d.Options.Contains(hoAddRowMarks));
  EXPECT_EQ(d.NextRealTop, 0);
  EXPECT_EQ(d.MaxNonBreakPart, 10);
  EXPECT_FALSE(d.RepeatPage);
  EXPECT_FALSE(d.NoWrapRunsWhole);
  EXPECT_FALSE(d.AfterTableColumnMoved);
  EXPECT_FALSE(d.OnControlMouseUp);
  EXPECT_FALSE(d.OnControlKeyDown);
  EXPECT_TRUE(d.ShowImages);
  EXPECT_TRUE(d.ExportHyperlinks);
  EXPECT_EQ(d.Media, cmScreen);
}

// Media queries of a paged document without a page box see the media viewport's width
// when one is set, else the client's.
TEST(HtDocument, PagedMediaWidthTakesTheMediaViewport) {
  TTestDocument doc(u"<p>x</p>");
  THtDocument& d = *doc.Doc;
  d.ClientWidth = 700;
  EXPECT_EQ(d.PagedMediaWidth(), 700);
  d.MediaViewportWidth = 420;
  EXPECT_EQ(d.PagedMediaWidth(), 420);
  d.MediaViewportWidth = -5;
  EXPECT_EQ(d.PagedMediaWidth(), 700);
}

// The options are a set: each one in or out on its own.
TEST(HtDocument, OptionsHoldEachMark) {
  THtDocumentOptions o;
  o.Include(hoAddRowMarks);
  EXPECT_TRUE(o.Contains(hoAddRowMarks));
  EXPECT_FALSE(o.Contains(hoAddColMarks));
  o.Include(hoAddColMarks);
  o.Exclude(hoAddRowMarks);
  EXPECT_TRUE(o.Contains(hoAddColMarks));
  EXPECT_FALSE(o.Contains(hoAddRowMarks));
}

TEST(HtDocument, ParsesOnlyOnce) {
  TTestDocument doc(u"<p>x</p>");
  EXPECT_THROW(doc.Doc->Parse(u"<p>y</p>"), EHtmlParserException);
}

TEST(HtDocument, TakesTheHtmlElementsPlaceAndFindsTheBody) {
  TTestDocument doc(
      u"<!DOCTYPE html><html class='a b' lang=en><head><title>t</title></head><body id=b>x</body></html>");
  EXPECT_EQ(doc.Doc->Tag(), u"html");
  EXPECT_EQ(doc.Doc->GetAttribute(u"lang"), u"en");
  EXPECT_TRUE(doc.Doc->HasFlag(efMultiClass));
  EXPECT_TRUE(doc.Doc->HasClass(u"b"));
  EXPECT_EQ(doc.Doc->BodyElement, doc.ById(u"b"));
  EXPECT_EQ(doc.ByTag(u"html"), doc.Doc.get());
  EXPECT_EQ(doc.ByTag(u"html", 1), nullptr);
  EXPECT_EQ(doc.Doc->Container, doc.Doc.get());
}

TEST(HtDocument, GivesTagsTheirElementClasses) {
  TTestDocument doc(u"<p id=p>x<br id=br><wbr id=wbr><custom-tag id=c>y</custom-tag></p>");
  EXPECT_EQ(doc.ById(u"p")->ClassType(), &TElement::ClassInfo);
  EXPECT_EQ(doc.ById(u"c")->ClassType(), &TElement::ClassInfo);
  TTextElement* br = HtAsTextElement(doc.ById(u"br"));
  ASSERT_NE(br, nullptr);
  EXPECT_TRUE(br->HasFlag(efLineBreak));
  EXPECT_EQ(br->Content(), u"\n");
  TTextElement* wbr = HtAsTextElement(doc.ById(u"wbr"));
  ASSERT_NE(wbr, nullptr);
  EXPECT_EQ(wbr->Content(), u"\u200B");
  EXPECT_FALSE(wbr->HasFlag(efLineBreak));
  EXPECT_EQ(TTestDocument::TextIn(doc.ById(u"p"))->ClassType(), &TTextElement::ClassInfo);
}

TEST(HtDocument, ReadsStyleElementsForTheScreen) {
  TTestDocument doc(
      u"<style>#a { color: red }</style><style media=print>#b { color: red }</style>"
      u"<style media='screen'>#b { color: blue }</style><style type='text/x-other'>#a { color: green }"
      u"</style><p id=a>x</p><p id=b>y</p>");
  EXPECT_EQ(doc.ById(u"a")->BaseStyle()->TextColor(), 0xFFFF0000u);
  EXPECT_EQ(doc.ById(u"b")->BaseStyle()->TextColor(), 0xFF0000FFu);
}

TEST(HtDocument, StylePassLeavesItsFlagsClear) {
  TTestDocument doc(u"<q>x</q>");
  EXPECT_FALSE(doc.Doc->FStylingNow);
  EXPECT_FALSE(doc.Doc->FWeightListsLent);
  EXPECT_FALSE(doc.Doc->Changed);
  EXPECT_EQ(doc.Doc->CalcStyle(nullptr), false);
}

TEST(HtDocument, UndoesNotedMarginsDownToAKeptCount) {
  TTestDocument doc(u"<div id=a style='margin:10px'></div><div id=b></div>");
  THtDocument* d = doc.Doc.get();
  TElement* a = doc.ById(u"a");
  TElement* b = doc.ById(u"b");
  a->OuterRect = {0, 0, 100, 50};
  a->MarginTop = a->MarginBottom = 10;
  b->OuterRect = {0, 50, 100, 80};
  d->NoteMarginUndo(a);
  d->NoteMarginUndo(b);
  a->MarginTop = 0;
  a->OuterRect.Bottom = 40;
  b->MarginTop = 7;
  b->OuterRect.Bottom = 95;
  // b's style had no margins when noted; the pass gave it some.
  b->BaseStyle()->GeneralProps |= CSSGeneralBit(cgMargin);
  d->UndoMargins(1);
  EXPECT_FALSE(b->BaseStyle()->GeneralProps & CSSGeneralBit(cgMargin));
  EXPECT_EQ(d->FMarginUndo.size(), 1u);
  EXPECT_EQ(b->MarginTop, 0);
  EXPECT_EQ(b->OuterRect.Bottom, 80);
  EXPECT_EQ(a->MarginTop, 0);
  d->UndoMargins(0);
  EXPECT_TRUE(d->FMarginUndo.empty());
  EXPECT_EQ(a->MarginTop, 10);
  EXPECT_EQ(a->OuterRect.Bottom, 50);
  EXPECT_TRUE(a->BaseStyle()->GeneralProps & CSSGeneralBit(cgMargin));
}

TEST(HtDocument, ForgetsFootnotesAndMarginNotesOfDestroyedElements) {
  TTestDocument doc(u"<div id=keep></div><div id=p><div id=gone></div></div>");
  THtDocument* d = doc.Doc.get();
  TElement* keep = doc.ById(u"keep");
  TElement* gone = doc.ById(u"gone");
  d->FPageFootNotes = {keep, gone};
  d->FFootNoteWindows.resize(2);
  d->FFootNoteWindows[0].Height = 11;
  d->NoteMarginUndo(gone);
  d->NoteMarginUndo(keep);
  doc.ById(u"p")->DeleteAllChildren();
  EXPECT_EQ(d->FPageFootNotes, std::vector<TElement*>({keep}));
  ASSERT_EQ(d->FFootNoteWindows.size(), 1u);
  EXPECT_EQ(d->FFootNoteWindows[0].Height, 11);
  ASSERT_EQ(d->FMarginUndo.size(), 1u);
  EXPECT_EQ(d->FMarginUndo[0].E, keep);
}

}  // namespace
}  // namespace vyk::tests
