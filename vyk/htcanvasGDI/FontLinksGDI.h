// Font links of the reference canvas: which faces draw the characters a font lacks,
// per range of a text, so that layout can measure each range in its real face and the
// painter can draw it there. The sources: the font's link list (fontconfig's fallback
// order for the face), the records the system's string-drawing call leaves (which face
// drew which characters with which advances), coverage and width checks of candidate
// faces, and Han slots: faces preferred for the document's locale that draw an
// ideograph at full width where the font draws it narrower.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "platform/rtl/String.h"

namespace platform::text {
struct TLogFont;
}

namespace vyk {

using platform::String;

class THtFontGDI;
struct THtGdiHanCache;
struct THtGdiHanSlot;

struct THtGdiLink {
  String Face;
  float Factor = 1;
};

// One face piece of a text; widths in font units.
struct THtGdiMapPiece {
  int32_t Offs = 0;
  int32_t Count = 0;
  String Family;  // empty: the font itself
  float Scale = 1;
  bool Color = false;
  int32_t X = 0;
  int32_t W = 0;
  // Missing from every candidate face: the piece only keeps the place.
  bool Slot = false;
};
using THtGdiMapPieces = std::vector<THtGdiMapPiece>;

// Reference ideograph widths outside these bounds make Han slots unusable.
constexpr int32_t kHanRefMin = 900;
constexpr int32_t kHanRefMax = 1100;

// The link list of a face, in order, each face once.
std::vector<THtGdiLink> ReadFontLinks(const String& Face);
// The face pieces of Text, empty when the font draws all of it itself; Linked tells
// whether the system drew a part with advances other than the font's own.
THtGdiMapPieces FontLinkPieces(THtFontGDI& Font, std::u16string_view Text, bool& Linked);

// With the candidate face selected in the font's device: every character has a glyph
// and the widths fit the face's extents at Ratio (found when it is 0 or less).
bool FaceFitsWidths(THtFontGDI& Font, std::u16string_view Text, std::span<const int32_t> Widths, bool Strict,
                    float& Ratio);
// The main font's advance of every code unit (partial extents' differences).
bool ExtentDeltas(THtFontGDI& Font, std::u16string_view Text, std::vector<int32_t>& Widths);

// --- Han slots ---

// Dense index of a CJK ideograph, -1 for anything else.
int32_t HanIndex(char16_t C);
THtGdiHanCache& HanCacheFor(THtFontGDI& Font);
int32_t HanRefWidth(THtFontGDI& Font, THtGdiHanCache& Cache);
bool HanSlotFor(THtFontGDI& Font, char16_t C, THtGdiHanSlot& Slot);
bool HanSlotUsable(std::u16string_view Text, int32_t Index);
int32_t HanExtraWidth(THtFontGDI& Font, std::u16string_view Text, int32_t Count);
bool HasHanSlot(THtFontGDI& Font, std::u16string_view Text);

}  // namespace vyk
