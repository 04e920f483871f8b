// The table boxes of elements whose display, not their tag, makes them table parts. The
// element classes are chosen by tag when the document is parsed, and the display is
// known only once it is styled: after the style pass, a plain element with display
// table or inline-table becomes a table element, one with table-row a row and one with
// table-cell a cell (tag, attributes and children kept), and the boxes CSS 2.1 17.2.1
// makes anonymously are added round parts that lack their table, row or cell.
#pragma once

namespace vyk {

class THtDocument;

// Builds the boxes for the elements Doc's style pass queued (FTableDisplayQueue) and
// empties the queue; what was built or moved is left to be styled again. True when the
// tree changed.
bool BuildAnonymousTables(THtDocument* Doc);

}  // namespace vyk
