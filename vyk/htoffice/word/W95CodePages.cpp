/*
 * Models which code page applies to each stretch of a Word 6/95 text and decodes the text with it.
 * Build reads the fonts first, because styles and runs refer to them by index, then sorts the runs
 * and resolves the styles. W95DecodeText walks the bytes by stream position, asks RunCodePage for
 * a page whenever the run or paragraph style changes, and decodes neighbouring bytes of one page
 * together. Without a built model, or when a stretch cannot be decoded one character per byte, the
 * whole text is read in the default page. Among code pages, 0 stands for undecided and -2 for a
 * symbol font.
 */
#include "vyk/htoffice/word/W95CodePages.h"

#include <algorithm>
#include <array>
#include <exception>
#include <map>
#include <memory>
#include <string_view>
#include <unordered_set>

#include "platform/rtl/BinaryStream.h"
#include "platform/rtl/CodePage.h"
#include "vyk/htoffice/BinaryHelpers.h"
#include "vyk/htoffice/officeart/OfficeArtRecord.h"

namespace vyk {

namespace {

// Word 6/95 FIB fields.
constexpr int64_t kFibLid = 6;
constexpr int64_t kFibChse = 20;
// From here to kFibFonts an offset addresses a 32-bit fc, with its 32-bit lcb four bytes further
// on.
constexpr int64_t kFibStsh = 0x60;
constexpr int64_t kFibBteChpx = 0xB8;
constexpr int64_t kFibBtePapx = 0xC0;
constexpr int64_t kFibFonts = 0xD0;
// The first page numbers and page counts from here on are 16-bit values that W95ReadBinTable falls
// back on when the bin table is missing or too short.
constexpr int64_t kFibPnChpFirst = 0x18A;
constexpr int64_t kFibPnPapFirst = 0x18C;
constexpr int64_t kFibCpnBteChp = 0x18E;
constexpr int64_t kFibCpnBtePap = 0x190;
// Sprm codes the model reads.
constexpr uint8_t kSprmCharset = 73;
constexpr uint8_t kSprmIstd = 80;
constexpr uint8_t kSprmFont = 93;
constexpr uint8_t kSprmLid = 97;
// Sets a run's font just as kSprmFont does, but is read in character runs and not in styles.
constexpr uint8_t kSprmFontOther = 113;
// Encodings one decoding call may hold.
constexpr size_t kMaxDecoders = 16;

// Both ends are inclusive. A negative Size is no length: it selects one of the length rules in
// W95NextSprm.
struct TRange {
  uint8_t From;
  uint8_t To;
  int8_t Size;
};

// The operand sizes of the Word 6/95 sprm codes; every code is in exactly one range.
constexpr TRange kSprmSizes[] = {
    {0, 0, 0},       {52, 52, 0},     {83, 83, 0},     {163, 163, 0},   {4, 11, 1},      {13, 14, 1},
    {24, 25, 1},     {29, 29, 1},     {37, 37, 1},     {44, 44, 1},     {50, 51, 1},     {65, 67, 1},
    {71, 71, 1},     {75, 75, 1},     {85, 92, 1},     {94, 94, 1},     {98, 98, 1},     {100, 100, 1},
    {102, 102, 1},   {104, 104, 1},   {117, 119, 1},   {131, 132, 1},   {138, 139, 1},   {142, 143, 1},
    {146, 147, 1},   {150, 153, 1},   {158, 159, 1},   {162, 162, 1},   {185, 186, 1},   {2, 2, 2},
    {16, 19, 2},     {21, 22, 2},     {26, 28, 2},     {30, 36, 2},     {38, 43, 2},     {45, 49, 2},
    {69, 69, 2},     {72, 72, 2},     {80, 80, 2},     {93, 93, 2},     {96, 97, 2},     {99, 99, 2},
    {101, 101, 2},   {107, 107, 2},   {109, 110, 2},   {121, 124, 2},   {140, 141, 2},   {144, 145, 2},
    {148, 149, 2},   {154, 157, 2},   {160, 161, 2},   {164, 171, 2},   {182, 184, 2},   {189, 189, 2},
    {195, 195, 2},   {197, 198, 2},   {73, 73, 3},     {95, 95, 3},     {136, 137, 3},   {20, 20, 4},
    {70, 70, 4},     {192, 192, 4},   {194, 194, 4},   {196, 196, 4},   {200, 200, 4},   {193, 193, 5},
    {199, 199, 5},   {187, 187, 12},  {1, 1, -1},      {3, 3, -1},      {12, 12, -1},    {15, 15, -1},
    {53, 64, -1},    {68, 68, -1},    {74, 74, -1},    {76, 79, -1},    {81, 82, -1},    {84, 84, -1},
    {103, 103, -1},  {105, 106, -1},  {108, 108, -1},  {111, 116, -1},  {120, 120, -1},  {125, 130, -1},
    {133, 135, -1},  {172, 181, -1},  {191, 191, -1},  {201, 255, -1},  {23, 23, -2},    {188, 188, -3},
    {190, 190, -3},
};

// Spreads the ranges over one entry per code at compile time. The loop counter is an int because a
// uint8_t would wrap from 255 to 0 and the range that ends at 255 would not finish.
constexpr std::array<int8_t, 256> MakeSizeTable() {
  std::array<int8_t, 256> table{};
  for (const TRange& r : kSprmSizes)
    for (int c = r.From; c <= r.To; ++c) table[static_cast<size_t>(c)] = r.Size;
  return table;
}

constexpr std::array<int8_t, 256> kSizeTable = MakeSizeTable();

// Gives 0 outside the bytes, so W95NextSprm can ask for a count byte past the end and leave the
// decision to its own end check.
uint8_t ByteAt(std::span<const uint8_t> Bytes, int64_t Position) {
  return Position >= 0 && static_cast<uint64_t>(Position) < Bytes.size() ? Bytes[static_cast<size_t>(Position)] : 0;
}

// The table that the FIB's fc/lcb pair at Offset addresses, clipped to the stream; none
// when lcb is MinLcb or less or fc lies past the stream.
std::vector<uint8_t> ReadFibTable(platform::TStream& Stream, std::span<const uint8_t> Fib, int64_t Offset,
                                  uint32_t MinLcb) {
  const uint32_t fc = ReadU32At(Fib, Offset);
  const uint32_t lcb = ReadU32At(Fib, Offset + 4);
  if (lcb <= MinLcb || fc >= Stream.Size()) return {};
  return ReadStreamBytes(Stream, fc, lcb);
}

// The stream position at the start, restored at every exit.
class TPositionKeeper {
 public:
  explicit TPositionKeeper(platform::TStream& Stream) : FStream(Stream), FPosition(Stream.Position()) {}
  ~TPositionKeeper() { FStream.Seek(FPosition, platform::SeekOrigin::Beginning); }

