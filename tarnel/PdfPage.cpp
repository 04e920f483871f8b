#include "tarnel/PdfPage.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "tarnel/PdfDocument.h"
#include "tarnel/PdfErrors.h"
#include "tarnel/PdfFont.h"
#include "tarnel/PdfXref.h"

namespace tarnel {

namespace {

void CheckRange(float Value, float Low, float High, std::string_view Setter) {
  // A value that is not a number is out of every range.
  if (!(Value >= Low && Value <= High)) throw EPdfInvalidValue(Setter);
}

}  // namespace

TPdfPage::TPdfPage(TPdfDocument* ADoc) : TPdfDictionary(ADoc ? ADoc->Xref() : nullptr), fDoc(ADoc) {
  if (ADoc)
    FMediaBox = Add("MediaBox", std::make_unique<TPdfArray>(
                                    ADoc->Xref(), std::initializer_list<int32_t>{
                                                      0, 0, static_cast<int32_t>(ADoc->DefaultPageWidth()),
                                                      static_cast<int32_t>(ADoc->DefaultPageHeight())}));
  SetSaveAtTheEnd(true);
}

int32_t TPdfPage::MediaBoxValue(int32_t Index) const {
  if (!FMediaBox || FMediaBox->ItemCount() <= Index) return 0;
  const auto* number = dynamic_cast<const TPdfNumber*>(FMediaBox->GetItems(Index));
  return number ? number->Value() : 0;
}

void TPdfPage::SetMediaBoxValue(int32_t Index, int32_t AValue) {
  if (!FMediaBox || FMediaBox->ItemCount() <= Index) return;
  if (auto* number = dynamic_cast<TPdfNumber*>(FMediaBox->GetItems(Index))) number->SetValue(AValue);
}

void TPdfPage::SetPageWidth(int32_t AValue) { SetMediaBoxValue(2, AValue); }

void TPdfPage::SetPageHeight(int32_t AValue) { SetMediaBoxValue(3, AValue); }

void TPdfPage::SetPageLandscape(bool AValue) {
  if (AValue == PageLandscape()) return;
  const int32_t width = PageWidth(), height = PageHeight();
  SetPageWidth(height);
  SetPageHeight(width);
}

void TPdfPage::SetCharSpace(float AValue) {
  CheckRange(AValue, -30, 300, "SetCharSpace");
  FCharSpace = AValue;
}

void TPdfPage::SetWordSpace(float AValue) {
  CheckRange(AValue, 0, std::numeric_limits<float>::max(), "SetWordSpace");
  FWordSpace = AValue;
}

void TPdfPage::SetFontSize(float AValue) {
  CheckRange(AValue, 0, 2000, "SetFontSize");
  FFontSize = AValue;
}

void TPdfPage::SetLeading(float AValue) {
  CheckRange(AValue, 0, 300, "SetLeading");
  FLeading = AValue;
}

void TPdfPage::SetHorizontalScaling(float AValue) { FHorizontalScaling = std::clamp(AValue, 10.0f, 300.0f); }

void TPdfPage::PopFakeBoldGS() {
  if (FFakeBoldGSStack.empty()) return;
  FFakeBoldGS = FFakeBoldGSStack.back();
  FFakeBoldGSStack.pop_back();
}

template <class TVisit>
void TPdfPage::Advances(std::string_view Text, TVisit&& Visit) const {
  // The system's code page is a single-byte one: every byte is a character.
  const auto length = static_cast<int32_t>(Text.size());
  for (int32_t i = 0; i < length; ++i) {
    float w = FFont ? static_cast<float>(FFont->GetAnsiCharWidth(Text, i + 1)) * FFontSize / 1000 : 0;
    if (FHorizontalScaling != 0 && FHorizontalScaling != 100) w = w * FHorizontalScaling / 100;
    float step = w > 0 ? w + FCharSpace : 0;
    if (Text[static_cast<size_t>(i)] == ' ' && i < length - 1 && FWordSpace > 0) step += FWordSpace;
    if (!Visit(i, step)) return;
  }
}

float TPdfPage::TextWidth(std::string_view Text) const {
  float sum = 0;
  Advances(Text, [&](int32_t, float Step) {
    sum += Step;
    return true;
  });
  return sum - FCharSpace;
}

int32_t TPdfPage::MeasureText(std::string_view Text, float Width) const {
  float sum = 0;
  auto result = static_cast<int32_t>(Text.size()) + 1;
  Advances(Text, [&](int32_t Index, float Step) {
    sum += Step;
    if (sum <= Width) return true;
    result = Index == 0 ? 0 : Index + 1;
    return false;
  });
  return result;
}

TPdfDictionary* TPdfPage::ResourceDictionary(std::string_view Key) const {
  const TPdfDictionary* resources = Resources();
  return resources ? resources->PdfDictionaryByName(Key) : nullptr;
}

}  // namespace tarnel
