// The vocabulary of run-level bidi resolution: the class of a character, tests on the
// text of one line block, the dir-attribute and bidi-context elements that enclose a
// block, and bounded scans over the blocks before and after a line in its paragraph.
// Lines are resolved on whole blocks: a block's text is drawn as one piece, only the
// blocks' order and direction change.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "vyk/htmldraw/forward.h"
#include "vyk/htutils/CharBidi.h"

namespace vyk {

// What an enclosing inline element (or an explicit formatting character) makes of the
// text inside it.
enum THtBidiContextKind : uint8_t { bckNone, bckIsolate, bckEmbed, bckOverride };

struct THtCharRange {
  char16_t Lo, Hi;
};

// Generated from the Unicode Character Database (scripts/generate/bidi_tables.py).
extern const std::span<const THtCharRange> StrongLtrRanges;
extern const std::span<const THtCharRange> RightToLeftRanges;
extern const std::span<const THtCharRange> EuropeanDigitRanges;
extern const std::span<const THtCharRange> ArabicNumberRanges;
extern const std::span<const THtCharRange> NumberTerminatorRanges;

// --- characters
// L gives bdLTR; R, AL and AN bdRTL; EN bdWeakLRT; everything else, surrogates
// included, bdNeutral.
THtTextRunBidi HtCharBidiClass(char16_t Ch);
// Ch lies in one of the inclusive ranges of Table (sorted).
bool HtInRangeTable(std::span<const THtCharRange> Table, char16_t Ch);
// Class AN of the Basic Multilingual Plane.
bool HtIsArabicNumberChar(char16_t Ch);
// Class ET of the Basic Multilingual Plane.
bool HtIsNumberTerminator(char16_t Ch);
// For a bracket of the pair table, the opening bracket of its pair (the pair's identity)
// and whether Ch is the opening one; 0 for any other character.
char16_t HtBracketOpener(char16_t Ch, bool& IsOpening);
// bdLTR for bdRTL, bdRTL for anything else.
inline THtTextRunBidi OppositeDir(THtTextRunBidi D) { return D == bdRTL ? bdLTR : bdRTL; }

// The characters of B when it is a text run of a text element whose slice lies inside
// the element's text; empty otherwise.
std::u16string_view RunChars(const THtLineBlock* B);
// A computed display of inline, and a computed direction of rtl.
bool IsInlineElement(TElement* E);
bool IsRtlElement(TElement* E);

// --- tests on one block; text tests answer their "no" value unless the block is a
// text run of a text element whose slice lies inside the element's text.
// The pair identity of a run of 1 to 8 characters holding exactly one bracket; 0
// otherwise.
char16_t BracketId(const THtLineBlock* B, bool& IsOpening);
bool HasBracket(const THtLineBlock* B);
// The direction of a run made only of LRM, RLM and ALM (at most 8 characters).
THtTextRunBidi MarkDirection(const THtLineBlock* B);
bool IsArabicNumberRun(const THtLineBlock* B);
// 1 to 4 number terminators.
bool IsTerminatorRun(const THtLineBlock* B);
// ASCII digits and terminators, with ",", "." or "/" only between two digits of the text.
bool IsNumberRun(const THtLineBlock* B);
// The class of the run's last decisive character, read backwards; each character
// costs one unit of Budget. Budget below 0 afterwards: undecidable (an embedding or
// isolate character, a supplementary character other than a pictograph, a spent
// budget, a block without text).
THtTextRunBidi LastStrongClass(const THtLineBlock* B, int32_t& Budget, bool ArabicAsNeutral);
bool HasStrongOrNumber(const THtLineBlock* B);
// A bracket comes before the first strong character.
bool BracketBeforeStrong(const THtLineBlock* B);
// A bracket, text inside an isolate or override, or strong or number text.
bool IsBidiBarrier(THtLineBlock* B);

// --- the elements around a block, below Owner (the element whose flow holds the line).
// The walks start at the block's element, at its parent for inline marks.
bool IsInsideElement(const THtLineBlock* B, TElement* Owner, TElement* X);
// Inline ancestors whose dir attribute opposes D: the outermost and the nearest.
TElement* OutermostOpposingDirElement(const THtLineBlock* B, TElement* Owner, THtTextRunBidi D);
TElement* InnermostOpposingDirElement(const THtLineBlock* B, TElement* Owner, THtTextRunBidi D);
// The block lies inside an inline element with a dir attribute of ltr or rtl.
bool InDirElement(const THtLineBlock* B, TElement* Owner, THtTextRunBidi D);
// The outermost enclosing inline element that opens an embedding, override or isolate,
// with its direction.
THtBidiContextKind EnclosingBidiContext(const THtLineBlock* B, TElement* Owner, THtTextRunBidi& Dir,
                                        TElement*& Element);
THtBidiContextKind EnclosingBidiKind(const THtLineBlock* B, TElement* Owner, THtTextRunBidi& Dir);

// E is an inline element (no text) whose dir attribute is "rtl" for D = bdLTR (or any
// value but bdRTL), "ltr" for D = bdRTL.
bool HasOpposingDirAttr(TElement* E, THtTextRunBidi D);
// E's style declares direction ltr, itself or through inheritance.
bool DeclaresLtrDirection(TElement* E);

// --- scans beyond the line, within the paragraph (bounded; Owner is the flow's owner)
// The direction of the nearest decisive run before FromRun; D when there is none.
THtTextRunBidi BidiDirectionBefore(TElement* Owner, THtLineBlock* FromRun, THtTextRunBidi D, bool CheckContexts);
// The same after FromRun; a number answers NumberDir.
THtTextRunBidi BidiDirectionAfter(TElement* Owner, THtLineBlock* FromRun, THtTextRunBidi NumberDir,
                                  THtTextRunBidi D, bool CheckContexts);
// The class of the text before FromRun, read character-wise; Scope limits which dir
// elements are looked through.
THtTextRunBidi BidiClassBefore(TElement* Owner, THtLineBlock* FromRun, THtTextRunBidi D, TElement* Scope,
                               bool ArabicAsNeutral);
THtTextRunBidi BidiClassAfter(TElement* Owner, THtLineBlock* FromRun, THtTextRunBidi D, THtTextRunBidi NumberClass);
// From FromRun on, the first text run's nearest inline element whose dir attribute names
// D's own direction; nil when none.
TElement* FirstTextDirElement(TElement* Owner, THtLineBlock* FromRun, THtTextRunBidi D);
// From E outward through the elements with an opposing dir attribute for X, the first
// that encloses a shown text run among Runs[Index + 1 .. LastIndex].
TElement* DirElementWithLaterText(std::span<THtLineBlock* const> Runs, int32_t LastIndex, int32_t Index,
                                  TElement* Owner, TElement* E, THtTextRunBidi X);

}  // namespace vyk
