// Metafiles imported into the PDF pack: placed on a page as vector drawing whose text
// pdftotext finds, at the size the metafile gives, through the player the raster
// canvas's start-up sets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/pdf/PdfPack.h"
#include "platform/pdf/PdfPackMetafile.h"
#include "tests/support/TestSupport.h"
#include "tests/vyk/htoffice/metafile/MetafileFixtures.h"
#include "vyk/htcanvasGDIP/MetafilePdfPage.h"

namespace tests {
namespace {

using platform::pdf::TPdfPack;

#define REQUIRE_TOOL(name)                                                  \
  if (std::system("command -v " name " >/dev/null 2>&1") != 0) {             \
    GTEST_SKIP() << name " is not installed";                                \
  }

// A new document whose one page is the metafile, imported and drawn at its own size.
std::string PageOf(const metafile::TFixture& Picture, const std::filesystem::path& File, double& Width,
                   double& Height) {
  TPdfPack pack;
  pack.NewDocument();
  const int id = pack.ImportEMFFromStream(Picture.Bytes, 0, 0);
  if (id == 0) return "not imported";
  if (pack.SelectImage(id) != 1) return "not selected";
  Width = pack.ImageWidth();
  Height = pack.ImageHeight();
  pack.SetPageDimensions(Width, Height);
  if (pack.DrawImage(0, Height, Width, Height) != 1) return "not drawn";
  if (pack.SaveToFile(File.string()) != 1) return "not saved";
  return {};
}

TEST(MetafilePdfPage, TheStartUpSetsThePacksPlayer) {
  EXPECT_EQ(platform::pdf::MetafilePlayer.Size, &vyk::HtMetafileSizePt);
  EXPECT_EQ(platform::pdf::MetafilePlayer.Page, &vyk::HtMetafilePdfPage);
}

// The text records stay text: pdftotext finds every string of text.emf, and no picture
// of pixels stands in for the page.
TEST(MetafilePdfPage, AnImportedEmfPageKeepsItsText) {
  REQUIRE_TOOL("pdftotext");
  REQUIRE_TOOL("pdfimages");
  TempDir dir;
  double w = 0, h = 0;
  ASSERT_EQ(PageOf(metafile::TextEmf(), dir / "text.pdf", w, h), "");
  // 200 x 100 pixels at 96 to the inch.
  EXPECT_DOUBLE_EQ(w, 150);
  EXPECT_DOUBLE_EQ(h, 75);
  const std::string file = (dir / "text.pdf").string();
  const std::string text = CommandOutput("pdftotext " + file + " -");
  for (const char* word : {"Top", "Base", "Mid"}) EXPECT_NE(text.find(word), std::string::npos) << word << " in " << text;
  EXPECT_EQ(CommandOutput("pdfimages -list " + file + " | tail -n +3 | wc -l"), "0\n");
}

// The shapes land where the picture has them: the page rendered at 96 dots an inch
// shows shapes.emf's colours at its own pixel positions, and a WMF imports too.
TEST(MetafilePdfPage, ShapesLandWhereThePictureHasThem) {
  REQUIRE_TOOL("pdftoppm");
  struct TCase {
    metafile::TFixture (*Make)();
    int X, Y;
    const char* Rgb;
  };
  for (const TCase& c : {TCase{metafile::ShapesEmf, 35, 30, "255 0 0"}, TCase{metafile::ShapesEmf, 100, 30, "0 0 255"},
                         TCase{metafile::ShapesEmf, 72, 12, "255 255 255"}, TCase{metafile::ShapesWmf, 50, 40, "0 255 0"},
                         TCase{metafile::ShapesWmf, 155, 40, "0 0 255"}}) {
    const metafile::TFixture fixture = c.Make();
    TempDir dir;
    double w = 0, h = 0;
    ASSERT_EQ(PageOf(fixture, dir / "page.pdf", w, h), "") << fixture.Name;
    EXPECT_DOUBLE_EQ(w, 150) << fixture.Name;
    EXPECT_DOUBLE_EQ(h, 112.5) << fixture.Name;
    // One pixel as plain text: its three channels.
    const std::string pixel =
        CommandOutput("pdftoppm -r 96 -x " + std::to_string(c.X) + " -y " + std::to_string(c.Y) +
                      " -W 1 -H 1 " + (dir / "page.pdf").string() + " | tail -c 3 | od -An -tu1 | xargs");
    EXPECT_EQ(pixel, std::string(c.Rgb) + "\n") << fixture.Name << " at " << c.X << "," << c.Y;
  }
}

// Bytes that are no metafile import as nothing; an imported picture drawn into a box
// of no size draws nothing.
TEST(MetafilePdfPage, WhatDoesNotPlayIsRefused) {
  TPdfPack pack;
  pack.NewDocument();
  EXPECT_EQ(pack.ImportEMFFromStream({1, 2, 3}, 1, 1), 0);
  std::vector<uint8_t> cut = metafile::ShapesEmf().Bytes;
  cut.resize(60);
  EXPECT_EQ(pack.ImportEMFFromStream(cut, 1, 1), 0);
  const int id = pack.ImportEMFFromStream(metafile::ShapesEmf().Bytes, 1, 1);
  ASSERT_NE(id, 0);
  EXPECT_EQ(pack.DrawImage(0, 100, 0, 100), 0);
  std::vector<uint8_t> pdf;
  EXPECT_FALSE(vyk::HtMetafilePdfPage(metafile::ShapesEmf().Bytes, 1e9, 100, 0, 0, 10, 10, pdf));
  EXPECT_TRUE(pdf.empty());
}

}  // namespace
}  // namespace tests
