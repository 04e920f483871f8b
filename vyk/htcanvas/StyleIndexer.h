// TCSSStyleSet and TStyleIndexer, the least of them the SVG canvas needs: a sorted set
// of CSS declarations, and a table that turns the font part of SVG text styles into
// shared classes ("f0", "f1", ...). They stand in for the CSS engine's own style sets
// and style indexer until that module provides them; then this pair goes.
#pragma once

#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/rtl/String.h"

namespace vyk {

using platform::String;

struct TCSSStyleSetRec {
  String Name;
  String Value;
};

// Declarations kept in ascending code-unit order of their names, names unique. An
// entry with an empty value counts as absent for output.
struct TCSSStyleSet {
  std::vector<TCSSStyleSetRec> Items;

  // True with the entry's index, or false with the index where Name belongs.
  bool Find(std::u16string_view Name, int32_t& Index) const;
  String GetValue(std::u16string_view Name) const;
  // A present entry takes the value (an empty one too); an absent one is inserted
  // unless the value is empty.
  void SetValue(std::u16string_view Name, std::u16string_view Value);
  // name:value; for every entry whose value is not blank, in order.
  String AsString() const;
};

class TStyleIndexer {
 public:
  // The class for font-family, font-size, fill, font-weight and font-style of Set,
  // made on first sight of the combination; those five are emptied in Set. Empty when
  // none of them is set.
  String SvgFontClass(TCSSStyleSet& Set);
  // Every class as ".name{declarations}" and CR LF, in the order they were made.
  String AsCSS() const;

 private:
  struct TItem {
    String Key;
    String Style;
    String Name;
  };
  std::vector<TItem> FItems;
  // Index in FItems by key.
  std::unordered_map<String, size_t> FByKey;
  int32_t FCounter = 0;
};

}  // namespace vyk
