// TCSSParser: reads style sheet text rule by rule into sections, with the at-rules that
// shape them (@media, @supports, @scope, @layer, @keyframes, @font-face, @page) and the
// records the style sheet takes over afterwards (@import, @property, media sets).
// CSSParser.cpp reads rules and declarations, CSSAtRules.cpp the at-rules,
// CSSSelectorReader.cpp the selectors and CSSPropertyRule.cpp @property.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/rtl/Exception.h"
#include "platform/rtl/String.h"
#include "vyk/htmlcss/CSSPropertyRule.h"
#include "vyk/htmlcss/CSSToken.h"
#include "vyk/htmlcss/forward.h"
#include "vyk/htutils/Object.h"

namespace vyk {

using platform::String;
class THtMediaQuery;

class THtObjectList;

// Selectors with more compounds than this are dropped: matching walks a selector
// compound by compound, recursively.
constexpr int32_t CSSMaxSelectorCompounds = 1024;
// @supports, @scope and @container blocks nested this deep or deeper are skipped whole.
constexpr int32_t CSSMaxConditionalDepth = 64;
// @media blocks nested this deep or deeper are skipped whole: every media set is tested
// with all the sets around it.
constexpr int32_t CSSMaxMediaNesting = 64;
// A selector that grows beyond this many tokens by @scope substitution is dropped.
constexpr size_t CSSMaxSelectorTokens = 65536;
// Style rules nested this deep or deeper in other style rules are skipped whole.
constexpr int32_t CSSMaxNestingDepth = 64;
// The selectors one nested rule may expand to (its own list times its parent's).
constexpr size_t CSSMaxNestedSelectors = 1024;
// The tokens all selectors made by nesting may hold together in one text; beyond it
// nested rules get no selectors.
constexpr size_t CSSMaxNestedTokens = size_t(1) << 20;

// One selector of the style rule that nested rules are read against: its tokens (its own
// substitutions done) and its weight without and with its correction.
struct TCSSNestParent {
  TCSSTokens Tokens;
  int32_t Weight = 0;
  int32_t Corrected = 0;
};
using TCSSNestParents = std::vector<TCSSNestParent>;

class ECSSParserError : public platform::Exception {
 public:
  using platform::Exception::Exception;
};

// A style sheet refused for its size (see CSSMaxSheetLength).
class ECSSSheetTooLarge : public ECSSParserError {
 public:
  using ECSSParserError::ECSSParserError;
};

// The state saved when a block opens, restored when it closes.
struct TCSSBlockFrame {
  TCSSMediaSet* MediaSet = nullptr;
  String KeyframesName;
  TCSSTokens ParentTokens;
  int32_t ScopeWeight = 0;
  // The tokenizer's BlockDepth right after the block's "{".
  int32_t Depth = 0;
  // An @supports, @scope or @container block, counted in CondDepth.
  bool Conditional = false;
  TObject* ContainerRule = nullptr;
  // The block holds declarations and nested rules: a style rule's block (StyleRule), or
  // a conditional rule's inside one.
  bool StyleBody = false;
  bool StyleRule = false;
  std::shared_ptr<const TCSSNestParents> NestParents;
};

struct TCSSImport {
  // The url or string token as written.
  TCSSToken URL;
  TCSSTokens Media;
};
using TCSSImports = std::vector<TCSSImport>;

class TCSSParser : public TObject {
 public:
  // A tokenizer over Text when Text is not empty. With a Store (a style sheet's arena),
  // Text must live as long as the store: the tokens and sections read refer to it and
  // keep their values there.
  TCSSParser(const String& Text, bool AReadValues, TCSSArena* AStore = nullptr);
  ~TCSSParser() override;
  TCSSParser(const TCSSParser&) = delete;
  TCSSParser& operator=(const TCSSParser&) = delete;

