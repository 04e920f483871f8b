/*
 * Turns attribute text of WordprocessingML elements into CSS fragments, colours and numbers.
 * Lengths mostly run through DocxTwips, which settles on whole twips, and DocxTwipsToPt then
 * divides them by the unit that the caller's attribute uses. Line heights try the same path first
 * and fall back to a fractional reading, while section lengths go straight to pixels. Text that
 * cannot be read usually comes back as an empty string or 0, so a result has to be tested before a
 * declaration is built from it. The only state is two switches, each read once.
 */
#include "vyk/htoffice/docx/DOCXValues.h"

#include <cmath>
#include <string>

#include "platform/rtl/Switches.h"
#include "vyk/htmlpars/HtNode.h"
#include "vyk/htoffice/CssEscape.h"
#include "vyk/htutils/Colors.h"
#include "vyk/htutils/Numbers.h"

namespace vyk {

namespace {

// What HtParseColor answers for colour text it cannot read.
constexpr uint32_t kUnreadableColor = 1;

bool IsBlank(char16_t C) { return C == u' ' || C == u'\t' || C == u'\r' || C == u'\n'; }

// The result is a view into the caller's text and must not outlive it; all-blank text gives an
// empty view.
std::u16string_view Trimmed(std::u16string_view Text) {
  while (!Text.empty() && IsBlank(Text.front())) Text.remove_prefix(1);
  while (!Text.empty() && IsBlank(Text.back())) Text.remove_suffix(1);
  return Text;
}

// Digits with at most one point, neither first nor last.
bool IsDecimalNumber(std::u16string_view Text) {
  // Testing for empty text first makes front() and back() valid. Signs and exponents fail in the
  // loop below, so "-5" and "1e3" are no decimal numbers here.
  if (Text.empty() || Text.front() == u'.' || Text.back() == u'.') return false;
  int points = 0;
  for (char16_t c : Text) {
    if (c == u'.') {
      if (++points > 1) return false;
    } else if (c < u'0' || c > u'9') {
      return false;
    }
  }
  return true;
}

// The switch is read on the first call and kept for the life of the process, so setting it later
// has no effect.
bool LineUnitSwitchSet() {
  static const bool set = platform::SwitchIsSet("DOCXLINEUNIT");
  return set;
}

bool PercentStringSwitchSet() {
  static const bool set = platform::SwitchIsSet("DOCXPCTSTRING");
  return set;
}

String Pt(double Points, int32_t Digits) { return HtFloatToStr(Points, Digits) + u"pt"; }

}  // namespace

String DocxDecimal(int64_t N) { return platform::AsciiToString(std::to_string(N)); }

bool DocxIsOff(std::u16string_view Value) {
  return Value == u"0" || Value == u"none" || Value == u"false" || Value == u"off";
}

int32_t DocxWholeNumber(std::u16string_view Text) {
  int32_t value = 0;
  // The parsed value counts only when the parse succeeds; whatever a failed parse leaves in it is
  // dropped.
  return HtTryStrToInt(Text, value) ? value : 0;
}

std::u16string_view DocxSideOf(std::u16string_view Tag) {
  if (Tag == u"w:top") return u"top";
  if (Tag == u"w:left" || Tag == u"w:start") return u"left";
  if (Tag == u"w:bottom") return u"bottom";
  if (Tag == u"w:right" || Tag == u"w:end") return u"right";
  return {};
}

String DocxColorValue(const THtNode* Element) {
  const String value = Element->GetAttribute(u"w:val");
  if (value == u"auto") return u"black";
  const uint32_t color = HtParseColor(value);
  // The parser's answer for a bad colour is a transparent one, which would hide the text.
  if (color == kUnreadableColor) return {};
  return HtColorToHTML(color);
}

int32_t DocxTwips(std::u16string_view Text) {
  // The points are rounded before they become twips, so "12.5pt" is 12 points and 240 twips, not
  // 250. The suffix is matched in lower case only.
  if (Text.ends_with(u"pt")) {
    const double points = HtRoundHalfEven(HtStrToFloat(Text.substr(0, Text.size() - 2)));
    const double twips = points * 20;
    // NaN has to go first: it fails the comparison below and would be clamped to INT32_MAX.
    if (std::isnan(twips)) return 0;
    // A length that no document writes; clamped instead of overflowing.
    if (!(std::fabs(twips) < 2147483647.0)) return twips < 0 ? INT32_MIN : INT32_MAX;
    return static_cast<int32_t>(twips);
  }
  return DocxWholeNumber(Text);
}

String DocxTwipsToPt(std::u16string_view Text, int32_t Divisor, bool AllowNegative) {
  int32_t twips = DocxTwips(Text);
  if (twips < 0 && !AllowNegative) twips = 0;
  // The division is done in double to keep the fraction: 30 twips over 20 give 1.5. Divisor is the
  // number of source units in one target unit and must not be 0.
  return HtFloatToStr(static_cast<double>(twips) / Divisor, 1);
}

String DocxExactLineHeight(std::u16string_view Text) {
  // With the switch set the text is neither trimmed nor read as points, and unreadable text gives
  // a height of 0 instead of an empty string.
  if (LineUnitSwitchSet()) return Pt(DocxWholeNumber(Text) / 20.0, 2);
  const std::u16string_view trimmed = Trimmed(Text);
  const int32_t twips = DocxTwips(trimmed);
  // DocxTwips answers 0 both for a real zero and for text it cannot read, so the literal "0" is
  // checked to tell them apart. "240" leaves here as 12 points.
  if (twips != 0 || trimmed == u"0") return Pt(twips / 20.0, 2);
  double points;
  // Reached by text DocxTwips turned into 0: "0.4pt", whose points round to 0, "12PT" with its
  // capital suffix, or a fractional twip count. Setting bit 0x20 folds the two letters to lower
  // case.
  if (trimmed.size() >= 2 && (trimmed[trimmed.size() - 2] | 0x20) == u'p' && (trimmed.back() | 0x20) == u't')
    points = HtStrToFloat(trimmed.substr(0, trimmed.size() - 2));
  else
    points = HtStrToFloat(trimmed) / 20;
  // The negated test also rejects NaN.
  if (!(points > 0) || !std::isfinite(points)) return {};
  return Pt(points, 2);
}

String DocxAtLeastLineHeight(std::u16string_view Text) {
  const String least = DocxExactLineHeight(Text);
  // The empty result must pass through, or max() would get an empty argument. "360" becomes
  // "max(18pt, 1.2em)".
  return least.empty() ? least : u"max(" + least + u", 1.2em)";
}

int32_t SectionLengthPx(std::u16string_view Text) {
  double px;
  if (Text.ends_with(u"pt"))
    px = HtStrToFloat(Text.substr(0, Text.size() - 2)) * 96 / 72;
  else
    px = HtStrToFloat(Text) / 15;
  // Only the finished pixel value is rounded, unlike DocxTwips, which rounds the points. At 15
  // twips to a pixel "720" is 48, as is "36pt".
  px = HtRoundHalfEven(px);
  if (std::isnan(px)) return 0;
  if (!(std::fabs(px) < 2147483647.0)) return px < 0 ? INT32_MIN : INT32_MAX;
  return static_cast<int32_t>(px);
}

String DocxStyleIdToClass(std::u16string_view StyleId) {
  static constexpr char16_t kHex[] = u"0123456789abcdef";
  String out;
  out.reserve(StyleId.size());
  for (char16_t c : StyleId) {
    const bool ident = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-' ||
                       c == u'_' || c >= 0x80;
    if (ident) {
      out += c;
    } else if (c == u' ') {
      out += u'_';
    } else {
      // Only characters below 0x80 get here, so two hexadecimal digits are enough: "a.b" becomes
      // "a_2eb". A code below 16 gets a single digit.
      out += u'_';
      if (c >= 16) out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

uint32_t DocxHighlightColor(std::u16string_view Name) {
  struct Entry {
    std::u16string_view Name;
    uint32_t Rgb;
  };
  static constexpr Entry kPalette[] = {
      {u"black", 0x000000},     {u"blue", 0x0000FF},        {u"cyan", 0x00FFFF},      {u"green", 0x00FF00},
      {u"magenta", 0xFF00FF},   {u"red", 0xFF0000},         {u"white", 0xFFFFFF},     {u"yellow", 0xFFFF00},
      {u"darkBlue", 0x000080},  {u"darkCyan", 0x008080},    {u"darkGreen", 0x008000}, {u"darkMagenta", 0x800080},
      {u"darkRed", 0x800000},   {u"darkYellow", 0x808000},  {u"darkGray", 0x808080},  {u"lightGray", 0xC0C0C0},
  };
  // The palette goes before the parser because some names mean another colour in CSS: "green" is
  // 00FF00 here but 008000 there. The top byte makes the colour opaque.
  for (const Entry& e : kPalette)
    if (e.Name == Name) return 0xFF000000u | e.Rgb;
  return HtParseColor(Name);
}

bool DocxIsPercentText(std::u16string_view Text) {
  if (Text.size() < 2 || Text.back() != u'%') return false;
  // With the switch set no text counts as a percentage, and DocxWidthValue goes on to w:type.
  if (PercentStringSwitchSet()) return false;
  return IsDecimalNumber(Text.substr(0, Text.size() - 1));
}

String DocxWidthValue(const THtNode* Element) {
  const String w = Element->GetAttribute(u"w:w");
  const std::u16string_view text = w;
  // Only a number in points passes as it stands: the text goes into a style attribute.
  if (text.ends_with(u"pt") && IsDecimalNumber(text.substr(0, text.size() - 2))) return w;
  if (DocxIsPercentText(text)) return w;
  const String type = Element->GetAttribute(u"w:type");
  // A "pct" width counts fiftieths of a percent, so 2500 gives "50%"; a "dxa" width is in twips,
  // so 1440 gives "72pt".
  if (type == u"pct") return DocxTwipsToPt(text, 50, true) + u"%";
  if (type == u"dxa") return DocxTwipsToPt(text, 20, true) + u"pt";
  if (type == u"nil") return u"0";
  return {};
}

String DocxPageNumberStyle(std::u16string_view Format) {
  static constexpr std::pair<std::u16string_view, std::u16string_view> kStyles[] = {
      {u"decimal", u"decimal"},           {u"upperRoman", u"upper-roman"},   {u"lowerRoman", u"lower-roman"},
      {u"upperLetter", u"upper-alpha"},   {u"lowerLetter", u"lower-alpha"},  {u"arabicAbjad", u"arabic-abjad"},
      {u"arabicAlpha", u"arabic-alpha"},  {u"hindiNumbers", u"arabic-indic"}};
  for (const auto& [format, style] : kStyles)
    if (Format == format) return String(style);
  return {};
}

String DocxBorderColorWidth(const THtNode* Element) {
  String out;
  const String color = Element->GetAttribute(u"w:color");
  if (color == u"auto") {
    out += u" black";
  } else if (const uint32_t c = HtParseColor(color); c != kUnreadableColor) {
    out += u' ';
    out += HtColorToHTML(c);
  }
  out += u' ';
  // A w:sz of 4 gives 0.5, so with an "auto" colour the whole result is " black 0.5pt".
  out += DocxTwipsToPt(Element->GetAttribute(u"w:sz"), 8, true);
  out += u"pt";
  return out;
}

String DocxFontFamilyText(std::u16string_view Name) {
  // The shared escape covers quotes, brackets and backslashes; the declaration and
  // rule delimiters and the opening bracket of url( are escaped here as well.
  const String escaped = CssEscapeFontFamily(Name, false);
  String out;
  out.reserve(escaped.size());
  for (char16_t c : escaped) {
    // Backslashes written by the first escape are not in this set, so nothing is escaped twice.
    // "A;B" becomes "A\3b B": the blank ends the escape, otherwise the B would be read as another
    // hexadecimal digit.
    if (c == u';' || c == u'{' || c == u'}' || c == u'(' || c == u')') {
      static constexpr char16_t kHex[] = u"0123456789abcdef";
      out += u'\\';
      out += kHex[c >> 4];
      out += kHex[c & 15];
      out += u' ';
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace vyk
