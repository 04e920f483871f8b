#include "tarnel/PdfDocument.h"

#include "platform/rtl/BinaryStream.h"
#include "tarnel/PdfCatalog.h"
#include "tarnel/PdfDateTime.h"
#include "tarnel/PdfEncryption.h"
#include "tarnel/PdfErrors.h"
#include "tarnel/PdfObjects.h"
#include "tarnel/PdfOutlines.h"
#include "tarnel/PdfWrite.h"
#include "tarnel/PdfXref.h"
#include "tarnel/WriterSupport.h"

namespace tarnel {

namespace {

// ISO 32000-1, 7.5.2: from 1.4 on, a comment of four bytes above 127 tells file
// transfers that the file is binary.
constexpr std::string_view kHeaders[] = {
    "%PDF-1.3\n",
    "%PDF-1.4\n%\xE4\xE5\xE6\xF0\n",
    "%PDF-1.5\n%\xF1\xF2\xF3\xF4\n",
    "%PDF-1.6\n%\xF5\xF6\xF7\xF8\n",
};

[[noreturn]] void RaiseNoDocument() { throw EPdfInvalidOperation(std::string_view("TPdfDocument.Document is null")); }

}  // namespace

TPdfDocument::TPdfDocument(bool AUseOutlines, uint32_t ACodePage, std::unique_ptr<TPdfEncryption> AEncryption)
    : FUseOutlines(AUseOutlines),
      FCodePage(ACodePage ? ACodePage : LocaleAnsiCodePage(kUserDefaultLocale)),
      fEncryption(std::move(AEncryption)) {
  NewDoc();
}

TPdfDocument::~TPdfDocument() {
  fSaveToStreamWriter.reset();
  FreeDoc();
  fEncryption.reset();
}

void TPdfDocument::FreeDoc() {
  // Wrappers last made go first.
  while (!FObjectList.empty()) FObjectList.pop_back();
  FRoot = nullptr;
  FInfo = nullptr;
  FOutlineRoot = nullptr;
  FCurrentPages = nullptr;
  FCurrentPage = nullptr;
  FXref.reset();
  FTrailer.reset();
}

void TPdfDocument::NewDoc() {
  FreeDoc();
  FXref = std::make_unique<TPdfXref>();
  FTrailer = std::make_unique<TPdfTrailer>(FXref.get());

  TPdfDictionary* catalog = FXref->Add(std::make_unique<TPdfDictionary>(FXref.get()));
  catalog->AddItem("Type", std::string_view("Catalog"));
  FTrailer->Attributes()->AddItem("Root", catalog);
  FRoot = AddOwnedObject(std::make_unique<TPdfCatalog>(this));
  FRoot->SetData(catalog);
  FRoot->SetPageLayout(plSinglePage);
  if (FUseOutlines) {
    FOutlineRoot = AddOwnedObject(std::make_unique<TPdfOutlineRoot>(this));
    catalog->AddItem("Outlines", FOutlineRoot->Data());
  }

  CreateInfo();
  FInfo->SetCreationDate(NowUniversal());
  FCurrentPages = CreatePages(nullptr);
}

TPdfInfo* TPdfDocument::Info() {
  if (!FInfo) CreateInfo();
  return FInfo;
}

void TPdfDocument::CreateInfo() {
  TPdfDictionary* info = FXref->Add(std::make_unique<TPdfDictionary>(FXref.get()));
  info->AddItemTextString("Producer", kPdfProducer);
  FTrailer->Attributes()->AddItem("Info", info);
  FInfo = AddOwnedObject(std::make_unique<TPdfInfo>());
  FInfo->SetData(info);
}

TPdfOutlineRoot* TPdfDocument::OutlineRoot() const {
  if (!FUseOutlines) RaiseNoDocument();
  return FOutlineRoot;
}

TPdfDictionary* TPdfDocument::CreatePages(TPdfDictionary* Parent) {
  TPdfDictionary* pages = FXref->Add(std::make_unique<TPdfDictionary>(FXref.get()));
  pages->SetSaveAtTheEnd(true);
  pages->AddItem("Type", std::string_view("Pages"));
  pages->Add("Kids", std::make_unique<TPdfArray>(FXref.get()));
  pages->AddItem("Count", 0);
  if (Parent && Parent->TypeOf() == "Pages")
    AddPageKid(Parent, pages);
  else
    FRoot->SetPages(pages);
  return pages;
}

TPdfDestination* TPdfDocument::CreateDestination() {
  if (!FCurrentPage) RaiseNoDocument();
  return AddOwnedObject(std::make_unique<TPdfDestination>(this));
}

void TPdfDocument::SaveToStream(platform::TStream& AStream, vyk::TDateTime ForceModDate) {
  if (!FCurrentPage) RaiseNoDocument();
  SaveToStreamDirectBegin(AStream, ForceModDate);
  SaveToStreamDirectEnd();
}

void TPdfDocument::SaveToStreamDirectBegin(platform::TStream& AStream, vyk::TDateTime ForceModDate) {
  if (fSaveToStreamWriter) throw EPdfInvalidOperation(std::string_view("SaveToStreamDirectBegin called twice"));
  Info()->SetModDate(ForceModDate != 0 ? ForceModDate : NowUniversal());
  FRoot->SaveOpenAction();
  fSaveToStreamWriter = std::make_unique<TPdfWrite>(this, &AStream);
  fSaveToStreamWriter->Add(kHeaders[fFileFormat]);
}

void TPdfDocument::SaveToStreamDirectEnd() {
  if (!fSaveToStreamWriter) throw EPdfInvalidOperation(std::string_view("SaveToStreamDirectEnd"));
  // The writer goes whatever happens.
  const std::unique_ptr<TPdfWrite> writer = std::move(fSaveToStreamWriter);
  TPdfWrite& W = *writer;
  if (FUseOutlines) FOutlineRoot->Save();
  if (fFileFormat > pdf14) FTrailer->ToCrossReference(this);
  const int32_t count = FXref->ItemCount();
  for (int32_t number = 1; number < count; ++number) {
    TPdfXrefEntry& entry = FXref->GetItem(number);
    if (entry.ByteOffset() > 0 || entry.Value() == FTrailer->CrossReference()) continue;
    entry.SetByteOffset(W.Position());
    entry.Value()->WriteValueTo(W);
  }
  FTrailer->SetXrefAddress(W.Position());
  if (fFileFormat <= pdf14) FXref->WriteCrossReferenceTable(W);
  FTrailer->Attributes()->AddItem("Size", FXref->ItemCount());
  FTrailer->WriteTrailer(W);
  W.Save();
}

}  // namespace tarnel
