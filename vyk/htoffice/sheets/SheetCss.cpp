/*
 * Turns spreadsheet border line styles, given by number or by name, into CSS border values. Names
 * are mapped to their numbers so that both routes share one table of dash patterns and widths.
 * Colour and width text passes a character check before it is joined into the CSS.
 */
#include "vyk/htoffice/sheets/SheetCss.h"

#include <algorithm>
#include <iterator>

namespace vyk {

namespace {

bool IsAsciiLetter(char16_t C) { return (C >= u'a' && C <= u'z') || (C >= u'A' && C <= u'Z'); }

bool IsHexDigit(char16_t C) {
  return (C >= u'0' && C <= u'9') || (C >= u'a' && C <= u'f') || (C >= u'A' && C <= u'F');
}

// In the order of their line-style numbers 1..13.
constexpr std::u16string_view kXlsxBorderStyles[] = {
    u"thin",    u"medium",        u"dashed",     u"dotted",           u"thick",       u"double", u"hair", u"mediumDashed",
    u"dashDot", u"mediumDashDot", u"dashDotDot", u"mediumDashDotDot", u"slantDashDot"};

}  // namespace

// Numbers 1, 2 and 5, like 0 and unknown ones, give an empty line, which callers test through
// Style.
TBiffLine BiffLineStyle(int32_t Style) {
  switch (Style) {
    case 3:
    case 9:
    case 11:
      return {u"dashed", u"1px"};
    case 4:
      return {u"dotted", u"1px"};
    case 6:
      return {u"double", u"3px"};
    case 7:
      return {u"solid", u"1px"};
    case 8:
    case 10:
    case 12:
    case 13:
      return {u"dashed", u"2px"};
    default:
      return {};
  }
}

String BiffBorderCss(int32_t Style) {
  const TBiffLine line = BiffLineStyle(Style);
  if (line.Style.empty()) return {};
  return String(line.Style) + u" " + String(line.Width);
}

// Empty text passes too. Spaces, semicolons, quotes and brackets fail, so accepted text stays one
// CSS token.
bool IsCssColorWord(std::u16string_view Text) {
  return std::all_of(Text.begin(), Text.end(), [](char16_t C) {
    return IsAsciiLetter(C) || (C >= u'0' && C <= u'9') || C == u'%' || C == u'-' || C == u'.';
  });
}

// Empty text stays empty rather than becoming Fallback. "#" alone or "rgb(1,2,3)" gives Fallback;
// the number of hex digits is not checked.
String CssColorOr(std::u16string_view Text, std::u16string_view Fallback) {
  if (Text.empty()) return {};
  const bool ok = Text[0] == u'#' ? Text.size() > 1 && std::all_of(Text.begin() + 1, Text.end(), IsHexDigit)
                                  : std::all_of(Text.begin(), Text.end(), IsAsciiLetter);
  return String(ok ? Text : Fallback);
}

String XlsxBorderCss(std::u16string_view StyleName, std::u16string_view WidthText, std::u16string_view ColorText) {
  const String color = CssColorOr(ColorText, u"black");
  TBiffLine line;
  const auto* found = std::find(std::begin(kXlsxBorderStyles), std::end(kXlsxBorderStyles), StyleName);
  // The index is zero-based, hence the + 1: "slantDashDot" at 12 becomes 13, dashed 2px.
  if (found != std::end(kXlsxBorderStyles)) line = BiffLineStyle(static_cast<int32_t>(found - kXlsxBorderStyles) + 1);
  if (line.Style.empty() && StyleName == u"medium") line = {u"solid", u"2px"};
  if (line.Style.empty() && StyleName == u"thick") line = {u"solid", u"3px"};
  if (!line.Style.empty()) return String(line.Style) + u" " + color + u" " + String(line.Width);
  // Reached by "thin" and unknown names, whose width comes from WidthText if it passes.
  if (IsCssColorWord(WidthText)) return u"solid " + color + u" " + String(WidthText);
  return u"solid " + color;
}

}  // namespace vyk
