#include "vyk/htmlpars/HTMLTokenizer.h"

#include <algorithm>
#include <string>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "vyk/htdictionary.h"
#include "vyk/htmlpars/Entities.h"
#include "vyk/htmlpars/NameCache.h"
#include "vyk/htutils/StringParser.h"
#include "vyk/htmlpars/StringRec.h"
#include "vyk/htutils/StringUtils.h"

namespace vyk {

uint8_t HtCharClassTable[2][256];

namespace {

constexpr char16_t kReplacementChar = 0xFFFD;

// WHATWG HTML, "numeric character reference end state": code points 0x80..0x9F
// read as Windows-1252; 0 marks the five that stay as they are.
constexpr char16_t kC1Replacements[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

uint8_t ClassOf(char16_t C, bool AInTag) {
  return C < 256 ? HtCharClassTable[AInTag ? 1 : 0][C] : uint8_t(ccOther);
}

bool IsAsciiUpper(char16_t C) { return C >= u'A' && C <= u'Z'; }

bool IsAsciiAlnum(char16_t C) { return (C >= u'0' && C <= u'9') || IsAsciiUpper(C) || (C >= u'a' && C <= u'z'); }

char16_t AsciiLower(char16_t C) { return IsAsciiUpper(C) ? char16_t(C + 32) : C; }

// Whether the text begins with Name, without regard to ASCII case.
bool StartsWithNoCase(std::u16string_view Text, std::u16string_view Name) {
  if (Text.size() < Name.size()) return false;
  for (size_t i = 0; i < Name.size(); ++i)
    if (AsciiLower(Text[i]) != AsciiLower(Name[i])) return false;
  return true;
}

bool IsLineOrParagraphSeparator(char16_t C) { return (C | 1) == 0x2029; }

// The end of a run of character data: the first '&' or U+0000, and with StopAtLess the
// first '<', from Q on (End when none), noting whether the run holds U+2028 or U+2029.
template <bool StopAtLess>
const char16_t* TextRunEnd(const char16_t* Q, const char16_t* End, bool& Separators) {
#if defined(__SSE2__)
  const __m128i less = _mm_set1_epi16(u'<');
  const __m128i amp = _mm_set1_epi16(u'&');
  const __m128i zero = _mm_setzero_si128();
  const __m128i one = _mm_set1_epi16(1);
  const __m128i separator = _mm_set1_epi16(static_cast<short>(0x2029));
  for (; End - Q >= 8; Q += 8) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Q));
    __m128i hit = _mm_or_si128(_mm_cmpeq_epi16(v, amp), _mm_cmpeq_epi16(v, zero));
    if constexpr (StopAtLess) hit = _mm_or_si128(hit, _mm_cmpeq_epi16(v, less));
    const int stop = _mm_movemask_epi8(hit);
    const int separators = _mm_movemask_epi8(_mm_cmpeq_epi16(_mm_or_si128(v, one), separator));
    if (stop != 0) {
      const int at = __builtin_ctz(static_cast<unsigned>(stop));
      if (separators & ((1 << at) - 1)) Separators = true;
      return Q + at / 2;
    }
    if (separators != 0) Separators = true;
  }
#endif
  for (; Q < End; ++Q) {
    const char16_t c = *Q;
    if ((StopAtLess && c == u'<') || c == u'&' || c == 0) break;
    if (IsLineOrParagraphSeparator(c)) Separators = true;
  }
  return Q;
}

// The first Quote, '&' or U+0000 from Q on; End when none.
const char16_t* QuotedRunEnd(const char16_t* Q, const char16_t* End, char16_t Quote) {
#if defined(__SSE2__)
  const __m128i quote = _mm_set1_epi16(static_cast<short>(Quote));
  const __m128i amp = _mm_set1_epi16(u'&');
  const __m128i zero = _mm_setzero_si128();
  for (; End - Q >= 8; Q += 8) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Q));
    const __m128i hit =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(v, quote), _mm_cmpeq_epi16(v, amp)), _mm_cmpeq_epi16(v, zero));
    const int stop = _mm_movemask_epi8(hit);
    if (stop != 0) return Q + __builtin_ctz(static_cast<unsigned>(stop)) / 2;
  }
