// The text side of a desktop device context: fonts made from a logical description
// (face name, size, weight, slant), one font selected at a time, and what the desktop
// measures with it: text metrics, glyph indices, text extents, table data, the face
// name, and the text records its string-drawing call leaves in a recording. Sizes are
// pixels and widths whole pixels, so a font with an em of 1000 pixels measures in
// thousandths of the em.
//
// Extents follow the desktop's font linking: a cluster the face lacks is measured in
// the first face of the face's link list (FontLinks, fontconfig's fallback order) that
// holds it, each run shaped by its script but not kerned. The string-drawing call lays
// text out as a desktop's does (FallbackLayout): shaped the same way, each cluster in
// the face fontconfig ranks first for it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/text/FontMatch.h"

namespace platform::text {

class TFontFace;

struct TLogFont {
  std::u16string FaceName;
  // Negative: the em in pixels; positive: the cell (ascent plus descent) in pixels.
  int32_t Height = -1000;
  int32_t Weight = 400;
  bool Italic = false;
  bool StrikeOut = false;
};

struct TTextMetrics {
  int32_t Ascent = 0;
  int32_t Descent = 0;
  int32_t Height = 0;  // Ascent + Descent
  int32_t InternalLeading = 0;  // Height less the em
  int32_t ExternalLeading = 0;
  bool FixedPitch = false;
};

// A font made for a device: a face at an em size, with the bold and slant the face
// lacks to be made when drawn.
class TDeviceFont {
 public:
  // An installed face of the description's family (or its stand-in) nearest to its
  // weight and slant; none when the family is not installed, as a face name the
  // desktop does not know gives another face, which callers must not take for it.
  static std::shared_ptr<TDeviceFont> Create(const TLogFont& LogFont);
  // The given face under the description (a document's own font).
  TDeviceFont(const TLogFont& LogFont, std::shared_ptr<const TFontFace> Face, std::u16string FaceName);

  const TLogFont& LogFont() const { return FLogFont; }
  const std::shared_ptr<const TFontFace>& Face() const { return FFace; }
  // The name the font answers to: the family as asked for, in its installed spelling.
  const std::u16string& FaceName() const { return FFaceName; }
  double Em() const { return FEm; }
  bool MakeBold() const { return FMakeBold; }
  bool MakeOblique() const { return FMakeOblique; }
  const TTextMetrics& Metrics() const { return FMetrics; }

  // The first face of the link list that holds every character of Text (default
  // ignorables aside); none when no link does. Faces are opened as they are needed.
  // An emoji cluster takes the colour face fontconfig gives it, as drawing does.
  std::shared_ptr<const TFontFace> LinkFaceFor(std::u16string_view Text) const;

  // The advance of every code unit of Text in whole pixels at the font's em, as the
  // desktop's extents give them: the text split by the face and its link list, each
  // run shaped without kerning or ligatures beyond the script's own, a cluster's
  // advance on its first code unit.
  void Advances(std::u16string_view Text, std::vector<int32_t>& Out) const;

 private:
  TLogFont FLogFont;
  std::shared_ptr<const TFontFace> FFace;
  std::u16string FFaceName;
  double FEm = 1000;
  bool FMakeBold = false;
  bool FMakeOblique = false;
  TTextMetrics FMetrics;
  // Families are looked up as the walk down the list reaches them: a face with a long
  // list mostly stops at one of its first few, and each lookup is a fontconfig sort.
  struct TLink {
    std::u16string Family;
    bool LookedUp = false;
    std::optional<TFaceLocation> Location;  // none: not installed, or no coverage known
    std::shared_ptr<const TFontFace> Face;  // opened on first need
    std::optional<TFaceRequest> Request;    // none: the font's own
  };
  mutable bool FLinksRead = false;
  mutable std::vector<TLink> FLinks;
  // Advances of short texts measured before: East Asian text is measured a character
  // at a time, the same characters over and over. Bounded; a full cache starts over.
  mutable std::unordered_map<std::u16string, std::vector<int32_t>> FAdvanceCache;
};

// Glyph index of a character the font lacks (and of every surrogate: glyph indices
// are looked up per code unit).
constexpr uint16_t kMissingGlyph = 0xFFFF;

// One text-output record of a string-drawing call: a run of one face at its place on
// the line. Advances are per code unit (the second unit of a pair gets 0) unless the
// record is in glyph indices, when they are per glyph.
struct TTextOutRecord {
  std::shared_ptr<TDeviceFont> Font;
  int32_t X = 0;        // from the start of the line, whole pixels
  // The top of the record's font cell below the top of the line's font cell, so that
  // the baselines meet.
  int32_t Y = 0;
  int32_t Start = 0;    // of the text, in code units
  std::u16string Text;  // the characters the record draws
  // The shaped run was more than the characters' own glyphs side by side (a
  // ligature, a reordering, a mark placed by the font, a right-to-left run).
  bool GlyphIndices = false;
  std::vector<uint32_t> Glyphs;
  std::vector<int32_t> Advances;  // per code unit, or per glyph with GlyphIndices
  std::vector<int32_t> OffsetsX;  // per glyph, pixels, y up
  std::vector<int32_t> OffsetsY;
};

class TTextDevice {
 public:
  // The font selected before.
  std::shared_ptr<TDeviceFont> Select(std::shared_ptr<TDeviceFont> Font);
  const std::shared_ptr<TDeviceFont>& Selected() const { return FFont; }

  // False without a selected font.
  bool GetTextMetrics(TTextMetrics& Metrics) const;
  std::u16string TextFace() const;
  // One entry per code unit; kMissingGlyph where the face has no glyph.
  bool GlyphIndices(std::u16string_view Text, std::vector<uint16_t>& Out) const;
  // The width of Text; false without a font.
  bool TextExtent(std::u16string_view Text, int32_t& Width) const;
  // The extent up to and including each code unit.
  bool TextExtentEx(std::u16string_view Text, std::vector<int32_t>& Partial) const;
  // A table of the selected face; empty when it has none.
  std::span<const uint8_t> FontData(std::string_view Tag) const;
  // The records the string-drawing call leaves for Text drawn at the origin, in
  // display order.
  std::vector<TTextOutRecord> RecordDrawText(std::u16string_view Text, bool RTL) const;

 private:
  std::shared_ptr<TDeviceFont> FFont;
};

}  // namespace platform::text
