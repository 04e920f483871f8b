// The handlers of TPDFProcessor that change how paths paint (ISO 32000-1, 8.4.5, 8.7
// and 11): gs takes blend mode, transparency, overprint and soft mask from an
// ExtGState resource; sh paints a shading over the clip; pattern fills run a tiling
// cell as a form or fill the path with a shading.
//
// Deliberately a tiling cell is drawn once at its origin, neither repeated nor clipped
// to the filled path.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

#include "vyk/htcanvas/CanvasErrors.h"
#include "vyk/htcanvas/CustomPath.h"
#include "vyk/htoffice/pdf/PDFArray.h"
#include "vyk/htoffice/pdf/PDFColorSpace.h"
#include "vyk/htoffice/pdf/PDFDictionary.h"
#include "vyk/htoffice/pdf/PDFDocument.h"
#include "vyk/htoffice/pdf/PDFOutput.h"
#include "vyk/htoffice/pdf/PDFProcessor.h"
#include "vyk/htoffice/pdf/PDFReaderUtils.h"
#include "vyk/htoffice/pdf/PDFShadingFunction.h"
#include "vyk/htoffice/pdf/PDFState.h"
#include "vyk/htoffice/pdf/PDFStreamObject.h"
#include "vyk/htoffice/pdf/PDFTokenizer.h"
#include "vyk/htutils/Colors.h"
#include "vyk/htutils/Numbers.h"

namespace vyk {

namespace {

bool BlendName(const std::string& Text) {
  if (Text.empty()) return false;
  for (const char ch : Text)
    if (!((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '-' || ch == '_'))
      return false;
  return true;
}

// The lenient number of a value's text; Fallback when it is no finite number.
double ValueNumber(const std::string& Text, double Fallback) {
  const double v = HtStrToFloat(platform::Utf8ToString(Text));
  return std::isfinite(v) ? v : Fallback;
}

}  // namespace

void TPDFProcessor::gs() {
  if (!Resources) return;
  TPDFObject* entry = Resources->GetObject("ExtGState");
  if (!entry) return;
  auto* states = PdfCast<TPDFDictionary>(entry);
  if (!states) throw EInvalidCast();
  TPDFObject* found = states->GetObject(Operand(1).Name);
  if (!found) return;
  auto* dict = PdfCast<TPDFDictionary>(found);
  if (!dict) throw EInvalidCast();
  State->SoftMask = nullptr;
  for (size_t i = 0; i < dict->Count(); ++i) {
    const std::string& key = dict->Pairs(i).Key;
    TPDFObject* value = dict->GetObject(key);
    const std::string text = value ? value->AsString() : std::string();
    if (key == "sn") {
      State->SnValue = ValueNumber(text, State->SnValue);
    } else if (key == "BM") {
      State->BlendMode = BlendName(text) ? text : std::string();
    } else if (key == "op") {
      State->Overprint = text == "true";
    } else if (key == "OPM") {
      int32_t mode = 0;
      const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), mode);
      State->OverprintMode = error == std::errc() && end == text.data() + text.size() ? mode : 0;
    } else if (key == "ca") {
      State->FillAlpha = ValueNumber(text, State->FillAlpha);
    } else if (key == "CA") {
      State->StrokeAlpha = ValueNumber(text, State->StrokeAlpha);
    } else if (key == "SMask") {
      std::string lower = text;
      for (char& ch : lower) ch = ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch + 32) : ch;
      const bool none = !value || (value->Kind() == TPDFKind::Name && lower == "none");
      State->SoftMask = none ? nullptr : value;
    }
  }
}

void TPDFProcessor::sh() {
  if (!ImagesOn() || !Resources || !Output) return;
  // What the shading reads serves this gradient alone.
  const TPDFTransientReads transient(Document);
  TPDFObject* entry = Resources->GetObject("Shading");
  if (!entry) return;
  auto* shadings = PdfCast<TPDFDictionary>(entry);
  if (!shadings) throw EInvalidCast();
  TPDFObject* found = shadings->GetObject(Operand(1).Name);
  auto* stream = PdfCast<TPDFStreamObject>(found);
  auto* shading = stream ? stream->Dictionary() : PdfCast<TPDFDictionary>(found);
  if (!shading) return;
  // The clip is in page pixels already; without one the path is empty.
  THtCustomPath area(false);
  if (State->ClipPath) area.AddPath(State->ClipPath);
  ShadingToGradient(shading, area, nullptr, State->CTM, stream);
}

