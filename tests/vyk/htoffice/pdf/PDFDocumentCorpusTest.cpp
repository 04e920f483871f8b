// The real files as whole documents: every PDF of the corpus and every installed manual
// opens, writes its pages' HTML, or is refused with the reader's damaged-file (or, for
// a file no empty password opens, encrypted-file) error, never anything else. The files qpdf reads without a
// warning give qpdf's page count, media boxes (turned by the page's own Rotate) and
// outline titles and target pages.
#define POINTERHOLDER_TRANSITION 4  // qpdf: no PointerHolder compatibility
#include <gtest/gtest.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFOutlineDocumentHelper.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>

#include "tests/vyk/htoffice/pdf/PDFCorpusFiles.h"
#include "tests/vyk/htoffice/pdf/PDFTestSupport.h"
#include "vyk/htmlpars/HtmlOutput.h"
#include "vyk/htoffice/OfficeErrors.h"
#include "vyk/htoffice/pdf/PDFDocument.h"
#include "vyk/htoffice/pdf/PDFPage.h"

namespace tests::pdf {
namespace {

using namespace vyk;
namespace fs = std::filesystem;

// What qpdf reads from a file.
struct TQpdfView {
  // Read without a warning and without encryption.
  bool Clean = false;
  bool Encrypted = false;
  // Width and height in CSS pixels, swapped for a page whose own Rotate turns it.
  std::vector<std::pair<double, double>> Sizes;
  // "level title -> pdfpage<n>" (or "-> none"), the outline in order.
  std::vector<std::string> Outline;
};

void WalkQpdfOutline(std::vector<QPDFOutlineObjectHelper> Items, int Level,
                     const std::map<QPDFObjGen, int>& PageIndex, std::vector<std::string>& Out) {
  for (QPDFOutlineObjectHelper& item : Items) {
    // Deliberately a named destination's dictionary unwrapped too (its D, ISO 32000-1,
    // 12.3.2.3): qpdf's own page lookup leaves such a target without a page.
    QPDFObjectHandle dest = item.getDest();
    if (dest.isDictionary()) dest = dest.getKey("/D");
    QPDFObjectHandle page = dest.isArray() && dest.getArrayNItems() > 0 ? dest.getArrayItem(0) : dest;
    const auto it = page.isIndirect() ? PageIndex.find(page.getObjGen()) : PageIndex.end();
    const String title = HtEncodeEntities(platform::Utf8ToString(item.getTitle()));
    Out.push_back(std::to_string(Level) + " " + platform::StringToUtf8(title) + " -> " +
                  (it == PageIndex.end() ? std::string("none") : "pdfpage" + std::to_string(it->second)));
    WalkQpdfOutline(item.getKids(), Level + 1, PageIndex, Out);
  }
}

TQpdfView ReadWithQpdf(const THtBytes& Data) {
  TQpdfView view;
  try {
    QPDF q;
    q.setSuppressWarnings(true);
    q.processMemoryFile("file", reinterpret_cast<const char*>(Data.data()), Data.size());
    view.Encrypted = q.isEncrypted();
    std::map<QPDFObjGen, int> pageIndex;
    int index = 0;
    for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(q).getAllPages()) {
      pageIndex.emplace(page.getObjectHandle().getObjGen(), index++);
      const QPDFObjectHandle::Rectangle box = page.getAttribute("/MediaBox", false).getArrayAsRectangle();
      double w = std::fabs(box.urx - box.llx) * 96 / 72, h = std::fabs(box.ury - box.lly) * 96 / 72;
      QPDFObjectHandle rotate = page.getObjectHandle().getKey("/Rotate");
      const long long degrees = rotate.isNumber() ? std::llround(rotate.getNumericValue()) : 0;
      if (((degrees % 360) + 360) % 180 == 90) std::swap(w, h);
      view.Sizes.emplace_back(w, h);
    }
    QPDFOutlineDocumentHelper outlines(q);
    WalkQpdfOutline(outlines.getTopLevelOutlines(), 1, pageIndex, view.Outline);
    view.Clean = !q.anyWarnings() && !view.Encrypted;
  } catch (const QPDFExc& e) {
    view.Encrypted = e.getErrorCode() == qpdf_e_password;
    view.Clean = false;
  } catch (const std::exception&) {
    view.Clean = false;
  }
  return view;
}

std::vector<std::string> OurOutline(const TPDFDocument& Document) {
  std::vector<std::string> out;
  for (const THtTOCRec& entry : Document.TOC) {
    std::string link = platform::StringToUtf8(entry.Link);
    if (link.empty() || link == "pdfpage-1") link = "none";
    out.push_back(std::to_string(entry.Level) + " " + platform::StringToUtf8(entry.Title) + " -> " + link);
  }
  return out;
}

TEST(PDFDocumentCorpus, EveryFileOpensAsQpdfReadsItOrIsRefusedAsDamaged) {
  const std::vector<fs::path> files = RealPdfFiles();
  if (files.empty()) GTEST_SKIP() << "no corpus at " << PdfCorpusDir();
  TWarningLog log;
  size_t clean = 0, opened = 0, damaged = 0, encrypted = 0, pages = 0, entries = 0;
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.string());
    const auto data = ReadPdfFile(file);
    ASSERT_TRUE(data);
    const TQpdfView qpdf = ReadWithQpdf(*data);
    if (qpdf.Clean) ++clean;
    TPDFDocument doc;
    try {
      doc.LoadFromBytes(*data);
      ++opened;
      pages += static_cast<size_t>(doc.PageCount());
      entries += doc.TOC.size();
      // Every page's container, with the content streams each joins.
      EXPECT_GT(doc.GetStyledHTML().size(), 7u);
    } catch (const EHtOfficeFileCorrupted&) {
      ++damaged;
      EXPECT_FALSE(qpdf.Clean) << "refused as damaged";
      continue;
    } catch (const EHtOfficeFileEncrypted&) {
      ++encrypted;
      EXPECT_TRUE(qpdf.Encrypted);
      continue;
    }
    if (!qpdf.Clean) continue;
    ASSERT_EQ(doc.PageCount(), static_cast<int32_t>(qpdf.Sizes.size()));
    for (int32_t i = 0; i < doc.PageCount(); ++i) {
      EXPECT_NEAR(doc.Pages(i)->Width, qpdf.Sizes[static_cast<size_t>(i)].first, 0.01) << "page " << i;
      EXPECT_NEAR(doc.Pages(i)->Height, qpdf.Sizes[static_cast<size_t>(i)].second, 0.01) << "page " << i;
    }
    EXPECT_EQ(OurOutline(doc), qpdf.Outline);
  }
  std::printf("%zu files (%zu clean for qpdf): %zu opened with %zu pages and %zu outline entries, %zu refused as "
              "damaged, %zu as encrypted; %zu warnings\n",
              files.size(), clean, opened, pages, entries, damaged, encrypted, log.Lines.size());
  EXPECT_GT(clean, 100u);
}

}  // namespace
}  // namespace tests::pdf
