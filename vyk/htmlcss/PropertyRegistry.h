// The property registry: one record per CSS property name, with its identifier, the
// kind of value it takes, what its percentages refer to, inheritance, whether a change
// needs a new layout, its shorthand members and the enumeration its keywords map to.
// Built once at the CSS module's start-up, read-only afterwards.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/rtl/String.h"
#include "vyk/htmlcss/CSSEnumInfo.h"
#include "vyk/htmlcss/CSSTypes.generated.h"
#include "vyk/htutils/Object.h"

namespace vyk {

using platform::String;
class THtObjectDictionary;

class TCSSPropRec : public TObject {
 public:
  // Lower case, as written in CSS; the registry key.
  String Name;
  TCSSProperty ID = cspUnknown;
  TCSSPropertyType PropType = cptLength;
  // Percentages refer to: 0 own inner width, 1 own inner height, 2 own font size,
  // 3 the container's inner width, 4 the container's inner height.
  uint8_t ParentKind = 0;
  bool Inherited = false;
  int64_t Reserved = 0;
  float InitialValue = 0;
  // A change of the computed value needs a new layout, not only a repaint.
  bool NeedsRecalc = false;
  // The longhands a shorthand stands for, in order; records of the same registry.
  std::vector<TCSSPropRec*> Members;
  const TCSSEnumInfo* EnumType = nullptr;
  String EnumPrefix;

  // Appends the record registered under AName (nothing when there is none); answers
  // this record so that calls chain.
  TCSSPropRec* AddMember(std::u16string_view AName);
  TCSSPropRec* BindEnum(std::u16string_view Prefix, const TCSSEnumInfo* AEnumType);

  static std::u16string_view KeyOf(const TObject* Obj);
};

// Records by exact name; owns them.
extern THtObjectDictionary* PropertyRegistry;
// The record of "overflow-wrap", which shares its identifier with "word-wrap".
extern TCSSPropRec* OverflowWrapRec;
// The record of "unknown", which every name without a record of its own is bound to.
extern TCSSPropRec* UnknownPropRec;

// Builds the registry (the CSS module's first start-up step).
void RegisterCSSProperties();
// Frees the registry and every record in it (the SVG module's included).
void FreeCSSProperties();
// Adds the SVG module's presentation properties; its start-up calls this after the CSS
// module's.
void RegisterSVGCSSProperties();

// The record registered under Name (compared exactly: callers pass lower case), or nil.
TCSSPropRec* FindPropRec(std::u16string_view Name);

// Keyword to enumeration member: every "-" removed, Prefix in front, compared without
// regard to ASCII case. Ordinal is -1 when nothing matches; names of 256 characters or
// more never match.
bool CSSKeywordToEnum(std::u16string_view Prefix, std::u16string_view Keyword, const TCSSEnumInfo* EnumType,
                      int32_t& Ordinal);
// The same with a record's binding; false for a record without one.
bool CSSKeywordToEnum(const TCSSPropRec& Rec, std::u16string_view Keyword, int32_t& Ordinal);

}  // namespace vyk
