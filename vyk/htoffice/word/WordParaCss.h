// Paragraph properties of the Word binary format ([MS-DOC] 2.6.2 paragraph sprms) as
// CSS: alignment, indents, spacing, line height, keep and break rules, borders with
// their spacing, shading, and the tab stops of the library's own "tab-stops" property.
// The body converter, list levels and drawing text call it.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/rtl/String.h"

namespace vyk {

using platform::String;

class TWordDocument;
struct TWordProperty;
struct TWordPropertyList;

struct TWordTabStop {
  // Twips.
  int32_t Position = 0;
  // 0 left, 1 center, 2 right, 3 decimal, 4 bar; other values are kept.
  uint8_t Kind = 0;
};
// Sorted by Position, positions unique.
using TWordTabStops = std::vector<TWordTabStop>;

// "name:value;" text of the paragraph entries. AsPadding: the paragraph is a table
// cell's, so indents and spacing become padding. HasTab: its text holds a tab character.
// Doc may be null.
String WordParaPropsToCss(const TWordPropertyList& Props, bool AsPadding, const TWordDocument* Doc, bool IsListLevel,
                          bool HasTab);
// The "tab-stops" value (" 48px center 96px"), empty without tabs. NewModel: the model of
// a paragraph with tab characters, with its indent and first-line indent in twips.
String TabStopsCss(const TWordPropertyList& Props, bool IsListLevel, bool NewModel, int32_t Indent, int32_t FirstLine,
                   bool DecimalCellHint);
// Applies one sprmPChgTabsPapx or sprmPChgTabs operand: deletions (with their
// tolerances), then additions.
void MergeTabStops(const TWordProperty& Property, TWordTabStops& Tabs);
// A header or footer paragraph framed centred, alone in its frame and without a width.
bool IsCentredHeaderFrame(const TWordPropertyList& Props, const TWordDocument* Doc);
// The tab stops of a list paragraph: the paragraph's entries but its last Tail ones, the
// level's tab sprms, then those Tail entries, in the model of a paragraph with tabs.
String MergeTabProps(const TWordPropertyList& Para, const TWordPropertyList& Level, int32_t Indent, int32_t FirstLine,
                     int32_t Tail);

}  // namespace vyk
