#include "vyk/htmlcss/CSSSerialize.h"

#include "vyk/htmlcss/CSSChars.h"

namespace vyk {

void CSSAppendHexEscape(String& Out, char16_t c) {
  constexpr char kHex[] = "0123456789abcdef";
  Out.push_back(u'\\');
  bool started = false;
  for (int shift = 12; shift >= 0; shift -= 4) {
    const unsigned d = (c >> shift) & 15;
    if (d || started || shift == 0) {
      Out.push_back(static_cast<char16_t>(kHex[d]));
      started = true;
    }
  }
  Out.push_back(u' ');
}

void CSSAppendName(String& Out, std::u16string_view Name, TCSSNameStart Start) {
  for (size_t i = 0; i < Name.size(); ++i) {
    const char16_t c = Name[i];
    const bool startsNumber =
        Start == TCSSNameStart::Word && CSSIsDigit(c) && (i == 0 || (i == 1 && Name[0] == u'-'));
    if (CSSIsNameChar(c) && !startsNumber)
      Out.push_back(c);
    else
      CSSAppendHexEscape(Out, c);
  }
}

void CSSAppendQuoted(String& Out, std::u16string_view Text) {
  Out.push_back(u'"');
  for (char16_t c : Text) {
    if (c == u'"' || c == u'\\') {
      Out += u'\\';
      Out += c;
    } else if (c < u' ' || c == 0x7F) {
      CSSAppendHexEscape(Out, c);
    } else {
      Out.push_back(c);
    }
  }
  Out.push_back(u'"');
}

// An address in quotes, the one it does not hold when it holds one kind, escaped as a
// string is: the backslash, that quote and control characters.
void CSSAppendURL(String& Out, std::u16string_view Address) {
  const bool single = Address.find(u'\'') != std::u16string_view::npos;
  const bool dbl = Address.find(u'"') != std::u16string_view::npos;
  const char16_t quote = single && !dbl ? u'"' : u'\'';
  Out += u"url(";
  Out += quote;
  for (char16_t c : Address) {
    if (c == quote || c == u'\\') {
      Out += u'\\';
      Out += c;
    } else if (c < u' ' || c == 0x7F) {
      CSSAppendHexEscape(Out, c);
    } else {
      Out += c;
    }
  }
  Out += quote;
  Out += u')';
}

}  // namespace vyk