 private:
  // Held by reference, so the stream has to outlive the keeper.
  platform::TStream& FStream;
  int64_t FPosition;
};

// The first index whose value is above Fc; the size when none is.
size_t UpperBoundFc(const TW95Fcs& Ends, int64_t Fc) {
  // Ends has to be ascending, which FinishRuns ensures. An end is exclusive: with ends 100 and
  // 200, position 100 gives index 1.
  return static_cast<size_t>(std::upper_bound(Ends.begin(), Ends.end(), Fc) - Ends.begin());
}

// At most kMaxDecoders encodings, opened on first use; null for a code page the
// platform does not know or one asked for when the cache is full.
class TDecoderCache {
 public:
  // The cache keeps ownership, so the pointer is good for as long as the cache lives.
  platform::TCodePageDecoder* Get(int32_t CodePage) {
    auto found = FDecoders.find(CodePage);
    if (found != FDecoders.end()) return found->second.get();
    // Tested after the lookup, so a full cache still serves the encodings it already holds.
    if (FDecoders.size() >= kMaxDecoders) return nullptr;
    std::unique_ptr<platform::TCodePageDecoder> decoder = platform::TCodePageDecoder::Open(CodePage);
    if (!decoder) return nullptr;
    return FDecoders.emplace(CodePage, std::move(decoder)).first->second.get();
  }

