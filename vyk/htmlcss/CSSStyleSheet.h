// TCSSStyleSheet: one parsed style sheet. It owns the sections the parser gives and files
// every selector by its rightmost compound (id, tag, first class, attribute text or
// leading pseudo-class), apart for elements and for the before, after and marker
// pseudo-elements, so that the rule lookup reads only the buckets an element can match.
// It also keeps the sheet's media sets, @keyframes sections and @import targets.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/rtl/String.h"
#include "vyk/htdictionary.h"
#include "vyk/htmlcss/CSSPropertyRule.h"
#include "vyk/htmlcss/CSSSelector.h"
#include "vyk/htmlcss/CSSToken.h"
#include "vyk/htmlcss/CSSTypes.generated.h"
#include "vyk/htmlcss/forward.h"
#include "vyk/htutils/Object.h"
#include "vyk/htutils/ObjectList.h"

namespace vyk {

using platform::String;

// Order numbers: user-agent and default rules below 5000, presentational hints from
// 5000, author rules from 10001, selectors made by nesting 50,000,000 higher.
constexpr uint32_t CSSHintOrderStart = 4999;
constexpr uint32_t CSSAuthorOrderStart = 10000;
constexpr uint32_t CSSNestedOrderOffset = 50000000;
// The weight given to an element's style attribute.
constexpr int32_t CSSStyleAttributeWeight = static_cast<int32_t>(0xFF000000u);

// One bucket of a map: the selectors filed under one key, in filing order; not owning.
// A sheet's map makes its buckets, and keeps their keys, in the sheet's arena.
class TCSSStyleBucket : public TObject, public TCSSArenaObject {
 public:
  explicit TCSSStyleBucket(std::u16string_view AKey) : Key(AKey) {}
  TCSSStyleBucket(std::u16string_view AKey, TCSSArena& AArena) : Key(TCSSText::Refer(AArena.Keep(AKey))) {}
  TCSSText Key;
  TCSSSelectors Selectors{false};
};

struct TPseudoMapRec {
  TCSSPseudoClass Pseudo = pcNone;
  std::unique_ptr<TCSSStyleBucket> Bucket;
};

class TCSSStyleMap : public THtObjectDictionary {
 public:
  explicit TCSSStyleMap(bool AIsPseudoMap);
  const bool IsPseudoMap;
  std::vector<TPseudoMapRec> PseudoEntries;
  // The Pseudo sets of every selector filed in a pseudo map.
  TCSSPseudo PseudoUnion = 0;
  // Where new buckets go; nil: the heap.
  TCSSArena* Arena = nullptr;

  // Files S under Key (a keyed map).
  void Add(std::u16string_view Key, TCSSSelector* S, bool MergeAllowed);
  // Files S under Pseudo (a pseudo map).
  void AddPseudo(TCSSPseudoClass Pseudo, TCSSSelector* S);
  // The bucket of Key; nil when there is none.
  TCSSSelectors* Find(std::u16string_view Key) const;
  // The bucket of "*", which every element looks at; nil when there is none.
  TCSSSelectors* Universal() const { return FUniversal; }
  // False when no bucket's key has Hash (the map's hash) in its low six bits: most
  // elements' tags and classes are in no bucket of a small map, and need no probe.
  bool MayHoldHash(uint32_t Hash) const { return (FKeyHashBits >> (Hash & 63)) & 1; }
  TCSSSelectors* FindPseudo(TCSSPseudoClass Pseudo) const;
  // Buckets in filing order of their first selector.
  int32_t BucketCount() const;
  TCSSSelectors* BucketAt(int32_t Index) const;
  void RemoveSection(const TCSSSection* Section);
  // Lower-case class names or ids of every compound of every filed selector, each once.
  void GetClasses(std::vector<String>& L) const;
  void GetIds(std::vector<String>& L) const;

