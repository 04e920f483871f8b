// Embedded Type 1 programs drawn by their own encoding, without a ToUnicode map: the
// glyph names of that encoding give the text, in the HTML and in the text mode.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/TestSupport.h"
#include "tests/vyk/htoffice/pdf/PDFFileBuilder.h"
#include "vyk/htoffice/pdf/PDFDocument.h"
#include "vyk/htoffice/pdf/PDFWarnings.h"

namespace tests::pdf {
namespace {

using namespace vyk;

void IgnoreWarning(const String&) {}

// Its encoding: 1 /minus, 2 /parenleftbigg (no character), 12 /fi, 32 /space, 65 /A.
std::string Program() {
  return ReadFileText(DataDir() / "fuzz/type1/builtin-names.t1");
}

// One page showing codes 1, 12, 65, 2 in the font F1, whose dictionary ends with Extra.
std::string File(std::string_view Extra) {
  const std::string program = Program();
  TPdfFileBuilder b;
  b.Obj(1, "<< /Type /Catalog /Pages 2 0 R >>");
  b.Obj(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  b.Obj(3,
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R "
        "/Resources << /Font << /F1 5 0 R >> >> >>");
  b.Stream(4, "", "BT /F1 12 Tf 10 100 Td <010C4102> Tj ET");
  b.Obj(5,
        "<< /Type /Font /Subtype /Type1 /BaseFont /ABCDEF+Seed /FirstChar 1 /LastChar 65 /FontDescriptor 6 0 R " +
            std::string(Extra) + " >>");
  b.Obj(6, "<< /Type /FontDescriptor /FontName /ABCDEF+Seed /Flags 4 /FontFile 7 0 R >>");
  b.Stream(7, "/Length1 " + std::to_string(program.size()) + " /Length2 0 /Length3 0", program);
  return b.Finish();
}

std::string Html(const std::string& Pdf) {
  TPDFDocument doc;
  doc.LoadFromBytes(THtBytes(Pdf.begin(), Pdf.end()));
  return platform::StringToUtf8(doc.GetStyledHTML());
}

std::string Text(const std::string& Pdf) {
  TPDFDocument doc;
  doc.SetTextMode(true);
  doc.LoadFromBytes(THtBytes(Pdf.begin(), Pdf.end()));
  return platform::StringToUtf8(doc.AsText(nullptr));
}

class PDFType1Names : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(Program().empty());
    PdfPageWarningSink = IgnoreWarning;
  }
  void TearDown() override { PdfPageWarningSink = nullptr; }
};

TEST_F(PDFType1Names, TheProgramsNamesGiveTheTextInBothModes) {
  // The ligature reads as its letters, the unnamed glyph keeps its code privately.
  const std::string expected = "\u2212fiA\uE002";
  EXPECT_NE(Html(File("")).find(expected), std::string::npos) << Html(File(""));
  EXPECT_NE(Text(File("")).find(expected), std::string::npos) << Text(File(""));
}

TEST_F(PDFType1Names, AnEncodingOrAToUnicodeMapOfTheFileWins) {
  // WinAnsi reads code 65 as A and knows no code 12: the program's names are not asked.
  const std::string ansi = Text(File("/Encoding /WinAnsiEncoding"));
  EXPECT_EQ(ansi.find("fi"), std::string::npos) << ansi;
  EXPECT_EQ(ansi.find("\u2212"), std::string::npos) << ansi;
  EXPECT_NE(ansi.find('A'), std::string::npos) << ansi;
}

}  // namespace
}  // namespace tests::pdf
