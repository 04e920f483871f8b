#include "vyk/htoffice/pdf/PDFJBIG2Regions.h"

#include <algorithm>
#include <cstring>

#include "platform/rtl/Exception.h"

namespace vyk {

namespace {

using enum TJBig2IntegerContext;

// An integer that must not be out-of-band.
int32_t DecodeValue(TJBIG2Decoder& Decoder, TJBig2IntegerContext Which) {
  const int32_t v = Decoder.DecodeInteger(Which);
  if (Decoder.OOB) JBig2Fail();
  return v;
}

// The nominal AT pixels of template 0 (T.88 6.2.5.4).
constexpr int8_t kNominalTemplate0AT[8] = {3, -1, -3, -1, 2, -2, -2, -2};

// REFCORNER values (T.88 7.4.3.1.1).
constexpr int32_t kBottomLeft = 0;
constexpr int32_t kTopLeft = 1;
constexpr int32_t kBottomRight = 2;
constexpr int32_t kTopRight = 3;

THtPixelOperation CombinationOperator(int32_t Value) {
  switch (Value) {
    case 1: return poAnd;
    case 2: return poXor;
    case 3: return poNXor;
    default: return poOr;
  }
}

}  // namespace

// --- TJBIG2RegionDecoder ---

TJBIG2RegionDecoder::TJBIG2RegionDecoder(TJBIG2Image& ABitmap, int32_t ATemplate, const int8_t* AAT)
    : Bitmap(ABitmap), Template(ATemplate) {
  std::memcpy(AT, AAT, Template == 0 ? 8 : 2);
  static constexpr uint32_t kSLTP[4] = {0x9B25, 0x0795, 0x00E5, 0x0195};
  SLTPContext = kSLTP[Template & 3];
}

std::unique_ptr<TJBIG2RegionDecoder> TJBIG2RegionDecoder::CreateFixed(TJBIG2Image& ABitmap, int32_t Template,
                                                                      const int8_t* AT) {
  switch (Template) {
    case 0:
      if (std::memcmp(AT, kNominalTemplate0AT, 8) != 0) JBig2Fail();
      break;
    case 1:
      JBig2Fail();
    case 2:
      // Deliberately other AT pixels decode as given, as with typical prediction.
      if (AT[0] == 3 && AT[1] == -1) JBig2Fail();
      break;
    case 3:
      break;
    default:
      throw platform::Exception(std::string_view("Invalid TemplateID"));
  }
  return std::unique_ptr<TJBIG2RegionDecoder>(new TJBIG2RegionDecoder(ABitmap, Template, AT));
}

std::unique_ptr<TJBIG2RegionDecoder> TJBIG2RegionDecoder::CreateGeneral(TJBIG2Image& ABitmap, int32_t Template,
                                                                        const int8_t* AT) {
  if (Template < 0 || Template > 3) throw platform::Exception(std::string_view("Invalid TemplateID"));
  std::unique_ptr<TJBIG2RegionDecoder> decoder(new TJBIG2RegionDecoder(ABitmap, Template, AT));
  decoder->TypicalPrediction = true;
  return decoder;
}

// The template pixels of T.88 Figures 3 to 6, the nearest first; bits as in the
// SLTP contexts of Figures 8 to 11.
uint32_t TJBIG2RegionDecoder::Context(int32_t X, int32_t Y) const {
  const TJBIG2Image& b = Bitmap;
  auto p = [&b, X, Y](int32_t DX, int32_t DY) { return static_cast<uint32_t>(b.Bit(X + DX, Y + DY)); };
  switch (Template) {
    case 0:
      return p(-1, 0) | p(-2, 0) << 1 | p(-3, 0) << 2 | p(-4, 0) << 3 | p(AT[0], AT[1]) << 4 | p(2, -1) << 5 |
             p(1, -1) << 6 | p(0, -1) << 7 | p(-1, -1) << 8 | p(-2, -1) << 9 | p(AT[2], AT[3]) << 10 |
             p(AT[4], AT[5]) << 11 | p(1, -2) << 12 | p(0, -2) << 13 | p(-1, -2) << 14 | p(AT[6], AT[7]) << 15;
    case 1:
      return p(-1, 0) | p(-2, 0) << 1 | p(-3, 0) << 2 | p(AT[0], AT[1]) << 3 | p(2, -1) << 4 | p(1, -1) << 5 |
             p(0, -1) << 6 | p(-1, -1) << 7 | p(-2, -1) << 8 | p(2, -2) << 9 | p(1, -2) << 10 | p(0, -2) << 11 |
             p(-1, -2) << 12;
    case 2:
      return p(-1, 0) | p(-2, 0) << 1 | p(AT[0], AT[1]) << 2 | p(1, -1) << 3 | p(0, -1) << 4 | p(-1, -1) << 5 |
             p(-2, -1) << 6 | p(1, -2) << 7 | p(0, -2) << 8 | p(-1, -2) << 9;
    default:
      return p(-1, 0) | p(-2, 0) << 1 | p(-3, 0) << 2 | p(-4, 0) << 3 | p(AT[0], AT[1]) << 4 | p(1, -1) << 5 |
             p(0, -1) << 6 | p(-1, -1) << 7 | p(-2, -1) << 8 | p(-3, -1) << 9;
  }
}

// T.88 6.2.5.7.
void TJBIG2RegionDecoder::Decode(TJBIG2Decoder& Decoder) {
  TJContext& cx = Decoder.GenericContexts;
  const int32_t width = Bitmap.Width(), height = Bitmap.Height();
  const size_t rowBytes = static_cast<size_t>(Bitmap.Stride());
  int32_t ltp = 0;
  for (int32_t y = 0; y < height; ++y) {
    if (TypicalPrediction) {
      ltp ^= cx.DecodeBit(SLTPContext);
      if (ltp) {
        // The row repeats the one above; above the first row everything is white.
        if (y > 0) std::memcpy(Bitmap.Line(y), Bitmap.Line(y - 1), rowBytes);
        continue;
      }
    }
    for (int32_t x = 0; x < width; ++x)
      if (cx.DecodeBit(Context(x, y))) Bitmap.SetBit(x, y);
  }
}

// --- TJBIG2RefinementRegion ---

TJBIG2RefinementRegion::TJBIG2RefinementRegion(TJBIG2Image& AReference, TJBIG2Image& ATarget,
                                               TJBIG2Decoder& ADecoder, int32_t DX, int32_t DY, int32_t ATemplate,
                                               const int8_t* AGRAT)
    : Reference(AReference),
      Target(ATarget),
      Decoder(ADecoder),
      GRREFERENCEDX(DX),
      GRREFERENCEDY(DY),
      GRTEMPLATE(ATemplate) {
  if (GRTEMPLATE == 0) std::memcpy(GRAT, AGRAT, 4);
}

// T.88 6.3.5.6 with the templates of Figures 12 and 13.
void TJBIG2RefinementRegion::Decode() {
  TJContext& cx = Decoder.RefinementContexts;
  const int32_t width = Target.Width(), height = Target.Height();
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      auto t = [this, x, y](int32_t DX, int32_t DY) { return static_cast<uint32_t>(Target.Bit(x + DX, y + DY)); };
      const int32_t rx = x - GRREFERENCEDX, ry = y - GRREFERENCEDY;
      auto r = [this, rx, ry](int32_t DX, int32_t DY) {
        return static_cast<uint32_t>(Reference.Bit(rx + DX, ry + DY));
      };
      uint32_t context;
      if (GRTEMPLATE == 0)
        context = t(-1, 0) | t(1, -1) << 1 | t(0, -1) << 2 | t(GRAT[0], GRAT[1]) << 3 | r(1, 1) << 4 | r(0, 1) << 5 |
                  r(-1, 1) << 6 | r(1, 0) << 7 | r(0, 0) << 8 | r(-1, 0) << 9 | r(1, -1) << 10 | r(0, -1) << 11 |
                  r(GRAT[2], GRAT[3]) << 12;
      else
        context = t(-1, 0) | t(1, -1) << 1 | t(0, -1) << 2 | t(-1, -1) << 3 | r(1, 1) << 4 | r(0, 1) << 5 |
                  r(1, 0) << 6 | r(0, 0) << 7 | r(-1, 0) << 8 | r(0, -1) << 9;
      if (cx.DecodeBit(context)) Target.SetBit(x, y);
    }
  }
}

