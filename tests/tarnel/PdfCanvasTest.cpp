// The canvas's content-stream operators, shapes, XObject drawing, marked content and
// the device-to-page conversions of a replayed metafile.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "tarnel/EllipticArc.h"
#include "tarnel/PdfCanvas.h"
#include "tarnel/PdfDocument.h"
#include "tarnel/PdfErrors.h"
#include "tarnel/PdfImage.h"
#include "tarnel/PdfObjects.h"
#include "tarnel/PdfPage.h"
#include "tarnel/PdfPictures.h"
#include "tarnel/PdfWrite.h"
#include "tests/tarnel/PdfTestSupport.h"

namespace tarnel::tests {
namespace {

// What the canvas wrote into the current page's content stream.
std::string ContentText(TPdfDocument& Doc) { return Doc.Canvas()->Contents()->Writer().ToPDFString(); }

struct TOperatorCase {
  const char* Name;
  std::function<void(TPdfCanvas&)> Draw;
  const char* Expected;
};

void PrintTo(const TOperatorCase& C, std::ostream* Out) { *Out << C.Name; }

class PdfCanvasOperator : public ::testing::TestWithParam<TOperatorCase> {};

TEST_P(PdfCanvasOperator, WritesItsOperandsAndOperator) {
  TPdfDocument doc;
  doc.AddPage();
  GetParam().Draw(*doc.Canvas());
  EXPECT_EQ(ContentText(doc), GetParam().Expected);
}

const int32_t kDash[] = {3, 1, 2};
const int32_t kZeroDash[] = {0, 4};

INSTANTIATE_TEST_SUITE_P(
    Table, PdfCanvasOperator,
    ::testing::Values(
        TOperatorCase{"GSave", [](TPdfCanvas& C) { C.GSave(); }, "q\n"},
        TOperatorCase{"GRestore", [](TPdfCanvas& C) { C.GRestore(); }, "Q\n"},
        TOperatorCase{"ConcatToCTM", [](TPdfCanvas& C) { C.ConcatToCTM(1, 0, 0, -1, 10.5, 20.125, 3); },
                      "1.000 0.000 0.000 -1.000 10.500 20.125 cm\n"},
        TOperatorCase{"SetFlat", [](TPdfCanvas& C) { C.SetFlat(50); }, "50 i\n"},
        TOperatorCase{"SetLineCap", [](TPdfCanvas& C) { C.SetLineCap(lcProjectingSquareEnd); }, "2 J\n"},
        TOperatorCase{"SetLineJoin", [](TPdfCanvas& C) { C.SetLineJoin(ljRoundJoin); }, "1 j\n"},
        TOperatorCase{"SetLineWidth", [](TPdfCanvas& C) { C.SetLineWidth(0.755); }, "0.76 w\n"},
        TOperatorCase{"SetMiterLimit", [](TPdfCanvas& C) { C.SetMiterLimit(10); }, "10 M\n"},
        TOperatorCase{"SetDash", [](TPdfCanvas& C) { C.SetDash(kDash, 2); }, "[3 1 2 ] 2 d\n"},
        TOperatorCase{"SetDashEmpty", [](TPdfCanvas& C) { C.SetDash({}, 0); }, "[] 0 d\n"},
        TOperatorCase{"SetDashFirstZero", [](TPdfCanvas& C) { C.SetDash(kZeroDash, 0); }, "[] 0 d\n"},
        TOperatorCase{"MoveTo", [](TPdfCanvas& C) { C.MoveTo(1.5, -2); }, "1.5 -2 m\n"},
        TOperatorCase{"LineTo", [](TPdfCanvas& C) { C.LineTo(0.004, 3); }, "0 3 l\n"},
        TOperatorCase{"CurveToC", [](TPdfCanvas& C) { C.CurveToC(1, 2, 3, 4, 5, 6); }, "1 2 3 4 5 6 c\n"},
        TOperatorCase{"CurveToV", [](TPdfCanvas& C) { C.CurveToV(1, 2, 3, 4); }, "1 2 3 4 v\n"},
        TOperatorCase{"CurveToY", [](TPdfCanvas& C) { C.CurveToY(1, 2, 3, 4); }, "1 2 3 4 y\n"},
        TOperatorCase{"Rectangle", [](TPdfCanvas& C) { C.Rectangle(10, 20, 30.25, 40); }, "10 20 30.25 40 re\n"},
        TOperatorCase{"Closepath", [](TPdfCanvas& C) { C.Closepath(); }, "h\n"},
        TOperatorCase{"NewPath", [](TPdfCanvas& C) { C.NewPath(); }, "n\n"},
        TOperatorCase{"Stroke", [](TPdfCanvas& C) { C.Stroke(); }, "S\n"},
        TOperatorCase{"ClosePathStroke", [](TPdfCanvas& C) { C.ClosePathStroke(); }, "s\n"},
        TOperatorCase{"Fill", [](TPdfCanvas& C) { C.Fill(); }, "f\n"},
        TOperatorCase{"EoFill", [](TPdfCanvas& C) { C.EoFill(); }, "f*\n"},
        TOperatorCase{"FillStroke", [](TPdfCanvas& C) { C.FillStroke(); }, "B\n"},
        TOperatorCase{"ClosepathFillStroke", [](TPdfCanvas& C) { C.ClosepathFillStroke(); }, "b\n"},
        TOperatorCase{"EofillStroke", [](TPdfCanvas& C) { C.EofillStroke(); }, "B*\n"},
        TOperatorCase{"ClosepathEofillStroke", [](TPdfCanvas& C) { C.ClosepathEofillStroke(); }, "b*\n"},
        TOperatorCase{"Clip", [](TPdfCanvas& C) { C.Clip(); }, "W\n"},
        TOperatorCase{"EoClip", [](TPdfCanvas& C) { C.EoClip(); }, "W*\n"},
        // 0x00BBGGRR: red 255, green 128, blue 0.
        TOperatorCase{"SetRGBFillColor", [](TPdfCanvas& C) { C.SetRGBFillColor(0x0080FF); }, "1 0.5 0 rg\n"},
        TOperatorCase{"SetRGBStrokeColor", [](TPdfCanvas& C) { C.SetRGBStrokeColor(0xFF0000); }, "0 0 1 RG\n"},
        TOperatorCase{"SetCMYKFillColor", [](TPdfCanvas& C) { C.SetCMYKFillColor(100, 0, 50, 0); }, "1 0 0.5 0 k\n"},
        TOperatorCase{"SetCMYKStrokeColor", [](TPdfCanvas& C) { C.SetCMYKStrokeColor(0, 25, 0, 100); },
                      "0 0.25 0 1 K\n"},
        TOperatorCase{"ExecuteXObject", [](TPdfCanvas& C) { C.ExecuteXObject("Im 1"); }, "/Im#201 Do\n"},
        TOperatorCase{"Ellipse", [](TPdfCanvas& C) { C.Ellipse(0, 0, 200, 100); },
                      "0 50 m\n0 22.39 44.77 0 100 0 c\n155.23 0 200 22.39 200 50 c\n"
                      "200 77.61 155.23 100 100 100 c\n44.77 100 0 77.61 0 50 c\n"},
        // The corners' radii are half of cx and cy.
        TOperatorCase{"RoundRect", [](TPdfCanvas& C) { C.RoundRect(0, 0, 100, 50, 20, 10); },
                      "10 0 m\n90 0 l\n95.52 0 100 2.24 100 5 c\n100 45 l\n100 47.76 95.52 50 90 50 c\n10 50 l\n"
                      "4.48 50 0 47.76 0 45 c\n0 5 l\n0 2.24 4.48 0 10 0 c\nh\n"}),
    [](const auto& Info) { return std::string(Info.param.Name); });

TEST(PdfCanvas, DrawsNothingWithoutAPageAndRaisesForItsPage) {
  TPdfDocument doc;
  TPdfCanvas& canvas = *doc.Canvas();
  EXPECT_EQ(canvas.Contents(), nullptr);
  canvas.GSave();
  canvas.Rectangle(0, 0, 10, 10);
  canvas.SetRGBFillColor(0xFF);
  canvas.Fill();
  canvas.DrawXObject(0, 0, 1, 1, "unknown");
  canvas.NewPath();
  EXPECT_TRUE(canvas.PathEnded());
  try {
    canvas.Page();
    FAIL();
  } catch (const EPdfInvalidOperation& e) {
    EXPECT_STREQ(e.what(), "GetPage");
  }
  TPdfCanvas orphan(nullptr);
  EXPECT_THROW(orphan.Doc(), EPdfInvalidOperation);
}

TEST(PdfCanvas, FillColoursAreTrackedAndSavedStatesRestoreThem) {
  TPdfDocument doc;
  TPdfPage* page = doc.AddPage();
  TPdfCanvas& canvas = *doc.Canvas();
  canvas.SetRGBFillColor(0x0000FF);
  canvas.SetRGBStrokeColor(0x00FF00);  // strokes are not tracked
  EXPECT_EQ(page->FakeBoldGS(), (TPdfFakeBoldGState{1, 0x0000FF, {}, trFill}));
  canvas.GSave();
  canvas.SetCMYKFillColor(10, 20, 30, 40);
  EXPECT_EQ(page->FakeBoldGS(), (TPdfFakeBoldGState{2, 0x0000FF, {10, 20, 30, 40}, trFill}));
  canvas.GRestore();
  EXPECT_EQ(page->FakeBoldGS(), (TPdfFakeBoldGState{1, 0x0000FF, {}, trFill}));
  // A restore without a save still writes its operator and keeps the state.
  canvas.GRestore();
  EXPECT_EQ(page->FakeBoldGS().FillKind, 1);
  EXPECT_EQ(ContentText(doc), "1 0 0 rg\n0 1 0 RG\nq\n0.1 0.2 0.3 0.4 k\nQ\nQ\n");
}

// A 2 x 1 bitmap registered as an image XObject under Name.
void AddImage(TPdfDocument& Doc, std::string_view Name) {
  TPdfBitmap bitmap(2, 1, pf24bit);
  Doc.AddXObject(Name, std::make_unique<TPdfImage>(&Doc, bitmap, false));
}

TEST(PdfCanvas, AnUnknownXObjectRaisesBeforeAnythingIsWritten) {
  TPdfDocument doc;
  doc.AddPage();
  try {
    doc.Canvas()->DrawXObject(0, 0, 10, 10, "Missing");
    FAIL();
  } catch (const EPdfInvalidValue& e) {
    EXPECT_STREQ(e.what(), "DrawXObject: unknown Missing");
  }
  EXPECT_EQ(ContentText(doc), "");
  // A page whose resources lost their XObject dictionary cannot draw one either.
  AddImage(doc, "Im");
  doc.CurrentPage()->Resources()->RemoveItem("XObject");
  try {
    doc.Canvas()->DrawXObject(0, 0, 10, 10, "Im");
    FAIL();
  } catch (const EPdfInvalidValue& e) {
    EXPECT_STREQ(e.what(), "DrawXObject: no XObject");
  }
  EXPECT_EQ(ContentText(doc), "");
}

TEST(PdfCanvas, XObjectsAreDrawnThroughATransformAndListedOnceOnThePage) {
  TPdfDocument doc;
  TPdfPage* page = doc.AddPage();
  AddImage(doc, "Im0");
  TPdfCanvas& canvas = *doc.Canvas();
  canvas.DrawXObject(10, 20, 100, 50.5, "Im0");
  canvas.DrawXObjectEx(10, 20, 100, 50, 15, 25, 30, 20, "Im0");
  EXPECT_FALSE(canvas.PathEnded());
  EXPECT_EQ(ContentText(doc),
            "q\n100.000000 0.000000 0.000000 50.500000 10.000000 20.000000 cm\n/Im0 Do\nQ\n"
            "q\n15 25 30 20 re\nW\nn\n100.000000 0.000000 0.000000 50.000000 10.000000 20.000000 cm\n/Im0 Do\nQ\n");
  const TPdfDictionary* xobjects = page->ResourceDictionary("XObject");
  ASSERT_EQ(xobjects->ItemCount(), 1);
  EXPECT_EQ(xobjects->ValueByName("Im0"), doc.GetXObject("Im0"));
}

TEST(PdfCanvas, MarkedContentIsWrittenOnlyWithOptionalContent) {
  TPdfDocument doc;
  doc.AddPage();
  doc.Canvas()->BeginMarkedContent(nullptr);
  doc.Canvas()->EndMarkedContent();
  EXPECT_EQ(ContentText(doc), "");

  doc.SetUseOptionalContent(true);
  TPdfPage* page = doc.AddPage();
  TPdfOptionalContentGroup* group = doc.CreateOptionalContentGroup(nullptr, u"Layer", true);
  doc.Canvas()->BeginMarkedContent(group);
  doc.Canvas()->Rectangle(0, 0, 1, 1);
  doc.Canvas()->EndMarkedContent();
  doc.Canvas()->BeginMarkedContent(nullptr);
  doc.Canvas()->EndMarkedContent();
  const std::string name = "oc" + std::to_string(group->ObjectNumber());
  EXPECT_EQ(ContentText(doc), "/OC /" + name + " BDC\n0 0 1 1 re\nEMC\n/OC BMC\nEMC\n");
  EXPECT_EQ(page->ResourceDictionary("Properties")->ValueByName(name), group);
}

TEST(PdfCanvas, DeviceRectanglesEndAtTheirLastPixel) {
  TPdfDocument doc;
  doc.AddPage();  // 842 points high
  TPdfCanvas& canvas = *doc.Canvas();
  const TPdfRect r = canvas.BoxToPdfRect({0, 0, 10, 10}, false);
  EXPECT_FLOAT_EQ(r.Left, 0);
  EXPECT_FLOAT_EQ(r.Right, 9);
  EXPECT_FLOAT_EQ(r.Top, 842);
  EXPECT_FLOAT_EQ(r.Bottom, 833);
  const TPdfRect n = canvas.BoxToPdfRect({0, 0, 10, 10}, true);
  EXPECT_FLOAT_EQ(n.Top, 833);
  EXPECT_FLOAT_EQ(n.Bottom, 842);
  vyk::TRect box{5, 8, 1, 2};
  TPdfCanvas::NormalizeRect(box);
  EXPECT_EQ(box.Left, 1);
  EXPECT_EQ(box.Right, 5);
  EXPECT_EQ(box.Top, 2);
  EXPECT_EQ(box.Bottom, 8);
}

TEST(PdfCanvas, DeviceCoordinatesGoThroughWindowViewportWorldAndDevice) {
  TPdfDocument doc;
  doc.AddPage();
  TPdfCanvas& canvas = *doc.Canvas();
  // Window 100 wide from 10 onto a viewport 50 wide from 5; world x 2 + 3; device x 0.75.
  canvas.FWinOrg = {10, 20};
  canvas.FWinSize = {100, 100};
  canvas.FViewOrg = {5, 0};
  canvas.FViewSize = {50, -100};
  canvas.FWorldFactorX = 2;
  canvas.FWorldOffsetX = 3;
  canvas.FDevScaleX = 0.75f;
  canvas.FOffsetXDef = 1;
  canvas.FOffsetYDef = 2;
  EXPECT_FLOAT_EQ(canvas.DeviceToViewX(110), 55);
  EXPECT_FLOAT_EQ(canvas.IntToPdfX(110), 1 + (3 + 55 * 2) * 0.75f);
  EXPECT_FLOAT_EQ(canvas.DeviceToViewY(30), -10);
  EXPECT_FLOAT_EQ(canvas.FloatToPdfY(30), 842 - 2 + 10);
  canvas.MoveToInt(10, 20);
  canvas.LineToFloat(110, 30);
  EXPECT_EQ(ContentText(doc), "10.75 840 m\n85.75 850 l\n");
}

TEST(PdfCanvas, ArcsReplayTheArcBuildersCommandsInPageSpace) {
  TPdfDocument doc;
  doc.AddPage();
  TPdfCanvas& canvas = *doc.Canvas();
  canvas.FWorldFactorX = 0.5f;
  vyk::TPoint position{-1, -1};
  canvas.ArcInt(100, 100, 100, 60, 200, 100, 100, 0, false, eakArcTo, position);
  // The same commands as the builder gives them, each point through the conversions.
  teaDrawArray commands;
  ASSERT_TRUE(BuildEllipticArc(100, 100, 100, 60, 200, 100, 100, 0, false, eakArcTo, commands));
  const std::string expected = WriterText([&](TPdfWrite& W) {
    auto point = [&](const vyk::TPointF& P) { W.AddWithSpace(canvas.FloatToPdfX(P.X)).AddWithSpace(canvas.FloatToPdfY(P.Y)); };
    for (const teaDrawtype& c : commands) switch (c.res) {
        case caMoveto:
          point(c.pts[0]);
          W.Add(std::string_view("m\n"));
          break;
        case caLine:
          point(c.pts[0]);
          W.Add(std::string_view("l\n"));
          break;
        case caCurve:
          for (const vyk::TPointF& p : c.pts) point(p);
          W.Add(std::string_view("c\n"));
          break;
        case caPosition:
          // Halves go to even: the end at y 70.5 is stored as 70.
          EXPECT_EQ(position.X, std::nearbyint(c.pts[0].X));
          EXPECT_EQ(position.Y, std::nearbyint(c.pts[0].Y));
          break;
      }
  });
  EXPECT_EQ(ContentText(doc), expected);
  EXPECT_NE(expected.find(" c\n"), std::string::npos);
  EXPECT_EQ(position.Y, 70);
}

TEST(PdfCanvas, ReplayingAMetafileNeedsTheReplay) {
  TPdfDocument doc;
  doc.AddPage();
  const uint8_t none[] = {0};
  // The EMF replay is there from the start and refuses what is not a metafile.
  EXPECT_THROW(doc.Canvas()->RenderMetaFile(none, {}), EPdfInvalidValue);
  const TPdfMetaFileReplay previous = PdfMetaFileReplay;
  PdfMetaFileReplay = nullptr;
  EXPECT_THROW(doc.Canvas()->RenderMetaFile(none, {}), EPdfInvalidOperation);
  PdfMetaFileReplay = previous;
}

}  // namespace
}  // namespace tarnel::tests
