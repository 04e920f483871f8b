/*
 * Builds small EMF, EMF+ and WMF pictures in memory and returns each as a file name with its
 * bytes. A fixture function opens a builder with the picture's size, adds state and drawing
 * records in playing order, and ends with Bytes(), which appends the end record and fills in the
 * header's sizes and counts. Selected objects, modes and transforms stay in force from one record
 * to the next, so moving a line can change later shapes. EMF+ records are collected in a separate
 * builder and reach the EMF as one comment.
 */
#include "tests/vyk/htoffice/metafile/MetafileFixtures.h"

#include <string>

#include "tests/vyk/htoffice/metafile/MetafileBuilder.h"
#include "tests/vyk/htpdf/PDFTestImageConverter.h"
#include "vyk/htcanvas/BitmapData.h"

namespace tests::metafile {

namespace {

// These are set by function calls during static initialisation, so a fixture built from another
// file's static initialiser could see them still zero. kGreen is 0, 160, 0, the same green that
// the EMF+ records spell as 0xFF00A000.
const U_COLORREF kBlack = Rgb(0, 0, 0), kWhite = Rgb(255, 255, 255), kRed = Rgb(255, 0, 0),
                 kGreen = Rgb(0, 160, 0), kBlue = Rgb(0, 0, 255);

// Gradient vertices have 16-bit colour channels, so each 8-bit value goes into the high byte: 255
// becomes 0xFF00.
U_TRIVERTEX Vertex(int32_t X, int32_t Y, uint8_t R, uint8_t G, uint8_t B) {
  return {X, Y, static_cast<uint16_t>(R << 8), static_cast<uint16_t>(G << 8), static_cast<uint16_t>(B << 8), 0};
}

// Leaves the white brush and the null pen selected. Shapes that follow have no outline until a pen
// is selected, and fill white until a brush is.
void WhiteBackground(TEmf& E, int32_t W, int32_t H) {
  E.Add(U_EMRSELECTOBJECT_set(U_WHITE_BRUSH)).Add(U_EMRSELECTOBJECT_set(U_NULL_PEN));
  E.Add(U_EMRRECTANGLE_set(Rectl(0, 0, W, H)));
}

// EMF+ records and flags.
enum : uint16_t {
  kFillRects = 0x400A, kFillPolygon = 0x400C, kFillEllipse = 0x400E, kFillPath = 0x4014, kDrawImagePoints = 0x401B,
  kDrawString = 0x401C, kSetWorld = 0x402A, kResetWorld = 0x402B,
};
// With this flag the record's data starts with an ARGB colour; without it the same field is the
// number of a brush object. The low byte of the flags stays free for another object's number, as
// in kSolid | 2 for path 2.
constexpr uint16_t kSolid = 0x8000;
constexpr uint32_t SRCCOPY = 0x00CC0020, SRCAND = 0x008800C6, SRCPAINT = 0x00EE0086;

// Red, green / blue, white.
constexpr uint32_t kQuad[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};

// A PNG file of W x H pixels from colours 0xAARRGGBB, top row first.
TBytes Png(int32_t W, int32_t H, const std::vector<uint32_t>& Colors) {
  // Colors must hold at least W * H entries, since nothing checks the index. In a 2 x 2 picture
  // the pixel at x 1, y 1 is entry 3.
  vyk::THtBitmapData b(W, H, 32);
  for (int32_t y = 0; y < H; ++y)
    for (int32_t x = 0; x < W; ++x) b.SetPixel(x, y, Colors[static_cast<size_t>(y * W + x)]);
  vyk::THtBytes png;
  vyk::tests::TPDFTestImageConverter().EncodePNG(b, png);
  return png;
}

// The colours of kQuad in the same order, with alpha 0xFF added because Png takes ARGB.
TBytes QuadPng() { return Png(2, 2, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF}); }

// Each row is 2 * 3 = 6 bytes of colour padded to 8, so the pixels take 16 bytes.
TDib QuadDib() { return Dib24(2, 2, {kQuad[0], kQuad[1], kQuad[2], kQuad[3]}); }

// The data starts with a colour and a count of one rectangle, so the record has to carry kSolid.
// The coordinates are floats.
TBytes PlusRects(uint32_t Argb, float X, float Y, float W, float H) {
  return TRaw().U32(Argb).U32(1).F32(X).F32(Y).F32(W).F32(H).B;
}

// The three points are the image's upper left, upper right and lower left corners; the fourth
// follows from them. (10, 100), (50, 100), (10, 140) make a box of 40 x 40.
TBytes PlusPoints(float X0, float Y0, float X1, float Y1, float X2, float Y2) {
  return TRaw().U32(0).U32(2).F32(0).F32(0).F32(1).F32(1).U32(3).F32(X0).F32(Y0).F32(X1).F32(Y1).F32(X2).F32(Y2).B;
}

}  // namespace

