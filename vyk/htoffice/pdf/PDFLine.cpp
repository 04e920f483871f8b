#include "vyk/htoffice/pdf/PDFLine.h"

#include <algorithm>

namespace vyk {

int32_t TPDFLine::Grow(int32_t N) {
  const int32_t used = std::max(Count, CodeCount);
  N = std::clamp(N, 0, std::max(0, kPdfMaxLineChars - used));
  const size_t chars = static_cast<size_t>(Count + N);
  if (Text.size() < chars) Text.resize(chars);
  const size_t codes = static_cast<size_t>(used + N);
  if (Codes.size() < codes) Codes.resize(codes);
  if (Adjust.size() < chars + 1) Adjust.resize(chars + 1);
  return N;
}

void TPDFLine::Clear() {
  Count = 0;
  CodeCount = 0;
  // The slots after each character are set as characters are appended.
  if (Adjust.empty()) Adjust.push_back(0);
  Adjust[0] = 0;
  AdjustAt.clear();
}

}  // namespace vyk
