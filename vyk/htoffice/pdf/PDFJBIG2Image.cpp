/*
 * Turns the segments of a JBIG2 stream into the bits of one page. Load first builds a segment
 * object from each header, where region segments copy their bytes out of the stream, and only then
 * decodes the regions in the order read. A page information segment sizes the bitmap while it is
 * being read, so before the regions of that pass are drawn. Segments reach each other by number
 * through the page image, which also keeps the running totals that bound decoding work and symbol
 * lists.
 */
#include "vyk/htoffice/pdf/PDFJBIG2Image.h"

#include <algorithm>
#include <cstring>

#include "vyk/htoffice/pdf/PDFJBIG2Regions.h"

namespace vyk {

namespace {

// Segment types (T.88 7.3).
constexpr int32_t kSymbolDictionary = 0;
constexpr int32_t kIntermediateTextRegion = 4;
constexpr int32_t kImmediateTextRegion = 6;
constexpr int32_t kImmediateLosslessTextRegion = 7;
constexpr int32_t kPatternDictionary = 16;
constexpr int32_t kIntermediateHalftoneRegion = 20;
constexpr int32_t kImmediateHalftoneRegion = 22;
constexpr int32_t kImmediateLosslessHalftoneRegion = 23;
constexpr int32_t kIntermediateGenericRegion = 36;
constexpr int32_t kImmediateGenericRegion = 38;
constexpr int32_t kImmediateLosslessGenericRegion = 39;
constexpr int32_t kIntermediateRefinementRegion = 40;
constexpr int32_t kImmediateRefinementRegion = 42;
constexpr int32_t kImmediateLosslessRefinementRegion = 43;
constexpr int32_t kPageInformation = 48;
constexpr int32_t kEndOfFile = 51;

// A data length this large, or unknown (0xFFFFFFFF), stands for the rest of the stream.
constexpr uint32_t kMaxSegmentDataLength = 1048575;

// Never more than what is left, so callers can copy or skip the result without failing: a length
// of 2000 with 500 bytes left gives 500. A length over the limit takes everything up to the end,
// and no later segment is then read.
size_t RegionDataLength(const TJBig2Stream& Stream, uint32_t DataLength) {
  if (static_cast<int32_t>(DataLength) < 0 || DataLength > kMaxSegmentDataLength) return Stream.Remaining();
  return std::min<size_t>(DataLength, Stream.Remaining());
}

}  // namespace

// --- TJBIG2Image ---

TJBIG2Image::TJBIG2Image() : THtBitmapData(0, 0, 1) {}

// The 64-bit sizes are checked before they are narrowed, so a product such as pattern count times
// width arrives here unwrapped. All pixels start as 0.
TJBIG2Image::TJBIG2Image(int64_t AWidth, int64_t AHeight) {
  if (JBig2BeyondPixelBound(AWidth, AHeight)) JBig2Fail();
  FBits = 1;
  FWidth = static_cast<int32_t>(AWidth);
  FHeight = static_cast<int32_t>(AHeight);
  FStride = CalcStride(FWidth, 1);
  FData.assign(static_cast<size_t>(FStride) * static_cast<size_t>(FHeight), 0);
}

TJBIG2Image::~TJBIG2Image() = default;

// Globals may be null. They are loaded first into the same image, so that segments in Data can
// refer to their dictionaries by number.
THtBytes TJBIG2Image::DecodeToBytes(const THtBytes& Data, const THtBytes* Globals) {
  TJBIG2Image image;
  if (Globals) image.Load(*Globals);
  image.Load(Data);
  THtBytes bytes = std::move(image.Data());
  // JBIG2 writes black as 1 while the PDF filter delivers black as 0, so each byte is inverted,
  // row padding included: 0x0F becomes 0xF0.
  for (uint8_t& b : bytes) b = static_cast<uint8_t>(~b);
  return bytes;
}

void TJBIG2Image::Load(const THtBytes& Bytes) {
  if (Bytes.empty()) return;
  TJBig2Stream stream(Bytes.data(), Bytes.size());
  std::vector<TJBIG2Segment*> read;
  // Ends on any input, as a segment header takes at least 11 bytes or fails.
  while (stream.Remaining() > 0) {
    auto segment = std::make_unique<TJBIG2Segment>(stream, *this);
    // Taken before the move empties the owner; FOwnedSegments keeps the object alive for the plain
    // pointers in Segments and read.
    TJBIG2Segment* s = segment.get();
    FOwnedSegments.push_back(std::move(segment));
    Segments.emplace(s->Number, s);
    // Holds this call's segments only, so loading Data does not decode the regions of Globals
    // again.
    read.push_back(s);
    if (s->Type() == kEndOfFile) break;
  }
  // Stream order matters: a refinement region may read the page as earlier regions left it, or an
  // intermediate bitmap that exists only after its own region's Decode.
  for (TJBIG2Segment* s : read)
    if (s->Region) s->Region->Decode();
}

void TJBIG2Image::SetPageSize(uint32_t AWidth, uint32_t AHeight) {
  // Deliberately no striped page of unknown height: it cannot be sized before its
  // stripes arrive.
  if (AHeight == 0xFFFFFFFFu || AWidth > 0x7FFFFFFF || AHeight > 0x7FFFFFFF || JBig2BeyondPixelBound(AWidth, AHeight))
    JBig2Fail();
  // Through no height, so that a second page information segment is never measured
  // against the first one's height.
  SetHeight(0);
  SetWidth(static_cast<int32_t>(AWidth));
  SetHeight(static_cast<int32_t>(AHeight));
}

void TJBIG2Image::Fill(int32_t Value) { std::fill(FData.begin(), FData.end(), Value ? 0xFF : 0x00); }

// The total runs over the image's whole life, Globals included. Each call costs at least 1, so a
// long run of empty areas still reaches the limit.
void TJBIG2Image::ChargeWork(int64_t Pixels) {
  FWork += std::max<int64_t>(Pixels, 1);
  if (FWork > kJBig2MaxWork) JBig2Fail();
}

// Bounds the sum over all symbol lists, where kJBig2MaxSymbols bounds one list: 1000 symbols
// referred to by 50 segments count as 50000.
void TJBIG2Image::CountSymbols(int64_t Entries) {
  FSymbolEntries += Entries;
  if (FSymbolEntries > kJBig2MaxSymbolEntries) JBig2Fail();
}

// Null for an unknown number, which callers must test. Load registers a segment after its
// constructor returns, so a region that looks one up while being built cannot find itself.
TJBIG2Segment* TJBIG2Image::Segment(uint32_t Number) const {
  auto it = Segments.find(Number);
  return it == Segments.end() ? nullptr : it->second;
}

// --- TJBIG2Region ---

namespace {

// Moves the outer stream to the next segment header at once, however much of the copy the region
// later reads.
THtBytes CopyData(TJBig2Stream& Stream, uint32_t DataLength) {
  const size_t length = RegionDataLength(Stream, DataLength);
  THtBytes copy(Stream.Data() + Stream.Position(), Stream.Data() + Stream.Position() + length);
  Stream.Skip(length);
  return copy;
}

}  // namespace

TJBIG2Region::TJBIG2Region(TJBig2Stream& Stream, uint32_t DataLength, uint8_t AFlags,
                           const std::vector<uint32_t>& AReferredTo, TJBIG2Image& APage)
    : Page(APage), Flags(AFlags), ReferredTo(AReferredTo), Data(CopyData(Stream, DataLength)) {}

TJBIG2Region::~TJBIG2Region() = default;

// T.88 7.4.1.
TJBIG2RegionInfo TJBIG2Region::ReadRegionInfo() {
  // Takes 17 bytes and leaves Data at the fields specific to the region type, so constructors call
  // it first.
  TJBIG2RegionInfo info;
  const uint32_t width = Data.ReadUInt32(), height = Data.ReadUInt32();
  const uint32_t x = Data.ReadUInt32(), y = Data.ReadUInt32();
  const uint8_t flags = Data.ReadByte();
  if (width > 0x7FFFFFFF || height > 0x7FFFFFFF || JBig2BeyondPixelBound(width, height)) JBig2Fail();
  info.Width = static_cast<int32_t>(width);
  info.Height = static_cast<int32_t>(height);
  // Positions are read as signed: 0xFFFFFFF6 becomes -10, a region starting left of the page.
  info.X = static_cast<int32_t>(x);
  info.Y = static_cast<int32_t>(y);
  switch (flags & 7) {
    case 0: info.Operator = poOr; break;
    case 1: info.Operator = poAnd; break;
    case 2: info.Operator = poXor; break;
    case 3: info.Operator = poNXor; break;
    case 4: info.Operator = poCopy; break;
    default: JBig2Fail();
  }
  return info;
}

// Lists follow the order of reference: with dictionaries of 3 and 5 symbols, index 4 is the second
// symbol of the second one. References to anything else are passed over.
TJBig2ImageArray TJBIG2Region::ReferredSymbols() const {
  TJBig2ImageArray symbols;
  for (uint32_t number : ReferredTo) {
    TJBIG2Segment* s = Page.Segment(number);
    auto* dictionary = s ? dynamic_cast<TJBIG2SymbolDictionary*>(s->Region.get()) : nullptr;
    if (!dictionary) continue;
    if (symbols.size() + dictionary->ExportedSymbols.size() > kJBig2MaxSymbols) JBig2Fail();
    Page.CountSymbols(static_cast<int64_t>(dictionary->ExportedSymbols.size()));
    symbols.insert(symbols.end(), dictionary->ExportedSymbols.begin(), dictionary->ExportedSymbols.end());
  }
  return symbols;
}

// Ties a count read from the data to the segment's size, so that a few bytes cannot ask for a huge
// allocation.
uint32_t TJBIG2Region::BoundedCount(uint32_t Count) const {
  if (int64_t{Count} > kJBig2MaxCountPerByte * static_cast<int64_t>(std::max<size_t>(Data.Size(), 1))) JBig2Fail();
  return Count;
}

// --- TJBIG2Segment (T.88 7.2) ---

TJBIG2Segment::TJBIG2Segment(TJBig2Stream& Stream, TJBIG2Image& Image) {
  Number = Stream.ReadUInt32();
  Flags = Stream.ReadByte();
  const uint8_t first = Stream.ReadByte();
  uint32_t count = first >> 5;
  if (count == 7) {
    // The long form: a 29-bit count in the word that starts at this byte, then one
    // retention bit for the segment and each referred-to segment.
    count = (uint32_t{first} << 24 | uint32_t{Stream.ReadByte()} << 16 | uint32_t{Stream.ReadByte()} << 8 |
             Stream.ReadByte()) & 0x1FFFFFFF;
    if (count > Stream.Remaining()) JBig2Fail();
    // Rounds count + 1 bits up to bytes: 8 references need 9 bits, so 2 bytes.
    Stream.Skip((size_t{count} + 1 + 7) / 8);
  }
  // Each reference takes at least one byte, so this also bounds the reserve below.
  if (count > Stream.Remaining()) JBig2Fail();
  ReferredTo.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    // A segment refers only to lower numbers, so its own number sets their width: segment 300
    // reads two bytes for each.
    if (Number <= 256)
      ReferredTo.push_back(Stream.ReadByte());
    else if (Number <= 65536)
      ReferredTo.push_back(Stream.ReadUInt16());
    else
      ReferredTo.push_back(Stream.ReadUInt32());
  }
  // The page number, four bytes or one by this flag, is read only to pass it; all segments share
  // the one image.
  if (Flags & 0x40)
    Stream.ReadUInt32();
  else
    Stream.ReadByte();
  const uint32_t length = Stream.ReadUInt32();
  switch (Type()) {
    case kSymbolDictionary:
      Region = std::make_unique<TJBIG2SymbolDictionary>(Stream, length, Flags, ReferredTo, Image);
      break;
    case kIntermediateTextRegion:
    case kImmediateTextRegion:
    case kImmediateLosslessTextRegion:
      Region = std::make_unique<TJBIG2TextRegion>(Stream, length, Flags, ReferredTo, Image);
      break;
    case kIntermediateGenericRegion:
    case kImmediateGenericRegion:
    case kImmediateLosslessGenericRegion:
      Region = std::make_unique<TJBIG2GenericRegion>(Stream, length, Flags, ReferredTo, Image);
      break;
    case kIntermediateRefinementRegion:
    case kImmediateRefinementRegion:
    case kImmediateLosslessRefinementRegion:
      Region = std::make_unique<TJBIG2RefinementSegment>(Stream, length, Flags, ReferredTo, Image,
                                                         Type() == kIntermediateRefinementRegion);
      break;
    case kPatternDictionary:
      Region = std::make_unique<TJBIG2PatternDictionary>(Stream, length, Flags, ReferredTo, Image);
      break;
    case kIntermediateHalftoneRegion:
    case kImmediateHalftoneRegion:
    case kImmediateLosslessHalftoneRegion:
      Region = std::make_unique<TJBIG2HalftoneRegion>(Stream, length, Flags, ReferredTo, Image,
                                                      Type() == kIntermediateHalftoneRegion);
      break;
    case kPageInformation: {
      const size_t available = RegionDataLength(Stream, length);
      if (available < 8) JBig2Fail();
      const size_t start = Stream.Position();
      const uint32_t width = Stream.ReadUInt32(), height = Stream.ReadUInt32();
      // Must come before Fill, which only reaches the pixels already allocated.
      Image.SetPageSize(width, height);
      // Unlike a page that always starts white, the page's default pixel (flags bit 2,
      // after both resolutions) is honoured: a page drawn white on black is not inverted.
      if (available >= 17 && (Stream.Data()[start + 16] & 4)) Image.Fill(1);
      // The 8 bytes of width and height are already read.
      Stream.Skip(available - 8);
      break;
    }
    case kEndOfFile:
      break;
    default:
      // Other types are stepped over by their length, so the next header is still found.
      Stream.Skip(RegionDataLength(Stream, length));
      break;
  }
}

TJBIG2Segment::~TJBIG2Segment() = default;

}  // namespace vyk
