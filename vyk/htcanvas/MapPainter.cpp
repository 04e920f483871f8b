#include "vyk/htcanvas/MapPainter.h"

#include <algorithm>
#include <cmath>

#include "vyk/htcanvas/CanvasClass.h"
#include "vyk/htcanvas/Font.h"
#include "vyk/htcanvas/TextRun.h"

namespace vyk {

namespace {

// Painted pieces may stray from the measured width by this much.
bool WithinTolerance(float Total, float Expected) {
  return std::fabs(Total - Expected) <= std::max(0.75f, Expected * 0.03f);
}

// Two pieces closer than this (in meter units) are one.
constexpr float kJoinDistance = 0.05f;

}  // namespace

THtFont* THtMapPainter::PrimaryFont(const String&, int32_t& Face) {
  Face = -1;
  return FFont;
}

bool THtMapPainter::CanRender(THtFont*, int32_t, const String&) { return true; }

THtFont* THtMapPainter::LastResortFont(const String&, int32_t& Face) {
  Face = -1;
  return nullptr;
}

float THtMapPainter::RemeasureMapped(THtFont*, int32_t, const String&) { return -1; }

bool THtMapPainter::UseColorFace(const THtFallbackSeg&) { return false; }

bool THtMapPainter::FitToMeter() { return false; }

bool THtMapPainter::KeepSlots() { return false; }

String THtMapPainter::SegmentText(const String& s, int32_t Start, int32_t Count) {
  return s.substr(static_cast<size_t>(Start - 1), static_cast<size_t>(Count));
}

bool THtMapPainter::CheckGroup(size_t First, size_t Last, const String& s, bool Fit) {
  const auto total = [&] {
    float sum = 0;
    for (size_t k = First; k <= Last; ++k) sum += (Pieces[k].XEnd - Pieces[k].X) * FUnitPx;
    return sum;
  };
  bool mapped = false;
  for (size_t k = First; k <= Last; ++k) mapped = mapped || Pieces[k].Mapped;
  const float expected = Map[First].RunWidth;
  if (expected < 0 || !mapped || WithinTolerance(total(), expected)) return true;
  if (!Fit) return false;
  for (size_t k = First; k <= Last; ++k) {
    THtPaintPiece& piece = Pieces[k];
    if (!piece.Mapped) continue;
    const float width = RemeasureMapped(piece.Font, piece.Face, SegmentText(s, piece.Start, piece.Count));
    if (width >= 0) {
      piece.Width = width;
      piece.XEnd = piece.X + width;
    }
  }
  return WithinTolerance(total(), expected);
}

bool THtMapPainter::Plan(const String& s, THtFont* AFont, THtFont* AMeter, float AUnitPx) {
  Map.clear();
  Pieces.clear();
  FFont = AFont;
  FMeter = AMeter;
  FUnitPx = AUnitPx;
  if (!AFont || !AMeter || !(AUnitPx > 0)) return false;
  if (!AMeter->MeasureFallbackMapEx(s, Map, KeepSlots()) || Map.empty()) return false;
  const int64_t length = static_cast<int64_t>(s.size());
  for (const THtFallbackSeg& seg : Map)
    if (seg.Start < 1 || seg.Count < 1 || int64_t{seg.Start} + seg.Count - 1 > length) return false;
  const THtCanvasClass meterClass = AMeter->CanvasClass();
  const bool fit = FitToMeter() && meterClass;
  size_t group = 0;
  for (size_t i = 0; i < Map.size(); ++i) {
    const THtFallbackSeg& seg = Map[i];
    if (i > 0 && seg.Anchor >= 0) {
      if (!CheckGroup(group, i - 1, s, fit)) return false;
      group = i;
    }
    const String text = SegmentText(s, seg.Start, seg.Count);
    THtPaintPiece piece;
    piece.Start = seg.Start;
    piece.Count = seg.Count;
    if (text.empty()) {
      piece.Font = AFont;
      Pieces.push_back(piece);
      continue;
    }
    int32_t face = -1;
    THtFont* font = nullptr;
    bool mapped = false;
    if (!seg.Family.empty()) {
      if (!seg.ColorFace || UseColorFace(seg)) font = FallbackFont(seg, text, face);
      mapped = font != nullptr;
    } else {
      font = PrimaryFont(text, face);
    }
    if (font && !CanRender(font, face, text)) font = nullptr;
    if (!font) {
      mapped = false;
      face = -1;
      font = LastResortFont(text, face);
      if (!font) {
        font = AFont;
        face = -1;
      }
      piece.Slot = fit;
    }
    if (seg.Slot && meterClass) piece.Slot = true;
    piece.Font = font;
    piece.Face = face;
    piece.Mapped = mapped;
    piece.Width = MeasurePiece(font, face, mapped, text);
    piece.XEnd = piece.Width;
    if (piece.Slot) {
      const bool wholeGroup = seg.Anchor >= 0 && (i + 1 == Map.size() || Map[i + 1].Anchor >= 0);
      if (wholeGroup)
        piece.XEnd = seg.RunWidth / FUnitPx;
      else
        piece.XEnd = meterClass->MeasureString(s, AMeter, HtDefaultTextStyle(), 1, seg.Start, seg.Count) / FUnitPx;
    }
    Pieces.push_back(piece);
  }
  if (!CheckGroup(group, Map.size() - 1, s, fit)) return false;
  // Pieces of one font that meet are painted as one.
  THtPaintPieces merged;
  float pos = 0;
  for (size_t i = 0; i < Pieces.size(); ++i) {
    THtPaintPiece piece = Pieces[i];
    if (Map[i].Anchor >= 0) pos = Map[i].Anchor / FUnitPx;
    if (!merged.empty()) {
      THtPaintPiece& last = merged.back();
      if (!last.Slot && !piece.Slot && last.Font == piece.Font && last.Face == piece.Face &&
          last.Mapped == piece.Mapped && last.Start + last.Count == piece.Start &&
          std::fabs(pos - last.XEnd) * FUnitPx <= kJoinDistance) {
        last.Count += piece.Count;
        last.XEnd += piece.XEnd;
        last.Width += piece.Width;
        pos = last.XEnd;
        continue;
      }
    }
    piece.X = pos;
    piece.XEnd = pos + piece.XEnd;
    merged.push_back(piece);
    pos = merged.back().XEnd;
  }
  Pieces = std::move(merged);
  return true;
}

}  // namespace vyk
