#include "vyk/htmlpars/MarkupModule.h"

#include "vyk/htutils/Colors.h"
#include "vyk/htmlpars/Entities.h"
// Escape-length tables of the markup writers
#include "vyk/htmlpars/Attributes.h"
// HTML tokenizer character classes
#include "vyk/htmlpars/HTMLTokenizer.h"
// HTML node: default node class and node-list HTML operations
#include "vyk/htmlpars/HtmlNode.h"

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

// --- escape-length tables of the markup writers ---

int8_t HtEscapeLengthTable[256];
int8_t HtXMLEscapeLengthTable[256];
int8_t HtEntityEscapeLengthTable[256];

namespace {

// The extra characters each code unit needs when escaped; -1: the XML writer drops it.
void FillEscapeLengthTables() {
  for (int c = 0; c < 256; ++c) {
    HtEscapeLengthTable[c] = 0;
    HtXMLEscapeLengthTable[c] = c < 32 && c != 9 && c != 10 && c != 13 ? -1 : 0;
    HtEntityEscapeLengthTable[c] = 0;
  }
  for (int c = 0; c <= 8; ++c) HtEscapeLengthTable[c] = HtEntityEscapeLengthTable[c] = 3;
  HtEscapeLengthTable[9] = HtXMLEscapeLengthTable[9] = 3;
  HtEscapeLengthTable['"'] = HtXMLEscapeLengthTable['"'] = 5;
  HtEscapeLengthTable['&'] = HtXMLEscapeLengthTable['&'] = HtEntityEscapeLengthTable['&'] = 4;
  HtEscapeLengthTable['<'] = HtXMLEscapeLengthTable['<'] = HtEntityEscapeLengthTable['<'] = 3;
  HtEscapeLengthTable['>'] = HtXMLEscapeLengthTable['>'] = HtEntityEscapeLengthTable['>'] = 3;
  HtEscapeLengthTable[0xA0] = HtXMLEscapeLengthTable[0xA0] = HtEntityEscapeLengthTable[0xA0] = 5;
}

}  // namespace

void InitializeMarkup() {
  // The colour tables are generated in lower case already, so there is nothing to fold.
  FillJSONCharClasses();
  // HTML tokenizer character classes
  HtFillCharClassTable();
  // Escape-length tables of the markup writers
  FillEscapeLengthTables();
  HtCreateEntityTables();
  HtCreateColorTables();
  // HTML node: default node class and node-list HTML operations
  HtInitializeHtmlNode();
}

void FinalizeMarkup() {
  // HTML node: default node class and node-list HTML operations
  HtFinalizeHtmlNode();
  HtFreeColorTables();
  HtFreeEntityTables();
}

}  // namespace vyk
