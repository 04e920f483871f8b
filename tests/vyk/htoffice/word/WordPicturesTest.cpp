// Inline pictures from hand-made Data streams: the PICF with its goal size and scale, the
// shape record's crop, bitmaps as data URIs or lazy links that GetImage reads back,
// metafiles as SVG, pictures without bytes, PICFs whose lengths and sizes lie, the
// picture character's seam, and the corpus files' pictures beside LibreOffice's.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"
#include "tests/vyk/htoffice/officeart/OfficeArtBytes.h"
#include "tests/vyk/htoffice/word/WordSprmBuilders.h"
#include "vyk/htmlcss/CSSStyleSet.h"
#include "vyk/htmlpars/HtmlNode.h"
#include "vyk/htoffice/officeart/OfficeArtShape.h"
#include "vyk/htoffice/officeart/OfficeArtShapes.h"
#include "vyk/htoffice/word/WordDocument.h"
#include "vyk/htutils/Digests.h"

namespace tests::word {
namespace {

using office::B;
using office::TOfficeArtBytes;
using platform::String;

constexpr uint16_t kSpContainer = 0xF004;
constexpr uint16_t kFbse = 0xF007;
constexpr uint16_t kFsp = 0xF00A;
constexpr uint16_t kFopt = 0xF00B;
constexpr uint16_t kBlipWmf = 0xF01B;
constexpr uint16_t kBlipPng = 0xF01E;
constexpr uint16_t kCropFromTop = 256;
constexpr uint16_t kCropFromLeft = 258;
constexpr uint16_t kCropFromRight = 259;

const std::string kPng = std::string("\x89PNG\r\n\x1a\n", 8) + "pixels";

// A PNG blip holding Data after its identifier and tag.
TOfficeArtBytes PngBlip(const std::string& Data) {
  TOfficeArtBytes body;
  for (int i = 0; i < 16; ++i) body.U8(0x11);
  body.U8(0xFF).Ascii(Data);
  return B().Record(kBlipPng, 0x6E0, 0, body);
}

// A placeable WMF of one rectangle, stored uncompressed in its blip.
TOfficeArtBytes WmfBlip() {
  TOfficeArtBytes wmf;
  wmf.U32(0x9AC6CDD7).U16(0).I16(0).I16(0).I16(1000).I16(500).U16(1440).U32(0);
  uint16_t checksum = 0;
  for (size_t i = 0; i + 1 < wmf.Bytes.size(); i += 2) checksum ^= static_cast<uint16_t>(wmf.Bytes[i] | wmf.Bytes[i + 1] << 8);
  wmf.U16(checksum);
  // Header, a rectangle, the end record; sizes in 16-bit words.
  wmf.U16(1).U16(9).U16(0x300).U32(9 + 7 + 3).U16(0).U32(7).U16(0);
  wmf.U32(7).U16(0x041B).I16(400).I16(900).I16(100).I16(100);
  wmf.U32(3).U16(0);
  TOfficeArtBytes body;
  for (int i = 0; i < 16; ++i) body.U8(0x22);
  body.U32(static_cast<uint32_t>(wmf.Size())).U32(0).U32(0).U32(0).U32(0).U32(914400).U32(457200);
  body.U32(static_cast<uint32_t>(wmf.Size())).U8(0xFE).U8(0xFE).Append(wmf);
  return B().Record(kBlipWmf, 0x216, 0, body);
}

// An FBSE record, its blip after it.
TOfficeArtBytes Fbse(const TOfficeArtBytes& Blip) {
  TOfficeArtBytes body;
  body.U8(6).U8(6);
  for (int i = 0; i < 16; ++i) body.U8(0x33);
  body.U16(0xFF).U32(static_cast<uint32_t>(Blip.Size())).U32(1).U32(0).U8(0).U8(0).U8(0).U8(0);
  return B().Record(kFbse, 6, 2, body.Append(Blip));
}

// A picture-frame shape whose property table holds the 16.16 crops given.
TOfficeArtBytes Shape(const std::vector<std::pair<uint16_t, double>>& Crops = {}) {
  TOfficeArtBytes body;
  body.Record(kFsp, 75, 2, B().U32(1025).U32(0xA00));
  TOfficeArtBytes props;
  for (const auto& [id, fraction] : Crops) props.U16(id).I32(static_cast<int32_t>(fraction * 65536));
  if (!Crops.empty()) body.Record(kFopt, static_cast<uint16_t>(Crops.size()), 3, props);
  return B().Container(kSpContainer, body);
}

struct TPicf {
  int16_t DxaGoal = 1500;
  int16_t DyaGoal = 750;
  uint16_t Mx = 1000;
  uint16_t My = 1000;
  uint16_t Mm = 0x64;
  // 0: the PICF's own length and its data.
  int64_t Lcb = 0;
};

// A PICF and its data: the shape record and the FBSE after it.
TOfficeArtBytes Picture(const TPicf& P, const TOfficeArtBytes& Data) {
  TOfficeArtBytes picf;
  const int64_t lcb = P.Lcb ? P.Lcb : 68 + Data.Size();
  picf.U32(static_cast<uint32_t>(lcb)).U16(68).U16(P.Mm);
  while (picf.Size() < 28) picf.U8(0);
  picf.I16(P.DxaGoal).I16(P.DyaGoal).U16(P.Mx).U16(P.My);
  while (picf.Size() < 68) picf.U8(0);
  return picf.Append(Data);
}

// A document whose Data stream holds Bytes, writing into one div.
class TPictureDocument : public vyk::TWordDocument {
 public:
  std::vector<std::unique_ptr<vyk::TWordParaStyle>> Styles;
  using vyk::TWordDocument::WriteInlinePicture;

