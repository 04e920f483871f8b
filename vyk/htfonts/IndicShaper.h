// The shaping of Indic scripts (Devanagari, Bengali, Gurmukhi, Gujarati, Oriya, Tamil,
// Telugu, Kannada, Malayalam) as the OpenType script development specifications give it
// (https://learn.microsoft.com/typography/script-development/devanagari and the pages
// of the other scripts): the text is cut into syllables; in each the base consonant is
// found, a reph (Ra and halant before it) and pre-base vowel signs are reordered and the
// glyphs marked for the features of their place; the basic forms (nukt, akhn, rphf,
// rkrf, pref, blwf, abvf, half, pstf, vatu, cjct) are applied stage by stage inside the
// syllable; the reph and the pre-base signs go to their final places; then the
// presentation forms and the features of every script apply over the run.
#pragma once

#include <cstdint>

namespace vyk {

class TOTFGSUBTable;
struct THtLayout;

// Features that apply to the glyphs of one place of a syllable: the IndicMask bits.
enum TIndicMask : uint8_t {
  imRphf = 1,
  imHalf = 2,
  imBlwf = 4,
  imAbvf = 8,
  imPstf = 16,
  imPref = 32,
  imInit = 64,
};

// The mask bit of a feature tag (first character in the most significant byte) that
// applies by place; 0 for a feature that applies to the whole syllable.
uint8_t IndicFeatureMask(uint32_t Tag);

// The script tag of the newer Indic shaping model for a UnicodeScripts row ("dev2" for
// Devanagari), in the form ScriptTags holds tags; 0 for a row that is not Indic.
uint32_t IndicScriptTag2(uint8_t ScriptRow);

// Shapes the run when it holds Indic characters of a script the font lists; false,
// with the run untouched, otherwise.
bool ShapeIndicRun(TOTFGSUBTable& Table, THtLayout& Layout);

}  // namespace vyk
