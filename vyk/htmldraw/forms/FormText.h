// Text helpers of the form controls: HTML integers, tab expansion, and the line
// breaking that a text area without a live editor paints with.
#pragma once

#include <string_view>
#include <vector>

#include "vyk/htcanvas/forward.h"
#include "vyk/htutils/StringUtils.h"

namespace vyk {

// An HTML integer: leading blanks and one "+" skipped, then decimal digits. Answers the
// number when it lies within 1..2147483647, else Default (no digit, 0, or overflow).
int32_t HtParseHtmlInt(std::u16string_view Text, int32_t Default);
// Each tab becomes spaces up to the next column that is a multiple of 8.
String HtExpandTabs(const String& Text);
// Without trailing U+0020 only.
String HtTrimTrailingSpaces(const String& Text);
// ASCII digits and letters, and every code unit from 128 up.
bool HtIsWordChar(char16_t C);
// CJK ideographs, Hangul syllables, compatibility ideographs and full-width forms:
// a line may break after any of them.
bool HtIsWideBreakChar(char16_t C);

// Breaks Text into at most MaxLines display lines no wider than MaxWidth, measured with
// Measurer, Font and Style. Paragraphs end at LF. With Wrap false each paragraph gives
// one line, cut one code unit after the last that fits. Tabs are expanded in the lines.
std::vector<String> HtWrapLines(const String& Text, float MaxWidth, int32_t MaxLines, bool Wrap,
                                THtCanvasClass Measurer, THtFont* Font, const THtTextStyle& Style);

}  // namespace vyk
