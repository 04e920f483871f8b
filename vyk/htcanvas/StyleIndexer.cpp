#include "vyk/htcanvas/StyleIndexer.h"

#include <algorithm>

#include "vyk/htutils/FastString.h"

namespace vyk {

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

String TCSSStyleSet::AsString() const {
  String out;
  for (const TCSSStyleSetRec& r : Items) {
    if (std::all_of(r.Value.begin(), r.Value.end(), [](char16_t c) { return c <= u' '; })) continue;
    out += r.Name + u":" + r.Value + u";";
  }
  return out;
}

String TStyleIndexer::SvgFontClass(TCSSStyleSet& Set) {
  static constexpr std::u16string_view kNames[] = {u"font-family", u"font-size", u"fill", u"font-weight",
                                                   u"font-style"};
  static constexpr std::u16string_view kPrefixes[] = {u"font-family: ", u"font-size:", u"fill:", u"font-weight:",
                                                      u"font-style:"};
  String values[5];
  String key;
  bool any = false;
  for (int i = 0; i < 5; ++i) {
    values[i] = Set.GetValue(kNames[i]);
    any = any || !values[i].empty();
    if (i > 0) key += u';';
    key += values[i];
  }
  if (!any) return String();
  auto found = FByKey.find(key);
  if (found == FByKey.end()) {
    TItem item;
    item.Key = key;
    for (int i = 0; i < 5; ++i)
      if (!values[i].empty()) item.Style += String(kPrefixes[i]) + values[i] + u";";
    TFastString name(16);
    name.AddChar(u'f').Add(FCounter++);
    item.Name = name.AsString();
    found = FByKey.emplace(key, FItems.size()).first;
    FItems.push_back(std::move(item));
  }
  for (int i = 0; i < 5; ++i) {
    int32_t index;
    if (Set.Find(kNames[i], index)) Set.Items[static_cast<size_t>(index)].Value.clear();
  }
  return FItems[found->second].Name;
}

String TStyleIndexer::AsCSS() const {
  TFastString fs(65535);
  for (const TItem& item : FItems) fs.AddChar(u'.').Add(item.Name).AddChar(u'{').Add(item.Style).Add(u"}\r\n");
  return fs.AsString();
}

}  // namespace vyk
