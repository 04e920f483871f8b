#include "vyk/htutils/HtZip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace vyk {
namespace {

THtBytes Sample(size_t n) {
  // Text-like, compressible but not trivial.
  THtBytes out(n);
  uint32_t x = 12345;
  for (size_t i = 0; i < n; ++i) {
    x = x * 1103515245u + 12345u;
    out[i] = static_cast<uint8_t>("abcdefgh ,.\n"[(x >> 16) % 12]);
  }
  return out;
}

THtBytes ZCompressed(const THtBytes& data) {
  THtBytes out;
  THtZIP::ZCompress(data, out, false);
  return out;
}

TEST(HtZipTest, ZCompressRoundTrips) {
  for (size_t n : {size_t{0}, size_t{1}, size_t{1000}, size_t{1048576}, size_t{1048576 + 17}}) {
    const THtBytes data = Sample(n);
    for (bool bestSpeed : {false, true}) {
      THtBytes packed{1, 2, 3}, unpacked{4, 5};
      THtZIP::ZCompress(data, packed, bestSpeed);
      ASSERT_GE(packed.size(), 2u);
      EXPECT_EQ(packed[0], 0x78);
      EXPECT_EQ(packed[1], bestSpeed ? 0x01 : 0xDA);  // zlib's level marks
      THtZIP::ZDecompress(packed, unpacked);
      EXPECT_EQ(unpacked, data) << n << " " << bestSpeed;
    }
  }
}

TEST(HtZipTest, ZDecompressJoinsItsBlocksIntoAnExactArray) {
  // Sizes around the 1 MiB read block; the result holds no spare room, which an
  // array grown by doubling would.
  for (size_t n : {size_t{0}, size_t{1048575}, size_t{1048576}, size_t{2 * 1048576 + 1}}) {
    const THtBytes data = Sample(n);
    THtBytes packed, unpacked(17, 1);
    THtZIP::ZCompress(data, packed, true);
    THtZIP::ZDecompress(packed, unpacked);
    EXPECT_TRUE(unpacked == data) << n;
    EXPECT_EQ(unpacked.capacity(), unpacked.size()) << n;
  }
}

TEST(HtZipTest, CompressThenDecompressIntoAPresizedArray) {
  const THtBytes data = Sample(5000);
  THtBytes packed;
  THtZIP::Compress(data, packed, true);
  EXPECT_EQ(packed[1] & 0xC0, 0x80);  // the default level, whatever BestSpeed says
  EXPECT_LT(packed.size(), data.size());
  THtBytes unpacked(data.size());
  THtZIP::Decompress(packed, unpacked);
  EXPECT_EQ(unpacked, data);
  // A short destination keeps what fitted.
  THtBytes shorter(100);
  THtZIP::Decompress(packed, shorter);
  EXPECT_EQ(shorter, THtBytes(data.begin(), data.begin() + 100));
}

TEST(HtZipTest, CompressFitsItsWindowAndHashToTheInput) {
  // zlib's default state is about 268 kB whatever the input: Compress sizes the window
  // to the input and deflate's lookahead (512 bytes to 32 kB), so a font table of a few
  // kB is deflated in a tenth of it. The stream reads back through any inflater.
  struct TCase {
    size_t Length;
    int WindowBits;
  };
  const TCase cases[] = {{0, 9}, {1, 9}, {250, 9}, {251, 10}, {700, 10}, {762, 10}, {763, 11},
                         {5000, 13}, {16122, 14}, {16123, 15}, {40000, 15}, {300000, 15}};
  for (const TCase& c : cases) {
    const THtBytes data = Sample(c.Length);
    THtBytes packed;
    THtZIP::Compress(data, packed, false);
    ASSERT_GE(packed.size(), 2u);
    EXPECT_EQ((packed[0] >> 4) + 8, c.WindowBits) << c.Length;
    EXPECT_EQ(packed[0] & 15, 8) << c.Length;
    EXPECT_EQ((packed[0] * 256 + packed[1]) % 31, 0) << c.Length;
    THtBytes unpacked(data.size());
    THtZIP::Decompress(packed, unpacked);
    EXPECT_EQ(unpacked, data) << c.Length;
    THtBytes whole;
    THtZIP::ZDecompress(packed, whole);
    EXPECT_EQ(whole, data) << c.Length;
  }
}

TEST(HtZipTest, TruncatedStreamGivesAPrefix) {
  const THtBytes data = Sample(200000);
  const THtBytes packed = ZCompressed(data);
  for (size_t cut : {packed.size() / 2, packed.size() - 4, size_t{2}}) {
    THtBytes unpacked;
    ASSERT_NO_THROW(THtZIP::ZDecompress(THtBytes(packed.begin(), packed.begin() + static_cast<long>(cut)), unpacked));
    ASSERT_LE(unpacked.size(), data.size());
    EXPECT_TRUE(std::equal(unpacked.begin(), unpacked.end(), data.begin())) << cut;
    if (cut == packed.size() / 2) {
      EXPECT_GT(unpacked.size(), 0u);
    }
    if (cut == packed.size() - 4) {
      EXPECT_EQ(unpacked.size(), data.size());  // only the check value is missing
    }
  }
}

TEST(HtZipTest, EmptyAndForeignInput) {
  THtBytes out{9};
  THtZIP::ZDecompress({}, out);
  EXPECT_TRUE(out.empty());
  const std::string text = "this is not zlib data";
  try {
    THtZIP::ZDecompress(THtBytes(text.begin(), text.end()), out);
    FAIL() << "no exception";
  } catch (const EZDecompressionError& e) {
    EXPECT_STREQ(e.what(), "data error");
  }
  // A damaged check value is an error too.
  THtBytes packed = ZCompressed(Sample(1000));
  packed.back() ^= 0xFF;
  EXPECT_THROW(THtZIP::ZDecompress(packed, out), EZDecompressionError);
}

TEST(HtZipTest, RefusesOutputPastTheLimit) {
  const THtBytes zeros(2 * 1048576, 0);
  const THtBytes packed = ZCompressed(zeros);
  EXPECT_LT(packed.size(), 5000u);  // a small bomb
  TDefZipImplementation limited(1048576);
  THtBytes out;
  try {
    limited.ZDecompress(packed, out);
    FAIL() << "no exception";
  } catch (const EZDecompressionError& e) {
    EXPECT_STREQ(e.what(), "Inflated data exceeds the limit of 1048576 bytes");
  }
  EXPECT_TRUE(out.empty());
  TDefZipImplementation exact(2 * 1048576);
  exact.ZDecompress(packed, out);
  EXPECT_EQ(out, zeros);
  // The stream honours its own limit.
  platform::TMemoryStream source(packed);
  TFixedZDecompressionStream stream(&source, 15, false, 1000);
  uint8_t buffer[4096];
  EXPECT_EQ(stream.Read(buffer, 1000), 1000u);
  EXPECT_THROW(stream.Read(buffer, 1), EZDecompressionError);
}

TEST(HtZipTest, StreamReadsFromTheSourcePositionAndStopsAfterTheData) {
  const THtBytes data = Sample(300000);
  const THtBytes packed = ZCompressed(data);
  const std::string tail = "TAIL";
  THtBytes file(100 + packed.size() + tail.size(), 0xEE);
  std::copy(packed.begin(), packed.end(), file.begin() + 100);
  std::copy(tail.begin(), tail.end(), file.end() - 4);
  platform::TMemoryStream source(file);
  source.Seek(100, platform::SeekOrigin::Beginning);
  TFixedZDecompressionStream stream(&source);
  THtBytes out(data.size() + 10);
  EXPECT_EQ(stream.Read(out, 0, out.size()), data.size());
  out.resize(data.size());
  EXPECT_EQ(out, data);
  EXPECT_EQ(source.Position(), static_cast<int64_t>(100 + packed.size()));
  char rest[4];
  source.ReadBuffer(rest, 4);
  EXPECT_EQ(std::string(rest, 4), tail);
  EXPECT_EQ(stream.Read(out.data(), 10), 0u);  // ended
}

TEST(HtZipTest, StreamSeeks) {
  const THtBytes data = Sample(100000);
  const THtBytes packed = ZCompressed(data);
  platform::TMemoryStream source(packed);
  TFixedZDecompressionStream stream(&source);
  THtBytes first(5000), again(5000);
  ASSERT_EQ(stream.Read(first.data(), first.size()), first.size());
  EXPECT_EQ(stream.Position(), 5000);
  EXPECT_EQ(stream.Seek(0, platform::SeekOrigin::Beginning), 0);
  ASSERT_EQ(stream.Read(again.data(), again.size()), again.size());
  EXPECT_EQ(first, again);
  EXPECT_EQ(stream.Seek(20000, platform::SeekOrigin::Beginning), 20000);
  EXPECT_EQ(stream.Seek(5, platform::SeekOrigin::Current), 20005);
  uint8_t b;
  ASSERT_EQ(stream.Read(&b, 1), 1u);
  EXPECT_EQ(b, data[20005]);
  EXPECT_EQ(stream.Seek(10, platform::SeekOrigin::Beginning), 10);  // back: restarts
  ASSERT_EQ(stream.Read(&b, 1), 1u);
  EXPECT_EQ(b, data[10]);
  EXPECT_EQ(stream.Size(), static_cast<int64_t>(data.size()));
  EXPECT_EQ(stream.Position(), 11);  // the size query goes back
  EXPECT_EQ(stream.Seek(0, platform::SeekOrigin::End), static_cast<int64_t>(data.size()));

  for (auto [offset, origin] : {std::pair{int64_t{-1}, platform::SeekOrigin::Current},
                                std::pair{int64_t{-1}, platform::SeekOrigin::End},
                                std::pair{int64_t{1}, platform::SeekOrigin::End},
                                std::pair{int64_t{-1}, platform::SeekOrigin::Beginning}}) {
    try {
      stream.Seek(offset, origin);
      FAIL() << "no exception";
    } catch (const EZDecompressionError& e) {
      EXPECT_STREQ(e.what(), "Invalid ZStream operation!");
    }
  }
  EXPECT_THROW(stream.Write(&b, 1), EZDecompressionError);
}

TEST(HtZipTest, StreamOwnsItsSourceWhenAsked) {
  const THtBytes data = Sample(1000);
  auto* source = new platform::TMemoryStream(ZCompressed(data));
  TFixedZDecompressionStream stream(source, 15, true);  // freed with the stream (checked by the sanitizer)
  THtBytes out(data.size());
  EXPECT_EQ(stream.Read(out.data(), out.size()), data.size());
}

TEST(HtZipTest, RawDeflateThroughWindowBits) {
  const THtBytes data = Sample(1000);
  const THtBytes packed = ZCompressed(data);
  // Without the two-byte header and the four-byte check value, the body is raw deflate.
  platform::TMemoryStream source(THtBytes(packed.begin() + 2, packed.end() - 4));
  TFixedZDecompressionStream stream(&source, -15);
  THtBytes out(data.size() + 1);
  EXPECT_EQ(stream.Read(out.data(), out.size()), data.size());
}

class RecordingZip : public IHtZipImplementation {
 public:
  std::string calls;
  void Compress(const THtBytes&, THtBytes&, bool BestSpeed) override { calls += BestSpeed ? "C1" : "C0"; }
  void Decompress(const THtBytes&, THtBytes&) override { calls += "D"; }
  void ZCompress(const THtBytes&, THtBytes&, bool BestSpeed) override { calls += BestSpeed ? "Z1" : "Z0"; }
  void ZDecompress(const THtBytes&, THtBytes&) override { calls += "X"; }
};

TEST(HtZipTest, ForwardsToTheRegisteredImplementation) {
  const auto original = THtZIP::Implementation();
  ASSERT_TRUE(original) << "the module's start-up registers one";
  auto recorder = std::make_shared<RecordingZip>();
  THtZIP::RegisterImplementation(recorder);
  THtBytes dest;
  THtZIP::Compress({}, dest, true);
  THtZIP::Decompress({}, dest);
  THtZIP::ZCompress({}, dest, false);
  THtZIP::ZDecompress({}, dest);
  EXPECT_EQ(recorder->calls, "C1DZ0X");
  THtZIP::RegisterImplementation(nullptr);
  EXPECT_THROW(THtZIP::ZDecompress({}, dest), EZLibError);
  THtZIP::RegisterImplementation(original);
  EXPECT_EQ(recorder.use_count(), 1);  // the registry let go of it
}

}  // namespace
}  // namespace vyk
