// Page annotations written by hand on a three-page file: form widgets as positioned
// elements, links to pages and web addresses, free text, the guard around each
// annotation, and the text strings and flags they are read with.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/rtl/Exception.h"
#include "tests/vyk/htoffice/pdf/PDFFileBuilder.h"
#include "vyk/htoffice/pdf/PDFAnnotations.h"
#include "vyk/htoffice/pdf/PDFDictionary.h"
#include "vyk/htoffice/pdf/PDFDocument.h"
#include "vyk/htoffice/pdf/PDFPage.h"
#include "vyk/htoffice/pdf/PDFWarnings.h"
#include "vyk/htutils/Numbers.h"

namespace tests::pdf {
namespace {

using namespace vyk;

std::vector<std::string> Warnings;
void KeepWarning(const String& Text) { Warnings.push_back(platform::StringToUtf8(Text)); }

// A widget named Bad fails; one named Own is written by the hook.
bool TestHook(TPDFDocument&, TPDFDictionary& Widget, const TRectF& Rect, const THtMatrixData&, String& Html) {
  const std::string name = Widget.GetString("T");
  if (name == "Bad") throw platform::EConvertError(u"no field here");
  if (name != "Own") return false;
  Html = u"<b>own " + HtFloatToStr(Rect.Left, 2) + u"</b>";
  return true;
}

class PDFAnnotationsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Warnings.clear();
    PdfPageWarningSink = KeepWarning;
  }
  void TearDown() override { PdfPageWarningSink = nullptr; }

