// Record headers and property tables read from byte tables, with the checks that keep
// a declared size from reaching past its record.
#include <gtest/gtest.h>

#include "tests/vyk/htoffice/officeart/OfficeArtBytes.h"
#include "vyk/htoffice/officeart/OfficeArtRecord.h"

namespace tests::office {
namespace {

using vyk::TOfficeArtProperties;
using vyk::TOfficeArtRecordHeader;

TOfficeArtProperties ReadTable(const TOfficeArtBytes& Bytes, int64_t& EndPosition) {
  auto stream = Bytes.Stream();
  TOfficeArtRecordHeader h;
  EXPECT_TRUE(vyk::ReadOfficeArtRecordHeader(*stream, Bytes.Size(), h));
  TOfficeArtProperties props;
  vyk::ReadOfficeArtProperties(props, *stream, h);
  EndPosition = stream->Position();
  return props;
}

TEST(OfficeArtRecord, HeaderFieldsAndClippedEnd) {
  const auto bytes = B().Record(0xF00B, 0x123, 3, B().U32(0)).U8(1);
  auto stream = bytes.Stream();
  TOfficeArtRecordHeader h;
  ASSERT_TRUE(vyk::ReadOfficeArtRecordHeader(*stream, bytes.Size(), h));
  EXPECT_EQ(h.RecType, 0xF00B);
  EXPECT_EQ(h.Instance(), 0x123);
  EXPECT_EQ(h.Version(), 3);
  EXPECT_EQ(h.Start, 8);
  EXPECT_EQ(h.End, 12);
  EXPECT_TRUE(h.Fits());
  // A body longer than its container ends at the container's end.
  const auto longer = B().U16(0x000F).U16(0xF004).U32(1000).U32(0);
  auto s2 = longer.Stream();
  ASSERT_TRUE(vyk::ReadOfficeArtRecordHeader(*s2, longer.Size(), h));
  EXPECT_TRUE(h.IsContainer());
  EXPECT_EQ(h.End, 12);
  EXPECT_FALSE(h.Fits());
  // Fewer than 8 bytes: no header, and the old values stay.
  const auto tiny = B().U16(0).U16(0xF00A).U16(0);
  auto s3 = tiny.Stream();
  EXPECT_FALSE(vyk::ReadOfficeArtRecordHeader(*s3, tiny.Size(), h));
  EXPECT_EQ(h.RecType, 0xF004);
}

TEST(OfficeArtRecord, ComplexDataInEntryOrderWithArrayLengthsFromTheirHeaders) {
  // Entries: a simple one, a complex blob of 4 bytes, pVertices with three 4-byte
  // elements (size 0xFFF0) and pSegmentInfo with two 2-byte elements whose declared
  // lengths are wrong on purpose.
  const auto body = B()
                        .U16(0x0181).I32(0xFF)
                        .U16(0x8000 | 0x0380).I32(4)
                        .U16(0x8000 | 0x4000 | 0x0145).I32(999)
                        .U16(0x8000 | 0x0146).I32(1)
                        .Ascii("ABCD")
                        .U16(3).U16(3).U16(0xFFF0).U32(1).U32(2).U32(3)
                        .U16(2).U16(2).U16(2).U16(0x4000).U16(0x8000);
  const auto bytes = B().Record(0xF00B, 4, 3, body).U32(0xDEADBEEF);
  int64_t end = 0;
  const TOfficeArtProperties props = ReadTable(bytes, end);
  ASSERT_EQ(props.size(), 4u);
  EXPECT_EQ(props[0].Id, 0x0181);
  EXPECT_TRUE(props[0].ComplexData.empty());
  EXPECT_EQ(props[1].Id, 0x0380);
  EXPECT_EQ(std::string(props[1].ComplexData.begin(), props[1].ComplexData.end()), "ABCD");
  EXPECT_EQ(props[2].Id, 0x0145);
  EXPECT_EQ(props[2].Value, 999);
  EXPECT_EQ(props[2].ComplexData.size(), 18u);
  EXPECT_EQ(props[3].Id, 0x0146);
  EXPECT_EQ(props[3].ComplexData.size(), 10u);
  EXPECT_EQ(props[3].ComplexData[9], 0x80);
  EXPECT_EQ(end, 8 + body.Size());
  EXPECT_EQ(vyk::FindOfficeArtProperty(props, 0x0146), &props[3]);
  EXPECT_EQ(vyk::FindOfficeArtProperty(props, 0x0147), nullptr);
}

TEST(OfficeArtRecord, FindGivesTheLastEntryOfAnId) {
  const auto body = B().U16(0x03BF).I32(1).U16(0x03BF).I32(2);
  int64_t end = 0;
  const TOfficeArtProperties props = ReadTable(B().Record(0xF00B, 2, 3, body), end);
  EXPECT_EQ(vyk::FindOfficeArtProperty(props, 0x03BF)->Value, 2);
}

// Declared sizes beyond the record end the table there, allocating nothing from them.
TEST(OfficeArtRecord, SizesBeyondTheRecordAreNotBelieved) {
  struct TCase {
    const char* Name;
    TOfficeArtBytes Body;
    uint16_t Instance;
    size_t Entries;
    size_t FirstComplexSize;
  };
  const TCase cases[] = {
      {"more entries than bytes", B().U16(0x0181).I32(1).U16(0x0182).I32(2), 4000, 2, 0},
      {"complex length past the end", B().U16(0x8000 | 0x0380).I32(0x7FFFFFF0).Ascii("xy"), 1, 1, 0},
      {"array past the end", B().U16(0x8000 | 0x0145).I32(0).U16(0xFFFF).U16(0xFFFF).U16(0xFFF0), 1, 1, 0},
      {"array header cut", B().U16(0x8000 | 0x0146).I32(0).U16(1), 1, 1, 0},
      {"entry cut", B().U16(0x0181).I32(1).U16(0x0182), 2, 1, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    int64_t end = 0;
    const TOfficeArtProperties props = ReadTable(B().Record(0xF00B, c.Instance, 3, c.Body), end);
    EXPECT_EQ(props.size(), c.Entries);
    if (!props.empty()) {
      EXPECT_EQ(props[0].ComplexData.size(), c.FirstComplexSize);
    }
    EXPECT_EQ(end, 8 + c.Body.Size());
  }
}

TEST(OfficeArtRecord, ShortReadsLeaveTheValue) {
  const auto bytes = B().U8(0x34);
  auto stream = bytes.Stream();
  uint16_t v = 7;
  EXPECT_FALSE(vyk::ReadU16(*stream, v));
  EXPECT_EQ(v, 7);
  EXPECT_EQ(vyk::FixedToFloat(0x18000), 1.5);
  EXPECT_EQ(vyk::FixedToFloat(-0x8000), -0.5);
}

}  // namespace
}  // namespace tests::office