// PlusEmf embeds this picture, so a change here changes that fixture too. Each object gets a slot
// of its own, 1 to 8.
TFixture ShapesEmf() {
  TEmf e(Rectl(0, 0, 200, 150));
  WhiteBackground(e, 200, 150);
  e.Pen(1, kBlack).Brush(2, kRed).Add(U_EMRRECTANGLE_set(Rectl(10, 10, 60, 50)));
  e.Brush(3, kBlue).Add(U_EMRELLIPSE_set(Rectl(70, 10, 130, 50)));
  e.Brush(4, kGreen).Add(U_EMRROUNDRECT_set(Rectl(140, 10, 190, 50), sizel_set(20, 20)));
  // Opposite corners of one rectangle, which the index pair 0, 1 joins. The horizontal fill runs
  // from red at x 10 to blue at x 90.
  U_TRIVERTEX v[2] = {Vertex(10, 60, 255, 0, 0), Vertex(90, 90, 0, 0, 255)};
  const uint32_t rect[2] = {0, 1};
  e.Add(U_EMRGRADIENTFILL_set(Rectl(10, 60, 90, 90), 2, 1, U_GRADIENT_FILL_RECT_H, v, rect));
  // The lower right quarter, drawn counterclockwise from the bottom to the right.
  e.Add(U_EMRSELECTOBJECT_set(U_NULL_PEN)).Brush(5, Rgb(255, 255, 0));
  // The box's centre is (130, 90), so the two points lie straight below it and straight to its
  // right. Swapping them would draw the other three quarters.
  e.Add(U_EMRPIE_set(Rectl(100, 60, 160, 120), Pt(130, 120), Pt(160, 90)));
  e.Brush(6, Rgb(255, 0, 255)).Add(U_EMRBEGINPATH_set()).Add(U_EMRMOVETOEX_set(Pt(165, 75)));
  // Two curves of three points each, starting at the current point (165, 75): the first goes over
  // the top to (185, 75), the second returns underneath to the start.
  const U_POINTL curves[6] = {Pt(165, 55), Pt(185, 55), Pt(185, 75), Pt(185, 95), Pt(165, 95), Pt(165, 75)};
  e.Add(U_EMRPOLYBEZIERTO_set(Rectl(0, 0, 0, 0), 6, curves));
  // The path must be ended before it can be filled.
  e.Add(U_EMRCLOSEFIGURE_set()).Add(U_EMRENDPATH_set()).Add(U_EMRFILLPATH_set(Rectl(0, 0, 0, 0)));
  U_EXTLOGPEN* pen = extlogpen_set(U_PS_GEOMETRIC | U_PS_SOLID, 6, U_BS_SOLID, Rgb(64, 64, 64), 0, 0, nullptr);
  e.Add(U_EMREXTCREATEPEN_set(7, nullptr, 0, nullptr, pen)).Add(U_EMRSELECTOBJECT_set(7));
  // The pen description can go now: Add has already copied the finished record into the builder.
  std::free(pen);
  const U_POINTL line[2] = {Pt(10, 110), Pt(90, 110)};
  e.Add(U_EMRPOLYLINE_set(Rectl(0, 0, 0, 0), 2, line));
  // No outline for the hatched box, and a transparent background mode so that the white shows
  // between the hatch lines.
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
  // Undoes the window and viewport changes, which would otherwise also act on the squares drawn
  // through the world transform.
  e.Add(U_EMRRESTOREDC_set(-1));
  // World transform: twice the size, moved to (20, 120).
  e.Add(U_EMRSETWORLDTRANSFORM_set(xform_set(2, 0, 0, 2, 20, 120)));
  // 0 to 20 doubles to 0 to 40 and moves, so the square covers x 20 to 60 and y 120 to 160.
  e.Add(U_EMRRECTANGLE_set(Rectl(0, 0, 20, 20)));
  // A scale multiplied in before a move to (120, 120).
  e.Add(U_EMRSETWORLDTRANSFORM_set(xform_set(1, 0, 0, 1, 120, 120)));
  // A left multiply applies the new scale before the move already set: 10 becomes 40, then 160.
  // Multiplied on the right, the move would be scaled as well, to 480, outside the picture.
  e.Add(U_EMRMODIFYWORLDTRANSFORM_set(xform_set(4, 0, 0, 4, 0, 0), U_MWT_LEFTMULTIPLY));
  e.Add(U_EMRRECTANGLE_set(Rectl(0, 0, 10, 10)));
  return {"mapping.emf", e.Bytes()};
}