// --- text region decoding (T.88 6.4.5) ---

void JBig2DecodeText(TJBIG2Decoder& Decoder, TJBIG2Image& Region, const TJBig2TextParameters& Params,
                     const TJBig2ImageArray& SBSYMS, TJBIG2Image& Page) {
  const int64_t strips = Params.SBSTRIPS;
  int64_t stripT = -int64_t{DecodeValue(Decoder, IADT)} * strips;
  int64_t firstS = 0;
  uint32_t instances = 0;
  const int64_t regionArea = int64_t{Region.Width()} * Region.Height();
  while (instances < Params.SBNUMINSTANCES) {
    stripT += int64_t{DecodeValue(Decoder, IADT)} * strips;
    int64_t curS = 0;
    for (bool first = true;; first = false) {
      if (first) {
        firstS += DecodeValue(Decoder, IAFS);
        curS = firstS;
      } else {
        const int32_t ids = Decoder.DecodeInteger(IADS);
        if (Decoder.OOB) break;
        // Deliberately no instance beyond the declared count, whatever the strip says.
        if (instances >= Params.SBNUMINSTANCES) return;
        curS += int64_t{ids} + Params.SBDSOFFSET;
      }
      const int64_t curT = strips == 1 ? 0 : DecodeValue(Decoder, IAIT);
      const int64_t t = stripT + curT;
      const uint32_t id = Decoder.DecodeIAID();
      if (id >= SBSYMS.size()) JBig2Fail();
      const int32_t ri = Params.SBREFINE ? DecodeValue(Decoder, IARI) : 0;
      TJBIG2Image* symbol = SBSYMS[id];
      std::unique_ptr<TJBIG2Image> refined;
      if (ri != 0) {
        const int32_t rdw = DecodeValue(Decoder, IARDW), rdh = DecodeValue(Decoder, IARDH);
        const int32_t rdx = DecodeValue(Decoder, IARDX), rdy = DecodeValue(Decoder, IARDY);
        const int64_t w = int64_t{symbol->Width()} + rdw, h = int64_t{symbol->Height()} + rdh;
        refined = std::make_unique<TJBIG2Image>(w, h);
        Page.ChargeWork(w * h);
        const int64_t dx = (int64_t{rdw} >> 1) + rdx, dy = (int64_t{rdh} >> 1) + rdy;
        if (dx < INT32_MIN || dx > INT32_MAX || dy < INT32_MIN || dy > INT32_MAX) JBig2Fail();
        TJBIG2RefinementRegion(*symbol, *refined, Decoder, static_cast<int32_t>(dx), static_cast<int32_t>(dy),
                               Params.SBRTEMPLATE, Params.SBRAT)
            .Decode();
        symbol = refined.get();
      }
      const int64_t wi = symbol->Width(), hi = symbol->Height();
      const bool right = Params.REFCORNER == kTopRight || Params.REFCORNER == kBottomRight;
      const bool bottom = Params.REFCORNER == kBottomLeft || Params.REFCORNER == kBottomRight;
      if (!Params.TRANSPOSED && right) curS += wi - 1;
      if (Params.TRANSPOSED && bottom) curS += hi - 1;
      const int64_t s = curS;
      int64_t x, y;
      if (!Params.TRANSPOSED) {
        x = right ? s - wi + 1 : s;
        y = bottom ? t - hi + 1 : t;
      } else {
        x = right ? t - wi + 1 : t;
        y = bottom ? s - hi + 1 : s;
      }
      Page.ChargeWork(std::min(wi * hi, regionArea));
      if (x > INT32_MIN && x < INT32_MAX && y > INT32_MIN && y < INT32_MAX)
        Region.Combine(*symbol, static_cast<int32_t>(x), static_cast<int32_t>(y), Params.SBCOMBOP);
      if (!Params.TRANSPOSED && !right) curS += wi - 1;
      if (Params.TRANSPOSED && !bottom) curS += hi - 1;
      ++instances;
    }
  }
}

