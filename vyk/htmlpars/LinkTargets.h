// The one filter of the link targets and picture sources every reader writes into its
// HTML, and the cleaning of markup a reader passes through from its document (raw HTML
// in Markdown, the chapters of a book): what could run script in the output (a script
// element, an event handler, a javascript: link) does not reach it.
#pragma once

#include <string_view>

#include "platform/rtl/String.h"

namespace vyk {

class THtNode;
using platform::String;

// A link target a reader may write: a reference without a scheme (relative, or an
// anchor in the document) or one whose scheme is http, https, mailto, ftp or tel. Every
// other scheme (javascript:, vbscript:, data:, file: ...) could run script, carry a
// document of its own or reach local files. Tabs and line breaks anywhere and controls
// and blanks before it are passed over, as browsers read addresses.
bool HtIsSafeLinkTarget(std::u16string_view Url);
// The target when it is safe, else empty.
String HtSafeLinkTarget(const String& Url);
// A picture's source a reader may write: a safe link target, or a data: URL of a
// raster picture (image/png, image/jpeg, image/gif, image/bmp, image/webp, image/tiff,
// and the readers' own image/bitmap).
bool HtIsSafePictureSource(std::u16string_view Url);

// An attribute that runs script or names an address the filters decide on: the event
// handlers (on...) and a frame's own document (srcdoc), and the attributes that hold
// link targets or picture sources.
bool HtIsScriptAttribute(std::u16string_view Name);
bool HtIsLinkAttribute(std::u16string_view Name);
bool HtIsPictureAttribute(std::u16string_view Name);

// Cleans a tree of passed-through markup in place: script elements go with their
// content, event-handler attributes go, and a link or picture attribute whose address
// the filters refuse goes. Answers how many elements and attributes went.
int32_t HtDropScriptMarkup(THtNode* Root);

}  // namespace vyk