#endif
  while (Q < End && *Q != Quote && *Q != u'&' && *Q != 0) ++Q;
  return Q;
}

void AppendCodePoint(String& S, int64_t Cp) {
  if (Cp < 0 || Cp > 0x10FFFF) {
    S += u"  ";
  } else if (Cp > 0xFFFF) {
    const uint32_t v = static_cast<uint32_t>(Cp) - 0x10000;
    S += static_cast<char16_t>(0xD800 + (v >> 10));
    S += static_cast<char16_t>(0xDC00 + (v & 0x3FF));
  } else {
    // U+0000 and lone surrogates are kept as written in the reference.
    S += static_cast<char16_t>(Cp);
  }
}

}  // namespace

THtRawText HtRawTextOf(std::u16string_view Tag) {
  const auto is = [Tag](std::u16string_view Name) { return Tag.size() == Name.size() && StartsWithNoCase(Tag, Name); };
  switch (Tag.size()) {
    case 3: return is(u"xmp") ? rtPlain : rtNone;
    case 5: return is(u"style") ? rtStyle : is(u"title") ? rtEscapable : rtNone;
    case 6: return is(u"script") ? rtScript : is(u"iframe") ? rtPlain : rtNone;
    case 7: return is(u"noembed") ? rtPlain : rtNone;
    case 8: return is(u"textarea") ? rtEscapable : is(u"noframes") ? rtPlain : rtNone;
    case 9: return is(u"plaintext") ? rtPlaintext : rtNone;
    default: return rtNone;
  }
}

namespace {

bool IsHtmlBlank(char16_t C) { return C == u'\t' || C == u'\n' || C == u'\f' || C == u'\r' || C == u' '; }

bool IsAsciiAlpha(char16_t C) { return IsAsciiUpper(C) || (C >= u'a' && C <= u'z'); }

// Whether the "</" at Q begins an end tag of Tag: the name in any ASCII case and a
// blank, '/' or '>' after it; at the end of the text "</xmp" is text.
bool EndTagAt(std::u16string_view Text, size_t Q, std::u16string_view Tag) {
  const size_t name = Q + 2;
  if (Text.size() - name <= Tag.size() || !StartsWithNoCase(Text.substr(name), Tag)) return false;
  const char16_t after = Text[name + Tag.size()];
  return IsHtmlBlank(after) || after == u'/' || after == u'>';
}

// The ASCII letters from At on, lower-cased, compared with "script"; End is where they end.
bool LettersSpellScript(std::u16string_view Text, size_t At, size_t& End) {
  End = At;
  while (End < Text.size() && IsAsciiAlpha(Text[End])) ++End;
  return End - At == 6 && StartsWithNoCase(Text.substr(At), u"script");
}

// WHATWG HTML, the script data states from "script data state" to "script data double
// escape end state", grouped by what tells them apart: plain data, the escaped states
// ("<!--" opened them) with the dashes read last, the double escaped ones likewise.
enum TScriptState : uint8_t { ssData, ssEscaped, ssEscapedDash, ssEscapedDashDash, ssDouble, ssDoubleDash, ssDoubleDashDash };

// Runs the states from From; answers where an end tag ends the script (Text's size
// when none does) and the state reached.
size_t RunScriptData(std::u16string_view Text, size_t From, TScriptState& State) {
  const size_t n = Text.size();
  TScriptState s = ssData;
  size_t i = From;
  const auto at = [&](size_t k) { return k < n ? Text[k] : u'\0'; };
  while (i < n) {
    const char16_t c = Text[i];
    if (s == ssData) {
      if (c == u'<' && at(i + 1) == u'/' && EndTagAt(Text, i, u"script")) {
        State = s;
        return i;
      }
      if (c == u'<' && at(i + 1) == u'!' && at(i + 2) == u'-' && at(i + 3) == u'-') {
        s = ssEscapedDashDash;
        i += 4;
      } else {
        ++i;
      }
      continue;
    }
    const bool escaped = s == ssEscaped || s == ssEscapedDash || s == ssEscapedDashDash;
    if (c == u'-') {
      if (s == ssEscaped) s = ssEscapedDash;
      else if (s == ssEscapedDash) s = ssEscapedDashDash;
      else if (s == ssDouble) s = ssDoubleDash;
      else if (s == ssDoubleDash) s = ssDoubleDashDash;
      ++i;
    } else if (c == u'>' && (s == ssEscapedDashDash || s == ssDoubleDashDash)) {
      s = ssData;
      ++i;
    } else if (c == u'<' && escaped) {
      if (at(i + 1) == u'/') {
        if (EndTagAt(Text, i, u"script")) {
          State = s;
          return i;
        }
        s = ssEscaped;
        i += 2;
      } else if (IsAsciiAlpha(at(i + 1))) {
        // "script data double escape start state": "<script" and a blank, '/' or '>'.
        size_t end;
        const bool script = LettersSpellScript(Text, i + 1, end);
        s = ssEscaped;
        i = end;
        if (end < n && (IsHtmlBlank(Text[end]) || Text[end] == u'/' || Text[end] == u'>')) {
          if (script) s = ssDouble;
          ++i;
        }
      } else {
        s = ssEscaped;
        ++i;
      }
    } else if (c == u'<') {
      // "script data double escape end state": "</script" and a blank, '/' or '>'
      // goes back to the escaped states.
      s = ssDouble;
      ++i;
      if (at(i) == u'/') {
        size_t end;
        const bool script = LettersSpellScript(Text, i + 1, end);
        i = end;
        if (end < n && (IsHtmlBlank(Text[end]) || Text[end] == u'/' || Text[end] == u'>')) {
          if (script) s = ssEscaped;
          ++i;
        }
      }
    } else {
      s = escaped ? ssEscaped : ssDouble;
      ++i;
    }
  }
  State = s;
  return n;
}

String WithoutNul(std::u16string_view Raw) {
  String text(Raw);
  for (char16_t& c : text)
    if (c == 0) c = kReplacementChar;
  return text;
}

}  // namespace