 private:
  std::map<int32_t, std::unique_ptr<platform::TCodePageDecoder>> FDecoders;
};

// One character per byte, or false.
bool DecodeSegment(TDecoderCache& Cache, int32_t CodePage, std::string_view Bytes, String& Out) {
  platform::TCodePageDecoder* decoder = Cache.Get(CodePage);
  if (!decoder) return false;
  String text = decoder->Decode(Bytes);
  // A different length means that some character took more than one byte or gave more than one
  // code unit. Out is still untouched here, so the caller can try the same bytes in another code
  // page.
  if (text.size() != Bytes.size()) return false;
  Out += text;
  return true;
}

// Sorts the runs by start and records for each index the highest end so far. Runs may overlap, and
// their own ends need not ascend; the running maximum does, which the binary search and the
// forward cursors rely on. Runs 0-50, 10-30 and 40-60 give the ends 50, 50 and 60.
void FinishRuns(TW95CpRuns& Runs, TW95Fcs& Ends) {
  // Stable: runs with the same start keep their file order.
  std::stable_sort(Runs.begin(), Runs.end(), [](const TW95CpRun& A, const TW95CpRun& B) { return A.FcStart < B.FcStart; });
  Ends.resize(Runs.size());
  int64_t top = 0;
  for (size_t i = 0; i < Runs.size(); ++i) {
    top = i == 0 ? Runs[i].FcEnd : std::max(top, Runs[i].FcEnd);
    Ends[i] = top;
  }
}

}  // namespace

uint32_t ReadU16At(std::span<const uint8_t> Bytes, int64_t Position) {
  // Both bytes have to be inside; a value cut by the end reads as 0 and not as its low byte.
  if (Position < 0 || static_cast<uint64_t>(Position) + 2 > Bytes.size()) return 0;
  const size_t p = static_cast<size_t>(Position);
  return static_cast<uint32_t>(Bytes[p] | Bytes[p + 1] << 8);
}

uint32_t ReadU32At(std::span<const uint8_t> Bytes, int64_t Position) {
  // Tested for all four bytes at once, since ReadU16At would give 0 for a missing upper half and
  // the result would look like a valid small number.
  if (Position < 0 || static_cast<uint64_t>(Position) + 4 > Bytes.size()) return 0;
  return ReadU16At(Bytes, Position) | ReadU16At(Bytes, Position + 2) << 16;
}

// Moves the stream position and does not put it back. The result can be shorter than Count, so
// callers that need a full block compare its size.
std::vector<uint8_t> ReadStreamBytes(platform::TStream& Stream, int64_t Position, int64_t Count) {
  if (Position < 0 || Count <= 0 || Position >= Stream.Size()) return {};
  Stream.Seek(Position, platform::SeekOrigin::Beginning);
  return ReadOfficeArtBytes(Stream, Count);
}

// Three ids count as no language and become -1, the mark for "not set" that lets a base style, the
// paragraph or the document supply one.
int32_t W95ValidLid(int32_t Lid) { return Lid == 0 || Lid == 0x3FF || Lid == 0x400 ? -1 : Lid; }

// The result 0 leaves the choice to the next source in RunCodePage. The -2 of charset 2 is a mark
// and no code page; RunCodePage replaces it with the document's page.
int32_t W95CharsetCodePage(int32_t Charset) {
  switch (Charset) {
    case 0: return 1252;
    case 2: return -2;
    case 77: return 10000;
    case 128: return 932;
    case 129: return 949;
    case 130: return 1361;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    case 255: return 850;
    default: return 0;
  }
}

// Charsets 0 and 1 say nothing definite and give 0. Charset 77 gives 10000 when the file's own
// charset is 256, else the page of the document's language: with language 1049 that is 1251.
int32_t W95FontCodePage(int32_t Charset, int32_t FileCharSet, int32_t Lid) {
  if (Charset == 77) return FileCharSet == 256 ? 10000 : LidToCodePage(Lid);
  return Charset > 1 ? W95CharsetCodePage(Charset) : 0;
}

// Has an answer for any id, 1252 when it is not listed, so RunCodePage can use it as the last
// resort and be sure of a result other than 0.
int32_t LidToCodePage(int32_t Lid) {
  switch (Lid) {
    case 1025: case 1056: case 1065: case 2049: case 3073: case 4097: case 5121: case 6145: case 7169:
    case 8193: case 9217: case 10241: case 11265: case 12289: case 12361: case 13313: case 14337: case 16385:
      return 1256;
    case 1026: case 1049: case 1058: case 1059: case 1071: case 1087: case 1088: case 1092: case 1104:
    case 2092: case 2115: case 3098:
      return 1251;
    case 1029: case 1038: case 1045: case 1048: case 1050: case 1051: case 1052: case 1060: case 2074:
      return 1250;
    case 1032: return 1253;
    case 1055: case 1068: case 1091: return 1254;
    case 1037: return 1255;
    case 1061: case 1062: case 1063: return 1257;
    case 1066: return 1258;
    case 1054: return 874;
    case 1041: return 932;
    case 2052: case 4100: return 936;
    case 1042: return 949;
    case 1028: case 3076: case 5124: return 950;
    default: return 1252;
  }
}

int32_t W95SprmOperandSize(uint8_t Code) { return kSizeTable[Code]; }

// Steps over one sprm and reports where its operand lies. On success Position is behind the
// operand; on failure it stays put, although Code, Operand and Length may have been written. Code
// 73 at position 10 has a size of 3, so Operand is 11, Length is 3 and Position becomes 14.
bool W95NextSprm(std::span<const uint8_t> Bytes, size_t& Position, size_t End, uint8_t& Code, size_t& Operand,
                 size_t& Length) {
  End = std::min(End, Bytes.size());
  if (Position >= End) return false;
  const size_t p = Position;
  Code = Bytes[p];
  const int32_t size = W95SprmOperandSize(Code);
  if (size >= 0) {
    Operand = p + 1;
    Length = static_cast<size_t>(size);
  } else if (size == kW95Variable) {
    // A count byte sits between the code and the operand.
    Operand = p + 2;
    Length = ByteAt(Bytes, static_cast<int64_t>(p) + 1);
    // For these three codes the count byte leaves out a fixed number of bytes: code 120 with a
    // count of 4 has an operand of 16 bytes.
    if (Code == 3) Length += 3;
    if (Code == 120) Length += 12;
    if (Code == 191) Length += 1;
  } else if (size == kW95TabsRule) {
    Operand = p + 2;
    Length = ByteAt(Bytes, static_cast<int64_t>(p) + 1);
    // A count of 255 is a marker, and the length follows from two inner counts: d, then 4 * d
    // bytes, then a, then 3 * a bytes. The 2 stands for the count bytes themselves. With d 2 and a
    // 1, a is read at p + 11 and Length is 13.
    if (Length == 255) {
      const size_t d = ByteAt(Bytes, static_cast<int64_t>(p) + 2);
      const size_t a = ByteAt(Bytes, static_cast<int64_t>(p + 4 * d + 3));
      Length = 4 * d + 3 * a + 2;
    }
  } else {
    Operand = p + 3;
    const uint32_t word = ReadU16At(Bytes, static_cast<int64_t>(p) + 1);
    // The 16-bit count is one more than the operand's length, so 5 means four bytes. A count of 0
    // is kept apart because the unsigned subtraction would wrap.
    Length = word > 0 ? word - 1 : 0;
  }
  // An operand that runs past End is not reported, which also ends the callers' loops.
  if (Operand + Length > End) return false;
  Position = Operand + Length;
  return true;
}

std::vector<int64_t> W95ReadBinTable(platform::TStream& Stream, uint32_t Fc, uint32_t Lcb, int32_t PnFirst,
                                     int32_t CpnBte) {
  int64_t n = 0;
  // The table holds n + 1 positions of four bytes and then n page numbers of two, 6 * n + 4 bytes
  // in all; 22 bytes hold three pages. A table that does not fit in the stream counts as having
  // none.
  if (Lcb >= 10 && static_cast<int64_t>(Fc) + Lcb <= Stream.Size()) n = (static_cast<int64_t>(Lcb) - 4) / 6;
  std::vector<int64_t> pages;
  // A table with fewer pages than the header announces is not used. The pages are then taken as
  // consecutive: PnFirst 5 with CpnBte 3 gives 5, 6 and 7.
  if (n < 1 || n < CpnBte) {
    for (int32_t i = 0; i < CpnBte; ++i) pages.push_back(static_cast<int64_t>(PnFirst) + i);
    return pages;
  }
  n = std::min<int64_t>(n, TW95CodePages::kMaxPageNumber);
  const std::vector<uint8_t> plc = ReadStreamBytes(Stream, Fc, Lcb);
  const int64_t first = 4 * (n + 1);
  pages.reserve(static_cast<size_t>(n));
  for (int64_t i = 0; i < n; ++i) pages.push_back(ReadU16At(plc, first + 2 * i));
  return pages;
}

// DefaultCodePage, Lid and CharSet keep their values; W95DecodeText looks at Built before it uses
// the model.
void TW95CodePages::Clear() {
  Built = false;
  DefaultFtc = 0;
  FontCodePages.clear();
  Styles.clear();
  CharRuns.clear();
  ParaRuns.clear();
  CharRunEnds.clear();
  ParaRunEnds.clear();
}

void TW95CodePages::Build(platform::TStream& WordStream, int32_t CodePage) {
  Clear();
  DefaultCodePage = CodePage;
  // Stands outside the try block, so the position is also restored when building throws.
  TPositionKeeper keep(WordStream);
  try {
    // A partly read model has to go: its runs might lack their ends or its styles their resolved
    // pages.
    if (!BuildModel(WordStream)) Clear();
  } catch (const std::exception&) {
    // The text is then read in the document's code page.
    Clear();
  }
}

bool TW95CodePages::BuildModel(platform::TStream& WordStream) {
  const std::vector<uint8_t> fib = ReadStreamBytes(WordStream, 0, kFibSize);
  if (fib.size() < kFibSize) return false;
  Lid = static_cast<int32_t>(ReadU16At(fib, kFibLid));
  CharSet = static_cast<int32_t>(ReadU16At(fib, kFibChse));
  // The order matters: font pages depend on Lid and CharSet, and both styles and runs look fonts
  // up in FontCodePages while they are read.
  ReadFonts(WordStream, fib);
  ReadStyles(WordStream, fib);
  // Character runs come first, because the limit in the paragraph pass counts both kinds together.
  // Reaching the limit gives up the whole model.
  if (!ReadRuns(WordStream, fib, false) || !ReadRuns(WordStream, fib, true)) return false;
  FinishRuns(CharRuns, CharRunEnds);
  FinishRuns(ParaRuns, ParaRunEnds);
  int32_t codePage = 0;
  int32_t lid = 0;
  // Resolving every style here stores the results, so later calls from RunCodePage mostly just
  // fetch them. The two output variables are not used.
  for (size_t i = 0; i < Styles.size(); ++i) ResolveStyle(static_cast<int32_t>(i), 0, codePage, lid);
  Built = true;
  return true;
}

// [MS-DOC] SttbfFfn of Word 6/95: a cbFfnM1 byte starts each FFN; its charset is at 4.
void TW95CodePages::ReadFonts(platform::TStream& WordStream, std::span<const uint8_t> Fib) {
  const std::vector<uint8_t> bytes = ReadFibTable(WordStream, Fib, kFibFonts, 2);
  // Skips the two bytes in front of the first entry.
  size_t p = 2;
  while (p < bytes.size()) {
    // The length byte does not count itself: a value of 5 makes an entry of 6 bytes, the shortest
    // whose charset is read.
    const size_t size = static_cast<size_t>(bytes[p]) + 1;
    if (p + size > bytes.size()) break;
    // A short entry still gets a 0, because sprms name fonts by index and a gap would shift all
    // the fonts behind it.
    FontCodePages.push_back(size < 6 ? 0 : W95FontCodePage(bytes[p + 4], CharSet, Lid));
    p += size;
  }
}

// The Word 6/95 STSH: STSHI, then each STD behind its 16-bit length.
void TW95CodePages::ReadStyles(platform::TStream& WordStream, std::span<const uint8_t> Fib) {
  const std::vector<uint8_t> bytes = ReadFibTable(WordStream, Fib, kFibStsh, 3);
  if (bytes.empty()) return;
  const size_t cbStshi = ReadU16At(bytes, 0);
  const size_t cstd = ReadU16At(bytes, 2);
  const size_t cbBase = ReadU16At(bytes, 4);
  // The header starts at offset 2, so it needs at least 14 bytes to contain the value at offsets
  // 14 and 15.
  if (cbStshi > 13) DefaultFtc = static_cast<int32_t>(ReadU16At(bytes, 14));
  // Sized before reading, so that a skipped or missing style keeps its slot and istd values remain
  // valid indexes.
  Styles.resize(cstd);
  size_t p = cbStshi + 2;
  for (size_t i = 0; i < cstd && p + 2 <= bytes.size(); ++i) {
    const size_t cbStd = ReadU16At(bytes, static_cast<int64_t>(p));
    const size_t start = p + 2;
    // Only the end is clipped. The next position uses the full length, so a style that runs past
    // the table also ends the loop.
    const size_t end = std::min(start + cbStd, bytes.size());
    p = start + cbStd;
    if (cbStd < cbBase || cbStd < 1 || cbBase < 8) continue;
    TW95CpStyle& style = Styles[i];
    const uint32_t sgc = ReadU16At(bytes, static_cast<int64_t>(start) + 2);
    // The low four bits are the kind and the upper twelve the base style: 0x0021 is kind 1 based
    // on style 2.
    style.Kind = static_cast<int32_t>(sgc & 15);
    style.BaseIstd = static_cast<int32_t>(sgc >> 4);
    style.Lid = -1;
    const size_t name = start + cbBase;
    const bool nameInside = name < bytes.size();
    // Later lookups pass over a style of another kind or with an empty name.
    style.Exists = (style.Kind == 1 || style.Kind == 2) && nameInside && bytes[name] != 0;
    // Steps over the length byte, the name and one more byte: a name of 6 characters at offset 20
    // puts the next part at 28.
    size_t upx = nameInside ? name + bytes[name] + 2 : name + 2;
    if (style.Kind == 1) {
      // Kind 1 has two groups of properties. The first is passed over without scanning, just to
      // learn where the second begins; kind 2 has a single group.
      upx = ScanUpx(bytes, upx, start, end, false, style);
      ScanUpx(bytes, upx, start, end, true, style);
    } else if (style.Kind == 2) {
      ScanUpx(bytes, upx, start, end, true, style);
    }
  }
}

size_t TW95CodePages::ScanUpx(std::span<const uint8_t> Bytes, size_t Position, size_t StdStart, size_t StdEnd,
                              bool Scan, TW95CpStyle& Style) const {
  // Groups start at an even distance from the start of the style, not of the table: with StdStart
  // 101, position 110 moves to 111.
  if (((Position - StdStart) & 1) != 0) ++Position;
  if (Position + 2 > StdEnd) return Position;
  // Clipped to the style, so a wrong length cannot lead into the next one. The check above keeps
  // the subtraction from wrapping.
  const size_t cbUpx = std::min<size_t>(ReadU16At(Bytes, static_cast<int64_t>(Position)), StdEnd - Position - 2);
  const size_t begin = Position + 2;
  if (Scan && cbUpx > 0) {
    size_t p = begin;
    uint8_t code = 0;
    size_t operand = 0;
    size_t length = 0;
    while (W95NextSprm(Bytes, p, begin + cbUpx, code, operand, length)) {
      // The values wanted take two bytes; reading them from a shorter operand would take in part
      // of the next sprm.
      if (length < 2) continue;
      const int32_t value = static_cast<int32_t>(ReadU16At(Bytes, static_cast<int64_t>(operand)));
      // A font number without an entry is ignored and leaves an earlier font in force; among valid
      // ones the last wins.
      if (code == kSprmFont && static_cast<size_t>(value) < FontCodePages.size()) {
        Style.HasFont = true;
        Style.FontCodePage = FontCodePages[static_cast<size_t>(value)];
      } else if (code == kSprmLid && W95ValidLid(value) != -1) {
        Style.Lid = value;
      }
    }
  }
  return begin + cbUpx;
}

// The CHPX (or PAPX) pages of the bin table, each page once.
bool TW95CodePages::ReadRuns(platform::TStream& WordStream, std::span<const uint8_t> Fib, bool Paragraphs) {
  const int64_t table = Paragraphs ? kFibBtePapx : kFibBteChpx;
  const std::vector<int64_t> pages =
      W95ReadBinTable(WordStream, ReadU32At(Fib, table), ReadU32At(Fib, table + 4),
                      static_cast<int32_t>(ReadU16At(Fib, Paragraphs ? kFibPnPapFirst : kFibPnChpFirst)),
                      static_cast<int32_t>(ReadU16At(Fib, Paragraphs ? kFibCpnBtePap : kFibCpnBteChp)));
  TW95CpRuns& runs = Paragraphs ? ParaRuns : CharRuns;
  // The bytes per run in the page's second array; the first byte of an entry locates the run's
  // properties.
  const size_t entry = Paragraphs ? 7 : 1;
  std::unordered_set<int64_t> seen;
  for (const int64_t pn : pages) {
    // A page listed twice would otherwise add its runs twice and use up the run limit.
    if (pn < 0 || pn >= kMaxPageNumber || !seen.insert(pn).second) continue;
    const std::vector<uint8_t> page = ReadStreamBytes(WordStream, pn * kPageSize, kPageSize);
    // The number of runs is in the last byte, so a page cut short cannot be read.
    if (page.size() < static_cast<size_t>(kPageSize)) continue;
    const size_t crun = page[kPageSize - 1];
    // There is one boundary more than there are runs, as neighbours share one: 3 runs have four
    // boundaries in bytes 0 to 15, and their entries start at 16.
    const size_t offsets = (crun + 1) * 4;
    for (size_t i = 0; i < crun && offsets + entry * i < static_cast<size_t>(kPageSize - 1); ++i) {
      if (CharRuns.size() + (Paragraphs ? ParaRuns.size() : 0) >= kMaxRuns) return false;
      TW95CpRun run;
      run.FcStart = ReadU32At(page, static_cast<int64_t>(4 * i));
      run.FcEnd = ReadU32At(page, static_cast<int64_t>(4 * i + 4));
      // Offsets are stored halved, so a byte of 100 means 200; 0 means that the run has no
      // properties of its own.
      const size_t at = 2 * static_cast<size_t>(page[offsets + entry * i]);
      if (Paragraphs) {
        // The style number is the 16-bit value right behind the count byte.
        if (at != 0 && page[at] >= 1) run.ParaIstd = static_cast<int32_t>(ReadU16At(page, static_cast<int64_t>(at) + 1));
      } else if (at != 0) {
        size_t p = at + 1;
        uint8_t code = 0;
        size_t operand = 0;
        size_t length = 0;
        while (W95NextSprm(page, p, at + 1 + page[at], code, operand, length)) {
          if (length < 2) continue;
          const uint32_t value = ReadU16At(page, static_cast<int64_t>(operand));
          if (code == kSprmCharset) {
            // The first operand byte switches the charset on and the second names it. A first byte
            // of 0 withdraws a charset set earlier in the same run.
            run.ChsCodePage = page[operand] != 0 ? W95CharsetCodePage(page[operand + 1]) : 0;
          } else if (code == kSprmIstd) {
            run.Istd = static_cast<int32_t>(value);
          } else if (code == kSprmFont || code == kSprmFontOther) {
            if (value < FontCodePages.size()) run.FontCodePage = FontCodePages[value];
          } else if (code == kSprmLid && W95ValidLid(static_cast<int32_t>(value)) != -1) {
            run.Lid = static_cast<int32_t>(value);
          }
        }
      }
      runs.push_back(run);
    }
  }
  return true;
}

// Finds a style's code page and language through its chain of base styles and stores them in the
// style. State 1 marks a style in progress and 2 a finished one.
void TW95CodePages::ResolveStyle(int32_t Istd, int32_t Depth, int32_t& CodePage, int32_t& ResolvedLid) {
  // Set before the early exits, so a missing or unusable style reads as undecided.
  CodePage = 0;
  ResolvedLid = -1;
  if (Istd < 0 || static_cast<size_t>(Istd) >= Styles.size() || Depth > kMaxStyleDepth) return;
  TW95CpStyle& style = Styles[static_cast<size_t>(Istd)];
  // State 1 here means that the chain of bases has come back to this style; stopping breaks the
  // circle.
  if (!style.Exists || style.State == 1) return;
  if (style.State == 2) {
    CodePage = style.ResolvedCodePage;
    ResolvedLid = style.ResolvedLid;
    return;
  }
  style.State = 1;
  const bool baseInside = style.BaseIstd >= 0 && static_cast<size_t>(style.BaseIstd) < Styles.size();
  if (baseInside && style.BaseIstd != Istd) {
    const TW95CpStyle& base = Styles[static_cast<size_t>(style.BaseIstd)];
    // The base's values are fetched first and the style's own settings below overwrite them. A
    // base of another kind passes nothing on.
    if (base.Exists && base.Kind == style.Kind) ResolveStyle(style.BaseIstd, Depth + 1, CodePage, ResolvedLid);
  }
  if (style.HasFont) CodePage = style.FontCodePage;
  if (style.Lid != -1) ResolvedLid = style.Lid;
  // A paragraph style at the root of its chain, its base number outside the table, takes the page
  // of the default font unless it names one itself.
  if (style.Kind == 1 && !baseInside && !style.HasFont)
    CodePage = DefaultFtc >= 0 && static_cast<size_t>(DefaultFtc) < FontCodePages.size()
                   ? FontCodePages[static_cast<size_t>(DefaultFtc)]
                   : 0;
  style.ResolvedCodePage = CodePage;
  style.ResolvedLid = ResolvedLid;
  style.State = 2;
}

// Chooses one page from the sources in falling priority: the run's charset, the run's font, the
// character style, the paragraph style and finally the language. A Run of -1 means that no
// character run covers the text.
int32_t TW95CodePages::RunCodePage(int32_t Run, int32_t ParaIstd) {
  int32_t istd = -1, chs = 0, font = 0, lid = -1;
  if (Run >= 0 && static_cast<size_t>(Run) < CharRuns.size()) {
    const TW95CpRun& run = CharRuns[static_cast<size_t>(Run)];
    istd = run.Istd;
    chs = run.ChsCodePage;
    font = run.FontCodePage;
    lid = run.Lid;
  }
  auto existing = [&](int32_t I, int32_t Kind) {
    return I >= 0 && static_cast<size_t>(I) < Styles.size() && Styles[static_cast<size_t>(I)].Exists &&
           Styles[static_cast<size_t>(I)].Kind == Kind;
  };
  int32_t charCodePage = 0;
  int32_t ignored = 0;
  if (existing(istd, 2)) ResolveStyle(istd, 0, charCodePage, ignored);
  int32_t paraCodePage = 0;
  int32_t paraLid = -1;
  // A paragraph whose style is missing or of the wrong kind is treated as having style 0.
  ResolveStyle(existing(ParaIstd, 1) ? ParaIstd : 0, 0, paraCodePage, paraLid);
  // The character style's language takes no part; the run's own comes first, then the paragraph
  // style's, then the document's.
  const int32_t language = lid != -1 ? lid : paraLid != -1 ? paraLid : Lid;
  int32_t codePage = chs ? chs : font ? font : charCodePage ? charCodePage : paraCodePage;
  if (codePage == 0) codePage = LidToCodePage(language);
  // Page 932 holds only together with language 1041. With language 1033 the result is 1252.
  if (codePage == 932 && language != 1041) codePage = LidToCodePage(language);
  // Text is read one byte per character: double-byte and symbol pages read as the document's.
  switch (codePage) {
    case 932: case 936: case 949: case 950: case 1361: case -2:
      return DefaultCodePage;
    default:
      return codePage;
  }
}

String W95DecodeText(platform::TStream& Stream, int32_t Count, TW95CodePages& Model, int32_t DefaultCodePage) {
  if (!Model.Built) return ReadCodePageString(Stream, Count, DefaultCodePage);
  const int64_t p0 = Stream.Position();
  // Moves the stream, which is why the fallbacks below seek back to p0 before they read again.
  const std::vector<uint8_t> bytes = ReadStreamBytes(Stream, p0, Count);
  const std::string_view view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  TDecoderCache cache;
  String out;
  out.reserve(bytes.size());
  // The cursors are found by search once and then only move forward with q, which works because
  // both lists of ends ascend.
  size_t charCursor = UpperBoundFc(Model.CharRunEnds, p0);
  size_t paraCursor = UpperBoundFc(Model.ParaRunEnds, p0);
  // Neither a run index nor the -1 of a gap, so the first byte always asks for its code page.
  int64_t lastRun = -2;
  int32_t lastIstd = -1;
  int32_t codePage = 0;
  int32_t segmentCodePage = 0;
  size_t segmentStart = 0;
  // Decodes the bytes from segmentStart up to End, first in their own page and then in the default
  // one. False means that neither gave one character per byte.
  auto flush = [&](size_t End) {
    if (End == segmentStart) return true;
    const std::string_view segment = view.substr(segmentStart, End - segmentStart);
    if (DecodeSegment(cache, segmentCodePage, segment, out)) return true;
    return segmentCodePage != DefaultCodePage && DecodeSegment(cache, DefaultCodePage, segment, out);
  };
  for (size_t k = 0; k < bytes.size(); ++k) {
    const int64_t q = p0 + static_cast<int64_t>(k);
    while (charCursor < Model.CharRunEnds.size() && q >= Model.CharRunEnds[charCursor]) ++charCursor;
    while (paraCursor < Model.ParaRunEnds.size() && q >= Model.ParaRunEnds[paraCursor]) ++paraCursor;
    // The cursor only says that the run ends behind q. A byte before its start lies in a gap and
    // has no run.
    const int64_t run = charCursor < Model.CharRuns.size() && q >= Model.CharRuns[charCursor].FcStart
                            ? static_cast<int64_t>(charCursor)
                            : -1;
    const int32_t istd = paraCursor < Model.ParaRuns.size() && q >= Model.ParaRuns[paraCursor].FcStart
                             ? Model.ParaRuns[paraCursor].ParaIstd
                             : 0;
    // The code page can change only with the run or the paragraph style, so the lookup is skipped
    // for all other bytes.
    if (run != lastRun || istd != lastIstd) {
      codePage = Model.RunCodePage(static_cast<int32_t>(run), istd);
      lastRun = run;
      lastIstd = istd;
    }
    if (k == 0) {
      segmentCodePage = codePage;
    } else if (codePage != segmentCodePage) {
      // With six bytes in 1251 and four in 1252, this decodes bytes 0 to 5 at k = 6. A failure
      // drops what was decoded so far and reads the whole text again in the default page.
      if (!flush(k)) {
        Stream.Seek(p0, platform::SeekOrigin::Beginning);
        return ReadCodePageString(Stream, Count, DefaultCodePage);
      }
      segmentStart = k;
      segmentCodePage = codePage;
    }
  }
  // The last stretch has no change of page behind it to trigger its decoding. For empty input
  // there is nothing to decode and the result is empty.
  if (!flush(bytes.size())) {
    Stream.Seek(p0, platform::SeekOrigin::Beginning);
    return ReadCodePageString(Stream, Count, DefaultCodePage);
  }
  return out;
}

}  // namespace vyk
