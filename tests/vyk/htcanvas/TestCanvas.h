// A canvas for drawing tests: every call it receives becomes one line of readable
// text in Log, then the base behaviour runs, so a test sees both the call and what
// the base made of it (calls made from inside another call are indented under it).
// Its path class writes figures as short path text. Abstract slots only log.
#pragma once

#include <string>

#include "vyk/htcanvas/Brush.h"
#include "vyk/htcanvas/Canvas.h"
#include "vyk/htcanvas/Path.h"
#include "vyk/htcanvas/Pen.h"

namespace tests {

using vyk::String;
using vyk::THtBrush;
using vyk::THtMatrixData;
using vyk::THtPath;
using vyk::THtPen;
using vyk::TPointF;
using vyk::TRect;
using vyk::TRectF;

// Figures as text: "M x y", "L x y", "A x y w h start sweep", "C x y x y x y", "Z";
// "T <matrix>" for a transform. Bounds are those of every point written.
class TTestPath : public THtPath {
  HT_PATH_CLASS(TTestPath)
 public:
  explicit TTestPath(bool AForClip) : THtPath(AForClip) {}

  void Clear() override;
  THtPath* Clone() const override;
  void CloseFigure() override;
  void AddArc(float X, float Y, float w, float h, float StartAngle, float SweepAngle, float Width) override;
  void AddBeziers(std::span<const TPointF> Points) override;
  void AddPath(THtPath* APath) override;
  void GetBounds(TRectF& R, const THtMatrixData* M) override;
  void Transform(const THtMatrixData& M) override;
  void MoveTo(float CX, float CY) override;
  void LineTo(float X, float Y) override;
  bool Empty() const override { return Text.empty(); }

  std::string Text;

 private:
  void Add(const std::string& Piece);
  void Take(float X, float Y);

  bool FHasPoints = false;
  TRectF FBounds;
};

// The class-level operations of the test canvas: its path class, a fixed font list
// and a stand-in measure (10 units a character, times Scale).
class TTestCanvasClass : public vyk::THtCanvasClassInfo {
 public:
  using THtCanvasClassInfo::THtCanvasClassInfo;

  vyk::THtStringList* AllFonts() const override;
  vyk::THtPathClass PathClass() const override { return &TTestPath::ClassInfo; }
  float MeasureString(const String& s, vyk::THtFont* Font, const vyk::THtTextStyle& TextStyle, float Scale,
                      int32_t AFirstChar, int32_t ALength) const override;
};

class TTestCanvas : public vyk::THtCanvas {
  HT_CANVAS_CLASS(TTestCanvas, TTestCanvasClass)
 public:
  using THtCanvas::DrawRectangle;
  using THtCanvas::FillRectangle;

  std::string Log;

  // The log so far, emptied.
  std::string TakeLog();

  // Protected state, for checks.
  const THtMatrixData& ReverseMatrix() const { return FReverseMatrix; }
  int32_t StateStackIndex() const { return FStateStackIndex; }
  size_t StateStackLength() const { return FStateStack.size(); }
  THtPen* OwnPen() const { return FPen.get(); }
  THtBrush* OwnBrush() const { return FSolidBrush.get(); }
  const vyk::THtColorMatrix* ImageColorMatrix() const { return FImageColorMatrix.get(); }