// WHATWG HTML, the RCDATA, RAWTEXT and script data end tag states: only an "appropriate
// end tag", the element's own name followed by whitespace, '/' or '>', ends the text.
size_t HtRawTextEnd(std::u16string_view Text, size_t From, std::u16string_view Tag) {
  for (size_t q = From; (q = Text.find(u"</", q)) != std::u16string_view::npos; q += 2) {
    // The name and the code unit after it; at the end of the text "</xmp" is text.
    if (Text.size() - (q + 2) <= Tag.size()) break;
    if (EndTagAt(Text, q, Tag)) return q;
  }
  return Text.size();
}

size_t HtScriptDataEnd(std::u16string_view Text, size_t From) {
  TScriptState state;
  return RunScriptData(Text, From, state);
}

bool HtScriptBodyEndsDoubleEscaped(std::u16string_view Body) {
  TScriptState state;
  RunScriptData(Body, 0, state);
  return state == ssDouble || state == ssDoubleDash || state == ssDoubleDashDash;
}

// Deliberately the body keeps a "<!--" ... "-->" around it: the text is the
// document's, and a reader of scripts steps over those lines itself.
String HtScriptBodyText(std::u16string_view Raw) {
  // U+0000 is replaced first: as U+FFFD it is no blank to trim.
  String text = WithoutNul(Raw);
  size_t b = 0, e = text.size();
  while (b < e && text[b] <= u' ') ++b;
  while (e > b && text[e - 1] <= u' ') --e;
  text.erase(e);
  text.erase(0, b);
  return text;
}

// Deliberately as written, "<!--" and "-->" included: a style sheet reads them as
// the markers they are.
String HtStyleBodyText(std::u16string_view Raw) { return WithoutNul(Raw); }

