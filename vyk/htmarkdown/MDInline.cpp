// Inline markup of one piece of text. Every search ahead (a closing bracket,
// parenthesis, backtick or greater-than sign) remembers its last answer, so that a text
// full of openers that never close is still read in one pass.
#include <unicode/uchar.h>

#include "vyk/htmarkdown/MDParser.h"
#include "vyk/htmarkdown/MDRawHtml.h"
#include "vyk/htmlpars/Attributes.h"
#include "vyk/htmlpars/HtmlOutput.h"
#include "vyk/htmlpars/LinkTargets.h"
#include "vyk/htutils/StringUtils.h"

namespace vyk {

namespace {

constexpr size_t npos = std::u16string_view::npos;

// The first C at or after a position, remembered: a later search from inside the span
// already searched has the same answer.
class TForwardSearch {
 public:
  explicit TForwardSearch(char16_t C) : FChar(C) {}
  // Escaped: a C there does not count (it is preceded by a single backslash).
  template <class IsEscaped>
  size_t Find(std::u16string_view S, size_t From, IsEscaped&& Escaped) {
    if (FFrom != npos && From >= FFrom && (FFound == npos || From <= FFound)) return FFound;
    size_t k = From;
    for (;;) {
      k = S.find(FChar, k);
      if (k == npos || !Escaped(k)) break;
      ++k;
    }
    FFrom = From;
    FFound = k;
    return k;
  }
  size_t Find(std::u16string_view S, size_t From) {
    return Find(S, From, [](size_t) { return false; });
  }

 private:
  char16_t FChar;
  size_t FFrom = npos;
  size_t FFound = npos;
};

bool IsBlank(char16_t C) { return C == u' ' || C == u'\t'; }

bool IsLetterOrDigit(char16_t C) { return u_isalnum(C); }

std::u16string_view Trimmed(std::u16string_view S) {
  size_t from = 0, to = S.size();
  while (from < to && S[from] <= u' ') ++from;
  while (to > from && S[to - 1] <= u' ') --to;
  return S.substr(from, to - from);
}

// The characters Escape looks at; everything else is copied in runs.
bool IsMarkup(char16_t C) {
  switch (C) {
    case u'&':
    case u'*':
    case u'_':
    case u'<':
    case u'>':
    case u'!':
    case u'[':
    case u'\\':
    case u'^':
    case u'`':
    case u'~':
      return true;
    default:
      return false;
  }
}

// CommonMark 0.31, 6.5 Autolinks: a scheme of 2 to 32 characters, ":", then no blank,
// control, "<" or ">".
bool IsAutolink(std::u16string_view S) {
  size_t i = 0;
  if (S.empty() || !((S[0] >= u'a' && S[0] <= u'z') || (S[0] >= u'A' && S[0] <= u'Z'))) return false;
  while (i < S.size() && i <= 32 && S[i] != u':') {
    const char16_t c = S[i];
    if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'+' ||
          c == u'.' || c == u'-'))
      return false;
    ++i;
  }
  if (i < 2 || i > 32 || i >= S.size()) return false;
  for (; i < S.size(); ++i)
    if (S[i] <= u' ' || S[i] == u'<' || S[i] == u'>') return false;
  return true;
}

// An attribute with its value escaped (CommonMark's titles and destinations are text).
void AppendAttribute(std::u16string_view Name, const String& Value, String& Out) {
  Out.append(u" ").append(Name).append(u"=\"").append(HtEscapeHTML(Value)).append(u"\"");
}

// "<a" with the destination as its href when the link filter keeps it; a script
// address leaves the link without one, its text shown.
void OpenLink(const String& Destination, String& Out) {
  Out.append(u"<a");
  if (HtIsSafeLinkTarget(Destination)) AppendAttribute(u"href", Destination, Out);
}

// "<img" with its source when the filter keeps it.
void OpenImage(const String& Destination, String& Out) {
  Out.append(u"<img");
  if (HtIsSafePictureSource(Destination)) AppendAttribute(u"src", Destination, Out);
}

}  // namespace

struct TMDSearches {
  TForwardSearch Bracket{u']'};
  TForwardSearch Paren{u')'};
  TForwardSearch Greater{u'>'};
  TForwardSearch Backtick{u'`'};
};

String TMDParser::ResolveReference(std::u16string_view Label, std::u16string_view AText, bool Image) const {
  const auto it = fLinks.find(MDLowerCase(Label));
  if (it == fLinks.end()) return {};
  const std::u16string_view value = it->second;
  const size_t blank = value.find(u' ');
  std::u16string_view dest = value.substr(0, blank);
  std::u16string_view title;
  if (blank != npos) {
    title = Trimmed(value.substr(blank + 1));
    title = title.size() >= 2 ? title.substr(1, title.size() - 2) : std::u16string_view();
  }
  if (!dest.empty() && dest[0] == u'<') dest = dest.size() >= 2 ? dest.substr(1, dest.size() - 2) : std::u16string_view();
  TMDLinkParts parts;
  parts.Destination = MDUnescaped(dest);
  parts.Title = MDUnescaped(title);
  parts.HasTitle = !title.empty();
  String out;
  if (Image) {
    OpenImage(parts.Destination, out);
    if (parts.HasTitle) AppendAttribute(u"title", parts.Title, out);
    if (!AText.empty()) AppendAttribute(u"alt", String(AText), out);
    out.append(u"/>");
  } else {
    OpenLink(parts.Destination, out);
    if (parts.HasTitle) AppendAttribute(u"title", parts.Title, out);
    out.append(u">").append(HtEncodeEntities(String(AText))).append(u"</a>");
  }
  return out;
}

