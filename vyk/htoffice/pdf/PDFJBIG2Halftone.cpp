// Refinement region segments, pattern dictionaries and halftone regions of JBIG2
// (ITU T.88 7.4.4, 7.4.5, 7.4.7, 6.3, 6.6, 6.7 and Annex C.5), arithmetic-coded; MMR-coded
// pattern dictionaries and halftone regions, and halftone regions that skip grid cells,
// are refused ("Invalid JBIG2 image") and the picture is left out.
#include <algorithm>
#include <cstring>

#include "vyk/htoffice/pdf/PDFJBIG2Decoder.h"
#include "vyk/htoffice/pdf/PDFJBIG2Image.h"
#include "vyk/htoffice/pdf/PDFJBIG2Regions.h"

namespace vyk {

namespace {

THtPixelOperation Operator(int32_t Code) {
  switch (Code) {
    case 0: return poOr;
    case 1: return poAnd;
    case 2: return poXor;
    case 3: return poNXor;
    case 4: return poCopy;
    default: JBig2Fail();
  }
}

// The intermediate region the segment refers to first; null without one.
TJBIG2Image* ReferredIntermediate(const TJBIG2Region& Region) {
  for (const uint32_t number : Region.ReferredTo)
    if (TJBIG2Segment* s = Region.Page.Segment(number); s && s->Region && s->Region->Intermediate)
      return s->Region->Intermediate.get();
  return nullptr;
}

}  // namespace

// --- TJBIG2RefinementSegment (T.88 7.4.7) ---

TJBIG2RefinementSegment::TJBIG2RefinementSegment(TJBig2Stream& Stream, uint32_t DataLength, uint8_t AFlags,
                                                 const std::vector<uint32_t>& AReferredTo, TJBIG2Image& APage,
                                                 bool AIntermediate)
    : TJBIG2Region(Stream, DataLength, AFlags, AReferredTo, APage), IsIntermediate(AIntermediate) {
  Info = ReadRegionInfo();
  const uint8_t flags = Data.ReadByte();
  GRTEMPLATE = flags & 1;
  TPGRON = (flags & 2) != 0;
  if (GRTEMPLATE == 0)
    for (int8_t& a : GRAT) a = Data.ReadSignedByte();
}

void TJBIG2RefinementSegment::Decode() {
  // The reference: the referred-to intermediate region, else the page where the region
  // lies (7.4.7.5), which the refined region then replaces.
  TJBIG2Image* referred = ReferredIntermediate(*this);
  std::unique_ptr<TJBIG2Image> pageArea;
  if (!referred) {
    if (!ReferredTo.empty()) JBig2Fail();
    pageArea = std::make_unique<TJBIG2Image>(Info.Width, Info.Height);
    Page.ChargeWork((int64_t{Info.Width} + 1) * Info.Height);
    for (int32_t y = 0; y < Info.Height; ++y)
      for (int32_t x = 0; x < Info.Width; ++x)
        if (Page.Bit(Info.X + x, Info.Y + y)) pageArea->SetBit(x, y);
  }
  TJBIG2Image& reference = referred ? *referred : *pageArea;
  auto target = std::make_unique<TJBIG2Image>(Info.Width, Info.Height);
  Page.ChargeWork((int64_t{Info.Width} + 1) * Info.Height);
  Decoder = std::make_unique<TJBIG2Decoder>(Data, 0);
  TJBIG2RefinementRegion refinement(reference, *target, *Decoder, 0, 0, GRTEMPLATE, GRAT);
  refinement.TypicalPrediction = TPGRON;
  refinement.Decode();
  Decoder.reset();
  if (IsIntermediate)
    Intermediate = std::move(target);
  else
    Page.Combine(*target, Info.X, Info.Y, referred ? Info.Operator : poCopy);
}

// --- TJBIG2PatternDictionary (T.88 7.4.4, 6.7) ---

TJBIG2PatternDictionary::TJBIG2PatternDictionary(TJBig2Stream& Stream, uint32_t DataLength, uint8_t AFlags,
                                                 const std::vector<uint32_t>& AReferredTo, TJBIG2Image& APage)
    : TJBIG2Region(Stream, DataLength, AFlags, AReferredTo, APage) {
  const uint8_t flags = Data.ReadByte();
  const int32_t width = Data.ReadByte(), height = Data.ReadByte();
  const uint32_t grayMax = Data.ReadUInt32();
  // MMR-coded patterns are not decoded.
  if (flags & 1) JBig2Fail();
  const int64_t count = int64_t{grayMax} + 1;
  if (width == 0 || height == 0 || count > int64_t{kJBig2MaxCountPerByte} * static_cast<int64_t>(Data.Size()) + 1)
    JBig2Fail();
  const int64_t collectiveWidth = count * width;
  if (collectiveWidth > 0x7FFFFFFF) JBig2Fail();
  // 6.7.5: the collective bitmap, one generic region with the AT pixels of Table 27.
  TJBIG2Image collective(collectiveWidth, height);
  const int32_t templateId = flags >> 1 & 3;
  const int8_t at[8] = {static_cast<int8_t>(-std::min(width, 127)), 0, -3, -1, 2, -2, -2, -2};
  Page.ChargeWork((collectiveWidth + 1) * height);
  auto decoder = TJBIG2RegionDecoder::CreateFixed(collective, templateId, at);
  Decoder = std::make_unique<TJBIG2Decoder>(Data, 0);
  decoder->Decode(*Decoder);
  Decoder.reset();
  Patterns.reserve(static_cast<size_t>(count));
  for (int64_t n = 0; n < count; ++n) {
    auto pattern = std::make_unique<TJBIG2Image>(width, height);
    for (int32_t y = 0; y < height; ++y)
      for (int32_t x = 0; x < width; ++x)
        if (collective.Bit(static_cast<int32_t>(n * width + x), y)) pattern->SetBit(x, y);
    Patterns.push_back(std::move(pattern));
  }
}

// --- TJBIG2HalftoneRegion (T.88 7.4.5, 6.6, C.5) ---

TJBIG2HalftoneRegion::TJBIG2HalftoneRegion(TJBig2Stream& Stream, uint32_t DataLength, uint8_t AFlags,
                                           const std::vector<uint32_t>& AReferredTo, TJBIG2Image& APage,
                                           bool AIntermediate)
    : TJBIG2Region(Stream, DataLength, AFlags, AReferredTo, APage), IsIntermediate(AIntermediate) {
  Info = ReadRegionInfo();
  RegionFlags = Data.ReadByte();
  HGW = Data.ReadUInt32();
  HGH = Data.ReadUInt32();
  HGX = static_cast<int32_t>(Data.ReadUInt32());
  HGY = static_cast<int32_t>(Data.ReadUInt32());
  HRX = Data.ReadUInt16();
  HRY = Data.ReadUInt16();
}

void TJBIG2HalftoneRegion::Decode() {
  // MMR-coded grey-scale images and skipped grid cells are not decoded.
  if (RegionFlags & 1 || RegionFlags & 8) JBig2Fail();
  TJBIG2PatternDictionary* dictionary = nullptr;
  for (const uint32_t number : ReferredTo)
    if (TJBIG2Segment* s = Page.Segment(number); s && s->Region)
      if ((dictionary = dynamic_cast<TJBIG2PatternDictionary*>(s->Region.get()))) break;
  if (!dictionary || dictionary->Patterns.empty()) JBig2Fail();
  const auto& patterns = dictionary->Patterns;
  if (int64_t{HGW} * HGH > kJBig2MaxPixels) JBig2Fail();
  const auto width = static_cast<int32_t>(HGW), height = static_cast<int32_t>(HGH);
  // HBPP: the bits a pattern's number takes.
  int32_t bits = 1;
  while ((size_t{1} << bits) < patterns.size() && bits < 30) ++bits;
  const int32_t templateId = RegionFlags >> 1 & 3;
  // C.5, Table C.4: the grey-scale image's AT pixels.
  const int8_t at[8] = {static_cast<int8_t>(templateId <= 1 ? 3 : 2), -1, -3, -1, 2, -2, -2, -2};
  // The bit planes, most significant first, each decoded with the same contexts and
  // turned from Gray code as it comes.
  std::vector<uint32_t> values(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
  Decoder = std::make_unique<TJBIG2Decoder>(Data, 0);
  TJBIG2Image previous(width, height), plane(width, height);
  for (int32_t j = bits - 1; j >= 0; --j) {
    plane.Fill(0);
    Page.ChargeWork((int64_t{width} + 1) * height);
    auto decoder = TJBIG2RegionDecoder::CreateFixed(plane, templateId, at);
    decoder->Decode(*Decoder);
    for (int32_t y = 0; y < height; ++y)
      for (int32_t x = 0; x < width; ++x) {
        const int32_t bit = plane.Bit(x, y) ^ (j < bits - 1 ? previous.Bit(x, y) : 0);
        if (bit) values[static_cast<size_t>(y) * width + x] |= uint32_t{1} << j;
      }
    // The next plane is read against this one as Gray-decoded.
    previous.Fill(0);
    for (int32_t y = 0; y < height; ++y)
      for (int32_t x = 0; x < width; ++x)
        if (values[static_cast<size_t>(y) * width + x] >> j & 1) previous.SetBit(x, y);
  }
  Decoder.reset();
  // 6.6.5.2: each grid cell's pattern at its place in the region.
  auto region = std::make_unique<TJBIG2Image>(Info.Width, Info.Height);
  region->Fill(RegionFlags >> 7 & 1);
  const THtPixelOperation combine = Operator(RegionFlags >> 4 & 7);
  const int64_t cell = int64_t{patterns[0]->Width()} * patterns[0]->Height();
  for (int32_t mg = 0; mg < height; ++mg)
    for (int32_t ng = 0; ng < width; ++ng) {
      const int64_t x = (int64_t{HGX} + int64_t{mg} * HRY + int64_t{ng} * HRX) >> 8;
      const int64_t y = (int64_t{HGY} + int64_t{mg} * HRX - int64_t{ng} * HRY) >> 8;
      const uint32_t value = values[static_cast<size_t>(mg) * width + ng];
      const TJBIG2Image& pattern = *patterns[std::min<size_t>(value, patterns.size() - 1)];
      Page.ChargeWork(cell);
      if (x < -pattern.Width() || y < -pattern.Height() || x > Info.Width || y > Info.Height) continue;
      region->Combine(pattern, static_cast<int32_t>(x), static_cast<int32_t>(y), combine);
    }
  if (IsIntermediate)
    Intermediate = std::move(region);
  else
    Page.Combine(*region, Info.X, Info.Y, Info.Operator);
}

}  // namespace vyk
