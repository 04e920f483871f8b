// The metafile converter's frame, records and state: input detection and the svg
// element's size and viewBox, the records that end or empty a conversion, text-only
// pictures, the record tables' state rules, coordinate mapping, the state stack and the
// object table.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"
#include "tests/vyk/htoffice/metafile/MetafileBuilder.h"
#include "tests/vyk/htoffice/metafile/MetafileTestSupport.h"

namespace tests::metafile {
namespace {

using vyk::TRect;

// A red square (10,10)-(20,20) without an outline: the mark the mapping cases move.
void RedSquare(TEmf& E, int32_t L = 10, int32_t T = 10, int32_t R = 20, int32_t B = 20) {
  // The null pen takes the outline away, which is where the zero stroke width in kNoOutline comes
  // from. The brush goes to object index 1 on each call, so a test that mixes this helper with its
  // own objects should keep them at other indices.
  E.Add(U_EMRSELECTOBJECT_set(U_NULL_PEN)).Brush(1, Rgb(255, 0, 0)).Add(U_EMRRECTANGLE_set(Rectl(L, T, R, B)));
}

// The tail of an EMF rectangle drawn with the null pen: the stroke is written as transparent black
// in eight digits, alpha included. The WMF cases get stroke="none" instead, so they can't use this
// text.
constexpr const char* kNoOutline = R"( stroke="#00000000" stroke-width="0" fill="#ff0000"/>)";

// Builds the whole element, so that a test can compare the complete body with it; a stray
// attribute or a second element then fails the test.
std::string Square(int X, int Y, int W, int H) {
  return "<rect x=\"" + std::to_string(X) + "\" y=\"" + std::to_string(Y) + "\" width=\"" + std::to_string(W) +
         "\" height=\"" + std::to_string(H) + "\"" + kNoOutline;
}

// --- the svg element ---

struct TFrameCase {
  // Becomes part of the test's name, where gtest takes letters, digits and underscores, and where
  // two rows must not share a name.
  const char* Name;
  // A function rather than ready bytes, so the metafile is built when the test runs and not while
  // the static table is set up.
  std::function<TBytes()> Make;
  // Left empty, the metafile's own size decides the width and height.
  TRect R;
  const char16_t* Style;
  // The rest of the start tag after kSvgStart, from the leading space to the closing bracket.
  const char* Head;
};

// 2646 hundredths are 26.46 mm, and 26.46 * 960 / 254 = 100.006 pixels; 1323 gives 50.003. The
// viewBox keeps these fractions, while width and height are the whole numbers 100 and 50.
TBytes FramedEmf() {
  // 2646 x 1323 hundredths of a millimetre on a device of 960 pixels to 254 mm.
  TEmf e(Rectl(0, 0, 99, 49), Rectl(0, 0, 2646, 1323));
  return e.Bytes();
}

// The start shared by the expected heads. The xlink namespace must be declared here because the
// image elements refer to their data with xlink:href.
const char kSvgStart[] = R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink")";

// A usable frame sets the viewBox and adds preserveAspectRatio; otherwise the bounds give both
// sizes. The caller's rectangle replaces width and height but leaves the viewBox, and a style that
// has a width drops both attributes. One frame lies some 3780 pixels away from bounds that end at
// 100; another is 0.1 mm, about 0.38 pixel, so both fall back to the bounds. The placeable WMF has
// 2880 units at 1440 to the inch: 2 inches, or 192 pixels at 96 to the inch.
const TFrameCase kFrameCases[] = {
    {"UsableFrame", FramedEmf, {}, u"",
     R"( width="100" height="50" viewBox="0 0 100.006 50.003" preserveAspectRatio="none" style="">)"},
    {"RectangleGivesTheSize", FramedEmf, {0, 0, 300, 150}, u"",
     R"( width="300" height="150" viewBox="0 0 100.006 50.003" preserveAspectRatio="none" style="">)"},
    {"StyleWithWidth", FramedEmf, {}, u"width:75pt;height:37.5pt",
     R"( viewBox="0 0 100.006 50.003" preserveAspectRatio="none" style="width:75pt;height:37.5pt">)"},
    {"NoFrame", [] { return TEmf(Rectl(0, 0, 100, 50)).Bytes(); }, {}, u"",
     R"( width="100" height="50" viewBox="0 0 100 50" style="">)"},
    {"FrameOutsideTheBounds",
     [] { return TEmf(Rectl(0, 0, 100, 50), Rectl(100000, 100000, 102646, 101323)).Bytes(); }, {}, u"",
     R"( width="100" height="50" viewBox="0 0 100 50" style="">)"},
    {"FrameOfNoSize", [] { return TEmf(Rectl(0, 0, 100, 50), Rectl(0, 0, 10, 10)).Bytes(); }, {}, u"",
     R"( width="100" height="50" viewBox="0 0 100 50" style="">)"},
    {"PlaceableWmf",
     [] { return TWmf().Placeable(0, 0, 2880, 1440, 1440).Window(2880, 1440).Bytes(); }, {}, u"",
     R"( width="192" height="96" viewBox="0 0 2880 1440" style="">)"},
    {"WmfExtentInsideSaveDC",
     [] {
       TWmf w;
       // The extent is set between save and restore, so the state at the end of the records no
       // longer holds it. The picture must still take its 300 x 200 from it.
       w.Add(U_WMRSAVEDC_set()).Window(300, 200).Add(U_WMRRESTOREDC_set(-1));
       return w.Bytes();
     },
     {}, u"", R"( width="300" height="200" viewBox="0 0 300 200" style="">)"},
    // Deliberately the caller's style is escaped: it may come from the document.
    {"StyleIsEscaped", [] { return TEmf(Rectl(0, 0, 10, 10)).Bytes(); }, {}, u"left:1px\" onload=\"x",
     R"( width="10" height="10" viewBox="0 0 10 10" style="left:1px&quot; onload=&quot;x">)"},
};

class SvgFrame : public ::testing::TestWithParam<TFrameCase> {};

// The head is compared as a whole, so attribute order and spacing count. That matters most for the
// escaped style: an unescaped quote could still leave well-formed xml, with an extra onload
// attribute, and the comparison of the text is what would show it.
TEST_P(SvgFrame, HeadAsTheHeaderAndRectangleSay) {
  const std::string svg = Svg(GetParam().Make(), GetParam().R, GetParam().Style);
  EXPECT_EQ(Head(svg), std::string(kSvgStart) + GetParam().Head);
  EXPECT_EQ(XmlProblems(svg), "");
}

INSTANTIATE_TEST_SUITE_P(Cases, SvgFrame, ::testing::ValuesIn(kFrameCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// --- records that empty or end a conversion ---

TEST(THtEMFImage, ZeroLengthRecordsEmptyThePicture) {
  TEmf e(Rectl(0, 0, 50, 50));
  RedSquare(e);
  // With no payload the record is just its 8 bytes of type and size. EOF takes the last 20 bytes,
  // so the size field lies at size - 20 - 8 + 4. A size of 4 is less than the record's own head.
  e.Raw(U_EMR_SETBKMODE, {});
  TBytes emf = e.Bytes();
  // The bare SETBKMODE record sits just before EOF; make its size 4.
  PutU32(emf, emf.size() - 20 - 8 + 4, 4);
  // The square drawn before the bad record goes too. This is the difference from the overrun cases
  // below, which keep what came before.
  EXPECT_EQ(Svg(emf), "");

  TWmf w;
  w.Window(50, 50).Raw(0x0102, {1, 0});
  TBytes wmf = w.Bytes();
  // A WMF record starts with its size, counted in 16-bit words. The last 6 bytes are EOF and this
  // record has 8, so the value lands on its size field; 2 words are fewer than the 3 of the size
  // and function number alone.
  PutU32(wmf, wmf.size() - 6 - 8, 2);
  EXPECT_EQ(Svg(wmf), "");
}

TEST(THtEMFImage, AMetafileShorterThanItsHeaderSaysConvertsToNothing) {
  TEmf e(Rectl(0, 0, 50, 50));
  RedSquare(e);
  TBytes emf = e.Bytes();
  // The whole metafile has to convert first; otherwise the empty result after the cut would prove
  // nothing.
  ASSERT_NE(Svg(emf), "");
  emf.resize(emf.size() - 1);
  EXPECT_EQ(Svg(emf), "");

  TBytes wmf = TWmf().Window(50, 50).Bytes();
  ASSERT_NE(Svg(wmf), "");
  // One 16-bit word is cut here, the unit in which a WMF header counts its size.
  wmf.resize(wmf.size() - 2);
  EXPECT_EQ(Svg(wmf), "");
}

// Deliberately a record whose fields, counts or offsets reach past its own size (or past
// the end of the metafile) ends the picture with what was drawn before it.
struct TOverrunCase {
  const char* Name;
  std::function<TBytes()> Make;
};

// Each case draws the square at 10 and then a broken record. Where a square at 30 comes after it,
// or is the broken record itself, it must not appear. The PolyPolygon case has no second square,
// and there the missing path is the sign.
const TOverrunCase kOverrunCases[] = {
    {"PolygonCountBeyondTheRecord",
     [] {
       TEmf e(Rectl(0, 0, 50, 50));
       RedSquare(e);
       // 1000 points would take 8000 bytes, but the record holds one point of 8. The square after
       // it is in order and is still left out, because the picture ends here.
       e.Raw(U_EMR_POLYGON, TRaw().Rect(0, 0, 0, 0).U32(1000).I32(1).I32(1).B);
       RedSquare(e, 30, 30, 40, 40);
       return e.Bytes();
     }},
    {"RecordBeyondTheMetafile",
     [] {
       TEmf e(Rectl(0, 0, 50, 50));
       RedSquare(e);
       e.Raw(U_EMR_RECTANGLE, TRaw().Rect(30, 30, 40, 40).B);
       TBytes b = e.Bytes();
       // The rectangle record has 8 bytes of head and 16 of coordinates, and EOF follows with 20,
       // so this changes the rectangle's size field from 24 to 4000, far past the end of the
       // metafile.
       PutU32(b, b.size() - 20 - 24 + 4, 4000);
       return b;
     }},
    {"TextBeyondTheRecord",
     [] {
       TEmf e(Rectl(0, 0, 50, 50));
       RedSquare(e);
       // The string offset 76 is right: the head and the fixed fields fill exactly 76 bytes. It is
       // the count that overruns, with 500 characters claimed and two code units stored.
       e.Raw(U_EMR_EXTTEXTOUTW,
             TRaw().Rect(0, 0, 0, 0).U32(1).F32(1).F32(1).I32(5).I32(5).U32(500).U32(76).U32(0).Rect(0, 0, 0, 0)
                 .U32(0).U16('A').U16(0).B);
       RedSquare(e, 30, 30, 40, 40);
       return e.Bytes();
     }},
    {"PolyPolygonCountsBeyondTheRecord",
     [] {
       TEmf e(Rectl(0, 0, 50, 50));
       RedSquare(e);
       // 0x40000000 counts of 4 bytes each come to 2 to the power 32, which is 0 in 32-bit
       // arithmetic. A size check that multiplies in 32 bits would let this record through.
       e.Raw(U_EMR_POLYPOLYGON16, TRaw().Rect(0, 0, 0, 0).U32(0x40000000).U32(3).U32(3).B);
       return e.Bytes();
     }},
    {"WmfPolygonBeyondTheRecord",
     [] {
       TWmf w;
       // The table is still empty here, so this select finds no object. The brush then takes slot
       // 0 and the pen slot 1, in order of creation, and each is selected after it has been made.
       w.Window(50, 50).Add(U_WMRSELECTOBJECT_set(0));
       w.Add(U_WMRCREATEBRUSHINDIRECT_set(U_WLOGBRUSH_set(U_BS_SOLID, Rgb(255, 0, 0), 0)));
       w.Add(U_WMRSELECTOBJECT_set(0)).Add(U_WMRCREATEPENINDIRECT_set(U_PEN_set(U_PS_NULL, 0, Rgb(0, 0, 0))));
       w.Add(U_WMRSELECTOBJECT_set(1));
       w.Add(U_WMRRECTANGLE_set(U_RECT16_set(point16_set(10, 10), point16_set(20, 20))));
       // 3000 points of 4 bytes are claimed and one is stored.
       w.Raw(0x0324, TRaw().I16(3000).I16(1).I16(1).B);
       w.Add(U_WMRRECTANGLE_set(U_RECT16_set(point16_set(30, 30), point16_set(40, 40))));
       return w.Bytes();
     }},
};

class RecordOverrun : public ::testing::TestWithParam<TOverrunCase> {};

// The pieces searched for stop at the size attributes because EMF and WMF write a missing outline
// differently. That no path turns up means a broken polygon is not drawn in part from the points
// that do exist.
TEST_P(RecordOverrun, KeepsWhatCameBefore) {
  const std::string svg = Svg(GetParam().Make());
  ASSERT_NE(svg, "");
  EXPECT_EQ(XmlProblems(svg), "");
  const std::string body = Body(svg);
  EXPECT_NE(body.find("x=\"10\" y=\"10\" width=\"10\" height=\"10\""), std::string::npos) << body;
  EXPECT_EQ(body.find("x=\"30\""), std::string::npos) << body;
  EXPECT_EQ(body.find("<path"), std::string::npos) << body;
}

INSTANTIATE_TEST_SUITE_P(Cases, RecordOverrun, ::testing::ValuesIn(kOverrunCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST(THtEMFImage, AClipGroupOpenWhenThePictureEndsIsClosed) {
  TEmf e(Rectl(0, 0, 50, 50));
  e.Font(1, u"Arial", -10);
  // Clipped text whose string lies past the record.
  e.Raw(U_EMR_EXTTEXTOUTW, TRaw().Rect(0, 0, 0, 0).U32(1).F32(1).F32(1).I32(5).I32(5).U32(40).U32(76)
                               .U32(U_ETO_CLIPPED).Rect(0, 0, 40, 20).U32(0).U16('A').U16(0).B);
  const std::string svg = Svg(e.Bytes());
  // Makes sure that the clip group was opened at all. Without this, a picture that dropped the
  // text record early would pass the xml check and test nothing.
  EXPECT_NE(svg.find("<g clip-path=\"url(#emftc"), std::string::npos);
  EXPECT_EQ(XmlProblems(svg), "");
}

// --- text-only pictures ---

TEST(THtEMFImage, TextOnlyLeavesDrawingsOut) {
  TEmf e(Rectl(0, 0, 100, 100));
  e.Pen(1, Rgb(0, 0, 0)).Brush(2, Rgb(255, 0, 0));
  e.Add(U_EMRRECTANGLE_set(Rectl(10, 10, 20, 20))).Add(U_EMRELLIPSE_set(Rectl(10, 10, 20, 20)));
  e.Polygon({Pt(1, 1), Pt(9, 1), Pt(5, 9)});
  e.Add(U_EMRMOVETOEX_set(Pt(0, 0))).Add(U_EMRLINETO_set(Pt(50, 50)));
  // The colour channels are 16 bits wide, so 0xFF00 is a full red. The index pair below names the
  // upper left and lower right corner of the gradient's rectangle.
  U_TRIVERTEX v[2] = {{0, 0, 0, 0, 0, 0}, {10, 10, 0xFF00, 0, 0, 0}};
  const uint32_t rect[2] = {0, 1};
  e.Add(U_EMRGRADIENTFILL_set(Rectl(0, 0, 10, 10), 2, 1, U_GRADIENT_FILL_RECT_H, v, rect));
  // Opaque text has a background rectangle of its own. In a text-only picture that must go as
  // well, while the clip stays as a group around the text.
  e.Font(3, u"Arial", -10).TextW(5, 50, u"kept", U_ETO_CLIPPED | U_ETO_OPAQUE, Rectl(0, 40, 90, 70));
  // Converts the same records in full first, so that the shapes missing below are known to be
  // missing because of the text-only switch.
  const std::string all = Body(Svg(e.Bytes()));
  EXPECT_NE(all.find("<rect x=\"10\""), std::string::npos);
  EXPECT_NE(all.find("<ellipse"), std::string::npos);
  const std::string svg = Svg(e.Bytes(), {}, u"", true);
  const std::string body = Body(svg);
  EXPECT_TRUE(body.starts_with("<g clip-path=\"url(#emftc")) << body;
  EXPECT_TRUE(body.ends_with(">kept</text></g>")) << body;
  EXPECT_EQ(body.find("<rect"), std::string::npos) << body;
  EXPECT_EQ(body.find("<path"), std::string::npos) << body;
  EXPECT_EQ(body.find("<ellipse"), std::string::npos) << body;
  // A gradient is defined outside the body, so a leftover definition would not show in the checks
  // above.
  EXPECT_EQ(Defs(svg).find("linearGradient"), std::string::npos);
}

// Unlike the EMF case above, rectangles and ellipses are kept here and the polygon alone is
// dropped. The ellipse's centre is written with two decimals: (30 + 40) / 2 gives 35.00.
TEST(THtEMFImage, WmfRectanglesAndEllipsesStayInTextOnlyPictures) {
  TWmf w;
  w.Window(100, 100).Brush(Rgb(255, 0, 0));
  w.Add(U_WMRRECTANGLE_set(U_RECT16_set(point16_set(10, 10), point16_set(20, 20))));
  w.Add(U_WMRELLIPSE_set(U_RECT16_set(point16_set(30, 30), point16_set(40, 40))));
  const U_POINT16 points[3] = {point16_set(1, 1), point16_set(9, 1), point16_set(5, 9)};
  w.Add(U_WMRPOLYGON_set(3, points));
  const std::string body = Body(Svg(w.Bytes(), {}, u"", true));
  EXPECT_NE(body.find("<rect x=\"10\""), std::string::npos) << body;
  EXPECT_NE(body.find("<ellipse cx=\"35.00\""), std::string::npos) << body;
  EXPECT_EQ(body.find("<path"), std::string::npos) << body;
}

// --- state records ---

struct TAlignCase {
  uint32_t Flags;
  const char* Attributes;  // between the position and the font
};

// The shifts belong to a font of 20 pixels: text aligned at the top moves down by 0.8 of the size,
// 16, and text aligned at the bottom moves up by 0.2, 4. Baseline text needs no shift, and
// left-aligned text no anchor, so those attributes are absent.
const TAlignCase kAlignCases[] = {
    {U_TA_TOP | U_TA_LEFT, R"( dy="16")"},
    {U_TA_BASELINE, ""},
    {U_TA_BOTTOM, R"( dy="-4")"},
    {U_TA_TOP | U_TA_CENTER, R"( text-anchor="middle" dy="16")"},
    {U_TA_TOP | U_TA_RIGHT, R"( text-anchor="end" dy="16")"},
    {U_TA_BASELINE | U_TA_CENTER, R"( text-anchor="middle")"},
    {U_TA_BOTTOM | U_TA_RIGHT, R"( text-anchor="end" dy="-4")"},
};

class TextAlign : public ::testing::TestWithParam<TAlignCase> {};

TEST_P(TextAlign, SetsAnchorAndShift) {
  TEmf e(Rectl(0, 0, 100, 100));
  // The alignment acts on the text records that follow it, so it has to come before the text.
  e.Font(1, u"Arial", -20).Add(U_EMRSETTEXTALIGN_set(GetParam().Flags)).TextW(10, 20, u"x");
  EXPECT_EQ(Body(Svg(e.Bytes())), std::string("<text x=\"10\" y=\"20\"") + GetParam().Attributes +
                                      R"( font-family="Arial" style="fill:#000000;font-size: 20px">x</text>)");
}

// Without a name function gtest numbers these tests by their row, so a row put in the middle
// renames the ones after it.
INSTANTIATE_TEST_SUITE_P(Flags, TextAlign, ::testing::ValuesIn(kAlignCases));

TEST(THtEMFImage, FillModeAndTextColourRecords) {
  // Gives the value of the first fill-rule attribute, or an empty string when there is none. The
  // 11 skips the attribute's name, equals sign and opening quote.
  const auto fillRule = [](std::vector<uint32_t> Modes) {
    TEmf e(Rectl(0, 0, 100, 100));
    e.Brush(1, Rgb(0, 0, 255));
    for (uint32_t m : Modes) e.Add(U_EMRSETPOLYFILLMODE_set(m));
    e.Polygon({Pt(1, 1), Pt(9, 1), Pt(5, 9)});
    const std::string body = Body(Svg(e.Bytes()));
    const size_t at = body.find("fill-rule=\"");
    return at == std::string::npos ? std::string() : body.substr(at + 11, body.find('"', at + 11) - at - 11);
  };
  EXPECT_EQ(fillRule({}), "evenodd");
  EXPECT_EQ(fillRule({U_WINDING}), "nonzero");
  EXPECT_EQ(fillRule({U_WINDING, U_ALTERNATE}), "evenodd");
  // An unknown mode is passed over and the one set before it stays in force.
  EXPECT_EQ(fillRule({U_WINDING, 7}), "nonzero");

  TEmf e(Rectl(0, 0, 100, 100));
  e.Font(1, u"Arial", -10).Add(U_EMRSETTEXTCOLOR_set(Rgb(0x12, 0x34, 0x56))).TextW(0, 0, u"a");
  // Here the earlier value is not kept: a colour with bits set in its top byte turns the text
  // black instead of leaving it #123456.
  e.Raw(U_EMR_SETTEXTCOLOR, TRaw().U32(0x1FFFFFFF).B).TextW(0, 0, u"b");
  const std::string body = Body(Svg(e.Bytes()));
  EXPECT_NE(body.find("fill:#123456;font-size: 10px\">a<"), std::string::npos) << body;
  EXPECT_NE(body.find("fill:#000000;font-size: 10px\">b<"), std::string::npos) << body;
}

// --- coordinates ---

struct TMappingCase {
  const char* Name;
  // Runs after the pen and brush are selected and before the rectangle is drawn.
  std::function<void(TEmf&)> Setup;
  std::string Expected;  // the square (10,10)-(20,20) as drawn
};

// Without a world transform a point becomes (p - window origin) * viewport extent / window extent
// + viewport origin. With the extents 100 and 50, x = 10 gives 5. One extent without the other
// leaves the scale at 1. The world transform takes (x, y) to (x * m11 + y * m21 + dx, x * m12 + y
// * m22 + dy): the scaled case gives 10 * 2 + 5 = 25 and 10 * 3 + 7 = 37, and the rotation turns y
// = 10 and 20 into x = 40 and 30, put in order again as a square at 30.
const TMappingCase kMappingCases[] = {
    {"Identity", [](TEmf&) {}, Square(10, 10, 10, 10)},
    {"WindowOrigin", [](TEmf& E) { E.Add(U_EMRSETWINDOWORGEX_set(Pt(10, 5))); }, Square(0, 5, 10, 10)},
    {"ViewportOrigin", [](TEmf& E) { E.Add(U_EMRSETVIEWPORTORGEX_set(Pt(-10, 30))); }, Square(0, 40, 10, 10)},
    {"Extents",
     [](TEmf& E) {
       E.Add(U_EMRSETWINDOWEXTEX_set(sizel_set(100, 100))).Add(U_EMRSETVIEWPORTEXTEX_set(sizel_set(50, 300)));
     },
     Square(5, 30, 5, 30)},
    {"ExtentsRoundHalvesToEven",
     [](TEmf& E) {
       // The corners are rounded before the size is taken: 10 / 4 = 2.5 goes to 2 and 20 / 4 is 5,
       // so the width is 5 - 2 = 3.
       E.Add(U_EMRSETWINDOWEXTEX_set(sizel_set(4, 4))).Add(U_EMRSETVIEWPORTEXTEX_set(sizel_set(1, 1)));
     },
     Square(2, 2, 3, 3)},
    {"OnlyOneExtentSet", [](TEmf& E) { E.Add(U_EMRSETVIEWPORTEXTEX_set(sizel_set(50, 50))); },
     Square(10, 10, 10, 10)},
    // Deliberately a flipping viewport gives the same square, not a negative height.
    {"FlippedViewport",
     [](TEmf& E) {
       // y = 10 maps to -10 + 100 = 90 and y = 20 to 80, so the lower value becomes the top edge
       // and the height stays 10.
       E.Add(U_EMRSETWINDOWEXTEX_set(sizel_set(10, 10))).Add(U_EMRSETVIEWPORTEXTEX_set(sizel_set(10, -10)));
       E.Add(U_EMRSETVIEWPORTORGEX_set(Pt(0, 100)));
     },
     Square(10, 80, 10, 10)},
    {"WorldScaleAndMove", [](TEmf& E) { E.Add(U_EMRSETWORLDTRANSFORM_set(xform_set(2, 0, 0, 3, 5, 7))); },
     Square(25, 37, 20, 30)},
    {"WorldRotation", [](TEmf& E) { E.Add(U_EMRSETWORLDTRANSFORM_set(xform_set(0, 1, -1, 0, 50, 0))); },
     Square(30, 10, 10, 10)},
    {"ModifyIdentity",
     [](TEmf& E) {
       E.Add(U_EMRSETWORLDTRANSFORM_set(xform_set(2, 0, 0, 2, 0, 0)));
       // In this mode the matrix in the record is ignored; its fives must leave no trace.
       E.Add(U_EMRMODIFYWORLDTRANSFORM_set(xform_set(5, 0, 0, 5, 5, 5), U_MWT_IDENTITY));
     },
     Square(10, 10, 10, 10)},
    // Left: the record's transform first (scale 2, then move 100); right: the other way.
    {"ModifyLeft",
     [](TEmf& E) {
       E.Add(U_EMRSETWORLDTRANSFORM_set(xform_set(1, 0, 0, 1, 100, 0)));
       // 10 * 2 + 100 = 120.
       E.Add(U_EMRMODIFYWORLDTRANSFORM_set(xform_set(2, 0, 0, 2, 0, 0), U_MWT_LEFTMULTIPLY));
     },
     Square(120, 20, 20, 20)},
    {"ModifyRight",
     [](TEmf& E) {
       E.Add(U_EMRSETWORLDTRANSFORM_set(xform_set(1, 0, 0, 1, 100, 0)));
       // (10 + 100) * 2 = 220. The size is 20 in both orders, so the position alone tells them
       // apart.
       E.Add(U_EMRMODIFYWORLDTRANSFORM_set(xform_set(2, 0, 0, 2, 0, 0), U_MWT_RIGHTMULTIPLY));
     },
     Square(220, 20, 20, 20)},
    {"ModifySet",
     [](TEmf& E) {
       E.Add(U_EMRSETWORLDTRANSFORM_set(xform_set(1, 0, 0, 1, 100, 0)));
       // Mode 4 replaces the transform: the earlier move by 100 is gone and y becomes 10 + 50 =
       // 60.
       E.Add(U_EMRMODIFYWORLDTRANSFORM_set(xform_set(1, 0, 0, 1, 0, 50), 4));
     },
     Square(10, 60, 10, 10)},
    // Products beyond 32 bits are held at the ends of the range, not wrapped.
    {"HugeExtents",
     [](TEmf& E) {
       // 10 * 0x40000000 is about 10.7 thousand million. Both x edges are held at 2147483647,
       // which leaves a width of 0, while y keeps its scale of 1.
       E.Add(U_EMRSETWINDOWEXTEX_set(sizel_set(1, 1))).Add(U_EMRSETVIEWPORTEXTEX_set(sizel_set(0x40000000, 1)));
     },
     "<rect x=\"2147483647\" y=\"10\" width=\"0\" height=\"10\"" + std::string(kNoOutline)},
    {"NotANumberInTheTransform",
     [](TEmf& E) {
       // Both x edges come out as not a number and are written as 0. The y axis has finite factors
       // and is unharmed.
       E.Raw(U_EMR_SETWORLDTRANSFORM, TRaw().F32(NAN).F32(0).F32(0).F32(1).F32(0).F32(0).B);
     },
     Square(0, 10, 0, 10)},
};

class Mapping : public ::testing::TestWithParam<TMappingCase> {};

TEST_P(Mapping, MovesTheSquare) {
  TEmf e(Rectl(0, 0, 100, 100));
  e.Add(U_EMRSELECTOBJECT_set(U_NULL_PEN)).Brush(1, Rgb(255, 0, 0));
  GetParam().Setup(e);
  e.Add(U_EMRRECTANGLE_set(Rectl(10, 10, 20, 20)));
  const std::string svg = Svg(e.Bytes());
  EXPECT_EQ(Body(svg), GetParam().Expected);
  EXPECT_EQ(XmlProblems(svg), "");
}

INSTANTIATE_TEST_SUITE_P(Cases, Mapping, ::testing::ValuesIn(kMappingCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST(THtEMFImage, WmfPointsAreStoredYFirstAndMappedThroughTheWindow) {
  TWmf w;
  w.Add(U_WMRSETWINDOWORG_set(point16_set(100, 200))).Window(1000, 1000);
  w.ViewportExt(100, 100);
  w.Pen(Rgb(0, 0, 0), 0, U_PS_NULL).Brush(Rgb(255, 0, 0));
  // The scale is 100 / 1000, so left is (300 - 100) / 10 = 20, top (400 - 200) / 10 = 20, right 40
  // and bottom 70. Width 20 against height 50 would show the axes being swapped.
  w.Add(U_WMRRECTANGLE_set(U_RECT16_set(point16_set(300, 400), point16_set(500, 900))));
  const std::string body = Body(Svg(w.Bytes()));
  EXPECT_TRUE(body.starts_with("<rect x=\"20\" y=\"20\" width=\"20\" height=\"50\" stroke=\"none\"")) << body;
}

// A window whose extent runs backwards on an axis (the y axis up, as a placeable WMF of a
// drawing program has it) maps onto the picture with that sign kept: the window's origin
// at the top (or left) edge, its far end at the other, the drawing inside the viewBox.
TEST(THtEMFImage, AWmfWindowRunningBackwardsMapsWithItsSign) {
  struct TCase {
    const char* Name;
    int16_t OrgX, OrgY, ExtX, ExtY;
    int16_t L, T, R, B;
    const char* Rect;
    const char* ViewBox;
  };
  // In the second row x = -40 lies 10 right of the origin -50, and y = 190 lies 10 below the top
  // edge 200, which gives 10, 10; the far corner gives 90, 50. The viewBox takes the extents
  // without their signs, and the last row shows that it follows the window's 100 x 50 and not the
  // placeable box of 100 x 100.
  const TCase cases[] = {
      {"y up", 0, 0, 100, -100, 10, -10, 90, -90, "<rect x=\"10\" y=\"10\" width=\"80\" height=\"80\"",
       "viewBox=\"0 0 100 100\""},
      {"y up from an origin", -50, 200, 100, -100, -40, 190, 40, 150,
       "<rect x=\"10\" y=\"10\" width=\"80\" height=\"40\"", "viewBox=\"0 0 100 100\""},
      {"x backwards", 0, 0, -100, 100, -20, 10, -60, 30, "<rect x=\"20\" y=\"10\" width=\"40\" height=\"20\"",
       "viewBox=\"0 0 100 100\""},
      {"both ways", 0, 0, 100, 50, 10, 10, 30, 20, "<rect x=\"10\" y=\"10\" width=\"20\" height=\"10\"",
       "viewBox=\"0 0 100 50\""},
  };
  for (const TCase& c : cases) {
    // The rows share one test, so this puts the row's name into a failure message.
    SCOPED_TRACE(c.Name);
    TWmf w;
    w.Placeable(0, 0, 100, 100, 96);
    w.Add(U_WMRSETWINDOWORG_set(point16_set(c.OrgX, c.OrgY))).Window(c.ExtX, c.ExtY);
    w.Pen(Rgb(0, 0, 0), 0, U_PS_NULL).Brush(Rgb(255, 0, 0));
    w.Add(U_WMRRECTANGLE_set(U_RECT16_set(point16_set(c.L, c.T), point16_set(c.R, c.B))));
    const std::string svg = Svg(w.Bytes());
    EXPECT_TRUE(Body(svg).starts_with(c.Rect)) << Body(svg);
    EXPECT_NE(Head(svg).find(c.ViewBox), std::string::npos) << Head(svg);
  }
}

// The fixture of scripts/generate/wmf_fixtures.py: a red square, and the blue triangle
// near the picture's top, where the y axis up puts it.
TEST(THtEMFImage, TheYUpFixtureDrawsInsideItsPicture) {
  const std::string text = ::tests::ReadFileText(::tests::DataDir() / "metafile" / "wmf-y-up.wmf");
  const std::string svg = Svg(std::vector<uint8_t>(text.begin(), text.end()));
  EXPECT_NE(Head(svg).find("width=\"100\" height=\"100\" viewBox=\"0 0 100 100\""), std::string::npos) << svg;
  EXPECT_NE(svg.find("<rect x=\"10\" y=\"10\" width=\"80\" height=\"80\""), std::string::npos) << svg;
  EXPECT_NE(svg.find("d=\"M20 20 50 20 20 40z"), std::string::npos) << svg;
}

// --- state stack and objects ---

TEST(THtEMFImage, RestoreDCBringsTheSavedStateBack) {
  TEmf e(Rectl(0, 0, 100, 100));
  e.Add(U_EMRSELECTOBJECT_set(U_NULL_PEN)).Brush(1, Rgb(255, 0, 0)).Add(U_EMRSAVEDC_set());
  // The new brush and window origin are both changes for the restore to undo: while they hold, the
  // square is blue and moves from 10 to 5.
  e.Brush(2, Rgb(0, 0, 255)).Add(U_EMRSETWINDOWORGEX_set(Pt(5, 5))).Add(U_EMRRECTANGLE_set(Rectl(10, 10, 20, 20)));
  e.Add(U_EMRRESTOREDC_set(-1)).Add(U_EMRRECTANGLE_set(Rectl(10, 10, 20, 20)));
  // More restores than saves change nothing.
  e.Add(U_EMRRESTOREDC_set(-1)).Add(U_EMRRESTOREDC_set(-3)).Add(U_EMRRECTANGLE_set(Rectl(10, 10, 20, 20)));
  const std::string blue = R"(<rect x="5" y="5" width="10" height="10" stroke="#00000000" stroke-width="0" fill="#0000ff"/>)";
  EXPECT_EQ(Body(Svg(e.Bytes())), blue + Square(10, 10, 10, 10) + Square(10, 10, 10, 10));
}

TEST(THtEMFImage, DeepSaveDCNestingStaysBounded) {
  TEmf e(Rectl(0, 0, 100, 100));
  e.Add(U_EMRSELECTOBJECT_set(U_NULL_PEN)).Brush(1, Rgb(255, 0, 0));
  // The red brush is selected before all of these saves and the blue one after them, so a red
  // square at the end shows that the restores led back to the state before the nesting.
  for (int i = 0; i < 6000; ++i) e.Add(U_EMRSAVEDC_set());
  e.Brush(2, Rgb(0, 0, 255));
  for (int i = 0; i < 6000; ++i) e.Add(U_EMRRESTOREDC_set(-1));
  e.Add(U_EMRRECTANGLE_set(Rectl(10, 10, 20, 20)));
  EXPECT_EQ(Body(Svg(e.Bytes())), Square(10, 10, 10, 10));
}

TEST(THtEMFImage, ObjectIndicesOutsideTheTableAreIgnored) {
  TEmf e(Rectl(0, 0, 100, 100));
  e.Add(U_EMRSELECTOBJECT_set(U_NULL_PEN)).Brush(1, Rgb(255, 0, 0));
  // Beyond the table, and creations at indices no header can hold.
  e.Add(U_EMRSELECTOBJECT_set(7));
  // Index 0 stands for the metafile itself, and the two large ones don't fit the 16-bit handle
  // count of an EMF header. If one of the creations took effect, the selects below could turn the
  // square green.
  e.Add(U_EMRCREATEBRUSHINDIRECT_set(0, logbrush_set(U_BS_SOLID, Rgb(0, 255, 0), 0)));
  e.Add(U_EMRCREATEBRUSHINDIRECT_set(0x7FFFFFFF, logbrush_set(U_BS_SOLID, Rgb(0, 255, 0), 0)));
  e.Add(U_EMRCREATEBRUSHINDIRECT_set(70000, logbrush_set(U_BS_SOLID, Rgb(0, 255, 0), 0)));
  e.Add(U_EMRSELECTOBJECT_set(70000)).Add(U_EMRSELECTOBJECT_set(0x7FFFFFFF));
  e.Add(U_EMRRECTANGLE_set(Rectl(10, 10, 20, 20)));
  EXPECT_EQ(Body(Svg(e.Bytes())), Square(10, 10, 10, 10));
}

TEST(THtEMFImage, WmfSlotsAreReusedAfterDeleteObject) {
  TWmf w;
  w.Window(100, 100);
  w.Add(U_WMRCREATEPENINDIRECT_set(U_PEN_set(U_PS_NULL, 0, Rgb(0, 0, 0)))).Add(U_WMRSELECTOBJECT_set(0));
  w.Add(U_WMRCREATEBRUSHINDIRECT_set(U_WLOGBRUSH_set(U_BS_SOLID, Rgb(255, 0, 0), 0)));  // slot 1
  w.Add(U_WMRCREATEBRUSHINDIRECT_set(U_WLOGBRUSH_set(U_BS_SOLID, Rgb(0, 255, 0), 0)));  // slot 2
  // Frees the slot in the middle while slot 2 stays in use; the next object created must take the
  // lowest free slot, not one at the end.
  w.Add(U_WMRDELETEOBJECT_set(1));
  w.Add(U_WMRCREATEBRUSHINDIRECT_set(U_WLOGBRUSH_set(U_BS_SOLID, Rgb(0, 0, 255), 0)));  // slot 1 again
  w.Add(U_WMRSELECTOBJECT_set(1)).Add(U_WMRRECTANGLE_set(U_RECT16_set(point16_set(0, 0), point16_set(5, 5))));
  w.Add(U_WMRSELECTOBJECT_set(2)).Add(U_WMRRECTANGLE_set(U_RECT16_set(point16_set(0, 0), point16_set(5, 5))));
  // A slot far outside the table: the delete changes nothing and the picture still converts.
  w.Add(U_WMRDELETEOBJECT_set(900));
  const std::string body = Body(Svg(w.Bytes()));
  EXPECT_NE(body.find("fill=\"#0000ff\"/><rect"), std::string::npos) << body;
  EXPECT_TRUE(body.ends_with("fill=\"#00ff00\"/>")) << body;
}

}  // namespace
}  // namespace tests::metafile