  // The first page's HTML: 612 by 792 points, the word "Link" at (72, 700) in
  // Helvetica, with Annots; pages 4 and 5 are the second and third.
  std::string Page(std::string_view Annots, bool Editable = false, bool Hook = false) {
    TPdfFileBuilder b;
    b.Obj(1, "<< /Type /Catalog /Pages 2 0 R /Dests << /Chap [5 0 R /Fit] >> >>");
    b.Obj(2, "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >>");
    b.Obj(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 6 0 R "
             "/Resources << /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >> "
             "/Annots " + std::string(Annots) + " >>");
    b.Obj(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
    b.Obj(5, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
    b.Stream(6, "", "BT /F1 10 Tf 72 700 Td (Link) Tj ET");
    const auto doc = OpenPdf(b.Finish());
    doc->EditableFormFields = Editable;
    if (Hook) doc->FFormFieldHook = TestHook;
    return platform::StringToUtf8(doc->Pages(0)->GetHTML());
  }
};

constexpr std::string_view kField =
    "/Subtype /Widget /FT /Tx /T (Name) /DA (/Helv 12 Tf 0 0 1 rg) /Rect [72 700 272 720]";

TEST_F(PDFAnnotationsTest, ATextFieldIsAPositionedParagraphInItsAppearance) {
  EXPECT_NE(Page("[<< " + std::string(kField) + " /V (Smith) >>]")
                .find("<p class=\"pdfformfield\" name=\"Name\" style=\"margin:0;position:absolute;left:96px;"
                      "top:96px;width:267px;font-size:16px;color:#0000ff;\">Smith</p>"),
            std::string::npos);
  // Without a value there is nothing to show, unless the fields are editable.
  const std::string empty = Page("[<< " + std::string(kField) + " /V () >>]");
  EXPECT_EQ(empty.find("pdfformfield"), std::string::npos) << empty;
  EXPECT_NE(Page("[<< " + std::string(kField) + " /V (a\"b) >>]", true)
                .find("<input type=\"text\" class=\"pdfformfield\" name=\"Name\" style=\"margin:0;position:absolute;"
                      "left:96px;top:96px;width:267px;font-size:16px;color:#0000ff;\" value=\"a&quot;b\"/>"),
            std::string::npos);
  // A /DA that is no content keeps what it read before the failure.
  EXPECT_NE(Page("[<< /Subtype /Widget /T (N) /V (v) /DA (1 0 0 rg <<) /Rect [0 0 10 10] >>]").find("color:#ff0000;\">v"),
            std::string::npos);
  EXPECT_TRUE(Warnings.empty()) << Warnings[0];
}

TEST_F(PDFAnnotationsTest, WhichWidgetsAreWritten) {
  struct TCase {
    std::string_view Keys;
    bool Written;
  };
  const TCase cases[] = {
      {"/F 2", false},  {"/F 32", false}, {"/F 34", false}, {"/F 2.5", true}, {"/F 4", true},
      {"/F -2", true},  {"/FT /Ch", false}, {"/FT /Sig", false}, {"/FT /Tx", true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Keys);
    const std::string html =
        Page("[<< /Subtype /Widget /T (N) /V (value) /Rect [72 700 272 720] " + std::string(c.Keys) + " >>]");
    EXPECT_EQ(html.find(">value</p>") != std::string::npos, c.Written) << html;
  }
  // No /FT at all is a text field.
  EXPECT_NE(Page("[<< /Subtype /Widget /T (N) /V (value) /Rect [72 700 272 720] >>]").find(">value</p>"),
            std::string::npos);
}

TEST_F(PDFAnnotationsTest, AButtonCarriesItsCaption) {
  const std::string html =
      Page("[<< /Subtype /Widget /FT /Btn /T <FEFF004F004B> /MK << /CA (Go <now>) >> /Rect [0 782 30 792] >>]");
  EXPECT_NE(html.find("<button class=\"pdfformfield\" name=\"OK\" style=\"margin:0;position:absolute;left:0px;"
                      "top:0px;width:40px;\">Go &lt;now&gt;</button>"),
            std::string::npos)
      << html;
}

TEST_F(PDFAnnotationsTest, LinksToPagesAndFilteredAddresses) {
  struct TCase {
    std::string_view Target;
    std::string_view Href;
  };
  const TCase cases[] = {
      {"/Dest [5 0 R /XYZ 0 0 0]", "#pdfpage2"},
      {"/Dest /Chap", "#pdfpage2"},
      {"/Dest (Chap)", "#pdfpage2"},
      {"/A << /S /GoTo /D (Chap) >>", "#pdfpage2"},
      {"/A << /S /GoTo /D [4 0 R /Fit] >>", "#pdfpage1"},
      {"/A << /S /URI /URI (https://example.org/a?b=1&c=2) >>", "https://example.org/a?b=1&amp;c=2"},
      {"/A << /S /URI /URI (javascript:alert\\(1\\)) >>", ""},
      {"/Dest /Missing", ""},
      {"/Dest [99 0 R /Fit]", ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Target);
    const std::string html = Page("[<< /Subtype /Link /Rect [70 695 120 715] " + std::string(c.Target) + " >>]");
    if (c.Href.empty())
      EXPECT_EQ(html.find("<a "), std::string::npos) << html;
    else
      EXPECT_NE(html.find("<a href=\"" + std::string(c.Href) + "\"><text"), std::string::npos) << html;
  }
  // A link elsewhere on the page leaves the word alone.
  EXPECT_EQ(Page("[<< /Subtype /Link /Rect [300 100 400 120] /Dest [5 0 R /Fit] >>]").find("<a "), std::string::npos);
}

TEST_F(PDFAnnotationsTest, AnnotationsWithoutARectangleAreSkipped) {
  const std::string html = Page("[<< /Subtype /Link /Rect [1 2 3] /Dest [5 0 R /Fit] >> << /Subtype /Square >> "
                                "<< " + std::string(kField) + " /V (kept) >>]");
  ASSERT_EQ(Warnings.size(), 1u);
  EXPECT_EQ(Warnings[0], "page 1: annotation 0 has no /Rect of four elements: skipped");
  EXPECT_NE(html.find(">kept</p>"), std::string::npos);
}

TEST_F(PDFAnnotationsTest, TheHookComesFirstAndAFailingAnnotationIsSkipped) {
  const std::string html = Page("[<< /Subtype /Widget /T (Bad) /V (bad) /Rect [0 0 10 10] >> "
                                "<< /Subtype /Widget /T (Own) /V (own) /Rect [72 0 80 10] >> "
                                "<< /Subtype /Widget /T (Plain) /V (plain) /Rect [0 0 10 10] >>]",
                                false, true);
  ASSERT_EQ(Warnings.size(), 1u);
  EXPECT_EQ(Warnings[0], "page 1: annotation 0 is skipped: EConvertError: no field here");
  EXPECT_NE(html.find("<b>own 96</b>"), std::string::npos) << html;
  EXPECT_EQ(html.find(">own</p>"), std::string::npos);
  EXPECT_NE(html.find(">plain</p>"), std::string::npos);
}

TEST_F(PDFAnnotationsTest, FreeTextIsPositionedRichText) {
  const std::string html = Page("[<< /Subtype /FreeText /Rect [72 692 172 722] "
                                "/RC (<body><p>Note <script>x</script></p></body>) >> << /Subtype /FreeText /Rect [0 0 1 1] >>]");
  // The box is 40 pixels high: the text starts 12 above its top of 93.33.
  EXPECT_NE(html.find("left:96px;top:81px;"), std::string::npos) << html;
  EXPECT_NE(html.find("Note "), std::string::npos);
  EXPECT_EQ(html.find("script"), std::string::npos);
}

TEST_F(PDFAnnotationsTest, FieldsStandAfterThePagesSvgWhereABrowserDrawsThem) {
  const std::string html = Page("[<< " + std::string(kField) + " /V (Smith) >>]");
  const size_t svgEnd = html.find("</svg>"), field = html.find("<p class=\"pdfformfield\"");
  ASSERT_NE(field, std::string::npos) << html;
  EXPECT_GT(field, svgEnd) << html;
  // The page's own text stays in the svg.
  EXPECT_LT(html.find(">Link</text>"), svgEnd);
}

// A page whose annotation 7 0 R has the appearances States (and AS) over objects 8 on.
std::string AppearancePage(std::string_view Annot, std::initializer_list<std::string_view> Forms) {
  TPdfFileBuilder b;
  b.Obj(1, "<< /Type /Catalog /Pages 2 0 R >>");
  b.Obj(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  b.Obj(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [7 0 R] "
           "/Resources << /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >> >>");
  b.Obj(7, "<< " + std::string(Annot) + " >>");
  int n = 8;
  for (std::string_view form : Forms) b.Stream(n++, "/Type /XObject /Subtype /Form /BBox [0 0 100 10]", form);
  return platform::StringToUtf8(OpenPdf(b.Finish())->Pages(0)->GetHTML());
}

TEST_F(PDFAnnotationsTest, ANormalAppearanceIsDrawnFittedToTheRectangle) {
  struct TCase {
    std::string_view Annot;
    std::string_view Shows;
  };
  // The forms: 8 says "On", 9 says "Off"; a box of 100 x 10 fitted to 200 x 20 doubles it.
  const TCase cases[] = {
      {"/Subtype /Widget /FT /Tx /T (N) /V (value) /Rect [72 700 272 720] /AP << /N 8 0 R >>", "On"},
      {"/Subtype /Widget /FT /Btn /T (C) /Rect [72 700 272 720] /AS /Off /AP << /N << /On 8 0 R /Off 9 0 R >> >>",
       "Off"},
      {"/Subtype /Highlight /Rect [72 700 272 720] /AP << /N 8 0 R >>", "On"},
      {"/Subtype /Stamp /Rect [72 700 272 720] /F 2 /AP << /N 8 0 R >>", ""},
      {"/Subtype /Stamp /Rect [72 700 272 720] /F 32 /AP << /N 8 0 R >>", ""},
      {"/Subtype /Popup /Rect [72 700 272 720] /AP << /N 8 0 R >>", ""},
      {"/Subtype /Ink /Rect [72 700 272 720] /AP << /N << /On 8 0 R >> >>", ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Annot);
    const std::string html =
        AppearancePage(c.Annot, {"BT /F1 5 Tf 1 2 Td (On) Tj ET", "BT /F1 5 Tf 1 2 Td (Off) Tj ET"});
    // The text starts 2 points right of the rectangle's left edge and 4 above its foot:
    // x 74 pt (98.67 px), baseline 792 - 704 = 88 pt (117.33 px), 10 points high.
    const bool shown = !c.Shows.empty();
    EXPECT_EQ(html.find(">" + std::string(c.Shows) + "</text>") != std::string::npos, shown) << html;
    if (shown) {
      EXPECT_NE(html.find("y=\"117.3\" x=\"98.7\""), std::string::npos) << html;
      // Drawn, so no element stands for the field as well.
      EXPECT_EQ(html.find("pdfformfield"), std::string::npos) << html;
    }
  }
  EXPECT_TRUE(Warnings.empty()) << Warnings[0];
}

// A hex string answers its bytes as a literal one does: rich text written in hex keeps
// its text (it was lost, the annotation writing nothing).
TEST_F(PDFAnnotationsTest, FreeTextRichTextInAHexStringKeepsItsText) {
  const std::string html = Page("[<< /Subtype /FreeText /Rect [72 692 172 722] /RC <3C626F64793E3C703E486578206E6F74653C2F703E3C2F626F64793E> >>]");
  EXPECT_NE(html.find("left:96px;top:81px;"), std::string::npos) << html;
  EXPECT_NE(html.find("Hex note"), std::string::npos) << html;
}

TEST(PDFObjects, AHexStringAnswersItsBytesAsItsValue) {
  TPDFHexString hex(nullptr, THtBytes{0x41, 0x00, 0xFF});
  EXPECT_EQ(hex.AsString(), std::string("A\0\xFF", 3));
  TPDFDictionary dict(nullptr);
  dict.Add("T", std::make_unique<TPDFHexString>(nullptr, THtBytes{'h', 'i'}));
  EXPECT_EQ(dict.GetString("T"), "hi");
}

TEST(PDFAnnotationStrings, FillerBytesAndTextStrings) {
  EXPECT_EQ(StripAESPadding(THtBytes{0x41, 0x42, 0x02, 0x02}), (THtBytes{0x41, 0x42}));
  EXPECT_EQ(StripAESPadding(THtBytes{0x41, 0x42, 0x02, 0x03}), (THtBytes{0x41, 0x42, 0x02, 0x03}));
  EXPECT_EQ(StripAESPadding(THtBytes{0x41, 0x00}), (THtBytes{0x41, 0x00}));
  EXPECT_EQ(StripAESPadding(THtBytes{0x03, 0x03}), (THtBytes{0x03, 0x03}));
  EXPECT_EQ(StripAESPadding(THtBytes{}), THtBytes{});
  struct TCase {
    THtBytes Bytes;
    std::u16string_view Text;
  };
  const TCase cases[] = {
      {{0xFE, 0xFF, 0x00, 0x4E, 0x00, 0xE4}, u"N\u00E4"},
      {{0xFF, 0xFE, 0x4E, 0x00, 0xE4, 0x00}, u"N\u00E4"},
      {{0xEF, 0xBB, 0xBF, 0x4E, 0xC3, 0xA4}, u"N\u00E4"},
      {{0xEF, 0xBB, 0xBF, 0x4E, 0xC3}, u""},
      // Without a mark: PDFDocEncoding (0x80 is a bullet, 0xE4 a-umlaut).
      {{0x80, 0xE4}, u"\u2022\u00E4"},
      {{0x41, 0x00, 0x42, 0x00}, u"A B "},
      {{0xFE, 0xFF, 0x00, 0x00, 0x00, 0x41}, u" A"},
      {{}, u""},
  };
  for (const TCase& c : cases) EXPECT_EQ(DecodeTextString(c.Bytes), String(c.Text));
}

}  // namespace
}  // namespace tests::pdf
