// The fields of one enhanced-metafile record, each read only after it is checked
// against the record's bytes: a record shorter than its fields raises EPdfInvalidValue.
// Shared by the replay's files.
#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tarnel/PdfEmfReplay.h"
#include "tarnel/PdfErrors.h"
#include "tarnel/PdfTypes.h"
#include "vyk/htutils/Geometry.h"

namespace tarnel::emf {

// Fields of one record, each checked against the record's bytes.
class TRecord {
 public:
  TRecord(uint32_t Type, std::span<const uint8_t> Bytes) : FType(Type), FBytes(Bytes) {}
  size_t Size() const { return FBytes.size(); }
  void Need(uint64_t End) const {
    if (End > FBytes.size())
      throw EPdfInvalidValue(std::string_view("EMF record " + std::to_string(FType) + " is shorter than its fields (" +
                                              std::to_string(FBytes.size()) + " bytes)"));
  }
  uint32_t U32(size_t At) const { return Get<uint32_t>(At); }
  int32_t I32(size_t At) const { return Get<int32_t>(At); }
  uint16_t U16(size_t At) const { return Get<uint16_t>(At); }
  int16_t I16(size_t At) const { return Get<int16_t>(At); }
  uint8_t U8(size_t At) const { return Get<uint8_t>(At); }
  float F32(size_t At) const { return Get<float>(At); }
  vyk::TPoint Point(size_t At) const { return {I32(At), I32(At + 4)}; }
  vyk::TRect Rect(size_t At) const { return {I32(At), I32(At + 4), I32(At + 8), I32(At + 12)}; }
  TPdfXForm XForm(size_t At) const {
    return {F32(At), F32(At + 4), F32(At + 8), F32(At + 12), F32(At + 16), F32(At + 20)};
  }
  // Count points at At, 32-bit or 16-bit coordinates.
  std::vector<vyk::TPoint> Points(size_t At, uint64_t Count, bool Short) const {
    Need(At + Count * (Short ? 4 : 8));
    std::vector<vyk::TPoint> out(static_cast<size_t>(Count));
    for (size_t i = 0; i < out.size(); ++i)
      out[i] = Short ? vyk::TPoint{I16(At + 4 * i), I16(At + 4 * i + 2)} : Point(At + 8 * i);
    return out;
  }
  // Bytes [Offset, Offset + Count) of the record; empty when either is 0.
  std::span<const uint8_t> Block(uint32_t Offset, uint32_t Count) const {
    if (Offset == 0 || Count == 0) return {};
    Need(uint64_t{Offset} + Count);
    return FBytes.subspan(Offset, Count);
  }
  std::span<const uint8_t> From(size_t At) const {
    Need(At);
    return FBytes.subspan(At);
  }

 private:
  template <class T>
  T Get(size_t At) const {
    Need(uint64_t{At} + sizeof(T));
    T v;
    std::memcpy(&v, FBytes.data() + At, sizeof(T));
    return v;
  }
  uint32_t FType;
  std::span<const uint8_t> FBytes;
};

inline TPdfBox ToBox(const TPdfRect& R) { return {R.Left, R.Top, R.Right - R.Left, R.Bottom - R.Top}; }

}  // namespace tarnel::emf
