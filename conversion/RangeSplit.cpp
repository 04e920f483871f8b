#include "conversion/RangeSplit.h"

#include <algorithm>
#include <limits>

#include "base/Tokens.h"

namespace conversion {

namespace {

const base::TCharSet kItemDelims{','};
const base::TCharSet kRangeDelims{'-'};
const base::TCharSet kBlanks{' '};

String Trimmed(std::u16string_view text) {
  String s(text);
  base::TrimCharSet(s, kBlanks);
  return s;
}

String DecimalText(int32_t value) { return platform::AsciiToString(std::to_string(value)); }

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
    if (value > int64_t{std::numeric_limits<int32_t>::max()} + 1) break;
  }
  if (negative) value = -value;
  if (!any || i != text.size() || value > std::numeric_limits<int32_t>::max() ||
      value < std::numeric_limits<int32_t>::min())
    throw EConvertError(u"'" + String(text) + u"' is not a valid integer value");
  return static_cast<int32_t>(value);
}

}  // namespace

TRangeSplit::TRangeSplit(int32_t MaxPages)
    : FMaxPages(std::max(MaxPages, 0)), FA(std::make_unique<bool[]>(static_cast<size_t>(FMaxPages))) {}

TRangeSplit::~TRangeSplit() = default;

bool TRangeSplit::Contains(int32_t Page) const { return Page >= 1 && Page <= FMaxPages && FA[Page - 1]; }

void TRangeSplit::AddPage(int32_t Page) {
  // Clamping leaves page 0 for a set of no pages; there is nothing to add then.
  if (Page >= 1 && Page <= FMaxPages) FA[Page - 1] = true;
}

// "^n" counts back from the last page: "^0" is the last one.
int32_t TRangeSplit::PartValue(std::u16string_view Part) const {
  if (!Part.empty() && Part[0] == u'^') {
    int64_t back = StrToInt(Part.substr(1));
    int64_t value = int64_t{FMaxPages} - back;
    // Far out of range either way; clamping brings it back to the first or last page.
    return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
  }
  return StrToInt(Trimmed(Part));
}

void TRangeSplit::Analize(std::u16string_view S) {
  const String text = Trimmed(S);
  const int count = base::TokenCount(text, kItemDelims);
  for (int i = 1; i <= count; ++i) {
    const String item = base::GetToken(text, i, kItemDelims);
    if (item.find(u'-') == String::npos) {
      int32_t page = PartValue(item);
      if (page < 1) page = 1;
      if (page > FMaxPages) page = FMaxPages;
      AddPage(page);
      continue;
    }
    int32_t low = PartValue(base::GetToken(item, 1, kRangeDelims));
    int32_t high = PartValue(base::GetToken(item, 2, kRangeDelims));
    if (high < low) std::swap(low, high);
    if (low < 1) low = 1;
    if (high > FMaxPages) high = FMaxPages;
    for (int64_t page = low; page <= high; ++page) AddPage(static_cast<int32_t>(page));
  }
}

void TRangeSplit::Inverse() {
  for (int32_t i = 0; i < FMaxPages; ++i) FA[i] = !FA[i];
}

int32_t TRangeSplit::Generate(std::vector<String>& List, int32_t N, int32_t MaxPages) const {
  List.clear();
  if (N < 1) N = 1;
  // Deliberately bounded by the set's own count: a larger MaxPages would read past
  // the page array.
  const int32_t last = std::min(MaxPages, FMaxPages);
  std::vector<int32_t> pages;
  for (int32_t page = 1; page <= last; ++page)
    if (FA[page - 1]) pages.push_back(page);

  for (size_t start = 0; start < pages.size(); start += static_cast<size_t>(N)) {
    const size_t end = std::min(pages.size(), start + static_cast<size_t>(N));
    String text = DecimalText(pages[start]);
    int32_t runStart = pages[start];
    int32_t previous = pages[start];
    for (size_t i = start + 1; i < end; ++i) {
      const int32_t page = pages[i];
      if (page != previous + 1) {
        if (previous != runStart) text += u"-" + DecimalText(previous);
        text += u"," + DecimalText(page);
        runStart = page;
      }
      previous = page;
    }
    if (previous != runStart) text += u"-" + DecimalText(previous);
    List.push_back(std::move(text));
  }
  return static_cast<int32_t>(pages.size());
}

}  // namespace conversion