  // The token source; nil when the parser was made without text.
  std::unique_ptr<TCSSTokenizer> Tokenizer;
  // The tokens of the prelude or value being read.
  TCSSTokens Tokens;
  // The media set of the innermost @media block; not owned (MediaSets owns it).
  TCSSMediaSet* MediaSet = nullptr;
  bool ReadValues;
  // Where the sections read keep their values; nil: the heap.
  TCSSArena* const Store;
  // The stack of open blocks.
  std::vector<TCSSBlockFrame> Frames;
  // Open @supports, @scope and @container blocks.
  int32_t CondDepth = 0;
  // The selector that stands for the scope inside an @scope block; empty elsewhere.
  TCSSTokens ParentTokens;
  // The summed weight of the scope selectors of the enclosing @scope blocks.
  int32_t ScopeWeight = 0;
  // Substitutions of ParentTokens made in the selector just read, and of those the ones
  // that replaced the scope pseudo-class.
  int32_t SubstCount = 0;
  int32_t ScopeSubstCount = 0;
  // The prelude (THtContainerPrelude) of the innermost @container block; nil outside.
  TObject* ContainerRule = nullptr;
  // An attribute selector of the current rule was malformed: the rule keeps no
  // declarations.
  bool InvalidSelector = false;
  // The text is the user-agent style sheet.
  bool UserAgent = false;
  // The section being built; owned until the caller takes it.
  TCSSSection* Section = nullptr;
  TCSSImports Imports;
  TCSSPropRegRecs PropRegRecs;
  // The value of the last @charset rule; informational only.
  String Charset;
  // The name of the innermost @keyframes block; empty elsewhere.
  String KeyframesName;
  // Every media set made by @media, owned; made on first use.
  std::unique_ptr<THtObjectList> MediaSets;
  // Every container condition made by @container, owned; made on first use.
  std::unique_ptr<THtObjectList> ContainerRules;
  // Where ReadDeclarations gathers a block's values (the replacement rule applied while
  // reading); empty between blocks.
  std::vector<TCSSValue> ValueBuffer;
  // Where in ValueBuffer each name (as written) of the block being read is, once the
  // block is long: an open-addressed table of positions + 1 (0: a free slot), the names
  // read from ValueBuffer itself; see StoreValue.
  std::vector<uint32_t> FBlockNames;
  size_t FBlockNameCount = 0;
  bool FBlockIndexed = false;
  // The values of ValueBuffer a later one of the same name replaced; they are dropped
  // when the block is settled.
  std::vector<bool> FBlockReplaced;
  size_t FBlockReplacedCount = 0;
  // The selectors of the style rule whose block is being read, for the rules nested in
  // it; nil outside style rules.
  std::shared_ptr<const TCSSNestParents> NestParents;

  // Reads the next rule into a new Section. False when nothing more can be read.
  bool ReadRule();
  // Reads declarations into Section up to the closing "}" or the end of the text (a style
  // attribute's text: no nested rules).
  void ReadDeclarations();
  // Appends every remaining token of the text, nothing skipped.
  void ReadTokens(TCSSTokens& Out);
  // Reads one selector from the current token on and adds it to Section. The selector
  // ends before the first "{", or a "," outside parentheses and brackets, which is then
  // the current token. A block-ending token inside abandons it: the parser skips past
  // the end of the current block. Answers whether a selector was added.
  bool ReadSelector();
  // Skips tokens up to and past the next "}".
  void SkipBlock();

