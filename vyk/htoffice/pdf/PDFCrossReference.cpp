// The cross-reference data of TPDFDocument (ISO 32000-1, 7.5.4, 7.5.5 and 7.5.8): the
// classic tables with their trailers and the cross-reference streams, newest first
// through the Prev chain, read leniently (19-byte entries, a first subsection numbered
// from 1, offsets that miss their object), and the checks on a location.
#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/rtl/Exception.h"
#include "vyk/htcanvas/CanvasErrors.h"
#include "vyk/htoffice/pdf/PDFArray.h"
#include "vyk/htoffice/pdf/PDFDictionary.h"
#include "vyk/htoffice/pdf/PDFDocument.h"
#include "vyk/htoffice/pdf/PDFObjectParser.h"
#include "vyk/htoffice/pdf/PDFPage.h"
#include "vyk/htoffice/pdf/PDFStreamObject.h"
#include "vyk/htoffice/pdf/PDFTokenizer.h"
#include "vyk/htoffice/pdf/PDFWarnings.h"
#include "vyk/htutils/Numbers.h"

namespace vyk {

namespace {

bool IsLineBlank(uint8_t C) { return C == '\n' || C == '\r' || C == ' '; }
bool IsBlank(uint8_t C) { return C == 0 || C == '\t' || C == '\n' || C == '\f' || C == '\r' || C == ' '; }
bool IsDigit(uint8_t C) { return C >= '0' && C <= '9'; }

// A keyword token whose first four bytes are Text.
bool StartsKeyword(const TPDFToken& T, const char (&Text)[5]) {
  const uint32_t packed = uint32_t(uint8_t(Text[0])) | uint32_t(uint8_t(Text[1])) << 8 |
                          uint32_t(uint8_t(Text[2])) << 16 | uint32_t(uint8_t(Text[3])) << 24;
  return T.TextStart && T.Packed == packed;
}

// Halves to even, held well inside the 64-bit range.
int64_t RoundedInt64(double Value) {
  // A NaN fails the comparison too and comes out as -4.0e18, so a bad offset ends up negative and
  // is turned away by the range checks of the callers.
  const double r = HtRoundHalfEven(Value);
  if (!(r > -4.0e18)) return -static_cast<int64_t>(4.0e18);
  if (r >= 4.0e18) return static_cast<int64_t>(4.0e18);
  return static_cast<int64_t>(r);
}

// An empty slot counts as 0, so a short or damaged array yields zeros instead of failing.
int64_t ItemInt(TPDFArray& Array, size_t Index) {
  TPDFObject* item = Array.Items(Index);
  return item ? RoundedInt64(item->AsNumber()) : 0;
}

std::string Num(int64_t Value) { return std::to_string(Value); }

}  // namespace

// One signed value carries both kinds of place: a positive one is a byte offset counted from the
// file header, a negative one is minus the number of the object stream that holds the object, and
// 0 means nothing is recorded. Object 12 inside object stream 7 is thus recorded as -7.
int64_t TPDFDocument::Location(int64_t Number) const {
  if (Number < 0 || Number > UINT32_MAX) return 0;
  void* value = nullptr;
  if (!FXRef.TryGetValue(ObjectKey(static_cast<uint32_t>(Number)), value)) return 0;
  return static_cast<int64_t>(reinterpret_cast<intptr_t>(value));
}

bool TPDFDocument::IsFree(int64_t Number) const {
  uint32_t unused = 0;
  return Number >= 0 && Number <= kPdfMaxObjectNumber &&
         FFreeObjects.Find(ObjectKey(static_cast<uint32_t>(Number)), unused);
}

void TPDFDocument::SetLocation(int64_t Number, int64_t ALocation) {
  // Zero is refused because Location uses it for "not recorded".
  if (Number < 0 || Number > kPdfMaxObjectNumber || ALocation == 0) return;
  // The first entry for a number wins. ReadXRefChain goes from the newest section to the oldest,
  // so an older section can neither move an object nor bring back one that a newer section freed.
  // Reading the sections in another order would break this.
  if (IsFree(Number) || Location(Number) != 0) return;
  FXRef.Add(ObjectKey(static_cast<uint32_t>(Number)), reinterpret_cast<void*>(static_cast<intptr_t>(ALocation)));
}

// Marking does not remove a location recorded before: an older section that lists the number as
// free leaves the newer location in place. The mark only makes SetLocation refuse later entries.
void TPDFDocument::MarkFree(int64_t Number) {
  if (Number < 0 || Number > kPdfMaxObjectNumber) return;
  FFreeObjects.Add(ObjectKey(static_cast<uint32_t>(Number)));
}

// Answers true as soon as one trailer or cross-reference stream dictionary has been read, even
// when the chain breaks off afterwards. Each round reads one section, takes from its dictionary
// what newer sections did not supply, and follows Prev. A Prev that is no number raises
// EInvalidCast.
bool TPDFDocument::ReadXRefChain() {
  TPDFTokenizer& t = *FTokenizer;
  bool answer = false;
  int64_t offset = t.FXRefOffset;
  // Deliberately a record of the sections read: a Prev that leads back ends the chain
  // rather than reading it round and round.
  std::unordered_set<int64_t> visited;
  for (int32_t sections = 0;; ++sections) {
    if (sections == kPdfMaxXRefSections) {
      ReportWarning("the cross-reference chain has more than " + Num(kPdfMaxXRefSections) +
                    " sections: the older ones are not read");
      break;
    }
    if (!visited.insert(offset).second) {
      ReportWarning("the cross-reference chain comes back to offset " + Num(offset) + ": it ends there");
      break;
    }
    // Offsets count from the header at FBase, not from the first byte of the input, so the limit
    // is the size less that base. The sign is tested first because a negative value cast to
    // unsigned would be huge.
    if (offset < 0 || static_cast<uint64_t>(offset) >= t.Size() - t.FBase) {
      if (sections > 0)
        ReportWarning("the cross-reference section at offset " + Num(offset) +
                      " lies outside the file: the older sections are not read");
      break;
    }
    t.ResetHistory();
    t.SetPosition(t.FBase + static_cast<size_t>(offset));
    // Reading the previous section may have run to the end of the input; the flag must not carry
    // over to a section that lies earlier.
    t.FEof = false;
    if (!t.NextToken()) break;
    if (StartsKeyword(t.Current(), "xref")) {
      ReadXRefTable();
      // ReadXRefTable leaves its closing token current, which must be the trailer keyword. One
      // more token is then fetched because ParsePDFObject starts from the current one.
      if (!StartsKeyword(t.Current(), "trai") || !t.NextToken()) break;
    }
    std::unique_ptr<TPDFObject> object = ParsePDFObject(t, this);
    if (!object) break;
    TPDFObject* kept = AddObject(std::move(object));
    TPDFDictionary* section = nullptr;
    if (auto* trailer = PdfCast<TPDFDictionary>(kept)) {
      answer = true;
      RegisterObject(trailer->FObjNum, trailer);
      section = trailer;
    } else if (auto* indirect = PdfCast<TPDFIndirectObject>(kept)) {
      // A cross-reference stream is itself a numbered object, and an update may have reused its
      // number. An older stream is therefore not registered over the object that the newer data
      // place elsewhere, though its entries are still read below.
      if (!IsSuperseded(indirect->FObjNum, offset)) RegisterObject(indirect->FObjNum, indirect);
      auto* stream = PdfCast<TPDFStreamObject>(indirect->Content());
      if (!stream || !stream->Dictionary()) break;
      answer = true;
      // ReadXRefStream takes its entries from FData, so decoding has to come first.
      stream->Decode();
      section = stream->Dictionary();
      ReadXRefStream(*stream);
    } else {
      break;
    }
    // Each of these keeps the first section that has the key, which is the newest one, so the
    // three may come from different sections.
    if (!FEncryptTrailer && section->HasKey("Encrypt")) FEncryptTrailer = section;
    if (!FInfo && section->HasKey("Info")) FInfo = section;
    if (!FRootTrailer && section->HasKey("Root")) FRootTrailer = section;
    ReadDocumentID(*section);
    TPDFObject* prev = section->GetObject("Prev");
    if (!prev) break;
    if (!PdfCast<TPDFNumberObject>(prev)) throw EInvalidCast();
    offset = RoundedInt64(prev->AsNumber());
  }
  return answer;
}

// Entered with the xref keyword current; each round takes a subsection's first number and count,
// then its entries by byte position. It returns with the first token that is no number current,
// which ReadXRefChain checks for the trailer.
void TPDFDocument::ReadXRefTable() {
  TPDFTokenizer& t = *FTokenizer;
  const uint8_t* data = t.Data();
  const size_t size = t.Size();
  bool ignored = false;
  if (!t.NextToken()) return;
  for (;;) {
    int64_t first = t.Current().IntValue;
    if (!t.NextToken()) return;
    const int64_t n = t.Current().IntValue;
    t.SkipLineBlanks();
    // The free-list head belongs to object 0. A subsection that claims to start at 1 but opens
    // with that entry is renumbered only if an object header in the file confirms the shift.
    if (first == 1 && n > 0 && IsFreeListHead(t.Position()) && XRefStartsAtZero(first, n)) first = 0;
    for (int64_t k = 0; k < n; ++k) {
      const size_t entry = t.Position();
      if (size - entry < 18) break;
      // The layout of an entry is fixed: ten digits of offset, a blank, five digits of generation,
      // a blank, then the type letter at byte 17. Hence at least 18 bytes must be left.
      const uint8_t type = data[entry + 17];
      t.ReadNumber();
      const int64_t location = t.Current().IntValue;
      const int64_t number = first + k;
      // The warning is given once per table; SetLocation and MarkFree themselves drop the numbers
      // above the limit.
      if (number > kPdfMaxObjectNumber && !ignored) {
        ignored = true;
        ReportWarning("the cross-reference table names objects above " + Num(kPdfMaxObjectNumber) +
                      ": those entries are ignored");
      }
      // Deliberately only offsets after the header: a negative one would read as an
      // object stream's number.
      if (type == 'n') {
        if (location > 0) SetLocation(number, location);
      } else {
        MarkFree(number);
      }
      // Eight bytes lead from the end of the offset past the generation and the type letter. For
      // an entry at 100 the offset ends at 110 and p is 118; two line blanks there put the next
      // entry at 120, a single one puts it at 119.
      const size_t p = std::min(t.Position() + 8, size);
      t.SetPosition(p + (size - p > 1 && IsLineBlank(data[p]) && IsLineBlank(data[p + 1]) ? 2 : 1));
    }
    if (!t.NextToken() || !t.Current().IsNumber()) return;
  }
}

bool TPDFDocument::IsFreeListHead(size_t Entry) const {
  const uint8_t* d = FTokenizer->Data() + Entry;
  return FTokenizer->Size() - Entry >= 18 && d[10] == ' ' && std::memcmp(d + 11, "65535", 5) == 0 && d[16] == ' ' &&
         d[17] == 'f';
}

// The first in-use entry among at most 64 decides. With First 1, the second entry (k = 1) would be
// object 2; if the header at its offset says object 1, then 1 + 1 == 1 + 1 and the numbering is
// one too high. Without an in-use entry, or with a non-digit in its offset, the given numbering
// stands.
bool TPDFDocument::XRefStartsAtZero(int64_t First, int64_t N) {
  const uint8_t* data = FTokenizer->Data();
  const size_t size = FTokenizer->Size();
  size_t p = FTokenizer->Position();
  const int64_t window = std::min<int64_t>(N, 64);
  for (int64_t k = 0; k < window && size - p >= 20; ++k) {
    if (data[p + 17] == 'n') {
      int64_t offset = 0;
      for (size_t i = 0; i < 10; ++i) {
        if (!IsDigit(data[p + i])) return false;
        offset = offset * 10 + (data[p + i] - '0');
      }
      return ObjectNumberAt(offset) + 1 == First + k;
    }
    p += IsLineBlank(data[p + 18]) && IsLineBlank(data[p + 19]) ? 20 : 19;
  }
  return false;
}

// Entries are runs of big-endian fields whose widths come from W. With W [1 2 1] the bytes 01 01
// F4 00 give type 1 and second field 0x01F4, so the object lies at offset 500; the last byte is
// skipped.
void TPDFDocument::ReadXRefStream(TPDFStreamObject& Stream) {
  TPDFDictionary& dictionary = *Stream.Dictionary();
  TPDFObject* w = dictionary.GetObject("W");
  if (!w) return;
  auto* widths = PdfCast<TPDFArray>(w);
  if (!widths) throw EInvalidCast();
  // Fields wider than 8 bytes keep their low 64 bits; a negative width is none.
  int64_t width[3];
  for (size_t i = 0; i < 3; ++i) width[i] = std::max<int64_t>(ItemInt(*widths, i), 0);
  TPDFArray* index = nullptr;
  if (TPDFObject* value = dictionary.GetObject("Index")) {
    index = PdfCast<TPDFArray>(value);
    if (!index) throw EInvalidCast();
  }
  int64_t number = index ? ItemInt(*index, 0) : 0;
  int64_t remaining = index ? ItemInt(*index, 1) : 0;
  bool limited = index != nullptr;
  size_t pair = 2;
  const THtBytes& data = Stream.FData;
  const size_t size = data.size();
  size_t p = 0;
  // Stops at the end of the data, so a cut-off last entry yields the bytes it has and a huge width
  // cannot run past the buffer.
  const auto field = [&](int64_t Width) {
    uint64_t value = 0;
    for (int64_t i = 0; i < Width && p < size; ++i) value = value << 8 | data[p++];
    return value;
  };
  while (p < size && width[0] != 0) {
    // Moves on to the next Index pair with a positive count, passing over empty ones. Once the
    // pairs are used up the limit is lifted, and entries still left are numbered on from the last
    // one.
    while (limited && remaining <= 0) {
      if (pair + 1 >= index->Count()) {
        limited = false;
        break;
      }
      number = ItemInt(*index, pair);
      remaining = ItemInt(*index, pair + 1);
      pair += 2;
    }
    // Without a limit the numbers can only grow, so nothing usable follows. Inside a pair the loop
    // goes on, since a later pair may start lower again.
    if (number > kPdfMaxObjectNumber && !limited) {
      ReportWarning("cross-reference stream " + Num(Stream.FObjNum) + ": its entries past object number " +
                    Num(kPdfMaxObjectNumber) + " are ignored");
      break;
    }
    const uint64_t type = field(width[0]);
    const uint64_t second = width[1] ? field(width[1]) : 0;
    p = std::min<uint64_t>(p + static_cast<uint64_t>(width[2]), size);
    switch (type) {
      case 0:
        MarkFree(number);
        break;
      case 1:
        // The bound keeps the offset positive as a signed value; a negative one would read as an
        // object stream's number.
        if (second < (uint64_t{1} << 62)) SetLocation(number, static_cast<int64_t>(second));
        break;
      case 2:
        // For a compressed object the second field is the number of its object stream, stored
        // negated as Location expects. A stream number of 0 is dropped by SetLocation.
        if (second <= static_cast<uint64_t>(kPdfMaxObjectNumber)) SetLocation(number, -static_cast<int64_t>(second));
        break;
      default:
        break;
    }
    ++number;
    if (limited) --remaining;
  }
}

void TPDFDocument::ReadDocumentID(TPDFDictionary& Dictionary) {
  // The first section that supplies bytes wins; the strings of its ID array are joined into one
  // run without a separator.
  if (!FDocumentID.empty()) return;
  auto* id = PdfCast<TPDFArray>(Dictionary.GetObject("ID"));
  if (!id) return;
  for (size_t i = 0; i < id->Count(); ++i)
    if (TPDFObject* item = id->Items(i)) {
      const std::span<const uint8_t> bytes = item->AsBytes();
      FDocumentID.insert(FDocumentID.end(), bytes.begin(), bytes.end());
    }
}

namespace {

// The number of "n g obj" at p in d, or -1; Cut when the scan ran into the end of a
// window that the input goes on after.
int64_t ObjectNumberIn(const uint8_t* d, size_t size, size_t p, bool Partial, bool& Cut) {
  Cut = false;
  const auto cut = [&] {
    Cut = Partial;
    return int64_t{-1};
  };
  while (p < size && IsBlank(d[p])) ++p;
  int64_t number = 0;
  int digits = 0;
  // Ten digits at most keep the value far inside 64 bits. An eleventh digit then fails the test
  // for a blank, so a longer number is no header.
  for (; p < size && digits < 10 && IsDigit(d[p]); ++p, ++digits) number = number * 10 + (d[p] - '0');
  if (p >= size) return cut();
  if (digits == 0 || !IsBlank(d[p])) return -1;
  while (p < size && IsBlank(d[p])) ++p;
  digits = 0;
  for (; p < size && digits < 10 && IsDigit(d[p]); ++p) ++digits;
  if (p >= size) return cut();
  if (digits == 0) return -1;
  while (p < size && IsBlank(d[p])) ++p;
  if (size - p <= 2) return cut();
  if (d[p] != 'o' || d[p + 1] != 'b' || d[p + 2] != 'j') return -1;
  return number;
}

}  // namespace

int64_t TPDFDocument::ObjectNumberAt(int64_t Offset) {
  if (!HasInput() || Offset < 0) return -1;
  bool cut = false;
  if (FTokenizer) {
    const size_t size = FTokenizer->Size();
    const size_t base = FTokenizer->FBase;
    if (static_cast<uint64_t>(Offset) >= size - base) return -1;
    return ObjectNumberIn(FTokenizer->Data(), size, base + static_cast<size_t>(Offset), false, cut);
  }
  // Without a tokenizer the header is read from the input in windows of 64, 256, 1024 bytes and so
  // on. The window grows only while the scan is cut off and more input follows; a short read or
  // the end of the input makes Partial false, which ends the loop.
  if (static_cast<uint64_t>(Offset) >= FInputSize - FInputBase) return -1;
  const size_t at = FInputBase + static_cast<size_t>(Offset);
  THtBytes window;
  for (size_t wanted = 64;; wanted *= 4) {
    const size_t n = std::min(wanted, FInputSize - at);
    ReadInput(at, n, window);
    const int64_t number = ObjectNumberIn(window.data(), window.size(), 0, window.size() == n && n < FInputSize - at, cut);
    if (!cut) return number;
  }
}

// Tells whether the object read at ALocation has been replaced by newer data. A recorded offset
// counts only if a header with this very number stands there, so a wrong entry does not displace
// the object in hand. A number recorded as lying inside an object stream counts as replaced,
// unless that stream is the object itself.
bool TPDFDocument::IsSuperseded(int64_t Number, int64_t ALocation) {
  if (Number <= 0) return false;
  const int64_t recorded = Location(Number);
  if (recorded == 0 || recorded == ALocation) return false;
  if (recorded < 0) return -recorded != Number;
  return ObjectNumberAt(recorded) == Number;
}

}  // namespace vyk