TFixture TextEmf() {
  TEmf e(Rectl(0, 0, 200, 100));
  WhiteBackground(e, 200, 100);
  // A negative height asks for the character height, not the height of the whole text cell.
  e.Font(1, u"Arial", -20).Add(U_EMRSETBKMODE_set(U_TRANSPARENT)).Add(U_EMRSETTEXTCOLOR_set(kBlack));
  e.Add(U_EMRSETTEXTALIGN_set(U_TA_TOP)).TextW(10, 10, u"Top");
  e.Add(U_EMRSETTEXTALIGN_set(U_TA_BASELINE)).TextW(10, 60, u"Base");
  // With centring, x 150 is the middle of the word, not its left edge.
  e.Add(U_EMRSETTEXTALIGN_set(U_TA_TOP | U_TA_CENTER)).TextW(150, 10, u"Mid");
  // The clip rectangle is 10 units high and the font 20, so the lower part of the text is cut off.
  e.Add(U_EMRSETTEXTALIGN_set(U_TA_TOP)).TextW(10, 70, u"Clipped", U_ETO_CLIPPED, Rectl(10, 70, 190, 80));
  return {"text.emf", e.Bytes()};
}

TFixture ShapesWmf() {
  TWmf w;
  // 200 units at 96 to the inch make the picture about 2.08 inches wide.
  w.Placeable(0, 0, 200, 150, 96).Window(200, 150).Add(U_WMRSETWINDOWORG_set(point16_set(0, 0)));
  // The pen is white as well as the brush, so the background has no visible border. WMF creation
  // records carry no slot number: the builder counts slots from 0, which holds as long as no
  // object is deleted.
  w.Pen(kWhite).Brush(kWhite).Add(U_WMRRECTANGLE_set(U_RECT16_set(point16_set(0, 0), point16_set(200, 150))));
  w.Pen(kBlack).Brush(Rgb(0, 255, 0));
  w.Add(U_WMRRECTANGLE_set(U_RECT16_set(point16_set(10, 10), point16_set(100, 80))));
  w.Brush(kRed).Add(U_WMRRECTANGLE_set(U_RECT16_set(point16_set(20, 90), point16_set(60, 140))));
  const U_POINT16 triangle[3] = {point16_set(120, 20), point16_set(190, 20), point16_set(155, 80)};
  w.Brush(kBlue).Add(U_WMRPOLYGON_set(3, triangle));
  // An open line, right and then down; it is not filled, and uses the black pen selected above.
  const U_POINT16 line[3] = {point16_set(110, 100), point16_set(190, 100), point16_set(190, 140)};
  w.Add(U_WMRPOLYLINE_set(3, line));
  w.Brush(kRed).Add(U_WMRELLIPSE_set(U_RECT16_set(point16_set(110, 110), point16_set(150, 145))));
  return {"shapes.wmf", w.Bytes()};
}

TFixture TextWmf() {
  TWmf w;
  // Twice the units at twice the units per inch, so 400 here is as wide as 200 at 96, and a font
  // height of 40 equals 20 there.
  w.Placeable(0, 0, 400, 200, 192).Window(400, 200);
  w.Add(U_WMRSETBKMODE_set(U_TRANSPARENT)).Add(U_WMRSETTEXTCOLOR_set(kBlack));
  w.Font("Arial", -40).Add(U_WMRSETTEXTALIGN_set(U_TA_TOP)).Add(U_WMRTEXTOUT_set(point16_set(20, 20), (char*)"Arial"));
  // The character set stays at the builder's default of 0, so only the face name tells that this
  // is a symbol font.
  w.Font("Symbol", -40).Add(U_WMRTEXTOUT_set(point16_set(220, 20), (char*)"abc"));
  // One advance for each of the four characters of "wide", which puts them at x 20, 60, 100 and
  // 140.
  int16_t dx[4] = {40, 40, 40, 40};
  w.Font("Courier New", -40);
  w.Add(U_WMREXTTEXTOUT_set(point16_set(20, 120), 4, 0, "wide", dx, U_RECT16_set(point16_set(0, 0), point16_set(0, 0))));
  return {"text.wmf", w.Bytes()};
}

