// Picture and shadow records: what an image record writes (its kept bytes, a memory
// stream as it stands, another stream read whole), what reading makes of it, Unify,
// replay onto a canvas of the same and of another image class (damaged pictures draw
// nothing), tiled backgrounds with their independent copy, shadows, and pages as
// pictures that play their records.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <typeinfo>
#include <string>

#include "platform/rtl/BinaryStream.h"
#include "platform/rtl/Exception.h"
#include "tests/vyk/htcanvas/MetaDump.h"
#include "tests/vyk/htcanvas/ReplayCanvases.h"
#include "vyk/htcanvas/BackgroundSeam.h"
#include "vyk/htcanvas/CustomPath.h"
#include "vyk/htcanvas/Image.h"
#include "vyk/htcanvas/MetaCanvas.h"
#include "vyk/htcanvas/MetaImageRecords.h"
#include "vyk/htcanvas/MetaRecords.h"
#include "vyk/htmlcss/BaseElementStyle.h"

namespace tests {
namespace {

using namespace vyk;

// Keeps its bytes in a memory stream. Bytes starting "IMG" load; "RAISE" fails to
// decode; anything else stays unloaded.
class TBytesImage : public THtImage {
  HT_IMAGE_CLASS(TBytesImage)
 public:
  platform::TStream* GetStream() override { return FStream ? FStream.get() : nullptr; }
  void LoadFromBytes(const THtBytes& ABytes) override {
    THtImage::LoadFromBytes(ABytes);
    const std::string head(ABytes.begin(), ABytes.begin() + std::min<size_t>(ABytes.size(), 5));
    if (head == "RAISE") throw platform::Exception(std::string_view("damaged picture"));
    FStream = std::make_unique<platform::TMemoryStream>(ABytes);
    Loaded = head.rfind("IMG", 0) == 0;
    Width = 4;
    Height = 3;
  }

 protected:
  std::unique_ptr<platform::TStream> FStream;
};

class TOtherImage : public TBytesImage {
  HT_IMAGE_CLASS(TOtherImage)
};

// A stream that is not a memory stream: its bytes come a few at a time.
class TTrickleStream : public platform::TStream {
 public:
  explicit TTrickleStream(std::vector<uint8_t> Bytes) : FBytes(std::move(Bytes)) {}
  size_t Read(void* Buffer, size_t Count) override {
    const size_t n = std::min({Count, size_t{2}, FBytes.size() - FPos});
    std::copy_n(FBytes.begin() + static_cast<std::ptrdiff_t>(FPos), n, static_cast<uint8_t*>(Buffer));
    FPos += n;
    return n;
  }
  size_t Write(const void*, size_t) override { return 0; }
  int64_t Seek(int64_t Offset, platform::SeekOrigin Origin) override {
    const int64_t base = Origin == platform::SeekOrigin::Beginning ? 0
                         : Origin == platform::SeekOrigin::Current ? static_cast<int64_t>(FPos)
                                                                   : static_cast<int64_t>(FBytes.size());
    FPos = static_cast<size_t>(base + Offset);
    return static_cast<int64_t>(FPos);
  }

 private:
  std::vector<uint8_t> FBytes;
  size_t FPos = 0;
};

class TTrickleImage : public THtImage {
 public:
  explicit TTrickleImage(const std::string& Bytes) : FStream(std::vector<uint8_t>(Bytes.begin(), Bytes.end())) {
    FStream.Seek(3, platform::SeekOrigin::Beginning);  // reading starts over from 0 all the same
  }
  platform::TStream* GetStream() override { return &FStream; }

