// THtCanvasGDI: the reference canvas. It measures text in a 1000-unit font space (its
// MeasureString gives the recording canvas of the HTML-to-PDF road every width), and it
// draws as a desktop device context does: aliased lines and fills on whole pixels with
// snapped coordinates, gradients rasterised in bands, triangle meshes, ellipses or
// per-pixel bitmaps, clips by paths and regions, and text as glyph runs in the font
// space, with fallback strategies for text the font cannot show.
//
// The device context is a graphics object of the graphics layer (cairo) on the scene's
// target, as for the raster canvas: a surface, a caller's graphics object, or a
// THtBitmapGP back buffer. What a device context selects beside its transform and clip
// (pen, brush, fill mode, text font and colour) is kept here and saved with it. The
// anti-aliased road (curved paths, ellipses, rounded rectangles while FAllowGDIP is on)
// draws on the same graphics object with smoothing.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "platform/graphics/GraphicsTypes.h"
#include "platform/graphics/StrokeStyle.h"
#include "vyk/htcanvas/Canvas.h"
#include "vyk/htcanvasGDIP/CanvasGP.h"

namespace platform {
namespace graphics {
class TGraphics;
class TGraphicsPath;
class TPaintTarget;
class TSurface;
}  // namespace graphics
namespace text {
class TDeviceFont;
struct TTextOutRecord;
}  // namespace text
}  // namespace platform

namespace vyk {

class THtFontGDI;
class THtPathGDI;
class THtPenGDI;

// Region kinds a clip box query answers.
enum THtRegionKind : uint8_t { rkError, rkNullRegion, rkSimpleRegion, rkComplexRegion };

class THtCanvasGDIClass : public THtCanvasClassInfo {
 public:
  using THtCanvasClassInfo::THtCanvasClassInfo;

  // Process-wide; this canvas adds no names to it.
  THtStringList* AllFonts() const override;
  THtPenClass PenClass() const override;
  THtFontClass FontClass() const override;
  THtImageClass ImageClass() const override;
  THtPathClass PathClass() const override;
  THtBitmapClass BitmapClass() const override;
  // THtMetaCanvasGDI: documents of this canvas print and export from its recordings.
  THtCanvasClass PrintCanvasClass() const override;
  // Process-wide, made on first use and kept.
  THtFontCollection* SharedFontCollection() const override;
  THtFontCollection* CreateFontCollection() const override;
  THtCanvasFlags GetFlags() const override;
  // The installed families, vertical ("@") faces left out.
  void GetFonts(TFastStringList& List) const override;
  // ALength characters of s from AFirstChar (1-based; -1: to the end) in the font's
  // 1000-unit space, scaled to canvas units. Scale is not used.
  float MeasureString(const String& s, THtFont* Font, const THtTextStyle& TextStyle, float Scale, int32_t AFirstChar,
                      int32_t ALength) const override;
  // "Font Awesome 5 Free" (any letter case) is the solid face.
  void DecodeFontFamily(String& Family) const override;
  // The point, rounded, in the path's region.
  bool PointInPath(float X, float Y, THtPath* Path) const override;
};

class THtCanvasGDI : public THtCanvas {
  HT_CANVAS_CLASS(THtCanvasGDI, THtCanvasGDIClass)
 public:
  THtCanvasGDI();
  ~THtCanvasGDI() override;

  // --- 6.110 slots ---
  void TileImage(THtImage* Image, float TileWidth, float TileHeight, const TRectF& R, const TPointF& Origin,
                 bool RepeatX, bool RepeatY, float Opacity, float Radius) override;
  // Raises platform::Exception "No canvas handle provided" without a target, and
  // EInvalidCast for a back buffer that is not a THtBitmapGP.
  void BeginScene(const THtCanvasScene& AScene) override;
  void DrawPath(THtPen* Pen, THtPath* Path) override;
  // The area the pen's stroke covers, painted with the brush.
  void StrokePath(THtPen* Pen, THtBrush* Brush, THtPath* Path) override;
  void DrawLine(THtPen* Pen, float x1, float y1, float x2, float y2) override;
  void DrawArc(THtPen* Pen, float X, float Y, float w, float h, float StartAngle, float SweepAngle) override;
  void DrawEllipse(THtPen* Pen, float X, float Y, float w, float h) override;
  void DrawRectangle(THtPen* Pen, float X, float Y, float w, float h) override;
  void DrawCheck(const TRectF& R, int32_t DPI, bool Checked, bool Active, bool HOver, bool Disabled) override;
  void DrawRadio(const TRectF& R, int32_t DPI, bool Checked, bool Active, bool HOver, bool Disabled) override;
  void DrawButton(const TRectF& R, int32_t DPI, bool Checked, bool Active, bool HOver, bool Disabled) override;
  void BlurRect(const TRectF& R, THtPath* BorderPath, float BlurRadius) override;
  void DrawImage(THtImage* Image, const TRectF& R, float Opacity) override;
  void DrawBitmap(THtBitmap* B, const TRectF& DestR, const TRect& SrcR, float Opacity) override;

