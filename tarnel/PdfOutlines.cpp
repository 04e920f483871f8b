#include "tarnel/PdfOutlines.h"

#include <vector>

#include "platform/rtl/String.h"
#include "tarnel/PdfDocument.h"
#include "tarnel/PdfErrors.h"
#include "tarnel/PdfPage.h"
#include "tarnel/PdfObjects.h"
#include "tarnel/PdfXref.h"

namespace tarnel {

namespace {

constexpr float kMaxZoom = 10;

// Null keeps the viewer's own value of the coordinate.
void AddCoordinate(TPdfArray& Array, int32_t Value, bool Null) {
  if (Null)
    Array.Add(std::make_unique<TPdfNull>());
  else
    Array.Add(std::make_unique<TPdfNumber>(Value));
}

}  // namespace

// --- TPdfDestination ---

TPdfDestination::TPdfDestination(TPdfDocument* APdfDoc) : FDoc(APdfDoc) {
  if (!APdfDoc) throw EPdfInvalidOperation(std::string_view("TPdfDestination"));
  FPage = APdfDoc->CurrentPage();
  if (!FPage) throw EPdfInvalidOperation(std::string_view("GetPage"));
}

void TPdfDestination::SetZoom(float Value) {
  if (Value == FZoom) return;
  if (Value < 0) throw EPdfInvalidValue(std::string_view("Zoom<0"));
  if (Value > kMaxZoom)
    throw EPdfInvalidValue(
        platform::FormatString(u"Zoom>%s", {platform::AsciiToString(std::to_string(static_cast<int>(kMaxZoom)))}));
  FZoom = Value;
}

double TPdfDestination::MediaBoxValue(int32_t Index, uint32_t Default) const {
  if (const TPdfArray* box = FPage->PdfArrayByName("MediaBox"); box && box->ItemCount() > Index) {
    const TPdfObject* item = box->GetItems(Index);
    if (const auto* number = dynamic_cast<const TPdfNumber*>(item)) return number->Value();
    if (const auto* real = dynamic_cast<const TPdfReal*>(item)) return real->Value();
  }
  return Default;
}

double TPdfDestination::PageWidth() const { return MediaBoxValue(2, FDoc->DefaultPageWidth()); }

double TPdfDestination::PageHeight() const { return MediaBoxValue(3, FDoc->DefaultPageHeight()); }

std::unique_ptr<TPdfArray> TPdfDestination::GetValue() const {
  // The page is always a reference: a direct page would be taken over by the array.
  if (FPage->ObjectType() != otIndirectObject) throw EPdfInvalidOperation(std::string_view("GetValue"));
  auto value = std::make_unique<TPdfArray>(FDoc->Xref());
  // The page, the type and at most four parameters.
  value->Reserve(6);
  value->AddItem(FPage);
  value->Add(std::make_unique<TPdfName>(std::string(kPdfDestinationTypeNames[FType])));
  const int32_t left = Left(), top = Top(), right = Right(), bottom = Bottom();
  switch (FType) {
    case dtXYZ:
      AddCoordinate(*value, left, left < -100);
      AddCoordinate(*value, top, top < -100);
      value->Add(std::make_unique<TPdfReal>(FZoom < 0 ? 0.0 : static_cast<double>(FZoom)));
      break;
    case dtFit:
    case dtFitB:
      break;
    case dtFitH:
    case dtFitBH:
      AddCoordinate(*value, top, top < -100);
      break;
    case dtFitV:
    case dtFitBV:
      AddCoordinate(*value, left, left < -100);
      break;
    case dtFitR:
      AddCoordinate(*value, left, left < -100);
      AddCoordinate(*value, bottom, top < -100);
      AddCoordinate(*value, right, right < 0);
      AddCoordinate(*value, top, bottom < 0);
      break;
  }
  return value;
}

// --- TPdfOutlineEntry ---

TPdfOutlineEntry::TPdfOutlineEntry(TPdfOutlineEntry* AParent, int32_t TopPosition)
    : FParent(AParent), FDoc(AParent ? AParent->FDoc : nullptr) {
  if (!AParent) throw EPdfInvalidValue(std::string_view("CreateEntry"));
  // The destination first: without a current page nothing is left behind.
  if (TopPosition >= 0) {
    FDest = FDoc->CreateDestination();
    FDest->SetZoom(0);
    FDest->SetLeft(0);
    FDest->SetTop(TopPosition);
  }
  SetData(FDoc->Xref()->Add(std::make_unique<TPdfDictionary>(FDoc->Xref())));
}

TPdfOutlineEntry* TPdfOutlineEntry::AddChild(int32_t TopPosition) {
  TPdfOutlineEntry* child = FDoc->AddOwnedObject(std::make_unique<TPdfOutlineEntry>(this, TopPosition));
  for (TPdfOutlineEntry* entry = this; entry; entry = entry->FParent) ++entry->FCount;
  if (FLast) {
    FLast->FNext = child;
    child->FPrev = FLast;
  } else {
    FFirst = child;
  }
  FLast = child;
  return child;
}

void TPdfOutlineEntry::SaveOwnEntries() {
  FData->AddItem("Parent", FParent->Data());
  FData->AddItem("Count", FOpened ? FCount : -FCount);
  FData->AddItemTextString("Title", FTitle);
  if (FDest) FData->Add("Dest", FDest->GetValue());
  if (FFirst) FData->AddItem("First", FFirst->Data());
  if (FLast) FData->AddItem("Last", FLast->Data());
  if (FPrev) FData->AddItem("Prev", FPrev->Data());
  if (FNext) FData->AddItem("Next", FNext->Data());
}

void TPdfOutlineEntry::Save() {
  // Deliberately a walk with a list of its own, not recursion: a document can hold
  // very many bookmarks side by side.
  std::vector<TPdfOutlineEntry*> pending{this};
  while (!pending.empty()) {
    TPdfOutlineEntry* entry = pending.back();
    pending.pop_back();
    entry->SaveOwnEntries();
    if (entry->FNext) pending.push_back(entry->FNext);
    if (entry->FFirst) pending.push_back(entry->FFirst);
  }
}

// --- TPdfOutlineRoot ---

TPdfOutlineRoot::TPdfOutlineRoot(TPdfDocument* ADoc) : TPdfOutlineEntry(ADoc) {
  FOpened = true;
  SetData(ADoc->Xref()->Add(std::make_unique<TPdfDictionary>(ADoc->Xref())));
  FData->AddItem("Type", std::string_view("Outlines"));
}

void TPdfOutlineRoot::Save() {
  FData->AddItem("Count", FCount);
  if (FFirst) {
    FData->AddItem("First", FFirst->Data());
    FFirst->Save();
  }
  if (FLast) FData->AddItem("Last", FLast->Data());
}

}  // namespace tarnel
