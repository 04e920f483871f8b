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
// A Word 6/95 SEPX's section properties under their Word 97 codes, over the margins
// Word gives a section that sets none (1800 twips at the sides, 1440 above and below);
// the codes without a Word 97 counterpart the reader uses are left out.
void Word6SectionToWord97(const TWordPropertyList& Word6, TWordPropertyList& Word97);
// The paragraph's text without trailing paragraph, cell and page marks: 2 when it ends
// with a column break, 1 when it starts with one, else 0.
int32_t ColumnBreakKind(std::u16string_view Text);

}  // namespace vyk