void HtFillCharClassTable() {
  for (auto& row : HtCharClassTable)
    for (auto& c : row) c = ccOther;
  uint8_t* in = HtCharClassTable[1];
  for (unsigned char c : {'#', '%', '-', '.', ':', '@', '_'}) in[c] = ccName;
  for (unsigned c = '0'; c <= '9'; ++c) in[c] = ccName;
  for (unsigned c = 'A'; c <= 'Z'; ++c) in[c] = ccName;
  for (unsigned c = 'a'; c <= 'z'; ++c) in[c] = ccName;
  for (unsigned char c : {'\t', '\n', '\r', ' '}) in[c] = ccBlank;
  in[u8'"'] = ccQuote;
  in[u8'\''] = ccQuote;
  in[u8'<'] = ccLess;
  in[u8'>'] = ccGreater;
  in[u8'/'] = ccSlash;
  in[u8'='] = ccEq;
  HtCharClassTable[0][u8'<'] = ccLess;
}

THTMLTokenizer::THTMLTokenizer(const String& AText, bool ACaseSensitive)
    : CaseSensitive(ACaseSensitive),
      FParser(std::make_unique<TStringParser>(AText)),
      FTagNames(std::make_unique<THtNameCache>()) {
  FParser->SkipBlanks();
}

THTMLTokenizer::THTMLTokenizer(String&& AText, bool ACaseSensitive)
    : CaseSensitive(ACaseSensitive), FParser(std::make_unique<TStringParser>()), FTagNames(std::make_unique<THtNameCache>()) {
  FParser->Adopt(std::move(AText));
  FParser->SkipBlanks();
}

THTMLTokenizer::THTMLTokenizer(THtBorrowedText AText, bool ACaseSensitive)
    : CaseSensitive(ACaseSensitive), FParser(std::make_unique<TStringParser>()), FTagNames(std::make_unique<THtNameCache>()) {
  FParser->Borrow(AText.Text);
  FParser->SkipBlanks();
}

THTMLTokenizer::~THTMLTokenizer() = default;

inline int32_t THTMLTokenizer::Offset() const { return FParser->Pos() - 1; }

char16_t THTMLTokenizer::Peek(int32_t I) const {
  const char16_t* at = FParser->PTail() + I;
  return at < FParser->PEnd() ? *at : u'\0';
}

bool THTMLTokenizer::NextToken(bool AllowString) {
  TStringParser& sp = *FParser;
  if (sp.Empty()) {
    AtEnd = true;
    FPendingRaw = rtNone;
    return false;
  }
  Token.StartPos = Offset();
  Token.Name.clear();
  if (FPendingRaw != rtNone && ReadPendingRawText()) {
    Token.EndPos = Offset();
    return true;
  }
  bool answer = true;

  if (!AllowString && InTag)
    while (sp.Current() == u'"' || sp.Current() == u'\'') sp.Next();
  const char16_t c = sp.Current();

  if (sp.Empty()) {
    // Only quotes were left: they count as a blank run that reaches the end.
    Token.CType = htSpace;
    answer = false;
  } else {
    switch (ClassOf(c, InTag)) {
      case ccOther:
        if (InTag) ReadIdent();
        else ReadText(false);
        break;
      case ccName:
        if (Token.CType == htTagStart) ReadTagName();
        else ReadIdent();
        break;
      case ccBlank:
        Token.CType = htSpace;
        sp.SkipBlanks();
        answer = !sp.Empty();
        break;
      case ccQuote:
        ReadString();
        break;
      case ccLess: {
        const char16_t n = Peek(1);
        if (n == u'!' && Peek(2) == u'-') {
          ReadComment();
        } else if (n == u'!' && Peek(2) == u'[' && Peek(3) == u'C' && Peek(4) == u'D' && Peek(5) == u'A') {
          ReadCData();
        } else if (n == u'!') {
          ReadDeclaration();
        } else if (n == u'?') {
          ReadProcessingInstruction();
        } else if (n < 0x80 && !(n == u'-' || n == u'.' || n == u'/' || n == u':' || n == u'_' ||
                                 IsAsciiUpper(n) || (n >= u'a' && n <= u'z'))) {
          if (XMLMode) {
            // At the end of the text there is no code unit to show.
            const String shown = Offset() + 1 < static_cast<int32_t>(sp.Text().size()) ? String(1, n) : String();
            throw EHtmlParserException(platform::FormatString(
                u"Invalid tag name %s. Line %s position %s",
                {shown, platform::AsciiToString(std::to_string(sp.Line())),
                 platform::AsciiToString(std::to_string(sp.Pos()))}));
          }
          // Not a tag: the '<' stays character data.
          sp.Skip(1);
          ReadText(true);
        } else {
          Token.CType = htTagStart;
          sp.Skip(1);
          InTag = true;
        }
        break;
      }
      case ccGreater:
        Token.CType = htTagEnd;
        sp.Skip(1);
        InTag = false;
        if (!XMLMode) {
          const THtRawText raw = FLastRaw;
          if (raw == rtScript) {
            ReadRaw(htScript, u"script");
          } else if (raw == rtStyle) {
            ReadRaw(htStyle, u"style");
          } else if (raw != rtNone) {
            // The text is read by the next token, so the tag itself ends here.
            FPendingRaw = raw;
            FPendingRawTag = LastTag;
          }
        }
        break;
      case ccSlash:
        Token.CType = htTagClose;
        sp.Skip(1);
        ClearLastTag();
        break;
      case ccEq:
        Token.CType = htEq;
        sp.Skip(1);
        break;
    }
  }
  Token.EndPos = Offset();
  return answer;
}

