#include "vyk/htmlcss/PropertyRegistry.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "vyk/htdictionary.h"
#include "vyk/htmlcss/PropertyTable.h"
#include "vyk/htutils/Numbers.h"

namespace vyk {

THtObjectDictionary* PropertyRegistry = nullptr;
TCSSPropRec* OverflowWrapRec = nullptr;
TCSSPropRec* UnknownPropRec = nullptr;

namespace {

// Room for every name with the SVG module's, at a short probe.
constexpr int32_t kRegistryCapacity = 511;
// Enumeration member names are short; longer keywords are rejected before any lookup.
constexpr size_t kMaxEnumLookup = 256;

TCSSPropRec* MakeRecord(const TCSSPropDef& d) {
  auto* rec = new TCSSPropRec();
  rec->Name = String(d.Name);
  rec->ID = d.ID;
  rec->PropType = d.PropType;
  rec->ParentKind = d.ParentKind;
  rec->Inherited = d.Inherited;
  rec->InitialValue = d.InitialValue;
  rec->NeedsRecalc = d.NeedsRecalc;
  return rec;
}

// A second index of the registry, probed with an inline hash of a few characters: the
// dictionary's lookup calls its hash and key functions through pointers, and a sheet
// looks up the name of every declaration. Rebuilt whenever records are registered; a
// registry whose count differs from the index's is searched directly.
constexpr uint32_t kIndexSize = 2048;  // a power of two, well above the record count
TCSSPropRec* NameIndex[kIndexSize] = {};
int32_t NameIndexCount = -1;

uint32_t NameSlot(std::u16string_view S) {
  const size_t n = S.size();
  uint32_t h = static_cast<uint32_t>(n) * 0x9E3779B1u;
  if (n > 0) h ^= S[0] * 0x85EBCA6Bu ^ S[n - 1] * 0xC2B2AE35u ^ S[n / 2] * 0x27D4EB2Fu ^ S[n * 3 / 4] * 0x165667B1u;
  h ^= h >> 15;
  return h & (kIndexSize - 1);
}

void BuildNameIndex() {
  std::fill(std::begin(NameIndex), std::end(NameIndex), nullptr);
  NameIndexCount = -1;
  if (!PropertyRegistry || PropertyRegistry->Count() * 4 > static_cast<int32_t>(kIndexSize)) return;
  int32_t cursor = 0;
  while (TObject* obj = PropertyRegistry->Next(cursor)) {
    auto* rec = static_cast<TCSSPropRec*>(obj);
    uint32_t slot = NameSlot(rec->Name);
    while (NameIndex[slot]) slot = (slot + 1) & (kIndexSize - 1);
    NameIndex[slot] = rec;
  }
  NameIndexCount = PropertyRegistry->Count();
}

void AddRecords(std::span<const TCSSPropDef> Defs) {
  for (const TCSSPropDef& d : Defs) PropertyRegistry->AddObject(MakeRecord(d));
  // Members once every record is in, so that no member can be missing.
  for (const TCSSPropDef& d : Defs) {
    TCSSPropRec* rec = FindPropRec(d.Name);
    for (std::u16string_view member : d.Members) rec->AddMember(member);
    if (d.EnumType) rec->BindEnum(d.EnumPrefix, d.EnumType);
  }
  BuildNameIndex();
}

}  // namespace

std::u16string_view TCSSPropRec::KeyOf(const TObject* Obj) { return static_cast<const TCSSPropRec*>(Obj)->Name; }

TCSSPropRec* TCSSPropRec::AddMember(std::u16string_view AName) {
  if (TCSSPropRec* rec = FindPropRec(AName)) Members.push_back(rec);
  return this;
}

TCSSPropRec* TCSSPropRec::BindEnum(std::u16string_view Prefix, const TCSSEnumInfo* AEnumType) {
  EnumType = AEnumType;
  EnumPrefix = String(Prefix);
  return this;
}

void RegisterCSSProperties() {
  FreeCSSProperties();
  PropertyRegistry = new THtObjectDictionary(kRegistryCapacity, true, TCSSPropRec::KeyOf);
  AddRecords(CSSPropertyDefs);
  OverflowWrapRec = FindPropRec(u"overflow-wrap");
  UnknownPropRec = FindPropRec(u"unknown");
}

void RegisterSVGCSSProperties() {
  if (PropertyRegistry) AddRecords(SVGPropertyDefs);
}

void FreeCSSProperties() {
  delete PropertyRegistry;
  PropertyRegistry = nullptr;
  BuildNameIndex();
  OverflowWrapRec = nullptr;
  UnknownPropRec = nullptr;
}

TCSSPropRec* FindPropRec(std::u16string_view Name) {
  if (!PropertyRegistry) return nullptr;
  if (NameIndexCount == PropertyRegistry->Count()) {
    for (uint32_t slot = NameSlot(Name);; slot = (slot + 1) & (kIndexSize - 1)) {
      TCSSPropRec* rec = NameIndex[slot];
      if (!rec) return nullptr;
      if (rec->Name.size() == Name.size() && std::memcmp(rec->Name.data(), Name.data(), Name.size() * 2) == 0)
        return rec;
    }
  }
  TObject* obj = nullptr;
  return PropertyRegistry->TryGetValue(Name, obj) ? static_cast<TCSSPropRec*>(obj) : nullptr;
}

bool CSSKeywordToEnum(std::u16string_view Prefix, std::u16string_view Keyword, const TCSSEnumInfo* EnumType,
                      int32_t& Ordinal) {
  Ordinal = -1;
  if (!EnumType) return false;
  size_t length = Prefix.size();
  for (char16_t c : Keyword) length += c != u'-';
  if (length >= kMaxEnumLookup) return false;
  return HtStrToEnum(Prefix, Keyword, EnumType->Members, Ordinal);
}

bool CSSKeywordToEnum(const TCSSPropRec& Rec, std::u16string_view Keyword, int32_t& Ordinal) {
  return CSSKeywordToEnum(Rec.EnumPrefix, Keyword, Rec.EnumType, Ordinal);
}

}  // namespace vyk
