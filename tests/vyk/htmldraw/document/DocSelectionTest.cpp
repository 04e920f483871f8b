// The document's selection: ends in table cells becoming cells (one table's rectangle,
// or a run across tables), empty and inverted selections, handles, absolute positions
// kept across a new layout, and the edits that move the ends or replace the text.
#include <gtest/gtest.h>

#include <string>

#include "platform/rtl/Exception.h"
#include "tests/vyk/htcanvas/TestCanvas.h"
#include "tests/vyk/htmldraw/text/TextRunsFixture.h"
#include "vyk/htmldraw/document/DocSelection.h"
#include "vyk/htmldraw/table/TableCell.h"
#include "vyk/htmldraw/table/TableElement.h"
#include "vyk/htmldraw/table/TableRow.h"

namespace vyk::tests {
namespace {

// Laid out with 8 px characters.
struct TSelDoc : TTextRunsDocument {
  explicit TSelDoc(const String& Html) : TTextRunsDocument(u"<body style='margin:0'>" + Html + u"</body>") {
    Doc.Doc->CalcSize(800, 600);
  }
  TElement* E(std::u16string_view Id) const { return Doc.ById(Id); }
  TTextElement* T(std::u16string_view Id) const { return TTestDocument::TextIn(Doc.ById(Id)); }
  TDocSelection& Sel() const { return *Doc.Doc->Selection; }
  // Both ends through the setters that settle cell mode.
  void Select(TElement* S, int32_t SP, TElement* En, int32_t EP) const {
    Sel().StartPos = SP;
    Sel().SetStartElement(S);
    Sel().EndPos = EP;
    Sel().SetEndElement(En);
  }
};

// A 3 by 3 grid; cell "rRcC" holds the text "RC".
String Grid() {
  String html = u"<table id=t><col id=k0><col id=k1><col id=k2>";
  for (int r = 0; r < 3; ++r) {
    html += u"<tr id=r" + String(1, char16_t(u'0' + r)) + u">";
    for (int c = 0; c < 3; ++c) {
      const String rc{char16_t(u'0' + r), char16_t(u'0' + c)};
      html += u"<td id=c" + rc + u">" + rc + u"</td>";
    }
    html += u"</tr>";
  }
  return html + u"</table>";
}

TEST(SelectionCells, InnerTableCellTakesTheOuterCell) {
  const String html =
      u"<table id=o><tr><td id=o1>a</td><td id=o2><table id=i><tr><td id=i1>x</td><td id=i2>y</td></tr>"
      u"</table></td></tr><tr><td id=o3>c</td><td id=o4>d</td></tr></table>";
  struct {
    const char* Name;
    std::u16string_view From, To, Start, End;
  } cases[] = {{"InnerToOuter", u"i1", u"o3", u"o2", u"o3"},
               {"OuterToInner", u"o1", u"i2", u"o1", u"o2"},
               {"BothInner", u"i1", u"i2", u"i1", u"i2"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TSelDoc d(html);
    d.Select(d.T(c.From), 1, d.T(c.To), 1);
    EXPECT_TRUE(d.Sel().CellMode);
    EXPECT_TRUE(d.Sel().SingleTable);
    EXPECT_EQ(d.Sel().StartElement, d.E(c.Start));
    EXPECT_EQ(d.Sel().EndElement, d.E(c.End));
    EXPECT_EQ(d.Sel().StartPos, 0);
    EXPECT_EQ(d.Sel().EndPos, 1);
  }
  // The outer table's rectangle holds the whole inner table.
  TSelDoc d(html);
  d.Select(d.T(u"i1"), 1, d.T(u"o4"), 1);
  EXPECT_EQ(d.Sel().SelectedTable(), d.E(u"o"));
  EXPECT_TRUE(d.Sel().InSelection(d.E(u"i")));
  EXPECT_TRUE(d.Sel().InSelection(d.T(u"i1")));
  EXPECT_FALSE(d.Sel().InSelection(d.E(u"o1")));
  EXPECT_EQ(d.Sel().SelectedRows(), 2);
  EXPECT_EQ(d.Sel().SelectedCols(), 1);
}

TEST(SelectionCells, RectangleOfAGrid) {
  TSelDoc d(Grid());
  d.Select(d.T(u"c01"), 1, d.T(u"c22"), 2);
  TDocSelection& s = d.Sel();
  ASSERT_TRUE(s.CellMode);
  ASSERT_TRUE(s.SingleTable);
  EXPECT_EQ(s.SelectedRows(), 3);
  EXPECT_EQ(s.SelectedCols(), 2);
  EXPECT_EQ(s.SelectedTable(), d.E(u"t"));
  const struct {
    std::u16string_view Id;
    bool In;
  } cells[] = {{u"c00", false}, {u"c01", true}, {u"c02", true}, {u"c10", false}, {u"c11", true},
               {u"c12", true},  {u"c20", false}, {u"c21", true}, {u"c22", true}, {u"r1", true},
               {u"r2", true},   {u"k0", false},  {u"k1", true},  {u"k2", true},  {u"t", false}};
  for (const auto& c : cells) EXPECT_EQ(s.InSelection(d.E(c.Id)), c.In) << ElementU8(c.Id);
  // Text inside a cell goes with its cell.
  EXPECT_TRUE(s.InSelection(d.T(u"c12")));
  // A row that starts before the start cell is in only as part of the whole table.
  EXPECT_FALSE(s.InSelection(d.E(u"r0")));
  EXPECT_FALSE(s.InSelection(d.T(u"c10")));
  EXPECT_TRUE(s.FullSelected(d.E(u"c12")));
  EXPECT_FALSE(s.FullSelected(d.E(u"c10")));
  // The table is touched by the selection, not wholly in it.
  EXPECT_TRUE(s.PartiallyInSelection(d.E(u"t")));
  EXPECT_TRUE(s.PartiallyInSelection(d.E(u"k0")));
  EXPECT_EQ(s.FirstCell(), d.E(u"c01"));
  EXPECT_EQ(s.LastCell(), d.E(u"c22"));
  EXPECT_TRUE(s.IsTopSelectedCell(d.E(u"c00")));
  // From the first cell to the last the table itself is in.
  d.Select(d.T(u"c00"), 1, d.T(u"c22"), 1);
  EXPECT_TRUE(s.InSelection(d.E(u"t")));
  EXPECT_EQ(s.SelectedRows(), 3);
  EXPECT_EQ(s.SelectedCols(), 3);
  // One cell: a selection of that cell, one row and one column.
  d.Select(d.T(u"c11"), 1, d.T(u"c12"), 1);
  s.SetEndElement(d.E(u"c11"));
  EXPECT_FALSE(s.Empty());
  EXPECT_EQ(s.StartElement, d.E(u"c11"));
  EXPECT_EQ(s.SelectedRows(), 1);
  EXPECT_EQ(s.SelectedCols(), 1);
}

// Copying a column of cells keeps each row's tags around its cells, so that the markup
// is a table again.
TEST(SelectionCells, CopiedCellsKeepTheirRows) {
  const String html = u"<table id=t><tr id=r0><td id=a1>A1</td><td id=b1>B1</td></tr>"
                      u"<tr id=r1><td id=a2>A2</td><td id=b2>B2</td></tr></table>";
  TSelDoc d(html);
  d.Select(d.T(u"b1"), 0, d.T(u"b2"), 2);
  ASSERT_TRUE(d.Sel().CellMode);
  ASSERT_TRUE(d.Sel().SingleTable);
  EXPECT_EQ(ElementU8(d.Doc.Doc->GetSelectedHTML()),
            "<table id=\"t\"><tr id=\"r0\"><td id=\"b1\">B1</td></tr><tr id=\"r1\"><td id=\"b2\">B2</td></tr>"
            "</table>");
}

TEST(SelectionCells, TextOutsideCellsLeavesCellMode) {
  TSelDoc d(u"<p id=p>before</p>" + Grid());
  d.Select(d.T(u"c01"), 1, d.T(u"c11"), 1);
  ASSERT_TRUE(d.Sel().CellMode);
  d.Sel().Clear();
  d.Select(d.T(u"p"), 1, d.T(u"p"), 4);
  EXPECT_FALSE(d.Sel().CellMode);
  EXPECT_EQ(d.Sel().SelectedTable(), nullptr);
  EXPECT_EQ(d.Sel().SelectedRows(), 0);
  EXPECT_EQ(d.Sel().TopCell(), nullptr);
  // Both ends in the text of one cell: that cell is the top cell, no cell mode.
  d.Sel().Clear();
  d.Select(d.T(u"c11"), 1, d.T(u"c11"), 2);
  EXPECT_FALSE(d.Sel().CellMode);
  EXPECT_EQ(d.Sel().TopCell(), d.E(u"c11"));
}

TEST(Selection, EmptyAndInverted) {
  TSelDoc d(u"<p id=a>Hello</p><p id=b>World</p>");
  TDocSelection& s = d.Sel();
  EXPECT_TRUE(s.Empty());
  EXPECT_FALSE(s.InSelection(d.T(u"a")));
  EXPECT_FALSE(s.PartiallyInSelection(d.E(u"a")));
  EXPECT_EQ(s.VisibleLength(), 0);
  EXPECT_EQ(s.FirstCell(), nullptr);
  EXPECT_EQ(s.SelectedFontCount(), 0);
  EXPECT_FALSE(s.AllSelected());
  EXPECT_THROW(s.TopElement(), platform::EAssertionFailed);
  // The same element at the same position.
  d.Select(d.T(u"a"), 3, d.T(u"a"), 3);
  EXPECT_TRUE(s.Empty());
  EXPECT_FALSE(s.Inverted());
  EXPECT_FALSE(s.InSelection(d.T(u"a")));
  // One end missing.
  s.EndElement = nullptr;
  EXPECT_TRUE(s.Empty());
  // Backwards inside one text.
  d.Select(d.T(u"a"), 5, d.T(u"a"), 2);
  EXPECT_TRUE(s.Inverted());
  EXPECT_EQ(s.RealStartPos(), 2);
  EXPECT_EQ(s.RealEndPos(), 5);
  EXPECT_EQ(s.VisibleLength(), 3);
  // Backwards across paragraphs.
  d.Select(d.T(u"b"), 3, d.T(u"a"), 2);
  EXPECT_TRUE(s.Inverted());
  EXPECT_EQ(s.RealStartElement(), s.EndElement);
  EXPECT_EQ(s.RealEndElement(), s.StartElement);
  EXPECT_TRUE(s.InSelection(d.E(u"b")));
  EXPECT_TRUE(s.PositionInSelection(d.T(u"a"), 3));
  EXPECT_FALSE(s.PositionInSelection(d.T(u"a"), 1));
  EXPECT_FALSE(s.PositionInSelection(d.T(u"b"), 4));
  s.Invert();
  EXPECT_FALSE(s.Inverted());
  EXPECT_EQ(s.StartElement, d.T(u"a"));
  EXPECT_EQ(s.StartPos, 2);
  // "ello" and "Wo".
  EXPECT_EQ(s.VisibleLength(), 6);
  EXPECT_EQ(s.TopElement(), d.Doc.Doc->BodyElement);
  EXPECT_EQ(s.SelectedFontCount(), 1);
  s.Clear();
  EXPECT_TRUE(s.Empty());
  EXPECT_TRUE(d.Doc.Doc->NeedRepaint);
}

TEST(Selection, HandlesAreHitWithinARadiusOfTheScale) {
  TSelDoc d(u"<p>x</p>");
  ::tests::TTestCanvas canvas;
  d.Doc.Doc->Surface = &canvas;
  TDocSelection& s = d.Sel();
  s.LeftPoint = {100, 200};
  s.RightPoint = {300, 400};
  const struct {
    float Scale;
    int32_t X, Y;
    bool Hit, Left;
  } cases[] = {
      {4, 115, 215, true, true},   {4, 116, 200, false, false}, {4, 285, 385, true, false},
      {4, 300, 416, false, false}, {1, 130, 170, true, true},   {1, 131, 200, false, false},
      // Scale 2: 30 / 1.414 = 21.2, rounded to 21.
      {2, 321, 400, true, false},  {2, 322, 400, false, false},
  };
  for (const auto& c : cases) {
    canvas.SetScaleFactor(c.Scale);
    bool left = !c.Left;
    EXPECT_EQ(s.AtPoint(c.X, c.Y, left), c.Hit) << c.Scale << " " << c.X << "," << c.Y;
    if (c.Hit) { EXPECT_EQ(left, c.Left) << c.X; }
  }
  // Handles on one line: anywhere between them within the radius, the nearer one.
  canvas.SetScaleFactor(4);
  s.RightPoint = {300, 200};
  bool left = false;
  EXPECT_TRUE(s.AtPoint(150, 210, left));
  EXPECT_TRUE(left);
  EXPECT_TRUE(s.AtPoint(250, 190, left));
  EXPECT_FALSE(left);
  EXPECT_FALSE(s.AtPoint(200, 216, left));
  d.Doc.Doc->Surface = nullptr;
}

TEST(Selection, SaveAndRestoreKeepTheAbsolutePositions) {
  TSelDoc d(u"<p id=a>Hello <b id=b>bold</b> world</p><p id=c>Second</p>");
  TDocSelection& s = d.Sel();
  d.Select(d.T(u"a"), 2, d.T(u"c"), 4);
  const int32_t start = s.AbsoluteStart(), end = s.AbsoluteEnd();
  EXPECT_EQ(start, 2);
  EXPECT_EQ(end, d.T(u"c")->AbsoluteLinePosition() + 4);
  s.SaveSelection();
  d.Doc.Doc->CalcSize(400, 600);
  s.RestoreSelection();
  EXPECT_EQ(s.AbsoluteStart(), start);
  EXPECT_EQ(s.AbsoluteEnd(), end);
  EXPECT_EQ(s.StartElement, d.T(u"a"));
  EXPECT_EQ(s.StartPos, 2);
  EXPECT_EQ(s.EndElement, d.T(u"c"));
  EXPECT_EQ(s.EndPos, 4);
  // An empty selection comes back empty.
  s.Clear();
  s.SaveSelection();
  d.Select(d.T(u"a"), 1, d.T(u"a"), 3);
  s.RestoreSelection();
  EXPECT_TRUE(s.Empty());
}

TEST(Selection, SaveAndRestoreInCellMode) {
  TSelDoc d(u"<p>x</p>" + Grid());
  TDocSelection& s = d.Sel();
  d.Select(d.T(u"c01"), 1, d.T(u"c12"), 1);
  ASSERT_TRUE(s.CellMode);
  s.SaveSelection();
  EXPECT_EQ(s.FSavedStart, d.T(u"c01")->AbsoluteLinePosition());
  d.Doc.Doc->CalcSize(300, 600);
  s.Clear();
  s.RestoreSelection();
  EXPECT_TRUE(s.CellMode);
  EXPECT_TRUE(s.SingleTable);
  EXPECT_EQ(s.StartElement, d.E(u"c01"));
  EXPECT_EQ(s.EndElement, d.E(u"c12"));
  EXPECT_EQ(s.SelectedRows(), 2);
  EXPECT_EQ(s.SelectedCols(), 2);
  // The first cell of the table, at the very start of its text, and the last.
  d.Select(d.T(u"c00"), 1, d.T(u"c22"), 1);
  s.SaveSelection();
  s.Clear();
  s.RestoreSelection();
  EXPECT_EQ(s.StartElement, d.E(u"c00"));
  EXPECT_EQ(s.EndElement, d.E(u"c22"));
}

TEST(Selection, AbsolutePositionsBeyondTheText) {
  TSelDoc d(u"<p id=a>Hello</p><p id=b>World</p>");
  TDocSelection& s = d.Sel();
  d.Select(d.T(u"a"), 2, d.T(u"b"), 3);
  s.SetAbsoluteStart(1000);
  EXPECT_EQ(s.StartElement, d.T(u"a"));
  EXPECT_EQ(s.StartPos, 2);
  s.SetAbsoluteEnd(1000);
  EXPECT_EQ(s.EndElement, TElement::From(d.Doc.Doc->BodyElement->Last()));
  s.SetAbsoluteStart(7);
  EXPECT_EQ(s.StartElement, d.T(u"b"));
  EXPECT_EQ(s.StartPos, 2);
}

TEST(Selection, SelectAllAndShrinkToText) {
  TSelDoc d(u"<p id=a>Hello</p><p id=b>World</p>");
  TDocSelection& s = d.Sel();
  s.SelectAll();
  EXPECT_TRUE(s.AllSelected());
  EXPECT_EQ(s.VisibleLength(), 10);
  // From the body to the body: the text inside.
  s.Clear();
  s.StartElement = s.EndElement = d.Doc.Doc->BodyElement;
  s.StartPos = 0;
  s.EndPos = 1;
  s.ShrinktoText();
  EXPECT_EQ(s.StartElement, d.T(u"a"));
  EXPECT_EQ(s.StartPos, 1);
  EXPECT_EQ(s.EndElement, d.T(u"b"));
  EXPECT_EQ(s.EndPos, 6);
  // A start past the end of its text moves to the next text of the same block only.
  d.Select(d.T(u"a"), 6, d.T(u"b"), 3);
  s.ShrinktoText();
  EXPECT_EQ(s.StartElement, d.T(u"a"));
  TSelDoc inl(u"<p id=a>Hello <b id=b>bold</b></p><p id=c>World</p>");
  inl.Select(inl.T(u"a"), 7, inl.T(u"c"), 3);
  inl.Sel().ShrinktoText();
  EXPECT_EQ(inl.Sel().StartElement, inl.T(u"b"));
  EXPECT_EQ(inl.Sel().StartPos, 1);
}

TEST(Selection, TextReplacesOneElementsSelection) {
  TSelDoc d(u"<p id=a>Hello</p><p id=b>World</p>");
  TDocSelection& s = d.Sel();
  // Positions stand before characters: 5 back to 2 is "ell".
  d.Select(d.T(u"a"), 5, d.T(u"a"), 2);
  s.SetText(u"ipp");
  EXPECT_EQ(ElementU8(d.T(u"a")->Content()), "Hippo");
  // Over two elements nothing changes.
  d.Select(d.T(u"a"), 2, d.T(u"b"), 2);
  s.SetText(u"x");
  EXPECT_EQ(ElementU8(d.T(u"a")->Content()), "Hippo");
  EXPECT_EQ(ElementU8(d.T(u"b")->Content()), "World");
}

}  // namespace
}  // namespace vyk::tests
