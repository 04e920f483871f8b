// Replaying recorded pages: each record's call on a canvas of the recorded classes
// and on a foreign one, the replay opacity carried into colours, counterpart brushes
// and pens, the radial-gradient switch, and the order and reach of Play.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "tests/vyk/htcanvas/MetaDump.h"
#include "tests/vyk/htcanvas/ReplayCanvases.h"
#include "vyk/htcanvas/Brush.h"
#include "vyk/htcanvas/CustomPath.h"
#include "vyk/htcanvas/FontCollection.h"
#include "vyk/htcanvas/MetaRecords.h"
#include "vyk/htcanvas/Pen.h"

namespace tests {
namespace {

using namespace vyk;

std::unique_ptr<THtCustomPath> Box() {
  auto path = std::make_unique<THtCustomPath>(false);
  path->AddRectangle(0, 0, 10, 5);
  return path;
}

std::unique_ptr<THtPen> DashedPen(uint32_t Color) {
  auto pen = std::make_unique<THtPen>(Color, 2);
  const float dashes[] = {6, 2};
  pen->SetDashes(dashes);
  pen->SetStyle(hpsDash);
  return pen;
}

std::unique_ptr<THtBrush> Radial() {
  auto brush = std::make_unique<THtBrush>(1, 2, 5, 5, 4, 4, 3, M(1, 0, 0, 1, 0, 0));
  brush->SetGradientColors({0, 1}, {0xFFFFFFFF, 0x80000000});
  return brush;
}

std::unique_ptr<THtBrush> Linear() {
  auto brush = std::make_unique<THtBrush>(TRectF{0, 0, 10, 0}, 0, 0, 90, TRectF{0, 0, 10, 20});
  brush->SetGradientColors({0, 1}, {0xFFFF0000, 0xFF0000FF});
  return brush;
}

// Replays ARec at AOpacity on a fresh canvas of the kind and answers its log.
template <class TCanvas>
std::string Replayed(THtMetaCanvasRec& ARec, float AOpacity) {
  TCanvas canvas;
  canvas.BeginScene(ReplayScene());
  canvas.TakeLog();
  ARec.Draw(&canvas, AOpacity);
  return canvas.TakeLog();
}

struct TReplayCase {
  const char* Name;
  std::function<THtMetaCanvasRec*()> Make;
  float Opacity;
  const char* Same;
  const char* Foreign;
};

TEST(MetaReplay, EachRecordOnBothFamilies) {
  const std::vector<TReplayCase> cases = {
      {"solid fill at half opacity",
       [] {
         THtBrush red(0xFFFF0000);
         return new THtMetaPathRec(Box().get(), &red, nullptr, true);
       },
       0.5f, "CurrentMatrix\n"
       "FillPath(brush #80ff0000, {M0 0h10 v5 h-10 z })\n",
       "CurrentMatrix\n"
       "GetBrush(#80ff0000)\n"
       "FillPath(brush #80ff0000, [M 0 0 L 10 0 L 10 5 L 0 5 Z])\n"},
      {"linear gradient fill at half opacity",
       [] { return new THtMetaPathRec(Box().get(), Linear().get(), nullptr, true); }, 0.5f,
       "CurrentMatrix\n"
       "FillPath(gradient 90 over (0,0,10,20) stops [0 #80ff0000, 1 #800000ff], {M0 0h10 v5 h-10 z })\n",
       "CurrentMatrix\n"
       "FillPath(gradient 90 over (0,0,10,20) stops [0 #ffff0000, 1 #ff0000ff], [M 0 0 L 10 0 L 10 5 L 0 5 Z])\n"},
      {"stroke keeps the pen's alpha on a foreign canvas",
       [] {
         THtPen red(0xFFFF0000, 2);
         return new THtMetaPathRec(Box().get(), nullptr, &red, false);
       },
       0.5f, "CurrentMatrix\n"
       "DrawPath(pen #80ff0000 w2, {M0 0h10 v5 h-10 z })\n",
       "CurrentMatrix\n"
       "GetPen(#ffff0000, 2)\n"
       "DrawPath(pen #ffff0000 w2, [M 0 0 L 10 0 L 10 5 L 0 5 Z])\n"},
      {"stroke with a gradient brush fades its stops on a foreign canvas",
       [] {
         THtPen red(0xFFFF0000, 2);
         return new THtMetaPathRec(Box().get(), Linear().get(), &red, false);
       },
       0.5f,
       "CurrentMatrix\n"
       "StrokePath(pen #80ff0000 w2, gradient 90 over (0,0,10,20) stops [0 #ffff0000, 1 #ff0000ff], {M0 0h10 v5 "
       "h-10 z })\n"
       "  DrawPath(pen #80ff0000 w2, {M0 0h10 v5 h-10 z })\n",
       "CurrentMatrix\n"
       "GetPen(#ffff0000, 2)\n"
       "StrokePath(pen #ffff0000 w2, gradient 90 over (0,0,10,20) stops [0 #80ff0000, 1 #800000ff], [M 0 0 L 10 0 "
       "L 10 5 L 0 5 Z])\n"
       "  DrawPath(pen #ffff0000 w2, [M 0 0 L 10 0 L 10 5 L 0 5 Z])\n"},
      {"radial gradient keeps its stops",
       [] { return new THtMetaPathRec(Box().get(), Radial().get(), nullptr, true); }, 1,
       "CurrentMatrix\n"
       "FillPath(radial 5 5 3 stops [0 #ffffffff, 1 #80000000], {M0 0h10 v5 h-10 z })\n",
       "CurrentMatrix\n"
       "FillPath(radial 5 5 3 stops [0 #ffffffff, 1 #80000000], [M 0 0 L 10 0 L 10 5 L 0 5 Z])\n"},
      {"dashed line at a quarter",
       [] { return new THtMetaLineRec(DashedPen(0xFF000000).get(), 0, 0, 10, 10); }, 0.25f,
       "GetPen(#40000000, 2)\n"
       "DrawLine(pen #40000000 w2 style1 dashes [3 1], 0 0 10 10)\n"
       "  DrawPath(pen #40000000 w2 style1 dashes [3 1], {M0 0l10 10 })\n",
       "GetPen(#40000000, 2)\n"
       "DrawLine(pen #40000000 w2 style1 dashes [3 1], 0 0 10 10)\n"
       "  DrawPath(pen #40000000 w2 style1 dashes [3 1], [M 0 0 L 10 10])\n"},
      {"outline of colour and width goes through the reusable pen",
       [] {
         THtPen pen(0xFF0000FF, 3);
         return new THtMetaRectRec(1, 2, 30, 40, nullptr, &pen);
       },
       0.5f,
       "CurrentMatrix\n"
       "GetPen(#800000ff, 3)\n"
       "DrawRectangle(pen #800000ff w3, 1 2 30 40)\n"
       "  DrawPath(pen #800000ff w3, {M1 2h30 v40 h-30 z })\n",
       "CurrentMatrix\n"
       "GetPen(#800000ff, 3)\n"
       "DrawRectangle(pen #800000ff w3, 1 2 30 40)\n"
       "  DrawPath(pen #800000ff w3, [M 1 2 L 31 2 L 31 42 L 1 42 L 1 2])\n"},
      {"dashed outline keeps its dashes",
       [] { return new THtMetaRectRec(1, 2, 30, 40, nullptr, DashedPen(0xFF000000).get()); }, 1,
       "CurrentMatrix\n"
       "DrawRectangle(pen #ff000000 w2 style1 dashes [3 1], 1 2 30 40)\n"
       "  DrawPath(pen #ff000000 w2 style1 dashes [3 1], {M1 2h30 v40 h-30 z })\n",
       "CurrentMatrix\n"
       "GetPen(#ff000000, 2)\n"
       "DrawRectangle(pen #ff000000 w2 style1 dashes [3 1], 1 2 30 40)\n"
       "  DrawPath(pen #ff000000 w2 style1 dashes [3 1], [M 1 2 L 31 2 L 31 42 L 1 42 L 1 2])\n"},
      {"rounded fill of a colour",
       [] {
         THtBrush green(0xFF00FF00);
         auto* rec = new THtMetaRectRec(0, 0, 20, 10, &green, nullptr);
         rec->Rx = rec->Ry = 2;
         rec->Rounded = true;
         return rec;
       },
       0.5f,
       "CurrentMatrix\n"
       "GetBrush(#8000ff00)\n"
       "FillRoundRect(brush #8000ff00, (0,0,20,10), 2 2)\n"
       "  FillPath(brush #8000ff00, {M2 0h16 A2 2 0 0 1 20 2 L20 8A2 2 0 0 1 18 10 L2 10A2 2 0 0 1 0 8 L0 8 0 2A2 2 0 "
       "0 1 2 0 })\n",
       "CurrentMatrix\n"
       "GetBrush(#8000ff00)\n"
       "FillRoundRect(brush #8000ff00, (0,0,20,10), 2 2)\n"
       "  FillPath(brush #8000ff00, [M 2 0 L 18 0 A 16 0 4 4 270 90 L 20 8 A 16 6 4 4 360 90 L 2 10 A 0 6 4 4 90 90 L "
       "0 8 A 0 0 4 4 180 90])\n"},
      {"filled ellipse",
       [] {
         THtBrush blue(0xFF0000FF);
         return new THtMetaEllipseRec(1, 2, 3, 4, &blue, nullptr);
       },
       0.5f,
       "FillEllipse(brush #800000ff, 1 2 3 4)\n"
       "  FillPath(brush #800000ff, {M4 4A1.5 2 0 0 1 1 4 1.5 2 0 0 1 4 4 z })\n",
       "GetBrush(#800000ff)\n"
       "FillEllipse(brush #800000ff, 1 2 3 4)\n"
       "  FillPath(brush #800000ff, [A 1 2 3 4 0 360 Z])\n"},
      {"outlined ellipse",
       [] {
         THtPen pen(0xFF0000FF, 1);
         return new THtMetaEllipseRec(1, 2, 3, 4, nullptr, &pen);
       },
       0.5f,
       "DrawEllipse(pen #800000ff w1, 1 2 3 4)\n"
       "  DrawPath(pen #800000ff w1, {M4 4A1.5 2 0 0 1 1 4 1.5 2 0 0 1 4 4 z })\n",
       "GetPen(#ff0000ff, 1)\n"
       "DrawEllipse(pen #ff0000ff w1, 1 2 3 4)\n"
       "  DrawPath(pen #ff0000ff w1, [A 1 2 3 4 0 360 Z])\n"},
      {"rectangle clip", [] { return new THtMetaClipRec({0, 0, 50, 60}, nullptr); }, 1,
       "IntersectClip((0,0,50,60))\n", "IntersectClip((0,0,50,60))\n"},
      {"path clip", [] { return new THtMetaClipRec({}, Box().get()); }, 1, "IntersectClip({M0 0h10 v5 h-10 z })\n",
       "IntersectClip([M 0 0 L 10 0 L 10 5 L 0 5 Z])\n"},
      {"matrix", [] { return new THtMetaMatrixRec(M(2, 0, 0, 2, 5, 5)); }, 1, "MatrixTransform((2,0,0,2,5,5), add)\n",
       "MatrixTransform((2,0,0,2,5,5), add)\n"},
      {"save", [] { return new THtMetaStateRec(true); }, 1, "SaveState\n", "SaveState\n"},
      {"restore", [] { return new THtMetaStateRec(false); }, 1, "RestoreState\n", "RestoreState\n"},
      {"link", [] { return new THtMetaLinkRec({1, 2, 3, 4}, u"#a", true); }, 0.5f,
       "DrawLink((1,2,3,4), \"#a\", true)\n", "DrawLink((1,2,3,4), \"#a\", true)\n"},
      {"path out of view", [] {
         THtBrush red(0xFFFF0000);
         auto path = std::make_unique<THtCustomPath>(false);
         path->AddRectangle(500, 500, 10, 10);
         return new THtMetaPathRec(path.get(), &red, nullptr, true);
       },
       1, "CurrentMatrix\n", "CurrentMatrix\n"},
      {"rectangle out of view",
       [] {
         THtBrush red(0xFFFF0000);
         return new THtMetaRectRec(-50, 0, 20, 20, &red, nullptr);
       },
       1, "CurrentMatrix\n", "CurrentMatrix\n"},
  };
  for (const TReplayCase& c : cases) {
    std::unique_ptr<THtMetaCanvasRec> rec(c.Make());
    const std::string before = MetaRecText(rec.get());
    EXPECT_EQ(Replayed<TSameCanvas>(*rec, c.Opacity), c.Same) << c.Name;
    EXPECT_EQ(MetaRecText(rec.get()), before) << c.Name << ": faded colours are put back";
    EXPECT_EQ(Replayed<TForeignCanvas>(*rec, c.Opacity), c.Foreign) << c.Name;
    EXPECT_EQ(MetaRecText(rec.get()), before) << c.Name;
  }
}

TEST(MetaReplay, RadialGradientSwitchDropsStopsOnForeignCanvases) {
  THtMetaPathRec rec(Box().get(), Radial().get(), nullptr, true);
  setenv("ZV_NO_RADIALGRAD", "1", 1);
  RereadRadialGradSwitch();
  const std::string foreign = Replayed<TForeignCanvas>(rec, 1);
  const std::string same = Replayed<TSameCanvas>(rec, 1);
  unsetenv("ZV_NO_RADIALGRAD");
  RereadRadialGradSwitch();
  EXPECT_EQ(foreign, "CurrentMatrix\nFillPath(radial 5 5 3 stops [], [M 0 0 L 10 0 L 10 5 L 0 5 Z])\n");
  EXPECT_EQ(same, "CurrentMatrix\nFillPath(radial 5 5 3 stops [0 #ffffffff, 1 #80000000], {M0 0h10 v5 h-10 z })\n");
}

TEST(MetaReplay, ForeignDashedOutlineLeavesTheReusablePenSolid) {
  THtMetaRectRec rec(1, 2, 30, 40, nullptr, DashedPen(0xFF000000).get());
  TForeignCanvas canvas;
  canvas.BeginScene(ReplayScene());
  rec.Draw(&canvas, 1);
  ASSERT_NE(canvas.OwnPen(), nullptr);
  EXPECT_EQ(canvas.OwnPen()->Style(), hpsSolid);
  EXPECT_EQ(canvas.OwnPen()->ClassType(), &TForeignPen::ClassInfo);
}

class MetaReplayText : public ::testing::Test {
 protected:
  THtTextStyle Style() const {
    THtTextStyle style;
    style.Color = 0xFF000000;
    style.Opacity = 0.8f;
    return style;
  }

