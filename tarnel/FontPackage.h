// Subsetting of TrueType fonts for embedding: a font program of the glyphs asked for,
// numbered again in their order (the answer says which old glyph each new one is, for
// a CID-to-glyph map), with a Unicode map of the characters given and only the tables
// a PDF reader uses. A font with CFF outlines gets TrueType outlines for the kept
// glyphs first.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace tarnel {

// Flags of CreateFontPackage.
inline constexpr uint16_t kPackageSubset = 1;      // keep only what the list asks for
inline constexpr uint16_t kPackageCollection = 4;  // Data is a font collection
inline constexpr uint16_t kPackageGlyphList = 8;   // KeepList holds glyphs, not characters

// A format 4 map of one segment a character fits 16-bit lengths up to this many.
inline constexpr size_t kMaxPackageMapChars = 8000;

// The face FaceIndex of Data subset to KeepList (characters of the face's Unicode map,
// or glyphs with kPackageGlyphList; glyph 0 and the components of kept composites are
// always kept). Characters (CmapChars, at most kMaxPackageMapChars) are written into a
// new Unicode map when given.
// Kept: the old glyph of each new one, ascending. False, with Package and Kept
// unchanged, when the font cannot be read or subset.
bool CreateFontPackage(std::span<const uint8_t> Data, uint16_t Flags, uint16_t FaceIndex,
                       std::span<const uint16_t> KeepList, std::span<const uint16_t> CmapChars,
                       std::vector<uint8_t>& Package, std::vector<uint16_t>& Kept);

// Keeps only head, cvt, fpgm, prep, hhea, maxp, hmtx, cmap, loca and glyf when the
// package has at least 8 of them, with a new directory and checkSumAdjustment; else
// leaves it as it is.
void StripFontTables(std::vector<uint8_t>& Package);

}  // namespace tarnel
