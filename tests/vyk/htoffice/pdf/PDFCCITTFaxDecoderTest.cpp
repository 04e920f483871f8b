// The fax decoder: hand-written code streams for its modes, parameters and errors; the
// fixtures of scripts/generate/pdf_fax_fixtures.sh (pictures compressed by libtiff as
// Group 3 and Group 4) against what libtiff reads back from the same TIFF files; the
// corpus's fax images against poppler's pictures of them.
#include <gtest/gtest.h>
#include <tiffio.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"
#include "tests/vyk/htoffice/pdf/PDFCorpusFiles.h"
#include "tests/vyk/htoffice/pdf/PDFFileBuilder.h"
#include "tests/vyk/htoffice/pdf/PDFTestSupport.h"
#include "vyk/htoffice/OfficeErrors.h"
#include "vyk/htoffice/pdf/PDFArray.h"
#include "vyk/htoffice/pdf/PDFCCITTFaxDecoder.h"
#include "vyk/htoffice/pdf/PDFDictionary.h"
#include "vyk/htoffice/pdf/PDFDocument.h"
#include "vyk/htoffice/pdf/PDFImage.h"
#include "vyk/htoffice/pdf/PDFStreamObject.h"

namespace tests::pdf {
namespace {

using namespace vyk;

// "0" and "1" characters (blanks ignored) packed most significant bit first, the last
// byte padded with 0 bits.
THtBytes BitBytes(std::string_view Bits) {
  THtBytes out;
  int n = 0;
  for (const char ch : Bits) {
    if (ch != '0' && ch != '1') continue;
    if (n % 8 == 0) out.push_back(0);
    if (ch == '1') out.back() |= static_cast<uint8_t>(0x80 >> (n % 8));
    ++n;
  }
  return out;
}

std::string HexOf(const THtBytes& Bytes) {
  static const char* kDigits = "0123456789ABCDEF";
  std::string out;
  for (const uint8_t b : Bytes) {
    if (!out.empty()) out += ' ';
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
  }
  return out;
}

std::string Decoded(std::string_view Parms, std::string_view Bits) {
  TParsed parms(Parms);
  TPDFCCITTFaxDecoder decoder(parms.Object.get());
  THtBytes data = BitBytes(Bits);
  decoder.Decode(data);
  return HexOf(data);
}

struct TFaxCase {
  const char* Name;
  const char* Parms;
  const char* Bits;
  const char* Expected;
};

const std::string kWhite1792 = "00000001000";
const TFaxCase kCases[] = {
    {"Group4V0", "<< /K -1 /Columns 8 >>", "1", "FF"},
    {"Group4V0BlackIs1", "<< /K -1 /Columns 8 /BlackIs1 true >>", "1", "00"},
    // EOL, white 8; EOL, white 0, black 8; then six EOLs end the image.
    {"OneDimensionalWithEndOfLines", "<< /K 0 /Columns 8 >>",
     "000000000001 10011  000000000001 00110101 000101  000000000001 000000000001 000000000001 000000000001 "
     "000000000001 000000000001",
     "FF 00"},
    // Fill bits (4, then 8 zero bits) before the end-of-line codes: twelve zero bits or
    // more resynchronise at the next 1 bit.
    {"FillBitsBeforeEndOfLines", "<< /K 0 /Columns 8 >>",
     "0000 000000000001 10011  00000000 000000000001 00110101 000101  000000000001 000000000001 000000000001 "
     "000000000001 000000000001 000000000001",
     "FF 00"},
    // Zero bits up to the end of the data after a row end the picture there.
    {"ZeroBitsToTheEndAfterARow", "<< /K 0 /Columns 8 >>",
     "000000000001 10011 0000000000000000000000000000000000000000", "FF"},
    {"TenColumnsPadWithZeroBits", "<< /K -1 /Columns 10 >>", "1 1", "FF C0 FF C0"},
    {"TenColumnsPadWithOneBitsWithBlackIs1", "<< /K -1 /Columns 10 /BlackIs1 true >>", "1 1", "00 3F 00 3F"},
    // Rows 2 stops after two rows although a third follows.
    {"RowsStopOneDimensionalDecoding", "<< /K 0 /Columns 8 /Rows 2 >>", "10011 10011 10011", "FF FF"},
    // Group 4 goes on to the end code whatever Rows says.
    {"Group4GoesToTheEndCode", "<< /K -1 /Columns 8 /Rows 1 >>", "1 1 1 000000000001 000000000001", "FF FF FF"},
    // Horizontal mode: white 3, black 2; then V0 follows the row above.
    {"HorizontalThenVertical", "<< /K -1 /Columns 8 >>", "001 1000 11 1  1 1 1", "E7 E7"},
    // White 4, black 4; then VL1 on the first change of the row above, and V0 on the
    // element after it, the row's end.
    {"VerticalLeftOfTheFirstChangeThenTheNext", "<< /K -1 /Columns 8 >>", "001 1011 011 010 1", "F0 E0"},
    // Horizontal pairs with an empty run: white 0 and black 3, white 5 and black 0; then
    // V0 on a change at column 0, black 1 and white 0, V0, V0.
    {"HorizontalModeWithEmptyRuns", "<< /K -1 /Columns 8 >>",
     "001 00110101 10 001 1100 0000110111 1 001 010 00110101 1 1", "1F 1F"},
    // Rows of 64 columns: white 8, black 8, white 48; the same by V0 codes; black one
    // pixel longer (VR1); all white by horizontal mode; all white again by V0. A row the
    // same as the one above takes its bytes, the rows after it are their own.
    {"RepeatedRowsThenOthers", "<< /K -1 /Columns 64 >>",
     "001 10011 000101 1  1 1 1  1 011 1  001 11011 00110101 0000110111  1  000000000001 000000000001",
     "FF 00 FF FF FF FF FF FF FF 00 FF FF FF FF FF FF FF 00 7F FF FF FF FF FF FF FF FF FF FF FF FF FF "
     "FF FF FF FF FF FF FF FF"},
    // One-dimensional rows keep no row above: a white row after a black one is white.
    {"OneDimensionalWhiteRowAfterABlackRow", "<< /K 0 /Columns 64 /Rows 2 >>",
     "00110101 0000001111 0000110111  11011 00110101",
     "00 00 00 00 00 00 00 00 FF FF FF FF FF FF FF FF"},
    // Short runs: white 2; black 1, white 3; black 2, white 4; black 3, white 1, the last
    // pair ending the row; twice.
    {"ShortRunsToTheRowsEnd", "<< /K 0 /Columns 16 /Rows 2 >>",
     "000000000001 0111 010 1000 11 1011 10 000111  000000000001 0111 010 1000 11 1011 10 000111", "DC F1 DC F1"},
    // White 3, black 5 ending the row; the next row's white 8 is no part of it.
    {"ABlackRunEndsTheRowBeforeTheNextRowsWhite", "<< /K 0 /Columns 8 /Rows 2 >>", "1000 0011 10011", "E0 FF"},
    // White 0, then black 2, white 2, black 4.
    {"ARowStartingBlackThenShortRuns", "<< /K 0 /Columns 8 /Rows 1 >>", "00110101 11 0111 011", "30"},
    // A one-dimensional row of short runs is the row above of the V0 codes after it.
    {"MixedCodingShortRunsThenTheirVerticalCopy", "<< /K 2 /Columns 16 /Rows 2 >>",
     "000000000001 1 0111 010 1000 11 1011 10 000111  000000000001 0 1111111", "DC F1 DC F1"},
    {"ArrayParmsUseTheirDictionary", "[null << /K -1 /Columns 8 >>]", "1", "FF"},
    // Mixed coding, K 2: EOL, tag 1, a one-dimensional row; EOL, tag 0, V0 rows.
    {"MixedCoding", "<< /K 2 /Columns 8 /Rows 2 >>", "000000000001 1 10011 000000000001 0 1", "FF FF"},
    // Fewer two-dimensional rows than K allows: a one-dimensional row early, and the
    // picture ending inside a run (mended: both were refused).
    {"MixedCodingWithAnEarlyOneDimensionalRow", "<< /K 4 /Columns 8 /Rows 2 >>",
     "000000000001 1 10011 000000000001 1 10011", "FF FF"},
    {"MixedCodingEndingInsideARun", "<< /K 4 /Columns 8 /Rows 3 >>",
     "000000000001 1 10011 000000000001 0 1 000000000001 0 1", "FF FF FF"},
};

class FaxCases : public ::testing::TestWithParam<TFaxCase> {};

TEST_P(FaxCases, Decode) {
  const TFaxCase& c = GetParam();
  EXPECT_EQ(Decoded(c.Parms, c.Bits), c.Expected);
}

INSTANTIATE_TEST_SUITE_P(PDFCCITTFaxDecoder, FaxCases, ::testing::ValuesIn(kCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST(PDFCCITTFaxDecoder, AMakeUpCodeAndATerminatingCodeMakeOneRun) {
  // White 1792 + 5, black 192 + 11: 2000 pixels.
  TParsed parms("<< /K 0 /Columns 2000 /Rows 1 >>");
  TPDFCCITTFaxDecoder decoder(parms.Object.get());
  THtBytes row = BitBytes(kWhite1792 + " 1100 000011001001 0000101");
  decoder.Decode(row);
  ASSERT_EQ(row.size(), 250u);
  for (size_t i = 0; i < 224; ++i) ASSERT_EQ(row[i], 0xFF) << i;
  EXPECT_EQ(row[224], 0xF8);  // pixels 1792 to 1796 white, 1797 on black
  for (size_t i = 225; i < 250; ++i) ASSERT_EQ(row[i], 0x00) << i;
}

TEST(PDFCCITTFaxDecoder, CodingErrorsRaiseAndOutsizedPicturesAreRefused) {
  // VR1 past the row's end; an end code inside a row; a horizontal run of a code not in
  // the tables; mixed coding without its first end-of-line; a white run past the row's
  // end after a short black one.
  for (const auto& [parms, bits] : std::vector<std::pair<std::string, std::string>>{
           {"<< /K -1 /Columns 8 >>", "011"},
           {"<< /K -1 /Columns 8 >>", "001 1000 11 000000000001"},
           {"<< /K -1 /Columns 8 >>", "001 00000000 0000000"},
           {"<< /K 2 /Columns 8 >>", "1 10011"},
           {"<< /K 0 /Columns 8 >>", "1000 11 1100"},
           {"<< /K -1 /Columns 2000000 >>", "1"},
           {"<< /K -1 /Columns 100000 /Rows 100000 >>", "1"}}) {
    EXPECT_THROW(Decoded(parms, bits), EHtOfficeFileCorrupted) << parms << " " << bits;
  }
  // A row takes one bit: a long stream of V0 codes stops at the bound, not at the memory.
  TParsed parms("<< /K -1 /Columns 100000 >>");
  TPDFCCITTFaxDecoder decoder(parms.Object.get());
  THtBytes data(200000, 0xFF);
  EXPECT_THROW(decoder.Decode(data), EHtOfficeFileCorrupted);
}

// --- real code streams ---

// The rows libtiff reads from a TIFF file, each ceil(width / 8) bytes.
THtBytes LibtiffRows(const std::filesystem::path& File, uint32_t& Width, uint32_t& Height) {
  THtBytes out;
  TIFFSetWarningHandler(nullptr);
  TIFF* tiff = TIFFOpen(File.c_str(), "r");
  if (!tiff) return out;
  TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &Width);
  TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &Height);
  const tmsize_t line = TIFFScanlineSize(tiff);
  std::vector<uint8_t> row(static_cast<size_t>(line));
  for (uint32_t y = 0; y < Height; ++y) {
    if (TIFFReadScanline(tiff, row.data(), y, 0) < 0) break;
    out.insert(out.end(), row.begin(), row.end());
  }
  TIFFClose(tiff);
  return out;
}

TPDFStreamObject* FirstImage(TPDFDocument& Doc) {
  for (uint32_t n = 1; n < 20; ++n) {
    auto* indirect = PdfCast<TPDFIndirectObject>(Doc.GetObjectByNumber(n));
    auto* stream = indirect ? PdfCast<TPDFStreamObject>(indirect->Content()) : nullptr;
    if (stream && stream->Dictionary() && stream->Dictionary()->GetString("Subtype") == "Image") return stream;
  }
  return nullptr;
}

// Whether pixel X of a row is black: in our rows a 0 bit unless BlackIs1.
bool BlackAt(const THtBytes& Rows, size_t RowBytes, uint32_t X, uint32_t Y, bool OneIsBlack) {
  const uint8_t bit = Rows[Y * RowBytes + X / 8] >> (7 - X % 8) & 1;
  return OneIsBlack ? bit == 1 : bit == 0;
}

// The pixels whose colour differs between our rows and Expected's (1 = black), over
// Width x Height.
size_t Differences(const THtBytes& Rows, bool OneIsBlack, const THtBytes& Expected, uint32_t Width, uint32_t Height) {
  const size_t rowBytes = (Width + 7) / 8;
  size_t differences = 0;
  for (uint32_t y = 0; y < Height; ++y)
    for (uint32_t x = 0; x < Width; ++x)
      if (BlackAt(Rows, rowBytes, x, y, OneIsBlack) != BlackAt(Expected, rowBytes, x, y, true)) ++differences;
  return differences;
}

TEST(PDFCCITTFaxDecoder, FixturesDecodeToTheBitsLibtiffGives) {
  const std::filesystem::path folder = DataDir() / "pdf" / "fax";
  int checked = 0;
  for (const char* name : {"noise", "gradient", "wide"}) {
    for (const char* kind : {"g4", "g3", "g3-2d"}) {
      const std::string stem = std::string(name) + "-" + kind;
      SCOPED_TRACE(stem);
      uint32_t width = 0, height = 0;
      const THtBytes expected = LibtiffRows(folder / (stem + ".tif"), width, height);
      ASSERT_FALSE(expected.empty());
      const auto file = ReadPdfFile(folder / (stem + ".pdf"));
      ASSERT_TRUE(file);
      const auto doc = OpenPdf(std::string(file->begin(), file->end()));
      TPDFStreamObject* stream = FirstImage(*doc);
      ASSERT_TRUE(stream);
      TPDFObject* parms = stream->Dictionary()->GetObject("DecodeParms");
      TPDFCCITTFaxDecoder decoder(parms);
      THtBytes rows = stream->GetDecodedBytes();
      decoder.Decode(rows);
      ASSERT_GE(rows.size(), (width + 7) / 8 * height);
      // libtiff's rows hold the coded bits as they are: 1 for a black run.
      EXPECT_EQ(Differences(rows, decoder.FBlackIs1, expected, width, height), 0u);
      ++checked;
    }
  }
  EXPECT_EQ(checked, 9);
}

// The output is made once from Rows and the data and grown past them; the change lists
// are kept on the thread for the next decode. Whatever Rows says (the height, unknown,
// one row, far more rows than the data hold) and in whatever order the widths come
// (300, 100, 2600 and back), the rows are libtiff's, and BlackIs1 gives their exact
// complement, padding included: the white the output starts with is never left wrong.
TEST(PDFCCITTFaxDecoder, RowsAndWidthsInAnyOrderDecodeAlike) {
  const std::filesystem::path folder = DataDir() / "pdf" / "fax";
  int checked = 0;
  for (int pass = 0; pass < 2; ++pass) {
    for (const char* name : {"noise", "wide", "gradient", "wide", "noise"}) {
      for (const char* kind : {"g4", "g3", "g3-2d"}) {
        const std::string stem = std::string(name) + "-" + kind;
        uint32_t width = 0, height = 0;
        const THtBytes expected = LibtiffRows(folder / (stem + ".tif"), width, height);
        ASSERT_FALSE(expected.empty()) << stem;
        const auto file = ReadPdfFile(folder / (stem + ".pdf"));
        ASSERT_TRUE(file);
        const auto doc = OpenPdf(std::string(file->begin(), file->end()));
        TPDFStreamObject* stream = FirstImage(*doc);
        ASSERT_TRUE(stream);
        const size_t rowBytes = (width + 7) / 8;
        for (const int32_t rows : {static_cast<int32_t>(height), 0, 1, static_cast<int32_t>(height) * 1000}) {
          SCOPED_TRACE(stem + " Rows " + std::to_string(rows));
          THtBytes decoded[2];
          for (const bool blackIs1 : {false, true}) {
            TPDFCCITTFaxDecoder decoder(stream->Dictionary()->GetObject("DecodeParms"));
            decoder.FRows = rows;
            decoder.FBlackIs1 = blackIs1;
            THtBytes& out = decoded[blackIs1];
            out = stream->GetDecodedBytes();
            decoder.Decode(out);
            ASSERT_EQ(out.size() % rowBytes, 0u);
            ASSERT_GE(out.size(), rowBytes * (rows == 1 ? 1 : height));
            EXPECT_EQ(Differences(out, blackIs1, expected, width, rows == 1 ? 1 : height), 0u);
          }
          ASSERT_EQ(decoded[0].size(), decoded[1].size());
          for (size_t i = 0; i < decoded[0].size(); ++i)
            ASSERT_EQ(decoded[0][i], static_cast<uint8_t>(~decoded[1][i])) << "byte " << i;
          ++checked;
        }
      }
    }
  }
  EXPECT_EQ(checked, 2 * 5 * 3 * 4);
}

// A P4 picture: its width, height and rows (1 = black).
THtBytes ReadPbm(const std::filesystem::path& File, uint32_t& Width, uint32_t& Height) {
  std::ifstream in(File, std::ios::binary);
  std::string magic;
  in >> magic >> Width >> Height;
  in.get();
  return THtBytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(PDFCCITTFaxDecoder, TheCorpusFaxImagesDecodeAsPopplerShowsThem) {
  const std::filesystem::path file = PdfCorpusDir() / "ccitt_EndOfBlock_false.pdf";
  if (!std::filesystem::exists(file)) GTEST_SKIP() << "no corpus";
  const auto bytes = ReadPdfFile(file);
  ASSERT_TRUE(bytes);
  const auto doc = OpenPdf(std::string(bytes->begin(), bytes->end()));
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    uint32_t width = 0, height = 0;
    const THtBytes expected =
        ReadPbm(DataDir() / "pdf" / "fax" / ("ccitt-eob-00" + std::to_string(i) + ".pbm"), width, height);
    auto* indirect = PdfCast<TPDFIndirectObject>(doc->GetObjectByNumber(static_cast<uint32_t>(6 + i)));
    auto* stream = indirect ? PdfCast<TPDFStreamObject>(indirect->Content()) : nullptr;
    ASSERT_TRUE(stream);
    TPDFCCITTFaxDecoder decoder(stream->Dictionary()->GetObject("DecodeParms"));
    THtBytes rows = stream->GetDecodedBytes();
    decoder.Decode(rows);
    ASSERT_GE(rows.size(), (width + 7) / 8 * height);
    EXPECT_EQ(Differences(rows, decoder.FBlackIs1, expected, width, height), 0u);
  }
}

TEST(PDFCCITTFaxDecoder, AFaxImageBecomesAPictureOfItsRows) {
  TPdfFileBuilder b;
  b.Obj(1, "<< /Type /Catalog /Pages 2 0 R >>");
  b.Obj(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  b.Obj(3, "<< /Type /Page /Parent 2 0 R >>");
  const THtBytes code = BitBytes("001 1000 11 1");
  b.Stream(10,
           "/Subtype /Image /Width 8 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 1 /Filter /CCITTFaxDecode "
           "/DecodeParms << /K -1 /Columns 8 >>",
           std::string(code.begin(), code.end()));
  const auto doc = OpenPdf(b.Finish());
  TPDFStreamObject* stream = FirstImage(*doc);
  ASSERT_TRUE(stream);
  TPDFImage image(stream, nullptr);
  image.Decode();
  ASSERT_TRUE(image.Decoded);
  EXPECT_EQ(image.Kind, TPDFImageKind::CCITT);
  ASSERT_EQ(image.Data.size(), 1u);
  EXPECT_EQ(image.Data[0], 0xE7);
}

}  // namespace
}  // namespace tests::pdf
