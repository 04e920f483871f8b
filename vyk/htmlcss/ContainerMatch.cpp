// Matching @container conditions against an element: its query container, the sizes it
// reads, and style() tests memoised per outermost test on each thread.
#include <memory>
#include <string>
#include <unordered_map>

#include "vyk/htmlcss/ContainerQuery.h"
#include "vyk/htmlcss/BaseElementStyle.h"
#include "vyk/htmlcss/CSSValue.h"
#include "vyk/htmlcss/CSSTokenizer.h"
#include "vyk/htmlcss/StyledHTMLNode.h"

namespace vyk {

namespace {

// Bounds how deep style tests recurse into each other on one thread; a test past the limit answers
// false and counts as an abort.
constexpr int32_t kMaxStyleDepth = 32;
constexpr int32_t kMaxMemoEntries = 4096;
constexpr float kDefaultQueryFont = 16;

// The keyword's number sits in the Color field of the declaration's first token. A missing style,
// property or token list gives Absent, so callers pass the value that stands for "not declared".
uint32_t DeclaredEnum(const TStyledHTMLNode* Node, TCSSProperty Prop, uint32_t Absent) {
  TBaseElementStyle* style = Node->BaseStyle();
  const PCSSValue v = style ? style->LocalProp(Prop) : nullptr;
  return v && !v->Tokens.empty() ? v->Tokens[0].Color : Absent;
}

bool IsTablePart(uint32_t Display) {
  return Display == dsTable || Display == dsTableRow || Display == dsTableRowGroup || Display == dsTableCell ||
         Display == dsInlineTable;
}

struct TCQStyleMemo {
  String Key;
  bool Done = false;
  // Meaningful only once Done is set; until then the entry just marks a test that is still
  // running.
  bool Defined = false;
  TCSSTokens Tokens;
};

// The style tests' state of one thread.
struct TCQStyleState {
  int32_t Depth = 0;
  std::unique_ptr<std::unordered_map<String, std::unique_ptr<TCQStyleMemo>>> Memo;
  // Computations started since the outermost test began. Erasing an entry does not lower it, so it
  // bounds work as well as memory.
  int32_t Made = 0;
  // Grows whenever a test is cut short by a cycle or a limit and is not reset between outermost
  // tests.
  int64_t Aborts = 0;
};
thread_local TCQStyleState StyleState;

// Comments dropped, runs of white space made one and trimmed at both ends.
TCSSTokens Trimmed(const TCSSTokens& In) {
  TCSSTokens out;
  for (const TCSSToken& t : In) {
    if (t.CType == ctComment) continue;
    if (t.CType == ctSpace && (out.empty() || out.back().CType == ctSpace)) continue;
    out.push_back(t);
  }
  while (!out.empty() && out.back().CType == ctSpace) out.pop_back();
  return out;
}

// Next() can return false on white space before the end, so the loop keeps going for that case.
// The token is stored before the Eof check, so the last one is not lost.
TCSSTokens AllTokens(const String& Text) {
  TCSSTokens out;
  TCSSTokenizer tz(Text, true);
  while (tz.Next() || (!tz.Eof && tz.Token.CType == ctSpace)) {
    out.push_back(tz.Token);
    if (tz.Eof) break;
  }
  return out;
}

}  // namespace

bool TStyledHTMLNode::HasContainerName(const String& Name) const {
  TBaseElementStyle* style = BaseStyle();
  const PCSSValue v = style ? style->LocalProp(cspContainerName) : nullptr;
  if (!v) return false;
  for (const TCSSToken& t : v->Tokens)
    if (t.CType == ctIdent && t.Name == Name) return true;
  return false;
}

bool TStyledHTMLNode::IsSizeContainerCandidate() const {
  TBaseElementStyle* style = BaseStyle();
  if (!style) return false;
  const TDisplayStyle d = style->Display();
  // Display() and the declared display are both checked, so a table part is refused even if only
  // one of the two says so.
  if (d == dsInline || d == dsNone || IsTablePart(d)) return false;
  if (IsTablePart(DeclaredEnum(this, cspDisplay, dsBlock))) return false;
  for (TStyledHTMLNode* n = StyledParent(); n; n = n->StyledParent())
    if (n->BaseStyle() && n->BaseStyle()->Display() == dsNone) return false;
  return true;
}

// A size of 0 counts as real only if the parent already has a size on that axis. Otherwise the
// viewport stands in, divided by the scale: 1600 wide at scale 2 gives 800.
float TStyledHTMLNode::ContainerSize(TStyledHTMLNode* AContainer, bool Inline) {
  const float own = Inline ? AContainer->InnerWidth : AContainer->InnerHeight;
  if (own > 0) return own;
  if (TStyledHTMLNode* p = AContainer->StyledParent()) {
    if ((Inline ? p->InnerWidth : p->InnerHeight) > 0) return 0;
  }
  const TRectF* r = ViewportRect();
  if (!r) return 0;
  const float scale = ScaleFactor() > 0 ? ScaleFactor() : 1;
  return (Inline ? r->Right - r->Left : r->Bottom - r->Top) / scale;
}

bool THtCQCondition::Matches(TStyledHTMLNode* Element, TStyledHTMLNode* Start) const {
  if (!Valid || HasUnknown || !Element) return false;
  TStyledHTMLNode* container = nullptr;
  for (TStyledHTMLNode* n = Start; n && !container; n = n->StyledParent()) {
    if (!n->BaseStyle()) continue;
    if (!Name.empty() && !n->HasContainerName(Name)) continue;
    // Without size features the container type is not looked at, so the nearest styled node with a
    // fitting name is taken.
    if (Axes) {
      const uint32_t type = DeclaredEnum(n, cspContainerType, cctNormal);
      // An inline-size container answers only queries that read the inline axis alone.
      if (type != cctSize && !(type == cctInlineSize && Axes == CQAxisBit(cqaInline))) continue;
    }
    container = n;
  }
  if (!container) return false;
  THtCQContext context;
  if (Axes) {
    // The search does not go on to an outer container when the chosen one cannot be sized; the
    // condition simply fails.
    if (!container->IsSizeContainerCandidate()) return false;
    const float scale = Element->ScaleFactor() > 0 ? Element->ScaleFactor() : 1;
    if (const TRectF* r = Element->ViewportRect()) {
      context.ViewportWidth = (r->Right - r->Left) / scale;
      context.ViewportHeight = (r->Bottom - r->Top) / scale;
    }
    if (Axes & CQAxisBit(cqaInline)) {
      context.InlineSize = Element->ContainerSize(container, true);
      // The read is noted before the condition is evaluated, so it is recorded even when the
      // result is false.
      Element->NoteContainerRead(container, true, static_cast<float>(context.InlineSize));
    }
    if (Axes & CQAxisBit(cqaBlock)) {
      context.BlockSize = Element->ContainerSize(container, false);
      Element->NoteContainerRead(container, false, static_cast<float>(context.BlockSize));
    }
    // em resolves against the container's font and rem against the root's, not against the element
    // being matched.
    const float font = container->BaseStyle()->IntFontSize;
    context.FontSize = font > 0 ? font : kDefaultQueryFont;
    TStyledHTMLNode* root = Element->HtmlRoot();
    const float rootFont = root && root->BaseStyle() ? root->BaseStyle()->IntFontSize : 0;
    context.RootFontSize = rootFont > 0 ? rootFont : kDefaultQueryFont;
  }
  return EvalCQCondition(this, context, EvalStyleQuery, container);
}

// Commas mean "any" within one prelude, while the Outer chain of enclosing preludes means "all".
// Each level searches from the same start, and a null Prelude matches.
bool MatchContainerPrelude(const THtContainerPrelude* Prelude, TStyledHTMLNode* Element, bool IncludeSelf) {
  if (!Element) return false;
  TStyledHTMLNode* start = IncludeSelf ? Element : Element->StyledParent();
  for (const THtContainerPrelude* p = Prelude; p; p = p->Outer) {
    bool any = false;
    for (const auto& c : p->Conditions)
      if (c->Matches(Element, start)) {
        any = true;
        break;
      }
    if (!any) return false;
  }
  return true;
}

bool EvalStyleQuery(TStyledHTMLNode* Container, const String& Name, const String& Value, bool HasValue) {
  TBaseElementStyle* style = Container ? Container->BaseStyle() : nullptr;
  if (!style) return false;
  TCQStyleState& s = StyleState;
  if (s.Depth >= kMaxStyleDepth) {
    ++s.Aborts;
    return false;
  }
  if (s.Depth == 0) {
    s.Memo = std::make_unique<std::unordered_map<String, std::unique_ptr<TCQStyleMemo>>>();
    s.Made = 0;
  }
  ++s.Depth;
  // Restores the depth and, for the outermost test, frees the memo on every exit.
  struct TExit {
    TCQStyleState& S;
    ~TExit() {
      if (--S.Depth == 0) S.Memo.reset();
    }
  } exit{s};

  // The container's address is part of the key because the same property can resolve differently
  // on each container. Addresses stay usable as keys since the memo lives only as long as the
  // outermost test.
  String key = platform::Utf8ToString(std::to_string(reinterpret_cast<uintptr_t>(Container)));
  key += u':';
  key += Name;
  bool defined = false;
  TCSSTokens tokens;
  const auto found = s.Memo->find(key);
  if (found != s.Memo->end()) {
    const TCQStyleMemo& m = *found->second;
    // Not done: the same test is being computed further up.
    if (!m.Done) ++s.Aborts;
    defined = m.Done && m.Defined;
    tokens = m.Tokens;
  } else {
    if (s.Made >= kMaxMemoEntries) {
      ++s.Aborts;
      return false;
    }
    ++s.Made;
    auto entry = std::make_unique<TCQStyleMemo>();
    entry->Key = key;
    // The map owns entries through unique_ptr, so this pointer survives rehashing when nested
    // tests add entries during the substitution.
    TCQStyleMemo* m = entry.get();
    s.Memo->emplace(key, std::move(entry));
    const int64_t aborts = s.Aborts;
    TCSSTokens resolved;
    TCSSVarNames stack;
    defined = style->SubstituteVars(AllTokens(u"var(--" + Name + u")"), resolved, stack, 0);
    tokens = Trimmed(resolved);
    // An unchanged count means no cycle or limit influenced the answer, so it can be reused.
    // Otherwise it depends on where the evaluation began, and the entry is erased so that a later
    // test computes it again.
    if (s.Aborts == aborts) {
      m->Defined = defined;
      m->Tokens = tokens;
      m->Done = true;
    } else {
      s.Memo->erase(key);
    }
  }
  if (!defined) return false;
  if (!HasValue) return true;
  // The queried value gets the same trimming as the resolved one, so extra spaces and comments do
  // not affect the comparison.
  const TCSSTokens wanted = Trimmed(AllTokens(Value));
  if (wanted.size() != tokens.size()) return false;
  for (size_t i = 0; i < wanted.size(); ++i)
    if (wanted[i].CType != tokens[i].CType || wanted[i].Name != tokens[i].Name) return false;
  return true;
}

int64_t CQStyleAborts() { return StyleState.Aborts; }

}  // namespace vyk