  THtFontCollection RecordedFonts{&TTestCanvas::ClassInfo, false};
  THtFontCollection ForeignFonts{&TForeignCanvas::ClassInfo, false};
};

TEST_F(MetaReplayText, SameFamilyDrawsWithTheRecordedFont) {
  THtFont* font = RecordedFonts.GetFont(u"Arial", 12, {hfsBold});
  THtMetaTextRec rec(u"ab", {0, 0, 20, 12}, font, Style());
  font->SetStyle({hfsItalic});
  font->SetScale(3);
  EXPECT_EQ(Replayed<TSameCanvas>(rec, 0.5f), "CurrentMatrix\nDrawString(\"ab\", (0,0,20,12), font, 1 2)\n");
  EXPECT_EQ(font->Style(), THtFontStyles({hfsBold})) << "the shared font is given back the recorded style";
  EXPECT_EQ(font->Scale(), 1);
  EXPECT_FLOAT_EQ(rec.TextStyle->Opacity, 0.4f);
}

TEST_F(MetaReplayText, ForeignFamilyDrawsWithItsOwnFontMeasuredByTheRecordedOne) {
  THtMetaTextRec rec(u"ab", {0, 0, 20, 12}, RecordedFonts.GetFont(u"Arial", 12, {hfsBold}), Style());
  TForeignCanvas canvas;
  canvas.SetFontCollection(&ForeignFonts);
  canvas.BeginScene(ReplayScene());
  canvas.TakeLog();
  rec.Draw(&canvas, 1);
  EXPECT_EQ(canvas.TakeLog(), "CurrentMatrix\nDrawString(\"ab\", (0,0,20,12), font, 1 2)\n font TForeignFont measured by THtFont\n");
  EXPECT_EQ(canvas.MeasureFont, nullptr);
  THtFont* used = ForeignFonts.GetFont(u"Arial", 12, {hfsBold});
  EXPECT_EQ(used->ClassType(), &TForeignFont::ClassInfo);
}

TEST_F(MetaReplayText, OutOfViewLeavesTheFontAlone) {
  THtFont* font = RecordedFonts.GetFont(u"Arial", 12, {});
  THtMetaTextRec rec(u"ab", {300, 300, 320, 312}, font, Style());
  font->SetStyle({hfsItalic});
  EXPECT_EQ(Replayed<TSameCanvas>(rec, 1), "CurrentMatrix\n");
  EXPECT_EQ(font->Style(), THtFontStyles({hfsItalic}));
  EXPECT_FLOAT_EQ(rec.TextStyle->Opacity, 0.8f);
}

TEST_F(MetaReplayText, FillAndStrokeOnBothFamilies) {
  THtFont* font = RecordedFonts.GetFont(u"Arial", 12, {});
  THtPen dashed(0xFF0000FF, 1);
  const float dashes[] = {2, 2};
  dashed.SetDashes(dashes);
  const float spacing[] = {1, 0};
  THtMetaTextExRec gradient(u"ab", {0, 0, 20, 12}, font, Style(), spacing, Linear().get(), &dashed);
  THtBrush red(0xFFFF0000);
  THtPen plain(0xFF00FF00, 2);
  THtMetaTextExRec solid(u"cd", {0, 0, 20, 12}, font, Style(), {}, &red, &plain);
  EXPECT_EQ(Replayed<TSameCanvas>(gradient, 0.5f),
            "CurrentMatrix\n"
            "DrawStringEx(\"ab\", (0,0,20,12), font, [1 0], gradient 90 over (0,0,10,20) stops [0 #ffff0000, 1 "
            "#ff0000ff], pen #ff0000ff w1 dashes [2 2], 1 2)\n"
            "  DrawString(\"ab\", (0,0,20,12), font, 1 2)\n");
  EXPECT_EQ(Replayed<TSameCanvas>(solid, 0.5f),
            "CurrentMatrix\n"
            "GetBrush(#ffff0000)\n"
            "GetPen(#ff00ff00, 2)\n"
            "DrawStringEx(\"cd\", (0,0,20,12), font, [], brush #ffff0000, pen #ff00ff00 w2, 1 2)\n"
            "  DrawString(\"cd\", (0,0,20,12), font, 1 2)\n");

  TForeignCanvas canvas;
  canvas.SetFontCollection(&ForeignFonts);
  canvas.BeginScene(ReplayScene());
  canvas.TakeLog();
  gradient.Draw(&canvas, 0.5f);
  EXPECT_EQ(canvas.TakeLog(),
            "CurrentMatrix\n"
            "GetPen(#ff0000ff, 1)\n"
            "DrawStringEx(\"ab\", (0,0,20,12), font, [1 0], gradient 90 over (0,0,10,20) stops [0 #ffff0000, 1 "
            "#ff0000ff], pen #ff0000ff w1 dashes [2 2], 1 2)\n"
            "  DrawString(\"ab\", (0,0,20,12), font, 1 2)\n"
            " font TForeignFont measured by THtFont\n"
            " font TForeignFont measured by THtFont\n");
  EXPECT_EQ(canvas.OwnPen()->Style(), hpsSolid);
}

TEST(MetaReplayPlay, HandlerSeesEachRecordWithThePageAndAppendedRecordsWait) {
  THtMetaList list(true);
  list.Page = 4;
  list.Add(new THtMetaStateRec(true));
  list.Add(new THtMetaStateRec(false));
  std::string seen;
  list.SetOnDrawRecord([&](THtMetaCanvasRec* Sender, THtCanvas*, float AOpacity, int32_t APage) {
    seen += MetaRecText(Sender) + " " + Num(AOpacity) + " page " + std::to_string(APage) + "\n";
    if (list.Count() < 4) list.Add(new THtMetaLinkRec({}, u"x", false));
  });
  TSameCanvas canvas;
  canvas.BeginScene(ReplayScene());
  canvas.TakeLog();
  list.Play(&canvas, 0.7f);
  EXPECT_EQ(seen, "save .7 page 4\nrestore .7 page 4\n");
  EXPECT_EQ(canvas.TakeLog(), "SaveState\nRestoreState\n");
  EXPECT_EQ(list.Count(), 4);
}

}  // namespace
}  // namespace tests
