// The order WordprocessingML's schema gives the children of the elements the HTML import
// writes, and a find-or-insert that keeps it. ECMA-376 Part 1 (wml.xsd, dml-wordprocessingDrawing.xsd,
// dml-picture.xsd) declares each property container (CT_PPrBase, CT_RPr, CT_TblPrBase,
// CT_TcPr, CT_SectPr, CT_Lvl, ...) as a sequence; Word refuses or repairs a part whose
// children stand out of it.
#pragma once

#include <cstdint>
#include <string_view>

namespace vyk {

class THtXMLNode;

// Parent's children have no fixed order known here (or stand in a choice).
inline constexpr int32_t kDocxNoSchemaSequence = -1;
// Parent's sequence has no place for the child: the schema does not allow it there.
inline constexpr int32_t kDocxOutsideSchemaSequence = -2;

// Where a child tagged Child stands in the sequence of a Parent tag: 0 upwards (children
// of one choice share a rank), or one of the two constants above.
int32_t DocxSchemaRank(std::u16string_view Parent, std::u16string_view Child);
// Parent's first child tagged Child; when it has none, a new one inserted before the first
// child that the sequence puts after it (appended where Parent has no known sequence).
THtXMLNode* DocxOrderedChild(THtXMLNode* Parent, std::u16string_view Child);
// DocxOrderedChild step by step along a path of tags ("w:numPr/w:numId").
THtXMLNode* DocxOrderedPath(THtXMLNode* Parent, std::u16string_view Path);
// A w:shd that fills with Color: the pattern, which the schema requires, is "clear".
void SetDocxShading(THtXMLNode* Shd, uint32_t Color);

}  // namespace vyk
