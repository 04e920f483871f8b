// The JBIG2 decoder: the MQ decoder on the test sequence of T.88 Annex H; segment
// headers; the corpus's JBIG2 images (scripts/generate/pdf_jbig2_corpus.sh) against
// jbig2dec's pages of them, the features it does not decode refused; fixtures cut
// from those images (globals split off, flags changed) for the edge cases.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/rtl/Exception.h"
#include "tests/support/TestSupport.h"
#include "tests/vyk/htoffice/pdf/PDFCorpusFiles.h"
#include "tests/vyk/htoffice/pdf/PDFPageRun.h"
#include "vyk/htoffice/OfficeErrors.h"
#include "vyk/htoffice/pdf/PDFDocument.h"
#include "vyk/htoffice/pdf/PDFImage.h"
#include "vyk/htoffice/pdf/PDFPage.h"
#include "vyk/htoffice/pdf/PDFWarnings.h"
#include "vyk/htoffice/pdf/PDFJBIG2Decoder.h"
#include "vyk/htoffice/pdf/PDFJBIG2Image.h"
#include "vyk/htoffice/pdf/PDFJBIG2Regions.h"
#include "vyk/htutils/Digests.h"

namespace tests::pdf {
namespace {

using namespace vyk;
namespace fs = std::filesystem;

fs::path Jbig2Dir() { return DataDir() / "pdf" / "jbig2"; }

THtBytes ReadBytes(const fs::path& File) {
  std::ifstream in(File, std::ios::binary);
  return THtBytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

THtBytes Hex(std::string_view Text) {
  THtBytes out;
  std::istringstream in{std::string(Text)};
  std::string byte;
  while (in >> byte) out.push_back(static_cast<uint8_t>(std::stoul(byte, nullptr, 16)));
  return out;
}

std::string HexOf(const uint8_t* Data, size_t Size) {
  static const char* kDigits = "0123456789ABCDEF";
  std::string out;
  for (size_t i = 0; i < Size; ++i) {
    if (!out.empty()) out += ' ';
    out += kDigits[Data[i] >> 4];
    out += kDigits[Data[i] & 15];
  }
  return out;
}

std::string Md5Hex(const THtBytes& Bytes) {
  const THtMD5Digest d = HtMD5(Bytes);
  std::string out;
  static const char* kDigits = "0123456789abcdef";
  for (const uint8_t b : d) {
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
  }
  return out;
}

// The message of the exception Decode raises, or "" when it raises none.
std::string Failure(const std::function<void()>& Decode) {
  try {
    Decode();
  } catch (const EHtOfficeFileCorrupted& e) {
    return "corrupted: " + std::string(e.what());
  } catch (const platform::Exception& e) {
    return e.what();
  }
  return "";
}

// A decoded page as PBM rows: 1 black, rows padded to whole bytes.
THtBytes PbmRows(const TJBIG2Image& Page) {
  THtBytes rows;
  const size_t rowBytes = (static_cast<size_t>(Page.Width()) + 7) / 8;
  for (int32_t y = 0; y < Page.Height(); ++y) {
    const uint8_t* line = Page.Line(y);
    THtBytes row(line, line + rowBytes);
    if (Page.Width() % 8) row.back() &= static_cast<uint8_t>(0xFF << (8 - Page.Width() % 8));
    rows.insert(rows.end(), row.begin(), row.end());
  }
  return rows;
}

// One segment of a stream written with short-form headers: where it starts and ends.
struct TSegmentSpan {
  size_t Start, DataStart, End;
  uint32_t Number;
  int Type;
};

std::vector<TSegmentSpan> Segments(const THtBytes& B) {
  std::vector<TSegmentSpan> out;
  size_t p = 0;
  while (p + 11 <= B.size()) {
    TSegmentSpan s{};
    s.Start = p;
    s.Number = uint32_t{B[p]} << 24 | uint32_t{B[p + 1]} << 16 | uint32_t{B[p + 2]} << 8 | B[p + 3];
    s.Type = B[p + 4] & 0x3F;
    const size_t refs = B[p + 5] >> 5;
    p += 6 + refs * (s.Number <= 256 ? 1 : s.Number <= 65536 ? 2 : 4) + ((B[p + 4] & 0x40) ? 4 : 1);
    const uint32_t length = uint32_t{B[p]} << 24 | uint32_t{B[p + 1]} << 16 | uint32_t{B[p + 2]} << 8 | B[p + 3];
    s.DataStart = p + 4;
    s.End = std::min(B.size(), s.DataStart + length);
    p = s.End;
    out.push_back(s);
  }
  return out;
}

THtBytes Slice(const THtBytes& B, size_t Start, size_t End) {
  return THtBytes(B.begin() + static_cast<ptrdiff_t>(Start), B.begin() + static_cast<ptrdiff_t>(End));
}

// bitmap-symbol's image with its symbol dictionary moved to the globals: the page
// keeps its information and its text region.
bool SplitGlobals(const THtBytes& Whole, THtBytes& Globals, THtBytes& Page) {
  const std::vector<TSegmentSpan> segments = Segments(Whole);
  if (segments.size() != 3 || segments[1].Type != 0) return false;
  Globals = Slice(Whole, segments[1].Start, segments[1].End);
  Page = Slice(Whole, segments[0].Start, segments[0].End);
  const THtBytes text = Slice(Whole, segments[2].Start, segments[2].End);
  Page.insert(Page.end(), text.begin(), text.end());
  return true;
}

// The MQ encoder of the same coder (ITU-T T.88 takes it from T.82; software
// conventions as in T.800 C.2), to write test streams; held to Annex H below.
class TMQEncoder {
 public:
  void Encode(uint8_t& Context, int32_t D) {
    const TJBig2QeRow& row = kJBig2QeTable[Context >> 1];
    const uint32_t qe = row.Qe >> 16;
    int32_t mps = Context & 1;
    A -= qe;
    if (D == mps) {
      if ((A & 0x8000) == 0) {
        if (A < qe)
          A = qe;
        else
          C += qe;
        Context = static_cast<uint8_t>(row.NMPS << 1 | mps);
        Renormalize();
      } else {
        C += qe;
      }
    } else {
      if (A < qe)
        C += qe;
      else
        A = qe;
      if (row.Switch) mps = 1 - mps;
      Context = static_cast<uint8_t>(row.NLPS << 1 | mps);
      Renormalize();
    }
  }
  // FLUSH, with the 0xFF 0xAC marker that ends the data.
  THtBytes Finish() {
    const uint32_t temp = C + A;
    C |= 0xFFFF;
    if (C >= temp) C -= 0x8000;
    C <<= CT;
    ByteOut();
    C <<= CT;
    ByteOut();
    if (B != 0xFF) Put(0xFF);
    Put(0xAC);
    if (Started) Out.push_back(B);
    return Out;
  }

 private:
  void Renormalize() {
    do {
      A <<= 1;
      C <<= 1;
      if (--CT == 0) ByteOut();
    } while ((A & 0x8000) == 0);
  }
  void Put(uint8_t Byte) {
    if (Started) Out.push_back(B);
    Started = true;
    B = Byte;
  }
  void ByteOut() {
    if (B == 0xFF) {
      Put(static_cast<uint8_t>(C >> 20));
      C &= 0xFFFFF;
      CT = 7;
    } else if (C < 0x8000000) {
      Put(static_cast<uint8_t>(C >> 19));
      C &= 0x7FFFF;
      CT = 8;
    } else {
      ++B;
      if (B == 0xFF) {
        C &= 0x7FFFFFF;
        Put(static_cast<uint8_t>(C >> 20));
        C &= 0xFFFFF;
        CT = 7;
      } else {
        Put(static_cast<uint8_t>(C >> 19));
        C &= 0x7FFFF;
        CT = 8;
      }
    }
  }

  uint32_t A = 0x8000, C = 0;
  int32_t CT = 12;
  uint8_t B = 0;
  bool Started = false;
  THtBytes Out;
};

// The bits of an integer as T.88 A.2 codes them, each with the context PREV.
void EncodeInteger(TMQEncoder& Encoder, uint8_t* Contexts, int64_t Value, bool OutOfBand) {
  uint32_t prev = 1;
  auto bit = [&](int32_t D) {
    Encoder.Encode(Contexts[prev], D);
    prev = prev < 256 ? (prev << 1 | static_cast<uint32_t>(D)) : (((prev << 1 | static_cast<uint32_t>(D)) & 511) | 256);
  };
  const int64_t magnitude = OutOfBand ? 0 : (Value < 0 ? -Value : Value);
  bit(OutOfBand || Value < 0 ? 1 : 0);
  static const struct {
    int64_t Below;
    int32_t Prefix, Bits;
    int64_t Offset;
  } kRanges[] = {{4, 0, 2, 0}, {20, 1, 4, 4}, {84, 2, 6, 20}, {340, 3, 8, 84}, {4436, 4, 12, 340}, {INT64_MAX, 5, 32, 4436}};
  for (const auto& range : kRanges) {
    if (magnitude >= range.Below) continue;
    for (int32_t i = 0; i < range.Prefix; ++i) bit(1);
    if (range.Prefix < 5) bit(0);
    for (int32_t i = range.Bits - 1; i >= 0; --i) bit(static_cast<int32_t>((magnitude - range.Offset) >> i & 1));
    break;
  }
}

// --- the MQ decoder ---

// T.88 H.2: the encoded test sequence decodes, with one context, to the data of H.1.
TEST(PDFJBIG2, AnnexHTestSequence) {
  const THtBytes encoded = Hex(
      "84 C7 3B FC E1 A1 43 04 02 20 00 00 41 0D BB 86 F4 31 7F FF 88 FF 37 47 1A DB 6A DF FF AC");
  TJBig2Stream stream(encoded.data(), encoded.size());
  TJBig2State state(stream);
  uint8_t context = 0;
  THtBytes decoded(32, 0);
  for (size_t i = 0; i < 256; ++i)
    if (state.DecodeBit(context)) decoded[i / 8] |= static_cast<uint8_t>(0x80 >> (i % 8));
  EXPECT_EQ(HexOf(decoded.data(), decoded.size()),
            "00 02 00 51 00 00 00 C0 03 52 87 2A AA AA AA AA 82 C0 20 00 FC D7 9E F6 BF 7F ED 90 4F 46 A3 BF");
}

TEST(PDFJBIG2, TheTestEncoderWritesTheAnnexHSequence) {
  const THtBytes data = Hex(
      "00 02 00 51 00 00 00 C0 03 52 87 2A AA AA AA AA 82 C0 20 00 FC D7 9E F6 BF 7F ED 90 4F 46 A3 BF");
  TMQEncoder encoder;
  uint8_t context = 0;
  for (size_t i = 0; i < 256; ++i) encoder.Encode(context, data[i / 8] >> (7 - i % 8) & 1);
  const THtBytes encoded = encoder.Finish();
  EXPECT_EQ(HexOf(encoded.data(), encoded.size()),
            "84 C7 3B FC E1 A1 43 04 02 20 00 00 41 0D BB 86 F4 31 7F FF 88 FF 37 47 1A DB 6A DF FF AC");
}

// Every range of A.2 at its edges, in each of the thirteen context arrays at once, and
// symbol IDs of 5 bits between them.
TEST(PDFJBIG2, IntegersAndSymbolIDsDecodeAsCoded) {
  const int64_t values[] = {0, 1, 3, 4, 19, 20, 83, 84, 339, 340, 4435, 4436, 70000, 0x7FFFFFFF,
                            -1, -3, -4, -20, -84, -340, -4436, -0x7FFFFFFF};
  TMQEncoder encoder;
  uint8_t contexts[kJBig2IntegerContexts][512] = {};
  uint8_t idContexts[64] = {};
  int32_t n = 0;
  auto encodeId = [&](uint32_t Id) {
    uint32_t prev = 1;
    for (int32_t i = 4; i >= 0; --i) {
      const int32_t d = static_cast<int32_t>(Id >> i & 1);
      encoder.Encode(idContexts[prev], d);
      prev = prev << 1 | static_cast<uint32_t>(d);
    }
  };
  for (const int64_t v : values) {
    EncodeInteger(encoder, contexts[n++ % kJBig2IntegerContexts], v, false);
    encodeId(static_cast<uint32_t>(n * 7 % 32));
  }
  EncodeInteger(encoder, contexts[n % kJBig2IntegerContexts], 0, true);
  const THtBytes data = encoder.Finish();

  TJBig2Stream stream(data.data(), data.size());
  TJBIG2Decoder decoder(stream, 32);
  ASSERT_EQ(decoder.SBSYMCODELEN, 5);
  n = 0;
  for (const int64_t v : values) {
    const auto which = static_cast<TJBig2IntegerContext>(n++ % kJBig2IntegerContexts);
    EXPECT_EQ(decoder.DecodeInteger(which), v);
    EXPECT_FALSE(decoder.OOB) << v;
    EXPECT_EQ(decoder.DecodeIAID(), static_cast<uint32_t>(n * 7 % 32)) << v;
  }
  EXPECT_EQ(decoder.DecodeInteger(static_cast<TJBig2IntegerContext>(n % kJBig2IntegerContexts)), 0);
  EXPECT_TRUE(decoder.OOB);
  decoder.DecodeIAID();
  EXPECT_FALSE(decoder.OOB);
}

TEST(PDFJBIG2, QeTableEndsInItsNonAdaptiveState) {
  // Table E.1: state 46 keeps itself, state 0 switches, and every next state exists.
  EXPECT_EQ(kJBig2QeTable[46].NMPS, 46);
  EXPECT_EQ(kJBig2QeTable[46].NLPS, 46);
  EXPECT_EQ(kJBig2QeTable[0].Switch, 1);
  EXPECT_EQ(kJBig2QeTable[0].Qe, 0x56010000u);
  for (const TJBig2QeRow& row : kJBig2QeTable) {
    EXPECT_LT(row.NMPS, kJBig2QeRows);
    EXPECT_LT(row.NLPS, kJBig2QeRows);
  }
}

TEST(PDFJBIG2, SymbolCodeLength) {
  const THtBytes none;
  TJBig2Stream stream(none.data(), none.size());
  const std::pair<uint32_t, int32_t> cases[] = {{0, 0}, {1, 0}, {2, 1}, {3, 2}, {4, 2}, {5, 3}, {256, 8}, {257, 9}};
  for (const auto& [count, bits] : cases) {
    TJBIG2Decoder decoder(stream, count);
    EXPECT_EQ(decoder.SBSYMCODELEN, bits) << count;
    EXPECT_EQ(decoder.IAID.Contexts.size(), size_t{1} << bits) << count;
  }
}

// --- segments ---

TEST(PDFJBIG2, LongFormReferredToCount) {
  // Segment 9, an end of stripe (skipped) referring to segments 1 to 8 in the long form:
  // a count of 8, then ceil(9 / 8) = 2 bytes of retention flags; then the end of file.
  const THtBytes data = Hex(
      "00 00 00 09 32 E0 00 00 08 FF 01 01 02 03 04 05 06 07 08 01 00 00 00 04 00 00 00 00"
      " 00 00 00 0A 33 00 01 00 00 00 00");
  TJBIG2Image image;
  image.Load(data);
  ASSERT_NE(image.Segment(9), nullptr);
  EXPECT_EQ(image.Segment(9)->ReferredTo, (std::vector<uint32_t>{1, 2, 3, 4, 5, 6, 7, 8}));
  ASSERT_NE(image.Segment(10), nullptr);
  EXPECT_EQ(image.Segment(10)->Type(), 51);
}

TEST(PDFJBIG2, HeaderErrors) {
  const struct {
    const char* Name;
    const char* Data;
    const char* Expected;
  } cases[] = {
      {"ReferredToCountBeyondTheData", "00 00 00 09 32 E0 00 01 00 00 01", "corrupted: Invalid JBIG2 image"},
      {"TruncatedHeader", "00 00 00 01 30", "corrupted: Invalid JBIG2 image"},
      {"StripedPageOfUnknownHeight",
       "00 00 00 00 30 00 01 00 00 00 13 00 00 00 10 FF FF FF FF 00 00 00 00 00 00 00 00 01 80 10",
       "corrupted: Invalid JBIG2 image"},
      {"PageBeyondThePixelLimit",
       "00 00 00 00 30 00 01 00 00 00 13 00 01 00 00 00 01 00 00 00 00 00 00 00 00 00 00 00 00 00",
       "corrupted: Invalid JBIG2 image"},
      {"RefinementRegion", "00 00 00 01 2A 00 01 00 00 00 00", "corrupted: Invalid JBIG2 image"},
      {"SecondPageInformationOfNoHeight",
       "00 00 00 00 30 00 01 00 00 00 13 00 00 00 08 00 00 00 08 00 00 00 00 00 00 00 00 00"
       " 00 00 00 01 30 00 01 00 00 00 13 10 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00",
       ""},
      {"EmptyInputDoesNothing", "", ""},
      {"EndOfFileEndsTheStream", "00 00 00 00 33 00 01 00 00 00 00 FF FF", ""},
  };
  for (const auto& c : cases) {
    TJBIG2Image image;
    EXPECT_EQ(Failure([&] { image.Load(Hex(c.Data)); }), c.Expected) << c.Name;
  }
}

TEST(PDFJBIG2, UnknownTemplateID) {
  TJBIG2Image bitmap(8, 8);
  const int8_t at[8] = {};
  EXPECT_EQ(Failure([&] { TJBIG2RegionDecoder::CreateFixed(bitmap, 4, at); }), "Invalid TemplateID");
  EXPECT_EQ(Failure([&] { TJBIG2RegionDecoder::CreateGeneral(bitmap, -1, at); }), "Invalid TemplateID");
}

TEST(PDFJBIG2, CountsAndSizesAreBounded) {
  const struct {
    const char* Name;
    const char* Data;
  } cases[] = {
      // 16 M new symbols in a 20-byte symbol dictionary.
      {"SymbolCountBeyondTheData",
       "00 00 00 01 00 00 01 00 00 00 14 00 00 03 FF FD FF 02 FE FE FE 00 00 00 01 00 FF FF FF 00 00"},
      // 4 G instances in a 25-byte text region.
      {"InstanceCountBeyondTheData",
       "00 00 00 02 06 00 01 00 00 00 19 00 00 00 08 00 00 00 08 00 00 00 00 00 00 00 00 00 00 00 FF FF FF FF 00 00"},
      // A generic region of 65,536 x 65,536 pixels.
      {"RegionBeyondThePixelLimit",
       "00 00 00 03 27 00 01 00 00 00 1C 00 01 00 00 00 01 00 00 00 00 00 00 00 00 00 00 00"
       " 00 03 FF FD FF 02 FE FE FE 00 00"},
  };
  for (const auto& c : cases) {
    TJBIG2Image image;
    EXPECT_EQ(Failure([&] { image.Load(Hex(c.Data)); }), "corrupted: Invalid JBIG2 image") << c.Name;
  }
  // The work and symbol budgets of one picture hold their whole bound and no more.
  TJBIG2Image image;
  EXPECT_EQ(Failure([&] { image.ChargeWork(kJBig2MaxWork); }), "");
  EXPECT_EQ(Failure([&] { image.ChargeWork(1); }), "corrupted: Invalid JBIG2 image");
  EXPECT_EQ(Failure([&] { image.CountSymbols(kJBig2MaxSymbolEntries); }), "");
  EXPECT_EQ(Failure([&] { image.CountSymbols(1); }), "corrupted: Invalid JBIG2 image");
  EXPECT_EQ(Failure([&] { TJBIG2Image(8193, 8192); }), "corrupted: Invalid JBIG2 image");
  // Rows are held padded to 32 pixels, and counted so: a page one pixel wide and 2^26
  // rows tall held 256 MB (readers/jbig2-page-beyond-bound.jb2 decoded 37 MB).
  EXPECT_EQ(Failure([&] { TJBIG2Image(32, kJBig2MaxPixels / 32); }), "");
  EXPECT_EQ(Failure([&] { TJBIG2Image(1, kJBig2MaxPixels / 32 + 1); }), "corrupted: Invalid JBIG2 image");
  EXPECT_EQ(Failure([&] { image.SetPageSize(1, 1u << 22); }), "corrupted: Invalid JBIG2 image");
  EXPECT_TRUE(JBig2BeyondPixelBound(33, kJBig2MaxPixels / 64 + 1));
  EXPECT_FALSE(JBig2BeyondPixelBound(33, kJBig2MaxPixels / 64));
}

// --- fixtures cut from the corpus's images ---

// It refused template 1 without typical prediction (as template 0 or 2 with moved AT
// pixels), which the general procedure decodes: bitmap-template1 and bitmap-customat now
// decode as jbig2dec does.
TEST(PDFJBIG2, Template1DecodesWithOrWithoutTypicalPrediction) {
  THtBytes data = ReadBytes(Jbig2Dir() / "bitmap-template1-customat-tpgdon-5.jb2");
  const std::vector<TSegmentSpan> segments = Segments(data);
  ASSERT_EQ(segments.size(), 2u);
  ASSERT_EQ(segments[1].Type, 39);
  uint8_t& flags = data[segments[1].DataStart + 17];
  EXPECT_EQ(flags, 0x0A);  // template 1, TPGDON
  TJBIG2Image decoded;
  EXPECT_EQ(Failure([&] { decoded.Load(data); }), "");
  flags &= static_cast<uint8_t>(~0x08);
  TJBIG2Image plain;
  EXPECT_EQ(Failure([&] { plain.Load(data); }), "");
}

TEST(PDFJBIG2, RowsArePaddedToFourBytesWithBlackAsZero) {
  const THtBytes data = ReadBytes(Jbig2Dir() / "bitmap-symbol-5.jb2");
  TJBIG2Image page;
  page.Load(data);
  const THtBytes bytes = TJBIG2Image::DecodeToBytes(data, nullptr);
  ASSERT_EQ(bytes.size(), size_t{52} * 400);  // 399 pixels: 50 bytes, padded to 52
  ASSERT_EQ(bytes.size(), page.Data().size());
  size_t black = 0;
  for (size_t i = 0; i < bytes.size(); ++i) {
    ASSERT_EQ(bytes[i], static_cast<uint8_t>(~page.Data()[i])) << i;
    black += static_cast<size_t>(__builtin_popcount(page.Data()[i]));
  }
  EXPECT_GT(black, 1000u);
  // The padding of every row reads as white.
  for (int32_t y = 0; y < 400; ++y) EXPECT_EQ(bytes[static_cast<size_t>(y) * 52 + 51], 0xFF) << y;
}

TEST(PDFJBIG2, IntermediateTextRegionChangesNothing) {
  THtBytes data = ReadBytes(Jbig2Dir() / "bitmap-symbol-5.jb2");
  const std::vector<TSegmentSpan> segments = Segments(data);
  ASSERT_EQ(segments.size(), 3u);
  ASSERT_EQ(segments[2].Type, 7);
  data[segments[2].Start + 4] = static_cast<uint8_t>((data[segments[2].Start + 4] & 0xC0) | 4);
  const THtBytes bytes = TJBIG2Image::DecodeToBytes(data, nullptr);
  ASSERT_EQ(bytes.size(), size_t{52} * 400);
  EXPECT_TRUE(std::all_of(bytes.begin(), bytes.end(), [](uint8_t b) { return b == 0xFF; }));
}

TEST(PDFJBIG2, TextRegionTakesItsSymbolsFromTheGlobals) {
  const THtBytes whole = ReadBytes(Jbig2Dir() / "bitmap-symbol-5.jb2");
  THtBytes globals, page;
  ASSERT_TRUE(SplitGlobals(whole, globals, page));
  EXPECT_EQ(TJBIG2Image::DecodeToBytes(page, &globals), TJBIG2Image::DecodeToBytes(whole, nullptr));
  const THtBytes alone = TJBIG2Image::DecodeToBytes(page, nullptr);
  ASSERT_EQ(alone.size(), size_t{52} * 400);
  EXPECT_TRUE(std::all_of(alone.begin(), alone.end(), [](uint8_t b) { return b == 0xFF; }));
}

// The image of a PDF page reads its JBIG2Globals stream first; a picture that does not
// decode is left out, without the globals its text stays white.
TEST(PDFJBIG2, PdfImageWithGlobals) {
  const THtBytes whole = ReadBytes(Jbig2Dir() / "bitmap-symbol-5.jb2");
  THtBytes globals, page;
  ASSERT_TRUE(SplitGlobals(whole, globals, page));
  const std::string common = "/Subtype /Image /Height 400 /BitsPerComponent 1 /ColorSpace /DeviceGray "
                             "/Filter /JBIG2Decode";
  const std::string image = common + " /Width 399";
  TImageDoc doc({{image + " /DecodeParms << /JBIG2Globals 11 0 R >>", std::string(page.begin(), page.end())},
                 {"", std::string(globals.begin(), globals.end())},
                 {image, std::string(page.begin(), page.end())},
                 {common + " /Width 100", std::string(page.begin(), page.end())},
                 {image, "\x00\x00\x00\x00\x30"}});
  TPDFImage withGlobals(&doc.Stream(10), nullptr);
  withGlobals.Decode();
  EXPECT_EQ(withGlobals.Kind, TPDFImageKind::JBIG2);
  ASSERT_TRUE(withGlobals.Decoded);
  EXPECT_EQ(withGlobals.Data, TJBIG2Image::DecodeToBytes(whole, nullptr));
  // 1 bit gray, white as 1: the picture's first black pixel reads as 0.
  EXPECT_EQ(withGlobals.GetBitmap().PixelBits(), 1);

  TPDFImage withoutGlobals(&doc.Stream(12), nullptr);
  withoutGlobals.Decode();
  ASSERT_TRUE(withoutGlobals.Decoded);
  EXPECT_TRUE(std::all_of(withoutGlobals.Data.begin(), withoutGlobals.Data.end(), [](uint8_t b) { return b == 0xFF; }));

  // A page of another size than the image's, and a broken stream: no picture.
  TPDFImage otherSize(&doc.Stream(13), nullptr);
  otherSize.Decode();
  EXPECT_FALSE(otherSize.Decoded);
  EXPECT_TRUE(otherSize.Data.empty());
  TPDFImage broken(&doc.Stream(14), nullptr);
  broken.Decode();
  EXPECT_FALSE(broken.Decoded);
  EXPECT_TRUE(broken.Data.empty());
}

// --- the corpus ---

// The corpus's images that use what the decoder leaves out, with the feature.
const std::map<std::string, std::string>& RefusedImages() {
  static const std::map<std::string, std::string> refused = {
      {"bitmap-halftone-10bpp-mmr-5", "MMR-coded pattern dictionary and halftone region"},
      {"bitmap-halftone-skip-dummy-5", "halftone region that skips grid cells"},
      {"bitmap-halftone-skip-grid-template1-5", "halftone region that skips grid cells"},
      {"bitmap-stripe-initially-unknown-height-5", "striped page of unknown height"},
      {"bitmap-symbol-refine-5", "text region whose instances are refined"},
      {"bitmap-symbol-symhuff-texthuff-5", "Huffman-coded symbol dictionary"},
      {"bitmap-symbol-symhuff-texthuffB10B13-5", "Huffman-coded symbol dictionary"},
      {"bitmap-symbol-symhuffB5B3-texthuffB7B9B12-5", "Huffman-coded symbol dictionary"},
      {"bitmap-symbol-symhuffcustom-texthuffcustom-5", "Huffman-coded symbol dictionary"},
      {"bitmap-symbol-symhuffrefine-textrefine-5", "Huffman-coded symbol dictionary"},
      {"bitmap-symbol-symhuffrefineseveral-5", "Huffman-coded symbol dictionary"},
      {"bitmap-symbol-symhuffuncompressed-texthuff-5", "Huffman-coded symbol dictionary"},
      {"bitmap-symbol-texthuffrefineB15-5", "Huffman-coded text region"},
      {"bitmap-symbol-texthuffrefinecustom-5", "Huffman-coded text region"},
      {"bitmap-symbol-texthuffrefinecustompos-5", "Huffman-coded text region"},
  };
  return refused;
}

// Images that decode but are not compared: jbig2dec's and poppler's pages disagree.
const std::map<std::string, std::string>& PartlyWhiteImages() {
  static const std::map<std::string, std::string> partly = {
      {"bitmap-composite-and-xnor-refine-5", "a page refined under XNOR: jbig2dec and poppler give two other pages"},
  };
  return partly;
}

// Images jbig2dec does not decode (it leaves out intermediate generic regions), with
// the page they decode to and where that comes from.
struct TOtherReference {
  const char* Md5;
  const char* Source;
};
const std::map<std::string, TOtherReference>& OtherReferences() {
  constexpr const char* kSmiley = "cf9fa4d02110fdaead640de90c2f57aa";
  constexpr const char* kPoppler = "poppler's picture of the corpus file (pdfimages)";
  constexpr const char* kSame =
      "the same picture coded without typical prediction (poppler's has a stray pixel, jbig2dec's none)";
  static const std::map<std::string, TOtherReference> other = {
      {"bitmap-refine-5", {kSmiley, kPoppler}},
      {"bitmap-refine-refine-5", {kSmiley, kPoppler}},
      {"bitmap-refine-lossless-5", {kSmiley, kPoppler}},
      {"bitmap-refine-customat-5", {kSmiley, kPoppler}},
      {"bitmap-composite-or-xor-replace-refine-5", {kSmiley, kPoppler}},
      {"bitmap-refine-customat-tpgron-5", {kSmiley, kSame}},
      {"bitmap-refine-template1-tpgron-5", {kSmiley, kSame}},
  };
  return other;
}

TEST(PDFJBIG2, CorpusImagesDecodeAsJbig2decDoes) {
  std::ifstream list(Jbig2Dir() / "expected.txt");
  ASSERT_TRUE(list) << "run scripts/generate/pdf_jbig2_corpus.sh";
  std::string line;
  int decoded = 0, refused = 0, partly = 0;
  while (std::getline(list, line)) {
    std::istringstream in(line);
    std::string name, width, height, md5;
    in >> name >> width >> height >> md5;
    const THtBytes data = ReadBytes(Jbig2Dir() / (name + ".jb2"));
    const fs::path globalsFile = Jbig2Dir() / (name + ".globals.jb2");
    const THtBytes globals = fs::exists(globalsFile) ? ReadBytes(globalsFile) : THtBytes{};
    TJBIG2Image page;
    const std::string failure = Failure([&] {
      if (!globals.empty()) page.Load(globals);
      page.Load(data);
    });
    const auto it = RefusedImages().find(name);
    if (it != RefusedImages().end()) {
      EXPECT_EQ(failure, "corrupted: Invalid JBIG2 image") << name << " (" << it->second << ")";
      ++refused;
      continue;
    }
    ASSERT_NE(width, "failed") << name;
    if (PartlyWhiteImages().count(name)) {
      // Decoded, with the skipped segments' area left white.
      EXPECT_EQ(failure, "") << name;
      ++partly;
      continue;
    }
    EXPECT_EQ(failure, "") << name;
    const THtBytes rows = PbmRows(page);
    if (const auto other = OtherReferences().find(name); other != OtherReferences().end()) {
      EXPECT_EQ(Md5Hex(rows), other->second.Md5) << name << " against " << other->second.Source;
      ++decoded;
      continue;
    }
    EXPECT_EQ(std::to_string(page.Width()) + " x " + std::to_string(page.Height()), width + " x " + height) << name;
    EXPECT_EQ(Md5Hex(rows), md5) << name;
    if (Md5Hex(rows) != md5) {
      // Left for a look beside jbig2dec's page of the same image.
      std::ofstream out(fs::temp_directory_path() / ("jbig2-" + name + ".pbm"), std::ios::binary);
      out << "P4\n" << page.Width() << " " << page.Height() << "\n";
      out.write(reinterpret_cast<const char*>(rows.data()), static_cast<std::streamsize>(rows.size()));
    }
    ++decoded;
  }
  std::printf("JBIG2 corpus: %d images decode as their reference, %d not compared, %d refused\n", decoded, partly,
              refused);
  // 61 images: 45 compared, 1 not, 15 refused (10 Huffman-coded, 3 halftones that are
  // MMR-coded or skip grid cells, refined text instances, a stripe of unknown height).
  EXPECT_EQ(decoded, 45);
  EXPECT_EQ(refused, 15);
}

void IgnoreWarning(const String&) {}

// The pictures with data on a page's HTML; a picture left out has none.
int PicturesWithData(const std::string& Html) {
  const std::string mark = "data:image/bitmap;base64,";
  int count = 0;
  for (size_t at = Html.find(mark); at != std::string::npos; at = Html.find(mark, at + 1))
    if (at + mark.size() < Html.size() && Html[at + mark.size()] != '"') ++count;
  return count;
}

// The corpus's files themselves: each page converts, with its picture when the
// picture decodes and without it when it is refused.
TEST(PDFJBIG2, CorpusPagesConvertWithOrWithoutTheirPicture) {
  if (!fs::is_directory(PdfCorpusDir())) GTEST_SKIP() << "no corpus at " << PdfCorpusDir();
  const TPdfWarningProc saved = PdfPageWarningSink;
  PdfPageWarningSink = IgnoreWarning;
  int files = 0;
  for (const auto& entry : fs::directory_iterator(Jbig2Dir())) {
    const std::string image = entry.path().filename().string();
    if (image.find(".globals") != std::string::npos || entry.path().extension() != ".jb2") continue;
    const std::string name = image.substr(0, image.rfind('-'));
    SCOPED_TRACE(name);
    const auto data = ReadPdfFile(PdfCorpusDir() / (name + ".pdf"));
    ASSERT_TRUE(data);
    TPDFDocument doc;
    doc.LoadFromBytes(*data);
    ASSERT_GE(doc.PageCount(), 1);
    const std::string html = platform::StringToUtf8(doc.Pages(0)->GetHTML());
    const bool refused = RefusedImages().count(image.substr(0, image.size() - 4)) > 0;
    EXPECT_EQ(PicturesWithData(html), refused ? 0 : 1);
    ++files;
  }
  PdfPageWarningSink = saved;
  EXPECT_EQ(files, 61);
}

}  // namespace
}  // namespace tests::pdf
