#include "tests/vyk/tokenizer/TokenDump.h"

#include <cstdio>

namespace vyk::tests {

std::string Escaped(std::u16string_view S) {
  std::string r;
  for (char16_t c : S) {
    if (c == u'"' || c == u'\\') {
      r += '\\';
      r += static_cast<char>(c);
    } else if (c >= 0x20 && c < 0x7F) {
      r += static_cast<char>(c);
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04X", static_cast<unsigned>(c));
      r += buf;
    }
  }
  return r;
}

const char* TokenTypeName(THTMLTokenType T) {
  static const char* const names[] = {"Unknown", "Ident",  "Space",   "String",  "TagStart",
                                      "TagEnd",  "TagClose", "Eq",    "Script",  "Style",
                                      "Comment", "Directive", "CData", "Custom"};
  return T <= htCustom ? names[T] : "?";
}

std::string DumpTokens(const platform::String& Text, const TTokenizeOptions& O) {
  THTMLTokenizer t(Text, O.CaseSensitive);
  t.XMLMode = O.XML;
  t.BrowserMode = O.Browser;
  std::string out;
  for (int guard = 0; guard < 10000; ++guard) {
    const bool more = t.NextToken(O.AllowString);
    if (t.AtEnd) break;
    const THTMLToken& k = t.Token;
    const bool spanned = k.CType == htSpace || (k.CType >= htTagStart && k.CType <= htEq);
    const std::u16string_view text =
        spanned ? std::u16string_view(Text).substr(static_cast<size_t>(k.StartPos),
                                                  static_cast<size_t>(k.EndPos - k.StartPos))
                : std::u16string_view(k.Name);
    if (!out.empty()) out += '\n';
    out += TokenTypeName(k.CType);
    out += " \"" + Escaped(text) + '"';
    if (!more) out += " (false)";
  }
  return out;
}

}  // namespace vyk::tests
