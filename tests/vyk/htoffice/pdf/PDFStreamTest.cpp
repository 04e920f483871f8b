/*
 * Tests how PDF streams are read, decoded, expanded and written back. Helpers build the input:
 * real deflate and LZW data, some damaged or huge on purpose, which StreamText wraps in a
 * dictionary and TParsed parses. Decoding goes from the raw bytes through decryption, the filter
 * chain and the predictor, under a limit on the output size. Object streams go one step further
 * and register their objects in the test document, whose table is compared as text. Notices are
 * collected by a TWarningLog, which has to exist before the decoding that sends them.
 */
#include "vyk/htoffice/pdf/PDFStreamObject.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <map>
#include <random>

#include "tests/vyk/htoffice/pdf/PDFTestSupport.h"
#include "vyk/htoffice/OfficeErrors.h"
#include "vyk/htoffice/pdf/LZWDecoder.h"
#include "vyk/htoffice/pdf/PDFFilters.h"
#include "vyk/htoffice/pdf/PDFPredictor.h"

namespace tests::pdf {
namespace {

using namespace vyk;

// The buffer takes zlib's worst-case size, and compress2 then sets size to the bytes really
// written. The result is a whole zlib stream with header and checksum.
THtBytes Deflated(const THtBytes& Data, int Level = 9) {
  uLongf size = compressBound(static_cast<uLong>(Data.size()));
  THtBytes out(size);
  EXPECT_EQ(compress2(out.data(), &size, Data.data(), static_cast<uLong>(Data.size()), Level), Z_OK);
  out.resize(size);
  return out;
}

// Count zero bytes deflated without holding them all.
THtBytes DeflatedZeros(size_t Count) {
  z_stream z{};
  EXPECT_EQ(deflateInit(&z, 1), Z_OK);
  const THtBytes zeros(1 << 20, 0);
  THtBytes out;
  uint8_t chunk[1 << 16];
  for (;;) {
    // The same block of zeros is fed again and again, and only the slice that brings Count to 0
    // asks for the finish. For 134218728 zeros that is 128 slices of 1 MiB and a last one of 1000
    // bytes.
    const size_t n = std::min(Count, zeros.size());
    Count -= n;
    z.next_in = const_cast<Bytef*>(zeros.data());
    z.avail_in = static_cast<uInt>(n);
    const int flush = Count == 0 ? Z_FINISH : Z_NO_FLUSH;
    int status;
    // A chunk filled to its end may mean that more output is waiting, so deflate runs again until
    // it leaves room. Only then has it used up the slice, and next_in may be set anew.
    do {
      z.next_out = chunk;
      z.avail_out = sizeof chunk;
      status = deflate(&z, flush);
      out.insert(out.end(), chunk, chunk + (sizeof chunk - z.avail_out));
    } while (z.avail_out == 0);
    if (status == Z_STREAM_END) break;
  }
  deflateEnd(&z);
  return out;
}

// Data deflated up to a flush, then a block of the reserved type: inflating breaks off
// after Data.
THtBytes DeflatedThenDamaged(const THtBytes& Data) {
  z_stream z{};
  EXPECT_EQ(deflateInit(&z, 9), Z_OK);
  // The extra 64 bytes leave room for the marker that the flush adds. If the output ran full, the
  // flush would be incomplete and Data might not come back whole.
  THtBytes out(compressBound(static_cast<uLong>(Data.size())) + 64);
  z.next_in = const_cast<Bytef*>(Data.data());
  z.avail_in = static_cast<uInt>(Data.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  // A full flush ends on a byte boundary, so the bytes appended below are read as the header of
  // the next block.
  EXPECT_EQ(deflate(&z, Z_FULL_FLUSH), Z_OK);
  out.resize(out.size() - z.avail_out);
  // For a stream dropped before Z_FINISH this call answers Z_DATA_ERROR, so its result is not
  // compared with Z_OK.
  deflateEnd(&z);
  // BFINAL 1, BTYPE 11 (ISO/IEC RFC 1951, 3.2.3: reserved, an error).
  for (const uint8_t b : {0x07, 0xFF, 0xFF, 0xFF}) out.push_back(b);
  return out;
}

THtBytes WithoutChecksum(THtBytes Data) {
  // A zlib stream ends with a four-byte Adler-32 checksum. Without it the deflated data are
  // complete, but inflating never reaches the end of the stream. Data must hold at least these
  // four bytes.
  Data.resize(Data.size() - 4);
  return Data;
}

std::string Hex(const THtBytes& Data) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  for (const uint8_t b : Data) {
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
  }
  return out;
}

// A stream object with the dictionary text and the data.
std::string StreamText(const std::string& Dictionary, const THtBytes& Data) {
  // Length counts the data alone, not the newline before endstream, so binary data come back byte
  // for byte.
  return "<< " + Dictionary + " /Length " + std::to_string(Data.size()) + " >>\nstream\n" + Text(Data) +
         "\nendstream";
}

THtBytes Decoded(const std::string& Dictionary, const THtBytes& Data, IPDFDocument* Document = nullptr) {
  // There is no "obj" header around the text, so this is a direct stream without an object number.
  TParsed p(StreamText(Dictionary, Data), Document);
  return p.Stream().GetDecodedBytes();
}

// Codes of 9 to 12 bits, most significant bit first, as an LZW encoder with early change
// writes them.
THtBytes PackCodes(const std::vector<std::pair<int, int>>& CodesAndWidths) {
  THtBytes out;
  uint64_t bits = 0;
  int held = 0;
  for (const auto& [code, width] : CodesAndWidths) {
    // Old bits are never cleared; they move up and out of the 64-bit value. At most 7 bits are
    // left over from the code before, so no more than 19 matter at a time. Codes 65 and 66 at 9
    // bits give 0x20, 0x90 and, filled up with zeros, 0x80.
    bits = bits << width | static_cast<uint64_t>(code);
    held += width;
    while (held >= 8) {
      // The cast cuts off the bits above this byte, which have already been written.
      out.push_back(static_cast<uint8_t>(bits >> (held - 8)));
      held -= 8;
    }
  }
  if (held) out.push_back(static_cast<uint8_t>(bits << (8 - held)));
  return out;
}

// A plain LZW encoder with early change, to test the decoder on long data: the table is
// cleared when it is full.
THtBytes LzwEncoded(const THtBytes& Data) {
  std::vector<std::pair<int, int>> codes;
  std::map<std::pair<int, int>, int> table;
  // Codes 0 to 255 are the bytes themselves, 256 clears the table and 257 ends the data, so the
  // first new string gets 258.
  int width = 9, next = 258;
  codes.push_back({256, width});
  int current = -1;
  for (const uint8_t b : Data) {
    if (current < 0) {
      current = b;
      continue;
    }
    // The table maps a known string's code and one more byte to the code of the longer string.
    // While that is found, current grows and nothing is written.
    const auto it = table.find({current, b});
    if (it != table.end()) {
      current = it->second;
      continue;
    }
    codes.push_back({current, width});
    table[{current, b}] = next++;
    // A decoder learns each string one code later than the encoder. When next is 512 here it has
    // reached 511 there, and changing to 10 bits at that point is the early change.
    if (next >= (1 << width) && width < 12) ++width;
    if (next >= 4094) {
      // The clear code goes out at the old width, since the decoder returns to 9 bits only after
      // reading it. The byte b is not lost: it starts the next string below.
      codes.push_back({256, width});
      table.clear();
      width = 9;
      next = 258;
    }
    current = b;
  }
  // The string still held is written before the end code. Empty data have none, and give only the
  // clear and end codes.
  if (current >= 0) codes.push_back({current, width});
  codes.push_back({257, width});
  return PackCodes(codes);
}

TEST(PDFStream, TheLengthDecidesWhenItFits) {
  TParsed right("<< /Length 5 >> stream\r\nabcde\nendstream endobj");
  EXPECT_EQ(Text(right.Stream().FData), "abcde");
  // The current token is still the keyword stream; the next read is past endstream.
  EXPECT_EQ(right.Tokenizer->Current().Kind, tkStream);
  ASSERT_TRUE(right.Tokenizer->NextToken());
  EXPECT_EQ(right.Tokenizer->Current().Kind, tkEndObj);
  // A Length too long, too short, missing or no number gives way to the scan for
  // "endstream", which keeps the line end before it.
  const std::pair<const char*, const char*> cases[] = {
      {"<< /Length 50 >> stream\r\nabcde\nendstream endobj", "abcde\n"},
      {"<< /Length 3 >> stream\nabcde\nendstream", "abcde\n"},
      {"<< >> stream\rabc\r\nendstream", "abc\r\n"},
      {"<< /Length /Five >> stream\nabc\nendstream", "abc\n"},
      {"<< /Length 99 >> stream\nabc", "abc"},
      {"<< /Length 2 >> stream\nab \r\n endstream", "ab"},
  };
  // With Length 3, "de" follows the data instead of endstream, so the scan decides. With Length 2
  // only blanks stand in between, and the Length holds. Where there is no endstream at all, the
  // data run to the end of the input.
  for (const auto& [input, data] : cases) {
    TParsed p(input);
    EXPECT_EQ(Text(p.Stream().FData), data) << input;
  }
}

TEST(PDFStream, ALengthBehindAReferenceIsResolved) {
  TTestPDFDocument doc;
  // Object 9 is registered before the stream is parsed, because its value is needed to find where
  // the data end.
  doc.AddParsed("9 0 obj 3 endobj");
  TParsed p("<< /Length 9 0 R >> stream\nabcendstream", &doc);
  EXPECT_EQ(Text(p.Stream().FData), "abc");
}

TEST(PDFStream, ImageDataAreDroppedWhenTheDocumentShowsNoImages) {
  TTestPDFDocument doc;
  doc.ImagesOption = false;
  TParsed image("<< /Subtype /Image /Length 3 >> stream\nabc\nendstream", &doc);
  // FData is empty without any decoding, so the bytes are dropped on reading. The form with the
  // same data keeps them, so the Subtype decides.
  EXPECT_TRUE(image.Stream().FData.empty());
  TParsed form("<< /Subtype /Form /Length 3 >> stream\nabc\nendstream", &doc);
  EXPECT_EQ(Text(form.Stream().FData), "abc");
}

// Name also becomes the test's name, so it must be unique and made of letters, digits or
// underscores. Expected is a std::string because some results hold zero bytes.
struct TFilterCase {
  const char* Name;
  std::string Dictionary;
  THtBytes Data;
  std::string Expected;
};

class FilterChain : public ::testing::TestWithParam<TFilterCase> {};

TEST_P(FilterChain, Decodes) { EXPECT_EQ(Text(Decoded(GetParam().Dictionary, GetParam().Data)), GetParam().Expected); }

// It stands before the table because the table's rows read it while they are initialised, and that
// happens in order of definition within a file.
const THtBytes kHello = Bytes("Hello, Hello, Hello world");

// In the ASCII85 row with blanks, z writes its four zeros at once although the group begun by D is
// still open, and that group then goes on. In RunLength, 0x02 copies three bytes, 0xFE repeats the
// next byte 257 - 254 = 3 times and 0x80 ends the data before "zz". Its literals are split because
// a, b and c would otherwise count as digits of the hex escape. A lone last hex digit gets a zero:
// 4 becomes 0x40, which is @.
const TFilterCase kFilterCases[] = {
    {"HexThenInflate", "/Filter [/ASCIIHexDecode /FlateDecode]", Bytes(Hex(Deflated(kHello)) + ">"),
     Text(kHello)},
    {"Abbreviations", "/Filter [/AHx /Fl]", Bytes(Hex(Deflated(kHello))), Text(kHello)},
    {"ImageFiltersLeaveTheData", "/Filter /DCTDecode", Bytes("\xFF\xD8\xFF\xE0 jpeg"), "\xFF\xD8\xFF\xE0 jpeg"},
    {"UnknownNamesAreSkipped", "/Filter [/Crypt /AHx /JBIG2Decode]", Bytes("41 42 4"), "AB@"},
    {"HexIgnoresOtherBytes", "/Filter /AHx", Bytes("4 1x4\n2>4344"), "AB"},
    {"ASCII85", "/Filter /ASCII85Decode", Bytes("87cURD]j7BEbo7~>"), "Hello world"},
    {"ASCII85Zero", "/Filter /A85", Bytes("z"), std::string(4, '\0')},
    {"ASCII85BlanksAndZeroInAGroup", "/Filter /A85", Bytes("87c\n URDz ]j7BEbo7"), std::string("Hell\0\0\0\0o world", 15)},
    {"ASCII85OneLeftoverGivesNothing", "/Filter /A85", Bytes("87cUR8~>"), "Hell"},
    {"LZW", "/Filter /LZWDecode", PackCodes({{256, 9}, {65, 9}, {66, 9}, {258, 9}, {257, 9}}), "ABAB"},
    {"LZWCodeCutByTheEnd", "/Filter /LZW", PackCodes({{65, 9}, {66, 9}, {258, 9}}), "ABAB"},
    {"LZWUnknownCodeAfterAClear", "/Filter /LZW", PackCodes({{256, 9}, {300, 9}, {257, 9}}), ""},
    {"RunLength", "/Filter /RunLengthDecode", Bytes("\x02" "abc" "\xFE" "x" "\x80" "zz"), "abcxxx"},
    {"RunLengthCutShort", "/Filter /RL", Bytes("\x05" "ab"), "ab"},
    {"InflateOfDamagedDataIsEmpty", "/Filter /FlateDecode", Bytes("not zlib data"), ""},
    {"InflateOfCutDataKeepsWhatDecoded", "/Filter /FlateDecode",
     WithoutChecksum(Deflated(Bytes(std::string(5000, 'q')))),
     std::string(5000, 'q')},
    {"AnEmptyResultStopsTheChain", "/Filter [/FlateDecode /AHx]", Bytes("junk"), ""},
    // It emptied the whole stream: a font or page that lost its tail showed nothing.
    {"InflateOfDataDamagedMidwayKeepsItsStart", "/Filter /FlateDecode", DeflatedThenDamaged(kHello), Text(kHello)},
    {"DamagedDataThenTheNextFilter", "/Filter [/FlateDecode /AHx]", DeflatedThenDamaged(Bytes("414243")), "ABC"},
    {"NoFilter", "", Bytes("raw"), "raw"},
};

INSTANTIATE_TEST_SUITE_P(PDFStream, FilterChain, ::testing::ValuesIn(kFilterCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST(PDFStream, LZWReadsWideCodesOverLongData) {
  // The fixed seed gives the same data on each run. The encoder clears at 4094, so the codes pass
  // through all widths from 9 to 12 bits before each clear.
  std::mt19937 random(7);
  THtBytes data(200000);
  // Few distinct bytes, so that strings repeat and the table fills and clears.
  for (uint8_t& b : data) b = static_cast<uint8_t>('a' + random() % 4);
  THtBytes out;
  ASSERT_EQ(TLZWDecoder().Decode(LzwEncoded(data), out, kPdfMaxStreamData), TPDFFilterResult::Done);
  EXPECT_EQ(out, data);
}

// Rows of four bytes under Predictor 12 (PNG, chosen per row): types 0, 1, 2, 3 and 4.
TEST(PDFStream, PngPredictorRows) {
  const THtBytes rows = {0, 1, 2, 3, 4,   // none
                         1, 1, 1, 1, 1,   // sub: each adds the byte to its left
                         2, 1, 1, 1, 1,   // up
                         3, 2, 2, 2, 2,   // average
                         4, 1, 0, 0, 0};  // Paeth
  // The predictor runs although no Filter is named. In the average row the second byte is 2 + (3 +
  // 3) / 2 = 5 and the third 2 + (5 + 4) / 2 = 6, rounded down. In the Paeth row the first byte is
  // 1 + 3 = 4, and the zeros after it take the byte above: 5, 6 and 7.
  THtBytes out = Decoded("/DecodeParms << /Predictor 12 /Columns 4 >>", rows);
  const THtBytes expected = {1, 2, 3, 4, 1, 2, 3, 4, 2, 3, 4, 5, 3, 5, 6, 7, 4, 5, 6, 7};
  EXPECT_EQ(out, expected);
  // Three colours per pixel: "left" is three bytes back.
  out = Decoded("/DecodeParms [null << /Predictor 11 /Colors 3 /Columns 2 >>]", THtBytes{1, 1, 2, 3, 1, 1, 1});
  // The null in the array is passed over and the dictionary after it is used.
  EXPECT_EQ(out, (THtBytes{1, 2, 3, 2, 3, 4}));
  // A last row cut short is zero-filled; a type byte with nothing after it ends decoding.
  out = Decoded("/DecodeParms << /Predictor 10 /Columns 3 >>", THtBytes{0, 9, 9, 9, 0, 7});
  EXPECT_EQ(out, (THtBytes{9, 9, 9, 7, 0, 0}));
  out = Decoded("/DecodeParms << /Predictor 10 /Columns 3 >>", THtBytes{0, 9, 9, 9, 2});
  // The row of the lone type byte is still there, as zeros: the "up" rule is not applied, which
  // would have given 9, 9, 9.
  EXPECT_EQ(out, (THtBytes{9, 9, 9, 0, 0, 0}));
  // A row of an unknown type reads as zeros and its bytes are passed over.
  out = Decoded("/DecodeParms << /Predictor 15 /Columns 2 >>", THtBytes{9, 5, 5, 2, 1, 1});
  // The second row is of type "up" and adds to the zeros of the unknown row, so its bytes stay 1,
  // 1.
  EXPECT_EQ(out, (THtBytes{0, 0, 1, 1}));
}

TEST(PDFStream, PredictorsThatLeaveTheDataAsTheyAre) {
  // Under Predictor 12 with four columns these rows would decode to 1, 1, 1, 1, 2, 2, 2, 2, so a
  // predictor that ran by mistake would show.
  const THtBytes rows = {2, 1, 1, 1, 1, 2, 1, 1, 1, 1};
  for (const char* parms : {"/DecodeParms << /Predictor 12 /Columns 2 /BitsPerComponent 16 >>",
                            "/DecodeParms << /Predictor 12 /Columns 4 /BitsPerComponent 3 >>",
                            "/DecodeParms << /Predictor 1 /Columns 4 >>", "/DecodeParms << /Columns 4 >>",
                            "/DecodeParms << /Predictor 12 /Columns 0 >>", "/DecodeParms << /Predictor 12 /Colors -1 >>",
                            "/DecodeParms << /Predictor /Up /Columns 4 >>", "/DecodeParms [/X 5]"})
    EXPECT_EQ(Decoded(parms, rows), rows) << parms;
}

TEST(PDFStream, TiffPredictor) {
  // Two RGB pixels per row; a trailing partial row is dropped.
  THtBytes out = Decoded("/DecodeParms << /Predictor 2 /Colors 3 /Columns 2 >>",
                         THtBytes{10, 20, 30, 1, 2, 3, 5, 5, 5, 250, 0, 1, 99});
  // Each colour adds its own value from the pixel to the left, and each row starts afresh: 250 + 5
  // = 255 in the second row. The 99 is the partial row.
  EXPECT_EQ(out, (THtBytes{10, 20, 30, 11, 22, 33, 5, 5, 5, 255, 5, 6}));
  // Four-bit samples, one colour: each adds the one to its left modulo 16.
  out = Decoded("/DecodeParms << /Predictor 2 /BitsPerComponent 4 /Columns 4 >>", THtBytes{0x31, 0xF2});
  // The samples 3, 1, 15 and 2 add up to 3, 4, 19 and 5, where 19 modulo 16 is 3, and the 2 is
  // added to that 3.
  EXPECT_EQ(out, (THtBytes{0x34, 0x35}));
  // One-bit samples: a running exclusive or.
  out = Decoded("/DecodeParms << /Predictor 2 /BitsPerComponent 1 /Columns 8 >>", THtBytes{0b10000000});
  EXPECT_EQ(out, (THtBytes{0xFF}));
}

TEST(PDFStream, AHugeColumnsOverASmallStreamAllocatesNothingLarge) {
  const THtBytes rows = {2, 1, 2, 3};
  // The first row would need 8 billion bytes, and the second's product does not fit in 64 bits.
  // The row size must therefore be held to what the data can fill before anything is allocated.
  for (const char* parms : {"/DecodeParms << /Predictor 12 /Columns 2000000000 /Colors 4 >>",
                            "/DecodeParms << /Predictor 12 /Columns 9223372036854775807 /Colors 32 >>"}) {
    const THtBytes out = Decoded(parms, rows);
    // The lone row keeps the bytes it has.
    EXPECT_EQ(out, (THtBytes{1, 2, 3})) << parms;
  }
  // The TIFF predictor gives whole rows only, so here nothing is left.
  EXPECT_TRUE(Decoded("/DecodeParms << /Predictor 2 /Columns 2000000000 >>", rows).empty());
  TPDFPredictor huge(12, 1 << 30, 1 << 30, 8);
  // Multiplied out, the sizes come to 2 to the power of 63 bits, one past the largest signed
  // 64-bit number. The result is capped at one more than the 4 bytes of data.
  EXPECT_EQ(huge.BytesPerRow(4), 5u);
}

TEST(PDFStream, FilterBombsGiveEmptyDataAndAWarning) {
  TWarningLog log;
  // Zeros inflated past the absolute limit from about a thousandth of their size.
  const THtBytes bomb = DeflatedZeros(kPdfMaxStreamData + 1000);
  // This makes sure that the ratio alone would let the bomb through, so that it is the absolute
  // limit that stops it.
  ASSERT_GT(bomb.size() * kPdfMaxStreamRatio, kPdfMaxStreamData);
  TParsed p("5 0 obj " + StreamText("/Filter /FlateDecode", bomb) + " endobj");
  EXPECT_TRUE(p.Stream().GetDecodedBytes().empty());
  ASSERT_EQ(log.Lines.size(), 1u);
  EXPECT_EQ(log.Lines[0], "object 5: its stream decodes to more than 134217728 bytes through FlateDecode: its data "
                          "are dropped");
  // A chain inflates far past the ratio to its raw bytes: a few hundred bytes to 64 MB.
  const THtBytes chained = Deflated(DeflatedZeros(64 << 20));
  // The opposite check: 64 MB lie below the absolute limit, so the limit derived from the raw size
  // has to stop this one.
  ASSERT_LT(chained.size() * kPdfMaxStreamRatio, size_t{64} << 20);
  EXPECT_TRUE(Decoded("/Filter [/FlateDecode /FlateDecode]", chained).empty());
  EXPECT_EQ(log.Lines.size(), 2u);
  // Run-length, LZW and ASCII85 are held to the same limit.
  THtBytes out;
  // The byte 0x81 repeats the next one 257 - 129 = 128 times, so three runs make 384 bytes. That
  // is too much for 300 but fits 384 exactly: the limit itself is still allowed.
  EXPECT_EQ(RunLengthDecodeBytes(Bytes("\x81x\x81x\x81x"), out, 300), TPDFFilterResult::TooLarge);
  EXPECT_EQ(RunLengthDecodeBytes(Bytes("\x81x\x81x\x81x"), out, 384), TPDFFilterResult::Done);
  EXPECT_EQ(out.size(), 384u);
  EXPECT_EQ(ASCII85Decode(Bytes("zzzz"), out, 15), TPDFFilterResult::TooLarge);
  EXPECT_EQ(TLZWDecoder().Decode(LzwEncoded(THtBytes(100000, 'a')), out, 99999), TPDFFilterResult::TooLarge);
  EXPECT_EQ(TLZWDecoder().Decode(LzwEncoded(THtBytes(100000, 'a')), out, 100000), TPDFFilterResult::Done);
  EXPECT_EQ(FlateDecode(Deflated(THtBytes(5000, 1)), out, 4999), TPDFFilterResult::TooLarge);
  EXPECT_EQ(FlateDecode(Deflated(THtBytes(5000, 1)), out, 5000), TPDFFilterResult::Done);
  // Damage is told apart from too much output, and what was decoded before it stays in out.
  EXPECT_EQ(FlateDecode(DeflatedThenDamaged(THtBytes(5000, 1)), out, 5000), TPDFFilterResult::Damaged);
  EXPECT_EQ(out, THtBytes(5000, 1));
  // Ten bytes get the floor, 10000 bytes the ratio, and a huge input the absolute limit.
  EXPECT_EQ(PdfStreamDataLimit(10), kPdfStreamDataFloor);
  EXPECT_EQ(PdfStreamDataLimit(10000), 10000 * kPdfMaxStreamRatio);
  EXPECT_EQ(PdfStreamDataLimit(size_t{1} << 40), kPdfMaxStreamData);
}

TEST(PDFStream, DecryptedOnceBeforeTheFilters) {
  TTestPDFDocument doc;
  doc.Security = true;
  THtBytes secret = Bytes("4142");
  // The exclusive or with 5 stands for the encryption. Applied twice it would bring back the
  // secret bytes, so a second decryption would spoil the second read below.
  for (uint8_t& b : secret) b ^= 5;
  TParsed p("5 0 obj " + StreamText("/Filter /AHx", secret) + " endobj", &doc);
  EXPECT_EQ(Text(p.Stream().GetDecodedBytes()), "AB");
  EXPECT_EQ(Text(p.Stream().GetDecodedBytes()), "AB");
  EXPECT_EQ(doc.Decryptions, 1);
  // Not for an Identity crypt filter, a cross-reference stream or a direct stream.
  TParsed identityName("6 0 obj " + StreamText("/Filter [/Identity]", Bytes("ab")) + " endobj", &doc);
  EXPECT_EQ(Text(identityName.Stream().GetDecodedBytes()), "ab");
  TParsed xref("7 0 obj " + StreamText("/Type /XRef", Bytes("ab")) + " endobj", &doc);
  EXPECT_EQ(Text(xref.Stream().GetDecodedBytes()), "ab");
  TParsed direct(StreamText("", Bytes("ab")), &doc);
  EXPECT_EQ(Text(direct.Stream().GetDecodedBytes()), "ab");
  // The count is still 1, so none of these three streams went through the decryption.
  EXPECT_EQ(doc.Decryptions, 1);
}

TEST(PDFStream, TextFormAndWritingBack) {
  TParsed p("<< /Length 3 /Filter /AHx >> stream\n414\nendstream");
  // The text form shows the stored bytes, not the decoded ones: 414 stays as it is although AHx is
  // named.
  EXPECT_EQ(p.Stream().AsString(), "Length: 3\r\nFilter: AHx\r\n\r\n414");
  // Short data are written as they are.
  TPDFStreamObject small(nullptr, nullptr);
  small.FData = Bytes("q 1 0 0 1 0 0 cm Q");
  // The stream was made without a dictionary, and the Length is taken from the 18 bytes of data.
  EXPECT_EQ(Written(&small), "<</Length 18 >>\r\nstream\r\nq 1 0 0 1 0 0 cm Q\rendstream\r");
  // Longer unfiltered data are compressed on the way out and read back the same.
  const THtBytes content = Bytes(std::string(500, 'x') + "end");
  TPDFStreamObject large(nullptr, nullptr);
  large.FData = content;
  const std::string written = Written(&large);
  // Searching backwards from position 0 can match only there, so this tests how the text begins.
  EXPECT_EQ(written.rfind("<</Filter /FlateDecode /Length ", 0), 0u) << written;
  TParsed again(written);
  EXPECT_EQ(again.Stream().GetDecodedBytes(), content);
  // Filtered data stay as they are.
  TPDFStreamObject filtered(nullptr, std::make_unique<TPDFDictionary>(nullptr));
  filtered.FDictionary->SetName("Filter", "AHx");
  filtered.FData = Bytes(std::string(200, '4'));
  // As many bytes without a Filter would be compressed; the named filter keeps the length at 200.
  EXPECT_NE(Written(&filtered).find("/Length 200 >>"), std::string::npos);
}

// --- object streams ---

std::string ObjectStream(int64_t N, int64_t First, const std::string& Data, const std::string& Extra = "") {
  // Data starts with pairs of object number and offset, and First is where the objects begin;
  // offsets count from there. Extra follows a number directly, so it must start with a blank.
  return "10 0 obj " + StreamText("/Type /ObjStm /N " + std::to_string(N) + " /First " + std::to_string(First) + Extra,
                                  Bytes(Data)) + " endobj";
}

std::string Registered(TTestPDFDocument& Doc) {
  std::string out;
  for (const auto& [number, object] : Doc.Table) {
    auto* indirect = PdfCast<TPDFIndirectObject>(object);
    // An entry without an indirect object or without content shows as "?". The blank in texts such
    // as "/A ;" comes from the writer.
    out += std::to_string(number) + "=" + (indirect && indirect->Content() ? Written(indirect->Content()) : "?") + ";";
  }
  return out;
}

TEST(PDFObjectStream, AHeaderShortOfNSendsItsNotice) {
  TWarningLog log;
  TTestPDFDocument doc;
  const std::string data = "1 0 2 4 (a) [2]";
  TParsed p(ObjectStream(3, 8, data), &doc);
  // The header "1 0 2 4 " fills the 8 bytes before First. Offsets 0 and 4 lead to (a) and [2], and
  // the third announced pair is not there.
  p.Stream().Decode();
  EXPECT_EQ(log.Text(), "object stream 10: its header holds 2 of the 3 entries /N announces (/First 8)\n");
  EXPECT_EQ(Registered(doc), "1=(a);2=[2 ];");
  // The bytes go with the expansion.
  EXPECT_TRUE(p.Stream().FData.empty());
  EXPECT_TRUE(p.Stream().Decoded());
  EXPECT_EQ(doc.Content(1)->FObjNum, 1u);
}

// Notices holds the full expected log text and is empty for a silent case. Objects is written the
// way Registered gives it.
struct TObjectStreamCase {
  const char* Name;
  int64_t N;
  int64_t First;
  std::string Data;
  const char* Notices;
  const char* Objects;
};

class ObjectStreamEntries : public ::testing::TestWithParam<TObjectStreamCase> {};

TEST_P(ObjectStreamEntries, AreReadOrReported) {
  TWarningLog log;
  TTestPDFDocument doc;
  // Object 7 is placed at a position in the file, so the copy inside the stream is not taken. The
  // negative location of object 8 names object stream 10, so that copy counts.
  doc.Locations[7] = 120;
  doc.Locations[8] = -10;
  TParsed p(ObjectStream(GetParam().N, GetParam().First, GetParam().Data), &doc);
  p.Stream().Decode();
  EXPECT_EQ(log.Text(), GetParam().Notices);
  EXPECT_EQ(Registered(doc), GetParam().Objects);
}

// In NoPairOfNumbers the pair "/X 9" is skipped and the header goes on, while a read error ends
// the header because the next pair cannot be found. In OffsetOutside, 8 + 99 lies past the 11
// bytes. In HeaderPastFirst the header stops at First, so offset 0 reads the 4 that was meant as
// an object number. In HugeNSmallData the reading ends with the data, whatever N announces.
const TObjectStreamCase kObjectStreamCases[] = {
    {"AllRead", 2, 8, "3 0 4 2 /A true", "", "3=/A ;4=true ;"},
    {"NIsZero", 0, 4, "3 0 /A", "object stream 10: its /N is 0: none of its objects is read (6 bytes of data)\n", ""},
    {"NoPairOfNumbers", 3, 13, "3 0 /X 9 4 2 /A /B", "object stream 10: entry 1 of the header is no pair of numbers: skipped\n",
     "3=/A ;4=/B ;"},
    {"HeaderReadError", 3, 13, "3 0 /X#Q 4 5 /A /B",
     "object stream 10: entry 1 of the header cannot be read (EHtOfficeFileCorrupted: Incorrect Hex string): the "
     "header ends there\n",
     "3=/A ;"},
    {"OffsetOutside", 2, 8, "3 0 4 99 /A",
     "object stream 10: entry 1 (object 4) is skipped: its offset 99 lies outside the 11 bytes of the data\n", "3=/A ;"},
    {"NegativeOffset", 1, 5, "3 -1 /A",
     "object stream 10: entry 0 (object 3) is skipped: its offset -1 lies outside the 7 bytes of the data\n", ""},
    {"ReadErrorAtTheOffset", 1, 4, "3 0 /A#", "object stream 10: entry 0 (object 3) is skipped: EHtOfficeFileCorrupted: "
                                              "Incorrect Hex string\n", ""},
    {"OnlyBlanks", 1, 4, "3 0     ", "object stream 10: entry 0 (object 3) is skipped: nothing but blanks at its offset\n",
     ""},
    {"NullIsDroppedSilently", 2, 8, "3 0 4 5 null /B", "", "4=/B ;"},
    {"NoObjectAtTheOffset", 1, 4, "3 0 endobj",
     "object stream 10: entry 0 (object 3) is skipped: the text at its offset is no PDF object\n", ""},
    {"ParseFailure", 1, 4, "3 0 [stream]",
     "object stream 10: entry 0 (object 3) is skipped: EHtOfficeFileCorrupted: Incorrect PDF\n", ""},
    {"PlacedElsewhereByTheCrossReference", 2, 8, "7 0 8 3 /A /B", "", "8=/B ;"},
    {"TheFirstRegistrationWins", 2, 8, "3 0 3 3 /A /B", "", "3=/A ;"},
    {"HeaderPastFirst", 3, 4, "3 0 4 2 /A /B", "object stream 10: its header holds 1 of the 3 entries /N announces "
                                               "(/First 4)\n", "3=4 ;"},
    {"HugeNSmallData", 2000000000, 4, "3 0 /A",
     "object stream 10: its header holds 1 of the 2000000000 entries /N announces (/First 4)\n", "3=/A ;"},
};

INSTANTIATE_TEST_SUITE_P(PDFObjectStream, ObjectStreamEntries, ::testing::ValuesIn(kObjectStreamCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST(PDFObjectStream, UndecodableDataLoseTheirObjects) {
  TWarningLog log;
  TTestPDFDocument doc;
  TParsed p(ObjectStream(2, 4, "junk", " /Filter /FlateDecode"), &doc);
  p.Stream().Decode();
  EXPECT_EQ(log.Text(), "object stream 10: its data cannot be decoded: its objects (/N 2) are lost\n");
  // With a security handler the bytes may just be undecryptable: no notice.
  TWarningLog quiet;
  TTestPDFDocument secured;
  secured.Security = true;
  TParsed q(ObjectStream(2, 4, "junk", " /Filter /FlateDecode"), &secured);
  q.Stream().Decode();
  EXPECT_EQ(quiet.Text(), "");
}

TEST(PDFObjectStream, StreamsInsideAreDecodedAndNestOnlySoDeep) {
  TWarningLog log;
  TTestPDFDocument doc;
  // Each object stream holds the next one as its only object.
  std::string inner = "<< /Length 2 /Filter /AHx >> stream\n41\nendstream";
  // Built from the inside out: object 20 is the plain stream, 21 holds 20, and so on up to 24,
  // which object 10 holds. So 21 lies inside 22, 23, 24 and 10. It is registered, but its own
  // object 20 is not, which leaves four entries in the table.
  for (int level = 0; level < TPDFStreamObject::kMaxObjectStreamDepth + 1; ++level) {
    const std::string data = std::to_string(20 + level) + " 0 " + inner;
    // The first < ends the header, so its position is the value for First, and the object has
    // offset 0.
    inner = "<< /Type /ObjStm /N 1 /First " + std::to_string(data.find('<')) + " /Length " +
            std::to_string(data.size()) + " >> stream\n" + data + "\nendstream";
  }
  TParsed p("10 0 obj " + inner + " endobj", &doc);
  p.Stream().Decode();
  EXPECT_EQ(log.Text(), "object stream 21: it lies inside 4 other object streams: its objects are not read\n");
  EXPECT_EQ(doc.Table.size(), 4u);
  auto* deepest = PdfCast<TPDFStreamObject>(doc.Content(21));
  ASSERT_TRUE(deepest);
  EXPECT_TRUE(deepest->Decoded());
  // An image inside is not decoded when pictures are not embedded.
  TTestPDFDocument noEmbed;
  noEmbed.EmbedImagesOption = false;
  const std::string data = "3 0 << /Subtype /Image /Filter /AHx /Length 2 >> stream\n41\nendstream";
  TParsed q(ObjectStream(1, 4, data), &noEmbed);
  q.Stream().Decode();
  auto* image = PdfCast<TPDFStreamObject>(noEmbed.Content(3));
  ASSERT_TRUE(image);
  // The image is registered all the same; only its decoding is left out.
  EXPECT_FALSE(image->Decoded());
}

TEST(PDFObjectStream, FatalExceptionsPassThrough) {
  TWarningLog log;
  TTestPDFDocument doc;
  TParsed p(ObjectStream(1, 4, "3 0 << /Length 9 0 R >> stream\nab\nendstream"), &doc);
  // The lookups are made to fail only after parsing, so that the error arises inside Decode, when
  // the inner stream's Length is looked up. Corrupt entries become notices, but this exception
  // must reach the caller.
  doc.LookupsFail = true;
  EXPECT_THROW(p.Stream().Decode(), EHtOfficeFileEncrypted);
  EXPECT_EQ(log.Text(), "");
}

TEST(PDFObjectStream, NoticesGoNowhereWithoutASink) {
  TTestPDFDocument doc;
  TParsed p(ObjectStream(3, 4, "3 0 /A"), &doc);
  p.Stream().Decode();
  // No log exists in this test, yet the short header is handled as before and object 3 is
  // registered.
  EXPECT_EQ(Registered(doc), "3=/A ;");
  // And without a document, nothing is expanded: the decoded bytes stay.
  TParsed alone(ObjectStream(1, 4, "3 0 /A"));
  EXPECT_EQ(Text(alone.Stream().GetDecodedBytes()), "3 0 /A");
}

}  // namespace
}  // namespace tests::pdf