size_t TMDParser::RenderBracket(std::u16string_view s, size_t At, bool Image, String& Out, TMDSearches& Find) {
  const size_t n = s.size();
  // A "]" after a single backslash belongs to the text.
  const auto escaped = [s](size_t k) { return k >= 1 && s[k - 1] == u'\\' && !(k >= 2 && s[k - 2] == u'\\'); };
  const auto literal = [&] {
    // Deliberately text: an opener without its closer is malformed, and malformed
    // Markdown renders as text rather than swallowing the rest of the line.
    Out.append(Image ? u"![" : u"[");
    return At + 1;
  };
  size_t p = At + 1;
  const bool footnote = p < n && s[p] == u'^';
  if (footnote) ++p;
  const size_t close = Find.Bracket.Find(s, p, escaped);
  if (close == npos) return literal();
  String text(s.substr(p, close - p));
  size_t q = close + 1;
  const size_t afterBracket = q;
  while (q < n && IsBlank(s[q])) ++q;
  String nestedImage;
  if (text.starts_with(u"![")) {
    // A picture by reference inside a link: "[![label]](destination)".
    const std::u16string_view label = std::u16string_view(text).substr(2);
    nestedImage = ResolveReference(label, label, true);
    text.clear();
    if (q < n) ++q;
  }
  if (q < n && s[q] == u'(') {
    const size_t paren = Find.Paren.Find(s, q + 1);
    if (paren == npos) return literal();
    const TMDLinkParts parts = MDReadLinkParts(s.substr(q + 1, paren - q - 1));
    // Deliberately the picture's title as its alt text and its bracket text as its title,
    // as the dialect has them.
    if (Image) {
      OpenImage(parts.Destination, Out);
      if (parts.HasTitle) AppendAttribute(u"alt", parts.Title, Out);
      if (!text.empty()) AppendAttribute(u"title", text, Out);
      Out.append(u"/>");
    } else {
      OpenLink(parts.Destination, Out);
      if (parts.HasTitle) AppendAttribute(u"title", parts.Title, Out);
      Out.append(u">").append(HtEncodeEntities(text)).append(nestedImage).append(u"</a>");
    }
    CheckLength(Out.size());
    return paren + 1;
  }
  if (q < n && s[q] == u'[') {
    const size_t labelClose = Find.Bracket.Find(s, q + 1, escaped);
    if (labelClose == npos) return literal();
    std::u16string_view label = s.substr(q + 1, labelClose - q - 1);
    if (label.empty()) label = text;
    Out.append(ResolveReference(label, text, Image));
    CheckLength(Out.size());
    return labelClose + 1;
  }
  // Deliberately the blanks after the bracket stay: they were passed over only to look
  // for a destination or a label, and a link glued to the next word would lose a space.
  if (footnote) {
    Out.append(u"<a href=\"#\" title=\"").append(HtEscapeHTML(text)).append(u"\">[");
    Out.append(HtEncodeEntities(text)).append(u"]</a>");
    return afterBracket;
  }
  Out.append(ResolveReference(text, text, Image));
  CheckLength(Out.size());
  return nestedImage.empty() ? afterBracket : q;
}

String TMDParser::Escape(std::u16string_view s) {
  String out;
  EscapeInto(s, out);
  return out;
}

void TMDParser::AddEscaped(std::u16string_view s) {
  EscapeInto(s, FEscaped);
  OutStream->Add(FEscaped);
}

