#include "vyk/htcanvasGDI/MapPainterGDI.h"

#include <algorithm>
#include <cmath>

#include "platform/text/TextDevice.h"
#include "vyk/htcanvas/Canvas.h"
#include "vyk/htcanvas/TextRun.h"
#include "vyk/htcanvasGDI/CanvasGDI.h"
#include "vyk/htcanvasGDI/FontGDI.h"
#include "vyk/htcanvasGDI/FontLinksGDI.h"
#include "vyk/htcanvasGDI/TextGDI.h"
#include "vyk/htdictionary.h"
#include "vyk/htutils/FastStringList.h"

namespace vyk {

using platform::text::TDeviceFont;
using platform::text::TLogFont;
using platform::text::TTextMetrics;

namespace {

constexpr int32_t kLinkedRunsCapacity = 64;

int32_t Round(double V) { return static_cast<int32_t>(std::nearbyint(V)); }

bool SameScale(float A, float B) { return std::fabs(A - B) <= std::max(std::fabs(A), std::fabs(B)) * 1e-6f; }

}  // namespace

// --- the painter ---

THtFont* THtGdiMapPainter::FallbackFont(const THtFallbackSeg& Seg, const String&, int32_t& Face) {
  Face = FindOrAddMapFace(*F, Seg.Family, Seg.Scale);
  return Face >= 0 ? F : nullptr;
}

THtFont* THtGdiMapPainter::LastResortFont(const String&, int32_t& Face) {
  Face = -1;
  return F;
}

float THtGdiMapPainter::MeasurePiece(THtFont*, int32_t Face, bool, const String& Text) {
  if (Face >= 0) F->FFontDC.Select(F->FMapFaces[static_cast<size_t>(Face)].Handle);
  const int32_t width = RunWidth(F->FFontDC, Text, static_cast<int32_t>(Text.size()), false, *CP);
  F->ReselectFont();
  return static_cast<float>(width);
}

bool THtGdiMapPainter::UseColorFace(const THtFallbackSeg&) { return true; }

bool THtGdiMapPainter::KeepSlots() { return SlotPieces; }

// --- map faces ---

int32_t FindOrAddMapFace(THtFontGDI& Font, const String& Family, float Scale) {
  if (!(Scale > 0) || Scale > kMaxMapFaceScale || Family.size() >= kMaxFaceNameLength || !Font.Font) return -1;
  const TLogFont& base = Font.Font->LogFont();
  for (size_t i = 0; i < Font.FMapFaces.size(); ++i) {
    const THtGdiMapFace& f = Font.FMapFaces[i];
    if (platform::SameText(f.Family, Family) && SameScale(f.Scale, Scale) && f.Weight == base.Weight &&
        f.Italic == (base.Italic ? 1 : 0) && f.StrikeOut == (base.StrikeOut ? 1 : 0))
      return f.Handle ? static_cast<int32_t>(i) : -1;
  }
  THtGdiMapFace entry;
  entry.Family = Family;
  entry.Scale = Scale;
  entry.Weight = base.Weight;
  entry.Italic = base.Italic ? 1 : 0;
  entry.StrikeOut = base.StrikeOut ? 1 : 0;
  Font.FMapFaces.push_back(entry);
  TLogFont lf = base;
  lf.Height = -Round(static_cast<double>(Scale) * 1000);
  lf.FaceName = Family;
  std::shared_ptr<TDeviceFont> font = TDeviceFont::Create(lf);
  if (!font) return -1;
  Font.FFontDC.Select(font);
  TTextMetrics tm;
  const bool named = platform::SameText(Font.FFontDC.TextFace(), Family) && Font.FFontDC.GetTextMetrics(tm);
  Font.ReselectFont();
  if (!named) return -1;
  THtGdiMapFace& added = Font.FMapFaces.back();
  added.Handle = std::move(font);
  added.Ascent = tm.Ascent;
  return static_cast<int32_t>(Font.FMapFaces.size() - 1);
}

bool FontHasColorTables(THtFontGDI& Font) {
  for (const char* tag : {"COLR", "CBDT", "sbix", "SVG "})
    if (!Font.FFontDC.FontData(tag).empty()) return true;
  return false;
}

bool MapFaceIsColor(THtFontGDI& Font, int32_t Face) {
  if (Face < 0 || static_cast<size_t>(Face) >= Font.FMapFaces.size()) return false;
  THtGdiMapFace& f = Font.FMapFaces[static_cast<size_t>(Face)];
  if (!f.ColorRead) {
    f.ColorRead = true;
    f.IsColor = FontHasColorTables(Font);
  }
  return f.IsColor;
}

// --- drawing through the plan ---

namespace {

// The first K characters measured plainly, in canvas units, with the spacing.
float MeasurePlain(THtFontGDI& Font, std::u16string_view Text, int32_t K, THtCharPlacement& P, float U, float SpacingPx) {
  String text;
  std::vector<int32_t> map;
  StripSelectors(Font, Text, K, text, map);
  if (text.empty()) return 0;
  Font.ReselectFont();
  int32_t width = 0;
  if (!(Font.FTallCellAscent != 0 && TallMeasure(Font, text, static_cast<int32_t>(text.size()), false, P, width)))
    Font.FFontDC.TextExtent(text, width);
  return static_cast<float>(width) * U + SpacingPx * static_cast<float>(text.size());
}

bool SpaceOrTab(char16_t C) { return C == u' ' || C == u'\t'; }

}  // namespace

bool DrawWithPainter(THtCanvasGDI& DC, THtFontGDI& Font, THtFont* Meter, std::u16string_view Source, int32_t Count,
                     float BoxWidth, bool Editor, THtCharPlacement& P, float Spacing) {
  if (!Meter || Count <= 0 || !(Font.Height() > 0) || HasRtlText(Source, Count)) return false;
  const String text(Source.substr(0, std::min(Source.size(), static_cast<size_t>(Count))));
  const int32_t n = static_cast<int32_t>(text.size());
  Font.ReselectFont();
  TTextMetrics main;
  if (!Font.FFontDC.GetTextMetrics(main)) return false;
  const float u = Font.Height() / 1000;
  const float spacingPx = Spacing * u;
  THtGdiMapPainter painter;
  painter.F = &Font;
  painter.CP = &P;
  painter.SlotPieces = Meter == &Font;
  if (!painter.Plan(text, &Font, Meter, u)) return false;
  if (BoxWidth > 0) {
    float e = 0, eInk = 0;
    bool any = false, anyInk = false;
    for (size_t i = 0; i < painter.Map.size();) {
      if (painter.Map[i].Anchor < 0) {
        ++i;
        continue;
      }
      size_t last = i;
      bool ink = false;
      for (size_t k = i; k < painter.Map.size() && (k == i || painter.Map[k].Anchor < 0); ++k) {
        last = k;
        const THtFallbackSeg& seg = painter.Map[k];
        for (int32_t c = seg.Start; c < seg.Start + seg.Count; ++c)
          ink = ink || !SpaceOrTab(text[static_cast<size_t>(c - 1)]);
      }
      const THtFallbackSeg& end = painter.Map[last];
      const float groupEnd = painter.Map[i].Anchor + painter.Map[i].RunWidth + spacingPx * static_cast<float>(end.Start + end.Count - 1);
      e = groupEnd;
      any = true;
      if (ink) {
        eInk = groupEnd;
        anyInk = true;
      }
      i = last + 1;
    }
    if (!anyInk) eInk = e;
    int32_t trailing = 0;
    while (trailing < n && SpaceOrTab(text[static_cast<size_t>(n - 1 - trailing)])) ++trailing;
    const float plain = MeasurePlain(Font, text, n, P, u, spacingPx);
    const float plainInk = trailing >= 1 ? MeasurePlain(Font, text, n - trailing, P, u, spacingPx) : plain;
    if (any && std::min(std::fabs(e - BoxWidth), std::fabs(eInk - BoxWidth)) >
                   std::min(std::fabs(plain - BoxWidth), std::fabs(plainInk - BoxWidth)))
      return false;
  }
  int32_t current = -1;
  bool mapped = false;
  try {
    for (const THtPaintPiece& piece : painter.Pieces) {
      if (piece.Count <= 0) continue;
      if (piece.Face != current || !mapped) {
        current = piece.Face;
        mapped = true;
        const auto& handle = current >= 0 ? Font.FMapFaces[static_cast<size_t>(current)].Handle : Font.Font;
        DC.SelectTextFont(handle);
        Font.FFontDC.Select(handle);
      }
      const int32_t y = current >= 0 ? main.Ascent - Font.FMapFaces[static_cast<size_t>(current)].Ascent : 0;
      const int32_t x = Round(piece.X) + SpreadShare(Spacing, 0, piece.Start - 1);
      DrawRun(DC, Font.FFontDC, std::u16string_view(text).substr(static_cast<size_t>(piece.Start - 1)), piece.Count,
              false, Editor, x, y, false, P, Spacing);
    }
  } catch (...) {
    DC.SelectTextFont(Font.Font);
    Font.ReselectFont();
    throw;
  }
  DC.SelectTextFont(Font.Font);
  Font.ReselectFont();
  return true;
}

bool TryPainterDraw(THtCanvasGDI& DC, THtFontGDI& Font, THtFont* Meter, std::u16string_view Text, int32_t Count,
                    float BoxWidth, bool Editor, THtCharPlacement& P, float Spacing) {
  return Meter && DrawWithPainter(DC, Font, Meter, Text, Count, BoxWidth, Editor, P, Spacing);
}

bool TryLinkedDraw(THtCanvasGDI& DC, THtFontGDI& Font, std::u16string_view Text, int32_t Count, float BoxWidth,
                   bool Editor, THtCharPlacement& P, float Spacing) {
  if (Count <= 0 || !(Font.Height() > 0) || Font.FTallCellAscent != 0 || HasRtlText(Text, Count)) return false;
  const std::u16string_view text = Text.substr(0, std::min(Text.size(), static_cast<size_t>(Count)));
  return NeedsLinkedDraw(Font, text) && DrawWithPainter(DC, Font, &Font, text, Count, BoxWidth, Editor, P, Spacing);
}

// --- the linked-drawing decision ---

bool IsCJKChar(char16_t C) {
  return (C >= 0x1100 && C <= 0x11FF) || (C >= 0x3041 && C <= 0x3096) || (C >= 0x309D && C <= 0x309F) ||
         (C >= 0x30A1 && C <= 0x30FA) || (C >= 0x30FC && C <= 0x30FF) || (C >= 0x3105 && C <= 0x312F) ||
         (C >= 0x3131 && C <= 0x318E) || (C >= 0x3400 && C <= 0x4DBF) || (C >= 0x4E00 && C <= 0x9FFF) ||
         (C >= 0xAC00 && C <= 0xD7A3) || (C >= 0xF900 && C <= 0xFA6D) || (C >= 0xFA70 && C <= 0xFAD9);
}

bool AllCJK(std::u16string_view Text) {
  return !Text.empty() && std::all_of(Text.begin(), Text.end(), [](char16_t c) { return IsCJKChar(c); });
}

bool NeedsLinkCheck(THtFontGDI& Font, std::u16string_view Text) {
  if (Text.empty()) return false;
  if (HasHanSlot(Font, Text)) return true;
  Font.ReselectFont();
  std::vector<uint16_t> glyphs;
  if (!Font.FFontDC.GlyphIndices(Text, glyphs)) return true;
  for (size_t i = 0; i < Text.size(); ++i)
    if (glyphs[i] == platform::text::kMissingGlyph && !IsCJKChar(Text[i])) return true;
  return false;
}

bool RunIsLinked(THtFontGDI& Font, std::u16string_view Text) {
  if (HasHanSlot(Font, Text)) return true;
  if (AllCJK(Text)) return false;
  String key = platform::AsciiToString(std::to_string(Font.Weight() + (Font.Style().Contains(hfsItalic) ? 1000 : 0)));
  key += u'|';
  key += Text;
  if (Font.FLinkedRuns)
    if (auto* verdict = static_cast<THtGdiRunVerdict*>(Font.FLinkedRuns->GetObject(key))) return verdict->Linked;
  bool linked = false;
  const THtGdiMapPieces pieces = FontLinkPieces(Font, Text, linked);
  auto verdict = std::make_unique<THtGdiRunVerdict>();
  verdict->Linked = linked && std::any_of(pieces.begin(), pieces.end(), [](const THtGdiMapPiece& p) {
                      return !p.Family.empty() || p.Slot;
                    });
  const bool answer = verdict->Linked;
  if (!Font.FLinkedRuns) Font.FLinkedRuns = std::make_unique<THtStringList>(kLinkedRunsCapacity, true);
  if (Font.FLinkedRuns->Count() > kMaxLinkedVerdicts) Font.FLinkedRuns->Clear(kLinkedRunsCapacity);
  Font.FLinkedRuns->AddObject(key, verdict.release());
  return answer;
}

bool NeedsLinkedDraw(THtFontGDI& Font, std::u16string_view Text) {
  if (!NeedsLinkCheck(Font, Text)) return false;
  const String text(Text);
  THtTextRuns runs;
  THtCanvas::ClassInfo.SplitString(text, &runs, &THtTextRun::ClassInfo, true);
  for (int32_t i = 0; i < runs.Count(); ++i) {
    const THtTextRun* run = runs.GetRun(i);
    if (run->Count <= 0 || run->Start < 1) continue;
    if (RunIsLinked(Font, std::u16string_view(text).substr(static_cast<size_t>(run->Start - 1),
                                                          static_cast<size_t>(run->Count))))
      return true;
  }
  return false;
}

}  // namespace vyk
