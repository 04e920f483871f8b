// The selector reader's fuzz entry, shared by the libFuzzer target and the test that
// replays the corpus; header-only. It also holds the small helpers the selector tests
// use: reading a rule prelude the way the rule reader does, and giving a parsed tree
// of styled nodes its class lists.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/BaseFuzzInput.h"
#include "vyk/htmlcss/CSSParser.h"
#include "vyk/htmlcss/CSSSection.h"
#include "vyk/htmlcss/CSSSelector.h"
#include "vyk/htmlcss/CSSTokenizer.h"
#include "vyk/htmlcss/StyledHTMLNode.h"
#include "vyk/htmlpars/NodeList.h"

namespace fuzz {

// Reads the selectors of a rule prelude (the text up to its "{") into Section, starting
// a selector at the tokens the rule reader starts one at. Answers the parser's
// invalid-selector flag.
inline bool ReadSelectorPrelude(const platform::String& Text, bool UserAgent, vyk::TCSSSection& Section) {
  using namespace vyk;
  TCSSParser parser(Text, true);
  if (!parser.Tokenizer) return false;
  parser.UserAgent = UserAgent;
  parser.Section = &Section;
  TCSSTokenizer& tz = *parser.Tokenizer;
  tz.Next();
  while (!tz.Eof) {
    const TCSSToken& t = tz.Token;
    bool starts = false;
    switch (t.CType) {
      case ctIdent:
      case ctAtKeyword:
      case ctHash:
      case ctNumber:
      case ctPercentage:
      case ctDimension:
      case ctFunction:
      case ctColon:
      case ctOpenBr:
      case ctSlash:
        starts = true;
        break;
      case ctDelimiter:
        starts = t.Name == u"*" || t.Name == u".";
        break;
      default:
        break;
    }
    if (t.CType == ctBlockStart) break;
    if (starts) {
      parser.ReadSelector();
      if (!tz.Eof && tz.Token.CType == ctBlockStart) break;
      if (!tz.Eof && tz.Token.CType != ctComma) continue;
    }
    tz.Next();
  }
  parser.Section = nullptr;
  return parser.InvalidSelector;
}

// Every styled node of the tree gets its class list, as the element layer gives it when
// it reads the class attribute.
inline void ParseTreeClasses(vyk::THtNode* Node) {
  using namespace vyk;
  if (TStyledHTMLNode* styled = HtAsStyledNode(Node)) {
    const String classes = styled->GetAttribute(u"class");
    styled->SetFlag(efMultiClass, classes.find(u' ') != String::npos);
    styled->ParseClassNames();
  }
  for (int32_t i = 0; i < Node->Count(); ++i) ParseTreeClasses(Node->ChildNodes(i));
}

// A styled tree with classes, ids, attributes of every kind, an svg island and text
// between elements, for matching fuzzed selectors against.
inline constexpr char16_t kSelectorFuzzDocument[] =
    u"<html><body class='Page main'><div id='x' class='a b' title='one two' lang='en-US'>"
    u"<p class='a'>first</p> text <p data-x='' hidden>second</p><!-- c --><span>third</span>"
    u"<input type='TEXT' value='v'><ul><li>1</li><li class='odd'>2</li><li>3</li></ul></div>"
    u"<svg><rect type='TEXT' class='a'/></svg></body></html>";

// The rightmost compounds' specialised tests answer as the general test does, and every
// selector matches without fault at every node in a few pseudo states.
inline std::string CSSMatchPass(vyk::TCSSSection& Section, vyk::THtNode* Root) {
  using namespace vyk;
  static constexpr TCSSPseudo kStates[] = {0, CSSPseudoBit(pcHover) | CSSPseudoBit(pcFirstChild),
                                           CSSPseudoBit(pcBefore), ~TCSSPseudo(0)};
  for (int32_t s = 0; s < Section.Selectors.Count(); ++s) {
    const TCSSSelector* sel = Section.Selectors.Items(s);
    for (THtNode* n = Root; n; n = n->NextNode()) {
      TStyledHTMLNode* node = HtAsStyledNode(n);
      if (!node) continue;
      for (TCSSPseudo p : kStates) {
        for (const TCSSSelector* c = sel; c; c = c->Next.get())
          if (c->Matcher(c, node, p) != CSSMatchCompound(c, node, p)) return "a specialised test differs";
        CSSTestElement(node, sel, p & CSSPseudoElements);
      }
    }
  }
  return {};
}

inline std::string CSSSelectorsPass(const platform::String& Text, bool UserAgent, vyk::THtNode* Root) {
  using namespace vyk;
  TCSSSection section;
  ReadSelectorPrelude(Text, UserAgent, section);
  for (int32_t i = 0; i < section.Selectors.Count(); ++i) {
    const TCSSSelector* sel = section.Selectors.Items(i);
    if (sel->Section != &section) return "a selector does not point at its section";
    if (sel->CalcWeight() < 0) return "negative weight";
    int32_t compounds = 0;
    for (const TCSSSelector* c = sel; c; c = c->Next.get()) {
      if (++compounds > CSSMaxSelectorCompounds) return "more compounds than the limit";
      if (c->Combinator > CSSSubsequentSibling) return "a combinator out of range";
      if (c->ClassCount > static_cast<int32_t>(c->Classes.size())) return "more distinct classes than classes";
    }
    // The text form reads back to one selector with the same text form and weight.
    const String text = SelectorToText(sel);
    TCSSSection again;
    ReadSelectorPrelude(text, UserAgent, again);
    if (again.Selectors.Count() != 1) return "the text form reads back to another number of selectors";
    const TCSSSelector* back = again.Selectors.Items(0);
    if (SelectorToText(back) != text) return "the text form reads back to another selector";
    if (back->CalcWeight() != sel->CalcWeight()) return "the text form reads back to another weight";
  }
  return CSSMatchPass(section, Root);
}

inline std::string CSSSelectorsForFuzzing(const uint8_t* Data, size_t Size) {
  using namespace vyk;
  // Selectors longer than this add nothing new for the fuzzer but matching time.
  constexpr size_t kMaxSelectorText = 4096;
  platform::String text = BaseFuzzText(Data, Size);
  if (text.size() > kMaxSelectorText) text.resize(kMaxSelectorText);
  TStyledHTMLNode root;
  root.Parse(kSelectorFuzzDocument, false);
  ParseTreeClasses(&root);
  std::string fault = CSSSelectorsPass(text, false, &root);
  if (fault.empty()) fault = CSSSelectorsPass(text, true, &root);
  return fault;
}

}  // namespace fuzz
