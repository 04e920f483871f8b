// The pieces of a presentation paragraph (a:p) that the paragraph writer decides from
// its XML alone: first and last paragraph, where its text ends, run sizes, tab
// characters and the tab stops of its level.
#pragma once

#include <cstdint>

#include "platform/rtl/String.h"

namespace vyk {

using platform::String;

class THtXMLNode;
struct TLevelStyleChain;

bool IsFirstParagraph(const THtXMLNode* Paragraph);
bool IsLastParagraph(const THtXMLNode* Paragraph);
// The last visible content is text that does not end in a line break.
bool EndsWithText(const THtXMLNode* Paragraph);
// No text between the child at Index and the line break (or start) before it.
bool LineBeforeIsEmpty(const THtXMLNode* Paragraph, int32_t Index);
bool EndRunSetsSize(const THtXMLNode* Paragraph);
// Some run has text and every run with text has its own size.
bool AllRunsSized(const THtXMLNode* Paragraph);
// In points, sizes scaled by Scale; 0 without a sized run.
double LargestRunSize(const THtXMLNode* Paragraph, double Scale);
bool HasTabChar(const THtXMLNode* Paragraph);
// EMU; 914400 without a usable defTabSz.
int32_t DefaultTabSize(const THtXMLNode* PPr, const TLevelStyleChain& Chain);
// The "tab-stops" value of the nearest tab list, at most kMaxTabStops stops, with a left
// stop at ExtraStop (EMU) unless one lies within kTabSnap of it.
constexpr int32_t kMaxTabStops = 128;
constexpr int32_t kTabSnap = 4762;
String TabStopsCss(const THtXMLNode* PPr, const TLevelStyleChain& Chain, int32_t ExtraStop);

}  // namespace vyk
