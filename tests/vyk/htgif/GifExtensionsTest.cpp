// GIF extensions: the bytes each kind reads and writes, the registries that pick the
// kind, and the graphic control extension's transparency rules.
#include <gtest/gtest.h>

#include "tests/vyk/htgif/GifTestSupport.h"

namespace vyk::giftest {
namespace {

const TBytes kPixels = {0, 1, 2, 3};

// Loads one frame whose extensions are Ext, and answers the dump and the bytes the
// frame's extensions are written back as.
std::pair<std::string, std::string> RoundTrip(const TBytes& Ext) {
  THtGifImage image;
  Load(image, TGifBytes().Header(2, 2, 4).Append(Ext).Image(0, 0, 2, 2, kPixels).Trailer().B);
  platform::TMemoryStream s;
  image.Frames()->Frames(0)->Extensions()->SaveToStream(s);
  return {Dump(image), Hex(s.Bytes())};
}

std::string FrameLine(const std::string& Extensions) {
  return "screen 2x2 global 4\nframe 0,0 2x2 local 0 " + Extensions + " pixels 0 1 2 3\n";
}

TEST(GIFExtensions, LoopExtensionBytes) {
  const TBytes ext = TGifBytes().Raw({0x21, 0xFF, 11}).Text("NETSCAPE2.0").Raw({3, 1, 0, 0, 0}).B;
  const auto [dump, written] = RoundTrip(ext);
  EXPECT_EQ(dump, FrameLine("loop(NETSCAPE2.0 0)"));
  EXPECT_EQ(written, Hex(ext));
  EXPECT_EQ(written, "21 FF 0B 4E 45 54 53 43 41 50 45 32 2E 30 03 01 00 00 00");
}

TEST(GIFExtensions, AnimExtsLoadsAsLoopAndKeepsItsIdentifier) {
  const TBytes ext = TGifBytes().Raw({0x21, 0xFF, 11}).Text("ANIMEXTS1.0").Raw({3, 1, 2, 0, 0}).B;
  const auto [dump, written] = RoundTrip(ext);
  EXPECT_EQ(dump, FrameLine("loop(ANIMEXTS1.0 2)"));
  EXPECT_EQ(written, Hex(ext));
}

TEST(GIFExtensions, LoopBufferSizeAndUnknownSubBlocks) {
  const TBytes ext = TGifBytes().Raw({0x21, 0xFF, 11}).Text("NETSCAPE2.0")
                         .Raw({4, 1, 5, 0, 9, 2, 7, 7, 6, 2, 2, 1, 0, 0, 0xAA}).Raw({0}).B;
  THtGifImage image;
  Load(image, TGifBytes().Header(2, 2, 4).Append(ext).Image(0, 0, 2, 2, kPixels).Trailer().B);
  auto* loop = dynamic_cast<TGIFAppExtNSLoop*>(image.Frames()->Frames(0)->Extensions()->Extensions(0));
  ASSERT_TRUE(loop);
  EXPECT_EQ(loop->Loops(), 5);
  EXPECT_EQ(loop->BufferSize(), 0x102u);
  EXPECT_EQ(image.LoopCount(), 6);
  platform::TMemoryStream s;
  loop->SaveToStream(s);
  EXPECT_EQ(Hex(s.Bytes()), "21 FF 0B 4E 45 54 53 43 41 50 45 32 2E 30 03 01 05 00 05 02 02 01 00 00 00");
}

TEST(GIFExtensions, ShortLoopSubBlockIsInvalid) {
  THtGifImage image;
  const TBytes bytes = TGifBytes().Header(2, 2, 4).Raw({0x21, 0xFF, 11}).Text("NETSCAPE2.0").Raw({2, 1, 0, 0}).B;
  EXPECT_EQ(ErrorOf([&] { Load(image, bytes); }), "Invalid GIF data");
}

TEST(GIFExtensions, UnregisteredApplicationKeepsItsBlocks) {
  const TBytes ext = TGifBytes().Raw({0x21, 0xFF, 11}).Text("XMP DataXMP").Raw({3, 'a', 'b', 'c', 1, 0xFF, 0}).B;
  const auto [dump, written] = RoundTrip(ext);
  EXPECT_EQ(dump, FrameLine("app(XMP DataXMP blocks 2)"));
  EXPECT_EQ(written, Hex(ext));
}

TEST(GIFExtensions, TenByteApplicationBlockIsWrittenBackWithElevenBytes) {
  const TBytes ext = TGifBytes().Raw({0x21, 0xFF, 10}).Text("OLDSTYLE12").Raw({1, 7, 0}).B;
  const auto [dump, written] = RoundTrip(ext);
  EXPECT_EQ(dump, FrameLine("app(OLDSTYLE12? blocks 1)"));
  EXPECT_EQ(written, "21 FF 0B 4F 4C 44 53 54 59 4C 45 31 32 00 01 07 00");
}

TEST(GIFExtensions, ApplicationBlockShorterThanTenIsRefused) {
  THtGifImage image;
  const TBytes bytes = TGifBytes().Header(2, 2, 4).Raw({0x21, 0xFF, 4, 'a', 'b', 'c', 'd', 0}).B;
  EXPECT_EQ(ErrorOf([&] { Load(image, bytes); }), "Unsupported Application Extension block size");
}

TEST(GIFExtensions, CommentBytes) {
  THtGifImage image;
  auto* frame = new THtGIFFrame(&image);
  auto* comment = new TGIFCommentExtension(frame);
  comment->SetText({u"abc"});
  platform::TMemoryStream s;
  comment->SaveToStream(s);
  EXPECT_EQ(Hex(s.Bytes()), "21 FE 05 61 62 63 0D 0A 00");
}

TEST(GIFExtensions, CommentSplitsIntoLinesAndKeepsHighBytes) {
  const TBytes ext = TGifBytes().Raw({0x21, 0xFE, 4, 'a', '\r', '\n', 'b', 3, '\n', 0x80, 0xFF, 0}).B;
  THtGifImage image;
  Load(image, TGifBytes().Header(2, 2, 4).Append(ext).Image(0, 0, 2, 2, kPixels).Trailer().B);
  auto* comment = dynamic_cast<TGIFCommentExtension*>(image.Frames()->Frames(0)->Extensions()->Extensions(0));
  ASSERT_TRUE(comment);
  EXPECT_EQ(comment->Text(), (TGIFTextLines{u"a", u"b", u"\u0080\u00FF"}));
}

TEST(GIFExtensions, LongCommentIsCutInto255ByteBlocks) {
  THtGifImage image;
  auto* frame = new THtGIFFrame(&image);
  auto* comment = new TGIFCommentExtension(frame);
  comment->SetText({platform::String(508, u'x')});  // 510 bytes with CR LF
  platform::TMemoryStream s;
  comment->SaveToStream(s);
  const TBytes& b = s.Bytes();
  ASSERT_EQ(b.size(), 2u + 256 + 256 + 1);
  EXPECT_EQ(b[2], 255);
  EXPECT_EQ(b[2 + 256], 255);
  EXPECT_EQ(b.back(), 0);
}

TEST(GIFExtensions, IntroducerAndLabelAreChecked) {
  THtGifImage image;
  auto* frame = new THtGIFFrame(&image);
  auto* comment = new TGIFCommentExtension(frame);
  platform::TMemoryStream wrongIntroducer(TBytes{0x22, 0xFE, 0});
  EXPECT_EQ(ErrorOf([&] { comment->LoadFromStream(wrongIntroducer); }), "Bad extension introducer");
  platform::TMemoryStream wrongLabel(TBytes{0x21, 0xF9, 0});
  EXPECT_EQ(ErrorOf([&] { comment->LoadFromStream(wrongLabel); }),
            "Internal error: Extension Instance does not match Extension Label");
}

TEST(GIFExtensions, TransparentIndexRules) {
  THtGifImage image;
  auto* frame = new THtGIFFrame(&image);
  for (int i = 0; i < 255; ++i) frame->ColorTable()->Add(static_cast<uint32_t>(i));
  auto* gce = new TGIFGraphicControlExtension(frame);
  gce->SetTransparentColorIndex(255);  // Count: black is appended for it
  EXPECT_EQ(gce->TransparentColorIndex(), 255);
  EXPECT_EQ(frame->ColorTable()->Count(), 256);
  EXPECT_EQ(frame->ColorTable()->Colors(255), 0u);
  frame->ColorTable()->Delete(255);
  gce->SetTransparentColorIndex(256);  // Count + 1
  EXPECT_EQ(gce->TransparentColorIndex(), 0);
  EXPECT_EQ(frame->ColorTable()->Count(), 255);
}

TEST(GIFExtensions, SecondGraphicControlStaysListedButTheFirstRules) {
  THtGifImage image;
  Load(image, TGifBytes().Header(2, 2, 4).GCE(1, 10, 1).GCE(0, 20, 0).Image(0, 0, 2, 2, kPixels).Trailer().B);
  THtGIFFrame* frame = image.Frames()->Frames(0);
  EXPECT_EQ(frame->Extensions()->Count(), 2);
  EXPECT_EQ(frame->GraphicControlExtension(), frame->Extensions()->Extensions(0));
  EXPECT_EQ(frame->Delay(), 10);
  EXPECT_TRUE(frame->Transparent());
}

TEST(GIFExtensions, ShortGraphicControlKeepsWhatArrived) {
  THtGifImage image;
  Load(image, TGifBytes().Header(2, 2, 4).Image(0, 0, 2, 2, kPixels).Raw({0x21, 0xF9, 4, 0x09, 0x30}).B);
  ASSERT_EQ(image.Frames()->Count(), 2);
  EXPECT_EQ(Dump(image), "screen 2x2 global 4\nframe 0,0 2x2 local 0 pixels 0 1 2 3\n"
                         "frame 0,0 0x0 local 0 gce(disposal 2 delay 48 transparent 0) no pixels\n");
}

// A class of our own for comments, registered for the comment label.
class TMarkedComment : public TGIFCommentExtension {
  GIF_EXTENSION_CLASS()
 public:
  using TGIFCommentExtension::TGIFCommentExtension;
};
const TGIFExtensionClassInfo TMarkedComment::ClassInfo = {
    "TMarkedComment", [](THtGIFFrame* F) -> TGIFExtension* { return new TMarkedComment(F); },
    [](TGIFExtensionClass Self, platform::TStream&) { return Self; }};

TEST(GIFExtensions, LaterRegistrationOfALabelWins) {
  const TBytes bytes = TGifBytes().Header(2, 2, 4).Raw({0x21, 0xFE, 1, 'x', 0}).Image(0, 0, 2, 2, kPixels).Trailer().B;
  TGIFExtension::RegisterExtension(0xFE, &TMarkedComment::ClassInfo);
  THtGifImage image;
  Load(image, bytes);
  TGIFExtension::UnregisterExtension(&TMarkedComment::ClassInfo);
  EXPECT_EQ(image.Frames()->Frames(0)->Extensions()->Extensions(0)->ClassType(), &TMarkedComment::ClassInfo);
  THtGifImage after;
  Load(after, bytes);
  EXPECT_EQ(after.Frames()->Frames(0)->Extensions()->Extensions(0)->ClassType(), &TGIFCommentExtension::ClassInfo);
}

}  // namespace
}  // namespace vyk::giftest
