// The LZX decoder over streams written here bit by bit: stored blocks, verbatim blocks
// of literals and matches, E8 translation, resets, bad block types, broken code tables
// and short inputs. The help files compiled by chmcmd are decoded in CHMDocumentTest.
#include "vyk/htoffice/chm/LZXDecoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/vyk/htoffice/chm/CHMBuilder.h"

namespace tests::office {
namespace {

using vyk::TLZXDecoder;

// The pretree of two symbols of one bit each: A is code 0, B code 1.
void TwoSymbolPretree(TBitWriter& W, int A, int B) {
  for (int i = 0; i < 20; ++i) W.Put(i == A || i == B ? 1 : 0, 4);
}

// A verbatim block whose main tree gives every element 0..511 nine bits (a window of
// 2^16: 32 slots, 512 elements) and an empty length tree; then the elements.
std::vector<uint8_t> NineBitVerbatim(const std::vector<int>& Elements, uint32_t Length) {
  TBitWriter w;
  Header(w, 0);
  BlockHeader(w, 1, Length);
  // Deltas against zero: symbol 8 gives (0 - 8) mod 17 = 9.
  TwoSymbolPretree(w, 0, 8);
  for (int i = 0; i < 256; ++i) w.Put(1, 1);
  TwoSymbolPretree(w, 0, 8);
  for (int i = 256; i < 512; ++i) w.Put(1, 1);
  TwoSymbolPretree(w, 0, 8);
  for (int i = 0; i < 249; ++i) w.Put(0, 1);
  for (int e : Elements) w.Put(static_cast<uint32_t>(e), 9);
  w.Flush();
  return w.Out;
}

int32_t Decode(TLZXDecoder& D, const std::vector<uint8_t>& In, std::string& Out, int32_t Length) {
  Out.assign(static_cast<size_t>(Length), '\0');
  return D.Decompress(In.data(), reinterpret_cast<uint8_t*>(Out.data()), static_cast<int32_t>(In.size()), Length);
}

std::string WithE8(size_t At, uint32_t Value, size_t Size) {
  std::string s(Size, 'x');
  s[At] = static_cast<char>(0xE8);
  for (int k = 0; k < 4; ++k) s[At + 1 + k] = static_cast<char>(Value >> (8 * k));
  return s;
}

uint32_t ValueAt(const std::string& S, size_t At) {
  uint32_t v = 0;
  for (int k = 0; k < 4; ++k) v |= uint32_t{static_cast<uint8_t>(S[At + 1 + k])} << (8 * k);
  return v;
}

TEST(LZXDecoder, StoredBlocksComeBackAsTheyAre) {
  for (const std::string& data : std::vector<std::string>{"hello, world", "odd length!", std::string(3000, 'q')}) {
    TLZXDecoder d(16);
    std::string out;
    ASSERT_EQ(Decode(d, StoredStream(data), out, static_cast<int32_t>(data.size())), TLZXDecoder::kOK) << data;
    EXPECT_EQ(out, data);
  }
}

TEST(LZXDecoder, VerbatimLiteralsAndMatches) {
  // 'a' 'b', then slot 4 with footer bit 0 (offset 2) and length header 2 (length 4),
  // then slot 0 (the same offset again) with length header 0 (length 2).
  TBitWriter w;
  Header(w, 0);
  BlockHeader(w, 1, 8);
  TwoSymbolPretree(w, 0, 8);
  for (int i = 0; i < 256; ++i) w.Put(1, 1);
  TwoSymbolPretree(w, 0, 8);
  for (int i = 256; i < 512; ++i) w.Put(1, 1);
  TwoSymbolPretree(w, 0, 8);
  for (int i = 0; i < 249; ++i) w.Put(0, 1);
  w.Put('a', 9);
  w.Put('b', 9);
  w.Put(256 + 4 * 8 + 2, 9);
  w.Put(0, 1);  // the slot's footer bit
  w.Put(256, 9);
  w.Flush();
  TLZXDecoder d(16);
  std::string out;
  ASSERT_EQ(Decode(d, w.Out, out, 8), TLZXDecoder::kOK);
  EXPECT_EQ(out, "abababab");
}

TEST(LZXDecoder, TheHeaderBitDecidesTheTranslation) {
  const std::string data = WithE8(3, 10, 32);
  TLZXDecoder off(16);
  std::string out;
  ASSERT_EQ(Decode(off, StoredStream(data), out, 32), TLZXDecoder::kOK);
  EXPECT_EQ(out, data);  // header bit 0: no 0xE8 change
  TLZXDecoder on(16);
  ASSERT_EQ(Decode(on, StoredStream(data, 1000), out, 32), TLZXDecoder::kOK);
  EXPECT_EQ(ValueAt(out, 3), 10u - 3u);  // absolute 10 at position 3
  // A value at or past the translation size, or below minus the position, stays.
  TLZXDecoder past(16);
  ASSERT_EQ(Decode(past, StoredStream(WithE8(3, 1000, 32), 1000), out, 32), TLZXDecoder::kOK);
  EXPECT_EQ(ValueAt(out, 3), 1000u);
  TLZXDecoder negative(16);
  ASSERT_EQ(Decode(negative, StoredStream(WithE8(3, static_cast<uint32_t>(-2), 32), 1000), out, 32), TLZXDecoder::kOK);
  EXPECT_EQ(ValueAt(out, 3), 998u);  // -2 + the size
  // The last 10 bytes of a frame are left alone.
  TLZXDecoder tail(16);
  ASSERT_EQ(Decode(tail, StoredStream(WithE8(22, 100, 32), 1000), out, 32), TLZXDecoder::kOK);
  EXPECT_EQ(ValueAt(out, 22), 100u);
}

TEST(LZXDecoder, AShortFrameIsNotTranslatedButAdvancesThePosition) {
  // One stored block of 5 + 32 bytes, given as two frames with inputs of their own.
  const std::string first = WithE8(0, 2, 5);
  const std::string second = WithE8(0, 100, 32);
  std::vector<uint8_t> stream = StoredStream(first + second, 1000);
  // The second frame's input: its 32 bytes and the padding byte of the odd block.
  std::vector<uint8_t> head(stream.begin(), stream.end() - 33), rest(stream.end() - 33, stream.end());
  TLZXDecoder d(16);
  std::string out;
  ASSERT_EQ(Decode(d, head, out, 5), TLZXDecoder::kOK);
  EXPECT_EQ(out, first);
  ASSERT_EQ(Decode(d, rest, out, 32), TLZXDecoder::kOK);
  EXPECT_EQ(ValueAt(out, 0), 95u);  // at position 5
  EXPECT_EQ(d.Frames(), 2);
}

TEST(LZXDecoder, AfterResetTheHeaderBitIsReadAgain) {
  const std::string data = WithE8(3, 10, 32);
  TLZXDecoder d(16);
  std::string out;
  ASSERT_EQ(Decode(d, StoredStream(data, 1000), out, 32), TLZXDecoder::kOK);
  EXPECT_EQ(ValueAt(out, 3), 7u);
  d.Reset();
  ASSERT_EQ(Decode(d, StoredStream(data, 0), out, 32), TLZXDecoder::kOK);
  EXPECT_EQ(out, data);
  d.Reset();
  ASSERT_EQ(Decode(d, StoredStream(data, 1000), out, 32), TLZXDecoder::kOK);
  EXPECT_EQ(ValueAt(out, 3), 7u);  // the position starts over too
}

TEST(LZXDecoder, DataErrorsAnswerTwo) {
  struct TCase {
    const char* What;
    std::vector<uint8_t> Input;
    int32_t Window;
    int32_t Length;
  };
  auto badType = [](uint32_t Type) {
    TBitWriter w;
    Header(w, 0);
    BlockHeader(w, Type, 16);
    w.Put(0, 16);
    w.Flush();
    return w.Out;
  };
  std::vector<uint8_t> shortStored = StoredStream(std::string(100, 's'));
  shortStored.resize(shortStored.size() - 90);
  std::vector<uint8_t> shortVerbatim = NineBitVerbatim(std::vector<int>(64, 'v'), 64);
  shortVerbatim.resize(shortVerbatim.size() - 40);
  const std::vector<TCase> cases{
      {"block type 0", badType(0), 16, 16},
      {"block type 4", badType(4), 16, 16},
      {"block type 7", badType(7), 16, 16},
      {"stored data cut short", shortStored, 16, 100},
      {"verbatim data cut short", shortVerbatim, 16, 64},
      {"no input", {}, 16, 16},
      {"window 14", StoredStream("abc"), 14, 3},
      {"window 22", StoredStream("abc"), 22, 3},
      {"a frame larger than the window", StoredStream(std::string(40000, 'w')), 15, 40000},
      {"a frame past the block", NineBitVerbatim({'a', 'b'}, 2), 16, 3},
  };
  for (const TCase& c : cases) {
    TLZXDecoder d(c.Window);
    std::string out;
    EXPECT_EQ(Decode(d, c.Input, out, c.Length), TLZXDecoder::kDataError) << c.What;
  }
}

TEST(LZXDecoder, MatchesRunAndStayInsideTheBlock) {
  TLZXDecoder d(16);
  std::string out;
  // A match of 8 after one literal in a block of 5.
  EXPECT_EQ(Decode(d, NineBitVerbatim({'a', 256 + 6}, 5), out, 5), TLZXDecoder::kDataError);
  // Length header 7 needs the length tree, which is empty here.
  TLZXDecoder noLengths(16);
  EXPECT_EQ(Decode(noLengths, NineBitVerbatim({'a', 256 + 7}, 20), out, 20), TLZXDecoder::kDataError);
  // A match of the repeated offset 1 over a literal: a run of it.
  TLZXDecoder run(16);
  ASSERT_EQ(Decode(run, NineBitVerbatim({'z', 256 + 3}, 6), out, 6), TLZXDecoder::kOK);
  EXPECT_EQ(out, "zzzzzz");
}

TEST(LZXDecoder, CodeLengthsThatDoNotFormACodeRaise) {
  // An over-full pretree: twenty codes of one bit.
  TBitWriter w;
  Header(w, 0);
  BlockHeader(w, 1, 16);
  for (int i = 0; i < 20; ++i) w.Put(1, 4);
  w.Flush();
  TLZXDecoder d(16);
  std::string out;
  try {
    Decode(d, w.Out, out, 16);
    FAIL() << "no exception";
  } catch (const vyk::ELZXException& e) {
    EXPECT_STREQ(e.what(), "Invalid LZX Data");
  }
  // An incomplete code raises too; all lengths 0 make an empty table.
  TLZXDecoder::TDecodeTable table;
  const uint8_t incomplete[4] = {1, 2, 0, 0}, empty[4] = {0, 0, 0, 0}, full[4] = {1, 2, 3, 3};
  EXPECT_THROW(TLZXDecoder::BuildTable(table, incomplete, 4, 6), vyk::ELZXException);
  TLZXDecoder::BuildTable(table, empty, 4, 6);
  EXPECT_TRUE(table.Empty);
  TLZXDecoder::BuildTable(table, full, 4, 6);
  EXPECT_FALSE(table.Empty);
}

TEST(LZXDecoder, WindowsAndSlots) {
  for (int bits = 15; bits <= 21; ++bits) {
    TLZXDecoder d(bits);
    EXPECT_EQ(d.WindowSize(), 1u << bits);
    std::string out;
    ASSERT_EQ(Decode(d, StoredStream("window"), out, 6), TLZXDecoder::kOK) << bits;
    EXPECT_EQ(out, "window");
  }
  EXPECT_EQ(TLZXDecoder(14).WindowSize(), 0u);
}

}  // namespace
}  // namespace tests::office
