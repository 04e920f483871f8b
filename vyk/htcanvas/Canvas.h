// THtCanvas: the abstract drawing surface. Everything the library paints goes
// through it, and every back end (recording, SVG, raster, device, PDF) derives from
// it. The base keeps the state all back ends share (page set-up, the scene, the
// current and reverse matrices with their save stack, the reusable pen and brush,
// the image colour matrix) and gives a default for most operations, so that a back
// end overrides only what its device does natively.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "platform/rtl/String.h"
#include "vyk/htcanvas/CanvasClass.h"
#include "vyk/htcanvas/CanvasScene.h"
#include "vyk/htcanvas/CssSeams.h"
#include "vyk/htcanvas/MatrixData.h"
#include "vyk/htcanvas/forward.h"
#include "vyk/htutils/Geometry.h"
#include "vyk/htutils/Object.h"

namespace platform {
class TStream;
}  // namespace platform

namespace vyk {

using platform::String;

// A 5 x 5 matrix applied to image colours.
struct THtColorMatrix {
  float M[5][5] = {};
};
using PHtColorMatrix = THtColorMatrix*;

// The state stack keeps the matrix only: no clip, opacity, pen or smoothing.
struct THtCanvasState {
  THtMatrixData M;
};

// Back ends that render PDF pages call it.
using TRenderPDFPageEvent = std::function<void(THtCanvas* Sender)>;

class THtCanvas : public TObject {
 public:
  static const THtCanvasClassOf<THtCanvas> ClassInfo;
  virtual THtCanvasClass ClassType() const { return &ClassInfo; }

  // DPI 96, scale 1, one page across and down, orientation coDefault; the matrices
  // are zero until the first BeginScene.
  THtCanvas();
  ~THtCanvas() override;

  // --- virtual operations, in slot order; the class-level slots sit on ClassType() ---
  // Operations marked abstract raise EAbstractError: every back end provides them.

