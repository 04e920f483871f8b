// The export side of TPDFPage: the link annotations and shadings a page drawn on a
// PDF canvas needs beside its content (ISO 32000-1, 12.5.6.5, 12.6.4.7 and 8.7.4.5).
#include "platform/rtl/String.h"
#include "vyk/htcanvas/Brush.h"
#include "vyk/htoffice/pdf/PDFArray.h"
#include "vyk/htoffice/pdf/PDFDictionary.h"
#include "vyk/htoffice/pdf/PDFDocument.h"
#include "vyk/htoffice/pdf/PDFPage.h"
#include "vyk/htoffice/pdf/PDFTextStrings.h"
#include "vyk/htpdf/PDFAnnotation.h"
#include "vyk/htpdf/PDFCanvas.h"

namespace vyk {

namespace {

// Turns what the page's canvas has collected into PDF objects: annotations become link
// dictionaries listed in the page's Annots, brushes become entries of one Shading resource
// dictionary. Both writers read Canvas at the moment of the call, so whatever it gains afterwards
// is not written. Small dictionaries are built under a unique_ptr, filled, then moved into their
// parent; those reached by reference are registered with Document first, and the raw pointer it
// returns is used from there on.
std::unique_ptr<TPDFStringObject> LiteralString(IPDFDocument* Document, const std::string& Text) {
  return std::make_unique<TPDFStringObject>(Document, THtBytes(Text.begin(), Text.end()));
}

// Four blank-separated numbers of a converted colour; false when it is not that.
bool CMYKComponents(const String& Text, std::vector<double>& Out) {
  // On false, Out may still hold the numbers read before the bad one.
  Out.clear();
  const std::string s = platform::StringToUtf8(Text);
  size_t at = 0;
  while (at < s.size()) {
    while (at < s.size() && s[at] == ' ') ++at;
    // Blanks at the end leave nothing to read, so they add no fifth component.
    if (at >= s.size()) break;
    size_t end = s.find(' ', at);
    if (end == std::string::npos) end = s.size();
    try {
      size_t used = 0;
      Out.push_back(std::stod(s.substr(at, end - at), &used));
      // A number must fill its whole piece: "0.5x" has four characters but stod uses three, so the
      // text is refused.
      if (used != end - at) return false;
    } catch (const std::exception&) {
      // stod throws when a piece does not start with a number or exceeds the range of a double.
      return false;
    }
    at = end;
  }
  return Out.size() == 4;
}

}  // namespace

void TPDFPage::WriteLinkAnnots() {
  auto annots = std::make_unique<TPDFArray>(Document);
  // Taken before the move below, which leaves annots null; PageDict owns the array from then on.
  TPDFArray* array = annots.get();
  // Set ahead of the canvas test, so a page without a canvas gets an empty Annots.
  PageDict->SetObject("Annots", std::move(annots));
  if (!Canvas) return;
  for (int32_t i = 0; i < Canvas->Annotations.Count(); ++i) {
    const auto* link = static_cast<const THtPDFAnnotaion*>(Canvas->Annotations.Get(i));
    // Unlike writing every target, script, file and other addresses a document may not
    // open are left out.
    if (SafeHref(link->Destination).empty()) continue;
    TPDFDictionary* annot = Document->RegisterObject(std::make_unique<TPDFDictionary>(Document));
    array->AddRef(annot);
    annot->SetName("Type", "Annot");
    annot->SetName("Subtype", "Link");
    annot->SetRect("Rect", link->R);
    annot->AddArray("Border", {int64_t{0}, int64_t{0}, int64_t{1}});
    auto action = std::make_unique<TPDFDictionary>(Document);
    action->SetName("Type", "Action");
    action->SetName("S", "URI");
    action->SetObject("URI", LiteralString(Document, platform::StringToUtf8(link->Destination)));
    annot->SetObject("A", std::move(action));
  }
}

void TPDFPage::WriteShadings() {
  if (!Canvas || Canvas->Brushes.Count() == 0) return;
  TPDFDictionary* shadings = Document->RegisterObject(std::make_unique<TPDFDictionary>(Document));
  if (TPDFDictionary* resources = GetResources()) resources->SetRef("Shading", shadings);
  const THtColorConversionProc& convert = Canvas->ColorConversion();
  for (int32_t i = 0; i < Canvas->Brushes.Count(); ++i) {
    const auto* brush = static_cast<const THtBrush*>(Canvas->Brushes.Get(i));
    const uint32_t first = brush->GradientColors.empty() ? brush->Color() : brush->GradientColors.front();
    // A brush without gradient colours has the same colour at both ends and so shades flat.
    const uint32_t last = brush->GradientColors.empty() ? brush->Color() : brush->GradientColors.back();
    auto shading = std::make_unique<TPDFDictionary>(Document);
    auto function = std::make_unique<TPDFDictionary>(Document);
    function->SetInt("FunctionType", 2);
    // Exponent 1 makes the blend from C0 to C1 linear.
    function->SetInt("N", 1);
    function->AddArray("Domain", {int64_t{0}, int64_t{1}});
    // Deliberately a radial brush as a radial shading: an axis would draw other colours.
    if (brush->Kind == hbRadial) {
      shading->SetInt("ShadingType", 3);
      shading->AddArray("Extend", {true, true});
      // The blend runs from a circle of radius 0 at the focus to the full circle round the centre.
      shading->AddArray("Coords", {double{brush->FX}, double{brush->FY}, 0.0, double{brush->CX}, double{brush->CY},
                                   double{brush->Radius}});
    } else {
      const TRectF axis = brush->CalcGradientRect();
      shading->SetInt("ShadingType", 2);
      shading->AddArray("Extend", {true, true});
      shading->AddArray("Coords", {double{axis.Left}, double{axis.Top}, double{axis.Right}, double{axis.Bottom}});
    }
    String c0, c1;
    std::vector<double> cmyk0, cmyk1;
    // Both ends must convert, or both fall back to RGB: C0 and C1 need as many components as the
    // one ColorSpace has.
    if (convert && convert(first, c0) && convert(last, c1) && CMYKComponents(c0, cmyk0) && CMYKComponents(c1, cmyk1)) {
      shading->SetName("ColorSpace", "DeviceCMYK");
      auto a0 = std::make_unique<TPDFArray>(Document), a1 = std::make_unique<TPDFArray>(Document);
      for (const double v : cmyk0) a0->AddNumber(v);
      for (const double v : cmyk1) a1->AddNumber(v);
      function->SetObject("C0", std::move(a0));
      function->SetObject("C1", std::move(a1));
    } else {
      shading->SetName("ColorSpace", "DeviceRGB");
      const auto rgb = [&](uint32_t c) {
        auto a = std::make_unique<TPDFArray>(Document);
        // Red is in bits 16 to 23: 0xFF8000 gives 1, about 0.502 and 0.
        a->AddNumber(((c >> 16) & 255) / 255.0);
        a->AddNumber(((c >> 8) & 255) / 255.0);
        a->AddNumber((c & 255) / 255.0);
        return a;
      };
      function->SetObject("C0", rgb(first));
      function->SetObject("C1", rgb(last));
    }
    // Moved only now, since function is null afterwards and C0 and C1 had to go in first.
    shading->SetObject("Function", std::move(function));
    // The name follows the brush's place in Canvas->Brushes, B0 for the first, so reordering that
    // list renames the shadings.
    shadings->SetObject("B" + std::to_string(i), std::move(shading));
  }
}

}  // namespace vyk