void THTMLTokenizer::ReadIdent() {
  TStringParser& sp = *FParser;
  const char16_t* start = sp.PTail();
  const char16_t* end = sp.PEnd();
  const char16_t* q = start + 1;
  for (; q < end; ++q) {
    const char16_t c = *q;
    if (c == u'/') {
      if (q + 1 < end && q[1] == u'>') break;
    } else if (c == 0 || (c < 256 && ClassOf(c, true) > ccName)) {
      break;
    }
  }
  sp.MoveTo(q);
  Token.CType = htIdent;
  Token.Name.assign(start, q);
}

void THTMLTokenizer::ReadTagName() {
  TStringParser& sp = *FParser;
  const char16_t* start = sp.PTail();
  const char16_t* end = sp.PEnd();
  const char16_t* q = start + 1;
  for (; q < end; ++q) {
    const char16_t c = *q;
    const bool more = c >= u'A' || (c >= u'0' && c <= u'9') || c == u'#' || c == u'%' || c == u'-' ||
                      c == u'.' || c == u':' || c == u'@' || (c == u'/' && !(q + 1 < end && q[1] == u'>'));
    if (!more) break;
  }
  sp.MoveTo(q);
  Token.CType = htIdent;
  std::u16string_view name(start, static_cast<size_t>(q - start));
  // Slashes at the end of a name ("<a/ >") are stepped over, not kept: written back
  // before a '>' they would read as a self-closing mark.
  while (name.size() > 1 && name.back() == u'/') name.remove_suffix(1);
  String lowered;
  if (!CaseSensitive) {
    for (char16_t c : name)
      if (IsAsciiUpper(c)) {
        lowered.assign(name);
        for (char16_t& l : lowered) l = AsciiLower(l);
        name = lowered;
        break;
      }
  }
  if (TagList) {
    const THtStringRec& record = FTagNames->InternRecord(*TagList, name);
    Token.Name = record.Value;
    Token.NameRecord = &record;
  } else {
    Token.Name.assign(name);
    Token.NameRecord = nullptr;
  }
  LastTag = Token.Name;
  FLastRaw = HtRawTextOf(LastTag);
}

void THTMLTokenizer::ReadString() {
  Token.CType = htString;
  ReadQuotedTo(Token.Name);
}

void THTMLTokenizer::ReadQuotedTo(String& Out) {
  TStringParser& sp = *FParser;
  const char16_t quote = sp.Current();
  sp.Skip(1);
  for (;;) {
    const char16_t* run = sp.PTail();
    const char16_t* end = sp.PEnd();
    const char16_t* q = QuotedRunEnd(run, end, quote);
    Out.append(run, q);
    if (q >= end) {
      sp.MoveTo(q);
      return;
    }
    sp.MoveTo(q + 1);
    if (*q == quote) return;
    if (*q == 0) Out += kReplacementChar;
    else AppendEntity(Out, true);
  }
}

