// TCSSStyleSheet's rule lookup: the buckets an element can match are scanned, each
// selector is tested compound by compound, and the compiled values of the matching rules
// go into a weight list in cascade order.
#include "vyk/htmlcss/ContainerQuery.h"
#include "vyk/htmlcss/BaseElementStyle.h"
#include "vyk/htmlcss/CSSKeyFrames.h"
#include "vyk/htmlcss/CSSMediaSet.h"
#include "vyk/htmlcss/CSSSection.h"
#include "vyk/htmlcss/CSSStyleSheet.h"
#include "vyk/htmlcss/CSSWeightList.h"
#include "vyk/htmlcss/PropertyRegistry.h"
#include "vyk/htmlcss/StyledHTMLNode.h"
#include "vyk/htmlpars/Attributes.h"

namespace vyk {

namespace {

// Rules for these pseudo-elements may take the element itself as their container.
constexpr TCSSPseudo kContainerSelfPseudo = CSSPseudoElements | CSSPseudoBit(pcFirstLetter);

// At least one character must follow the dashes, so "--" alone does not count.
bool IsCustomPropertyName(std::u16string_view Name) { return Name.size() > 2 && Name[0] == u'-' && Name[1] == u'-'; }

bool HasAttributes(TStyledHTMLNode* E) { return E->Attributes() && E->Attributes()->Count() > 0; }

// Gives the address of the value kept in the element's attributes, not a copy; null when there is
// no id.
const String* IdOf(TStyledHTMLNode* E) {
  const THtAttributes* attrs = E->Attributes();
  int32_t index;
  if (!attrs || !attrs->Find(u"id", index)) return nullptr;
  return &attrs->GetValue(index);
}

// The bucket of Key, whose hash (the map's) is known already.
const TCSSSelectors* HashedBucket(const TCSSStyleMap& Map, uint32_t Hash, std::u16string_view Key) {
  // A cheap screen by hash alone that spares most misses the slot search.
  if (!Map.MayHoldHash(Hash)) return nullptr;
  const int32_t slot = Map.IndexOf(Hash, Key);
  if (slot < 0) return nullptr;
  // The cast relies on the map's Value pointers being TCSSStyleBucket objects.
  return &static_cast<TCSSStyleBucket*>(Map.Items()[slot].Value)->Selectors;
}

// The bucket of the element's tag, found by the hash the node keeps.
const TCSSSelectors* TagBucket(const TCSSStyleMap& Map, TStyledHTMLNode* E) {
  return HashedBucket(Map, static_cast<uint32_t>(E->TagHash()), E->Tag());
}

// Every bucket of the maps that could hold a selector matching E, in lookup order.
template <class Visit>
void CandidateBuckets(const TCSSStyleMaps& M, TStyledHTMLNode* E, TCSSPseudo PseudoState, bool AllPseudo, Visit&& V) {
  // An element without attributes skips the id, class and attribute maps. Those three and ByPseudo
  // may be null, but ByTag is used untested and must exist.
  if (HasAttributes(E)) {
    if (M.ById)
      if (const String* id = IdOf(E))
        if (const TCSSSelectors* b = M.ById->Find(*id)) V(*b);
    if (M.ByClass)
      for (const TCSSClassRec& c : E->ClassHashes())
        if (const TCSSSelectors* b = HashedBucket(*M.ByClass, c.hash, c.s)) V(*b);
    // Attribute buckets are not looked up by key: all of them are visited, and the selector tests
    // decide.
    if (M.ByAttr)
      for (int32_t i = 0; i < M.ByAttr->BucketCount(); ++i) V(*M.ByAttr->BucketAt(i));
  }
  if (!E->Tag().empty())
    if (const TCSSSelectors* b = TagBucket(*M.ByTag, E)) V(*b);
  if (const TCSSSelectors* b = M.ByTag->Universal()) V(*b);
  if (M.ByPseudo) {
    // PseudoUnion rules out the whole list at once when the state shares no bit with it.
    if (!AllPseudo && (PseudoState & M.ByPseudo->PseudoUnion) == 0) return;
    // Entries with Pseudo 32 or more are reached only with AllPseudo.
    for (const TPseudoMapRec& r : M.ByPseudo->PseudoEntries)
      if (AllPseudo || (r.Pseudo < 32 && (PseudoState & CSSPseudoBit(r.Pseudo)) != 0)) V(r.Bucket->Selectors);
  }
}

}  // namespace

bool TCSSStyleSheet::TestElement(TStyledHTMLNode* E, const TCSSSelector* S, TCSSPseudo Pseudo) const {
  return CSSTestElement(E, S, Pseudo);
}

// Runs the tests from cheap to costly: media, class count, the selector's Matcher, the ancestor
// filter, the full chain, then the container query. Values are added to WL, which is not cleared
// here; a null element or map adds nothing.
void TCSSStyleSheet::GetElementSelectors(TStyledHTMLNode* E, TCSSWeightList& WL, const TCSSStyleMaps* Map,
                                         TCSSPseudo APseudo) {
  if (!E || !Map) return;
  const TCSSPseudo state = CSSNodePseudoState(E) | APseudo;
  // The two nth bits serve only to reach their buckets, so those selectors are candidates for any
  // element; the matchers get state, without the added bits.
  const TCSSPseudo lookup = state | CSSPseudoBit(pcNthChild) | CSSPseudoBit(pcNthOfType);
  const auto classes = static_cast<int32_t>(E->ClassHashes().size());
  // Taken from the styling walk, else filled on the first chain that needs ancestors.
  const TCSSAncestorFilter* ancestors = nullptr;
  TCSSAncestorFilter own;
  // A selector without ancestor keys passes at once. The filter is looked for at most once per
  // call, and own is declared outside the lambda because ancestors may point at it for later
  // selectors.
  auto mayMatch = [&](const TCSSSelector* s) {
    if (s->AncestorKeyCount == 0) return true;
    if (!ancestors) {
      ancestors = TCSSAncestorScope::For(E);
      if (!ancestors) {
        own.Fill(E);
        ancestors = &own;
      }
    }
    return ancestors->MayMatch(s);
  };
  CandidateBuckets(*Map, E, lookup, false, [&](const TCSSSelectors& Bucket) {
    for (int32_t i = 0; i < Bucket.Count(); ++i) {
      const TCSSSelector* s = Bucket.Items(i);
      const TCSSSection* section = s->Section;
      if (!section || (section->MediaSet && section->MediaSet->Excluded)) continue;
      // An element with one class is out here for a selector whose ClassCount is 2, before its
      // matcher is called.
      if (classes < s->ClassCount) continue;
      if (!s->Matcher(s, E, state)) continue;
      if (!mayMatch(s) || !TestElement(E, s, APseudo)) continue;
      // Asked last, so container conditions are evaluated only for rules whose selector already
      // matches.
      if (section->ContainerRule && !MatchContainerPrelude(static_cast<const THtContainerPrelude*>(
                                                               section->ContainerRule),
                                                           E, (s->Pseudo & kContainerSelfPseudo) != 0))
        continue;
      auto add = [&](const TCSSValue& v) {
        uint32_t weight = s->Weight;
        if (v.Important) {
          weight |= CSSImportantWeight;
          // An important value from order numbers starting at CSSHintOrderFirst weighs one more
          // than its selector gives. The bound keeps the top number free: 0xFFFFFFFD becomes
          // 0xFFFFFFFE, and 0xFFFFFFFE stays.
          if (s->OrderNumber >= CSSHintOrderFirst && weight < 0xFFFFFFFEu) ++weight;
        }
        WL.AddValue(weight, s->OrderNumber, const_cast<TCSSValue*>(&v));
      };
      for (const TCSSValue* v : section->CompiledValues) add(*v);
      // Custom properties cascade like any property, so they come from the same rules.
      for (const TCSSValue& v : section->Values)
        if (IsCustomPropertyName(v.Name)) add(v);
    }
  });
}

// Looks only at the universal bucket of the Main maps and tests no element. Custom properties come
// from the declared values, the others from the compiled ones, so Compile must have run for the
// sections.
void TCSSStyleSheet::GetAllSelectors(TCSSWeightList& WL) {
  const TCSSSelectors* bucket = Main->ByTag->Universal();
  if (!bucket) return;
  for (int32_t i = 0; i < bucket->Count(); ++i) {
    const TCSSSelector* s = bucket->Items(i);
    if (!s->Section) continue;
    for (TCSSValue& v : s->Section->Values) {
      if (!IsCustomPropertyName(v.Name)) continue;
      // Only an important value under a selector weighing exactly CSSImportantWeight is raised to
      // CSSTopWeight; otherwise the selector's weight stands, important or not.
      const uint32_t weight = v.Important && s->Weight == CSSImportantWeight ? CSSTopWeight : s->Weight;
      WL.AddValue(weight, s->OrderNumber, &v);
    }
    for (TCSSValue* v : s->Section->CompiledValues) {
      if (v->Prefixed) continue;
      const bool registered = v->Prop && v->Prop->ID != cspUnknown;
      // Without a known property, only a reverting "all" goes through.
      if (!registered && !(v->Name == u"all" && v->IsRevert)) continue;
      const uint32_t weight = v->Important && s->Weight == CSSImportantWeight ? CSSTopWeight : s->Weight;
      WL.AddValue(weight, s->OrderNumber, v);
    }
  }
}

// Adds a bit to APseudo for each of the three pseudo-elements that some rule may style on E; bits
// already set stay.
void TCSSStyleSheet::GetElementPseudoClasses(TStyledHTMLNode* E, TCSSPseudo& APseudo) {
  // Most sheets style no pseudo-element: every element asks each of them.
  if (!E || (!Before && !After && !Marker)) return;
  const std::pair<const std::unique_ptr<TCSSStyleMaps>*, TCSSPseudoClass> maps[] = {
      {&Before, pcBefore}, {&After, pcAfter}, {&Marker, pcMarker}};
  for (const auto& [maps_, member] : maps) {
    if (!*maps_) continue;
    bool found = false;
    // With AllPseudo true the state of 0 is not consulted, so buckets for states the element is
    // not in are scanned too.
    CandidateBuckets(**maps_, E, 0, true, [&](const TCSSSelectors& Bucket) {
      // CandidateBuckets cannot be stopped early, so found also makes the remaining buckets pass
      // without a test.
      for (int32_t i = 0; i < Bucket.Count() && !found; ++i) {
        const TCSSSelector* s = Bucket.Items(i);
        // The selector's own pseudo bits stand in for the element's state. The media, container
        // and TestElement checks of GetElementSelectors are not made, so a bit means that a rule
        // may apply, not that it does.
        found = s->Matcher(s, E, s->Pseudo);
      }
    });
    if (found) APseudo |= CSSPseudoBit(member);
  }
}

// Adds the frame's values as declared, not compiled, all with the same weight and order 0. An
// unknown name or an index outside the list adds nothing.
void TCSSStyleSheet::GetAnimationSelectors(std::u16string_view KeyFramesName, int32_t FrameIndex,
                                           TCSSWeightList& WL) {
  const TCSSKeyFrameList* list = FindKeyFrames(KeyFramesName);
  if (!list || FrameIndex < 0 || FrameIndex >= list->Count()) return;
  for (TCSSValue& v : list->SectionAt(FrameIndex)->Values)
    WL.AddValue(CSSImportantWeight, 0, &v);
}

}  // namespace vyk
