#include "vyk/htmlpars/MarkupModule.h"

#include "vyk/htmlpars/Colors.h"
#include "vyk/htmlpars/Entities.h"

namespace vyk {

THtJSONTokenType HtJSONCharClassTable[256];

namespace {

void FillJSONCharClasses() {
  for (auto& c : HtJSONCharClassTable) c = jtUnknown;
  for (unsigned char c : {'\t', '\n', '\r', ' '}) HtJSONCharClassTable[c] = jtSpace;
  HtJSONCharClassTable['"'] = jtString;
  HtJSONCharClassTable['\''] = jtString;
  HtJSONCharClassTable[','] = jtComma;
  HtJSONCharClassTable['-'] = jtFloat;
  HtJSONCharClassTable['.'] = jtFloat;
  for (unsigned c = '0'; c <= '9'; ++c) HtJSONCharClassTable[c] = jtFloat;
  HtJSONCharClassTable[':'] = jtColon;
  HtJSONCharClassTable['['] = jtArrayStart;
  HtJSONCharClassTable[']'] = jtArrayEnd;
  HtJSONCharClassTable['_'] = jtIdent;
  for (unsigned c = 'a'; c <= 'z'; ++c) HtJSONCharClassTable[c] = jtIdent;
  HtJSONCharClassTable['{'] = jtObjectStart;
  HtJSONCharClassTable['}'] = jtObjectEnd;
}

}  // namespace

void InitializeMarkup() {
  // The colour tables are generated in lower case already, so there is nothing to fold.
  FillJSONCharClasses();
  HtCreateEntityTables();
  HtCreateColorTables();
}

void FinalizeMarkup() {
  HtFreeColorTables();
  HtFreeEntityTables();
}

}  // namespace vyk
