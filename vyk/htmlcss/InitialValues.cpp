#include "vyk/htmlcss/InitialValues.h"

#include "vyk/htmlcss/CSSChars.h"
#include "vyk/htmlcss/CSSTokenizer.h"
#include "vyk/htmlcss/CSSValue.h"

namespace vyk {

using namespace std::string_view_literals;

namespace {

// Each list is searched for "|" + name + "|".
constexpr std::u16string_view kInheritedLists[] = {
    u"|color|font-size|font-weight|font-style|line-height|visibility|white-space|cursor|text-align|"sv
    u"text-transform|letter-spacing|word-spacing|text-indent|direction|word-break|word-wrap|list-style-type|"sv
    u"list-style-position|border-collapse|border-spacing|hyphens|font|"sv,
    u"|pointer-events|writing-mode|text-shadow|"sv,
};

// Entries "name=value|", searched in order; the first text that holds a name decides.
constexpr std::u16string_view kInitialTexts[] = {
    u"|display=inline|position=static|float=none|width=auto|height=auto|min-width=auto|min-height=auto|"sv
    u"max-width=none|max-height=none|top=auto|right=auto|bottom=auto|left=auto|margin=0|margin-top=0|"sv
    u"margin-right=0|margin-bottom=0|margin-left=0|padding=0|padding-top=0|padding-right=0|padding-bottom=0|"sv
    u"padding-left=0|border=none|border-top=none|border-right=none|border-bottom=none|border-left=none|"sv
    u"border-width=medium|border-style=none|border-radius=0|border-top-width=medium|border-right-width=medium|"sv
    u"border-bottom-width=medium|border-left-width=medium|border-top-style=none|border-right-style=none|"sv
    u"border-bottom-style=none|border-left-style=none|background=rgba(0,0,0,0)|background-color=rgba(0,0,0,0)|"sv
    u"background-image=none|background-repeat=repeat|background-attachment=scroll|"sv
    u"background-origin=padding-box|overflow=visible|overflow-x=visible|overflow-y=visible|"sv
    u"box-sizing=content-box|vertical-align=baseline|text-decoration=none|text-decoration-line=none|"sv
    u"opacity=1|flex-grow=0|flex-shrink=1|flex-basis=auto|flex-direction=row|flex-wrap=nowrap|"sv
    u"align-items=normal|justify-content=flex-start|outline=none|outline-style=none|outline-width=medium|"sv
    u"transform=none|text-overflow=clip|table-layout=auto|-webkit-line-clamp=none|"sv
    u"-webkit-box-orient=horizontal|"sv,
    u"|flex=0 1 auto|flex-flow=row nowrap|box-shadow=none|filter=none|resize=none|appearance=none|"sv
    u"border-top-left-radius=0|border-top-right-radius=0|border-bottom-left-radius=0|"sv
    u"border-bottom-right-radius=0|background-position=0% 0%|background-position-x=0%|"sv
    u"background-position-y=0%|text-decoration-style=solid|page-break-before=auto|page-break-after=auto|"sv
    u"page-break-inside=auto|break-after=auto|unicode-bidi=normal|column-count=auto|column-gap=1em|"sv
    u"column-width=auto|outline-offset=0|transform-origin=center|"sv,
    u"|inset=auto|inset-block=auto|inset-inline=auto|inset-block-start=auto|inset-block-end=auto|"sv
    u"inset-inline-start=auto|inset-inline-end=auto|"sv,
    u"|margin-block=0|margin-inline=0|margin-block-start=0|margin-block-end=0|margin-inline-start=0|"sv
    u"margin-inline-end=0|padding-block=0|padding-inline=0|padding-block-start=0|padding-block-end=0|"sv
    u"padding-inline-start=0|padding-inline-end=0|border-block-width=medium|border-inline-width=medium|"sv
    u"border-block-start-width=medium|border-block-end-width=medium|border-inline-start-width=medium|"sv
    u"border-inline-end-width=medium|border-block-style=none|border-inline-style=none|"sv
    u"border-block-start-style=none|border-block-end-style=none|border-inline-start-style=none|"sv
    u"border-inline-end-style=none|border-block=none|border-inline=none|border-block-start=none|"sv
    u"border-block-end=none|border-inline-start=none|border-inline-end=none|"sv,
    u"|inline-size=auto|block-size=auto|min-inline-size=auto|min-block-size=auto|max-inline-size=none|"sv
    u"max-block-size=none|"sv,
};

// The initial values of properties the table above leaves out, from the CSS modules
// that define them, for the keyword initial (and unset on a property that does not
// inherit). Kept apart so that the table, which also decides which declarations mixing
// initial with other tokens are refused, stays as it is. Properties whose initial value
// is currentcolor are not here.
constexpr std::u16string_view kKeywordInitialTexts =
    u"|color=canvastext|font-style=normal|font-weight=normal|font-size=medium|line-height=normal|"sv
    u"white-space=normal|visibility=visible|cursor=auto|text-align=start|text-transform=none|"sv
    u"letter-spacing=normal|word-spacing=normal|text-indent=0|direction=ltr|word-break=normal|"sv
    u"word-wrap=normal|list-style-type=disc|list-style-position=outside|border-collapse=separate|"sv
    u"border-spacing=0|hyphens=manual|pointer-events=auto|writing-mode=horizontal-tb|text-shadow=none|"sv
    u"animation-timing-function=ease|backface-visibility=visible|background-clip=border-box|"sv
    u"-webkit-background-clip=border-box|container-type=normal|font-kerning=auto|transform-style=flat|"sv;

// Whether Text holds "|" + Name + Close; the position after it, npos when not.
size_t FindEntry(std::u16string_view Text, std::u16string_view Name, char16_t Close) {
  String key;
  key.reserve(Name.size() + 2);
  key += u'|';
  key += Name;
  key += Close;
  const size_t at = Text.find(key);
  return at == std::u16string_view::npos ? at : at + key.size();
}

bool IsKeyword(const TCSSToken& T, std::u16string_view LowerKeyword) {
  if (T.CType != ctIdent || T.Name.size() != LowerKeyword.size()) return false;
  for (size_t i = 0; i < LowerKeyword.size(); ++i)
    if (CSSLower(T.Name[i]) != LowerKeyword[i]) return false;
  return true;
}

}  // namespace

bool IsInheritedProperty(std::u16string_view Name) {
  if (Name == u"overflow-wrap"sv) return true;
  for (std::u16string_view list : kInheritedLists)
    if (FindEntry(list, Name, u'|') != std::u16string_view::npos) return true;
  return false;
}

bool HasInitialValue(std::u16string_view Name) {
  for (std::u16string_view text : kInitialTexts)
    if (FindEntry(text, Name, u'=') != std::u16string_view::npos) return true;
  return false;
}

String InitialValueText(std::u16string_view Name) {
  for (std::u16string_view text : kInitialTexts) {
    const size_t from = FindEntry(text, Name, u'=');
    if (from != std::u16string_view::npos) return String(text.substr(from, text.find(u'|', from) - from));
  }
  if (Name == u"overflow-wrap"sv) return u"normal";
  return {};
}

namespace {

// The tokens of a value text, without white space.
TCSSTokens SolidTokens(const String& Text) {
  TCSSTokens tokens;
  if (Text.empty()) return tokens;
  TCSSTokenizer tokenizer(Text, true);
  while (tokenizer.Next())
    if (tokenizer.Token.CType != ctSpace) tokens.push_back(tokenizer.Token);
  return tokens;
}

// The table's initial value, else the one kept for the keyword alone.
TCSSTokens KeywordInitialTokens(std::u16string_view Name) {
  TCSSTokens tokens = InitialValueTokens(Name);
  if (!tokens.empty()) return tokens;
  const size_t from = FindEntry(kKeywordInitialTexts, Name, u'=');
  if (from == std::u16string_view::npos) return tokens;
  return SolidTokens(String(kKeywordInitialTexts.substr(from, kKeywordInitialTexts.find(u'|', from) - from)));
}

}  // namespace

TCSSTokens InitialValueTokens(std::u16string_view Name) { return SolidTokens(InitialValueText(Name)); }

void ResolveInitialUnset(TCSSValue& V) {
  if (V.Tokens.size() != 1 || V.Tokens[0].CType != ctIdent) return;
  if (IsKeyword(V.Tokens[0], u"initial"sv)) {
    TCSSTokens initial = KeywordInitialTokens(V.Name);
    if (!initial.empty()) V.Tokens = std::move(initial);
  } else if (IsKeyword(V.Tokens[0], u"unset"sv)) {
    if (IsInheritedProperty(V.Name)) {
      V.Tokens[0].Name = TCSSText::Refer(u"inherit"sv);
    } else {
      TCSSTokens initial = KeywordInitialTokens(V.Name);
      if (!initial.empty()) V.Tokens = std::move(initial);
    }
  }
}

std::vector<std::u16string_view> InheritedPropertyNames() {
  std::vector<std::u16string_view> names;
  for (std::u16string_view list : kInheritedLists) {
    for (size_t at = 1; at < list.size();) {
      const size_t end = list.find(u'|', at);
      if (end == std::u16string_view::npos) break;
      names.push_back(list.substr(at, end - at));
      at = end + 1;
    }
  }
  return names;
}

std::vector<std::u16string_view> InitialValueNames(int32_t Count) {
  std::vector<std::u16string_view> names;
  for (int32_t i = 0; i < Count && i < static_cast<int32_t>(std::size(kInitialTexts)); ++i) {
    const std::u16string_view text = kInitialTexts[i];
    for (size_t at = 1; at < text.size();) {
      const size_t equals = text.find(u'=', at);
      const size_t end = text.find(u'|', at);
      if (equals == std::u16string_view::npos || end == std::u16string_view::npos) break;
      names.push_back(text.substr(at, equals - at));
      at = end + 1;
    }
  }
  return names;
}

bool HasKeywordDefault(std::u16string_view Name) {
  return Name == u"font-family"sv || IsInheritedProperty(Name) || HasInitialValue(Name);
}

}  // namespace vyk
