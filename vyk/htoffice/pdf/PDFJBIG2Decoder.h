// The entropy decoding of JBIG2 (ITU-T T.88): TJBig2Stream, the bytes of one segment;
// TJBig2State, the MQ arithmetic decoder of Annex E; TJContext, an array of adaptive
// contexts read through one decoder state; TJBIG2Decoder, the thirteen integer
// decoding procedures of Annex A.2, the symbol ID procedure of A.3 and the contexts of
// the generic and refinement region decoding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "vyk/htutils/ByteConversions.h"

namespace vyk {

// Raises EHtOfficeFileCorrupted "Invalid JBIG2 image".
[[noreturn]] void JBig2Fail();

// One row of T.88 Table E.1: Qe shifted into the upper 16 bits, the next states after
// a more and a less probable symbol, and whether the less probable one switches MPS.
struct TJBig2QeRow {
  uint32_t Qe;
  uint8_t NMPS;
  uint8_t NLPS;
  uint8_t Switch;
};
inline constexpr int32_t kJBig2QeRows = 47;
extern const TJBig2QeRow kJBig2QeTable[kJBig2QeRows];

// Big-endian reads over a byte range; a read past the end fails.
class TJBig2Stream {
 public:
  TJBig2Stream() = default;
  TJBig2Stream(const uint8_t* AData, size_t ASize) : FData(AData), FSize(ASize) {}
  // A stream over its own copy of the bytes.
  explicit TJBig2Stream(THtBytes ACopy)
      : FCopy(std::move(ACopy)), FData(FCopy.data()), FSize(FCopy.size()) {}
  TJBig2Stream(const TJBig2Stream&) = delete;
  TJBig2Stream& operator=(const TJBig2Stream&) = delete;

  uint8_t ReadByte();
  int8_t ReadSignedByte() { return static_cast<int8_t>(ReadByte()); }
  uint16_t ReadUInt16();
  uint32_t ReadUInt32();
  void Skip(size_t Count);
  size_t Position() const { return FPos; }
  size_t Size() const { return FSize; }
  size_t Remaining() const { return FSize - FPos; }
  const uint8_t* Data() const { return FData; }
  // The byte at Index, 0xFF past the end (as the arithmetic decoder reads a marker).
  uint8_t ByteAt(size_t Index) const { return Index < FSize ? FData[Index] : 0xFF; }

 private:
  THtBytes FCopy;
  const uint8_t* FData = nullptr;
  size_t FSize = 0;
  size_t FPos = 0;
};

// The MQ decoder of T.88 Annex E.3 with A kept in the upper 16 bits of its register,
// so that A and C compare without shifts. Decoding starts at the stream's position.
class TJBig2State {
 public:
  // INITDEC.
  explicit TJBig2State(const TJBig2Stream& AStream);
  // DECODE on one context byte: the state index shifted left by one, MPS in bit 0.
  int32_t DecodeBit(uint8_t& Context) {
    const TJBig2QeRow& row = kJBig2QeTable[Context >> 1];
    const uint32_t qe = row.Qe;
    int32_t mps = Context & 1;
    int32_t d;
    A -= qe;
    // The code register counts down from the top of the interval (T.88 E.3.2): the
    // more probable symbol's part lies below A.
    if (C < A) {
      if (A & 0x80000000u) return mps;
      // MPS_EXCHANGE
      if (A < qe) {
        d = 1 - mps;
        if (row.Switch) mps = 1 - mps;
        Context = static_cast<uint8_t>(row.NLPS << 1 | mps);
      } else {
        d = mps;
        Context = static_cast<uint8_t>(row.NMPS << 1 | mps);
      }
    } else {
      C -= A;
      // LPS_EXCHANGE
      if (A < qe) {
        d = mps;
        Context = static_cast<uint8_t>(row.NMPS << 1 | mps);
      } else {
        d = 1 - mps;
        if (row.Switch) mps = 1 - mps;
        Context = static_cast<uint8_t>(row.NLPS << 1 | mps);
      }
      A = qe;
    }
    // RENORMD
    do {
      if (CT == 0) ByteIn();
      A <<= 1;
      C <<= 1;
      --CT;
    } while ((A & 0x80000000u) == 0);
    return d;
  }
  // BYTEIN.
  void ByteIn();

  uint32_t A = 0x80000000u;
  uint32_t C = 0;
  int32_t CT = 0;
  uint8_t B = 0;
  uint8_t B1 = 0;

 private:
  const TJBig2Stream& FStream;
  size_t FPos;
};

// An array of contexts, all starting in state 0 with MPS 0.
class TJContext {
 public:
  TJContext(TJBig2State& AState, size_t ASize) : State(AState), Contexts(ASize, 0) {}
  int32_t DecodeBit(size_t Index) { return State.DecodeBit(Contexts[Index]); }

  TJBig2State& State;
  std::vector<uint8_t> Contexts;
};

// The integer decoding procedures, by their context arrays.
enum class TJBig2IntegerContext : uint8_t {
  IADH, IADW, IAEX, IAAI, IADT, IAFS, IADS, IAIT, IARI, IARDW, IARDH, IARDX, IARDY
};
inline constexpr int32_t kJBig2IntegerContexts = 13;

class TJBIG2Decoder {
 public:
  // INITDEC on the stream's position; SBSYMCODELEN from SymbolCount.
  TJBIG2Decoder(const TJBig2Stream& AStream, uint32_t SymbolCount);
  TJBIG2Decoder(const TJBIG2Decoder&) = delete;
  TJBIG2Decoder& operator=(const TJBIG2Decoder&) = delete;

  // T.88 A.2; OOB is set (and 0 returned) for the out-of-band value.
  int32_t DecodeInteger(TJBig2IntegerContext Which);
  // T.88 A.3 with SBSYMCODELEN bits; clears OOB.
  uint32_t DecodeIAID();

  TJBig2State State;
  uint8_t IntegerContexts[kJBig2IntegerContexts][512] = {};
  TJContext IAID;
  TJContext GenericContexts;
  TJContext RefinementContexts;
  int32_t SBSYMCODELEN = 0;
  bool OOB = false;
};

}  // namespace vyk
