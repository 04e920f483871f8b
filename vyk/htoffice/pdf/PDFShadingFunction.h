// The functions of shadings (ISO 32000-1, 7.10): sampled (type 0), exponential (type 2),
// stitching (type 3) and PostScript calculator (type 4) functions of one or two inputs,
// evaluated to their outputs, and the colours a shading's function gives through its
// colour space.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace vyk {

class TPDFObject;
class TPDFColorSpace;
class TPSProcessor;
class TPSStackItem;

// Functions nest no deeper than this (a stitching function of stitching functions).
inline constexpr int32_t kPdfMaxFunctionDepth = 8;
// A sampled function's samples are read at most this many.
inline constexpr int64_t kPdfMaxShadingSamples = int64_t{1} << 22;

class TPDFShadingFunction {
 public:
  TPDFShadingFunction();
  ~TPDFShadingFunction();
  TPDFShadingFunction(const TPDFShadingFunction&) = delete;
  TPDFShadingFunction& operator=(const TPDFShadingFunction&) = delete;

  // Reads the function (a dictionary or stream); false when it is none of the four
  // types or its data do not fit. An array of functions is one function per output.
  bool Load(TPDFObject* Function, int32_t Depth = 0);
  // The outputs for Inputs (one or two values); empty when it cannot be evaluated.
  std::vector<double> Evaluate(const std::vector<double>& Inputs);

 private:
  enum class TKind : uint8_t { None, Sampled, Exponential, Stitching, Calculator, Array };
  TKind FKind = TKind::None;
  std::vector<double> FDomain, FRange;
  // Sampled.
  std::vector<int64_t> FSizes;
  std::vector<double> FEncode, FDecode;
  std::vector<uint32_t> FSamples;
  int32_t FBits = 8;
  // Exponential.
  std::vector<double> FC0, FC1;
  double FN = 1;
  // Stitching and arrays.
  std::vector<std::unique_ptr<TPDFShadingFunction>> FParts;
  std::vector<double> FBounds;
  // Calculator.
  std::unique_ptr<TPSProcessor> FProcessor;
  std::shared_ptr<TPSStackItem> FProcedure;
};

// ARGB of a function's outputs (or of components given straight) through Space: each
// component 0..1 as the space takes it.
uint32_t ShadingColor(TPDFColorSpace& Space, const std::vector<double>& Components);

}  // namespace vyk
