#include "vyk/htfonts/OTFGlyphTable.h"

#include <algorithm>
#include <string>
#include <utility>

#include "platform/rtl/BinaryStream.h"
#include "vyk/htfonts/HtFontException.h"
#include "vyk/htfonts/OTFByteOrder.h"
#include "vyk/htfonts/OTFFont.h"
#include "vyk/htfonts/OTFFontHeaderTable.h"
#include "vyk/htfonts/OTFLocaTable.h"
#include "vyk/htfonts/OTFMaxProfileTable.h"

namespace vyk {

namespace {

uint16_t WordAt(const std::vector<uint8_t>& Data, size_t Pos) {
  return static_cast<uint16_t>((Data[Pos] << 8) | Data[Pos + 1]);
}

// Short loca entries hold half the offset in 16 bits.
constexpr uint32_t kMaxShortLocaOffset = 0x1FFFE;

}  // namespace

// --- TOTFGlyph ---

int32_t TOTFGlyph::LastEndPoint() const {
  if (numberOfContours <= 0) return -1;
  const size_t at = (size_t(numberOfContours) - 1) * 2;
  return at + 2 <= Data.size() ? WordAt(Data, at) : -1;
}

// https://learn.microsoft.com/typography/opentype/spec/glyf (simple glyph description)
void TOTFGlyph::Decode() {
  if (Decoded || Empty || numberOfContours <= 0) return;
  const size_t size = Data.size();
  const size_t contours = static_cast<size_t>(numberOfContours);
  if (contours * 2 + 2 > size)
    throw EHtFontException(std::string_view("Glyph outline: the contour end points run past the glyph data"));
  EndPoints.resize(contours);
  size_t pos = 0;
  for (auto& e : EndPoints) {
    e = WordAt(Data, pos);
    pos += 2;
  }
  const size_t instructionLength = WordAt(Data, pos);
  pos += 2;
  const size_t taken = std::min(instructionLength, size - pos);
  Instructions.assign(Data.begin() + pos, Data.begin() + pos + taken);
  pos += taken;

  // Flags, with repeats expanded, until every point has one or the data ends.
  const size_t pointCount = size_t{EndPoints.back()} + 1;
  std::vector<uint8_t> expanded;
  expanded.reserve(pointCount);
  Flags.clear();
  while (expanded.size() < pointCount && pos < size) {
    const uint8_t flag = Data[pos++];
    Flags.push_back(flag);
    expanded.push_back(flag);
    if ((flag & 0x08) && pos < size) {
      const uint8_t repeat = Data[pos++];
      Flags.push_back(repeat);
      for (int r = 0; r < repeat && expanded.size() < pointCount; ++r) expanded.push_back(flag);
    }
  }

  Points.assign(expanded.size(), TOTFGlyphPoint{});
  // x then y; a coordinate missing at the end of the data stays 0.
  for (int axis = 0; axis < 2; ++axis) {
    const uint8_t shortBit = axis == 0 ? 0x02 : 0x04;
    const uint8_t sameBit = axis == 0 ? 0x10 : 0x20;
    for (size_t i = 0; i < expanded.size(); ++i) {
      const uint8_t flag = expanded[i];
      int16_t value = 0;
      if (flag & shortBit) {
        if (pos >= size) break;
        const int16_t b = Data[pos++];
        value = (flag & sameBit) ? b : static_cast<int16_t>(-b);
      } else if (!(flag & sameBit)) {
        if (pos + 2 > size) break;
        value = static_cast<int16_t>(WordAt(Data, pos));
        pos += 2;
      }
      (axis == 0 ? Points[i].x : Points[i].y) = value;
      Points[i].OnCurve = flag & 0x01;
    }
  }
  for (uint16_t e : EndPoints)
    if (e < Points.size()) Points[e].EndOfContour = 1;
  Decoded = true;
}

std::vector<uint16_t> TOTFGlyph::ComponentGlyphs() const {
  std::vector<uint16_t> ids;
  size_t pos = 0;
  while (Data.size() >= pos + 6) {
    const uint16_t flags = WordAt(Data, pos);
    ids.push_back(WordAt(Data, pos + 2));
    pos += 4 + ((flags & kArg1And2AreWords) ? 4 : 2);
    if (flags & kWeHaveAScale)
      pos += 2;
    else if (flags & kWeHaveAnXAndYScale)
      pos += 4;
    else if (flags & kWeHaveATwoByTwo)
      pos += 8;
    if (!(flags & kMoreComponents)) break;
  }
  return ids;
}

// --- TOTFGlyphTable ---

TOTFGlyphTable::TOTFGlyphTable(TOTFFont* AFont) : TOTFTable(AFont, OTFTag("glyf")) {}

namespace {

// The glyph whose record lies between Start and End of glyf's bytes (checked when the
// table loaded: the 10-byte header lies in the table even when the record is shorter).
TOTFGlyph GlyphAt(const uint8_t* Data, uint32_t Start, uint32_t End) {
  TOTFGlyph g;
  if (Start == End) return g;
  const uint8_t* p = Data + Start;
  g.numberOfContours = static_cast<int16_t>((p[0] << 8) | p[1]);
  g.xMin = static_cast<int16_t>((p[2] << 8) | p[3]);
  g.yMin = static_cast<int16_t>((p[4] << 8) | p[5]);
  g.xMax = static_cast<int16_t>((p[6] << 8) | p[7]);
  g.yMax = static_cast<int16_t>((p[8] << 8) | p[9]);
  if (End - Start > 10) g.Data.assign(p + 10, Data + End);
  g.Empty = false;
  return g;
}

}  // namespace

void TOTFGlyphTable::LoadFromStream(TOTFReader& Stream, int32_t ALength, uint32_t ATag) {
  TOTFTable::LoadFromStream(Stream, ALength, ATag);
  const size_t count = Font && Font->maxp ? Font->maxp->numGlyphs : 0;
  const TOTFLocaTable* loca = Font ? Font->loca : nullptr;
  if (count && (!loca || loca->Count() < count + 1)) Stream.Fail("the glyph offsets of loca are missing");
  const uint8_t* data = Stream.Data();
  const size_t size = Stream.Size();
  for (size_t i = 0; i < count; ++i) {
    const uint32_t start = loca->GetOffset(i), end = loca->GetOffset(i + 1);
    if (start == end) continue;
    if (end < start) Stream.Fail("the offsets of glyph " + std::to_string(i) + " are out of order");
    // The header is read even when the glyph claims fewer bytes; it must lie in the table.
    if (end > size || size - start < 10) Stream.Sub(start, std::max<size_t>(end - start, 10), "glyph " + std::to_string(i));
  }
  Glyphs.clear();
  if (count && Font->DeferOutlines && !Font->DecodeOutlines) {
    // The offsets are kept with the bytes: loca may be rebuilt or dropped meanwhile.
    ForgetPending();
    FPendingData.assign(data, data + size);
    FPendingOffsets.resize(count + 1);
    for (size_t i = 0; i <= count; ++i) FPendingOffsets[i] = loca->GetOffset(i);
    FPendingCount = count;
    FPending = true;
    return;
  }
  Glyphs.reserve(count);
  for (size_t i = 0; i < count; ++i) Glyphs.push_back(GlyphAt(data, loca->GetOffset(i), loca->GetOffset(i + 1)));
  if (Font && Font->DecodeOutlines) DecodeAll();
}

TOTFGlyph TOTFGlyphTable::ReadPendingGlyph(size_t Gid) const {
  if (!FPending || Gid >= FPendingCount) return {};
  TOTFGlyph g;
  if (FPendingOffsets.empty()) {
    const auto it = FPendingBuilt.find(static_cast<uint16_t>(Gid));
    if (it != FPendingBuilt.end()) g = it->second;
  } else {
    g = GlyphAt(FPendingData.data(), FPendingOffsets[Gid], FPendingOffsets[Gid + 1]);
  }
  g.Used = IsUsed(Gid);
  return g;
}

void TOTFGlyphTable::LoadPending() {
  if (!FPending) return;
  std::vector<TOTFGlyph> glyphs;
  if (FPendingOffsets.empty()) {
    glyphs.resize(FPendingCount);
    for (auto& [gid, g] : FPendingBuilt)
      if (gid < glyphs.size()) glyphs[gid] = std::move(g);
    for (size_t i = 0; i < FPendingUsed.size(); ++i) glyphs[i].Used = FPendingUsed[i];
  } else {
    glyphs.reserve(FPendingCount);
    for (size_t i = 0; i < FPendingCount; ++i) glyphs.push_back(ReadPendingGlyph(i));
  }
  Glyphs = std::move(glyphs);
  ForgetPending();
}

void TOTFGlyphTable::ForgetPending() {
  FPending = false;
  FPendingCount = 0;
  FPendingData = {};
  FPendingOffsets = {};
  FPendingUsed = {};
  FPendingBuilt.clear();
}

void TOTFGlyphTable::SetPendingGlyphs(size_t Count, std::map<uint16_t, TOTFGlyph> Built) {
  Glyphs.clear();
  ForgetPending();
  FPendingBuilt = std::move(Built);
  FPendingCount = Count;
  FPending = true;
}

const TOTFGlyph& TOTFGlyphTable::HeldGlyph(size_t Gid) const {
  static const TOTFGlyph kEmpty{};
  if (!FPending) return Gid < Glyphs.size() ? Glyphs[Gid] : kEmpty;
  const auto it = FPendingBuilt.find(static_cast<uint16_t>(Gid));
  return it == FPendingBuilt.end() ? kEmpty : it->second;
}

void TOTFGlyphTable::MarkUsed(size_t Gid) {
  if (!FPending) {
    if (Gid < Glyphs.size()) Glyphs[Gid].Used = true;
    return;
  }
  if (Gid >= FPendingCount) return;
  if (FPendingUsed.empty()) FPendingUsed.assign(FPendingCount, 0);
  FPendingUsed[Gid] = 1;
}

bool TOTFGlyphTable::IsUsed(size_t Gid) const {
  if (!FPending) return Gid < Glyphs.size() && Glyphs[Gid].Used;
  return Gid < FPendingUsed.size() && FPendingUsed[Gid];
}

bool TOTFGlyphTable::FitsShortLoca() const {
  uint64_t total = 0;
  for (const TOTFGlyph& g : Glyphs)
    if (!g.Empty) total += 10 + g.Data.size();
  return total < 65000;
}

void TOTFGlyphTable::DecodeAll() {
  LoadPending();
  if (AllDecoded) return;
  for (TOTFGlyph& g : Glyphs)
    if (!g.Empty) g.Decode();
  AllDecoded = true;
}

void TOTFGlyphTable::MarkComponentsUsed() {
  // Depth-first with an explicit stack, so that nesting toward lower ids is followed too
  // and no font can exhaust the call stack.
  std::vector<std::pair<uint16_t, int32_t>> stack;
  for (size_t i = 0; i < Glyphs.size(); ++i) {
    if (!Glyphs[i].Used || Glyphs[i].numberOfContours >= 0 || Glyphs[i].Empty) continue;
    stack.emplace_back(static_cast<uint16_t>(i), 0);
    while (!stack.empty()) {
      const auto [gid, depth] = stack.back();
      stack.pop_back();
      for (uint16_t c : Glyphs[gid].ComponentGlyphs()) {
        if (c >= Glyphs.size())
          throw EHtFontException("Composite glyph " + std::to_string(gid) + " refers to glyph " + std::to_string(c) +
                                 ", past the last glyph");
        TOTFGlyph& component = Glyphs[c];
        if (component.Used) continue;
        component.Used = true;
        if (component.numberOfContours >= 0 || component.Empty) continue;
        if (depth + 1 >= kOTFMaxComponentDepth)
          throw EHtFontException("Composite glyph " + std::to_string(i) + " nests components more than " +
                                 std::to_string(kOTFMaxComponentDepth) + " deep");
        stack.emplace_back(c, depth + 1);
      }
    }
  }
}

void TOTFGlyphTable::Update() {
  MarkComponentsUsed();
  for (TOTFGlyph& g : Glyphs)
    if (!g.Used) g.Empty = true;
}

void TOTFGlyphTable::SaveToStream(platform::TStream& Stream) {
  const int64_t start = Stream.Position();
  TOTFLocaTable* loca = Font ? Font->loca : nullptr;
  const bool isShort = Font && Font->head ? Font->head->indexToLocFormat == 0 : FitsShortLoca();
  if (loca) {
    loca->IsShort = isShort;
    loca->Resize(Glyphs.size() + 1);
  }
  auto place = [&](size_t index) {
    const int64_t at = Stream.Position() - start;
    if (at > (isShort ? int64_t{kMaxShortLocaOffset} : int64_t{UINT32_MAX}))
      throw EHtFontException(std::string_view("Font table 'glyf': the glyph data outgrows its loca format"));
    if (loca) loca->SetOffset(index, static_cast<uint32_t>(at));
  };
  for (size_t i = 0; i < Glyphs.size(); ++i) {
    place(i);
    const TOTFGlyph& g = Glyphs[i];
    if (g.Empty || !(Font == nullptr || Font->IsGlyphUsed(static_cast<uint32_t>(i)))) continue;
    const int64_t glyphStart = Stream.Position();
    WriteU16(Stream, static_cast<uint16_t>(g.numberOfContours));
    WriteU16(Stream, static_cast<uint16_t>(g.xMin));
    WriteU16(Stream, static_cast<uint16_t>(g.yMin));
    WriteU16(Stream, static_cast<uint16_t>(g.xMax));
    WriteU16(Stream, static_cast<uint16_t>(g.yMax));
    WriteBytes(Stream, g.Data.data(), g.Data.size());
    PadToFour(Stream, glyphStart);
  }
  place(Glyphs.size());
}

}  // namespace vyk
