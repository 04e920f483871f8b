/*
 * Scans raw HTML and link text by position over string views, copying only what it writes out. A
 * raw line is cut at its "<" and ">" characters, and each piece between them is matched against
 * the tag grammar and, if it fits, assembled again from its name and checked attributes. A piece
 * that does not fit costs only its "<", and reading resumes right after it. The one state that
 * outlives a call is the caller's script flag, so the lines of a block must be passed in order
 * with the same flag. Link destinations and titles take a separate path, sharing the reference
 * decoding with attribute values.
 */
#include "vyk/htmarkdown/MDRawHtml.h"

#include "vyk/htmlpars/Attributes.h"
#include "vyk/htmlpars/Entities.h"
#include "vyk/htmlpars/LinkTargets.h"

namespace vyk {

namespace {

constexpr size_t npos = std::u16string_view::npos;
// CommonMark: a decimal reference has at most 7 digits, a hexadecimal one at most 6.
constexpr size_t kDecimalDigits = 7, kHexDigits = 6;

// These tests know ASCII alone, so a letter such as "é" ends a tag, attribute or entity name.
bool IsAsciiLetter(char16_t C) { return (C >= u'a' && C <= u'z') || (C >= u'A' && C <= u'Z'); }
bool IsDigit(char16_t C) { return C >= u'0' && C <= u'9'; }
bool IsHexDigit(char16_t C) { return IsDigit(C) || (C >= u'a' && C <= u'f') || (C >= u'A' && C <= u'F'); }
bool IsBlank(char16_t C) { return C == u' ' || C == u'\t' || C == u'\n' || C == u'\r' || C == u'\f'; }
char16_t AsciiLower(char16_t C) { return C >= u'A' && C <= u'Z' ? char16_t(C + 32) : C; }

bool IsAsciiPunctuation(char16_t C) {
  return (C >= u'!' && C <= u'/') || (C >= u':' && C <= u'@') || (C >= u'[' && C <= u'`') || (C >= u'{' && C <= u'~');
}

void AppendCodePoint(String& Out, uint32_t Cp) {
  // An invalid or zero code point is the replacement character, as CommonMark says.
  if (Cp == 0 || Cp > 0x10FFFF || (Cp >= 0xD800 && Cp <= 0xDFFF)) Cp = 0xFFFD;
  // Above U+FFFF two code units are needed: U+1F600 less 0x10000 is 0xF600, whose upper bits 0x3D
  // give D83D and lower bits 0x200 give DE00.
  if (Cp >= 0x10000) {
    Cp -= 0x10000;
    Out += char16_t(0xD800 + (Cp >> 10));
    Out += char16_t(0xDC00 + (Cp & 0x3FF));
  } else {
    Out += char16_t(Cp);
  }
}

// The character reference at S[At] ("&..." ended by ";") appended to Out; answers its
// length, 0 when there is none.
size_t ReadReference(std::u16string_view S, size_t At, String& Out) {
  size_t i = At + 1;
  if (i < S.size() && S[i] == u'#') {
    ++i;
    const bool hex = i < S.size() && (S[i] == u'x' || S[i] == u'X');
    if (hex) ++i;
    const size_t from = i;
    uint32_t value = 0;
    // The digit limit also keeps value far below the uint32_t maximum. A digit beyond it stays
    // unread, so the test for ";" fails and the reference counts as text. "&#x41;" gives 65 and
    // the length 6.
    while (i < S.size() && i - from < (hex ? kHexDigits : kDecimalDigits) && (hex ? IsHexDigit(S[i]) : IsDigit(S[i]))) {
      const char16_t c = S[i++];
      value = value * (hex ? 16 : 10) + uint32_t(IsDigit(c) ? c - u'0' : AsciiLower(c) - u'a' + 10);
    }
    if (i == from || i >= S.size() || S[i] != u';') return 0;
    AppendCodePoint(Out, value);
    return i + 1 - At;
  }
  // At most one character more than HtEntityMaxName is read, so a long run of letters after "&" is
  // not scanned to its end.
  const size_t from = i;
  while (i < S.size() && i - from <= size_t(HtEntityMaxName) && (IsAsciiLetter(S[i]) || IsDigit(S[i]))) ++i;
  const THtEntityDictionary* entities = HtEntities();
  if (i == from || i >= S.size() || S[i] != u';' || !entities) return 0;
  const THtmlEntity* row = entities->FindRow(S.data() + from, int32_t(i - from));
  if (!row) return 0;
  AppendCodePoint(Out, row->Value);
  // Some names stand for two code points; Second is zero for the others.
  if (row->Second) AppendCodePoint(Out, row->Second);
  return i + 1 - At;
}

// Character references read, the rest as it is: the value of an HTML attribute.
String References(std::u16string_view S) {
  String out;
  out.reserve(S.size());
  for (size_t i = 0; i < S.size();) {
    if (S[i] == u'&')
      if (const size_t n = ReadReference(S, i, out)) {
        i += n;
        continue;
      }
    // Backslashes are copied too, unlike in MDUnescaped, because HTML attribute values have no
    // backslash escapes.
    out += S[i++];
  }
  return out;
}

// Lower must already be in lower case, since only A is folded.
bool SameAscii(std::u16string_view A, std::u16string_view Lower) {
  if (A.size() != Lower.size()) return false;
  for (size_t i = 0; i < A.size(); ++i)
    if (AsciiLower(A[i]) != Lower[i]) return false;
  return true;
}

// A tag name: an ASCII letter, then letters, digits and "-".
size_t TagNameEnd(std::u16string_view S, size_t At) {
  // Answering At itself means that no name starts here; callers compare the result with their
  // start.
  if (At >= S.size() || !IsAsciiLetter(S[At])) return At;
  size_t i = At + 1;
  while (i < S.size() && (IsAsciiLetter(S[i]) || IsDigit(S[i]) || S[i] == u'-')) ++i;
  return i;
}

// An attribute name: a letter, "_" or ":", then letters, digits, "_", ".", ":" and "-".
size_t AttributeNameEnd(std::u16string_view S, size_t At) {
  if (At >= S.size() || !(IsAsciiLetter(S[At]) || S[At] == u'_' || S[At] == u':')) return At;
  size_t i = At + 1;
  while (i < S.size() &&
         (IsAsciiLetter(S[i]) || IsDigit(S[i]) || S[i] == u'_' || S[i] == u'.' || S[i] == u':' || S[i] == u'-'))
    ++i;
  return i;
}

size_t SkipBlanks(std::u16string_view S, size_t At) {
  while (At < S.size() && IsBlank(S[At])) ++At;
  return At;
}

// The attribute as it is written out, or nothing for one that could run script.
void AppendAttribute(std::u16string_view Name, const String* Value, String& Out) {
  if (HtIsScriptAttribute(Name)) return;
  // An attribute without a value has no address to check, so its name is written alone.
  if (!Value) {
    Out.append(u" ").append(Name);
    return;
  }
  if ((HtIsLinkAttribute(Name) && !HtIsSafeLinkTarget(*Value)) ||
      (HtIsPictureAttribute(Name) && !HtIsSafePictureSource(*Value)))
    return;
  Out.append(u" ").append(Name).append(u"=\"").append(HtEscapeHTML(*Value)).append(u"\"");
}

}  // namespace

String MDUnescaped(std::u16string_view S) {
  String out;
  out.reserve(S.size());
  for (size_t i = 0; i < S.size();) {
    const char16_t c = S[i];
    // The backslash is tested first, so "\&amp;" comes out as the literal "&amp;": the "&" is
    // consumed here and never starts a reference.
    if (c == u'\\' && i + 1 < S.size() && IsAsciiPunctuation(S[i + 1])) {
      out += S[i + 1];
      i += 2;
    } else if (c == u'&') {
      const size_t n = ReadReference(S, i, out);
      // ReadReference adds nothing when it answers 0, so the "&" is copied here and reading moves
      // on by one.
      if (n == 0) out += c;
      i += n ? n : 1;
    } else {
      out += c;
      ++i;
    }
  }
  return out;
}

TMDLinkParts MDReadLinkParts(std::u16string_view Inner) {
  TMDLinkParts parts;
  // The title starts at a double quote, or at an apostrophe or a parenthesis after a blank.
  size_t start = npos;
  // A backslash skips the character after it, so an escaped quote does not open the title. In `<a
  // b> "T"` start is 6, which leaves the destination "a b" and the title "T".
  for (size_t k = 0; k < Inner.size() && start == npos; ++k) {
    if (Inner[k] == u'\\') {
      ++k;
    } else if (Inner[k] == u'"' || ((Inner[k] == u'\'' || Inner[k] == u'(') && k > 0 && IsBlank(Inner[k - 1]))) {
      start = k;
    }
  }
  std::u16string_view dest = Inner.substr(0, start);
  size_t from = 0, to = dest.size();
  while (from < to && IsBlank(dest[from])) ++from;
  while (to > from && IsBlank(dest[to - 1])) --to;
  dest = dest.substr(from, to - from);
  // The brackets are looked for before unescaping, so a destination beginning with "\<" keeps its
  // bracket as text.
  if (dest.size() >= 2 && dest.front() == u'<' && dest.back() == u'>') dest = dest.substr(1, dest.size() - 2);
  parts.Destination = MDUnescaped(dest);
  // HasTitle stays false here, which tells a missing title from an empty one.
  if (start == npos) return parts;
  const char16_t close = Inner[start] == u'(' ? u')' : Inner[start];
  size_t end = start + 1;
  for (; end < Inner.size() && Inner[end] != close; ++end)
    if (Inner[end] == u'\\') ++end;
  // A backslash as the last character carries end one past the size, hence the std::min.
  parts.Title = MDUnescaped(Inner.substr(start + 1, std::min(end, Inner.size()) - start - 1));
  parts.HasTitle = true;
  return parts;
}

TMDRawTag MDReadRawTag(std::u16string_view Inner, String& Out) {
  // Out is filled only once the whole tag has matched, so a Text answer leaves it empty.
  Out.clear();
  if (Inner.empty()) return TMDRawTag::Text;
  // Comments, processing instructions, declarations and CDATA sections show nothing;
  // passed on, a comment ended early ("--!>") would let what follows it run.
  if (Inner[0] == u'?' || (Inner[0] == u'!' && (Inner.starts_with(u"!--") || Inner.starts_with(u"![CDATA[") ||
                                                (Inner.size() > 1 && IsAsciiLetter(Inner[1])))))
    return TMDRawTag::Dropped;
  if (Inner[0] == u'/') {
    const size_t end = TagNameEnd(Inner, 1);
    // Only blanks may follow the name of a closing tag: "/p " becomes "</p>", while "/p x" is
    // text.
    if (end == 1 || SkipBlanks(Inner, end) != Inner.size()) return TMDRawTag::Text;
    const std::u16string_view name = Inner.substr(1, end - 1);
    if (SameAscii(name, u"script")) return TMDRawTag::ScriptClose;
    Out.append(u"</").append(name).append(u">");
    return TMDRawTag::Tag;
  }
  const size_t nameEnd = TagNameEnd(Inner, 0);
  if (nameEnd == 0) return TMDRawTag::Text;
  const std::u16string_view name = Inner.substr(0, nameEnd);
  String attributes;
  size_t i = nameEnd;
  bool closed = false;
  // Each round reads one attribute and leaves i just behind it. For `a title="x" /` the first
  // round ends at 11, the second finds the final "/" at 12 and sets closed, and the result is `<a
  // title="x"/>`.
  for (;;) {
    const size_t blank = SkipBlanks(Inner, i);
    if (blank == Inner.size()) break;
    if (Inner[blank] == u'/' && blank + 1 == Inner.size()) {
      closed = true;
      break;
    }
    // Every attribute follows a blank.
    if (blank == i) return TMDRawTag::Text;
    const size_t attrEnd = AttributeNameEnd(Inner, blank);
    if (attrEnd == blank) return TMDRawTag::Text;
    const std::u16string_view attr = Inner.substr(blank, attrEnd - blank);
    // When no "=" follows, i stays at the end of the name and not behind the blanks, because the
    // next round needs to see a blank before the next attribute.
    i = attrEnd;
    const size_t eq = SkipBlanks(Inner, i);
    if (eq < Inner.size() && Inner[eq] == u'=') {
      size_t v = SkipBlanks(Inner, eq + 1);
      if (v == Inner.size()) return TMDRawTag::Text;
      size_t vEnd;
      std::u16string_view raw;
      if (Inner[v] == u'"' || Inner[v] == u'\'') {
        vEnd = Inner.find(Inner[v], v + 1);
        if (vEnd == npos) return TMDRawTag::Text;
        raw = Inner.substr(v + 1, vEnd - v - 1);
        ++vEnd;
      } else {
        // A "/" does not end an unquoted value, so in "a title=x/" the value is "x/" and the tag
        // is not marked closed.
        vEnd = v;
        while (vEnd < Inner.size() && !IsBlank(Inner[vEnd]) && Inner[vEnd] != u'"' && Inner[vEnd] != u'\'' &&
               Inner[vEnd] != u'=' && Inner[vEnd] != u'<' && Inner[vEnd] != u'>' && Inner[vEnd] != u'`')
          ++vEnd;
        if (vEnd == v) return TMDRawTag::Text;
        raw = Inner.substr(v, vEnd - v);
      }
      // References are read before the checks in AppendAttribute, so an address that spells "j" as
      // "&#106;" is judged by the decoded text.
      const String value = References(raw);
      AppendAttribute(attr, &value, attributes);
      i = vEnd;
    } else {
      AppendAttribute(attr, nullptr, attributes);
    }
  }
  // The name is compared only after the attributes have matched, so a malformed script tag is
  // text. A self-closed one has no content to skip and must not set the caller's script flag.
  if (SameAscii(name, u"script")) return closed ? TMDRawTag::Dropped : TMDRawTag::ScriptOpen;
  Out.append(u"<").append(name).append(attributes).append(closed ? u"/>" : u">");
  return TMDRawTag::Tag;
}

void MDCleanRawLine(std::u16string_view Line, bool& InScript, String& Out) {
  // The next ">" is searched for once for all the "<" before it: a line of openers
  // without one is read once.
  size_t greater = npos;
  bool noGreater = false;
  size_t i = 0;
  while (i < Line.size()) {
    if (InScript) {
      // A candidate cut short by the line's end has fewer than eight characters and does not
      // match. Without a complete end tag the rest of the line is dropped and InScript stays true
      // for the next line.
      size_t end = npos;
      for (size_t k = Line.find(u'<', i); k != npos; k = Line.find(u'<', k + 1))
        if (SameAscii(Line.substr(k, 8), u"</script")) {
          end = k;
          break;
        }
      if (end == npos) return;
      const size_t close = Line.find(u'>', end);
      if (close == npos) return;
      InScript = false;
      i = close + 1;
      greater = npos;
      continue;
    }
    const size_t open = Line.find(u'<', i);
    if (open == npos) {
      Out.append(Line.substr(i));
      return;
    }
    Out.append(Line.substr(i, open - i));
    // A ">" found earlier still serves while it lies behind the current "<". In "a < b <i>" the
    // first "<" finds the ">" at 8 and turns out to be text, and the second, at 6, uses the same
    // 8.
    if (!noGreater && (greater == npos || greater <= open)) {
      greater = Line.find(u'>', open + 1);
      noGreater = greater == npos;
    }
    if (noGreater) {
      Out.append(u"&lt;");
      i = open + 1;
      continue;
    }
    String tag;
    switch (MDReadRawTag(Line.substr(open + 1, greater - open - 1), tag)) {
      case TMDRawTag::Text:
        Out.append(u"&lt;");
        // Only the "<" is consumed, as a real tag may begin before the same ">".
        i = open + 1;
        continue;
      case TMDRawTag::Tag:
        Out.append(tag);
        break;
      case TMDRawTag::ScriptOpen:
        InScript = true;
        break;
      case TMDRawTag::Dropped:
      case TMDRawTag::ScriptClose:
        break;
    }
    // Tags and dropped pieces are passed over whole, including their ">"; after a script start the
    // next round begins dropping here.
    i = greater + 1;
  }
}

}  // namespace vyk
