#include "tarnel/PdfCatalog.h"

#include <span>
#include <string>

#include "tarnel/PdfDateTime.h"
#include "tarnel/PdfDocument.h"
#include "tarnel/PdfErrors.h"
#include "tarnel/PdfObjects.h"
#include "tarnel/PdfOutlines.h"

namespace tarnel {

namespace {

// The index of the name stored under Key among Names, or Default.
template <class T, size_t N>
T NamedValue(const TPdfDictionary* Dict, std::string_view Key, const std::string_view (&Names)[N], T Default) {
  const TPdfName* name = Dict ? Dict->PdfNameByName(Key) : nullptr;
  if (!name) return Default;
  for (size_t i = 0; i < N; ++i)
    if (Names[i] == name->Value()) return static_cast<T>(i);
  return Default;
}

// The value of an existing name entry changes in place; otherwise the name is added.
void StoreName(TPdfDictionary* Dict, std::string_view Key, std::string_view Name) {
  if (TPdfName* name = Dict->PdfNameByName(Key))
    name->SetValue(std::string(Name));
  else
    Dict->AddItem(Key, Name);
}

}  // namespace

void TPdfDictionaryWrapper::SetData(TPdfDictionary* AData) {
  FData = AData;
  if (AData) AData->SetSaveAtTheEnd(true);
}

// --- TPdfInfo ---

std::u16string TPdfInfo::Text(std::string_view Key) const { return FData->PdfTextStringValueByName(Key); }

void TPdfInfo::SetText(std::string_view Key, std::u16string_view Value) { FData->AddItemTextString(Key, Value); }

vyk::TDateTime TPdfInfo::Date(std::string_view Key) const {
  const TPdfText* text = FData->PdfTextByName(Key);
  if (!text) return 0;
  try {
    return PdfDateFromText(text->Value());
  } catch (const platform::Exception&) {
    return 0;
  }
}

void TPdfInfo::SetDate(std::string_view Key, vyk::TDateTime Value) { FData->AddItemText(Key, PdfDateText(Value)); }

// --- TPdfCatalog ---

void TPdfCatalog::SaveOpenAction() {
  if (FOpenAction)
    FData->Add("OpenAction", FOpenAction->GetValue());
  else
    FData->RemoveItem("OpenAction");
}

TPdfPageLayout TPdfCatalog::PageLayout() const {
  return NamedValue(FData, "PageLayout", kPdfPageLayoutNames, plSinglePage);
}

void TPdfCatalog::SetPageLayout(TPdfPageLayout Value) { StoreName(FData, "PageLayout", kPdfPageLayoutNames[Value]); }

TPdfPageMode TPdfCatalog::PageMode() const { return NamedValue(FData, "PageMode", kPdfPageModeNames, pmUseNone); }

void TPdfCatalog::SetPageMode(TPdfPageMode Value) { StoreName(FData, "PageMode", kPdfPageModeNames[Value]); }

TPdfDictionary* TPdfCatalog::ViewerPreferences() const { return FData->PdfDictionaryByName("ViewerPreferences"); }

TPdfPageMode TPdfCatalog::NonFullScreenPageMode() const {
  return NamedValue(ViewerPreferences(), "NonFullScreenPageMode", kPdfPageModeNames, pmUseNone);
}

void TPdfCatalog::SetNonFullScreenPageMode(TPdfPageMode Value) {
  TPdfDictionary* preferences = ViewerPreferences();
  if (!preferences) preferences = FData->Add("ViewerPreferences", std::make_unique<TPdfDictionary>(FData->ObjectMgr()));
  if (Value == pmUseNone || Value == pmFullScreen)
    preferences->RemoveItem("NonFullScreenPageMode");
  else
    preferences->AddItem("NonFullScreenPageMode", kPdfPageModeNames[Value]);
}

TPdfViewerPreferences TPdfCatalog::ViewerPreference() const {
  TPdfViewerPreferences result;
  if (const TPdfDictionary* preferences = ViewerPreferences())
    for (int i = 0; i < kPdfViewerPreferenceCount; ++i)
      if (preferences->ValueByName(kPdfViewerPreferenceNames[i])) result.set(static_cast<size_t>(i));
  return result;
}

void TPdfCatalog::SetViewerPreference(TPdfViewerPreferences Value) {
  TPdfDictionary* preferences = ViewerPreferences();
  if (!preferences) {
    if (Value.none()) return;
    preferences = FData->Add("ViewerPreferences", std::make_unique<TPdfDictionary>(FData->ObjectMgr()));
  }
  for (int i = 0; i < kPdfViewerPreferenceCount; ++i) {
    const std::string_view key = kPdfViewerPreferenceNames[i];
    if (!Value.test(static_cast<size_t>(i)))
      preferences->RemoveItem(key);
    else if (i == vpEnforcePrintScaling)
      preferences->AddItem(key, std::string_view("None"));
    else
      preferences->Add(key, std::make_unique<TPdfBoolean>(true));
  }
  if (Value.test(vpEnforcePrintScaling)) {
    const std::string_view enforced[] = {"PrintScaling"};
    preferences->Add("Enforce", TPdfArray::CreateNames(FData->ObjectMgr(), enforced));
    FOwner->SetFileFormat(pdf16);
  } else {
    preferences->RemoveItem("Enforce");
  }
}

TPdfDictionary* TPdfCatalog::Pages() const {
  TPdfDictionary* pages = FData->PdfDictionaryByName("Pages");
  if (!pages) throw EPdfInvalidOperation(std::string_view("GetPages"));
  return pages;
}

void TPdfCatalog::SetPages(TPdfDictionary* Value) {
  if (Value && Value->TypeOf() == "Pages") FData->AddItem("Pages", Value);
}

}  // namespace tarnel
