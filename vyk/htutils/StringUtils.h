// Small text helpers used throughout the library: prefix and suffix tests, the
// character search, blank and character-class tests, replacing and token cutting.
// Positions are 1-based, lengths count UTF-16 code units.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "platform/rtl/String.h"

namespace vyk {

using platform::String;

// --- tests and searches ---

// Case-sensitive; false for an empty prefix or one longer than S.
bool HtStartsWith(std::u16string_view S, std::u16string_view Prefix);
// Byte twin of HtStartsWith (false for an empty prefix).
bool HtStartsWithBytes(std::string_view S, std::string_view Prefix);
// Case-sensitive; true for an empty suffix.
bool HtEndsWith(std::u16string_view S, std::u16string_view Suffix);

// 1-based index of the first Ch among the Count units at P, 0 when absent.
using THtCharSearch = int32_t (*)(const char16_t* P, int32_t Count, char16_t Ch);
int32_t HtCharSearchPlain(const char16_t* P, int32_t Count, char16_t Ch);
int32_t HtCharSearchVector(const char16_t* P, int32_t Count, char16_t Ch);
// The routine chosen at start-up (the vector one when the processor has SSE4.2).
extern THtCharSearch HtCharSearch;

// First Ch at or after Start (1-based, Start >= 1); 0 when absent or Start is past the end.
int32_t HtCharPos(char16_t Ch, std::u16string_view S, int32_t Start = 1);

bool HtStrInArray(std::u16string_view S, std::initializer_list<std::u16string_view> Items);
bool HtStrInArray(std::u16string_view S, const std::vector<String>& Items);

// Empty, or only code units up to U+0020.
bool HtIsBlank(std::u16string_view S);
// S without its leading and trailing code units up to U+0020.
String HtTrim(std::u16string_view S);
// No text, or a zero-terminated text of tab, LF, CR, space and U+00A0 only.
bool HtIsBlankPChar(const char16_t* P);

bool HtIsRTLChar(char16_t C);
bool HtIsIgnorableChar(char16_t C);
// Whether S[Start .. Start + Count - 1] holds an ignorable character; Count -1: to the end.
bool HtHasIgnorableChars(std::u16string_view S, int32_t Start, int32_t Count);

inline bool HtInRange(int64_t V, int64_t Lo, int64_t Hi) { return Lo <= V && V <= Hi; }
inline bool HtInRangeF(float V, float Lo, float Hi) { return Lo <= V && V <= Hi; }

// 1 when one of Count 32-bit words at P differs from Value, else 0.
int32_t HtDWordsDiffer(const uint32_t* P, uint32_t Value, int32_t Count);

// --- editing and cutting ---

void HtReplaceChar(String& S, char16_t Old, char16_t New);
String HtReplaceStr(const String& S, std::u16string_view Pattern, std::u16string_view Replacement);

String HtStripIgnorable(const String& S);
// Map holds, for each kept character, its 0-based index in S; empty when nothing is removed.
String HtStripIgnorableMap(const String& S, std::vector<int32_t>& Map);

String HtFetchToken(String& S, std::u16string_view Delims, bool Strip);

// Splits at every delimiter, keeping empty parts; an empty S gives no parts.
std::vector<String> HtSplit(std::u16string_view S, std::u16string_view Delims);

// S becomes S + Sep + Value, or Value when S is empty.
void HtAppendSep(String& S, std::u16string_view Value, std::u16string_view Sep);

}  // namespace vyk
