#include "vyk/htfonts/OTFHMetricsTable.h"

#include <cstring>

#include "platform/rtl/BinaryStream.h"
#include "vyk/htfonts/OTFByteOrder.h"
#include "vyk/htfonts/OTFFont.h"
#include "vyk/htfonts/OTFHHeaderTable.h"
#include "vyk/htfonts/OTFMaxProfileTable.h"

namespace vyk {

TOTFHMetricsTable::TOTFHMetricsTable(TOTFFont* AFont) : TOTFTable(AFont, OTFTag("hmtx")) {}

void TOTFHMetricsTable::LoadFromStream(TOTFReader& Stream, int32_t ALength, uint32_t ATag) {
  TOTFTable::LoadFromStream(Stream, ALength, ATag);
  const int32_t metrics = Font && Font->hhea ? Font->hhea->numberOfHMetrics : 0;
  const int32_t glyphs = Font && Font->maxp ? Font->maxp->numGlyphs : 0;
  const int32_t bearings = glyphs - metrics > 0 ? glyphs - metrics : 0;
  // The long metrics must be there; some fonts leave out trailing bearings, which
  // then read as 0.
  Stream.Require(static_cast<size_t>(metrics) * 4, "the long metrics");
  Metrics.assign(static_cast<size_t>(metrics), TOTFHMetricsRec{});
  LeftSideBearings.assign(static_cast<size_t>(bearings), 0);
  Stream.Read(Metrics.data(), Metrics.size() * 4);
  Stream.ReadPadded(LeftSideBearings.data(), LeftSideBearings.size() * 2);
  SwapByteOrder();
}

void TOTFHMetricsTable::SwapByteOrder() {
  for (auto& m : Metrics) {
    m.advanceWidth = SwapU16(m.advanceWidth);
    m.lsb = SwapI16(m.lsb);
  }
  for (auto& b : LeftSideBearings) b = SwapI16(b);
}

void TOTFHMetricsTable::SaveToStream(platform::TStream& Stream) {
  SwapByteOrder();
  std::vector<uint8_t> bytes(Metrics.size() * 4 + LeftSideBearings.size() * 2);
  if (!Metrics.empty()) std::memcpy(bytes.data(), Metrics.data(), Metrics.size() * 4);
  if (!LeftSideBearings.empty())
    std::memcpy(bytes.data() + Metrics.size() * 4, LeftSideBearings.data(), LeftSideBearings.size() * 2);
  SwapByteOrder();
  WriteBytes(Stream, bytes.data(), bytes.size());
}

}  // namespace vyk
