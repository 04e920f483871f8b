// THtSVGCanvas: the canvas that turns drawing calls into SVG markup. Shapes, paths,
// text and images become elements; transforms and clips open groups that close again
// when the state is restored or the scene ends. It draws nothing itself and asks its
// reference canvas class for fonts, measurements, paths and images, so a document lays
// out on it exactly as on a screen canvas. Each scene's markup becomes the SVG document
// of the last page, or stays in `Writer` for the caller.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/rtl/String.h"
#include "vyk/htcanvas/Canvas.h"
#include "vyk/htcanvas/Page.h"
#include "vyk/htcanvas/RefCanvasClass.h"
#include "vyk/htutils/ByteConversions.h"
#include "vyk/htutils/FontStyles.h"

namespace vyk {

class THtSVGWriter;
class TStyleIndexer;

// One page of an SVG canvas with its finished document.
class THtPageSVG : public THtPage {
  HT_PAGE_CLASS(THtPageSVG)
 public:
  using THtPage::THtPage;

  String SVG;
};

// What a text element needs of the font and the text style.
struct THtSVGTextFacts {
  String FontName;
  float FontHeight = 0;
  THtFontStyles FontStyle;
  float Ascent = 0;
  // The text colour with the text's opacity applied.
  uint32_t TextColor = 0;
  float LetterSpacing = 0;
  // The writing mode's ordinal: horizontal-tb, vertical-rl, vertical-lr, sideways-rl,
  // sideways-lr.
  uint8_t WritingMode = 0;
};

// What an image element needs of the image: its address, or its encoded bytes (their
// media type is read from the bytes themselves).
struct THtSVGImageFacts {
  String Ref;
  bool HasData = false;
  THtBytes Bytes;
};

// The class-level operations: everything but the page class is the reference canvas
// class's answer.
class THtSVGCanvasClassInfo : public THtRefCanvasClassInfo {
 public:
  using THtRefCanvasClassInfo::THtRefCanvasClassInfo;

  // HtRefCanvasClass when set, else HtDefaultCanvasClass, else the base canvas; never
  // an SVG canvas class, which would ask itself.
  THtCanvasClass RefCanvas() const override;
  THtPageClass PageClass() const override;
  // The reference class's flags without text layouts, with image references.
  THtCanvasFlags GetFlags() const override;
};

class THtSVGCanvas : public THtCanvas {
  HT_CANVAS_CLASS(THtSVGCanvas, THtSVGCanvasClassInfo)
 public:
  THtSVGCanvas();
  ~THtSVGCanvas() override;

  void BeginScene(const THtCanvasScene& AScene) override;
  void EndScene() override;
  void SaveState() override;
  void RestoreState() override;
  void IntersectClip(const TRectF& R) override;
  void IntersectClip(THtPath* ClipPath) override;
  void DrawPath(THtPen* Pen, THtPath* Path) override;
  void FillPath(THtBrush* Brush, THtPath* Path) override;
  void DrawLine(THtPen* Pen, float x1, float y1, float x2, float y2) override;
  void FillEllipse(THtBrush* Brush, float X, float Y, float w, float h) override;
  void DrawEllipse(THtPen* Pen, float X, float Y, float w, float h) override;
  void FillRectangle(THtBrush* Brush, float X, float Y, float w, float h) override;
  void DrawRectangle(THtPen* Pen, float X, float Y, float w, float h) override;
  void RoundRect(THtPen* Pen, const TRectF& R, float RadiusX, float RadiusY) override;
  void FillRoundRect(THtBrush* Brush, const TRectF& R, float RadiusX, float RadiusY) override;
  void DrawString(const String& s, const TRectF& R, THtFont* Font, const THtTextStyle& TextStyle, int32_t AFirstChar,
                  int32_t ALength) override;
  // The text with its fill (a brush's colour or gradient), its outline and the extra
  // space before each character, as the raster canvas draws them.
  void DrawStringEx(const String& s, const TRectF& R, THtFont* Font, const THtTextStyle& TextStyle,
                    std::span<const float> ASpacing, THtBrush* AFill, THtPen* AStroke, int32_t AFirstChar,
                    int32_t ALength) override;
  // Only anchors: the id goes on the next text element.
  void DrawLink(const TRectF& R, const String& Href, bool IsAnchor) override;
  // Only addresses of the web, mail, telephone and file-transfer schemes, relative ones
  // and fragments keep their href: a script or any other scheme is left out.
  void BeginLink(const String& Href, const String& Title) override;
  void EndLink() override;
  // With Add the group holds M; without, a group that brings the transform of the
  // groups open to M.
  void MatrixTransform(const THtMatrixData& M, bool Add) override;
  void DrawShadow(THtPath*, const THtShadowProps&) override {}
  void DrawImage(THtImage* Image, const TRectF& R, float Opacity) override;
  void FillImage(const TRectF& R, THtImage* Image, float OriginDeltaX, float OriginDeltaY,
                 TElementBackground* Background, float Opacity, float Radius) override;
  // Puts the page count in place of "$$|$#" in every page's document.
  void EndPaging() override;