// --- TJBIG2GenericRegion (T.88 7.4.6) ---

TJBIG2GenericRegion::TJBIG2GenericRegion(TJBig2Stream& Stream, uint32_t DataLength, uint8_t AFlags,
                                         const std::vector<uint32_t>& AReferredTo, TJBIG2Image& APage)
    : TJBIG2Region(Stream, DataLength, AFlags, AReferredTo, APage) {
  Info = ReadRegionInfo();
  RegionFlags = Data.ReadByte();
  GBTEMPLATE = RegionFlags >> 1 & 3;
  if (!(RegionFlags & 1))
    for (int32_t i = 0; i < (GBTEMPLATE == 0 ? 8 : 2); ++i) AT[i] = Data.ReadSignedByte();
  Decoder = std::make_unique<TJBIG2Decoder>(Data, 0);
}

std::unique_ptr<TJBIG2RegionDecoder> TJBIG2GenericRegion::CreateDecoder(TJBIG2Image& Bitmap) const {
  // MMR-coded regions are not decoded.
  if (RegionFlags & 1) JBig2Fail();
  if (RegionFlags & 8) return TJBIG2RegionDecoder::CreateGeneral(Bitmap, GBTEMPLATE, AT);
  return TJBIG2RegionDecoder::CreateFixed(Bitmap, GBTEMPLATE, AT);
}

