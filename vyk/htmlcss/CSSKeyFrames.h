// Keyframes at-rules of a style sheet: one list per name of keyframe positions (whole
// percent, ascending) with the section holding each keyframe's declarations, and the
// map that finds the lists by name and owns them and their sections.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/rtl/String.h"
#include "vyk/htdictionary.h"
#include "vyk/htutils/IDList.h"
#include "vyk/htutils/Object.h"
#include "vyk/htutils/ObjectList.h"

namespace vyk {

using platform::String;

class TCSSSection;

class TCSSKeyFrameList : public TObject, public TIDList {
 public:
  explicit TCSSKeyFrameList(std::u16string_view AName);
  String Name;

  // One item per selector of Section: "from" 0, "to" 100, "N%" N rounded; positions
  // outside 0..100 or unreadable are passed over. Equal positions keep source order.
  void AddSection(TCSSSection* Section);
  TCSSSection* SectionAt(int32_t Index) const { return static_cast<TCSSSection*>(GetObject(Index)); }
};

class TCSSKeyFrameMap : public THtObjectDictionary {
 public:
  TCSSKeyFrameMap();
  ~TCSSKeyFrameMap();

  // Every list and every section added with ownership.
  THtObjectList Owned{true};

  // Adds Section to the list of Name (made on first use); the map owns Section when Own.
  void AddKeyFrame(std::u16string_view Name, TCSSSection* Section, bool Own = true);
  TCSSKeyFrameList* Find(std::u16string_view Name) const;
};

// The position a keyframe selector names, -1 when it names none.
double CSSKeyFramePosition(std::u16string_view Text);

}  // namespace vyk
