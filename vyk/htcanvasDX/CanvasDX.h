// THtCanvasDX: the second canvas family's canvas, drawing through the accelerated
// drawing interface (vyk/htdirect2d.h; its objects stand in over cairo, DX*.h). A
// scene paints either into a window, through a swap chain whose back buffer is the
// target of a device context, or into a device's pixels (a surface, a caller's
// graphics object's surface, or a THtBitmapDX back buffer), through a DC render target
// bound to them for the scene. The canvas keeps its own state stack beside the base's
// matrix stack (clips and layers pushed per saved state), snaps coordinates to device
// pixels under plain scales, caches gradient and image brushes on the brush objects,
// bitmaps for drawing on the images, and shadow tiles in its blur cache.
//
// Text is laid out and drawn through the text interface's stand-ins (DXWrite*.h) with
// fonts of the family (FontDX.h); its recording canvas prints and exports pages
// measured this way (MetaCanvasDX.h).
//
// A window scene names the window by Scene.Window, the address of the
// platform::graphics::TSurface that shows the window's pixels.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/graphics/GraphicsTypes.h"
#include "vyk/htcanvas/Canvas.h"

namespace platform {
class TBitmap;
namespace graphics {
class TPaintTarget;
class TSurface;
}  // namespace graphics
}  // namespace platform

namespace vyk {

class TDXRenderTarget;
class TDXSwapChain;
class TDXBrush;
struct TDXStrokeStyle;
class TDXBlurCache;
class TDXCustomTextRenderer;
class TDWriteTextLayout;
class THtImageDX;
class THtPathDX;
class THtBitmapDX;

// The clips, transform changes and layers of one saved state.
struct THtDXState {
  int32_t ClipCount = 0;
  int32_t TransformCount = 0;
  int32_t PushedLayerCount = 0;
};

// The themed button elements of check boxes and radio buttons.
enum class THtThemedButton : uint8_t {
  CheckBoxUncheckedNormal,
  CheckBoxUncheckedHot,
  CheckBoxUncheckedPressed,
  CheckBoxUncheckedDisabled,
  CheckBoxCheckedNormal,
  CheckBoxCheckedHot,
  CheckBoxCheckedPressed,
  CheckBoxCheckedDisabled,
  RadioButtonUncheckedNormal,
  RadioButtonUncheckedHot,
  RadioButtonUncheckedPressed,
  RadioButtonUncheckedDisabled,
  RadioButtonCheckedNormal,
  RadioButtonCheckedHot,
  RadioButtonCheckedPressed,
  RadioButtonCheckedDisabled,
};

// The element of a check box (or radio button) in a state: disabled wins over
// active, active over hover.
THtThemedButton HtThemedButton(bool Radio, bool Checked, bool Active, bool HOver, bool Disabled);

// Where a check box or radio button is drawn: a bitmap of Width x Height device
// pixels, the face drawn into Face of it (bitmap pixels) at Scale, the bitmap drawn
// into Dest.
struct THtButtonLayout {
  int32_t Width = 0, Height = 0;
  TRectF Face;
  float Scale = 1;
  TRectF Dest;
};
// A check box: the box rounded and grown by two pixels, at DPI, moved up a pixel.
THtButtonLayout HtCheckLayout(const TRectF& R, int32_t DPI);
// A radio button: the box rounded, at its own size.
THtButtonLayout HtRadioLayout(const TRectF& R);

class THtCanvasDXClass : public THtCanvasClassInfo {
 public:
  using THtCanvasClassInfo::THtCanvasClassInfo;

  // --- fonts and text (TextDX.cpp) ---
  // The unit's installed-family list, lower-cased; made at start-up.
  THtStringList* AllFonts() const override;
  THtFontClass FontClass() const override;
  // The recording canvas of this family.
  THtCanvasClass PrintCanvasClass() const override;
  // The process's collection, bound to the class that asks first.
  THtFontCollection* SharedFontCollection() const override;
  THtFontCollection* CreateFontCollection() const override;
  // The installed families' English names.
  void GetFonts(TFastStringList& List) const override;
  // Characters AFirstChar .. AFirstChar + ALength - 1 (1-based, -1 to the end) laid out
  // as one line; ignorable characters count as absent, and every character adds the
  // letter spacing. 0 when the canvas cannot be set up, or for a font of another class.
  float MeasureString(const String& s, THtFont* Font, const THtTextStyle& TextStyle, float Scale, int32_t AFirstChar,
                      int32_t ALength) const override;

  THtBrushClass BrushClass() const override;
  THtImageClass ImageClass() const override;
  THtPathClass PathClass() const override;
  THtBitmapClass BitmapClass() const override;
  THtCanvasFlags GetFlags() const override;
  // The path's fill, as its geometry stands, flattened within 2 units.
  bool PointInPath(float X, float Y, THtPath* Path) const override;
  // A stroke of width w along the path's geometry.
  bool PointOnPath(float X, float Y, THtPath* Path, float w) const override;
};

class THtCanvasDX : public THtCanvas {
  HT_CANVAS_CLASS(THtCanvasDX, THtCanvasDXClass)
 public:
  THtCanvasDX();
  ~THtCanvasDX() override;

