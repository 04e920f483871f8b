/*
 * Measures a page once, in the constructor, and turns its content into HTML or plain text on
 * request. WritePageHTML writes the page's container and calls WriteSVG, which runs Interpret into
 * a TPDFPageDrawing and joins the pieces it filled; AsText takes the same path with another matrix
 * and keeps the text alone. Interpret needs the matrix and Contents the constructor set, and
 * leaves ContentData empty afterwards. Both callers then release the decoded streams, so a page
 * drawn again decodes them again.
 */
#include "vyk/htoffice/pdf/PDFPage.h"

#include <cmath>
#include <limits>
#include <string>

#include "platform/rtl/Exception.h"
#include "vyk/htoffice/HtmlLimits.h"
#include "vyk/htoffice/pdf/PDFArray.h"
#include "vyk/htoffice/pdf/PDFDictionary.h"
#include "vyk/htoffice/pdf/PDFDocument.h"
#include "vyk/htoffice/pdf/PDFProcessor.h"
#include "vyk/htoffice/pdf/PDFStreamObject.h"
#include "vyk/htoffice/pdf/PDFWarnings.h"
#include "vyk/htutils/Numbers.h"
#include "vyk/htpdf/PDFCanvas.h"

namespace vyk {

TPDFContentInterpreter PdfContentInterpreter = RunPdfContent;

namespace {

// Halves to even, held inside the 32-bit range: a page may be measured in billions.
int32_t RoundedInt32(double Value) {
  // The first test is negated so that a NaN, which fails every comparison, also returns here and
  // never reaches the cast, where it would be undefined.
  const double r = HtRoundHalfEven(Value);
  if (!(r > std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  if (r >= std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(r);
}

// Deliberately reduced modulo 360 in both directions, so that -270 and 450 turn the
// page as 90 does; the format allows only multiples of 90, others turn it about its
// centre unswapped.
int32_t NormalizedRotation(double Degrees) {
  // Rounding comes before the reduction so that the result stays below 360: 359.6 becomes 360 and
  // then 0. fmod keeps the sign, so -270 stays negative until 360 is added; an infinite angle
  // gives NaN and counts as 0.
  const double r = std::fmod(HtRoundHalfEven(Degrees), 360.0);
  if (std::isnan(r)) return 0;
  return static_cast<int32_t>(r < 0 ? r + 360 : r);
}

// A media box is usable with four numbers; deliberately anything less measures A4.
bool IsUsableBox(TPDFArray* Box) {
  // The constructor reads items 0 to 3 without checks of its own and relies on this test. Items
  // after the fourth are ignored.
  if (!Box || Box->Count() < 4) return false;
  for (size_t i = 0; i < 4; ++i)
    if (!PdfCast<TPDFNumberObject>(Box->Items(i))) return false;
  return true;
}

}  // namespace

TPDFPage::TPDFPage(TPDFDocument* ADocument, TPDFDictionary* APageDict) : Document(ADocument), PageDict(APageDict) {
  PdfSetPageIndex(*PageDict, -1);
  Contents = PageDict->GetObject("Contents");
  Width = kPdfDefaultPageWidth;
  Height = kPdfDefaultPageHeight;
  // The parent is asked only when the page has no MediaBox at all. One that is present but
  // unusable gives the default size, not the parent's box.
  TPDFObject* box = PageDict->GetObject("MediaBox");
  if (!box)
    if (auto* parent = PdfCast<TPDFDictionary>(PageDict->GetObject("Parent"))) box = parent->GetObject("MediaBox");
  if (auto* array = PdfCast<TPDFArray>(box); IsUsableBox(array)) MediaBox = array;
  double x1 = 0, y1 = 0, y2 = 0;
  if (MediaBox) {
    x1 = MediaBox->Items(0)->AsNumber();
    y1 = MediaBox->Items(1)->AsNumber();
    const double x2 = MediaBox->Items(2)->AsNumber();
    y2 = MediaBox->Items(3)->AsNumber();
    // The absolute differences accept corners in either order. A box 612 by 792 points measures
    // 816 by 1056 pixels.
    Width = static_cast<float>(std::fabs(x2 - x1) * 96 / 72);
    Height = static_cast<float>(std::fabs(y1 - y2) * 96 / 72);
  }
  Rotate = NormalizedRotation(PageDict->GetFloat("Rotate", 0));
  PageMatrix.Init(kPdfPointToPixel, 0, 0, -kPdfPointToPixel, 0, Height);
  if (MediaBox) {
    // Shifts a box that does not start at the origin. For [0 100 612 892] the Y offset is about
    // 133.33 + 1056 = 1189.33, so y = 892 lands on row 0 and y = 100 on row 1056. With y2 below
    // y1, y1 is already the top edge and Height is not added.
    PageMatrix.Data[4] = static_cast<float>(-x1 * kPdfPointToPixel);
    PageMatrix.Data[5] = static_cast<float>(y2 > y1 ? y1 * kPdfPointToPixel + Height : y1 * kPdfPointToPixel);
  }
  // The two offsets were written straight into Data, so the flags have to be refreshed by hand.
  PageMatrix.UpdateFlags();
  // Keeps the unturned size, since a quarter turn overwrites Width and Height. An 816 by 1056 page
  // at 90 degrees has its centre (408, 528) moved to the origin, turned, and moved to (528, 408),
  // the centre of the swapped page.
  const float w = Width, h = Height;
  if (Rotate == 90 || Rotate == 270) {
    Width = h;
    Height = w;
    PageMatrix.Translate(-w / 2, -h / 2);
    PageMatrix.Rotate(static_cast<float>(Rotate));
    PageMatrix.Translate(h / 2, w / 2);
  } else if (Rotate != 0) {
    PageMatrix.Translate(-w / 2, -h / 2);
    PageMatrix.Rotate(static_cast<float>(Rotate));
    PageMatrix.Translate(w / 2, h / 2);
  }
}

TPDFPage::~TPDFPage() = default;

THtOfficeDocument* TPDFPage::GetDocument() { return Document; }

TPDFDictionary* TPDFPage::GetResources() const {
  if (auto* own = PdfCast<TPDFDictionary>(PageDict->GetObject("Resources"))) return own;
  auto* parent = PdfCast<TPDFDictionary>(PageDict->GetObject("Parent"));
  return parent ? PdfCast<TPDFDictionary>(parent->GetObject("Resources")) : nullptr;
}

void TPDFPage::LoadContentData() {
  ContentData.clear();
  if (auto* stream = PdfCast<TPDFStreamObject>(Contents)) {
    ContentData = stream->GetDecodedBytes();
    return;
  }
  auto* array = PdfCast<TPDFArray>(Contents);
  if (!array) return;
  for (size_t i = 0; i < array->Count(); ++i) {
    auto* stream = PdfCast<TPDFStreamObject>(array->Items(i));
    if (!stream) continue;
    const THtBytes& bytes = stream->GetDecodedBytes();
    if (bytes.empty()) continue;
    // The 1 counts the separating blank. Joining stops at the first stream that does not fit, even
    // if a later one would, so what remains is an unbroken beginning of the content.
    if (ContentData.size() + bytes.size() + 1 > kPdfMaxPageContent) {
      ReportPageWarning(Document, this,
                        "its content streams join to more than " + std::to_string(kPdfMaxPageContent) +
                            " bytes: the streams from item " + std::to_string(i) + " of /Contents on are left out");
      return;
    }
    // Without the blank, tokens at a stream boundary would fuse: "1 0" followed by "0 rg" would
    // read as "1 00 rg".
    ContentData.push_back(' ');
    ContentData.insert(ContentData.end(), bytes.begin(), bytes.end());
  }
}

void TPDFPage::ReleaseDecodedForms() {
  for (TPDFStreamObject* form : FDecodedForms) form->ReleaseDecoded();
  FDecodedForms = {};
}

void TPDFPage::ReleaseMadeImages() {
  // The list holds plain pointers, so the streams must outlive it. An image noted twice is merely
  // reset twice.
  for (TPDFStreamObject* image : FMadeImages) image->FImage.reset();
  FMadeImages = {};
}

void TPDFPage::ReleaseContentData() {
  ReleaseDecodedForms();
  ReleaseMadeImages();
  if (auto* stream = PdfCast<TPDFStreamObject>(Contents)) {
    stream->ReleaseDecoded();
    return;
  }
  if (auto* array = PdfCast<TPDFArray>(Contents))
    for (size_t i = 0; i < array->Count(); ++i)
      if (auto* stream = PdfCast<TPDFStreamObject>(array->Items(i))) stream->ReleaseDecoded();
}

void TPDFPage::Interpret(const THtMatrixData& Matrix, TPDFPageDrawing& Drawing) {
  try {
    const TPDFContentInterpreter interpret = PdfContentInterpreter;
    if (auto* stream = PdfCast<TPDFStreamObject>(Contents)) {
      // One stream is drawn from its own bytes: a copy would hold the page's content
      // twice while its drawing grows.
      const THtBytes& bytes = stream->GetDecodedBytes();
      // The interpreter reads the bytes by reference, so the pin is held until the call returns.
      const TPDFStreamPin pin(*stream);
      if (interpret) interpret(*this, bytes, GetResources(), Matrix, Drawing);
    } else {
      LoadContentData();
      if (interpret) interpret(*this, ContentData, GetResources(), Matrix, Drawing);
    }
  } catch (const platform::Exception& e) {
    // Dropped before the rethrow, so that a fatal exception leaves no joined content behind
    // either.
    ContentData = THtBytes();
    if (IsFatalException(e)) throw;
    // Deliberately one page left empty rather than the whole document failed.
    Drawing.Svg.Clear();
    Drawing.Text.Clear();
    ReportPageWarning(Document, this,
                      "its content cannot be interpreted (" + DescribeException(e) + "): the page is left empty");
  }
  ContentData = THtBytes();
}

void TPDFPage::WriteSVG(TPDFHtmlBuffer& Builder) {
  TPDFPageDrawing drawing;
  drawing.HtmlMode = true;
  drawing.Svg.SpillPast(Builder.SpillThreshold());
  Interpret(PageMatrix, drawing);
  // A page done holds no decoded stream: a long document's would all stay otherwise.
  ReleaseContentData();
  Builder.Add(u"<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
              u"width=\"100%\" height=\"100%\">");
  Builder.Add(u"<style>image {position:absolute;left:0px;top:0px;width:1px;height:1px;transform-origin:0 0}</style>");
  // SVG paints in document order, so the text lies over the shapes. The form HTML is not SVG and
  // has to follow the closing tag.
  Builder.Grab(drawing.Svg);
  Builder.Grab(drawing.Text);
  Builder.Add(u"</svg>");
  Builder.Grab(drawing.Html);
}

void TPDFPage::WritePageHTML(TPDFHtmlBuffer& Builder) {
  // Width and Height are already swapped for a quarter turn, so an upright page with a rotation of
  // 90 counts as landscape. A square page counts as portrait.
  const bool landscape = Width > Height;
  Document->FCurrentPageMatrix = PageMatrix;
  Builder.Add(u"<doc-section margins=\"0 0 0 0\" size=\"");
  Builder.Add(static_cast<double>(Width), 2, true).Add(u"px ");
  Builder.Add(static_cast<double>(Height), 2, true).Add(u"px");
  Builder.Add(landscape ? u" landscape\"></doc-section>" : u" portrait\"></doc-section>");
  Builder.Add(u"<div class=\"part pdfpage\" ");
  Builder.Add(landscape ? u"data-orientation=\"landscape\"" : u"data-orientation=\"portrait\"");
  Builder.Add(u" data-toc-id=\"pdfpage").Add(PageIndex).Add(u"\" data-index=\"").Add(PageIndex);
  // The container takes whole pixels while the doc-section keeps two decimals: the default 793.7
  // by 1122.5 becomes 794 by 1122, the half going to the even number.
  Builder.Add(u"\" id=\"pdfpage").Add(PageIndex).Add(u"\" style=\"width:").Add(RoundedInt32(Width));
  Builder.Add(u"px;height:").Add(RoundedInt32(Height)).Add(u"px;\">\r\n");
  WriteSVG(Builder);
  Builder.Add(u"\r\n</div>");
  if (Document->StylePageLimit < PageIndex) Document->BuildStyles();
}

namespace {

// The room Builder's limit leaves; raising as Builder itself would.
void HoldToLimitOf(const TFastString& Builder, TPDFHtmlBuffer& Buffer) {
  const int32_t limit = Builder.LengthLimit();
  if (limit == INT32_MAX) return;
  // With a limit of 1000 and 300 already in Builder, the buffer may take 700. The subtraction is
  // done in 64 bits so that it cannot overflow.
  Buffer.SetLengthLimit(int64_t{limit} - Builder.TotalLength(), [](int32_t) { RaiseHtmlTooLarge(); });
}

}  // namespace

void TPDFPage::WriteSVG(TFastString& Builder) {
  TPDFHtmlBuffer buffer;
  HoldToLimitOf(Builder, buffer);
  WriteSVG(buffer);
  // Builder is changed only here, so an exception while drawing leaves it without a partial page.
  buffer.MoveTo(Builder);
}

void TPDFPage::WritePageHTML(TFastString& Builder) {
  TPDFHtmlBuffer buffer;
  HoldToLimitOf(Builder, buffer);
  WritePageHTML(buffer);
  buffer.MoveTo(Builder);
}

String TPDFPage::GetHTML() {
  TPDFHtmlBuffer builder(65535);
  WritePageHTML(builder);
  return builder.AsString();
}

// The callback is not used. The identity matrix leaves positions in points with Y pointing up, and
// content that fails with a non-fatal exception gives an empty string and a page warning.
String TPDFPage::AsText(const THtTextCallback&) {
  TPDFPageDrawing drawing;
  drawing.HtmlMode = false;
  Interpret(HtIdentityMatrix(), drawing);
  ReleaseContentData();
  return drawing.Text.AsString();
}

}  // namespace vyk
