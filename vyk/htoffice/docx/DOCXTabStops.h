// Tab stops of WordprocessingML paragraphs as the custom properties the line builder
// reads: "tab-stops" (kind keywords and lengths), "tab-interval" (the default stop),
// "tab-origin" and "tab-wrap". The stops come from the document defaults, the style
// chain, the list level and the paragraph itself; a list label gets a tab list of its
// own. TDOCXPNode's tab members (ApplyTabStops, WordTabCss, AddTabStop, TabOffset) live
// in DOCXTabStops.cpp.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/rtl/String.h"

namespace vyk {

using platform::String;
class THtNode;
class THtXMLNode;
class TDOCXDocument;
struct TCSSStyleSet;

// A paragraph, a style or a label list keeps at most this many stops; Word itself
// allows 64 custom stops a paragraph, so only hostile documents reach it.
constexpr size_t kMaxDocxTabStops = 1024;
// DocxHasTabContent looks this many levels below the paragraph.
constexpr int32_t kMaxDocxTabContentDepth = 10;
// Styles of a chain that give tab stops (the paragraph's own style first).
constexpr int32_t kMaxDocxTabStyleChain = 24;
// The default tab stop in twips when the settings give none.
constexpr int32_t kDocxDefaultTabStop = 720;

enum TDocxTabKind : int32_t { dtkLeft = 0, dtkCenter = 1, dtkRight = 2, dtkDecimal = 3 };

struct TDocxTabStop {
  int32_t Position = 0;  // twips
  int32_t Kind = dtkLeft;
};

// The tab cascade of one paragraph: indents (twips), direction and the stops, ascending
// with one stop at most per position.
struct TDocxTabState {
  int32_t LeftIndent = 0;
  int32_t HangingIndent = 0;
  int32_t FirstLineIndent = 0;
  uint8_t Bidi = 0;
  std::vector<TDocxTabStop> Stops;

  // Replaces the kind of the stop at Position (or, with Remove, deletes it); inserts a
  // new stop in order when there is none there (Remove then does nothing).
  void SetStop(int32_t Position, int32_t Kind, bool Remove);
};

// A w:tab, or a w:t holding a tab character, below Node (not in properties or text
// boxes), Depth levels down already.
bool DocxHasTabContent(const THtNode* Node, int32_t Depth);
// The indents, direction and tab stops of a w:pPr (or a level's properties) onto State;
// nothing for none.
void DocxApplyTabState(const THtNode* PPr, TDocxTabState& State);
// The style part's default paragraph style; none when it has none.
THtXMLNode* DocxDefaultParagraphStyle(const THtNode* StylesRoot);
// The settings' w:defaultTabStop in twips: kDocxDefaultTabStop when absent, not a
// number or not above 0.
int32_t DocxDefaultTabStop(TDOCXDocument* Document);

// The list label's tab list: positions in twips (ascending, unique) beside their kinds.
using TDocxLiInts = std::vector<int32_t>;
using TDocxLiStrs = std::vector<String>;
// Every w:tab child of Tabs (none: nothing) into the list, bars left out.
void DocxLabelTabsAdd(const THtNode* Tabs, TDocxLiInts& Positions, TDocxLiStrs& Kinds);
// "clear" removes the tab at Position; another kind replaces its kind or inserts it.
void DocxLabelTabSet(TDocxLiInts& Positions, TDocxLiStrs& Kinds, const String& Kind, int32_t Position);
// The four tab properties of a list label's paragraph from its tab list into Style.
void DocxLabelTabDeclarations(const TDocxLiInts& Positions, const TDocxLiStrs& Kinds, TDOCXDocument* Document,
                              TCSSStyleSet& Style);

// The start, before, end and after space of a paragraph in pixels, from its own w:ind
// and w:spacing.
struct TDocxParagraphBox {
  float Start = 0;
  float Before = 0;
  float End = 0;
  float After = 0;
};
TDocxParagraphBox DocxParagraphBoxPx(const THtNode* Paragraph);

}  // namespace vyk
