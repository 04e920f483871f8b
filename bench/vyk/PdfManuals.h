// The installed PDF manuals the PDF benchmarks read (tests/vyk/htoffice/pdf/PDFTestSupport.h),
// each loaded once into memory.
#pragma once

#include <iterator>
#include <memory>

#include "tests/vyk/htoffice/pdf/PDFTestSupport.h"

namespace bench {

inline constexpr int kPdfManualCount = static_cast<int>(std::size(tests::pdf::kPdfManuals));

// The bytes of manual Index, unpacked; null when it is not installed.
inline std::shared_ptr<const vyk::THtBytes> PdfManual(int Index) {
  static std::shared_ptr<const vyk::THtBytes> loaded[kPdfManualCount];
  if (!loaded[Index]) loaded[Index] = tests::pdf::ReadPdfFile(tests::pdf::kPdfManuals[Index]);
  return loaded[Index];
}

}  // namespace bench
