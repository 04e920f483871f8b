// The expansion of object streams (ISO 32000-1, 7.5.7) into the document: every entry
// the header names is read at its offset and registered, and every entry that is lost
// on the way is reported.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/Exception.h"
#include "vyk/htoffice/pdf/PDFObjectParser.h"
#include "vyk/htoffice/pdf/PDFStreamObject.h"
#include "vyk/htoffice/pdf/PDFTokenizer.h"
#include "vyk/htoffice/pdf/PDFWarnings.h"

namespace vyk {

void ObjectStreamNotice(uint32_t ObjNum, std::string_view Utf8Text) {
  if (!PdfWarningSink) return;
  ReportWarning("object stream " + std::to_string(ObjNum) + ": " + std::string(Utf8Text));
}

namespace {

// How many object streams are being expanded inside one another on this thread.
thread_local int32_t ExpansionDepth = 0;

class TExpansionGuard {
 public:
  TExpansionGuard() { ++ExpansionDepth; }
  ~TExpansionGuard() { --ExpansionDepth; }
  TExpansionGuard(const TExpansionGuard&) = delete;
  TExpansionGuard& operator=(const TExpansionGuard&) = delete;
};

struct THeaderEntry {
  std::unique_ptr<TPDFIndirectObject> Object;
  int64_t Number;
  int64_t Offset;
};

std::string Num(int64_t Value) { return std::to_string(Value); }

int64_t IntOrZero(const TPDFDictionary& Dictionary, std::string_view Key) {
  try {
    return Dictionary.GetInt(Key, 0);
  } catch (const platform::EConvertError&) {
    return 0;
  }
}

}  // namespace

void TPDFStreamObject::ExpandObjectStream() {
  IPDFDocument* document = FDocument;
  // Without a document there is nothing to register into: the data stay.
  if (!document || !FDictionary) return;
  const uint32_t self = FObjNum;
  auto notice = [self](const std::string& Text) { ObjectStreamNotice(self, Text); };
  if (ExpansionDepth >= kMaxObjectStreamDepth) {
    notice("it lies inside " + Num(ExpansionDepth) + " other object streams: its objects are not read");
    return;
  }
  TExpansionGuard guard;
  const int64_t n = IntOrZero(*FDictionary, "N");
  const int64_t first = IntOrZero(*FDictionary, "First");
  if (FData.empty() && n > 0 && !document->HasSecurity())
    notice("its data cannot be decoded: its objects (/N " + Num(n) + ") are lost");
  // The bytes go with the expansion: the tokenizer borrows them until it ends.
  const THtBytes data = std::move(FData);
  FData = THtBytes();
  const int64_t size = static_cast<int64_t>(data.size());
  auto tokenizer = std::make_unique<TPDFTokenizer>(std::span<const uint8_t>(data));
  TPDFTokenizer& t = *tokenizer;
  const size_t headerEnd = static_cast<size_t>(std::clamp<int64_t>(first, 0, size));

  // The header: pairs of object number and offset. Each pair takes at least four bytes,
  // so N cannot make more entries than the data hold.
  std::vector<THeaderEntry> entries;
  if (n > 0) entries.reserve(static_cast<size_t>(std::min<int64_t>(n, size / 4 + 1)));
  int64_t skipped = 0;
  bool headerError = false;
  std::string error;
  for (int64_t i = 0; i < n; ++i) {
    // Nothing looks back at the header's tokens.
    t.ResetHistory();
    if (!t.TryNextToken(error)) {
      headerError = !error.empty();
      if (headerError)
        notice("entry " + Num(i) + " of the header cannot be read (" + error + "): the header ends there");
      break;
    }
    const bool numberIsNumber = t.Current().IsNumber();
    const int64_t number = t.Current().IntValue;
    if (!t.TryNextToken(error)) {
      headerError = !error.empty();
      if (headerError)
        notice("entry " + Num(i) + " of the header cannot be read (" + error + "): the header ends there");
      break;
    }
    if (t.Position() > headerEnd) break;
    if (!numberIsNumber || !t.Current().IsNumber()) {
      notice("entry " + Num(i) + " of the header is no pair of numbers: skipped");
      ++skipped;
      continue;
    }
    auto object = std::make_unique<TPDFIndirectObject>(document);
    object->FObjNum = static_cast<uint32_t>(number);
    entries.push_back({std::move(object), number, t.Current().IntValue});
  }
  const int64_t read = static_cast<int64_t>(entries.size());
  if (!data.empty()) {
    if (n > 0 && read + skipped < n && !headerError)
      notice("its header holds " + Num(read + skipped) + " of the " + Num(n) + " entries /N announces (/First " +
             Num(first) + ")");
    else if (n <= 0)
      notice("its /N is " + Num(n) + ": none of its objects is read (" + Num(size) + " bytes of data)");
  }

  for (size_t i = 0; i < entries.size(); ++i) {
    THeaderEntry& entry = entries[i];
    const std::string which = "entry " + Num(static_cast<int64_t>(i)) + " (object " + Num(entry.Number) + ") is skipped: ";
    if (entry.Offset < 0 || first + entry.Offset < 0 || first + entry.Offset >= size) {
      notice(which + "its offset " + Num(entry.Offset) + " lies outside the " + Num(size) + " bytes of the data");
      continue;
    }
    t.FEof = false;
    t.SetPosition(static_cast<size_t>(first + entry.Offset));
    t.ResetHistory();
    if (!t.TryNextToken(error)) {
      notice(which + (error.empty() ? std::string("nothing but blanks at its offset") : error));
      continue;
    }
    if (t.Current().Kind == tkNull) continue;
    if (document->IsSuperseded(entry.Number, -static_cast<int64_t>(self))) continue;
    const uint32_t number = static_cast<uint32_t>(entry.Number);
    auto* object = static_cast<TPDFIndirectObject*>(document->AddObject(std::move(entry.Object)));
    document->RegisterObject(number, object);
    std::string failure;
    try {
      std::unique_ptr<TPDFObject> content = ParsePDFObject(t, document);
      if (!content) {
        failure = "the text at its offset is no PDF object";
      } else {
        // A reference keeps the number of its target, as in an object at a file offset.
        if (content->Kind() != TPDFKind::Ref) content->FObjNum = number;
        object->FGenNum = 0;
        auto* stream = PdfCast<TPDFStreamObject>(content.get());
        object->FContent = std::move(content);
        // Image data are decoded only for documents that show them.
        if (stream && (stream->FDictionary->GetString("Subtype") != "Image" ||
                       (document->Images() && document->EmbedImages())))
          stream->Decode();
      }
    } catch (const platform::Exception& e) {
      if (IsFatalException(e)) throw;
      failure = DescribeException(e);
    }
    if (!failure.empty()) {
      notice(which + failure);
      document->RemoveObject(object);
    }
  }
}

}  // namespace vyk
