// The real PDF files the corpus tests read: the corpus's pdf folder and the installed
// manuals. Inline, for the test programs only (the benchmarks have no test data folder).
#pragma once

#include <algorithm>
#include <filesystem>
#include <vector>

#include "tests/support/TestSupport.h"
#include "tests/vyk/htoffice/pdf/PDFTestSupport.h"

namespace tests::pdf {

// ../shared/corpus/pdf beside the source tree.
inline std::filesystem::path PdfCorpusDir() { return DataDir() / ".." / ".." / ".." / "shared" / "corpus" / "pdf"; }

// The corpus's files and the installed manuals, in a fixed order.
inline std::vector<std::filesystem::path> RealPdfFiles() {
  namespace fs = std::filesystem;
  std::vector<fs::path> files;
  if (fs::is_directory(PdfCorpusDir()))
    for (const auto& e : fs::directory_iterator(PdfCorpusDir()))
      if (e.is_regular_file()) files.push_back(e.path());
  std::sort(files.begin(), files.end());
  for (const char* manual : kPdfManuals)
    if (fs::exists(manual)) files.emplace_back(manual);
  return files;
}

}  // namespace tests::pdf
