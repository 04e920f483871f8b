// THtmlNode: class, style and id attributes, and the class and style hooks that the
// styled node fills in.
#include "vyk/htmlpars/HtmlNode.h"

#include "vyk/htmlpars/Attributes.h"

namespace vyk {

void THtmlNode::SetStyleClass(const String& Value) {
  if (!Value.empty())
    SetAttribute(u"class", Value);
  else if (FAttributes)
    FAttributes->ClearAttr(u"class");
}

void THtmlNode::SetSelfStyle(const String& Value) { SetAttribute(u"style", Value); }

bool THtmlNode::ClassNamesIgnoreCase() { return true; }

void THtmlNode::CSS(const String&) {}

void THtmlNode::AddClass(std::u16string_view) {}

void THtmlNode::RemoveClass(std::u16string_view) {}

bool THtmlNode::HasClass(std::u16string_view) { return false; }

void THtmlNode::ToggleClass(std::u16string_view CSSClass) {
  if (HasClass(CSSClass))
    RemoveClass(CSSClass);
  else
    AddClass(CSSClass);
}

void THtmlNode::SetThemeColorPrc(TThemeColorProc Proc) { HtThemeColorHook = Proc; }

}  // namespace vyk
