#include "vyk/htoffice/CssEscape.h"

namespace vyk {

bool NeedsCssEscape(char16_t C) {
  switch (C) {
    case u'"':
    case u'&':
    case u'\'':
    case u';':
    case u'<':
    case u'>':
    case u'\\':
    case u'{':
    case u'}':
    case 127:
      return true;
    default:
      return C < 32;
  }
}

// CSS Syntax 3, 2.1 "escape": a backslash, the code in hexadecimal and a space that
// ends the digits.
String CssEscapeFontFamily(std::u16string_view Name, bool Quote) {
  bool any = false;
  for (char16_t c : Name) any = any || NeedsCssEscape(c);
  if (!any) return String(Name);
  String out;
  if (Quote) out += u'\'';
  for (char16_t c : Name) {
    if (!NeedsCssEscape(c)) {
      out += c;
      continue;
    }
    static constexpr char16_t kDigits[] = u"0123456789abcdef";
    out += u'\\';
    if (c >= 16) out += kDigits[(c >> 4) & 15];
    out += kDigits[c & 15];
    out += u' ';
  }
  if (Quote) out += u'\'';
  return out;
}

String CssEscapeFontFace(std::u16string_view Name) { return CssEscapeFontFamily(Name, false); }

}  // namespace vyk
