#include "vyk/htmlcss/PropertyRegistry.h"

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

void AddRecords(std::span<const TCSSPropDef> Defs) {
  for (const TCSSPropDef& d : Defs) PropertyRegistry->AddObject(MakeRecord(d));
  // Members once every record is in, so that no member can be missing.
  for (const TCSSPropDef& d : Defs) {
    TCSSPropRec* rec = FindPropRec(d.Name);
    for (std::u16string_view member : d.Members) rec->AddMember(member);
    if (d.EnumType) rec->BindEnum(d.EnumPrefix, d.EnumType);
  }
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
  OverflowWrapRec = nullptr;
  UnknownPropRec = nullptr;
}

TCSSPropRec* FindPropRec(std::u16string_view Name) {
  if (!PropertyRegistry) return nullptr;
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
