// A glyph run made from text: the characters, the glyphs the font gives them, and
// their placement. A glyph is drawn at the pen position plus its offsets; the pen then
// moves by its advance. Offsets and advances are in pixels at the layout's size.
#pragma once

#include <bitset>
#include <cstdint>
#include <vector>

#include "vyk/htfonts/forward.h"

namespace vyk {

// A set of feature numbers (see OTFLayoutTables.h).
using TFeatureSet = std::bitset<128>;

struct THtLayoutGlyph {
  TOTFFont* Font = nullptr;  // the font that draws the glyph
  uint32_t Code = 0;         // code point
  uint16_t Glyph = 0;
  float XOffset = 0;
  float YOffset = 0;
  float Advance = 0;
  // Set while substitutions run: the joining form of the character (one of
  // TJoiningForm) and its script row.
  uint8_t JoiningForm = 0;
  uint8_t ScriptRow = 0;
  // Set while substitutions run: the glyph became part of a ligature before it and
  // leaves the run when the lookup has gone over the whole run.
  bool Removed = false;
  // The 0-based index in the laid-out text of the first UTF-16 unit the glyph stands
  // for. A ligature takes its first component's; the glyphs a character becomes share
  // the character's. The glyph's text runs to the next larger cluster of the run.
  uint32_t Cluster = 0;
  // A ligature substitution made the glyph.
  bool Ligated = false;
  // For a mark a ligature substitution passed over: the 1-based component of that
  // ligature it followed; 0 for others.
  uint8_t LigatureComponent = 0;
  // Set while an Indic run is shaped (IndicShaper.h): the character's category and
  // position in its syllable, the features that may apply to the glyph (a TIndicMask
  // set) and the syllable's number (0 outside syllables).
  uint8_t IndicCategory = 0;
  uint8_t IndicPosition = 0;
  uint8_t IndicMask = 0;
  uint16_t Syllable = 0;
};

enum TJoiningForm : uint8_t { jfNone, jfIsolated, jfInitial, jfMedial, jfFinal };

// Flags bits.
inline constexpr uint8_t kLayoutRightToLeft = 1;
inline constexpr uint8_t kLayoutKerning = 2;
inline constexpr uint8_t kLayoutSubstitution = 4;
inline constexpr uint8_t kLayoutPositioning = 8;
// Options bits.
inline constexpr uint16_t kLayoutItalic = 2;

struct THtLayout {
  TOTFFont* Font = nullptr;
  float Size = 0;  // pixels
  std::vector<THtLayoutGlyph> Glyphs;
  uint8_t Flags = kLayoutKerning | kLayoutSubstitution | kLayoutPositioning;
  // Bit n enables the stylistic sets whose tag ends in the digit n + 1.
  uint32_t StylisticSets = 0;
  TFeatureSet Features;
  uint16_t Options = 0;
  // While a run is shaped in stages (Indic text): the features of the stage (the others
  // wait for theirs), and whether lookups stay inside each glyph's syllable.
  const TFeatureSet* StageFeatures = nullptr;
  bool PerSyllable = false;

  bool RightToLeft() const { return Flags & kLayoutRightToLeft; }
  // Font units to pixels: Size / units per em of the layout's font.
  float ScaleFactor() const;
  // Empties the layout for a font and size, with the default flags and features.
  void Reset(TOTFFont* AFont, float ASize);
};

}  // namespace vyk
