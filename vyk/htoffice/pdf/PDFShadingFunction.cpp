/*
 * Reads a PDF function object into a tree of nodes and computes its outputs for given inputs. Load
 * sets FKind last, after the fields of that kind are filled, so a failed load leaves a node that
 * evaluates to nothing. It appends to FParts and FSizes, so an object is meant to be loaded once.
 * Evaluate clips the inputs to FDomain and works by FKind: arrays and stitching functions pass on
 * what their parts return, the other kinds compute values and clip them to FRange. ShadingColor
 * then takes such outputs to a colour.
 */
#include "vyk/htoffice/pdf/PDFShadingFunction.h"

#include <algorithm>
#include <cmath>

#include "platform/rtl/Exception.h"
#include "vyk/htfonts/PSProcessor.h"
#include "vyk/htoffice/pdf/PDFArray.h"
#include "vyk/htoffice/pdf/PDFColorSpace.h"
#include "vyk/htoffice/pdf/PDFDictionary.h"
#include "vyk/htoffice/pdf/PDFStreamObject.h"
#include "vyk/htutils/Numbers.h"

namespace vyk {

namespace {

// Anything but an array gives an empty list, which callers read as "use the default". At most 64
// numbers are taken; an absent or non-finite item becomes 0 so that later ones keep their
// positions.
std::vector<double> NumbersOf(TPDFObject* Object) {
  std::vector<double> out;
  auto* array = PdfCast<TPDFArray>(Object);
  if (!array) return out;
  const size_t count = std::min<size_t>(array->Count(), 64);
  for (size_t i = 0; i < count; ++i) {
    TPDFObject* item = array->Items(i);
    const double v = item ? item->AsNumber() : 0;
    out.push_back(std::isfinite(v) ? v : 0);
  }
  return out;
}

double Clip(double V, double A, double B) {
  // std::clamp requires ordered bounds, and the file may give them reversed.
  if (A > B) std::swap(A, B);
  return std::clamp(V, A, B);
}

double Interpolate(double X, double XMin, double XMax, double YMin, double YMax) {
  // An empty interval gives YMin instead of dividing by zero. X outside the interval is
  // extrapolated, so callers that need a bound clip the result.
  return XMax == XMin ? YMin : YMin + (X - XMin) * (YMax - YMin) / (XMax - XMin);
}

}  // namespace

TPDFShadingFunction::TPDFShadingFunction() = default;
// Defined here, where TPSProcessor is a complete type; the header only declares it, and unique_ptr
// needs the full type to delete it.
TPDFShadingFunction::~TPDFShadingFunction() = default;

bool TPDFShadingFunction::Load(TPDFObject* Function, int32_t Depth) {
  FKind = TKind::None;
  // The depth limit also ends functions that contain themselves. The top function is depth 0, so
  // depth 8 still loads and 9 fails, which fails every level above it.
  if (!Function || Depth > kPdfMaxFunctionDepth) return false;
  if (auto* array = PdfCast<TPDFArray>(Function)) {
    const size_t count = std::min<size_t>(array->Count(), 32);
    for (size_t i = 0; i < count; ++i) {
      auto part = std::make_unique<TPDFShadingFunction>();
      // One bad part refuses the whole array, since dropping it would shift the outputs after it.
      if (!part->Load(array->Items(i), Depth + 1)) return false;
      FParts.push_back(std::move(part));
    }
    FKind = FParts.empty() ? TKind::None : TKind::Array;
    return FKind != TKind::None;
  }
  auto* stream = PdfCast<TPDFStreamObject>(Function);
  // Types 2 and 3 need only the dictionary, their own or a stream's; types 0 and 4 also need the
  // stream's data.
  TPDFDictionary* dict = stream ? stream->Dictionary() : PdfCast<TPDFDictionary>(Function);
  if (!dict) return false;
  FDomain = NumbersOf(dict->GetObject("Domain"));
  FRange = NumbersOf(dict->GetObject("Range"));
  const std::string type = dict->GetString("FunctionType");
  if (type == "0" && stream) {
    const std::vector<double> size = NumbersOf(dict->GetObject("Size"));
    const size_t inputs = std::min<size_t>(size.size(), 2);
    // The number of outputs is known only from the pairs in Range, so a sampled function without
    // one is refused.
    const size_t outputs = FRange.size() / 2;
    const double bits = HtRoundHalfEven(dict->GetFloat("BitsPerSample", 8));
    // Compared as a double before the cast, so NaN and huge values are refused instead of
    // converted.
    if (inputs == 0 || outputs == 0 || !(bits == 1 || bits == 2 || bits == 4 || bits == 8 || bits == 12 ||
                                         bits == 16 || bits == 24 || bits == 32))
      return false;
    FBits = static_cast<int32_t>(bits);
    int64_t count = 1;
    for (size_t i = 0; i < inputs; ++i) {
      const double s = HtRoundHalfEven(size[i]);
      if (!(s >= 1 && s <= static_cast<double>(kPdfMaxShadingSamples))) return false;
      FSizes.push_back(static_cast<int64_t>(s));
      // Checked after each factor: both are at most 2^22, so the product cannot overflow 64 bits
      // before it is refused.
      count *= FSizes.back();
      if (count > kPdfMaxShadingSamples) return false;
    }
    count *= static_cast<int64_t>(outputs);
    if (count > kPdfMaxShadingSamples) return false;
    FEncode = NumbersOf(dict->GetObject("Encode"));
    FDecode = NumbersOf(dict->GetObject("Decode"));
    // The samples are copied: a table decoded here lets its bytes go again, so that a
    // page of many gradients does not keep every one.
    const bool wasDecoded = stream->Decoded();
    // A destructor does the release, so it also happens on the early return below and when
    // decoding raises. Bytes that were decoded before this call are kept for whoever uses them.
    struct TRelease {
      TPDFStreamObject& Stream;
      bool Keep;
      ~TRelease() {
        if (!Keep) Stream.ReleaseDecoded();
      }
    } release{*stream, wasDecoded};
    const THtBytes& data = stream->GetDecodedBytes();
    // Rounds up to whole bytes: 3 samples of 12 bits are 36 bits and need 5 bytes. The bit loop
    // below relies on this check to stay inside the data.
    if ((count * FBits + 7) / 8 > static_cast<int64_t>(data.size())) return false;
    FSamples.resize(static_cast<size_t>(count));
    uint64_t bitAt = 0;
    for (uint32_t& sample : FSamples) {
      uint32_t v = 0;
      // Samples are packed without padding, highest bit first. With 12 bits the second sample
      // starts at bit 12, the low half of byte 1.
      for (int32_t b = 0; b < FBits; ++b, ++bitAt) v = v << 1 | ((data[bitAt >> 3] >> (7 - (bitAt & 7))) & 1u);
      sample = v;
    }
    FKind = TKind::Sampled;
  } else if (type == "2") {
    FC0 = NumbersOf(dict->GetObject("C0"));
    FC1 = NumbersOf(dict->GetObject("C1"));
    if (FC0.empty()) FC0 = {0};
    if (FC1.empty()) FC1 = {1};
    FN = dict->GetFloat("N", 1);
    if (!std::isfinite(FN)) FN = 1;
    FKind = TKind::Exponential;
  } else if (type == "3") {
    auto* functions = PdfCast<TPDFArray>(dict->GetObject("Functions"));
    // Evaluate indexes FParts.size() - 1, so a stitching function must have at least one part.
    if (!functions || functions->Count() == 0) return false;
    const size_t count = std::min<size_t>(functions->Count(), 32);
    for (size_t i = 0; i < count; ++i) {
      auto part = std::make_unique<TPDFShadingFunction>();
      if (!part->Load(functions->Items(i), Depth + 1)) return false;
      FParts.push_back(std::move(part));
    }
    FBounds = NumbersOf(dict->GetObject("Bounds"));
    FEncode = NumbersOf(dict->GetObject("Encode"));
    FKind = TKind::Stitching;
  } else if (type == "4" && stream) {
    FProcessor = std::make_unique<TPSProcessor>(stream->GetDecodedBytes());
    // With this set, executing the stream leaves its procedure on the stack; it is popped and kept
    // for Evaluate to run each time.
    FProcessor->PushProcedures = true;
    FProcessor->Execute();
    FProcedure = FProcessor->Stack.Pop();
    FKind = TKind::Calculator;
  }
  return FKind != TKind::None;
}

std::vector<double> TPDFShadingFunction::Evaluate(const std::vector<double>& Inputs) {
  std::vector<double> in = Inputs;
  for (size_t i = 0; i < in.size() && 2 * i + 1 < FDomain.size(); ++i)
    in[i] = Clip(in[i], FDomain[2 * i], FDomain[2 * i + 1]);
  std::vector<double> out;
  switch (FKind) {
    case TKind::None:
      return out;
    case TKind::Array:
      for (const auto& part : FParts) {
        const std::vector<double> one = part->Evaluate(in);
        // A part without a result counts as 0, so the outputs after it keep their places.
        out.push_back(one.empty() ? 0 : one[0]);
      }
      return out;
    case TKind::Exponential: {
      const double x = in.empty() ? 0 : in[0];
      // A negative base with a fractional exponent would make std::pow return NaN.
      const double p = x < 0 && FN != std::floor(FN) ? 0 : std::pow(x, FN);
      for (size_t j = 0; j < std::max(FC0.size(), FC1.size()); ++j) {
        const double c0 = j < FC0.size() ? FC0[j] : 0, c1 = j < FC1.size() ? FC1[j] : 1;
        // With C0 0.2, C1 1, N 2 and x 0.5 this is 0.2 + 0.25 * 0.8 = 0.4. Entries missing from
        // the shorter array count as 0 in C0 and 1 in C1.
        out.push_back(c0 + p * (c1 - c0));
      }
      break;
    }
    case TKind::Stitching: {
      const double x = in.empty() ? 0 : in[0];
      const double d0 = FDomain.size() >= 2 ? FDomain[0] : 0, d1 = FDomain.size() >= 2 ? FDomain[1] : 1;
      // Finds the part whose interval holds x; a value equal to a bound belongs to the part after
      // it. With bounds 0.3 and 0.7, x = 0.5 stops at k = 1, and 0.3 to 0.7 is mapped to that
      // part's Encode pair, giving 0.5 for 0 to 1.
      size_t k = 0;
      while (k < FBounds.size() && k + 1 < FParts.size() && x >= FBounds[k]) ++k;
      const double low = k == 0 ? d0 : FBounds[k - 1];
      const double high = k < FBounds.size() ? FBounds[k] : d1;
      const double e0 = 2 * k < FEncode.size() ? FEncode[2 * k] : 0;
      const double e1 = 2 * k + 1 < FEncode.size() ? FEncode[2 * k + 1] : 1;
      return FParts[std::min(k, FParts.size() - 1)]->Evaluate({Interpolate(x, low, high, e0, e1)});
    }
    case TKind::Sampled: {
      const size_t outputs = FRange.size() / 2;
      // Computed as a double because shifting a 32-bit one by 32 bits is undefined.
      const double maxSample = std::ldexp(1.0, FBits) - 1;
      // Each input's place in the grid, its two neighbours and the weight between them.
      size_t index[2][2] = {{0, 0}, {0, 0}};
      double weight[2] = {0, 0};
      // The outputs of a grid point lie together and the first input varies fastest. For sizes 4
      // and 3 with 3 outputs the strides are 3 and 12, so point (2, 1) starts at 18.
      size_t stride[2] = {outputs, outputs * (FSizes.empty() ? 1 : static_cast<size_t>(FSizes[0]))};
      for (size_t i = 0; i < FSizes.size(); ++i) {
        const double x = i < in.size() ? in[i] : 0;
        const double d0 = 2 * i < FDomain.size() ? FDomain[2 * i] : 0;
        const double d1 = 2 * i + 1 < FDomain.size() ? FDomain[2 * i + 1] : 1;
        const double e0 = 2 * i < FEncode.size() ? FEncode[2 * i] : 0;
        const double e1 = 2 * i + 1 < FEncode.size() ? FEncode[2 * i + 1] : static_cast<double>(FSizes[i] - 1);
        // Clipped to the grid so that the indices stay valid. With 4 samples and default Encode, x
        // = 0.5 over 0 to 1 lands at 1.5: neighbours 1 and 2, weight 0.5. On the last sample both
        // neighbours are the same.
        const double e = Clip(Interpolate(x, d0, d1, e0, e1), 0, static_cast<double>(FSizes[i] - 1));
        const double f = std::floor(e);
        index[i][0] = static_cast<size_t>(f);
        index[i][1] = std::min(index[i][0] + 1, static_cast<size_t>(FSizes[i] - 1));
        weight[i] = e - f;
      }
      for (size_t j = 0; j < outputs; ++j) {
        double v = 0;
        // Bit 0 of the corner number picks the neighbour along the first input, bit 1 along the
        // second. The corner weights add up to 1.
        const size_t corners = FSizes.size() == 2 ? 4 : 2;
        for (size_t c = 0; c < corners; ++c) {
          const size_t a = c & 1, b = c >> 1;
          const double w = (a ? weight[0] : 1 - weight[0]) * (FSizes.size() == 2 ? (b ? weight[1] : 1 - weight[1]) : 1);
          if (w == 0) continue;
          size_t at = index[0][a] * stride[0] + j;
          if (FSizes.size() == 2) at += index[1][b] * stride[1];
          if (at < FSamples.size()) v += w * FSamples[at];
        }
        const double r0 = FRange[2 * j], r1 = FRange[2 * j + 1];
        const double dec0 = 2 * j < FDecode.size() ? FDecode[2 * j] : r0;
        const double dec1 = 2 * j + 1 < FDecode.size() ? FDecode[2 * j + 1] : r1;
        // v is still in sample units; for 8 bits, 127.5 of 255 with Decode 0 to 1 becomes 0.5.
        // Without Decode the Range pair is used.
        out.push_back(Interpolate(v, 0, maxSample, dec0, dec1));
      }
      break;
    }
    case TKind::Calculator: {
      TPSProcessor& ps = *FProcessor;
      // The processor is reused between calls, so values left by an earlier run must go first.
      ps.ClearStack();
      for (const double v : in) ps.Stack.PushNumber(pkNumber, v);
      // The interpreter's budgets hold for each run; its errors raise.
      ps.ExecuteArray(FProcedure);
      const size_t results = ps.Stack.Count();
      out.resize(std::min<size_t>(results, 16));
      // The last result is on top, so the list is filled from its end. Of more than 16 results the
      // topmost 16 are kept.
      for (size_t i = out.size(); i > 0; --i) out[i - 1] = ps.Stack.Pop()->Number;
      break;
    }
  }
  for (size_t j = 0; j < out.size() && 2 * j + 1 < FRange.size(); ++j)
    out[j] = Clip(out[j], FRange[2 * j], FRange[2 * j + 1]);
  return out;
}

uint32_t ShadingColor(TPDFColorSpace& Space, const std::vector<double>& Components) {
  double c[4] = {0, 0, 0, 0};
  for (size_t i = 0; i < 4 && i < Components.size(); ++i) {
    // Scaled to 0..255 for the colour space, 0.5 becoming 127.5. Components that are absent or not
    // finite stay 0, and those after the fourth are ignored.
    const double v = Components[i] * 255;
    c[i] = std::isfinite(v) ? v : 0;
  }
  return Space.ColorFromComponents(c);
}

}  // namespace vyk