bool THTMLTokenizer::ReadPlainTagStart(bool& EndTag) {
  TStringParser& sp = *FParser;
  const char16_t* p = sp.PTail();
  const char16_t* end = sp.PEnd();
  if (InTag || FPendingRaw != rtNone || end - p < 2 || p[0] != u'<') return false;
  EndTag = p[1] == u'/';
  const char16_t* name = p + (EndTag ? 2 : 1);
  if (name >= end || !((*name >= u'a' && *name <= u'z') || IsAsciiUpper(*name))) return false;
  InTag = true;
  // After a '/' the name is an identifier; right after the '<' it is a tag name.
  if (EndTag) ClearLastTag();
  sp.MoveTo(name);
  Token.StartPos = Offset();
  Token.Name.clear();
  if (EndTag)
    ReadIdent();
  else
    ReadTagName();
  Token.EndPos = Offset();
  return true;
}

// Inlined: it is the inner loop of every run of text.
template <bool StopAtLess>
[[gnu::always_inline]] inline void THTMLTokenizer::ReadCharacterData(String& Out, const char16_t* Limit) {
  TStringParser& sp = *FParser;
  bool separators = false;
  for (;;) {
    const char16_t* run = sp.PTail();
    const char16_t* q = TextRunEnd<StopAtLess>(run, Limit, separators);
    Out.append(run, q);
    sp.MoveTo(q);
    if (q >= Limit || (StopAtLess && *q == u'<')) break;
    sp.Skip(1);
    if (*q == 0) {
      // WHATWG HTML: in text U+0000 is dropped ("in body", "in table"); where the
      // text is an element's own (title, textarea) it reads as U+FFFD, as a reference
      // to it does. XML text keeps the replacement.
      if (!StopAtLess || XMLMode) Out += kReplacementChar;
      continue;
    }
    const size_t before = Out.size();
    AppendEntity(Out, false);
    if (Out.size() == before + 1 && IsLineOrParagraphSeparator(Out.back())) separators = true;
  }
  if (!XMLMode && separators)
    for (char16_t& c : Out)
      if (IsLineOrParagraphSeparator(c)) c = u' ';
}

void THTMLTokenizer::ReadText(bool LeadingLess) {
  Token.CType = htString;
  if (LeadingLess) Token.Name += u'<';
  ReadCharacterData<true>(Token.Name, FParser->PEnd());
}

bool THTMLTokenizer::ReadPendingRawText() {
  const THtRawText kind = FPendingRaw;
  FPendingRaw = rtNone;
  TStringParser& sp = *FParser;
  const std::u16string_view text = sp.Text();
  const size_t start = static_cast<size_t>(Offset());
  // plaintext, and a fragment's text read as an element's own, have no end tag.
  const size_t end =
      kind == rtPlaintext || FPendingRawTag.empty() ? text.size() : HtRawTextEnd(text, start, FPendingRawTag);
  if (end == start) return false;
  Token.CType = htString;
  Token.Name.clear();
  RawTextStart = static_cast<int32_t>(start);
  RawTextEnd = static_cast<int32_t>(end);
  const char16_t* limit = text.data() + end;
  if (kind == rtEscapable) {
    ReadCharacterData<false>(Token.Name, limit);
  } else {
    Token.Name = WithoutNul(text.substr(start, end - start));
    sp.MoveTo(limit);
  }
  return true;
}

