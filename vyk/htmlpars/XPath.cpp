#include "vyk/htmlpars/XPath.h"

#include <vector>

#include "platform/com/ComPtr.h"
#include "vyk/htmlpars/NodeList.h"
#include "vyk/htutils/StringParser.h"

namespace vyk {

namespace {

bool EqualsAsciiNoCase(std::u16string_view a, std::u16string_view lower) {
  if (a.size() != lower.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char16_t c = a[i];
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
    if (c != lower[i]) return false;
  }
  return true;
}

bool HasRightOperand(const TXCondition& c) { return !c.right.empty() || c.rightstr || c.rightattr; }

// An unquoted integer such as the 5 of [@n>5] stands for itself, not for a path.
bool IsNumberOperand(const String& s) {
  int32_t n = 0;
  return HtTryStrToInt(s, n);
}

}  // namespace

TXPathProcessor::TXPathProcessor(const String& xpath) {
  const char16_t* p = xpath.data();
  const char16_t* end = p + xpath.size();
  Root = p < end && *p == u'/';
  if (Root) ++p;
  if (end - p >= 2 && p[0] == u'.' && p[1] == u'/') p += 2;
  while (p < end) {
    Nodes.emplace_back();
    Nodes.back().Processor = this;
    ExtractPathPart(p, end, Nodes.back());
  }
  for (size_t i = 0; i < Nodes.size(); ++i) Nodes[i].Next = i + 1 < Nodes.size() ? &Nodes[i + 1] : nullptr;
}

void TXPathProcessor::ExtractPathPart(const char16_t*& p, const char16_t* End, TXPathNode& PN) {
  PN.All = p < End && *p == u'/';
  if (PN.All) ++p;
  PN.Kind = xkTag;
  PN.Conditions.clear();
  PN.Next = nullptr;

  const char16_t* start = p;
  const char16_t* bracket = nullptr;
  int depth = 0;
  bool quoted = false;
  for (; p < End; ++p) {
    const char16_t c = *p;
    if (c == u'"' || c == u'\'') {
      quoted = !quoted;
    } else if (!quoted) {
      if (c == u'[') {
        if (!bracket) bracket = p;
        ++depth;
      } else if (c == u']') {
        --depth;
      } else if (c == u'/' && depth <= 0) {
        break;
      }
    }
  }

  if (bracket) {
    PN.Tag.assign(start, bracket);
    // Everything up to the step's end less the closing "]": a[1][2] reads as "1][2".
    std::u16string_view conditions(bracket + 1, static_cast<size_t>(p - bracket - 1));
    if (!conditions.empty()) conditions.remove_suffix(1);
    ParseConditions(String(conditions), PN);
  } else {
    PN.Tag.assign(start, p);
  }

  if (PN.Tag == u"*") {
    PN.Kind = xkAsterisk;
  } else if (PN.Tag == u"..") {
    PN.Kind = xkParent;
  } else if (EqualsAsciiNoCase(PN.Tag, u"current")) {
    PN.Kind = xkCurrent;
  } else if (PN.Tag == u"text()") {
    PN.Tag.clear();  // tagless children: text nodes and CDATA sections
  } else if (!PN.Tag.empty() && PN.Tag[0] == u'@') {
    PN.Kind = xkAttr;
    PN.Tag.erase(0, 1);
  }

  if (p < End && *p == u'/') ++p;
}

void TXPathProcessor::ParseConditions(const String& s, TXPathNode& PN) {
  if (s.empty()) return;
  int32_t n = 0;
  if (s[0] >= u'0' && s[0] <= u'9' && HtTryStrToInt(s, n)) {
    TXCondition& c = PN.Conditions.emplace_back();
    c.ctype = ctIndex;
    c.index = n;
    return;
  }
  if (EqualsAsciiNoCase(s, u"last()")) {
    TXCondition& c = PN.Conditions.emplace_back();
    c.ctype = ctIndex;
    c.index = -1;
    return;
  }

  TStringParser sp(s);
  while (!sp.Empty()) {
    TXCondition& c = PN.Conditions.emplace_back();
    sp.SkipBlanks();
    if (sp.Current() == u'a' && sp.StartsWith(u"and ")) {
      sp.Skip(4);
      if (sp.StartsWith(u"not ")) {
        sp.Skip(4);
        c.Op = boNot;
      }
    } else if (sp.Current() == u'n' && sp.StartsWith(u"not ")) {
      sp.Skip(4);
      c.Op = boNot;
    } else if (sp.Current() == u'o' && sp.StartsWith(u"or ")) {
      sp.Skip(3);
      c.Op = boOr;
    }
    sp.SkipBlanks();
    sp.ReadOperand(c.left, c.leftstr, c.leftattr);
    sp.SkipBlanks();
    switch (sp.Current()) {
      case u'!':
        c.ctype = ctNotEQ;
        sp.Skip(2);
        break;
      case u'<':
        c.ctype = ctLess;
        if (sp.Next() == u'=') {
          c.ctype = ctLessEQ;
          sp.Skip(1);
        }
        break;
      case u'>':
        c.ctype = ctAbove;
        if (sp.Next() == u'=') {
          c.ctype = ctAboveEQ;
          sp.Skip(1);
        }
        break;
      case u'=':
        c.ctype = ctEQ;
        sp.Skip(1);
        break;
      default:
        continue;  // an existence test; the next condition starts here
    }
    sp.SkipBlanks();
    sp.ReadOperand(c.right, c.rightstr, c.rightattr);
    sp.SkipBlanks();
  }
}

bool TXPathProcessor::MatchConditions(THtNode* X, const TXPathNode& S) {
  bool result = true;
  for (const TXCondition& c : S.Conditions) {
    bool v = false;
    if (c.ctype == ctIndex) {
      if (THtNode* parent = X->Parent()) v = c.index == -1 ? parent->LastChildTag() == X : X->ChildIndex() == c.index;
    } else if (c.leftstr || HasRightOperand(c)) {
      String L;
      if (c.leftstr) L = c.left;
      else if (c.leftattr) L = X->GetAttribute(c.left);
      else if (c.left == u"text()") L = X->TextContent();
      else if (IsNumberOperand(c.left)) L = c.left;
      else L = X->XPathValue(c.left, Current);
      if (!HasRightOperand(c)) {
        v = !L.empty();
      } else {
        String R;
        if (c.rightstr) R = c.right;
        else if (c.rightattr) R = X->GetAttribute(c.right);
        else if (IsNumberOperand(c.right)) R = c.right;
        else R = X->XPathValue(c.right, Current);
        switch (c.ctype) {
          case ctEQ: v = L == R; break;
          case ctNotEQ: v = L != R; break;
          default: {
            int32_t l = 0, r = 0;
            if (HtTryStrToInt(L, l) && HtTryStrToInt(R, r)) {
              switch (c.ctype) {
                case ctLess: v = l < r; break;
                case ctAbove: v = l > r; break;
                case ctLessEQ: v = l <= r; break;
                case ctAboveEQ: v = l >= r; break;
                default: break;
              }
            }
          }
        }
      }
    } else if (c.leftattr) {
      v = X->HasAttribute(c.left);
    } else if (c.left == u"text()") {
      v = !X->TextContent().empty();
    } else {
      v = X->XPath(c.left, true, Current)->GetCount() > 0;
    }
    switch (c.Op) {
      case boAnd: result = result && v; break;
      case boOr: result = result || v; break;
      case boNot: result = result && !v; break;
    }
  }
  return result;
}

bool TXPathProcessor::Matches(THtNode* X, const TXPathNode& S, bool AsTag) {
  if (!(S.Kind == xkAsterisk || (AsTag && X->Tag() == S.Tag))) return false;
  return S.Conditions.empty() || MatchConditions(X, S);
}

namespace {

// Whether A comes before B in document order (an ancestor before its descendants).
// Nodes of different trees are not ordered: false.
bool PrecedesInDocument(THtNode* A, THtNode* B) {
  if (A == B) return false;
  std::vector<THtNode*> up, bUp;
  for (THtNode* n = A; n; n = n->Parent() == n ? nullptr : n->Parent()) up.push_back(n);
  for (THtNode* n = B; n; n = n->Parent() == n ? nullptr : n->Parent()) bUp.push_back(n);
  if (up.back() != bUp.back()) return false;
  size_t i = up.size(), j = bUp.size();
  while (i > 0 && j > 0 && up[i - 1] == bUp[j - 1]) {
    --i;
    --j;
  }
  if (i == 0) return true;   // A is an ancestor of B
  if (j == 0) return false;  // B is an ancestor of A
  return up[i - 1]->NodeIndex() < bUp[j - 1]->NodeIndex();
}

bool HasJumpSteps(const TXPathNode* S) {
  for (; S; S = S->Next)
    if (S->Kind == xkParent || S->Kind == xkCurrent) return true;
  return false;
}

}  // namespace

void TXPathProcessor::NodeListWalk(THtNode* N, const TXPathNode* S, THtNodeList* Lst, bool FirstOnly) {
  if (!FirstOnly) {
    Walk(N, S, Lst, false);
    return;
  }
  // The plain walk meets a match below an earlier match's sibling before a deeper
  // one that comes first in the document; the first match is looked for on its own.
  THtNode* first = nullptr;
  if (HasJumpSteps(S)) {
    // ".." and "current" lead out of the subtree being walked: every match is a
    // candidate.
    THtNodeList all(false, false);
    Walk(N, S, &all, false);
    for (int32_t i = 0; i < all.Count(); ++i)
      if (!first || PrecedesInDocument(all.GetNode(i), first)) first = all.GetNode(i);
  } else {
    first = FirstWalk(N, S);
  }
  if (first) Lst->Add(first);
}

THtNode* TXPathProcessor::FirstWalk(THtNode* N, const TXPathNode* S) {
  if (S->Kind == xkAttr) return N->HasAttribute(S->Tag) ? N : nullptr;
  // Without ".." and "current" steps, every match found from a child X lies in X's
  // subtree, so the first child that gives one decides.
  for (int32_t i = 0; i < N->Count(); ++i) {
    THtNode* X = N->GetNode(i);
    THtNode* found = nullptr;
    if (Matches(X, *S, true)) found = S->Next ? FirstWalk(X, S->Next) : X;
    if (found == X) return X;
    if (S->All) {
      THtNode* deeper = FirstWalk(X, S);
      if (deeper && (!found || PrecedesInDocument(deeper, found))) found = deeper;
    }
    if (found) return found;
  }
  return nullptr;
}

void TXPathProcessor::ValueWalk(THtNode* N, const TXPathNode* S) { Walk(N, S, nullptr, false); }

void TXPathProcessor::Walk(THtNode* N, const TXPathNode* S, THtNodeList* Lst, bool FirstOnly) {
  switch (S->Kind) {
    case xkAttr:
      // An attribute step selects the element that carries it; later steps are unused.
      if (Lst) {
        if (N->HasAttribute(S->Tag)) Lst->Add(N);
      } else {
        Value = N->GetAttribute(S->Tag);
      }
      return;
    case xkParent:
    case xkCurrent: {
      THtNode* target = S->Kind == xkParent ? N->Parent() : Current;
      if (!target) return;
      if (S->Next) Walk(target, S->Next, Lst, FirstOnly);
      else if (Lst) Lst->Add(target);
      else Value = target->TextContent();
      return;
    }
    case xkTag:
    case xkAsterisk:
      break;
  }
  for (int32_t i = 0; i < N->Count(); ++i) {
    THtNode* X = N->GetNode(i);
    if (Matches(X, *S, true)) {
      if (S->Next) {
        Walk(X, S->Next, Lst, FirstOnly);
      } else if (Lst) {
        Lst->Add(X);
        if (FirstOnly) break;
      } else {
        Value = X->TextContent();
        // Deliberately only while nothing was found: a descendant must not replace
        // the text of the first match.
        if (S->All && Value.empty()) Walk(X, S, Lst, FirstOnly);
        break;
      }
    }
    if (S->All) Walk(X, S, Lst, FirstOnly);
    if ((Lst && FirstOnly && Lst->Count() > 0) || !Value.empty()) break;
  }
}

bool TXPathProcessor::CallbackWalk(THtNode* N, const TXPathNode* S, const THtNodeProcRef& Proc) {
  switch (S->Kind) {
    case xkParent: {
      THtNode* parent = N->Parent();
      if (!parent) return true;
      if (S->Next) return CallbackWalk(parent, S->Next, Proc);
      bool continueFlag = true;
      Proc(parent, continueFlag);
      return continueFlag;
    }
    case xkAttr:
      return true;  // not supported in this form
    default:
      break;
  }
  for (int32_t i = 0; i < N->Count(); ++i) {
    THtNode* X = N->GetNode(i);
    // Descendants come before X itself in this walk.
    if (S->All && !CallbackWalk(X, S, Proc)) return false;
    // A "current" step is an ordinary tag step here.
    if (Matches(X, *S, true)) {
      if (S->Next) {
        if (!CallbackWalk(X, S->Next, Proc)) return false;
      } else {
        bool continueFlag = true;
        Proc(X, continueFlag);
        if (!continueFlag) return false;
      }
    }
  }
  return true;
}

// --- THtNode's entry points ---

platform::com::ComPtr<IHtNodeList> THtNode::XPath(const String& Path, bool FirstOnly, THtNode* Current) {
  auto* list = new THtNodeList(false, true);
  platform::com::ComPtr<IHtNodeList> result(list);
  TXPathProcessor xp(Path);
  xp.Current = Current ? Current : this;
  // The walk always starts here: a leading "/" does not move to the root in this form.
  if (!xp.Nodes.empty())
    xp.NodeListWalk(this, xp.Nodes.data(), list, FirstOnly);
  return result;
}

String THtNode::XPathValue(const String& Path, THtNode* Current) {
  TXPathProcessor xp(Path);
  xp.Current = Current ? Current : this;
  if (!xp.Nodes.empty()) xp.ValueWalk(xp.Root ? Root() : this, xp.Nodes.data());
  return xp.Value;
}

void THtNode::XPath(const String& Path, THtNodeProcRef Proc) {
  TXPathProcessor xp(Path);
  if (!xp.Nodes.empty()) xp.CallbackWalk(xp.Root ? Root() : this, xp.Nodes.data(), Proc);
}

}  // namespace vyk
