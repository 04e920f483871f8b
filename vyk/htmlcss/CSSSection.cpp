/*
 * Keeps a rule's declarations in two linked forms and writes them out as text. Compile derives
 * CompiledValues from Values; its entries are pointers, either into Values or into FExpanded,
 * which holds what shorthands expand to. Code that moves or changes either array must therefore
 * repair those pointers, as AddValue does, or compile again, as DeleteValue and FoldSides do. Name
 * lookups and the text forms read Values, apart from CompiledValuebyName, which sees the state of
 * the last Compile.
 */
#include "vyk/htmlcss/CSSSection.h"

#include <algorithm>
#include <vector>

#include "vyk/htmlcss/CSSChars.h"
#include "vyk/htmlcss/CSSDeclarations.h"

namespace vyk {

namespace {

bool IsTrimmed(char16_t c) { return c <= u' '; }

String Trimmed(const String& S) {
  size_t from = 0, to = S.size();
  while (from < to && IsTrimmed(S[from])) ++from;
  while (to > from && IsTrimmed(S[to - 1])) --to;
  return S.substr(from, to - from);
}

// FoldSides relies on the size test: a missing side yields no tokens and so cannot equal a top
// side that has some.
bool SameTokenTexts(const TCSSTokens& A, const TCSSTokens& B) {
  if (A.size() != B.size()) return false;
  for (size_t i = 0; i < A.size(); ++i)
    if (A[i].Name != B[i].Name) return false;
  return true;
}

bool SameTextIgnoringCase(std::u16string_view A, std::u16string_view B) {
  if (A.size() != B.size()) return false;
  for (size_t i = 0; i < A.size(); ++i)
    if (CSSLower(A[i]) != CSSLower(B[i])) return false;
  return true;
}

// A value in its section's arrays names the section, and a measure read after "/"
// points at the value's own tokens.
void SettleValue(TCSSValue& V, TCSSSection* Section) {
  V.Section = Section;
  // Copying or moving a value leaves this pointer at the old value's tokens, so it is set again
  // after every such step. Null means there is no such measure and stays null.
  if (V.Measure2.Calc) V.Measure2.Calc = &V.Tokens;
}

// Compares the name as written (NameToken), not V.Name, and the first match wins. The pointer
// holds only until Values is changed.
const TCSSValue* FindByName(const TCSSValues& Values, std::u16string_view Name) {
  for (const TCSSValue& v : Values)
    if (SameTextIgnoringCase(v.NameToken.Name, Name)) return &v;
  return nullptr;
}

}  // namespace

TCSSSection::TCSSSection(bool AOwnsSelectors, TCSSArena* AArena)
    : Selectors(AOwnsSelectors),
      Values(TCSSArenaAllocator<TCSSValue>(AArena)),
      CompiledValues(TCSSArenaAllocator<PCSSValue>(AArena)),
      Arena(AArena),
      FExpanded(TCSSArenaAllocator<TCSSValue>(AArena)) {}

TCSSSection::~TCSSSection() = default;

// One arena serves both the object and its arrays; with a null AArena the section comes from the
// ordinary heap.
TCSSSection* TCSSSection::Make(bool AOwnsSelectors, TCSSArena* AArena) {
  return AArena ? new (AArena) TCSSSection(AOwnsSelectors, AArena) : new TCSSSection(AOwnsSelectors);
}

void TCSSSection::AddSelector(TCSSSelector* S) {
  S->Section = this;
  Selectors.Add(S);
}

void TCSSSection::AddValue(const TCSSValue& V) {
  // The old address and size are noted to detect that push_back moved the array. A compiled
  // pointer at before + 2 then becomes &Values[2], while pointers into FExpanded lie outside the
  // old range and stay.
  const TCSSValue* before = Values.data();
  const size_t count = Values.size();
  Values.push_back(V);
  // A move makes every value's token pointer stale, so all are settled; without one, only the new
  // value needs it.
  if (Values.data() != before) SettleValues();
  else SettleValue(Values.back(), this);
  // The compiled values that are declared ones follow them to their new place.
  if (Values.data() != before)
    for (PCSSValue& p : CompiledValues)
      if (p >= before && p < before + count) p = &Values[static_cast<size_t>(p - before)];
}

void TCSSSection::DeleteValue(int32_t Index) {
  if (Values.empty() || Index < 0) return;
  // Any index past the end is clamped: with three values, 7 removes the one at 2. A negative index
  // does nothing.
  const size_t at = std::min(static_cast<size_t>(Index), Values.size() - 1);
  Values.erase(Values.begin() + static_cast<std::ptrdiff_t>(at));
  // Erasing shifts the later values down, so pointers to them in CompiledValues would name the
  // wrong declarations.
  Compile();
}

void TCSSSection::SettleValues() {
  for (TCSSValue& v : Values) SettleValue(v, this);
}

// Works in two passes. The first expands every value and records in ends where its results stop;
// the second takes addresses, which is possible only once FExpanded has reached its final size.
void TCSSSection::Compile() {
  SettleValues();
  CompiledValues.clear();
  FExpanded.clear();
  // The expansions gather in a buffer that keeps its capacity, then move to an array of
  // their own size; a declared value that compiles to itself is pointed at, not copied.
  static thread_local TCSSValues expanded;
  // The buffer is shared by all sections compiled on this thread, so CompileOwnValue must not lead
  // back into Compile: the inner call would clear it.
  expanded.clear();
  constexpr size_t kLocal = 64;
  int32_t local[kLocal];
  std::vector<int32_t> more;
  int32_t* ends = local;
  // Up to 64 values use the array on the stack; the 65th brings in the vector.
  if (Values.size() > kLocal) {
    more.resize(Values.size());
    ends = more.data();
  }
  size_t count = 0;
  for (size_t i = 0; i < Values.size(); ++i) {
    const size_t from = expanded.size();
    const bool own = CompileOwnValue(Values[i], expanded);
    // -1 marks a value that is its own compiled form. For a longhand, a shorthand giving 4 values,
    // an unknown name and a shorthand giving 2, ends holds -1, 4, 4, 6 and count is 7.
    ends[i] = own ? -1 : static_cast<int32_t>(expanded.size());
    count += own ? 1 : expanded.size() - from;
  }
  // Without the reserve, a growing FExpanded would move values already settled and leave their
  // token pointers stale.
  FExpanded.reserve(expanded.size());
  for (TCSSValue& v : expanded) {
    FExpanded.push_back(std::move(v));
    SettleValue(FExpanded.back(), this);
  }
  expanded.clear();
  CompiledValues.reserve(count);
  size_t at = 0;
  for (size_t i = 0; i < Values.size(); ++i) {
    if (ends[i] < 0) {
      CompiledValues.push_back(&Values[i]);
      continue;
    }
    // The position at runs on across values, so one that expanded to nothing, with the same end as
    // before, adds no pointer.
    for (; at < static_cast<size_t>(ends[i]); ++at) CompiledValues.push_back(&FExpanded[at]);
  }
}

TCSSTokens TCSSSection::ValuebyName(std::u16string_view Name) const {
  const TCSSValue* v = FindByName(Values, Name);
  return v ? v->Tokens : TCSSTokens();
}

// The result points into Values: adding or deleting a value may invalidate it, and after a change
// through it the expansions are stale until Compile.
PCSSValue TCSSSection::ItembyName(std::u16string_view Name) {
  return const_cast<PCSSValue>(FindByName(Values, Name));
}

TCSSTokens TCSSSection::CompiledValuebyName(std::u16string_view Name) const {
  for (const TCSSValue* v : CompiledValues)
    if (SameTextIgnoringCase(v->NameToken.Name, Name)) return v->Tokens;
  return TCSSTokens();
}

String TCSSSection::AsString() const {
  String out;
  for (int32_t i = 0; i < Selectors.Count(); ++i) {
    if (i > 0) out += u", ";
    out += SelectorToText(Selectors.Items(i));
  }
  out += u"\r\n{";
  for (const TCSSValue& v : Values) {
    out += u"  ";
    out += CSSValueToString(v);
    out += u"\r\n";
  }
  out += u'}';
  return out;
}

String TCSSSection::AsInlineString() const {
  String out;
  for (const TCSSValue& v : Values) out += CSSValueToString(v);
  return Trimmed(out);
}

// Acts only if all four sides are declared with equal tokens and the shorthand itself has none.
// The right, bottom and left values are deleted and top takes the shorthand's name, so
// "padding-top: 4px" and its three equals leave one "padding: 4px".
void TCSSSection::FoldSides(std::u16string_view Shorthand) {
  const String base(Shorthand);
  const String top = base + u"-top", right = base + u"-right", bottom = base + u"-bottom", left = base + u"-left";
  const TCSSTokens topTokens = ValuebyName(top);
  if (topTokens.empty() || !ValuebyName(base).empty()) return;
  for (const String& other : {right, bottom, left})
    if (!SameTokenTexts(topTokens, ValuebyName(other))) return;
  bool renamed = false;
  // Goes from the back because DeleteValue shifts only values already visited. The name is copied,
  // and v is not touched after the deletion.
  for (int32_t i = static_cast<int32_t>(Values.size()) - 1; i >= 0; --i) {
    TCSSValue& v = Values[static_cast<size_t>(i)];
    const String name = v.NameToken.Name;
    if (SameTextIgnoringCase(name, right) || SameTextIgnoringCase(name, bottom) || SameTextIgnoringCase(name, left)) {
      DeleteValue(i);
    } else if (SameTextIgnoringCase(name, top)) {
      v.NameToken.Name = base;
      renamed = true;
    }
  }
  if (!renamed) return;
  // Deliberately more than a new name: the folded value is prepared as the shorthand and
  // the section compiled again, so the cascade sees the sides it stands for.
  for (TCSSValue& v : Values) {
    // Renaming changed only NameToken, so a folded value is known by a V.Name that still differs
    // from base.
    if (v.NameToken.Name != base || v.Name == base) continue;
    // Prepared on a copy, so a failing PrepareValue leaves the value as it was. Compile then
    // settles the pointers after the move.
    TCSSValue prepared = v;
    if (PrepareValue(prepared, this)) v = std::move(prepared);
  }
  Compile();
}

void TCSSSection::Minify() {
  FoldSides(u"border");
  FoldSides(u"padding");
}

String SectionsInlineText(std::span<const TCSSSelectors* const> Lists) {
  std::vector<const TCSSSection*> sections;
  for (const TCSSSelectors* list : Lists) {
    if (!list) continue;
    for (int32_t i = 0; i < list->Count(); ++i) {
      const TCSSSection* section = list->Items(i)->Section;
      // A rule such as "a, b" has two selectors naming one section; the search keeps its text from
      // appearing twice and preserves the order of first sight.
      if (section && std::find(sections.begin(), sections.end(), section) == sections.end())
        sections.push_back(section);
    }
  }
  String out;
  for (const TCSSSection* section : sections) out += section->AsInlineString();
  return Trimmed(out);
}

}  // namespace vyk
