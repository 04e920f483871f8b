// The converter's fixture metafiles, written through libuemf: known drawings that the
// render tests check pixel by pixel, the seeds of the fuzz corpus, and the benchmark's
// large picture.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tests::metafile {

struct TFixture {
  std::string Name;  // with the extension of its format
  std::vector<uint8_t> Bytes;
};

// shapes.emf: on white, 200 x 150 device pixels: a red rectangle (10,10)-(60,50) with a
// black outline, a blue ellipse in (70,10)-(130,50), a green rounded rectangle in
// (140,10)-(190,50), a horizontal red-to-blue gradient in (10,60)-(90,90), a yellow
// quarter pie of the circle in (100,60)-(160,120) (the quarter to the lower right of
// its centre), a magenta Bézier figure filled through a path bracket around (175,75),
// a thick dark-grey polyline from (10,110) to (90,110) and a black-hatched cyan box in
// (10,120)-(60,145).
TFixture ShapesEmf();
// mapping.emf: the same red square drawn four times through window and viewport
// extents and origins and the world transform, landing at (20,20), (120,20), (20,120)
// and (120,120) of a 200 x 200 picture, 40 pixels on a side.
TFixture MappingEmf();
// text.emf: black text "Top" aligned top at (10,10), "Base" on its baseline at y 60,
// "Mid" centred at x 100 and clipped text, in a 200 x 100 picture; 20-pixel Arial.
TFixture TextEmf();
// shapes.wmf: a placeable WMF of 200 x 150 pixels (96 units to the inch) on white: a
// green rectangle (10,10)-(100,80), a red rectangle (20,90)-(60,140), a blue polygon
// (120,20) (190,20) (155,80), a black polyline (110,100)-(190,100)-(190,140) and a
// red ellipse in (110,110)-(150,145).
TFixture ShapesWmf();
// text.wmf: text in a WMF picture with window extent, a Symbol font and Dx advances.
TFixture TextWmf();
// plus.emf: EMF+ records only, 200 x 150 on white: a red box (10,10)-(50,40), a blue
// ellipse in (70,10)-(130,50), a green triangle (150,10) (190,10) (170,50), a magenta
// path of two squares (10,60)-(40,90) and (50,60)-(80,90), "EMF+" in 20-pixel Arial at
// (100,60), a PNG of red, green / blue, white drawn into (10,100)-(50,140), and
// shapes.emf drawn at (110,100) 80 pixels wide.
TFixture PlusEmf();
// dual.emf: a dual EMF+ file, 100 x 100 on white: the EMF records draw a blue box
// (10,10)-(50,50) that the EMF+ records also fill (in red, which is not drawn); the
// EMF+ records draw a green picture into (60,10)-(90,40) that an EMF bitmap repeats in
// red (which is not drawn either).
TFixture DualEmf();
// bitmaps.emf: bitmap records, 200 x 150 on white: red, green / blue, white through
// STRETCHDIBITS into (10,10)-(50,50), through BITBLT of an 8-bit DIB into (60,10)-
// (100,50), a black cross with SRCPAINT's black transparent in (110,10)-(150,50), a
// yellow square masked to a diamond by an SRCPAINT and SRCAND pair in (10,60)-(50,100),
// blue at half alpha through ALPHABLEND in (60,60)-(100,100), a PNG inside STRETCHDIBITS
// in (110,60)-(150,100), and a BLACKNESS bar (10,110)-(150,120).
TFixture BitmapsEmf();
// bitmaps.wmf: a placeable WMF, 200 x 150 on white: red, green / blue, white through
// DIBBITBLT into (10,10)-(50,50), DIBSTRETCHBLT into (60,10)-(100,50) and STRETCHDIB
// into (110,10)-(150,50).
TFixture BitmapsWmf();
// large.emf: a grid of 64 x 64 cells, each a filled polygon, a rectangle, a line and a
// short text, with object changes between them: about 40,000 records.
TFixture LargeEmf();

std::vector<TFixture> AllFixtures();

}  // namespace tests::metafile
