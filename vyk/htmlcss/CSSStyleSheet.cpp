/*
 * Turns style sheet text into sections of declarations and files their selectors in maps, so that
 * rules can be looked up by tag, id, class, attribute or pseudo-class. Parse keeps the text in an
 * arena, takes each rule from the parser, weighs its selectors and passes them to AddSelector,
 * which numbers them and picks the map set. Sections hold the declarations; the maps only point at
 * selectors, so a section must leave the maps before it is freed. Assign adds another sheet's
 * rules by sharing its sections, and TestMediaSets must run before the Excluded marks on media
 * sets mean anything.
 */
#include "vyk/htmlcss/CSSStyleSheet.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "vyk/htmlcss/LightToDark.h"
#include "vyk/htcssmedia/HtMediaQuery.h"
#include "vyk/htmlcss/CSSChars.h"
#include "vyk/htmlcss/CSSCustomFonts.h"
#include "vyk/htmlcss/CSSDeclarations.h"
#include "vyk/htmlcss/CSSKeyFrames.h"
#include "vyk/htmlcss/CSSMediaSet.h"
#include "vyk/htmlcss/CSSParser.h"
#include "vyk/htmlcss/CSSSection.h"
#include "vyk/htmlcss/CSSSyntax.h"
#include "vyk/htmlcss/PropertyRegistry.h"
#include "vyk/htutils/UrlUtils.h"

