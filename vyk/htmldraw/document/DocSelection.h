// TDocSelection: the selection of one document, a start and an end (element and
// position) that may be inverted. A text position is a character index counted from 1;
// any other element has positions 0 (before it) and 1 (after it). Elements are ordered
// by their document-order Index. When both ends lie in table cells the selection is in
// cell mode: a rectangle of cells of one table, or a run of cells across tables.
// Queries are in DocSelection.cpp, cell mode in DocSelectionCells.cpp, absolute text
// positions and edits in DocSelectionPositions.cpp.
#pragma once

#include <cstdint>

#include "platform/rtl/String.h"
#include "vyk/htmldraw/forward.h"
#include "vyk/htutils/Geometry.h"
#include "vyk/htutils/Object.h"

namespace vyk {

class TTableCell;

class TDocSelection : public TObject {
 public:
  explicit TDocSelection(THtDocument* ADocument) : FDocument(ADocument) {}

  // Absolute positions kept by SaveSelection (-1: the selection was empty).
  int32_t FSavedStart = -1;
  int32_t FSavedEnd = -1;
  bool FSavedCellMode = false;
  // The ends. Writing them directly stores the element only; SetStartElement and
  // SetEndElement also settle cell mode.
  TElement* StartElement = nullptr;
  TElement* EndElement = nullptr;
  int32_t StartPos = 0;
  int32_t EndPos = 0;
  // The ends are table cells; with SingleTable, of one table.
  bool CellMode = false;
  bool SingleTable = false;
  // Where the two selection handles were painted, in device pixels.
  TPointF LeftPoint;
  TPointF RightPoint;

  // Either end missing, or both ends the same element at the same position (one cell of
  // one table in cell mode is a selection).
  bool Empty() const;
  // The end lies before the start.
  bool Inverted() const;
  TElement* RealStartElement() const;
  TElement* RealEndElement() const;
  int32_t RealStartPos() const;
  int32_t RealEndPos() const;

  bool InSelection(TElement* E) const;
  // In the selection, or holding one of its ends.
  bool PartiallyInSelection(TElement* E) const;
  // In the selection, and E is the real start at APos or after, the real end at APos or
  // before.
  bool PositionInSelection(TElement* E, int32_t APos) const;
  bool FullSelected(TElement* E) const;

  // --- cells (DocSelectionCells.cpp)
  // A cell of the start or end cell's table, or of a table inside neither of them.
  bool IsTopSelectedCell(TElement* E) const;
  // The first cell from the real start to the real end; the real end when it is a cell.
  TTableCell* FirstCell() const;
  // FirstCell followed cell by cell as far as the real end.
  TTableCell* LastCell() const;
  // The real end, or the line element before it when the end is before its first character.
  TElement* LastSelected() const;
  // The cell that holds both ends, nil when they are in different cells or none.
  TElement* TopCell() const;
  // The table of the start cell in cell mode with one table; nil otherwise.
  TElement* SelectedTable() const;
  int32_t SelectedRows() const;
  int32_t SelectedCols() const;
  // Sets an end and settles cell mode.
  void SetStartElement(TElement* Value);
  void SetEndElement(TElement* Value);

  // --- the whole selection
  // The smallest element that holds the whole selection; an empty selection raises.
  TElement* TopElement() const;
  // Distinct font names (upper-cased) of the text from the real start to the real end.
  int32_t SelectedFontCount() const;
  bool AllSelected() const;
  // Both ends gone; the document repaints when something was selected.
  void Clear();
  // Swaps the ends.
  void Invert();
  // From the first visible element after the body to the body's last node.
  void SelectAll();

  // --- positions among the shown characters (DocSelectionPositions.cpp)
  int32_t VisibleLength() const;
  // Whether the device point (X, Y) hits a selection handle; Left tells which.
  bool AtPoint(int32_t X, int32_t Y, bool& Left) const;
  int32_t AbsoluteStart() const;
  int32_t AbsoluteEnd() const;
  // Beyond the document's text the start stays where it is and the end goes after the
  // last character.
  void SetAbsoluteStart(int32_t Value);
  void SetAbsoluteEnd(int32_t Value);
  // Keep the selection as absolute positions across a new layout, and take it back.
  void SaveSelection();
  void RestoreSelection();
  // Pulls the ends in to the nearest line elements.
  void ShrinktoText();
  // Replaces the selected text when the selection lies in one text element.
  void SetText(const platform::String& Value);

 private:
  // Cell mode from the ends just set.
  void Normalize();
  THtDocument* FDocument;
};

}  // namespace vyk