void TJBIG2GenericRegion::Decode() {
  TJBIG2Image bitmap(Info.Width, Info.Height);
  std::unique_ptr<TJBIG2RegionDecoder> decoder = CreateDecoder(bitmap);
  Page.ChargeWork(int64_t{Info.Width} * Info.Height);
  decoder->Decode(*Decoder);
  Page.Combine(bitmap, Info.X, Info.Y, Info.Operator);
}

// --- TJBIG2TextRegion (T.88 7.4.3) ---

TJBIG2TextRegion::TJBIG2TextRegion(TJBig2Stream& Stream, uint32_t DataLength, uint8_t AFlags,
                                   const std::vector<uint32_t>& AReferredTo, TJBIG2Image& APage)
    : TJBIG2Region(Stream, DataLength, AFlags, AReferredTo, APage) {
  Info = ReadRegionInfo();
  const uint16_t flags = Data.ReadUInt16();
  // Huffman-coded text regions are not decoded.
  if (flags & 1) JBig2Fail();
  Params.SBREFINE = flags >> 1 & 1;
  Params.SBSTRIPS = 1 << (flags >> 2 & 3);
  Params.REFCORNER = flags >> 4 & 3;
  Params.TRANSPOSED = flags >> 6 & 1;
  Params.SBCOMBOP = CombinationOperator(flags >> 7 & 3);
  Params.SBDEFPIXEL = flags >> 9 & 1;
  Params.SBDSOFFSET = flags >> 10 & 31;
  if (Params.SBDSOFFSET > 15) Params.SBDSOFFSET -= 32;
  Params.SBRTEMPLATE = flags >> 15 & 1;
  if (Params.SBREFINE && Params.SBRTEMPLATE == 0)
    for (int8_t& a : Params.SBRAT) a = Data.ReadSignedByte();
  Params.SBNUMINSTANCES = BoundedCount(Data.ReadUInt32());
  Symbols = ReferredSymbols();
  Decoder = std::make_unique<TJBIG2Decoder>(Data, static_cast<uint32_t>(Symbols.size()));
}

void TJBIG2TextRegion::Decode() {
  // Without symbols (a dictionary of globals that were not given) nothing is drawn.
  if (Symbols.empty()) return;
  TJBIG2Image region(Info.Width, Info.Height);
  Page.ChargeWork(int64_t{Info.Width} * Info.Height);
  region.Fill(Params.SBDEFPIXEL);
  JBig2DecodeText(*Decoder, region, Params, Symbols, Page);
  // An intermediate region is only the input of a refinement region, never decoded here.
  if ((Flags & 0x3F) == 4) return;
  Page.Combine(region, Info.X, Info.Y, Info.Operator);
}

// --- TJBIG2SymbolDictionary (T.88 7.4.2 and 6.5) ---