 private:
  std::vector<TCSSStyleBucket*> FOrder;
  // Buckets are only ever added (by Add), so this stays the one filed under "*".
  TCSSSelectors* FUniversal = nullptr;
  // One bit per low six bits of each bucket key's hash (MayHoldHash).
  uint64_t FKeyHashBits = 0;
};

class TCSSStyleMaps : public TObject {
 public:
  TCSSStyleMaps();
  ~TCSSStyleMaps() override;
  std::unique_ptr<TCSSStyleMap> ById, ByTag, ByClass, ByAttr, ByPseudo;
  // The arena of the sheet the maps belong to, for their buckets; nil: the heap.
  TCSSArena* Arena = nullptr;

  // Files S into one of the maps by its rightmost compound; answers whether it was filed.
  bool Add(TCSSSelector* S);
  void RemoveSection(const TCSSSection* Section);
  // The maps that exist, in field order.
  std::vector<TCSSStyleMap*> Maps() const;

};

class TCSSWeightList;
class TCSSCustomFontFamily;
class TCSSKeyFrameList;
class TCSSKeyFrameMap;

using TCSSAnimationSteps = std::vector<int32_t>;

// The most text, in UTF-16 code units, that one style sheet takes in all its Parse calls
// together. A parsed sheet costs tens of bytes per character of text; real sheets stay
// below a few megabytes.
constexpr size_t CSSMaxSheetLength = size_t(8) << 20;

class TCSSStyleSheet : public TObject {
  // The texts parsed into the sheet and the memory of its rules; made on first use. The
  // first member, so that it goes last: everything below may refer into it.
  std::unique_ptr<TCSSArena> FArena;

 public:
  TCSSStyleSheet();
  ~TCSSStyleSheet() override;
  TCSSStyleSheet(const TCSSStyleSheet&) = delete;
  TCSSStyleSheet& operator=(const TCSSStyleSheet&) = delete;

  // Every kept section in source order, @font-face sections included; owned.
  THtObjectList fSections{true};
  const THtObjectList& Sections() const { return fSections; }
  // The text under which a shared element sheet is cached.
  String Key;
  std::unique_ptr<TCSSStyleMaps> Main, Before, After, Marker;
  // Keyframe lists by name; the map owns the sections this sheet parsed (copied-in
  // sections stay owned by their sheet).
  std::unique_ptr<TCSSKeyFrameMap> KeyFrames;
  bool HasMediaQueries = false;
  bool HasMediaSizeQueries = false;
  std::atomic<int32_t> RefCounter{0};
  uint32_t SelectorCounter = CSSAuthorOrderStart;
  bool UserAgent = false;
  // Base URL; copied into every parsed section and used to resolve @import.
  String URL;
  // TCSSCustomFontFamily objects by lower-case family name, owned; made on demand.
  std::unique_ptr<THtObjectDictionary> CustomFonts;
  // Every @property registration in registration order, owned.
  std::vector<std::unique_ptr<TCSSPropReg>> PropRegList;
  // Every media set that sections of this sheet refer to; not owned.
  std::unique_ptr<THtObjectList> MediaSets;

  // The most text the sheet takes; CSSMaxSheetLength unless a caller (the fuzz entry)
  // sets it lower.
  size_t MaxLength = CSSMaxSheetLength;

