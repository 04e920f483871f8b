// The real files' fonts: every font resource of every page of every corpus PDF and
// installed manual that opens loads, or fails with the invalid-cast error (a descriptor
// or descendant of the wrong kind) or the reader's damaged-file error, and decodes a
// string of every byte.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/vyk/htoffice/pdf/PDFCorpusFiles.h"
#include "tests/vyk/htoffice/pdf/PDFTestSupport.h"
#include "vyk/htcanvas/CanvasErrors.h"
#include "vyk/htoffice/OfficeErrors.h"
#include "vyk/htoffice/pdf/PDFDictionary.h"
#include "vyk/htoffice/pdf/PDFDocument.h"
#include "vyk/htoffice/pdf/PDFFont.h"
#include "vyk/htoffice/pdf/PDFFontLoader.h"
#include "vyk/htoffice/pdf/PDFLine.h"
#include "vyk/htoffice/pdf/PDFPage.h"

namespace tests::pdf {
namespace {

using namespace vyk;
namespace fs = std::filesystem;

TEST(PDFFontCorpus, EveryFontLoadsOrFailsWithTheReadersError) {
  const std::vector<fs::path> files = RealPdfFiles();
  // A missing corpus skips the test instead of failing it, so a machine without the files still
  // passes.
  if (files.empty()) GTEST_SKIP() << "no corpus at " << PdfCorpusDir();
  std::vector<uint8_t> everyByte(256);
  for (int i = 0; i < 256; ++i) everyByte[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
  size_t loaded = 0, refused = 0, withText = 0;
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.string());
    const auto data = ReadPdfFile(file);
    ASSERT_TRUE(data);
    TPDFDocument doc;
    try {
      doc.LoadFromBytes(*data);
    } catch (const EHtOfficeFileCorrupted&) {
      continue;
    } catch (const EHtOfficeFileEncrypted&) {
      continue;
    }
    for (int32_t i = 0; i < doc.PageCount(); ++i) {
      TPDFDictionary* resources = nullptr;
      TPDFDictionary* fonts = nullptr;
      try {
        resources = doc.Pages(i)->GetResources();
        // Only the damaged-file error is caught around this lookup, and it drops the page without
        // counting a refusal. An invalid cast while reaching the Font dictionary would leave the
        // loops and fail the test.
        fonts = resources ? PdfCast<TPDFDictionary>(resources->GetObject("Font")) : nullptr;
      } catch (const EHtOfficeFileCorrupted&) {
        continue;
      }
      if (!fonts) continue;
      for (size_t k = 0; k < fonts->Count(); ++k) {
        try {
          auto* dict = PdfCast<TPDFDictionary>(fonts->GetObject(fonts->Pairs(k).Key));
          if (!dict) continue;
          TPDFFont* font = LoadPDFFont(doc, *dict, doc.Pages(i));
          ASSERT_NE(font, nullptr);
          ++loaded;
          TPDFLine line;
          font->DecodeText(everyByte, line);
          // Count may be less than the size of Text but not more, or a reader going by Count would
          // run off its end.
          EXPECT_LE(static_cast<size_t>(line.Count), line.Text.size());
          // The 256 bytes make 256 codes at one byte each and 128 at two bytes each. A map mixing
          // both lengths lands in between.
          EXPECT_GE(line.CodeCount, 128);
          EXPECT_LE(line.CodeCount, 256);
          EXPECT_TRUE(std::isfinite(font->TextWidth(line, 10)));
          if (font->DecodeMode != dmRawCodes) ++withText;
        } catch (const EInvalidCast&) {
          // The try block sits inside the loop over fonts, so one refused font does not keep the
          // page's others from being checked.
          ++refused;
        } catch (const EHtOfficeFileCorrupted&) {
          ++refused;
        }
      }
    }
  }
  std::printf("%zu fonts loaded (%zu decoding to text), %zu refused as damaged\n", loaded, withText, refused);
  // Refusals are only counted, so without this floor a loader that refused every font would pass.
  EXPECT_GT(loaded, 50u);
}

}  // namespace
}  // namespace tests::pdf
