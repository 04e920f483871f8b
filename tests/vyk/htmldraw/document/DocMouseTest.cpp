// Mouse and touch input of a document: sequences of presses, moves and releases on a
// laid-out fixture whose text is measured by the fixed-pitch stand-in (8 px characters,
// 20 px lines).
#include "vyk/htmldraw/document/DocMouse.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/vyk/htcanvas/TestCanvas.h"
#include "tests/vyk/htmldraw/PaintLog.h"
#include "tests/vyk/htmldraw/ShadowRecordingCanvas.h"
#include "vyk/htcanvas/CanvasScene.h"
#include "tests/vyk/htmldraw/text/TextRunsFixture.h"
#include "vyk/htmlcss/CSSSelector.h"
#include "vyk/htmldraw/document/DocSelection.h"
#include "vyk/htmldraw/document/ScriptAdapter.h"

namespace vyk::tests {
namespace {

const char16_t* const kFixture =
    u"<html><body style='margin:0'>"
    u"<p id=p style='margin:0'>alpha beta gamma</p>"
    u"<p id=q style='margin:0'>delta epsilon</p>"
    u"<div id=box style='resize:both;overflow:hidden;width:100px;height:50px'>box</div>"
    u"<div id=drag draggable=true style='position:relative;left:5px;width:40px;height:20px'>d</div>"
    u"</body></html>";

struct TInputDoc {
  explicit TInputDoc(bool Drawn = true) : D(kFixture), FSaved(DocMouseSeams()) {
    // The events stay queued, so that the tests can read what input raised.
    DocMouseSeams().DispatchElementEvents = [](THtDocument*) {};
    Doc()->CalcSize(800, 600);
    if (Drawn) Doc()->SetFlag(efDrawn, true, false, true, nullptr);
  }
  ~TInputDoc() { DocMouseSeams() = FSaved; }
  THtDocument* Doc() const { return D.Doc.Doc.get(); }
  TElement* ById(const char16_t* Id) const { return D.Doc.ById(Id); }
  float Left(TElement* E) const { return E->RealLeft() + E->OuterRect.Left; }
  float Top(TElement* E) const { return E->RealTop() + E->OuterRect.Top; }
  float Right(TElement* E) const { return E->RealLeft() + E->OuterRect.Right; }

  // Press at the first point, move through the rest with the button held, release at the last.
  void Sequence(std::initializer_list<TPoint> Points, uint32_t Shift = hssLeft) {
    const TPoint* p = Points.begin();
    Doc()->OnMouseDown(p->X, p->Y, true, Shift);
    for (++p; p != Points.end(); ++p) Doc()->OnMouseMove(p->X, p->Y, Shift);
    const TPoint last = *(Points.end() - 1);
    Doc()->OnMouseDown(last.X, last.Y, false, Shift & ~uint32_t(hssLeft));
  }

  // The selected text of every text node, in document order.
  std::string Selected() const {
    std::string out;
    for (THtNode* n = Doc(); n; n = n->NextNode())
      if (TTextElement* t = HtAsTextElement(n); t && t->Tag().empty()) out += ElementU8(t->SelectedText());
    return out;
  }

  // Paints the touch markers on a recording canvas; what it received.
  std::string PaintMarkers() const {
    TShadowRecordingCanvas canvas;
    THtCanvasScene scene;
    scene.Init({0, 0, 400, 400}, &canvas);
    canvas.BeginScene(scene);
    Doc()->Surface = &canvas;
    canvas.TakeLog();
    Doc()->PaintTouchMarkers();
    Doc()->Surface = nullptr;
    return canvas.TakeLog();
  }

  // Events queued under Name, on E when given.
  size_t Events(const char16_t* Name, TElement* E = nullptr) const {
    size_t n = 0;
    for (const THtElementEvent& e : Doc()->FElementEvents) n += e.Event == Name && (!E || e.E == E);
    return n;
  }

