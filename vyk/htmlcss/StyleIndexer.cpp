#include "vyk/htmlcss/StyleIndexer.h"

#include <array>

#include "vyk/htmlcss/CSSStyleSet.h"
#include "vyk/htutils/FastString.h"

namespace vyk {

namespace {

constexpr int64_t kItemsCapacity = 129;
constexpr int64_t kAliasesCapacity = 65;
constexpr int32_t kCSSBuilderCapacity = 65535;

std::u16string_view ItemKey(const TObject* Obj) { return static_cast<const TCSSStyleIndexerItem*>(Obj)->Key; }
std::u16string_view ItemName(const TObject* Obj) { return static_cast<const TCSSStyleIndexerItem*>(Obj)->Name; }
std::u16string_view AliasKey(const TObject* Obj) { return static_cast<const TStringRec2*>(Obj)->Key; }

// A family in single quotes without them, doubled quotes inside read as one; anything
// else (an unclosed quote too) as it is. Quoted and bare spellings share a class.
String DequotedFamily(const String& S) {
  if (S.empty() || S[0] != u'\'') return S;
  String out;
  for (size_t i = 1; i < S.size(); ++i) {
    if (S[i] != u'\'') {
      out.push_back(S[i]);
    } else if (i + 1 < S.size() && S[i + 1] == u'\'') {
      out.push_back(u'\'');
      ++i;
    } else {
      return out;
    }
  }
  return S;
}

// Style classes, HTML font classes and SVG font classes share one table: each kind's
// keys are kept apart by a first character, so that a style text spelled like a font key
// ("x:y;;;;") finds its own class. Deliberately unlike the bare texts of the three kinds.
constexpr char16_t kHtmlFontKey = u'\x01';
constexpr char16_t kSvgFontKey = u'\x02';
constexpr char16_t kEscapedStyleKey = u'\x03';

String StyleKey(const String& Style) {
  if (Style.empty() || Style[0] < kHtmlFontKey || Style[0] > kEscapedStyleKey) return Style;
  return kEscapedStyleKey + Style;
}

}  // namespace

// Which five properties make a font class and how its rule is written.
struct TStyleIndexer::TFontProps {
  std::array<std::u16string_view, 5> Names;
  std::array<std::u16string_view, 5> Prefixes;
  std::u16string_view Suffix;
  // HTML font classes: the family is dequoted for the key, the item keeps the source
  // values and is filed by name for Combine.
  bool HtmlFont;
};

namespace {

const std::array<std::u16string_view, 5> kHtmlFontNames = {u"font-family", u"font-size", u"color",
                                                           u"background-color", u"line-height"};

}  // namespace

TStyleIndexer::TStyleIndexer()
    : Items(kItemsCapacity, true, ItemKey), ByName(kItemsCapacity, false, ItemName), Aliases(kAliasesCapacity, true, AliasKey) {}

TStyleIndexer::~TStyleIndexer() = default;

String TStyleIndexer::NextName() {
  TFastString name(16);
  name.AddChar(u'f').Add(Counter++);
  return name.AsString();
}

String TStyleIndexer::AddStyle(const String& Style, const String& Name) {
  const String key = StyleKey(Style);
  TObject* found = nullptr;
  if (Items.TryGetValue(key, found)) {
    const auto* item = static_cast<TCSSStyleIndexerItem*>(found);
    if (!Name.empty() && Name != item->Name) Aliases.AddObject(new TStringRec2(Name, item->Name));
    return item->Name;
  }
  auto* item = new TCSSStyleIndexerItem;
  item->Key = key;
  item->Style = Style;
  // The counter moves on for a given name too, so generated names never repeat.
  const String generated = NextName();
  item->Name = Name.empty() ? generated : Name;
  Items.AddObject(item);
  return item->Name;
}

String TStyleIndexer::FontClassOf(TCSSStyleSet& Set, const TFontProps& Props) {
  std::array<String, 5> values;
  String key(1, Props.HtmlFont ? kHtmlFontKey : kSvgFontKey);
  bool any = false;
  for (size_t i = 0; i < values.size(); ++i) {
    values[i] = Set.GetValue(Props.Names[i]);
    any = any || !values[i].empty();
    if (i > 0) key.push_back(u';');
    key += i == 0 && Props.HtmlFont ? DequotedFamily(values[i]) : values[i];
  }
  if (!any) return String();

  TObject* found = nullptr;
  TCSSStyleIndexerItem* item = nullptr;
  if (Items.TryGetValue(key, found)) {
    item = static_cast<TCSSStyleIndexerItem*>(found);
  } else {
    item = new TCSSStyleIndexerItem;
    item->Key = key;
    item->Name = NextName();
    for (size_t i = 0; i < values.size(); ++i)
      if (!values[i].empty()) item->Style.append(Props.Prefixes[i]).append(values[i]).append(Props.Suffix);
    if (Props.HtmlFont) {
      item->FontFamily = values[0];
      item->FontSize = values[1];
      item->Color = values[2];
      item->BackgroundColor = values[3];
      item->LineHeight = values[4];
    }
    Items.AddObject(item);
    if (Props.HtmlFont) ByName.AddObject(item);
  }
  // The class now carries these: the rest of the set is written without them.
  for (std::u16string_view name : Props.Names) {
    int32_t index;
    if (Set.Find(name, index)) Set.Items[static_cast<size_t>(index)].Value.clear();
  }
  return item->Name;
}

String TStyleIndexer::FontClass(TCSSStyleSet& Set) {
  static const TFontProps kProps{
      kHtmlFontNames,
      {u"font-family: ", u"font-size:", u"color:", u"background-color:", u"line-height:"},
      u"!important;",
      true};
  return FontClassOf(Set, kProps);
}

String TStyleIndexer::SvgFontClass(TCSSStyleSet& Set) {
  static const TFontProps kProps{{u"font-family", u"font-size", u"fill", u"font-weight", u"font-style"},
                                 {u"font-family: ", u"font-size:", u"fill:", u"font-weight:", u"font-style:"},
                                 u";",
                                 false};
  return FontClassOf(Set, kProps);
}

String TStyleIndexer::CombineClasses(const String& ClassName, const String& InheritedClass, bool CheckDiff) {
  if (ClassName.empty() || InheritedClass.empty() || ClassName == InheritedClass) return String();
  TObject* a = nullptr;
  TObject* b = nullptr;
  if (!ByName.TryGetValue(ClassName, a) || !ByName.TryGetValue(InheritedClass, b)) return String();
  const auto& own = *static_cast<const TCSSStyleIndexerItem*>(a);
  const auto& inherited = *static_cast<const TCSSStyleIndexerItem*>(b);
  const std::array<const String*, 5> ownValues = {&own.FontFamily, &own.FontSize, &own.Color, &own.BackgroundColor,
                                                  &own.LineHeight};
  const std::array<const String*, 5> inheritedValues = {&inherited.FontFamily, &inherited.FontSize, &inherited.Color,
                                                        &inherited.BackgroundColor, &inherited.LineHeight};
  if (CheckDiff) {
    // The family differs only when both name one; the others when the own class sets a
    // value that the inherited one does not have (an empty one counts as different).
    bool differ = !own.FontFamily.empty() && !inherited.FontFamily.empty() && own.FontFamily != inherited.FontFamily;
    for (size_t i = 1; i < ownValues.size() && !differ; ++i)
      differ = !ownValues[i]->empty() && *inheritedValues[i] != *ownValues[i];
    if (!differ) return String();
  }
  TCSSStyleSet set;
  for (size_t i = 0; i < ownValues.size(); ++i)
    set.SetValue(kHtmlFontNames[i], !inheritedValues[i]->empty() ? *inheritedValues[i] : *ownValues[i]);
  return FontClass(set);
}

String TStyleIndexer::Combine(const String& ClassName, const String& InheritedClass) {
  return CombineClasses(ClassName, InheritedClass, true);
}

String TStyleIndexer::CombineIfDiffers(const String& ClassName, const String& InheritedClass) {
  if (InheritedClass.empty() || InheritedClass == ClassName) return ClassName;
  return CombineClasses(ClassName, InheritedClass, false);
}

String TStyleIndexer::ResolveAlias(const String& Name) const {
  TObject* found = nullptr;
  return Aliases.TryGetValue(Name, found) ? static_cast<const TStringRec2*>(found)->Value : Name;
}

void TStyleIndexer::WriteCSS(TFastString& Builder) const {
  int32_t cursor = 0;
  while (const TObject* obj = Items.Next(cursor)) {
    const auto& item = *static_cast<const TCSSStyleIndexerItem*>(obj);
    Builder.AddChar(u'.').Add(item.Name).AddChar(u'{').Add(item.Style).Add(u"}\r\n");
  }
}

String TStyleIndexer::AsCSS() const {
  TFastString builder(kCSSBuilderCapacity);
  WriteCSS(builder);
  return builder.AsString();
}

}  // namespace vyk
