// THtPDFCanvas: the canvas of one PDF page. Every drawing call appends content-stream
// operators (ISO 32000-1, 8 and 9) to a memory stream through THtPDFWriter, and the
// canvas collects what the page's resources need: the fonts it drew with (through its
// font collection), the images it painted (in the document's shared list), the
// shading brushes it filled with and its link rectangles. It measures nothing: layout
// happens on another canvas and the recorded page is played onto this one.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/rtl/BinaryStream.h"
#include "platform/rtl/String.h"
#include "vyk/htcanvas/Canvas.h"
#include "vyk/htfonts/forward.h"
#include "vyk/htutils/ObjectList.h"

namespace vyk {

using platform::String;
class THtPDFWriter;
class THtPDFFontCollection;
class TPDFFontData;
class THtCustomPath;

// Writes a colour's operands in another colour space (four CMYK numbers, say) into
// OutColor; false keeps RGB.
using THtColorConversionProc = std::function<bool(uint32_t InColor, String& OutColor)>;

class THtPDFCanvasClassInfo : public THtCanvasClassInfo {
 public:
  using THtCanvasClassInfo::THtCanvasClassInfo;

  // Raises: a PDF page has no installed fonts to list.
  THtStringList* AllFonts() const override;
  THtFontClass FontClass() const override;
  THtImageClass ImageClass() const override;
  THtPathClass PathClass() const override;
  // 0: the canvas is write-only.
  float MeasureString(const String& s, THtFont* Font, const THtTextStyle& TextStyle, float Scale, int32_t AFirstChar,
                      int32_t ALength) const override;
};

class THtPDFCanvas : public THtCanvas {
  HT_CANVAS_CLASS(THtPDFCanvas, THtPDFCanvasClassInfo)
 public:
  // The font collection and the image list belong to the document and are shared by
  // its pages.
  THtPDFCanvas(THtFontCollection* AFontCollection, THtObjectList* AImageList);
  // A canvas without fonts or images (the class's virtual constructor).
  THtPDFCanvas() : THtPDFCanvas(nullptr, nullptr) {}
  ~THtPDFCanvas() override;

  void BeginScene(const THtCanvasScene& AScene) override;
  void EndScene() override;
  void SaveState() override;
  void RestoreState() override;
  // Unlike the base, which ignores it, a clip rectangle clips the page too.
  void IntersectClip(const TRectF& R) override;
  void IntersectClip(THtPath* ClipPath) override;
  void DrawPath(THtPen* Pen, THtPath* Path) override;
  void FillPath(THtBrush* Brush, THtPath* Path) override;
  void DrawLine(THtPen* Pen, float x1, float y1, float x2, float y2) override;
  void FillEllipse(THtBrush* Brush, float X, float Y, float w, float h) override;
  void DrawEllipse(THtPen* Pen, float X, float Y, float w, float h) override;
  void FillRectangle(THtBrush* Brush, float X, float Y, float w, float h) override;
  void DrawRectangle(THtPen* Pen, float X, float Y, float w, float h) override;
  void DrawString(const String& s, const TRectF& R, THtFont* Font, const THtTextStyle& TextStyle, int32_t AFirstChar,
                  int32_t ALength) override;
  void DrawLink(const TRectF& R, const String& Href, bool IsAnchor) override;
  void MatrixTransform(const THtMatrixData& M, bool Add) override;
  void DrawShadow(THtPath*, const THtShadowProps&) override {}
  // The picture is stored once in the document's image list and placed as /Im<index>.
  void DrawImage(THtImage* Image, const TRectF& R, float Opacity) override;

  using THtCanvas::DrawRectangle;
  using THtCanvas::FillRectangle;

  // The content stream's bytes.
  std::vector<uint8_t> Data() const { return FStream->Bytes(); }
  const THtColorConversionProc& ColorConversion() const { return FColorConversion; }
  void SetColorConversion(THtColorConversionProc Value) { FColorConversion = std::move(Value); }
  THtObjectList* ImageList() const { return FImageList; }

  // Clones of the non-solid brushes filled on the page; brush i is the shading /B<i>.
  THtObjectList Brushes{true};
  // THtPDFAnnotaion, one per link.
  THtObjectList Annotations{true};

 private:
  void EndText();
  void WritePath(THtPath* Path);
  void WriteFill(THtBrush* Brush);
  void WriteStroke(THtPen* Pen);
  // A fill colour's operands and operator: "rg"/"k", then Suffix.
  void WriteFillColor(uint32_t Color, const char* Suffix);
  // Writes the glyphs of a laid-out run at the text position, with the moves that its
  // kerning and positioning ask beyond the glyphs' own widths.
  void WriteGlyphs(const TPDFFontData& Data, const THtLayout& Layout, float Size);

  std::unique_ptr<platform::TMemoryStream> FStream;
  std::unique_ptr<THtPDFWriter> FOut;
  // The face of the open text object; none when no text object is open.
  TPDFFontData* FLastFont = nullptr;
  float FLastFontSize = 0;
  float FLastFontX = 0;
  float FLastFontY = 0;
  uint32_t FLastFontColor = 0;
  // Shared: the document's image list.
  THtObjectList* FImageList = nullptr;
  THtColorConversionProc FColorConversion;
};

}  // namespace vyk