  TTextRunsDocument D;
  TDocMouseSeams FSaved;
};

TEST(DocMouse, ViewportAndDocumentPoints) {
  TInputDoc d;
  d.Doc()->FDocOffsetX = -10;
  d.Doc()->FDocOffsetY = -300;
  const TPointF p = d.Doc()->ViewporttoDocument(TPointF{5, 7});
  EXPECT_EQ(p.X, 15);
  EXPECT_EQ(p.Y, 307);
  const TPointF back = d.Doc()->DocumenttoViewport(p);
  EXPECT_EQ(back.X, 5);
  EXPECT_EQ(back.Y, 7);
}

TEST(DocMouse, InputDispatchesTheEventsItRaises) {
  TInputDoc d;
  DocMouseSeams().DispatchElementEvents = nullptr;
  std::vector<TElement*> clicked;
  d.Doc()->OnClick = [&](TElement* E) { clicked.push_back(E); };
  TElement* drag = d.ById(u"drag");
  const TPoint at{int32_t(d.Left(drag)) + 5, int32_t(d.Top(drag)) + 5};
  d.Sequence({at, at});
  EXPECT_FALSE(clicked.empty());
  EXPECT_EQ(d.Events(u"click"), 0u) << "nothing is left queued";
}

TEST(DocMouse, PressMoveReleaseSelectsText) {
  const struct {
    int32_t FromX, FromY, ToX, ToY;
    const char* Text;
  } cases[] = {
      {49, 10, 130, 10, "beta gamma"},
      {130, 10, 49, 10, "beta gamma"},  // backwards
      {1, 10, 41, 10, "alpha"},
      {49, 10, 41, 30, "beta gammadelta"},
  };
  for (const auto& c : cases) {
    TInputDoc d;
    d.Sequence({{c.FromX, c.FromY}, {(c.FromX + c.ToX) / 2, c.FromY}, {c.ToX, c.ToY}});
    EXPECT_EQ(d.Selected(), c.Text) << c.FromX << "," << c.FromY << " -> " << c.ToX << "," << c.ToY;
  }
}

TEST(DocMouse, AClickOutsideTheSelectionClearsIt) {
  TInputDoc d;
  d.Sequence({{49, 10}, {130, 10}});
  ASSERT_EQ(d.Selected(), "beta gamma");
  d.Doc()->OnMouseDown(20, 30, true, hssLeft);
  d.Doc()->OnMouseDown(20, 30, false, 0);
  EXPECT_EQ(d.Selected(), "");
  // A press on the selection keeps its start; the end follows the pointer.
  d.Sequence({{49, 10}, {130, 10}});
  d.Doc()->OnMouseDown(60, 10, true, hssLeft);
  EXPECT_EQ(d.Selected(), "be");
}

TEST(DocMouse, MovesBeforeTheFirstPaintAreIgnored) {
  TInputDoc d(false);
  d.Doc()->OnMouseMove(10, 10, 0);
  EXPECT_EQ(d.Doc()->FHoverElement, nullptr);
  EXPECT_EQ(d.Events(u"mouseover"), 0u);
}

TEST(DocMouse, HoverEntersAndLeaves) {
  TInputDoc d;
  TElement* p = d.ById(u"p");
  d.Doc()->OnMouseMove(10, 10, 0);
  EXPECT_EQ(d.Doc()->FHoverElement, p);
  EXPECT_NE(p->BaseStyle()->CurrentPC & CSSPseudoBit(pcHover), 0u);
  EXPECT_GE(d.Events(u"mouseover"), 1u);
  EXPECT_EQ(d.Events(u"mousemove"), d.Events(u"mouseover"));
  d.Doc()->OnMouseMove(10, 30, 0);
  EXPECT_EQ(d.Doc()->FHoverElement, d.ById(u"q"));
  EXPECT_EQ(p->BaseStyle()->CurrentPC & CSSPseudoBit(pcHover), 0u);
  EXPECT_EQ(d.Events(u"mouseout"), 1u);
}

TEST(DocMouse, SizingByTheEdgeSetsTheWidth) {
  for (const int32_t dx : {28, -60}) {
    TInputDoc d;
    d.Doc()->EnableResize = true;
    TElement* box = d.ById(u"box");
    const int32_t edge = int32_t(d.Right(box)) - 2, y = int32_t(d.Top(box)) + 10;
    d.Doc()->OnMouseMove(edge, y, 0);
    ASSERT_EQ(d.Doc()->Cursor, -14);
    d.Sequence({{edge, y}, {edge + dx / 2, y}, {edge + dx, y}});
    EXPECT_EQ(d.Doc()->SizingElement, nullptr);
    EXPECT_FALSE(box->HasFlag(efHSizeTracking));
    d.Doc()->Recalc();
    EXPECT_EQ(box->CalcWidth(), 98 + dx) << dx;
    // Sizing selects nothing.
    EXPECT_EQ(d.Selected(), "");
  }
}

TEST(DocMouse, SizingLaysTheBoxesOutAgainWithoutBuildingThem) {
  TInputDoc d;
  d.Doc()->EnableResize = true;
  TCountedBoxBuilds builds;
  TElement* box = d.ById(u"box");
  TElement* after = d.ById(u"drag");
  const float afterTop = d.Top(after);
  const int32_t x = int32_t(d.Right(box)) - 2, bottom = int32_t(d.Top(box) + box->CalcHeight()) - 2;
  d.Doc()->OnMouseMove(x, bottom, 0);
  d.Doc()->OnMouseDown(x, bottom, true, hssLeft);
  ASSERT_EQ(d.Doc()->SizingElement, box);
  // Each move lays the box out at its new size, and what follows it moves with it.
  for (const int32_t dy : {10, 30}) {
    d.Doc()->OnMouseMove(x, bottom + dy, hssLeft);
    EXPECT_EQ(box->CalcHeight(), 48 + dy) << dy;
    EXPECT_EQ(d.Top(after), afterTop + box->CalcHeight() - 50) << dy;
    EXPECT_FALSE(d.Doc()->NeedRecalc);
  }
  EXPECT_EQ(builds.Builds, 0);
  d.Doc()->OnMouseDown(x, bottom + 30, false, 0);
}

TEST(DocMouse, AfterAnElementWentTheBoxesAreBuiltAnew) {
  TInputDoc d;
  TCountedBoxBuilds builds;
  TElement* body = d.Doc()->BodyElement;
  const float height = body->CalcHeight();
  // The last box of the body's flow goes, as a dropped element that removes itself does.
  TElement* last = d.ById(u"drag");
  const float lastHeight = last->CalcHeight();
  body->DeleteChild(last);
  d.Doc()->OnMouseMove(5, 5, 0);
  EXPECT_EQ(builds.Builds, 1);
  EXPECT_EQ(body->CalcHeight(), height - lastHeight);
}

TEST(DocMouse, DraggingMovesTheElementWithoutAClick) {
  TInputDoc d;
  TElement* drag = d.ById(u"drag");
  const int32_t x = int32_t(d.Left(drag)) + 10, y = int32_t(d.Top(drag)) + 5;
  d.Sequence({{x, y}, {x + 15, y}, {x + 30, y}});
  EXPECT_EQ(d.Doc()->DragElement, nullptr);
  // Each element of the chain under the pointer is pressed.
  EXPECT_EQ(d.Events(u"mousedown", drag), 1u);
  EXPECT_EQ(d.Events(u"mousedown", d.Doc()->BodyElement), 1u);
  EXPECT_EQ(d.Events(u"dragstart"), 1u);
  EXPECT_EQ(d.Events(u"dragend", drag), 1u);
  // The drop bubbles from the element under the pointer up to the root.
  EXPECT_EQ(d.Events(u"drop", d.Doc()->BodyElement), 1u);
  EXPECT_EQ(d.Events(u"click"), 0u);
  EXPECT_EQ(d.Events(u"mouseup"), 0u);
  d.Doc()->RecalcStyles();
  d.Doc()->Recalc();
  EXPECT_EQ(d.Left(drag), 35);
  EXPECT_EQ(d.Selected(), "");
  // A press and release without a move is a click.
  const int32_t x2 = int32_t(d.Left(drag)) + 10;
  d.Sequence({{x2, y}, {x2 + 5, y}});
  EXPECT_EQ(d.Events(u"click", drag), 1u);
  EXPECT_EQ(d.Events(u"mouseup", drag), 1u);
}

TEST(DocMouse, TouchReleaseAfterScrollingKeepsTheSelection) {
  for (const int32_t scroll : {5, 6}) {
    TInputDoc d;
    d.Doc()->TouchEnabled = true;
    TDocSelection* sel = d.Doc()->Selection.get();
    ASSERT_NE(sel, nullptr);
    TTextElement* t = TTestDocument::TextIn(d.ById(u"p"));
    sel->StartElement = sel->EndElement = t;
    sel->StartPos = 1;
    sel->EndPos = 6;
    ASSERT_EQ(d.Selected(), "alpha");
    d.Doc()->OnMouseDown(300, 300, true, hssLeft | hssTouch);
    d.Doc()->FDocOffsetY = -float(scroll);
    d.Doc()->OnMouseDown(300, 300, false, hssTouch);
    EXPECT_EQ(d.Selected(), scroll > 5 ? "alpha" : "") << scroll;
  }
}

TEST(DocMouse, ATouchMarkerDragsTheSelectionEnd) {
  TInputDoc d;
  d.Doc()->TouchEnabled = true;
  TDocSelection* sel = d.Doc()->Selection.get();
  TTextElement* t = TTestDocument::TextIn(d.ById(u"p"));
  sel->StartElement = sel->EndElement = t;
  sel->StartPos = 7;
  sel->EndPos = 11;
  ASSERT_EQ(d.Selected(), "beta");
  // Markers are hit where they were painted: before that, not even on the caret.
  d.Doc()->OnMouseDown(50, 5, true, hssLeft | hssTouch);
  EXPECT_EQ(d.Doc()->TouchMarkerTracking, tmNone);
  d.Doc()->OnMouseDown(50, 5, false, hssTouch);
  sel->StartElement = sel->EndElement = t;
  sel->StartPos = 7;
  sel->EndPos = 11;
  d.PaintMarkers();
  // The left handle hangs below the start of "beta" (48, 16 + 8).
  d.Doc()->OnMouseDown(50, 25, true, hssLeft | hssTouch);
  EXPECT_EQ(d.Doc()->TouchMarkerTracking, tmLeft);
  EXPECT_TRUE(sel->Inverted());
  d.Doc()->OnMouseMove(1, 10, hssLeft | hssTouch);
  EXPECT_EQ(d.Selected(), "alpha beta");
}

TEST(DocMouse, TouchMarkersArePaintedAtTheSelectionEnds) {
  TInputDoc d;
  TDocSelection* sel = d.Doc()->Selection.get();
  TTextElement* t = TTestDocument::TextIn(d.ById(u"p"));
  sel->StartElement = sel->EndElement = t;
  sel->StartPos = 7;
  sel->EndPos = 11;
  EXPECT_EQ(d.PaintMarkers(), "") << "touch is off";
  d.Doc()->TouchEnabled = true;
  std::string log = d.PaintMarkers();
  // At the start of "beta" and after its last character: the caret line one font size
  // tall down to a round handle 8 px below, whose point the selection keeps.
  EXPECT_EQ(CountOf(log, "DrawLine("), 2u) << log;
  EXPECT_TRUE(Has(log, "DrawLine(pen #a09090fe w2, 48 0 48 24)")) << log;
  EXPECT_TRUE(Has(log, "DrawLine(pen #a09090fe w2, 80 0 80 24)")) << log;
  EXPECT_TRUE(Has(log, "FillEllipse(brush #a09090fe, 40 16 16 16)")) << log;
  EXPECT_TRUE(Has(log, "FillEllipse(brush #a09090fe, 72 16 16 16)")) << log;
  EXPECT_EQ(CountOf(log, "FillPath(brush #ffffffff"), 0u) << "no marker is dragged: no magnifier";
  EXPECT_EQ(sel->LeftPoint.X, 48);
  EXPECT_EQ(sel->RightPoint.X, 80);
  EXPECT_EQ(sel->RightPoint.Y, 24);
  // The dragged marker shows the magnifier, the other does not.
  d.Doc()->TouchMarkerTracking = tmRight;
  log = d.PaintMarkers();
  EXPECT_EQ(CountOf(log, "FillPath(brush #ffffffff"), 1u) << log;
  EXPECT_GT(log.find("FillPath(brush #ffffffff"), log.find("48 0 48 24")) << "after the left marker";
  // An empty selection shows no markers, and its old handles are not hit.
  sel->EndPos = 7;
  EXPECT_EQ(d.PaintMarkers(), "");
  d.Doc()->OnMouseDown(48, 24, true, hssLeft | hssTouch);
  EXPECT_EQ(d.Doc()->TouchMarkerTracking, tmNone);
}

TEST(DocMouse, TouchMarkersOfAnIndentedParagraph) {
  TTextRunsDocument d(u"<html><body style='margin:0'><div style='padding-top:30px'>"
                      u"<p id=p style='margin:0 0 0 100px'>alpha beta</p></div></body></html>");
  THtDocument* doc = d.Doc.Doc.get();
  doc->CalcSize(800, 600);
  doc->TouchEnabled = true;
  doc->Selection = std::make_unique<TDocSelection>(doc);
  TDocSelection* sel = doc->Selection.get();
  sel->StartElement = sel->EndElement = TTestDocument::TextIn(d.Doc.ById(u"p"));
  sel->StartPos = 7;
  sel->EndPos = 11;
  ::tests::TTestCanvas canvas;
  THtCanvasScene scene;
  scene.Init({0, 0, 400, 400}, &canvas);
  canvas.BeginScene(scene);
  doc->Surface = &canvas;
  canvas.TakeLog();
  doc->PaintTouchMarkers();
  const std::string log = canvas.TakeLog();
  doc->Surface = nullptr;
  // The caret point counts the paragraph's offset once: 100 + 6 characters.
  EXPECT_TRUE(Has(log, "DrawLine(pen #a09090fe w2, 148 30 148 54)")) << log;
  EXPECT_TRUE(Has(log, "DrawLine(pen #a09090fe w2, 180 30 180 54)")) << log;
  EXPECT_EQ(sel->LeftPoint.X, 148);
  EXPECT_EQ(sel->LeftPoint.Y, 54);
}

TEST(DocMouse, DraggingOverElementsEntersAndLeavesThem) {
  TTextRunsDocument d(u"<html><body style='margin:0'>"
                      u"<div id=outer style='width:200px;height:100px'><div id=inner style='width:100px;height:50px'>"
                      u"</div></div><div id=drag draggable=true style='width:20px;height:20px'>d</div></body></html>");
  THtDocument* doc = d.Doc.Doc.get();
  doc->CalcSize(800, 600);
  doc->SetFlag(efDrawn, true, false, true, nullptr);
  THtScriptAdapter adapter;
  doc->ScriptAdapter = &adapter;
  // The events stay queued, so that the test can read them.
  const TDocMouseSeams saved = DocMouseSeams();
  DocMouseSeams().DispatchElementEvents = [](THtDocument*) {};
  struct TRestore {
    const TDocMouseSeams& S;
    ~TRestore() { DocMouseSeams() = S; }
  } restore{saved};
  TElement* outer = d.Doc.ById(u"outer");
  TElement* inner = d.Doc.ById(u"inner");
  const auto count = [&](const char16_t* Name, TElement* E, TElement* Target = nullptr) {
    size_t n = 0;
    for (const THtElementEvent& e : doc->FElementEvents)
      n += e.Event == Name && e.E == E && (!Target || e.Target == Target);
    return n;
  };
  // The drag element starts at y 100; the pointer goes up into inner, then into outer only.
  doc->OnMouseDown(5, 105, true, hssLeft);
  ASSERT_EQ(doc->DragElement, d.Doc.ById(u"drag"));
  doc->OnMouseMove(5, 60, hssLeft);
  doc->OnMouseMove(5, 20, hssLeft);
  // Each newly entered element gets the event, bubbling to its ancestors.
  EXPECT_EQ(count(u"dragenter", inner), 1u);
  EXPECT_EQ(count(u"dragenter", outer, inner), 1u);
  EXPECT_EQ(count(u"dragenter", outer, outer), 1u);
  EXPECT_EQ(count(u"dragleave", inner), 0u);
  doc->OnMouseMove(150, 60, hssLeft);
  EXPECT_EQ(count(u"dragleave", inner), 1u);
  EXPECT_EQ(count(u"dragleave", outer, inner), 1u);
  EXPECT_EQ(count(u"dragenter", outer), 2u);
  doc->OnMouseDown(150, 60, false, 0);
  // The release leaves the chain it was over, without bubbling.
  EXPECT_EQ(count(u"dragleave", outer, outer), 1u);
  EXPECT_EQ(count(u"drop", outer), 1u);
  EXPECT_TRUE(doc->FDragChain.empty());
  doc->ScriptAdapter = nullptr;
}

}  // namespace
}  // namespace vyk::tests
