// The fuzz entry of the PDF reader's colour spaces and functions, shared by the
// libFuzzer target and the test that replays its corpus. Header-only so both can
// compile it without a library of their own. The bytes are PDF objects (indirect ones
// are registered by number, so that references resolve); every array, name and
// dictionary or stream with a FunctionType among them becomes a colour space or a tint
// transform, which converts a handful of samples. Answers the first broken invariant,
// empty when none: whatever the objects, a space is made (or refused with the
// invalid-cast error, or the calculator's error) and converts without any other
// exception; DeviceGray, DeviceCMYK and the calibrated spaces answer opaque colours,
// Pattern spaces 0; an Indexed space converts pixels to its palette; a repeated tint
// is answered by the cache.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>

#include "fuzz/PdfObjectFuzzEntry.h"
#include "vyk/htcanvas/CanvasErrors.h"
#include "vyk/htfonts/HtFontException.h"
#include "vyk/htfonts/PSProcessor.h"
#include "vyk/htoffice/pdf/PDFArray.h"
#include "vyk/htoffice/pdf/PDFCalRGBColorSpace.h"
#include "vyk/htoffice/pdf/PDFColorSpace.h"
#include "vyk/htoffice/pdf/PDFReaderUtils.h"
#include "vyk/htoffice/pdf/PDFTintColorSpace.h"

namespace fuzz {

// Longer inputs are cut, and few objects are tried: a calculator may spend its whole
// step budget on each sample.
inline constexpr size_t kPdfColorSpaceFuzzMaxLength = 64 * 1024;
inline constexpr size_t kPdfColorSpaceFuzzMaxSpaces = 64;
inline constexpr uint32_t kPdfColorSpaceFuzzSamples = 6;

inline uint32_t PdfColorSpaceFuzzSample(uint32_t I) { return (I * 0x33u) * 0x01010101u ^ (I << 9); }

// The invariants of one space over a few samples; empty when they hold.
inline std::string PdfColorSpaceInvariants(vyk::TPDFColorSpace& Space, vyk::TPDFArray* Operands) {
  const bool opaque = dynamic_cast<vyk::TPDFDeviceGrayColorSpace*>(&Space) ||
                      dynamic_cast<vyk::TPDFCalRGBColorSpace*>(&Space) ||
                      dynamic_cast<vyk::TPDFDeviceCMYKColorSpace*>(&Space);
  for (uint32_t i = 0; i < kPdfColorSpaceFuzzSamples; ++i) {
    const uint32_t color = Space.ConvertColor(PdfColorSpaceFuzzSample(i));
    if (opaque && color >> 24 != 0xFF) return "a device or calibrated space gave a colour that is not opaque";
    if (dynamic_cast<vyk::TPDFPatternColorSpace*>(&Space) && color != 0) return "a pattern space gave a colour";
    const double c[4] = {double(i * 50), double(255 - i * 40), -1.0 * i, 1e300 * i};
    Space.ColorFromComponents(c);
  }
  Space.ColorFromArray(Operands);
  Space.OutComponentCount();
  Space.IsIdentity();
  if (vyk::TPDFColorSpace* device = Space.GetDefaultSpace(); !device) return "no default space";
  const uint8_t pixels[6] = {0, 1, 2, 255, 128, 7};
  uint32_t out[6] = {};
  if (auto* indexed = dynamic_cast<vyk::TPDFIndexedColorSpace*>(&Space)) {
    if (!indexed->Convert8to32(pixels, out, 3, 2, 3)) return "an Indexed space did not convert pixels";
    if (out[3] != indexed->Palette[255]) return "a pixel is not its palette entry";
  }
  return {};
}

inline std::string PdfTintInvariants(vyk::TPDFObject* Function) {
  vyk::TPDFTintColorSpace tint;
  tint.LoadFunction(Function);
  for (uint32_t i = 0; i < kPdfColorSpaceFuzzSamples; ++i) {
    const double inputs[4] = {double(i * 51), double(255 - i * 51), double(i), 300.0 * i};
    const uint32_t first = tint.Evaluate(inputs);
    const int64_t runs = tint.EvaluationCount;
    if (tint.Evaluate(inputs) != first) return "a repeated tint gave another colour";
    if (first != 0 && tint.EvaluationCount != runs) return "a repeated tint ran the transform again";
  }
  return {};
}

inline std::string PdfColorSpacesForFuzzing(const uint8_t* Data, size_t Size) {
  vyk::InitPdfCharClasses();
  const size_t size = std::min(Size, kPdfColorSpaceFuzzMaxLength);
  const auto data = std::make_shared<const vyk::THtBytes>(Data, Data + size);
  const vyk::TPdfWarningProc savedSink = vyk::PdfWarningSink;
  vyk::PdfWarningSink = PdfFuzzIgnoreWarning;
  std::string fault;
  try {
    TPdfFuzzDocument document;
    const std::vector<vyk::TPDFObject*> candidates = PdfFuzzReadObjects(data, document);
    // The operands of ColorFromArray: the last array read, if any.
    vyk::TPDFArray* operands = nullptr;
    for (vyk::TPDFObject* c : candidates)
      if (auto* a = vyk::PdfCast<vyk::TPDFArray>(c)) operands = a;
    size_t tried = 0;
    for (vyk::TPDFObject* c : candidates) {
      if (!fault.empty() || tried >= kPdfColorSpaceFuzzMaxSpaces) break;
      const vyk::TPDFKind kind = c->Kind();
      const bool space = kind == vyk::TPDFKind::Array || kind == vyk::TPDFKind::Name || kind == vyk::TPDFKind::Ref;
      vyk::TPDFDictionary* dict = kind == vyk::TPDFKind::Stream ? vyk::PdfCast<vyk::TPDFStreamObject>(c)->Dictionary()
                                                                : vyk::PdfCast<vyk::TPDFDictionary>(c);
      const bool function = dict && (dict->HasKey("FunctionType") || dict->HasKey("C1"));
      if (!space && !function) continue;
      ++tried;
      try {
        if (space) {
          std::unique_ptr<vyk::TPDFColorSpace> made = vyk::CreateColorSpace(nullptr, c, 0);
          fault = made ? PdfColorSpaceInvariants(*made, operands) : "no colour space made";
        } else {
          fault = PdfTintInvariants(c);
        }
      } catch (const vyk::EInvalidCast&) {
      } catch (const vyk::EPSException&) {
      } catch (const vyk::EHtFontException&) {
      } catch (const vyk::EHtOfficeFileCorrupted&) {
        // A stream's data read late may be damaged.
      }
    }
  } catch (const std::exception& e) {
    fault = std::string("raised: ") + vyk::DescribeException(e);
  }
  vyk::PdfWarningSink = savedSink;
  return fault;
}

}  // namespace fuzz
