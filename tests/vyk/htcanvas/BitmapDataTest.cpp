/*
 * Pins how THtBitmapData stores, converts, combines and loads pixels, using small buffers whose
 * bytes can be worked out by hand. Typically a buffer is filled through Make, changed by one call
 * and compared as text from Dump32, while refusals are compared through MessageOf. Combine is
 * checked against Operate, a model that handles one pixel at a time, on buffers filled by Random.
 * The DIB tests read streams that are mostly built by Dib. The operations change the buffer in
 * place, so where a test makes several calls, each expected value depends on the calls before it.
 */
#include "vyk/htcanvas/BitmapData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/rtl/BinaryStream.h"
#include "platform/rtl/Exception.h"

namespace vyk {
namespace {

// Rows of 32-bit pixels as hexadecimal words, rows split by " / ".
std::string Dump32(const THtBitmapData& B) {
  std::string s;
  for (int32_t y = 0; y < B.Height(); ++y) {
    if (y) s += " / ";
    for (int32_t x = 0; x < B.Width(); ++x) {
      // Room for the optional space, eight digits and the closing zero: 1 + 8 + 1 = 10 bytes, so
      // no word is cut.
      char word[10];
      std::snprintf(word, sizeof word, "%s%08x", x ? " " : "", B.GetPixel(x, y));
      s += word;
    }
  }
  return s;
}

// Data is taken by value and moved on, so a caller that moves its vector in hands over the storage
// itself, while a caller that passes a named vector keeps its own copy. Exceptions from SetData
// pass through, which the precondition tests rely on.
std::unique_ptr<THtBitmapData> Make(THtBytes Data, int32_t W, int32_t H, int32_t Bits) {
  auto b = std::make_unique<THtBitmapData>();
  b->SetData(std::move(Data), W, H, Bits);
  return b;
}

// When F returns normally the answer is "no exception", so a refusal that fails to happen shows up
// as a text mismatch.
std::string MessageOf(const std::function<void()>& F) {
  try {
    F();
  } catch (const platform::Exception& e) {
    return e.what();
  }
  return "no exception";
}

TEST(BitmapData, StrideTable) {
  const struct {
    // Stride is the row's bits rounded up to whole 4-byte units: 3 pixels of 24 bits are 9 bytes
    // and take 12, and 33 pixels of 1 bit are 5 bytes and take 8.
    int32_t Width, Bits, Stride;
  } cases[] = {{3, 24, 12}, {1, 1, 4}, {10, 8, 12}, {33, 1, 8}, {0, 32, 0}, {5, 4, 4}, {9, 4, 8}, {2, 48, 12}};
  for (const auto& c : cases) EXPECT_EQ(THtBitmapData::CalcStride(c.Width, c.Bits), c.Stride) << c.Width << "x" << c.Bits;
  // 0 and 49 lie just outside the accepted depths of 1 to 48.
  EXPECT_THROW(THtBitmapData::CalcStride(4, 0), platform::EAssertionFailed);
  EXPECT_THROW(THtBitmapData::CalcStride(4, 49), platform::EAssertionFailed);
  EXPECT_THROW(THtBitmapData::CalcStride(-1, 8), platform::Exception);
}

TEST(BitmapData, RefusesSizesThatWouldOverflow) {
  EXPECT_EQ(MessageOf([] { THtBitmapData b(70000, 70000, 32); }),
            "Bitmap of 70000 x 70000 pixels refused: the size is negative or too large");
  EXPECT_THROW(THtBitmapData(-5, 2, 8), platform::Exception);
  auto b = std::make_unique<THtBitmapData>(2, 2, 8);
  // The row takes 4 bytes, so the new size would be 4 * 2^30 = 2^32 bytes, which wraps to 0 in
  // 32-bit arithmetic. The 2^20 by 2^20 resize below would wrap to 0 in the same way.
  EXPECT_THROW(b->SetHeight(int32_t{1} << 30), platform::Exception);
  EXPECT_THROW(b->Resize(1 << 20, 1 << 20), platform::Exception);
}

TEST(BitmapData, SetDataTakesRowsOfStrideLengthWithoutACopy) {
  THtBytes rows(2 * 8, 7);
  // Taken before the move, so that finding the same address in the bitmap proves the bytes were
  // not copied.
  const uint8_t* storage = rows.data();
  auto b = Make(std::move(rows), 2, 2, 32);
  EXPECT_EQ(b->Data().data(), storage);
  EXPECT_EQ(b->Stride(), 8);
  // Tight 24-bit rows of 9 bytes are spread to the stride of 12.
  THtBytes tight;
  for (int i = 0; i < 18; ++i) tight.push_back(static_cast<uint8_t>(i));
  auto c = Make(tight, 3, 2, 24);
  EXPECT_EQ(c->Stride(), 12);
  // The second row starts at byte 9 of the input but at byte 12 of the buffer. Its bytes 09 0a 0b
  // read as 0x0b0a09 because the first byte is the lowest, and byte 9 of the buffer is now zero
  // padding.
  EXPECT_EQ(c->GetPixel(0, 1), 0x0b0a09u);
  EXPECT_EQ(c->Data()[9], 0);
}

TEST(BitmapData, WritingTheSizeKeepsTheBytesInPlace) {
  auto b = Make({1, 2, 3, 4, 5, 6, 7, 8}, 2, 1, 32);
  b->SetWidth(3);
  EXPECT_EQ(b->Stride(), 12);
  ASSERT_EQ(b->Data().size(), 12u);
  EXPECT_EQ(Dump32(*b), "04030201 08070605 00000000");
  b->SetHeight(2);
  EXPECT_EQ(b->Data().size(), 24u);
  // The stride drops from 12 to 4 and the buffer is cut to 8 bytes without moving any pixel, so
  // the former second pixel of row 0 becomes row 1. Resize is the call that resamples the picture.
  b->SetWidth(1);
  EXPECT_EQ(b->Data().size(), 8u);
  EXPECT_EQ(Dump32(*b), "04030201 / 08070605");
}

TEST(BitmapData, SetDataOf48BitsKeepsHighBytesOpaque) {
  // Two pixels of three little-endian 16-bit samples.
  auto b = Make({0x11, 0xA0, 0x22, 0xB0, 0x33, 0xC0, 0x00, 0x01, 0x00, 0x02, 0x00, 0x03}, 2, 1, 48);
  EXPECT_EQ(b->PixelBits(), 32);
  EXPECT_EQ(b->Stride(), 8);
  // Only the high byte of each sample is kept: A0, B0 and C0 land in bytes 0, 1 and 2, and FF
  // fills the alpha byte.
  EXPECT_EQ(Dump32(*b), "ffc0b0a0 ff030201");
}

TEST(BitmapData, SetDataPreconditions) {
  EXPECT_THROW(Make({1, 2, 3, 4}, 1, 1, 0), platform::EAssertionFailed);
  // 33 to 47 bits would be kept in 32-bit rows that their pixels do not fit.
  for (const int32_t bits : {33, 40, 47})
    EXPECT_THROW(Make(THtBytes(24, 7), 4, 1, bits), platform::EAssertionFailed) << bits;
  EXPECT_THROW(Make({}, 1, 1, 8), platform::EAssertionFailed);
  // Two bytes cannot fill three one-byte rows, and a height of 0 is refused when bytes are given.
  EXPECT_THROW(Make({1, 2}, 1, 3, 8), platform::EAssertionFailed);
  EXPECT_THROW(Make({1, 2}, 1, 0, 8), platform::EAssertionFailed);
}

TEST(BitmapData, PixelAccessStaysInside) {
  auto b = std::make_unique<THtBitmapData>(3, 2, 32);
  b->SetPixel(1, 1, 0x12345678);
  // Writes outside the picture are dropped and reads outside give 0, but asking for a row outside
  // raises, since a pointer has no harmless value to return.
  b->SetPixel(-1, 0, 1);
  b->SetPixel(3, 0, 1);
  b->SetPixel(0, 2, 1);
  EXPECT_EQ(Dump32(*b), "00000000 00000000 00000000 / 00000000 12345678 00000000");
  EXPECT_EQ(b->GetPixel(-1, 0), 0u);
  EXPECT_EQ(b->GetPixel(1, 5), 0u);
  EXPECT_THROW(b->GetScanLine(2), platform::Exception);
  EXPECT_EQ(b->GetScanLine(1), b->Data().data() + 12);
  auto bits = std::make_unique<THtBitmapData>(10, 1, 1);
  // Only the lowest bit of the value counts at this depth. The leftmost pixel is the top bit, so
  // pixel 9 is the second bit of byte 1, 0x40.
  bits->SetPixel(9, 0, 3);
  bits->SetPixel(0, 0, 1);
  EXPECT_EQ(bits->Data()[0], 0x80);
  EXPECT_EQ(bits->Data()[1], 0x40);
  EXPECT_EQ(bits->GetPixel(9, 0), 1u);
  THtBitmapData nibbles(2, 1, 4);
  // A 4-bit buffer reads back 0 after 5 was written, so GetPixel and SetPixel cannot be used to
  // inspect or fill this depth.
  nibbles.SetPixel(0, 0, 5);
  EXPECT_EQ(nibbles.GetPixel(0, 0), 0u);
}

TEST(BitmapData, SingleColour) {
  // A picture without pixels counts as a single colour.
  EXPECT_TRUE(THtBitmapData(0, 0, 32).IsSingleColor());
  auto b = std::make_unique<THtBitmapData>(2, 2, 32);
  b->Clear(0xFF102030);
  EXPECT_TRUE(b->IsSingleColor());
  // This changes the very last pixel, so the check has to look at the whole buffer to notice it.
  b->SetPixel(1, 1, 0);
  EXPECT_FALSE(b->IsSingleColor());
  EXPECT_EQ(MessageOf([] { THtBitmapData(1, 1, 24).IsSingleColor(); }), "Only 32 bit image is supported");
}

TEST(BitmapData, Convertto32WithoutColourSpace) {
  // Without a colour space, 2-bit and 4-bit samples are copied unscaled into the three colour
  // bytes: 0x1B is 00 01 10 11 and gives 0, 1, 2, 3. The 5-bit samples are scaled to the full
  // range: 31 becomes FF, where a plain shift by three would give F8, and 1 becomes 08.
  const struct {
    const char* Name;
    THtBytes Data;
    int32_t Width, Bits;
    const char* Pixels;
  } cases[] = {
      {"1 bit", {0x80, 0, 0, 0}, 3, 1, "ffffffff ff000000 ff000000"},
      {"2 bits raw", {0x1B, 0, 0, 0}, 4, 2, "ff000000 ff010101 ff020202 ff030303"},
      {"4 bits raw", {0x12, 0, 0, 0}, 2, 4, "ff010101 ff020202"},
      {"8 bits grey", {0x00, 0x80, 0xFF, 0}, 3, 8, "ff000000 ff808080 ffffffff"},
      {"16 bits 5-5-5", {0x00, 0x7C, 0xE0, 0x03, 0x1F, 0x00, 0x21, 0x04}, 4, 16,
       "ffff0000 ff00ff00 ff0000ff ff080808"},
      {"24 bits unswapped", {1, 2, 3, 4, 5, 6, 0, 0}, 2, 24, "ff030201 ff060504"},
      {"32 bits untouched", {1, 2, 3, 4}, 1, 32, "04030201"},
  };
  for (const auto& c : cases) {
    auto b = Make(c.Data, c.Width, 1, c.Bits);
    b->Convertto32(nullptr);
    EXPECT_EQ(b->PixelBits(), 32) << c.Name;
    EXPECT_EQ(b->Stride(), c.Width * 4) << c.Name;
    EXPECT_EQ(Dump32(*b), c.Pixels) << c.Name;
  }
  // Depths without a rule stay as they are.
  auto twelve = Make({0x1B, 0, 0, 0}, 2, 1, 12);
  twelve->Convertto32(nullptr);
  EXPECT_EQ(twelve->PixelBits(), 12);
}

// Inverts the colour bytes and counts its calls; answers whole 8-bit buffers when told.
class TInvertSpace : public THtColorSpace {
 public:
  uint32_t ConvertColor(uint32_t c) override {
    ++Calls;
    // Alpha is forced to FF, so whatever the caller passes in the top byte does not show in the
    // results.
    return (c ^ 0x00FFFFFF) | 0xFF000000;
  }
  bool IsIdentity() override { return false; }
  int32_t InComponentCount() override { return Components; }
  bool Convert8to32(const uint8_t* Source, uint32_t* Dest, int32_t W, int32_t H, int32_t Stride) override {
    // Answering false sends Convertto32 back to ConvertColor for each pixel. The whole-buffer path
    // does not invert, so the output tells which path ran: a source byte 01 gives ff000001 here
    // and fffefefe through ConvertColor.
    if (!Whole) return false;
    for (int32_t y = 0; y < H; ++y)
      for (int32_t x = 0; x < W; ++x) *Dest++ = 0xFF000000u | Source[y * Stride + x];
    return true;
  }
  int Calls = 0;
  int32_t Components = 3;
  bool Whole = false;
};

TEST(BitmapData, Convertto32ThroughAColourSpace) {
  TInvertSpace space;
  auto bits = Make({0x40, 0, 0, 0}, 2, 1, 1);
  bits->Convertto32(&space);
  // One-bit samples reach the colour space as plain 0 and 1, whereas an 8-bit sample is first
  // repeated in all three colour bytes: 01 arrives as 010101 and comes out as fefefe.
  EXPECT_EQ(Dump32(*bits), "ffffffff fffffffe");
  auto grey = Make({0x01, 0x02, 0, 0}, 2, 1, 8);
  grey->Convertto32(&space);
  EXPECT_EQ(Dump32(*grey), "fffefefe fffdfdfd");
  space.Whole = true;
  auto whole = Make({0x01, 0x02, 0, 0, 0x03, 0x04, 0, 0}, 2, 2, 8);
  whole->Convertto32(&space);
  EXPECT_EQ(Dump32(*whole), "ff000001 ff000002 / ff000003 ff000004");
  // Four unscaled 4-bit inks from the two bytes of a 16-bit pixel.
  space.Components = 4;
  auto inks = Make({0x21, 0x43, 0, 0}, 1, 1, 16);
  inks->Convertto32(&space);
  // The low half of each byte comes first: 21 43 gives the inks 1, 2, 3, 4. The last three arrive
  // as 02 03 04 and are inverted to fd fc fb, while the first sits under the forced alpha.
  EXPECT_EQ(Dump32(*inks), "fffdfcfb");
  // Runs of equal 24-bit values convert once (after the seed of 0).
  space.Calls = 0;
  auto run = Make({5, 5, 5, 5, 5, 5, 5, 5, 5, 0, 0, 0}, 3, 1, 24);
  run->Convertto32(&space);
  EXPECT_EQ(space.Calls, 2);
  EXPECT_EQ(Dump32(*run), "fffafafa fffafafa fffafafa");
  // With a colour space 32-bit pixels are converted too, although they stay untouched without one.
  // The 0x80 in the alpha byte is lost to the forced FF.
  auto argb = Make({1, 2, 3, 0x80}, 1, 1, 32);
  argb->Convertto32(&space);
  EXPECT_EQ(Dump32(*argb), "fffcfdfe");
}

TEST(BitmapData, CMYKGoldenValues) {
  // Cyan is the lowest byte and black the highest. The values do not follow the plain 255 minus
  // ink rule: full black alone gives 231F20, and only all four inks together give 000000.
  const struct {
    uint32_t Cmyk, Argb;
  } cases[] = {{0, 0xFFFFFFFF},          {0xFF000000, 0xFF231F20}, {0x000000FF, 0xFF00ACEF},
               {0x0000FF00, 0xFFEC008B}, {0x00FF0000, 0xFFFFF100}, {0x00FFFFFF, 0xFF363638},
               {0xFFFFFFFF, 0xFF000000}, {0x80000000, 0xFF908E8F}};
  for (const auto& c : cases) EXPECT_EQ(CMYKtoARGB(c.Cmyk), c.Argb) << std::hex << c.Cmyk;
  auto b = Make({0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0, 0, 0}, 3, 1, 32);
  b->CMYKtoRGBA();
  EXPECT_EQ(Dump32(*b), "ffffffff ffffffff ff00acef");
}

TEST(BitmapData, ByteConversions) {
  auto b = Make({1, 2, 3, 4, 5, 6, 7, 8}, 2, 1, 32);
  b->BGRtoRGB();
  EXPECT_EQ(Dump32(*b), "04010203 08050607");
  // All four bytes are inverted, alpha included: 04 becomes fb.
  b->InvertComponents();
  EXPECT_EQ(Dump32(*b), "fbfefdfc f7faf9f8");
  // Without a colour space the top byte of each pixel is what remains, FB for the first one. The
  // rows come out tight, with a stride of 2 instead of the 4 that CalcStride would give.
  b->Convertto8(nullptr);
  EXPECT_EQ(b->PixelBits(), 8);
  EXPECT_EQ(b->Stride(), 2);
  EXPECT_EQ(b->GetPixel(0, 0), 0xFBu);
  EXPECT_EQ(MessageOf([&] { b->Convertto8(nullptr); }), "Bitness not supported");
  EXPECT_THROW(b->ConverttoMask(), platform::EAssertionFailed);
  auto rows = Make({1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0}, 1, 3, 8);
  rows->FlipVertical();
  EXPECT_EQ(rows->GetPixel(0, 0), 3u);
  EXPECT_EQ(rows->GetPixel(0, 2), 1u);
}

// The reference: one pixel at a time.
uint32_t Operate(uint32_t D, uint32_t S, THtPixelOperation Op, uint32_t Mask) {
  // Only poNXor needs the mask: its complement sets the bits above the pixel's depth, which
  // GetPixel never returns, while the other operations cannot set bits that neither operand has.
  switch (Op) {
    case poOr:
      return D | S;
    case poAnd:
      return D & S;
    case poXor:
      return D ^ S;
    case poNXor:
      return ~(D ^ S) & Mask;
    case poCopy:
      return S;
  }
  return D;
}

std::unique_ptr<THtBitmapData> Random(int32_t W, int32_t H, int32_t Bits, std::mt19937& R) {
  auto b = std::make_unique<THtBitmapData>(W, H, Bits);
  // The padding at the end of each row is filled with random bits as well, so Combine cannot pass
  // by relying on zeros there.
  for (uint8_t& v : b->Data()) v = static_cast<uint8_t>(R());
  return b;
}

TEST(BitmapData, CombineMatchesPixelByPixelAtEveryOffsetAndOperation) {
  // A fixed seed, so a failing offset fails again on the next run.
  std::mt19937 random(11);
  for (const int32_t bits : {1, 24}) {
    const uint32_t mask = bits == 1 ? 1 : 0xFFFFFF;
    for (const THtPixelOperation op : {poOr, poAnd, poXor, poNXor, poCopy}) {
      // The offsets run from a source wholly left of the destination (at -19 its last column lands
      // on -4) to one cut off on the right (at 21 only two columns fit). The rows go from one
      // overlapping row at -3 to two at 3.
      for (int32_t x = -19; x <= 21; x += 2) {
        for (int32_t y = -3; y <= 3; ++y) {
          auto source = Random(16, 4, bits, random);
          auto dest = Random(23, 5, bits, random);
          // Combine writes into dest, so the old pixels are copied first; they are both an operand
          // and the expected value wherever the source does not reach.
          auto before = Make(dest->Data(), 23, 5, bits);
          dest->Combine(*source, x, y, op);
          for (int32_t dy = 0; dy < 5; ++dy)
            for (int32_t dx = 0; dx < 23; ++dx) {
              const uint32_t d = before->GetPixel(dx, dy);
              const bool covered = dx - x >= 0 && dx - x < 16 && dy - y >= 0 && dy - y < 4;
              const uint32_t expected = covered ? Operate(d, source->GetPixel(dx - x, dy - y), op, mask) : d;
              ASSERT_EQ(dest->GetPixel(dx, dy), expected)
                  << bits << " bits, op " << int(op) << " at " << x << "," << y << " pixel " << dx << "," << dy;
            }
        }
      }
    }
  }
}

TEST(BitmapData, CombineLeftOfTheDestination) {
  // X = -3: source pixels 3..15 land on destination pixels 0..12.
  auto source = Make({0x1F, 0xF0, 0, 0}, 16, 1, 1);
  auto dest = Make({0x00, 0x0F, 0, 0}, 16, 1, 1);
  // The source bits are 0001 1111 1111 0000. From pixel 3 on, eight ones fill byte 0, and 1 0000
  // goes to pixels 8 to 12. Pixels 13 to 15 keep their old 111, so byte 1 is 1000 0111 = 0x87.
  dest->Combine(*source, -3, 0, poCopy);
  EXPECT_EQ(dest->Data()[0], 0xFF);
  EXPECT_EQ(dest->Data()[1], 0x87);
  EXPECT_THROW(dest->Combine(THtBitmapData(1, 1, 8), 0, 0, poOr), platform::EAssertionFailed);
  // Other depths are left alone.
  auto grey = Make({1, 2, 3, 4}, 4, 1, 8);
  grey->Combine(*Make({9, 9, 9, 9}, 4, 1, 8), 0, 0, poCopy);
  EXPECT_EQ(grey->GetPixel(0, 0), 1u);
}

TEST(BitmapData, ColourRangeMask) {
  auto b = std::make_unique<THtBitmapData>(4, 1, 32);
  const uint32_t colors[] = {0xFF090000, 0xFF0A1234, 0xFF14FFFF, 0xFF150000};
  for (int32_t x = 0; x < 4; ++x) b->SetPixel(x, 0, colors[x]);
  // The first pair of bounds applies to bits 16 to 23, and both ends belong to the range: 0A (10)
  // and 14 (20) match, 09 and 15 do not. A match clears only the alpha byte; the colour stays.
  b->ApplyColorRangeMask(10, 20, 0, 255, 0, 255);
  EXPECT_EQ(Dump32(*b), "ff090000 000a1234 0014ffff ff150000");
  // A 24-bit buffer becomes 32 bits first.
  auto c = Make({0x10, 0x10, 0x10, 0x90, 0x90, 0x90, 0, 0}, 2, 1, 24);
  c->ApplyColorRangeMask(0, 0x20, 0, 0x20, 0, 0x20);
  EXPECT_EQ(Dump32(*c), "00101010 ff909090");
  THtBitmapData empty;
  // An empty buffer is left at depth 0 and is not turned into 32 bits.
  empty.ApplyColorRangeMask(0, 255, 0, 255, 0, 255);
  EXPECT_EQ(empty.PixelBits(), 0);
}

TEST(BitmapData, MasksBecomeAlpha) {
  // A one-bit mask: set bits make the pixel transparent.
  auto picture = Make({1, 2, 3, 4, 5, 6, 0, 0}, 2, 1, 24);
  auto bitMask = Make({0x40, 0, 0, 0}, 2, 1, 1);
  picture->Convertto32Mask(*bitMask);
  EXPECT_EQ(Dump32(*picture), "ff030201 00060504");
  // An 8-bit mask twice as large is resized to the picture first.
  auto other = Make({1, 2, 3, 4, 5, 6, 0, 0}, 2, 1, 24);
  auto byteMask = Make({0x80, 0x80, 0x40, 0x40}, 4, 1, 8);
  other->Convertto32Mask(*byteMask);
  EXPECT_EQ(Dump32(*other), "80030201 40060504");
  auto nibbleMask = Make({0x12, 0, 0, 0}, 2, 1, 4);
  auto third = Make({1, 2, 3, 4, 5, 6, 0, 0}, 2, 1, 24);
  EXPECT_EQ(MessageOf([&] { third->Convertto32Mask(*nibbleMask); }), "Mask bits 4");
  // Other depths take the mask through ApplyMask: 4-bit samples raw, and-ed.
  auto argb = Make({1, 2, 3, 0xFF, 1, 2, 3, 0x0F}, 2, 1, 32);
  // Each alpha is and-ed with the unscaled mask sample: FF and 1 gives 01, 0F and 2 gives 02.
  argb->Convertto32Mask(*nibbleMask);
  EXPECT_EQ(Dump32(*argb), "01030201 02030201");
  auto alphaMask = Make({0x33, 0, 0, 0, 0x44, 0, 0, 0}, 2, 1, 32);
  // A 32-bit mask replaces the alpha with its lowest byte and does not and it: the old alphas 01
  // and 02 would otherwise have given 01 and 00.
  argb->ApplyMask(*alphaMask);
  EXPECT_EQ(Dump32(*argb), "33030201 44030201");
  // A two-bit mask is not resized: it acts where it covers the picture->
  THtBitmapData wide(4, 1, 32);
  wide.Clear(0xFFFFFFFF);
  auto twoBit = Make({0xE4, 0, 0, 0}, 2, 1, 2);
  // 0xE4 is 11 10 01 00, so the two mask pixels are 3 and 2, and the two pixels beyond the mask
  // keep their alpha.
  wide.ApplyMask(*twoBit);
  EXPECT_EQ(Dump32(wide), "03ffffff 02ffffff ffffffff ffffffff");
}

TEST(BitmapData, ColourMaskFromAStencil) {
  auto stencil = Make({0xA0, 0, 0, 0}, 4, 1, 1);
  // 0xA0 is 1010: set bits become transparent and clear bits take the colour's alpha, while the
  // colour bytes are written to every pixel.
  stencil->ApplyColorMask(0xFF336699);
  EXPECT_EQ(stencil->PixelBits(), 32);
  EXPECT_EQ(Dump32(*stencil), "00336699 ff336699 00336699 ff336699");
}

TEST(BitmapData, Resize) {
  auto grey = Make({10, 20, 30, 0}, 3, 1, 8);
  // The 8-bit path cuts the source column down: column 3 takes 3 / 2 = 1. The 32-bit path further
  // below rounds instead, so the two must not be merged without changing results.
  grey->Resize(6, 2);
  EXPECT_EQ(grey->Stride(), 8);
  for (int32_t y = 0; y < 2; ++y)
    for (int32_t x = 0; x < 6; ++x) EXPECT_EQ(grey->GetPixel(x, y), uint32_t((x / 2 + 1) * 10));
  auto bits = Make({0xA0, 0, 0, 0}, 4, 1, 1);
  // Columns 0 and 2 of 1010 are picked, both set, which gives 11 in the top two bits.
  bits->Resize(2, 1);
  EXPECT_EQ(bits->Data()[0], 0xC0);
  auto argb = std::make_unique<THtBitmapData>(3, 2, 32);
  argb->Clear(0xFF112233);
  // A size of 0 is ignored and the picture stays 3 by 2.
  argb->Resize(0, 5);
  EXPECT_EQ(argb->Width(), 3);
  argb->Resize(7, 5);
  EXPECT_TRUE(argb->IsSingleColor());
  EXPECT_EQ(argb->GetPixel(6, 4), 0xFF112233u);
  // Nearest columns by a single-precision ratio, rows by a double one, halves to even.
  THtBitmapData ramp(4, 1, 32);
  for (int32_t x = 0; x < 4; ++x) ramp.SetPixel(x, 0, uint32_t(x));
  // The ratio is 4 / 8 = 0.5. Column 1 gives 0.5 and rounds to 0, column 3 gives 1.5 and rounds to
  // 2, and column 5 gives 2.5 and also rounds to 2. Column 7 gives 3.5, which would round to 4,
  // and is held at the last column, 3.
  ramp.Resize(8, 1);
  EXPECT_EQ(Dump32(ramp), "00000000 00000000 00000001 00000002 00000002 00000002 00000003 00000003");
  THtBitmapData rgb(2, 2, 24);
  // Resize does nothing at 24 bits; the width stays 2.
  rgb.Resize(4, 4);
  EXPECT_EQ(rgb.Width(), 2);
}

// Each depth's red and blue are swapped in steps of its own pixels, and nothing past a
// row's pixels is touched: the padding bytes (0xEE) keep their value. Pixels that have no
// red and blue bytes stay as they are.
TEST(BitmapData, BGRtoRGBStepsEachDepthsOwnPixels) {
  // At 48 bits whole 16-bit samples change places: 1 2 swaps with 5 6, and the order of the bytes
  // inside each sample is kept.
  const struct {
    int32_t Bits;
    std::vector<uint8_t> Pixels;  // two pixels
    std::vector<uint8_t> Swapped;
  } cases[] = {
      {24, {1, 2, 3, 4, 5, 6}, {3, 2, 1, 6, 5, 4}},
      {32, {1, 2, 3, 4, 5, 6, 7, 8}, {3, 2, 1, 4, 7, 6, 5, 8}},
      {48, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, {5, 6, 3, 4, 1, 2, 11, 12, 9, 10, 7, 8}},
      {40, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
      {16, {1, 2, 3, 4}, {1, 2, 3, 4}},
      {8, {1, 2}, {1, 2}},
  };
  for (const auto& c : cases) {
    THtBitmapData b(2, 3, c.Bits);
    // The padding is marked before the pixels are written over the start of each row, so a swap
    // that steps too far would disturb an 0xEE.
    std::fill(b.Data().begin(), b.Data().end(), 0xEE);
    for (int32_t y = 0; y < 3; ++y) std::copy(c.Pixels.begin(), c.Pixels.end(), b.GetScanLine(y));
    b.BGRtoRGB();
    for (int32_t y = 0; y < 3; ++y) {
      const uint8_t* row = b.GetScanLine(y);
      EXPECT_EQ(std::vector<uint8_t>(row, row + c.Pixels.size()), c.Swapped) << c.Bits << " bits, row " << y;
      for (int32_t i = static_cast<int32_t>(c.Pixels.size()); i < b.Stride(); ++i)
        EXPECT_EQ(row[i], 0xEE) << c.Bits << " bits, row " << y << ", byte " << i;
    }
  }
}

// Pixels of 12 bits (four components of 3 bits) start and end inside bytes; 48-bit ones
// are six bytes each.
TEST(BitmapData, CropMovesPixelsThatAreNoWholeBytesAsBits) {
  auto b = Make({0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0, 0, 0xDE, 0xF0, 0x12, 0x34, 0x56, 0x78, 0, 0}, 4, 2, 12);
  // The rectangle is left, top, right, bottom, with right and bottom outside it. Row 0 holds the
  // pixels 123 456 789 ABC, so columns 1 and 2 give 45 67 89, and one zero byte pads the row to 4.
  b->Crop({1, 0, 3, 2});
  EXPECT_EQ(b->Width(), 2);
  EXPECT_EQ(b->Stride(), 4);
  EXPECT_EQ(b->Data(), (THtBytes{0x45, 0x67, 0x89, 0, 0x01, 0x23, 0x45, 0}));
  auto odd = Make({0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0, 0}, 4, 1, 12);
  // One 12-bit pixel, 456, fills a byte and a half; the other half of its second byte is cleared.
  odd->Crop({1, 0, 2, 1});
  EXPECT_EQ(odd->Data(), (THtBytes{0x45, 0x60, 0, 0}));
  THtBitmapData deep(3, 1, 48);
  for (int32_t i = 0; i < 18; ++i) deep.Data()[i] = static_cast<uint8_t>(i);
  deep.Crop({2, 0, 3, 1});
  EXPECT_EQ(deep.Data(), (THtBytes{12, 13, 14, 15, 16, 17, 0, 0}));
}

TEST(BitmapData, CropIsClippedToTheBuffer) {
  auto b = std::make_unique<THtBitmapData>(4, 3, 32);
  for (int32_t y = 0; y < 3; ++y)
    for (int32_t x = 0; x < 4; ++x) b->SetPixel(x, y, uint32_t(y * 16 + x));
  // The rectangle is cut to the 4 by 3 picture, leaving columns 2 to 3 and rows 1 to 2. The next
  // one misses the picture altogether and leaves 0 by 0.
  b->Crop({2, 1, 10, 8});
  EXPECT_EQ(Dump32(*b), "00000012 00000013 / 00000022 00000023");
  b->Crop({-5, -5, -1, -1});
  EXPECT_EQ(b->Width(), 0);
  EXPECT_EQ(b->Height(), 0);
  // Packed depths crop at any bit.
  auto bits = Make({0x5A, 0xC0, 0, 0}, 10, 1, 1);
  // The ten pixels are 01011 01011. From pixel 3 on they are 1101011, which fills the byte from
  // the top as 1101 0110 = 0xD6.
  bits->Crop({3, 0, 10, 1});
  EXPECT_EQ(bits->Width(), 7);
  EXPECT_EQ(bits->Data()[0], 0xD6);
}

// A DIB of 40-byte header, palette and rows, as a stream.
platform::TMemoryStream Dib(int32_t W, int32_t H, int32_t Bits, const std::vector<uint32_t>& Palette,
                            const THtBytes& Pixels, uint32_t ColorsUsed = 0, uint32_t HeaderSize = 40) {
  // The fields are little-endian: width at 4, height at 8, planes at 12, bit count at 14, colours
  // used at 32. HeaderSize must therefore be at least 36, or the last field is written past the
  // vector. The caller passes Pixels already padded to 4 bytes a row.
  THtBytes b(HeaderSize, 0);
  const auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  put32(0, HeaderSize);
  put32(4, static_cast<uint32_t>(W));
  put32(8, static_cast<uint32_t>(H));
  b[12] = 1;
  b[14] = static_cast<uint8_t>(Bits);
  put32(32, ColorsUsed);
  for (uint32_t c : Palette)
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(c >> (8 * i)));
  b.insert(b.end(), Pixels.begin(), Pixels.end());
  return platform::TMemoryStream(b);
}

TEST(BitmapData, LoadsPaletteDIBs) {
  const std::vector<uint32_t> grey = [] {
    std::vector<uint32_t> p;
    // Entry i is the grey level i, so a loaded 8-bit pixel equals its palette index.
    for (uint32_t i = 0; i < 256; ++i) p.push_back(i * 0x010101);
    return p;
  }();
  // Two stored rows: 10 20 and 30 40.
  const THtBytes rows = {10, 20, 0, 0, 30, 40, 0, 0};
  auto stream = Dib(2, 2, 8, grey, rows);
  auto b = std::make_unique<THtBitmapData>();
  // The last argument flips the rows: with false the first stored row becomes row 0, with true the
  // last stored row does.
  b->LoadfromDIB(stream, nullptr, 8, false);
  EXPECT_EQ(b->PixelBits(), 8);
  EXPECT_EQ(b->GetPixel(0, 0), 10u);
  EXPECT_EQ(b->GetPixel(1, 1), 40u);
  auto again = Dib(2, 2, 8, grey, rows);
  b->LoadfromDIB(again, nullptr, 8, true);
  EXPECT_EQ(b->GetPixel(0, 0), 30u);
  // Three colours (blue, green, red as the DIB stores them) of a four-bit picture; 24
  // bits out with red in byte 0.
  auto colours = Dib(4, 1, 4, {0x000000FF, 0x0000FF00, 0x00FF0000}, {0x01, 0x92, 0, 0}, 3);
  // The bytes 01 92 hold the indexes 0, 1, 9, 2, the high half of each byte first.
  b->LoadfromDIB(colours, nullptr, 24, false);
  EXPECT_EQ(b->PixelBits(), 24);
  EXPECT_EQ(b->GetPixel(0, 0), 0xFF0000u);
  EXPECT_EQ(b->GetPixel(1, 0), 0x00FF00u);
  // Index 9 lies past the three colours: black.
  EXPECT_EQ(b->GetPixel(2, 0), 0u);
  EXPECT_EQ(b->GetPixel(3, 0), 0x0000FFu);
}

TEST(BitmapData, LoadsTrueColourAndCoreDIBs) {
  auto stream = Dib(1, 2, 32, {}, {1, 2, 3, 0, 4, 5, 6, 0});
  auto b = std::make_unique<THtBitmapData>();
  // Although 24 bits are asked for, a 32-bit source comes out with an alpha byte, and the stored
  // alpha of 0 is made opaque.
  b->LoadfromDIB(stream, nullptr, 24, true);
  EXPECT_EQ(Dump32(*b), "ff060504 / ff030201");
  // The old core header: 16-bit sizes, three-byte palette entries.
  THtBytes core = {12, 0, 0, 0, 2, 0, 1, 0, 1, 0, 1, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x40, 0, 0, 0};
  // The 12-byte header says 2 by 1 pixels of 1 bit, followed by black and white entries. The pixel
  // byte 0x40 starts with bits 0 and 1, so the row is black, then white.
  platform::TMemoryStream coreStream(core);
  b->LoadfromDIB(coreStream, nullptr, 24, false);
  EXPECT_EQ(b->Width(), 2);
  EXPECT_EQ(b->GetPixel(0, 0), 0u);
  EXPECT_EQ(b->GetPixel(1, 0), 0xFFFFFFu);
  // Pixels given apart from the stream.
  auto headerOnly = Dib(1, 1, 24, {}, {});
  const THtBytes pixels = {9, 8, 7, 0};
  b->LoadfromDIB(headerOnly, &pixels, 24, false);
  // Rows of a 24-bit source keep their stored byte order, 09 08 07, whereas the palette picture
  // above came out with red in byte 0.
  EXPECT_EQ(b->GetPixel(0, 0), 0x070809u);
}

TEST(BitmapData, RefusesDIBsTheBytesCannotHold) {
  auto b = std::make_unique<THtBitmapData>();
  // A palette larger than the data.
  auto colours = Dib(1, 1, 8, {0, 0}, {0, 0, 0, 0}, 5000);
  // 5000 colours would need 20000 bytes, but only two entries and four pixel bytes follow the
  // header.
  EXPECT_THROW(b->LoadfromDIB(colours, nullptr, 24, false), platform::Exception);
  // A header size beyond the bytes present.
  auto header = Dib(1, 1, 24, {}, {0, 0, 0, 0}, 0, 40);
  header.Seek(0, platform::SeekOrigin::Beginning);
  THtBytes big(40, 0);
  big[0] = 0xFF;
  big[1] = 0xFF;
  // The header claims 65535 bytes and the stream has 40.
  platform::TMemoryStream bigHeader(big);
  EXPECT_THROW(b->LoadfromDIB(bigHeader, nullptr, 24, false), platform::Exception);
  // An image size beyond the bytes present.
  THtBytes sized(44, 0);
  sized[0] = 40;
  sized[4] = 1;
  sized[8] = 1;
  sized[14] = 24;
  sized[20] = 0xFF;
  sized[23] = 0x7F;
  // The image size field at 20 says 0x7F0000FF bytes, while only 4 follow the 40-byte header.
  platform::TMemoryStream sizedStream(sized);
  EXPECT_THROW(b->LoadfromDIB(sizedStream, nullptr, 24, false), platform::EStreamError);
  // Too few rows, read from the stream or given apart.
  auto shortRows = Dib(4, 4, 24, {}, {1, 2, 3});
  // Four rows of 12 bytes would be needed, 48 in all, and the stream has three bytes.
  EXPECT_EQ(MessageOf([&] { b->LoadfromDIB(shortRows, nullptr, 24, false); }),
            "Bitmap pixel data of 0 bytes is too short for 4 x 4 pixels of 24 bits");
  auto wide = Dib(1 << 20, 1, 24, {}, {});
  const THtBytes few(100, 0);
  EXPECT_EQ(MessageOf([&] { b->LoadfromDIB(wide, &few, 24, false); }),
            "Bitmap pixel data of 100 bytes is too short for 1048576 x 1 pixels of 24 bits");
  // Depths a DIB cannot have.
  auto odd = Dib(1, 1, 48, {}, {1, 2, 3, 4, 5, 6, 7, 8});
  // SetData accepts 48-bit pixels, but the DIB reader refuses that depth.
  EXPECT_EQ(MessageOf([&] { b->LoadfromDIB(odd, nullptr, 24, false); }), "Bitmap bit count 48 not supported");
  // A size whose pixel count would overflow.
  auto huge = Dib(0x7FFFFFFF, 0x7FFFFFFF, 24, {}, {1, 2, 3, 4});
  EXPECT_THROW(b->LoadfromDIB(huge, nullptr, 24, false), platform::Exception);
}

}  // namespace
}  // namespace vyk
