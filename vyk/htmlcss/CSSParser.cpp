#include "vyk/htmlcss/CSSParser.h"

#include "vyk/htmlcss/CSSSection.h"
#include "vyk/htmlcss/CSSTokenizer.h"

namespace vyk {

TCSSParser::TCSSParser(const String& Text, bool AReadValues) : ReadValues(AReadValues) {
  if (!Text.empty()) Tokenizer = std::make_unique<TCSSTokenizer>(Text, AReadValues);
}

TCSSParser::~TCSSParser() { delete Section; }

void TCSSParser::SkipBlock() {
  if (!Tokenizer) return;
  TCSSTokenizer& tz = *Tokenizer;
  while (!tz.Eof && tz.Token.CType != ctBlockEnd) tz.Next();
  if (!tz.Eof) tz.Next();
}

}  // namespace vyk