  using THtCanvas::DrawRectangle;
  using THtCanvas::FillRectangle;

  // The markup of the current scene.
  THtSVGWriter* Writer() const { return FWriter.get(); }
  // name=value lines written as attributes on the next text element, then cleared.
  TFastStringList& CustomAttributes() { return *FCustomAttributes; }
  // The class sheet of the text written so far.
  String Style() const;
  // The text element of ALength characters of s from AFirstChar (1-based; a negative
  // length runs to the end).
  void WriteText(const String& s, const TRectF& R, const THtSVGTextFacts& Facts, int32_t AFirstChar,
                 int32_t ALength);
  // What DrawStringEx adds to a text element.
  struct TTextPaint {
    // A CSS fill value in place of the text colour; empty for the text colour.
    String Fill;
    // Strokes the outline; none for no outline.
    const THtPen* Stroke = nullptr;
    // The extra space before each character.
    std::vector<float> Dx;
  };
  void WriteText(const String& s, const TRectF& R, const THtSVGTextFacts& Facts, int32_t AFirstChar, int32_t ALength,
                 const TTextPaint& Paint);
  void WriteImage(const TRectF& R, const THtSVGImageFacts& Facts);

 protected:
  // What the font and text style give a text element: the font's name, height, style
  // and ascent, the text colour and writing mode; false (nothing is written) without
  // a font.
  virtual bool GetTextFacts(THtFont* Font, const THtTextStyle& TextStyle, THtSVGTextFacts& Facts);
  // What the image gives an image element or fill: its encoded bytes when it has a
  // stream of them. Images carry no address here; a canvas whose images know theirs
  // fills Ref. False without an image.
  virtual bool GetImageFacts(THtImage* Image, THtSVGImageFacts& Facts);

 private:
  void OpenGroup();
  void CloseGroups(int32_t Count);
  void WriteRectClip(const TRectF& R);
  // Writes the brush's gradient element; false for a brush that fills with its colour.
  bool WriteGradient(const THtBrush* Brush);
  // Writes a pattern of the brush's picture for a fill of Box; its id, empty for a
  // brush without one.
  String WriteImagePattern(const THtBrush* Brush, const TRectF& Box);
  void AddSolidFill(uint32_t Color);

  std::unique_ptr<THtSVGWriter> FWriter;
  // Groups opened and not yet closed, one counter per state level.
  std::vector<int32_t> FGCounts;
  std::unique_ptr<TStyleIndexer> FIndexer;
  std::unique_ptr<TFastStringList> FCustomAttributes;
  int32_t FIds = 0;
  int32_t FLastGradientID = 0;
  String FLastGradient;
};

}  // namespace vyk
