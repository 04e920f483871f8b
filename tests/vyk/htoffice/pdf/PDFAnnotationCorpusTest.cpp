// The annotation and form files of the corpus against what qpdf --json lists in them:
// the Link annotations (each covers text here, so each is written) and the widgets that are text fields with a value or buttons and
// neither Hidden nor NoView, each of which becomes one form element unless the page draws its normal appearance.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/vyk/htoffice/pdf/PDFCorpusFiles.h"
#include "tests/vyk/htoffice/pdf/PDFTestSupport.h"
#include "vyk/htoffice/pdf/PDFDocument.h"
#include "vyk/htoffice/pdf/PDFPage.h"

namespace tests::pdf {
namespace {

using namespace vyk;

int Count(const std::string& Text, std::string_view Part) {
  int n = 0;
  for (size_t at = Text.find(Part); at != std::string::npos; at = Text.find(Part, at + 1)) ++n;
  return n;
}

TEST(PDFAnnotationCorpus, LinksAndFieldsMatchWhatQpdfLists) {
  struct TCase {
    const char* File;
    // From qpdf --json: Link annotations, widgets, widgets written as elements (those
    // without a normal appearance: a drawn field is no element too).
    int Links, Widgets, Fields;
  };
  const TCase cases[] = {
      {"annotation-border-styles.pdf", 4, 0, 0},
      {"annotation-caret-ink.pdf", 0, 0, 0},
      {"annotation-choice-widget.pdf", 0, 5, 0},
      {"annotation-fileattachment.pdf", 0, 0, 0},
      {"annotation-highlight.pdf", 0, 0, 0},
      {"annotation-line.pdf", 0, 0, 0},
      {"annotation-link-text-popup.pdf", 1, 0, 0},
      {"annotation-polyline-polygon-without-appearance.pdf", 0, 0, 0},
      {"annotation-squiggly.pdf", 0, 0, 0},
      {"annotation-text-widget.pdf", 0, 7, 0},
      {"annotation-tx.pdf", 0, 1, 1},
      {"annotation-tx2.pdf", 0, 1, 0},
      {"annotation-tx3.pdf", 0, 1, 0},
      {"annotation-underline-without-appearance.pdf", 0, 0, 0},
      {"annotation_hidden_noview.pdf", 0, 3, 0},
      {"checkbox-bad-appearance.pdf", 0, 2, 2},
      {"checkbox_no_appearance.pdf", 0, 2, 2},
      {"doc_actions.pdf", 0, 6, 0},
      {"extract_link.pdf", 1, 0, 0},
      {"fields_order.pdf", 0, 6, 0},
  };
  if (!std::filesystem::is_directory(PdfCorpusDir())) GTEST_SKIP() << "no corpus at " << PdfCorpusDir();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.File);
    const auto data = ReadPdfFile(PdfCorpusDir() / c.File);
    ASSERT_TRUE(data);
    TPDFDocument doc;
    doc.SetImages(false);
    doc.LoadFromBytes(*data);
    int fields = 0, links = 0;
    for (int32_t i = 0; i < doc.PageCount(); ++i) {
      const std::string html = platform::StringToUtf8(doc.Pages(i)->GetHTML());
      fields += Count(html, "class=\"pdfformfield\"");
      links += Count(html, "<a href=");
    }
    std::printf("%-50s qpdf: links %d, widgets %d, fields written %d; ours: links %d, fields %d\n", c.File, c.Links,
                c.Widgets, c.Fields, links, fields);
    EXPECT_EQ(fields, c.Fields);
    EXPECT_EQ(links, c.Links);
  }
}

}  // namespace
}  // namespace tests::pdf
