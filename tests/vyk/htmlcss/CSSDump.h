// Readable dumps of CSS tokens and measures for the CSS engine's tests.
#pragma once

#include <cstdio>
#include <string>

#include "platform/rtl/String.h"
#include "vyk/htmlcss/CSSToken.h"
#include "vyk/htmlcss/CSSTokenizer.h"
#include "vyk/htmlcss/CSSValue.h"
#include "vyk/htutils/Numbers.h"

namespace vyk::tests {

// Text with control characters, quotes and characters above U+007E written as escapes.
inline std::string CSSDumpText(std::u16string_view s) {
  std::string out;
  for (char16_t c : s) {
    if (c == u'"' || c == u'\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04X", static_cast<unsigned>(c));
      out += buf;
    }
  }
  return out;
}

inline std::string CSSNumberText(double v) { return platform::StringToUtf8(HtFormatFloat(u"0.######", v)); }

// One line: kind, text, positions and, for numbers, value and unit.
inline std::string DumpCSSToken(const TCSSToken& t) {
  std::string line = platform::StringToUtf8(TCSSTokenTypeInfo.MemberName(t.CType).substr(2));
  line += " \"" + CSSDumpText(t.Name) + "\" " + std::to_string(t.StartPos) + "-" + std::to_string(t.EndPos);
  if (t.CType == ctNumber || t.CType == ctPercentage || t.CType == ctDimension)
    line += " " + CSSNumberText(t.AsFloat) + " " + platform::StringToUtf8(TMeasureUnitInfo.MemberName(t.MUnit).substr(2));
  return line;
}

// Every token of Text, one line each; a token that came with a false answer is
// marked "(last)".
inline std::string DumpCSSTokens(const String& Text, bool ReadValues = true) {
  TCSSTokenizer tokenizer(Text, ReadValues);
  std::string out;
  for (int guard = 0; guard < 10000; ++guard) {
    const bool more = tokenizer.Next();
    if (tokenizer.Eof) break;
    if (!out.empty()) out += '\n';
    out += DumpCSSToken(tokenizer.Token);
    if (!more) {
      out += " (last)";
      break;
    }
  }
  return out;
}

// The tokens of Text without white space, as the parser keeps a value.
inline TCSSTokens CSSValueTokens(const String& Text) {
  TCSSTokens tokens;
  TCSSTokenizer tokenizer(Text, true);
  while (tokenizer.Next())
    if (tokenizer.Token.CType != ctSpace) tokens.push_back(tokenizer.Token);
  return tokens;
}

// A declaration as the parser hands it over: the name token as written and the value's
// tokens without white space, not prepared yet.
inline TCSSValue CSSDeclaration(std::u16string_view Name, const String& Value, bool Important = false) {
  TCSSValue v;
  v.NameToken.CType = ctIdent;
  v.NameToken.Name = String(Name);
  v.Tokens = CSSValueTokens(Value);
  v.Important = Important;
  return v;
}

// An ARGB colour as eight hexadecimal digits.
inline std::string CSSHexColor(uint32_t Color) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%08X", Color);
  return buf;
}

}  // namespace vyk::tests
