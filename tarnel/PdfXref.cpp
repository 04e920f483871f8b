#include "tarnel/PdfXref.h"

#include <algorithm>
#include <climits>
#include <string>

#include "platform/rtl/BinaryStream.h"
#include "tarnel/PdfDocument.h"
#include "tarnel/PdfErrors.h"
#include "tarnel/PdfWrite.h"

namespace tarnel {

namespace {

// Ten digits of a table line.
constexpr int64_t kMaxTableOffset = 9'999'999'999;

// Bytes a field needs to hold Value.
int BytesFor(uint64_t Value) {
  int bytes = 1;
  while (bytes < 8 && (Value >> (8 * bytes)) != 0) ++bytes;
  return bytes;
}

uint64_t AllOnes(int Bytes) { return Bytes >= 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * Bytes)) - 1; }

}  // namespace

// --- TPdfXrefEntry ---

TPdfXrefEntry::TPdfXrefEntry(std::unique_ptr<TPdfObject> AValue)
    : FEntryType(AValue ? 'n' : 'f'), FValue(std::move(AValue)) {
  if (FValue) FGenerationNumber = FValue->GenerationNumber();
}

void TPdfXrefEntry::SaveToPdfWrite(TPdfWrite& W) const {
  W.Add(FByteOffset, 10).Add(static_cast<int64_t>(FGenerationNumber), 5).Add(FEntryType).Add(std::string_view(" \n"));
}

// --- TPdfXref ---

TPdfXref::TPdfXref() {
  FXrefEntries.emplace_back(nullptr);
  FXrefEntries.back().SetGenerationNumber(65535);
}

void TPdfXref::AddObject(TPdfObject* AObject) {
  if (!AObject || AObject->ObjectType() != otDirectObject) throw EPdfInvalidOperation(std::string_view("AddObject"));
  const int32_t number = ItemCount();
  FXrefEntries.emplace_back(std::unique_ptr<TPdfObject>(AObject));
  AObject->SetObjectNumber(number);
}

TPdfObject* TPdfXref::GetObject(int32_t ObjectID) const {
  if (ObjectID < 0 || ObjectID >= ItemCount()) return nullptr;
  return FXrefEntries[static_cast<size_t>(ObjectID)].Value();
}

TPdfXrefEntry& TPdfXref::GetItem(int32_t ObjectID) {
  if (ObjectID < 0 || ObjectID >= ItemCount()) throw EPdfInvalidValue(std::string_view("GetItem"));
  return FXrefEntries[static_cast<size_t>(ObjectID)];
}

void TPdfXref::WriteCrossReferenceTable(TPdfWrite& W) const {
  for (const TPdfXrefEntry& entry : FXrefEntries)
    if (entry.ByteOffset() > kMaxTableOffset)
      throw EPdfInvalidOperation("WriteCrossReferenceTable: offset " + std::to_string(entry.ByteOffset()) +
                                 " does not fit a cross-reference table; write the file as version 1.5");
  W.Add(std::string_view("xref\n0 ")).Add(ItemCount()).Add('\n');
  for (const TPdfXrefEntry& entry : FXrefEntries) entry.SaveToPdfWrite(W);
}

// --- TPdfTrailer ---

TPdfTrailer::TPdfTrailer(TPdfObjectMgr* AObjectMgr) : FAttributes(std::make_unique<TPdfDictionary>(AObjectMgr)) {
  FAttributes->AddItem("Size", 0);
}

TPdfTrailer::~TPdfTrailer() = default;

void TPdfTrailer::ToCrossReference(TPdfDocument* Doc) {
  FXRef = Doc->Xref();
  FCrossReference = FXRef->Add(std::make_unique<TPdfStream>(Doc));
  FCrossReference->SetSecondaryAttributes(FAttributes.get());
  FCrossReference->SetDoNotEncrypt(true);
  FAttributes->AddItem("Type", std::string_view("XRef"));
  // An encrypted file keeps its objects outside object streams.
  if (Doc->Encryption()) return;
  FObjectStream = FXRef->Add(std::make_unique<TPdfObjectStream>(Doc));
  const int32_t count = FXRef->ItemCount();
  for (int32_t number = 1; number < count; ++number) {
    TPdfXrefEntry& entry = FXRef->GetItem(number);
    if (entry.ByteOffset() > 0) continue;
    auto* dictionary = dynamic_cast<TPdfDictionary*>(entry.Value());
    if (!dictionary) continue;
    entry.SetByteOffset(kInObjectStream);
    entry.SetObjectStreamIndex(FObjectStream->AddObject(dictionary));
  }
}

