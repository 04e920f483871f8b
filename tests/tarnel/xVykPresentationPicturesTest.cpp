// Presentations on their way to a PDF name their pictures: the reader stays beside the
// layout and serves each picture by name, a colour-changed one changed once however
// many times the deck shows it; the HTML written out stays self-contained. Names of
// that form in another reader's HTML read nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "conversion/xWeb.h"
#include "tarnel/xVyk.h"
#include "tests/support/TestSupport.h"
#include "tests/tarnel/PdfTestSupport.h"
#include "tests/vyk/htcanvas/ConverterRegistrySupport.h"
#include "tests/vyk/htoffice/presentation/PptxDeck.h"
#include "vyk/htcanvas/BitmapData.h"
#include "vyk/htcanvas/DocumentConverter.h"
#include "vyk/htoffice/HTMLContainer.h"

namespace tarnel::tests {
namespace {

namespace fs = std::filesystem;
using ::tests::TempDir;

String U16(const fs::path& Path) { return platform::Utf8ToString(Path.string()); }

size_t Count(const std::string& Text, const std::string& What) {
  size_t n = 0;
  for (size_t at = Text.find(What); at != std::string::npos; at = Text.find(What, at + 1)) ++n;
  return n;
}

// Three quarters of a slide's width each: a picture with its white made transparent,
// the same again, and the plain picture.
::tests::office::TPptxDeck ChangedPictureDeck() {
  vyk::THtBitmapData bitmap(40, 20, 24);
  for (int32_t y = 0; y < 20; ++y)
    for (int32_t x = 0; x < 40; ++x) bitmap.SetPixel(x, y, x < 20 ? 0xFFFFFF : 0x2040C0);
  vyk::THtBytes png;
  EXPECT_TRUE(vyk::THtDocumentConverter::ImageConverter()->EncodePNG(bitmap, png));
  const auto pic = [](int Id, int Y, const std::string& Change) {
    return "<p:pic><p:nvPicPr><p:cNvPr id=\"" + std::to_string(Id) +
           "\" name=\"P\"/><p:cNvPicPr/><p:nvPr/></p:nvPicPr><p:blipFill><a:blip r:embed=\"rIdP\">" + Change +
           "</a:blip><a:stretch><a:fillRect/></a:stretch></p:blipFill><p:spPr><a:xfrm><a:off x=\"0\" y=\"" +
           std::to_string(Y) +
           "\"/><a:ext cx=\"3810000\" cy=\"1905000\"/></a:xfrm><a:prstGeom prst=\"rect\"/></p:spPr></p:pic>";
  };
  const std::string change =
      "<a:clrChange><a:clrFrom><a:srgbClr val=\"FFFFFF\"/></a:clrFrom><a:clrTo><a:srgbClr val=\"FFFFFF\">"
      "<a:alpha val=\"0\"/></a:srgbClr></a:clrTo></a:clrChange>";
  ::tests::office::TPptxDeck deck;
  deck.Shapes = pic(4, 0, change) + pic(5, 2000000, change) + pic(6, 4000000, "");
  deck.SlideRels = ::tests::office::PptxRel("rIdP", "image", "../media/image1.png");
  deck.Extra.push_back({"ppt/media/image1.png", std::string(png.begin(), png.end())});
  return deck;
}

TEST(PresentationPicturesByName, AColourChangedPictureReachesThePdfWithItsMaskOnce) {
  TempDir dir;
  const std::vector<uint8_t> bytes = ChangedPictureDeck().Bytes();
  ::tests::WriteFileText(dir / "deck.pptx", std::string(bytes.begin(), bytes.end()));
  ASSERT_TRUE(conversion::HtmlToPdfProc(U16(dir / "deck.pptx"), U16(dir / "deck.pdf")))
      << platform::StringToUtf8(HtmlToPdfFailure());
  EXPECT_EQ(QpdfProblems(dir / "deck.pdf"), "");
  const std::string list = RunTool("pdfimages -list '" + (dir / "deck.pdf").string() + "'");
  // Three uses of two picture objects: the changed picture, drawn twice with its mask,
  // and the plain one.
  std::set<std::string> pictures, masked;
  size_t uses = 0, maskUses = 0;
  std::istringstream rows(list);
  for (std::string line; std::getline(rows, line);) {
    std::istringstream cells(line);
    std::vector<std::string> cell{std::istream_iterator<std::string>(cells), {}};
    if (cell.size() < 11 || (cell[2] != "image" && cell[2] != "smask")) continue;
    EXPECT_EQ(cell[3] + "x" + cell[4], "40x20") << line;
    (cell[2] == "image" ? pictures : masked).insert(cell[10]);
    ++(cell[2] == "image" ? uses : maskUses);
  }
  EXPECT_EQ(uses, 3u) << list;
  EXPECT_EQ(maskUses, 2u) << list;
  EXPECT_EQ(pictures.size(), 2u) << list;
  EXPECT_EQ(masked.size(), 1u) << list;
  // Written as HTML the pictures are inline: the file is whole by itself.
  ASSERT_TRUE(ConvertDocumentToHTML(U16(dir / "deck.pptx"), U16(dir / "deck.html")));
  const std::string html = ::tests::ReadFileText(dir / "deck.html");
  EXPECT_EQ(Count(html, "src=\"data:image/PNG;base64,"), 3u);
  EXPECT_EQ(html.find("tessivo-reader:"), std::string::npos);
}

// A reader that does not serve its pictures by name: such a name reads nothing.
class TNamingConverter : public vyk::IHtDocumentConverter {
 public:
  String FiletoHTML(const String&, const vyk::THtPasswordEvent&) override {
    return u"<p>Reader words</p><img src=\"tessivo-reader:0\"><img src=\"tessivo-reader:../../etc/hostname\">";
  }
  String StreamtoHTML(platform::TStream&, const vyk::THtPasswordEvent&) override { return {}; }
  String StreamtoText(platform::TStream&, const vyk::THtPasswordEvent&, const vyk::THtTextCallback&) override {
    return {};
  }
  const vyk::THtClassInfo* DocumentClass() override { return &vyk::THTMLContainer::ClassInfo; }
};

TEST(PresentationPicturesByName, AnotherReadersNamesReadNothing) {
  TempDir dir;
  vyk::THtDocumentConverter::RegisterConverter(u"XNM", u"*.xnm", u"Test reader", std::make_shared<TNamingConverter>());
  ::tests::WriteFileText(dir / "a.xnm", "anything");
  const bool converted = conversion::HtmlToPdfProc(U16(dir / "a.xnm"), U16(dir / "a.pdf"));
  vyk::RestoreStartupRegistry();
  ASSERT_TRUE(converted);
  EXPECT_EQ(ImageCount(dir / "a.pdf"), 0u);
}

}  // namespace
}  // namespace tarnel::tests
