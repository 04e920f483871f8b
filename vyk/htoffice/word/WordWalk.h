// The state of one walk of TWordDocument::ConvertParagraphs over a paragraph range: the
// open table structure, the run and section cursors, the open frame and the paragraph
// waiting to be joined. Table, list and frame routines of the body converter read and
// write it.
#pragma once

#include <cstdint>
#include <vector>

#include "vyk/htmlcss/CSSStyleSet.h"
#include "vyk/htoffice/word/WordProperty.h"

namespace vyk {

class THtNode;

struct TWordWalk {
  int32_t First = 0;
  int32_t Last = 0;
  int32_t OpenTables = 0;
  int32_t OpenRows = 0;
  int32_t OpenCells = 0;
  int32_t RunCursor = 0;
  int32_t SectionCursor = 0;
  int32_t LastSection = 0;
  int32_t FrameWidth = -1;
  int32_t FramePos = -1;
  bool FrameWrap = false;
  bool AllFrames = false;
  bool TrackDeleted = false;
  // Deletion bookkeeping of table rows, by table depth.
  std::vector<uint8_t> RowSeen;
  std::vector<uint8_t> RowLive;
  // The paragraph whose mark was deleted: its content moves into the next paragraph.
  THtNode* PendingJoin = nullptr;
  // The paragraph being converted and whether it ends a table cell.
  int32_t Para = -1;
  bool CellEnd = false;
  // Set by the list routines for the current paragraph.
  const void* ItemLevel = nullptr;
  THtNode* LabelSpan = nullptr;
  TCSSStyleSet CharCss;
  TWordPropertyList SpacingProps;
};

}  // namespace vyk