namespace vyk {

namespace {

// A byte that ends a token: white space or a delimiter (ISO 32000-1, 7.2.2).
bool EndsToken(uint8_t C) {
  return IsBlank(C) || C == '(' || C == ')' || C == '<' || C == '>' || C == '[' || C == ']' || C == '{' || C == '}' ||
         C == '/' || C == '%';
}

}  // namespace

// Unlike a reader that trusts the cross-reference data alone, a file whose data lead to
// no page is read again by its objects' headers: each "N G obj" found puts object N
// there (a later header of the same number wins), as viewers rebuild damaged files.
std::vector<uint32_t> TPDFDocument::RebuildCrossReference() {
  if (!FTokenizer) return {};
  const TPDFTokenizer& t = *FTokenizer;
  const uint8_t* data = t.Data();
  const size_t base = t.FBase, size = t.Size();
  std::unordered_map<int64_t, int64_t> found;
  // The scan looks for the letters obj and reads backwards from them. The word endobj drops out
  // because no blank stands before its o.
  for (size_t at = base + 1; at + 3 <= size; ++at) {
    if (data[at] != 'o' || data[at + 1] != 'b' || data[at + 2] != 'j') continue;
    if (at + 3 < size && !EndsToken(data[at + 3])) continue;
    // Back over blanks, the generation's digits, blanks and the number's digits.
    size_t p = at;
    auto blanks = [&] {
      const size_t from = p;
      while (p > base && IsBlank(data[p - 1])) --p;
      return p < from;
    };
    auto digits = [&] {
      const size_t from = p;
      while (p > base && IsDigit(data[p - 1]) && from - p < 10) --p;
      return p < from;
    };
    if (!blanks() || !digits()) continue;
    const size_t genStart = p;
    if (!blanks() || !digits()) continue;
    // The number must begin a token. This also rejects more than ten digits, since the character
    // before the ten taken is then a digit.
    if (p > base && !EndsToken(data[p - 1])) continue;
    int64_t number = 0;
    for (size_t i = p; i < genStart && IsDigit(data[i]); ++i) number = number * 10 + (data[i] - '0');
    if (number <= 0 || number > kPdfMaxObjectNumber) continue;
    found[number] = static_cast<int64_t>(p - base);
  }
  // Entries are added directly because SetLocation would refuse numbers that already have a
  // location or are marked free. Objects already in the cache are left alone but still appear in
  // the returned list.
  for (const auto& [number, offset] : found) {
    // A number the cross-reference data place elsewhere is taken from its header too.
    if (CachedObject(static_cast<uint32_t>(number))) continue;
    FXRef.Add(ObjectKey(static_cast<uint32_t>(number)), reinterpret_cast<void*>(static_cast<intptr_t>(offset)));
  }
  FReadElsewhere.clear();
  // The map has no order, so the numbers are sorted by offset. FindCatalog relies on file order to
  // find the last catalog, and CollectLoosePages numbers its pages by it.
  std::vector<std::pair<int64_t, uint32_t>> byOffset;
  byOffset.reserve(found.size());
  for (const auto& [number, offset] : found) byOffset.emplace_back(offset, static_cast<uint32_t>(number));
  std::sort(byOffset.begin(), byOffset.end());
  std::vector<uint32_t> numbers;
  numbers.reserve(byOffset.size());
  for (const auto& entry : byOffset) numbers.push_back(entry.second);
  return numbers;
}

namespace {

TPDFDictionary* DictionaryOf(TPDFObject* Object) {
  if (auto* indirect = PdfCast<TPDFIndirectObject>(Object)) Object = indirect->Content();
  return PdfCast<TPDFDictionary>(Object);
}

}  // namespace

TPDFDictionary* TPDFDocument::FindCatalog(const std::vector<uint32_t>& Numbers) {
  const size_t count = std::min(Numbers.size(), kPdfMaxRebuiltObjects);
  // The last catalog of the file: an update appends its own.
  for (size_t i = count; i-- > 0;)
    if (TPDFDictionary* dictionary = DictionaryOf(GetObjectByNumber(Numbers[i]));
        dictionary && dictionary->GetString("Type") == "Catalog" && PdfCast<TPDFDictionary>(dictionary->GetObject("Pages")))
      return dictionary;
  return nullptr;
}

// Used on the numbers in file order, so pages get their indexes in the order in which they stand
// in the file. The index goes to the page, its dictionary and FTreePages alike, and the three must
// agree.
void TPDFDocument::CollectLoosePages(const std::vector<uint32_t>& Numbers) {
  const size_t count = std::min(Numbers.size(), kPdfMaxRebuiltObjects);
  std::unordered_set<const TPDFDictionary*> seen;
  for (size_t i = 0; i < count && FPages.size() < static_cast<size_t>(kPdfMaxPages); ++i) {
    TPDFDictionary* dictionary = DictionaryOf(GetObjectByNumber(Numbers[i]));
    // Two object numbers can lead to the same dictionary; it becomes a page only once.
    if (!dictionary || dictionary->GetString("Type") != "Page" || !seen.insert(dictionary).second) continue;
    const auto index = static_cast<int32_t>(FPages.size());
    FPages.push_back(std::make_unique<TPDFPage>(this, dictionary));
    FPages.back()->PageIndex = index;
    PdfSetPageIndex(*dictionary, index);
    FTreePages[dictionary] = index;
  }
}

}  // namespace vyk
