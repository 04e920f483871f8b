#include "vyk/htcanvas/Image.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/BinaryStream.h"
#include "tests/support/TestSupport.h"
#include "tests/vyk/htcanvas/ConverterRegistrySupport.h"
#include "vyk/htcanvas/DocumentConverter.h"

namespace vyk {
namespace {

THtBytes Bytes(std::initializer_list<int> Values) {
  THtBytes b;
  for (int v : Values) b.push_back(static_cast<uint8_t>(v));
  return b;
}

THtBytes Text(std::string_view S) { return THtBytes(S.begin(), S.end()); }

THtBytes Padded(THtBytes B, size_t Size) {
  B.resize(Size, 0);
  return B;
}

// An enhanced metafile header: record type 1, " EMF" at offset 40.
THtBytes EmfHeader(size_t Size) {
  THtBytes b(Size, 0);
  b[0] = 1;
  b[40] = ' ';
  b[41] = 'E';
  b[42] = 'M';
  b[43] = 'F';
  return b;
}

struct TSniffCase {
  const char* Name;
  THtBytes Data;
  THtImageFormat Format;  // after DetectFormat on an image that had ifNone
};

TEST(ImageSniffing, DetectFormatTable) {
  const THtBytes bom = Bytes({0xEF, 0xBB, 0xBF});
  THtBytes svgAfterBom = bom;
  for (char c : std::string_view("  <SVG width='1'>")) svgAfterBom.push_back(static_cast<uint8_t>(c));
  const TSniffCase cases[] = {
      {"jpeg of five bytes", Bytes({0xFF, 0xD8, 0xFF, 0xE0, 0x00}), ifNone},
      {"jpeg of six bytes", Bytes({0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10}), ifJPEG},
      {"png", Bytes({0x89, 'P', 'N', 'G', 0x0D, 0x0A}), ifPNG},
      {"gif", Text("GIF89a"), ifGIF},
      {"bmp", Padded(Text("BM"), 6), ifBMP},
      {"svg after bom and blanks", svgAfterBom, ifSVG},
      {"svg tag just too short", Text("\t<svg "), ifNone},
      {"xml declaration", Text("\r\n<?xml version"), ifSVG},
      {"xml declaration upper case", Text("<?XML version"), ifNone},
      {"icon", Bytes({0, 0, 1, 0, 1, 0}), ifICO},
      {"icon too short", Bytes({0, 0, 1, 0, 1}), ifNone},
      {"tiff intel", Bytes({'I', 'I', 42, 0, 8, 0}), ifTIFF},
      {"any MM data", Padded(Text("MM"), 6), ifTIFF},
      {"MM too short", Padded(Text("MM"), 5), ifNone},
      {"emf header of 44 bytes", EmfHeader(44), ifNone},
      {"emf header of 45 bytes", EmfHeader(45), ifMetafile},
      {"placeable wmf", Padded(Bytes({0xD7, 0xCD, 0xC6, 0x9A}), 45), ifMetafile},
      {"wmf on disk", Padded(Bytes({2, 0, 9, 0}), 45), ifMetafile},
      {"nothing known", Text("hello world"), ifNone},
  };
  for (const TSniffCase& c : cases) {
    THtImage image;
    image.DetectFormat(c.Data);
    EXPECT_EQ(image.ImageFormat, c.Format) << c.Name;
  }
}

TEST(ImageSniffing, UnknownDataKeepsTheFormat) {
  THtImage image;
  image.DetectFormat(Bytes({0x89, 'P', 'N', 'G', 0x0D, 0x0A}));
  image.DetectFormat(Text("plain text"));
  EXPECT_EQ(image.ImageFormat, ifPNG);
}

TEST(ImageSniffing, ClassTests) {
  EXPECT_FALSE(THtImage::IsJPEG({}));
  EXPECT_TRUE(THtImage::IsTIFF(Bytes({'I', 'I', 0x2B, 0})));
  EXPECT_TRUE(THtImage::IsTIFF(Bytes({'M', 'M', 0, 0x2A})));
  EXPECT_FALSE(THtImage::IsTIFF(Bytes({'M', 'M', 0x2A, 0})));
  EXPECT_FALSE(THtImage::IsTIFF(Bytes({'I', 'I', 0x2A})));
  // A TIFF header counts as image data only from 10 bytes on.
  EXPECT_FALSE(THtImage::IsImageData(Padded(Bytes({'I', 'I', 0x2A, 0}), 9)));
  EXPECT_TRUE(THtImage::IsImageData(Padded(Bytes({'I', 'I', 0x2A, 0}), 10)));
  EXPECT_TRUE(THtImage::IsImageData(Padded(Bytes({1, 0, 0, 1}), 11)));
  EXPECT_FALSE(THtImage::IsImageData(Padded(Bytes({1, 0, 0, 1}), 10)));
  THtBytes webp = Padded(Text("RIFF"), 8);
  for (char c : std::string_view("WEBPVP8 ")) webp.push_back(static_cast<uint8_t>(c));
  EXPECT_TRUE(THtImage::IsWEBP(webp));
  webp.pop_back();
  EXPECT_FALSE(THtImage::IsWEBP(webp));
  EXPECT_TRUE(THtImage::IsSVG(Text("<svg>\n</svg>")));
  EXPECT_TRUE(THtImage::IsSVG(Text("\xEF\xBB\xBF<Svg  ")));
}

// An svg element after a prolog of comments, processing instructions and a DOCTYPE (with
// quotes and an internal subset) is a picture; other markup after the prolog is not, and
// neither is an unclosed comment or a prolog longer than the test reads.
TEST(ImageSniffing, SvgAfterItsProlog) {
  const std::string_view svg = "<svg xmlns='http://www.w3.org/2000/svg'/>";
  struct TCase {
    std::string Text;
    bool Svg;
  };
  const std::vector<TCase> cases = {
      {"<!-- licence: a > b -->\n" + std::string(svg), true},
      {"<!--a--><!--b-->\r\n\t<SVG/>  ", true},
      {"<?xml-stylesheet href='a.css'?>" + std::string(svg), true},
      {"<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" \"x>y.dtd\">" + std::string(svg), true},
      {"<!doctype svg [ <!ENTITY a \"]>\"> <!ENTITY b 'c'> ]>\n" + std::string(svg), true},
      {"\xEF\xBB\xBF <!-- c -->" + std::string(svg), true},
      {"<!-- c --><html><svg/></html>", false},
      {"<!-- not closed <svg/>", false},
      {"<!DOCTYPE html>" + std::string(svg).substr(0, 3), false},
      {"<!-- " + std::string(70 * 1024, 'x') + " -->" + std::string(svg), false},
  };
  for (const TCase& c : cases) EXPECT_EQ(THtImage::IsSVG(Text(c.Text)), c.Svg) << c.Text.substr(0, 60);
  THtImage image;
  image.DetectFormat(Text("<!-- licence -->\n" + std::string(svg)));
  EXPECT_EQ(image.ImageFormat, ifSVG);
}

THtBytes WebP() {
  THtBytes b = Padded(Text("RIFF"), 8);
  for (char c : std::string_view("WEBPVP8 0000")) b.push_back(static_cast<uint8_t>(c));
  return b;
}

bool EightBytes(const THtBytes&, THtBytes& Res) {
  Res.assign(8, 1);
  return true;
}

bool NineBytes(const THtBytes&, THtBytes& Res) {
  Res.assign(9, 2);
  return true;
}

bool Raises(const THtBytes&, THtBytes&) { throw platform::Exception(std::string_view("bad webp")); }

TEST(ImageSniffing, WebPGoesThroughTheRegisteredDecoder) {
  FinalizeDocumentConverter();
  const THtBytes webp = WebP();
  EXPECT_EQ(DecodeWebPData(webp), webp);
  THtDocumentConverter::RegisterDecoder(u"webp", EightBytes);
  EXPECT_EQ(DecodeWebPData(webp), webp);
  THtDocumentConverter::RegisterDecoder(u"webp", Raises);
  EXPECT_EQ(DecodeWebPData(webp), webp);
  THtDocumentConverter::RegisterDecoder(u"webp", NineBytes);
  EXPECT_EQ(DecodeWebPData(webp), THtBytes(9, 2));
  EXPECT_EQ(DecodeWebPData(Text("not a webp picture")), Text("not a webp picture"));
  RestoreStartupRegistry();
}

// An image class whose stream holds the bytes it loaded, counting its frees.
class TStreamImage : public THtImage {
  HT_IMAGE_CLASS(TStreamImage)
 public:
  ~TStreamImage() override { ++Freed; }
  platform::TStream* GetStream() override { return Stream.get(); }
  void LoadFromBytes(const THtBytes& ABytes) override {
    THtImage::LoadFromBytes(ABytes);
    Stream = std::make_unique<platform::TMemoryStream>(ABytes);
    Loaded = true;
  }
  std::unique_ptr<platform::TStream> Stream;
  static inline int Freed = 0;
};

HT_IMAGE_CLASS_IMPL(TStreamImage, THtImage);

TEST(Image, VirtualConstructorsLoadThroughTheClass) {
  std::unique_ptr<THtImage> image(TStreamImage::ClassInfo.CreateFromData(Bytes({0xFF, 0xD8, 1, 2, 3, 4, 5, 6, 7, 8})));
  EXPECT_TRUE(image->IsLoaded());
  EXPECT_EQ(image->ImageFormat, ifJPEG);
  EXPECT_EQ(image->AsBytes().size(), 10u);
  std::unique_ptr<THtImage> empty(TStreamImage::ClassInfo.CreateFromData({}));
  EXPECT_FALSE(empty->IsLoaded());
  EXPECT_TRUE(empty->AsBytes().empty());
  // One byte per character, as the code page writes it.
  std::unique_ptr<THtImage> fromText(TStreamImage::ClassInfo.CreateFromString(u"\u00FF\u00D8\u00FF\u00E0xyz"));
  EXPECT_EQ(fromText->ImageFormat, ifJPEG);
  EXPECT_EQ(fromText->AsBytes(), Bytes({0xFF, 0xD8, 0xFF, 0xE0, 'x', 'y', 'z'}));
  EXPECT_FALSE(THtImage().AdvanceFrame(100));
}

TEST(Image, AsBytesReadsOtherStreamsFromTheStart) {
  ::tests::TempDir dir;
  ::tests::WriteFileText(dir / "pic.bin", "0123456789");
  TStreamImage image;
  image.Stream = std::make_unique<platform::TFileStream>(dir / "pic.bin", platform::FileMode::OpenRead);
  image.Stream->Seek(4, platform::SeekOrigin::Beginning);
  EXPECT_EQ(image.AsBytes(), Text("0123456789"));
  EXPECT_EQ(image.Stream->Position(), 10);
}

class TRecording : public TObject {
 public:
  explicit TRecording(int& AFreed) : Freed(AFreed) {}
  ~TRecording() override { ++Freed; }
  int& Freed;
};

TEST(Image, FreesItsRecordingUnlessShared) {
  int freed = 0;
  auto shared = std::make_unique<TRecording>(freed);
  {
    THtImage owner;
    owner.Recording = new TRecording(freed);
    THtImage borrower;
    borrower.Recording = shared.get();
    borrower.RecordingShared = true;
  }
  EXPECT_EQ(freed, 1);
}

TEST(ImageList, SortedCaseBlindFirstKept) {
  TStreamImage::Freed = 0;
  auto* first = new TStreamImage();
  auto* second = new TStreamImage();
  auto* external = new TStreamImage();
  external->ExternalOwner = true;
  {
    THtImages images;
    images.AddObject(u"b.png", external);
    images.AddObject(u"a.png", first);
    images.AddObject(u"A.PNG", second);
    EXPECT_EQ(images.Count(), 2);
    EXPECT_EQ(images.FindImage(u"A.png"), first);
    EXPECT_EQ(images.FindImage(u"B.PNG"), external);
    EXPECT_EQ(images.FindImage(u"c.png"), nullptr);
    EXPECT_EQ(images.Strings(0), u"a.png");
  }
  EXPECT_EQ(TStreamImage::Freed, 1);
  delete second;
  delete external;
}

}  // namespace
}  // namespace vyk
