/*
 * Finds the node class for a tag in a dictionary keyed by each container's own Tag, with
 * fall-backs for text and unknown tags.
 */
#include "vyk/htmlpars/ElementClasses.h"

namespace vyk {

THtNodeClass HtHtmlNodeClass = &THtNode::ClassInfo;

namespace {

std::u16string_view ContainerTag(const TObject* Obj) { return static_cast<const THtElementClassContainer*>(Obj)->Tag; }

}  // namespace

// DefaultClass is copied here, so a later change of HtHtmlNodeClass does not reach a table already
// made.
TElementClasses::TElementClasses() : THtObjectDictionary(127, true, ContainerTag), DefaultClass(HtHtmlNodeClass) {}

THtNodeClass TElementClasses::GetElementClass(std::u16string_view Tag) const {
  if (Tag.empty()) return TextNodeClass;
  // A lower-case copy only for a name with capitals; the parser's names have none.
  String lowered;
  std::u16string_view key = Tag;
  for (char16_t c : Tag)
    if (c >= u'A' && c <= u'Z') {
      lowered.assign(Tag);
      for (auto& l : lowered)
        if (l >= u'A' && l <= u'Z') l = static_cast<char16_t>(l + 32);
      // The key now views lowered, which therefore has to outlive the lookup.
      key = lowered;
      break;
    }
  TObject* entry;
  if (TryGetValue(key, entry)) return static_cast<const THtElementClassContainer*>(entry)->NodeClass;
  return UnknownTagClass ? UnknownTagClass : DefaultClass;
}

}  // namespace vyk
