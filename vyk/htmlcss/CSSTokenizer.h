// The CSS tokenizer: CSS text to a flat stream of tokens. Shaped like the CSS Syntax
// tokenizer (https://www.w3.org/TR/css-syntax-3/#tokenization) but simpler and more
// tolerant: it never fails, white space is one token kind, a function name and its "("
// are two tokens, and units are recognised once, here.
#pragma once

#include <cstdint>

#include "vyk/htmlcss/CSSSwitches.h"
#include "vyk/htmlcss/CSSToken.h"
#include "vyk/htutils/StringParser.h"

namespace vyk {

class TCSSTokenizer {
 public:
  // Skips a leading byte-order mark and the blanks after it; reads nothing yet. Without
  // a Store the text is copied and every token holds its own text. With one, Text must
  // live as long as Store: tokens refer to it, and to the texts that differ from the
  // source (escapes decoded, function names in lower case), which Store keeps.
  TCSSTokenizer(const String& Text, bool AReadValues, TCSSArena* Store = nullptr);
  TCSSTokenizer(const TCSSTokenizer&) = delete;
  TCSSTokenizer& operator=(const TCSSTokenizer&) = delete;

  // The cursor over the text; it only ever moves forward.
  TStringParser Parser;
  // Numbers get their values in AsFloat; clear only delimits them.
  bool ReadValues;
  // The current token, overwritten by every Next.
  TCSSToken Token;
  // Set once Next has met the end of the text.
  bool Eof = false;
  // "{" read minus "}" read, never below 0.
  int32_t BlockDepth = 0;

  // Reads the next token. False at the end of the text, and also after a white-space
  // token that runs to the end (that token is still in Token).
  bool Next();

 private:
  // The code unit at q, 0 past the text.
  char16_t At(const char16_t* q) const { return q <= FEnd ? *q : char16_t(0); }
  void ReadName(const char16_t*& p);
  void ReadURL(const char16_t*& p);
  void ReadString(const char16_t*& p, char16_t Quote);
  // A string's text after its opening quote into Out, escapes decoded; p ends after
  // the closing quote.
  void ReadStringBody(const char16_t*& p, char16_t Quote);
  void ReadNumber(const char16_t*& p);
  void ReadUnit(const char16_t* Start, const char16_t*& p);
  void ReadComment(const char16_t*& p);
  // The current token's text: From to To in the source, or FScratch.
  void SetSourceText(const char16_t* From, const char16_t* To) {
    const std::u16string_view piece(From, static_cast<size_t>(To - From));
    if (FStore) Token.Name.ReferTo(piece);
    else Token.Name = piece;
  }
  void SetScratchText();

  // The text's first code unit and its true end (the terminating zero).
  const char16_t* FBase;
  const char16_t* FEnd;
  TCSSSwitches FSwitches;
  TCSSArena* FStore;
  // Where texts that differ from the source are put together.
  String FScratch;
  // The last name read is its source text, from where it began to the cursor.
  bool FAsWritten = false;
};

// The viewport unit ("vw", "dvh", "svmin" ...) or container unit ("cqi", "cqmax" ...)
// of a run of letters; muNone when it is none. Letter case is ignored. No viewport unit
// is known while ZV_NO_DVHUNITS is set.
TMeasureUnit CSSViewportUnit(std::u16string_view Letters);
TMeasureUnit CSSContainerUnit(std::u16string_view Letters);

}  // namespace vyk
