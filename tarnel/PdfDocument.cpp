#include "tarnel/PdfDocument.h"

#include <random>

#include "platform/rtl/BinaryStream.h"
#include "tarnel/PdfCanvas.h"
#include "tarnel/PdfCatalog.h"
#include "tarnel/PdfDateTime.h"
#include "tarnel/PdfDeflate.h"
#include "tarnel/PdfArchive.h"
#include "tarnel/PdfEncryption.h"
#include "tarnel/PdfErrors.h"
#include "tarnel/PdfFont.h"
#include "tarnel/PdfObjects.h"
#include "tarnel/PdfOutlines.h"
#include "tarnel/PdfPage.h"
#include "tarnel/PdfWrite.h"
#include "tarnel/PdfXref.h"
#include "tarnel/WriterSupport.h"
#include "vyk/htutils/Digests.h"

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

std::unique_ptr<TPdfPage> NewPdfPage(TPdfDocument* ADoc) { return std::make_unique<TPdfPage>(ADoc); }

// 16 bytes no one can foresee: the MD5 digest of random ones.
std::array<uint8_t, 16> NewFileID() {
  std::random_device random;
  uint8_t seed[16];
  for (uint8_t& b : seed) b = static_cast<uint8_t>(random());
  return vyk::HtMD5(seed, sizeof seed);
}

// Starts deflating the streams a pass of the save is about to write, in the order it
// writes them, so that the workers keep ahead of the writer. Skip tells the objects
// the pass leaves.
template <class TSkip>
void PackAhead(TPdfXref& Xref, TSkip Skip) {
  const int32_t count = Xref.ItemCount();
  for (int32_t number = 1; number < count; ++number) {
    TPdfXrefEntry& entry = Xref.GetItem(number);
    if (entry.ByteOffset() > 0 || Skip(entry.Value())) continue;
    if (auto* stream = dynamic_cast<TPdfStream*>(entry.Value())) stream->PackAhead();
  }
}

}  // namespace

TPdfDocument::TPdfDocument(bool AUseOutlines, uint32_t ACodePage, bool APDFA1,
                           std::unique_ptr<TPdfEncryption> AEncryption)
    : fTPdfPageClass(NewPdfPage),
      FUseOutlines(AUseOutlines),
      FCodePage(ACodePage ? ACodePage : LocaleAnsiCodePage(kUserDefaultLocale)),
      fPDFA(APDFA1 ? pdfa1B : pdfaNone),
      fEncryption(std::move(AEncryption)) {
  FCanvas = std::make_unique<TPdfCanvas>(this);
  ReadInstalledFamilies();
  NewDoc();
}

TPdfDocument::~TPdfDocument() {
  fSaveToStreamWriter.reset();
  FreeDoc();
  FCanvas.reset();
  fEncryption.reset();
}

void TPdfDocument::FreeDoc() {
  if (!FXObjectList) return;
  // Nothing may point into the graph that goes.
  FCanvas->Bind({});
  fRawPages.clear();
  fBookMarks.clear();
  fMissingBookmarks.clear();
  fLastOutline = nullptr;
  FXObjectList.reset();
  // Fonts and wrappers last made go first.
  while (!FFontList.empty()) FFontList.pop_back();
  while (!FObjectList.empty()) FObjectList.pop_back();
  FRoot = nullptr;
  FInfo = nullptr;
  FOutlineRoot = nullptr;
  FCurrentPages = nullptr;
  FOutputIntents = nullptr;
  FMetaData = nullptr;
  FStructTree = nullptr;
  FXref.reset();
  FTrailer.reset();
}

TPdfDeflater* TPdfDocument::Deflater() {
  if (!fDeflater) fDeflater = TPdfDeflater::Shared();
  return fDeflater.get();
}

void TPdfDocument::CheckPDFAWithoutEncryption(TPdfALevel Level) const {
  if (Level != pdfaNone && fEncryption)
    throw EPdfInvalidOperation(std::string_view("PDF/A not allowed when encryption is enabled"));
}