namespace {

// The colour stops a gradient is written with: the function sampled at this many
// places, less those the straight line between their neighbours gives.
constexpr int32_t kShadingStops = 33;
// A function-based shading is drawn as a grid of this many cells a side.
constexpr int32_t kShadingGrid = 32;
// Mesh vertices read for a mesh shading's colour.
constexpr int64_t kMaxMeshVertices = 1 << 20;

String NumberText(double V) { return HtFloatToStr(static_cast<float>(std::isfinite(V) ? V : 0), 4); }

String MatrixText(const THtMatrixData& M) {
  String s = u"matrix(";
  for (int i = 0; i < 6; ++i) s += (i ? u" " : u"") + NumberText(M.Data[i]);
  return s + u")";
}

double ArrayNumber(TPDFArray* Array, size_t Index, double Fallback) {
  TPDFObject* item = Array && Index < Array->Count() ? Array->Items(Index) : nullptr;
  const double v = item ? item->AsNumber() : Fallback;
  return std::isfinite(v) ? v : Fallback;
}

THtMatrixData MatrixOf(TPDFObject* Object) {
  THtMatrixData m = HtIdentityMatrix();
  auto* array = PdfCast<TPDFArray>(Object);
  if (!array || array->Count() < 6) return m;
  m.Init(static_cast<float>(ArrayNumber(array, 0, 1)), static_cast<float>(ArrayNumber(array, 1, 0)),
         static_cast<float>(ArrayNumber(array, 2, 0)), static_cast<float>(ArrayNumber(array, 3, 1)),
         static_cast<float>(ArrayNumber(array, 4, 0)), static_cast<float>(ArrayNumber(array, 5, 0)));
  return m;
}

bool NearColor(uint32_t A, uint32_t B) {
  for (int shift = 0; shift < 32; shift += 8) {
    const int a = static_cast<int>(A >> shift & 0xFF), b = static_cast<int>(B >> shift & 0xFF);
    if (std::abs(a - b) > 1) return false;
  }
  return true;
}

uint32_t Mix(uint32_t A, uint32_t B, double T) {
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const double a = A >> shift & 0xFF, b = B >> shift & 0xFF;
    out |= static_cast<uint32_t>(std::lround(a + (b - a) * T)) << shift;
  }
  return out;
}

