// TCSSStyleSet: a set of CSS declarations kept sorted by property name, which the
// document readers fill while they walk their input and finally write as a style
// attribute.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/rtl/String.h"

namespace vyk {

using platform::String;

struct TCSSStyleSetRec {
  // The property name as written.
  String Name;
  String Value;
};
using TCSSStyleSetArray = std::vector<TCSSStyleSetRec>;

// Names are unique and kept in ascending code-unit order (case-sensitive, so "B" comes
// before "b"). An entry with an empty value counts as absent for output.
struct TCSSStyleSet {
  TCSSStyleSetArray Items;

  // True with the entry's index, or false with the index where Name belongs.
  bool Find(std::u16string_view Name, int32_t& Index) const;
  // Empty when Name is absent.
  String GetValue(std::u16string_view Name) const;
  // A present entry takes the value (an empty one too, and stays); an absent one is
  // inserted in its place unless the value is empty.
  void SetValue(std::u16string_view Name, std::u16string_view Value);
  bool ValueIs(std::u16string_view Name, std::u16string_view Value) const;
  // "name:value" with an optional final ";": the name runs to the first colon, the
  // value is the rest, untrimmed.
  void AddDeclaration(std::u16string_view Decl);
  // Replaces the set with the declarations of Text read as the body of a rule; a text
  // that does not parse leaves the set empty.
  void Parse(const String& Text);
  // SetValue for every entry of Other: Other's values win.
  void Merge(const TCSSStyleSet& Other);
  // Adds the entries of Other whose names are absent here (empty values too).
  void MergeMissing(const TCSSStyleSet& Other);
  void Assign(const TCSSStyleSet& Other) { Items = Other.Items; }
  // An index outside the set does nothing.
  void Delete(int32_t Index);
  void Clear() { Items.clear(); }
  int32_t Count() const { return static_cast<int32_t>(Items.size()); }
  // "name:value;" for every entry whose value is not blank, in order.
  String AsString() const;
  // ` style="...."` ready to append to a tag, or empty when AsString is.
  String AsStyleAttr() const;
  // The value as a length in CSS pixels, unrounded: 0 for an absent name and for the
  // units that need an element (%, em, ex and the viewport units).
  float GetPx(std::u16string_view Name) const;
};

}  // namespace vyk
