// The allow-list through which HTML embedded in RTF (\htmltag groups) reaches the
// output: such markup comes from outside and must not become live content.
#pragma once

#include <cstdint>

#include "platform/rtl/String.h"

namespace vyk {

enum class THtmlFilterOutput : uint8_t { Markup, TextOnly };

// One group's HTML fragment with only text-level and block elements kept: links go
// through the script-URL filter, images only with data: sources, styles without url()
// or expressions; scripts, styles, frames, objects, embeds and form controls are
// dropped with their content, form and document-structure tags (html, head, body,
// meta, link, base, namespaced Office tags) without it, and any other tag is written
// as escaped text. No event-handler attribute and no other URL survives. TextOnly
// answers the fragment's text alone. An element dropped with its content may end in a
// later group: the filter remembers it from fragment to fragment.
class TRTFHtmlFilter {
 public:
  platform::String Filter(const platform::String& Fragment, THtmlFilterOutput Output);

 private:
  // The element whose content is being dropped, empty when none.
  platform::String FDropping;
};

}  // namespace vyk