  // --- 6.120 slots (FillsGDI.cpp) ---
  void EndScene() override;
  void SaveState() override;
  // Raises platform::Exception "Restore from empty GDI state stack" without a saved
  // state.
  void RestoreState() override;
  void IntersectClip(const TRectF& R) override;
  void IntersectClip(THtPath* ClipPath) override;
  void SetClip(const TRectF& R) override;
  void SetSmoothingMode(bool Smooth) override;
  void FillPath(THtBrush* Brush, THtPath* Path) override;
  void FillEllipse(THtBrush* Brush, float X, float Y, float w, float h) override;
  void FillRectangle(THtBrush* Brush, float X, float Y, float w, float h) override;
  void RoundRect(THtPen* Pen, const TRectF& R, float RadiusX, float RadiusY) override;
  void MatrixTransform(const THtMatrixData& M, bool Add) override;
  // Outside the shadow's own box only.
  void DrawShadow(THtPath* Path, const THtShadowProps& Props) override;
  // Nothing: false.
  bool Print(void* PrintDialog, const String& Title) override;

  // --- 6.111 slots (TextGDI.cpp) ---
  void DrawString(const String& s, const TRectF& R, THtFont* Font, const THtTextStyle& TextStyle, int32_t AFirstChar,
                  int32_t ALength) override;
  void DrawStringEx(const String& s, const TRectF& R, THtFont* Font, const THtTextStyle& TextStyle,
                    std::span<const float> ASpacing, THtBrush* AFill, THtPen* AStroke, int32_t AFirstChar,
                    int32_t ALength) override;

  using THtCanvas::DrawRectangle;
  using THtCanvas::FillRectangle;

  // --- the device context ---
  platform::graphics::TGraphics* CanvasHandle() const { return FCanvasHandle; }
  // A state token; RestoreDC returns to it, the selections included.
  uint32_t SaveDC();
  // False for a token that is not saved.
  bool RestoreDC(uint32_t Token);
  void SelectNullPen();
  void SelectNullBrush();
  // The stock device pen (one device pixel) in a colour; the alpha byte is not used.
  void SelectDCPen(uint32_t Color);
  // The stock device brush in a colour; the alpha byte is not used.
  void SelectDCBrush(uint32_t Color);
  void SetPolyFillWinding(bool Winding) { FDC.Winding = Winding; }
  // The rectangle's inside with the brush, its outline with the pen (whole units).
  void DCRectangle(int32_t L, int32_t T, int32_t R, int32_t B);
  void DCEllipse(int32_t L, int32_t T, int32_t R, int32_t B);
  // The path's figures with the brush by the fill mode, then outlined with the pen.
  void DCFillPath(const platform::graphics::TGraphicsPath& Path);
  void DCStrokePath(const platform::graphics::TGraphicsPath& Path);
  // A line from A to B with the pen; a pen one device pixel wide takes the pixel at A
  // and leaves the one at B, as desktop lines do.
  void DCLine(const TPoint& A, const TPoint& B);
  // The clip box in logical units, swapped pairs put in order and then widened by
  // Margin; rkError never happens on this device.
  THtRegionKind GetNormalClipBox(TRect& Box, int32_t Margin) const;
  // Whether a path surely lies outside the clip (see IntersectClip).
  bool PathOutsideClip(THtPathGDI& Path) const;
  void ResetWorldTransform();

  // --- text output on the device context ---
  // The font ExtTextOut draws with; the font before.
  std::shared_ptr<platform::text::TDeviceFont> SelectTextFont(std::shared_ptr<platform::text::TDeviceFont> Font);
  const std::shared_ptr<platform::text::TDeviceFont>& TextFont() const { return FDC.TextFont; }
  // The colour ExtTextOut draws in (its alpha is used).
  void SetTextColor(uint32_t Color) { FDC.TextColor = Color; }
  // Glyphs from (X, Y) (the top of the cell), each Advances[i] after the one before,
  // in the text colour.
  virtual void ExtTextOutGlyphs(int32_t X, int32_t Y, std::span<const uint32_t> Glyphs, std::span<const int32_t> Advances,
                        std::span<const int32_t> OffsetsX = {}, std::span<const int32_t> OffsetsY = {});
  // A record of the string-drawing call at (X, Y), its advances as they stand.
  void ReplayTextRecord(const platform::text::TTextOutRecord& Record, int32_t X, int32_t Y);

