// TStyleIndexer: turns recurring style texts into shared CSS classes (f0, f1, ...) for
// compact HTML and SVG. It remembers aliases, extracts the font part of a style set
// into a class of its own, combines a font class with an inherited one, and writes
// every class as one style sheet.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/rtl/String.h"
#include "vyk/htdictionary.h"
#include "vyk/htutils/Object.h"

namespace vyk {

using platform::String;

struct TCSSStyleSet;
class TFastString;

// One indexed style.
class TCSSStyleIndexerItem : public TObject {
 public:
  // The text the item is found by: the style text, or a font class's five values joined
  // by ";", each kind marked apart (StyleIndexer.cpp).
  String Key;
  // The declarations inside the class rule.
  String Style;
  // The class name.
  String Name;
  // The source values of a font class, as read (the family with its quotes).
  String FontFamily;
  String FontSize;
  String Color;
  String BackgroundColor;
  String LineHeight;
};

// An alias class name (Key) and the class it stands for (Value).
class TStringRec2 : public TObject {
 public:
  TStringRec2(std::u16string_view AKey, std::u16string_view AValue) : Key(AKey), Value(AValue) {}
  String Key;
  String Value;
};

class TStyleIndexer : public TObject {
 public:
  TStyleIndexer();
  ~TStyleIndexer() override;

  // The class of a style text: the existing one, or a new one named Name (or f<n> when
  // Name is empty). A known style given under another name makes that name an alias.
  String AddStyle(const String& Style, const String& Name);
  // The class of font-family, font-size, color, background-color and line-height of
  // Set; those five are emptied in Set. Empty when none of them is set.
  String FontClass(TCSSStyleSet& Set);
  // The same for SVG text: font-family, font-size, fill, font-weight and font-style.
  String SvgFontClass(TCSSStyleSet& Set);
  // A font class with the values of InheritedClass over those of ClassName, or empty
  // when nothing ClassName sets differs in InheritedClass (or either is no font class).
  String Combine(const String& ClassName, const String& InheritedClass);
  // ClassName when InheritedClass is empty or the same; otherwise the combined class.
  String CombineIfDiffers(const String& ClassName, const String& InheritedClass);
  // The class an alias stands for; Name itself when it is none.
  String ResolveAlias(const String& Name) const;
  // Every class as ".name{declarations}" and CR LF, in the table's slot order.
  void WriteCSS(TFastString& Builder) const;
  String AsCSS() const;

  // Every indexed style by Key; owned.
  THtObjectDictionary Items;
  // Font classes by Name; not owned.
  THtObjectDictionary ByName;
  // The number of the next generated class name.
  int32_t Counter = 0;
  // TStringRec2 by alias name; owned.
  THtObjectDictionary Aliases;

 private:
  struct TFontProps;
  String FontClassOf(TCSSStyleSet& Set, const TFontProps& Props);
  String CombineClasses(const String& ClassName, const String& InheritedClass, bool CheckDiff);
  String NextName();
};

}  // namespace vyk