  // Parses a whole style sheet text; SetWeight -1 computes each selector's weight. Text
  // that would bring the sheet past MaxLength is refused whole with ECSSSheetTooLarge.
  void Parse(const String& S, int32_t SetWeight = -1, bool Custom = false);
  // The same, keeping S itself rather than a copy of it.
  void Parse(String&& S, int32_t SetWeight = -1, bool Custom = false);
  // Adds one section "*" holding the declarations of S.
  void ParseValues(const String& S, int32_t SetWeight = -1);
  // Presentational-hint declarations, numbered from 5000 and merged into one section.
  void ParseHint(const String& S, bool ValuesOnly);
  // Files the selectors of Source here; Source keeps them and must outlive this sheet.
  void Assign(TCSSStyleSheet& Source);
  // Forgets every rule, media set and @property registration of the texts parsed, and
  // the memory they took: the sheet starts afresh.
  void Clear();
  // Removes every section whose first selector reads exactly Selector.
  void ClearSection(const String& Selector);
  // Deletes every declaration of PropName (any letter case) from every section.
  void RemoveProperty(std::u16string_view PropName);
  const std::vector<String>& Imports();
  bool HasContainerRules() const { return FContainerRulesSeen; }
  // Sets Excluded of every media set; true when some flag changed.
  bool TestMediaSets(TCSSMedia M, int32_t AMediaWidth, int32_t AMediaDeviceWidth, int32_t AMediaHeight,
                     int32_t AMediaDeviceHeight);
  // The declaration of PropName from the section whose first selector weighs most.
  PCSSValue ItembyName(std::u16string_view PropName);
  TCSSTokens ValuebyName(std::u16string_view PropName);
  // Appends a declaration to the first section and recompiles it.
  void AddInlineValue(std::u16string_view PropName, const String& PropValue);
  String AsString() const;
  String AsInlineString() const;
  // Rewrites the colour declarations of every section for a dark background.
  void ConvertLighttoDark();
  // Text parsed into a sheet of its own, rewritten for a dark background, as text.
  static String LighttoDark(const String& Text);
  void Minify();
  void GetAllClasses(std::vector<String>& L) const;
  void GetAllIds(std::vector<String>& L) const;
  void GetAnimationSteps(std::u16string_view KeyFramesName, TCSSAnimationSteps& Steps) const;
  // Registers Rec when it is well formed: a syntax and inherits true or false, and an
  // initial value that fits the syntax (none only with the universal syntax). Answers
  // whether it was registered.
  bool RegisterProperty(const TCSSPropRegRec& Rec);
  // The newest registration of Name whose media set is not excluded; nil when none.
  const TCSSPropReg* FindPropReg(std::u16string_view Name) const;
  void AddPropReg(std::unique_ptr<TCSSPropReg> Reg);
  // Numbers and files one selector.
  void AddSelector(TCSSSelector* S);
  TCSSKeyFrameList* FindKeyFrames(std::u16string_view Name) const;

  // ---- rule lookup (CSSRuleLookup.cpp)
  // Adds the compiled values of every selector of Map (Main, Before, After or Marker of
  // this sheet) that matches E while the pseudo-elements in APseudo are styled.
  void GetElementSelectors(TStyledHTMLNode* E, TCSSWeightList& WL, const TCSSStyleMaps* Map, TCSSPseudo APseudo);
  // Every value of the sheet's "*" rules, unmatched: an element's own sheet.
  void GetAllSelectors(TCSSWeightList& WL);
  // ORs pcBefore, pcAfter and pcMarker into APseudo when some selector of that map could
  // match E.
  void GetElementPseudoClasses(TStyledHTMLNode* E, TCSSPseudo& APseudo);
  bool TestElement(TStyledHTMLNode* E, const TCSSSelector* S, TCSSPseudo Pseudo) const;
  // The values of one step of a @keyframes, above every rule.
  void GetAnimationSelectors(std::u16string_view KeyFramesName, int32_t FrameIndex, TCSSWeightList& WL);

 private:
  void ReleaseSection(TCSSSection* Section);
  TCSSArena& Arena();
  // The face an @font-face section declares, when it names a family and a usable source.
  void AddFontFace(const TCSSSection& Section);
  TCSSCustomFontFamily* FontFamilyFor(std::u16string_view Name, int32_t Capacity);
  THtObjectDictionary& FontFamilies(int32_t Capacity);
  void TakeMediaSets(TCSSParser& Parser);
  void RemoveFromMaps(const TCSSSection* Section);
  // Counts Text against MaxLength, or throws ECSSSheetTooLarge.
  void TakeText(const String& Text);

  std::unique_ptr<THtObjectList> FOwnMediaSets;
  std::unique_ptr<THtObjectList> FOwnContainerRules;
  bool FContainerRulesSeen = false;
  std::unique_ptr<THtObjectList> FRetiredSections;
  std::unique_ptr<std::vector<String>> FImports;
  // The text parsed into the sheet so far, in code units.
  size_t FParsedLength = 0;
  // Sections of @keyframes blocks parsed here, owned.
};

}  // namespace vyk
