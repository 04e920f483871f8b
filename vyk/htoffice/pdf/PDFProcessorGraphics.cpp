// The handlers of TPDFProcessor that change how paths paint (ISO 32000-1, 8.4.5, 8.7
// and 11): gs takes blend mode, transparency, overprint and soft mask from an
// ExtGState resource; sh paints a shading over the clip; pattern fills run a tiling
// cell as a form or fill the path with a shading.
//
// Deliberately every shading is written as a linear gradient between two colours
// along the direction its first coordinates point to, and a tiling cell is drawn once
// at its origin, neither repeated nor clipped to the filled path.
#include <charconv>
#include <cmath>

#include "vyk/htcanvas/CanvasErrors.h"
#include "vyk/htcanvas/CustomPath.h"
#include "vyk/htoffice/pdf/PDFArray.h"
#include "vyk/htoffice/pdf/PDFColorSpace.h"
#include "vyk/htoffice/pdf/PDFDictionary.h"
#include "vyk/htoffice/pdf/PDFDocument.h"
#include "vyk/htoffice/pdf/PDFOutput.h"
#include "vyk/htoffice/pdf/PDFProcessor.h"
#include "vyk/htoffice/pdf/PDFReaderUtils.h"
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

// An array's first four numbers times 255 (missing ones 0) through the space.
uint32_t ComponentColor(TPDFColorSpace& Space, TPDFArray& Components) {
  double c[4] = {0, 0, 0, 0};
  for (size_t i = 0; i < 4 && i < Components.Count(); ++i) {
    TPDFObject* item = Components.Items(i);
    const double v = item ? item->AsNumber() * 255 : 0;
    c[i] = std::isfinite(v) ? v : 0;
  }
  return Space.ColorFromComponents(c);
}

TPDFArray* ArrayOrCastError(TPDFDictionary& Dict, std::string_view Key) {
  TPDFObject* value = Dict.GetObject(Key);
  if (!value) return nullptr;
  auto* array = PdfCast<TPDFArray>(value);
  if (!array) throw EInvalidCast();
  return array;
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
  auto* shading = PdfCast<TPDFDictionary>(shadings->GetObject(Operand(1).Name));
  if (!shading) return;
  // The clip is in page pixels already; without one the path is empty.
  THtCustomPath area(false);
  if (State->ClipPath) area.AddPath(State->ClipPath);
  ShadingToGradient(shading, area, nullptr);
}

bool TPDFProcessor::ShadingEndColors(TPDFObject* Function, TPDFColorSpace& Space, uint32_t& Start, uint32_t& End) {
  Start = 0;
  End = 0;
  if (auto* stream = PdfCast<TPDFStreamObject>(Function)) {
    // Only the first and last samples are read: a function decoded here lets its bytes
    // go again, so that a page of many gradients does not keep every table.
    const bool wasDecoded = stream->Decoded();
    struct TRelease {
      TPDFStreamObject& Stream;
      bool Keep;
      ~TRelease() {
        if (!Keep) Stream.ReleaseDecoded();
      }
    } release{*stream, wasDecoded};
    const THtBytes& bytes = stream->GetDecodedBytes();
    if (bytes.size() > 5) {
      const size_t n = bytes.size();
      if (Space.InComponentCount() == 3) {
        Start = Space.ConvertColor(0xFF000000u + bytes[0] + bytes[1] * 0x100u + bytes[2] * 0x10000u);
        End = Space.ConvertColor(0xFF000000u + bytes[n - 3] + bytes[n - 2] * 0x100u + bytes[n - 1] * 0x10000u);
      } else if (Space.InComponentCount() == 4) {
        auto word = [&bytes](size_t At) {
          return uint32_t{bytes[At]} | uint32_t{bytes[At + 1]} << 8 | uint32_t{bytes[At + 2]} << 16 |
                 uint32_t{bytes[At + 3]} << 24;
        };
        Start = Space.ConvertColor(word(0));
        End = Space.ConvertColor(word(n - 4));
      }
      if (State->Overprint) {
        if (Start == 0xFFFFFFFFu) Start = 0x00FFFFFFu;
        if (End == 0xFFFFFFFFu) End = 0x00FFFFFFu;
      }
      return true;
    }
  }
  auto* dict = PdfCast<TPDFDictionary>(Function);
  if (dict && dict->GetString("FunctionType") == "2") {
    TPDFArray* c0 = ArrayOrCastError(*dict, "C0");
    TPDFArray* c1 = ArrayOrCastError(*dict, "C1");
    if (c0) Start = ComponentColor(Space, *c0);
    if (c1) End = ComponentColor(Space, *c1);
  }
  return false;
}

void TPDFProcessor::ShadingToGradient(TPDFDictionary* Shading, THtCustomPath& Area, const THtMatrixData* Matrix) {
  if (!Shading || !Output) return;
  std::unique_ptr<TPDFColorSpace> space = CreateColorSpace(Document, Shading->GetObject("ColorSpace"), 1);
  TPDFObject* function = Shading->GetObject("Function");
  auto* functionStream = PdfCast<TPDFStreamObject>(function);
  TPDFDictionary* functionDict = functionStream ? functionStream->Dictionary() : PdfCast<TPDFDictionary>(function);
  if (!functionDict) return;
  uint32_t start = 0, end = 0;
  if (functionStream) {
    ShadingEndColors(functionStream, *space, start, end);
  } else if (auto* functions = PdfCast<TPDFArray>(functionDict->GetObject("Functions"))) {
    if (functions->Count() > 0) ShadingEndColors(functions->Items(0), *space, start, end);
    // Both results of the last function go to End: its C1, else its C0.
    if (functions->Count() > 1) ShadingEndColors(functions->Items(functions->Count() - 1), *space, end, end);
  } else {
    ShadingEndColors(functionDict, *space, start, end);
  }
  int32_t x2 = 0, y2 = 0;
  if (auto* coords = PdfCast<TPDFArray>(Shading->GetObject("Coords"))) {
    TPDFObject* c2 = coords->Count() > 2 ? coords->Items(2) : nullptr;
    TPDFObject* c3 = coords->Count() > 3 ? coords->Items(3) : nullptr;
    x2 = c2 && c2->AsNumber() > 0 ? 1 : 0;
    y2 = c3 && c3->AsNumber() > 0 ? 1 : 0;
  }
  const int32_t id = Output->NextGradientId();
  String style;
  if (!State->BlendMode.empty() && State->BlendMode != "Normal")
    style = u"style=\"mix-blend-mode:" + platform::LowerCase(platform::Utf8ToString(State->BlendMode)) + u";\"";
  const String number = platform::Utf8ToString(std::to_string(id));
  Output->ExtraDefs += u"<linearGradient id=\"grad" + number + u"\" data-vyk-css-line=\"1\" x1=\"0\" y1=\"0\" x2=\"" +
                       platform::Utf8ToString(std::to_string(x2)) + u"\" y2=\"" +
                       platform::Utf8ToString(std::to_string(y2)) + u"\"> <stop offset=\"0%\" stop-color=\"" +
                       HtColorToHTML(start) + u"\"/><stop offset=\"100%\" stop-color=\"" + HtColorToHTML(end) +
                       u"\"/></linearGradient>\r\n";
  Output->AddPath(u"<path " + style + u" fill=\"url(#grad" + number + u")\" d=\"", Area, Matrix, false);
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
  if (auto* shading = PdfCast<TPDFDictionary>(dict->GetObject("Shading")))
    ShadingToGradient(shading, *Path, &State->CTM);
}

}  // namespace vyk
