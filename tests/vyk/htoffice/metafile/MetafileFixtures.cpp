#include "tests/vyk/htoffice/metafile/MetafileFixtures.h"

#include <string>

#include "tests/vyk/htoffice/metafile/MetafileBuilder.h"

namespace tests::metafile {

namespace {

const U_COLORREF kBlack = Rgb(0, 0, 0), kWhite = Rgb(255, 255, 255), kRed = Rgb(255, 0, 0),
                 kGreen = Rgb(0, 160, 0), kBlue = Rgb(0, 0, 255);

U_TRIVERTEX Vertex(int32_t X, int32_t Y, uint8_t R, uint8_t G, uint8_t B) {
  return {X, Y, static_cast<uint16_t>(R << 8), static_cast<uint16_t>(G << 8), static_cast<uint16_t>(B << 8), 0};
}

void WhiteBackground(TEmf& E, int32_t W, int32_t H) {
  E.Add(U_EMRSELECTOBJECT_set(U_WHITE_BRUSH)).Add(U_EMRSELECTOBJECT_set(U_NULL_PEN));
  E.Add(U_EMRRECTANGLE_set(Rectl(0, 0, W, H)));
}

}  // namespace

TFixture ShapesEmf() {
  TEmf e(Rectl(0, 0, 200, 150));
  WhiteBackground(e, 200, 150);
  e.Pen(1, kBlack).Brush(2, kRed).Add(U_EMRRECTANGLE_set(Rectl(10, 10, 60, 50)));
  e.Brush(3, kBlue).Add(U_EMRELLIPSE_set(Rectl(70, 10, 130, 50)));
  e.Brush(4, kGreen).Add(U_EMRROUNDRECT_set(Rectl(140, 10, 190, 50), sizel_set(20, 20)));
  U_TRIVERTEX v[2] = {Vertex(10, 60, 255, 0, 0), Vertex(90, 90, 0, 0, 255)};
  const uint32_t rect[2] = {0, 1};
  e.Add(U_EMRGRADIENTFILL_set(Rectl(10, 60, 90, 90), 2, 1, U_GRADIENT_FILL_RECT_H, v, rect));
  // The lower right quarter, drawn counterclockwise from the bottom to the right.
  e.Add(U_EMRSELECTOBJECT_set(U_NULL_PEN)).Brush(5, Rgb(255, 255, 0));
  e.Add(U_EMRPIE_set(Rectl(100, 60, 160, 120), Pt(130, 120), Pt(160, 90)));
  e.Brush(6, Rgb(255, 0, 255)).Add(U_EMRBEGINPATH_set()).Add(U_EMRMOVETOEX_set(Pt(165, 75)));
  const U_POINTL curves[6] = {Pt(165, 55), Pt(185, 55), Pt(185, 75), Pt(185, 95), Pt(165, 95), Pt(165, 75)};
  e.Add(U_EMRPOLYBEZIERTO_set(Rectl(0, 0, 0, 0), 6, curves));
  e.Add(U_EMRCLOSEFIGURE_set()).Add(U_EMRENDPATH_set()).Add(U_EMRFILLPATH_set(Rectl(0, 0, 0, 0)));
  U_EXTLOGPEN* pen = extlogpen_set(U_PS_GEOMETRIC | U_PS_SOLID, 6, U_BS_SOLID, Rgb(64, 64, 64), 0, 0, nullptr);
  e.Add(U_EMREXTCREATEPEN_set(7, nullptr, 0, nullptr, pen)).Add(U_EMRSELECTOBJECT_set(7));
  std::free(pen);
  const U_POINTL line[2] = {Pt(10, 110), Pt(90, 110)};
  e.Add(U_EMRPOLYLINE_set(Rectl(0, 0, 0, 0), 2, line));
  e.Add(U_EMRSELECTOBJECT_set(U_NULL_PEN)).Add(U_EMRSETBKMODE_set(U_TRANSPARENT));
  e.Brush(8, Rgb(0, 255, 255), U_BS_HATCHED, U_HS_CROSS).Add(U_EMRRECTANGLE_set(Rectl(10, 120, 60, 145)));
  return {"shapes.emf", e.Bytes()};
}

TFixture MappingEmf() {
  TEmf e(Rectl(0, 0, 200, 200));
  WhiteBackground(e, 200, 200);
  e.Brush(1, kRed);
  e.Add(U_EMRRECTANGLE_set(Rectl(20, 20, 60, 60)));
  // Window 100 to viewport 200, the viewport's origin at (120, 20).
  e.Add(U_EMRSAVEDC_set());
  e.Add(U_EMRSETWINDOWEXTEX_set(sizel_set(100, 100))).Add(U_EMRSETVIEWPORTEXTEX_set(sizel_set(200, 200)));
  e.Add(U_EMRSETVIEWPORTORGEX_set(Pt(120, 20)));
  e.Add(U_EMRRECTANGLE_set(Rectl(0, 0, 20, 20)));
  e.Add(U_EMRRESTOREDC_set(-1));
  // World transform: twice the size, moved to (20, 120).
  e.Add(U_EMRSETWORLDTRANSFORM_set(xform_set(2, 0, 0, 2, 20, 120)));
  e.Add(U_EMRRECTANGLE_set(Rectl(0, 0, 20, 20)));
  // A scale multiplied in before a move to (120, 120).
  e.Add(U_EMRSETWORLDTRANSFORM_set(xform_set(1, 0, 0, 1, 120, 120)));
  e.Add(U_EMRMODIFYWORLDTRANSFORM_set(xform_set(4, 0, 0, 4, 0, 0), U_MWT_LEFTMULTIPLY));
  e.Add(U_EMRRECTANGLE_set(Rectl(0, 0, 10, 10)));
  return {"mapping.emf", e.Bytes()};
}

TFixture TextEmf() {
  TEmf e(Rectl(0, 0, 200, 100));
  WhiteBackground(e, 200, 100);
  e.Font(1, u"Arial", -20).Add(U_EMRSETBKMODE_set(U_TRANSPARENT)).Add(U_EMRSETTEXTCOLOR_set(kBlack));
  e.Add(U_EMRSETTEXTALIGN_set(U_TA_TOP)).TextW(10, 10, u"Top");
  e.Add(U_EMRSETTEXTALIGN_set(U_TA_BASELINE)).TextW(10, 60, u"Base");
  e.Add(U_EMRSETTEXTALIGN_set(U_TA_TOP | U_TA_CENTER)).TextW(150, 10, u"Mid");
  e.Add(U_EMRSETTEXTALIGN_set(U_TA_TOP)).TextW(10, 70, u"Clipped", U_ETO_CLIPPED, Rectl(10, 70, 190, 80));
  return {"text.emf", e.Bytes()};
}

TFixture ShapesWmf() {
  TWmf w;
  w.Placeable(0, 0, 200, 150, 96).Window(200, 150).Add(U_WMRSETWINDOWORG_set(point16_set(0, 0)));
  w.Pen(kWhite).Brush(kWhite).Add(U_WMRRECTANGLE_set(U_RECT16_set(point16_set(0, 0), point16_set(200, 150))));
  w.Pen(kBlack).Brush(Rgb(0, 255, 0));
  w.Add(U_WMRRECTANGLE_set(U_RECT16_set(point16_set(10, 10), point16_set(100, 80))));
  w.Brush(kRed).Add(U_WMRRECTANGLE_set(U_RECT16_set(point16_set(20, 90), point16_set(60, 140))));
  const U_POINT16 triangle[3] = {point16_set(120, 20), point16_set(190, 20), point16_set(155, 80)};
  w.Brush(kBlue).Add(U_WMRPOLYGON_set(3, triangle));
  const U_POINT16 line[3] = {point16_set(110, 100), point16_set(190, 100), point16_set(190, 140)};
  w.Add(U_WMRPOLYLINE_set(3, line));
  w.Brush(kRed).Add(U_WMRELLIPSE_set(U_RECT16_set(point16_set(110, 110), point16_set(150, 145))));
  return {"shapes.wmf", w.Bytes()};
}

TFixture TextWmf() {
  TWmf w;
  w.Placeable(0, 0, 400, 200, 192).Window(400, 200);
  w.Add(U_WMRSETBKMODE_set(U_TRANSPARENT)).Add(U_WMRSETTEXTCOLOR_set(kBlack));
  w.Font("Arial", -40).Add(U_WMRSETTEXTALIGN_set(U_TA_TOP)).Add(U_WMRTEXTOUT_set(point16_set(20, 20), (char*)"Arial"));
  w.Font("Symbol", -40).Add(U_WMRTEXTOUT_set(point16_set(220, 20), (char*)"abc"));
  int16_t dx[4] = {40, 40, 40, 40};
  w.Font("Courier New", -40);
  w.Add(U_WMREXTTEXTOUT_set(point16_set(20, 120), 4, 0, "wide", dx, U_RECT16_set(point16_set(0, 0), point16_set(0, 0))));
  return {"text.wmf", w.Bytes()};
}

TFixture LargeEmf() {
  constexpr int kCells = 64, kCell = 16;
  TEmf e(Rectl(0, 0, kCells * kCell, kCells * kCell));
  e.Font(1, u"Arial", -8).Add(U_EMRSETBKMODE_set(U_TRANSPARENT));
  for (int row = 0; row < kCells; ++row) {
    e.Pen(2, Rgb(static_cast<uint8_t>(row * 4), 0, 0));
    for (int col = 0; col < kCells; ++col) {
      const int32_t x = col * kCell, y = row * kCell;
      e.Brush(3, Rgb(static_cast<uint8_t>(col * 4), static_cast<uint8_t>(row * 4), 128));
      e.Polygon({Pt(x + 1, y + 1), Pt(x + 14, y + 1), Pt(x + 8, y + 14)});
      e.Add(U_EMRRECTANGLE_set(Rectl(x + 2, y + 9, x + 6, y + 13)));
      e.Add(U_EMRMOVETOEX_set(Pt(x, y + 15))).Add(U_EMRLINETO_set(Pt(x + 15, y + 15)));
      e.TextW(x + 1, y + 1, u"ab");
    }
  }
  return {"large.emf", e.Bytes()};
}

std::vector<TFixture> AllFixtures() {
  return {ShapesEmf(), MappingEmf(), TextEmf(), ShapesWmf(), TextWmf(), LargeEmf()};
}

}  // namespace tests::metafile
