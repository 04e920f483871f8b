#include "vyk/htmlcss/CSSKeyFrames.h"

#include <cmath>
#include <string>

#include "vyk/htmlcss/CSSSection.h"
#include "vyk/htmlcss/CSSSelector.h"

namespace vyk {

namespace {

constexpr int64_t kMapCapacity = 16;

std::u16string_view ListName(const TObject* Obj) { return static_cast<const TCSSKeyFrameList*>(Obj)->Name; }

}  // namespace

double CSSKeyFramePosition(std::u16string_view Text) {
  if (Text == u"from") return 0;
  if (Text == u"to") return 100;
  if (Text.size() < 2) return -1;
  std::string ascii;
  for (char16_t c : Text.substr(0, Text.size() - 1)) {
    if (!((c >= u'0' && c <= u'9') || c == u'.' || c == u'-' || c == u'+')) return -1;
    ascii += char(c);
  }
  char* end = nullptr;
  const double v = std::strtod(ascii.c_str(), &end);
  if (!end || *end != 0 || end == ascii.c_str() || !std::isfinite(v)) return -1;
  return v;
}

TCSSKeyFrameList::TCSSKeyFrameList(std::u16string_view AName) : Name(AName) {}

void TCSSKeyFrameList::AddSection(TCSSSection* Section) {
  if (!Section) return;
  for (int32_t i = 0; i < Section->Selectors.Count(); ++i) {
    const double p = CSSKeyFramePosition(Section->Selectors.Items(i)->Tag);
    if (p < 0 || p > 100) continue;
    const int32_t id = int32_t(std::lround(p));
    int32_t at = 0;
    while (at < Count() && Get(at) <= id) ++at;  // behind equal positions
    InsertItem(at, id);
    Item(at).FObject = Section;
  }
}

TCSSKeyFrameMap::TCSSKeyFrameMap() : THtObjectDictionary(kMapCapacity, false, ListName) {}

TCSSKeyFrameMap::~TCSSKeyFrameMap() { Clear(); }

TCSSKeyFrameList* TCSSKeyFrameMap::Find(std::u16string_view Name) const {
  TObject* obj = nullptr;
  return TryGetValue(Name, obj) ? static_cast<TCSSKeyFrameList*>(obj) : nullptr;
}

void TCSSKeyFrameMap::AddKeyFrame(std::u16string_view Name, TCSSSection* Section, bool Own) {
  TCSSKeyFrameList* list = Find(Name);
  if (!list) {
    list = new TCSSKeyFrameList(Name);
    Owned.Add(list);
    AddObject(list);
  }
  list->AddSection(Section);
  if (Own && Section && Owned.IndexOf(Section) < 0) Owned.Add(Section);
}

}  // namespace vyk
