// What the re-seating of inline box edges in mixed-direction lines asks of elements:
// whether an element is a plain inline wrapper, whether its box shows, and whether the
// raw text of its style attribute makes it a block the CSS engine does not model (such
// as display "grid" or "flow-root").
#pragma once

#include <string>
#include <string_view>

#include "vyk/htmldraw/forward.h"

namespace vyk {

// --- style-attribute text (S is compact: no character below U+0021, lower case)
std::u16string CompactStyle(std::u16string_view Text);
// Every value of Prop (to ";" or "}", without "!important") is one of the "|"-separated
// Values; values outside Filter (when given) are not looked at. True when there is none.
bool AllDeclarationsIn(std::u16string_view S, std::u16string_view Prop, std::u16string_view Values,
                       std::u16string_view Filter = {});
// The winning value of Prop among those in List: the last "!important" one, else the
// last; empty when none.
std::u16string EffectiveDeclaration(std::u16string_view S, std::u16string_view Prop, std::u16string_view List);
// A content declaration with an image.
bool HasImageContent(std::u16string_view S);
bool DeclaresBlockDisplay(std::u16string_view S);
bool StyleKeepsInline(std::u16string_view S);

// --- elements
// Its tag is one of the "|"-separated words of List (whole, ASCII case ignored).
bool TagInList(TElement* E, std::u16string_view List);
// Computed direction rtl with equal left and right margin-plus-border.
bool IsRtlSymmetric(TElement* E);
bool HasVisibleInlineBox(TElement* E);
bool IsPlainInlineChain(TElement* E);
bool RendersAsPlainInline(TElement* E);
bool IsBoxedMath(TElement* E);
bool IsMathContent(TElement* M, TElement* Child);
bool IsHtmlBlockTagInline(TElement* E);
bool IsPhrasingInline(TElement* E);
bool IsNoBoxTag(TElement* E);
bool StyleDeclaresBlockDisplay(TElement* E);
// Some ancestor of P below Top declares a block display in its style attribute.
bool BlockStyledBetween(TElement* P, TElement* Top);
bool DeclaresCloneDecoration(TElement* E);
// An element that opens a bidi context, or an inline "output".
bool IsBidiContextElement(TElement* E);

}  // namespace vyk