namespace vyk {

namespace {

std::u16string_view BucketKey(const TObject* Obj) { return static_cast<const TCSSStyleBucket*>(Obj)->Key; }

// Whether Size more characters would bring a sheet that has taken Parsed past Max.
bool TooLong(size_t Parsed, size_t Max, size_t Size) { return Size > Max || Parsed > Max - Size; }

bool Blank(std::u16string_view S) {
  for (char16_t c : S)
    if (c > u' ') return false;
  return true;
}

void AddOnce(std::vector<String>& L, const String& S) {
  if (std::find(L.begin(), L.end(), S) == L.end()) L.push_back(S);
}

// These bits choose one of the separate map sets in AddSelector. TCSSStyleMaps::Add masks them
// out, so that they do not count as a pseudo-class to file by.
constexpr TCSSPseudo kPseudoElements = CSSPseudoBit(pcBefore) | CSSPseudoBit(pcAfter) | CSSPseudoBit(pcMarker);

// True for a plain "*" without any further condition. Two such selectors match the same elements,
// which is what lets TryMerge join their sections.
bool IsBareUniversal(const TCSSSelector* S) {
  return S->IsUniversal && S->Id.empty() && S->Classes.empty() && S->AttrText.empty() && S->Conditions.empty() &&
         S->Pseudo == 0 && S->Negations.empty() && !S->Next && !S->Nested;
}

bool AnyImportant(const TCSSSection* Section) {
  for (const TCSSValue& v : Section->Values)
    if (v.Important) return true;
  return false;
}

// Joins the declarations of S's section into an earlier bare "*" rule of the same
// weight, media and origin; false when S must be appended instead.
bool TryMerge(TCSSSelectors& Bucket, TCSSSelector* S) {
  if (Bucket.Count() == 0) return false;
  // Steps back over heavier selectors to the last one that is not heavier than S. With weights 0,
  // 0, 5 and a new weight of 0 it stops at index 1.
  int32_t at = Bucket.Count() - 1;
  while (at > 0 && Bucket.Items(at)->Weight > S->Weight) --at;
  TCSSSelector* candidate = Bucket.Items(at);
  TCSSSection* target = candidate->Section;
  TCSSSection* source = S->Section;
  // The walk can also end on a lighter selector, or at index 0 on a heavier one, so the weight is
  // compared again. A section must not be merged into itself, because the source is emptied below.
  if (candidate->Weight != S->Weight || !target || !source || target == source) return false;
  if (target->MediaSet != source->MediaSet || target->ContainerRule != source->ContainerRule) return false;
  // The target may have only this one selector; otherwise the added declarations would also apply
  // to whatever its other selectors match. The URL must agree because relative addresses in the
  // values depend on it.
  if (target->Selectors.Count() != 1 || target->URL != source->URL) return false;
  if (!IsBareUniversal(candidate) || !IsBareUniversal(S) || AnyImportant(target) || AnyImportant(source))
    return false;
  for (const TCSSValue& v : source->Values) {
    // A newer declaration replaces the older one of the same name. If the source holds "color:red"
    // and then "color:blue", the first is erased again in the second round and blue remains.
    std::erase_if(target->Values, [&](const TCSSValue& old) { return platform::SameText(old.NameToken.Name, v.NameToken.Name); });
    target->AddValue(v);
  }
  // The emptied section is the signal to Parse that its declarations have moved and that it can be
  // released.
  source->Values.clear();
  source->CompiledValues.clear();
  target->Compile();
  return true;
}

}  // namespace

// ---- maps

// Deliberately not the 255 entries of a big sheet from the start: most maps are an
// element's own sheet with the one bucket "*", and a document has a thousand of them.
// The table grows as buckets come; lookups and bucket order do not depend on its size.
TCSSStyleMap::TCSSStyleMap(bool AIsPseudoMap)
    : THtObjectDictionary(1, true, BucketKey, HtRSHash), IsPseudoMap(AIsPseudoMap) {}

void TCSSStyleMap::Add(std::u16string_view Key, TCSSSelector* S, bool MergeAllowed) {
  TObject* obj = nullptr;
  TCSSStyleBucket* bucket;
  if (TryGetValue(Key, obj)) {
    bucket = static_cast<TCSSStyleBucket*>(obj);
  } else {
    bucket = Arena ? new (Arena) TCSSStyleBucket(Key, *Arena) : new TCSSStyleBucket(Key);
    AddObject(bucket);
    // A 64-bit summary of the keys: a clear bit proves that no bucket has such a key, while a set
    // bit proves nothing. Hashes 5 and 69, for example, both set bit 5.
    FKeyHashBits |= uint64_t(1) << (Hash(Key) & 63);
    FOrder.push_back(bucket);
    // Keeps the "*" bucket at hand without a lookup. The pointer stays good as the map grows
    // because buckets are separate objects that are not moved.
    if (Key == u"*") FUniversal = &bucket->Selectors;
  }
  // Merging empties the section, so it is tried only when S is the section's sole selector;
  // another selector of the same rule would lose its declarations.
  if (MergeAllowed && !S->Next && S->Section && S->Section->Selectors.Count() == 1 &&
      TryMerge(bucket->Selectors, S))
    return;
  bucket->Selectors.Add(S);
}

// Pseudo-class buckets are found by a linear search over the entries. S is filed under the one
// class given, but PseudoUnion collects all of its bits.
void TCSSStyleMap::AddPseudo(TCSSPseudoClass Pseudo, TCSSSelector* S) {
  auto it = std::find_if(PseudoEntries.begin(), PseudoEntries.end(),
                         [&](const TPseudoMapRec& r) { return r.Pseudo == Pseudo; });
  if (it == PseudoEntries.end()) {
    PseudoEntries.push_back({Pseudo, std::make_unique<TCSSStyleBucket>(u"")});
    it = PseudoEntries.end() - 1;
  }
  PseudoUnion |= S->Pseudo;
  it->Bucket->Selectors.Add(S);
}

TCSSSelectors* TCSSStyleMap::Find(std::u16string_view Key) const {
  TObject* obj = nullptr;
  return TryGetValue(Key, obj) ? &static_cast<TCSSStyleBucket*>(obj)->Selectors : nullptr;
}

TCSSSelectors* TCSSStyleMap::FindPseudo(TCSSPseudoClass Pseudo) const {
  for (const TPseudoMapRec& r : PseudoEntries)
    if (r.Pseudo == Pseudo) return &r.Bucket->Selectors;
  return nullptr;
}

// With BucketAt this gives one index range for both kinds of map, so that callers can walk the
// buckets in the order they were made without knowing which kind they have.
int32_t TCSSStyleMap::BucketCount() const {
  return static_cast<int32_t>(IsPseudoMap ? PseudoEntries.size() : FOrder.size());
}

TCSSSelectors* TCSSStyleMap::BucketAt(int32_t Index) const {
  if (Index < 0 || Index >= BucketCount()) return nullptr;
  return IsPseudoMap ? &PseudoEntries[static_cast<size_t>(Index)].Bucket->Selectors
                     : &FOrder[static_cast<size_t>(Index)]->Selectors;
}

void TCSSStyleMap::RemoveSection(const TCSSSection* Section) {
  for (int32_t b = 0; b < BucketCount(); ++b) {
    TCSSSelectors* bucket = BucketAt(b);
    // Runs backwards because a deletion shifts the later selectors down.
    for (int32_t i = bucket->Count() - 1; i >= 0; --i)
      if (bucket->Items(i)->Section == Section) bucket->Delete(i);
  }
}

// Follows the Next chain, so classes in the other parts of a combined selector are reported too.
// Names are appended in the order found, and one that is already in L is not repeated.
void TCSSStyleMap::GetClasses(std::vector<String>& L) const {
  for (int32_t b = 0; b < BucketCount(); ++b) {
    const TCSSSelectors* bucket = BucketAt(b);
    for (int32_t i = 0; i < bucket->Count(); ++i)
      for (const TCSSSelector* c = bucket->Items(i); c; c = c->Next.get())
        for (const TCSSSelectorClass& r : c->Classes) AddOnce(L, r.s);
  }
}

void TCSSStyleMap::GetIds(std::vector<String>& L) const {
  for (int32_t b = 0; b < BucketCount(); ++b) {
    const TCSSSelectors* bucket = BucketAt(b);
    for (int32_t i = 0; i < bucket->Count(); ++i)
      for (const TCSSSelector* c = bucket->Items(i); c; c = c->Next.get())
        if (!c->Id.empty()) AddOnce(L, c->Id);
  }
}

TCSSStyleMaps::TCSSStyleMaps() : ByTag(std::make_unique<TCSSStyleMap>(false)) {}

TCSSStyleMaps::~TCSSStyleMaps() = default;

// Files S under exactly one key, the first that applies in the order tag, id, class, attribute,
// pseudo-class. A selector with both a tag and an id is therefore found by its tag alone. False
// means that no map took it.
bool TCSSStyleMaps::Add(TCSSSelector* S) {
  auto map = [this](std::unique_ptr<TCSSStyleMap>& M, bool Pseudo = false) -> TCSSStyleMap& {
    if (!M) M = std::make_unique<TCSSStyleMap>(Pseudo);
    // Set on each call, since a map can be older than the arena pointer: ByTag is already made in
    // the constructor.
    M->Arena = Arena;
    return *M;
  };
  if (!S->Tag.empty()) {
    // Only universal selectors without attribute conditions are offered for merging; TryMerge
    // checks the remaining conditions.
    map(ByTag).Add(S->Tag, S, S->IsUniversal && S->AttrText.empty());
  } else if (!S->Id.empty()) {
    map(ById).Add(S->Id, S, false);
  } else if (!S->Classes.empty()) {
    map(ByClass).Add(S->Classes.front().s, S, false);
  } else if (!S->AttrText.empty()) {
    map(ByAttr).Add(CSSLowerText(S->AttrText), S, false);
  } else if ((S->Pseudo & ~kPseudoElements) != 0) {
    map(ByPseudo, true).AddPseudo(S->FirstPseudo, S);
  } else if (S->Pseudo == 0 && !S->Negations.empty()) {
    // A selector made of negations alone, such as ":not(.a)", names nothing an element must have,
    // so it belongs with the rules tried for every element.
    map(ByTag).Add(u"*", S, false);
  } else {
    return false;
  }
  return true;
}

void TCSSStyleMaps::RemoveSection(const TCSSSection* Section) {
  for (TCSSStyleMap* m : Maps()) m->RemoveSection(Section);
}

std::vector<TCSSStyleMap*> TCSSStyleMaps::Maps() const {
  std::vector<TCSSStyleMap*> out;
  for (const auto* m : {&ById, &ByTag, &ByClass, &ByAttr, &ByPseudo})
    if (*m) out.push_back(m->get());
  return out;
}

// ---- the sheet

TCSSStyleSheet::TCSSStyleSheet() : Main(std::make_unique<TCSSStyleMaps>()) {}

// The maps point at selectors that belong to the sections, so they go before the sections do. The
// arena, which holds text and buckets, is released only with the members after this body.
TCSSStyleSheet::~TCSSStyleSheet() {
  Main.reset();
  Before.reset();
  After.reset();
  Marker.reset();
  fSections.Clear();
  CustomFonts.reset();
}

void TCSSStyleSheet::AddSelector(TCSSSelector* S) {
  ++SelectorCounter;
  // A selector that already has a number below CSSAuthorOrderStart keeps it. Others take this
  // sheet's next number, so rules shared through Assign are ordered after the ones already here.
  if (S->OrderNumber == 0 || S->OrderNumber >= CSSAuthorOrderStart) {
    S->OrderNumber = SelectorCounter;
    if (S->Nested) S->OrderNumber += CSSNestedOrderOffset;
  }
  // A pseudo-element has its own set of maps, so a lookup for the element itself does not meet
  // those rules. The sets other than Main are made on first use.
  std::unique_ptr<TCSSStyleMaps>* maps = &Main;
  if (S->HasPseudo(pcBefore)) maps = &Before;
  else if (S->HasPseudo(pcAfter)) maps = &After;
  else if (S->HasPseudo(pcMarker)) maps = &Marker;
  if (!*maps) *maps = std::make_unique<TCSSStyleMaps>();
  (*maps)->Arena = &Arena();
  (*maps)->Add(S);
}

// Checks the whole record before anything is stored, so a refused registration leaves the sheet
// unchanged. The inherits text must be exactly "true" or "false", in lower case.
bool TCSSStyleSheet::RegisterProperty(const TCSSPropRegRec& Rec) {
  if (!Rec.HasSyntax || !Rec.HasInherits || (Rec.Inherits != u"true" && Rec.Inherits != u"false")) return false;
  auto reg = std::make_unique<TCSSPropReg>();
  if (!reg->ParseSyntax(Rec.Syntax)) return false;
  if (Rec.HasInitial) {
    // The initial value must stand on its own, without depending on an element's computed values,
    // and must fit the registered syntax.
    if (HasComputedDependency(Rec.Initial, true) || !reg->Accepts(Rec.Initial)) return false;
    // The CSS-wide keywords are refused only as the entire value, hence the test for a single
    // identifier.
    if (Rec.Initial.size() == 1 && Rec.Initial[0].CType == ctIdent) {
      const String word = CSSLowerText(Rec.Initial[0].Name);
      for (std::u16string_view wide : {u"initial", u"inherit", u"unset", u"revert", u"revert-layer"})
        if (word == wide) return false;
    }
  } else if (!reg->Universal) {
    // Without an initial value only the universal syntax is allowed, as there would be no valid
    // value to fall back on.
    return false;
  }
  reg->Name = Rec.Name;
  reg->InheritsFlag = Rec.Inherits == u"true";
  reg->HasInitialValue = Rec.HasInitial;
  reg->InitialTokens = Rec.Initial;
  reg->MediaSet = Rec.MediaSet;
  AddPropReg(std::move(reg));
  return true;
}

void TCSSStyleSheet::AddPropReg(std::unique_ptr<TCSSPropReg> Reg) {
  // Links to the newest earlier registration of the same name. The plain pointer survives growth
  // of the list, because the vector moves the owning pointers and not the objects.
  for (auto it = PropRegList.rbegin(); it != PropRegList.rend(); ++it)
    if ((*it)->Name == Reg->Name) {
      Reg->PrevReg = it->get();
      break;
    }
  PropRegList.push_back(std::move(Reg));
}

// The last registration wins unless its media set is excluded; then PrevReg leads to the one
// before it. The answer can thus change after each TestMediaSets call.
const TCSSPropReg* TCSSStyleSheet::FindPropReg(std::u16string_view Name) const {
  for (auto it = PropRegList.rbegin(); it != PropRegList.rend(); ++it)
    if ((*it)->Name == Name)
      for (const TCSSPropReg* reg = it->get(); reg; reg = reg->PrevReg)
        if (!reg->MediaSet || !reg->MediaSet->Excluded) return reg;
  return nullptr;
}

TCSSKeyFrameList* TCSSStyleSheet::FindKeyFrames(std::u16string_view Name) const {
  return KeyFrames ? KeyFrames->Find(Name) : nullptr;
}

void TCSSStyleSheet::ReleaseSection(TCSSSection* Section) { delete Section; }

// Made on demand, so a sheet that never gets text has no arena, and one that was cleared gets a
// fresh arena with the next text.
TCSSArena& TCSSStyleSheet::Arena() {
  if (!FArena) FArena = std::make_unique<TCSSArena>();
  return *FArena;
}

// Capacity counts only for the call that creates the dictionary; later calls return the existing
// one whatever they pass.
THtObjectDictionary& TCSSStyleSheet::FontFamilies(int32_t Capacity) {
  if (!CustomFonts)
    CustomFonts = std::make_unique<THtObjectDictionary>(
        Capacity, true, [](const TObject* Obj) -> std::u16string_view {
          return static_cast<const TCSSCustomFontFamily*>(Obj)->Name;
        });
  return *CustomFonts;
}

TCSSCustomFontFamily* TCSSStyleSheet::FontFamilyFor(std::u16string_view Name, int32_t Capacity) {
  FontFamilies(Capacity);
  // The lower-cased name is both the lookup key and the name of the new family, so "Arial" and
  // "ARIAL" share one entry.
  const String key = CSSLowerText(Name);
  TObject* obj = nullptr;
  if (CustomFonts->TryGetValue(key, obj)) return static_cast<TCSSCustomFontFamily*>(obj);
  auto* family = new TCSSCustomFontFamily(key);
  CustomFonts->AddObject(family);
  return family;
}

namespace {

// CSS Fonts 4, 4.2: a family name is a string, or identifiers joined by single spaces
// ("font-family: Fira Sans" names "Fira Sans", not "Fira").
String FaceFamilyName(const TCSSTokens& T) {
  // The list must not be empty, since the first token is read unchecked; AddFontFace tests that
  // before calling.
  if (T[0].CType == ctString) return String(T[0].Name);
  String name;
  for (const TCSSToken& k : T) {
    if (k.CType == ctComma) break;
    if (k.CType != ctIdent) continue;
    if (!name.empty()) name += u' ';
    name += k.Name;
  }
  return name.empty() ? String(T[0].Name) : name;
}

}  // namespace

void TCSSStyleSheet::AddFontFace(const TCSSSection& Section) {
  String family, url, source, style, weight, locals;
  // Unlike a face only from a source with a format hint, the first source without one
  // serves when no hinted source is found: the hint is optional (CSS Fonts 4, 4.3).
  String hintless;
  bool styleSeen = false, weightSeen = false;
  for (const TCSSValue& v : Section.Values) {
    const TCSSTokens& t = v.Tokens;
    if (v.Name == u"font-family") {
      if (!t.empty() && !platform::SameText(t[0].Name, u"inherit")) family = FaceFamilyName(t);
    } else if (v.Name == u"src") {
      String entry;
      bool hinted = false;
      // Closes one comma-separated entry of src. Its URL becomes the fallback only if it had no
      // format hint and no earlier entry has claimed that place.
      const auto endEntry = [&] {
        if (!entry.empty() && !hinted && hintless.empty()) hintless = entry;
        entry.clear();
        hinted = false;
      };
      // For "url(a.ttf), url(b.woff) format(woff)" the comma stores a.ttf as the fallback, then
      // the word woff makes b.woff the source, which wins. An entry hinted with a format not
      // listed below becomes neither source nor fallback.
      for (size_t i = 0; i < t.size(); ++i) {
        const TCSSToken& k = t[i];
        if (k.CType == ctComma) endEntry();
        if (k.CType == ctFunction && platform::SameText(k.Name, u"format")) hinted = true;
        if (k.CType == ctURI) {
          url = k.Name;
          entry = k.Name;
        } else if (k.CType == ctFunction && platform::SameText(k.Name, u"local")) {
          // Collects the name inside local(): identifiers are joined by spaces, and a string is
          // used if no identifier came before it. "local(Fira Sans), local("Arial")" leaves "Fira
          // Sans;Arial" in locals.
          String name, quoted;
          size_t j = i + 1;
          for (; j < t.size() && t[j].CType != ctClosePar; ++j) {
            if (t[j].CType == ctString) {
              quoted = t[j].Name;
              break;
            }
            if (t[j].CType == ctIdent) name += (name.empty() ? u"" : u" ") + t[j].Name;
          }
          if (name.empty()) name = quoted;
          if (!name.empty()) locals += (locals.empty() ? u"" : u";") + name;
        } else if (k.Name == u"truetype" || k.Name == u"opentype" || k.Name == u"woff") {
          source = url;
        }
      }
      endEntry();
    } else if (v.Name == u"font-style" && !styleSeen) {
      // Only the first font-style declaration counts, and within it the last identifier. The
      // weight below follows the same pattern but also accepts numbers.
      styleSeen = true;
      for (const TCSSToken& k : t)
        if (k.CType == ctIdent) style = k.Name;
    } else if (v.Name == u"font-weight" && !weightSeen) {
      weightSeen = true;
      for (const TCSSToken& k : t)
        if (k.CType == ctIdent || k.CType == ctNumber) weight = k.Name;
    }
  }
  if (source.empty()) source = hintless;
  if (family.empty() || source.empty()) return;
  auto* face = new TCSSCustomFont(family, source, String(), style, weight);
  face->LocalNames = locals;
  FontFamilyFor(family, 53)->AddFace(face);
}

void TCSSStyleSheet::TakeText(const String& Text) {
  // The limit covers all text taken since the last Clear, not one text. With a limit of 100 and 70
  // already taken, 30 more characters pass and 31 are refused; the counter is not changed by a
  // refusal.
  if (TooLong(FParsedLength, MaxLength, Text.size()))
    throw ECSSSheetTooLarge(platform::FormatString(
        u"The style sheet is too large: %s characters; the limit is %s.",
        {platform::Utf8ToString(std::to_string(FParsedLength + Text.size())),
         platform::Utf8ToString(std::to_string(MaxLength))}));
  FParsedLength += Text.size();
}

void TCSSStyleSheet::Parse(const String& S, int32_t SetWeight, bool Custom) {
  if (Blank(S)) return;
  // Text too long is refused before it is copied.
  if (TooLong(FParsedLength, MaxLength, S.size())) TakeText(S);
  Parse(String(S), SetWeight, Custom);
}

void TCSSStyleSheet::Parse(String&& S, int32_t SetWeight, bool Custom) {
  if (Blank(S)) return;
  TakeText(S);
  // Text decoded into a buffer sized for the worst case would keep the spare room as
  // long as the sheet lives.
  if (S.capacity() - S.size() > S.size() / 4) S.shrink_to_fit();
  // The sheet keeps the text: its tokens refer to it.
  TCSSArena& arena = Arena();
  TCSSParser parser(arena.KeepString(std::move(S)), true, &arena);
  parser.UserAgent = UserAgent;
  // Every section refers to one copy of the base URL.
  const TCSSText url = TCSSText::Refer(arena.Keep(URL));
  while (parser.ReadRule()) {
    TCSSSection* section = parser.Section;
    // Takes the section over from the parser, which must not go on using it. From here each path
    // either stores the section or deletes it.
    parser.Section = nullptr;
    section->URL = url;
    if (section->Values.empty()) {
      delete section;
      continue;
    }
    if (section->FontFace) {
      AddFontFace(*section);
      // The face is already registered, but the section is kept as well so that AsString can write
      // it out.
      fSections.Add(section);
      continue;
    }
    if (!parser.KeyframesName.empty()) {
      if (!KeyFrames) KeyFrames = std::make_unique<TCSSKeyFrameMap>();
      // Keyframe sections go to their own map and skip weighing and filing, because they are steps
      // of an animation and not rules matched to elements.
      KeyFrames->AddKeyFrame(parser.KeyframesName, section);
      continue;
    }
    section->Custom = Custom;
    for (int32_t i = 0; i < section->Selectors.Count(); ++i) {
      TCSSSelector* sel = section->Selectors.Items(i);
      // -1 means that the weight is computed from the selector; any other value is imposed on all
      // selectors of the text.
      sel->Weight = SetWeight == -1 ? static_cast<uint32_t>(sel->CalcWeight()) : static_cast<uint32_t>(SetWeight);
      AddSelector(sel);
    }
    // AddSelector may have merged the declarations into an earlier "*" rule and left this section
    // empty. It can then be deleted, since a merged selector was its only one and was not put into
    // a map.
    if (!section->Values.empty() || section->FCalcValues) fSections.Add(section);
    else ReleaseSection(section);
  }
  for (const TCSSPropRegRec& rec : parser.PropRegRecs) RegisterProperty(rec);
  for (const TCSSImport& import : parser.Imports) {
    if (!FImports) FImports = std::make_unique<std::vector<String>>();
    // Import addresses are resolved against the sheet's own URL here; without one they are kept as
    // written.
    FImports->push_back(URL.empty() ? import.URL.Name.str() : HtCombineURL(URL, import.URL.Name));
  }
  TakeMediaSets(parser);
  if (parser.ContainerRules && parser.ContainerRules->Count() > 0) {
    if (!FOwnContainerRules) FOwnContainerRules = std::make_unique<THtObjectList>(true);
    while (parser.ContainerRules->Count() > 0)
      FOwnContainerRules->Add(parser.ContainerRules->Extract(parser.ContainerRules->Get(0)));
    FContainerRulesSeen = true;
  }
}

// Moves the parser's media sets into two lists: FOwnMediaSets owns them, while MediaSets only
// refers to them, because Assign also adds sets there that belong to another sheet.
void TCSSStyleSheet::TakeMediaSets(TCSSParser& Parser) {
  if (!Parser.MediaSets || Parser.MediaSets->Count() == 0) return;
  if (!MediaSets) MediaSets = std::make_unique<THtObjectList>(false);
  if (!FOwnMediaSets) FOwnMediaSets = std::make_unique<THtObjectList>(true);
  // Runs from the end because Extract shortens the parser's list.
  for (int32_t i = Parser.MediaSets->Count() - 1; i >= 0; --i) {
    auto* set = static_cast<TCSSMediaSet*>(Parser.MediaSets->Extract(Parser.MediaSets->Get(i)));
    MediaSets->Add(set);
    FOwnMediaSets->Add(set);
    const bool widths = set->MinWidth != 0 || set->MaxWidth != 0 || set->MinDeviceWidth != 0 || set->MaxDeviceWidth != 0;
    // A set with a MinWidth of 600 raises both flags; one that merely names a medium raises only
    // the first, so a change of size alone does not concern it.
    if (set->Media != CSSMediaBit(cmAll) || widths || !set->Clauses.empty() || set->Query) HasMediaQueries = true;
    if (widths || set->ClausesUseWidth || (set->Query && set->Query->UsesSize())) {
      HasMediaSizeQueries = true;
      set->SizeDependent = true;
    }
  }
}

// Reads S as bare declarations, without a selector or braces, and files them under a "*" selector
// made here.
void TCSSStyleSheet::ParseValues(const String& S, int32_t SetWeight) {
  if (Blank(S)) return;
  TakeText(S);
  TCSSArena& arena = Arena();
  TCSSParser parser(arena.KeepString(S), true, &arena);
  parser.UserAgent = UserAgent;
  auto section = std::make_unique<TCSSSection>(true, &arena);
  // The parser only borrows the section, which the unique_ptr owns. The pointer is taken back on
  // the normal and the error path, so that the parser is not left holding it.
  parser.Section = section.get();
  try {
    parser.ReadDeclarations();
  } catch (...) {
    parser.Section = nullptr;
    throw;
  }
  parser.Section = nullptr;
  section->MediaSet = CSSDefaultMediaSet();
  section->URL = TCSSText::Refer(arena.Keep(URL));
  section->Compile();
  auto* sel = new TCSSSelector();
  sel->Tag = u"*";
  sel->IsUniversal = true;
  section->AddSelector(sel);
  sel->Weight = SetWeight == -1 ? static_cast<uint32_t>(sel->CalcWeight()) : static_cast<uint32_t>(SetWeight);
  // Leaves before the selector is filed, so the section can be freed here without a map pointing
  // into it.
  if (section->Values.empty() && !section->FCalcValues) return;
  AddSelector(sel);
  fSections.Add(section.release());
}

// Hints get weight 0 and order numbers from CSSHintOrderStart. The author numbering is set aside
// meanwhile: if it stood at 40, the next ordinary selector still gets 41.
void TCSSStyleSheet::ParseHint(const String& S, bool ValuesOnly) {
  if (Blank(S)) return;
  const uint32_t saved = SelectorCounter;
  SelectorCounter = CSSHintOrderStart;
  // A destructor restores the counter so that an exception from the parser cannot leave the hint
  // numbering in force.
  struct TRestore {
    uint32_t& Counter;
    uint32_t Value;
    ~TRestore() { Counter = Value; }
  } restore{SelectorCounter, saved};
  if (ValuesOnly) ParseValues(S, 0);
  else {
    String rule(u"*{");
    rule.append(S).push_back(u'}');
    Parse(std::move(rule), 0, false);
  }
}

// Adds to what is already here and does not copy the sections: the maps point at selectors of
// Source, so its sections must outlive their use in this sheet.
void TCSSStyleSheet::Assign(TCSSStyleSheet& Source) {
  for (int32_t s = 0; s < Source.fSections.Count(); ++s) {
    auto* section = static_cast<TCSSSection*>(Source.fSections.Get(s));
    // Font faces have no part in selector matching; they arrive with the families copied below.
    if (section->FontFace) continue;
    for (int32_t i = 0; i < section->Selectors.Count(); ++i) AddSelector(section->Selectors.Items(i));
  }
  if (Source.HasMediaQueries) {
    HasMediaQueries = true;
    if (Source.MediaSets) {
      if (!MediaSets) MediaSets = std::make_unique<THtObjectList>(false);
      for (int32_t i = Source.MediaSets->Count() - 1; i >= 0; --i) MediaSets->Add(Source.MediaSets->Get(i));
    }
  }
  if (Source.HasMediaSizeQueries) HasMediaSizeQueries = true;
  if (Source.FContainerRulesSeen) FContainerRulesSeen = true;
  if (Source.FImports) FImports = std::make_unique<std::vector<String>>(*Source.FImports);
  if (Source.CustomFonts) {
    int32_t cursor = 0;
    while (TObject* obj = Source.CustomFonts->Next(cursor)) {
      const auto* family = static_cast<const TCSSCustomFontFamily*>(obj);
      auto* copy = new TCSSCustomFontFamily(family->Name);
      copy->Assign(*family);
      FontFamilies(63).AddObject(copy);
    }
  }
  // PrevReg is left out of the copy on purpose: AddPropReg links it to registrations in this
  // sheet, not to those of Source. Going through the list in order keeps the later registration
  // the stronger one.
  for (const auto& reg : Source.PropRegList) {
    auto copy = std::make_unique<TCSSPropReg>();
    copy->Name = reg->Name;
    copy->Universal = reg->Universal;
    copy->Components = reg->Components;
    copy->InheritsFlag = reg->InheritsFlag;
    copy->HasInitialValue = reg->HasInitialValue;
    copy->InitialTokens = reg->InitialTokens;
    copy->MediaSet = reg->MediaSet;
    AddPropReg(std::move(copy));
  }
  if (Source.KeyFrames) {
    if (!KeyFrames) KeyFrames = std::make_unique<TCSSKeyFrameMap>();
    int32_t cursor = 0;
    std::vector<const TCSSKeyFrameList*> lists;
    while (TObject* obj = Source.KeyFrames->Next(cursor)) lists.push_back(static_cast<TCSSKeyFrameList*>(obj));
    for (const TCSSKeyFrameList* list : lists) {
      // Each section once, so a section with several selectors keeps one entry per selector.
      std::vector<TCSSSection*> sections;
      for (int32_t i = 0; i < list->Count(); ++i)
        if (std::find(sections.begin(), sections.end(), list->SectionAt(i)) == sections.end())
          sections.push_back(list->SectionAt(i));
      for (TCSSSection* section : sections) KeyFrames->AddKeyFrame(list->Name, section, false);
    }
  }
}

void TCSSStyleSheet::RemoveFromMaps(const TCSSSection* Section) {
  for (auto* maps : {&Main, &Before, &After, &Marker})
    if (*maps) (*maps)->RemoveSection(Section);
}

void TCSSStyleSheet::Clear() {
  // The maps are replaced before the sections are cleared, because their entries point at
  // selectors of those sections.
  Main = std::make_unique<TCSSStyleMaps>();
  if (Before) Before = std::make_unique<TCSSStyleMaps>();
  if (After) After = std::make_unique<TCSSStyleMaps>();
  if (Marker) Marker = std::make_unique<TCSSStyleMaps>();
  FRetiredSections.reset();
  FOwnContainerRules.reset();
  fSections.Clear();
  FContainerRulesSeen = false;
  KeyFrames.reset();
  FParsedLength = 0;
  // What else the parsed text made refers into the arena; with it goes the arena, so that
  // a sheet cleared and parsed again and again does not keep every text it read.
  MediaSets.reset();
  FOwnMediaSets.reset();
  HasMediaQueries = false;
  HasMediaSizeQueries = false;
  PropRegList.clear();
  FArena.reset();
}

void TCSSStyleSheet::ClearSection(const String& Selector) {
  for (int32_t i = fSections.Count() - 1; i >= 0; --i) {
    auto* section = static_cast<TCSSSection*>(fSections.Get(i));
    // Only the first selector is compared, so a rule "h1, h2" is found by "h1" and not by "h2";
    // when it matches, the whole rule goes.
    if (section->Selectors.Count() == 0 || SelectorToText(section->Selectors.Items(0)) != Selector) continue;
    section->Values.clear();
    // Must come before the deletion, or the maps would keep pointers to freed selectors.
    RemoveFromMaps(section);
    fSections.Delete(i);
  }
}

void TCSSStyleSheet::RemoveProperty(std::u16string_view PropName) {
  for (int32_t i = 0; i < fSections.Count(); ++i) {
    auto* section = static_cast<TCSSSection*>(fSections.Get(i));
    const size_t before = section->Values.size();
    std::erase_if(section->Values, [&](const TCSSValue& v) { return platform::SameText(v.NameToken.Name, PropName); });
    // The cascade reads the compiled values, so a removal takes effect only after compiling again;
    // untouched sections are spared the work.
    if (section->Values.size() != before) section->Compile();
  }
}

const std::vector<String>& TCSSStyleSheet::Imports() {
  if (!FImports) FImports = std::make_unique<std::vector<String>>();
  return *FImports;
}

// Updates the Excluded mark of each media set and tells whether any of them flipped. The loop does
// not stop at the first change, since the remaining marks must be brought up to date too.
bool TCSSStyleSheet::TestMediaSets(TCSSMedia M, int32_t AMediaWidth, int32_t AMediaDeviceWidth,
                                   int32_t AMediaHeight, int32_t AMediaDeviceHeight) {
  if (!MediaSets) return false;
  bool changed = false;
  for (int32_t i = 0; i < MediaSets->Count(); ++i) {
    auto* set = static_cast<TCSSMediaSet*>(MediaSets->Get(i));
    const bool excluded = !set->ChainMatches(M, AMediaWidth, AMediaDeviceWidth, AMediaHeight, AMediaDeviceHeight);
    if (excluded != set->Excluded) changed = true;
    set->Excluded = excluded;
  }
  return changed;
}

PCSSValue TCSSStyleSheet::ItembyName(std::u16string_view PropName) {
  PCSSValue best = nullptr;
  uint32_t bestWeight = 0;
  for (int32_t i = 0; i < fSections.Count(); ++i) {
    auto* section = static_cast<TCSSSection*>(fSections.Get(i));
    PCSSValue v = section->ItembyName(PropName);
    if (!v) continue;
    // The first selector stands for the whole section, and a section without selectors counts as
    // weight 0. The test of best below lets such a value be chosen as well.
    const uint32_t w = section->Selectors.Count() > 0 ? section->Selectors.Items(0)->Weight : 0;
    if (!best || w > bestWeight) {
      best = v;
      bestWeight = w;
    }
  }
  return best;
}

TCSSTokens TCSSStyleSheet::ValuebyName(std::u16string_view PropName) {
  PCSSValue v = ItembyName(PropName);
  return v ? v->Tokens : TCSSTokens();
}

// Works on the first section only and does nothing if there is none or if the property is unknown.
void TCSSStyleSheet::AddInlineValue(std::u16string_view PropName, const String& PropValue) {
  if (fSections.Count() == 0 || !FindPropRec(CSSLowerText(PropName))) return;
  auto* section = static_cast<TCSSSection*>(fSections.Get(0));
  // Deliberately the whole value, and a compiled section, so that the new value is the
  // one that applies.
  TCSSValue v;
  v.NameToken.CType = ctIdent;
  v.NameToken.Name = String(PropName);
  TCSSParser parser(PropValue, true);
  TCSSTokens tokens;
  parser.ReadTokens(tokens);
  for (const TCSSToken& t : tokens)
    if (t.CType != ctSpace && t.CType != ctComment) v.Tokens.push_back(t);
  if (v.Tokens.empty()) return;
  v.Section = section;
  // Checked before the old declaration is erased, so a value that is refused leaves the previous
  // one in force.
  if (!PrepareValue(v, section)) return;
  std::erase_if(section->Values, [&](const TCSSValue& old) { return platform::SameText(old.NameToken.Name, PropName); });
  section->AddValue(v);
  section->Compile();
}

void TCSSStyleSheet::ConvertLighttoDark() {
  for (int32_t i = 0; i < fSections.Count(); ++i) {
    auto* section = static_cast<TCSSSection*>(fSections.Get(i));
    for (TCSSValue& v : section->Values) ConvertValueLighttoDark(v);
    // The cascade reads the compiled longhands.
    section->Compile();
  }
}

String TCSSStyleSheet::LighttoDark(const String& Text) {
  TCSSStyleSheet sheet;
  sheet.Parse(Text);
  sheet.ConvertLighttoDark();
  return sheet.AsString();
}

String TCSSStyleSheet::AsString() const {
  String out;
  out.reserve(65535);
  const TCSSMediaSet* current = nullptr;
  bool open = false;
  for (int32_t i = 0; i < fSections.Count(); ++i) {
    const auto* section = static_cast<const TCSSSection*>(fSections.Get(i));
    // Neighbouring sections with the same media set share one block: screen, screen, print gives
    // two blocks. Sections are not regrouped, since that would change the order of the rules.
    if (i == 0 || section->MediaSet != current) {
      if (open) out += u"}\r\n";
      open = false;
      current = section->MediaSet;
      if (current && !current->Tokens.empty()) {
        out += current->PreludeText();
        out += u"{\r\n";
        open = true;
      }
    }
    out += section->AsString();
    out += u"\r\n";
  }
  if (open) out += u"}\r\n";
  return out;
}

// Covers only the maps of Main, so rules for the before, after and marker pseudo-elements do not
// appear in the text.
String TCSSStyleSheet::AsInlineString() const {
  std::vector<const TCSSSelectors*> lists;
  auto add = [&](const std::unique_ptr<TCSSStyleMap>& M) {
    if (!M) return;
    for (int32_t b = 0; b < M->BucketCount(); ++b) lists.push_back(M->BucketAt(b));
  };
  add(Main->ByTag);
  add(Main->ById);
  add(Main->ByPseudo);
  add(Main->ByClass);
  add(Main->ByAttr);
  return SectionsInlineText(lists);
}

void TCSSStyleSheet::Minify() {
  for (int32_t i = 0; i < fSections.Count(); ++i) static_cast<TCSSSection*>(fSections.Get(i))->Minify();
}

// Appends to L without clearing it, so the names of several sheets can be gathered in one list
// without duplicates.
void TCSSStyleSheet::GetAllClasses(std::vector<String>& L) const {
  for (const auto* maps : {&Main, &Before, &After})
    if (*maps)
      for (TCSSStyleMap* m : (*maps)->Maps()) m->GetClasses(L);
}

void TCSSStyleSheet::GetAllIds(std::vector<String>& L) const {
  for (const auto* maps : {&Main, &Before, &After})
    if (*maps)
      for (TCSSStyleMap* m : (*maps)->Maps()) m->GetIds(L);
}

// Appends the steps to what Steps already holds; an unknown name leaves it as it was.
void TCSSStyleSheet::GetAnimationSteps(std::u16string_view KeyFramesName, TCSSAnimationSteps& Steps) const {
  const TCSSKeyFrameList* list = FindKeyFrames(KeyFramesName);
  if (!list) return;
  for (int32_t i = 0; i < list->Count(); ++i) Steps.push_back(list->Get(i));
}

}  // namespace vyk
