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
constexpr const char* kNoPageRebuilt =
    "the reader finds no page in its damaged page tree or cross-reference data; poppler rebuilds them from the objects";
constexpr const char* kJbig2 =
    "its only picture is JBIG2 with a feature the decoder leaves out (refinement, Huffman tables, moved AT pixels, "
    "unknown stripe height): the page draws nothing";
constexpr const char* kFormsOnly =
    "the page holds nothing but form fields and annotations, which the PDF road does not draw (poppler's text comes "
    "from their appearance streams)";
constexpr const char* kNothingDrawn = "its page draws nothing (empty content, actions or fields without appearance)";

struct TRefused {
  const char* File;
  const char* Reason;
};
// The PDF road's refusals: "The PDF holds nothing to show" unless said.
constexpr TRefused kPdfRoadRefuses[] = {
    {"Brotli-Prototype-FileA.pdf", "its streams use a Brotli filter, which the format does not define: nothing reads"},
    {"PDFBOX-3148-2-fuzzed.pdf", kNoPageRebuilt},
    {"REDHAT-1531897-0.pdf", kNoPage},
    {"annotation-tx.pdf", kFormsOnly},
    {"annotation-tx2.pdf", kFormsOnly},
    {"annotation-tx3.pdf", kFormsOnly},
    {"annotation_hidden_noview.pdf", kFormsOnly},
    {"autoprint.pdf", kNothingDrawn},
    {"bitmap-composite-and-xnor-refine.pdf", kJbig2},
    {"bitmap-composite-or-xor-replace-refine.pdf", kJbig2},
    {"bitmap-customat.pdf", kJbig2},
    {"bitmap-refine-customat-tpgron.pdf", kJbig2},
    {"bitmap-refine-customat.pdf", kJbig2},
    {"bitmap-refine-lossless.pdf", kJbig2},
    {"bitmap-refine-page.pdf", kJbig2},
    {"bitmap-refine-refine.pdf", kJbig2},
    {"bitmap-refine-template1-tpgron.pdf", kJbig2},
    {"bitmap-refine.pdf", kJbig2},
    {"bitmap-stripe-initially-unknown-height.pdf", kJbig2},
    {"bitmap-symbol-refine.pdf", kJbig2},
    {"bitmap-symbol-symhuff-texthuff.pdf", kJbig2},
    {"bitmap-symbol-symhuff-texthuffB10B13.pdf", kJbig2},
    {"bitmap-symbol-symhuffB5B3-texthuffB7B9B12.pdf", kJbig2},
    {"bitmap-symbol-symhuffcustom-texthuffcustom.pdf", kJbig2},
    {"bitmap-symbol-symhuffrefine-textrefine.pdf", kJbig2},
    {"bitmap-symbol-symhuffrefineseveral.pdf", kJbig2},
    {"bitmap-symbol-symhuffuncompressed-texthuff.pdf", kJbig2},
    {"bitmap-symbol-texthuffrefineB15.pdf", kJbig2},
    {"bitmap-symbol-texthuffrefinecustom.pdf", kJbig2},
    {"bitmap-symbol-texthuffrefinecustompos.pdf", kJbig2},
    {"bitmap-template1.pdf", kJbig2},
    {"bug1250079.pdf", kNoPageRebuilt},
    {"bug1606566.pdf", kNoPageRebuilt},
    {"bug1669097.pdf", kNothingDrawn},
    {"bug1675139.pdf", kFormsOnly},
    {"bug1770750.pdf", kFormsOnly},
    {"bug1782186.pdf", "\"Incorrect password\": encrypted with a user password"},
    {"bug1802506.pdf", kFormsOnly},
    {"bug1802888.pdf", kFormsOnly},
    {"bug1811694.pdf", kNothingDrawn},
    {"bug1863910.pdf", kNothingDrawn},
    {"bug1865341.pdf", "its one word is a file attachment annotation's, which the PDF road does not draw"},
    {"bug1871353.1.pdf", kFormsOnly},
    {"bug1871353.pdf", kFormsOnly},
    {"bug1963407.pdf", kNothingDrawn},
    {"bug1980958.pdf", kNoPage},
    {"bug2026037.pdf", kFormsOnly},
    {"bug2035197_2.pdf", kNothingDrawn},
    {"checkbox_no_appearance.pdf", kFormsOnly},
    {"close-path-bug.pdf", kNoPageRebuilt},
    {"coons-allflags-withfunction.pdf", "its page is one Coons patch mesh shading, which the reader does not draw"},
    {"dates.pdf", kNothingDrawn},
    {"doc_actions.pdf", kNothingDrawn},
    {"empty.pdf", kNothingDrawn},
    {"extractPages_null_in_array.pdf", kNothingDrawn},
    {"fields_order.pdf", kFormsOnly},
    {"firefox_logo.pdf",
     "its page is pictures with soft masks, which the reader leaves out until \"PDF reader on real files: "
     "annotations and form fields that show, pictures and shadings that are not dropped\" is mended"},
    {"helloworld-bad.pdf", kNoPageRebuilt},
};
// The HTML road's refusals.
constexpr TRefused kHtmlRoadRefuses[] = {
    {"bug1782186.pdf", "encrypted with a user password (\"Incorrect password\", as on the PDF road)"},
};

const char* Refusal(const fs::path& File, const TRefused* Begin, const TRefused* End) {
  const auto* at = std::find_if(Begin, End, [&](const TRefused& r) { return File.filename() == r.File; });
  return at == End ? nullptr : at->Reason;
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
      const bool known = toPdf.Error.find("The PDF holds nothing to show") != std::string::npos ||
                         toPdf.Error.find("Incorrect password") != std::string::npos;
      EXPECT_TRUE(known) << toPdf.Error;
      continue;
    }
    ASSERT_EQ(toPdf.Exit, 0) << toPdf.Error;
    ++pdf;
    if (qpdf) {
      const std::string check = CommandOutput("qpdf --check " + Quote(pdfOut) + " 2>&1");
      EXPECT_NE(check.find("No syntax or stream encoding errors found"), std::string::npos) << check;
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
