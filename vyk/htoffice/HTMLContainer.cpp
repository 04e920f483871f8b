#include "vyk/htoffice/HTMLContainer.h"

#include <string_view>

#include "platform/rtl/StringStream.h"
#include "vyk/htmlpars/Charsets.h"
#include "vyk/htoffice/HtmlLimits.h"

namespace vyk {

HT_OFFICE_DOCUMENT_CLASS_IMPL(THTMLContainer, THtOfficeDocument);

void THTMLContainer::ParseDocument() {
  if (const auto* text = dynamic_cast<const platform::TStringStream*>(Stream)) {
    CheckSheetHtmlSize(Html.TotalLength(), static_cast<int64_t>(text->DataString().size()));
    Html.Add(text->DataString());
    return;
  }
  // No decoding gives fewer than one character for three bytes: a larger input is
  // refused before it is read.
  CheckSheetHtmlSize(Html.TotalLength(), (InputSize - Stream->Position()) / 3);
  const THtBytes bytes = ReadRest();
  // Deliberately unlike a runtime string stream, which reads unmarked bytes in the ANSI
  // code page: the parser's own decoding, so that a UTF-8 page reads as UTF-8.
  const String text = HtDecodeHtmlBytes(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  CheckSheetHtmlSize(Html.TotalLength(), static_cast<int64_t>(text.size()));
  Html.Add(text);
}

String THTMLContainer::GetStyles() { return u"body {background: white}"; }

const THtClassInfo* THTMLConverterInt::DocumentClass() { return &THTMLContainer::ClassInfo; }

}  // namespace vyk