  // --- pixel snapping (half away from zero) ---
  int32_t SnapStart(float V) const;
  int32_t SnapEnd(float V) const;

  // --- fills (FillsGDI.cpp, GradientsGDI.cpp) ---
  void FillPathGDI(THtBrush* Brush, THtPath* Path);
  void FillWithGradientFill(THtBrush* Brush, THtPathGDI& Path);
  void FillRadialEllipses(THtBrush* Brush, THtPathGDI& Path);
  void FillGradientBitmap(THtBrush* Brush, THtPathGDI& Path, bool Radial);
  // The stock null pen, the fill mode of the path, the path as the clip.
  void ClipToPath(THtPathGDI& Path);

  // --- pens ---
  // The pen's device pen (its dashes rebuilt for the current scale), or the stock
  // device pen in its colour.
  void SelectStrokePen(THtPen* Pen);
  void SelectFillBrush(THtBrush* Brush);

  // Readies a canvas of this class for a printer: plain drawing (no anti-aliased road)
  // on a device that may not blend.
  static void PrepareForPrinter(THtCanvas& Canvas);

  // --- fields ---
  // Scratch placement of every text output.
  THtCharPlacement FCP;
  // One SaveDC token per open SaveState; 0: no device state saved for the level.
  std::vector<uint32_t> StateStack;
  bool FSmoothing = true;
  // Curves, ellipses and rounded rectangles may take the anti-aliased road.
  bool FAllowGDIP = true;
  // The device is a printer: translucent pictures blend only when it blends.
  bool PrintMode = false;
  // The device blends translucent pictures (a printer may not).
  bool FShadeBlendCaps = true;

 protected:
  struct TDCState {
    // None: the null pen.
    std::optional<platform::graphics::TStrokeStyle> Pen;
    // None: the null brush.
    std::optional<uint32_t> Brush;
    bool Winding = false;
    std::shared_ptr<platform::text::TDeviceFont> TextFont;
    uint32_t TextColor = 0xFF000000;
  };

  // The device context drawn on; set by BeginScene.
  platform::graphics::TGraphics* FCanvasHandle = nullptr;
  uint32_t FSavedState = 0;
  TDCState FSaveDC;
  TDCState FDC;
  std::vector<std::pair<uint32_t, TDCState>> FDCStack;

 private:
  friend class TGdiPlusRoad;
  // The scene's back buffer (which must be a THtBitmapGP); none without one.
  THtBitmapGP* SceneBitmap() const;
  void PolyDrawPath(THtPen* Pen, THtPathGDI& Path);
  // The pen that widens a path by the pen's width; false when it cannot be made.
  bool CreateWidenPen(THtPen* Pen, platform::graphics::TStrokeStyle& Widen) const;
  void DrawControl(int32_t Kind, const TRectF& R, int32_t DPI, bool Checked, bool Active, bool HOver, bool Disabled);

  platform::graphics::TPaintTarget* Canvas = nullptr;
  std::unique_ptr<platform::graphics::TGraphics> FOwnedDC;
  bool FExternalDC = false;
};

// Anti-aliased drawing for one operation: the canvas's state saved, the transform
// kept, smoothing as the canvas wants it; everything restored when it goes.
class TGdiPlusRoad {
 public:
  explicit TGdiPlusRoad(THtCanvasGDI& Canvas);
  ~TGdiPlusRoad();
  TGdiPlusRoad(const TGdiPlusRoad&) = delete;
  TGdiPlusRoad& operator=(const TGdiPlusRoad&) = delete;

  platform::graphics::TGraphics& G() { return *FG; }

 private:
  THtCanvasGDI& FCanvas;
  platform::graphics::TGraphics* FG;
  uint32_t FToken;
};

// The shared collection when it has been made; none otherwise.
THtFontCollection* HtGDISharedFontCollectionIfMade();
// Module shut-down: the shared collection and the family list.
void FreeCanvasGDIShared();

// The point at Angle degrees on the circle, rounded.
TPoint ArcPoint(float Angle, const TPoint& Centre, int32_t Radius);

}  // namespace vyk