  explicit TPictureDocument(const TOfficeArtBytes& Data) {
    FFib[0] = 0xEC;
    FFib[1] = 0xA5;
    FDataStream = Data.Stream();
    FRoot.reset(vyk::THtmlNode::Create(String()));
    FRoot->Parse(u"<div></div>", true);
    FBodyNode = FNode = static_cast<vyk::THtmlNode*>(FRoot->GetNode(0));
  }
  std::string Html() const { return Utf8(FBodyNode->InnerHTML()); }
  // One run of the picture character with these properties at FC 100.
  void PictureRun(std::vector<vyk::TWordProperty> Props) {
    Styles.push_back(std::make_unique<vyk::TWordParaStyle>());
    Styles.back()->DirectProps.Props = std::move(Props);
    FCharRuns.assign(1, {100, 101, Styles.back().get()});
    vyk::TCSSStyleSet css;
    WriteRunText(u"\x01", 100, 101, 0, css);
  }
};

std::string PngUri() {
  const vyk::THtBytes bytes(kPng.begin(), kPng.end());
  return "data:image/png;base64," + Utf8(vyk::HtBase64Encode(bytes));
}

TEST(WordPictures, GoalSizeScaleAndCrop) {
  struct TCase {
    const char* What;
    TPicf Picf;
    std::vector<std::pair<uint16_t, double>> Crops;
    std::string Html;
  };
  const std::string src = " src=\"" + PngUri() + "\"";
  const TCase cases[] = {
      {"goal size", {}, {}, "<img height=\"50\"" + src + " width=\"100\"/>"},
      {"half scale", {.Mx = 500, .My = 2000}, {}, "<img height=\"100\"" + src + " width=\"50\"/>"},
      // 100 px of a 400 px goal cut at the left: the 300 px left show the picture at
      // 400 / 300 of its size, so the img is 533 wide and shifted by the scaled crop.
      {"left crop",
       {.DxaGoal = 6000},
       {{kCropFromLeft, 0.25}},
       "<div style=\"position:relative;display:inline-block;overflow:hidden;width:400px;height:50px;\"><img "
       "height=\"50\"" +
           src + " style=\"position:absolute;left:-133px;top:0px;\" width=\"533\"/></div>"},
      {"top and right crop",
       {.DxaGoal = 6000, .DyaGoal = 3000, .Mx = 500, .My = 500},
       {{kCropFromTop, 0.5}, {kCropFromRight, 0.5}},
       "<div style=\"position:relative;display:inline-block;overflow:hidden;width:200px;height:100px;\"><img "
       "height=\"200\"" +
           src + " style=\"position:absolute;left:0px;top:-100px;\" width=\"400\"/></div>"},
      // A crop that leaves nothing visible is no crop.
      {"all cut", {.DxaGoal = 6000}, {{kCropFromLeft, 0.5}, {kCropFromRight, 0.5}},
       "<img height=\"50\"" + src + " width=\"400\"/>"},
      // The shape's name follows a PICF of mm 0x66.
      {"named", {.Mm = 0x66}, {}, "<img height=\"50\"" + src + " width=\"100\"/>"},
  };
  for (const TCase& c : cases) {
    TOfficeArtBytes data = c.Picf.Mm == 0x66 ? B().U8(3).Ascii("abc") : B();
    data.Append(Shape(c.Crops)).Append(Fbse(PngBlip(kPng)));
    TPictureDocument doc(Picture(c.Picf, data));
    doc.WriteInlinePicture(0);
    EXPECT_EQ(doc.Html(), c.Html) << c.What;
    EXPECT_EQ(doc.FPictures.size(), 1u) << c.What;
    ASSERT_EQ(doc.FShapes ? doc.FShapes->Count() : 0, 1) << c.What;
    // The shape leaves its picture to the img.
    EXPECT_EQ(doc.FShapes->GetShape(0)->WordInlinePicture, 1) << c.What;
  }
}

TEST(WordPictures, LazyLinksNameThePicturesInOrderAndGetImageReadsThem) {
  const TOfficeArtBytes first = Picture({}, Shape().Append(Fbse(PngBlip(kPng))));
  const std::string second = std::string("\xFF\xD8\xFF\xE0", 4) + "jpeg bytes";
  TOfficeArtBytes data = first;
  data.Append(Picture({}, Shape().Append(Fbse(PngBlip(second)))));
  TPictureDocument doc(data);
  doc.EmbedImages = false;
  doc.ImageUrlPrefix = u"img?name=";
  doc.WriteInlinePicture(0);
  doc.WriteInlinePicture(static_cast<int32_t>(first.Size()));
  EXPECT_EQ(doc.Html(),
            "<img height=\"50\" loading=\"lazy\" src=\"img?name=P0\" width=\"100\"/>"
            "<img height=\"50\" loading=\"lazy\" src=\"img?name=P1\" width=\"100\"/>");
  const vyk::THtBytes p0 = doc.GetImage(u"P0");
  const vyk::THtBytes p1 = doc.GetImage(u"P1");
  EXPECT_EQ(std::string(p0.begin(), p0.end()), kPng);
  EXPECT_EQ(std::string(p1.begin(), p1.end()), second);
  EXPECT_TRUE(doc.GetImage(u"P2").empty());
  // The media type comes from the bytes, not from the blip's kind.
  TPictureDocument embedded(data);
  embedded.WriteInlinePicture(static_cast<int32_t>(first.Size()));
  EXPECT_NE(embedded.Html().find("src=\"data:image/jpeg;base64,"), std::string::npos) << embedded.Html();
}

TEST(WordPictures, MetafilesAreSvgEvenWithoutImages) {
  TPictureDocument doc(Picture({}, Shape().Append(Fbse(WmfBlip()))));
  doc.Images = false;
  doc.WriteInlinePicture(0);
  const std::string html = doc.Html();
  EXPECT_EQ(html.rfind("<svg", 0), 0u) << html;
  EXPECT_EQ(doc.FPictures.size(), 1u);
  // A bitmap with images off writes nothing but keeps its name.
  TPictureDocument bitmap(Picture({}, Shape().Append(Fbse(PngBlip(kPng)))));
  bitmap.Images = false;
  bitmap.WriteInlinePicture(0);
  EXPECT_EQ(bitmap.Html(), "");
  EXPECT_EQ(bitmap.FPictures.size(), 1u);
}

TEST(WordPictures, PicturesWithoutBytesOrWithLyingPicfsWriteNothing) {
  struct TCase {
    const char* What;
    TOfficeArtBytes Data;
    int32_t Offset;
    size_t Pictures;
  };
  const TOfficeArtBytes good = Picture({}, Shape().Append(Fbse(PngBlip(kPng))));
  TOfficeArtBytes noBlip = Picture({}, Shape().Append(B().Record(kFbse, 6, 2, B().U8(6).U8(6).U32(0))));
  TOfficeArtBytes notAPicture = Picture({}, Shape().Append(Fbse(PngBlip("plain text, no picture"))));
  TOfficeArtBytes noFbse = Picture({}, Shape().Append(Shape()));
  const TCase cases[] = {
      {"FBSE without bytes", noBlip, 0, 0},
      {"bytes of no picture type", notAPicture, 0, 1},
      {"no FBSE", noFbse, 0, 0},
      {"offset past the stream", good, static_cast<int32_t>(good.Size()), 0},
      {"PICF cut by the stream's end", good, static_cast<int32_t>(good.Size()) - 40, 0},
      {"negative offset", good, -1, 0},
      {"lcb past the stream", Picture({.Lcb = 0x7FFFFFFF}, Shape().Append(Fbse(PngBlip(kPng)))), 0, 0},
      {"lcb below the PICF", Picture({.Lcb = 20}, Shape().Append(Fbse(PngBlip(kPng)))), 0, 0},
      // The lcb ends before the FBSE: the shape alone is read.
      {"lcb ends at the shape", Picture({.Lcb = 68 + Shape().Size()}, Shape().Append(Fbse(PngBlip(kPng)))), 0, 0},
      {"PICF alone", Picture({}, B()), 0, 0},
  };
  for (const TCase& c : cases) {
    TPictureDocument doc(c.Data);
    EXPECT_NO_THROW(doc.WriteInlinePicture(c.Offset)) << c.What;
    EXPECT_EQ(doc.Html(), "") << c.What;
    EXPECT_EQ(doc.FPictures.size(), c.Pictures) << c.What;
  }
}

TEST(WordPictures, HugeGoalsAndScalesStayWithinTheLimit) {
  // 32767 twips at 65535 thousandths is over 140000 px; a crop that leaves almost nothing
  // scales by the inverse of what is left.
  TPictureDocument doc(Picture({.DxaGoal = 32767, .DyaGoal = -32768, .Mx = 65535, .My = 65535},
                               Shape({{kCropFromLeft, 0.99998}}).Append(Fbse(PngBlip(kPng)))));
  doc.WriteInlinePicture(0);
  const std::string limit = std::to_string(vyk::TWordDocument::kMaxPicturePx);
  EXPECT_EQ(doc.Html(),
            "<div style=\"position:relative;display:inline-block;overflow:hidden;width:" + limit +
                "px;height:0px;\"><img height=\"0\" src=\"" + PngUri() + "\" style=\"position:absolute;left:-" + limit +
                "px;top:0px;\" width=\"" + std::to_string(2 * vyk::TWordDocument::kMaxPicturePx) + "\"/></div>");
}

TEST(WordPictures, ThePictureCharacterWritesThePictureAtItsLocation) {
  TOfficeArtBytes data = B().Ascii("pad!");
  data.Append(Picture({}, Shape().Append(Fbse(PngBlip(kPng)))));
  const auto location = [](uint32_t V) {
    return vyk::TWordProperty{0x6A03, {static_cast<uint8_t>(V), static_cast<uint8_t>(V >> 8), 0, 0}};
  };
  TPictureDocument doc(data);
  doc.PictureRun({location(4)});
  EXPECT_EQ(doc.Html(), "<img height=\"50\" src=\"" + PngUri() + "\" width=\"100\"/>");
  // sprmCFData marks the character as a form field's data, not a picture.
  TPictureDocument field(data);
  field.PictureRun({location(4), vyk::TWordProperty{0x0806, {1}}});
  EXPECT_EQ(field.Html(), "");
}

// The corpus files' inline pictures beside LibreOffice 24.2's PDF of the same files
// (pdfimages -list, pages looked at): testCroppedPictures.doc shows two JPEG pictures of
// 800 x 600, "Sunset" scaled to 216 x 163 px without a crop (LibreOffice lists it at
// 675 x 506 only because it resamples to 300 ppi) and "Winter" cut to 611 x 411 px.
TEST(WordPictures, CorpusInlinePictures) {
  struct TCase {
    const char* File;
    size_t Pictures;
    size_t Cropped;
  };
  const TCase cases[] = {
      {"document_testCroppedPictures.doc", 2, 1},
  };
  for (const TCase& c : cases) {
    const std::filesystem::path file = CorpusDir() / "doc" / c.File;
    if (!std::filesystem::exists(file)) GTEST_SKIP() << "no corpus";
    vyk::TWordDocument doc;
    doc.LoadFromFile(platform::Utf8ToString(file.string()));
    const std::string html = Utf8(doc.GetHTML());
    size_t images = 0, cropped = 0;
    for (size_t at = html.find("<img"); at != std::string::npos; at = html.find("<img", at + 1)) ++images;
    for (size_t at = html.find("overflow:hidden"); at != std::string::npos; at = html.find("overflow:hidden", at + 1))
      ++cropped;
    EXPECT_EQ(doc.FPictures.size(), c.Pictures) << c.File;
    EXPECT_EQ(images, c.Pictures) << c.File;
    EXPECT_EQ(cropped, c.Cropped) << c.File;
    EXPECT_NE(html.find("data:image/jpeg;base64,"), std::string::npos) << c.File;
    EXPECT_NE(html.find("overflow:hidden;width:611px;height:411px;\"><img height=\"600\""), std::string::npos) << c.File;
    EXPECT_NE(html.find("style=\"position:absolute;left:-38px;top:-76px;\" width=\"800\""), std::string::npos) << c.File;
    EXPECT_NE(html.find("<img height=\"163\""), std::string::npos) << c.File;
  }
}

}  // namespace
}  // namespace tests::word
