// A set of page numbers for a document of known page count: read from range texts
// such as "1-3,5,^1", inverted, and written back as compact range texts.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/rtl/Exception.h"
#include "platform/rtl/String.h"

namespace conversion {

using platform::String;

// A part of a range text that is not a whole number raises EConvertError
// "'<text>' is not a valid integer value".
using platform::EConvertError;

class TRangeSplit {
 public:
  // An empty set for pages 1 to MaxPages (a negative count is taken as 0).
  explicit TRangeSplit(int32_t MaxPages);
  ~TRangeSplit();
  TRangeSplit(const TRangeSplit&) = delete;
  TRangeSplit& operator=(const TRangeSplit&) = delete;

  // Adds the pages the text names (read by platform::pdf::ReadPageRanges); never
  // removes any. Raises EConvertError at the first part that is not a whole number,
  // keeping the pages added before it.
  void Analize(std::u16string_view S);
  // Every page 1 to MaxPages changes membership.
  void Inverse();
  // Clears List and fills it with one range text per group of N pages of the set
  // ("1-3,5"); answers the number of pages in the set.
  int32_t Generate(std::vector<String>& List, int32_t N, int32_t MaxPages) const;

  int32_t MaxPages() const { return FMaxPages; }
  // Page p (1-based) is in the set; false outside 1 to MaxPages.
  bool Contains(int32_t Page) const;

 private:
  void AddPage(int32_t Page);

  int32_t FMaxPages;
  std::unique_ptr<bool[]> FA;  // entry p - 1 is true when page p is in the set
};

}  // namespace conversion