 private:
  // The values of a block into Section; from the token after the current one, or from
  // the current one (FromCurrent).
  void ReadDeclarationBlock(bool FromCurrent);
  void ReadDeclarationList(bool FromCurrent);
  // Reads one declaration; the current token is its name. Stops at the token to examine
  // next.
  void ReadDeclaration();
  // The selectors of Tokens (white space after them dropped) as one chain, its tests
  // chosen; nil when there is none.
  std::unique_ptr<TCSSSelector> BuildSelector();
  // Stores V (its name token and value tokens set) in Section by the replacement rule.
  void StoreValue(TCSSValue& V);
  // The slot of Name in FBlockNames: the one that holds it, or the free one it would take.
  uint32_t& BlockNameSlot(std::u16string_view Name);
  // FBlockNames rebuilt with Slots slots from the values of ValueBuffer not replaced.
  void IndexBlockNames(size_t Slots);
  void PushFrame(TCSSBlockFrame Frame);
  void PopFrame();
  int32_t CloseBlocks();
  void ResetBlocks();
  // The current state as a frame, not yet pushed.
  TCSSBlockFrame SaveFrame(bool Conditional) const;
  // At-rules (CSSAtRules.cpp); each leaves the first token it did not use current.
  void ReadAtRule();
  void ReadImport();
  void ReadMediaRule();
  // The query of an @media prelude, parsed once per text.
  std::shared_ptr<const THtMediaQuery> MediaQueryOf(const String& Prelude);
  void ReadConditionalRule(const String& Keyword);
  void ReadPropertyRule();
  // From the current "{" past the "}" that balances it.
  void SkipBalancedBlock();
  // Until the current token is ";" or "}" (or the end); neither is passed.
  void SkipToDeclarationEnd();
  // The source text between two 1-based positions, both included.
  String SourceText(int32_t From, int32_t To) const;
  // The @scope nesting rule over Tokens (CSSSelectorReader.cpp).
  void SubstituteScope();

  // Style rule nesting (CSSNesting.cpp).
  // The current token is directly inside a style rule's block, or a conditional rule's
  // inside one.
  bool InStyleBody() const;
  int32_t NestingDepth() const;
  // Opens the frame of the current rule's block (its tokenizer depth Depth) unless it is
  // open, with the rule's selectors as the parents of the rules nested in it.
  void OpenStyleBody(int32_t Depth);
  // The selectors of the prelude between two source positions, read against NestParents
  // (or, outside style rules, against the @scope in force): into Records, or into Section.
  void ExpandPrelude(int32_t From, int32_t To, TCSSNestParents* Records);
  // Section gets the selectors of NestParents, each with its own weight.
  void AddParentSelectors();
  // The current token ("{" or an at-keyword) starts a rule nested in the block being read
  // from source position From: answers true when the block's reading stops for it, false
  // when it was skipped (the current token is then the one after it).
  bool NestRule(int32_t From);
  bool NestAtRule();

  // The prelude of the rule being read, between two source positions (0 when none).
  int32_t FPreludeFrom = 0;
  int32_t FPreludeTo = 0;
  // A nested rule waits for the next ReadRule: its prelude's source positions, or
  // (FResumeAtRule) the current token is its at-keyword.
  int32_t FPendingFrom = 0;
  int32_t FPendingTo = 0;
  bool FResumeAtRule = false;
  // The block being read is a style rule's: nested rules are read as rules.
  bool FNesting = false;
  // What is left of CSSMaxNestedTokens.
  size_t FNestedTokens = CSSMaxNestedTokens;
  // The queries of the @media preludes read so far, by their text: a sheet repeats the
  // same few preludes in many blocks.
  std::vector<std::pair<String, std::shared_ptr<const THtMediaQuery>>> FMediaQueries;
};

// An @scope prelude: "(" start ")", optionally followed by "to" "(" end ")". Start gets
// the start's tokens without surrounding white space, StartText its source text, List
// whether it is a selector list. False when there is no valid scope with a start.
bool ReadScopePrelude(const String& Prelude, TCSSTokens& Start, String& StartText, bool& List);
// The weight of the first selector of Text; 0 when there is none.
int32_t SelectorWeight(const String& Text);
// 1 for -webkit-box and -webkit-inline-box, 2 for the other display values that replace
// them, 0 otherwise.
int32_t IsWebkitBoxDisplay(const TCSSTokens& Tokens);

}  // namespace vyk
