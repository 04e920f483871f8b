// The real PDF files the corpus tests read: the corpus's pdf folder and the installed
// manuals. Inline, for the test programs only (the benchmarks have no test data folder).
#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/rtl/String.h"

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

// The file for poppler's tools, which read no gzip-compressed file: a gzipped manual is
// unpacked into Dir first. Empty when it cannot be read.
inline std::filesystem::path PopplerReadable(const std::filesystem::path& File, const std::filesystem::path& Dir) {
  if (File.extension() != ".gz") return File;
  const auto data = ReadPdfFile(File);
  if (!data) return {};
  const std::filesystem::path unpacked = Dir / File.stem();
  WriteFileText(unpacked, std::string_view(reinterpret_cast<const char*>(data->data()), data->size()));
  return unpacked;
}

// The code points of a text as FoldedText leaves them (blanks, marks and bidi controls
// dropped, compatibility forms folded), carriage returns left out too.
inline std::u32string FoldedCharacters(const std::string& Utf8) {
  std::u32string out;
  const platform::String folded = platform::Utf8ToString(FoldedText(Utf8));
  for (size_t i = 0; i < folded.size(); ++i) {
    char32_t c = folded[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < folded.size()) c = 0x10000 + ((c - 0xD800) << 10) + (folded[++i] - 0xDC00);
    if (c != u'\r') out += c;
  }
  return out;
}

// The share of Theirs's folded characters that Ours has in the same order (0 when
// Theirs has none).
inline double FoldedCharactersInOrder(const std::string& Theirs, const std::string& Ours) {
  std::vector<std::string> a, b;
  for (const char32_t c : FoldedCharacters(Theirs)) a.push_back(std::to_string(c));
  for (const char32_t c : FoldedCharacters(Ours)) b.push_back(std::to_string(c));
  return a.empty() ? 0 : double(CommonWordCount(a, b)) / double(a.size());
}

}  // namespace tests::pdf
