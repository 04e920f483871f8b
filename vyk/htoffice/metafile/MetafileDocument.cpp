/*
 * Turns a metafile given as a whole document into a single HTML page. The bytes are converted to
 * SVG once to learn the picture's size, and a second time into a smaller box when a side passes
 * the page limit. The SVG then goes into Html behind a section of the same size, which Width and
 * Height repeat.
 */
#include "vyk/htoffice/metafile/MetafileDocument.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "vyk/htoffice/HtmlLimits.h"
#include "vyk/htoffice/OfficeErrors.h"
#include "vyk/htoffice/metafile/EMFImage.h"

namespace vyk {

HT_OFFICE_DOCUMENT_CLASS_IMPL(TMetafileDocument, THtOfficeDocument);

namespace {

// The whole number of an attribute of the svg element's start tag; 0 without one.
int64_t SvgAttributeNumber(const String& Svg, std::u16string_view Name) {
  const size_t tagEnd = Svg.find(u'>');
  const String key = u" " + String(Name) + u"=\"";
  const size_t at = Svg.find(key);
  // A match after the first ">" belongs to an inner element, so it counts as no attribute.
  if (at == String::npos || at > tagEnd) return 0;
  int64_t value = 0;
  // Reading stops at the first character that is no digit, so "12.5" gives 12.
  for (size_t i = at + key.size(); i < Svg.size() && Svg[i] >= u'0' && Svg[i] <= u'9' && value < INT32_MAX; ++i)
    value = value * 10 + (Svg[i] - u'0');
  return value;
}

String Decimal(int64_t V) {
  const std::string s = std::to_string(V);
  return String(s.begin(), s.end());
}

}  // namespace

void TMetafileDocument::ParseDocument() {
  const THtBytes bytes = ReadRest();
  const bool textOnly = TextMode || !GetImages();
  String svg = THtEMFImage::EmfBytesToSvg(bytes, TRect{0, 0, 0, 0}, u"", textOnly);
  if (svg.empty())
    throw EHtOfficeFileCorrupted(std::string_view("The metafile is damaged: its header or records do not read"));
  int64_t width = std::max<int64_t>(1, SvgAttributeNumber(svg, u"width"));
  int64_t height = std::max<int64_t>(1, SvgAttributeNumber(svg, u"height"));
  if (std::max(width, height) > kMaxPageSidePx) {
    // A picture of 28800 by 7200 gets the scale 0.5 and becomes 14400 by 3600; a very thin side
    // stays at least 1.
    const double scale = double{kMaxPageSidePx} / static_cast<double>(std::max(width, height));
    width = std::max<int64_t>(1, std::llround(static_cast<double>(width) * scale));
    height = std::max<int64_t>(1, std::llround(static_cast<double>(height) * scale));
    svg = THtEMFImage::EmfBytesToSvg(bytes, TRect{0, 0, static_cast<int32_t>(width), static_cast<int32_t>(height)},
                                     u"", textOnly);
  }
  // The 256 covers the section and div markup added below.
  CheckSheetHtmlSize(Html.TotalLength(), static_cast<int64_t>(svg.size()) + 256);
  // The page is the picture: its size, no margins.
  Html.Add(u"<doc-section margins=\"0 0 0 0\" size=\"").Add(Decimal(width)).Add(u"px ").Add(Decimal(height));
  Html.Add(u"px\"></doc-section><div class=\"part metafilepage\">").Add(svg).Add(u"</div>");
  Width = static_cast<float>(width);
  Height = static_cast<float>(height);
}

String TMetafileDocument::GetStyles() {
  return u"body {margin: 0} .metafilepage {line-height: 0} .metafilepage svg {display: block}";
}

const THtClassInfo* TMetafileConverterInt::DocumentClass() { return &TMetafileDocument::ClassInfo; }

}  // namespace vyk
