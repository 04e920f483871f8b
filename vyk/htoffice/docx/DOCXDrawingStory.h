// The sheet geometry that drawings and framed paragraphs of headers and footers are
// placed against, and the text indents of the paragraph that anchors a drawing.
#pragma once

#include <cstdint>

namespace vyk {

class TDOCXDocument;
class TDOCXPNode;
class THtNode;

// A paragraph's indents are looked up through at most this many styles of its chain.
inline constexpr int32_t kMaxDocxIndentStyleChain = 24;

// The sheet's width (Horizontal) or height in whole pixels: the first section's page
// size while no section is being written, else the current section's; 0 without a
// document.
int32_t DocxStorySheetPx(TDOCXDocument* Document, bool Horizontal);
// Some section's page width is written differently from the first section's.
bool DocxMixedPageWidths(const TDOCXDocument* Document);
// The paragraph's left and right indents in twips after the document defaults, its
// style chain, its list level and its own properties.
void ParagraphIndentTwips(TDOCXPNode* Paragraph, int32_t& Left, int32_t& Right);
// The indents of one properties element's w:ind over Left and Right; nothing without
// one.
void ApplyIndentTwips(const THtNode* Props, int32_t& Left, int32_t& Right);

}  // namespace vyk
