// The fuzz entry of the OpenOffice.org 1.x Calc reader, shared by the libFuzzer target
// and the test that replays its corpus. SxcForFuzzing hands package bytes to a
// TSXCConverter: the load reads or raises an input error (the office readers', the zip
// layer's); a loaded table keeps its rows and columns within the grid and the caps,
// and writes one HTML table, and its text, without any error but the size ceiling's.
// The answer is the first broken invariant, empty when none.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "platform/rtl/Exception.h"
#include "vyk/htoffice/OfficeErrors.h"
#include "vyk/htoffice/sheets/SXCConverter.h"

namespace fuzz {

inline constexpr size_t kSxcFuzzMaxLength = 256 * 1024;
// Small caps keep a merge over the whole grid from taking the fuzzer's time.
inline constexpr int32_t kSxcFuzzMaxRows = 2000;
inline constexpr int32_t kSxcFuzzMaxColumns = 256;

inline std::string SxcForFuzzing(const uint8_t* Data, size_t Size) {
  const size_t size = std::min(Size, kSxcFuzzMaxLength);
  vyk::TSXCConverter doc;
  doc.MaxRows = kSxcFuzzMaxRows;
  doc.MaxColumns = kSxcFuzzMaxColumns;
  try {
    doc.LoadFromBytes(std::vector<uint8_t>(Data, Data + size));
  } catch (const platform::EInOutError&) {
    return {};
  } catch (const std::exception& e) {
    return std::string("load raised: ") + e.what();
  }
  if (doc.FRows.Extent() > kSxcFuzzMaxRows) return "rows past the row cap";
  if (doc.FCols.size() > static_cast<size_t>(kSxcFuzzMaxColumns)) return "columns past the column cap";
  for (int32_t r = 0; r < doc.FRows.Extent(); ++r)
    if (const vyk::TExcelRow* row = doc.FRows.Find(r); row && row->Cells.Count() > kSxcFuzzMaxColumns)
      return "row " + std::to_string(r) + " has cells past the column cap";
  try {
    const vyk::String html = doc.GetHTML();
    if (!html.starts_with(u"<style>") || !html.ends_with(u"</table>")) return "the HTML is not one table";
    doc.AsText(nullptr);
  } catch (const vyk::EHtOfficeTooLarge&) {
  } catch (const std::exception& e) {
    return std::string("writing raised: ") + e.what();
  }
  return {};
}

}  // namespace fuzz
