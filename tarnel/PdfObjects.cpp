#include "tarnel/PdfObjects.h"

#include <zlib.h>

#include <climits>
#include <random>

#include "platform/rtl/BinaryStream.h"
#include "platform/rtl/String.h"
#include "tarnel/PdfDeflate.h"
#include "tarnel/PdfDocument.h"
#include "tarnel/PdfEncryption.h"
#include "tarnel/PdfErrors.h"
#include "tarnel/PdfWrite.h"
#include "tarnel/PdfXref.h"

namespace tarnel {

namespace {

// Streams of fewer bytes are not worth a filter.
constexpr size_t kMinDeflatedLength = 100;

// Whether a character has the same byte in WinAnsi and in PDFDocEncoding (ISO 32000-1,
// Annex D.2), in which readers decode literal text strings: tab, line feed, carriage
// return, printable ASCII and U+00A1 to U+00FF but the soft hyphen.
bool SameInPdfDocEncoding(char16_t c) {
  return (c >= 0x20 && c < 0x7F) || c == '\t' || c == '\n' || c == '\r' || (c >= 0xA1 && c <= 0xFF && c != 0xAD);
}

// The single bytes of UTF-8 text when every character reads back the same from them.
bool LiteralBytes(std::string_view Utf8, std::u16string& Wide, std::string& Bytes) {
  Wide = platform::Utf8ToString(Utf8);
  Bytes.clear();
  Bytes.reserve(Wide.size());
  for (char16_t c : Wide) {
    if (!SameInPdfDocEncoding(c)) return false;
    Bytes += static_cast<char>(c);
  }
  return true;
}

// What a container keeps for an item handed to it: the item itself when direct,
// else a new reference to the object.
std::unique_ptr<TPdfObject> Referenced(TPdfObject* Item) {
  if (Item->ObjectType() != otDirectObject) return std::make_unique<TPdfVirtualObject>(Item->ObjectNumber());
  return std::unique_ptr<TPdfObject>(Item);
}

// The same for an item handed over with its ownership: a reference stays as it is; an
// indirect object belongs to the table and is referenced.
std::unique_ptr<TPdfObject> Owned(std::unique_ptr<TPdfObject> Item) {
  if (Item->ObjectType() != otIndirectObject) return Item;
  return Referenced(Item.release());
}

}  // namespace

// --- TPdfObject ---

void TPdfObject::SetObjectNumber(int32_t Value) {
  FObjectNumber = Value;
  FObjectType = Value > 0 ? otIndirectObject : otDirectObject;
}

void TPdfObject::WriteTo(TPdfWrite& W) {
  if (FObjectType == otDirectObject) {
    WriteDirectValue(W);
    return;
  }
  W.AddWithSpace(FObjectNumber).AddWithSpace(FGenerationNumber).Add('R');
}

void TPdfObject::WriteValueTo(TPdfWrite& W) {
  if (FObjectType != otIndirectObject) throw EPdfInvalidOperation(std::string_view("WriteValueTo"));
  W.AddWithSpace(FObjectNumber).AddWithSpace(FGenerationNumber).Add(std::string_view("obj\n"));
  WriteDirectValue(W);
  W.Add(std::string_view("\nendobj\n"));
}

void TPdfObject::WriteDirectValue(TPdfWrite& W) {
  if (FObjectNumber > 0 && W.Document()) W.Document()->SetCurrentObject(FObjectNumber, FGenerationNumber);
}

TPdfVirtualObject::TPdfVirtualObject(int32_t AObjectId) {
  FObjectNumber = AObjectId;
  FObjectType = otVirtualObject;
}

// --- scalars ---

void TPdfNull::WriteDirectValue(TPdfWrite& W) { W.Add(std::string_view("null")); }

void TPdfBoolean::WriteDirectValue(TPdfWrite& W) { W.Add(std::string_view(FValue ? "true" : "false")); }

void TPdfNumber::WriteDirectValue(TPdfWrite& W) { W.Add(FValue); }

void TPdfReal::WriteDirectValue(TPdfWrite& W) { W.Add(FValue); }

void TPdfText::WriteDirectValue(TPdfWrite& W) {
  // The system code page is Windows-1252, never a double-byte one, so byte strings
  // always go out as literal strings.
  W.Add('(').AddEscapeContent(FValue).Add(')');
}

void TPdfTextUTF8::WriteDirectValue(TPdfWrite& W) {
  // Deliberately narrower than every WinAnsi character: the euro sign, the no-break
  // space and the other bytes 0x80 to 0xA0 mean other characters in PDFDocEncoding, so
  // such text goes out in UTF-16.
  std::u16string wide;
  std::string bytes;
  if (LiteralBytes(FValue, wide, bytes))
    W.Add('(').AddEscapeContent(bytes).Add(')');
  else
    W.AddUnicodeTextString(wide);
}

TPdfTextString::TPdfTextString(std::u16string_view AValue) : TPdfTextUTF8(platform::StringToUtf8(AValue)) {}

std::u16string TPdfTextString::Value() const { return platform::Utf8ToString(FValue); }

void TPdfTextString::SetValue(std::u16string_view AValue) { FValue = platform::StringToUtf8(AValue); }

void TPdfRawText::WriteDirectValue(TPdfWrite& W) { W.Add(FValue); }

TPdfClearText::TPdfClearText(const void* Buffer, size_t Len)
    : TPdfText(std::string(static_cast<const char*>(Buffer), Len)) {}

void TPdfClearText::WriteDirectValue(TPdfWrite& W) { W.Add('(').AddEscape(FValue).Add(')'); }

void TPdfName::WriteDirectValue(TPdfWrite& W) { W.Add('/').AddEscapeName(FValue); }

const std::string& TPdfName::AppendPrefix() {
  thread_local std::mt19937 random{std::random_device{}()};
  return AppendPrefix(static_cast<uint32_t>(random()));
}

const std::string& TPdfName::AppendPrefix(uint32_t Number) {
  uint32_t number = Number;
  std::string tag(7, '+');
  for (int i = 0; i < 6; ++i, number >>= 4) tag[static_cast<size_t>(i)] = static_cast<char>('A' + (number & 15));
  FValue.insert(0, tag);
  return FValue;
}

// --- TPdfArray ---

TPdfArray::TPdfArray(TPdfObjectMgr* AObjectMgr, std::span<const int32_t> AValues) : FObjectMgr(AObjectMgr) {
  FArray.reserve(AValues.size());
  for (int32_t value : AValues) FArray.push_back(std::make_unique<TPdfNumber>(value));
}

TPdfArray::TPdfArray(TPdfObjectMgr* AObjectMgr, std::span<const uint16_t> AValues) : FObjectMgr(AObjectMgr) {
  FArray.reserve(AValues.size());
  for (uint16_t value : AValues) FArray.push_back(std::make_unique<TPdfNumber>(value));
}

std::unique_ptr<TPdfArray> TPdfArray::CreateNames(TPdfObjectMgr* AObjectMgr, std::span<const std::string_view> ANames) {
  auto array = std::make_unique<TPdfArray>(AObjectMgr);
  array->FArray.reserve(ANames.size());
  for (std::string_view name : ANames) array->FArray.push_back(std::make_unique<TPdfName>(std::string(name)));
  return array;
}

std::unique_ptr<TPdfArray> TPdfArray::CreateReals(TPdfObjectMgr* AObjectMgr, std::span<const double> AValues) {
  auto array = std::make_unique<TPdfArray>(AObjectMgr);
  array->FArray.reserve(AValues.size());
  for (double value : AValues) array->FArray.push_back(std::make_unique<TPdfReal>(value));
  return array;
}

void TPdfArray::AddOwned(std::unique_ptr<TPdfObject> AItem) {
  if (!AItem) throw EPdfInvalidValue(std::string_view("AddItem"));
  // Most arrays made item by item are short (a destination, a colour): one allocation
  // for the first four.
  if (FArray.empty()) FArray.reserve(4);
  FArray.push_back(Owned(std::move(AItem)));
}

int32_t TPdfArray::AddItem(TPdfObject* AItem) {
  if (!AItem) throw EPdfInvalidValue(std::string_view("AddItem"));
  // An indirect object is never an item itself, only its reference is: no search.
  if (AItem->ObjectType() != otIndirectObject)
    for (size_t i = 0; i < FArray.size(); ++i)
      if (FArray[i].get() == AItem) return static_cast<int32_t>(i);
  if (FArray.empty()) FArray.reserve(4);
  FArray.push_back(Referenced(AItem));
  return static_cast<int32_t>(FArray.size() - 1);
}

void TPdfArray::InsertItem(int32_t Index, TPdfObject* AItem) {
  for (const auto& item : FArray)
    if (item.get() == AItem) return;
  if (!AItem || Index < 0 || Index > ItemCount()) throw EPdfInvalidValue(std::string_view("InsertItem"));
  FArray.insert(FArray.begin() + Index, Referenced(AItem));
}

TPdfObject* TPdfArray::GetItems(int32_t Index) const {
  if (Index < 0 || Index >= ItemCount()) throw EPdfInvalidValue(std::string_view("GetItems"));
  TPdfObject* item = FArray[static_cast<size_t>(Index)].get();
  if (item->ObjectType() != otVirtualObject) return item;
  return FObjectMgr ? FObjectMgr->GetObject(item->ObjectNumber()) : nullptr;
}

TPdfName* TPdfArray::FindName(std::string_view AName) const {
  for (const auto& item : FArray)
    if (auto* name = dynamic_cast<TPdfName*>(item.get()); name && name->Value() == AName) return name;
  return nullptr;
}

bool TPdfArray::RemoveName(std::string_view AName) {
  for (auto it = FArray.begin(); it != FArray.end(); ++it)
    if (auto* name = dynamic_cast<TPdfName*>(it->get()); name && name->Value() == AName) {
      FArray.erase(it);
      return true;
    }
  return false;
}

void TPdfArray::WriteDirectValue(TPdfWrite& W) {
  TPdfObject::WriteDirectValue(W);
  W.Add('[');
  for (size_t i = 0; i < FArray.size(); ++i) {
    if (i > 0 && !FArray[i]->NoSpaceBefore()) W.Add(' ');
    FArray[i]->WriteTo(W);
  }
  W.Add(']');
}

// --- TPdfDictionary ---

TPdfDictionaryElement::TPdfDictionaryElement(std::string_view AKey, std::unique_ptr<TPdfObject> AValue, bool AInternal)
    : FKey(AKey), FValue(std::move(AValue)), FIsInternal(AInternal) {
  if (!FValue) throw EPdfInvalidValue(std::string_view("TPdfDictionaryElement"));
}

const TPdfDictionaryElement& TPdfDictionary::GetItems(int32_t Index) const {
  if (Index < 0 || Index >= ItemCount()) throw EPdfInvalidValue(std::string_view("GetItems"));
  return FArray[static_cast<size_t>(Index)];
}

TPdfObject* TPdfDictionary::Resolve(TPdfObject* Value) const {
  if (!Value || Value->ObjectType() != otVirtualObject) return Value;
  return FObjectMgr ? FObjectMgr->GetObject(Value->ObjectNumber()) : nullptr;
}

TPdfObject* TPdfDictionary::ValueByName(std::string_view AKey) const {
  for (const auto& element : FArray)
    if (element.Key() == AKey) return Resolve(element.Value());
  return nullptr;
}

TPdfNumber* TPdfDictionary::PdfNumberByName(std::string_view AKey) const {
  return dynamic_cast<TPdfNumber*>(ValueByName(AKey));
}
TPdfText* TPdfDictionary::PdfTextByName(std::string_view AKey) const {
  return dynamic_cast<TPdfText*>(ValueByName(AKey));
}
TPdfReal* TPdfDictionary::PdfRealByName(std::string_view AKey) const {
  return dynamic_cast<TPdfReal*>(ValueByName(AKey));
}
TPdfName* TPdfDictionary::PdfNameByName(std::string_view AKey) const {
  return dynamic_cast<TPdfName*>(ValueByName(AKey));
}
TPdfDictionary* TPdfDictionary::PdfDictionaryByName(std::string_view AKey) const {
  return dynamic_cast<TPdfDictionary*>(ValueByName(AKey));
}
TPdfArray* TPdfDictionary::PdfArrayByName(std::string_view AKey) const {
  return dynamic_cast<TPdfArray*>(ValueByName(AKey));
}
TPdfBoolean* TPdfDictionary::PdfBooleanByName(std::string_view AKey) const {
  return dynamic_cast<TPdfBoolean*>(ValueByName(AKey));
}

std::string TPdfDictionary::PdfTextValueByName(std::string_view AKey) const {
  const TPdfText* text = PdfTextByName(AKey);
  return text ? text->Value() : std::string();
}

std::string TPdfDictionary::PdfTextUTF8ValueByName(std::string_view AKey) const {
  const auto* text = dynamic_cast<TPdfTextUTF8*>(ValueByName(AKey));
  return text ? text->TPdfTextUTF8::Value() : std::string();
}

std::u16string TPdfDictionary::PdfTextStringValueByName(std::string_view AKey) const {
  const auto* text = dynamic_cast<TPdfTextString*>(ValueByName(AKey));
  return text ? text->Value() : std::u16string();
}

void TPdfDictionary::AddItem(std::string_view AKey, TPdfObject* AValue, bool AInternal) {
  if (!AValue) throw EPdfInvalidValue(std::string_view("TPdfDictionaryElement"));
  // The same value set again under its key stays alive.
  for (auto& element : FArray)
    if (element.Key() == AKey && element.Value() == AValue) (void)element.ReleaseValue().release();
  Store(AKey, Referenced(AValue), AInternal);
}

void TPdfDictionary::Store(std::string_view AKey, std::unique_ptr<TPdfObject> AValue, bool AInternal) {
  if (!AValue) throw EPdfInvalidValue(std::string_view("TPdfDictionaryElement"));
  AValue = Owned(std::move(AValue));
  for (auto it = FArray.begin(); it != FArray.end(); ++it)
    if (it->Key() == AKey) {
      FArray.erase(it);
      break;
    }
  // Most dictionaries hold a handful of keys: one allocation for the first four.
  if (FArray.empty()) FArray.reserve(4);
  FArray.emplace_back(AKey, std::move(AValue), AInternal);
}

void TPdfDictionary::AddItem(std::string_view AKey, std::string_view AValue) {
  Add(AKey, std::make_unique<TPdfName>(std::string(AValue)));
}

void TPdfDictionary::AddItem(std::string_view AKey, int32_t AValue) { Add(AKey, std::make_unique<TPdfNumber>(AValue)); }

void TPdfDictionary::AddItemText(std::string_view AKey, std::string_view AValue) {
  Add(AKey, std::make_unique<TPdfText>(std::string(AValue)));
}

void TPdfDictionary::AddItemTextUTF8(std::string_view AKey, std::string_view AValue) {
  Add(AKey, std::make_unique<TPdfTextUTF8>(std::string(AValue)));
}

void TPdfDictionary::AddItemTextString(std::string_view AKey, std::u16string_view AValue) {
  Add(AKey, std::make_unique<TPdfTextString>(AValue));
}

void TPdfDictionary::RemoveItem(std::string_view AKey) {
  for (auto it = FArray.begin(); it != FArray.end(); ++it)
    if (it->Key() == AKey) {
      FArray.erase(it);
      return;
    }
}

std::string TPdfDictionary::TypeOf() const { return PdfTextValueByName("Type"); }

void TPdfDictionary::WriteElements(TPdfWrite& W) const {
  for (const auto& element : FArray) {
    if (element.IsInternal()) continue;
    W.Add('/').AddEscapeName(element.Key());
    if (!element.Value()->NoSpaceBefore()) W.Add(' ');
    element.Value()->WriteTo(W);
  }
}

void TPdfDictionary::WriteDirectValue(TPdfWrite& W) {
  TPdfObject::WriteDirectValue(W);
  W.Add(std::string_view("<<"));
  WriteElements(W);
  W.Add(std::string_view(">>"));
}

void AddPageKid(TPdfDictionary* Pages, TPdfDictionary* Kid) {
  TPdfArray* kids = Pages->PdfArrayByName("Kids");
  if (!kids) kids = Pages->Add("Kids", std::make_unique<TPdfArray>(Pages->ObjectMgr()));
  kids->AddItem(Kid);
  if (TPdfNumber* count = Pages->PdfNumberByName("Count"))
    count->SetValue(kids->ItemCount());
  else
    Pages->AddItem("Count", kids->ItemCount());
}

// --- TPdfStream ---

TPdfStream::TPdfStream(TPdfDocument* ADoc, bool DontAddToFXref)
    : FDoc(ADoc),
      FAttributes(std::make_unique<TPdfDictionary>(ADoc && !DontAddToFXref ? ADoc->Xref() : nullptr)),
      FMemory(std::make_unique<platform::TMemoryStream>()),
      FWriter(std::make_unique<TPdfWrite>(ADoc, FMemory.get())) {
  FAttributes->AddItem("Length", 0);
  if (ADoc && ADoc->CompressionMethod() == cmFlateDecode) FFilter = "FlateDecode";
}

TPdfStream::~TPdfStream() {
  if (FPacking) FPacking->Cancel();
}

void TPdfStream::Pack() { Pack(TPackMode::Always); }

void TPdfStream::PackAhead() { Pack(TPackMode::OnlyOnAWorker); }

void TPdfStream::SetDeflatedData(std::vector<uint8_t> Data, size_t InflatedLength) {
  if (FPacking) FPacking->Cancel();
  FPacking.reset();
  FFilter = "FlateDecode";
  FPacked = std::move(Data);
  FPackedLength = InflatedLength;
}

void TPdfStream::Pack(TPackMode Mode) {
  if (FFilter != "FlateDecode" || FPackedLength > 0) return;
  FWriter->Save();
  const size_t length = static_cast<size_t>(FWriter->Position());
  if (length < kMinDeflatedLength) return;
  TPdfDeflater* deflater = FDoc && length >= TPdfDeflater::kMinWorkerLength ? FDoc->Deflater() : nullptr;
  // While an earlier pack still waits for a worker this one is done here, so that
  // finished pages do not pile up undeflated.
  if (deflater && Mode == TPackMode::Always && deflater->Waiting()) deflater = nullptr;
  if (deflater) {
    FPacking = deflater->Start(std::move(FMemory), length);
  } else {
    if (Mode == TPackMode::OnlyOnAWorker) return;
    FPacked = PdfDeflate(FMemory->Bytes().data(), length);
    FPacked.shrink_to_fit();
  }
  FPackedLength = length;
  FMemory = std::make_unique<platform::TMemoryStream>();
  FWriter = std::make_unique<TPdfWrite>(FDoc, FMemory.get());
}

void TPdfStream::WriteDirectValue(TPdfWrite& W) {
  TPdfObject::WriteDirectValue(W);
  if (FPacking) {
    FPacked = FPacking->Take();
    FPacking.reset();
  }
  FWriter->Save();
  const std::vector<uint8_t>& raw = FMemory->Bytes();
  const uint8_t* rawData = raw.data();
  size_t length = static_cast<size_t>(FWriter->Position());
  std::vector<uint8_t> own;
  // The packed data stands as it is when nothing followed it; otherwise it is unpacked
  // and what followed joins it.
  std::vector<uint8_t> joined;
  bool deflated = false;
  if (FPackedLength > 0) {
    if (length == 0 && FFilter == "FlateDecode") {
      own = std::move(FPacked);
      length = own.size();
      deflated = true;
    } else {
      joined.resize(FPackedLength);
      uLongf size = static_cast<uLongf>(FPackedLength);
      if (uncompress(joined.data(), &size, FPacked.data(), static_cast<uLong>(FPacked.size())) != Z_OK ||
          size != FPackedLength)
        throw EPdfInvalidOperation(std::string_view("A packed stream could not be unpacked"));
      joined.insert(joined.end(), raw.begin(), raw.begin() + static_cast<ptrdiff_t>(length));
      rawData = joined.data();
      length = joined.size();
    }
  }
  if (FFilter == "FlateDecode" && !deflated) {
    if (length >= kMinDeflatedLength) {
      own = PdfDeflate(rawData, length);
      length = own.size();
    } else {
      FFilter.clear();
    }
  }
  // "Length" is a 32-bit number in this writer: a longer stream is refused, not cut.
  if (length > static_cast<size_t>(INT32_MAX))
    throw EPdfInvalidValue(std::string_view("A stream of 2 GiB or more cannot be written"));
  if (TPdfNumber* number = FAttributes->PdfNumberByName("Length"))
    number->SetValue(static_cast<int32_t>(length));
  else
    FAttributes->AddItem("Length", static_cast<int32_t>(length));
  if (!FFilter.empty()) FAttributes->AddItem("Filter", std::string_view(FFilter));

  W.Add(std::string_view("<<"));
  FAttributes->WriteElements(W);
  if (FSecondaryAttributes) FSecondaryAttributes->WriteElements(W);
  W.Add(std::string_view(">>"));

  const uint8_t* data = own.empty() ? rawData : own.data();
  TPdfEncryption* encryption = FDoc ? FDoc->Encryption() : nullptr;
  if (length > 0 && encryption && !FDoNotEncrypt) {
    if (own.empty()) own.assign(rawData, rawData + length);
    encryption->EncodeBuffer(own.data(), own.data(), length);
    data = own.data();
  }
  W.Add(std::string_view("\nstream\n")).Add(data, length).Add(std::string_view("\nendstream"));

  // The data goes once written.
  FPacked = {};
  FPackedLength = 0;
  FMemory = std::make_unique<platform::TMemoryStream>();
  FWriter = std::make_unique<TPdfWrite>(FDoc, FMemory.get());
}

}  // namespace tarnel