// A mesh shading's data (ISO 32000-1, 8.7.4.5.5-8) read for its vertices: the mean of
// their colours and the box of their coordinates, in the shading's space.
bool MeshColor(TPDFStreamObject& Stream, int64_t Type, size_t Components, TRectF& Box, std::vector<double>& Mean) {
  TPDFDictionary& dict = *Stream.Dictionary();
  const int64_t coordBits = dict.GetInt("BitsPerCoordinate", 0), compBits = dict.GetInt("BitsPerComponent", 0);
  const int64_t flagBits = Type == 5 ? 0 : dict.GetInt("BitsPerFlag", 0);
  const int64_t perRow = Type == 5 ? dict.GetInt("VerticesPerRow", 0) : 0;
  auto* decode = PdfCast<TPDFArray>(dict.GetObject("Decode"));
  if (coordBits < 1 || coordBits > 32 || compBits < 1 || compBits > 16 || flagBits < 0 || flagBits > 8 || !decode ||
      decode->Count() < 4 + 2 * Components)
    return false;
  const THtBytes& data = Stream.GetDecodedBytes();
  uint64_t bit = 0;
  const uint64_t total = uint64_t{data.size()} * 8;
  auto read = [&](int64_t Bits, double& Value) {
    if (bit + static_cast<uint64_t>(Bits) > total) return false;
    uint64_t v = 0;
    for (int64_t b = 0; b < Bits; ++b, ++bit) v = v << 1 | ((data[bit >> 3] >> (7 - (bit & 7))) & 1u);
    Value = static_cast<double>(v) / (std::ldexp(1.0, static_cast<int>(Bits)) - 1);
    return true;
  };
  auto align = [&] { bit = (bit + 7) & ~uint64_t{7}; };
  std::vector<double> sum(Components, 0);
  int64_t colours = 0, points = 0;
  float left = 1e30f, top = 1e30f, right = -1e30f, bottom = -1e30f;
  auto point = [&]() {
    double x = 0, y = 0;
    if (!read(coordBits, x) || !read(coordBits, y)) return false;
    x = ArrayNumber(decode, 0, 0) + x * (ArrayNumber(decode, 1, 1) - ArrayNumber(decode, 0, 0));
    y = ArrayNumber(decode, 2, 0) + y * (ArrayNumber(decode, 3, 1) - ArrayNumber(decode, 2, 0));
    left = std::min(left, float(x));
    right = std::max(right, float(x));
    top = std::min(top, float(y));
    bottom = std::max(bottom, float(y));
    ++points;
    return true;
  };
  auto colour = [&]() {
    for (size_t c = 0; c < Components; ++c) {
      double v = 0;
      if (!read(compBits, v)) return false;
      const double d0 = ArrayNumber(decode, 4 + 2 * c, 0), d1 = ArrayNumber(decode, 5 + 2 * c, 1);
      sum[c] += d0 + v * (d1 - d0);
    }
    ++colours;
    return true;
  };
  while (points < kMaxMeshVertices) {
    double flag = 0;
    if (Type == 4 || Type == 6 || Type == 7) {
      if (!read(flagBits, flag)) break;
      flag = std::round(flag * (std::ldexp(1.0, static_cast<int>(flagBits)) - 1));
    }
    if (Type == 4 || Type == 5) {
      if (!point() || !colour()) break;
      if (Type == 4) align();
    } else {
      // A patch: 12 points (16 for a tensor patch) and 4 colours; one sharing an edge with
      // the one before gives 8 (12) points and 2 colours.
      const int n = (Type == 7 ? 16 : 12) - (flag != 0 ? 4 : 0), c = flag != 0 ? 2 : 4;
      bool whole = true;
      for (int i = 0; i < n && whole; ++i) whole = point();
      for (int i = 0; i < c && whole; ++i) whole = colour();
      if (!whole) break;
      align();
    }
    (void)perRow;
  }
  if (colours == 0 || points == 0) return false;
  Mean.resize(Components);
  for (size_t c = 0; c < Components; ++c) Mean[c] = sum[c] / static_cast<double>(colours);
  Box = TRectF{left, top, right, bottom};
  return true;
}

}  // namespace

