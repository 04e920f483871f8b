// Page-range texts such as "1-3,5,^1": the one reader of them, for the PDF pack and
// for the page-range sets of the conversion services, each of which applies its own
// rules (clamping, swapping, refusing) to the items read.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

namespace platform::pdf {

// One item of a range text, its ends as written: "^n" counts back from the last page
// (page count - n, so "^0" is the last page); nothing is clamped or swapped.
struct TPageRun {
  int32_t First = 0;
  int32_t Last = 0;
  bool IsRange = false;  // written with "-"; otherwise First == Last
};

// Items are split at ",", runs of commas counting as one, blanks (spaces) trimmed at
// both ends of the text and around each number. A range's ends are its first and
// second "-"-separated parts (runs of "-" count as one, a leading "-" is skipped).
// Visits the items in order and raises EConvertError ("'<text>' is not a valid
// integer value") at the first part that is not a whole number within 32 bits,
// after visiting the items before it.
void ReadPageRanges(std::u16string_view Text, int32_t PageCount, const std::function<void(const TPageRun&)>& Visit);

}  // namespace platform::pdf
