#include "vyk/htmlcss/CSSValue.h"

#include "vyk/htmlcss/CSSChars.h"
#include "vyk/htmlcss/CSSSerialize.h"
#include "vyk/htutils/Digests.h"

namespace vyk {

using namespace std::string_view_literals;

std::atomic<bool> LogicalInsetsUsed{false};
std::atomic<bool> LogicalBoxPropsUsed{false};
std::atomic<bool> LogicalSizesUsed{false};

uint32_t TCSSValue::Hash() const {
  uint32_t h = 0;
  for (const TCSSToken& t : Tokens) h ^= HtStrCRC32(t.Name.str().c_str());
  return h;
}

bool IsCSSWideKeyword(std::u16string_view S) {
  for (std::u16string_view k : {u"inherit", u"initial", u"unset", u"revert", u"revert-layer", u"default"})
    if (CSSKeywordIs(S, k)) return true;
  return false;
}

bool VarRefsWellFormed(const TCSSTokens& Tokens) {
  const size_t n = Tokens.size();
  for (size_t i = 0; i < n; ++i) {
    const TCSSToken& t = Tokens[i];
    if (t.CType != ctFunction || t.Name != u"var"sv) continue;
    if (i + 2 >= n || Tokens[i + 1].CType != ctOpenPar) return false;
    const TCSSToken& name = Tokens[i + 2];
    if (name.CType != ctIdent || name.Name.size() < 3 || !name.Name.starts_with(u"--")) return false;
    int depth = 0;
    size_t k = i + 1;
    for (; k < n; ++k) {
      if (Tokens[k].CType == ctOpenPar) ++depth;
      else if (Tokens[k].CType == ctClosePar && --depth == 0) break;
    }
    if (k >= n) return false;
  }
  return true;
}

int32_t ColorFunctionKind(std::u16string_view Name) {
  static constexpr std::pair<std::u16string_view, int32_t> kKinds[] = {
      {u"hsl", 1},   {u"hsla", 1},  {u"hwb", 2},       {u"lab", 3},        {u"lch", 4},
      {u"oklab", 5}, {u"oklch", 6}, {u"color", 7}, {u"color-mix", 8}, {u"light-dark", 9}};
  for (const auto& [name, kind] : kKinds)
    if (CSSKeywordIs(Name, name)) return kind;
  return 0;
}

bool IsColorFunction(std::u16string_view Name) { return ColorFunctionKind(Name) >= 1; }

String CSSValueToString(const TCSSValue& V) {
  // Deliberately unlike a plain join of token texts: strings keep their quotes and
  // escapes, and the value is never wrapped whole in quotes, so that
  // font-family: "Times New Roman", serif still reads back as two families.
  // The name, too, is written to read back: escapes in it were resolved when it was read.
  String text;
  CSSAppendName(text, V.NameToken.Name);
  text += u':';
  bool first = true;
  TCSSTokenType last = ctUnknown;
  for (const TCSSToken& t : V.Tokens) {
    // A name right before "(" would read back as a function name.
    if (t.CType == ctOpenPar && (last == ctIdent || last == ctAtKeyword || last == ctHash)) text.push_back(u' ');
    switch (t.CType) {
      case ctBlockStart:
      case ctBlockEnd:
      case ctColon:
      case ctSemicolon:
      case ctComma:
      case ctOpenPar:
      case ctClosePar:
      case ctOpenBr:
      case ctCloseBr:
        text.append(t.Name);
        break;
      case ctHash:
        text.append(u" #");
        CSSAppendName(text, t.Name, TCSSNameStart::AfterMark);
        break;
      case ctURI:
        if (!first) text.push_back(u' ');
        CSSAppendURL(text, t.Name);
        break;
      case ctSpace:
        text.push_back(u' ');
        break;
      default:
        if (t.CType == ctDelimiter && !t.Name.empty() && t.Name[0] < u' ') {
          // A control character after a space would join the white space.
        } else if (!first) {
          text.push_back(u' ');
          // One character between a number and "%" would make it a percentage.
          if (last == ctNumber && t.CType == ctDelimiter && t.Name == u"%"sv) text.push_back(u' ');
        }
        switch (t.CType) {
          case ctString:
            CSSAppendQuoted(text, t.Name);
            break;
          case ctIdent:
          case ctFunction:
            CSSAppendName(text, t.Name);
            break;
          case ctAtKeyword:
            text.push_back(u'@');
            CSSAppendName(text, std::u16string_view(t.Name).substr(t.Name.empty() ? 0 : 1), TCSSNameStart::AfterMark);
            break;
          case ctComment:
            text += u"/*";
            text += t.Name;
            text += u"*/";
            break;
          default:
            text.append(t.Name);
            break;
        }
        break;
    }
    first = false;
    last = t.CType;
  }
  if (V.Important) {
    text += u"!important;";
  } else {
    while (!text.empty() && (text.back() == u' ' || text.back() == u'\t' || text.back() == u'\n' || text.back() == u'\r'))
      text.pop_back();
    text += u';';
  }
  return text;
}

}  // namespace vyk