// ISO 32000-1, 8.7.4.5: axial and radial shadings become gradients in user space through
// the shading's matrix, their function sampled into stops; a function-based one a grid
// of cells of its colours; a mesh its mean colour over the box its vertices cover.
// Unlike the design this replaces, which wrote every shading as two colours along the
// direction of its first coordinates, the function decides each colour.
void TPDFProcessor::ShadingToGradient(TPDFDictionary* Shading, THtCustomPath& Area, const THtMatrixData* Matrix,
                                      const THtMatrixData& Space, TPDFStreamObject* Data) {
  if (!Shading || !Output) return;
  std::unique_ptr<TPDFColorSpace> space = CreateColorSpace(Document, Shading->GetObject("ColorSpace"), 1);
  const int64_t type = Shading->GetInt("ShadingType", 0);
  TPDFShadingFunction function;
  const bool hasFunction = Shading->HasKey("Function") && function.Load(Shading->GetObject("Function"));
  // Types 1 to 3 need their function.
  if (type >= 1 && type <= 3 && !hasFunction) return;
  const auto colourAt = [&](const std::vector<double>& In) {
    return ShadingColor(*space, hasFunction ? function.Evaluate(In) : In);
  };
  String style;
  if (!State->BlendMode.empty() && State->BlendMode != "Normal")
    style = u"mix-blend-mode:" + platform::LowerCase(platform::Utf8ToString(State->BlendMode)) + u";";
  const double alpha = std::clamp(std::isfinite(State->FillAlpha) ? State->FillAlpha : 1.0, 0.0, 1.0);
  if (alpha < 1) style += u"fill-opacity:" + NumberText(alpha) + u";";
  if (!style.empty()) style = u"style=\"" + style + u"\"";
  auto* coords = PdfCast<TPDFArray>(Shading->GetObject("Coords"));
  auto* domain = PdfCast<TPDFArray>(Shading->GetObject("Domain"));

  if (type == 2 || type == 3) {
    if (!coords || coords->Count() < (type == 2 ? 4u : 6u)) return;
    const double t0 = ArrayNumber(domain, 0, 0), t1 = ArrayNumber(domain, 1, 1);
    std::vector<std::pair<double, uint32_t>> stops;
    for (int32_t i = 0; i < kShadingStops; ++i) {
      const double f = static_cast<double>(i) / (kShadingStops - 1);
      stops.emplace_back(f, colourAt({t0 + f * (t1 - t0)}));
    }
    // Stops the line between their neighbours gives are left out.
    std::vector<std::pair<double, uint32_t>> kept{stops.front()};
    for (size_t i = 1; i + 1 < stops.size(); ++i) {
      const auto& a = kept.back();
      const auto& b = stops[i + 1];
      if (!NearColor(Mix(a.second, b.second, (stops[i].first - a.first) / (b.first - a.first)), stops[i].second))
        kept.push_back(stops[i]);
    }
    kept.push_back(stops.back());
    const int32_t id = Output->NextGradientId();
    const String number = platform::Utf8ToString(std::to_string(id));
    String head;
    double r0 = 0, r1 = 0;
    if (type == 2) {
      head = u"<linearGradient id=\"grad" + number + u"\" data-vyk-css-line=\"1\" gradientUnits=\"userSpaceOnUse\" "
             u"gradientTransform=\"" + MatrixText(Space) + u"\" x1=\"" + NumberText(ArrayNumber(coords, 0, 0)) +
             u"\" y1=\"" + NumberText(ArrayNumber(coords, 1, 0)) + u"\" x2=\"" + NumberText(ArrayNumber(coords, 2, 0)) +
             u"\" y2=\"" + NumberText(ArrayNumber(coords, 3, 0)) + u"\">";
    } else {
      r0 = std::max(0.0, ArrayNumber(coords, 2, 0));
      r1 = std::max(0.0, ArrayNumber(coords, 5, 0));
      head = u"<radialGradient id=\"grad" + number + u"\" data-vyk-css-line=\"1\" gradientUnits=\"userSpaceOnUse\" "
             u"gradientTransform=\"" + MatrixText(Space) + u"\" cx=\"" + NumberText(ArrayNumber(coords, 3, 0)) +
             u"\" cy=\"" + NumberText(ArrayNumber(coords, 4, 0)) + u"\" r=\"" + NumberText(r1) + u"\" fx=\"" +
             NumberText(ArrayNumber(coords, 0, 0)) + u"\" fy=\"" + NumberText(ArrayNumber(coords, 1, 0)) + u"\">";
    }
    String defs = head;
    for (const auto& [f, colour] : kept) {
      // A radial gradient's stops run from the start circle's radius to the end's.
      const double offset = type == 3 && r1 > 0 ? (r0 + f * (r1 - r0)) / r1 : f;
      defs += u"<stop offset=\"" + NumberText(std::clamp(offset, 0.0, 1.0) * 100) + u"%\" stop-color=\"" +
              HtColorToHTML(colour) + u"\"/>";
    }
    defs += type == 2 ? u"</linearGradient>\r\n" : u"</radialGradient>\r\n";
    Output->ExtraDefs += defs;
    Output->AddPath(u"<path " + style + u" fill=\"url(#grad" + number + u")\" d=\"", Area, Matrix, false);
    return;
  }

  if (type == 1) {
    const double x0 = ArrayNumber(domain, 0, 0), x1 = ArrayNumber(domain, 1, 1);
    const double y0 = ArrayNumber(domain, 2, 0), y1 = ArrayNumber(domain, 3, 1);
    THtMatrixData cells = Space;
    cells.Multiply(MatrixOf(Shading->GetObject("Matrix")));
    // The cells are clipped to the area painted, as the shading is.
    const int32_t depth = Output->ClipDepth;
    THtCustomPath clip(false);
    clip.Assign(Area);
    if (Matrix) clip.Transform(*Matrix);
    if (!clip.Empty()) Output->SetClipPath(clip, false);
    const double w = (x1 - x0) / kShadingGrid, h = (y1 - y0) / kShadingGrid;
    for (int32_t row = 0; row < kShadingGrid; ++row)
      for (int32_t column = 0; column < kShadingGrid; ++column) {
        const double x = x0 + column * w, y = y0 + row * h;
        const uint32_t colour = colourAt({x + w / 2, y + h / 2});
        THtCustomPath cell(false);
        // A hair over each cell's size, so that no seam shows between neighbours.
        cell.AddRectangle(static_cast<float>(x), static_cast<float>(y), static_cast<float>(w * 1.02),
                          static_cast<float>(h * 1.02));
        Output->AddPath(u"<path " + style + u" fill=\"" + HtColorToHTML(colour) + u"\" d=\"", cell, &cells, false);
      }
    Output->CloseClipGroups(depth);
    return;
  }

  if (type >= 4 && type <= 7 && Data && Data->Dictionary()) {
    // Unlike a viewer, a mesh is painted as one colour, the mean of its vertices', over
    // the box they cover: never nothing.
    const size_t components = hasFunction ? 1 : static_cast<size_t>(std::clamp(space->InComponentCount(), 1, 32));
    TRectF box;
    std::vector<double> mean;
    if (!MeshColor(*Data, type, components, box, mean)) return;
    THtCustomPath meshBox(false);
    meshBox.AddRectangle(box.Left, box.Top, box.Right - box.Left, box.Bottom - box.Top);
    const int32_t depth = Output->ClipDepth;
    THtCustomPath clip(false);
    clip.Assign(Area);
    if (Matrix) clip.Transform(*Matrix);
    if (!clip.Empty()) Output->SetClipPath(clip, false);
    Output->AddPath(u"<path " + style + u" fill=\"" + HtColorToHTML(colourAt(mean)) + u"\" d=\"", meshBox, &Space, false);
    Output->CloseClipGroups(depth);
  }
}

