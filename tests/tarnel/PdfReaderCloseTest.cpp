// The PDF reader end to end: every file of ../shared/corpus/pdf (many damaged on
// purpose) and every installed PDF manual converts through the conversion program
// (bench_HtmlToPdf) to HTML and to PDF under a time limit, or fails with the reader's
// or the road's error on standard error (exit code 1), never with a crash, a hang or (in a
// sanitizer build) a sanitizer report.
// Every PDF written passes qpdf --check, and for the manuals pdftotext of our PDF holds
// at least 95 in 100 of the words pdftotext reads from the source, in their order. The
// files the PDF road refuses are listed below with the reason, so that one that starts
// or stops converting shows as a changed row.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"
#include "tests/tarnel/ConversionProgram.h"

#ifdef HTML_TO_PDF_PROGRAM
namespace tarnel::tests {
namespace {

namespace fs = std::filesystem;
using ::tests::CommandOutput;
using ::tests::TempDir;

// A conversion may take this long; a hang is ended by it.
constexpr int kTimeLimitSeconds = 120;
constexpr size_t kComparedWords = 4000;

constexpr const char* kManuals[] = {
    "/usr/share/doc/fontconfig/fontconfig-user.pdf.gz", "/usr/share/doc/shared-mime-info/shared-mime-info-spec.pdf",
    "/usr/share/doc/zlib1g-dev/crc-doc.1.0.pdf.gz",     "/usr/share/doc/libtasn1-doc/libtasn1.pdf",
    "/usr/share/doc/bzip2/manual.pdf.gz",
};

constexpr const char* kNoPage = "the reader finds no page: poppler finds none either";
constexpr const char* kBrotli =
    "its objects and page tree sit in object streams of a Brotli filter, which the format does not define: no page "
    "reads (poppler renders none either)";
constexpr const char* kPassword =
    "\"Incorrect password\": AES-128 (V4, R4) with a user password; qpdf refuses it too, poppler draws a page";

struct TRefused {
  const char* File;
  const char* Reason;
};
// The PDF road's refusals, each with the reader's own error: "The PDF has no page that can
// be read" unless said. Every file whose page 1 poppler renders is delivered, blank pages
// included, but the one it opens with a password it does not check.
constexpr TRefused kPdfRoadRefuses[] = {
    {"Brotli-Prototype-FileA.pdf", kBrotli},
    {"REDHAT-1531897-0.pdf", kNoPage},
    {"bug1782186.pdf", kPassword},
};
// The HTML road's refusals: the same files, with the same errors.
constexpr TRefused kHtmlRoadRefuses[] = {
    {"Brotli-Prototype-FileA.pdf", kBrotli},
    {"REDHAT-1531897-0.pdf", kNoPage},
    {"bug1782186.pdf", kPassword},
};

const char* Refusal(const fs::path& File, const TRefused* Begin, const TRefused* End) {
  const auto* at = std::find_if(Begin, End, [&](const TRefused& r) { return File.filename() == r.File; });
  return at == End ? nullptr : at->Reason;
}

// qpdf's check passed: no error, and no warning but the one its inflating gives for a
// stream that zlib reads to its end (its own words: the output "may still be valid"; a
// boundary of its buffer, met by page contents our writer deflates in pieces).
bool QpdfFindsNoError(const std::string& Check) {
  if (Check.find("No syntax or stream encoding errors found") != std::string::npos) return true;
  std::istringstream lines(Check);
  bool warned = false;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("WARNING: ", 0) == 0) {
      if (line.find("input stream is complete but output may still be valid") == std::string::npos) return false;
      warned = true;
    } else if (line.find("error") != std::string::npos || line.find("ERROR") != std::string::npos) {
      return false;
    }
  }
  return warned && Check.find("qpdf: operation succeeded with warnings") != std::string::npos;
}

TRun Convert(const fs::path& Source, const fs::path& Destination, const TempDir& Dir) {
  return tarnel::tests::Convert(Source, Destination, Dir, kTimeLimitSeconds);
}

// What a sanitizer build of the program reports on standard error; an undefined
// behaviour report does not change the exit code.
bool HasSanitizerReport(const TRun& Run) {
  return Run.Error.find("runtime error:") != std::string::npos || Run.Error.find("Sanitizer") != std::string::npos;
}


std::vector<std::string> Words(const std::string& Text, size_t Max) {
  std::istringstream in(Text);
  std::vector<std::string> words;
  for (std::string w; words.size() < Max && in >> w;) {
    std::string kept;
    // Ligatures as their letters, marks and format characters left out.
    for (const char c : ::tests::FoldedText(w))
      if (static_cast<unsigned char>(c) >= 0x80 || std::isalnum(static_cast<unsigned char>(c))) kept += c;
    if (!kept.empty()) words.push_back(kept);
  }
  return words;
}

