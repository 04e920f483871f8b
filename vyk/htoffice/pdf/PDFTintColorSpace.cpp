#include "vyk/htoffice/pdf/PDFTintColorSpace.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "vyk/htfonts/PSProcessor.h"
#include "vyk/htoffice/pdf/PDFArray.h"
#include "vyk/htoffice/pdf/PDFStreamObject.h"
#include "vyk/htutils/Numbers.h"

namespace vyk {

namespace {

// A function's value 0..1 as a byte. The format clips function results to their
// range: a value outside 0..1 is held to it instead of spilling into another channel.
uint32_t UnitByte(double V) {
  const double r = HtRoundHalfEven(V * 255);
  return r > 0 ? (r < 255 ? static_cast<uint32_t>(r) : 255u) : 0u;
}

// A value 0..255 as a byte, held to that range.
uint32_t HeldByte(double V) {
  const double r = HtRoundHalfEven(V);
  return r > 0 ? (r < 255 ? static_cast<uint32_t>(r) : 255u) : 0u;
}

// Bytes of grey, RGB or CMYK results to ARGB, by how many there are.
uint32_t ResultColor(const uint32_t* B, size_t Count) {
  if (Count == 1) return 0xFF000000u | B[0] * 0x010101u;
  if (Count == 3) return 0xFF000000u | B[0] << 16 | B[1] << 8 | B[2];
  return CMYKtoARGB(B[0] | B[1] << 8 | B[2] << 16 | B[3] << 24);
}

std::vector<double> NumbersOf(TPDFArray* Array) {
  std::vector<double> out;
  if (!Array) return out;
  out.reserve(Array->Count());
  for (size_t i = 0; i < Array->Count(); ++i) {
    TPDFObject* item = Array->Items(i);
    out.push_back(item ? item->AsNumber() : 0);
  }
  return out;
}

}  // namespace

// --- TPDFTintColorSpace ---

TPDFTintColorSpace::TPDFTintColorSpace() = default;
TPDFTintColorSpace::~TPDFTintColorSpace() = default;

void TPDFTintColorSpace::LoadFunction(TPDFObject* Function) {
  FFunction = nullptr;
  FKindOfFunction = TFunctionKind::None;
  FProcessor.reset();
  FProcedure.reset();
  Ranges.clear();
  InputCount = 0;
  if (!Function) return;
  auto* stream = PdfCast<TPDFStreamObject>(Function);
  TPDFDictionary* dict = stream ? stream->Dictionary() : PdfCast<TPDFDictionary>(Function);
  if (!dict) return;
  FFunction = Function;
  const std::vector<double> range = NumbersOf(PdfCast<TPDFArray>(dict->GetObject("Range")));
  for (size_t i = 0; i + 1 < range.size(); i += 2) Ranges.emplace_back(range[i], range[i + 1]);
  if (auto* domain = PdfCast<TPDFArray>(dict->GetObject("Domain")))
    InputCount = static_cast<int32_t>(std::min<size_t>(domain->Count() / 2, INT32_MAX));
  const std::string type = dict->GetString("FunctionType");
  if (stream && type == "4") {
    const THtBytes& program = stream->GetDecodedBytes();
    FProcessor = std::make_unique<TPSProcessor>(program);
    FProcessor->PushProcedures = true;
    FProcessor->Execute();
    FProcedure = FProcessor->Stack.Pop();
    FKindOfFunction = TFunctionKind::Calculator;
  } else if (stream && type == "0") {
    // Deliberately checked before any sample is read: the grid of Size times the
    // outputs at BitsPerSample must lie within the data.
    const std::vector<double> size = NumbersOf(PdfCast<TPDFArray>(dict->GetObject("Size")));
    const size_t inputs = std::min<size_t>(size.size(), 4);
    int64_t product = 1;
    std::vector<int64_t> sizes;
    for (size_t i = 0; i < inputs; ++i) {
      const double s = HtRoundHalfEven(size[i]);
      if (!(s >= 1 && s <= static_cast<double>(kPdfMaxFunctionSamples))) return;
      sizes.push_back(static_cast<int64_t>(s));
      product *= sizes.back();
      if (product > kPdfMaxFunctionSamples) return;
    }
    const int64_t outputs = static_cast<int64_t>(std::min<size_t>(Ranges.size(), 5));
    const double bitsRead = HtRoundHalfEven(dict->GetFloat("BitsPerSample", 8));
    const int64_t bits = bitsRead >= 1 && bitsRead <= 32 ? static_cast<int64_t>(bitsRead) : 8;
    const THtBytes& data = stream->GetDecodedBytes();
    if (inputs == 0 || outputs == 0 || (product * outputs * bits + 7) / 8 > static_cast<int64_t>(data.size())) return;
    FSizes = std::move(sizes);
    const size_t read = static_cast<size_t>(std::min<int64_t>(product * outputs, static_cast<int64_t>(data.size())));
    FSamples.assign(data.begin(), data.begin() + static_cast<ptrdiff_t>(read));
    FKindOfFunction = TFunctionKind::Sampled;
  } else if (!stream && dict->HasKey("C1")) {
    FC1 = NumbersOf(PdfCast<TPDFArray>(dict->GetObject("C1")));
    FKindOfFunction = TFunctionKind::Exponential;
  }
}

uint32_t TPDFTintColorSpace::Evaluate(const double Inputs[4]) {
  if (FLastColor != 0 && std::equal(Inputs, Inputs + 4, FLastInputs.begin())) return FLastColor;
  std::copy(Inputs, Inputs + 4, FLastInputs.begin());
  ++EvaluationCount;
  uint32_t color = 0;
  switch (FKindOfFunction) {
    case TFunctionKind::Calculator: color = EvaluateCalculator(Inputs); break;
    case TFunctionKind::Sampled: color = EvaluateSampled(Inputs); break;
    case TFunctionKind::Exponential: color = EvaluateExponential(Inputs); break;
    case TFunctionKind::None: break;
  }
  FLastColor = color;
  return color;
}

uint32_t TPDFTintColorSpace::EvaluateCalculator(const double Inputs[4]) {
  TPSProcessor& ps = *FProcessor;
  ps.ClearStack();
  const int32_t n = std::min<int32_t>(InputCount > 0 ? InputCount : static_cast<int32_t>(Ranges.size()), 4);
  for (int32_t i = 0; i < n; ++i) ps.Stack.PushNumber(pkNumber, Inputs[i] / 255);
  // The interpreter's budgets hold for each run: a looping or huge procedure stops
  // with its exception.
  ps.ExecuteArray(FProcedure);
  const size_t results = ps.Stack.Count();
  uint32_t b[4];
  if (results == 1 || results == 3) {
    for (size_t i = results; i > 0; --i) b[i - 1] = UnitByte(ps.Stack.Pop()->Number);
    return ResultColor(b, results);
  }
  // Four values as C M Y K; fewer raise the interpreter's empty-stack error.
  for (size_t i = 4; i > 0; --i) b[i - 1] = UnitByte(ps.Stack.Pop()->Number);
  return ResultColor(b, 4);
}

uint32_t TPDFTintColorSpace::EvaluateSampled(const double Inputs[4]) const {
  const size_t m = FSizes.size();
  const size_t outputs = std::min<size_t>(Ranges.size(), 5);
  int64_t k[4];
  double f[4];
  for (size_t i = 0; i < m; ++i) {
    const double x = Inputs[i] / 255 * static_cast<double>(FSizes[i] - 1);
    const double whole = std::isfinite(x) ? std::floor(x) : 0;
    k[i] = static_cast<int64_t>(std::clamp(whole, -1.0, static_cast<double>(kPdfMaxFunctionSamples)));
    f[i] = std::isfinite(x) ? x - whole : 0;
  }
  double out[5] = {0, 0, 0, 0, 0};
  const int64_t samples = static_cast<int64_t>(FSamples.size());
  for (uint32_t corner = 0; corner < (1u << m); ++corner) {
    double weight = 1;
    int64_t index = 0, stride = 1;
    for (size_t i = 0; i < m; ++i) {
      const bool set = corner >> i & 1;
      weight *= set ? f[i] : 1 - f[i];
      index += (k[i] + (set ? 1 : 0)) * stride;
      stride *= FSizes[i];
    }
    if (!(weight > 0)) continue;
    for (size_t o = 0; o < outputs; ++o) {
      const int64_t at = index * static_cast<int64_t>(outputs) + static_cast<int64_t>(o);
      // A position outside the data (an input beyond 0..255) reads as 0.
      if (index >= 0 && at < samples) out[o] += weight * FSamples[static_cast<size_t>(at)];
    }
  }
  // Deliberately converted by the number of outputs, as calculator results are: a
  // transform to DeviceCMYK gives CMYK, not its first three inks as RGB.
  uint32_t b[4] = {0, 0, 0, 0};
  for (size_t o = 0; o < std::min<size_t>(outputs, 4); ++o) b[o] = HeldByte(out[o]);
  return ResultColor(b, outputs == 1 || outputs == 4 ? outputs : 3);
}

uint32_t TPDFTintColorSpace::EvaluateExponential(const double Inputs[4]) const {
  const double t = Inputs[0];
  if (FC1.size() != 3 && FC1.size() != 4) return 0;
  uint32_t b[4];
  for (size_t i = 0; i < FC1.size(); ++i) b[i] = HeldByte(FC1[i] * t);
  return ResultColor(b, FC1.size());
}

// --- DeviceN ---

void TPDFDeviceNColorSpace::Create(TPDFObject* AObject, TPDFDocument* ADocument) {
  TPDFTintColorSpace::Create(AObject, ADocument);
  Colorants.clear();
  Shifts.clear();
  auto* array = PdfCast<TPDFArray>(AObject);
  if (!array) return;
  if (auto* names = PdfCast<TPDFArray>(array->Items(1))) {
    for (size_t i = 0; i < names->Count(); ++i) {
      TPDFObject* name = names->Items(i);
      std::string text = name ? name->AsString() : std::string();
      std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
      Shifts.push_back(text == "magenta" ? 8 : text == "yellow" ? 16 : text == "black" ? 24 : 0);
      Colorants.push_back(std::move(text));
    }
  }
  if (array->Count() > 3) LoadFunction(array->Items(3));
}

// Without a transform each colourant's byte goes to its ink; only four bytes exist in
// a packed value, so colourant i reads byte i mod 4 (and component i mod 4).
uint32_t TPDFDeviceNColorSpace::ConvertColor(uint32_t c) {
  if (HasFunction()) {
    const double inputs[4] = {double(c & 0xFF), double(c >> 8 & 0xFF), double(c >> 16 & 0xFF), double(c >> 24)};
    return Evaluate(inputs);
  }
  uint32_t cmyk = 0;
  for (size_t i = 0; i < Shifts.size(); ++i) cmyk |= (c >> (8 * (i % 4)) & 0xFF) << Shifts[i];
  return CMYKtoARGB(cmyk);
}

uint32_t TPDFDeviceNColorSpace::ColorFromComponents(const double C[4]) {
  if (HasFunction()) return Evaluate(C);
  uint32_t cmyk = 0;
  for (size_t i = 0; i < Shifts.size(); ++i) cmyk |= PdfComponentByte(C[i % 4]) << Shifts[i];
  return CMYKtoARGB(cmyk);
}

// --- Separation ---

void TPDFSeparationColorSpace::Create(TPDFObject* AObject, TPDFDocument* ADocument) {
  TPDFTintColorSpace::Create(AObject, ADocument);
  LastInput = 0xFFFFFF;
  LastResult = 0;
  if (auto* array = PdfCast<TPDFArray>(AObject)) {
    TPDFObject* name = array->Items(1);
    Colorant = name ? name->AsString() : std::string();
    // An array of fewer than four items has no transform: the tint passes unchanged.
    LoadFunction(array->Items(3));
  }
}

uint32_t TPDFSeparationColorSpace::ConvertColor(uint32_t c) {
  if (c == LastInput && LastResult != 0) return LastResult;
  uint32_t result = c;
  if (HasFunction()) {
    const double inputs[4] = {double(c & 0xFF), double(c >> 8 & 0xFF), double(c >> 16 & 0xFF), double(c >> 24)};
    result = Evaluate(inputs);
  }
  LastInput = c;
  LastResult = result;
  return result;
}

}  // namespace vyk