void THTMLTokenizer::AppendEntity(String& S, bool InAttribute) {
  TStringParser& sp = *FParser;
  const char16_t first = Peek(0);
  if (first == u'#') {
    AppendCodePoint(S, ReadNumericEntity());
    return;
  }
  // The common references, without a look-up.
  struct TShortForm {
    std::u16string_view Name;
    char16_t Value;
  };
  static constexpr TShortForm kShortForms[] = {
      {u"lt;", u'<'}, {u"gt;", u'>'}, {u"amp;", u'&'}, {u"quot;", u'"'}, {u"nbsp;", 0xA0}};
  for (const TShortForm& f : kShortForms) {
    if (first != f.Name[0]) continue;
    int32_t n = 1;
    const int32_t length = static_cast<int32_t>(f.Name.size());
    while (n < length && Peek(n) == f.Name[static_cast<size_t>(n)]) ++n;
    if (n < length) break;
    sp.Skip(n);
    S += f.Value;
    return;
  }
  // WHATWG HTML, "named character reference state": the longest name of the table the
  // text begins with; only the names of old HTML may go without their ';'.
  const char16_t* at = sp.PTail();
  const char16_t* end = sp.PEnd();
  int32_t run = 0;
  while (run <= HtEntityMaxName && at + run < end && IsAsciiAlnum(at[run])) ++run;
  const THtmlEntity* row = nullptr;
  int32_t length = 0;
  const THtEntityDictionary* entities = run > 0 ? HtEntities() : nullptr;
  if (entities) {
    if (run <= HtEntityMaxName && at + run < end && at[run] == u';') {
      row = entities->FindRow(at, run);
      length = run + 1;
    }
    for (int32_t n = std::min(run, HtEntityMaxBareName); !row && n >= 2; --n) {
      const THtmlEntity* bare = entities->FindRow(at, n);
      if (bare && bare->Bare) {
        row = bare;
        length = n;
        // "for historical reasons": in an attribute value ("?a=1&copy=2") such a name
        // that a letter, a digit or '=' follows stays as written.
        const char16_t next = Peek(n);
        if (InAttribute && (next == u'=' || IsAsciiAlnum(next))) row = nullptr;
        break;
      }
    }
  }
  // Not a reference: the '&' stays and the rest reads as text.
  if (!row) {
    S += u'&';
    return;
  }
  sp.Skip(length);
  AppendCodePoint(S, row->Value);
  if (row->Second) AppendCodePoint(S, row->Second);
}

// WHATWG HTML, "numeric character reference" states: the digits run to the first
// code unit that is not one, and a ';' right after them belongs to the reference.
int64_t THTMLTokenizer::ReadNumericEntity() {
  int32_t i = 1;
  uint32_t base = 10;
  const char16_t x = Peek(1);
  // WHATWG HTML, "numeric character reference state": 'x' in either case (XML knows
  // the lower-case one only).
  if (x == u'x' || (x == u'X' && (BrowserMode || !XMLMode))) {
    base = 16;
    i = 2;
  }
  const int32_t digitsStart = i;
  uint32_t value = 0;
  bool overflow = false;
  for (;; ++i) {
    const char16_t c = Peek(i);
    uint32_t d;
    if (c >= u'0' && c <= u'9') d = c - u'0';
    else if (base == 16 && c >= u'a' && c <= u'f') d = c - u'a' + 10;
    else if (base == 16 && c >= u'A' && c <= u'F') d = c - u'A' + 10;
    else break;
    // Every digit is consumed; past the last code point the value no longer matters.
    if (!overflow) {
      value = value * base + d;
      overflow = value > 0x10FFFF;
    }
  }
  // "&#", "&#x" and "&#;" are no references: the text stays as written.
  if (i == digitsStart) return u'&';
  if (Peek(i) == u';') ++i;
  FParser->Skip(i);
  // "numeric character reference end state": U+0000, surrogates and values past
  // U+10FFFF give U+FFFD; in HTML, 0x80..0x9F are the Windows-1252 characters.
  if (overflow || value == 0 || (value >= 0xD800 && value <= 0xDFFF)) return kReplacementChar;
  if (!XMLMode && value >= 0x80 && value <= 0x9F && kC1Replacements[value - 0x80])
    return kC1Replacements[value - 0x80];
  return value;
}