// The corpus's files, then the manuals unpacked into Dir.
std::vector<fs::path> Sources(const TempDir& Dir) {
  std::vector<fs::path> files;
  const fs::path corpus = ::tests::CorpusDir() / "pdf";
  if (fs::is_directory(corpus))
    for (const auto& e : fs::directory_iterator(corpus))
      if (e.is_regular_file() && e.path().extension() == ".pdf") files.push_back(e.path());
  std::sort(files.begin(), files.end());
  for (const fs::path manual : kManuals) {
    if (!fs::exists(manual)) continue;
    if (manual.extension() != ".gz") {
      files.push_back(manual);
      continue;
    }
    const fs::path plain = Dir / manual.stem();
    CommandOutput("gzip -dc " + Quote(manual) + " > " + Quote(plain));
    files.push_back(plain);
  }
  return files;
}

bool IsManual(const fs::path& File) {
  return std::any_of(std::begin(kManuals), std::end(kManuals), [&](const char* m) {
    const fs::path manual(m);
    return File == manual || File.filename() == manual.stem();
  });
}

TEST(PdfReaderClose, EveryFileConvertsToHtmlAndPdfOrFailsWithTheReadersError) {
  TempDir dir;
  const std::vector<fs::path> files = Sources(dir);
  if (files.size() < 100) GTEST_SKIP() << "no corpus at " << ::tests::CorpusDir() / "pdf";
  const bool qpdf = Has("qpdf"), pdftotext = Has("pdftotext");
  size_t html = 0, pdf = 0, manuals = 0;
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.string());
    const fs::path htmlOut = dir / "out.html", pdfOut = dir / "out.pdf";
    fs::remove(htmlOut);
    fs::remove(pdfOut);

    const TRun toHtml = Convert(file, htmlOut, dir);
    EXPECT_FALSE(HasSanitizerReport(toHtml)) << toHtml.Error;
    const char* htmlRefusal = Refusal(file, std::begin(kHtmlRoadRefuses), std::end(kHtmlRoadRefuses));
    if (htmlRefusal) {
      EXPECT_EQ(toHtml.Exit, 1) << "listed as refused (" << htmlRefusal << ") but converted";
      const bool known = toHtml.Error.find("The PDF has no page that can be read") != std::string::npos ||
                         toHtml.Error.find("Incorrect password") != std::string::npos;
      EXPECT_TRUE(known) << toHtml.Error;
    } else {
      EXPECT_EQ(toHtml.Exit, 0) << toHtml.Error;
      if (toHtml.Exit == 0) {
        EXPECT_NE(::tests::ReadFileText(htmlOut).find("pdfpage"), std::string::npos);
        ++html;
      }
    }
    if (toHtml.Exit == 1) {
      EXPECT_NE(toHtml.Error.find("was not converted: "), std::string::npos) << toHtml.Error;
    }

    const TRun toPdf = Convert(file, pdfOut, dir);
    EXPECT_FALSE(HasSanitizerReport(toPdf)) << toPdf.Error;
    const char* pdfRefusal = Refusal(file, std::begin(kPdfRoadRefuses), std::end(kPdfRoadRefuses));
    if (pdfRefusal) {
      EXPECT_EQ(toPdf.Exit, 1) << "listed as refused (" << pdfRefusal << ") but converted";
      const bool known = toPdf.Error.find("The PDF has no page that can be read") != std::string::npos ||
                         toPdf.Error.find("Incorrect password") != std::string::npos;
      EXPECT_TRUE(known) << toPdf.Error;
      continue;
    }
    ASSERT_EQ(toPdf.Exit, 0) << toPdf.Error;
    ++pdf;
    if (qpdf) {
      const std::string check = CommandOutput("qpdf --check " + Quote(pdfOut) + " 2>&1");
      EXPECT_TRUE(QpdfFindsNoError(check)) << check;
    }
    if (pdftotext && IsManual(file)) {
      ++manuals;
      const std::vector<std::string> theirs =
          Words(CommandOutput("pdftotext " + Quote(file) + " - 2>/dev/null"), kComparedWords);
      const std::vector<std::string> ours =
          Words(CommandOutput("pdftotext " + Quote(pdfOut) + " - 2>/dev/null"), kComparedWords * 3 / 2);
      const double share = double(::tests::CommonWordCount(theirs, ours)) / double(std::max<size_t>(theirs.size(), 1));
      std::printf("%s: %.3f of pdftotext's first %zu words in order\n", file.filename().c_str(), share, theirs.size());
      EXPECT_GE(share, 0.95);
    }
  }
  std::printf("%zu files: %zu to HTML, %zu to PDF, %zu manuals compared\n", files.size(), html, pdf, manuals);
  EXPECT_EQ(pdf + std::size(kPdfRoadRefuses), files.size());
}

}  // namespace
}  // namespace tarnel::tests
#endif
