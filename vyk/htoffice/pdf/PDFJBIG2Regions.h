// The JBIG2 region kinds decoded with arithmetic coding (ITU-T T.88, 6.2 to 6.5 and
// 7.4): generic regions, text regions, symbol dictionaries, and the generic region and
// refinement procedures they share.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "vyk/htoffice/pdf/PDFJBIG2Image.h"

namespace vyk {

// The generic region decoding procedure (T.88 6.2.5) with its template and AT pixels.
class TJBIG2RegionDecoder {
 public:
  // The procedure for a template without typical prediction, refusing the AT pixels it
  // does not take; an unknown template raises "Invalid TemplateID".
  static std::unique_ptr<TJBIG2RegionDecoder> CreateFixed(TJBIG2Image& ABitmap, int32_t Template, const int8_t* AT);
  // The procedure with typical prediction (TPGDON 1) for any template and AT pixels.
  static std::unique_ptr<TJBIG2RegionDecoder> CreateGeneral(TJBIG2Image& ABitmap, int32_t Template,
                                                            const int8_t* AT);
  // Fills the bitmap with the decoder's generic contexts.
  void Decode(TJBIG2Decoder& Decoder);

  TJBIG2Image& Bitmap;
  int32_t Template;
  int8_t AT[8] = {};
  bool TypicalPrediction = false;
  // SLTP's context for the template (T.88 Figures 8 to 11).
  uint32_t SLTPContext = 0;

 private:
  TJBIG2RegionDecoder(TJBIG2Image& ABitmap, int32_t ATemplate, const int8_t* AAT);
};

// Generic refinement decoding (T.88 6.3) of Target against Reference, without TPGRON.
class TJBIG2RefinementRegion {
 public:
  TJBIG2RefinementRegion(TJBIG2Image& AReference, TJBIG2Image& ATarget, TJBIG2Decoder& ADecoder, int32_t DX,
                         int32_t DY, int32_t ATemplate, const int8_t* AGRAT);
  void Decode();

  TJBIG2Image& Reference;
  TJBIG2Image& Target;
  TJBIG2Decoder& Decoder;
  int32_t GRREFERENCEDX, GRREFERENCEDY, GRTEMPLATE;
  int8_t GRAT[4] = {};
  // TPGRON: rows of typical prediction copy pixels whose reference neighbours agree.
  bool TypicalPrediction = false;
};

// The parameters of text region decoding (T.88 Table 9) that a text region segment
// and an aggregate symbol both set.
struct TJBig2TextParameters {
  bool SBREFINE = false;
  int32_t SBSTRIPS = 1;
  int32_t REFCORNER = 1;
  bool TRANSPOSED = false;
  THtPixelOperation SBCOMBOP = poOr;
  int32_t SBDEFPIXEL = 0;
  int32_t SBDSOFFSET = 0;
  int32_t SBRTEMPLATE = 0;
  int8_t SBRAT[4] = {};
  uint32_t SBNUMINSTANCES = 0;
};

// Text region decoding (T.88 6.4.5) into Region, which is already filled.
void JBig2DecodeText(TJBIG2Decoder& Decoder, TJBIG2Image& Region, const TJBig2TextParameters& Params,
                     const TJBig2ImageArray& SBSYMS, TJBIG2Image& Page);

class TJBIG2GenericRegion : public TJBIG2Region {
 public:
  TJBIG2GenericRegion(TJBig2Stream& Stream, uint32_t DataLength, uint8_t AFlags,
                      const std::vector<uint32_t>& AReferredTo, TJBIG2Image& APage);
  void Decode() override;
  // The procedure its flags choose, for Bitmap.
  std::unique_ptr<TJBIG2RegionDecoder> CreateDecoder(TJBIG2Image& Bitmap) const;

  TJBIG2RegionInfo Info;
  uint8_t RegionFlags = 0;
  int32_t GBTEMPLATE = 0;
  int8_t AT[8] = {};
};

class TJBIG2TextRegion : public TJBIG2Region {
 public:
  TJBIG2TextRegion(TJBig2Stream& Stream, uint32_t DataLength, uint8_t AFlags, const std::vector<uint32_t>& AReferredTo,
                   TJBIG2Image& APage);
  void Decode() override;

  TJBIG2RegionInfo Info;
  TJBig2TextParameters Params;
  TJBig2ImageArray Symbols;
};

class TJBIG2SymbolDictionary : public TJBIG2Region {
 public:
  // Decodes the dictionary at once, so that later segments can take its symbols.
  TJBIG2SymbolDictionary(TJBig2Stream& Stream, uint32_t DataLength, uint8_t AFlags,
                         const std::vector<uint32_t>& AReferredTo, TJBIG2Image& APage);

  std::vector<std::unique_ptr<TJBIG2Image>> NewSymbols;
  TJBig2ImageArray ExportedSymbols;
  // The input symbols followed by the new ones, while the dictionary is decoded.
  TJBig2ImageArray AllSymbols;
};

}  // namespace vyk

namespace vyk {

// A refinement region segment (T.88 7.4.7): the region refined from a referred-to
// intermediate region, or from the page's pixels where it lies; an intermediate one is
// kept for the segment that refers to it.
class TJBIG2RefinementSegment : public TJBIG2Region {
 public:
  TJBIG2RefinementSegment(TJBig2Stream& Stream, uint32_t DataLength, uint8_t AFlags,
                          const std::vector<uint32_t>& AReferredTo, TJBIG2Image& APage, bool AIntermediate);
  void Decode() override;

  TJBIG2RegionInfo Info;
  int32_t GRTEMPLATE = 0;
  bool TPGRON = false;
  int8_t GRAT[4] = {};
  bool IsIntermediate = false;
};

// A pattern dictionary (T.88 7.4.4, 6.7): GRAYMAX + 1 patterns of HDPW x HDPH cut from
// one generic region.
class TJBIG2PatternDictionary : public TJBIG2Region {
 public:
  TJBIG2PatternDictionary(TJBig2Stream& Stream, uint32_t DataLength, uint8_t AFlags,
                          const std::vector<uint32_t>& AReferredTo, TJBIG2Image& APage);

  std::vector<std::unique_ptr<TJBIG2Image>> Patterns;
};

// A halftone region (T.88 7.4.5, 6.6): a grid of patterns chosen by a grey-scale image
// decoded bit plane by bit plane.
class TJBIG2HalftoneRegion : public TJBIG2Region {
 public:
  TJBIG2HalftoneRegion(TJBig2Stream& Stream, uint32_t DataLength, uint8_t AFlags,
                       const std::vector<uint32_t>& AReferredTo, TJBIG2Image& APage, bool AIntermediate);
  void Decode() override;

  TJBIG2RegionInfo Info;
  uint8_t RegionFlags = 0;
  uint32_t HGW = 0, HGH = 0;
  int32_t HGX = 0, HGY = 0;
  uint16_t HRX = 0, HRY = 0;
  bool IsIntermediate = false;
};

}  // namespace vyk