  vyk::THtPage* GetPage(int32_t Index) override;
  void TileImage(vyk::THtImage* Image, float TileWidth, float TileHeight, const TRectF& R, const TPointF& Origin,
                 bool RepeatX, bool RepeatY, float Opacity, float Radius) override;
  void BeginScene(const vyk::THtCanvasScene& AScene) override;
  void BeforeEndScene() override;
  void EndScene() override;
  void CachedDraw(void* Canvas, const TRectF& R, float DocOffsetX, float DocOffsetY, uint32_t BackgroundColor,
                  float ADocScale) override;
  void SaveState() override;
  void RestoreState() override;
  void IntersectClip(const TRectF& R) override;
  void IntersectClip(THtPath* ClipPath) override;
  void SetClip(const TRectF& R) override;
  void SetSmoothingMode(bool Smooth) override;
  void SetSmoothingLevel(int32_t ALevel) override;
  void SetCompositingMode(bool ModeOver) override;
  void DrawPath(THtPen* Pen, THtPath* Path) override;
  void FillPath(THtBrush* Brush, THtPath* Path) override;
  void StrokePath(THtPen* Pen, THtBrush* Brush, THtPath* Path) override;
  void DrawLine(THtPen* Pen, float x1, float y1, float x2, float y2) override;
  void DrawArc(THtPen* Pen, float X, float Y, float w, float h, float StartAngle, float SweepAngle) override;
  void FillEllipse(THtBrush* Brush, float X, float Y, float w, float h) override;
  void DrawEllipse(THtPen* Pen, float X, float Y, float w, float h) override;
  void FillRectangle(THtBrush* Brush, float X, float Y, float w, float h) override;
  void DrawRectangle(THtPen* Pen, float X, float Y, float w, float h) override;
  void RoundRect(THtPen* Pen, const TRectF& R, float RadiusX, float RadiusY) override;
  void FillRoundRect(THtBrush* Brush, const TRectF& R, float RadiusX, float RadiusY) override;
  void DrawCheck(const TRectF& R, int32_t DPI, bool Checked, bool Active, bool HOver, bool Disabled) override;
  void DrawRadio(const TRectF& R, int32_t DPI, bool Checked, bool Active, bool HOver, bool Disabled) override;
  void DrawButton(const TRectF& R, int32_t DPI, bool Checked, bool Active, bool HOver, bool Disabled) override;
  void DrawWavyLine(float x1, float y1, float x2, float y2, THtPen* Pen) override;
  void DrawString(const String& s, const TRectF& R, vyk::THtFont* Font, const vyk::THtTextStyle& TextStyle,
                  int32_t AFirstChar, int32_t ALength) override;
  void DrawStringEx(const String& s, const TRectF& R, vyk::THtFont* Font, const vyk::THtTextStyle& TextStyle,
                    std::span<const float> ASpacing, THtBrush* AFill, THtPen* AStroke, int32_t AFirstChar,
                    int32_t ALength) override;
  vyk::THtTextObject* CreateTextObject(const String& s, vyk::THtFont* Font, const vyk::THtTextStyle& TextStyle,
                                       const TRectF& R, int32_t AFirstChar, int32_t ALength) override;
  void DrawTextObject(vyk::THtTextObject* TextObject, const TRectF& R, vyk::THtFont* Font) override;
  void DrawLink(const TRectF& R, const String& Href, bool IsAnchor) override;
  void BeginLink(const String& Href, const String& Title) override;
  void EndLink() override;
  void ScaleTransform(float XScale, float YScale) override;
  void TranslateTransform(float XOffset, float YOffset) override;
  void RotateTransform(float Angle) override;
  void MatrixTransform(const THtMatrixData& M, bool Add) override;
  void DrawShadow(THtPath* Path, const vyk::THtShadowProps& Props) override;
  void DrawTextShadow(const String& s, const TRectF& R, const vyk::THtTextStyle& TextStyle, vyk::THtFont* Font,
                      float HOffset, float VOffset, float Blur, uint32_t ShadowColor) override;
  void BlurRect(const TRectF& R, THtPath* BorderPath, float BlurRadius) override;
  void DrawImage(vyk::THtImage* Image, const TRectF& R, float Opacity) override;
  void FillImage(const TRectF& R, vyk::THtImage* Image, float OriginDeltaX, float OriginDeltaY,
                 vyk::TElementBackground* Background, float Opacity, float Radius) override;
  void DrawBitmap(vyk::THtBitmap* B, const TRectF& DestR, const TRect& SrcR, float Opacity) override;
  THtPen* GetPen(uint32_t AColor, float AWidth) override;
  THtBrush* GetBrush(uint32_t AColor) override;
  void SetImageColorMatrix(const vyk::THtColorMatrix& CM) override;
  void BeginPaging(float APageWidthMM, float APageHeightMM, int32_t ADPI, vyk::TCSSOrientation AOrientation) override;
  void EndPaging() override;
  void NewPage(vyk::TCSSOrientation Orientation) override;
  void DeleteLastPage() override;
  bool Print(void* PrintDialog, const String& Title) override;
  void SavetoPDF(const String& FileName) override;
  void SavetoPDFStream(platform::TStream& Stream) override;
  float CurrentScale() override;
  THtMatrixData* CurrentMatrix() override;
  void Clear(uint32_t AColor) override;
  bool FastScale(const vyk::THtCanvasScene& AScene, const TRectF& NewRect) override;

 private:
  class TCall;
  int FDepth = 0;
};

// Records for calls whose base does not read them: a reset text style, and shadow
// properties (they come with shadows).
const vyk::THtTextStyle& UnreadTextStyle();
const vyk::THtShadowProps& UnreadShadowProps();

// A matrix record made with Init.
THtMatrixData M(float a11, float a12, float a21, float a22, float a31, float a32);

// Short text of drawing values, as the test canvas writes them. A path of another
// class than the test path shows as {its path text}.
std::string Num(float Value);
std::string RectText(const TRectF& R);
std::string RectText(const TRect& R);
std::string MatrixText(const THtMatrixData& M);
std::string PenText(const THtPen* Pen);
std::string BrushText(const THtBrush* Brush);
std::string PathText(const THtPath* Path);

}  // namespace tests
