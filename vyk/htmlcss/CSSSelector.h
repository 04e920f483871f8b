// TCSSSelector: a selector as a chain of compound selectors, the rightmost compound
// first, each knowing its combinator to the compound on its left. A compound holds its
// type, id, classes, attribute conditions and pseudo-classes, its negations, its weight
// and the compound test chosen for its shape. Reading selectors is in
// CSSSelectorReader.cpp, matching in CSSSelectorMatch.cpp.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/rtl/String.h"
#include "vyk/htmlcss/CSSClassRec.h"
#include "vyk/htmlcss/CSSTypes.generated.h"
#include "vyk/htmlcss/forward.h"
#include "vyk/htutils/Object.h"
#include "vyk/htutils/ObjectList.h"

namespace vyk {

using platform::String;

constexpr TCSSPseudo CSSPseudoBit(TCSSPseudoClass Member) { return TCSSPseudo(1) << Member; }
// The pseudo-elements among the members.
constexpr TCSSPseudo CSSPseudoElements = CSSPseudoBit(pcBefore) | CSSPseudoBit(pcAfter) | CSSPseudoBit(pcMarker);

// The separators of a compound's attribute text.
constexpr char16_t CSSAttrSeparator = 0x0001;
constexpr char16_t CSSAttrFlagMark = 0x0002;
constexpr char16_t CSSAttrInvalid = 0x0003;

// Attribute selector operators (TCSSCondition.Op).
enum : uint8_t {
  CSSOpEquals = 0,
  CSSOpPrefix = 1,
  CSSOpSuffix = 2,
  CSSOpSubstring = 3,
  CSSOpWord = 4,
  CSSOpLangPrefix = 5,
  CSSOpExists = 7,
};

// Combinators (TCSSSelector.Combinator): the relation of a compound to its Next.
enum : uint8_t {
  CSSDescendant = 0,
  CSSChild = 1,
  CSSNextSibling = 2,
  CSSSubsequentSibling = 3,
};

// One attribute selector.
struct TCSSCondition {
  // As written.
  String Name;
  // Empty for an existence test.
  String Value;
  uint8_t Op = CSSOpExists;
  // The flag i.
  bool IgnoreCase = false;
  // Malformed: never matches.
  bool Invalid = false;
  // Name is one of the attributes whose values compare without regard to case in HTML,
  // and the flag s was not given.
  bool HtmlCase = false;
};

class TCSSSelector;
// The compound test: whether compound C accepts node N in pseudo state P.
using TCSSMatcher = bool (*)(const TCSSSelector* C, TStyledHTMLNode* N, TCSSPseudo P);

class TCSSSelector : public TObject, public TCSSArenaObject {
 public:
  // A compound whose Next is ANext (owned from now on), with the general compound test;
  // its classes are kept in AArena (its sheet's) unless that is nil.
  explicit TCSSSelector(TCSSSelector* ANext = nullptr, TCSSArena* AArena = nullptr);
  // Such a compound made in AArena itself, or on the heap without one.
  static TCSSSelector* Make(TCSSSelector* ANext, TCSSArena* AArena);
  ~TCSSSelector() override;
  TCSSSelector(const TCSSSelector&) = delete;
  TCSSSelector& operator=(const TCSSSelector&) = delete;

  // The first pseudo-class added (pcNone while none).
  TCSSPseudoClass FirstPseudo = pcNone;
  uint8_t Combinator = CSSDescendant;
  bool IsUniversal = false;
  bool Nested = false;
  // Distinct pseudo-classes added.
  int32_t PseudoCount = 0;
  // The texts are set with SetText (AttrText also with AppendAttr), which keeps them in
  // the compound's arena.
  // In ASCII lower case; "*" for the universal selector; empty when none was written.
  TCSSText Tag;
  // As written, without "#".
  TCSSText Id;
  // The attribute selectors in their normalised form: joined by CSSAttrSeparator, each
  // the name, the operator character (none for "="), "=" and the value, then
  // CSSAttrFlagMark and "i" or "s" for a flag; CSSAttrInvalid for a malformed one.
  TCSSText AttrText;
  std::vector<TCSSCondition> Conditions;
  // In written order, duplicates kept.
  TCSSSelectorClasses Classes;
  // Distinct classes (compared as written).
  int32_t ClassCount = 0;
  TCSSPseudo Pseudo = 0;
  // The An+B argument of :nth-child() and :nth-of-type(): positions A*n+B for n >= 0.
  // Both 0 when there was none or it did not read, which matches no position.
  int32_t NthA = 0;
  int32_t NthB = 0;
  // The compound to the left, owned.
  std::unique_ptr<TCSSSelector> Next;
  // The selectors inside :not(), each a whole chain.
  std::vector<std::unique_ptr<TCSSSelector>> Negations;
  // The rule the selector belongs to; not owned.
  TCSSSection* Section = nullptr;
  // Given by the style sheet.
  uint32_t Weight = 0;
  // Added by CalcWeight for selectors made by nesting.
  int32_t WeightCorrection = 0;
  uint32_t OrderNumber = 0;
  // Source positions of the first and the last token.
  int32_t StartPos = 0;
  int32_t EndPos = 0;
  TCSSMatcher Matcher;
  // Where the compound keeps its classes; nil: the heap.
  TCSSArena* const Arena;
  // Keys of tags, ids and classes that ancestors must carry for this chain
  // to match, so a lookup can drop the chain without walking it; none when unknown.
  static constexpr int32_t MaxAncestorKeys = 4;
  uint32_t AncestorKeys[MaxAncestorKeys] = {};
  int32_t AncestorKeyCount = 0;

