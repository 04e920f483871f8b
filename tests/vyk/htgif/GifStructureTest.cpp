// The GIF file layout as the codec reads and writes it: tolerated variations of the
// stream, the frames and extensions they give, and the bytes written back.
#include <gtest/gtest.h>

#include "tests/vyk/htgif/GifTestSupport.h"

namespace vyk::giftest {
namespace {

const TBytes kPixels = {0, 1, 2, 3, 3, 2, 1, 0};
const std::string kOneFrame = "screen 4x2 global 4\nframe 0,0 4x2 local 0 pixels 0 1 2 3 3 2 1 0\n";

struct TStructureCase {
  const char* Name;
  std::function<TBytes()> Bytes;
  std::string Expected;  // the dump, or the error message
};

class GifStructure : public ::testing::TestWithParam<TStructureCase> {};

TEST_P(GifStructure, LoadsAs) {
  THtGifImage image;
  std::string got;
  try {
    Load(image, GetParam().Bytes());
    got = Dump(image);
  } catch (const EHtGIFException& e) {
    got = e.what();
  }
  EXPECT_EQ(got, GetParam().Expected);
}

const TStructureCase kStructureCases[] = {
    {"Plain", [] { return TGifBytes().Header(4, 2, 4).Image(0, 0, 4, 2, kPixels).Trailer().B; }, kOneFrame},
    {"LowerCaseSignature", [] { return TGifBytes().Header(4, 2, 4, "gif89a").Image(0, 0, 4, 2, kPixels).Trailer().B; },
     kOneFrame},
    {"SignatureAtOffsetFour",
     [] { return TGifBytes().Text("ABCD").Header(4, 2, 4).Image(0, 0, 4, 2, kPixels).Trailer().B; }, kOneFrame},
    {"AnyVersionLetters", [] { return TGifBytes().Header(4, 2, 4, "GIF0z!").Image(0, 0, 4, 2, kPixels).Trailer().B; },
     kOneFrame},
    {"NoTrailer", [] { return TGifBytes().Header(4, 2, 4).Image(0, 0, 4, 2, kPixels).B; }, kOneFrame},
    {"ZeroBytesBetweenBlocks",
     [] { return TGifBytes().Header(4, 2, 4).Raw({0, 0}).Image(0, 0, 4, 2, kPixels).Raw({0}).Trailer().B; }, kOneFrame},
    {"ZeroBetweenExtensionsAndImageSplitsTheFrame",
     [] { return TGifBytes().Header(4, 2, 4).GCE(0, 5, 0).Raw({0}).Image(0, 0, 4, 2, kPixels).Trailer().B; },
     "screen 4x2 global 4\nframe 0,0 0x0 local 0 gce(disposal 0 delay 5) no pixels\n"
     "frame 0,0 4x2 local 0 pixels 0 1 2 3 3 2 1 0\n"},
    {"OtherByteEndsTheFrameList",
     [] { return TGifBytes().Header(4, 2, 4).Image(0, 0, 4, 2, kPixels).Raw({0x55}).Image(0, 0, 4, 2, kPixels).B; },
     kOneFrame},
    {"ExtensionsOnlyFrameBeforeTrailer",
     [] { return TGifBytes().Header(4, 2, 4).Image(0, 0, 4, 2, kPixels).GCE(8, 7, 0).Trailer().B; },
     kOneFrame + "frame 0,0 0x0 local 0 gce(disposal 2 delay 7) no pixels\n"},
    {"ZeroSizeTakesTheScreen",
     [] { return TGifBytes().Header(4, 2, 4).Descriptor(0, 0, 0, 0).Pixels(4, 2, kPixels).Trailer().B; }, kOneFrame},
    {"FrameBeyondTheScreenGrowsIt", [] { return TGifBytes().Header(4, 2, 4).Image(3, 1, 4, 2, kPixels).Trailer().B; },
     "screen 7x3 global 4\nframe 3,1 4x2 local 0 pixels 0 1 2 3 3 2 1 0\n"},
    {"WidthPastTheCoordinateRangeWraps",
     [] { return TGifBytes().Header(4, 2, 4).Descriptor(65000, 0, 540, 2).Pixels(4, 2, kPixels).Trailer().B; },
     "screen 65004x2 global 4\nframe 65000,0 4x2 local 0 pixels 0 1 2 3 3 2 1 0\n"},
    {"LocalTable",
     [] {
       return TGifBytes().Header(4, 2, 0).Descriptor(0, 0, 4, 2, 0x81).Raw({1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4})
           .Pixels(4, 2, kPixels).Trailer().B;
     },
     "screen 4x2 global 0\nframe 0,0 4x2 local 4 pixels 0 1 2 3 3 2 1 0\n"},
    {"CodeSizeTwelveLeavesNoPixels",
     [] { return TGifBytes().Header(4, 2, 4).Descriptor(0, 0, 4, 2).Raw({12, 2, 0x44, 0x01, 0}).Trailer().B; },
     "screen 4x2 global 4\n"},
    {"CommentAndLoopBeforeTheImage",
     [] {
       return TGifBytes().Header(4, 2, 4).Raw({0x21, 0xFE, 2, 'h', 'i', 0}).Raw({0x21, 0xFF, 11}).Text("NETSCAPE2.0")
           .Raw({3, 1, 0, 0, 0}).Image(0, 0, 4, 2, kPixels).Trailer().B;
     },
     "screen 4x2 global 4\nframe 0,0 4x2 local 0 comment(hi) loop(NETSCAPE2.0 0) pixels 0 1 2 3 3 2 1 0\n"},
    {"BadSignature", [] { return TGifBytes().Text("PNG89a0123456789").B; }, "Bad GIF signature"},
    {"ShortScreenDescriptor", [] { return TGifBytes().Text("GIF89a").Raw({4, 0, 2}).B; }, "Premature end of data"},
    {"ShortGlobalTable", [] { return TGifBytes().Text("GIF89a").Word(4).Word(2).Raw({0x81, 0, 0, 1, 2, 3}).B; },
     "Premature end of data"},
    {"NoSeparatorAfterExtensions",
     [] { return TGifBytes().Header(4, 2, 4).GCE(0, 0, 0).Raw({0x44, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}).B; },
     "Invalid GIF data"},
    {"UnknownExtensionLabel", [] { return TGifBytes().Header(4, 2, 4).Raw({0x21, 0x77, 1, 0, 0}).B; },
     "Unknown extension type"},
    {"FrameLargerThanTheCodecHolds",
     [] { return TGifBytes().Header(4, 2, 4).Descriptor(0, 0, 10000, 10000).Append(PackCodes(2, {{4, 3}, {5, 3}})).B; },
     "Invalid image size"},
};

INSTANTIATE_TEST_SUITE_P(Cases, GifStructure, ::testing::ValuesIn(kStructureCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(GifStructure, ExtensionsOnlyFrameIsWrittenBackAsItsExtensions) {
  THtGifImage image;
  Load(image, TGifBytes().Header(4, 2, 4).Image(0, 0, 4, 2, kPixels).GCE(8, 7, 0).Trailer().B);
  const TBytes saved = Save(image);
  const TBytes tail(saved.end() - 9, saved.end());
  EXPECT_EQ(Hex(tail), "21 F9 04 08 07 00 00 00 3B");
  THtGifImage again;
  Load(again, saved);
  EXPECT_EQ(Dump(again), Dump(image));
}

TEST(GifStructure, ThreeColoursAreWrittenAsFourTheLastBlack) {
  THtGifImage image;
  image.GlobalColorTable()->Add(0x0000FF);
  image.GlobalColorTable()->Add(0x00FF00);
  image.GlobalColorTable()->Add(0xFF0000);
  EXPECT_EQ(image.GlobalColorTable()->BitsPerPixel(), 2);
  auto* frame = new THtGIFFrame(&image);
  frame->SetBounds(0, 0, 2, 1);
  const TBytes saved = Save(image);
  EXPECT_EQ(Hex(TBytes(saved.begin(), saved.begin() + 25)),
            "47 49 46 38 37 61 02 00 01 00 91 00 00 FF 00 00 00 FF 00 00 00 FF 00 00 00");
}

TEST(GifStructure, EmptyGlobalTableWritesPackedFields77AndNoTable) {
  THtGifImage image;
  auto* frame = new THtGIFFrame(&image);
  frame->ColorTable()->Add(0);
  frame->ColorTable()->Add(0xFFFFFF);
  frame->SetBounds(0, 0, 1, 1);
  const TBytes saved = Save(image);
  EXPECT_EQ(Hex(TBytes(saved.begin() + 6, saved.begin() + 14)), "01 00 01 00 77 00 00 2C");
}

TEST(GifStructure, SortFlagIsWrittenClearedUnlessSortedSince) {
  TBytes bytes = TGifBytes().Header(4, 2, 4).Image(0, 0, 4, 2, kPixels).Trailer().B;
  bytes[10] |= 0x08;
  THtGifImage image;
  Load(image, bytes);
  EXPECT_FALSE(image.GlobalColorTable()->Optimized());
  EXPECT_EQ(Save(image)[10] & 0x08, 0);
  image.GlobalColorTable()->Optimize();
  EXPECT_EQ(Save(image)[10] & 0x08, 0x08);
}

TEST(GifStructure, SavingAnImageWithoutFramesWritesNothing) {
  THtGifImage image;
  platform::TMemoryStream s;
  EXPECT_EQ(ErrorOf([&] { image.SaveToStream(s); }), "Cannot save empty GIF");
  EXPECT_TRUE(s.Bytes().empty());
}

TEST(GifStructure, WrittenFileLoadsToTheSameImage) {
  THtGifImage image;
  Load(image, TGifBytes().Header(4, 2, 4).Raw({0x21, 0xFE, 2, 'h', 'i', 0}).GCE(5, 20, 3)
                  .Image(0, 0, 4, 2, kPixels).Image(1, 0, 3, 1, {1, 1, 1}, 2, 0x40).Trailer().B);
  THtGifImage again;
  Load(again, Save(image));
  EXPECT_EQ(Dump(again), Dump(image));
  EXPECT_EQ(Dump(again), "screen 4x2 global 4\nframe 0,0 4x2 local 0 comment(hi) gce(disposal 1 delay 20 transparent 3) "
                         "pixels 0 1 2 3 3 2 1 0\nframe 1,0 3x1 local 0 pixels 1 1 1\n");
}

// ---- colour tables

TEST(GIFColorTable, LookupsAddsAndErrors) {
  THtGifImage image;
  TGIFColorTable& t = *image.GlobalColorTable();
  EXPECT_EQ(ErrorOf([&] { (void)t.Colors(0); }), "Color table is empty");
  EXPECT_EQ(t.BitsPerPixel(), 0);
  t.Add(0x010203);
  EXPECT_EQ(t.BitsPerPixel(), 1);
  EXPECT_EQ(t.IndexOf(0x030201), -1);
  EXPECT_EQ(t.AddUnique(0x030201), 1);
  EXPECT_EQ(t.AddUnique(0x010203), 0);
  EXPECT_EQ(t.Colors(7), 0x010203u);  // outside the table reads entry 0
  EXPECT_EQ(ErrorOf([&] { t.SetColors(2, 0); }), "Bad color index");
  EXPECT_EQ(ErrorOf([&] { t.Delete(-1); }), "Bad color index");
  t.Delete(0);
  EXPECT_EQ(t.Colors(0), 0x030201u);
  for (int i = t.Count(); i < 256; ++i) t.Add(static_cast<uint32_t>(i));
  EXPECT_EQ(t.BitsPerPixel(), 8);
  EXPECT_EQ(ErrorOf([&] { t.Add(1); }), "Too many colors");
}

TEST(GIFColorTable, AssignKeepsCountAndOrder) {
  THtGifImage image;
  auto* frame = new THtGIFFrame(&image);
  for (int i = 0; i < 20; ++i) image.GlobalColorTable()->Add(static_cast<uint32_t>(i * 0x010101));
  frame->ColorTable()->Assign(*image.GlobalColorTable());
  EXPECT_EQ(frame->ColorTable()->Count(), 20);
  EXPECT_EQ(frame->ColorTable()->Colors(19), 19u * 0x010101u);
}

TEST(GIFColorTable, OptimizeSortsByUseAndDropsUnusedColours) {
  THtGifImage image;
  Load(image, TGifBytes().Header(4, 2, 4).GCE(1, 0, 1).Image(0, 0, 4, 2, {3, 3, 3, 1, 1, 3, 0, 0}).Trailer().B);
  ASSERT_TRUE(image.GlobalColorTable()->Optimize());
  EXPECT_EQ(image.GlobalColorTable()->Count(), 3);  // colour 2 is not used
  EXPECT_EQ(image.GlobalColorTable()->Colors(0), 0x1E1E1Eu);
  EXPECT_EQ(Dump(image), "screen 4x2 global 3\nframe 0,0 4x2 local 0 gce(disposal 0 delay 0 transparent 2) "
                         "pixels 0 0 0 2 2 0 1 1\n");
}

}  // namespace
}  // namespace vyk::giftest
