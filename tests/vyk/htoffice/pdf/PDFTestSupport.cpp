#include "tests/vyk/htoffice/pdf/PDFTestSupport.h"

#include <zlib.h>

#include <cstring>

#include "platform/rtl/BinaryStream.h"
#include "vyk/htfonts/OTFFont.h"
#include "vyk/htmlcss/StyleIndexer.h"
#include "vyk/htoffice/OfficeErrors.h"
#include "vyk/htoffice/pdf/PDFDocument.h"
#include "vyk/htoffice/pdf/PDFObjectParser.h"
#include "vyk/htoffice/pdf/PDFPage.h"
#include "vyk/htoffice/pdf/PDFStreamObject.h"
#include "vyk/htoffice/pdf/PDFWarnings.h"
#include "vyk/htpdf/PDFWriter.h"
#include "vyk/htutils/Digests.h"

namespace tests::pdf {

using namespace vyk;

// Null means the file could not be opened or a read failed, in which case the bytes read so far
// are dropped. An empty file gives an empty buffer, not null.
std::shared_ptr<const THtBytes> ReadPdfFile(const std::filesystem::path& File) {
  // gzread reads an uncompressed file as it is.
  gzFile in = gzopen(File.c_str(), "rb");
  if (!in) return nullptr;
  auto data = std::make_shared<THtBytes>();
  uint8_t chunk[1 << 16];
  int n;
  while ((n = gzread(in, chunk, sizeof chunk)) > 0) data->insert(data->end(), chunk, chunk + n);
  gzclose(in);
  return n < 0 ? nullptr : data;
}

THtBytes Bytes(std::string_view Text) { return THtBytes(Text.begin(), Text.end()); }

std::string Text(std::span<const uint8_t> Data) { return std::string(Data.begin(), Data.end()); }

// The loop variable is unsigned so that bytes from 0x80 up shift to an index of 0 to 15; the byte
// 0xAF gives <AF>.
std::string HexStringOf(std::string_view Bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string out = "<";
  for (const unsigned char c : Bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out + ">";
}

namespace {

// Bytes 0x20 to 0x7E stay as they are and the others become an escape with two digits, so a line
// feed comes out as \x0A.
std::string Printable(std::span<const uint8_t> Data) {
  std::string out;
  for (const uint8_t b : Data) {
    if (b >= 0x20 && b < 0x7F) {
      out += static_cast<char>(b);
    } else {
      static const char kHex[] = "0123456789ABCDEF";
      out += "\\x";
      out += kHex[b >> 4];
      out += kHex[b & 15];
    }
  }
  return out;
}

std::string KindName(uint8_t Kind) {
  switch (Kind) {
    case tkComment: return "comment";
    case tkString: return "string";
    case tkHexString: return "hex";
    case tkArrayStart: return "[";
    case tkArrayEnd: return "]";
    case tkName: return "name";
    case tkNumber: return "number";
    case tkDictStart: return "<<";
    case tkDictEnd: return ">>";
    case tkStream: return "stream";
    case tkEndStream: return "endstream";
    case tkNull: return "null";
    case tkObj: return "obj";
    case tkEndObj: return "endobj";
    case tkRef: return "R";
    case tkTrue: return "true";
    case tkFalse: return "false";
    case tkKeyword: return "keyword";
    default: return "kind " + std::to_string(Kind);
  }
}

}  // namespace

// Joins the tokens with " | ", each as its kind followed by its value where it has one. The bytes
// are copied into a local first because the tokenizer works on a span of them.
std::string DumpTokens(std::string_view Input) {
  const THtBytes data = Bytes(Input);
  TPDFTokenizer t{std::span<const uint8_t>(data)};
  std::string out;
  while (t.NextToken()) {
    const TPDFToken& k = t.Current();
    if (!out.empty()) out += " | ";
    out += KindName(k.Kind);
    switch (k.Kind) {
      case tkComment:
      case tkKeyword:
        out += " " + Printable(Bytes(k.Text()));
        // A keyword without a text pointer carries its character in Packed, so it is taken from
        // there.
        if (k.Kind == tkKeyword && !k.TextStart) out += std::string(1, static_cast<char>(k.Packed));
        break;
      case tkString:
      case tkHexString:
        out += " " + Printable(k.Bytes);
        break;
      case tkName:
        out += " /" + Printable(Bytes(k.Name));
        break;
      case tkNumber:
        out += " " + PdfFloatToStr(k.FloatValue);
        // The integer value is shown only where it differs from the float, so a whole number
        // prints once.
        if (k.FloatValue != static_cast<double>(k.IntValue)) out += " (int " + std::to_string(k.IntValue) + ")";
        break;
      default:
        break;
    }
    t.ResetHistory();
  }
  return out;
}

std::string Written(TPDFObject* Object) {
  if (!Object) return "<none>";
  platform::TMemoryStream stream;
  THtPDFWriter writer(stream);
  Object->WriteTo(writer);
  return Text(stream.Bytes());
}

namespace {

// Out of the table wherever it is registered, and out of the list (which frees it).
void RemoveFrom(std::map<uint32_t, TPDFObject*>& Table, std::vector<std::unique_ptr<TPDFObject>>& Objects,
                TPDFObject* Object) {
  // The table goes first, so that no entry is left pointing at an object the list has freed. An
  // object may stand under several numbers, hence the walk over all entries.
  for (auto it = Table.begin(); it != Table.end();) it = it->second == Object ? Table.erase(it) : std::next(it);
  for (auto it = Objects.begin(); it != Objects.end(); ++it)
    if (it->get() == Object) {
      Objects.erase(it);
      return;
    }
}

}  // namespace

// --- TParsed ---

TParsed::TParsed(std::string_view Source, IPDFDocument* Document)
    : Data(Bytes(Source)), Tokenizer(std::make_unique<TPDFTokenizer>(std::span<const uint8_t>(Data))) {
  // The parser starts from the current token, so one must be read before it is called.
  Tokenizer->NextToken();
  Object = ParsePDFObject(*Tokenizer, Document);
}

TParsed::~TParsed() = default;

// The parsed source stays in Parsed, which owns the object; the document gets only a plain
// pointer. The text must parse to an object, as the result is used without a check.
TPDFObject* TRegisteredObjects::Register(uint32_t Number, std::string_view Text) {
  Parsed.push_back(std::make_unique<TParsed>(Text, &Document));
  TPDFObject* object = Parsed.back()->Object.get();
  object->FObjNum = Number;
  Document.RegisterObject(Number, object);
  return object;
}

// Gives the text from the dictionary on, without the "n g obj" header, and with Length taken from
// the data: "abc" gets /Length 3.
std::string TRegisteredObjects::StreamText(std::string_view Data) {
  return "<< /Length " + std::to_string(Data.size()) + " >> stream\n" + std::string(Data) + "\nendstream endobj";
}

// Each pair replaces only the first reference it finds, and the pairs run in order on the changed
// text: with 5 to 6 and then 6 to 7, "5 0 R" ends as "7 0 R".
std::string TRegisteredObjects::Renumbered(std::string Text, const std::vector<std::pair<uint32_t, uint32_t>>& FromTo) {
  for (const auto& [from, to] : FromTo) {
    const std::string reference = std::to_string(from) + " 0 R";
    if (const size_t at = Text.find(reference); at != std::string::npos)
      Text.replace(at, reference.size(), std::to_string(to) + " 0 R");
  }
  return Text;
}

// The source must have parsed to a dictionary, since the cast is dereferenced unchecked.
TPDFDictionary& TParsed::Dictionary() { return *PdfCast<TPDFDictionary>(Object.get()); }

// Accepts a bare stream as well as one wrapped in an indirect object; anything else breaks the
// precondition.
TPDFStreamObject& TParsed::Stream() {
  TPDFObject* o = Object.get();
  if (auto* indirect = PdfCast<TPDFIndirectObject>(o)) o = indirect->Content();
  return *PdfCast<TPDFStreamObject>(o);
}

// --- TTestPDFDocument ---

TPDFObject* TTestPDFDocument::GetObjectByNumber(uint32_t Number) {
  // Checked before the table, so with the flag set even an unknown number throws instead of giving
  // null.
  if (LookupsFail) throw EHtOfficeFileEncrypted(std::string_view("The document cannot be decrypted"));
  const auto it = Table.find(Number);
  return it == Table.end() ? nullptr : it->second;
}

void TTestPDFDocument::DecryptObjectBytes(THtBytes& Data, uint32_t ObjNum, uint32_t GenNum) {
  ++Decryptions;
  for (uint8_t& b : Data) b ^= static_cast<uint8_t>(ObjNum + GenNum);
}

// True only if a nonzero location is recorded for the number and differs from the one given. With
// 100 recorded, 50 is superseded and 100 is not; a number with no record never is.
bool TTestPDFDocument::IsSuperseded(int64_t Number, int64_t Location) {
  const auto it = Locations.find(Number);
  return it != Locations.end() && it->second != 0 && it->second != Location;
}

// Takes ownership. The returned pointer stays good while the list grows, because the list holds
// pointers, and ends with RemoveObject.
TPDFObject* TTestPDFDocument::AddObject(std::unique_ptr<TPDFObject> Object) {
  Objects.push_back(std::move(Object));
  return Objects.back().get();
}

// The first registration of a number wins, as emplace leaves an existing entry alone.
void TTestPDFDocument::RegisterObject(uint32_t Number, TPDFObject* Object) { Table.emplace(Number, Object); }

void TTestPDFDocument::RemoveObject(TPDFObject* Object) { RemoveFrom(Table, Objects, Object); }

TPDFObject* TTestPDFDocument::AddParsed(std::string_view Source) {
  const THtBytes data = Bytes(Source);
  TPDFTokenizer t{std::span<const uint8_t>(data)};
  t.NextToken();
  TPDFObject* object = AddObject(ParsePDFObject(t, this));
  if (object) RegisterObject(object->FObjNum, object);
  return object;
}

// Unwraps an indirect object to its content; another kind of object is returned itself, and an
// unknown number gives null.
TPDFObject* TTestPDFDocument::Content(uint32_t Number) {
  TPDFObject* object = GetObjectByNumber(Number);
  auto* indirect = PdfCast<TPDFIndirectObject>(object);
  return indirect ? indirect->Content() : object;
}

// --- TPDFScanDocument ---

TPDFScanDocument::TPDFScanDocument(std::shared_ptr<const THtBytes> Data) : FData(std::move(Data)) {
  // One pass over the file records where each "number generation obj" header starts; no object is
  // parsed here.
  TPDFTokenizer t(FData);
  // The positions before the last three tokens, and whether the last two were numbers.
  size_t before[3] = {0, 0, 0};
  int64_t numbers[2] = {0, 0};
  bool isNumber[2] = {false, false};
  for (;;) {
    const size_t at = t.Position();
    bool read;
    try {
      read = t.NextToken();
    } catch (const EHtOfficeFileCorrupted&) {
      // Numbers read before the damage must not pair with an "obj" that follows it.
      isNumber[0] = isNumber[1] = false;
      continue;
    }
    if (!read) break;
    t.ResetHistory();
    const TPDFToken& token = t.Current();
    // At "obj", the arrays still describe the tokens before it: numbers[0] is the object number,
    // numbers[1] the generation, and before[1] the position ahead of the object number. The range
    // check keeps the cast to 32 bits exact.
    if (token.Kind == tkObj && isNumber[0] && isNumber[1] && numbers[0] >= 0 && numbers[0] <= UINT32_MAX) {
      const uint32_t number = static_cast<uint32_t>(numbers[0]);
      FHeaders.emplace_back(number, before[1]);
      // A later header for the same number replaces the earlier offset, so the last definition in
      // the file is the one read, while FHeaders keeps them all in file order.
      FOffsets[number] = before[1];
    }
    if (token.Kind == tkStream) {
      // Binary data: on to the keyword that ends it.
      const uint8_t* data = t.Data();
      const void* hit = memmem(t.Cursor(), t.Size() - t.Position(), "endstream", 9);
      // Skipping the data keeps bytes that happen to look like a header from being recorded.
      // Without an end keyword the scan jumps to the end of the file.
      t.SetPosition(hit ? static_cast<size_t>(static_cast<const uint8_t*>(hit) - data) + 9 : t.Size());
    }
    before[0] = before[1];
    before[1] = before[2];
    before[2] = at;
    numbers[0] = numbers[1];
    isNumber[0] = isNumber[1];
    numbers[1] = token.IntValue;
    isNumber[1] = token.Kind == tkNumber;
  }
}

TPDFScanDocument::~TPDFScanDocument() = default;

std::unique_ptr<TPDFObject> TPDFScanDocument::ParseAt(size_t Offset) {
  // Parsing can come back here through GetObjectByNumber, for instance for a Length held in
  // another object. Each depth has its own tokenizer, so the outer parse keeps its place, and they
  // are reused by later calls.
  if (FDepth == FTokenizers.size()) FTokenizers.push_back(std::make_unique<TPDFTokenizer>(FData));
  TPDFTokenizer& t = *FTokenizers[FDepth];
  ++FDepth;
  // Restores the depth on every way out, exceptions included.
  struct TLeave {
    size_t& Depth;
    ~TLeave() { --Depth; }
  } leave{FDepth};
  t.SetPosition(Offset);
  // A reused tokenizer may still hold the end flag and nesting of its last parse, so both are
  // cleared along with the position.
  t.FEof = false;
  t.FNesting = 0;
  t.ResetHistory();
  try {
    t.NextToken();
    return ParsePDFObject(t, this);
  } catch (const EHtOfficeFileCorrupted&) {
    // Only corruption is turned into null and counted; other exceptions pass on to the caller.
    ++Failures;
    return nullptr;
  }
}

TPDFObject* TPDFScanDocument::GetObjectByNumber(uint32_t Number) {
  if (const auto it = FTable.find(Number); it != FTable.end()) return it->second;
  const auto at = FOffsets.find(Number);
  // A number being read already (a Length that names its own stream) has no object yet.
  if (at == FOffsets.end() || FReading.count(Number)) return nullptr;
  FReading.insert(Number);
  std::unique_ptr<TPDFObject> object = ParseAt(at->second);
  FReading.erase(Number);
  if (!object) return nullptr;
  TPDFObject* kept = AddObject(std::move(object));
  FTable.emplace(Number, kept);
  // The table is read again because the number may have been registered during the parse; emplace
  // then keeps that entry, and it is returned instead of the new object.
  return FTable[Number];
}

TPDFObject* TPDFScanDocument::AddObject(std::unique_ptr<TPDFObject> Object) {
  FObjects.push_back(std::move(Object));
  return FObjects.back().get();
}

void TPDFScanDocument::RegisterObject(uint32_t Number, TPDFObject* Object) { FTable.emplace(Number, Object); }

void TPDFScanDocument::RemoveObject(TPDFObject* Object) { RemoveFrom(FTable, FObjects, Object); }

// Loads every object found by the scan, decodes the streams and returns their count. Sizes are
// added to DecodedBytes, which the caller must initialise and may leave null; object streams count
// as streams but add no bytes.
int32_t TPDFScanDocument::ReadAll(size_t* DecodedBytes) {
  int32_t streams = 0;
  for (const auto& [number, offset] : FOffsets) {
    auto* indirect = PdfCast<TPDFIndirectObject>(GetObjectByNumber(number));
    if (auto* stream = indirect ? PdfCast<TPDFStreamObject>(indirect->Content()) : nullptr) {
      stream->EnsureDecoded();
      ++streams;
      if (DecodedBytes && stream->Dictionary()->GetString("Type") != "ObjStm") *DecodedBytes += stream->FData.size();
    }
  }
  return streams;
}

// --- TWarningLog ---

std::vector<std::string> TWarningLog::Lines;

namespace {

void KeepWarning(const platform::String& Text) { TWarningLog::Lines.push_back(platform::StringToUtf8(Text)); }

}  // namespace

// Lines and the sink are shared by all logs, so only one should live at a time: a new one empties
// the lines, and the end of either turns capturing off.
TWarningLog::TWarningLog() {
  Lines.clear();
  PdfWarningSink = KeepWarning;
}

TWarningLog::~TWarningLog() { PdfWarningSink = nullptr; }

std::string TWarningLog::Text() const {
  std::string out;
  for (const std::string& line : Lines) out += line + "\n";
  return out;
}

// Puts a fixed size in place of the first 100% pair and adds the document's CSS right after the
// first style tag, whose text is 7 characters long. If either text is absent, that step is
// skipped.
std::string StandalonePageSvg(vyk::TPDFDocument& Document, vyk::TPDFPage& Page, int W, int H) {
  vyk::TFastString builder(65536);
  Page.WriteSVG(builder);
  std::string svg = platform::StringToUtf8(builder.AsString());
  const std::string size = "width=\"100%\" height=\"100%\"";
  if (const size_t at = svg.find(size); at != std::string::npos)
    svg.replace(at, size.size(), "width=\"" + std::to_string(W) + "\" height=\"" + std::to_string(H) + "\"");
  vyk::TFastString css(4096);
  Document.FStyleIndexer->WriteCSS(css);
  const std::string rules = "svg {stroke:none;fill:none} .ce {shape-rendering: crispEdges;} " +
                            platform::StringToUtf8(css.AsString());
  if (const size_t at = svg.find("<style>"); at != std::string::npos) svg.insert(at + 7, rules);
  return svg;
}

// Decodes what lies between the first "base64," (7 characters) and the next "')" and loads it as a
// font. Null means that one of these marks was not found.
std::unique_ptr<vyk::TOTFFont> FirstRuleFont(const std::u16string& CSS) {
  const size_t from = CSS.find(u"base64,");
  const size_t to = CSS.find(u"')", from);
  if (from == std::u16string::npos || to == std::u16string::npos) return nullptr;
  const THtBytes woff = vyk::HtBase64Decode(std::u16string_view(CSS).substr(from + 7, to - from - 7));
  platform::TMemoryStream stream(std::vector<uint8_t>(woff.begin(), woff.end()));
  auto font = std::make_unique<vyk::TOTFFont>();
  font->LoadFromStreamOrWOFF(stream);
  return font;
}

}  // namespace tests::pdf
