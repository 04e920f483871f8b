#include "vyk/htfonts/CMAPFormat4Table.h"

#include <algorithm>
#include <numeric>

#include "platform/rtl/BinaryStream.h"
#include "vyk/htfonts/OTFByteOrder.h"

namespace vyk {

// https://learn.microsoft.com/typography/opentype/spec/cmap#format-4-segment-mapping-to-delta-values
void TCMAPFormat4Table::LoadFromStream(TOTFReader& Stream) {
  const size_t start = Stream.Position();
  Stream.U16();  // format
  length = Stream.U16();
  language = Stream.U16();
  segCountX2 = Stream.U16();
  searchRange = Stream.U16();
  entrySelector = Stream.U16();
  rangeShift = Stream.U16();
  const size_t segCount = segCountX2 / 2;
  Stream.Require(segCount * 8 + 2, "the format 4 segments");
  endCode.clear();
  startCode.clear();
  idRangeOffset.clear();
  glyphIdArray.clear();
  ReadWords(Stream, endCode, segCount);
  reservedPad = Stream.U16();
  ReadWords(Stream, startCode, segCount);
  idDelta.resize(segCount);
  for (auto& d : idDelta) d = Stream.I16();
  ReadWords(Stream, idRangeOffset, segCount);
  // Some fonts claim more (or fewer) bytes than the cmap holds; the ids stop at the
  // end of the table.
  const int64_t rest = int64_t{length} - int64_t(Stream.Position() - start);
  const int64_t available = static_cast<int64_t>(Stream.Remaining());
  if (rest > 0) ReadWords(Stream, glyphIdArray, std::min(rest, available) / 2);
}

bool TCMAPFormat4Table::HasRangeOffsets() const {
  return std::any_of(idRangeOffset.begin(), idRangeOffset.end(), [](uint16_t v) { return v != 0; });
}

uint16_t TCMAPFormat4Table::RangeGlyph(size_t Segment, uint32_t Code) const {
  const int64_t index = int64_t{idRangeOffset[Segment] / 2} + (int64_t{Code} - startCode[Segment]) -
                        (int64_t(SegCount()) - int64_t(Segment));
  if (index < 0 || index >= int64_t(glyphIdArray.size())) return 0;
  const uint16_t entry = glyphIdArray[static_cast<size_t>(index)];
  return entry == 0 ? 0 : static_cast<uint16_t>(entry + idDelta[Segment]);
}

uint16_t TCMAPFormat4Table::CharToGlyph(uint32_t Code) const {
  int64_t low = 0, high = int64_t(SegCount()) - 1;
  while (low <= high) {
    const int64_t mid = (low + high) / 2;
    if (endCode[mid] < Code) {
      low = mid + 1;
    } else if (Code >= startCode[mid]) {
      if (idRangeOffset[mid] == 0) return static_cast<uint16_t>(Code + idDelta[mid]);
      return RangeGlyph(static_cast<size_t>(mid), Code);
    } else {
      high = mid - 1;
    }
  }
  return 0;
}

uint32_t TCMAPFormat4Table::GlyphToChar(uint16_t Glyph) const {
  for (size_t i = 0; i < SegCount(); ++i) {
    if (idRangeOffset[i] != 0) continue;
    const uint16_t code = static_cast<uint16_t>(Glyph - idDelta[i]);
    if (startCode[i] <= code && code <= endCode[i]) return code;
  }
  for (size_t i = 0; i < SegCount(); ++i) {
    if (idRangeOffset[i] == 0) continue;
    for (uint32_t code = startCode[i]; code <= endCode[i]; ++code)
      if (RangeGlyph(i, code) == Glyph) return code;
  }
  return 0;
}

uint32_t TCMAPFormat4Table::LastCode() const { return SegCount() < 2 ? 0 : endCode[SegCount() - 2]; }

void TCMAPFormat4Table::RemoveSegment(size_t Index) {
  endCode.erase(endCode.begin() + Index);
  startCode.erase(startCode.begin() + Index);
  idDelta.erase(idDelta.begin() + Index);
  idRangeOffset.erase(idRangeOffset.begin() + Index);
}

void TCMAPFormat4Table::AddRange(uint32_t First, uint32_t Last, int32_t Glyph) {
  // Format 4 holds only 16-bit codes.
  if (First > 0xFFFF || First > Last) return;
  Last = std::min<uint32_t>(Last, 0xFFFF);
  const auto delta = static_cast<int16_t>(static_cast<uint16_t>(Glyph - int32_t(First)));
  if (!endCode.empty() && First <= endCode.back()) {
    for (size_t i = 0; i < SegCount(); ++i)
      if (startCode[i] <= First && Last <= endCode[i]) {
        // An enclosing earlier mapping wins; an equal one takes the new glyph.
        if (startCode[i] == First && endCode[i] == Last) idDelta[i] = delta;
        return;
      }
    for (size_t i = SegCount(); i-- > 0;)
      if (First <= startCode[i] && endCode[i] <= Last) RemoveSegment(i);
  }
  endCode.push_back(static_cast<uint16_t>(Last));
  startCode.push_back(static_cast<uint16_t>(First));
  idDelta.push_back(delta);
  idRangeOffset.push_back(0);
}

void TCMAPFormat4Table::Sort() {
  std::vector<size_t> order(SegCount());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return endCode[a] < endCode[b]; });
  auto reorder = [&](auto& v) {
    auto copy = v;
    for (size_t i = 0; i < order.size(); ++i) v[i] = copy[order[i]];
  };
  reorder(endCode);
  reorder(startCode);
  reorder(idDelta);
  reorder(idRangeOffset);
}

