/*
 * Appends records to the list and works out, from those before the first EOF, which code page the
 * workbook's one-byte text uses. CodePage takes the declared value, while FontCodePage lets the
 * fonts vote by character set through CharsetCodePage. Both scan the list anew on each call and
 * return 0 when they find no answer, so the records must be read first.
 */
#include "vyk/htoffice/sheets/ExcelRecords.h"

#include <map>

namespace vyk {

TExcelRecord& TExcelRecords::Add() {
  FItems.emplace_back();
  // Count already includes the new record, hence the minus 1.
  FItems.back().Index = Count() - 1;
  return FItems.back();
}

int32_t TExcelRecords::CodePage() const {
  for (const TExcelRecord& r : FItems) {
    if (r.Id == xlsrec::kEof) break;
    if (r.Id != xlsrec::kCodePage || r.Data.size() < 2) continue;
    const uint16_t cp = r.Word(0);
    if (cp == 0x8000) return 10000;
    if (cp == 0x8001) return 1252;
    return cp;
  }
  return 0;
}

int32_t TExcelRecords::FontCodePage() const {
  if (FItems.empty() || FItems[0].Id != xlsrec::kBof) return 0;
  const uint16_t version = FItems[0].Word(0);
  if (version != 0x0500 && version != 0x0600) return 0;
  // Ordered by character set, so the first of the most counted is the lowest.
  std::map<int32_t, int32_t> counts;
  for (size_t i = 1; i < FItems.size(); ++i) {
    const TExcelRecord& r = FItems[i];
    if (r.Id == xlsrec::kEof) break;
    if (r.Id != xlsrec::kFont || r.Data.size() <= 12) continue;
    const int32_t charset = r.Data[12];
    // Character sets without a code page get no vote: ten fonts of set 0 and one of set 204 still
    // give 1251.
    if (CharsetCodePage(charset) != 0) ++counts[charset];
  }
  int32_t best = -1, bestCount = 0;
  for (const auto& [charset, count] : counts)
    if (count > bestCount) best = charset, bestCount = count;
  return best < 0 ? 0 : CharsetCodePage(best);
}

int32_t CharsetCodePage(int32_t Charset) {
  switch (Charset) {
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
    default: return 0;
  }
}

}  // namespace vyk