  // 1
  virtual THtPage* GetPage(int32_t Index);
  // 2: tiles R with copies of the image; the default drawing comes with image drawing.
  virtual void TileImage(THtImage* Image, float TileWidth, float TileHeight, const TRectF& R, const TPointF& Origin,
                         bool RepeatX, bool RepeatY, float Opacity, float Radius);
  // 23: the scene's placement goes to RootMatrix; the current matrix starts at the
  // identity and the state stack empty.
  virtual void BeginScene(const THtCanvasScene& AScene);
  // 24, 25, 26
  virtual void BeforeEndScene() {}
  virtual void EndScene() {}
  virtual void CachedDraw(void* Canvas, const TRectF& R, float DocOffsetX, float DocOffsetY, uint32_t BackgroundColor,
                          float ADocScale);
  // 27, 28: an unbalanced RestoreState is ignored. Back ends that keep device state
  // push and pop it in their overrides and call these.
  virtual void SaveState();
  virtual void RestoreState();
  // 29 to 34
  virtual void IntersectClip(const TRectF& R);
  virtual void IntersectClip(THtPath* ClipPath);
  virtual void SetClip(const TRectF& R);
  virtual void SetSmoothingMode(bool Smooth);
  virtual void SetSmoothingLevel(int32_t ALevel);
  virtual void SetCompositingMode(bool ModeOver);
  // 35, 36: abstract.
  virtual void DrawPath(THtPen* Pen, THtPath* Path);
  virtual void FillPath(THtBrush* Brush, THtPath* Path);
  // 37: DrawPath; the brush is for back ends that fill strokes.
  virtual void StrokePath(THtPen* Pen, THtBrush* Brush, THtPath* Path);
  // 40 to 47: shapes built as a path of the canvas's path class.
  virtual void DrawLine(THtPen* Pen, float x1, float y1, float x2, float y2);
  virtual void DrawArc(THtPen* Pen, float X, float Y, float w, float h, float StartAngle, float SweepAngle);
  virtual void FillEllipse(THtBrush* Brush, float X, float Y, float w, float h);
  virtual void DrawEllipse(THtPen* Pen, float X, float Y, float w, float h);
  virtual void FillRectangle(THtBrush* Brush, float X, float Y, float w, float h);
  virtual void DrawRectangle(THtPen* Pen, float X, float Y, float w, float h);
  virtual void RoundRect(THtPen* Pen, const TRectF& R, float RadiusX, float RadiusY);
  virtual void FillRoundRect(THtBrush* Brush, const TRectF& R, float RadiusX, float RadiusY);
  // 48 to 51: form-control faces and the wavy line; the default drawing comes with
  // widget drawing.
  virtual void DrawCheck(const TRectF& R, int32_t DPI, bool Checked, bool Active, bool HOver, bool Disabled);
  virtual void DrawRadio(const TRectF& R, int32_t DPI, bool Checked, bool Active, bool HOver, bool Disabled);
  virtual void DrawButton(const TRectF& R, int32_t DPI, bool Checked, bool Active, bool HOver, bool Disabled);
  virtual void DrawWavyLine(float x1, float y1, float x2, float y2, THtPen* Pen);
  // 52: abstract: ALength characters of s from AFirstChar (1-based) in R.
  virtual void DrawString(const String& s, const TRectF& R, THtFont* Font, const THtTextStyle& TextStyle,
                          int32_t AFirstChar, int32_t ALength);
  // 53: DrawString; spacing, fill and stroke are for back ends.
  virtual void DrawStringEx(const String& s, const TRectF& R, THtFont* Font, const THtTextStyle& TextStyle,
                            std::span<const float> ASpacing, THtBrush* AFill, THtPen* AStroke, int32_t AFirstChar,
                            int32_t ALength);
  // 54: none: the base has no text objects.
  virtual THtTextObject* CreateTextObject(const String& s, THtFont* Font, const THtTextStyle& TextStyle,
                                          const TRectF& R, int32_t AFirstChar, int32_t ALength);
  // 55 to 58
  virtual void DrawTextObject(THtTextObject* TextObject, const TRectF& R, THtFont* Font);
  virtual void DrawLink(const TRectF& R, const String& Href, bool IsAnchor);
  virtual void BeginLink(const String& Href, const String& Title);
  virtual void EndLink();
  // 59 to 61: each applies before the current transform; a unit scale and a zero
  // translation do nothing.
  virtual void ScaleTransform(float XScale, float YScale);
  virtual void TranslateTransform(float XOffset, float YOffset);
  // Degrees.
  virtual void RotateTransform(float Angle);
  // 62: with Add, M applies before the current transform; without, it replaces it.
  virtual void MatrixTransform(const THtMatrixData& M, bool Add);
  // 63, 64: the default drawing comes with shadows.
  virtual void DrawShadow(THtPath* Path, const THtShadowProps& Props);
  virtual void DrawTextShadow(const String& s, const TRectF& R, const THtTextStyle& TextStyle, THtFont* Font,
                              float HOffset, float VOffset, float Blur, uint32_t ShadowColor);
  // 65
  virtual void BlurRect(const TRectF& R, THtPath* BorderPath, float BlurRadius);
  // 66, 67: the default drawing comes with image drawing.
  virtual void DrawImage(THtImage* Image, const TRectF& R, float Opacity);
  virtual void FillImage(const TRectF& R, THtImage* Image, float OriginDeltaX, float OriginDeltaY,
                         TElementBackground* Background, float Opacity, float Radius);
  // 68
  virtual void DrawBitmap(THtBitmap* B, const TRectF& DestR, const TRect& SrcR, float Opacity);
  // 69, 70: the canvas's own pen and brush, reset to the arguments; callers neither
  // free them nor keep them across another GetPen or GetBrush.
  virtual THtPen* GetPen(uint32_t AColor, float AWidth);
  virtual THtBrush* GetBrush(uint32_t AColor);
  // 71
  virtual void SetImageColorMatrix(const THtColorMatrix& CM);
  // 72: starts over with one page.
  virtual void BeginPaging(float APageWidthMM, float APageHeightMM, int32_t ADPI, TCSSOrientation AOrientation);
  // 73
  virtual void EndPaging() {}
  // 74: appends a page of the page class, numbered from 1.
  virtual void NewPage(TCSSOrientation Orientation);
  // 75: nothing when there is no page.
  virtual void DeleteLastPage();
  // 76
  virtual bool Print(void* PrintDialog, const String& Title);
  // 77: creates the file (its errors pass) and hands it to SavetoPDFStream.
  virtual void SavetoPDF(const String& FileName);
  // 78
  virtual void SavetoPDFStream(platform::TStream& Stream);
  // 79: |a11| + |a12| of the current matrix.
  virtual float CurrentScale();
  // 80
  virtual THtMatrixData* CurrentMatrix();
  // 81: fills the areas to repaint with AColor in copy mode.
  virtual void Clear(uint32_t AColor);
  // 82: false: no fast rescaling.
  virtual bool FastScale(const THtCanvasScene& AScene, const TRectF& NewRect);

  // --- static operations ---
  void DrawRectangle(THtPen* Pen, const TRectF& R);
  void FillRectangle(THtBrush* Brush, const TRectF& R);
  // X times the scene's scale, rounded half to even.
  int32_t Scale(float X) const;
  // R mapped to device pixels, its edges rounded half to even, mapped back.
  void SnaptoPixels(TRectF& R) const;
  THtCanvas* G() { return this; }
  // R overlaps the clip rectangle and, when there are update rectangles, one of them.
  bool CanvasRectInView(const TRect& R) const;
  bool CanvasRectInView(const TRectF& R) const;
  bool DocumentRectInView(const TRectF& R);
  bool DocumentRectInViewPort(const TRectF& R);
  bool HasImageColorMatrix() const { return FImageColorMatrix != nullptr; }