  // Whether the canvas can be set up here (the helper's answer, decided once).
  static bool IsDirectXSupported();

  // --- scenes, state and transforms (CanvasDX.cpp) ---
  // Nothing when the canvas cannot be set up. Raises platform::com::EOleSysError when
  // a device-context scene names no pixels to bind to.
  void BeginScene(const THtCanvasScene& AScene) override;
  // Closes the scene's own state; drawing after it keeps the matrix.
  void BeforeEndScene() override;
  // A lost target or removed device is no error: the next scene makes new ones. Other
  // failures raise platform::com::EOleSysError.
  void EndScene() override;
  // A scene start on a target already bound; kept for callers that bind themselves.
  void BeginScene2(const TRect& AViewPort, const TRect& AClipRect, float OffsetX, float OffsetY, float AScale);
  void SaveState() override;
  void RestoreState() override;
  void IntersectClip(const TRectF& R) override;
  void IntersectClip(THtPath* ClipPath) override;
  // The image's alpha masks what is drawn until the state is restored.
  void IntersectClip(THtImage* ClipImage);
  void SetClip(const TRectF& R) override;
  void SetSmoothingMode(bool Smooth) override;
  void MatrixTransform(const THtMatrixData& M, bool Add) override;
  float CurrentScale() override;
  THtMatrixData* CurrentMatrix() override;
  // Alpha 0 clears opaque.
  void Clear(uint32_t AColor) override;
  // Raises platform::Exception: printing goes through the print canvas class.
  bool Print(void* PrintDialog, const String& Title) override;

  // --- strokes, fills and brushes (StrokesDX.cpp) ---
  void DrawPath(THtPen* Pen, THtPath* Path) override;
  void FillPath(THtBrush* Brush, THtPath* Path) override;
  void DrawLine(THtPen* Pen, float x1, float y1, float x2, float y2) override;
  void DrawArc(THtPen* Pen, float X, float Y, float w, float h, float StartAngle, float SweepAngle) override;
  void FillEllipse(THtBrush* Brush, float X, float Y, float w, float h) override;
  void DrawEllipse(THtPen* Pen, float X, float Y, float w, float h) override;
  void FillRectangle(THtBrush* Brush, float X, float Y, float w, float h) override;
  void DrawRectangle(THtPen* Pen, float X, float Y, float w, float h) override;
  void RoundRect(THtPen* Pen, const TRectF& R, float RadiusX, float RadiusY) override;
  void FillRoundRect(THtBrush* Brush, const TRectF& R, float RadiusX, float RadiusY) override;
  using THtCanvas::DrawRectangle;
  using THtCanvas::FillRectangle;

  // Pixel snapping under the current matrix.
  float SnapLength(float X) const;
  float SnapCoord(float X, bool Half) const;
  float SnapWidth(float X) const;
  // The stroke style of a pen: the canvas's default one for plain solid pens.
  std::shared_ptr<const TDXStrokeStyle> GetStrokeStyle(const THtPen& Pen) const;
  // The brush to draw with: the shared solid brush set to the colour, or the
  // gradient or image brush cached on the brush object.
  std::shared_ptr<TDXBrush> GetDXBrush(THtBrush* Brush);
  std::shared_ptr<TDXBrush> CreateLinearBrush(THtBrush& Brush);
  std::shared_ptr<TDXBrush> CreateRadialBrush(THtBrush& Brush);
  // None without an image or a bitmap for it.
  std::shared_ptr<TDXBrush> CreateImageBrush(THtBrush& Brush);

  // --- images and control glyphs (ImagesDX.cpp) ---
  void DrawImage(THtImage* Image, const TRectF& R, float Opacity) override;
  void TileImage(THtImage* Image, float TileWidth, float TileHeight, const TRectF& R, const TPointF& Origin,
                 bool RepeatX, bool RepeatY, float Opacity, float Radius) override;
  // SrcR of a bitmap of this family into DestR at Opacity.
  void DrawBitmap(THtBitmap* B, const TRectF& DestR, const TRect& SrcR, float Opacity) override;
  void DrawCheck(const TRectF& R, int32_t DPI, bool Checked, bool Active, bool HOver, bool Disabled) override;
  void DrawRadio(const TRectF& R, int32_t DPI, bool Checked, bool Active, bool HOver, bool Disabled) override;
  // Gives the image a bitmap for drawing at W x H device pixels, unless the one it
  // has serves.
  void RealizeImage(THtImageDX& Image, int32_t W, int32_t H);

