// Text in BIFF workbooks: byte strings in the workbook's code page (BIFF5), the
// one-byte and UTF-16 forms of BIFF8 ([MS-XLS] 2.5.293, XLUnicodeString), sheet names of
// BOUNDSHEET records paired with the worksheets' BOF records, and the text of STRING
// records with their CONTINUE chains.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/rtl/String.h"

namespace vyk {

using platform::String;

class TExcelRecord;
class TExcelRecords;

// Bytes in CodePage (none for 0); what does not decode there, or CodePage 0, is read
// in the system's ANSI code page. Empty for no bytes.
String DecodeXlsBytes(std::span<const uint8_t> Bytes, int32_t CodePage);
// Count bytes of Data from Start (fewer at its end): widened one to one when Latin1,
// else DecodeXlsBytes in CodePage.
String XlsByteString(std::span<const uint8_t> Data, int64_t Start, int64_t Count, bool Latin1, int32_t CodePage);
// The name of a BOUNDSHEET record ([MS-XLS] 2.4.28): in BIFF8 one-byte or UTF-16 text
// from offset 8, in BIFF5 bytes from offset 7 in CodePage; the count is limited to the body.
String BoundSheetName(const TExcelRecord& Record, bool IsBiff8, int32_t CodePage);
// The name of a BIFF8 BOUNDSHEET whose characters are one byte each.
String Latin1SheetName(const TExcelRecord& Record);
// A BIFF5 STRING record: its counted bytes from offset 2 in CodePage.
String BiffStringRecord5(const TExcelRecord& Record, int32_t CodePage);
// A BIFF8 STRING record and its CONTINUE chain. Deliberately, a count that runs past
// the chain gives the characters the chain holds.
String StringRecordText(const TExcelRecord& Record);

// Worksheet BOF records and their names.
struct TExcelSheetNames {
  // Stream offsets of worksheet BOF records, in list order.
  std::vector<int32_t> Offsets;
  // Names[k] names the worksheet at Offsets[k] (empty when no BOUNDSHEET is left for it).
  std::vector<String> Names;
};

// A BOF record opens a worksheet (substream type 0x0010 in its byte at offset 2).
bool IsWorksheetBof(const TExcelRecord& Record);
// Pairs every worksheet BOF with the worksheet BOUNDSHEET whose stream position names
// it, then the BOFs left over with the unused BOUNDSHEETs in order: the positions are
// encrypted with the rest of the body in protected workbooks.
TExcelSheetNames CollectSheetNames(const TExcelRecords& Records, bool IsBiff8, int32_t CodePage);

}  // namespace vyk
