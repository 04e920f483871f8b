/*
 * Decides from the start of an HTML text whether a document is shown in quirks mode.
 * IsQuirksDocument first has ExtractDoctype skip what may stand before the doctype and cut out the
 * declaration, then has SniffDoctype take that apart into name, public and system identifier.
 * QuirksByIdentifiers compares the identifiers with fixed lists, ignoring ASCII case. A missing or
 * malformed doctype counts as quirks, so true is the answer wherever parsing fails. No state is
 * kept between calls.
 */
#include "vyk/htmldraw/element/DoctypeSniffing.h"

#include <array>

namespace vyk {

namespace {

// The public identifier prefixes that select quirks mode, in the HTML Standard's order.
constexpr std::array<std::u16string_view, 55> kQuirksPublicPrefixes = {
    u"+//Silmaril//dtd html Pro v0r11 19970101//",
    u"-//AS//DTD HTML 3.0 asWedit + extensions//",
    u"-//AdvaSoft Ltd//DTD HTML 3.0 asWedit + extensions//",
    u"-//IETF//DTD HTML 2.0 Level 1//",
    u"-//IETF//DTD HTML 2.0 Level 2//",
    u"-//IETF//DTD HTML 2.0 Strict Level 1//",
    u"-//IETF//DTD HTML 2.0 Strict Level 2//",
    u"-//IETF//DTD HTML 2.0 Strict//",
    u"-//IETF//DTD HTML 2.0//",
    u"-//IETF//DTD HTML 2.1E//",
    u"-//IETF//DTD HTML 3.0//",
    u"-//IETF//DTD HTML 3.2 Final//",
    u"-//IETF//DTD HTML 3.2//",
    u"-//IETF//DTD HTML 3//",
    u"-//IETF//DTD HTML Level 0//",
    u"-//IETF//DTD HTML Level 1//",
    u"-//IETF//DTD HTML Level 2//",
    u"-//IETF//DTD HTML Level 3//",
    u"-//IETF//DTD HTML Strict Level 0//",
    u"-//IETF//DTD HTML Strict Level 1//",
    u"-//IETF//DTD HTML Strict Level 2//",
    u"-//IETF//DTD HTML Strict Level 3//",
    u"-//IETF//DTD HTML Strict//",
    u"-//IETF//DTD HTML//",
    u"-//Metrius//DTD Metrius Presentational//",
    u"-//Microsoft//DTD Internet Explorer 2.0 HTML Strict//",
    u"-//Microsoft//DTD Internet Explorer 2.0 HTML//",
    u"-//Microsoft//DTD Internet Explorer 2.0 Tables//",
    u"-//Microsoft//DTD Internet Explorer 3.0 HTML Strict//",
    u"-//Microsoft//DTD Internet Explorer 3.0 HTML//",
    u"-//Microsoft//DTD Internet Explorer 3.0 Tables//",
    u"-//Netscape Comm. Corp.//DTD HTML//",
    u"-//Netscape Comm. Corp.//DTD Strict HTML//",
    u"-//O'Reilly and Associates//DTD HTML 2.0//",
    u"-//O'Reilly and Associates//DTD HTML Extended 1.0//",
    u"-//O'Reilly and Associates//DTD HTML Extended Relaxed 1.0//",
    u"-//SQ//DTD HTML 2.0 HoTMetaL + extensions//",
    u"-//SoftQuad Software//DTD HoTMetaL PRO 6.0::19990601::extensions to HTML 4.0//",
    u"-//SoftQuad//DTD HoTMetaL PRO 4.0::19971010::extensions to HTML 4.0//",
    u"-//Spyglass//DTD HTML 2.0 Extended//",
    u"-//Sun Microsystems Corp.//DTD HotJava HTML//",
    u"-//Sun Microsystems Corp.//DTD HotJava Strict HTML//",
    u"-//W3C//DTD HTML 3 1995-03-24//",
    u"-//W3C//DTD HTML 3.2 Draft//",
    u"-//W3C//DTD HTML 3.2 Final//",
    u"-//W3C//DTD HTML 3.2//",
    u"-//W3C//DTD HTML 3.2S Draft//",
    u"-//W3C//DTD HTML 4.0 Frameset//",
    u"-//W3C//DTD HTML 4.0 Transitional//",
    u"-//W3C//DTD HTML Experimental 19960712//",
    u"-//W3C//DTD HTML Experimental 970421//",
    u"-//W3C//DTD W3 HTML//",
    u"-//W3O//DTD W3 HTML 3.0//",
    u"-//WebTechs//DTD Mozilla HTML 2.0//",
    u"-//WebTechs//DTD Mozilla HTML//",
};

constexpr std::u16string_view kIbmSystemId = u"http://www.ibm.com/data/dtd/v11/ibmxhtml1-transitional.dtd";

// The five whitespace characters of HTML; a no-break space, for example, is not skipped.
bool IsSpace(char16_t C) { return C == 0x09 || C == 0x0A || C == 0x0C || C == 0x0D || C == 0x20; }

char16_t AsciiUpper(char16_t C) { return C >= u'a' && C <= u'z' ? char16_t(C - 32) : C; }

// Equal after a-z become A-Z; no other character is folded.
bool AsciiSame(std::u16string_view A, std::u16string_view B) {
  // The lengths must agree before the loop, which indexes B with positions of A.
  if (A.size() != B.size()) return false;
  for (size_t i = 0; i < A.size(); ++i)
    if (AsciiUpper(A[i]) != AsciiUpper(B[i])) return false;
  return true;
}

bool AsciiStartsWith(std::u16string_view S, std::u16string_view Prefix) {
  // The size test comes first so that a text shorter than the prefix is refused without a
  // comparison.
  return S.size() >= Prefix.size() && AsciiSame(S.substr(0, Prefix.size()), Prefix);
}

void SkipSpaces(std::u16string_view S, size_t& P) {
  while (P < S.size() && IsSpace(S[P])) ++P;
}

// A quoted identifier at P: false when there is no quote or it is not closed.
bool ReadQuoted(std::u16string_view S, size_t& P, std::u16string_view& Id) {
  // The closing quote has to be the same character as the opening one, so an apostrophe may stand
  // inside double quotes, as in the O'Reilly identifiers above.
  if (P >= S.size() || (S[P] != u'"' && S[P] != u'\'')) return false;
  const size_t close = S.find(S[P], P + 1);
  if (close == std::u16string_view::npos) return false;
  // Id is a view into S and is valid only as long as the text behind S is. On failure both P and
  // Id stay unchanged.
  Id = S.substr(P + 1, close - P - 1);
  P = close + 1;
  return true;
}

bool QuirksByIdentifiers(bool HasPublic, std::u16string_view Public, bool HasSystem, std::u16string_view System) {
  // This system identifier is enough by itself, whatever the public one says. Without a public
  // identifier nothing else can select quirks, so a plain "DOCTYPE html" gives false.
  if (HasSystem && AsciiSame(System, kIbmSystemId)) return true;
  if (!HasPublic) return false;
  // These have to match as a whole: "HTML" selects quirks, but a longer identifier that merely
  // begins with it does not.
  for (std::u16string_view exact :
       {u"-//W3O//DTD W3 HTML Strict 3.0//EN//", u"-/W3C/DTD HTML 4.0 Transitional/EN", u"HTML"})
    if (AsciiSame(Public, exact)) return true;
  // The prefixes end before the language part, so "-//W3C//DTD HTML 3.2//EN" matches as it would
  // with any other language.
  for (std::u16string_view prefix : kQuirksPublicPrefixes)
    if (AsciiStartsWith(Public, prefix)) return true;
  // Deliberately quirks, not limited quirks: there is no third mode here.
  for (std::u16string_view prefix : {u"-//W3C//DTD HTML 4.01 Frameset//", u"-//W3C//DTD HTML 4.01 Transitional//",
                                     u"-//W3C//DTD XHTML 1.0 Frameset//", u"-//W3C//DTD XHTML 1.0 Transitional//"})
    if (AsciiStartsWith(Public, prefix)) return true;
  return false;
}

}  // namespace

// Returns true with the text between "<!" and ">" when a doctype comes before any other content.
// On false Declaration is not touched.
bool ExtractDoctype(std::u16string_view HTML, platform::String& Declaration) {
  // A byte order mark is skipped only as the very first character.
  size_t p = !HTML.empty() && HTML[0] == u'\uFEFF' ? 1 : 0;
  for (;;) {
    SkipSpaces(HTML, p);
    // Text before the doctype, or the end of the input, means there is none.
    if (p >= HTML.size() || HTML[p] != u'<') return false;
    const std::u16string_view rest = HTML.substr(p);
    if (rest.starts_with(u"<!--")) {
      const size_t body = p + 4;
      // In HTML "<!-->" and "<!--->" are complete, empty comments. Searching for "-->" from the
      // body would miss their end and swallow what follows, the doctype included.
      if (HTML.substr(body).starts_with(u">")) {
        p = body + 1;
      } else if (HTML.substr(body).starts_with(u"->")) {
        p = body + 2;
      } else {
        const size_t close = HTML.find(u"-->", body);
        const size_t bang = HTML.find(u"--!>", body);
        if (close == std::u16string_view::npos && bang == std::u16string_view::npos) return false;
        // A comment ends at the nearer of "-->" and "--!>". If one is absent its position is npos,
        // the largest value, so the comparison picks the one that was found; 3 and 4 are the
        // lengths of the two endings.
        p = close < bang ? close + 3 : bang + 4;
      }
    } else if (rest.starts_with(u"<?")) {
      // Covers an XML declaration in front of the doctype, which is skipped up to its first ">".
      const size_t close = HTML.find(u'>', p + 2);
      if (close == std::u16string_view::npos) return false;
      p = close + 1;
    } else if (rest.starts_with(u"<!")) {
      const size_t close = HTML.find(u'>', p + 2);
      if (close == std::u16string_view::npos) return false;
      if (AsciiStartsWith(HTML.substr(p + 2), u"DOCTYPE")) {
        // The first ">" ends the declaration even inside a quoted identifier. The quote is then
        // left open and SniffDoctype answers quirks.
        Declaration = platform::String(HTML.substr(p + 2, close - p - 2));
        return true;
      }
      // Any other "<!" construct is skipped like a comment and the search goes on behind it.
      p = close + 1;
    } else {
      // An ordinary tag has been reached, and a doctype after it no longer counts.
      return false;
    }
  }
}

// Returns true for quirks. Expects the text as ExtractDoctype delivers it, beginning with the
// keyword and without "<!".
bool SniffDoctype(std::u16string_view Declaration) {
  const std::u16string_view s = Declaration;
  size_t p = 0;
  SkipSpaces(s, p);
  if (!AsciiStartsWith(s.substr(p), u"DOCTYPE")) return true;
  // The length of "DOCTYPE". Here and below p never passes the end of s, which the substr calls
  // rely on.
  p += 7;
  SkipSpaces(s, p);
  const size_t nameStart = p;
  while (p < s.size() && !IsSpace(s[p]) && s[p] != u'>') ++p;
  // Any name but html, an empty one included, selects quirks.
  if (!AsciiSame(s.substr(nameStart, p - nameStart), u"html")) return true;
  SkipSpaces(s, p);
  std::u16string_view publicId, systemId;
  bool hasPublic = false, hasSystem = false;
  if (AsciiStartsWith(s.substr(p), u"PUBLIC")) {
    p += 6;
    SkipSpaces(s, p);
    if (!ReadQuoted(s, p, publicId)) return true;
    hasPublic = true;
    SkipSpaces(s, p);
    // The system identifier is optional after a public one, but once its quote is opened it must
    // be closed. Text after the identifiers is ignored.
    if (p < s.size() && (s[p] == u'"' || s[p] == u'\'')) {
      if (!ReadQuoted(s, p, systemId)) return true;
      hasSystem = true;
    }
  } else if (AsciiStartsWith(s.substr(p), u"SYSTEM")) {
    p += 6;
    SkipSpaces(s, p);
    if (!ReadQuoted(s, p, systemId)) return true;
    hasSystem = true;
  } else if (p < s.size()) {
    // Something other than PUBLIC or SYSTEM follows the name, as in "DOCTYPE html foo".
    return true;
  }
  return QuirksByIdentifiers(hasPublic, publicId, hasSystem, systemId);
}

bool IsQuirksDocument(std::u16string_view HTML) {
  platform::String declaration;
  // The order matters: the declaration is filled by the first call, and the second is skipped when
  // there was no doctype to read.
  return !ExtractDoctype(HTML, declaration) || SniffDoctype(declaration);
}

}  // namespace vyk
