// Matching selectors against nodes: the compound test and the tests specialised by a
// compound's shape, attribute conditions, and the walk of a whole selector over the
// combinators.
#include <initializer_list>

#include "vyk/htmlcss/BaseElementStyle.h"
#include "vyk/htmlcss/CSSChars.h"
#include "vyk/htmlcss/CSSSelector.h"
#include "vyk/htmlcss/StyledHTMLNode.h"
#include "vyk/htdictionary.h"
#include "vyk/htmlpars/Attributes.h"
#include "vyk/htmlpars/DocumentTree.h"
#include "vyk/htmlpars/NodeList.h"
#include "vyk/htmlpars/TagHash.h"

namespace vyk {

namespace {

// ---- the parts of the compound test

bool TypeMatches(const TCSSSelector* C, TStyledHTMLNode* N) {
  return C->Tag.empty() || C->IsUniversal || C->Tag == N->Tag();
}

bool IdMatches(const TCSSSelector* C, TStyledHTMLNode* N) {
  if (C->Id.empty()) return true;
  const THtAttributes* attrs = N->Attributes();
  int32_t index;
  return attrs && attrs->Find(u"id", index) && attrs->GetValue(index) == C->Id;
}

// Hashes first; the name as written only outside quirks mode.
bool ClassesMatch(const TCSSSelector* C, TStyledHTMLNode* N) {
  if (C->Classes.empty()) return true;
  const TClassesArray& own = N->ClassHashes();
  if (static_cast<int32_t>(own.size()) < C->ClassCount) return false;
  int32_t quirks = -1;
  for (const TCSSSelectorClass& want : C->Classes) {
    bool found = false;
    for (const TCSSClassRec& have : own) {
      if (have.hash != want.hash || have.s != want.s) continue;
      if (quirks < 0) quirks = N->IsQuirks() ? 1 : 0;
      if (quirks == 1 || have.o == want.o) {
        found = true;
        break;
      }
    }
    if (!found) return false;
  }
  return true;
}

// Elements, not text, comments ("!") or directives ("?").
bool IsElementNode(const THtNode* N) {
  const String& tag = N->Tag();
  return !tag.empty() && tag[0] != u'!' && tag[0] != u'?';
}

// Deliberately counted among elements only: comments between siblings do not move an
// element's position, as CSS Selectors count positions. Siblings are the document's:
// an anonymous table box round some of them is not one, the elements in it are.
int32_t ElementIndex(const THtNode* N) {
  int32_t index = 0;
  for (const THtNode* s = HtPreviousDocumentSibling(N); s; s = HtPreviousDocumentSibling(s))
    if (IsElementNode(s)) ++index;
  return index;
}

int32_t TypeIndex(const THtNode* N) {
  int32_t index = 0;
  for (const THtNode* s = HtPreviousDocumentSibling(N); s; s = HtPreviousDocumentSibling(s))
    if (s->TagHash() == N->TagHash() && s->Tag() == N->Tag()) ++index;
  return index;
}

// Structural positions decide :nth-child() and :nth-of-type(); every other member must
// be in the state.
bool PseudoMatches(const TCSSSelector* C, TStyledHTMLNode* N, TCSSPseudo P) {
  TCSSPseudo rest = C->Pseudo;
  if (C->HasPseudo(pcNthChild)) {
    if (!NthMatches(C->NthA, C->NthB, 1 + ElementIndex(N))) return false;
    rest &= ~CSSPseudoBit(pcNthChild);
  } else if (C->HasPseudo(pcNthOfType)) {
    if (!NthMatches(C->NthA, C->NthB, 1 + TypeIndex(N))) return false;
    rest &= ~CSSPseudoBit(pcNthOfType);
  }
  return (rest & ~P) == 0;
}

// The pseudo-elements of a compound without pseudo-classes.
bool PseudoElementsIn(const TCSSSelector* C, TCSSPseudo P) { return (C->Pseudo & ~P) == 0; }

bool HasAttributes(TStyledHTMLNode* N) { return N->Attributes() && N->Attributes()->Count() > 0; }

// ---- attribute conditions

bool IsCSSWhite(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\f' || c == u'\r'; }

String LowerAscii(std::u16string_view S) {
  String out(S);
  for (char16_t& c : out) c = CSSLower(c);
  return out;
}

bool CompareAttr(uint8_t Op, std::u16string_view A, std::u16string_view V) {
  switch (Op) {
    case CSSOpEquals:
      return A == V;
    case CSSOpPrefix:
      return !V.empty() && A.starts_with(V);
    case CSSOpSuffix:
      return !V.empty() && A.ends_with(V);
    case CSSOpSubstring:
      return !V.empty() && A.find(V) != std::u16string_view::npos;
    case CSSOpWord: {
      if (V.empty()) return false;
      for (char16_t c : V)
        if (IsCSSWhite(c)) return false;
      size_t i = 0;
      while (i < A.size()) {
        while (i < A.size() && IsCSSWhite(A[i])) ++i;
        const size_t start = i;
        while (i < A.size() && !IsCSSWhite(A[i])) ++i;
        if (i > start && A.substr(start, i - start) == V) return true;
      }
      return false;
    }
    case CSSOpLangPrefix:
      return A == V || (A.size() > V.size() && A.starts_with(V) && A[V.size()] == u'-');
    default:
      return false;
  }
}

// An HTML node: its attribute names fold case, and it lies outside svg and math.
bool IsHtmlElement(TStyledHTMLNode* N) {
  if (N->Attributes()->CaseSensitive()) return false;
  if (N->Tag() == u"svg" || N->Tag() == u"math") return false;
  return N->UpTo({u"svg", u"math"}) == nullptr;
}

bool ConditionMatches(const TCSSCondition& C, TStyledHTMLNode* N) {
  if (C.Invalid) return false;
  const THtAttributes* attrs = N->Attributes();
  int32_t index;
  if (!attrs || !attrs->Find(C.Name, index)) return false;
  if (C.Op == CSSOpExists) return true;
  const THtAttribute* attr = attrs->GetItem(index);
  const std::u16string_view a = attr->Valueless ? std::u16string_view() : std::u16string_view(attr->Value);
  if (C.IgnoreCase) return CompareAttr(C.Op, LowerAscii(a), LowerAscii(C.Value));
  if (CompareAttr(C.Op, a, C.Value)) return true;
  return C.HtmlCase && CompareAttr(C.Op, LowerAscii(a), LowerAscii(C.Value)) && IsHtmlElement(N);
}

// ---- the tests by shape

bool MatchAlways(const TCSSSelector* C, TStyledHTMLNode*, TCSSPseudo P) { return PseudoElementsIn(C, P); }

bool MatchType(const TCSSSelector* C, TStyledHTMLNode* N, TCSSPseudo P) {
  return C->Tag == N->Tag() && PseudoElementsIn(C, P);
}

bool MatchId(const TCSSSelector* C, TStyledHTMLNode* N, TCSSPseudo P) {
  return IdMatches(C, N) && PseudoElementsIn(C, P);
}

bool MatchClasses(const TCSSSelector* C, TStyledHTMLNode* N, TCSSPseudo P) {
  return ClassesMatch(C, N) && PseudoElementsIn(C, P);
}

bool MatchTypeClasses(const TCSSSelector* C, TStyledHTMLNode* N, TCSSPseudo P) {
  return C->Tag == N->Tag() && ClassesMatch(C, N) && PseudoElementsIn(C, P);
}

bool MatchAttributes(const TCSSSelector* C, TStyledHTMLNode* N, TCSSPseudo P) {
  return HasAttributes(N) && PseudoElementsIn(C, P) && CSSMatchConditions(C, N);
}

bool MatchAttributesPseudo(const TCSSSelector* C, TStyledHTMLNode* N, TCSSPseudo P) {
  return HasAttributes(N) && PseudoMatches(C, N, P) && CSSMatchConditions(C, N);
}

bool MatchClassesPseudo(const TCSSSelector* C, TStyledHTMLNode* N, TCSSPseudo P) {
  return ClassesMatch(C, N) && PseudoMatches(C, N, P);
}

// ---- keys of the ancestor filter

enum : uint32_t { kKeyTag = 1, kKeyId = 2, kKeyClass = 3 };

// Spreads the hash over the bits the filter takes its two positions from.
uint32_t AncestorKey(uint32_t Hash, uint32_t Kind) {
  uint32_t h = Hash ^ (Kind * 0x85EBCA6Bu);
  h *= 0xC2B2AE35u;
  h ^= h >> 15;
  h *= 0x9E3779B1u;
  return h ^ (h >> 16);
}

// ---- the walk over combinators

// How a match of a chain ended. A failure that no other candidate node can turn into a
// match stops the search early; the answers are those of trying every candidate.
enum class TWalk { Matches, FailsLocally, FailsAllSiblings, FailsCompletely };

// Anonymous table boxes are not in the document: a cell inside one is a child of the
// element round it.
TStyledHTMLNode* StyledParentOf(TStyledHTMLNode* N) {
  TStyledHTMLNode* p = HtAsStyledNode(N->Parent());
  while (p && p->IsAnonymousTableBox()) p = HtAsStyledNode(p->Parent());
  return p;
}

// The nearest earlier element sibling in the document; comments between count as little
// as text does.
TStyledHTMLNode* PreviousElementSibling(THtNode* N) {
  for (THtNode* s = HtPreviousDocumentSibling(N); s; s = HtPreviousDocumentSibling(s))
    if (IsElementNode(s)) return HtAsStyledNode(s);
  return nullptr;
}

bool NegationMatches(const TCSSSelector* Negation, TStyledHTMLNode* N, TCSSPseudo State) {
  if (Negation->Next) return CSSTestElement(N, Negation, 0);
  return Negation->Matcher(Negation, N, State);
}

// Compound C and the chain left of it, from node N.
TWalk MatchChain(const TCSSSelector* C, TStyledHTMLNode* N, TCSSPseudo Pseudo) {
  const TCSSPseudo state = CSSNodePseudoState(N) | Pseudo;
  if (!C->Matcher(C, N, state)) return TWalk::FailsLocally;
  for (const auto& negation : C->Negations)
    if (NegationMatches(negation.get(), N, state)) return TWalk::FailsLocally;
  const TCSSSelector* next = C->Next.get();
  if (!next) return TWalk::Matches;
  switch (C->Combinator) {
    case CSSChild: {
      TStyledHTMLNode* parent = StyledParentOf(N);
      if (!parent) return TWalk::FailsCompletely;
      // Every sibling of N has this parent, so its answer holds for them too.
      return MatchChain(next, parent, Pseudo);
    }
    case CSSNextSibling: {
      TStyledHTMLNode* sibling = PreviousElementSibling(N);
      if (!sibling) return TWalk::FailsAllSiblings;
      return MatchChain(next, sibling, Pseudo);
    }
    case CSSSubsequentSibling:
      for (TStyledHTMLNode* sibling = PreviousElementSibling(N); sibling; sibling = PreviousElementSibling(sibling)) {
        const TWalk r = MatchChain(next, sibling, Pseudo);
        if (r != TWalk::FailsLocally) return r;
      }
      return TWalk::FailsAllSiblings;
    default:
      for (TStyledHTMLNode* parent = StyledParentOf(N); parent; parent = StyledParentOf(parent)) {
        const TWalk r = MatchChain(next, parent, Pseudo);
        if (r == TWalk::Matches || r == TWalk::FailsCompletely) return r;
      }
      return TWalk::FailsCompletely;
  }
}

}  // namespace

bool CSSMatchConditions(const TCSSSelector* C, TStyledHTMLNode* N) {
  for (const TCSSCondition& c : C->Conditions)
    if (!ConditionMatches(c, N)) return false;
  return true;
}

bool CSSMatchCompound(const TCSSSelector* C, TStyledHTMLNode* N, TCSSPseudo P) {
  return TypeMatches(C, N) && IdMatches(C, N) && ClassesMatch(C, N) && PseudoMatches(C, N, P) &&
         (C->AttrText.empty() || (HasAttributes(N) && CSSMatchConditions(C, N)));
}

void TCSSAncestorFilter::AddNode(TStyledHTMLNode* N) {
  Add(AncestorKey(static_cast<uint32_t>(N->TagHash()), kKeyTag));
  if (const THtAttributes* attrs = N->Attributes()) {
    int32_t index;
    if (attrs->Find(u"id", index)) Add(AncestorKey(HtRSHash(attrs->GetValue(index)), kKeyId));
  }
  for (const TCSSClassRec& c : N->ClassHashes()) Add(AncestorKey(c.hash, kKeyClass));
}

void TCSSAncestorFilter::Fill(TStyledHTMLNode* E) {
  for (TStyledHTMLNode* p = StyledParentOf(E); p; p = StyledParentOf(p)) AddNode(p);
}

namespace {
constinit thread_local TCSSAncestorScope* tInnerScope = nullptr;
}  // namespace

TCSSAncestorScope::TCSSAncestorScope(TStyledHTMLNode* Parent) : FNode(Parent), FOuter(tInnerScope) {
  tInnerScope = this;
}

TCSSAncestorScope::~TCSSAncestorScope() { tInnerScope = FOuter; }

const TCSSAncestorFilter& TCSSAncestorScope::Filter() {
  if (!FFilled) {
    if (FOuter && FOuter->FNode == StyledParentOf(FNode)) FFilter = FOuter->Filter();
    else FFilter.Fill(FNode);
    FFilter.AddNode(FNode);
    FFilled = true;
  }
  return FFilter;
}

const TCSSAncestorFilter* TCSSAncestorScope::For(TStyledHTMLNode* E) {
  if (!tInnerScope) return nullptr;
  TStyledHTMLNode* parent = StyledParentOf(E);
  return parent && parent == tInnerScope->FNode ? &tInnerScope->Filter() : nullptr;
}

// Compounds reached through child and descendant combinators must each match an
// ancestor, so their type, id and classes must be found among the ancestors'.
void TCSSSelector::CollectAncestorKeys() {
  AncestorKeyCount = 0;
  auto add = [this](uint32_t Key) {
    if (AncestorKeyCount < MaxAncestorKeys) AncestorKeys[AncestorKeyCount++] = Key;
  };
  for (const TCSSSelector* c = this; c->Next && (c->Combinator == CSSDescendant || c->Combinator == CSSChild);
       c = c->Next.get()) {
    const TCSSSelector* a = c->Next.get();
    if (!a->Id.empty()) add(AncestorKey(HtRSHash(a->Id), kKeyId));
    for (const TCSSSelectorClass& k : a->Classes) add(AncestorKey(k.hash, kKeyClass));
    if (!a->Tag.empty() && !a->IsUniversal) add(AncestorKey(HtTagHash(a->Tag), kKeyTag));
  }
}

void TCSSSelector::ChooseMatcher() {
  for (TCSSSelector* c = this; c; c = c->Next.get()) {
    if (!c->AttrText.empty()) c->ParseConditions();
    const bool type = !c->Tag.empty() && !c->IsUniversal;
    const bool id = !c->Id.empty();
    const bool classes = !c->Classes.empty();
    const bool attrs = !c->AttrText.empty();
    const bool pseudo = (c->Pseudo & ~CSSPseudoElements) != 0;
    const int shape = (type ? 16 : 0) | (id ? 8 : 0) | (classes ? 4 : 0) | (attrs ? 2 : 0) | (pseudo ? 1 : 0);
    switch (shape) {
      case 0: c->Matcher = MatchAlways; break;
      case 16: c->Matcher = MatchType; break;
      case 8: c->Matcher = MatchId; break;
      case 4: c->Matcher = MatchClasses; break;
      case 16 | 4: c->Matcher = MatchTypeClasses; break;
      case 2: c->Matcher = MatchAttributes; break;
      case 2 | 1: c->Matcher = MatchAttributesPseudo; break;
      case 4 | 1: c->Matcher = MatchClassesPseudo; break;
      default: c->Matcher = CSSMatchCompound; break;
    }
  }
  CollectAncestorKeys();
}

TCSSPseudo CSSNodePseudoState(TStyledHTMLNode* N) {
  const TBaseElementStyle* style = N->BaseStyle();
  return style ? style->CurrentPC : 0;
}

bool CSSTestElement(TStyledHTMLNode* E, const TCSSSelector* S, TCSSPseudo Pseudo) {
  if (!E || !S || (Pseudo & ~S->Pseudo) != 0) return false;
  return MatchChain(S, E, Pseudo) == TWalk::Matches;
}

}  // namespace vyk
