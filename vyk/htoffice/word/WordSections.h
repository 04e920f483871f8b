// The parts of the section reader that need no document: one section from its
// properties, and where a paragraph of a column section breaks its column.
#pragma once

#include <cstdint>
#include <string_view>

namespace vyk {

struct TWordSection;
struct TWordPropertyList;

// The section from its SEPX properties, zeroed first; uneven columns that are nearly
// even count as even.
void SectionFromSepx(TWordSection& Section, const TWordPropertyList& List);
// The paragraph's text without trailing paragraph, cell and page marks: 2 when it ends
// with a column break, 1 when it starts with one, else 0.
int32_t ColumnBreakKind(std::u16string_view Text);

}  // namespace vyk
