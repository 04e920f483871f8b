#include "vyk/htoffice/pdf/PDFJBIG2Decoder.h"

#include "vyk/htoffice/OfficeErrors.h"

namespace vyk {

void JBig2Fail() { throw EHtOfficeFileCorrupted("Invalid JBIG2 image"); }

// --- TJBig2Stream ---

uint8_t TJBig2Stream::ReadByte() {
  if (FPos >= FSize) JBig2Fail();
  return FData[FPos++];
}

uint16_t TJBig2Stream::ReadUInt16() {
  if (Remaining() < 2) JBig2Fail();
  const uint16_t v = static_cast<uint16_t>(FData[FPos] << 8 | FData[FPos + 1]);
  FPos += 2;
  return v;
}

uint32_t TJBig2Stream::ReadUInt32() {
  if (Remaining() < 4) JBig2Fail();
  const uint8_t* p = FData + FPos;
  FPos += 4;
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

void TJBig2Stream::Skip(size_t Count) {
  if (Count > Remaining()) JBig2Fail();
  FPos += Count;
}

// --- TJBig2State (T.88 E.3.5 INITDEC, E.3.4 BYTEIN) ---

TJBig2State::TJBig2State(const TJBig2Stream& AStream) : FStream(AStream), FPos(AStream.Position()) {
  B = FStream.ByteAt(FPos);
  B1 = FStream.ByteAt(FPos + 1);
  C = static_cast<uint32_t>(B ^ 0xFF) << 16;
  ByteIn();
  C <<= 7;
  CT -= 7;
  A = 0x80000000u;
}

void TJBig2State::ByteIn() {
  if (B == 0xFF) {
    if (B1 > 0x8F) {
      // A marker (or the end of the data): 1 bits from here on, which the inverted
      // code register takes as 0.
      CT = 8;
    } else {
      ++FPos;
      B = B1;
      B1 = FStream.ByteAt(FPos + 1);
      C += 0xFE00 - (uint32_t{B} << 9);
      CT = 7;
    }
  } else {
    ++FPos;
    B = B1;
    B1 = FStream.ByteAt(FPos + 1);
    C += 0xFF00 - (uint32_t{B} << 8);
    CT = 8;
  }
}

// --- TJBIG2Decoder ---

namespace {

int32_t SymbolCodeLength(uint32_t SymbolCount) {
  int32_t n = 0;
  while (n < 32 && (uint64_t{1} << n) < SymbolCount) ++n;
  return n;
}

}  // namespace

TJBIG2Decoder::TJBIG2Decoder(const TJBig2Stream& AStream, uint32_t SymbolCount)
    : State(AStream),
      IAID(State, size_t{1} << SymbolCodeLength(SymbolCount)),
      GenericContexts(State, 65536),
      RefinementContexts(State, 65536),
      SBSYMCODELEN(SymbolCodeLength(SymbolCount)) {}

// T.88 A.2: a sign, a prefix choosing the range, the value bits; each bit's context is
// PREV, the bits decoded so far behind a leading 1, kept to 9 bits once past 255.
int32_t TJBIG2Decoder::DecodeInteger(TJBig2IntegerContext Which) {
  uint8_t* cx = IntegerContexts[static_cast<int32_t>(Which)];
  uint32_t prev = 1;
  auto bit = [&]() {
    const int32_t d = State.DecodeBit(cx[prev]);
    prev = prev < 256 ? (prev << 1 | static_cast<uint32_t>(d)) : (((prev << 1 | static_cast<uint32_t>(d)) & 511) | 256);
    return d;
  };
  const int32_t sign = bit();
  int32_t bits;
  uint32_t offset;
  if (!bit()) {
    bits = 2;
    offset = 0;
  } else if (!bit()) {
    bits = 4;
    offset = 4;
  } else if (!bit()) {
    bits = 6;
    offset = 20;
  } else if (!bit()) {
    bits = 8;
    offset = 84;
  } else if (!bit()) {
    bits = 12;
    offset = 340;
  } else {
    bits = 32;
    offset = 4436;
  }
  uint64_t v = 0;
  for (int32_t i = 0; i < bits; ++i) v = v << 1 | static_cast<uint64_t>(bit());
  v += offset;
  // Values beyond 32 bits cannot describe anything the decoder could hold.
  if (v > 0x7FFFFFFF) JBig2Fail();
  OOB = sign == 1 && v == 0;
  return sign ? -static_cast<int32_t>(v) : static_cast<int32_t>(v);
}

uint32_t TJBIG2Decoder::DecodeIAID() {
  uint32_t prev = 1;
  for (int32_t i = 0; i < SBSYMCODELEN; ++i) prev = prev << 1 | static_cast<uint32_t>(IAID.DecodeBit(prev));
  OOB = false;
  return prev - (uint32_t{1} << SBSYMCODELEN);
}

}  // namespace vyk
