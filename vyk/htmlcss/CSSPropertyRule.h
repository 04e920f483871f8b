// @property: the record the parser makes of each rule, and the registration with its
// value syntax.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/rtl/String.h"
#include "vyk/htmlcss/CSSSyntax.h"
#include "vyk/htmlcss/CSSToken.h"
#include "vyk/htmlcss/forward.h"
#include "vyk/htutils/Object.h"

namespace vyk {

using platform::String;

// One @property rule as read.
struct TCSSPropRegRec {
  // Lower case, without the leading "--".
  String Name;
  String Syntax;
  // Lower case.
  String Inherits;
  bool HasSyntax = false;
  bool HasInherits = false;
  bool HasInitial = false;
  // Without white space and comments.
  TCSSTokens Initial;
  // The set of the @media block the rule stood in; not owned.
  TCSSMediaSet* MediaSet = nullptr;
};
using TCSSPropRegRecs = std::vector<TCSSPropRegRec>;

class TCSSPropReg : public TObject {
 public:
  String Name;
  bool Universal = false;
  std::vector<TCSSPropSynComp> Components;
  bool InheritsFlag = false;
  bool HasInitialValue = false;
  TCSSTokens InitialTokens;
  TCSSMediaSet* MediaSet = nullptr;
  TCSSPropReg* PrevReg = nullptr;

  // Fills Universal or Components from Text; false when it is not a valid syntax
  // (components read before the fault stay).
  bool ParseSyntax(const String& Text);
  // Whether a value fits the syntax: always for "*", never for no tokens.
  bool Accepts(const TCSSTokens& Tokens) const;
};

}  // namespace vyk
