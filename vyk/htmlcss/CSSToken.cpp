#include "vyk/htmlcss/CSSToken.h"

#include "vyk/htmlcss/CSSSwitches.h"

namespace vyk {

// ---- TCSSTokenSequence

TCSSTokenSequence::TCSSTokenSequence(const TCSSTokenSequence& Other) { *this = Other; }

TCSSTokenSequence& TCSSTokenSequence::operator=(const TCSSTokenSequence& Other) {
  if (this == &Other) return *this;
  Index = Other.Index;
  FOwnTokens = Other.FOwnTokens;
  // A pointer at the other sequence's own array would dangle once it is gone.
  FPTokens = Other.FPTokens == &Other.FOwnTokens ? &FOwnTokens : Other.FPTokens;
  Count = Other.Count;
  Point();
  return *this;
}

void TCSSTokenSequence::Point() {
  if (Index >= 0 && Index < Count && FPTokens) {
    T = &(*FPTokens)[static_cast<size_t>(Index)];
    Eof = false;
  } else {
    T = nullptr;
    Eof = true;
  }
}

void TCSSTokenSequence::Init(PCSSTokens PTokens) {
  FPTokens = PTokens;
  Count = PTokens ? static_cast<int32_t>(PTokens->size()) : 0;
  Index = 0;
  Point();
}

void TCSSTokenSequence::InitStore(TCSSTokens ATokens) {
  FOwnTokens = std::move(ATokens);
  Init(&FOwnTokens);
}

bool TCSSTokenSequence::Next(int32_t Steps) {
  Index += Steps;
  Point();
  return !Eof;
}

int32_t TCSSTokenSequence::Position() const {
  if (T) return Index;
  return (FPTokens ? static_cast<int32_t>(FPTokens->size()) : 0) - 1;
}

bool TCSSTokenSequence::NextNonSpace() {
  bool more = Next(1);
  while (more && (T->CType == ctComment || T->CType == ctSpace)) more = Next(1);
  return more;
}

// ---- token-list queries

namespace {

template <class Test>
bool AnyToken(PCSSTokens Tokens, Test&& Matches) {
  if (!Tokens) return false;
  for (const TCSSToken& t : *Tokens)
    if (Matches(t)) return true;
  return false;
}

}  // namespace

bool HasUnknownUnit(PCSSTokens Tokens) {
  if (CSSSwitches().NoUnitDrop) return false;
  return AnyToken(Tokens, [](const TCSSToken& t) { return t.CType == ctDimension && t.MUnit == muNone; });
}

bool HasContainerUnit(PCSSTokens Tokens) {
  return AnyToken(Tokens, [](const TCSSToken& t) {
    return t.CType == ctDimension && (t.MUnit == muCQW || t.MUnit == muCQH || t.MUnit == muCQMIN || t.MUnit == muCQMAX);
  });
}

bool HasRemUnit(PCSSTokens Tokens) {
  return AnyToken(Tokens, [](const TCSSToken& t) { return t.CType == ctDimension && t.MUnit == muREM; });
}

bool HasPercentToken(PCSSTokens Tokens) {
  return AnyToken(Tokens, [](const TCSSToken& t) { return t.CType == ctPercentage; });
}

}  // namespace vyk
