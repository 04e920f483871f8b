// PDF pages to WMF, EMF and EMF+ files, read back through libuemf's parsers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "conversion/xPDF7.h"
#include "platform/imaging/ImagePack.h"
#include "tests/conversion/pdf/MetafileReader.h"
#include "tests/conversion/pdf/PdfTestFiles.h"
#include "tests/support/TestSupport.h"

namespace {

using namespace conversion;
using platform::imaging::TBitmap24;
using tests::pdf::U16;
namespace fs = std::filesystem;

// The pack's own bitmap of a page at dpi, as the metafile's bitmap must hold it.
TBitmap24 PackBitmap(const fs::path& pdf, int page, int dpi) {
  TxPDF pack;
  EXPECT_EQ(pack.LoadFromFile(U16(pdf), u""), 1);
  std::vector<uint8_t> bmp;
  EXPECT_EQ(pack.RenderPageToStream(dpi, page, platform::pdf::rtBmp, bmp), 1);
  platform::imaging::TImageIO io;
  io.LoadFromStream(bmp);
  EXPECT_FALSE(io.Aborted);
  return io.Bitmap();
}

uint32_t Rgb(const TBitmap24& bmp, int x, int y) {
  const uint8_t* p = bmp.ScanLine(y) + x * 3;
  return (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
}

void ExpectSamePicture(const TBitmap24& got, const TBitmap24& want) {
  ASSERT_EQ(got.Width(), want.Width());
  ASSERT_EQ(got.Height(), want.Height());
  int differing = 0;
  for (int y = 0; y < got.Height(); ++y)
    differing += std::memcmp(got.ScanLine(y), want.ScanLine(y), static_cast<size_t>(got.Width()) * 3) != 0;
  EXPECT_EQ(differing, 0) << "rows that differ";
}

struct MetafileCase {
  const char* target;
  std::vector<std::string> pageFiles;
  std::vector<std::string> dumps;
};

class PdfMetafilesTest : public ::testing::TestWithParam<MetafileCase> {
 protected:
  tests::TempDir dir;
};

// Page 1 is A4 (595 x 842 pt), page 2 300 x 200 pt; at 30 dpi they are 248 x 351 and
// 125 x 83 pixels; frames are in hundredths of a millimetre.
// Page 2 is 300 x 200 pt: at 30 dpi 125 x 83.3 pixels, a part pixel counting whole.
const MetafileCase kCases[] = {
    {"m.emf",
     {"m_1.emf", "m_2.emf"},
     {"U_EMR_HEADER bounds=0,0,247,350 frame=0,0,20989,29703 device=300x300px/254x254mm\n"
      "U_EMR_COMMENT EMF+\n"
      "  U_PMR_Header dual dpi=30,30\n"
      "U_EMR_COMMENT EMF+\n"
      "  U_PMR_GetDC\n"
      "U_EMR_STRETCHDIBITS dest=0,0 248x351 src=0,0 248x351 bounds=0,0,247,350 dib=248x351x24\n"
      "U_EMR_COMMENT EMF+\n"
      "  U_PMR_EndOfFile\n"
      "U_EMR_EOF\n",
      "U_EMR_HEADER bounds=0,0,124,83 frame=0,0,10582,7055 device=300x300px/254x254mm\n"
      "U_EMR_COMMENT EMF+\n"
      "  U_PMR_Header dual dpi=30,30\n"
      "U_EMR_COMMENT EMF+\n"
      "  U_PMR_GetDC\n"
      "U_EMR_STRETCHDIBITS dest=0,0 125x84 src=0,0 125x84 bounds=0,0,124,83 dib=125x84x24\n"
      "U_EMR_COMMENT EMF+\n"
      "  U_PMR_EndOfFile\n"
      "U_EMR_EOF\n"}},
    {"m.wmf",
     {"m_1.wmf", "m_2.wmf"},
     {"placeable dst=0,0,248,351 inch=30\n"
      "U_WMR_SETWINDOWORG 0,0\n"
      "U_WMR_SETWINDOWEXT 248,351\n"
      "U_WMR_STRETCHDIB dest=0,0 248x351 src=0,0 248x351 dib=248x351x24\n"
      "U_WMR_EOF\n",
      "placeable dst=0,0,125,84 inch=30\n"
      "U_WMR_SETWINDOWORG 0,0\n"
      "U_WMR_SETWINDOWEXT 125,84\n"
      "U_WMR_STRETCHDIB dest=0,0 125x84 src=0,0 125x84 dib=125x84x24\n"
      "U_WMR_EOF\n"}},
};

TEST_P(PdfMetafilesTest, EveryPageIsAMetafileHoldingItsRendering) {
  const MetafileCase& c = GetParam();
  tests::pdf::MakePdf(dir / "in.pdf", {{595, 842}, {300, 200}}, false);
  ASSERT_TRUE(Convert_PDF_to_Image(U16(dir / "in.pdf"), U16(dir / c.target), false, 0, 30));
  const bool wmf = fs::path(c.target).extension() == ".wmf";
  for (size_t i = 0; i < c.pageFiles.size(); ++i) {
    SCOPED_TRACE(c.pageFiles[i]);
    const tests::metafile::TMetafile m = wmf ? tests::metafile::ReadWmf(tests::metafile::ReadFileBytes(dir / c.pageFiles[i]))
                                             : tests::metafile::ReadEmf(tests::metafile::ReadFileBytes(dir / c.pageFiles[i]));
    EXPECT_EQ(m.error, "");
    EXPECT_EQ(m.dump, c.dumps[i]);
    ExpectSamePicture(m.picture, PackBitmap(dir / "in.pdf", static_cast<int>(i) + 1, 30));
    // The red square at 72..144 pt from the top left, not flipped or turned.
    ASSERT_GT(m.picture.Height(), 50);
    EXPECT_EQ(Rgb(m.picture, 45, 45), 0xFF0000u);
    EXPECT_EQ(Rgb(m.picture, 45, m.picture.Height() - 5), 0xFFFFFFu);
  }
  EXPECT_FALSE(fs::exists(dir / c.target));
  if (wmf) {
    // An outside reader draws the page as the pack does.
    const std::string command = "wmf2gd --maxwidth=248 --maxheight=351 --maxsize -o '" + (dir / "gd.png").string() +
                                "' '" + (dir / "m_1.wmf").string() + "' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    platform::imaging::TImageIO io;
    io.LoadFromFile((dir / "gd.png").string());
    ASSERT_FALSE(io.Aborted);
    const TBitmap24 want = PackBitmap(dir / "in.pdf", 1, 30);
    ASSERT_EQ(io.Bitmap().Width(), want.Width());
    ASSERT_EQ(io.Bitmap().Height(), want.Height());
    int64_t difference = 0;
    for (int y = 0; y < want.Height(); ++y)
      for (int x = 0; x < want.Width() * 3; ++x) difference += std::abs(io.Bitmap().ScanLine(y)[x] - want.ScanLine(y)[x]);
    EXPECT_LT(difference / (want.Width() * want.Height() * 3), 2) << "mean difference per sample";
    EXPECT_EQ(Rgb(io.Bitmap(), 45, 45), 0xFF0000u);
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, PdfMetafilesTest, ::testing::ValuesIn(kCases));

TEST(PdfMetafiles, PlainEmfThroughAStream) {
  tests::TempDir dir;
  tests::pdf::MakePdf(dir / "in.pdf", 1, false);
  TxPDF pack;
  ASSERT_EQ(pack.LoadFromFile(U16(dir / "in.pdf"), u""), 1);
  std::vector<uint8_t> emf;
  ASSERT_EQ(pack.RenderPageToStream(30, 1, platform::pdf::rtEmf, emf), 1);
  const tests::metafile::TMetafile m = tests::metafile::ReadEmf(emf);
  EXPECT_EQ(m.error, "");
  EXPECT_EQ(m.dump,
            "U_EMR_HEADER bounds=0,0,247,350 frame=0,0,20989,29703 device=300x300px/254x254mm\n"
            "U_EMR_STRETCHDIBITS dest=0,0 248x351 src=0,0 248x351 bounds=0,0,247,350 dib=248x351x24\n"
            "U_EMR_EOF\n");
  ExpectSamePicture(m.picture, PackBitmap(dir / "in.pdf", 1, 30));
  // The reader itself notices a file whose header does not agree with its records.
  emf.resize(emf.size() - 20);
  EXPECT_EQ(tests::metafile::ReadEmf(emf).error, "header byte count differs; header record count differs; no end record last; ");
}

}  // namespace
