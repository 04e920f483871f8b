#include "vyk/htoffice/pdf/PDFDocument.h"

#include <algorithm>
#include <exception>

#include "platform/rtl/BinaryStream.h"
#include "platform/rtl/BufferedFileStream.h"
#include "platform/rtl/Exception.h"
#include "vyk/htmlcss/StyleIndexer.h"
#include "vyk/htoffice/OfficeErrors.h"
#include "vyk/htoffice/pdf/PDFArray.h"
#include "vyk/htoffice/pdf/PDFDictionary.h"
#include "vyk/htoffice/pdf/PDFEncryption.h"
#include "vyk/htoffice/pdf/PDFFont.h"
#include "vyk/htoffice/pdf/PDFFontStream.h"
#include "vyk/htoffice/pdf/PDFObjectParser.h"
#include "vyk/htoffice/pdf/PDFPage.h"
#include "vyk/htoffice/pdf/PDFStreamObject.h"
#include "vyk/htoffice/pdf/PDFTokenizer.h"
#include "vyk/htoffice/pdf/PDFWarnings.h"
#include "vyk/htpdf/PDFFontCollection.h"
#include "vyk/htutils/Errors.h"
#include "vyk/htutils/ObjectList.h"

namespace vyk {

HT_OFFICE_DOCUMENT_CLASS_IMPL(TPDFDocument, THtOfficeDocument);

namespace {

// The read position, the end flag and the object number being stamped, put back
// whatever a nested read did with them.
class TTokenizerState {
 public:
  explicit TTokenizerState(TPDFTokenizer& T)
      : FT(T), FPosition(T.Position()), FEof(T.FEof), FObjNum(T.FObjNum), FGenNum(T.FGenNum) {}
  ~TTokenizerState() {
    FT.SetPosition(FPosition);
    FT.FEof = FEof;
    FT.FObjNum = FObjNum;
    FT.FGenNum = FGenNum;
  }
  TTokenizerState(const TTokenizerState&) = delete;
  TTokenizerState& operator=(const TTokenizerState&) = delete;

