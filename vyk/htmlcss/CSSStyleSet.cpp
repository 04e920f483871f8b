/*
 * Stores CSS declarations as a list sorted by property name and converts it from and to text. Find
 * does a binary search, and the methods that insert do so at the position it reports, which keeps
 * the order and uniqueness the next search depends on. Parse hands a whole text to a temporary
 * style sheet, while AddDeclaration splits a single declaration itself. Output runs from AsString
 * to AsStyleAttr, which adds the escaping.
 */
#include "vyk/htmlcss/CSSStyleSet.h"

#include <algorithm>

#include "vyk/htmlcss/CSSSection.h"
#include "vyk/htmlcss/CSSStyleSheet.h"
#include "vyk/htmlcss/CSSValue.h"
#include "vyk/htmlcss/Measure.h"

namespace vyk {

namespace {

// Control characters count as blank too, and so does an empty text, because all_of is true for an
// empty range.
bool IsBlank(std::u16string_view S) {
  return std::all_of(S.begin(), S.end(), [](char16_t c) { return c <= u' '; });
}

}  // namespace

bool TCSSStyleSet::Find(std::u16string_view Name, int32_t& Index) const {
  const auto it = std::lower_bound(Items.begin(), Items.end(), Name,
                                   [](const TCSSStyleSetRec& r, std::u16string_view n) { return r.Name < n; });
  Index = static_cast<int32_t>(it - Items.begin());
  return it != Items.end() && it->Name == Name;
}

String TCSSStyleSet::GetValue(std::u16string_view Name) const {
  int32_t i;
  return Find(Name, i) ? Items[static_cast<size_t>(i)].Value : String();
}

void TCSSStyleSet::SetValue(std::u16string_view Name, std::u16string_view Value) {
  int32_t i;
  if (Find(Name, i))
    Items[static_cast<size_t>(i)].Value = String(Value);
  else if (!Value.empty())
    Items.insert(Items.begin() + i, TCSSStyleSetRec{String(Name), String(Value)});
}

bool TCSSStyleSet::ValueIs(std::u16string_view Name, std::u16string_view Value) const {
  int32_t i;
  return Find(Name, i) && Items[static_cast<size_t>(i)].Value == Value;
}

void TCSSStyleSet::AddDeclaration(std::u16string_view Decl) {
  const size_t colon = Decl.find(u':');
  // Deliberately: a text without a colon is no declaration and changes nothing.
  if (colon == std::u16string_view::npos) return;
  // Only the first colon splits, so "background:url(a:b)" gives the name "background" and the
  // value "url(a:b)".
  const std::u16string_view name = Decl.substr(0, colon);
  std::u16string_view value = Decl.substr(colon + 1);
  if (!value.empty() && value.back() == u';') value.remove_suffix(1);
  SetValue(name, value);
}

void TCSSStyleSet::Parse(const String& Text) {
  Clear();
  // The sheet is local, so it is freed on every path, a parser error included.
  TCSSStyleSheet sheet;
  // The braces turn the bare declarations into a rule the sheet parser accepts; -1 asks for the
  // computed weight, which plays no part here.
  sheet.Parse(u"*{" + Text + u"}", -1);
  if (sheet.Sections().Count() == 0) return;
  const auto* section = static_cast<const TCSSSection*>(sheet.Sections().First());
  for (const TCSSValue& v : section->Values) AddDeclaration(CSSValueToString(v));
}

void TCSSStyleSet::Merge(const TCSSStyleSet& Other) {
  for (const TCSSStyleSetRec& r : Other.Items) SetValue(r.Name, r.Value);
}

void TCSSStyleSet::MergeMissing(const TCSSStyleSet& Other) {
  for (const TCSSStyleSetRec& r : Other.Items) {
    int32_t i;
    // An entry present with an empty value still blocks the one from Other. A free name goes in at
    // the index from Find, so the order holds.
    if (!Find(r.Name, i)) Items.insert(Items.begin() + i, r);
  }
}

void TCSSStyleSet::Delete(int32_t Index) {
  if (Index >= 0 && Index < Count()) Items.erase(Items.begin() + Index);
}

String TCSSStyleSet::AsString() const {
  String out;
  for (const TCSSStyleSetRec& r : Items) {
    if (IsBlank(r.Value)) continue;
    out.append(r.Name).append(u":").append(r.Value).append(u";");
  }
  return out;
}

String TCSSStyleSet::AsStyleAttr() const {
  const String text = AsString();
  if (text.empty()) return String();
  // Values come from documents: the quote, "&" and "<" are escaped so that no value can
  // close the attribute or start markup.
  String out = u" style=\"";
  // A lower bound: each escaped character needs more room, and the 1 is for the closing quote.
  out.reserve(out.size() + text.size() + 1);
  for (char16_t c : text) {
    switch (c) {
      case u'"': out.append(u"&quot;"); break;
      case u'&': out.append(u"&amp;"); break;
      case u'<': out.append(u"&lt;"); break;
      default: out.push_back(c);
    }
  }
  out.push_back(u'"');
  return out;
}

float TCSSStyleSet::GetPx(std::u16string_view Name) const {
  int32_t i;
  if (!Find(Name, i)) return 0;
  TMeasure m;
  m.Parse(Items[static_cast<size_t>(i)].Value);
  switch (m.FMUnit) {
    case muPercent:
    case muEM:
    case muEX:
    case muVW:
    case muVH:
    case muVMIN:
    case muVMAX: return 0;
    default: return m.PxF();
  }
}

}  // namespace vyk
