#include "conversion/RangeSplit.h"

#include <algorithm>
#include <limits>

#include "platform/pdf/PageRanges.h"

namespace conversion {

namespace {

String DecimalText(int32_t value) { return platform::AsciiToString(std::to_string(value)); }

}  // namespace

TRangeSplit::TRangeSplit(int32_t MaxPages)
    : FMaxPages(std::max(MaxPages, 0)), FA(std::make_unique<bool[]>(static_cast<size_t>(FMaxPages))) {}

TRangeSplit::~TRangeSplit() = default;

bool TRangeSplit::Contains(int32_t Page) const { return Page >= 1 && Page <= FMaxPages && FA[Page - 1]; }

void TRangeSplit::AddPage(int32_t Page) {
  // Clamping leaves page 0 for a set of no pages; there is nothing to add then.
  if (Page >= 1 && Page <= FMaxPages) FA[Page - 1] = true;
}

void TRangeSplit::Analize(std::u16string_view S) {
  platform::pdf::ReadPageRanges(S, FMaxPages, [this](const platform::pdf::TPageRun& run) {
    if (!run.IsRange) {
      int32_t page = run.First;
      if (page < 1) page = 1;
      if (page > FMaxPages) page = FMaxPages;
      AddPage(page);
      return;
    }
    int32_t low = run.First, high = run.Last;
    if (high < low) std::swap(low, high);
    if (low < 1) low = 1;
    if (high > FMaxPages) high = FMaxPages;
    for (int64_t page = low; page <= high; ++page) AddPage(static_cast<int32_t>(page));
  });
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