void TPdfDocument::NewDoc() {
  // Checked before anything goes, so that a refused document keeps what it had.
  CheckPDFAWithoutEncryption(fPDFA);
  FreeDoc();
  fObjectsWritten = false;
  FXref = std::make_unique<TPdfXref>();
  FTrailer = std::make_unique<TPdfTrailer>(FXref.get());
  FXObjectList = std::make_unique<TPdfArray>(FXref.get());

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

  if (FUseOptionalContent) {
    // ISO 32000-1, 8.11.4: optional content came with 1.5.
    if (fFileFormat < pdf15) fFileFormat = pdf15;
    TPdfXref* xref = FXref.get();
    auto* properties = catalog->Add("OCProperties", std::make_unique<TPdfDictionary>(xref));
    auto* defaults = properties->Add("D", std::make_unique<TPdfDictionary>(xref));
    defaults->AddItem("BaseState", std::string_view("ON"));
    defaults->Add("OFF", std::make_unique<TPdfArray>(xref));
    defaults->Add("Order", std::make_unique<TPdfArray>(xref));
    defaults->AddItem("ListMode", std::string_view("AllPages"));
    defaults->Add("RBGroups", std::make_unique<TPdfArray>(xref));
    properties->Add("OCGs", std::make_unique<TPdfArray>(xref));
  }

  if (fPDFA != pdfaNone) CreatePDFAObjects(catalog);

  if (fEncryption || fPDFA != pdfaNone) {
    // ISO 32000-1, 7.5.5: the standard security handler keys on the first identifier;
    // ISO 19005-1, 6.1.3: PDF/A files carry one too.
    fFileID = NewFileID();
    std::string id = "<";
    for (uint8_t b : fFileID) id += {"0123456789ABCDEF"[b >> 4], "0123456789ABCDEF"[b & 15]};
    id += '>';
    auto* ids = FTrailer->Attributes()->Add("ID", std::make_unique<TPdfArray>(FXref.get()));
    ids->Add(std::make_unique<TPdfRawText>(id));
    ids->Add(std::make_unique<TPdfRawText>(id));
  }
  // Keys and the "O"/"U" values depend on the identifier, so they are made anew.
  if (fEncryption) fEncryption->AttachDocument(this);
}

void TPdfDocument::CreatePDFAObjects(TPdfDictionary* Catalog) {
  // The least version PDF/A-1 allows; every character must come out in an embedded font.
  if (fFileFormat == pdf13) fFileFormat = pdf14;
  fUseFontFallBack = true;
  TPdfXref* xref = FXref.get();
  auto profile = std::make_unique<TPdfStream>(this);
  profile->Attributes()->AddItem("N", 3);
  const std::span<const uint8_t> icc = PdfOutputProfile();
  profile->Writer().Add(icc.data(), icc.size());
  TPdfStream* profileStream = xref->Add(std::move(profile));
  FOutputIntents = Catalog->Add("OutputIntents", std::make_unique<TPdfArray>(xref));
  auto* intent = FOutputIntents->Add(std::make_unique<TPdfDictionary>(xref));
  intent->AddItem("Type", std::string_view("OutputIntent"));
  intent->AddItem("S", std::string_view("GTS_PDFA1"));
  intent->AddItemText("OutputConditionIdentifier", "sRGB");
  intent->AddItemText("RegistryName", "http://www.color.org");
  intent->AddItem("DestOutputProfile", profileStream);
  // ISO 19005-1, 6.7.3: the metadata stream is not filtered; the packet goes in when
  // the file is saved, with the dates and texts of that moment.
  FMetaData = xref->Add(std::make_unique<TPdfStream>(this));
  FMetaData->SetFilter({});
  FMetaData->Attributes()->AddItem("Subtype", std::string_view("XML"));
  FMetaData->Attributes()->AddItem("Type", std::string_view("Metadata"));
  Catalog->Add("MarkInfo", std::make_unique<TPdfRawText>("<</Marked true>>"));
  Catalog->AddItem("Metadata", FMetaData);
  FStructTree = Catalog->Add("StructTreeRoot", std::make_unique<TPdfDictionary>(xref));
}