void TPDFProcessor::PaintPattern() {
  TPDFObject* pattern = State->FillPattern;
  if (!pattern) return;
  auto* stream = PdfCast<TPDFStreamObject>(pattern);
  TPDFDictionary* dict = stream ? stream->Dictionary() : PdfCast<TPDFDictionary>(pattern);
  if (!dict) return;
  if (stream && dict->GetString("PatternType") == "1") {
    const bool wasInPattern = InPattern;
    InPattern = true;
    q();
    State->FillPattern = nullptr;
    State->FillPatternDict = nullptr;
    State->FillSpaceKind = 0;
    RunForm(*stream);
    Q();
    InPattern = wasInPattern;
    return;
  }
  const TPDFTransientReads transient(Document);
  // A shading pattern's space is the pattern's matrix over the page's default space
  // (ISO 32000-1, 8.7.3.1), not the current matrix.
  THtMatrixData space = InitialMatrix;
  space.Multiply(MatrixOf(dict->GetObject("Matrix")));
  TPDFObject* found = dict->GetObject("Shading");
  auto* shadingStream = PdfCast<TPDFStreamObject>(found);
  if (auto* shading = shadingStream ? shadingStream->Dictionary() : PdfCast<TPDFDictionary>(found))
    ShadingToGradient(shading, *Path, &State->CTM, space, shadingStream);
}

}  // namespace vyk