  // The font module's service; none before it registers. The canvas holds one
  // reference until shut-down.
  static void RegisterFontService(std::shared_ptr<IHtFontService> AFontService);
  static std::shared_ptr<IHtFontService> FontService();

  // --- properties ---
  const TRenderPDFPageEvent& OnRenderPDFPage() const { return FOnRenderPDFPage; }
  void SetOnRenderPDFPage(TRenderPDFPageEvent Value) { FOnRenderPDFPage = std::move(Value); }
  int32_t PageWidthPixels() const { return FPageWidthPixels; }
  int32_t PageHeightPixels() const { return FPageHeightPixels; }
  void SetPageHeightPixels(int32_t Value) { FPageHeightPixels = Value; }
  bool Paged() const { return FPaged; }
  int32_t DPI() const { return FDPI; }
  void SetDPI(int32_t Value) { FDPI = Value; }
  int32_t PageCount() const { return static_cast<int32_t>(fPages.size()); }
  bool Cached() const { return FCached; }
  bool NeedCacheUpdate() const { return FNeedCacheUpdate; }
  void SetNeedCacheUpdate(bool Value) { FNeedCacheUpdate = Value; }
  // Back ends print each page as one picture.
  bool PrintAsBitmap() const { return FPrintAsBitmap; }
  void SetPrintAsBitmap(bool Value) { FPrintAsBitmap = Value; }
  int32_t HPages() const { return FHPages; }
  void SetHPages(int32_t Value) { FHPages = Value; }
  int32_t VPages() const { return FVPages; }
  void SetVPages(int32_t Value) { FVPages = Value; }
  TCSSOrientation MultipageOrientation() const { return FMultipageOrientation; }
  void SetMultipageOrientation(TCSSOrientation Value) { FMultipageOrientation = Value; }
  THtFontCollection* FontCollection() const { return FFontCollection; }
  void SetFontCollection(THtFontCollection* Value) { FFontCollection = Value; }
  float ScaleFactor() const { return Scene.Scale; }
  void SetScaleFactor(float Value) { Scene.Scale = Value; }
  const TRect& ClipRect() const { return Scene.ClipRect; }
  void SetClipRect(const TRect& Value) { Scene.ClipRect = Value; }
  float ScreenScale() const { return FScreenScale; }
  void SetScreenScale(float Value) { FScreenScale = Value; }
  float PageWidthMM() const { return FPageWidthMM; }
  void SetPageWidthMM(float Value);
  float PageHeightMM() const { return FPageHeightMM; }
  void SetPageHeightMM(float Value);

  // --- public fields ---
  // The transform in force when the scene began.
  THtMatrixData InitialMatrix;
  // The scene's placement: its viewport origin plus offset, then its scale.
  THtMatrixData RootMatrix;
  THtCanvasScene Scene;
  // The font that measured the text now being drawn, set by recorded-text replay
  // around its draw call; not owned.
  THtFont* MeasureFont = nullptr;

 protected:
  // The reverse matrix follows the current one.
  void SetCurrentMatrix(const THtMatrixData& M);

  int32_t FPageHeightPixels = 0;
  int32_t FPageWidthPixels = 0;
  float FPageWidthMM = 0;
  float FPageHeightMM = 0;
  int32_t FDPI = 96;
  bool FPaged = false;
  std::vector<std::unique_ptr<THtPage>> fPages;
  bool FCached = false;
  bool FNeedCacheUpdate = false;
  std::unique_ptr<THtColorMatrix> FImageColorMatrix;
  TRenderPDFPageEvent FOnRenderPDFPage;
  THtMatrixData FCurrentMatrix;
  THtMatrixData FReverseMatrix;
  // Grows, never shrinks.
  std::vector<THtCanvasState> FStateStack;
  int32_t FStateStackIndex = -1;
  std::unique_ptr<THtPen> FPen;
  std::unique_ptr<THtBrush> FSolidBrush;
  // Font cache of back ends; none until a back end makes one.
  std::unique_ptr<THtStringList> FFontDictionary;
  bool FPrintAsBitmap = false;
  // The last shadow tile, made by the first sliced shadow.
  std::unique_ptr<THtShadowCache> FShadowCache;

 private:
  TCSSOrientation FMultipageOrientation = coDefault;
  int32_t FVPages = 1;
  int32_t FHPages = 1;
  THtFontCollection* FFontCollection = nullptr;
  float FScreenScale = 1;
};

// The canvas class new documents draw with, stored by the default back end at start-up;
// none until one does.
extern THtCanvasClass HtDefaultCanvasClass;
// An optional override of the reference canvas class of the recording and SVG canvases.
extern THtCanvasClass HtRefCanvasClass;

}  // namespace vyk
