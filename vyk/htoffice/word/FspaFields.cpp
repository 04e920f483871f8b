/*
 * Assembles an anchor record from its bytes and answers layout questions by shifting and masking
 * its flags word, so ReadFspa has to succeed before the accessors mean anything.
 */
#include "vyk/htoffice/word/FspaFields.h"

namespace vyk {

namespace {

// Flags 0x0014 has bits 2 and 4 set: First 1 with Count 2 gives 2, and so does First 3 with Count
// 2.
int32_t Bits(uint16_t Word, int First, int Count) { return (Word >> First) & ((1 << Count) - 1); }

int32_t LE32(const uint8_t* P) {
  return static_cast<int32_t>(uint32_t{P[0]} | uint32_t{P[1]} << 8 | uint32_t{P[2]} << 16 | uint32_t{P[3]} << 24);
}

}  // namespace

bool ReadFspa(const uint8_t* Bytes, size_t Count, TFspa& Fspa) {
  // The test comes before the first assignment, so a refused record leaves Fspa as it was.
  if (!Bytes || Count < TFspa::kSize) return false;
  Fspa.Spid = LE32(Bytes);
  Fspa.XaLeft = LE32(Bytes + 4);
  Fspa.YaTop = LE32(Bytes + 8);
  Fspa.XaRight = LE32(Bytes + 12);
  Fspa.YaBottom = LE32(Bytes + 16);
  Fspa.Flags = static_cast<uint16_t>(Bytes[20] | Bytes[21] << 8);
  Fspa.CTxbx = LE32(Bytes + 22);
  return true;
}

int32_t FspaHorzRelation(const TFspa& Fspa) { return Bits(Fspa.Flags, 1, 2); }

int32_t FspaVertRelation(const TFspa& Fspa) { return Bits(Fspa.Flags, 3, 2); }

int32_t FspaWrapType(const TFspa& Fspa) {
  const int32_t wr = Bits(Fspa.Flags, 5, 4);
  return wr >= 1 && wr <= 3 ? wr : 0;
}

int32_t FspaWrapSide(const TFspa& Fspa) {
  switch (Bits(Fspa.Flags, 9, 4)) {
    case 0:
      return 0;
    case 1:
      return 2;
    case 2:
      return 1;
    default:
      return 3;
  }
}

bool FspaBelowText(const TFspa& Fspa) { return Bits(Fspa.Flags, 14, 1) != 0; }

}  // namespace vyk
