// Text drawn through the PDF canvas comes back from pdftotext as it was written:
// accented letters, ligatures, Arabic contextual forms and lam-alef, Hebrew with its
// points, Devanagari conjuncts and Chinese ideographs, each line in a pinned font file.
// Unlike the scene tests, nothing is folded: a compatibility character (a ligature
// character, a presentation form, a Kangxi radical) in place of the text is a fault.
#include <gtest/gtest.h>

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/process/Process.h"
#include "platform/rtl/String.h"
#include "tests/support/TestSupport.h"
#include "tests/vyk/htpdf/PDFTestDocument.h"
#include "tests/vyk/htpdf/PDFTestFonts.h"
#include "vyk/htcanvas/TextRun.h"
#include "vyk/htfonts/OTFFontHeaderTable.h"

namespace vyk::tests {
namespace {

namespace fs = std::filesystem;

std::string Output(const std::string& Command) {
  return ::tests::CommandOutput(Command + " 2>&1");
}

// NFC, without white space and the bidi embedding controls pdftotext puts around a
// right-to-left line: its spacing, line breaks and embeddings are its own.
std::string Canonical(const std::string& Utf8Text) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
  icu::UnicodeString u = nfc->normalize(icu::UnicodeString::fromUTF8(Utf8Text), status);
  icu::UnicodeString kept;
  for (int32_t i = 0; i < u.length(); ++i) {
    const char16_t c = u.charAt(i);
    if (!(c >= 0x202A && c <= 0x202E) && c != 0x200E && c != 0x200F && !(c >= 0x2066 && c <= 0x2069)) kept.append(c);
  }
  u = kept;
  std::string out;
  u.toUTF8String(out);
  std::erase_if(out, [](char c) { return c == ' ' || c == '\n' || c == '\f' || c == '\r'; });
  return out;
}

const std::string kNoto = "/usr/share/fonts/truetype/noto/";

struct TLine {
  const char* Name;
  std::string FontFile;
  const char16_t* Text;
};

const TLine kLines[] = {
    {"Latin accents", kNoto + "NotoSerif-Regular.ttf", u"caf\u00E9 na\u00EFve \u00C5ngstr\u00F6m"},
    {"Latin ligatures", kNoto + "NotoSerif-Regular.ttf", u"fluffy office flow fifty"},
    {"Arabic", kNoto + "NotoNaskhArabic-Regular.ttf", u"\u0633\u0644\u0627\u0645 \u0643\u062A\u0627\u0628"},
    {"Arabic second line", kNoto + "NotoNaskhArabic-Regular.ttf", u"\u0645\u0631\u062D\u0628\u0627 \u0628\u0643\u0645"},
    {"Hebrew", kNoto + "NotoSansHebrew-Regular.ttf", u"\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD"},
    {"Devanagari", kNoto + "NotoSansDevanagari-Regular.ttf", u"\u0928\u092E\u0938\u094D\u0924\u0947 \u0915\u094D\u0937\u092E\u093E"},
    {"Chinese", kCJKFont, u"\u4E2D\u6587\u5B57\u4F53 \u6587\u5316"},
};

TEST(PDFCanvasText, PdftotextGivesBackEveryScriptAsWritten) {
  if (platform::process::FindProgram("pdftotext").empty()) GTEST_SKIP() << "pdftotext is not installed";
  ::tests::TempDir temp;
  TPDFTestDocument doc;
  // A line's family is its font file's path.
  doc.Fonts.FontFileSource = [](std::u16string_view Family, THtFontStyles) {
    return ReadFontFile(platform::StringToUtf8(Family));
  };
  constexpr float kLineHeight = 40;
  THtPDFCanvas& page = doc.AddPage(600, static_cast<int32_t>(kLineHeight * (std::size(kLines) + 1)));
  float top = 10;
  for (const TLine& line : kLines) {
    THtTextStyle style;
    style.Color = 0xFF000000;
    THtFont* font = doc.Fonts.GetFont(platform::Utf8ToString(line.FontFile), 20, {});
    page.DrawString(line.Text, {10, top, 590, top + 30}, font, style, 1, -1);
    top += kLineHeight;
  }
  page.EndScene();
  const fs::path pdf = temp / "text.pdf";
  const std::vector<uint8_t> bytes = doc.Save();
  ::tests::WriteFileText(pdf, PdfText(bytes));
  // Each font names the file embedded, and holds only the glyphs drawn: the whole file
  // with six subsets (a 4 MB CJK face among them) stays small.
  const std::string fonts = Output("pdffonts '" + pdf.string() + "'");
  for (const char* name : {"+NotoSerif-Regular", "+NotoNaskhArabic-Regular", "+NotoSansHebrew-Regular",
                           "+NotoSansDevanagari-Regular", "+DroidSansFallback"})
    EXPECT_NE(fonts.find(name), std::string::npos) << name << "\n" << fonts;
  EXPECT_LT(bytes.size(), 60'000u);

  // Line by line: each line's own stretch of the page (-y and -H in points).
  top = 10;
  for (const TLine& line : kLines) {
    const int y = static_cast<int>(top * 0.75f), h = static_cast<int>(30 * 0.75f);
    const std::string got = Output("pdftotext -x 0 -W 450 -y " + std::to_string(y) + " -H " + std::to_string(h) + " '" +
                                pdf.string() + "' -");
    EXPECT_EQ(Canonical(got), Canonical(platform::StringToUtf8(line.Text))) << line.Name << ": " << got;
    top += kLineHeight;
  }
}

int64_t EarlyClock() { return 3'000'000'000; }
int64_t LateClock() { return 3'100'000'000; }

// The same pages written twice, whatever the clock says, are the same file: embedded
// fonts keep their dates, and their subset tags come from the glyphs drawn.
TEST(PDFCanvasText, SamePagesGiveTheSameFile) {
  auto write = [] {
    TPDFTestDocument doc;
    doc.Fonts.FontFileSource = PinnedFontFile;
    THtPDFCanvas& page = doc.AddPage(400, 200);
    THtTextStyle style;
    style.Color = 0xFF000000;
    page.DrawString(u"Same bytes", {10, 10, 390, 40}, doc.Fonts.GetFont(u"Arial", 20, {}), style, 1, -1);
    page.DrawString(u"\u65E5\u672C\u8A9E", {10, 60, 390, 90}, doc.Fonts.GetFont(u"Noto Sans CJK", 20, {}), style, 1, -1);
    page.EndScene();
    return doc.Save();
  };
  struct TReset {
    ~TReset() { TOTFFontHeaderTable::SetClock(nullptr); }
  } reset;
  TOTFFontHeaderTable::SetClock(EarlyClock);
  const std::vector<uint8_t> first = write();
  TOTFFontHeaderTable::SetClock(LateClock);
  EXPECT_EQ(write(), first);
}

}  // namespace
}  // namespace vyk::tests
