// List labels that the CSS marker of a list item cannot draw as Word does: a numbered
// item's label with the tab, blank or nothing after it, the number of a numbered
// heading, and the indents of an empty right-to-left list item. The label spans carry the label's own font.
// TDOCXPNode's label members (WideListLabel, HeadingLabel, RtlListIndent, IsBidi,
// LabelFontSizePt) live in DOCXListLabels.cpp.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/rtl/String.h"

namespace vyk {

using platform::String;
class THtNode;
class TDOCXNumbering;
class TDOCXPNode;
struct TCSSStyleSet;

// Label spans are only written for the levels OOXML defines.
constexpr int32_t kDocxLabelLevels = 9;
// A style chain of the label code holds at most this many styles.
constexpr int32_t kMaxDocxLabelStyleChain = 24;

// The label of Level: Display with every placeholder's number, Measure with only the
// level's own first number and the other placeholders as written, then two blanks.
// False when a placeholder names a deeper level, a number has no text, or the level's
// own placeholder is missing.
bool DocxLevelLabelTexts(const TDOCXNumbering& Numbering, int32_t Level, String& Measure, String& Display);
// The text label (HTML, with one blank) of a list item whose marker would draw a
// placeholder as written: the display text of DocxLevelLabelTexts, else the
// numbering's label text.
String DocxMarkerFallbackLabel(const TDOCXNumbering& Numbering, int32_t Level);
// The label of a paragraph at Level is hidden by its mark's or its level's run (w:vanish).
bool DocxLabelHidden(TDOCXPNode& Paragraph, TDOCXNumbering& Numbering, int32_t Level);
// The text label Label (HTML) of a paragraph at Level in a span of the label's font, as
// the label spans take it; empty when the mark's or the level's run hides it.
String DocxTextLabelSpan(TDOCXPNode& Paragraph, TDOCXNumbering& Numbering, int32_t Level, const String& Label);
// Whether the text label of a paragraph at Level ends with a tab, as Word's label does
// when its level's suffix is a tab: then the tab stops of the label go into Set (under a
// hanging first line a left stop at the margin among them, so that the first line's
// text starts where the lines below it start). Left to right, any alignment but a
// mirrored one.
bool DocxTextLabelTabs(TDOCXPNode& Paragraph, TDOCXNumbering& Numbering, int32_t Level, TCSSStyleSet& Set);
// A CSS length in pt or px (after an optional "-") as points; a zero written with stray
// points ("0.pt", "00px") reads as 0. False for anything else, with Points 0.
bool DocxParseLengthPt(std::u16string_view Text, double& Points);
// The w:bidi of a w:pPr (none: not found): found, and Value on unless "0", "false" or "off".
bool DocxBidiOf(const THtNode* PPr, bool& Value);
// Not a control, blank, format or separator character (none of them shows ink).
bool DocxIsVisibleChar(char16_t C);
// The emboss and imprint children of a w:rPr as "text-shadow" (cleared when all are off).
void DocxEmbossShadow(const THtNode* RPr, TCSSStyleSet& Set);

}  // namespace vyk
