// TCSSValue: one declaration as the style sheets hold it (property name and record,
// value tokens, importance, derived flags, decoded lengths, owning section), and the
// small value services around it: CSS-wide keywords, var() checks, colour-function
// names, the text form and the hash.
#pragma once

#include <atomic>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/rtl/String.h"
#include "vyk/htmlcss/CSSToken.h"
#include "vyk/htmlcss/Measure.h"
#include "vyk/htmlcss/forward.h"
#include "vyk/htutils/Object.h"

namespace vyk {

using platform::String;

// What the cascade calls to apply a value.
using TCSSApplyProc = void (*)(TBaseElementStyle* Style, TCSSValue* Value, TCSSTokenSequence& TS);

// The first token of a prepared value caches its decoded number in Color; these are
// the markers besides ordinals and colours.
constexpr uint32_t CSSCachedTableGroup = 6;  // table-header-group, table-footer-group
constexpr uint32_t CSSCachedTableColumn = 887;  // table-column, table-column-group
constexpr uint32_t CSSCachedInherit = 888;
constexpr uint32_t CSSCachedUnknownKeyword = 999;

struct TCSSValue {
  // The property name in lower case.
  TCSSText Name;
  // The registry record of Name ("unknown" for a name not registered); not owned.
  TCSSPropRec* Prop = nullptr;
  // The name token as written.
  TCSSToken NameToken;
  // The value without white space and without "!important".
  TCSSTokens Tokens;
  bool Important = false;
  // Name begins with "-": stored as it is, never expanded.
  bool Prefixed = false;
  // The first token is the identifier "inherit".
  bool IsInherit = false;
  // The value is the single keyword "revert".
  bool IsRevert = false;
  // Some token is the function var().
  bool HasVar = false;
  TCSSApplyProc Apply = nullptr;
  TMeasure Measure;
  // A second length after "/"; mfInitial when there is none.
  TMeasure Measure2;
  // The owning section; not owned.
  TCSSSection* Section = nullptr;

  // XOR of the tokens' text CRCs; 0 without tokens.
  uint32_t Hash() const;
};

// A sheet's value arrays live in its arena; others, and copies, on the heap.
using TCSSValues = std::vector<TCSSValue, TCSSArenaAllocator<TCSSValue>>;

// A private copy of the tokens of a math-function length, kept by the section that owns
// the value so that the measure's Calc stays valid while values are copied as records.
class TCSSCalcValueObject : public TObject {
 public:
  TCSSTokens Tokens;
};

// Written by the declaration preparation, only ever from false to true.
extern std::atomic<bool> LogicalInsetsUsed;
extern std::atomic<bool> LogicalBoxPropsUsed;
extern std::atomic<bool> LogicalSizesUsed;

// inherit, initial, unset, revert, revert-layer, default (ASCII case ignored).
bool IsCSSWideKeyword(std::u16string_view S);
// Every var() is "var", "(", a "--name" of 3 or more characters, closed again.
bool VarRefsWellFormed(const TCSSTokens& Tokens);
// hsl/hsla 1, hwb 2, lab 3, lch 4, oklab 5, oklch 6, color 7, color-mix 8, light-dark 9,
// anything else 0 (rgb() is told by its prefix).
int32_t ColorFunctionKind(std::u16string_view Name);
bool IsColorFunction(std::u16string_view Name);

// The declaration as text: "name:value;" or "name:value!important;". The value is
// written so that it reads back to the same tokens.
String CSSValueToString(const TCSSValue& V);

}  // namespace vyk
