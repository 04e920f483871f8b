/*
 * Turns the text of VML attributes into pixel lengths, opacities, colours and dash styles, and
 * decides which text may be written into CSS. The readers are free functions that keep no state
 * between calls; a reader checks characters itself where the general number and colour routines
 * would be too lenient. A failed check ends in a default, a zero, the unchanged input or false,
 * depending on the function. Stroke colours pass through the bracket cut and then the colour
 * check, while pixel values leave as clamped text.
 */
#include "vyk/htoffice/docx/DOCXVmlValues.h"

#include <algorithm>
#include <cmath>

#include "vyk/htmlcss/CSSTypes.generated.h"
#include "vyk/htmlcss/Measure.h"
#include "vyk/htoffice/docx/DOCXValues.h"
#include "vyk/htutils/Colors.h"
#include "vyk/htutils/Numbers.h"
#include "vyk/htutils/StringUtils.h"
#include "vyk/htxml/XMLNode.h"

namespace vyk {

namespace {

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool IsHex(char16_t c) { return IsDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'); }
bool IsLowerLetter(char16_t c) { return c >= u'a' && c <= u'z'; }

// Expects a character that IsHex has accepted; anything else gives a meaningless number.
int32_t HexValue(char16_t c) {
  if (IsDigit(c)) return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  return c - u'A' + 10;
}

// The unit a VML length may carry, with the CSS unit it reads as.
struct TVmlUnit {
  std::u16string_view Text;
  TMeasureUnit Unit;
};
// Both the length reader and HasVmlLengthUnit search this table. The latter compares exactly two
// characters, so a unit of another length would never match there.
constexpr TVmlUnit kVmlUnits[] = {{u"px", muPX}, {u"in", muIN}, {u"mm", muMM},
                                  {u"pt", muPt}, {u"cm", muCM}, {u"pc", muPC}};

}  // namespace

String VmlChildAttr(const THtNode* Node, std::u16string_view Tag, std::u16string_view Attr) {
  const THtNode* child = Node->NodebyName(Tag);
  return child ? child->GetAttribute(Attr) : String();
}

String VmlAsciiLower(std::u16string_view Text) {
  String out(Text);
  for (char16_t& c : out)
    if (c >= u'A' && c <= u'Z') c = char16_t(c + 32);
  return out;
}

// The text is first checked for shape and only then converted. For example "12700" has no unit and
// gives 12700 / 9525, about 1.33 pixels, while "12 pt" gives Default because the blank counts as
// part of the unit.
float VmlLengthToPx(std::u16string_view Text, float Default) {
  const String s = VmlAsciiLower(HtTrim(Text));
  size_t at = 0;
  if (at < s.size() && s[at] == u'-') ++at;
  size_t digits = 0;
  size_t points = 0;
  // The scan stops at the first character that is neither digit nor point, and the rest is taken
  // as the unit. "1.2.3" counts two points and is refused below.
  for (; at < s.size() && (IsDigit(s[at]) || s[at] == u'.'); ++at) (s[at] == u'.' ? points : digits)++;
  if (digits == 0 || points > 1) return Default;
  const std::u16string_view unit = std::u16string_view(s).substr(at);
  for (char16_t c : unit)
    if (!IsLowerLetter(c)) return Default;
  double px;
  if (unit.empty()) {
    // A bare number is English Metric Units.
    px = HtStrToFloat(std::u16string_view(s).substr(0, at)) / 9525.0;
  } else {
    const TVmlUnit* found = nullptr;
    for (const TVmlUnit& u : kVmlUnits)
      if (u.Text == unit) found = &u;
    if (!found) return Default;
    TMeasure m;
    m.Init(nullptr);
    m.Parse(s);
    // The CSS parser must have recognised the same unit as the table; otherwise its pixel value
    // would not belong to this text.
    if (m.FMUnit != found->Unit) return Default;
    px = m.PxF();
  }
  if (std::isnan(px)) return Default;
  // A negative length is readable, so it becomes 0 rather than Default. Exactly 4000 still passes
  // the next line.
  if (px < 0) return 0;
  return px > 4000 ? Default : static_cast<float>(px);
}

// Both forms come out at 96 pixels to the inch: "72pt" gives 72 * 96 / 72 = 96, and "1440" gives
// 1440 / 15 = 96.
float VmlPageLengthToPx(std::u16string_view Text) {
  if (Text.ends_with(u"pt")) return static_cast<float>(HtStrToFloat(Text.substr(0, Text.size() - 2)) * 96.0 / 72.0);
  return static_cast<float>(HtStrToFloat(Text) / 15.0);
}

bool HasVmlLengthUnit(std::u16string_view Text) {
  // The size test has to come first, since the index would wrap around for shorter text. In "5pt"
  // the digit is at index 0.
  if (Text.size() < 3 || !IsDigit(Text[Text.size() - 3])) return false;
  const std::u16string_view unit = Text.substr(Text.size() - 2);
  for (const TVmlUnit& u : kVmlUnits)
    if (u.Text == unit) return true;
  return false;
}

bool IsZeroOrAbsoluteLength(std::u16string_view Text) { return Text.empty() || Text == u"0" || HasVmlLengthUnit(Text); }

bool VmlIsFalse(std::u16string_view Text) { return Text == u"f" || Text == u"false" || Text == u"0"; }
bool VmlIsTrue(std::u16string_view Text) { return Text == u"t" || Text == u"true" || Text == u"1"; }

String VmlDashStyleCss(std::u16string_view Text) {
  const String s = VmlAsciiLower(Text);
  if (s.empty() || s == u"solid") return u"solid";
  if (s == u"dot" || s == u"shortdot" || s == u"1 1") return u"dotted";
  return u"dashed";
}

String VmlStrokeColor(const THtNode* Node) {
  String color = VmlChildAttr(Node, u"v:stroke", u"color");
  // The attribute is consulted only when the child gives no text. A child colour that is present
  // but unreadable ends as black without trying strokecolor.
  if (color.empty()) color = Node->GetAttribute(u"strokecolor");
  if (color.find(u'[') != String::npos) color = HtTrim(VmlCutBeforeBracket(color));
  // A colour the reader cannot read would go into the outline as it stands.
  return color.empty() || !VmlReadsAsColor(color) ? String(u"black") : color;
}

// The suffix picks the divisor and is removed before the digits are read: "32768f" gives 32768 /
// 65536 = 0.5 and "50%" gives 0.5. A sign is refused, so the result is never negative, and Alpha
// keeps its old value on failure.
bool ParseVmlOpacity(std::u16string_view Text, double& Alpha) {
  String s = HtTrim(Text);
  double divisor = 1;
  if (!s.empty() && (s.back() == u'f' || s.back() == u'F')) {
    divisor = 65536;
    s.pop_back();
  } else if (!s.empty() && s.back() == u'%') {
    divisor = 100;
    s.pop_back();
  }
  double value = 0;
  double scale = 0.1;
  bool digit = false;
  bool fraction = false;
  for (char16_t c : s) {
    if (c == u'.') {
      if (fraction) return false;
      fraction = true;
    } else if (!IsDigit(c)) {
      return false;
    } else {
      digit = true;
      if (fraction) {
        value += (c - u'0') * scale;
        scale /= 10;
      } else if (value < 1.0e9) {
        // Integer digits past this bound are dropped, which keeps the value finite for very long
        // input. The result is capped at 1 anyway, even after dividing by 65536.
        value = value * 10 + (c - u'0');
      }
    }
  }
  if (!digit) return false;
  Alpha = std::min(1.0, value / divisor);
  return true;
}

bool IsZeroOpacityText(std::u16string_view Text) {
  bool zero = false;
  for (char16_t c : Text) {
    if (c >= u'1' && c <= u'9') return false;
    if (c == u'0') zero = true;
  }
  return zero;
}

String VmlColorWithAlpha(const String& Color, int32_t Mode, double Alpha) {
  if (Mode != 3) return Color;
  const String s = VmlAsciiLower(HtTrim(Color));
  int32_t r, g, b;
  const auto allHex = [&](size_t From) {
    for (size_t i = From; i < s.size(); ++i)
      if (!IsHex(s[i])) return false;
    return true;
  };
  if (s.size() == 7 && s[0] == u'#' && allHex(1)) {
    r = HexValue(s[1]) * 16 + HexValue(s[2]);
    g = HexValue(s[3]) * 16 + HexValue(s[4]);
    b = HexValue(s[5]) * 16 + HexValue(s[6]);
  } else if (s.size() == 4 && s[0] == u'#' && allHex(1)) {
    // A short digit stands for itself doubled, hence 17: "#f80" gives 255, 136, 0.
    r = HexValue(s[1]) * 17;
    g = HexValue(s[2]) * 17;
    b = HexValue(s[3]) * 17;
  } else {
    const uint32_t named = HtNamedColor(s);
    // Zero is taken as "no such name", so the text is returned as it came.
    if (named == 0) return Color;
    r = int32_t((named >> 16) & 0xFF);
    g = int32_t((named >> 8) & 0xFF);
    b = int32_t(named & 0xFF);
  }
  String alpha = HtFloatToStr(Alpha, 3);
  // The number may be formatted without its leading zero; ".5" is written as "0.5".
  if (!alpha.empty() && alpha.front() == u'.') alpha.insert(0, u"0");
  if (alpha.empty()) alpha = u"0";
  return u"rgba(" + DocxDecimal(r) + u"," + DocxDecimal(g) + u"," + DocxDecimal(b) + u"," +
         alpha + u")";
}

String VmlCutBeforeBracket(std::u16string_view Text) { return String(Text.substr(0, Text.find(u'['))); }

bool VmlReadsAsColor(std::u16string_view Text) {
  // Only blanks may stand around the colour: the text goes into the set as it is.
  for (char16_t c : Text)
    if (c < 0x20 || c == 0x7F) return false;
  const String s = HtTrim(Text);
  if (s.empty()) return false;
  if (s[0] == u'#') {
    if (s.size() != 4 && s.size() != 7) return false;
    for (size_t i = 1; i < s.size(); ++i)
      if (!IsHex(s[i])) return false;
    return true;
  }
  if (VmlAsciiLower(s).starts_with(u"rgb(") && s.back() == u')') {
    // rgb(r,g,b) with numbers or percentages.
    size_t digits = 0;
    // Drops "rgb(" and the closing bracket, five characters in all. The text has at least those
    // five here, so the length cannot wrap.
    for (char16_t c : std::u16string_view(s).substr(4, s.size() - 5)) {
      if (IsDigit(c))
        ++digits;
      else if (c != u',' && c != u' ' && c != u'%' && c != u'.')
        return false;
    }
    return digits > 0;
  }
  for (char16_t c : s)
    if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'))) return false;
  return HtNamedColor(s) != 0 || HtSystemColorByName(s) != 0;
}

bool VmlIsDecimal(std::u16string_view Text) {
  const String s = HtTrim(Text);
  size_t at = 0;
  if (at < s.size() && (s[at] == u'-' || s[at] == u'+')) ++at;
  size_t digits = 0;
  size_t points = 0;
  for (; at < s.size(); ++at) {
    if (IsDigit(s[at]))
      ++digits;
    else if (s[at] == u'.')
      ++points;
    else
      return false;
  }
  return digits > 0 && points <= 1;
}

double VmlDecimalOr0(std::u16string_view Text) {
  if (!VmlIsDecimal(Text)) return 0;
  const double value = HtStrToFloat(HtTrim(Text));
  return std::isfinite(value) ? value : 0;
}

// Value is edited in place while it is checked, so after false it may be partly changed and should
// be dropped. Double quotes are converted before counting, so both kinds are balanced together:
// "O'Neil" has one quote and is refused.
bool VmlSafeDeclaration(std::u16string_view Name, String& Value) {
  if (Name.empty()) return false;
  for (char16_t c : Name)
    if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || IsDigit(c) || c == u'-' || c == u'_')) return false;
  size_t quotes = 0;
  for (char16_t& c : Value) {
    if (c == u'"') c = u'\'';
    if (c == u'\'') ++quotes;
    if (c < 0x20 || c == 0x7F || c == u'<' || c == u'>' || c == u'{' || c == u'}' || c == u';' || c == u'\\')
      return false;
  }
  if (quotes % 2 != 0) return false;
  return VmlAsciiLower(Value).find(u"url(") == String::npos;
}

String VmlCssStringEscape(std::u16string_view Text) {
  String out;
  out.reserve(Text.size());
  for (char16_t c : Text) {
    if (c == u'\'' || c == u'(' || c == u')' || c == u'\\' || c < 0x20 || c == 0x7F) {
      static constexpr char16_t kHex[] = u"0123456789abcdef";
      out.push_back(u'\\');
      if (c >= 16) out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
      // The blank ends the escape; without it a following hexadecimal digit would be read as part
      // of the code. "'a" becomes "\27 a".
      out.push_back(u' ');
    } else {
      out.push_back(c);
    }
  }
  return out;
}

String VmlPxText(double X, int32_t Digits) {
  // NaN has to go before the clamp, which would pass it through because its comparisons are all
  // false.
  if (std::isnan(X)) X = 0;
  X = std::clamp(X, -double(kVmlMaxPx), double(kVmlMaxPx));
  String text = HtFloatToStr(X, Digits);
  // A tiny negative value can round to nothing but a sign, and this makes it a plain zero.
  if (text.empty() || text == u"-" || text == u"-0") text = u"0";
  return text + u"px";
}

}  // namespace vyk
