// A page's annotations as HTML over its SVG: links on the text beneath them, free text
// as positioned rich text, and text and button fields as positioned form elements
// whose font size and colour come from running their /DA as content.
#include "vyk/htoffice/pdf/PDFAnnotations.h"

#include <unicode/ucnv.h>

#include <cmath>
#include <memory>

#include "platform/rtl/Exception.h"
#include "vyk/htcanvas/MatrixData.h"
#include "vyk/htmlpars/Attributes.h"
#include "vyk/htmlpars/HtmlOutput.h"
#include "vyk/htoffice/pdf/PDFArray.h"
#include "vyk/htoffice/pdf/PDFDictionary.h"
#include "vyk/htoffice/pdf/PDFDocument.h"
#include "vyk/htoffice/pdf/PDFOutput.h"
#include "vyk/htoffice/pdf/PDFPage.h"
#include "vyk/htoffice/pdf/PDFProcessor.h"
#include "vyk/htoffice/pdf/PDFState.h"
#include "vyk/htoffice/pdf/PDFTextStrings.h"
#include "vyk/htoffice/pdf/PDFWarnings.h"
#include "vyk/htutils/Colors.h"
#include "vyk/htutils/Geometry.h"
#include "vyk/htutils/Numbers.h"

namespace vyk {

namespace {

std::string Num(int64_t Value) { return std::to_string(Value); }

bool IsString(const TPDFObject* Object) {
  return Object && (Object->Kind() == TPDFKind::String || Object->Kind() == TPDFKind::HexString);
}

// Strict UTF-8: a malformed sequence gives false.
bool DecodeUtf8(std::span<const uint8_t> Bytes, String& Text) {
  UErrorCode status = U_ZERO_ERROR;
  UConverter* converter = ucnv_open("UTF-8", &status);
  if (U_FAILURE(status)) return false;
  // Without the stop callback the converter would put substitute characters for malformed bytes
  // and report success.
  ucnv_setToUCallBack(converter, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  // UTF-8 never gives more UTF-16 units than it has bytes (three bytes make one unit, four make
  // two), so this holds the text and a closing NUL.
  Text.resize(Bytes.size() + 1);
  const int32_t length =
      ucnv_toUChars(converter, Text.data(), static_cast<int32_t>(Text.size()),
                    reinterpret_cast<const char*>(Bytes.data()), static_cast<int32_t>(Bytes.size()), &status);
  ucnv_close(converter);
  if (U_FAILURE(status)) return false;
  Text.resize(static_cast<size_t>(length));
  return true;
}

// The page of a destination (an array, or a dictionary's /D) as a link; empty when it
// names no page of the document.
String PageTarget(TPDFDocument& Document, TPDFObject* Dest) {
  const int32_t index = Document.DestPageIndex(Dest);
  // An empty result is what WriteLink takes as no link.
  return index < 0 ? String() : u"#pdfpage" + platform::Utf8ToString(Num(index));
}

// The opening of a field element: its name and position, then the style.
String FieldAttributes(const String& Name, const TRectF& R, const String& Style) {
  // Only the width is set, rounded to whole pixels; the height is left to the content. Style is
  // appended as it stands, so it has to be a list of complete declarations.
  return u" class=\"pdfformfield\" name=\"" + HtEscapeHTML(Name) + u"\" style=\"margin:0;position:absolute;left:" +
         HtFloatToStr(R.Left, 2) + u"px;top:" + HtFloatToStr(R.Top, 2) + u"px;width:" +
         platform::Utf8ToString(Num(static_cast<int64_t>(std::nearbyint(static_cast<double>(R.Right) - R.Left)))) +
         u"px;" + Style + u"\"";
}

}  // namespace

String DecodeTextString(std::span<const uint8_t> Bytes) {
  String text;
  if (Bytes.empty()) return text;
  // The marks are tested before the fallback, since their bytes would also decode as ordinary
  // PDFDocEncoding characters.
  if (Bytes.size() >= 3 && Bytes[0] == 0xEF && Bytes[1] == 0xBB && Bytes[2] == 0xBF) {
    if (!DecodeUtf8(Bytes.subspan(3), text)) return {};
  } else if (Bytes.size() >= 2 && Bytes[0] == 0xFF && Bytes[1] == 0xFE) {
    // An odd byte at the end is half a unit and is dropped.
    for (size_t i = 2; i + 1 < Bytes.size(); i += 2)
      text += static_cast<char16_t>(Bytes[i] | (Bytes[i + 1] << 8));
  } else if (Bytes.size() >= 2 && Bytes[0] == 0xFE && Bytes[1] == 0xFF) {
    text = UTF16BEToString(Bytes.subspan(2));
  } else {
    // Deliberately PDFDocEncoding, as the document's other text strings: a code page
    // of the machine would read the same file differently elsewhere.
    text = DecodePdfTextString(Bytes);
  }
  // Done on the decoded characters, not on the bytes: in UTF-16 a zero byte is half of many
  // ordinary letters.
  for (char16_t& c : text)
    if (c == 0) c = u' ';
  return text;
}

bool HasValidRect(const TPDFDictionary& Annot) {
  auto* rect = PdfCast<TPDFArray>(Annot.GetObject("Rect"));
  if (!rect || rect->Count() < 4) return false;
  // Items follows references, so an element that refers to a missing object fails here too.
  // WriteAnnotationRange relies on this when it reads the four corners without a test for null;
  // whether they are numbers is not checked.
  for (size_t i = 0; i < 4; ++i)
    if (!rect->Items(i)) return false;
  return true;
}

bool IsHiddenWidget(const TPDFDictionary& Annot) {
  auto* flags = PdfCast<TPDFNumberObject>(Annot.GetObject("F"));
  if (!flags) return false;
  const double value = flags->AsNumber();
  // Written so that NaN fails as well; past this point the value is a whole number that fits the
  // conversion.
  if (!(value >= 0 && value <= 2147483647.0) || value != std::floor(value)) return false;
  // 0x02 is Hidden and 0x20 is NoView. Flags of 36 (0x24) hide the widget, while 4, which is Print
  // alone, does not.
  return (static_cast<int64_t>(value) & 0x22) != 0;
}

bool HasNonNullKey(const TPDFDictionary& Dict, std::string_view Key) {
  // A key can be present and still lead nowhere, as with a reference to an object that does not
  // exist.
  return Dict.HasKey(Key) && Dict.GetObject(Key) != nullptr;
}

THtBytes GetFieldBytes(TPDFDocument*, const TPDFDictionary& Dict, std::string_view Key) {
  TPDFObject* value = Dict.GetObject(Key);
  if (!value) return {};
  const std::span<const uint8_t> bytes = value->AsBytes();
  return {bytes.begin(), bytes.end()};
}

// The last byte tells how many to drop, and all of those must equal it: an ending of 03 03 03
// loses three bytes, 01 02 03 stays whole. Sixteen bytes of 0x10 give an empty result.
THtBytes StripAESPadding(std::span<const uint8_t> Bytes) {
  THtBytes bytes(Bytes.begin(), Bytes.end());
  if (bytes.empty()) return bytes;
  const size_t n = bytes.back();
  if (n < 1 || n > 16 || n > bytes.size()) return bytes;
  for (size_t i = bytes.size() - n; i < bytes.size(); ++i)
    if (bytes[i] != n) return bytes;
  bytes.resize(bytes.size() - n);
  return bytes;
}

// Runs the /DA as a small content stream into an output of its own, so nothing reaches this page,
// and reads font size and fill colour from the final state. After a failure that is not fatal, the
// state reached so far still gives the style.
String TPDFOutput::ReadDAStyle(std::span<const uint8_t> DA) {
  TPDFOutput output(Document, Page);
  TPDFProcessor processor(DA, Page, Page ? Page->GetResources() : nullptr, &output);
  try {
    processor.Execute(HtIdentityMatrix());
  } catch (const platform::Exception& e) {
    if (IsFatalException(e)) throw;
    ReportPageWarning(Document, Page,
                      "the /DA of a form field is no content stream (" + DescribeException(e) +
                          "): its style is what was read before the failure");
  }
  const TPDFState& state = *processor.State;
  const String color = u"color:" + HtColorToHTML(state.FillColor) + u";";
  // In a /DA, size 0 asks the viewer to choose a size, so none is written.
  if (state.FontSize == 0) return color;
  // Points to CSS pixels, 96 to 72: size 12 becomes about 16px.
  return u"font-size:" + HtFloatToStr(state.FontSize * 1.3333, 2) + u"px;" + color;
}

void TPDFOutput::AddHtmlItem(const String& Html) {
  TPDFOutputItem* item = AddItem(okText);
  item->Body = Html;
  // Marks the body as finished markup, so callers must have escaped any text they put in it.
  item->Html = true;
}

void TPDFOutput::WriteAnnotations(TPDFArray& Annots, const THtMatrixData& PageMatrix) {
  const size_t count = Annots.Count();
  for (size_t i = 0; i < count; ++i) {
    const int32_t index = static_cast<int32_t>(i);
    try {
      // One annotation per call, so that an exception costs just that annotation and the loop goes
      // on with the next; fatal ones still end it.
      WriteAnnotationRange(Annots, PageMatrix, index, index);
    } catch (const platform::Exception& e) {
      if (IsFatalException(e)) throw;
      ReportPageWarning(Document, Page, "annotation " + Num(index) + " is skipped: " + DescribeException(e));
    }
  }
}

void TPDFOutput::WriteAnnotationRange(TPDFArray& Annots, const THtMatrixData& PageMatrix, int32_t First,
                                      int32_t Last) {
  for (int32_t i = First; i <= Last; ++i) {
    auto* annot = PdfCast<TPDFDictionary>(Annots.Items(static_cast<size_t>(i)));
    if (!annot) continue;
    const std::string subtype = annot->GetString("Subtype");
    if (!HasValidRect(*annot)) {
      // Only the kinds written below are worth a warning; others would have given nothing anyway.
      if (subtype == "Link" || subtype == "FreeText" || subtype == "Widget")
        ReportPageWarning(Document, Page, "annotation " + Num(i) + " has no /Rect of four elements: skipped");
      continue;
    }
    auto* rect = PdfCast<TPDFArray>(annot->GetObject("Rect"));
    auto corner = [&](size_t k) { return static_cast<float>(rect->Items(k)->AsNumber()); };
    const TRectF r = PageMatrix.TransformRect(TRectF{corner(0), corner(1), corner(2), corner(3)});
    if (subtype == "Link") {
      WriteLink(*annot, r);
    } else if (subtype == "FreeText") {
      // Deliberately the drawn appearance alone where the page drew one: its text twice
      // would overprint.
      if (FDrawnAppearances.count(annot)) continue;
      const std::string rich = annot->GetString("RC");
      if (rich.empty()) continue;
      // The text is placed higher than its rectangle by 30% of the height: a box from 100 to 120
      // starts its text at 94.
      const String html = FreeTextRichHTML(platform::Utf8ToString(rich), r.Left, r.Top - (r.Bottom - r.Top) * 0.3);
      if (!html.empty()) AddHtmlItem(html);
    } else if (subtype == "Widget") {
      WriteWidget(*annot, r, PageMatrix);
    }
  }
}

// Takes the target from /Dest, or from the action /A when /Dest is no array, string or name. A
// /Dest of those kinds that leads to no page gives no link, even when there is an action.
void TPDFOutput::WriteLink(TPDFDictionary& Annot, const TRectF& R) {
  if (!Document) return;
  String target;
  TPDFObject* dest = Annot.GetObject("Dest");
  if (PdfCast<TPDFArray>(dest)) {
    target = PageTarget(*Document, dest);
  } else if (IsString(dest) || (dest && dest->Kind() == TPDFKind::Name)) {
    target = PageTarget(*Document, Document->FindNamedDestination(dest, Annot.FObjNum, Annot.FGenNum));
  } else if (auto* action = PdfCast<TPDFDictionary>(Annot.GetObject("A"))) {
    // A URI wins over a destination in the same action. A /D that is no array is looked up by
    // name, with the annotation's object and generation numbers.
    if (TPDFObject* uri = action->GetObject("URI")) {
      target = DecodeTextString(uri->AsBytes());
    } else if (action->HasKey("D")) {
      TPDFObject* d = action->GetObject("D");
      if (!PdfCast<TPDFArray>(d)) d = Document->FindNamedDestination(d, Annot.FObjNum, Annot.FGenNum);
      target = PageTarget(*Document, d);
    }
  }
  if (!target.empty()) SetLinkTarget(R, target);
}

// Writes a form field as HTML. The hook comes before every other test, so it also sees hidden
// widgets and kinds of field not written here; when it returns false, the normal path follows.
void TPDFOutput::WriteWidget(TPDFDictionary& Widget, const TRectF& R, const THtMatrixData& PageMatrix) {
  if (Document && Document->FFormFieldHook) {
    String html;
    if (Document->FFormFieldHook(*Document, Widget, R, PageMatrix, html)) {
      AddHtmlItem(html);
      return;
    }
  }
  if (IsHiddenWidget(Widget)) return;
  // A field whose appearance the page drew shows as drawn; only an editable text field
  // is written over it.
  const bool drawn = FDrawnAppearances.count(&Widget) > 0;
  const std::string type = Widget.GetString("FT");
  // A drawn button stops here in either mode, while a drawn text field goes on when fields are
  // editable.
  if (drawn && !(type != "Btn" && Document && Document->EditableFormFields)) return;
  // A widget without /FT of its own is handled as a text field; other types, such as choice
  // fields, are left out.
  if (type != "Tx" && type != "Btn" && !type.empty()) return;
  auto field = [&](std::string_view Key) {
    return HasNonNullKey(Widget, Key) ? DecodeTextString(GetFieldBytes(Document, Widget, Key)) : String();
  };
  const String name = field("T");
  const String style = HasNonNullKey(Widget, "DA") ? ReadDAStyle(GetFieldBytes(Document, Widget, "DA")) : String();
  if (type == "Btn") {
    String caption;
    if (auto* look = PdfCast<TPDFDictionary>(Widget.GetObject("MK")); look && HasNonNullKey(*look, "CA"))
      caption = DecodeTextString(GetFieldBytes(Document, *look, "CA"));
    AddHtmlItem(u"<button" + FieldAttributes(name, R, style) + u">" + HtEncodeEntities(caption) + u"</button>");
    return;
  }
  const String value = field("V");
  // An editable field is written even when empty, so that there is something to type into; a fixed
  // one only when it has a value.
  if (Document && Document->EditableFormFields) {
    AddHtmlItem(u"<input type=\"text\"" + FieldAttributes(name, R, style) + u" value=\"" + EscapeAttribute(value) +
                u"\"/>");
  } else if (!value.empty()) {
    AddHtmlItem(u"<p" + FieldAttributes(name, R, style) + u">" + HtEncodeEntities(value) + u"</p>");
  }
}

}  // namespace vyk
