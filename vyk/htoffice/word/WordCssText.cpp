/*
 * Formats pixel lengths as CSS text and removes a named value from a style set, doing nothing when
 * it is absent.
 */
#include "vyk/htoffice/word/WordCssText.h"

#include <string>

#include "vyk/htmlcss/CSSStyleSet.h"

namespace vyk {

String PxText(int32_t Px) { return platform::AsciiToString(std::to_string(Px)) + u"px"; }

void RemoveCssValue(TCSSStyleSet& Css, std::u16string_view Name) {
  int32_t index = 0;
  if (Css.Find(Name, index)) Css.Delete(index);
}

}  // namespace vyk
