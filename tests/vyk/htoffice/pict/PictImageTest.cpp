#include "vyk/htoffice/pict/PictImage.h"

#include <gtest/gtest.h>

#include "fuzz/MetafileFuzzEntry.h"
#include "platform/rtl/Exception.h"
#include "tests/vyk/htoffice/pict/PictBuilder.h"
#include "tests/vyk/htoffice/pict/PictTestSupport.h"
#include "tests/vyk/htoffice/metafile/MetafileTestSupport.h"

namespace tests::pict {
namespace {

// A 200 x 100 picture with a red pen of width 2, a green background, then Draw's opcodes.
template <class F>
std::vector<uint8_t> Picture(F Draw) {
  TPictBuilder b(0, 0, 100, 200);
  b.Fore(255, 0, 0).Back(0, 128, 0).PenSize(2, 2);
  Draw(b);
  b.End();
  return b.Bytes;
}

std::string Drawn(std::vector<uint8_t> Bytes) { return Body(Pict(Bytes)); }

std::string Error(const std::vector<uint8_t>& Bytes) {
  try {
    Pict(Bytes);
  } catch (const platform::Exception& e) {
    return e.what();
  }
  return "no error";
}

TEST(PictImage, HeadFromTheFrameAndTheHeader) {
  const std::string svg = Pict(Picture([](TPictBuilder&) {}));
  EXPECT_EQ(Head(svg),
            "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" fill=\"none\" "
            "stroke=\"none\" viewBox=\"0 0 200 100\">");
  EXPECT_EQ(metafile::XmlProblems(svg), "");
  // A target rectangle gives the size; a style goes in as it is, escaped.
  EXPECT_EQ(Head(Pict(Picture([](TPictBuilder&) {}), true, {0, 0, 50.5f, 25}, u"a:\"b\"")),
            "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" fill=\"none\" "
            "stroke=\"none\" viewBox=\"0 0 200 100\" width=\"50.5\" height=\"25\" style=\"a:&quot;b&quot;\">");
}

TEST(PictImage, ExtendedHeaderGivesViewBoxAndPhysicalSize) {
  // Frame 0 0 50 100 at 144 dpi, source rectangle 0 0 100 200: drawn 100 x 50.
  TPictBuilder b(0, 0, 50, 100, false);
  b.Op(0x0011).W16(0x02FF);
  b.Op(0x0C00).W16(0xFFFE).W16(0).W32(144 << 16).W32(144 << 16).Rect(0, 0, 100, 200).W32(0);
  b.End();
  EXPECT_EQ(Head(Pict(b.Bytes)),
            "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" fill=\"none\" "
            "stroke=\"none\" viewBox=\"0 0 200 100\" width=\"100\" height=\"50\">");
  // A target rectangle wins over the physical size.
  EXPECT_NE(Head(Pict(b.Bytes, true, {0, 0, 30, 20})).find("width=\"30\" height=\"20\">"), std::string::npos);
  // A version -1 header's fixed rectangle replaces the frame when it is near it.
  TPictBuilder c(0, 0, 50, 100, false);
  c.Op(0x0011).W16(0x02FF);
  c.Op(0x0C00).W16(0xFFFF).W16(0xFFFF).W32(0x8000).W32(0).W32(100 << 16).W32(50 << 16).W32(0);
  c.End();
  EXPECT_NE(Head(Pict(c.Bytes)).find("viewBox=\".5 0 99.5 50\""), std::string::npos) << Head(Pict(c.Bytes));
}

struct TShapeCase {
  const char* Name;
  void (*Draw)(TPictBuilder&);
  const char* Expected;
};

const TShapeCase kShapes[] = {
    {"frameRect", [](TPictBuilder& b) { b.Shape(0x0030, 20, 10, 60, 40); },
     "<rect x=\"10\" y=\"20\" width=\"30\" height=\"40\" stroke=\"#ff0000\" stroke-width=\"2\"/>"},
    {"paintRect", [](TPictBuilder& b) { b.Shape(0x0031, 20, 10, 60, 40); },
     "<rect x=\"10\" y=\"20\" width=\"30\" height=\"40\" fill=\"#ff0000\"/>"},
    // QuickDraw erases with the background colour.
    {"eraseRect", [](TPictBuilder& b) { b.Shape(0x0032, 20, 10, 60, 40); },
     "<rect x=\"10\" y=\"20\" width=\"30\" height=\"40\" fill=\"#008000\"/>"},
    {"invertRect", [](TPictBuilder& b) { b.Shape(0x0033, 20, 10, 60, 40); }, ""},
    {"fillRect", [](TPictBuilder& b) { b.Shape(0x0034, 20, 10, 60, 40); },
     "<rect x=\"10\" y=\"20\" width=\"30\" height=\"40\" fill=\"#008000\"/>"},
    {"paintSameRect", [](TPictBuilder& b) { b.Shape(0x0030, 20, 10, 60, 40).Op(0x0039); },
     "<rect x=\"10\" y=\"20\" width=\"30\" height=\"40\" stroke=\"#ff0000\" stroke-width=\"2\"/>"
     "<rect x=\"10\" y=\"20\" width=\"30\" height=\"40\" fill=\"#ff0000\"/>"},
    {"frameRRect", [](TPictBuilder& b) { b.Op(0x000B).Point(10, 20).Shape(0x0040, 0, 0, 50, 50); },
     "<rect x=\"0\" y=\"0\" width=\"50\" height=\"50\" rx=\"10\" ry=\"5\" stroke=\"#ff0000\" stroke-width=\"2\"/>"},
    {"roundRectWithoutHeight", [](TPictBuilder& b) { b.Op(0x000B).Point(0, 20).Shape(0x0041, 0, 0, 50, 50); },
     "<rect x=\"0\" y=\"0\" width=\"50\" height=\"50\" fill=\"#ff0000\"/>"},
    {"paintOval", [](TPictBuilder& b) { b.Shape(0x0051, 0, 0, 50, 100); },
     "<ellipse rx=\"50\" ry=\"25\" cx=\"50\" cy=\"25\" fill=\"#ff0000\"/>"},
    {"frameSameOval", [](TPictBuilder& b) { b.Shape(0x0033, 0, 0, 50, 100).Op(0x0058); },
     "<ellipse rx=\"50\" ry=\"25\" cx=\"50\" cy=\"25\" stroke=\"#ff0000\" stroke-width=\"2\"/>"},
    // A single vertex is read and not drawn; two make one segment.
    {"polygonOfOneVertex", [](TPictBuilder& b) { b.Poly(0x0070, {{5, 5}}); }, ""},
    {"framePoly", [](TPictBuilder& b) { b.Poly(0x0070, {{5, 10}, {50, 60}}); },
     "\r\n<path fill=\"none\" stroke=\"#ff0000\" stroke-width=\"2\" d=\"M10 5 60 50\"/>"},
    {"paintPoly", [](TPictBuilder& b) { b.Poly(0x0071, {{0, 0}, {0, 10}, {10, 10}}); },
     "\r\n<path fill=\"#ff0000\" stroke=\"none\" d=\"M0 0 10 0 10 10z \"/>"},
    {"fillSamePoly", [](TPictBuilder& b) { b.Poly(0x0073, {{0, 0}, {0, 10}, {10, 10}}).Op(0x007C); },
     "\r\n<path fill=\"#008000\" stroke=\"none\" d=\"M0 0 10 0 10 10z \"/>"},
};

class PictShapes : public ::testing::TestWithParam<TShapeCase> {};

TEST_P(PictShapes, DrawAsSvg) {
  EXPECT_EQ(Drawn(Picture(GetParam().Draw)), GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(Table, PictShapes, ::testing::ValuesIn(kShapes),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST(PictImage, LinesShareOnePathUntilTheStateChanges) {
  const std::string ten = Drawn(Picture([](TPictBuilder& b) {
    for (int16_t i = 0; i < 10; ++i) b.Line(i, 0, i, 50);
  }));
  EXPECT_EQ(metafile::Count(ten, "<path"), 1u);
  EXPECT_EQ(metafile::Count(ten, "M"), 10u);
  EXPECT_NE(ten.find("d=\"M0 0 50 0M0 1 50 1M"), std::string::npos) << ten;
  // A colour change closes the element; LineFrom and ShortLineFrom go on from the pen,
  // and an element they open starts at the pen.
  const std::string s = Drawn(Picture([](TPictBuilder& b) {
    b.Line(0, 0, 10, 10).Op(0x0021).Point(20, 30);
    b.Fore(0, 0, 255).Op(0x0023).W8(5).W8(0xFE);
    b.Op(0x0022).Point(1, 2).W8(3).W8(4);
  }));
  EXPECT_EQ(s,
            "\r\n<path fill=\"none\" stroke=\"#ff0000\" stroke-width=\"2\" d=\"M0 0 10 10 30 20\"/>"
            "\r\n<path fill=\"none\" stroke=\"#0000ff\" stroke-width=\"2\" d=\"M30 20l5 -2 M2 1l3 4 \"/>");
}

TEST(PictImage, ArcsStartAtTwelveAndTurnClockwise) {
  // frameArc from 45 sweeping -90 runs from -45 to 45: across the top of the circle.
  const std::string frame = Drawn(Picture([](TPictBuilder& b) { b.Shape(0x0060, 0, 0, 100, 100).W16(45).W16(0xFFA6); }));
  EXPECT_NE(frame.find("stroke=\"#ff0000\""), std::string::npos) << frame;
  EXPECT_NE(frame.find("d=\"M14.6447 14.6447"), std::string::npos) << frame;
  EXPECT_NE(frame.find("A50 50 0 0 1 85.3553 14.6447 \""), std::string::npos) << frame;
  // A painted arc is a wedge from the centre.
  const std::string paint = Drawn(Picture([](TPictBuilder& b) { b.Shape(0x0061, 0, 0, 100, 100).W16(90).W16(90); }));
  EXPECT_NE(paint.find("d=\"M50 50 100 50A50 50 0 0 1 50 100 z \""), std::string::npos) << paint;
}

TEST(PictImage, ClipsAreGroupsOfRegisteredRectangles) {
  const std::string svg = Pict(Picture([](TPictBuilder& b) {
    b.Clip(0, 0, 50, 100).Shape(0x0031, 0, 0, 10, 10).Clip(5, 5, 6, 6);
    // Text right after a clip starts from its top-left corner.
    b.Op(0x0003).W16(0).Op(0x000D).W16(12).Op(0x0029).W8(7).W8(1).Text("x");
  }));
  EXPECT_EQ(Body(svg),
            "<g clip-path=\"url(#cl1)\"><rect x=\"0\" y=\"0\" width=\"10\" height=\"10\" fill=\"#ff0000\"/></g>"
            "<g clip-path=\"url(#cl2)\"><text x=\"12 \" y=\"5 \" text-anchor=\"start\" style=\"font-family: "
            "&#39;Arial&#39;;font-size:12px;fill:#ff0000;\">x</text></g>");
  EXPECT_NE(svg.find("<defs><clipPath id=\"cl1\"><path d=\"M0 0L100 0L100 50L0 50z\"/></clipPath><clipPath "
                     "id=\"cl2\"><path d=\"M5 5L6 5L6 6L5 6z\"/></clipPath></defs></svg>"),
            std::string::npos)
      << svg;
  EXPECT_EQ(metafile::XmlProblems(svg), "");
}

TEST(PictImage, TextFontsFacesAndNames) {
  const auto text = [](auto Draw) {
    return Drawn(Picture([&](TPictBuilder& b) {
      b.Op(0x000D).W16(10);
      Draw(b);
      b.LongText(40, 5, "A\x8e<");
    }));
  };
  EXPECT_EQ(text([](TPictBuilder& b) { b.Op(0x0003).W16(13).Op(0x0004).W8(7); }),
            "<text x=\"5 \" y=\"40 \" text-anchor=\"start\" style=\"font-family: &#39;Times New Roman&#39;;font-size:10px;"
            "fill:#ff0000;font-weight:bold;font-style:italic;text-decoration:underline;\">A\xC3\xA9&lt;</text>");
  // A name the picture gives the font goes first.
  EXPECT_NE(text([](TPictBuilder& b) { b.FontName(21, "Helvetica").Op(0x0003).W16(21); })
                .find("font-family: &#39;Helvetica&#39;,&#39;Arial&#39;;"),
            std::string::npos);
  // Names with other characters are not kept.
  EXPECT_NE(text([](TPictBuilder& b) { b.FontName(21, "Bad'Name").Op(0x0003).W16(21); })
                .find("font-family: &#39;Arial&#39;;"),
            std::string::npos);
  // Symbol fonts: number 23, or a font named Symbol, take the private-use forms.
  EXPECT_NE(text([](TPictBuilder& b) { b.Op(0x0003).W16(23); }).find("&#39;Symbol&#39;"), std::string::npos);
  EXPECT_NE(text([](TPictBuilder& b) { b.Op(0x0003).W16(23); }).find(">\xEF\x81\x81\xC3\xA9\xEF\x80\xBC<"),
            std::string::npos);
  EXPECT_NE(text([](TPictBuilder& b) { b.FontName(40, "Wingdings").Op(0x0003).W16(40); }).find("&#39;Wingdings&#39;"),
            std::string::npos);
  for (uint16_t number : {0, 2, 13, 22, 300}) {
    const std::string s = text([&](TPictBuilder& b) { b.Op(0x0003).W16(number); });
    const char* family = number == 2 ? "&#39;Tahoma&#39;" : number == 13 ? "&#39;Times New Roman&#39;" : number == 22 ? "&#39;Segoe UI&#39;" : "&#39;Arial&#39;";
    EXPECT_NE(s.find(family), std::string::npos) << number << s;
  }
}

TEST(PictImage, MacRomanText) {
  const std::vector<uint8_t> bytes = {'a', 0x80, 0xA5, 0xDB, 0xF0, 0xFF};
  EXPECT_EQ(vyk::MacRomanToUnicode(bytes), u"a\u00C4\u2022\u20AC\uF8FF\u02C7");
}

TEST(PictImage, UnknownOpcodes) {
  // After drawing in a version-2 picture the rest is left out quietly.
  EXPECT_EQ(Drawn(Picture([](TPictBuilder& b) { b.Shape(0x0031, 0, 0, 1, 1).Op(0x0100).Shape(0x0031, 5, 5, 6, 6); })),
            "<rect x=\"0\" y=\"0\" width=\"1\" height=\"1\" fill=\"#ff0000\"/>");
  EXPECT_EQ(Error(Picture([](TPictBuilder& b) { b.Op(0x0100); })), "Opcode 256");
  EXPECT_EQ(Error(Picture([](TPictBuilder& b) { b.Shape(0x0031, 0, 0, 1, 1).Op(0x8201); })), "Opcode 33281");
  // A version-1 picture: its one-byte opcodes read as 0x1101.
  TPictBuilder v1(0, 0, 10, 10, false);
  v1.W8(0x11).W8(0x01).W8(0xFF);
  EXPECT_EQ(Error(v1.Bytes), "Opcode 4353");
  // Reserved opcodes of every length class are passed over.
  EXPECT_EQ(Drawn(Picture([](TPictBuilder& b) {
              b.Op(0x0024).W16(3).W8(1).W8(2).W8(3).Op(0x0035).Rect(0, 0, 1, 1).Op(0x0065).Rect(0, 0, 1, 1).W32(0);
              b.Op(0x00A1).W16(1).W16(2).W16(0).Op(0x00B5).Op(0x00D0).W32(2).W16(0).Op(0x0BFF);
              for (int i = 0; i < 11; ++i) b.W16(0);
              b.Op(0x0080).W16(10).Rect(0, 0, 1, 1).Op(0xFFFF).W32(0).Shape(0x0031, 1, 1, 2, 2);
            })),
            "<rect x=\"1\" y=\"1\" width=\"1\" height=\"1\" fill=\"#ff0000\"/>");
}

// Two-byte opcodes drawing a large stored polygon again stop adding to the output once
// it passes a budget in proportion to the picture.
TEST(PictImage, RedrawnPolygonsStayWithinTheBudget) {
  TPictBuilder b(0, 0, 100, 100);
  b.Fore(1, 2, 3).Op(0x0071).W16(0x7FFE).Rect(0, 0, 100, 100);
  for (int i = 0; i < 8190; ++i) b.Point(static_cast<int16_t>(i % 100), static_cast<int16_t>(i % 97));
  for (int i = 0; i < 20000; ++i) b.Op(0x0079);
  b.End();
  const std::string svg = Pict(b.Bytes);
  const size_t paths = metafile::Count(svg, "<path");
  EXPECT_GT(paths, 2u);
  EXPECT_LT(paths, 100u);
  EXPECT_LT(svg.size(), 65536 + 64 * b.Bytes.size() + 300000);
}

TEST(PictImage, PolygonSizesAreChecked) {
  // 12: (12 - 2) is not a multiple of 4, so the picture ends there.
  const std::string s = Drawn(Picture([](TPictBuilder& b) {
    b.Shape(0x0031, 0, 0, 1, 1).Op(0x0070).W16(12).Rect(0, 0, 1, 1).W16(0).Shape(0x0031, 5, 5, 6, 6);
  }));
  EXPECT_EQ(s, "<rect x=\"0\" y=\"0\" width=\"1\" height=\"1\" fill=\"#ff0000\"/>");
}

// A picture that lies about a length ends with what was drawn before it.
TEST(PictImage, LyingLengthsEndThePicture) {
  const char* drawn = "<rect x=\"0\" y=\"0\" width=\"1\" height=\"1\" fill=\"#ff0000\"/>";
  const std::vector<void (*)(TPictBuilder&)> liars = {
      [](TPictBuilder& b) { b.Op(0x0001).W16(60000).Rect(0, 0, 1, 1); },
      [](TPictBuilder& b) { b.Op(0x0001).W16(4).Rect(0, 0, 1, 1); },
      [](TPictBuilder& b) { b.Op(0x0070).W16(60002).Rect(0, 0, 1, 1); },
      [](TPictBuilder& b) { b.Op(0x0081).W16(9000).Rect(0, 0, 1, 1); },
      [](TPictBuilder& b) { b.Op(0x0028).Point(1, 1).W8(200).Text("short"); },
      [](TPictBuilder& b) { b.Op(0x00A1).W16(1).W16(5000); },
      [](TPictBuilder& b) { b.Op(0x00D0).W32(0xFFFFFFF0u); },
  };
  for (size_t i = 0; i < liars.size(); ++i) {
    TPictBuilder b(0, 0, 100, 200);
    b.Fore(255, 0, 0).Shape(0x0031, 0, 0, 1, 1);
    liars[i](b);
    b.Shape(0x0031, 5, 5, 6, 6).End();
    // Nothing after the lie is drawn, whatever follows.
    EXPECT_EQ(Drawn(b.Bytes), drawn) << i;
  }
}

TEST(PictImage, EveryCutOfAPictureIsWellFormed) {
  const std::vector<uint8_t> whole = Picture([](TPictBuilder& b) {
    b.Clip(0, 0, 50, 100).Line(0, 0, 10, 10).Shape(0x0060, 0, 0, 50, 50).W16(0).W16(90);
    b.Poly(0x0071, {{0, 0}, {0, 10}, {10, 10}}).Op(0x000D).W16(9).LongText(20, 20, "cut");
  });
  for (size_t n = 0; n <= whole.size(); ++n) {
    const std::vector<uint8_t> part(whole.begin(), whole.begin() + static_cast<ptrdiff_t>(n));
    const std::string svg = Pict(part);
    EXPECT_EQ(fuzz::XmlFault(platform::Utf8ToString(svg)), "") << n;
  }
}

TEST(PictImage, HeaderOffsetOfFiles) {
  const std::vector<uint8_t> v2 = Picture([](TPictBuilder&) {});
  std::vector<uint8_t> withHeader(512, 0);
  withHeader.insert(withHeader.end(), v2.begin(), v2.end());
  EXPECT_EQ(vyk::PictHeaderOffset(withHeader), 512u);
  EXPECT_EQ(vyk::PictHeaderOffset(v2), 0u);
  // A version-1 head with a sane frame counts; one with a huge frame does not.
  EXPECT_EQ(vyk::PictHeaderOffset(std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0, 10, 0, 10, 0x11, 0x01}), 0u);
  EXPECT_EQ(vyk::PictHeaderOffset(std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0x10, 0, 0, 10, 0x11, 0x01}), 512u);
  EXPECT_EQ(vyk::PictHeaderOffset(std::vector<uint8_t>{1, 2, 3}), 512u);
  // A file holding pictures at both offsets is read from 512.
  std::vector<uint8_t> both = v2;
  both.resize(512, 0);
  both.insert(both.end(), v2.begin(), v2.end());
  EXPECT_EQ(vyk::PictHeaderOffset(both), 512u);
}

}  // namespace
}  // namespace tests::pict
