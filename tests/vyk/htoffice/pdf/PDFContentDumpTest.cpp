// The SVG of small content streams, each on a page of 75 by 75 points, compared with
// the pinned files in tests/data/pdf/content-dumps/ (one output item a line; the files
// are standalone SVG, so that rsvg-convert shows what they draw). A mismatch leaves the
// new text beside the test's temporary folder as <name>.actual.svg under
// TESSIVO_PDF_DUMPS when that is set.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/TestSupport.h"
#include "tests/vyk/htoffice/pdf/PDFFileBuilder.h"
#include "tests/vyk/htoffice/pdf/PDFTestSupport.h"
#include "vyk/htoffice/pdf/PDFDocument.h"
#include "vyk/htoffice/pdf/PDFPage.h"

namespace tests::pdf {
namespace {

namespace fs = std::filesystem;

struct TDumpCase {
  const char* Name;
  const char* Content;
};

const TDumpCase kDumpCases[] = {
    {"fills", "1 0 0 rg 5 5 30 30 re f 0 0.5 1 rg 40 5 30 30 re f 45 10 10 10 re f 0.5 g 5 40 m 70 40 l 37 70 l h f"},
    {"strokes", "0 0 1 RG 1 w 5 10 m 70 10 l S 3 w 5 25 m 70 25 l S 1 0 0 RG 6 w 5 45 m 35 70 l 70 45 l S"},
    {"dashes", "2 w [4] 0 d 5 10 m 70 10 l S [6 2] 0 d 5 30 m 70 30 l S [] 0 d 5 50 m 70 50 l S"},
    {"clip-rect", "q 10 10 40 40 re W n 0 0.6 0 rg 0 0 75 75 re f Q 1 0 0 rg 60 60 10 10 re f"},
    {"clip-nested", "q 5 5 65 65 re W n q 20 20 35 35 re W n 0 0 1 rg 0 0 75 75 re f Q 1 0.5 0 rg 0 0 30 30 re f Q"},
    {"clip-reopened",
     "q 10 10 55 55 re W n 0 0 1 rg 0 0 40 40 re f Q q 10 10 55 55 re W n 1 0 0 rg 35 35 40 40 re f Q"},
    {"even-odd",
     "0.6 0 0.6 rg 5 5 65 65 re 20 20 35 35 re f* q 5 5 65 65 re 20 20 35 35 re W* n 0 0 0 rg 0 30 75 15 re f Q"},
    {"transforms",
     "q 1 0 0 1 37.5 37.5 cm 0.7071 0.7071 -0.7071 0.7071 0 0 cm 0 0.5 0 rg -15 -15 30 30 re f "
     "q 0.5 0 0 0.5 0 0 cm 1 1 0 rg -15 -15 30 30 re f Q Q"},
    {"curves", "0.2 0.4 0.8 rg 5 37 m 5 70 70 70 70 37 c 70 5 5 5 v h f 1 0 0 RG 2 w 5 5 m 37 70 70 5 y S"},
    {"fill-and-stroke",
     "4 w 0 0 1 RG 1 1 0 rg 10 10 25 25 re B 0 0 1 rg 45 10 20 20 re b "
     "1 0 0 RG 0.8 g 10 45 25 25 re 15 50 15 15 re B* 45 45 20 20 re B*"},
    {"colour-operators",
     "0 1 1 0 k 5 5 20 20 re f 0.25 g 30 5 20 20 re f 0.1 0.9 0.1 rg 55 5 15 20 re f "
     "/DeviceGray cs 0.75 sc 5 30 65 10 re f 0 0 0 RG 2 w 5 55 m 70 55 l S"},
};

class PDFContentDump : public ::testing::TestWithParam<TDumpCase> {};

std::string Readable(std::string Svg) {
  for (char& ch : Svg)
    if (ch == '\r') ch = '\n';
  return Svg;
}

TEST_P(PDFContentDump, TheSvgIsThePinnedOne) {
  const TDumpCase& c = GetParam();
  TPdfFileBuilder b;
  b.Obj(1, "<< /Type /Catalog /Pages 2 0 R >>");
  b.Obj(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  b.Obj(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 75 75] /Contents 4 0 R >>");
  b.Stream(4, "", c.Content);
  const auto document = OpenPdf(b.Finish());
  ASSERT_EQ(document->PageCount(), 1);
  const std::string svg = Readable(StandalonePageSvg(*document, *document->Pages(0), 100, 100)) + "\n";
  const fs::path pinned = DataDir() / "pdf" / "content-dumps" / (std::string(c.Name) + ".svg");
  const std::string expected = fs::exists(pinned) ? ReadFileText(pinned) : std::string();
  if (svg != expected)
    if (const char* keep = std::getenv("TESSIVO_PDF_DUMPS"))
      WriteFileText(fs::path(keep) / (std::string(c.Name) + ".actual.svg"), svg);
  EXPECT_EQ(svg, expected);
}

INSTANTIATE_TEST_SUITE_P(Streams, PDFContentDump, ::testing::ValuesIn(kDumpCases),
                         [](const ::testing::TestParamInfo<TDumpCase>& Info) {
                           std::string name;
                           for (const char* p = Info.param.Name; *p; ++p) name += *p == '-' ? '_' : *p;
                           return name;
                         });

}  // namespace
}  // namespace tests::pdf