// 64 x 64 cells with seven records each, which with the pens, the font setup, the header and the
// end record gives 28805 records.
TFixture LargeEmf() {
  constexpr int kCells = 64, kCell = 16;
  TEmf e(Rectl(0, 0, kCells * kCell, kCells * kCell));
  e.Font(1, u"Arial", -8).Add(U_EMRSETBKMODE_set(U_TRANSPARENT));
  for (int row = 0; row < kCells; ++row) {
    // Slot 2 is created anew for each row and slot 3 for each cell, with no delete record between,
    // so a slot number means the object created last. The largest colour value is 63 * 4 = 252,
    // which still fits a byte.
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

TFixture PlusEmf() {
  TEmf e(Rectl(0, 0, 200, 150));
  TEmfPlus p;
  // The header is marked as not dual, and the EMF around the comment has no drawing records of its
  // own, so even the white background has to be an EMF+ record.
  p.Header(false).Record(kFillRects, kSolid, PlusRects(0xFFFFFFFF, 0, 0, 200, 150));
  p.Record(kFillRects, kSolid, PlusRects(0xFFFF0000, 10, 10, 40, 30));
  p.Object(1, 1, TEmfPlus::SolidBrush(0xFF0000FF));
  // No kSolid here: the leading 1 is the number of the brush object stored just before.
  p.Record(kFillEllipse, 0, TRaw().U32(1).F32(70).F32(10).F32(60).F32(40).B);
  p.Record(kFillPolygon, kSolid, TRaw().U32(0xFF00A000).U32(3).F32(150).F32(10).F32(190).F32(10).F32(170).F32(50).B);
  // The path's squares drawn at the origin and moved by the world transform.
  TRaw path;
  // The count of 8 has to match the two squares of four points written below; flags of 0 mean
  // float coordinates.
  path.U32(TEmfPlus::kVersion).U32(8).U32(0);
  for (const float x : {0.f, 40.f})
    path.F32(x).F32(0).F32(x + 30).F32(0).F32(x + 30).F32(30).F32(x).F32(30);
  // One type byte per point: start, line, line, and a line with the 0x80 bit that closes the
  // figure. Eight bytes also keep the data a multiple of four long.
  for (int figure = 0; figure < 2; ++figure) path.U8(0).U8(1).U8(1).U8(0x81);
  p.Object(2, 3, path.B);
  // Moves by (10, 60), so the squares land at x 10 to 40 and 50 to 80, y 60 to 90.
  p.Record(kSetWorld, 0, TRaw().F32(1).F32(0).F32(0).F32(1).F32(10).F32(60).B);
  p.Record(kFillPath, kSolid | 2, TRaw().U32(0xFFFF00FF).B);
  // Without this the text and the images below would be moved by (10, 60) too.
  p.Record(kResetWorld, 0, {});
  p.Object(3, 6, TEmfPlus::Font(20, 2, 0, u"Arial"));
  TRaw text;
  // Colour, no string format, the length in UTF-16 units, then the layout box. The 4 must match
  // the text appended next.
  text.U32(0xFF000000).U32(0).U32(4).F32(100).F32(60).F32(100).F32(30);
  for (char16_t c : std::u16string_view(u"EMF+")) text.U16(c);
  p.Record(kDrawString, kSolid | 3, text.B);
  p.Object(4, 5, TEmfPlus::PictureImage(QuadPng()));
  p.Record(kDrawImagePoints, 4, PlusPoints(10, 100, 50, 100, 10, 140));
  p.Object(5, 5, TEmfPlus::MetafileImage(ShapesEmf().Bytes));
  p.Record(kDrawImagePoints, 5, PlusPoints(110, 100, 190, 100, 110, 160));
  e.Plus(p);
  return {"plus.emf", e.Bytes()};
}

// The same two boxes are described twice in different colours, so the result shows which set of
// records was played: red and green from EMF+, blue and red from the plain EMF records.
TFixture DualEmf() {
  TEmf e(Rectl(0, 0, 100, 100));
  WhiteBackground(e, 100, 100);
  TEmfPlus p;
  p.Header(true).Record(kFillRects, kSolid, PlusRects(0xFFFF0000, 10, 10, 40, 40));
  p.Object(0, 5, TEmfPlus::PictureImage(Png(1, 1, {0xFF00A000})));
  p.Record(kDrawImagePoints, 0, PlusPoints(60, 10, 90, 10, 60, 40));
  e.Plus(p);
  e.Brush(1, kBlue).Add(U_EMRRECTANGLE_set(Rectl(10, 10, 50, 50)));
  e.Raw(81, StretchDibBits(60, 10, 30, 30, SRCCOPY, Dib24(1, 1, {0xFF0000})));
  return {"dual.emf", e.Bytes()};
}

TFixture BitmapsEmf() {
  TEmf e(Rectl(0, 0, 200, 150));
  WhiteBackground(e, 200, 150);
  e.Raw(81, StretchDibBits(10, 10, 40, 40, SRCCOPY, QuadDib()));
  // The pixel bytes are indices into the four palette colours; each row of two is padded to four
  // bytes.
  const TDib palette = MakeDib(2, 2, 8, {{0, 1}, {2, 3}}, {kQuad[0], kQuad[1], kQuad[2], kQuad[3]});
  e.Raw(76, BitBlt(false, 60, 10, 40, 40, SRCCOPY, &palette));
  // A black cross on white, drawn with its black transparent: only the white shows, on
  // white; the cross's arms stay clear. Its red corners show.
  const uint32_t r = 0xFF0000, k = 0, w = 0xFFFFFF;
  e.Raw(81, StretchDibBits(110, 10, 40, 40, SRCPAINT, Dib24(3, 3, {r, k, r, k, k, k, r, k, r})));
  // A yellow square whose mask keeps the diamond inside it.
  std::vector<uint32_t> mask, yellow;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      // Doubling the coordinates puts the centre at 3.5 without fractions. Row 0 gives 7, leaving
      // 1 for x, so only x 3 and 4 are white; the rows are 2, 4, 6, 8, 8, 6, 4 and 2 pixels wide.
      mask.push_back(std::abs(2 * x - 7) + std::abs(2 * y - 7) <= 8 ? w : k);
      yellow.push_back(0xFFFF00);
    }
  e.Raw(81, StretchDibBits(10, 60, 40, 40, SRCPAINT, Dib24(8, 8, mask)));
  e.Raw(81, StretchDibBits(10, 60, 40, 40, SRCAND, Dib24(8, 8, yellow)));
  // The pixel's bytes are blue, green, red, alpha, so it is blue. Its own alpha is not used; the
  // constant 128 of 255 makes it about half opaque.
  e.Raw(114, AlphaBlend(60, 60, 40, 40, 128, false, MakeDib(1, 1, 32, {{255, 0, 0, 255}})));
  // The DIB header says 1 x 1 pixel with a bit count of 0; the real 2 x 2 size stands only in the
  // PNG data.
  e.Raw(81, StretchDibBits(110, 60, 40, 40, SRCCOPY, EmbeddedDib(5, QuadPng())));
  // With no bitmap the source offsets and sizes are written as 0, and the operation alone fills x
  // 10 to 150, y 110 to 120.
  e.Raw(76, BitBlt(false, 10, 110, 140, 10, 0x00000042, nullptr));
  return {"bitmaps.emf", e.Bytes()};
}

TFixture BitmapsWmf() {
  TWmf w;
  w.Placeable(0, 0, 200, 150, 96).Window(200, 150);
  w.Pen(kWhite).Brush(kWhite).Add(U_WMRRECTANGLE_set(U_RECT16_set(point16_set(0, 0), point16_set(200, 150))));
  // Parameters are stored in reverse, so the target's x comes last and its y before it. The three
  // bitmaps stand in a row at x 10, 60 and 110, all at y 10.
  w.Raw(0x0940, WmfDibParams(SRCCOPY, {0, 0, 40, 40, 10, 10}, QuadDib()));
  w.Raw(0x0B41, WmfDibParams(SRCCOPY, {2, 2, 0, 0, 40, 40, 10, 60}, QuadDib()));
  // This form has one more value in front, the colour usage, before the source's height and width.
  w.Raw(0x0F43, WmfDibParams(SRCCOPY, {0, 2, 2, 0, 0, 40, 40, 10, 110}, QuadDib()));
  return {"bitmaps.wmf", w.Bytes()};
}

// Builds each picture anew on every call, the large one included. A new fixture has to be added to
// this list by hand.
std::vector<TFixture> AllFixtures() {
  return {ShapesEmf(), MappingEmf(), TextEmf(), ShapesWmf(), TextWmf(), LargeEmf(),
          PlusEmf(),   DualEmf(),    BitmapsEmf(), BitmapsWmf()};
}

}  // namespace tests::metafile
