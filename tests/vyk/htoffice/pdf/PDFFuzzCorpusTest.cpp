// Replays the fuzz corpora of the PDF tokenizer and object reader and of the stream
// filters (made by scripts/generate/pdf_fuzz_corpus.py) and of the whole document (by
// scripts/generate/pdf_document_fuzz_corpus.py) and of the content processor (by
// scripts/generate/pdf_content_fuzz_corpus.py) and the recorded page streams through
// the library's own exporter, with the inputs the fuzzers found,
// through the fuzz targets' own entries.
#include <gtest/gtest.h>

#include "fuzz/PdfContentFuzzEntry.h"
#include "fuzz/PdfDocumentFuzzEntry.h"
#include "fuzz/PdfExportFuzzEntry.h"
#include "fuzz/PdfFilterFuzzEntry.h"
#include "fuzz/PdfObjectFuzzEntry.h"
#include "tests/support/TestSupport.h"

namespace tests::pdf {
namespace {

TEST(PdfObjectFuzzCorpus, EveryFileKeepsTheInvariants) {
  EXPECT_GE(ReplayFuzzCorpus(DataDir() / "fuzz" / "pdf-objects", fuzz::PdfObjectsForFuzzing), 23);
}

TEST(PdfFilterFuzzCorpus, EveryFileKeepsTheInvariants) {
  EXPECT_GE(ReplayFuzzCorpus(DataDir() / "fuzz" / "pdf-filters", fuzz::PdfFiltersForFuzzing), 17);
}

TEST(PdfDocumentFuzzCorpus, EveryFileKeepsTheInvariants) {
  EXPECT_GE(ReplayFuzzCorpus(DataDir() / "fuzz" / "pdf-documents", fuzz::PdfDocumentForFuzzing), 37);
}

// The recorded page streams drawn through the library's own exporter.
TEST(PdfExportFuzzCorpus, EveryPageStreamExportsAndReadsBack) {
  EXPECT_GE(ReplayFuzzCorpus(DataDir() / "fuzz" / "pagestream", fuzz::PdfExportForFuzzing), 49);
}

TEST(PdfContentFuzzCorpus, EveryFileKeepsTheInvariants) {
  EXPECT_GE(ReplayFuzzCorpus(DataDir() / "fuzz" / "pdf-content", fuzz::PdfContentForFuzzing), 15);
}

// The entries do report what they check: a stream past its limit is a fault.
TEST(PdfFilterFuzzCorpus, TheEntriesAnswerNothingForEmptyInput) {
  const uint8_t empty[] = {0};
  EXPECT_EQ(fuzz::PdfObjectsForFuzzing(empty, 0), "");
  EXPECT_EQ(fuzz::PdfFiltersForFuzzing(empty, 0), "");
  EXPECT_EQ(fuzz::PdfFiltersForFuzzing(empty, 1), "");
  EXPECT_EQ(fuzz::PdfDocumentForFuzzing(empty, 0), "");
  EXPECT_EQ(fuzz::PdfContentForFuzzing(empty, 0), "");
}

}  // namespace
}  // namespace tests::pdf
