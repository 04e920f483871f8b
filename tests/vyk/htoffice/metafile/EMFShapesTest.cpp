// Drawing objects and shapes of the metafile converter: each scene of a few records and
// the elements it becomes, then the colour, width and bitmap rules one by one.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/vyk/htoffice/metafile/MetafileBuilder.h"
#include "tests/vyk/htoffice/metafile/MetafileTestSupport.h"
#include "vyk/htcanvas/BitmapData.h"
#include "vyk/htoffice/metafile/EMFBitmapHelpers.h"

namespace tests::metafile {
namespace {

// Builds small EMF and WMF metafiles record by record, converts them to SVG and compares the drawn
// elements with expected text. The scene table feeds one parameterised test that checks the whole
// body character by character, so attribute order and stray spaces count. The pen table feeds a
// second one that looks just at the stroke attributes of a rectangle. Both put state records such
// as mapping modes, pens and brushes before the shape they affect. The remaining tests call the
// colour, pen width and bitmap helpers directly with hand-built bytes, apart from one pattern
// brush that also goes through the converter.
const U_COLORREF kBlack = Rgb(0, 0, 0), kRed = Rgb(255, 0, 0), kBlue = Rgb(0, 0, 255);

struct TScene {
  // Becomes the last part of the test's name, so it must be unique in the table and made of
  // letters and digits; gtest rejects other names.
  const char* Name;
  // A function rather than ready bytes, so the metafile is built inside the running test and not
  // while the table is initialised.
  std::function<TBytes()> Make;
  // Compared for exact equality, including double spaces and the blank after a closing z. Gradient
  // ids appear here as N, because the real ones change from one conversion to the next.
  std::string Body;
};

const TScene kScenes[] = {
    // --- paths from poly records ---
    {"AxisAlignedPolygon",
     [] {
       return Emf([](TEmf& e) {
         // Every drawn segment is horizontal or vertical, and that brings the crispEdges style.
         // The Triangle scene has slanted sides and must come out without it.
         e.Pen(1, kBlack).Brush(2, kRed).Polygon({Pt(10, 10), Pt(60, 10), Pt(60, 40), Pt(10, 40)});
       });
     },
     R"(<path style="shape-rendering: crispEdges" fill="#ff0000" fill-rule="evenodd" stroke="#000000" stroke-width="1" d="M10 10 60 10 60 40 10 40z "/>)"},
    {"Triangle",
     [] { return Emf([](TEmf& e) { e.Pen(1, kBlack).Brush(2, kRed).Polygon({Pt(10, 10), Pt(60, 10), Pt(30, 40)}); }); },
     R"(<path fill="#ff0000" fill-rule="evenodd" stroke="#000000" stroke-width="1" d="M10 10 60 10 30 40z "/>)"},
    {"WindingPolygon16",
     [] {
       return Emf([](TEmf& e) {
         const U_POINT16 p[3] = {point16_set(1, 2), point16_set(30, 2), point16_set(1, 40)};
         // The fill mode is state that has to be set before the polygon: winding gives nonzero,
         // while the scenes that leave it alone get evenodd. With no pen selected a path says
         // stroke none.
         e.Brush(1, kBlue).Add(U_EMRSETPOLYFILLMODE_set(U_WINDING));
         e.Add(U_EMRPOLYGON16_set(Rectl(0, 0, 0, 0), 3, p));
       });
     },
     R"(<path fill="#0000ff" fill-rule="nonzero" stroke="none" d="M1 2 30 2 1 40z "/>)"},
    {"PolylineIsNotFilled",
     [] {
       return Emf([](TEmf& e) {
         const U_POINTL p[3] = {Pt(10, 10), Pt(60, 10), Pt(60, 40)};
         // A red brush is selected on purpose: an open line must still say fill none, carry no
         // fill-rule and end without z.
         e.Pen(1, kBlack).Brush(2, kRed).Add(U_EMRPOLYLINE_set(Rectl(0, 0, 0, 0), 3, p));
       });
     },
     R"(<path style="shape-rendering: crispEdges" fill="none" stroke="#000000" stroke-width="1" d="M10 10 60 10 60 40"/>)"},
    {"PolylineToGoesOnFromTheCurrentPosition",
     [] {
       return Emf([](TEmf& e) {
         const U_POINTL p[2] = {Pt(50, 10), Pt(50, 50)};
         // The two points do not include the start. The path opens at 10 10, which comes from the
         // move before it.
         e.Pen(1, kBlack).Add(U_EMRMOVETOEX_set(Pt(10, 10))).Add(U_EMRPOLYLINETO_set(Rectl(0, 0, 0, 0), 2, p));
       });
     },
     R"(<path style="shape-rendering: crispEdges" fill="none" stroke="#000000" stroke-width="1" d="M10 10 50 10 50 50"/>)"},
    {"PolyPolygon",
     [] {
       return Emf([](TEmf& e) {
         // The empty middle polygon must leave no trace: the first takes points 0 to 2, the second
         // none, the third points 3 to 5, giving two subpaths in one path element.
         const uint32_t counts[3] = {3, 0, 3};
         const U_POINTL p[6] = {Pt(0, 0), Pt(10, 0), Pt(5, 9), Pt(20, 0), Pt(30, 0), Pt(25, 9)};
         e.Brush(1, kRed).Add(U_EMRPOLYPOLYGON_set(Rectl(0, 0, 0, 0), 3, counts, 6, p));
       });
     },
     R"(<path fill="#ff0000" fill-rule="evenodd" stroke="none" d="M0 0 10 0 5 9z M20 0 30 0 25 9z "/>)"},
    {"PolyPolylineInsideAPathBracketIsWrittenAtOnce",
     [] {
       return Emf([](TEmf& e) {
         const uint32_t counts[1] = {2};
         const U_POINT16 p[2] = {point16_set(0, 5), point16_set(10, 5)};
         e.Pen(1, kBlack).Add(U_EMRBEGINPATH_set());
         // No stroke record follows the end of the bracket, yet the line is expected in the
         // output, so it cannot have waited for one.
         e.Add(U_EMRPOLYPOLYLINE16_set(Rectl(0, 0, 0, 0), 1, counts, 2, p)).Add(U_EMRENDPATH_set());
       });
     },
     R"(<path style="shape-rendering: crispEdges" fill="none" stroke="#000000" stroke-width="1" d="M0 5 10 5"/>)"},
    {"PathBracketFilledAndStroked",
     [] {
       return Emf([](TEmf& e) {
         e.Pen(1, kBlack).Brush(2, kRed).Add(U_EMRBEGINPATH_set()).Add(U_EMRMOVETOEX_set(Pt(10, 10)));
         e.Add(U_EMRLINETO_set(Pt(50, 10))).Add(U_EMRLINETO_set(Pt(50, 50))).Add(U_EMRCLOSEFIGURE_set());
         // The bracket collects the geometry, and this record after its end writes it with both
         // pen and brush. The closing edge from 50 50 back to 10 10 is slanted, but it is not a
         // drawn line record and does not cost the path its crispEdges style.
         e.Add(U_EMRENDPATH_set()).Add(U_EMRSTROKEANDFILLPATH_set(Rectl(0, 0, 0, 0)));
       });
     },
     R"(<path style="shape-rendering: crispEdges" fill="#ff0000" fill-rule="evenodd" stroke="#000000" stroke-width="1" d="M10 10 50 10 50 50z  "/>)"},
    {"FillPathLeavesTheOutline",
     [] {
       return Emf([](TEmf& e) {
         const U_POINTL p[3] = {Pt(10, 10), Pt(50, 10), Pt(30, 50)};
         // Inside a bracket the polygon adds to the path data instead of becoming an element of
         // its own; the fill record then writes it once.
         e.Pen(1, kBlack).Brush(2, kRed).Add(U_EMRBEGINPATH_set()).Add(U_EMRPOLYGON_set(Rectl(0, 0, 0, 0), 3, p));
         // The selected black pen must not show: the expected path has no stroke attribute at all,
         // which in SVG means no outline unless a parent sets one.
         e.Add(U_EMRENDPATH_set()).Add(U_EMRFILLPATH_set(Rectl(0, 0, 0, 0)));
       });
     },
     R"(<path fill="#ff0000" fill-rule="evenodd" d="M10 10 50 10 30 50z  "/>)"},
    {"StrokePathLeavesTheFill",
     [] {
       return Emf([](TEmf& e) {
         e.Pen(1, kBlack).Brush(2, kRed).Add(U_EMRBEGINPATH_set()).Add(U_EMRMOVETOEX_set(Pt(10, 10)));
         e.Add(U_EMRLINETO_set(Pt(50, 50))).Add(U_EMRCLOSEFIGURE_set()).Add(U_EMRENDPATH_set());
         // The counterpart of the fill scene: the red brush is ignored, and here the path says
         // fill none outright, since SVG would otherwise fill it black.
         e.Add(U_EMRSTROKEPATH_set(Rectl(0, 0, 0, 0)));
       });
     },
     R"(<path fill="none" stroke="#000000" stroke-width="1" d="M10 10 50 50z "/>)"},
    // Deliberately a line after the path was written out (here by SELECTOBJECT) starts from
    // the current position: path data cannot begin with a line.
    {"LineAfterTheObjectChanged",
     [] {
       return Emf([](TEmf& e) {
         // The pen is selected between the move and the line, so the M10 10 in the result must
         // come from the remembered position and not from path data gathered before.
         e.Add(U_EMRMOVETOEX_set(Pt(10, 10))).Pen(1, kBlue).Add(U_EMRLINETO_set(Pt(10, 50)));
       });
     },
     R"(<path style="shape-rendering: crispEdges" fill="none" stroke="#0000ff" stroke-width="1" d="M10 10 10 50"/>)"},
    {"Beziers",
     [] {
       return Emf([](TEmf& e) {
         // Seven points are one start and two curves of three points each, two controls and an
         // end. A usable count is therefore 1 + 3n.
         const U_POINTL p[7] = {Pt(0, 0), Pt(10, 0), Pt(20, 10), Pt(20, 20), Pt(20, 30), Pt(10, 40), Pt(0, 40)};
         e.Pen(1, kBlack).Add(U_EMRPOLYBEZIER_set(Rectl(0, 0, 0, 0), 7, p));
       });
     },
     R"(<path fill="none" stroke="#000000" stroke-width="1" d="M0 0C10 0 ,20 10 ,20 20C20 30 ,10 40 ,0 40"/>)"},
    {"BezierToFromTheCurrentPosition",
     [] {
       return Emf([](TEmf& e) {
         const U_POINT16 p[3] = {point16_set(10, 0), point16_set(20, 10), point16_set(20, 20)};
         // Here the three points are a whole curve, because its start, 5 5, is the current
         // position.
         e.Pen(1, kBlack).Add(U_EMRMOVETOEX_set(Pt(5, 5))).Add(U_EMRPOLYBEZIERTO16_set(Rectl(0, 0, 0, 0), 3, p));
       });
     },
     R"(<path fill="none" stroke="#000000" stroke-width="1" d="M5 5C10 0 ,20 10 ,20 20"/>)"},
    // Arcs of the ellipse in the box, from the ray through the start point to the ray
    // through the end point; counterclockwise unless SETARCDIRECTION says clockwise.
    {"ArcCounterclockwise",
     [] {
       // The box gives centre 20 10 and radii 20 and 10. From the right end 40 10 to the top 20 0
       // counterclockwise is a quarter turn, so the large-arc flag and the sweep flag are both 0.
       return Emf([](TEmf& e) { e.Pen(1, kBlack).Add(U_EMRARC_set(Rectl(0, 0, 40, 20), Pt(40, 10), Pt(20, 0))); });
     },
     R"(<path fill="none" stroke="#000000" stroke-width="1" d="M40 10A20 10 0 0 0 20 0 "/>)"},
    {"ArcClockwiseTakesTheLongWay",
     [] {
       return Emf([](TEmf& e) {
         e.Pen(1, kBlack).Add(U_EMRSETARCDIRECTION_set(U_AD_CLOCKWISE));
         // Neither point lies on the ellipse. The ray from the centre 20 10 through 100 10 meets
         // it at 40 10, the ray through 20 -50 at 20 0. Clockwise between them is three quarters
         // of a turn, so both flags become 1.
         e.Add(U_EMRARC_set(Rectl(0, 0, 40, 20), Pt(100, 10), Pt(20, -50)));
       });
     },
     R"(<path fill="none" stroke="#000000" stroke-width="1" d="M40 10A20 10 0 1 1 20 0 "/>)"},
    {"WholeEllipseArc",
     [] {
       // Equal start and end rays mean the full ellipse. SVG drops an arc whose two ends coincide,
       // so two halves are written, 40 10 to 0 10 and back.
       return Emf([](TEmf& e) { e.Pen(1, kBlack).Add(U_EMRARC_set(Rectl(0, 0, 40, 20), Pt(50, 10), Pt(50, 10))); });
     },
     R"(<path fill="none" stroke="#000000" stroke-width="1" d="M40 10A20 10 0 0 0 0 10 20 10 0 0 0 40 10 "/>)"},
    {"ArcToLinesFromTheCurrentPosition",
     [] {
       return Emf([](TEmf& e) {
         e.Pen(1, kBlack).Add(U_EMRMOVETOEX_set(Pt(0, 50)));
         // Unlike a plain arc, this one is joined to the current position: the path starts at 0
         // 50, runs straight to the arc's start 40 10 and then curves.
         e.Add(U_EMRARCTO_set(Rectl(0, 0, 40, 20), Pt(40, 10), Pt(20, 0)));
       });
     },
     R"(<path fill="none" stroke="#000000" stroke-width="1" d="M0 50 40 10A20 10 0 0 0 20 0 "/>)"},
    {"Chord",
     [] {
       return Emf([](TEmf& e) {
         // The arc's ends are joined directly by the z, with no point at the centre; that is the
         // difference from the pie below, which uses the same box and rays.
         e.Brush(1, kRed).Add(U_EMRCHORD_set(Rectl(0, 0, 40, 40), Pt(40, 20), Pt(20, 0)));
       });
     },
     R"(<path fill="#ff0000" fill-rule="evenodd" stroke="none" d="M40 20A20 20 0 0 0 20 0 z "/>)"},
    // Deliberately the pie's point is the ellipse's centre.
    {"Pie",
     [] {
       return Emf([](TEmf& e) { e.Brush(1, kRed).Add(U_EMRPIE_set(Rectl(0, 0, 40, 40), Pt(40, 20), Pt(20, 0))); });
     },
     R"(<path fill="#ff0000" fill-rule="evenodd" stroke="none" d="M20 20 40 20A20 20 0 0 0 20 0 L20 20z "/>)"},
    // --- elements ---
    {"Rectangle",
     [] { return Emf([](TEmf& e) { e.Pen(1, kBlack, 3).Brush(2, kRed).Add(U_EMRRECTANGLE_set(Rectl(5, 6, 50, 60))); }); },
     R"(<rect x="5" y="6" width="45" height="54" stroke="#000000" stroke-width="3" fill="#ff0000"/>)"},
    {"RoundRectangle",
     [] {
       return Emf([](TEmf& e) {
         // The corner size is the full width and height of the corner ellipse, while SVG wants
         // radii: 20 by 10 becomes rx 10 and ry 5.
         e.Pen(1, kBlack).Brush(2, kRed).Add(U_EMRROUNDRECT_set(Rectl(0, 0, 50, 40), sizel_set(20, 10)));
       });
     },
     R"(<rect rx="10" ry="5" x="0" y="0" width="50" height="40" stroke="#000000" stroke-width="1" fill="#ff0000"/>)"},
    {"RoundRectangleUnderScaling",
     [] {
       return Emf([](TEmf& e) {
         // Horizontally the scale is 2 from the world transform times 1/3 from the extents,
         // vertically 5/10. So the width is 30 x 2/3 = 20, the height 40 / 2 = 20, rx 10 x 2/3 =
         // 6.67 and ry 5 / 2 = 2.5. These records come before the pen, whose stroke still ends up
         // 1 wide.
         e.Add(U_EMRSETWORLDTRANSFORM_set(xform_set(2, 0, 0, 1, 0, 0)));
         e.Add(U_EMRSETWINDOWEXTEX_set(sizel_set(3, 10))).Add(U_EMRSETVIEWPORTEXTEX_set(sizel_set(1, 5)));
         e.Pen(1, kBlack).Brush(2, kRed).Add(U_EMRROUNDRECT_set(Rectl(0, 0, 30, 40), sizel_set(20, 10)));
       });
     },
     R"(<rect rx="6.67" ry="2.5" x="0" y="0" width="20" height="20" stroke="#000000" stroke-width="1" fill="#ff0000"/>)"},
    {"Ellipse",
     [] { return Emf([](TEmf& e) { e.Pen(1, kBlack).Brush(2, kBlue).Add(U_EMRELLIPSE_set(Rectl(10, 20, 31, 40))); }); },
     R"(<ellipse cx="20.50" cy="30.00" rx="10.50" ry="10.00" stroke="#000000" stroke-width="1" fill="#0000ff"/>)"},
    {"DashedShapes",
     [] {
       return Emf([](TEmf& e) {
         // No brush is selected, so both shapes are unfilled. The dash list has to appear on the
         // rect element as well as on the path, since the two are written in different forms.
         e.Pen(1, kBlack, 1, U_PS_DASHDOT).Add(U_EMRRECTANGLE_set(Rectl(0, 0, 10, 10)));
         e.Polygon({Pt(0, 0), Pt(10, 0), Pt(5, 5)});
       });
     },
     R"(<rect x="0" y="0" width="10" height="10" stroke="#000000" stroke-width="1" stroke-dasharray="8,1,1,1" fill="none"/>)"
     R"(<path fill="none" fill-rule="evenodd" stroke="#000000" stroke-width="1" stroke-dasharray="8,1,1,1" d="M0 0 10 0 5 5z "/>)"},
    {"ClearPenOnShapes",
     [] {
       // A null pen says stroke none on a shape element. That differs from a shape drawn with no
       // pen selected, which gets a transparent stroke of width 0, as the hatch scenes show.
       return Emf([](TEmf& e) { e.Pen(1, kBlack, 1, U_PS_NULL).Brush(2, kRed).Add(U_EMRELLIPSE_set(Rectl(0, 0, 10, 10))); });
     },
     R"(<ellipse cx="5.00" cy="5.00" rx="5.00" ry="5.00" stroke="none" fill="#ff0000"/>)"},
    // --- stock objects ---
    {"StockPensAndBrushes",
     [] {
       return Emf([](TEmf& e) {
         // Stock objects are selected by their fixed numbers, without a create record. The same
         // triangle is drawn three times so that the outputs differ only in what the selected pen
         // and brush decide.
         e.Add(U_EMRSELECTOBJECT_set(U_WHITE_PEN)).Add(U_EMRSELECTOBJECT_set(U_LTGRAY_BRUSH));
         e.Polygon({Pt(0, 0), Pt(9, 0), Pt(4, 9)});
         e.Add(U_EMRSELECTOBJECT_set(U_BLACK_PEN)).Add(U_EMRSELECTOBJECT_set(U_DKGRAY_BRUSH));
         e.Polygon({Pt(0, 0), Pt(9, 0), Pt(4, 9)});
         e.Add(U_EMRSELECTOBJECT_set(U_NULL_PEN)).Add(U_EMRSELECTOBJECT_set(U_NULL_BRUSH));
         e.Polygon({Pt(0, 0), Pt(9, 0), Pt(4, 9)});
       });
     },
     R"(<path fill="#aaaaaa" fill-rule="evenodd" stroke="#ffffff" stroke-width="1" d="M0 0 9 0 4 9z "/>)"
     R"(<path fill="#666666" fill-rule="evenodd" stroke="#000000" stroke-width="1" d="M0 0 9 0 4 9z "/>)"
     R"(<path fill="none" fill-rule="evenodd" stroke="none" d="M0 0 9 0 4 9z "/>)"},
    // Deliberately a stock pen is solid even after a clear pen was selected.
    {"StockPenAfterAClearPen",
     [] {
       return Emf([](TEmf& e) {
         // The null pen must not leave its clear state behind when the stock pen takes its place.
         e.Pen(1, kRed, 1, U_PS_NULL).Add(U_EMRSELECTOBJECT_set(U_BLACK_PEN)).Polygon({Pt(0, 0), Pt(9, 0), Pt(4, 9)});
       });
     },
     R"(<path fill="none" fill-rule="evenodd" stroke="#000000" stroke-width="1" d="M0 0 9 0 4 9z "/>)"},
    {"PenOfNoWidthStrokesOnePixel",
     [] {
       return Wmf([](TWmf& w) {
         const U_POINT16 p[3] = {point16_set(0, 0), point16_set(9, 0), point16_set(4, 9)};
         // Width 0 asks for the thinnest line. Copied into SVG as it stands it would draw nothing,
         // so it is raised to 1.
         w.Pen(kRed, 0).Add(U_WMRPOLYGON_set(3, p));
       });
     },
     R"(<path fill="none" fill-rule="evenodd" stroke="#ff0000" stroke-width="1" d="M0 0 9 0 4 9z "/>)"},
    // --- hatches and background modes ---
    {"HatchOnATransparentBackground",
     [] {
       return Emf([](TEmf& e) {
         // Hatches are approximated by a flat colour. On a transparent background that is the
         // hatch colour at half opacity, the trailing 80 in the fill. The background mode is set
         // before the brush is made.
         e.Add(U_EMRSETBKMODE_set(U_TRANSPARENT)).Brush(1, kRed, U_BS_HATCHED, U_HS_CROSS);
         e.Add(U_EMRRECTANGLE_set(Rectl(0, 0, 10, 10)));
       });
     },
     R"(<rect x="0" y="0" width="10" height="10" stroke="#00000000" stroke-width="0" fill="#ff000080"/>)"},
    {"HatchOnAnOpaqueWhiteBackground",
     [] {
       return Emf([](TEmf& e) {
         // On an opaque background the hatch is mixed half and half with the background colour,
         // white here without being set. Black and white give 127.5, which rounds to 128, or 80 in
         // hex.
         e.Add(U_EMRSETBKMODE_set(U_OPAQUE)).Brush(1, kBlack, U_BS_HATCHED, U_HS_DIAGCROSS);
         e.Add(U_EMRRECTANGLE_set(Rectl(0, 0, 10, 10)));
       });
     },
     R"(<rect x="0" y="0" width="10" height="10" stroke="#00000000" stroke-width="0" fill="#808080"/>)"},
    {"TextAndBackgroundHatches",
     [] {
       return Emf([](TEmf& e) {
         // The two colours differ from the brush's own red, so any red in the fills would show
         // that the wrong source was used.
         e.Add(U_EMRSETTEXTCOLOR_set(Rgb(0, 0, 200))).Add(U_EMRSETBKCOLOR_set(Rgb(0, 200, 0)));
         e.Brush(1, kRed, U_BS_HATCHED, U_HS_SOLIDTEXTCLR).Add(U_EMRRECTANGLE_set(Rectl(0, 0, 10, 10)));
         e.Brush(2, kRed, U_BS_HATCHED, U_HS_DITHEREDBKCLR).Add(U_EMRRECTANGLE_set(Rectl(0, 0, 10, 10)));
         e.Add(U_EMRSETBKMODE_set(U_OPAQUE));
         // The dithered text colour mixes both halves once the background is opaque: 200 / 2 = 100
         // in blue and in green, hence 006464.
         e.Brush(3, kRed, U_BS_HATCHED, U_HS_DITHEREDTEXTCLR).Add(U_EMRRECTANGLE_set(Rectl(0, 0, 10, 10)));
       });
     },
     R"(<rect x="0" y="0" width="10" height="10" stroke="#00000000" stroke-width="0" fill="#0000c8"/>)"
     R"(<rect x="0" y="0" width="10" height="10" stroke="#00000000" stroke-width="0" fill="#00c800"/>)"
     R"(<rect x="0" y="0" width="10" height="10" stroke="#00000000" stroke-width="0" fill="#006464"/>)"},
    {"NullBrush",
     [] {
       // The brush is given a red colour to prove that the null style outranks it.
       return Emf([](TEmf& e) { e.Brush(1, kRed, U_BS_NULL).Add(U_EMRRECTANGLE_set(Rectl(0, 0, 10, 10))); });
     },
     R"(<rect x="0" y="0" width="10" height="10" stroke="#00000000" stroke-width="0" fill="none"/>)"},
    // --- gradients and raster operations ---
    {"VerticalGradient",
     [] {
       return Emf([](TEmf& e) {
         // Corners may come in any position of the vertex array: the rectangle below names vertex
         // 1 as its first corner and vertex 0 as its second, which gives x 10, y 20 and a size of
         // 40 by 40.
         U_TRIVERTEX v[3] = {{50, 60, 0, 0, 0, 0}, {10, 20, 0xFF00, 0x8000, 0x10FF, 0}, {0, 0, 0, 0, 0, 0}};
         const uint32_t rects[4] = {1, 0, 0, 7};  // the second names a vertex that is not there
         e.Add(U_EMRGRADIENTFILL_set(Rectl(0, 0, 0, 0), 3, 2, U_GRADIENT_FILL_RECT_V, v, rects));
         // Triangle gradients draw nothing, so the expected body still holds a single rectangle.
         // Its raw string needs the x delimiter because the text itself contains a bracket
         // followed by a quote.
         e.Add(U_EMRGRADIENTFILL_set(Rectl(0, 0, 0, 0), 3, 1, U_GRADIENT_FILL_TRIANGLE, v, rects));
       });
     },
     R"x(<rect x="10" y="20" width="40" height="40" fill="url(#gradN)" stroke="none"/>)x"},
    {"WmfRasterOperations",
     [] {
       return Wmf([](TWmf& w) {
         w.Brush(Rgb(1, 2, 3));
         w.Add(U_WMRPATBLT_set(point16_set(1, 2), point16_set(10, 20), U_WHITENESS));
         // Inverting the destination has no counterpart here and must produce no element, as must
         // the zero height in the next record.
         w.Add(U_WMRPATBLT_set(point16_set(1, 2), point16_set(10, 20), U_DSTINVERT));
         w.Add(U_WMRPATBLT_set(point16_set(1, 2), point16_set(10, 0), U_BLACKNESS));
         // A negative width extends to the left of the start: from x 5 with width -5 the rectangle
         // covers 0 to 5 and is written with a positive size.
         w.Add(U_WMRPATBLT_set(point16_set(5, 5), point16_set(-5, 5), U_BLACKNESS));
         // The one operation here that takes its colour from the selected brush; the others imply
         // white or black.
         w.Add(U_WMRPATBLT_set(point16_set(1, 2), point16_set(3, 4), U_PATCOPY));
       });
     },
     R"(<rect x="1" y="2" width="10" height="20" style="shape-rendering: crispEdges" fill="#ffffff"/>)"
     R"(<rect x="0" y="5" width="5" height="5" style="shape-rendering: crispEdges" fill="#000000"/>)"
     R"(<rect x="1" y="2" width="3" height="4" style="shape-rendering: crispEdges" fill="#010203"/>)"},
    // --- WMF paths and shapes ---
    // Deliberately every line starts with a move to the current position, the origin
    // before any MOVETO.
    {"WmfLines",
     [] {
       return Wmf([](TWmf& w) {
         w.Pen(kBlack).Add(U_WMRLINETO_set(point16_set(0, 5))).Add(U_WMRMOVETO_set(point16_set(10, 10)));
         // The slanted second line has no crispEdges style, and it is an element of its own
         // although the pen has not changed.
         w.Add(U_WMRLINETO_set(point16_set(20, 30)));
       });
     },
     R"(<path style="shape-rendering: crispEdges" fill="none" stroke="#000000" stroke-width="1" d="M0 0 0 5"/>)"
     R"(<path fill="none" stroke="#000000" stroke-width="1" d="M10 10 20 30"/>)"},
    {"WmfPolygonsAndPolylines",
     [] {
       return Wmf([](TWmf& w) {
         const U_POINT16 p[3] = {point16_set(0, 0), point16_set(10, 0), point16_set(10, 10)};
         // The same three points go through both records: the polygon is filled and closed, the
         // polyline is neither.
         w.Pen(kBlack, 2).Brush(kRed).Add(U_WMRPOLYGON_set(3, p)).Add(U_WMRPOLYLINE_set(3, p));
         const uint16_t counts[2] = {3, 3};
         const U_POINT16 q[6] = {point16_set(0, 0), point16_set(5, 0), point16_set(5, 5),
                                 point16_set(9, 9), point16_set(8, 9), point16_set(8, 8)};
         // Both shapes share one path element. The jump from 5 5 to 9 9 is a move, so it does not
         // count as a slanted line and the style stays crispEdges.
         w.Add(U_WMRPOLYPOLYGON_set(2, counts, q));
       });
     },
     R"(<path style="shape-rendering: crispEdges" fill="#ff0000" fill-rule="evenodd" stroke="#000000" stroke-width="2" d="M0 0 10 0 10 10z "/>)"
     R"(<path style="shape-rendering: crispEdges" fill="none" stroke="#000000" stroke-width="2" d="M0 0 10 0 10 10"/>)"
     R"(<path style="shape-rendering: crispEdges" fill="#ff0000" fill-rule="evenodd" stroke="#000000" stroke-width="2" d="M0 0 5 0 5 5z M9 9 8 9 8 8z "/>)"},
    {"WmfPenWidthScalesWithTheExtents",
     [] {
       return Wmf([](TWmf& w) {
         // Coordinates and widths are halved: 10 becomes 5 and the pen of 8 becomes 4.
         w.ViewportExt(50, 50).Pen(kBlack, 8).Brush(kRed);
         w.Add(U_WMRRECTANGLE_set(U_RECT16_set(point16_set(10, 10), point16_set(30, 30))));
         // Half of 1 would be 0.5, but the stroke does not go below one pixel.
         w.Pen(kBlack, 1).Add(U_WMRRECTANGLE_set(U_RECT16_set(point16_set(10, 10), point16_set(30, 30))));
       });
     },
     R"(<rect x="5" y="5" width="10" height="10" stroke="#000000" stroke-width="4" fill="#ff0000"/>)"
     R"(<rect x="5" y="5" width="10" height="10" stroke="#000000" stroke-width="1" fill="#ff0000"/>)"},
};

// Needs no set-up of its own; it exists to tie the scene table to the test below.
class Shapes : public ::testing::TestWithParam<TScene> {};

TEST_P(Shapes, BecomeTheseElements) {
  const std::string svg = Svg(GetParam().Make());
  // The body is a copy that may be edited. The search text is nine characters long, so the id's
  // remainder starts at at + 9 and is cut up to the closing bracket. The rewritten text still
  // matches the search, and the test for N is what ends the loop.
  std::string body = Body(svg);
  // Gradient ids are unique in the process; name them by their place here.
  for (size_t at; (at = body.find("url(#grad")) != std::string::npos && body[at + 9] != 'N';)
    body.replace(at + 9, body.find(')', at) - at - 9, "N");
  EXPECT_EQ(body, GetParam().Body);
  // Run on the untouched document, so it also covers the parts outside the compared body.
  EXPECT_EQ(XmlProblems(svg), "");
}

INSTANTIATE_TEST_SUITE_P(Scenes, Shapes, ::testing::ValuesIn(kScenes),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST(THtEMFImage, GradientsGoIntoTheDefsWithIdsOfTheirOwn) {
  TEmf e(Rectl(0, 0, 100, 100));
  // Channels are 16 bits wide and the high byte counts: 0xFF00 becomes ff. The first vertex is
  // red, the second blue, in the order of the two stops.
  U_TRIVERTEX v[2] = {{0, 0, 0xFF00, 0, 0, 0}, {10, 10, 0, 0, 0xFF00, 0}};
  const uint32_t rect[2] = {0, 1};
  e.Add(U_EMRGRADIENTFILL_set(Rectl(0, 0, 10, 10), 2, 1, U_GRADIENT_FILL_RECT_H, v, rect));
  // The same bytes are converted twice, so a difference between the results can come only from the
  // id.
  const std::string first = Svg(e.Bytes()), second = Svg(e.Bytes());
  // Returns what stands between the fixed prefix and the closing bracket of the first gradient
  // reference.
  const auto idOf = [](const std::string& Svg) {
    const size_t at = Svg.find("url(#grad");
    return Svg.substr(at + 9, Svg.find(')', at) - at - 9);
  };
  const std::string id = idOf(first);
  EXPECT_EQ(Defs(first), "<linearGradient id=\"grad" + id +
                             R"(" x1="0" y1="0" x2="1" y2="0"> <stop offset="0%" stop-color="#ff0000"/>)"
                             R"(<stop offset="100%" stop-color="#0000ff"/></linearGradient>)");
  // Two pictures on one page never share a gradient.
  EXPECT_NE(idOf(second), id);
}

// --- pens ---

struct TPenCase {
  const char* Name;
  // Adds state and the pen to a metafile that is already open; the test then adds the rectangle,
  // so a case draws nothing itself.
  std::function<void(TEmf&)> Setup;
  // The stroke attributes alone, because position and size also change with the mapping modes and
  // transforms some cases set.
  const char* Stroke;
};

// The caller owns the returned pen and must release it with free. No dash entries are passed, so a
// user style has no pattern of its own to draw.
U_EXTLOGPEN* ExtPen(uint32_t Style, uint32_t Width, uint32_t BrushStyle = U_BS_SOLID, int32_t Hatch = 0) {
  return extlogpen_set(Style, Width, BrushStyle, Rgb(0, 0, 0), Hatch, 0, nullptr);
}

// Takes over the pen and frees it after the create record has been built from it; the caller must
// not use it afterwards. Object number 1 is always used, so call it once per metafile.
void SelectExtPen(TEmf& E, U_EXTLOGPEN* Pen) {
  E.Add(U_EMREXTCREATEPEN_set(1, nullptr, 0, nullptr, Pen)).Add(U_EMRSELECTOBJECT_set(1));
  std::free(Pen);
}

const TPenCase kPenCases[] = {
    {"CosmeticSolidIsOnePixel", [](TEmf& e) { SelectExtPen(e, ExtPen(U_PS_COSMETIC | U_PS_SOLID, 9)); },
     R"(stroke="#000000" stroke-width="1")"},
    {"CosmeticDash", [](TEmf& e) { SelectExtPen(e, ExtPen(U_PS_COSMETIC | U_PS_DASH, 9)); },
     R"(stroke="#000000" stroke-width="9" stroke-dasharray="8")"},
    {"GeometricInTwips",
     [](TEmf& e) {
       // A twip is 1/1440 inch and a pixel 1/96 inch, so 45 twips are 45 / 15 = 3 pixels. The
       // mapping mode has to be in place before the pen is made.
       e.Add(U_EMRSETMAPMODE_set(U_MM_TWIPS));
       SelectExtPen(e, ExtPen(U_PS_GEOMETRIC | U_PS_SOLID, 45));
     },
     R"(stroke="#000000" stroke-width="3")"},
    {"GeometricInHimetric",
     [](TEmf& e) {
       e.Add(U_EMRSETMAPMODE_set(U_MM_HIMETRIC));
       // 1000 units of 0.01 mm are 10 mm, and 10 / 25.4 x 96 = 37.795, written as 37.8.
       SelectExtPen(e, ExtPen(U_PS_GEOMETRIC | U_PS_DOT, 1000));
     },
     R"(stroke="#000000" stroke-width="37.8" stroke-dasharray="1")"},
    {"UserStyleIsSolid", [](TEmf& e) { SelectExtPen(e, ExtPen(U_PS_GEOMETRIC | U_PS_USERSTYLE, 4)); },
     R"(stroke="#000000" stroke-width="4")"},
    {"HatchedPenOnATransparentBackground",
     [](TEmf& e) {
       e.Add(U_EMRSETBKMODE_set(U_TRANSPARENT));
       SelectExtPen(e, ExtPen(U_PS_GEOMETRIC | U_PS_SOLID, 2, U_BS_HATCHED, U_HS_CROSS));
     },
     R"(stroke="#00000080" stroke-width="2")"},
    {"NegativeWidthIsClear",
     [](TEmf& e) { e.Add(U_EMRCREATEPEN_set(1, logpen_set(U_PS_SOLID, point_set(-1, 0), Rgb(0, 0, 0))));
       // The pen created above has width -1. Selecting it leaves no outline, whereas a width of 0
       // is drawn one pixel wide in the WMF scene.
       e.Add(U_EMRSELECTOBJECT_set(1)); },
     R"(stroke="none")"},
    {"WidthFollowsTheWorldTransform",
     [](TEmf& e) {
       e.Add(U_EMRSETWORLDTRANSFORM_set(xform_set(2, 1, 0, 1, 0, 0)));
       e.Pen(1, Rgb(0, 0, 0), 2);
       // Back to the identity before the rectangle is drawn. The stroke still shows the earlier
       // transform, so the width is settled with the pen and not at drawing time.
       e.Add(U_EMRSETWORLDTRANSFORM_set(xform_set(1, 0, 0, 1, 0, 0)));
     },
     R"(stroke="#000000" stroke-width="6")"},
    {"WidthFollowsTheExtents",
     [](TEmf& e) {
       // The horizontal scale is -3/10. A mirrored axis must not make the pen negative and thereby
       // clear: 5 x 0.3 = 1.5.
       e.Add(U_EMRSETWINDOWEXTEX_set(sizel_set(10, 10))).Add(U_EMRSETVIEWPORTEXTEX_set(sizel_set(-3, 3)));
       e.Pen(1, Rgb(0, 0, 0), 5);
     },
     R"(stroke="#000000" stroke-width="1.5")"},
};

class Pens : public ::testing::TestWithParam<TPenCase> {};

TEST_P(Pens, StrokeTheirRectangle) {
  TEmf e(Rectl(0, 0, 100, 100));
  GetParam().Setup(e);
  e.Add(U_EMRRECTANGLE_set(Rectl(0, 0, 10, 10)));
  const std::string body = Body(Svg(e.Bytes()));
  // Relies on the rect element writing its stroke attributes together and directly before fill.
  const size_t start = body.find("stroke"), end = body.find(" fill=");
  // Has to stop the test here, since substr throws when its start lies past the end.
  ASSERT_NE(start, std::string::npos) << body;
  EXPECT_EQ(body.substr(start, end - start), GetParam().Stroke) << body;
}

INSTANTIATE_TEST_SUITE_P(Cases, Pens, ::testing::ValuesIn(kPenCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// --- the colour and bitmap rules ---

TEST(EMFColors, BlendColorsRoundsEachByteHalfToEven) {
  // Weight is the share of A and B gets the rest, applied to all four bytes, alpha included. In
  // the last row 0.75 x 255 = 191.25 gives BF; with weight 1 A comes back unchanged.
  struct {
    uint32_t A, B;
    float Weight;
    uint32_t Want;
  } const cases[] = {
      {0xFFFFFFFF, 0xFF000000, 0.5f, 0xFF808080},  // 127.5 rounds to 128
      {0xFF010101, 0xFF000000, 0.5f, 0xFF000000},  // 0.5 rounds to 0
      {0xFF030303, 0xFF000000, 0.5f, 0xFF020202},  // 1.5 rounds to 2
      {0x80FF0000, 0xFF0000FF, 1.0f, 0x80FF0000},
      {0x00000000, 0xFFFFFFFF, 0.25f, 0xBFBFBFBF},
  };
  for (const auto& c : cases) EXPECT_EQ(vyk::BlendColors(c.A, c.B, c.Weight), c.Want) << std::hex << c.A;
}

TEST(EMFColors, MapPenWidthByMappingMode) {
  struct {
    // The wanted values are 100 units at 96 pixels to the inch: 0.1 mm units make 10 mm or 37.8
    // pixels, 0.01 inch units one inch or 96. Text and the two free modes have no physical unit
    // and leave the width alone.
    int32_t Mode;
    float Want;
  } const cases[] = {{U_MM_TEXT, 100}, {U_MM_LOMETRIC, 37.795277f}, {U_MM_HIMETRIC, 3.7795277f},
                     {U_MM_LOENGLISH, 96}, {U_MM_HIENGLISH, 9.6f}, {U_MM_TWIPS, 6.6666665f},
                     {U_MM_ISOTROPIC, 100}, {U_MM_ANISOTROPIC, 100}};
  for (const auto& c : cases) {
    // A fresh state for each mode, so that no extents or transforms from elsewhere scale the
    // result.
    vyk::TEMFState s;
    s.MapMode = c.Mode;
    EXPECT_FLOAT_EQ(s.MapPenWidth(100), c.Want) << c.Mode;
  }
}

// A CREATEDIBPATTERNBRUSHPT record body of a small bitmap: the header, palette and
// rows given.
TBytes PatternRecord(int32_t W, int32_t H, uint16_t Bits, const std::vector<uint32_t>& Palette, const TBytes& Rows,
                     uint32_t Usage = 0) {
  TRaw r;
  // The fixed part is eight 32-bit fields, 32 bytes, so the header follows directly. With two
  // palette colours it takes 40 + 8 = 48 bytes and the rows start at 80.
  const uint32_t offBmi = 32, cbBmi = 40 + 4 * static_cast<uint32_t>(Palette.size());
  // The second field, the record's size, stays 0 until all the bytes are known.
  r.U32(94).U32(0).U32(1).U32(Usage).U32(offBmi).U32(cbBmi).U32(offBmi + cbBmi).U32(static_cast<uint32_t>(Rows.size()));
  r.U32(40).I32(W).I32(H).U16(1).U16(Bits).U32(0).U32(0).U32(0).U32(0).U32(static_cast<uint32_t>(Palette.size()))
      .U32(0);
  for (uint32_t c : Palette) r.U32(c);
  r.B.insert(r.B.end(), Rows.begin(), Rows.end());
  // Fills in the size at byte 4, now that header, palette and rows are in place.
  PutU32(r.B, 4, static_cast<uint32_t>(r.B.size()));
  return r.B;
}

TEST(EMFColors, PatternBrushesAverageTheirBitmap) {
  // A 2 x 2 checker of black and white, a bit a pixel.
  const TBytes checker = PatternRecord(2, 2, 1, {0x000000, 0xFFFFFF}, {0x40, 0, 0, 0, 0x80, 0, 0, 0});
  // Two white pixels of four make 510 / 4 = 127.5, cut to 127 or 7F. Averages drop the fraction,
  // unlike BlendColors, which would give 80.
  EXPECT_EQ(vyk::PatternBrushColor(checker), 0xFF7F7F7Fu);
  // 24 bits a pixel: red and blue.
  EXPECT_EQ(vyk::PatternBrushColor(PatternRecord(2, -1, 24, {}, {0, 0, 255, 255, 0, 0, 0, 0})), 0xFF7F007Fu);
  // An index beyond the palette counts but adds nothing.
  EXPECT_EQ(vyk::PatternBrushColor(PatternRecord(2, 1, 8, {0xFFFFFF}, {0, 5, 0, 0})), 0xFF7F7F7Fu);
  // Unusable bitmaps stay grey.
  const uint32_t grey = 0xFF808080;
  // The checker again, differing only in its colour usage of 1, which alone must turn the answer
  // grey.
  EXPECT_EQ(vyk::PatternBrushColor(PatternRecord(2, 2, 1, {0, 0xFFFFFF}, {0x40, 0, 0, 0, 0x80, 0, 0, 0}, 1)), grey);
  // Eight bytes are enough for two padded rows of 16-bit pixels, so it is the depth that is
  // refused and not a lack of data.
  EXPECT_EQ(vyk::PatternBrushColor(PatternRecord(2, 2, 16, {}, TBytes(8, 0xFF))), grey);
  EXPECT_EQ(vyk::PatternBrushColor(PatternRecord(0, 2, 24, {}, {})), grey);
  EXPECT_EQ(vyk::PatternBrushColor(PatternRecord(4096, 4097, 24, {}, {})), grey);
  TBytes cut = checker;
  // A single missing byte at the end of the last row is enough to give up the whole bitmap, even
  // though that byte is padding.
  cut.resize(cut.size() - 1);
  EXPECT_EQ(vyk::PatternBrushColor(cut), grey);
  EXPECT_EQ(vyk::PatternBrushColor(TBytes(12, 0)), grey);

  // Through the converter: a rectangle filled with the pattern's colour.
  TEmf e(Rectl(0, 0, 100, 100));
  // The first eight bytes, type and size, are left out because Raw is given the type and the
  // record's body separately. The brush number 1 inside the body is the one selected next.
  e.Raw(U_EMR_CREATEDIBPATTERNBRUSHPT, TBytes(checker.begin() + 8, checker.end())).Add(U_EMRSELECTOBJECT_set(1));
  e.Add(U_EMRRECTANGLE_set(Rectl(0, 0, 10, 10)));
  EXPECT_NE(Body(Svg(e.Bytes())).find("fill=\"#7f7f7f\""), std::string::npos);
}

// The same layout as the bitmap part of PatternRecord, with the depth fixed at 4 bits and no
// record around it. The rows are not checked against the size, which lets the tests pass too few.
TBytes Dib4(int32_t W, int32_t H, const std::vector<uint32_t>& Palette, const TBytes& Rows) {
  TRaw r;
  r.U32(40).I32(W).I32(H).U16(1).U16(4).U32(0).U32(0).U32(0).U32(0).U32(static_cast<uint32_t>(Palette.size())).U32(0);
  for (uint32_t c : Palette) r.U32(c);
  r.B.insert(r.B.end(), Rows.begin(), Rows.end());
  return r.B;
}

TEST(EMFBitmaps, Dib4ToBitmapReadsNibblesHighFirst) {
  // Rows of 3 pixels (4 bytes each): indices 1 2 0 / 2 1 1.
  const TBytes rows = {0x12, 0x00, 0, 0, 0x21, 0x10, 0, 0};
  // Index 1 is red and index 2 blue, so the first stored row reads red, blue, black and the second
  // blue, red, red.
  const TBytes dib = Dib4(3, 2, {0x000000, 0xFF0000, 0x0000FF}, rows);
  const auto topDown = vyk::Dib4ToBitmap(dib, {}, false);
  ASSERT_TRUE(topDown);
  EXPECT_EQ(topDown->PixelBits(), 24);
  EXPECT_EQ(topDown->GetPixel(0, 0), 0xFF0000u);
  EXPECT_EQ(topDown->GetPixel(1, 0), 0x0000FFu);
  EXPECT_EQ(topDown->GetPixel(2, 0), 0u);
  EXPECT_EQ(topDown->GetPixel(0, 1), 0x0000FFu);
  const auto bottomUp = vyk::Dib4ToBitmap(dib, {}, true);
  ASSERT_TRUE(bottomUp);
  // With the flag set, the first stored row is the bottom one, so the top left pixel now comes
  // from the second row: index 2, blue.
  EXPECT_EQ(bottomUp->GetPixel(0, 0), 0x0000FFu);
  // Bits given apart from the header win when they hold every row.
  const TBytes other = {0x22, 0x20, 0, 0, 0x22, 0x20, 0, 0};
  // The header block carries no rows of its own here, so the blue pixel can come only from the
  // separate bits, where every index is 2.
  EXPECT_EQ(vyk::Dib4ToBitmap(Dib4(3, 2, {0, 0xFF0000, 0x0000FF}, {}), other, false)->GetPixel(0, 0), 0x0000FFu);
  // Refused: other depths, missing rows, sizes past the limit.
  TBytes eight = dib;
  // Byte 14 of the header is the low byte of the bit depth, after the size, width, height and
  // plane count.
  eight[14] = 8;
  EXPECT_FALSE(vyk::Dib4ToBitmap(eight, {}, false));
  // One byte is given where two rows of four are needed.
  EXPECT_FALSE(vyk::Dib4ToBitmap(Dib4(3, 2, {0, 0xFF0000}, {0x12}), {}, false));
  EXPECT_FALSE(vyk::Dib4ToBitmap(Dib4(10000, 10000, {}, {}), {}, false));
  // One byte short of the 40-byte header, so not even the width and height may be relied on.
  EXPECT_FALSE(vyk::Dib4ToBitmap(TBytes(39, 0), {}, false));
}

TEST(EMFBitmaps, BitmapWithKeyAlphaClearsTheKeyColour) {
  vyk::THtBitmapData b(2, 1, 24);
  b.SetPixel(0, 0, 0xFFFFFF);
  b.SetPixel(1, 0, 0x102030);
  // The bitmap is changed in place: it goes from 24 to 32 bits, the other pixel becomes opaque and
  // keeps its colour.
  EXPECT_TRUE(vyk::BitmapWithKeyAlpha(b, false));
  EXPECT_EQ(b.PixelBits(), 32);
  // Checks the alpha alone; the colour left under a cleared pixel is not part of the rule.
  EXPECT_EQ(b.GetPixel(0, 0) >> 24, 0u);
  EXPECT_EQ(b.GetPixel(1, 0), 0xFF102030u);

  vyk::THtBitmapData black(1, 1, 24);
  // A pixel that was never set is black, and with the flag true the call reports failure for this
  // picture.
  EXPECT_FALSE(vyk::BitmapWithKeyAlpha(black, true));
  vyk::THtBitmapData eight(1, 1, 8);
  // True does not imply that an alpha channel was added: an 8-bit bitmap is accepted and keeps its
  // depth, so callers have to look at PixelBits.
  EXPECT_TRUE(vyk::BitmapWithKeyAlpha(eight, true));
  EXPECT_EQ(eight.PixelBits(), 8);
}

}  // namespace
}  // namespace tests::metafile
