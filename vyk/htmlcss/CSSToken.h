// CSS tokens, token arrays and the cursor that walks them.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/rtl/String.h"
#include "vyk/htmlcss/CSSTypes.generated.h"

namespace vyk {

using platform::String;

struct TCSSToken {
  TCSSTokenType CType = ctUnknown;
  // The token text: names with escapes resolved, numbers as written (see the tokenizer).
  String Name;
  // 1-based positions of the first and the last character in the source text.
  int32_t StartPos = 0;
  int32_t EndPos = 0;
  // Left 0 by the tokenizer; the colour reader marks system colour names here.
  int32_t Flags = 0;
  // A number's value, or (after a declaration is prepared) the cached decoded value of
  // the first token: an enumeration ordinal, an ARGB colour, decoration bits.
  union {
    float AsFloat = 0;
    uint32_t Color;
  };
  // The unit of a number, percentage or dimension.
  TMeasureUnit MUnit = muNone;
};

using TCSSTokens = std::vector<TCSSToken>;
// How a measure or a sequence refers to tokens some other object owns.
using PCSSTokens = const TCSSTokens*;

// A cursor over a token array.
struct TCSSTokenSequence {
  int32_t Index = 0;
  PCSSTokens FPTokens = nullptr;
  // Keeps the array of InitStore alive; empty otherwise.
  TCSSTokens FOwnTokens;
  int32_t Count = 0;
  // The current token; nil at or past the end.
  const TCSSToken* T = nullptr;
  bool Eof = true;

  TCSSTokenSequence() = default;
  // Copies of a sequence made by InitStore walk their own copy of the array.
  TCSSTokenSequence(const TCSSTokenSequence& Other);
  TCSSTokenSequence& operator=(const TCSSTokenSequence& Other);

  // Walks PTokens, which must outlive the sequence; nil walks nothing.
  void Init(PCSSTokens PTokens);
  // Walks its own copy of ATokens.
  void InitStore(TCSSTokens ATokens);
  // Moves by Steps (negative to go back); answers whether a token is current.
  bool Next(int32_t Steps = 1);
  // The index of T; without a current token the array's length - 1.
  int32_t Position() const;
  // Next, then past comments and white space.
  bool NextNonSpace();

 private:
  void Point();
};

// Queries over a whole token array; nil answers false.
// A dimension with an unrecognised unit (never while ZV_NO_UNITDROP is set).
bool HasUnknownUnit(PCSSTokens Tokens);
bool HasContainerUnit(PCSSTokens Tokens);
bool HasRemUnit(PCSSTokens Tokens);
bool HasPercentToken(PCSSTokens Tokens);

}  // namespace vyk