void THTMLTokenizer::ReadComment() {
  TStringParser& sp = *FParser;
  Token.CType = htComment;
  // "<!-" followed by anything but '-' opens a comment too, without losing that code
  // unit; "<!->" and "<!-!>" are empty, as "<!-->" and "<!--!>" are.
  const char16_t fourth = Peek(3);
  if (fourth == u'>' || (fourth == u'!' && Peek(4) == u'>')) {
    sp.Skip(fourth == u'>' ? 4 : 5);
    return;
  }
  sp.Skip(fourth == u'-' ? 4 : 3);
  const std::u16string_view text = sp.Text();
  const size_t start = static_cast<size_t>(Offset());
  // The closing "--" may share its dashes with the opening, so "<!-->" is empty; as in
  // browsers, "--!>" closes a comment too.
  for (size_t q = start; q < text.size(); ++q) {
    if (text[q] != u'>') continue;
    size_t close = q;
    if (text[q - 1] == u'-' && text[q - 2] == u'-') close = q - 2;
    else if (text[q - 1] == u'!' && text[q - 2] == u'-' && text[q - 3] == u'-') close = q - 3;
    if (close == q) continue;
    if (close > start) Token.Name.assign(text.substr(start, close - start));
    sp.Skip(static_cast<int32_t>(q + 1 - start));
    return;
  }
  Token.Name.assign(text.substr(start));
  sp.Skip(static_cast<int32_t>(text.size() - start));
}

void THTMLTokenizer::ReadCData() {
  TStringParser& sp = *FParser;
  Token.CType = htCData;
  sp.Skip(9);
  const std::u16string_view text = sp.Text();
  const size_t start = static_cast<size_t>(Offset());
  const size_t close = text.find(u"]]>", start);
  if (close == std::u16string_view::npos) {
    Token.Name.assign(text.substr(start));
    sp.Skip(static_cast<int32_t>(text.size() - start));
  } else {
    Token.Name.assign(text.substr(start, close - start));
    sp.Skip(static_cast<int32_t>(close + 3 - start));
  }
}

void THTMLTokenizer::ReadDeclaration() {
  TStringParser& sp = *FParser;
  Token.CType = htCustom;
  sp.Skip(2);
  const std::u16string_view text = sp.Text();
  const size_t start = static_cast<size_t>(Offset());
  bool quoted = false;
  bool bracketed = false;
  for (size_t q = start; q < text.size(); ++q) {
    const char16_t c = text[q];
    if (c == u'"') {
      quoted = !quoted;
    } else if (!quoted && c == u'[') {
      bracketed = true;
    } else if (!quoted && c == u']') {
      bracketed = false;
    } else if (c == u'>' && !bracketed) {
      // Deliberately unprotected by quotes, as in the old DOCTYPE readers.
      Token.Name.assign(text.substr(start, q - start));
      sp.Skip(static_cast<int32_t>(q + 1 - start));
      return;
    }
  }
  Token.Name.assign(text.substr(start));
  sp.Skip(static_cast<int32_t>(text.size() - start));
}

void THTMLTokenizer::ReadProcessingInstruction() {
  TStringParser& sp = *FParser;
  Token.CType = htDirective;
  sp.Skip(2);
  const std::u16string_view text = sp.Text();
  const size_t start = static_cast<size_t>(Offset());
  for (size_t q = start; q < text.size(); ++q) {
    if (text[q] == u'>') {
      const size_t nameEnd = q > start && text[q - 1] == u'?' ? q - 1 : q;
      Token.Name.assign(text.substr(start, nameEnd - start));
      sp.Skip(static_cast<int32_t>(q + 1 - start));
      return;
    }
  }
  Token.Name.assign(text.substr(start));
  sp.Skip(static_cast<int32_t>(text.size() - start));
}

void THTMLTokenizer::ReadRaw(THTMLTokenType AType, std::u16string_view Tag) {
  TStringParser& sp = *FParser;
  Token.CType = AType;
  const std::u16string_view text = sp.Text();
  const size_t start = static_cast<size_t>(Offset());
  // Without its end tag the element's text runs to the end, as the standard reads it.
  const size_t end = AType == htScript ? HtScriptDataEnd(text, start) : HtRawTextEnd(text, start, Tag);
  const std::u16string_view raw = text.substr(start, end - start);
  sp.Skip(static_cast<int32_t>(end - start));
  RawTextStart = static_cast<int32_t>(start);
  RawTextEnd = static_cast<int32_t>(end);
  Token.Name = AType == htScript ? HtScriptBodyText(raw) : HtStyleBodyText(raw);
}

}  // namespace vyk
