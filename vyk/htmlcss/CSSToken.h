// CSS tokens, token arrays and the cursor that walks them.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/rtl/String.h"
#include "vyk/htmlcss/CSSArena.h"
#include "vyk/htmlcss/CSSText.h"
#include "vyk/htmlcss/CSSTypes.generated.h"

namespace vyk {

using platform::String;
struct TCSSColorValue;
struct TCSSColorArgs;

struct TCSSToken {
  TCSSTokenType CType = ctUnknown;
  // The unit of a number, percentage or dimension.
  TMeasureUnit MUnit = muNone;
  // Left 0 by the tokenizer; the colour reader marks system colour names here (1).
  // Two bytes, so that type, unit and flags share four.
  int16_t Flags = 0;
  // 1-based positions of the first and the last character in the source text.
  int32_t StartPos = 0;
  int32_t EndPos = 0;
  // A number's value, or (after a declaration is prepared) the cached decoded value of
  // the first token: an enumeration ordinal, an ARGB colour, decoration bits.
  union {
    float AsFloat = 0;
    uint32_t Color;
  };
  // The token text: names with escapes resolved, numbers as written (see the tokenizer).
  // Tokens of a style sheet refer to the sheet's text and arena.
  TCSSText Name;
};
// Sheets keep every token they read: keep a token small.
static_assert(sizeof(TCSSToken) == 32, "a token takes four words");

// A sheet's token arrays live in its arena; others, and copies, on the heap.
using TCSSTokens = std::vector<TCSSToken, TCSSArenaAllocator<TCSSToken>>;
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

  // ---- colours (vyk/htmlcss/ColorFunctions.cpp)

  // Reads the colour at the current token into Color (written only on success, and by
  // a number token, which always answers false). Identifiers cache their colour in the
  // token. After a function the current token is its closing parenthesis.
  bool ReadColor(uint32_t& Color);
  // One colour as an exact value; false deeper than the nesting limit.
  bool ReadColorValue(TCSSColorValue& Value, int32_t Depth);
  // hsl() .. light-dark() at the current function token. Success or failure, the current
  // token is afterwards the function's closing parenthesis (or nothing at the end).
  bool ReadColorFunction(TCSSColorValue& Value, int32_t Depth);
  // The arguments of the function at the current token, up to its closing parenthesis;
  // SpaceName: a color() space name may come first.
  bool ReadColorComponents(TCSSColorArgs& Args, bool SpaceName);
  // The function of ColorFunctionKind Kind (1 to 7) at the current token; Clamp is set
  // for a colour read at the top level.
  bool ReadColorArguments(int32_t Kind, bool Clamp, TCSSColorValue& Value);
  bool ReadLightDark(TCSSColorValue& Value, int32_t Depth);
  bool ReadColorMix(TCSSColorValue& Value, int32_t Depth);
  // One colour of color-mix() with its optional percentage (-1 when none).
  bool ReadMixComponent(TCSSColorValue& Value, double& Percent, int32_t Depth);
  // Back to Start (a function token) and on to the parenthesis that closes it.
  void SkipFunction(int32_t Start);

 private:
  void Point();
  bool ReadLegacyRGB(uint32_t& Color);
  // At a light-dark() token whose first colour is currentColor: moves to its closing
  // parenthesis and answers true; otherwise stays and answers false.
  bool LightDarkOfCurrentColor();
  // The current token, writable: the colour reader caches decoded colours in the tokens
  // of the value it walks, which the value owns.
  TCSSToken* MutableT() const { return const_cast<TCSSToken*>(T); }
};

// Queries over a whole token array; nil answers false.
// A dimension with an unrecognised unit (never while ZV_NO_UNITDROP is set).
bool HasUnknownUnit(PCSSTokens Tokens);
bool HasContainerUnit(PCSSTokens Tokens);
bool HasRemUnit(PCSSTokens Tokens);
bool HasPercentToken(PCSSTokens Tokens);

}  // namespace vyk