  // Sets Field (Tag, Id or AttrText of this compound) to a copy of Text.
  void SetText(TCSSText& Field, std::u16string_view Text);
  // Appends one attribute selector's form to AttrText, after a separator unless first.
  void AppendAttr(std::u16string_view Text);
  // Appends a class record; ClassCount grows when no earlier class is written the same.
  void AddClass(std::u16string_view Name);
  // Adds the pseudo-class Name (one or two colons already read). Arg is the text of its
  // argument between the parentheses, HasArg whether there were parentheses.
  void AddPseudo(std::u16string_view Name, std::u16string_view Arg = {}, bool HasArg = false);
  // Splits AttrText into Conditions.
  void ParseConditions();
  // Parses the conditions of every compound of the chain that has attribute text and
  // picks each compound's test by its shape.
  void ChooseMatcher();
  void CollectAncestorKeys();
  // Weight (specificity) of the chain from this compound on, never below 0.
  int32_t CalcWeight() const;

  bool HasPseudo(TCSSPseudoClass Member) const { return (Pseudo & CSSPseudoBit(Member)) != 0; }
};

// The selectors of a rule (owning or not, as its section says).
// The tags, ids and classes of a node's styled ancestors as a bit set: a chain whose
// ancestor keys are not all in it cannot match the node.
class TCSSAncestorFilter {
 public:
  // The ancestors of E.
  void Fill(TStyledHTMLNode* E);
  // N's own tag, id and classes, for N's children.
  void AddNode(TStyledHTMLNode* N);
  bool MayMatch(const TCSSSelector* S) const {
    for (int32_t i = 0; i < S->AncestorKeyCount; ++i)
      if (!Holds(S->AncestorKeys[i])) return false;
    return true;
  }

 private:
  void Add(uint32_t Key) {
    FBits[(Key >> 6) & 3] |= uint64_t(1) << (Key & 63);
    FBits[(Key >> 14) & 3] |= uint64_t(1) << ((Key >> 8) & 63);
  }
  bool Holds(uint32_t Key) const {
    return (FBits[(Key >> 6) & 3] >> (Key & 63) & 1) != 0 && (FBits[(Key >> 14) & 3] >> ((Key >> 8) & 63) & 1) != 0;
  }
  uint64_t FBits[4] = {};
};

// While a styling pass walks an element's children, their ancestor filter is kept here, so
// each child does not walk to the root again. Scopes nest along the walk.
class TCSSAncestorScope {
 public:
  explicit TCSSAncestorScope(TStyledHTMLNode* Parent);
  ~TCSSAncestorScope();
  TCSSAncestorScope(const TCSSAncestorScope&) = delete;
  TCSSAncestorScope& operator=(const TCSSAncestorScope&) = delete;
  // The filter of E's ancestors when E's parent is the innermost scope's node; else nil.
  static const TCSSAncestorFilter* For(TStyledHTMLNode* E);

 private:
  // Made on first use: most documents' lookups never need it.
  const TCSSAncestorFilter& Filter();

  TStyledHTMLNode* FNode;
  TCSSAncestorScope* FOuter;
  TCSSAncestorFilter FFilter;
  bool FFilled = false;
};

class TCSSSelectors : public THtObjectList {
 public:
  explicit TCSSSelectors(bool AOwnsObjects = true) : THtObjectList(AOwnsObjects) {}
  TCSSSelector* Items(int32_t Index) const { return static_cast<TCSSSelector*>(Get(Index)); }
  // Where the last selector of the list ends in the source (set by the parser).
  int32_t EndPos = 0;
};

// The selector as text, compounds from left to right. It reads back to the same
// selector.
String SelectorToText(const TCSSSelector* S);

// Whether Name (any letter case) is an attribute whose value compares without regard to
// case in HTML.
bool IsHtmlCaseInsensitiveAttr(std::u16string_view Name);

// Reads an An+B argument (CSS Syntax, "odd" and "even" included); false when it is none.
bool ReadAnPlusB(std::u16string_view Text, int32_t& A, int32_t& B);
// Whether the 1-based Position is A*n+B for some n >= 0.
bool NthMatches(int32_t A, int32_t B, int32_t Position);

// The compound tests (CSSSelectorMatch.cpp). The general one checks everything; the
// others serve compounds of one shape and answer what it would.
bool CSSMatchCompound(const TCSSSelector* C, TStyledHTMLNode* N, TCSSPseudo P);
// Whether every condition of C holds for N.
bool CSSMatchConditions(const TCSSSelector* C, TStyledHTMLNode* N);
// The pseudo state of N during the cascade: its style's CurrentPC, 0 without a style.
TCSSPseudo CSSNodePseudoState(TStyledHTMLNode* N);
// Whether the whole selector S matches E when the pseudo-elements in Pseudo are styled:
// S's rightmost compound tests E, combinators walk to ancestors and earlier siblings,
// and no negation of a compound may match its node.
bool CSSTestElement(TStyledHTMLNode* E, const TCSSSelector* S, TCSSPseudo Pseudo);

}  // namespace vyk
