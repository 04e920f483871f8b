// THtMapPainter: turns a font's fallback map into pieces to paint. Each segment gets a
// paintable font (its fallback family's, the primary font, or a last resort), is
// measured with it, and every anchored group is checked against the width the meter
// font measured, so that painted text stays where layout put it. Back ends derive the
// painter and supply the font lookups and the measuring.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/rtl/String.h"
#include "vyk/htcanvas/FallbackMap.h"
#include "vyk/htcanvas/forward.h"
#include "vyk/htutils/Object.h"

namespace vyk {

using platform::String;

struct THtPaintPiece {
  int32_t Start = 0;  // 1-based
  int32_t Count = 0;
  THtFont* Font = nullptr;  // not owned
  int32_t Face = -1;        // the back end's face index, -1 for none
  bool Mapped = false;      // the font came from the fallback family
  bool Slot = false;
  float X = 0;      // start, painter units
  float XEnd = 0;   // end
  float Width = 0;  // measured with the painting font
};
using THtPaintPieces = std::vector<THtPaintPiece>;

class THtMapPainter : public TObject {
 public:
  // --- virtual operations, in slot order ---
  // The font of a segment without a fallback family.
  virtual THtFont* PrimaryFont(const String& Text, int32_t& Face);
  // The font of the segment's family; none when it is not available.
  virtual THtFont* FallbackFont(const THtFallbackSeg& Seg, const String& Text, int32_t& Face) = 0;
  // Whether the font has glyphs for the text.
  virtual bool CanRender(THtFont* Font, int32_t Face, const String& Text);
  // The font when the others failed; none in the base.
  virtual THtFont* LastResortFont(const String& Text, int32_t& Face);
  // Width of the text in painter units.
  virtual float MeasurePiece(THtFont* Font, int32_t Face, bool Mapped, const String& Text) = 0;
  // A second, exact width of a mapped piece; negative for none.
  virtual float RemeasureMapped(THtFont* Font, int32_t Face, const String& Text);
  // Whether a colour-face segment may take its family's font.
  virtual bool UseColorFace(const THtFallbackSeg& Seg);
  // Pieces that could not be mapped keep the meter's slot, and groups that drift are
  // measured again.
  virtual bool FitToMeter();
  // Keep the run faces' slot marks unmerged.
  virtual bool KeepSlots();
  virtual String SegmentText(const String& s, int32_t Start, int32_t Count);

  // True when Pieces holds the plan; false: paint the text plainly with AFont.
  bool Plan(const String& s, THtFont* AFont, THtFont* AMeter, float AUnitPx);

  THtFont* FFont = nullptr;   // paints; not owned
  THtFont* FMeter = nullptr;  // measured; not owned
  float FUnitPx = 0;          // meter units per painter unit
  THtFallbackMap Map;
  THtPaintPieces Pieces;

 private:
  bool CheckGroup(size_t First, size_t Last, const String& s, bool Fit);
};

}  // namespace vyk
