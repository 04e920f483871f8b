// The reference canvas's font-fallback painter: a text the font cannot show drawn piece
// by piece in substitute faces (the font's map faces), following the fallback plan of
// the map painter, and the cached decision whether a text without a meter font must be
// drawn that way because the system would draw it with linked faces.
#pragma once

#include <cstdint>
#include <string_view>

#include "vyk/htcanvas/MapPainter.h"

namespace vyk {

class THtCanvasGDI;
class THtFontGDI;
struct THtCharPlacement;

// Map faces are refused beyond this scale and from this family length on.
constexpr float kMaxMapFaceScale = 10;
constexpr size_t kMaxFaceNameLength = 32;
// The verdict cache starts over beyond this many entries.
constexpr int32_t kMaxLinkedVerdicts = 16383;

class THtGdiMapPainter : public THtMapPainter {
 public:
  THtFont* FallbackFont(const THtFallbackSeg& Seg, const String& Text, int32_t& Face) override;
  THtFont* LastResortFont(const String& Text, int32_t& Face) override;
  float MeasurePiece(THtFont* Font, int32_t Face, bool Mapped, const String& Text) override;
  bool UseColorFace(const THtFallbackSeg& Seg) override;
  bool KeepSlots() override;

  THtFontGDI* F = nullptr;
  THtCharPlacement* CP = nullptr;
  bool SlotPieces = false;
};

class THtGdiRunVerdict : public TObject {
 public:
  bool Linked = false;
};

// The index of the font's map face for the family at the scale, made on first need;
// -1 when it cannot be made (also on later asks).
int32_t FindOrAddMapFace(THtFontGDI& Font, const String& Family, float Scale);
// The face selected in the font's device has colour glyph tables.
bool FontHasColorTables(THtFontGDI& Font);
// Cached per map face; the caller has the face selected.
bool MapFaceIsColor(THtFontGDI& Font, int32_t Face);

// The text drawn through the fallback plan measured by Meter; false when there is no
// plan or it would land further from the box width than plain drawing.
bool DrawWithPainter(THtCanvasGDI& DC, THtFontGDI& Font, THtFont* Meter, std::u16string_view Text, int32_t Count,
                     float BoxWidth, bool Editor, THtCharPlacement& P, float Spacing);
bool TryPainterDraw(THtCanvasGDI& DC, THtFontGDI& Font, THtFont* Meter, std::u16string_view Text, int32_t Count,
                    float BoxWidth, bool Editor, THtCharPlacement& P, float Spacing);
bool TryLinkedDraw(THtCanvasGDI& DC, THtFontGDI& Font, std::u16string_view Text, int32_t Count, float BoxWidth,
                   bool Editor, THtCharPlacement& P, float Spacing);

bool NeedsLinkedDraw(THtFontGDI& Font, std::u16string_view Text);
bool RunIsLinked(THtFontGDI& Font, std::u16string_view Text);
bool NeedsLinkCheck(THtFontGDI& Font, std::u16string_view Text);
bool IsCJKChar(char16_t C);
bool AllCJK(std::u16string_view Text);

}  // namespace vyk
