/*
 * Turns a page-range text into a series of runs handed to a callback. The text is trimmed and cut
 * at commas, and each piece is read as one number or as two ends, with every number going through
 * one strict reader that throws on bad input. Each run is visited as soon as it is read, so a
 * caller may already have acted on early items when a later one throws.
 */
#include "platform/pdf/PageRanges.h"

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "platform/rtl/Exception.h"
#include "platform/rtl/String.h"

namespace platform::pdf {

namespace {

std::u16string_view TrimBlanks(std::u16string_view s) {
  while (!s.empty() && s.front() == u' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == u' ') s.remove_suffix(1);
  return s;
}

// The non-empty pieces between delimiters: runs of the delimiter count as one.
std::vector<std::u16string_view> Pieces(std::u16string_view s, char16_t delimiter) {
  std::vector<std::u16string_view> pieces;
  size_t start = 0;
  // Runs one step past the end so that the last piece is flushed by the same branch; in "1,,3" the
  // second comma finds i equal to start and adds nothing.
  for (size_t i = 0; i <= s.size(); ++i) {
    if (i == s.size() || s[i] == delimiter) {
      if (i > start) pieces.push_back(s.substr(start, i - start));
      start = i + 1;
    }
  }
  return pieces;
}

// A whole number as the runtime's integer reader takes it: leading blanks, an
// optional sign, decimal digits, nothing after them, within 32 bits.
int32_t StrToInt(std::u16string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == u' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
    negative = text[i] == u'-';
    ++i;
  }
  int64_t value = 0;
  bool any = false;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
    value = value * 10 + (text[i] - u'0');
    any = true;
    // Stopping just past 2147483648, the largest magnitude a negative number may have, keeps value
    // from overflowing on long digit runs; the test below refuses whatever was cut off here.
    if (value > int64_t{std::numeric_limits<int32_t>::max()} + 1) break;
  }
  if (negative) value = -value;
  if (!any || i != text.size() || value > std::numeric_limits<int32_t>::max() ||
      value < std::numeric_limits<int32_t>::min())
    throw EConvertError(u"'" + String(text) + u"' is not a valid integer value");
  return static_cast<int32_t>(value);
}

int32_t PartValue(std::u16string_view part, int32_t pageCount) {
  if (!part.empty() && part[0] == u'^') {
    // With 10 pages, "^0" gives 10 and "^3" gives 7.
    const int64_t value = int64_t{pageCount} - StrToInt(part.substr(1));
    // Far out of range either way: the callers' clamping brings it back.
    return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
  }
  return StrToInt(TrimBlanks(part));
}

}  // namespace

void ReadPageRanges(std::u16string_view Text, int32_t PageCount, const std::function<void(const TPageRun&)>& Visit) {
  for (std::u16string_view item : Pieces(TrimBlanks(Text), u',')) {
    TPageRun run;
    if (item.find(u'-') == std::u16string_view::npos) {
      run.First = run.Last = PartValue(item, PageCount);
    } else {
      const std::vector<std::u16string_view> ends = Pieces(item, u'-');
      run.IsRange = true;
      // A missing end is passed on as an empty text, which the integer reader refuses, so "5-" and
      // "-5" throw instead of meaning an open range.
      run.First = PartValue(ends.size() > 0 ? ends[0] : std::u16string_view(), PageCount);
      run.Last = PartValue(ends.size() > 1 ? ends[1] : std::u16string_view(), PageCount);
    }
    Visit(run);
  }
}

}  // namespace platform::pdf
