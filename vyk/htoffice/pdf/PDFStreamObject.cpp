/*
 * Takes the bytes of a stream from the input, turns them into usable data on demand and writes
 * them back. Parse stores only the raw bytes, with their place in the input when they can be read
 * again. The first reader starts Decode, which decrypts, runs the filters in order and undoes the
 * predictor, each stage replacing FData with its own output. FDecoded tells whether FData holds
 * raw or decoded bytes, and ReleaseDecoded and Reload rely on it: the first returns the object to
 * its undecoded state, the second refills the raw bytes before the next decoding.
 */
#include "vyk/htoffice/pdf/PDFStreamObject.h"

#include <cstring>

#include "platform/rtl/Exception.h"
#include "vyk/htoffice/pdf/PDFCMap.h"
#include "vyk/htoffice/pdf/LZWDecoder.h"
#include "vyk/htoffice/pdf/PDFArray.h"
#include "vyk/htoffice/pdf/PDFFilters.h"
#include "vyk/htoffice/pdf/PDFPredictor.h"
#include "vyk/htoffice/pdf/PDFTokenizer.h"
#include "vyk/htoffice/pdf/PDFWarnings.h"
#include "vyk/htpdf/PDFWriter.h"
#include "vyk/htutils/HtZip.h"

namespace vyk {

namespace {

// Unwritten data are compressed on writing from this size on.
constexpr size_t kCompressFrom = 129;

bool IsBlankAfterData(uint8_t c) { return c == '\n' || c == '\r' || c == ' '; }

}  // namespace

TPDFStreamObject::TPDFStreamObject(IPDFDocument* ADocument, std::unique_ptr<TPDFDictionary> ADictionary)
    : TPDFObject(ADocument, kKind), FDictionary(std::move(ADictionary)) {}

TPDFStreamObject::~TPDFStreamObject() = default;

void TPDFStreamObject::Parse(TPDFTokenizer& Tokenizer) {
  const uint8_t* data = Tokenizer.Data();
  const size_t size = Tokenizer.Size();
  size_t start = Tokenizer.Position();
  // Passes over CR LF, LF alone or CR alone, so that Length is counted from the first byte of
  // data.
  if (start < size && data[start] == '\r') ++start;
  if (start < size && data[start] == '\n') ++start;
  // A Length that is not a number falls back to the scan like a wrong one.
  int64_t length = -1;
  try {
    if (FDictionary) length = FDictionary->GetInt("Length", -1);
  } catch (const platform::EConvertError&) {
    length = -1;
  }
  size_t end = 0;
  size_t keyword = 0;
  bool measured = false;
  // A window that ends before the data and the blanks after them can tell nothing. A
  // Length past the end of the whole input is scanned for its endstream, as it would be
  // over the whole input, window by window.
  const uint64_t inputLeft = Tokenizer.FInputSize - std::min(Tokenizer.FInputSize, Tokenizer.FInputOffset + start);
  // With a window of 4096 bytes, start 100, a Length of 10000 and more input than that to come,
  // 10016 is not below the 3996 bytes at hand, so 10000 + 100 + 4096 = 14196 bytes are asked for.
  // Nothing is stored in the object before this return, so Parse can run again on the larger
  // window.
  if (Tokenizer.FPartial && length >= 0 && static_cast<uint64_t>(length) < inputLeft &&
      static_cast<uint64_t>(length) + 16 >= size - start) {
    Tokenizer.FWantsMore = true;
    Tokenizer.FWantedSize = static_cast<size_t>(std::min<uint64_t>(static_cast<uint64_t>(length), SIZE_MAX / 2)) +
                            start + 4096;
    Tokenizer.SetPosition(size);
    return;
  }
  // Length is believed only if the first byte after the data and any blanks is an e, as in
  // endstream. Otherwise measured stays false and the keyword is searched for.
  if (length >= 0 && static_cast<uint64_t>(length) < size - start) {
    size_t q = start + static_cast<size_t>(length);
    while (q < size && IsBlankAfterData(data[q])) ++q;
    // The blanks reach the edge of the window, so the byte that decides may not have been read
    // yet.
    if (q >= size - 1 && Tokenizer.FPartial) {
      Tokenizer.FWantsMore = true;
      Tokenizer.SetPosition(size);
      return;
    }
    if (q < size && data[q] == 'e') {
      end = start + static_cast<size_t>(length);
      keyword = q;
      measured = true;
    }
  }
  if (!measured) {
    // The first endstream ends the data, so a line end before it stays in them here. Without a hit
    // the data run to the end of the buffer.
    const void* hit = size - start > 8 ? memmem(data + start, size - start, "endstream", 9) : nullptr;
    keyword = hit ? static_cast<size_t>(static_cast<const uint8_t*>(hit) - data) : size;
    end = keyword;
  }
  // An image nobody will read keeps its dictionary but no bytes and no source place; the position
  // still moves past its data below.
  const bool dropImage = FDocument && !FDocument->ReadsImages() && FDictionary && FDictionary->GetString("Subtype") == "Image";
  if (!dropImage) {
    FData.assign(data + start, data + end);
    if (Tokenizer.FDataOutlivesObjects) {
      FSourceOffset = static_cast<int64_t>(Tokenizer.FInputOffset + start);
      FSourceLength = end - start;
    }
  }
  Tokenizer.SetPosition(size - keyword > 9 ? keyword + 9 : keyword);
}

void TPDFStreamObject::Decode() {
  // Released bytes must be back before the test for empty data, or the stream would look as if it
  // had none.
  Reload();
  if (FDecoded || FData.empty()) return;
  DecodeFilters();
  // Reached only by way of Decode: after a direct call of DecodeFilters the stream counts as
  // decoded, and Decode returns before this line.
  if (FDictionary && FDictionary->GetString("Type") == "ObjStm") ExpandObjectStream();
}

void TPDFStreamObject::DecodeFilters() {
  Reload();
  if (FDecoded) return;
  // Marked first: whatever the dictionary resolves to, it cannot start this again.
  FDecoded = true;
  if (!FDictionary) return;
  // The names are read as one text with commas between them, in the order in which they are to be
  // undone.
  const std::string filters = FDictionary->GetString("Filter");
  // Cross-reference streams are never encrypted (ISO 32000-1, 7.5.8.2).
  if (FDocument && FDocument->HasSecurity() && filters.find("Identity") == std::string::npos && FObjNum != 0) {
    if (FDictionary->GetString("Type") != "XRef") FDocument->DecryptStreamBytes(FData, FObjNum, FGenNum, *FDictionary);
  }
  // Taken once, from the encoded size, so that a second filter in the chain gets no higher limit
  // because of what the first one put out.
  const size_t limit = PdfStreamDataLimit(FData.size());
  std::string_view rest = filters;
  // For "ASCII85Decode,FlateDecode" the first pass leaves deflated bytes in FData and the second
  // inflates them. A name not handled here, such as DCTDecode, is passed over and leaves the data
  // as they are.
  while (!rest.empty() && !FData.empty()) {
    const size_t comma = rest.find(',');
    const std::string_view name = rest.substr(0, comma);
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    THtBytes out;
    TPDFFilterResult result;
    if (name == "ASCIIHexDecode" || name == "AHx") result = ASCIIHexDecode(FData, out, limit);
    // Deliberately inflated here with the stream's own limit rather than through the
    // zip layer, whose only limit is a whole process's.
    else if (name == "FlateDecode" || name == "Fl") result = FlateDecode(FData, out, limit);
    else if (name == "ASCII85Decode" || name == "A85") result = ASCII85Decode(FData, out, limit);
    else if (name == "LZWDecode" || name == "LZW") result = TLZWDecoder().Decode(FData, out, limit);
    else if (name == "RunLengthDecode" || name == "RL") result = RunLengthDecodeBytes(FData, out, limit);
    else continue;
    if (result == TPDFFilterResult::Damaged)
      ReportWarning("object " + std::to_string(FObjNum) + ": its stream's " + std::string(name) +
                    " data are damaged after " + std::to_string(out.size()) + " bytes: those are kept");
    if (result == TPDFFilterResult::Done || result == TPDFFilterResult::Damaged) {
      FData = std::move(out);
      continue;
    }
    // Any other result drops the data, which also ends the loop: no later filter runs on what a
    // failed one left.
    FData.clear();
    if (result == TPDFFilterResult::TooLarge)
      ReportWarning("object " + std::to_string(FObjNum) + ": its stream decodes to more than " +
                    std::to_string(limit) + " bytes through " + std::string(name) + ": its data are dropped");
  }
  ApplyPredictor();
}

void TPDFStreamObject::ApplyPredictor() {
  if (!FDictionary) return;
  TPDFObject* parms = FDictionary->GetObject("DecodeParms");
  // Of an array only the first dictionary counts: for [null, dictionary] that is the second entry.
  // The predictor is undone once, after the whole filter chain.
  if (auto* array = PdfCast<TPDFArray>(parms)) {
    parms = nullptr;
    for (size_t i = 0; i < array->Count() && !parms; ++i)
      if (PdfCast<TPDFDictionary>(array->Items(i))) parms = array->Items(i);
  }
  auto* dictionary = PdfCast<TPDFDictionary>(parms);
  if (!dictionary) return;
  int64_t predictor, colors, columns, bits;
  try {
    predictor = dictionary->GetInt("Predictor", 1);
    colors = dictionary->GetInt("Colors", 1);
    columns = dictionary->GetInt("Columns", 1);
    bits = dictionary->GetInt("BitsPerComponent", 8);
  } catch (const platform::EConvertError&) {
    // Parameters that are no numbers leave the data as they are: filters never raise.
    return;
  }
  if (predictor <= 1) return;
  THtBytes out;
  // When the predictor cannot be undone the filtered data stay in place.
  if (TPDFPredictor(predictor, colors, columns, bits).Decode(FData, out)) FData = std::move(out);
}

void TPDFStreamObject::ReleaseDecoded() {
  // Without a source place the decoded bytes are the only copy, and a pinned stream has a reader
  // that still holds a reference to them.
  if (!FDecoded || FSourceLength == 0 || FPinned > 0) return;
  // An object stream decoded again would register its objects twice.
  if (FDictionary && FDictionary->GetString("Type") == "ObjStm") return;
  FData = THtBytes();
  FDecoded = false;
}

void TPDFStreamObject::Reload() {
  // The test of FDecoded matters for a stream that decoded to nothing: its empty FData is the
  // result and must not be replaced by raw bytes.
  if (!FDecoded && FData.empty() && FSourceLength > 0 && FDocument)
    FDocument->ReadInput(static_cast<uint64_t>(FSourceOffset), FSourceLength, FData);
}

std::string TPDFStreamObject::AsString() {
  std::string text = FDictionary ? FDictionary->AsString() : std::string();
  text += "\r\n";
  text.append(FData.begin(), FData.end());
  return text;
}

void TPDFStreamObject::WriteTo(THtPDFWriter& Writer) {
  if (!FDictionary) FDictionary = std::make_unique<TPDFDictionary>(FDocument);
  // 128 bytes are written plain, 129 are compressed. Setting Filter below also keeps a second
  // write from compressing the same data again.
  if (FData.size() >= kCompressFrom && !FDictionary->HasKey("Filter")) {
    THtBytes packed;
    try {
      THtZIP::ZCompress(FData, packed, true);
    } catch (const EZLibError&) {
      packed.clear();
    }
    if (!packed.empty()) {
      FData = std::move(packed);
      FDictionary->SetName("Filter", "FlateDecode");
    }
  }
  // Set after compression and before the dictionary is written, so that Length counts the bytes
  // that follow.
  FDictionary->SetInt("Length", static_cast<int64_t>(FData.size()));
  FDictionary->WriteTo(Writer);
  // ISO 32000-1 7.3.8.1: CR LF or LF after the keyword, never a CR alone.
  Writer.Name("stream\r\n");
  Writer.Name(std::string_view(reinterpret_cast<const char*>(FData.data()), FData.size()));
  Writer.Name("\rendstream\r");
}

}  // namespace vyk
