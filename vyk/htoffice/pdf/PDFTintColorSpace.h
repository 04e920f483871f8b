// The special spaces whose colours come from a tint transform (ISO 32000-1, 8.6.6.4
// and 8.6.6.5): Separation and DeviceN. TPDFTintColorSpace prepares and evaluates the
// transform: a sampled function (type 0, 7.10.2), an exponential one taken as linear
// from 0 to its C1 (type 2, 7.10.3), or a PostScript calculator function (type 4,
// 7.10.5) run by the font module's interpreter. The result goes straight to ARGB by
// the number of values the function gives: one grey, three RGB, four CMYK.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "vyk/htoffice/pdf/PDFColorSpace.h"

namespace vyk {

class TPSProcessor;
class TPSStackItem;

// A sampled function's grid is at most this many samples per output: more cannot be
// the data of a real tint transform and is refused before anything is read.
inline constexpr int64_t kPdfMaxFunctionSamples = int64_t{1} << 24;

class TPDFTintColorSpace : public TPDFColorSpace {
 public:
  TPDFTintColorSpace();
  ~TPDFTintColorSpace() override;

  // Keeps the transform (not owned) and prepares it: a calculator program is run once
  // to its procedure (its errors propagate), a sampled function's Size is checked
  // against its data. Null or anything unknown leaves no transform.
  void LoadFunction(TPDFObject* Function);
  // ARGB of four inputs, each 0..255 (the cache answers a repeat); 0 without a usable
  // transform. A calculator error raises the interpreter's exception.
  uint32_t Evaluate(const double Inputs[4]);
  bool HasFunction() const { return FFunction != nullptr; }

  // --- state, for the tests ---
  // Evaluations that ran the transform (the cache answered the others).
  int64_t EvaluationCount = 0;
  std::vector<std::pair<double, double>> Ranges;
  int32_t InputCount = 0;

 private:
  uint32_t EvaluateCalculator(const double Inputs[4]);
  uint32_t EvaluateSampled(const double Inputs[4]) const;
  uint32_t EvaluateExponential(const double Inputs[4]) const;

  enum class TFunctionKind : uint8_t { None, Calculator, Sampled, Exponential };
  TPDFObject* FFunction = nullptr;
  TFunctionKind FKindOfFunction = TFunctionKind::None;
  std::unique_ptr<TPSProcessor> FProcessor;
  std::shared_ptr<TPSStackItem> FProcedure;
  // Sampled: one size per input (at most four) and the 8-bit samples.
  std::vector<int64_t> FSizes;
  std::vector<uint8_t> FSamples;
  // Exponential: C1.
  std::vector<double> FC1;
  std::array<double, 4> FLastInputs{};
  uint32_t FLastColor = 0;
};

// [/DeviceN names alternate tint attributes].
class TPDFDeviceNColorSpace : public TPDFTintColorSpace {
 public:
  void Create(TPDFObject* AObject, TPDFDocument* ADocument) override;
  uint32_t ConvertColor(uint32_t c) override;
  uint32_t ColorFromComponents(const double C[4]) override;
  int32_t InComponentCount() override { return static_cast<int32_t>(Colorants.size()); }
  bool IsIdentity() override { return false; }

  // Lower-cased, and the bit position of each in a CMYK value (others count as cyan).
  std::vector<std::string> Colorants;
  std::vector<int32_t> Shifts;
};

// [/Separation name alternate tint].
class TPDFSeparationColorSpace : public TPDFTintColorSpace {
 public:
  void Create(TPDFObject* AObject, TPDFDocument* ADocument) override;
  uint32_t ConvertColor(uint32_t c) override;
  int32_t InComponentCount() override { return 1; }
  bool IsIdentity() override { return false; }

  std::string Colorant;
  uint32_t LastInput = 0xFFFFFF;
  uint32_t LastResult = 0;
};

}  // namespace vyk
