#include "vyk/htmlpars/ElementClasses.h"

namespace vyk {

THtNodeClass HtHtmlNodeClass = &THtNode::ClassInfo;

namespace {

std::u16string_view ContainerTag(const TObject* Obj) { return static_cast<const THtElementClassContainer*>(Obj)->Tag; }

}  // namespace

TElementClasses::TElementClasses() : THtObjectDictionary(127, true, ContainerTag), DefaultClass(HtHtmlNodeClass) {}

THtNodeClass TElementClasses::GetElementClass(std::u16string_view Tag) const {
  if (Tag.empty()) return TextNodeClass;
  String key(Tag);
  for (auto& c : key)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
  TObject* entry;
  if (TryGetValue(key, entry)) return static_cast<const THtElementClassContainer*>(entry)->NodeClass;
  return UnknownTagClass ? UnknownTagClass : DefaultClass;
}

}  // namespace vyk
