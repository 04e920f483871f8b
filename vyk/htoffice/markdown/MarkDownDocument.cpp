#include "vyk/htoffice/markdown/MarkDownDocument.h"

#include <algorithm>
#include <climits>

#include "platform/rtl/BinaryStream.h"
#include "vyk/htmarkdown/MDParser.h"
#include "vyk/htmlpars/HtmlParser.h"
#include "vyk/htoffice/HtmlLimits.h"
#include "vyk/htoffice/ReaderStyles.h"
#include "vyk/htoffice/text/TextEncoding.h"

namespace vyk {

HT_OFFICE_DOCUMENT_CLASS_IMPL(TMarkDownDocument, THtOfficeDocument);

namespace {

void RaiseTooLarge(int32_t) { RaiseHtmlTooLarge(); }

constexpr std::u16string_view kPartStart = u"<div class=\"part docbody\">";
constexpr std::u16string_view kPartEnd = u"</div>";

}  // namespace

void TMarkDownDocument::ParseDocument() {
  // No decoding gives fewer than one character for three bytes: a larger input is
  // refused before it is read.
  CheckSheetHtmlSize(Html.TotalLength(), (InputSize - Stream->Position()) / 3);
  const THtBytes bytes = ReadRest();
  String text;
  const int32_t judged = static_cast<int32_t>(std::min<size_t>(bytes.size(), INT32_MAX));
  if (HtLooksLikeUTF8(bytes.data(), judged)) {
    AppendDecoded(TTextEncoding::UTF8, bytes.data(), bytes.size(), text);
  } else {
    size_t mark = 0;
    const TTextEncoding encoding = EncodingOfMark(bytes.data(), bytes.size(), &mark);
    AppendDecoded(encoding == TTextEncoding::None ? TTextEncoding::Ansi : encoding, bytes.data() + mark,
                  bytes.size() - mark, text);
  }
  if (!text.empty() && text[0] == u'\uFEFF') text.erase(0, 1);
  TMDParser parser(text);
  // The fragment is held to what the ceiling leaves: references written many times would
  // otherwise make it far larger than the text before it reached the HTML.
  const int64_t room = int64_t{MaxHtmlLength} - Html.TotalLength() - int64_t(kPartStart.size() + kPartEnd.size());
  parser.SetLengthLimit(static_cast<int32_t>(std::max<int64_t>(room, 0)), RaiseTooLarge);
  parser.Render();
  Html.Add(kPartStart);
  Html.Grab(*parser.OutStream);
  Html.Add(kPartEnd);
}

String TMarkDownDocument::GetStyles() {
  return u" pre, code {background: #eee; border-radius: 4px} pre {padding: 5px 8px 5px 8px} code {padding: 2px 3px "
         u"2px 3px}pre code {border-radius: 0px; background: none}blockquote {border-left: solid silver 2px; color: "
         u"gray}a {text-decoration: none; color: steelblue}a:hover {text-decoration: underline}img {max-width: "
         u"90%}table {border-collapse: collapse} td, th { border: solid silver 1px; padding: 3px}" +
         String(kPaperWrapsPreformatted);
}

const THtClassInfo* TMarkDownConverterInt::DocumentClass() { return &TMarkDownDocument::ClassInfo; }

}  // namespace vyk