TJBIG2SymbolDictionary::TJBIG2SymbolDictionary(TJBig2Stream& Stream, uint32_t DataLength, uint8_t AFlags,
                                               const std::vector<uint32_t>& AReferredTo, TJBIG2Image& APage)
    : TJBIG2Region(Stream, DataLength, AFlags, AReferredTo, APage) {
  const uint16_t flags = Data.ReadUInt16();
  // Huffman coding and a retained coding context are not decoded.
  if (flags & 0x1BD) JBig2Fail();
  const bool refAgg = flags >> 1 & 1;
  const int32_t sdTemplate = flags >> 10 & 3, sdRTemplate = flags >> 12 & 1;
  int8_t sdAT[8] = {}, sdRAT[4] = {};
  for (int32_t i = 0; i < (sdTemplate == 0 ? 8 : 2); ++i) sdAT[i] = Data.ReadSignedByte();
  if (refAgg && sdRTemplate == 0)
    for (int8_t& a : sdRAT) a = Data.ReadSignedByte();
  const uint32_t numExSyms = Data.ReadUInt32();
  const uint32_t numNewSyms = BoundedCount(Data.ReadUInt32());
  if (numNewSyms > kJBig2MaxSymbols) JBig2Fail();
  AllSymbols = ReferredSymbols();
  const uint32_t numInSyms = static_cast<uint32_t>(AllSymbols.size());
  Decoder = std::make_unique<TJBIG2Decoder>(Data, numInSyms + numNewSyms);
  TJBIG2Decoder& decoder = *Decoder;

  // 6.5.5: height classes, each a run of symbols of one height, widths as deltas.
  int64_t height = 0;
  uint32_t decoded = 0;
  int64_t classes = 0;
  const int64_t maxClasses = kJBig2MaxCountPerByte * static_cast<int64_t>(std::max<size_t>(Data.Size(), 1));
  while (decoded < numNewSyms) {
    if (++classes > maxClasses) JBig2Fail();
    height += DecodeValue(decoder, IADH);
    if (height < 0) JBig2Fail();
    int64_t width = 0;
    for (;;) {
      const int32_t dw = decoder.DecodeInteger(IADW);
      if (decoder.OOB) break;
      if (decoded >= numNewSyms) JBig2Fail();
      width += dw;
      if (width <= 0) JBig2Fail();
      auto symbol = std::make_unique<TJBIG2Image>(width, height);
      Page.ChargeWork(width * height);
      if (!refAgg) {
        TJBIG2RegionDecoder::CreateFixed(*symbol, sdTemplate, sdAT)->Decode(decoder);
      } else {
        const int32_t count = decoder.DecodeInteger(IAAI);
        if (decoder.OOB || count <= 0) JBig2Fail();
        if (count > 1) {
          // T.88 Table 17.
          TJBig2TextParameters params;
          params.SBREFINE = true;
          params.SBSTRIPS = 1;
          params.REFCORNER = kTopLeft;
          params.SBCOMBOP = poOr;
          params.SBRTEMPLATE = sdRTemplate;
          std::memcpy(params.SBRAT, sdRAT, 4);
          params.SBNUMINSTANCES = BoundedCount(static_cast<uint32_t>(count));
          JBig2DecodeText(decoder, *symbol, params, AllSymbols, Page);
        } else {
          const uint32_t id = decoder.DecodeIAID();
          if (id >= AllSymbols.size()) JBig2Fail();
          const int32_t rdx = DecodeValue(decoder, IARDX), rdy = DecodeValue(decoder, IARDY);
          TJBIG2RefinementRegion(*AllSymbols[id], *symbol, decoder, rdx, rdy, sdRTemplate, sdRAT).Decode();
        }
      }
      AllSymbols.push_back(symbol.get());
      NewSymbols.push_back(std::move(symbol));
      ++decoded;
    }
  }

  // 6.5.10: runs of symbols alternately not exported and exported.
  const size_t total = AllSymbols.size();
  size_t index = 0;
  bool exported = false;
  int32_t zeroRuns = 0;
  while (index < total) {
    const int32_t run = decoder.DecodeInteger(IAEX);
    if (decoder.OOB || run < 0 || static_cast<size_t>(run) > total - index) JBig2Fail();
    zeroRuns = run == 0 ? zeroRuns + 1 : 0;
    if (zeroRuns > 4) JBig2Fail();
    if (exported) {
      if (static_cast<size_t>(run) > numExSyms - std::min<size_t>(ExportedSymbols.size(), numExSyms)) JBig2Fail();
      ExportedSymbols.insert(ExportedSymbols.end(), AllSymbols.begin() + static_cast<ptrdiff_t>(index),
                             AllSymbols.begin() + static_cast<ptrdiff_t>(index + static_cast<size_t>(run)));
    }
    index += static_cast<size_t>(run);
    exported = !exported;
  }
}

}  // namespace vyk
