// Real documents through the DOCX reader's HTML import: every HTML manual Debian
// packages install under /usr/share/doc, laid out at 794 pixels, imported into an
// empty package's body and written back as HTML by the reader's own node classes,
// converts to a PDF whose words (pdftotext) follow the words of the source's own PDF
// in order (at least 98%; known shortfalls of the reading order below), with as many
// table cells and pictures as the source.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "conversion/xWeb.h"
#include "platform/rtl/String.h"
#include "tarnel/xVyk.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WordOrder.h"
#include "tests/support/ZipWriter.h"
#include "tests/tarnel/PdfTestSupport.h"
#include "tests/vyk/htmldraw/document/InstalledManuals.h"
#include "vyk/htcanvas/Image.h"
#include "vyk/htmlcss/BaseElementStyle.h"
#include "vyk/htmlcss/StyleIndexer.h"
#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htmldraw/element/Element.h"
#include "vyk/htmldraw/element/ImageElement.h"
#include "vyk/htoffice/docx/DOCXDocument.h"
#include "vyk/htoffice/docx/DOCXNode.h"
#include "vyk/htutils/FastString.h"

namespace tarnel::tests {
namespace {

namespace fs = std::filesystem;
using ::tests::TempDir;

constexpr uintmax_t kMaxFileBytes = 4 * 1024 * 1024;
// The corpus runs in this many parts, side by side under ctest.
constexpr int32_t kShards = 8;
constexpr double kMinWordsInOrder = 0.98;

// Manuals known to fall short, kept visible: where the path holds Part, the words in
// order must reach Floor, the words kept (as a multiset) KeptFloor and the words in
// drawing order (pdftotext -raw) RawFloor, and the figures are printed. Read past the
// page's right edge, every manual keeps 98% of its words.
struct TKnownShortfall {
  const char* Part;
  const char* Reason;
  double Floor;
  double KeptFloor;
  double RawFloor;
};
// Where pdftotext reads the two PDFs' columns differently.
constexpr const char* kColumnReading =
    "the navigation column is a table cell beside the content, and pdftotext reads its lines and the content's in "
    "turns where their heights meet, which they do elsewhere than in the source; in drawing order the words follow";
constexpr TKnownShortfall kKnownShortfalls[] = {
    // The more particular rows first: the first row whose part the path holds applies.
    {"/libxslt1-dev/html/EXSLT/index.html", kColumnReading, 0.61, 0.99, 0.98},
    {"/libxslt1-dev/html/EXSLT/APIsymbols.html", kColumnReading, 0.72, 0.99, 0.98},
    {"/libxslt1-dev/html/EXSLT/help.html", kColumnReading, 0.81, 0.99, 0.98},
    {"/libxslt1-dev/html/help.html", kColumnReading, 0.83, 0.99, 0.98},
    // Its rows now stand 2 px apart, as the source's do, and the navigation column's lines
    // meet the content's at other heights; in drawing order 98%.
    {"/libxslt1-dev/html/APIchunk0.html", kColumnReading, 0.89, 0.99, 0.98},
    // Its empty cells and bordered blocks come back as high as the source's, and the
    // navigation column's lines meet the content's at other heights; in drawing order 98%.
    {"/libxslt1-dev/html/docbook.html", kColumnReading, 0.89, 0.99, 0.98},
    {"/libxslt1-dev/html/html/",
     "a pre's long lines run past the page's right edge in the source's own PDF, which so loses their ends (read "
     "past the edge, every word comes back), while the written-back body wraps them (a paragraph cannot refuse to "
     "wrap); pdftotext reads their tab-aligned columns, and the navigation column, in turns",
     0.86, 0.92, 0},
    // Its numbered questions' text starts at their hanging indent, as Word's does.
    {"/libxslt1-dev/html/FAQ.html", kColumnReading, 0.84, 0.99, 0.98},
    {"/libxslt1-dev/",
     "as EXSLT/index.html; some pages' source PDFs also lose the ends of lines past the page's right edge",
     0.90, 0.96, 0},
    {"/nodejs/api/",
     "tables of several columns take the grid's widths and break their lines elsewhere, and pdftotext reads some "
     "rows column by column; intl lowest",
     0.96, 0.98, 0},
    {"/libffi8/html/Index.html",
     "its index rows stand as far apart as the source's (their cell spacing comes back), but the written-back body "
     "starts 17 pt lower on the first page, so the break falls eight rows earlier and pdftotext reads the two "
     "columns of the rows at the break in turns",
     0.97, 0.99, 0.97},
    {"/libjs-underscore/index.html",
     "the source's own PDF runs its text past the page's right edge and loses the ends of those lines (read past "
     "the edge, 98% in order and every word kept)",
     0.96, 0.97, 0},
};

const TKnownShortfall* KnownShortfall(const fs::path& File) {
  for (const TKnownShortfall& k : kKnownShortfalls)
    if (File.string().find(k.Part) != std::string::npos) return &k;
  return nullptr;
}

// The share of A's words that B holds, counted as multisets.
double WordsKept(const std::vector<std::string>& A, const std::vector<std::string>& B) {
  if (A.empty()) return 1;
  std::unordered_map<std::string, int64_t> left;
  for (const std::string& w : B) ++left[w];
  size_t kept = 0;
  for (const std::string& w : A)
    if (auto it = left.find(w); it != left.end() && it->second > 0) {
      --it->second;
      ++kept;
    }
  return double(kept) / double(A.size());
}

String U16(const fs::path& Path) { return platform::Utf8ToString(Path.string()); }

// Words of Text, ASCII letters lower-cased, split at white space and ASCII punctuation.
// List markers are no words: a drawn marker reads as its character, a label as its text,
// and the import turns the one into the other.
std::vector<std::string> Words(const std::string& Text) {
  std::vector<std::string> out;
  std::string word;
  const auto flush = [&] {
    if (!word.empty() && word != "\u2022" && word != "\u25e6" && word != "\u25aa") out.push_back(word);
    word.clear();
  };
  for (unsigned char c : Text) {
    if (c < 0x80 && !std::isalnum(c))
      flush();
    else
      word += char(std::tolower(c));
  }
  flush();
  return out;
}

// How pdftotext reads a PDF: its page as it reads columns, its page in the order the text
// is drawn, or also what is drawn past the page's right edge (as on a page 100 times as
// wide).
enum class TReading { Page, Drawn, PastTheEdge };

std::vector<std::string> PdfWords(const fs::path& Pdf, const fs::path& Text, TReading Reading = TReading::Page) {
  const char* options = Reading == TReading::Drawn         ? "-raw "
                        : Reading == TReading::PastTheEdge ? "-x 0 -y 0 -W 59600 -H 842 "
                                                           : "";
  if (!RunTool(std::string("pdftotext -enc UTF-8 ") + options + "'" + Pdf.string() + "' '" + Text.string() + "'")
           .empty())
    return {};
  return Words(::tests::ReadFileText(Text));
}

size_t Occurrences(const std::string& Text, const std::string& Part) {
  size_t n = 0;
  for (size_t at = Text.find(Part); at != std::string::npos; at = Text.find(Part, at + 1)) ++n;
  return n;
}

bool Hidden(vyk::TStyledHTMLNode* E) {
  for (vyk::TStyledHTMLNode* n = E; n; n = n->StyledParent())
    if (!n->IsText() && n->BaseStyle() && n->BaseStyle()->Display() == vyk::dsNone) return true;
  return false;
}

// The table cells and loaded pictures of a laid-out document, hidden ones aside.
void CountSource(vyk::THtDocument& Doc, size_t& Cells, size_t& Pictures) {
  Cells = Pictures = 0;
  for (vyk::TElement* e = Doc.Body(); e; e = e->NextElement()) {
    if (e->IsText() || !e->BaseStyle() || Hidden(e)) continue;
    if (e->BaseStyle()->Display() == vyk::dsTableCell && (e->Tag() == u"td" || e->Tag() == u"th")) ++Cells;
    if (vyk::TImageElement* img = vyk::TImageElement::AsImageElement(e); img && img->HI && !img->HI->AsBytes().empty())
      ++Pictures;
  }
}

std::vector<uint8_t> EmptyPackage() {
  const std::string main =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><w:document "
      "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
      "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><w:body/></w:document>";
  const std::string zip = ::tests::ZipArchiveBytes({{"word/document.xml", main}});
  return std::vector<uint8_t>(zip.begin(), zip.end());
}

// The share of Source's words that Back holds in order, by halving: Agrees answers yes
// or no for one share.
double ShareInOrder(const std::vector<std::string>& Source, const std::vector<std::string>& Back) {
  if (Source.empty()) return 1;
  double low = 0, high = 1;
  if (::tests::Agrees(Source, Back, kMinWordsInOrder)) return kMinWordsInOrder;
  for (int i = 0; i < 7; ++i) {
    const double mid = (low + high) / 2;
    (::tests::Agrees(Source, Back, mid) ? low : high) = mid;
  }
  return low;
}

struct TRoundTrip {
  double InOrder = 0, RawInOrder = 0, Kept = 0, WideInOrder = 0, WideKept = 0;
  size_t SourceWords = 0, SourceCells = 0, SourcePictures = 0, Cells = 0, Pictures = 0;
};

// Source as a PDF, and Source imported, written back and converted.
TRoundTrip RoundTrip(const fs::path& Source, const fs::path& Dir) {
  TRoundTrip out;
  const fs::path sourcePdf = Dir / "source.pdf", html = Dir / "imported.html", pdf = Dir / "imported.pdf";
  EXPECT_TRUE(conversion::HtmlToPdfProc(U16(Source), U16(sourcePdf)));
  const std::vector<std::string> source = PdfWords(sourcePdf, Dir / "source.txt");
  out.SourceWords = source.size();
  vyk::THtDocument doc(RecordingCanvasFor(U16(Source)), false);
  doc.LoadfromFile(U16(Source));
  // Paged as the driver pages it, so that the text is styled for print as in the
  // source's PDF.
  doc.CalcSize(794, 0);
  doc.GeneratePagesForPrint(0, 0, false, 0);
  if (!doc.Body()) return out;
  CountSource(doc, out.SourceCells, out.SourcePictures);
  auto docx = std::make_unique<vyk::TDOCXDocument>();
  docx->EmbedImages = true;
  docx->LoadFromBytes(EmptyPackage());
  docx->ImportElement(&doc);
  vyk::TFastString body;
  static_cast<vyk::TDOCXNode*>(docx->BodyNode())->AsHTML(body);
  const std::string written = platform::StringToUtf8(body.AsString());
  const std::string css = platform::StringToUtf8(docx->GetStyles() + docx->FStyleIndexer->AsCSS());
  {
    std::ofstream file(html, std::ios::binary);
    file << "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><style>" << css << "</style></head><body>"
         << "<div class=\"docbody part\">" << written << "</div></body></html>";
  }
  out.Cells = Occurrences(written, "<td");
  EXPECT_TRUE(conversion::HtmlToPdfProc(U16(html), U16(pdf))) << platform::StringToUtf8(HtmlToPdfFailure());
  out.Pictures = ImageCount(pdf);
  out.SourcePictures = std::min(out.SourcePictures, ImageCount(sourcePdf));
  const std::vector<std::string> back = PdfWords(pdf, Dir / "imported.txt");
  out.Kept = WordsKept(source, back);
  out.InOrder = ShareInOrder(source, back);
  // The same in drawing order: where it agrees and the reading does not, pdftotext
  // reads the two PDFs' columns differently (lines of two columns meeting at heights).
  // Past the edge: the source's own PDF draws lines wider than the page, whose ends it
  // loses where the written-back body wraps them.
  const std::vector<std::string> wideSource = PdfWords(sourcePdf, Dir / "source-wide.txt", TReading::PastTheEdge);
  const std::vector<std::string> wideBack = PdfWords(pdf, Dir / "imported-wide.txt", TReading::PastTheEdge);
  out.WideKept = WordsKept(wideSource, wideBack);
  // The other orders only where the page's falls short: each costs a search.
  if (out.InOrder >= kMinWordsInOrder) {
    out.RawInOrder = out.WideInOrder = out.InOrder;
    return out;
  }
  out.RawInOrder = ShareInOrder(PdfWords(sourcePdf, Dir / "source-raw.txt", TReading::Drawn),
                                PdfWords(pdf, Dir / "imported-raw.txt", TReading::Drawn));
  out.WideInOrder = ShareInOrder(wideSource, wideBack);
  return out;
}

class DocxImportRoundTrip : public ::testing::TestWithParam<int32_t> {};

TEST_P(DocxImportRoundTrip, ManualsKeepTheirWordsCellsAndPictures) {
  const std::vector<fs::path> files = vyk::tests::InstalledManuals(kMaxFileBytes);
  if (files.empty()) GTEST_SKIP() << "no HTML manuals installed under /usr/share/doc";
  const TempDir dir;
  for (size_t i = size_t(GetParam()); i < files.size(); i += kShards) {
    SCOPED_TRACE(files[i].string());
    const TRoundTrip r = RoundTrip(files[i], dir.Path());
    // DOCX_ROUND_TRIP_KEEP=<folder> keeps both PDFs and the written-back HTML of each
    // manual there, to look at.
    if (const char* keep = std::getenv("DOCX_ROUND_TRIP_KEEP"); keep && *keep) {
      const fs::path to = fs::path(keep) / files[i].relative_path();
      fs::create_directories(to);
      for (const char* name : {"source.pdf", "imported.pdf", "imported.html"})
        fs::copy_file(dir.Path() / name, to / name, fs::copy_options::overwrite_existing);
    }
    const TKnownShortfall* known = KnownShortfall(files[i]);
    std::printf("round trip: %s: %.3f of %zu words in order, %.3f kept, cells %zu of %zu, pictures %zu of %zu, "
                "%.3f in drawing order, past the edge %.3f in order and %.3f kept%s%s\n",
                files[i].c_str(), r.InOrder, r.SourceWords, r.Kept, r.Cells, r.SourceCells, r.Pictures,
                r.SourcePictures, r.RawInOrder, r.WideInOrder, r.WideKept, known ? ": known shortfall: " : "",
                known ? known->Reason : "");
    EXPECT_GE(r.InOrder, known ? known->Floor : kMinWordsInOrder);
    EXPECT_GE(r.Kept, known ? known->KeptFloor : kMinWordsInOrder);
    if (known) {
      EXPECT_GE(r.RawInOrder, known->RawFloor);
    }
    EXPECT_GE(r.WideKept, kMinWordsInOrder);
    EXPECT_GE(r.Cells, r.SourceCells);
    EXPECT_GE(r.Pictures, r.SourcePictures);
  }
}

INSTANTIATE_TEST_SUITE_P(Shards, DocxImportRoundTrip, ::testing::Range(0, kShards));

}  // namespace
}  // namespace tarnel::tests
