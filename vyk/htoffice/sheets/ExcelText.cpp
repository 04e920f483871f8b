/*
 * Turns the raw bytes of workbook records into strings and matches sheet names to the worksheets
 * found in the stream. Small helpers widen one-byte text or assemble UTF-16 and cut each count to
 * the bytes present, so a record that promises more than it holds yields shorter text. Code page
 * decoding comes in only for byte strings, which is why the BIFF5 paths carry a CodePage down to
 * DecodeXlsBytes. CollectSheetNames builds on the name readers: it gathers entries and offsets in
 * one pass over the records and pairs them afterwards. No state is kept between calls.
 */
#include "vyk/htoffice/sheets/ExcelText.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "platform/rtl/CodePage.h"
#include "vyk/htmlpars/Charsets.h"
#include "vyk/htoffice/sheets/ExcelRecords.h"

namespace vyk {

namespace {

// Count bytes from Start widened one to one.
String Widened(std::span<const uint8_t> Data, size_t Start, size_t Count) {
  String s;
  if (Start >= Data.size()) return s;
  // The return above keeps this subtraction from wrapping, since both sides are unsigned.
  Count = std::min(Count, Data.size() - Start);
  s.reserve(Count);
  for (size_t i = 0; i < Count; ++i) s += static_cast<char16_t>(Data[Start + i]);
  return s;
}

// Count UTF-16LE characters from Start (fewer at the end of Data).
String Utf16(std::span<const uint8_t> Data, size_t Start, size_t Count) {
  String s;
  if (Start >= Data.size()) return s;
  // Halving rounds down, so an odd last byte is dropped: 10 bytes with Start 3 leave 7, which give
  // 3 characters.
  Count = std::min(Count, (Data.size() - Start) / 2);
  s.reserve(Count);
  for (size_t i = 0; i < Count; ++i)
    s += static_cast<char16_t>(Data[Start + 2 * i] | Data[Start + 2 * i + 1] << 8);
  return s;
}

// Characters of one STRING or CONTINUE body: flags at Start, the text after them.
String FlaggedChars(const TExcelRecord& Record, size_t Start) {
  const size_t size = Record.Data.size();
  if (size <= Start) return {};
  if (Record.Data[Start] & 1) return Utf16(Record.Data, Start + 1, (size - Start - 1) / 2);
  return Widened(Record.Data, Start + 1, size - Start - 1);
}

}  // namespace

String DecodeXlsBytes(std::span<const uint8_t> Bytes, int32_t CodePage) {
  if (Bytes.empty()) return {};
  const std::string_view bytes(reinterpret_cast<const char*>(Bytes.data()), Bytes.size());
  String text;
  // A failed decode may leave partial text, so it is cleared; the empty string then leads to the
  // ANSI fallback, as CodePage 0 does.
  if (CodePage != 0 && !HtDecodeCodePage(static_cast<uint32_t>(CodePage), bytes, text)) text.clear();
  if (text.empty()) text = platform::AnsiToString(bytes);
  return text;
}

String XlsByteString(std::span<const uint8_t> Data, int64_t Start, int64_t Count, bool Latin1, int32_t CodePage) {
  // The sign is tested first, because a negative Start would become a huge value in the unsigned
  // comparison.
  if (Start < 0 || static_cast<uint64_t>(Start) >= Data.size()) return {};
  const int64_t n = std::min<int64_t>(Count, static_cast<int64_t>(Data.size()) - Start);
  if (n <= 0) return {};
  if (Latin1) return Widened(Data, static_cast<size_t>(Start), static_cast<size_t>(n));
  return DecodeXlsBytes(Data.subspan(static_cast<size_t>(Start), static_cast<size_t>(n)), CodePage);
}

String Latin1SheetName(const TExcelRecord& Record) {
  const size_t size = Record.Data.size();
  if (size <= 8) return {};
  return Widened(Record.Data, 8, std::min<size_t>(Record.Byte(6), size - 8));
}

String BoundSheetName(const TExcelRecord& Record, bool IsBiff8, int32_t CodePage) {
  const size_t size = Record.Data.size();
  if (size <= 7) return {};
  const uint8_t cch = Record.Byte(6);
  if (!IsBiff8) return XlsByteString(Record.Data, 7, cch, false, CodePage);
  // The size is at least 8 here, so size - 8 cannot wrap; a body of exactly 8 bytes gives an empty
  // name.
  if (Record.Byte(7) & 1) return Utf16(Record.Data, 8, std::min<size_t>(cch, (size - 8) / 2));
  return Latin1SheetName(Record);
}

String BiffStringRecord5(const TExcelRecord& Record, int32_t CodePage) {
  if (Record.Data.size() < 2) return {};
  return XlsByteString(Record.Data, 2, Record.Word(0), false, CodePage);
}

String StringRecordText(const TExcelRecord& Record) {
  int64_t n = Record.Word(0);
  String text = FlaggedChars(Record, 2);
  // The count is in characters, not bytes, so it stays right when the form changes between
  // records: of 10 characters, 6 one-byte ones leave 4, which take 8 bytes in a UTF-16
  // continuation.
  n -= static_cast<int64_t>(text.size());
  // Each step takes one record of the chain, so the walk ends with it.
  for (const TExcelRecord* next = Record.Continue; n > 0 && next; next = next->Continue) {
    const String more = FlaggedChars(*next, 0);
    text += more;
    n -= static_cast<int64_t>(more.size());
  }
  return text;
}

bool IsWorksheetBof(const TExcelRecord& Record) {
  return Record.Id == xlsrec::kBof && Record.Data.size() >= 3 && Record.Data[2] == 0x10;
}

TExcelSheetNames CollectSheetNames(const TExcelRecords& Records, bool IsBiff8, int32_t CodePage) {
  struct TEntry {
    uint32_t PlyPos;
    bool Used;
    String Name;
  };
  std::vector<TEntry> entries;
  TExcelSheetNames result;
  for (int32_t i = 0; i < Records.Count(); ++i) {
    const TExcelRecord& r = RecordAt(Records, i);
    // The length test also covers the four position bytes. An entry too short for a name still
    // takes part in the pairing, with an empty one.
    if (r.Id == xlsrec::kBoundSheet && r.Data.size() > 5 && r.Data[5] == 0)
      entries.push_back({r.Long(0), false, BoundSheetName(r, IsBiff8, CodePage)});
    else if (IsWorksheetBof(r))
      result.Offsets.push_back(r.Offset);
  }
  constexpr size_t kNone = SIZE_MAX;
  std::vector<size_t> paired(result.Offsets.size(), kNone);
  // The entries of each stream position in entry order, and the next unused one of
  // them: the pairing stays linear in the records.
  std::unordered_map<uint32_t, std::pair<std::vector<size_t>, size_t>> byPos;
  for (size_t e = 0; e < entries.size(); ++e) byPos[entries[e].PlyPos].first.push_back(e);
  for (size_t k = 0; k < result.Offsets.size(); ++k) {
    const auto found = byPos.find(static_cast<uint32_t>(result.Offsets[k]));
    if (found == byPos.end()) continue;
    // Bound by reference, so that advancing next is kept in the map and a later match gets the
    // following entry.
    auto& [list, next] = found->second;
    if (next >= list.size()) continue;
    paired[k] = list[next++];
    entries[paired[k]].Used = true;
  }
  // This pass must follow the exact matches, or a BOF could take an entry that belongs to a later
  // one. With entries at 100 and 900 and BOFs at 500 and 100, the second BOF has already claimed
  // the first entry, so the first BOF gets the other.
  size_t cursor = 0;
  for (size_t k = 0; k < paired.size(); ++k) {
    if (paired[k] != kNone) continue;
    while (cursor < entries.size() && entries[cursor].Used) ++cursor;
    if (cursor >= entries.size()) break;
    entries[cursor].Used = true;
    paired[k] = cursor;
  }
  result.Names.reserve(paired.size());
  // Unpaired worksheets still add an empty name, which keeps Names parallel to Offsets.
  for (size_t e : paired) result.Names.push_back(e == kNone ? String() : entries[e].Name);
  return result;
}

}  // namespace vyk