 private:
  TPDFTokenizer& FT;
  size_t FPosition;
  bool FEof;
  uint32_t FObjNum;
  uint32_t FGenNum;
};

}  // namespace

// The id tables hash a key by its value: object numbers are scrambled first (a
// bijection), so that numbers a file chooses in strides cannot pile up in one run.
int32_t TPDFDocument::ObjectKey(uint32_t Number) {
  uint32_t k = Number * 0x9E3779B1u;
  k ^= k >> 15;
  return static_cast<int32_t>(k * 0x85EBCA77u);
}

// Deliberately no glyph tables here: the fonts and encodings that need glyph names
// load them (a file without such fonts never holds the list).
TPDFDocument::TPDFDocument() : FStyleIndexer(std::make_unique<TStyleIndexer>()) {
  // Deliberately scrambled: see ObjectKey.
  FFreeObjects.Init(16, true);
}

// The pages and the tokenizer go before the objects they point into, the bytes last.
TPDFDocument::~TPDFDocument() {
  FTokenizer.reset();
  FPages.clear();
  FObjects.clear();
  FFallbackTrailer.reset();
}

// --- the object table ---

TPDFObject* TPDFDocument::CachedObject(uint32_t Number) const {
  void* value = nullptr;
  return FObjectCache.TryGetValue(ObjectKey(Number), value) ? static_cast<TPDFObject*>(value) : nullptr;
}

TPDFObject* TPDFDocument::AddObject(std::unique_ptr<TPDFObject> Object) {
  FObjects.push_back(std::move(Object));
  return FObjects.back().get();
}

void TPDFDocument::RegisterObject(uint32_t Number, TPDFObject* Object) {
  if (!Object || CachedObject(Number)) return;
  FObjectCache.Add(ObjectKey(Number), Object);
}

void TPDFDocument::RemoveObject(TPDFObject* Object) {
  if (!Object) return;
  // An emptied slot reads as no registration (the table has no removal).
  if (CachedObject(Object->FObjNum) == Object) FObjectCache.Add(ObjectKey(Object->FObjNum), nullptr);
  for (auto it = FReadElsewhere.begin(); it != FReadElsewhere.end();)
    it = it->second == Object ? FReadElsewhere.erase(it) : std::next(it);
  for (size_t i = FObjects.size(); i-- > 0;)
    if (FObjects[i].get() == Object) {
      FObjects.erase(FObjects.begin() + static_cast<std::ptrdiff_t>(i));
      return;
    }
}

void TPDFDocument::DropObjectsReadSince(size_t Count) {
  if (Count >= FObjects.size() || !HasInput()) return;
  std::unordered_set<const TPDFObject*> dropped;
  for (size_t i = Count; i < FObjects.size(); ++i) {
    TPDFObject* object = FObjects[i].get();
    auto* indirect = PdfCast<TPDFIndirectObject>(object);
    auto* stream = PdfCast<TPDFStreamObject>(indirect ? indirect->Content() : object);
    // The type as written: a lookup here could read objects in turn.
    const TPDFObject* type = stream && stream->Dictionary() ? stream->Dictionary()->GetRaw("Type") : nullptr;
    if (type && type->Kind() == TPDFKind::Name && static_cast<const TPDFNameObject*>(type)->Name() == "ObjStm") return;
    dropped.insert(object);
  }
  for (size_t i = Count; i < FObjects.size(); ++i) {
    TPDFObject* object = FObjects[i].get();
    // An emptied slot reads as no registration (the table has no removal).
    if (CachedObject(object->FObjNum) == object) FObjectCache.Add(ObjectKey(object->FObjNum), nullptr);
  }
  for (auto it = FReadElsewhere.begin(); it != FReadElsewhere.end();)
    it = dropped.count(it->second) ? FReadElsewhere.erase(it) : std::next(it);
  FObjects.resize(Count);
}

TPDFTransientReads::TPDFTransientReads(TPDFDocument* ADocument)
    : FDocument(ADocument),
      FCount(ADocument ? ADocument->ObjectCount() : 0),
      FWarnings(PdfWarningsGiven()),
      FFailures(ADocument ? ADocument->ReadFailures() : 0),
      FExceptions(std::uncaught_exceptions()) {}

TPDFTransientReads::~TPDFTransientReads() {
  if (!FDocument || PdfWarningsGiven() != FWarnings || FDocument->ReadFailures() != FFailures ||
      std::uncaught_exceptions() != FExceptions)
    return;
  FDocument->DropObjectsReadSince(FCount);
}

const TPDFPage* TPDFDocument::PageAt(int32_t Index) const { return FPages[static_cast<size_t>(Index)].get(); }

TPDFPage* TPDFDocument::Pages(int32_t Index) const {
  if (Index < 0 || Index >= PageCount())
    throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
  return FPages[static_cast<size_t>(Index)].get();
}

TOfficeObject* TPDFDocument::GetPart(int32_t Index) { return Pages(Index); }

TPDFObject* TPDFDocument::GetObjectByNumber(uint32_t Number) {
  if (TPDFObject* cached = CachedObject(Number)) return cached;
  const int64_t location = Location(Number);
  if (location == 0 || !HasInput()) return nullptr;
  if (const auto it = FReadElsewhere.find(Number); it != FReadElsewhere.end()) return it->second;
  // Deliberately nothing for a number being read already (a Length naming its own
  // stream, an object stream that places itself inside another): the format knows no
  // such loops, and a reader that followed them would never end.
  if (std::find(FReading.begin(), FReading.end(), Number) != FReading.end()) return nullptr;
  if (static_cast<int32_t>(FReading.size()) >= kPdfMaxLookupDepth) {
    ReportWarning("object " + std::to_string(Number) + " is looked up inside " + std::to_string(FReading.size()) +
                  " other lookups: it is taken as missing there");
    return nullptr;
  }
  FReading.push_back(Number);
  struct TPop {
    std::vector<uint32_t>& Reading;
    ~TPop() { Reading.pop_back(); }
  } pop{FReading};
  TPDFObject* result = nullptr;
  try {
    if (location < 0) {
      LoadObjectStream(static_cast<uint32_t>(-location));
      result = CachedObject(Number);
    } else {
      result = ReadObjectAt(location);
    }
  } catch (const platform::Exception& e) {
    if (IsFatalException(e) || !OnError || !OnError(this, e)) throw;
    ++FReadFailures;
    result = nullptr;
  }
  if (!CachedObject(Number) && FXRefComplete) FReadElsewhere.emplace(Number, result);
  return result;
}

TPDFObject* TPDFDocument::ReadObjectAt(int64_t Offset) {
  std::unique_ptr<TPDFObject> object;
  if (!FTokenizer) {
    if (!FInput || Offset < 0 || static_cast<uint64_t>(Offset) >= FInputSize - FInputBase) return nullptr;
    object = ReadObjectInWindows(Offset);
  } else {
    TPDFTokenizer& t = *FTokenizer;
    if (Offset < 0 || static_cast<uint64_t>(Offset) >= t.Size() - t.FBase) return nullptr;
    const TTokenizerState saved(t);
    t.ResetHistory();
    t.SetPosition(t.FBase + static_cast<size_t>(Offset));
    t.FEof = false;
    if (t.NextToken() && (t.Current().IsNumber() || t.NextToken())) object = ParsePDFObject(t, this);
  }
  if (!object) return nullptr;
  TPDFObject* kept = AddObject(std::move(object));
  if (kept->Kind() == TPDFKind::Indirect) RegisterObject(kept->FObjNum, kept);
  return kept;
}

// A window is read again, larger, whenever the object's reading came near its end or
// asked for more: an object read so gives what one read over the whole input gives.
std::unique_ptr<TPDFObject> TPDFDocument::ReadObjectInWindows(int64_t Offset) {
  constexpr size_t kFirstWindow = 4096;
  // Two bytes past the read position are the furthest any read looks.
  constexpr size_t kLookAhead = 3;
  const size_t at = FInputBase + static_cast<size_t>(Offset);
  size_t wanted = kFirstWindow;
  for (;;) {
    THtBytes window;
    ReadInput(at, std::min(wanted, FInputSize - at), window);
    TPDFTokenizer t{std::span<const uint8_t>(window)};
    t.FDataOutlivesObjects = true;
    t.FInputOffset = at;
    t.FPartial = at + window.size() < FInputSize && window.size() == std::min(wanted, FInputSize - at);
    t.FInputSize = FInputSize;
    t.FObjNum = FWindowReader ? FWindowReader->FObjNum : FInputObjNum;
    t.FGenNum = FWindowReader ? FWindowReader->FGenNum : FInputGenNum;
    if (FWindowReader) t.FNesting = FWindowReader->FNesting;
    struct TInner {
      TPDFTokenizer*& Reader;
      TPDFTokenizer* Outer;
      ~TInner() { Reader = Outer; }
    } inner{FWindowReader, FWindowReader};
    FWindowReader = &t;
    std::unique_ptr<TPDFObject> object;
    const auto cut = [&] { return t.FPartial && (t.FWantsMore || t.Reach() + kLookAhead >= window.size()); };
    try {
      if (t.NextToken() && (t.Current().IsNumber() || t.NextToken())) object = ParsePDFObject(t, this);
    } catch (const platform::Exception& e) {
      if (IsFatalException(e) || !cut()) throw;
    }
    if (!cut()) return object;
    wanted = std::max(wanted * 4, t.FWantedSize);
  }
}

void TPDFDocument::ReadInput(uint64_t Offset, size_t Length, THtBytes& Bytes) {
  Bytes.clear();
  if (FTokenizer) {
    const std::span<const uint8_t> all = FTokenizer->Bytes();
    if (Offset >= all.size()) return;
    const size_t n = std::min<uint64_t>(Length, all.size() - Offset);
    Bytes.assign(all.begin() + static_cast<std::ptrdiff_t>(Offset),
                 all.begin() + static_cast<std::ptrdiff_t>(Offset + n));
    return;
  }
  if (!FInput || Offset >= FInputSize) return;
  const size_t n = std::min<uint64_t>(Length, FInputSize - Offset);
  Bytes.resize(n);
  size_t got = 0;
  try {
    FInput->Seek(FInputStart + static_cast<int64_t>(Offset), platform::SeekOrigin::Beginning);
    while (got < n) {
      const size_t step = FInput->Read(Bytes.data() + got, n - got);
      if (step == 0) break;
      got += step;
    }
  } catch (const platform::Exception& e) {
    if (IsFatalException(e)) throw;
  }
  // A file cut short since it was opened reads as ending there.
  Bytes.resize(got);
}

void TPDFDocument::ReleaseInput() {
  if (!FData || !FTokenizer || StreamIsExternal || !dynamic_cast<platform::TBufferedFileStream*>(Stream)) return;
  FInput = Stream;
  FInputSize = FTokenizer->Size();
  FInputBase = FTokenizer->FBase;
  FInputObjNum = FTokenizer->FObjNum;
  FInputGenNum = FTokenizer->FGenNum;
  FTokenizer.reset();
  FData.reset();
}

void TPDFDocument::LoadObjectStream(uint32_t Number) {
  TPDFObject* object = GetObjectByNumber(Number);
  if (auto* indirect = PdfCast<TPDFIndirectObject>(object)) object = indirect->Content();
  if (auto* stream = PdfCast<TPDFStreamObject>(object); stream && !stream->Decoded()) stream->Decode();
}

// --- parsing ---

void TPDFDocument::ParseDocument() {
  // The bytes of a memory stream the document owns are read in place: the base keeps
  // that stream as long as the document. A caller's stream may go before the objects
  // are read, so its bytes are copied.
  auto* memory = dynamic_cast<platform::TMemoryStream*>(Stream);
  if (memory && !StreamIsExternal && static_cast<int64_t>(memory->Bytes().size()) == InputSize &&
      memory->Position() == 0) {
    FTokenizer = std::make_unique<TPDFTokenizer>(std::span<const uint8_t>(memory->Bytes()));
  } else {
    FInputStart = Stream ? Stream->Position() : 0;
    FData = std::make_shared<const THtBytes>(ReadRest());
    FTokenizer = std::make_unique<TPDFTokenizer>(FData);
  }
  TPDFTokenizer& t = *FTokenizer;
  t.FDataOutlivesObjects = true;
  if (t.Size() == 0) return;

  t.FindHeader();
  const size_t afterHeader = t.Position();
  bool read = t.FindStartXRef() && ReadXRefChain();
  if (!read && t.FindLastTrailer()) {
    t.ResetHistory();
    t.FEof = false;
    t.NextToken();
    if (t.NextToken()) {
      std::unique_ptr<TPDFObject> trailer = ParsePDFObject(t, this);
      if (auto* dictionary = PdfCast<TPDFDictionary>(trailer.get())) {
        trailer.release();
        FFallbackTrailer.reset(dictionary);
        if (dictionary->HasKey("Encrypt")) FEncryptTrailer = dictionary;
        ReadDocumentID(*dictionary);
      }
    }
  }
  FXRefComplete = true;
  t.SetPosition(afterHeader);
  t.FEof = false;
  t.ResetHistory();
  t.NextToken();

  if (FEncryptTrailer)
    if (auto* encrypt = PdfCast<TPDFDictionary>(FEncryptTrailer->GetObject("Encrypt"))) OpenSecurity(*encrypt);
  if (FRootTrailer) FCatalog = PdfCast<TPDFDictionary>(FRootTrailer->GetObject("Root"));
  if (!FCatalog && FFallbackTrailer) FCatalog = PdfCast<TPDFDictionary>(FFallbackTrailer->GetObject("Root"));
  // Cross-reference data that lead to no page tree: the objects are found by their
  // headers, and the catalog among them.
  std::vector<uint32_t> rebuilt;
  if (!FCatalog || !PdfCast<TPDFDictionary>(FCatalog->GetObject("Pages"))) {
    rebuilt = RebuildCrossReference();
    if (!rebuilt.empty()) {
      ReportWarning("the cross-reference data lead to no page tree: the objects are found by their headers");
      if (!FCatalog || !PdfCast<TPDFDictionary>(FCatalog->GetObject("Pages"))) FCatalog = FindCatalog(rebuilt);
    }
  }

  // Page objects read on the way (inside an object stream that held the catalog, say).
  for (size_t i = 0; i < FObjects.size() && FPages.size() < static_cast<size_t>(kPdfMaxPages); ++i) {
    TPDFObject* object = FObjects[i].get();
    if (object->Kind() != TPDFKind::Indirect) continue;
    auto* dictionary = PdfCast<TPDFDictionary>(static_cast<TPDFIndirectObject*>(object)->Content());
    if (dictionary && dictionary->GetString("Type") == "Page")
      FPages.push_back(std::make_unique<TPDFPage>(this, dictionary));
  }

  if (FInfo)
    if (auto* info = PdfCast<TPDFDictionary>(ReadInfoDictionary(*FInfo))) FInfo = info;
  if (FInfo) Title = ReadDocumentTitle(*this, *FInfo);

  if (FCatalog) {
    if ((FStructTreeRoot = PdfCast<TPDFDictionary>(FCatalog->GetObject("StructTreeRoot"))))
      if (auto* k = PdfCast<TPDFDictionary>(FStructTreeRoot->GetObject("K"))) k->GetObject("K");
    if ((FPagesRoot = PdfCast<TPDFDictionary>(FCatalog->GetObject("Pages")))) {
      BuildPageTree();
      if (!FPages.empty()) SortPages();
    }
    // The named destinations serve the outline and the links of the pages.
    if (FCatalog->HasKey("Dests")) {
      FDests = FCatalog->GetObject("Dests");
    } else if (auto* names = PdfCast<TPDFDictionary>(FCatalog->GetObject("Names"))) {
      FDests = names->GetObject("Dests");
    }
    if (auto* outlines = PdfCast<TPDFDictionary>(FCatalog->GetObject("Outlines"))) {
      FOutlineSeen.insert(outlines);
      ReadOutline(*outlines, 0);
    }
  }
  // A document whose page tree is lost shows the page objects its headers give, in the
  // file's order.
  if (!rebuilt.empty() && FTreePages.empty()) {
    FPages.clear();
    CollectLoosePages(rebuilt);
  }
  StylePageLimit = -1;
  ReleaseInput();
}

// --- the security handler ---

void TPDFDocument::OpenSecurity(TPDFDictionary& Encrypt) {
  // Read before the handler is set, so the dictionary's and the ID's strings stay as
  // they are stored (ISO 32000-1, 7.6.1).
  THtBytes id;
  if (auto* ids = PdfCast<TPDFArray>(FEncryptTrailer->GetObject("ID")); ids && ids->Count() > 0)
    if (TPDFObject* first = ids->Items(0)) {
      const std::span<const uint8_t> bytes = first->AsBytes();
      id.assign(bytes.begin(), bytes.end());
    }
  std::unique_ptr<TPDFEncryption> encryption = TPDFEncryption::Create(Encrypt, id);
  // Deliberately no password in any message: a refusal says only that it failed.
  if (!encryption->ComputeKey(Password) &&
      (!OnPassword || !OnPassword(this, Password) || !encryption->ComputeKey(Password)))
    throw EHtOfficeFileEncrypted(std::string_view("Incorrect password"));
  FEncryption = std::move(encryption);
}

void TPDFDocument::DecryptObjectBytes(THtBytes& Bytes, uint32_t ObjNum, uint32_t GenNum) {
  if (!FEncryption || Location(ObjNum) < 0) return;
  FEncryption->Decrypt(Bytes, ObjNum, GenNum, TPDFCryptTarget::String);
}

void TPDFDocument::DecryptStreamBytes(THtBytes& Bytes, uint32_t ObjNum, uint32_t GenNum, TPDFDictionary& Dictionary) {
  if (!FEncryption || Location(ObjNum) < 0) return;
  // ISO 32000-1, 7.6.5: EncryptMetadata false leaves the metadata streams in the clear.
  if (!FEncryption->EncryptMetadata && Dictionary.GetString("Type") == "Metadata") return;
  // 7.4.10: a Crypt filter first in the chain names the crypt filter of this stream in
  // its Name, Identity without one.
  TPDFObject* filter = Dictionary.GetObject("Filter");
  TPDFObject* parms = Dictionary.GetObject("DecodeParms");
  if (auto* filters = PdfCast<TPDFArray>(filter)) {
    filter = filters->Count() > 0 ? filters->Items(0) : nullptr;
    auto* list = PdfCast<TPDFArray>(parms);
    parms = list && list->Count() > 0 ? list->Items(0) : nullptr;
  }
  auto* name = PdfCast<TPDFNameObject>(filter);
  if (name && name->Name() == "Crypt") {
    auto* crypt = PdfCast<TPDFDictionary>(parms);
    const std::string which = crypt ? crypt->GetString("Name") : std::string();
    FEncryption->Decrypt(Bytes, ObjNum, GenNum, FEncryption->MethodOf(which));
    return;
  }
  FEncryption->Decrypt(Bytes, ObjNum, GenNum, TPDFCryptTarget::Stream);
}

// --- the information dictionary ---

TPDFObject* ReadInfoDictionary(TPDFDictionary& Trailer) {
  try {
    return Trailer.GetObject("Info");
  } catch (const platform::Exception& e) {
    if (IsFatalException(e)) throw;
    ReportWarning("the document information dictionary cannot be read (" + DescribeException(e) +
                  "): the document has no title");
    return nullptr;
  }
}

String ReadDocumentTitle(TPDFDocument& Document, TPDFDictionary& Info) {
  try {
    return Document.TextOfString(Info.GetObject("Title"), Info.FObjNum, Info.FGenNum);
  } catch (const platform::Exception& e) {
    if (IsFatalException(e)) throw;
    ReportWarning("the title of the document cannot be read (" + DescribeException(e) +
                  "): the document has no title");
    return {};
  }
}

const THtClassInfo* TKestrovaInt::DocumentClass() { return &TPDFDocument::ClassInfo; }

}  // namespace vyk