void TMDParser::EscapeInto(std::u16string_view s, String& out) {
  out.clear();
  out.reserve(s.size() + s.size() / 8);
  TMDSearches find;
  // The superscript and subscript of this call, in the order they opened.
  String local;
  const auto toggleLocal = [&](char16_t Which) {
    const std::u16string_view tag = Which == u'^' ? u"sup" : u"sub";
    const size_t open = local.find(Which);
    if (open == String::npos) {
      local += Which;
      out.append(u"<").append(tag).append(u">");
    } else {
      local.erase(open, 1);
      out.append(u"</").append(tag).append(u">");
    }
  };
  const size_t n = s.size();
  // The character a "^" or "~" takes with it is text: a "<" or "&" written as it is
  // there opened a tag or a reference the raw HTML rules never read.
  const auto takeNext = [&](size_t k) {
    if (k >= n) return;
    if (s[k] == u'<') out.append(u"&lt;");
    else if (s[k] == u'&') out.append(u"&amp;");
    else out += s[k];
  };
  size_t i = 0;
  while (i < n) {
    const char16_t c = s[i];
    if (!IsMarkup(c)) {
      size_t j = i + 1;
      while (j < n && !IsMarkup(s[j])) ++j;
      out.append(s.substr(i, j - i));
      i = j;
      continue;
    }
    switch (c) {
      case u'&': {
        // A reference is a name or a number: "&> <a;" is text, whose "<" opened a tag.
        size_t k = i + 1;
        while (k < n && k <= i + 8 && s[k] != u';' && (IsLetterOrDigit(s[k]) || s[k] == u'#')) ++k;
        if (k < n && k <= i + 8 && s[k] == u';' && k > i + 1) {
          out.append(s.substr(i, k + 1 - i));
          i = k + 1;
        } else {
          out.append(u"&amp;");
          ++i;
        }
        break;
      }
      case u'*':
      case u'_': {
        if (!fEM && !fBold) {
          const char16_t next = i + 1 < n ? s[i + 1] : 0;
          if (next == u'\n' || next == u'\r' || IsBlank(next) || next == u'\u00A0' ||
              (c == u'_' && i > 0 && IsLetterOrDigit(s[i - 1]))) {
            out += c;
            ++i;
            break;
          }
        }
        if (i + 1 < n && s[i + 1] == c) {
          fBold = !fBold;
          out.append(fBold ? u"<strong>" : u"</strong>");
          i += 2;
        } else {
          fEM = !fEM;
          out.append(fEM ? u"<em>" : u"</em>");
          ++i;
        }
        break;
      }
      case u'<': {
        if (i + 1 < n && s[i + 1] <= u' ') {
          out.append(u"&lt;");
          ++i;
          break;
        }
        const size_t close = find.Greater.Find(s, i + 1);
        if (close == npos) {
          // Deliberately text: without its ">" no tag or link is closed.
          out.append(u"&lt;");
          ++i;
          break;
        }
        const std::u16string_view inner = Trimmed(s.substr(i + 1, close - i - 1));
        // An address (a scheme and no blank) is a link; else raw HTML as CommonMark
        // reads it, rebuilt without what could run script; else, with a full stop, the
        // dialect's link; else the "<" is text.
        String tag;
        const TMDRawTag raw = IsAutolink(inner) ? TMDRawTag::Text : MDReadRawTag(inner, tag);
        if (raw == TMDRawTag::Tag) {
          out.append(tag);
        } else if (raw != TMDRawTag::Text) {
          // A script element's tags, a comment, a declaration: nothing.
        } else if (IsAutolink(inner) || inner.find(u'.') != npos) {
          const String text(inner);
          OpenLink(text, out);
          out.append(u">").append(HtEncodeEntities(text)).append(u"</a>");
        } else {
          out.append(u"&lt;");
          ++i;
          break;
        }
        i = close + 1;
        break;
      }
      case u'>':
        out.append(i > 0 && IsBlank(s[i - 1]) ? u"&gt;" : u">");
        ++i;
        break;
      case u'!':
        if (i + 1 < n && s[i + 1] == u'[') {
          i = RenderBracket(s, i + 1, true, out, find);
        } else {
          out += c;
          ++i;
        }
        break;
      case u'[':
        i = RenderBracket(s, i, false, out, find);
        break;
      case u'\\': {
        size_t k = i + 1;
        if (k < n) {
          const size_t units = k + 1 < n && U16_IS_LEAD(s[k]) && U16_IS_TRAIL(s[k + 1]) ? 2 : 1;
          out.append(HtEncodeEntities(String(s.substr(k, units))));
          k += units;
        }
        i = k;
        break;
      }
      case u'^':
        toggleLocal(u'^');
        takeNext(i + 1);
        i += 2;
        break;
      case u'`': {
        const bool twice = i + 1 < n && s[i + 1] == u'`';
        const size_t from = i + (twice ? 2 : 1);
        const size_t close = find.Backtick.Find(s, from);
        if (close == npos) {
          // Deliberately text, as an opener without its closer.
          out.append(s.substr(i, from - i));
          i = from;
          break;
        }
        out.append(u"<code>").append(HtEncodeEntities(String(s.substr(from, close - from)))).append(u"</code>");
        i = close + 1;
        if (twice && i < n && s[i] == u'`') ++i;
        break;
      }
      case u'~':
        if (i + 1 < n && s[i + 1] == u'~') {
          fStrikeout = !fStrikeout;
          out.append(fStrikeout ? u"<s>" : u"</s>");
          i += 2;
        } else {
          toggleLocal(u'~');
          takeNext(i + 1);
          i += 2;
        }
        break;
      default:
        out += c;
        ++i;
        break;
    }
  }
  // Deliberately closed here: they belong to this piece of text, and one left open
  // would run on over the rest of the document.
  for (size_t k = local.size(); k-- > 0;) out.append(local[k] == u'^' ? u"</sup>" : u"</sub>");
}

}  // namespace vyk
