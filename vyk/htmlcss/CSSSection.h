// TCSSSection: one rule of a style sheet. This is its ground floor: the token copies of
// its math-function lengths, which the declaration preparation files here, and the
// compilation of a declared value into the longhand values the cascade uses (shorthand
// expansion, in CSSShorthands.cpp).
#pragma once

#include <memory>

#include "vyk/htmlcss/CSSValue.h"
#include "vyk/htmlcss/forward.h"
#include "vyk/htutils/Object.h"
#include "vyk/htutils/ObjectList.h"

namespace vyk {

class TCSSSection : public TObject {
 public:
  // TCSSCalcValueObjects owned by the section; created on first use.
  std::unique_ptr<THtObjectList> FCalcValues;

  // Appends the compiled values of PV (a prepared value) to Output: a longhand is copied,
  // a shorthand split into its parts, revert and "all: unset" spread over every affected
  // property; unknown and prefixed names give nothing. Every produced value is prepared
  // with ASection; nil (the cascade's case) leaves calc() tokens with each value.
  static void CompileValueInto(const TCSSValue& PV, TCSSValues& Output, TCSSSection* ASection);
};

}  // namespace vyk