  // --- text (TextDX.cpp) ---
  void DrawString(const String& s, const TRectF& R, THtFont* Font, const THtTextStyle& TextStyle, int32_t AFirstChar,
                  int32_t ALength) override;
  void DrawStringEx(const String& s, const TRectF& R, THtFont* Font, const THtTextStyle& TextStyle,
                    std::span<const float> ASpacing, THtBrush* AFill, THtPen* AStroke, int32_t AFirstChar,
                    int32_t ALength) override;
  THtTextObject* CreateTextObject(const String& s, THtFont* Font, const THtTextStyle& TextStyle, const TRectF& R,
                                  int32_t AFirstChar, int32_t ALength) override;
  void DrawTextObject(THtTextObject* TextObject, const TRectF& R, THtFont* Font) override;
  // A decoration line from x1 to x2 at y, UnderlineHeight wide.
  void DrawDecoration(float x1, float y, float x2, TCSSTextDecorationStyle Style, uint32_t Color, THtFont* Font);
  static std::shared_ptr<const TDXStrokeStyle> DecorationStrokeStyle(TCSSTextDecorationStyle Style);
  // The characters in logical order, glyph by glyph; false when they could not be.
  bool DrawGlyphRuns(const String& s, const TRectF& R, THtFont* Font, const THtTextStyle& TextStyle,
                     int32_t AFirstChar, int32_t ALength);
  // The layout of the last string drawn.
  TDWriteTextLayout* TextLayout() const { return FTextLayout.get(); }
  TDXCustomTextRenderer& Renderer() { return *FRenderer; }

  // --- shadows and blur (ShadowsDX.cpp) ---
  void DrawShadow(THtPath* Path, const THtShadowProps& Props) override;
  void BlurRect(const TRectF& R, THtPath* BorderPath, float BlurRadius) override;

  // --- what the scene runs on ---
  TDXRenderTarget* Context() const { return FContext; }
  TDXSwapChain* SwapChain() const;
  TDXBlurCache* BlurCache() const { return FBlurCache.get(); }
  uint64_t ContextVersion() const { return FContextVersion; }
  bool Smoothing() const { return FSmoothing; }
  size_t StateDepth() const { return StateStack.size(); }
  const std::shared_ptr<platform::graphics::TSurface>& FrameCopy() const { return FBuffer; }

 private:
  friend class THtCanvasDXClass;
  friend class TDXCustomTextRenderer;

  // The target's transform for the current matrix: the bind matrix after it.
  void ApplyCurrentMatrix();
  // The solid brush set to Color.
  TDXBrush& SetSolidColor(uint32_t Color);
  // The path's geometry: its own for paths of this family, else one built from its
  // record form (kept in Scratch).
  static THtPathDX* GeometryPath(THtPath* Path, std::unique_ptr<THtPathDX>& Scratch);
  void DrawSmallShadow(THtPath* Path, const THtShadowProps& Props);
  void DrawSlicedShadow(const TRectF& Box, THtPath* Path, const THtShadowProps& Props);
  // The face of a check box or radio button drawn into a bitmap, which is drawn where
  // the layout says.
  void DrawThemedButton(THtThemedButton Element, const THtButtonLayout& Layout);

  platform::graphics::TPaintTarget* FCanvas = nullptr;
  TDXRenderTarget* FContext = nullptr;
  std::vector<THtDXState> StateStack;
  TRect FLastClipRect;
  uint64_t FWindowDC = 0;
  std::shared_ptr<TDXBrush> FDXSolidBrush;
  uint64_t FContextVersion = 0;
  THtMatrixData FBindMatrix;
  bool FHasBindMatrix = false;
  std::unique_ptr<TDXRenderTarget> FDeviceContext;
  uint32_t FLastSolidColor = 0;
  std::unique_ptr<TDXRenderTarget> FDCTarget;
  std::shared_ptr<platform::graphics::TSurface> FBuffer;
  bool FNeedRestoreState = false;
  std::shared_ptr<const TDXStrokeStyle> FPenStyle;
  std::unique_ptr<TDXBlurCache> FBlurCache;
  bool FSmoothing = false;
  std::unique_ptr<TDXSwapChain> FSwapChain;
  std::unique_ptr<TDXSwapChain> FSwapChain1;
  bool FSwapChainRecreated = false;
  std::unique_ptr<TDWriteTextLayout> FTextLayout;
  std::unique_ptr<TDXCustomTextRenderer> FRenderer;
};

// The next stamp of a target made or bound: never the same twice in a process.
uint64_t HtNextContextVersion();

// A bitmap for the target with the pixels of a 32-bit premultiplied runtime bitmap:
// all of them, or those of Rect (clipped); none without pixels.
std::shared_ptr<platform::graphics::TSurface> HtBitmapToD2D(platform::TBitmap& Bitmap);
std::shared_ptr<platform::graphics::TSurface> HtBitmapRectToD2D(platform::TBitmap& Bitmap, const TRect& Rect);

}  // namespace vyk
