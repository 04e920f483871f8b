/*
 * Recognises, joins, encodes and decodes URLs, and tells whether a text starts like an HTML page.
 * Joining works purely on the text: the start of Rel selects the case, and segments such as ".."
 * are not resolved. Decoding goes from text to UTF-8 bytes, replaces the escapes there and
 * converts back, so a character spread over several escapes comes out whole. Both public decoders
 * share one routine and differ only in how they treat '+'.
 */
#include "vyk/htutils/UrlUtils.h"

#include <string>

namespace vyk {

namespace {

bool IsLatinLetter(char16_t C) { return (C >= u'a' && C <= u'z') || (C >= u'A' && C <= u'Z'); }
bool IsDigit(char16_t C) { return C >= u'0' && C <= u'9'; }

char16_t LowerAscii(char16_t C) { return C >= u'A' && C <= u'Z' ? static_cast<char16_t>(C + 32) : C; }

// Only S is lowered, so Prefix must be given in lower case.
bool StartsWithNoCase(std::u16string_view S, std::u16string_view Prefix) {
  if (S.size() < Prefix.size()) return false;
  for (size_t i = 0; i < Prefix.size(); ++i)
    if (LowerAscii(S[i]) != Prefix[i]) return false;
  return true;
}

int HexValue(char C) {
  if (C >= '0' && C <= '9') return C - '0';
  if (C >= 'a' && C <= 'f') return C - 'a' + 10;
  if (C >= 'A' && C <= 'F') return C - 'A' + 10;
  return -1;
}

// Byte must be below 256, or the first digit would be looked up beyond the table.
void AppendEscape(String& Out, unsigned Byte) {
  static constexpr char16_t Hex[] = u"0123456789abcdef";
  Out += u'%';
  Out += Hex[Byte >> 4];
  Out += Hex[Byte & 15];
}

enum class TPlusSign { Keep, AsSpace };

// Turns escapes into bytes and lets through what isn't a valid escape. "%C3%A9" becomes the bytes
// C3 and A9, which the final conversion reads as the single character U+00E9.
String UrlDecode(std::u16string_view S, TPlusSign Plus) {
  const std::string bytes = platform::StringToUtf8(S);
  std::string out;
  out.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size();) {
    const char c = bytes[i];
    if (c == '+' && Plus == TPlusSign::AsSpace) {
      out += ' ';
      ++i;
    } else if (c != '%') {
      out += c;
      ++i;
    } else if (i + 1 >= bytes.size()) {
      break;  // a lone '%' ends the text
    } else if (bytes[i + 1] == '%') {
      // A doubled '%' stands for one literal '%'.
      out += '%';
      i += 2;
    } else {
      const int hi = HexValue(bytes[i + 1]);
      if (hi < 0) {
        // Not an escape: copied through as it stands.
        out.append(bytes, i, 2);
        i += 2;
      } else if (i + 2 >= bytes.size()) {
        break;  // '%' and one digit at the end
      } else if (const int lo = HexValue(bytes[i + 2]); lo < 0) {
        // A bad second digit leaves all three characters unchanged, as in "%4g".
        out.append(bytes, i, 3);
        i += 3;
      } else {
        out += static_cast<char>(hi * 16 + lo);
        i += 3;
      }
    }
  }
  return platform::Utf8ToString(out);
}

}  // namespace

bool HtIsAbsoluteURL(std::u16string_view S) {
  // One letter before the colon is enough, so a drive path such as "C:\x" also counts as absolute.
  if (S.size() < 2 || !IsLatinLetter(S[0])) return false;
  for (size_t i = 1; i < S.size(); ++i) {
    const char16_t c = S[i];
    if (c == u':') return true;
    if (!IsLatinLetter(c) && !IsDigit(c) && c != u'+' && c != u'-' && c != u'.') return false;
  }
  return false;
}

String HtCombineURL(std::u16string_view Base, std::u16string_view Rel) {
  if (HtIsAbsoluteURL(Rel)) return String(Rel);
  if (Rel.empty() || Rel[0] != u'/') {
    // Relative to the folder of Base: a URL path or, failing that, a Windows-style path.
    size_t cut = Base.rfind(u'/');
    if (cut == std::u16string_view::npos) cut = Base.rfind(u'\\');
    if (cut == std::u16string_view::npos) return String(Rel);
    String out(Base.substr(0, cut + 1));
    out += Rel;
    return out;
  }
  if (Rel.size() >= 2 && Rel[1] == u'/') {
    // Protocol-relative: taken as plain http.
    std::u16string_view rest = Rel.substr(2);
    if (rest.substr(0, 4) == u"http") return String(rest);
    return u"http://" + String(rest);
  }
  // Without an absolute Base there is no host to attach to, so Rel is returned unchanged.
  if (!HtIsAbsoluteURL(Base)) return String(Rel);
  // Relative to the host root: keep the scheme and the authority of Base.
  size_t from = 0;
  if (StartsWithNoCase(Base, u"http://"))
    from = 7;
  else if (StartsWithNoCase(Base, u"https://"))
    from = 8;
  const size_t slash = Base.find(u'/', from);
  String out(slash == std::u16string_view::npos ? Base : Base.substr(0, slash));
  out += Rel;
  return out;
}

bool HtIsNotHtmlText(std::u16string_view Text) {
  size_t i = 0;
  while (i < Text.size() && (Text[i] == 0xFEFF || Text[i] <= 0x0020)) ++i;
  // Empty or blank text counts as not HTML.
  if (i >= Text.size() || Text[i] != u'<') return true;
  // Nine units are enough for the longest start, "<!doctype".
  std::u16string_view head = Text.substr(i, 9);
  for (std::u16string_view start : {u"<!doctype", u"<html", u"<head", u"<body", u"<?xml"})
    if (StartsWithNoCase(head, start)) return false;
  return true;
}

String HtUrlEncode(std::u16string_view S) {
  String out;
  out.reserve(S.size() * 3);
  for (char16_t c : S) {
    if (IsLatinLetter(c) || IsDigit(c) || std::u16string_view(u"!()*-.\\_~").find(c) != std::u16string_view::npos) {
      out += c;
    } else if (c == u' ') {
      // HtUrlDecodeForm turns this back into a space, while HtUrlDecode keeps the '+'. A real '+'
      // is escaped as "%2b", so the two stay distinct.
      out += u'+';
    } else if (c < 0x80) {
      AppendEscape(out, c);
    } else if (c < 0x800) {
      // Writes the two UTF-8 bytes of the character: U+00E9 becomes "%c3%a9".
      AppendEscape(out, 0xC0 | (c >> 6));
      AppendEscape(out, 0x80 | (c & 0x3F));
    } else {
      // Three UTF-8 bytes, so U+20AC becomes "%e2%82%ac". That is nine units, more than the three
      // reserved per character, and the string then grows as needed.
      AppendEscape(out, 0xE0 | (c >> 12));
      AppendEscape(out, 0x80 | ((c >> 6) & 0x3F));
      AppendEscape(out, 0x80 | (c & 0x3F));
    }
  }
  return out;
}

String HtUrlDecode(std::u16string_view S) { return UrlDecode(S, TPlusSign::Keep); }

String HtUrlDecodeForm(std::u16string_view S) { return UrlDecode(S, TPlusSign::AsSpace); }

}  // namespace vyk
