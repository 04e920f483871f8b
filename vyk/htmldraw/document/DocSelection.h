// TDocSelection: the selection of one document, a start and an end (element and
// position) that may be inverted. A text position is a character index counted from 1;
// any other element has positions 0 (before it) and 1 (after it). Elements are ordered
// by their document-order Index. This is the selection outside cell mode; table cells
// come with the table model.
#pragma once

#include <cstdint>

#include "vyk/htmldraw/forward.h"
#include "vyk/htutils/Object.h"

namespace vyk {

class TDocSelection : public TObject {
 public:
  explicit TDocSelection(THtDocument* ADocument) : FDocument(ADocument) {}

  TElement* StartElement = nullptr;
  TElement* EndElement = nullptr;
  int32_t StartPos = 0;
  int32_t EndPos = 0;
  // The ends are table cells; with SingleTable, of one table.
  bool CellMode = false;
  bool SingleTable = false;

  // Either end missing, or both ends the same element at the same position.
  bool Empty() const;
  // The end lies before the start.
  bool Inverted() const;
  TElement* RealStartElement() const;
  TElement* RealEndElement() const;
  int32_t RealStartPos() const;
  int32_t RealEndPos() const;
  // The table of the start cell in cell mode with one table; nil otherwise.
  TElement* SelectedTable() const;

  bool InSelection(TElement* E) const;
  // In the selection, or holding one of its ends.
  bool PartiallyInSelection(TElement* E) const;
  bool FullSelected(TElement* E) const;

  // Both ends gone; the document repaints when something was selected.
  void Clear();

 private:
  THtDocument* FDocument;
};

}  // namespace vyk
