// List items the HTML import writes, on paper: written back by the DOCX reader and
// converted to a PDF, a bullet item's wrapped lines start where its first line's text
// starts, as in the source's own PDF (pdftotext -bbox).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "conversion/xWeb.h"
#include "platform/rtl/String.h"
#include "tarnel/xVyk.h"
#include "tests/support/TestSupport.h"
#include "tests/tarnel/PdfTestSupport.h"
#include "tests/tarnel/PdfWordBoxes.h"
#include "tests/vyk/htoffice/docx/DocxTestSupport.h"
#include "vyk/htmlcss/StyleIndexer.h"
#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htoffice/docx/DOCXDocument.h"
#include "vyk/htoffice/docx/DOCXNode.h"
#include "vyk/htutils/FastString.h"

namespace tarnel::tests {
namespace {

namespace fs = std::filesystem;

// The first word of the line below Word's.
const TWord* NextLineStart(const std::vector<TWord>& Words, const TWord& Word) {
  const TWord* best = nullptr;
  for (const TWord& w : Words)
    if (w.Y > Word.Y + 2 && (!best || w.Y < best->Y - 0.5 || (std::fabs(w.Y - best->Y) <= 0.5 && w.X < best->X)))
      best = &w;
  return best;
}

// Source laid out as the driver lays it out, imported, and written back as HTML.
void WriteBack(const fs::path& Source, const fs::path& Html) {
  const String source = platform::Utf8ToString(Source.string());
  vyk::THtDocument doc(RecordingCanvasFor(source), false);
  doc.LoadfromFile(source);
  doc.CalcSize(794, 0);
  doc.GeneratePagesForPrint(0, 0, false, 0);
  auto docx = std::make_unique<vyk::TDOCXDocument>();
  docx->LoadFromBytes(::tests::office::DocxBytes(::tests::office::DocumentPart("")));
  docx->ImportElement(&doc);
  vyk::TFastString body;
  static_cast<vyk::TDOCXNode*>(docx->BodyNode())->AsHTML(body);
  std::ofstream file(Html, std::ios::binary);
  file << "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><style>"
       << platform::StringToUtf8(docx->GetStyles() + docx->FStyleIndexer->AsCSS()) << "</style></head><body>"
       << "<div class=\"docbody part\">" << platform::StringToUtf8(body.AsString()) << "</div></body></html>";
}

TEST(DocxImportLists, ABulletItemsWrappedLinesStartUnderItsText) {
  const ::tests::TempDir work;
  const fs::path source = work.Path() / "list.html";
  {
    std::ofstream file(source, std::ios::binary);
    file << "<!DOCTYPE html><html><body style=\"font-family:'Liberation Serif';font-size:16px\"><p>Delta</p><ul>"
            "<li>Alpha starts an item whose text runs long enough to wrap onto a second line of the page, so that "
            "the words of that second line show where wrapped lines stand beside the first one.</li>"
            "<li>Bravo is short.</li></ul>"
            "<ol><li>Charlie starts a numbered item whose text also runs long enough to wrap onto a second line of "
            "the page, so that the words of that line show where its wrapped lines stand.</li></ol></body></html>";
  }
  const fs::path sourcePdf = work.Path() / "source.pdf", html = work.Path() / "back.html", pdf = work.Path() / "back.pdf";
  ASSERT_TRUE(conversion::HtmlToPdfProc(platform::Utf8ToString(source.string()), platform::Utf8ToString(sourcePdf.string())));
  WriteBack(source, html);
  ASSERT_TRUE(conversion::HtmlToPdfProc(platform::Utf8ToString(html.string()), platform::Utf8ToString(pdf.string())));
  const std::vector<TWord> before = Words(sourcePdf), after = Words(pdf);
  // Positions are taken from a plain paragraph's start: the written-back page's origin
  // is not the source's.
  const TWord* plainWas = Find(before, "Delta");
  const TWord* plainIs = Find(after, "Delta");
  ASSERT_TRUE(plainWas && plainIs);
  for (const char* first : {"Alpha", "Bravo"}) {
    SCOPED_TRACE(first);
    const TWord* was = Find(before, first);
    const TWord* is = Find(after, first);
    ASSERT_TRUE(was && is);
    // The item's text starts where the source's does: the label's tab reaches the
    // hanging indent, where a blank after it stopped 10 pt short.
    EXPECT_NEAR(is->X - plainIs->X, was->X - plainWas->X, 1.0);
  }
  const TWord* alpha = Find(after, "Alpha");
  const TWord* below = NextLineStart(after, *alpha);
  ASSERT_TRUE(below);
  EXPECT_NEAR(below->X, alpha->X, 0.5) << below->Text;
  // The bullet stands in the hanging room, left of the text.
  const TWord* bullet = Find(after, "\u2022");
  ASSERT_TRUE(bullet);
  EXPECT_LT(bullet->X, alpha->X - 5);
  EXPECT_GT(bullet->X, plainIs->X - 1);
}

}  // namespace
}  // namespace tarnel::tests
