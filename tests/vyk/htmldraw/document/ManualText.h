// The text of a loaded document as its markup tree gives it, for the corpus tests that
// compare another reading of a real document (its selected text, its PDF's text) with
// the document's own.
#pragma once

#include <vector>

#include "platform/rtl/String.h"
#include "vyk/htmlcss/BaseElementStyle.h"
#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htmldraw/element/Element.h"

namespace vyk::tests {

// The markup tree's text of the body. Its list items would write their markers ("* ",
// "1. ") into the text, where the laid-out document draws them as boxes of their own:
// for this the items read as blocks.
inline String MarkupText(THtDocument& Doc) {
  std::vector<TBaseElementStyle*> items;
  for (TElement* e = Doc.Body(); e; e = e->NextElement())
    if (TBaseElementStyle* s = e->IsText() ? nullptr : e->BaseStyle(); s && s->FDisplay == dsListItem) {
      s->FDisplay = dsBlock;
      items.push_back(s);
    }
  const String text = Doc.Body()->GetInnerText();
  for (TBaseElementStyle* s : items) s->FDisplay = dsListItem;
  return text;
}

}  // namespace vyk::tests