void TPdfTrailer::WriteTrailer(TPdfWrite& W) {
  if (!FCrossReference) {
    W.Add(std::string_view("trailer\n"));
    FAttributes->WriteTo(W);
  } else {
    WriteCrossReferenceStream(W);
  }
  W.Add(std::string_view("\nstartxref\n")).Add(FXrefAddress).Add(std::string_view("\n%%EOF\n"));
}

// ISO 32000-1, 7.5.8.3: type 0 for the free entry, 1 for an object at an offset, 2 for
// an object inside the object stream.
void TPdfTrailer::WriteCrossReferenceStream(TPdfWrite& W) {
  const int32_t count = FXRef->ItemCount();
  FXRef->GetItem(FCrossReference->ObjectNumber()).SetByteOffset(FXrefAddress);

  // The second field holds offsets and the object stream's number, the third
  // generations and indices inside the object stream.
  uint64_t largestSecond = static_cast<uint64_t>(std::max<int64_t>(FXrefAddress, 0));
  uint64_t largestGeneration = 0;
  for (int32_t number = 1; number < count; ++number) {
    const TPdfXrefEntry& entry = FXRef->GetItem(number);
    if (entry.ObjectStreamIndex() >= 0) continue;
    largestSecond = std::max<uint64_t>(largestSecond, static_cast<uint64_t>(std::max<int64_t>(entry.ByteOffset(), 0)));
    largestGeneration = std::max<uint64_t>(largestGeneration, static_cast<uint64_t>(entry.GenerationNumber()));
  }
  if (FObjectStream)
    largestSecond = std::max<uint64_t>(largestSecond, static_cast<uint64_t>(FObjectStream->ObjectNumber()));
  const int offsetWidth = largestSecond < 60000      ? 2
                          : largestSecond < 13421772 ? 3
                                                     : std::max(4, BytesFor(largestSecond));
  const uint64_t packed = FObjectStream ? static_cast<uint64_t>(FObjectStream->ObjectCount()) : 0;
  int indexWidth = packed < 255 ? 1 : packed < 65535 ? 2 : packed < 16777215 ? 3 : 4;
  indexWidth = std::max(indexWidth, BytesFor(largestGeneration));
  FAttributes->Add("W", std::make_unique<TPdfArray>(FAttributes->ObjectMgr(),
                                                    std::initializer_list<int32_t>{1, offsetWidth, indexWidth}));

  TPdfWrite& X = FCrossReference->Writer();
  X.AddIntegerBin(0, 1).AddIntegerBin(0, offsetWidth).AddIntegerBin(AllOnes(indexWidth), indexWidth);
  for (int32_t number = 1; number < count; ++number) {
    const TPdfXrefEntry& entry = FXRef->GetItem(number);
    if (entry.ObjectStreamIndex() < 0) {
      X.AddIntegerBin(1, 1)
          .AddIntegerBin(static_cast<uint64_t>(std::max<int64_t>(entry.ByteOffset(), 0)), offsetWidth)
          .AddIntegerBin(static_cast<uint64_t>(entry.GenerationNumber()), indexWidth);
    } else {
      X.AddIntegerBin(2, 1)
          .AddIntegerBin(static_cast<uint64_t>(FObjectStream->ObjectNumber()), offsetWidth)
          .AddIntegerBin(static_cast<uint64_t>(entry.ObjectStreamIndex()), indexWidth);
    }
  }
  FCrossReference->WriteValueTo(W);
}

// --- TPdfObjectStream ---

TPdfObjectStream::TPdfObjectStream(TPdfDocument* aDoc)
    : TPdfXObject(aDoc),
      fAddingMemory(std::make_unique<platform::TMemoryStream>()),
      fAddingStream(std::make_unique<TPdfWrite>(aDoc, fAddingMemory.get())) {
  Attributes()->AddItem("Type", std::string_view("ObjStm"));
  SetDoNotEncrypt(true);
}

TPdfObjectStream::~TPdfObjectStream() = default;

int32_t TPdfObjectStream::AddObject(TPdfObject* Value) {
  fObject.push_back({Value->ObjectNumber(), fAddingStream->Position()});
  Value->WriteDirectValue(*fAddingStream);
  return fObjectCount++;
}

void TPdfObjectStream::WriteDirectValue(TPdfWrite& W) {
  Attributes()->AddItem("N", fObjectCount);
  TPdfWrite& header = Writer();
  for (const TObjectOffset& pair : fObject) header.AddWithSpace(pair.Number).Add(pair.Offset).Add(' ');
  const int64_t first = header.Position();
  if (first > INT32_MAX) throw EPdfInvalidValue(std::string_view("An object stream's header is too long"));
  Attributes()->AddItem("First", static_cast<int32_t>(first));
  fAddingStream->Save();
  header.Add(fAddingMemory->Bytes().data(), static_cast<size_t>(fAddingStream->Position()));
  TPdfStream::WriteDirectValue(W);
}

}  // namespace tarnel
