// The group state of the RTF reader, the stack of saved states, and the paragraph
// records that destinations collect and the writers turn into HTML.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/rtl/String.h"
#include "vyk/htmlcss/CSSStyleSet.h"
#include "vyk/htutils/Object.h"
#include "vyk/htutils/ObjectList.h"

namespace vyk {

using platform::String;

class TRTFDestination;

// Borders of a paragraph or cell, sides top 0, right 1, bottom 2, left 3.
struct TRTFBorder {
  std::array<int32_t, 4> Widths{};
  std::array<int32_t, 4> Colors{};
  std::array<String, 4> Styles;
  // The side the border words apply to.
  int32_t Side = 0;
};

// Widths, colours and styles; the selected side is not part of a copy.
void CopyRtfBorder(const TRTFBorder& Source, TRTFBorder& Dest);
// The four widths := 0; colours, styles and the side stay.
void ClearRtfBorderWidths(TRTFBorder& Border);

class TRTFState : public TObject {
 public:
  TRTFState() = default;
  // The group's formatting; Border, LastRow, ParaReset and NextStyle start cleared.
  void Assign(const TRTFState& Other);

  TRTFDestination* Dest = nullptr;
  TCSSStyleSet ParaStyle;
  TCSSStyleSet CharStyle;
  int32_t CodePage = 0;
  // The page of the font \f selected in the group; 0 when none is.
  int32_t FontCodePage = 0;
  bool SymbolFont = false;
  bool Deleted = false;
  bool ParaReset = false;
  TRTFBorder Border;
  bool InTable = false;
  bool CellEnd = false;
  bool RowEnd = false;
  bool LastRow = false;
  int32_t ListOverride = 0;
  int32_t ListLevel = 0;
  int32_t UcSkip = 1;
  int32_t NextStyle = 0;
  int32_t LineSpacing = 0;
  int32_t LineMultiple = 0;
};

class TRTFStack {
 public:
  TRTFStack() : FItems(false) {}
  ~TRTFStack();
  TRTFStack(const TRTFStack&) = delete;
  TRTFStack& operator=(const TRTFStack&) = delete;

  int32_t Count() const { return FItems.Count(); }
  // Keeps State and gives back a copy of it in its place.
  void Push(TRTFState*& State);
  // Frees State and gives back the innermost kept one; nothing on an empty stack.
  void Pop(TRTFState*& State);
  // The innermost kept state, null on an empty stack.
  TRTFState* Top() const { return Count() ? static_cast<TRTFState*>(FItems.Last()) : nullptr; }

 private:
  THtObjectList FItems;
};

struct TRTFCellProp {
  // Right edge in pixels.
  int32_t Right = 0;
  int32_t Width = 0;
  int32_t WidthType = 0;
  bool VMerge = false;
  TCSSStyleSet Style;
  TRTFBorder Border;
};

class TRTFListOverride;

class TRTFPara : public TObject {
 public:
  ~TRTFPara() override;
  // The CSS list style of ListStart or PnFormat, whichever is larger.
  String ListStyleType() const;

  // Copy of the group state when the paragraph ended; owned.
  TRTFState* State = nullptr;
  // The paragraph's HTML, in text mode its plain text.
  String Text;
  // Written as is, without a paragraph element.
  bool Raw = false;
  TRTFListOverride* List = nullptr;
  int32_t ListStart = -1;
  int32_t PnFormat = -1;
  int32_t CloseLevels = 0;
  bool KeepItemOpen = false;
  bool IsRowDef = false;
  bool LastRow = false;
  std::vector<TRTFCellProp> Cells;
  String RowAlign;
  double LineHeight = 0;
};

// Owning.
class TRTFParaList : public THtObjectList {
 public:
  TRTFParaList() : THtObjectList(true) {}
  TRTFPara* Para(int32_t Index) const { return static_cast<TRTFPara*>(Get(Index)); }
};

}  // namespace vyk
