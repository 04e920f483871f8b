// The fixture pictures of the PICT tests, written by the builder: shapes, lines, clips
// and text; and bitmaps of several depths. Header-only: the corpus seeds of the fuzz
// target were written from these.
#pragma once

#include <cstdint>
#include <vector>

#include "tests/vyk/htoffice/pict/PictBuilder.h"

namespace tests::pict {

// 240 x 160 on white: a blue square, a red ring, a green rounded rectangle, an orange
// triangle, a purple quarter wedge, black lines, the word "PICT" and a clipped bar.
inline std::vector<uint8_t> ShapesFixture() {
  TPictBuilder b(0, 0, 160, 240);
  b.Back(255, 255, 255).Op(0x0032).Rect(0, 0, 160, 240);  // eraseRect
  b.Fore(0, 0, 255).Shape(0x0031, 10, 10, 60, 60);
  b.Fore(255, 0, 0).PenSize(4, 4).Shape(0x0050, 10, 80, 60, 150);
  b.Fore(0, 160, 0).Op(0x000B).Point(20, 20).Shape(0x0041, 10, 170, 60, 230);
  b.Fore(255, 128, 0).Poly(0x0071, {{80, 10}, {80, 70}, {140, 40}});
  b.Fore(128, 0, 128).Shape(0x0061, 80, 80, 140, 140).W16(90).W16(90);
  b.Fore(0, 0, 0).PenSize(2, 2).Line(150, 10, 150, 230).Op(0x0021).Point(70, 230);
  b.Op(0x0003).W16(21).Op(0x000D).W16(20).Op(0x0004).W8(1).LongText(100, 160, "PICT");
  b.Clip(120, 160, 140, 200).Fore(0, 128, 128).Shape(0x0031, 115, 150, 145, 230);
  b.End();
  return b.Bytes;
}

// An indexed 4-colour bar picture (8 bits, packed), a 32-bit direct picture (packed
// planes) and a 1-bit bitmap, side by side on a 150 x 50 frame.
inline std::vector<uint8_t> BitmapsFixture() {
  TPictBuilder b(0, 0, 50, 150);
  TPictBuilder::TPixMap indexed;
  indexed.Width = 40, indexed.Height = 40, indexed.RowBytes = 40, indexed.PixelSize = 8;
  indexed.Palette = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00};
  for (int y = 0; y < 40; ++y) {
    std::vector<uint8_t> row(40);
    for (int x = 0; x < 40; ++x) row[x] = static_cast<uint8_t>(x / 10);
    indexed.Rows.push_back(row);
  }
  indexed.Top = 5, indexed.Left = 5;
  b.Bitmap(indexed);
  TPictBuilder::TPixMap direct;
  direct.Code = 0x009A, direct.Width = 40, direct.Height = 40, direct.RowBytes = 160, direct.PixelSize = 32;
  direct.PackType = 4, direct.Components = 3;
  for (int y = 0; y < 40; ++y) {
    std::vector<uint8_t> row(120);
    for (int x = 0; x < 40; ++x) {
      row[x] = static_cast<uint8_t>(x * 6);         // red grows to the right
      row[40 + x] = static_cast<uint8_t>(y * 6);    // green downwards
      row[80 + x] = 128;
    }
    direct.Rows.push_back(row);
  }
  direct.Top = 5, direct.Left = 55;
  b.Bitmap(direct);
  TPictBuilder::TPixMap bits;
  bits.Code = 0x0090, bits.Width = 40, bits.Height = 40, bits.RowBytes = 5, bits.PixelSize = 1, bits.PixMap = false;
  for (int y = 0; y < 40; ++y)  // a checkerboard of 8-pixel squares
    bits.Rows.push_back(std::vector<uint8_t>(5, (y / 8) % 2 ? 0x55 : 0xAA));
  for (int y = 0; y < 40; ++y)
    for (int k = 0; k < 5; ++k) bits.Rows[y][k] = ((y / 8) + k) % 2 ? 0xFF : 0x00;
  bits.Top = 5, bits.Left = 105;
  b.Bitmap(bits);
  b.End();
  return b.Bytes;
}

}  // namespace tests::pict
