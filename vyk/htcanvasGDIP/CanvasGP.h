// THtCanvasGP: the library's default canvas, drawing every canvas operation onto
// pixels through the graphics layer (cairo). A scene paints on the target its
// Scene.Canvas names, which for this canvas is a platform::graphics::TPaintTarget: a
// TGraphics the caller made and keeps, or a TSurface (a device's pixels), on which the
// canvas makes a graphics object of its own for the scene.
//
// Text is placed as glyphs at an em of 1000 units by the font's glyph font and drawn
// as a glyph run; text that font cannot show goes through the string path, which
// draws each piece with a face that holds it (TextGP.cpp).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/graphics/GraphicsTypes.h"
#include "platform/text/FontFace.h"
#include "vyk/htcanvas/Canvas.h"

namespace platform::graphics {
class TGraphics;
class TPaintTarget;
class TSurface;
class TGraphicsPath;
struct TStrokeStyle;
class TPaint;
}  // namespace platform::graphics

namespace vyk {

class THtFontGP;
class THtBitmapGP;
class THtGPFontCollection;
class THtPageCanvasGP;

// The buffers of one glyph placement; they grow and are never shrunk.
struct THtCharPlacement {
  // The placement as the shaper gave it.
  platform::text::TGlyphPlacement GR;
  int32_t GlyphCount = 0;
  // Per glyph: advance in 1/1000 em, and its offset from the pen position (y up).
  std::vector<int32_t> CharWidths;
  std::vector<int32_t> GlyphOffsetsX;
  std::vector<int32_t> GlyphOffsetsY;
  // Per character: the glyph that shows it.
  std::vector<int32_t> GlyphIndices;
  std::vector<uint16_t> Glyphs;
};

class THtCanvasGPClass : public THtCanvasClassInfo {
 public:
  using THtCanvasClassInfo::THtCanvasClassInfo;

  // Process-wide; filled by HasFont.
  THtStringList* AllFonts() const override;
  THtBrushClass BrushClass() const override;
  THtPenClass PenClass() const override;
  THtFontClass FontClass() const override;
  THtPathClass PathClass() const override;
  THtImageClass ImageClass() const override;
  THtBitmapClass BitmapClass() const override;
  // THtPageGP: pages kept as recordings.
  THtPageClass PageClass() const override;
  // THtMetaCanvasGP.
  THtCanvasClass PrintCanvasClass() const override;
  // Process-wide, made on first use.
  THtFontCollection* SharedFontCollection() const override;
  THtFontCollection* CreateFontCollection() const override;
  THtCanvasFlags GetFlags() const override;
  // The installed families (scalable faces only).
  void GetFonts(TFastStringList& List) const override;
  // Text placed by the glyph font, else measured by the string path.
  float MeasureString(const String& s, THtFont* Font, const THtTextStyle& TextStyle, float Scale, int32_t AFirstChar,
                      int32_t ALength) const override;
  // Inside the path's figures as they were at the first hit test.
  bool PointInPath(float X, float Y, THtPath* Path) const override;
  // Within half of w of the path's outline, curves and arcs flattened.
  bool PointOnPath(float X, float Y, THtPath* Path, float w) const override;

  // The string path's measuring: a fixed-pitch font by its character width.
  float MeasureStringGP(const String& s, THtFont* Font, const THtTextStyle& TextStyle, float Scale, int32_t AFirstChar,
                        int32_t ALength) const;
};

class THtCanvasGP : public THtCanvas {
  HT_CANVAS_CLASS(THtCanvasGP, THtCanvasGPClass)
 public:
  THtCanvasGP();
  ~THtCanvasGP() override;

  // --- overridden operations ---
  // The picture as a tile at its own pixel size, moved to R's corner less Origin;
  // without repeat the area is one pixel short of the picture.
  void TileImage(THtImage* Image, float TileWidth, float TileHeight, const TRectF& R, const TPointF& Origin,
                 bool RepeatX, bool RepeatY, float Opacity, float Radius) override;
  // Raises platform::Exception "No canvas handle provided" when the scene names no
  // target and none was used before. A back buffer (Scene.Bitmap) moves its pixels
  // by the scroll distance.
  void BeginScene(const THtCanvasScene& AScene) override;
  void EndScene() override;
  void SaveState() override;
  // Raises platform::Exception "Restore from empty GDI+ state stack" without a saved
  // state.
  void RestoreState() override;
  void IntersectClip(const TRectF& R) override;
  void IntersectClip(THtPath* ClipPath) override;
  void SetClip(const TRectF& R) override;
  void SetSmoothingMode(bool Smooth) override;
  void SetSmoothingLevel(int32_t ALevel) override;
  void SetCompositingMode(bool ModeOver) override;
  void DrawPath(THtPen* Pen, THtPath* Path) override;
  void FillPath(THtBrush* Brush, THtPath* Path) override;
  void DrawLine(THtPen* Pen, float x1, float y1, float x2, float y2) override;
  void DrawArc(THtPen* Pen, float X, float Y, float w, float h, float StartAngle, float SweepAngle) override;
  void FillEllipse(THtBrush* Brush, float X, float Y, float w, float h) override;
  void DrawEllipse(THtPen* Pen, float X, float Y, float w, float h) override;
  void FillRectangle(THtBrush* Brush, float X, float Y, float w, float h) override;
  void DrawRectangle(THtPen* Pen, float X, float Y, float w, float h) override;
  void DrawString(const String& s, const TRectF& R, THtFont* Font, const THtTextStyle& TextStyle, int32_t AFirstChar,
                  int32_t ALength) override;
  void DrawStringEx(const String& s, const TRectF& R, THtFont* Font, const THtTextStyle& TextStyle,
                    std::span<const float> ASpacing, THtBrush* AFill, THtPen* AStroke, int32_t AFirstChar,
                    int32_t ALength) override;
  void MatrixTransform(const THtMatrixData& M, bool Add) override;
  // R in device pixels blurred in place (a back buffer) or through a copy.
  void BlurRect(const TRectF& R, THtPath* BorderPath, float BlurRadius) override;
  // The whole picture into R at Opacity, through the image colour matrix when set.
  void DrawImage(THtImage* Image, const TRectF& DestR, float Opacity) override;
  // SrcR of the bitmap into DestR at Opacity; nothing while printing.
  void DrawBitmap(THtBitmap* B, const TRectF& DestR, const TRect& SrcR, float Opacity) override;
  void SetImageColorMatrix(const THtColorMatrix& CM) override;
  void Clear(uint32_t AColor) override;
  // With a back buffer: resized to the scene's viewport and its content rescaled into
  // NewRect; false without one.
  bool FastScale(const THtCanvasScene& AScene, const TRectF& NewRect) override;
  // The page count goes where each page's text showed the marker, and the pages'
  // recordings are completed (PageGP).
  void EndPaging() override;
  // The pages recorded while paging, on the current printer in the dialog's range (a
  // THtPrintDialog or none); true when a printer took pages.
  bool Print(void* PrintDialog, const String& Title) override;

