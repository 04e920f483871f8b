// What a sheet asks of the workbook that owns it and of its drawing layer. The XLS and
// XLSX workbooks answer the cell formats (their documents implement ISheetWorkbook,
// which the sheet finds on its document); the binary drawing shapes of an XLS sheet
// come as an ISheetShapes list. A sheet of a document that implements neither has no
// cell-format CSS and writes no shapes.
#pragma once

#include <cstdint>

#include "platform/rtl/String.h"

namespace vyk {

using platform::String;

struct TCSSStyleSet;
class TOfficeObject;

// The text rotation of letters stacked one above the other, upright.
inline constexpr int32_t kStackedText = 255;

class ISheetWorkbook {
 public:
  virtual ~ISheetWorkbook() = default;
  // The format of a cell that neither its row nor its column formats: 15 in an XLS
  // workbook (its default cell format), 0 in others.
  virtual int32_t DefaultCellXF() const { return 0; }
  // The CSS of cell format XF into Css; nothing for a format the workbook does not have.
  virtual void CellFormatCss(int32_t XF, TCSSStyleSet& Css) = 0;
  // The text rotation of cell format XF as the formats store it ([MS-XLS] 2.5.301
  // trot, ECMA-376 textRotation): 1 .. 90 degrees counterclockwise, 91 .. 180 that
  // less 90 clockwise, kStackedText for letters stacked upright; 0 for none.
  virtual int32_t TextRotation(int32_t /*XF*/) { return 0; }
};

// The shapes drawn after a sheet's table, owned by the sheet.
class ISheetShapes {
 public:
  virtual ~ISheetShapes() = default;
  virtual int32_t Count() const = 0;
  // The positioned markup of shape Index drawn for Host (empty when it draws nothing);
  // Counter numbers what the shape writes.
  virtual String ShapeHTML(int32_t Index, TOfficeObject& Host, int32_t& Counter) = 0;
};

}  // namespace vyk