void TPdfDocument::RaiseNoDocument() {
  throw EPdfInvalidOperation(std::string_view("TPdfDocument.Document is null"));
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

void TPdfDocument::SetUseOptionalContent(bool Value) {
  FUseOptionalContent = Value;
  NewDoc();
}

void TPdfDocument::SetPDFA(TPdfALevel Value) {
  CheckPDFAWithoutEncryption(Value);
  fPDFA = Value;
  NewDoc();
}

void TPdfDocument::SetGeneratePDF15File(bool Value) {
  if (fFileFormat != pdf16) fFileFormat = Value ? pdf15 : pdf14;
}

void TPdfDocument::SetDefaultPageWidth(uint32_t Value) {
  FDefaultPageWidth = Value;
  FDefaultPaperSize = psUserDefined;
}

void TPdfDocument::SetDefaultPageHeight(uint32_t Value) {
  FDefaultPageHeight = Value;
  FDefaultPaperSize = psUserDefined;
}

void TPdfDocument::SetDefaultPaperSize(TPDFPaperSize Value) {
  FDefaultPaperSize = Value;
  if (Value == psUserDefined) return;
  FDefaultPageWidth = kPdfPaperSizes[Value].Width;
  FDefaultPageHeight = kPdfPaperSizes[Value].Height;
}

void TPdfDocument::SetDefaultPageLandscape(bool Value) {
  if (Value != DefaultPageLandscape()) std::swap(FDefaultPageWidth, FDefaultPageHeight);
}

TPdfPage* TPdfDocument::CurrentPage() const { return FCanvas->CurrentPage(); }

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

TPdfPage* TPdfDocument::AddPage() {
  if (!FCurrentPages) throw EPdfInvalidOperation(std::string_view("AddPage"));
  TPdfXref* xref = FXref.get();
  TPdfPage* page = xref->Add(fTPdfPageClass(this));
  fRawPages.push_back(page);
  AddPageKid(FCurrentPages, page);
  page->AddItem("Type", std::string_view("Page"));
  page->AddItem("Parent", FCurrentPages);
  auto* resources = page->Add("Resources", std::make_unique<TPdfDictionary>(xref));
  resources->Add("Font", std::make_unique<TPdfDictionary>(xref));
  resources->Add("XObject", std::make_unique<TPdfDictionary>(xref));
  static constexpr std::string_view kProcSet[] = {"PDF", "Text", "ImageC"};
  resources->Add("ProcSet", TPdfArray::CreateNames(xref, kProcSet));
  page->AddItem("Contents", xref->Add(std::make_unique<TPdfStream>(this)));
  FCanvas->SetPage(page);
  return page;
}

TPdfDestination* TPdfDocument::CreateDestination() {
  if (!CurrentPage()) RaiseNoDocument();
  return AddOwnedObject(std::make_unique<TPdfDestination>(this));
}

// --- saving ---

void TPdfDocument::SaveToStream(platform::TStream& AStream, vyk::TDateTime ForceModDate) {
  if (!CurrentPage()) RaiseNoDocument();
  SaveToStreamDirectBegin(AStream, ForceModDate);
  SaveToStreamDirectEnd();
}

bool TPdfDocument::SaveToFile(const std::filesystem::path& aFileName) {
  try {
    platform::TFileStream stream(aFileName, platform::FileMode::Create);
    SaveToStream(stream);
    return true;
  } catch (...) {
    AbandonSave();
    return false;
  }
}

void TPdfDocument::AbandonSave() { fSaveToStreamWriter.reset(); }

void TPdfDocument::SaveToStreamDirectBegin(platform::TStream& AStream, vyk::TDateTime ForceModDate) {
  if (fSaveToStreamWriter) throw EPdfInvalidOperation(std::string_view("SaveToStreamDirectBegin called twice"));
  // Objects keep their offsets in the file written and let their data go: a second file
  // would point at the first one's offsets.
  if (fObjectsWritten)
    throw EPdfInvalidOperation(std::string_view("SaveToStreamDirectBegin: the document was written already"));
  Info()->SetModDate(ForceModDate != 0 ? ForceModDate : NowUniversal());
  FRoot->SaveOpenAction();
  if (FMetaData) FMetaData->Writer().Add(std::string_view(XmpPacket(*Info(), fPDFA)));
  fSaveToStreamWriter = std::make_unique<TPdfWrite>(this, &AStream, TPdfWriteBlock::File);
  // Without an identifier of its own (encryption and PDF/A make one) the file gets one
  // from its content at the end: the same document gives the same file.
  fSaveToStreamWriter->SetContentHashing(!HasFileID());
  fSaveToStreamWriter->Add(kHeaders[fFileFormat]);
}

bool TPdfDocument::HasFileID() const { return FTrailer && FTrailer->Attributes()->ValueByName("ID"); }

void TPdfDocument::WriteObject(TPdfWrite& W, TPdfXrefEntry& Entry) {
  Entry.SetByteOffset(W.Position());
  // The information dictionary holds the dates: the content identifier leaves it out.
  const bool info = FInfo && Entry.Value() == FInfo->Data();
  if (info) W.SetContentHashing(false);
  Entry.Value()->WriteValueTo(W);
  if (info) W.SetContentHashing(!HasFileID());
}

void TPdfDocument::SaveToStreamDirectPageFlush(bool FlushCurrentPageNow) {
  TPdfPage* page = CurrentPage();
  if (!fSaveToStreamWriter || !page) throw EPdfInvalidOperation(std::string_view("SaveToStreamDirectPageFlush"));
  if (FlushCurrentPageNow) page->ForceSaveNow();
  fObjectsWritten = true;
  TPdfWrite& W = *fSaveToStreamWriter;
  PackAhead(*FXref, [](TPdfObject* Object) { return Object->SaveAtTheEnd(); });
  const int32_t count = FXref->ItemCount();
  for (int32_t number = 1; number < count; ++number) {
    TPdfXrefEntry& entry = FXref->GetItem(number);
    if (entry.ByteOffset() > 0 || entry.Value()->SaveAtTheEnd()) continue;
    WriteObject(W, entry);
  }
  // What was flushed is in the stream, not in the writer's block.
  W.Save();
}

void TPdfDocument::SaveToStreamDirectEnd() {
  if (!fSaveToStreamWriter) throw EPdfInvalidOperation(std::string_view("SaveToStreamDirectEnd"));
  // The writer goes whatever happens.
  const std::unique_ptr<TPdfWrite> writer = std::move(fSaveToStreamWriter);
  TPdfWrite& W = *writer;
  fObjectsWritten = true;
  // Fonts learn at the end which characters the pages drew; standard fonts are done.
  for (size_t i = 0; i < FFontList.size(); ++i)
    FFontList[i]->PrepareForSaving();
  if (FUseOutlines) FOutlineRoot->Save();
  if (fFileFormat > pdf14) FTrailer->ToCrossReference(this);
  PackAhead(*FXref, [this](TPdfObject* Object) { return Object == FTrailer->CrossReference(); });
  const int32_t count = FXref->ItemCount();
  for (int32_t number = 1; number < count; ++number) {
    TPdfXrefEntry& entry = FXref->GetItem(number);
    if (entry.ByteOffset() > 0 || entry.Value() == FTrailer->CrossReference()) continue;
    WriteObject(W, entry);
  }
  FTrailer->SetXrefAddress(W.Position());
  if (fFileFormat <= pdf14) FXref->WriteCrossReferenceTable(W);
  if (!HasFileID()) {
    W.SetContentHashing(false);
    const std::array<uint8_t, 16> hash = W.ContentHash();
    std::string id = "<";
    for (uint8_t b : hash) id += {"0123456789ABCDEF"[b >> 4], "0123456789ABCDEF"[b & 15]};
    id += '>';
    auto* ids = FTrailer->Attributes()->Add("ID", std::make_unique<TPdfArray>(FXref.get()));
    ids->Add(std::make_unique<TPdfRawText>(id));
    ids->Add(std::make_unique<TPdfRawText>(id));
  }
  FTrailer->Attributes()->AddItem("Size", FXref->ItemCount());
  FTrailer->WriteTrailer(W);
  W.Save();
}

}  // namespace tarnel