  using THtCanvas::DrawRectangle;
  using THtCanvas::FillRectangle;

  // --- pixel snapping (half away from zero) ---
  // X on whole device pixels when the transform only scales up without turning.
  float SnapValue(float X) const;
  // Text positions on whole device pixels (Odd: on pixel centres) under a plain scale
  // below 9.
  float SnapTextX(float X, bool Odd) const;
  // A width of at least one device pixel, in whole pixels.
  float SnapPenWidth(float W) const;

  // --- text (TextGP.cpp) ---
  // -1 when the face lacks a glyph for a character, 0 when the placement does not fit
  // the buffers, else the number of glyphs.
  static int32_t PlaceGlyphs(const platform::text::TFontFace& Face, std::u16string_view Text, int32_t Count,
                             THtCharPlacement& P, bool RTL, bool EditorMode);
  void DrawStringGP(const String& s, const TRectF& R, THtFont* Font, const THtTextStyle& TextStyle, int32_t AFirstChar,
                    int32_t ALength);
  void DrawTextDecorations(const TRectF& R, THtFont* Font, const THtTextStyle& TextStyle);
  void DrawTextOutline(const String& s, const TRectF& R, THtFont* Font, const THtTextStyle& TextStyle, THtBrush* AFill,
                       THtPen* APen, int32_t AFirstChar, int32_t ALength);

  platform::graphics::TGraphics* GPGraphics() const { return G; }
  bool Printing() const { return FPrinting; }
  void SetPrinting(bool Value) { FPrinting = Value; }
  // Readies a canvas of this class for a printer.
  static void PrepareForPrinter(THtCanvas& Canvas);

 protected:
  platform::graphics::TGraphics* G = nullptr;
  // The target of the last scene.
  platform::graphics::TPaintTarget* Canvas = nullptr;
  // The device pixels of the current scene; none on a caller's graphics object.
  platform::graphics::TSurface* FCanvasHandle = nullptr;
  std::vector<uint32_t> StateStack;
  bool FExternalG = false;
  THtColorMatrix FImageMatrix;
  uint32_t FSavedState = 0;
  std::vector<platform::graphics::TPointD> FGPos;
  THtCharPlacement FCharPlacement;
  bool FPrinting = false;
  bool FBitmapValid = false;

 private:
  // The paint a radial brush fills every shape with, kept as the brush's own.
  platform::graphics::TPaint RadialPaint(THtBrush* Brush);
  // The scene's back buffer when it is one of this canvas's bitmaps.
  THtBitmapGP* BackBuffer() const;
  // Strokes Path with a copy of the pen's style changed by Adjust.
  template <class TAdjust>
  void StrokeWith(THtPen* Pen, const platform::graphics::TGraphicsPath& Path, TAdjust&& Adjust);
  // The first Count glyphs of the last placement (of Text) at the pen positions in FGPos.
  void DrawPlacedGlyphs(THtFontGP& Font, int32_t Count, const platform::graphics::TPaint& Paint,
                        std::u16string_view Text);
  // On a page being paged: the page-count marker's glyphs leave the run, their places
  // noted on the page for the count.
  void LeaveCountPlaces(THtPageCanvasGP& Page, THtFontGP& Font, std::u16string_view Text,
                        const platform::graphics::TPaint& Paint, std::vector<uint32_t>& Glyphs,
                        std::vector<platform::graphics::TPointD>& Origins);

  std::unique_ptr<platform::graphics::TGraphics> FOwnedG;
};

// The shared collection when it has been made; none otherwise.
THtGPFontCollection* HtGPSharedFontCollectionIfMade();
// Module shut-down: the shared collection, the family list, the measuring object.
void FreeCanvasGPShared();

// The stroke style and paint a canvas draws a pen and brush of any class with.
platform::graphics::TStrokeStyle HtStrokeOf(THtPen* Pen);
platform::graphics::TPaint HtPaintOf(THtBrush* Brush);

}  // namespace vyk
