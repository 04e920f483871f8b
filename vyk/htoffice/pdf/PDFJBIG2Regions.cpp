/*
 * Turns arithmetic-coded segment data into bitmaps. Generic and text regions split the work: the
 * constructor reads header fields in stream order and leaves Data at the coded bits, and Decode
 * later builds a bitmap and composes it into the page or, for an intermediate generic region,
 * keeps it. A symbol dictionary does everything in its constructor, since a text region collects
 * its symbols while it is itself being constructed. All procedures working for one segment share
 * one TJBIG2Decoder, so every integer, ID and pixel must be decoded in the exact order of the
 * stream; one read too many or too few garbles all that follows.
 */
#include "vyk/htoffice/pdf/PDFJBIG2Regions.h"

#include <algorithm>
#include <cstring>

#include "platform/rtl/Exception.h"

namespace vyk {

namespace {

using enum TJBig2IntegerContext;

// An integer that must not be out-of-band.
int32_t DecodeValue(TJBIG2Decoder& Decoder, TJBig2IntegerContext Which) {
  // OOB describes the integer just decoded, so it has to be tested before the next one. Callers
  // for which out-of-band is a valid end mark (IADS, IADW) call DecodeInteger themselves.
  const int32_t v = Decoder.DecodeInteger(Which);
  if (Decoder.OOB) JBig2Fail();
  return v;
}

// The nominal AT pixels of template 0 (T.88 6.2.5.4).
constexpr int8_t kNominalTemplate0AT[8] = {3, -1, -3, -1, 2, -2, -2, -2};

// REFCORNER values (T.88 7.4.3.1.1).
constexpr int32_t kBottomLeft = 0;
// Bit 0 of the value says top and bit 1 says right, so 2 is the bottom right corner.
constexpr int32_t kTopLeft = 1;
constexpr int32_t kBottomRight = 2;
constexpr int32_t kTopRight = 3;

// Takes a two-bit field; 0 reaches the default and means OR.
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
  // Template 0 has four AT pixels, the others one, each an x, y pair. The caller's array need hold
  // no more than that, and the rest of AT stays zero.
  std::memcpy(AT, AAT, Template == 0 ? 8 : 2);
  static constexpr uint32_t kSLTP[4] = {0x9B25, 0x0795, 0x00E5, 0x0195};
  SLTPContext = kSLTP[Template & 3];
}

// Unlike the design this replaces, which refused template 1 and moved AT pixels of
// templates 0 and 2 without typical prediction, every template decodes with the AT
// pixels it is given (T.88 6.2.5.3): the general procedure reads them the same way.
std::unique_ptr<TJBIG2RegionDecoder> TJBIG2RegionDecoder::CreateFixed(TJBIG2Image& ABitmap, int32_t Template,
                                                                      const int8_t* AT) {
  // Checked before construction because Decode sends any template other than 0, 1 and 2 to the
  // code of template 3.
  if (Template < 0 || Template > 3) throw platform::Exception(std::string_view("Invalid TemplateID"));
  return std::unique_ptr<TJBIG2RegionDecoder>(new TJBIG2RegionDecoder(ABitmap, Template, AT));
}

// Differs from CreateFixed just in setting TypicalPrediction, which makes Decode read one extra
// bit ahead of each row.
std::unique_ptr<TJBIG2RegionDecoder> TJBIG2RegionDecoder::CreateGeneral(TJBIG2Image& ABitmap, int32_t Template,
                                                                        const int8_t* AT) {
  if (Template < 0 || Template > 3) throw platform::Exception(std::string_view("Invalid TemplateID"));
  std::unique_ptr<TJBIG2RegionDecoder> decoder(new TJBIG2RegionDecoder(ABitmap, Template, AT));
  decoder->TypicalPrediction = true;
  return decoder;
}

namespace {

// Pixel X of a row, 0 outside the row or for no row.
inline uint32_t RowPixel(const uint8_t* Row, int32_t X, int32_t Width) {
  // The width test keeps lookahead inside narrow bitmaps: the registers ask for pixel 3 even when
  // the row has one. X is not tested for being negative, so callers must pass 0 or more.
  return Row && X < Width ? static_cast<uint32_t>(Row[X >> 3] >> (7 - (X & 7)) & 1) : 0;
}

// Whether the AT pixels are where the template puts them by default (T.88 6.2.5.4).
bool NominalAT(int32_t Template, const int8_t* AT) {
  // Template 0 compares all four pairs. The single pair is (3, -1) for template 1 and (2, -1) for
  // templates 2 and 3.
  if (Template == 0) return std::memcmp(AT, kNominalTemplate0AT, 8) == 0;
  return AT[0] == (Template == 1 ? 3 : 2) && AT[1] == -1;
}

// One row of generic region decoding with the template pixels of T.88 Figures 3 to 6,
// bits as in the SLTP contexts of Figures 8 to 11. The rows above are read through
// shift registers: Above2 ends with the pixel (x + 2, y - 2), Above1 with (x + 3, y - 1),
// Current with (x - 1, y). AT pixels away from their default places are read one by one.
template <int32_t Template, bool Nominal>
void DecodeGenericRow(TJBIG2Image& Bitmap, TJContext& Contexts, int32_t Y, const int8_t* AT) {
  const int32_t width = Bitmap.Width();
  const uint8_t* row2 = Y >= 2 ? Bitmap.Line(Y - 2) : nullptr;
  const uint8_t* row1 = Y >= 1 ? Bitmap.Line(Y - 1) : nullptr;
  uint8_t* row0 = Bitmap.Line(Y);
  // State for x = 0: pixels 0 to 2 of the second row above and 0 to 3 of the row above, the
  // rightmost in bit 0. Pixels left of the row are the zero bits above them.
  uint32_t above2 = RowPixel(row2, 0, width) << 2 | RowPixel(row2, 1, width) << 1 | RowPixel(row2, 2, width);
  uint32_t above1 = RowPixel(row1, 0, width) << 3 | RowPixel(row1, 1, width) << 2 | RowPixel(row1, 2, width) << 1 |
                    RowPixel(row1, 3, width);
  uint32_t current = 0;
  // Bitmap.Bit gives 0 outside the bitmap, so an AT offset may point past any edge. It may also
  // point left into the current row, which is why each decoded pixel is stored before the next
  // context is formed.
  auto at = [&Bitmap, AT, Y](int32_t X, int32_t I) {
    return static_cast<uint32_t>(Bitmap.Bit(X + AT[2 * I], Y + AT[2 * I + 1]));
  };
  for (int32_t x = 0; x < width; ++x) {
    uint32_t context;
    if constexpr (Template == 0) {
      // 16 bits: x - 2 to x + 2 two rows up, x - 3 to x + 3 one row up, four pixels to the left.
      // In their default places the AT pixels are the ends of the two upper runs (bits 4, 10, 11
      // and 15), so the masks pick them up; the other branch puts moved pixels into the same bits.
      if constexpr (Nominal)
        context = (above2 & 0x1F) << 11 | (above1 & 0x7F) << 4 | (current & 0xF);
      else
        context = at(x, 3) << 15 | (above2 >> 1 & 7) << 12 | at(x, 2) << 11 | at(x, 1) << 10 |
                  (above1 >> 1 & 0x1F) << 5 | at(x, 0) << 4 | (current & 0xF);
    } else if constexpr (Template == 1) {
      // 13 bits: x - 1 to x + 2, x - 2 to x + 3 and three pixels to the left. The AT pixel is bit
      // 3, by default (x + 3, y - 1).
      if constexpr (Nominal)
        context = (above2 & 0xF) << 9 | (above1 & 0x3F) << 3 | (current & 7);
      else
        context = (above2 & 0xF) << 9 | (above1 >> 1 & 0x1F) << 4 | at(x, 0) << 3 | (current & 7);
    } else if constexpr (Template == 2) {
      // 10 bits: x - 1 to x + 1, x - 2 to x + 2 and two pixels to the left. The shifts by one drop
      // the lookahead this template does not use; the AT pixel is bit 2.
      if constexpr (Nominal)
        context = (above2 >> 1 & 7) << 7 | (above1 >> 1 & 0x1F) << 2 | (current & 3);
      else
        context = (above2 >> 1 & 7) << 7 | (above1 >> 2 & 0xF) << 3 | at(x, 0) << 2 | (current & 3);
    } else {
      // 10 bits from one row above, x - 3 to x + 2, and four pixels to the left. The AT pixel is
      // bit 4.
      if constexpr (Nominal)
        context = (above1 >> 1 & 0x3F) << 4 | (current & 0xF);
      else
        context = (above1 >> 2 & 0x1F) << 5 | at(x, 0) << 4 | (current & 0xF);
    }
    const uint32_t d = static_cast<uint32_t>(Contexts.DecodeBit(context));
    // Black pixels are set and white ones left alone, so the bitmap must be white on entry.
    if (d) row0[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
    current = current << 1 | d;
    // Brings the registers to x + 1, whose windows end at x + 4 and x + 3. Older bits pile up at
    // the top and are cut off by the context masks.
    above1 = above1 << 1 | RowPixel(row1, x + 4, width);
    above2 = above2 << 1 | RowPixel(row2, x + 3, width);
  }
}

// Turns the run-time flag into a template argument once per row, so the pixel loop carries no test
// for it.
template <int32_t Template>
void DecodeGenericRowAt(TJBIG2Image& Bitmap, TJContext& Contexts, int32_t Y, const int8_t* AT, bool Nominal) {
  if (Nominal)
    DecodeGenericRow<Template, true>(Bitmap, Contexts, Y, AT);
  else
    DecodeGenericRow<Template, false>(Bitmap, Contexts, Y, AT);
}

}  // namespace

// T.88 6.2.5.7.
void TJBIG2RegionDecoder::Decode(TJBIG2Decoder& Decoder) {
  // The contexts belong to the decoder, not to this object: the symbols of a dictionary, each with
  // its own TJBIG2RegionDecoder, go on adapting the same statistics.
  TJContext& cx = Decoder.GenericContexts;
  const int32_t height = Bitmap.Height();
  const size_t rowBytes = static_cast<size_t>(Bitmap.Stride());
  const bool nominal = NominalAT(Template, AT);
  int32_t ltp = 0;
  for (int32_t y = 0; y < height; ++y) {
    if (TypicalPrediction) {
      // The bit says whether the state changes, not whether this row is typical. Bits 1, 0, 1 give
      // ltp 1, 1, 0: row 0 stays white, row 1 copies it, row 2 is decoded pixel by pixel.
      ltp ^= cx.DecodeBit(SLTPContext);
      if (ltp) {
        // The row repeats the one above; above the first row everything is white.
        if (y > 0 && rowBytes > 0) std::memcpy(Bitmap.Line(y), Bitmap.Line(y - 1), rowBytes);
        // A typical row has no pixel bits in the stream, so none may be decoded for it.
        continue;
      }
    }
    switch (Template) {
      case 0: DecodeGenericRowAt<0>(Bitmap, cx, y, AT, nominal); break;
      case 1: DecodeGenericRowAt<1>(Bitmap, cx, y, AT, nominal); break;
      case 2: DecodeGenericRowAt<2>(Bitmap, cx, y, AT, nominal); break;
      default: DecodeGenericRowAt<3>(Bitmap, cx, y, AT, nominal); break;
    }
  }
}

// --- TJBIG2RefinementRegion ---

namespace {

// The SLTP contexts of refinement templates 0 and 1 in this decoder's bit order.
constexpr uint32_t kRefinementSLTP0 = 0x0100;
// The single set bit is the place of r(0, 0), the reference pixel under the current one: bit 8 in
// template 0's context, bit 7 in template 1's. Changing the bit order in Decode means changing
// these too.
constexpr uint32_t kRefinementSLTP1 = 0x0080;

}  // namespace

// Both bitmaps and the decoder are held by reference and must outlive Decode. Target pixel (x, y)
// lies over reference pixel (x - DX, y - DY).
TJBIG2RefinementRegion::TJBIG2RefinementRegion(TJBIG2Image& AReference, TJBIG2Image& ATarget,
                                               TJBIG2Decoder& ADecoder, int32_t DX, int32_t DY, int32_t ATemplate,
                                               const int8_t* AGRAT)
    : Reference(AReference),
      Target(ATarget),
      Decoder(ADecoder),
      GRREFERENCEDX(DX),
      GRREFERENCEDY(DY),
      GRTEMPLATE(ATemplate) {
  // Template 1 has no AT pixels, so AGRAT is not read for it.
  if (GRTEMPLATE == 0) std::memcpy(GRAT, AGRAT, 4);
}

// T.88 6.3.5.6 with the templates of Figures 12 and 13.
void TJBIG2RefinementRegion::Decode() {
  TJContext& cx = Decoder.RefinementContexts;
  const int32_t width = Target.Width(), height = Target.Height();
  // 6.3.5.6: LTP toggles with each row's SLTP bit, read in the context of Figures 14
  // and 15.
  const uint32_t sltp = GRTEMPLATE == 0 ? kRefinementSLTP0 : kRefinementSLTP1;
  int32_t ltp = 0;
  for (int32_t y = 0; y < height; ++y) {
    // Without typical prediction no such bit is in the stream, and ltp stays 0 for the whole
    // bitmap.
    if (TypicalPrediction) ltp ^= cx.DecodeBit(sltp);
    for (int32_t x = 0; x < width; ++x) {
      if (ltp) {
        // TPGRPIX: a pixel whose 3 x 3 reference neighbours all agree takes their value.
        const int32_t rx = x - GRREFERENCEDX, ry = y - GRREFERENCEDY;
        // Neighbours outside the reference count as white, so a black pixel on its edge is never
        // predicted and is decoded normally.
        const int32_t v = Reference.Bit(rx, ry);
        bool same = true;
        for (int32_t dy = -1; dy <= 1 && same; ++dy)
          for (int32_t dx = -1; dx <= 1 && same; ++dx) same = Reference.Bit(rx + dx, ry + dy) == v;
        if (same) {
          // A predicted pixel uses up no coded bit. White needs no action because the target
          // starts white.
          if (v) Target.SetBit(x, y);
          continue;
        }
      }
      // Reads the target itself, so the pixels above and to the left must already be final; this
      // fixes the scan order.
      auto t = [this, x, y](int32_t DX, int32_t DY) { return static_cast<uint32_t>(Target.Bit(x + DX, y + DY)); };
      const int32_t rx = x - GRREFERENCEDX, ry = y - GRREFERENCEDY;
      auto r = [this, rx, ry](int32_t DX, int32_t DY) {
        return static_cast<uint32_t>(Reference.Bit(rx + DX, ry + DY));
      };
      uint32_t context;
      // Template 0 makes 13 bits, two of them movable: GRAT[0..1] is an offset in the target,
      // GRAT[2..3] one in the reference. Template 1 makes 10 bits, all fixed.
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
  // The first value is negated, later ones are added. With four-row strips, a first value of 1 and
  // then a delta of 3 give -4 + 12 = 8. This value is read even when there are no instances.
  int64_t stripT = -int64_t{DecodeValue(Decoder, IADT)} * strips;
  // Carried from strip to strip: each strip's first symbol is placed relative to the first symbol
  // of the strip before, not to its last one.
  int64_t firstS = 0;
  uint32_t instances = 0;
  const int64_t regionArea = int64_t{Region.Width()} * Region.Height();
  while (instances < Params.SBNUMINSTANCES) {
    stripT += int64_t{DecodeValue(Decoder, IADT)} * strips;
    int64_t curS = 0;
    for (bool first = true;; first = false) {
      if (first) {
        // Out-of-band is refused here, so every strip has at least one instance and the outer loop
        // is sure to advance.
        firstS += DecodeValue(Decoder, IAFS);
        curS = firstS;
      } else {
        // Also read after the last instance, to consume the strip's end mark. An aggregate symbol
        // depends on that, as its dictionary goes on reading from the same decoder.
        const int32_t ids = Decoder.DecodeInteger(IADS);
        if (Decoder.OOB) break;
        // Deliberately no instance beyond the declared count, whatever the strip says.
        if (instances >= Params.SBNUMINSTANCES) return;
        curS += int64_t{ids} + Params.SBDSOFFSET;
      }
      // With strips of one row the offset can be nothing but 0 and is not coded.
      const int64_t curT = strips == 1 ? 0 : DecodeValue(Decoder, IAIT);
      const int64_t t = stripT + curT;
      const uint32_t id = Decoder.DecodeIAID();
      // In a dictionary the decoder is made for all input and new symbols while SBSYMS holds those
      // finished so far, so an ID can name a symbol not there yet.
      if (id >= SBSYMS.size()) JBig2Fail();
      const int32_t ri = Params.SBREFINE ? DecodeValue(Decoder, IARI) : 0;
      TJBIG2Image* symbol = SBSYMS[id];
      std::unique_ptr<TJBIG2Image> refined;
      if (ri != 0) {
        const int32_t rdw = DecodeValue(Decoder, IARDW), rdh = DecodeValue(Decoder, IARDH);
        const int32_t rdx = DecodeValue(Decoder, IARDX), rdy = DecodeValue(Decoder, IARDY);
        // Summed in 64 bits. The TJBIG2Image constructor refuses negative or oversized results,
        // which bounds the product charged after it.
        const int64_t w = int64_t{symbol->Width()} + rdw, h = int64_t{symbol->Height()} + rdh;
        refined = std::make_unique<TJBIG2Image>(w, h);
        Page.ChargeWork((w + 1) * h);
        // The shift rounds down where a division would round towards zero: rdw = -3 and rdx = 1
        // give -2 + 1 = -1.
        const int64_t dx = (int64_t{rdw} >> 1) + rdx, dy = (int64_t{rdh} >> 1) + rdy;
        if (dx < INT32_MIN || dx > INT32_MAX || dy < INT32_MIN || dy > INT32_MAX) JBig2Fail();
        TJBIG2RefinementRegion(*symbol, *refined, Decoder, static_cast<int32_t>(dx), static_cast<int32_t>(dy),
                               Params.SBRTEMPLATE, Params.SBRAT)
            .Decode();
        // The refined bitmap stands in for this instance alone; refined frees it at the end of the
        // pass, and SBSYMS keeps the original.
        symbol = refined.get();
      }
      const int64_t wi = symbol->Width(), hi = symbol->Height();
      const bool right = Params.REFCORNER == kTopRight || Params.REFCORNER == kBottomRight;
      const bool bottom = Params.REFCORNER == kBottomLeft || Params.REFCORNER == kBottomRight;
      // The symbol's extent less one is added before drawing for a far corner and after it for a
      // near one. With curS = 20 and a width of 10, a right corner gives s = 29 and x = 29 - 10 +
      // 1 = 20; a left corner draws at 20 and then moves to 29. The next delta counts from 29
      // either way.
      if (!Params.TRANSPOSED && right) curS += wi - 1;
      if (Params.TRANSPOSED && bottom) curS += hi - 1;
      const int64_t s = curS;
      int64_t x, y;
      if (!Params.TRANSPOSED) {
        x = right ? s - wi + 1 : s;
        y = bottom ? t - hi + 1 : t;
      } else {
        // Transposed text runs downwards: S gives y and T gives x.
        x = right ? t - wi + 1 : t;
        y = bottom ? s - hi + 1 : s;
      }
      // Charged before drawing, and for no more than the region's area however large the symbol
      // is.
      Page.ChargeWork(std::min(wi * hi, regionArea));
      // An instance whose position does not fit 32 bits is not drawn, but still counts and still
      // moves curS.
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
  // Bit 0 is MMR, bits 1 and 2 the template, bit 3 typical prediction: 0x0C is template 2 with
  // prediction. An MMR region has no AT bytes, so none are read.
  GBTEMPLATE = RegionFlags >> 1 & 3;
  if (!(RegionFlags & 1))
    for (int32_t i = 0; i < (GBTEMPLATE == 0 ? 8 : 2); ++i) AT[i] = Data.ReadSignedByte();
}

// An MMR region is constructed without complaint and fails here, when it is decoded.
std::unique_ptr<TJBIG2RegionDecoder> TJBIG2GenericRegion::CreateDecoder(TJBIG2Image& Bitmap) const {
  // MMR-coded regions are not decoded.
  if (RegionFlags & 1) JBig2Fail();
  if (RegionFlags & 8) return TJBIG2RegionDecoder::CreateGeneral(Bitmap, GBTEMPLATE, AT);
  return TJBIG2RegionDecoder::CreateFixed(Bitmap, GBTEMPLATE, AT);
}

void TJBIG2GenericRegion::Decode() {
  auto bitmap = std::make_unique<TJBIG2Image>(Info.Width, Info.Height);
  std::unique_ptr<TJBIG2RegionDecoder> decoder = CreateDecoder(*bitmap);
  // Budget is taken before any pixel is decoded; the extra one per row makes a region of zero
  // width cost its height.
  Page.ChargeWork((int64_t{Info.Width} + 1) * Info.Height);
  // Made here and freed at once: a stream of many regions never holds all their contexts.
  Decoder = std::make_unique<TJBIG2Decoder>(Data, 0);
  decoder->Decode(*Decoder);
  Decoder.reset();
  // An intermediate region (type 36) waits for the refinement that refers to it.
  if ((Flags & 0x3F) == 36)
    Intermediate = std::move(bitmap);
  else
    Page.Combine(*bitmap, Info.X, Info.Y, Info.Operator);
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
  // Strip heights are 1, 2, 4 or 8.
  Params.SBSTRIPS = 1 << (flags >> 2 & 3);
  Params.REFCORNER = flags >> 4 & 3;
  Params.TRANSPOSED = flags >> 6 & 1;
  Params.SBCOMBOP = CombinationOperator(flags >> 7 & 3);
  Params.SBDEFPIXEL = flags >> 9 & 1;
  Params.SBDSOFFSET = flags >> 10 & 31;
  // The field is a five-bit two's complement number: 31 becomes -1 and 16 becomes -16.
  if (Params.SBDSOFFSET > 15) Params.SBDSOFFSET -= 32;
  Params.SBRTEMPLATE = flags >> 15 & 1;
  // These four bytes are present just for refinement with template 0; reading them otherwise would
  // shift the instance count that follows.
  if (Params.SBREFINE && Params.SBRTEMPLATE == 0)
    for (int8_t& a : Params.SBRAT) a = Data.ReadSignedByte();
  Params.SBNUMINSTANCES = BoundedCount(Data.ReadUInt32());
  // Plain pointers to bitmaps owned by the dictionaries, which must stay alive until Decode has
  // run.
  Symbols = ReferredSymbols();
}

void TJBIG2TextRegion::Decode() {
  // Without symbols (a dictionary of globals that were not given) nothing is drawn.
  if (Symbols.empty()) return;
  TJBIG2Image region(Info.Width, Info.Height);
  Page.ChargeWork((int64_t{Info.Width} + 1) * Info.Height);
  // JBig2DecodeText composes onto what is there, so the default pixel has to be laid down first.
  region.Fill(Params.SBDEFPIXEL);
  Decoder = std::make_unique<TJBIG2Decoder>(Data, static_cast<uint32_t>(Symbols.size()));
  JBig2DecodeText(*Decoder, region, Params, Symbols, Page);
  Decoder.reset();
  // The list is dropped after use; a second Decode would find it empty and return.
  Symbols.clear();
  Symbols.shrink_to_fit();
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
  // The exported count comes before the new count in the data, so these two reads cannot be
  // swapped.
  const uint32_t numExSyms = Data.ReadUInt32();
  const uint32_t numNewSyms = BoundedCount(Data.ReadUInt32());
  if (numNewSyms > kJBig2MaxSymbols) JBig2Fail();
  AllSymbols = ReferredSymbols();
  const uint32_t numInSyms = static_cast<uint32_t>(AllSymbols.size());
  // Sized for input and new symbols together before any is decoded, since one decoder serves the
  // whole dictionary. It goes on to read the export runs too.
  Decoder = std::make_unique<TJBIG2Decoder>(Data, numInSyms + numNewSyms);
  TJBIG2Decoder& decoder = *Decoder;

  // 6.5.5: height classes, each a run of symbols of one height, widths as deltas.
  int64_t height = 0;
  uint32_t decoded = 0;
  int64_t classes = 0;
  // A height class may be empty and so leave decoded unchanged; this limit is what ends a stream
  // of such classes. Ten bytes of data allow 320.
  const int64_t maxClasses = kJBig2MaxCountPerByte * static_cast<int64_t>(std::max<size_t>(Data.Size(), 1));
  while (decoded < numNewSyms) {
    if (++classes > maxClasses) JBig2Fail();
    // Heights build up over the classes and a delta may be negative. A total of 0 is accepted,
    // below 0 is refused.
    height += DecodeValue(decoder, IADH);
    if (height < 0) JBig2Fail();
    int64_t width = 0;
    for (;;) {
      // A class ends by out-of-band and not by the symbol count, so the last class also needs its
      // end mark before the export runs begin.
      const int32_t dw = decoder.DecodeInteger(IADW);
      if (decoder.OOB) break;
      if (decoded >= numNewSyms) JBig2Fail();
      // Widths start again from 0 in each class: deltas 5, 2, -1 give symbols 5, 7 and 6 wide.
      width += dw;
      if (width <= 0) JBig2Fail();
      Page.CountSymbols(1);
      auto symbol = std::make_unique<TJBIG2Image>(width, height);
      // Comes after the constructor, whose pixel bound keeps this product from overflowing.
      Page.ChargeWork(width * height);
      if (!refAgg) {
        TJBIG2RegionDecoder::CreateFixed(*symbol, sdTemplate, sdAT)->Decode(decoder);
      } else {
        const int32_t count = decoder.DecodeInteger(IAAI);
        if (decoder.OOB || count <= 0) JBig2Fail();
        // Several instances are drawn as a small text region. A single one is coded more briefly,
        // as an ID and two offsets, with no strip, corner or size values.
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
          // AllSymbols holds the input symbols and the new ones finished so far. The current one
          // is added afterwards, so it cannot refer to itself.
          JBig2DecodeText(decoder, *symbol, params, AllSymbols, Page);
        } else {
          const uint32_t id = decoder.DecodeIAID();
          if (id >= AllSymbols.size()) JBig2Fail();
          const int32_t rdx = DecodeValue(decoder, IARDX), rdy = DecodeValue(decoder, IARDY);
          // The new symbol's size is already known from its class, so the offsets are used as
          // read, without the half-size correction of JBig2DecodeText.
          TJBIG2RefinementRegion(*AllSymbols[id], *symbol, decoder, rdx, rdy, sdRTemplate, sdRAT).Decode();
        }
      }
      // The pointer is taken before ownership moves to NewSymbols; the bitmap's address survives
      // the move.
      AllSymbols.push_back(symbol.get());
      NewSymbols.push_back(std::move(symbol));
      ++decoded;
    }
  }

  // 6.5.10: runs of symbols alternately not exported and exported.
  const size_t total = AllSymbols.size();
  size_t index = 0;
  // The first run is of symbols not exported. With five symbols, runs of 3 and 2 skip 0 to 2 and
  // export 3 and 4.
  bool exported = false;
  int32_t zeroRuns = 0;
  while (index < total) {
    const int32_t run = decoder.DecodeInteger(IAEX);
    if (decoder.OOB || run < 0 || static_cast<size_t>(run) > total - index) JBig2Fail();
    // A run of 0 flips the state without advancing index, so a fifth one in succession is refused
    // to keep the loop finite.
    zeroRuns = run == 0 ? zeroRuns + 1 : 0;
    if (zeroRuns > 4) JBig2Fail();
    if (exported) {
      // Compares the run with the exports still allowed; the min keeps the unsigned subtraction
      // from wrapping.
      if (static_cast<size_t>(run) > numExSyms - std::min<size_t>(ExportedSymbols.size(), numExSyms)) JBig2Fail();
      Page.CountSymbols(run);
      // Exports may include input symbols, whose bitmaps belong to earlier dictionaries; those
      // must live as long as this list is used.
      ExportedSymbols.insert(ExportedSymbols.end(), AllSymbols.begin() + static_cast<ptrdiff_t>(index),
                             AllSymbols.begin() + static_cast<ptrdiff_t>(index + static_cast<size_t>(run)));
    }
    index += static_cast<size_t>(run);
    exported = !exported;
  }
  // Only the exported symbols are looked at again.
  Decoder.reset();
  AllSymbols.clear();
  AllSymbols.shrink_to_fit();
}

}  // namespace vyk