 private:
  TTrickleStream FStream;
};

class TImageCanvasClass : public TSameCanvasClass {
 public:
  using TSameCanvasClass::TSameCanvasClass;
  THtImageClass ImageClass() const override { return &TBytesImage::ClassInfo; }
};

class TImageCanvas : public TSameCanvas {
  HT_CANVAS_CLASS(TImageCanvas, TImageCanvasClass)
};

class TOtherImageCanvasClass : public TSameCanvasClass {
 public:
  using TSameCanvasClass::TSameCanvasClass;
  THtImageClass ImageClass() const override { return &TOtherImage::ClassInfo; }
};

class TOtherImageCanvas : public TSameCanvas {
  HT_CANVAS_CLASS(TOtherImageCanvas, TOtherImageCanvasClass)
};

HT_IMAGE_CLASS_IMPL(TBytesImage, THtImage);
HT_IMAGE_CLASS_IMPL(TOtherImage, TBytesImage);
HT_CANVAS_CLASS_IMPL(TImageCanvas, TSameCanvas, TImageCanvasClass);
HT_CANVAS_CLASS_IMPL(TOtherImageCanvas, TSameCanvas, TOtherImageCanvasClass);

std::unique_ptr<THtImage> Picture(const std::string& Bytes) {
  return std::unique_ptr<THtImage>(TBytesImage::ClassInfo.CreateFromData(THtBytes(Bytes.begin(), Bytes.end())));
}

std::vector<uint8_t> Written(THtMetaCanvasRec* Rec) {
  THtMetaList list(false);
  list.Add(Rec);
  platform::TMemoryStream stream;
  list.SavetoStream(stream);
  return stream.Bytes();
}

std::unique_ptr<THtMetaList> Read(const std::vector<uint8_t>& Bytes, THtCanvasClass CanvasClass) {
  auto list = std::make_unique<THtMetaList>(true);
  platform::TMemoryStream stream(Bytes);
  list->LoadfromStream(stream, CanvasClass, nullptr);
  return list;
}

template <class TCanvas>
std::string Replayed(THtMetaCanvasRec& Rec, float AOpacity) {
  TCanvas canvas;
  canvas.BeginScene(ReplayScene());
  canvas.TakeLog();
  Rec.Draw(&canvas, AOpacity);
  return canvas.TakeLog();
}

TEST(MetaImage, WrittenBytesComeFromWhereTheyAre) {
  auto picture = Picture("IMG-abc");
  THtMetaImageRec fromMemory(picture.get(), {0, 0, 4, 3}, {1, 2, 9, 8}, 0.5f);
  TStreamBytes expected;
  expected.I32(1).U16(4).F32s({0, 0, 4, 3}).F32s({1, 2, 9, 8}).F32(0.5f).I32(7);
  for (char c : std::string("IMG-abc")) expected.U8(static_cast<uint8_t>(c));
  EXPECT_EQ(HexBytes(Written(&fromMemory)), HexBytes(expected.Bytes));
  EXPECT_TRUE(fromMemory.ImageData.empty()) << "a memory stream is written as it stands";

  TTrickleImage trickle("IMG-xyz");
  THtMetaImageRec fromStream(&trickle, {}, {}, 1);
  const std::vector<uint8_t> bytes = Written(&fromStream);
  EXPECT_EQ(std::string(fromStream.ImageData.begin(), fromStream.ImageData.end()), "IMG-xyz");
  EXPECT_EQ(std::string(bytes.end() - 7, bytes.end()), "IMG-xyz");

  THtImage plain;
  THtMetaImageRec noStream(&plain, {}, {}, 1);
  noStream.Unify();
  EXPECT_EQ(noStream.Image, nullptr);
  const std::vector<uint8_t> none = Written(&noStream);
  EXPECT_EQ(HexBytes({none.end() - 4, none.end()}), "00 00 00 00");
}

TEST(MetaImage, ReadingMakesAnImageOfTheCanvasClass) {
  auto picture = Picture("IMG-abc");
  THtMetaImageRec rec(picture.get(), {0, 0, 4, 3}, {1, 2, 9, 8}, 0.5f);
  auto back = Read(Written(&rec), &TImageCanvas::ClassInfo);
  ASSERT_EQ(back->Count(), 1);
  auto* image = static_cast<THtMetaImageRec*>(back->GetRec(0));
  ASSERT_NE(image->Image, nullptr);
  EXPECT_EQ(image->Image->ClassType(), &TBytesImage::ClassInfo);
  EXPECT_TRUE(image->FImageSelfCreated);
  EXPECT_TRUE(image->Image->IsLoaded());
  EXPECT_EQ(std::string(image->ImageData.begin(), image->ImageData.end()), "IMG-abc");
  // Unify frees the image the record made and keeps the bytes (the address sanitizer
  // sees the image freed once).
  image->Unify();
  EXPECT_EQ(image->Image, nullptr);
  EXPECT_EQ(image->ImageData.size(), 7u);
}

TEST(MetaImage, UnifyKeepsTheBytesOfAnImageWithAStream) {
  TTrickleImage trickle("IMG-xyz");
  THtMetaImageRec rec(&trickle, {}, {0, 0, 10, 10}, 1);
  rec.Unify();
  EXPECT_EQ(rec.Image, nullptr);
  EXPECT_EQ(std::string(rec.ImageData.begin(), rec.ImageData.end()), "IMG-xyz");
  EXPECT_EQ(Replayed<TImageCanvas>(rec, 1), "CurrentMatrix\nDrawImage(image, (0,0,10,10), 1)\n");
}

TEST(MetaImage, ReplayOnBothImageClasses) {
  auto picture = Picture("IMG-abc");
  THtMetaImageRec rec(picture.get(), {0, 0, 4, 3}, {1, 2, 9, 8}, 0.5f);
  EXPECT_EQ(Replayed<TImageCanvas>(rec, 0.5f), "CurrentMatrix\nDrawImage(image, (1,2,9,8), .25)\n");
  EXPECT_EQ(Replayed<TOtherImageCanvas>(rec, 0.5f), "CurrentMatrix\nDrawImage(image, (1,2,9,8), .25)\n");
  rec.RDest = {500, 500, 510, 510};
  EXPECT_EQ(Replayed<TImageCanvas>(rec, 1), "CurrentMatrix\n");

  // Another class's picture that does not load is made but not drawn.
  auto unloaded = Picture("XYZ");
  THtMetaImageRec other(unloaded.get(), {}, {0, 0, 4, 4}, 1);
  EXPECT_EQ(Replayed<TOtherImageCanvas>(other, 1), "CurrentMatrix\n");

  // A vector picture draws itself on any canvas.
  THtImage vector;
  vector.IsVector = true;
  THtMetaImageRec drawn(&vector, {}, {0, 0, 4, 4}, 1);
  EXPECT_EQ(Replayed<TOtherImageCanvas>(drawn, 1).rfind("CurrentMatrix\nDrawImage(image, (0,0,4,4), 1)\n", 0), 0u);
}

TEST(MetaImage, DamagedBytesDrawNothingAndRaiseNothing) {
  for (const char* bytes : {"RAISE and more", "not a picture"}) {
    THtMetaImageRec rec(nullptr, {}, {0, 0, 10, 10}, 1);
    rec.ImageData.assign(bytes, bytes + std::strlen(bytes));
    EXPECT_EQ(Replayed<TImageCanvas>(rec, 1), "CurrentMatrix\n") << bytes;
    THtMetaFillImageRec fill({0, 0, 10, 10}, nullptr, 0, 0, nullptr, 1, 0);
    fill.ImageData = rec.ImageData;
    EXPECT_EQ(Replayed<TImageCanvas>(fill, 1), "") << bytes;
  }
}

TEST(MetaImage, TiledBackgroundKeepsAnIndependentCopy) {
  TBaseElementStyle style;
  style.Zoom = 2;
  float parent = 200;
  TElementBackground background;
  background.Repeat = brRepeatX;
  background.SizeX.Style = &style;
  background.SizeX.Parent = &parent;
  background.SizeX.FValue = 25;
  background.SizeX.FMUnit = muPercent;
  background.SizeX.Flags.Include(mfNotAuto);
  background.PositionY.Style = &style;
  background.PositionY.SetPx(7);
  auto picture = Picture("IMG-abc");
  THtMetaFillImageRec rec({0, 0, 100, 50}, picture.get(), 1, 2, &background, 0.5f, 3);
  parent = 400;
  TElementBackground& copy = *rec.Background;
  EXPECT_EQ(copy.Repeat, brRepeatX);
  EXPECT_EQ(copy.SizeX.FMUnit, muPX);
  EXPECT_EQ(copy.SizeX.FValue, 50) << "a quarter of the base as it was when recorded";
  EXPECT_EQ(copy.SizeX.Parent, nullptr);
  EXPECT_TRUE(copy.SizeY.GetAuto());
  EXPECT_EQ(background.SizeX.FMUnit, muPercent) << "the element's own background stays";

  EXPECT_EQ(Replayed<TImageCanvas>(rec, 0.5f).substr(0, 60),
            "FillImage((0,0,100,50), image, 1 2, background, .25 3)\n  Til");

  rec.Unify();
  EXPECT_EQ(rec.Image, nullptr);
  EXPECT_EQ(copy.PositionY.FValue, 14) << "the style's zoom is taken in";
  EXPECT_EQ(copy.PositionY.Style, nullptr);
  EXPECT_EQ(copy.SizeX.FValue, 100);

  // Written as a plain image record with the same destination, opacity and bytes.
  auto back = Read(Written(&rec), &TImageCanvas::ClassInfo);
  ASSERT_EQ(back->Count(), 1);
  EXPECT_EQ(typeid(*back->GetRec(0)), typeid(THtMetaImageRec));
  EXPECT_EQ(MetaRecText(back->GetRec(0)), "image (0,0,0,0) (0,0,100,50) opacity .5 image 7 bytes");
}

// Logs shadows without drawing them.
class TShadowCanvas : public TForeignCanvas {
 public:
  void DrawShadow(THtPath* Path, const THtShadowProps& Props) override {
    Log += "DrawShadow(" + PathText(Path) + ", blur " + Num(Props.Blur) + ")\n";
  }
};

TEST(MetaImage, ShadowsKeepTheirPathTextAndAreNotStored) {
  THtShadowProps props;
  props.R = {0, 0, 10, 10};
  props.Blur = 4;
  THtCustomPath path(false);
  path.AddRectangle(0, 0, 10, 5);
  THtMetaShadowRec withPath(&path, props);
  EXPECT_EQ(platform::StringToUtf8(withPath.FPathData), "M0 0h10 v5 h-10 z ");
  THtMetaShadowRec box(nullptr, props);
  EXPECT_TRUE(box.FPathData.empty());
  EXPECT_EQ(HexBytes(Written(&withPath)), "01 00 00 00 00 00");

  TShadowCanvas canvas;
  withPath.Draw(&canvas, 1);
  box.Draw(&canvas, 1);
  EXPECT_EQ(canvas.TakeLog(), "DrawShadow([M 0 0 L 10 0 L 10 5 L 0 5 Z], blur 4)\nDrawShadow(none, blur 4)\n");
}

class MetaImageCanvas : public ::testing::Test {
 protected:
  TRefCanvasScope Ref{&TImageCanvas::ClassInfo};
};

TEST_F(MetaImageCanvas, PictureAndShadowSlotsRecord) {
  auto picture = Picture("IMG-abc");
  TElementBackground background;
  THtMetaCanvas canvas;
  canvas.BeginScene(ReplayScene());
  canvas.DrawImage(picture.get(), {1, 2, 9, 8}, 0.5f);
  canvas.FillImage({0, 0, 100, 50}, picture.get(), 1, 2, &background, 1, 3);
  THtShadowProps props;
  canvas.DrawShadow(nullptr, props);
  ASSERT_EQ(canvas.Meta()->Count(), 3);
  EXPECT_EQ(MetaListText(*canvas.Meta()),
            "image (0,0,4,3) (1,2,9,8) opacity .5 image 0 bytes\n"
            "image (0,0,0,0) (0,0,100,50) opacity 1 image 0 bytes\n"
            "unknown record\n");
  EXPECT_EQ(static_cast<THtMetaImageRec*>(canvas.Meta()->GetRec(0))->Image, picture.get()) << "borrowed";
  EXPECT_NE(dynamic_cast<THtMetaShadowRec*>(canvas.Meta()->GetRec(2)), nullptr);
}

TEST_F(MetaImageCanvas, AddPagesUnifiesThePicturesOfThePages) {
  auto picture = Picture("IMG-abc");
  THtMetaCanvas source, target;
  source.BeginPaging(100, 100, 96, coPortrait);
  source.DrawImage(picture.get(), {0, 0, 4, 3}, 1);
  target.AddPages(&source);
  picture.reset();  // the page no longer needs it
  auto* rec = static_cast<THtMetaImageRec*>(static_cast<THtPageMeta*>(target.GetPage(0))->Meta->GetRec(0));
  EXPECT_EQ(rec->Image, nullptr);
  EXPECT_EQ(std::string(rec->ImageData.begin(), rec->ImageData.end()), "IMG-abc");
}

TEST_F(MetaImageCanvas, APageAsAPicturePlaysItsRecords) {
  THtMetaCanvas canvas;
  canvas.BeginPaging(210, 297, 96, coPortrait);
  canvas.FillRectangle(canvas.GetBrush(0xFFFF0000), 1, 2, 3, 4);
  auto* page = static_cast<THtPageMeta*>(canvas.GetPage(0));
  std::unique_ptr<THtImage> image(page->AsImage(0, 0));
  EXPECT_EQ(image->Width, 794);
  EXPECT_EQ(image->Height, 1123);
  EXPECT_TRUE(image->IsLoaded());
  EXPECT_TRUE(image->IsVector);
  EXPECT_TRUE(image->RecordingShared);
  EXPECT_EQ(image->Recording, page->Meta.get());
  std::unique_ptr<THtImage> small(page->AsImage(0, 48));
  EXPECT_EQ(small->Width, 397);

  TSameCanvas target;
  target.BeginScene(ReplayScene());
  target.TakeLog();
  target.DrawImage(image.get(), {0, 0, 794, 1123}, 0.5f);
  const std::string log = target.TakeLog();
  EXPECT_NE(log.find("  GetBrush(#80ff0000)\n  FillRectangle(brush #80ff0000, 1 2 3 4)\n"), std::string::npos) << log;
}

}  // namespace
}  // namespace tests
