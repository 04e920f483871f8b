// RTF pictures: \pict groups and the shape instance of \shppict, written as img
// elements (data URIs or stored pictures) or as inline SVG for metafiles.
#include "vyk/htoffice/rtf/RTFPictures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/MetafileFuzzEntry.h"
#include "tests/support/TestSupport.h"
#include "tests/vyk/htoffice/rtf/RTFDumps.h"
#include "vyk/htoffice/sheets/XLSXShape.h"
#include "vyk/htutils/Digests.h"

namespace tests::rtf {
namespace {

enum class TPictures { Off, Stored, Embedded };

struct TConverted {
  std::string Html;
  std::vector<vyk::THtBytes> Pictures;
};

// Without a converter the document does not load in HTML mode: the processor reads
// into it, and the body's paragraphs are the HTML.
TConverted Convert(std::string_view Rtf, TPictures Mode, bool Converter = true, bool Text = false) {
  const fuzz::TFuzzConverterScope scope(Converter && !vyk::THtDocumentConverter::ImageConverter());
  std::shared_ptr<vyk::IHtImageConverter> saved;
  if (!Converter) {
    saved = vyk::THtDocumentConverter::ImageConverter();
    vyk::THtDocumentConverter::UnRegisterImageConverter();
  }
  vyk::TRTFDocument doc;
  doc.Images = Mode != TPictures::Off;
  doc.EmbedImages = Mode == TPictures::Embedded;
  doc.ImageUrlPrefix = u"pic:";
  doc.SetTextMode(Text);
  TConverted out;
  if (Converter) {
    doc.LoadFromBytes(Bytes(Rtf));
    out.Html = Utf8(doc.GetHTML());
  } else {
    vyk::TRTFProcessor p(Bytes(Rtf), doc);
    p.Parse();
    p.EndPara();
    out.Html = BodyText(p);
  }
  out.Pictures = doc.Pictures;
  if (saved) vyk::THtDocumentConverter::RegisterImageConverter(saved);
  return out;
}

std::string Hex(const vyk::THtBytes& Data) {
  static const char* kDigits = "0123456789abcdef";
  std::string out;
  for (uint8_t b : Data) {
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
  }
  return out;
}

vyk::THtBytes FileBytes(const std::filesystem::path& Path) {
  const std::string text = ReadFileText(Path);
  return {text.begin(), text.end()};
}

const vyk::THtBytes kPng = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 1, 2};
const std::string kPngHex = Hex(kPng);

#define P_(x) "<p class=\"MsoNormal\" style=\"\"><span>" x "</span></p>"

TEST(RTFPictures, StoredPictureAtItsGoalSize) {
  const auto out = Convert("{\\rtf1{\\pict\\pngblip\\picwgoal2880\\pichgoal1440 " + kPngHex + "}}", TPictures::Stored);
  EXPECT_EQ(out.Html, "<img alt=\"\" src=\"pic:0\" width=\"192\" height=\"96\"/>");
  ASSERT_EQ(out.Pictures.size(), 1u);
  EXPECT_EQ(out.Pictures[0], kPng);
  vyk::TRTFDocument doc;
  doc.Pictures = out.Pictures;
  EXPECT_EQ(doc.GetImage(u"0"), kPng);
}

TEST(RTFPictures, ScaleHalvesTheGoal) {
  const auto out = Convert("{\\rtf1{\\pict\\picscalex50\\picwgoal2880\\pichgoal1440 " + kPngHex + "}}",
                           TPictures::Stored);
  EXPECT_EQ(out.Html, "<img alt=\"\" src=\"pic:0\" width=\"96\" height=\"96\"/>");
}

TEST(RTFPictures, HugeGoalsAndScalesStayBounded) {
  const auto out = Convert("{\\rtf1{\\pict\\picscalex2147483647\\picscaley-2147483647\\picwgoal99999999999"
                           "\\pichgoal2147483647 " + kPngHex + "}}",
                           TPictures::Stored);
  // The width is the extent limit in pixels; a negative height is none.
  EXPECT_EQ(out.Html, "<img alt=\"\" src=\"pic:0\"/>");
  const auto wide = Convert("{\\rtf1{\\pict\\picscalex2147483647\\picwgoal2147483647\\pichgoal15 " + kPngHex + "}}",
                            TPictures::Stored);
  EXPECT_EQ(wide.Html, "<img alt=\"\" src=\"pic:0\" width=\"" + std::to_string(vyk::kRTFMaxPictureExtent / 15) +
                           "\" height=\"1\"/>");
}

TEST(RTFPictures, DataUrisTakeTheTypeOfTheirBytes) {
  const std::string jpegHex = "ffd8ffe000104a464946";
  EXPECT_EQ(Convert("{\\rtf1{\\pict\\pngblip " + kPngHex + "}}", TPictures::Embedded).Html,
            "<img alt=\"\" src=\"data:image/png;base64," + Utf8(vyk::HtBase64Encode(kPng)) + "\" />");
  EXPECT_TRUE(Convert("{\\rtf1{\\pict\\jpegblip " + jpegHex + "}}", TPictures::Embedded)
                  .Html.starts_with("<img alt=\"\" src=\"data:image/jpeg;base64,/9j/4AAQSkZJRg==\" "));
  // No known signature: the renderer looks at the bytes.
  EXPECT_TRUE(Convert("{\\rtf1{\\pict 0102}}", TPictures::Embedded)
                  .Html.starts_with("<img alt=\"\" src=\"data:image/bitmap;base64,AQI=\" "));
}

TEST(RTFPictures, BareBitsBecomePngOrNothing) {
  // rgb24.bmp without its file header is a bare DIB of 4 x 2 pixels.
  vyk::THtBytes dib = FileBytes(DataDir() / "images" / "rgb24.bmp");
  dib.erase(dib.begin(), dib.begin() + 14);
  const std::string rtf = "{\\rtf1{\\pict\\dibitmap0\\picwgoal60\\pichgoal30 " + Hex(dib) + "}}";
  const auto png = Convert(rtf, TPictures::Stored);
  EXPECT_EQ(png.Html, "<img alt=\"\" src=\"pic:0\" width=\"4\" height=\"2\"/>");
  ASSERT_EQ(png.Pictures.size(), 1u);
  // The test converter's PNG is the pixel buffer: 4 x 2 pixels.
  EXPECT_GE(png.Pictures[0].size(), 24u);
  EXPECT_NE(png.Pictures[0], dib);
  EXPECT_EQ(Convert(rtf, TPictures::Stored, false).Html, "");
  // Bits that are no DIB are left out.
  EXPECT_EQ(Convert("{\\rtf1{\\pict\\wbitmap0 0102030405}}", TPictures::Stored).Html, "");
}

TEST(RTFPictures, MetafilesBecomeSvgWithAConverter) {
  const vyk::THtBytes wmf = FileBytes(DataDir() / "metafile" / "wmf-y-up.wmf");
  const std::string rtf = "{\\rtf1{\\pict\\wmetafile8\\picw2540\\pich2540\\picwgoal1440\\pichgoal720 " + Hex(wmf) + "}}";
  const auto svg = Convert(rtf, TPictures::Stored);
  EXPECT_TRUE(svg.Html.starts_with("<svg ")) << svg.Html.substr(0, 200);
  // Drawn at the goal size, not at the hundredths of a millimetre of \\picw.
  EXPECT_NE(svg.Html.find("width=\"96"), std::string::npos) << svg.Html.substr(0, 300);
  EXPECT_TRUE(svg.Pictures.empty());
  const auto img = Convert(rtf, TPictures::Stored, false);
  EXPECT_EQ(img.Html, "<img alt=\"\" src=\"pic:0\" width=\"96\" height=\"48\"/>");
  ASSERT_EQ(img.Pictures.size(), 1u);
  EXPECT_EQ(img.Pictures[0], wmf);
}

TEST(RTFPictures, ShapePictureIsPlacedFromItsBounds) {
  const std::string rtf = "{\\rtf1{\\*\\shppict{\\*\\shpinst\\shpleft3000\\shptop1500\\shpright6000\\shpbottom3000"
                          "{\\sp{\\sn fFlipH}{\\sv 0}}}{\\pict\\pngblip " + kPngHex + "}}}";
  // The goal comes from the bounds: 3000 by 1500 twips; left (3000 - 1500) / 15.
  EXPECT_EQ(Convert(rtf, TPictures::Stored).Html,
            "<img alt=\"\" src=\"pic:0\" width=\"200\" height=\"100\" style=\"position: absolute; left: 100px; "
            "top: 50px;\"/>");
  // Truncated toward zero: (0 - 1000 / 2) / 15 is -33.
  EXPECT_EQ(Convert("{\\rtf1{\\*\\shppict{\\*\\shpinst\\shpleft0\\shptop0}{\\pict\\picwgoal1000\\pichgoal1000 " +
                        kPngHex + "}}}",
                    TPictures::Stored)
                .Html,
            "<img alt=\"\" src=\"pic:0\" width=\"66\" height=\"66\" style=\"position: absolute; left: -33px; "
            "top: -33px;\"/>");
}

TEST(RTFPictures, PictureBehindTheDocumentIsDropped) {
  const auto out = Convert("{\\rtf1 a{\\*\\shppict{\\*\\shpinst{\\sp{\\sn fBehindDocument}{\\sv 1}}}{\\pict " + kPngHex +
                               "}}b}",
                           TPictures::Stored);
  EXPECT_EQ(out.Html, P_("ab"));
  EXPECT_TRUE(out.Pictures.empty());
  const auto front = Convert("{\\rtf1{\\*\\shppict{\\*\\shpinst{\\sp{\\sn fBehindDocument}{\\sv 0}}}{\\pict " + kPngHex +
                                 "}}}",
                             TPictures::Stored);
  EXPECT_EQ(front.Html, "<img alt=\"\" src=\"pic:0\"/>");
}

TEST(RTFPictures, ShapePropertiesAreKept) {
  const auto p = Parsed("{\\rtf1{\\*\\shppict{\\*\\shpinst{\\sp{\\sn fillColor}{\\sv 255}}{\\sp{\\sn pib}{\\sv"
                        "{\\pict\\pngblip " + kPngHex + "}}}{\\sp{\\sn x}{\\sv{\\word y}}}}}}");
  EXPECT_EQ(Utf8(p->FShapeProps.at(u"fillColor")), "255");
  EXPECT_EQ(Utf8(p->FShapeProps.at(u"x")), "word");
  // The pib value's picture is the shape's.
  EXPECT_EQ(Utf8(p->FMainDest->Paras.Para(0)->Text).substr(0, 25), "<img alt=\"\" src=\"data:ima");
}

// With pictures off the group goes whole: the state, the names and the destination
// after it are those from before it, in the body, a header and a field result.
TEST(RTFPictures, PicturesOffSkipTheGroupWhole) {
  const auto body = Convert("{\\rtf1{\\b a{\\pict\\pngblip " + kPngHex + "}b{\\*\\shppict{\\pict 00}}c}d}", TPictures::Off);
  EXPECT_EQ(body.Html,
            "<p class=\"MsoNormal\" style=\"\"><span style=\"font-weight:bold;\">abc</span><span>d</span></p>");
  EXPECT_TRUE(body.Pictures.empty());
  const auto header = Convert("{\\rtf1{\\header h{\\pict 00}i}x}", TPictures::Off);
  EXPECT_NE(header.Html.find(P_("hi") "</div>"), std::string::npos) << header.Html;
  const auto field = Convert("{\\rtf1{\\field{\\*\\fldinst PAGEREF x}{\\fldrslt r{\\pict 00}s}}t}", TPictures::Off);
  EXPECT_EQ(field.Html, P_("rst"));
  // Text mode takes no pictures either.
  EXPECT_EQ(Convert("{\\rtf1 a{\\pict 0102}b}", TPictures::Stored, true, true).Html, "ab\r\n");
}

TEST(RTFPictures, PicturesInsideAHeaderAndAFieldStayThere) {
  const auto header = Convert("{\\rtf1{\\header{\\pict " + kPngHex + "}}x}", TPictures::Stored);
  EXPECT_TRUE(header.Html.starts_with("<div id=\"header0\" class=\"pageheader\" style=\"position:running(heading);"
                                      "left: 0%; width: 100%;\"><img alt=\"\" src=\"pic:0\"/></div>"))
      << header.Html;
}

TEST(RTFPictures, BinaryData) {
  const std::string bin = "{\\rtf1{\\pict\\bin4 \x89PNG}}";
  auto out = Convert(bin, TPictures::Stored);
  ASSERT_EQ(out.Pictures.size(), 1u);
  EXPECT_EQ(out.Pictures[0], (vyk::THtBytes{0x89, 'P', 'N', 'G'}));
  // Longer than the rest of the input: what the tokenizer's binary skip accepts.
  out = Convert("{\\rtf1{\\pict\\bin99 \x01\x02\x03", TPictures::Stored);
  ASSERT_EQ(out.Pictures.size(), 1u);
  EXPECT_EQ(out.Pictures[0], (vyk::THtBytes{1, 2, 3}));
  // A group holding \\bin replaces the bytes read so far.
  out = Convert("{\\rtf1{\\pict 0a0b{\\bin2 \x05\x06}}}", TPictures::Stored);
  ASSERT_EQ(out.Pictures.size(), 1u);
  EXPECT_EQ(out.Pictures[0], (vyk::THtBytes{5, 6}));
}

TEST(RTFPictures, HexText) {
  vyk::THtBytes bytes;
  vyk::AppendPictHex(bytes, u"4A4");
  EXPECT_EQ(bytes, (vyk::THtBytes{0x4A}));
  vyk::AppendPictHex(bytes, u"12zz34");
  EXPECT_EQ(bytes, (vyk::THtBytes{0x4A, 0x12, 0, 0}));
  vyk::AppendPictHex(bytes, u"");
  EXPECT_EQ(bytes.size(), 4u);
}

TEST(RTFPictures, ObjectPlaceholder) {
  EXPECT_EQ(Convert("{\\rtf1 a{\\object{\\result\\objattph b}}}", TPictures::Stored).Html,
            "<p class=\"MsoNormal\" style=\"\"><span>a</span><img alt=\"\" src=\"_embedded\"/><span>b</span></p>");
}

std::string Styles(std::string_view Rtf) {
  const fuzz::TFuzzConverterScope scope(!vyk::THtDocumentConverter::ImageConverter());
  vyk::TRTFDocument doc;
  doc.LoadFromBytes(Bytes(Rtf));
  return Utf8(doc.GetStyles()) + "|" + Utf8(doc.GetHTML());
}

TEST(RTFPictures, PageBackgroundFromTheFillOfItsShape) {
  const std::string font = "{\\rtf1{\\fonttbl{\\f0 Arial;}}";
  const auto css = [&](const std::string& Group) {
    const std::string out = Styles(font + Group + "a}");
    const size_t at = out.find(".docbody");
    return out.substr(at, out.find('}', at) - at + 1) + out.substr(out.find('|'));
  };
  // Red in the low byte.
  EXPECT_EQ(css("{\\*\\background{\\shp{\\*\\shpinst{\\sp{\\sn fillColor}{\\sv 255}}}}}"),
            ".docbody {font-family: 'Arial';background: #ff0000}|" P_("a"));
  EXPECT_EQ(css("{\\*\\background{\\shp{\\*\\shpinst{\\sp{\\sn fillColor}{\\sv 16711680}}}{\\x y}} z}"),
            ".docbody {font-family: 'Arial';background: #0000ff}|" P_("a"));
  // Its picture stays out of the text.
  EXPECT_EQ(css("{\\*\\background{\\shp{\\*\\shpinst{\\sp{\\sn fillColor}{\\sv 65280}}{\\sp{\\sn pib}{\\sv"
                "{\\pict " + kPngHex + "}}}}}}"),
            ".docbody {font-family: 'Arial';background: #00ff00}|" P_("a"));
  // No number, no shape, or another group: no colour, and the group goes whole.
  EXPECT_EQ(css("{\\*\\background{\\shp{\\*\\shpinst{\\sp{\\sn fillColor}{\\sv red}}}}}"),
            ".docbody {font-family: 'Arial'}|" P_("a"));
  EXPECT_EQ(css("{\\*\\background{\\pict 00} b}"), ".docbody {font-family: 'Arial'}|" P_("a"));
  EXPECT_EQ(css("{\\*\\background{} b}"), ".docbody {font-family: 'Arial'}|" P_("a"));
  EXPECT_EQ(css("{\\*\\background b}"), ".docbody {font-family: 'Arial'}|" P_("a"));
  const auto p = Parsed("{\\rtf1{\\b{\\*\\background{\\shp{\\*\\shpinst{\\sp{\\sn fillColor}{\\sv 1}}}}}c}d}");
  EXPECT_EQ(BodyText(*p), "<span style=\"font-weight:bold;\">c</span><span>d</span>");
  EXPECT_EQ(p->FStack.Count(), 0);
  EXPECT_EQ(p->FDestDepth, 0);
}

TEST(RTFPictures, WriterPicturesAreStored) {
  const std::filesystem::path file = CorpusDir() / "rtf" / "writer.rtf";
  if (!std::filesystem::exists(file)) GTEST_SKIP() << "no corpus";
  const auto out = Convert(ReadFileText(file), TPictures::Stored);
  ASSERT_EQ(out.Pictures.size(), 2u);
  for (const auto& picture : out.Pictures) EXPECT_EQ(Utf8(vyk::PictureTypeOf(picture)), "jpeg");
  EXPECT_EQ(Count(out.Html, "<img alt=\"\" src=\"pic:"), 2u);
}

}  // namespace
}  // namespace tests::rtf
