// Keywords that stand for lengths (font sizes, border widths, intrinsic sizes), the
// tests that drop declarations with such values, and the groups of property
// identifiers that other parts test by range.
#pragma once

#include <atomic>
#include <cstdint>
#include <string_view>

#include "vyk/htmlcss/CSSToken.h"
#include "vyk/htmlcss/CSSTypes.generated.h"
#include "vyk/htmlcss/forward.h"

namespace vyk {

// Set when a style sheet gives background-clip the value text; never cleared.
extern std::atomic<bool> BackgroundClipTextUsed;

// Equality ignoring ASCII case.
bool KeywordEquals(std::u16string_view A, std::u16string_view B);
// xx-small to xxx-large, smaller, larger.
bool IsFontSizeKeyword(std::u16string_view S);
// xx-small 1 to xxx-large 8; 0 for anything else.
int32_t FontSizeKeywordIndex(std::u16string_view S);
// A font-size keyword as a declared length (px, or percent for larger and smaller);
// false leaves M alone.
bool FontSizeKeywordMeasure(std::u16string_view S, TMeasure& M);
// The keyword size in px; an index outside 1..8 gives 16. Quirks matters for monospace only.
float FontSizeKeywordPx(int32_t Index, bool Monospace, bool Quirks);
// Of a font-family value: 2 inherit, 1 exactly the identifier monospace, 0 otherwise.
int32_t IsMonospaceFamily(const TCSSValue& Value);
// The style's font-size keyword state byte.
void DecodeFontState(uint8_t State, int32_t& Index, bool& Fixed, bool& Monospace);
// A comma outside all parentheses.
bool HasTopLevelComma(const TCSSTokens& Tokens);
// A font-size value that is an unknown word (dropped unless ZV_NO_FONTSIZEIDENTDROP).
bool FontSizeIdentDrop(const TCSSTokens& Tokens);
// thin 1 px, medium 3 px, thick 5 px; false leaves M alone.
bool BorderWidthKeyword(std::u16string_view S, TMeasure& M);

bool IsBorderWidthProperty(TCSSProperty ID);
bool IsPhysicalSizeProperty(TCSSProperty ID);
bool IsLogicalLonghand(TCSSProperty ID);
bool IsLogicalPairShorthand(TCSSProperty ID);
bool IsLogicalBoxProperty(TCSSProperty ID);
bool IsLogicalSizeProperty(TCSSProperty ID);

// The first token is an identifier other than auto, none, min-content, max-content,
// fit-content, inherit and initial.
bool IsBadSizeKeyword(const TCSSTokens& Tokens);
// For the physical size properties: 0 not its business, 1 drop the declaration, 2 M set.
int32_t SizeKeyword(TCSSProperty ID, const TCSSTokens& Tokens, TMeasure& M);

}  // namespace vyk
