// TCSSParser: reads style sheet text rule by rule. This is its ground floor: the token
// source, the token list of the prelude being read, the section being built, the flags
// the selector reader sets and reads, and the selector reader itself
// (CSSSelectorReader.cpp). The rule and declaration readers build on it.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/rtl/String.h"
#include "vyk/htmlcss/CSSToken.h"
#include "vyk/htmlcss/forward.h"
#include "vyk/htutils/Object.h"

namespace vyk {

using platform::String;

// Selectors with more compounds than this are dropped: matching walks a selector
// compound by compound, recursively.
constexpr int32_t CSSMaxSelectorCompounds = 1024;

class TCSSParser : public TObject {
 public:
  // A tokenizer over Text when Text is not empty.
  TCSSParser(const String& Text, bool AReadValues);
  ~TCSSParser() override;
  TCSSParser(const TCSSParser&) = delete;
  TCSSParser& operator=(const TCSSParser&) = delete;

  // The token source; nil when the parser was made without text.
  std::unique_ptr<TCSSTokenizer> Tokenizer;
  // The tokens of the prelude or value being read.
  TCSSTokens Tokens;
  bool ReadValues;
  // The selector that stands for the scope inside an @scope block; empty elsewhere.
  TCSSTokens ParentTokens;
  // The summed weight of the scope selectors of the enclosing @scope blocks.
  int32_t ScopeWeight = 0;
  // Substitutions of ParentTokens made in the selector just read, and of those the ones
  // that replaced the scope pseudo-class.
  int32_t SubstCount = 0;
  int32_t ScopeSubstCount = 0;
  // An attribute selector of the current rule was malformed: the rule keeps no
  // declarations.
  bool InvalidSelector = false;
  // The text is the user-agent style sheet.
  bool UserAgent = false;
  // The section being built; owned until the caller takes it.
  TCSSSection* Section = nullptr;

  // Reads one selector from the current token on and adds it to Section. The selector
  // ends before the first "{", or a "," outside parentheses and brackets, which is then
  // the current token. A block-ending token inside abandons it: the parser skips past
  // the end of the current block. Answers whether a selector was added.
  bool ReadSelector();
  // Skips tokens up to and past the next "}".
  void SkipBlock();
};

}  // namespace vyk
