// One-question helpers beside the element for the line builder, the paging passes and
// the document's image lookup: the page-count placeholder, page parity, decimal-tab
// anchors, plain body flows and widths, line-block views, and "data:" image payloads.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/rtl/String.h"
#include "vyk/htmlcss/CSSKeywordEnums.generated.h"
#include "vyk/htmldraw/forward.h"
#include "vyk/htutils/Geometry.h"

namespace vyk {

using platform::String;
struct TMeasure;

// The placeholder the line builder writes where the page count goes.
inline constexpr std::u16string_view HtPageCountMarker = u"$$|$#";

// --- paging
// Out is Text's slice at Start (1-based) of Length; when it holds the marker, every
// marker becomes Width zeros (the room the count will take) and the answer is true.
bool FillPageCountMarker(int32_t Width, std::u16string_view Text, int32_t Start, int32_t Length, String& Out);
// Digits of the page count declared by the nearest non-empty "data-vyk-numpages"
// attribute from E up; 0 for none, 0 or anything but up to five decimal digits.
int32_t NumPagesDigits(TElement* E);
// E or a container up its chain belongs to a running header or footer band.
bool IsInRunningElement(TElement* E);
// Whether an absolutely positioned box around E may split across pages: always inside a
// fixed or running block, never outside every positioned one, else unless the container
// of the outermost absolute box asks page-break-inside: avoid.
bool AbsoluteAncestorSplits(TElement* E);
// Whether the document's current page counts as even for headers and footers.
bool EvenPageNow(THtDocument* Doc);
// The element's PagedPendingMark; 0 without an element.
int64_t PagedPendingMarkOf(TElement* E);

// --- decimal tabs
// 1-based position of the decimal separator of a number text, 0 for none.
int32_t DecimalSeparatorPos(std::u16string_view Number);
// 1-based position the decimal tab aligns at; NoNumber tells that no separator was found.
int32_t DecimalTabAnchor(std::u16string_view Text, bool& NoNumber);

// --- line layout
// Static or relative, not floated, and every ancestor a plain one-column visible block
// or inline box.
bool InPlainBodyFlow(TElement* E);
// A left or right float with a non-empty "float-atx" attribute.
bool HasFloatAtxAttr(TElement* E);
// Set (not auto) and depending on the container.
bool IsSetRelative(const TMeasure& M);
bool HasRelativeReplacedWidth(TElement* E);
// A box of fixed width that the line builder treats like one clipping its overflow.
bool HasFixedBlockWidth(TElement* E);
// The least width a line must give E within Avail.
float ElementMinLineWidth(TElement* E, float Avail);

// --- line blocks
// The block's rectangle, axes exchanged in vertical writing.
TRectF LineBlockRect(const THtLineBlock* Run);
TWhiteSpace LineBlockWhiteSpace(const THtLineBlock* Run);
bool LineBlockCanBreakBefore(const THtLineBlock* Run);
// A block of positive width hangs: its width turns negative and HangMark is set.
void MarkHanging(THtLineBlock* Run);

// --- "data:" images (Payload: what follows the comma)
// An SVG or XML text written percent-encoded into the payload, decoded into Out.
bool ExtractInlineSvg(std::u16string_view Payload, String& Out);
// The image-cache key of a payload: "data:", two 32-bit digests in hex, "-" and the length.
String DataUrlKey(std::u16string_view Payload);

}  // namespace vyk
