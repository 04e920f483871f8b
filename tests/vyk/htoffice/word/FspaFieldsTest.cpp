// The floating-shape anchor accessors over records and flags words made here.
#include "vyk/htoffice/word/FspaFields.h"

#include <gtest/gtest.h>

#include <vector>

namespace tests::office {
namespace {

vyk::TFspa WithFlags(uint16_t Flags) {
  vyk::TFspa f;
  f.Flags = Flags;
  return f;
}

TEST(FspaFields, TheFieldsOfTheFlagsWord) {
  struct TCase {
    uint16_t Flags;
    int32_t Horz, Vert, WrapType, WrapSide;
    bool Below;
  };
  const TCase cases[] = {
      {0x0000, 0, 0, 0, 0, false},
      {0x4000, 0, 0, 0, 0, true},           // fBelowText alone
      {0x0002, 1, 0, 0, 0, false},          // bx page
      {0x0004, 2, 0, 0, 0, false},          // bx text column
      {0x0006, 3, 0, 0, 0, false},          // bx as it is
      {0x0008, 0, 1, 0, 0, false},          // by
      {0x0018, 0, 3, 0, 0, false},
      {1 << 5, 0, 0, 1, 0, false},          // wr 1, 2, 3 as they are
      {2 << 5, 0, 0, 2, 0, false},
      {3 << 5, 0, 0, 3, 0, false},
      {4 << 5, 0, 0, 0, 0, false},          // wr 4 and above give 0
      {15 << 5, 0, 0, 0, 0, false},
      {1 << 9, 0, 0, 0, 2, false},          // wrk 1 -> 2, 2 -> 1
      {2 << 9, 0, 0, 0, 1, false},
      {3 << 9, 0, 0, 0, 3, false},          // wrk 3 and above give 3
      {15 << 9, 0, 0, 0, 3, false},
      {0x0001 | 0x2000 | 0x8000, 0, 0, 0, 0, false},  // fHdr, fRcaSimple, fAnchorLock: none of these
      {0xFFFF, 3, 3, 0, 3, true},
  };
  for (const TCase& c : cases) {
    const vyk::TFspa f = WithFlags(c.Flags);
    EXPECT_EQ(vyk::FspaHorzRelation(f), c.Horz) << std::hex << c.Flags;
    EXPECT_EQ(vyk::FspaVertRelation(f), c.Vert) << std::hex << c.Flags;
    EXPECT_EQ(vyk::FspaWrapType(f), c.WrapType) << std::hex << c.Flags;
    EXPECT_EQ(vyk::FspaWrapSide(f), c.WrapSide) << std::hex << c.Flags;
    EXPECT_EQ(vyk::FspaBelowText(f), c.Below) << std::hex << c.Flags;
  }
}

TEST(FspaFields, TheFlagsWordLiesAtByte20OfTheRecord) {
  std::vector<uint8_t> record(26, 0);
  record[0] = 0x01;  // spid 1025
  record[1] = 0x04;
  record[4] = 0xFF;  // xaLeft -1
  record[5] = 0xFF;
  record[6] = 0xFF;
  record[7] = 0xFF;
  record[20] = 0x42;  // bx 1, wr 2
  record[21] = 0x40;  // fBelowText
  record[22] = 3;
  vyk::TFspa f;
  ASSERT_TRUE(vyk::ReadFspa(record.data(), record.size(), f));
  EXPECT_EQ(f.Spid, 1025);
  EXPECT_EQ(f.XaLeft, -1);
  EXPECT_EQ(f.Flags, 0x4042);
  EXPECT_EQ(f.CTxbx, 3);
  EXPECT_EQ(vyk::FspaHorzRelation(f), 1);
  EXPECT_EQ(vyk::FspaWrapType(f), 2);
  EXPECT_TRUE(vyk::FspaBelowText(f));
  EXPECT_FALSE(vyk::ReadFspa(record.data(), 25, f));
}

}  // namespace
}  // namespace tests::office