void TCMAPFormat4Table::BuildFrom(const TCMAPFormatTable& Source, const TCMAPCodeDecoder& Map) {
  auto add = [&](uint32_t code, uint16_t glyph) {
    if (Map) code = Map(code) & 0xFFFF;
    AddRange(code, code, glyph);
  };
  if (Source.Format == 6) {
    const auto& f6 = static_cast<const TCMAPFormat6Table&>(Source);
    for (size_t i = 0; i < f6.glyphIdArray.size(); ++i) add((f6.firstCode + i) & 0xFFFF, f6.glyphIdArray[i]);
  } else if (Source.Format == 0) {
    const auto& f0 = static_cast<const TCMAPFormat0Table&>(Source);
    for (uint32_t c = 0; c < 256; ++c)
      if (f0.glyphIdArray[c]) add(c, f0.glyphIdArray[c]);
  } else {
    return;
  }
  AddRange(0xFFFF, 0xFFFF, 0x10000);
}

void TCMAPFormat4Table::ShiftGlyphs() {
  for (auto& d : idDelta) d = static_cast<int16_t>(static_cast<uint16_t>(d) + 1);
}

void TCMAPFormat4Table::Compact() {
  if (HasRangeOffsets()) return;
  Sort();
  size_t i = 0;
  while (SegCount() > 0 && i < SegCount() - 1) {
    if (startCode[i + 1] == startCode[i] && endCode[i + 1] == endCode[i]) {
      RemoveSegment(i + 1);
      continue;
    }
    size_t j = i + 1;
    while (j < SegCount() && uint32_t{startCode[j]} == uint32_t{endCode[j - 1]} + 1 && idDelta[j] == idDelta[j - 1])
      ++j;
    if (j > i + 1) {
      endCode[i] = endCode[j - 1];
      for (size_t k = j - 1; k > i; --k) RemoveSegment(k);
    }
    ++i;
  }
}

uint32_t TCMAPFormat4Table::SavedLength16() {
  Compact();
  return 16 + 8 * static_cast<uint32_t>(SegCount()) + 2 * static_cast<uint32_t>(glyphIdArray.size());
}

void TCMAPFormat4Table::SaveToStream(platform::TStream& Stream) {
  length = static_cast<uint16_t>(SavedLength16());
  const size_t segCount = SegCount();
  segCountX2 = static_cast<uint16_t>(2 * segCount);
  entrySelector = 0;
  while ((size_t{2} << entrySelector) <= segCount) ++entrySelector;
  searchRange = static_cast<uint16_t>(2u << entrySelector);
  rangeShift = static_cast<uint16_t>(segCountX2 - searchRange);
  WriteU16(Stream, 4);
  WriteU16(Stream, length);
  WriteU16(Stream, language);
  WriteU16(Stream, segCountX2);
  WriteU16(Stream, searchRange);
  WriteU16(Stream, entrySelector);
  WriteU16(Stream, rangeShift);
  WriteWords(Stream, endCode);
  WriteU16(Stream, 0);
  WriteWords(Stream, startCode);
  std::vector<uint16_t> deltas(idDelta.begin(), idDelta.end());
  WriteWords(Stream, deltas);
  WriteWords(Stream, idRangeOffset);
  WriteWords(Stream, glyphIdArray);
}

}  // namespace vyk
