// The records of a recorded page: one class per kind of drawing call. Each keeps what
// the call needs to be made again: copies of the paths, brushes and pens it was given
// (owned), and the font it drew with (borrowed from a font collection). Records with a
// kind tag from 1 to 9 write their fields to the page stream and read them back; links
// write the tag 0 alone and do not come back. Image and shadow records live in
// MetaImageRecords.h.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "platform/rtl/String.h"
#include "vyk/htcanvas/MatrixData.h"
#include "vyk/htcanvas/MetaList.h"
#include "vyk/htcanvas/SharedTextStyle.h"
#include "vyk/htcanvas/TextRun.h"
#include "vyk/htutils/FontStyles.h"
#include "vyk/htutils/Geometry.h"

namespace vyk {

class THtPageStreamReader;

// The kind tags of the page stream.
enum THtMetaRecKind : uint16_t {
  mrkNone = 0,
  mrkText = 1,
  mrkPath = 2,
  mrkLine = 3,
  mrkImage = 4,
  mrkMatrix = 5,
  mrkState = 6,
  mrkClip = 7,
  mrkEllipse = 8,
  mrkRectangle = 9,
};

// A record of kind Tag (1 to 9) read from the stream; raises EHtPageStreamError for
// any other tag.
THtMetaCanvasRec* HtReadMetaRecord(uint16_t Tag, THtPageStreamReader& ST, THtCanvasClass CanvasClass,
                                   THtFontCollection* FontCollection);

// Blocks of fields shared by several records.
void HtWriteBrushBlock(THtPageStreamWriter& ST, const THtBrush* Brush);
void HtWritePenBlock(THtPageStreamWriter& ST, const THtPen* Pen);
void HtWriteMatrixBlock(THtPageStreamWriter& ST, const THtMatrixData& M);
void HtWriteTextStyleBlock(THtPageStreamWriter& ST, const THtTextStyle& S);
// Through the canvas class's brush and pen classes; owned by the caller.
THtBrush* HtReadBrushBlock(THtPageStreamReader& ST, THtCanvasClass CanvasClass);
THtPen* HtReadPenBlock(THtPageStreamReader& ST, THtCanvasClass CanvasClass);
THtMatrixData HtReadMatrixBlock(THtPageStreamReader& ST);
THtTextStyle HtReadTextStyleBlock(THtPageStreamReader& ST);

// ZV_NO_RADIALGRAD: a radial gradient replayed onto a canvas of other classes is made
// without its stops. Read once and kept; the reread is for tests that change it.
bool HtRadialGradSwitch();
void RereadRadialGradSwitch();

// A brush kept as a copy only when it is not solid; a pen only when it needs more than
// colour and width (a style, dashes, or an SVG join).
bool HtBrushNeedsCopy(const THtBrush* Brush);
bool HtPenNeedsCopy(const THtPen* Pen);

class THtMetaTextRec : public THtMetaCanvasRec {
 public:
  // No-break spaces, carriage returns and line feeds become spaces; the font is
  // borrowed and its present style kept.
  THtMetaTextRec(String s, const TRectF& AR, THtFont* AFont, const THtTextStyle& ATextStyle);

  void Draw(THtCanvas* Canvas, float AOpacity) override;
  THtMetaRecClass RecClass() const override { return THtMetaRecClass::Text; }
  // Sets the shared font's style back to FontStyle first.
  void SavetoStream(THtPageStreamWriter& ST) override;
  static THtMetaTextRec* LoadFromStream(THtPageStreamReader& ST, THtCanvasClass CanvasClass,
                                        THtFontCollection* FontCollection);

  String Text;
  // Borrowed; none when the stream was read without a font collection.
  THtFont* Font = nullptr;
  // The style the shared font had when the text was recorded.
  THtFontStyles FontStyle;
  // Carried through the stream, not used for drawing.
  bool RTL = false;
  bool Ellipsis = false;
  TRectF R;
  uint32_t UnderlineColor = 0;
  float Opacity = 1;
  // Shared with the records and elements of equal styles.
  THtSharedTextStyle TextStyle;

 protected:
  THtMetaTextRec() = default;
  // Steps every text replay starts with; false when nothing is to be drawn.
  bool PrepareDraw(THtCanvas* Canvas, float AOpacity);
};

// Text with a fill, a stroke and per-character spacing. Written and read as a plain
// text record: spacing, fill and stroke are not stored.
class THtMetaTextExRec : public THtMetaTextRec {
 public:
  THtMetaTextExRec(String s, const TRectF& AR, THtFont* AFont, const THtTextStyle& ATextStyle,
                   std::span<const float> ASpacing, const THtBrush* AFill, const THtPen* AStroke);
  ~THtMetaTextExRec() override;

  void Draw(THtCanvas* Canvas, float AOpacity) override;
  THtMetaRecClass RecClass() const override { return THtMetaRecClass::TextEx; }

  bool HasFill = false;
  bool HasStroke = false;
  // Owned: a fill brush that is not solid.
  std::unique_ptr<THtBrush> Fill;
  // Owned: a stroke that needs more than colour and width.
  std::unique_ptr<THtPen> Stroke;
  uint32_t FillColor = 0;
  uint32_t StrokeColor = 0;
  float StrokeWidth = 0;
  TSingleArray Spacing;
};

class THtMetaPathRec : public THtMetaCanvasRec {
 public:
  // Copies of the path and of whichever of brush and pen is given.
  THtMetaPathRec(const THtPath* APath, const THtBrush* ABrush, const THtPen* APen, bool AFill);
  ~THtMetaPathRec() override;

  void Draw(THtCanvas* Canvas, float AOpacity) override;
  THtMetaRecClass RecClass() const override { return THtMetaRecClass::Path; }
  void SavetoStream(THtPageStreamWriter& ST) override;
  static THtMetaPathRec* LoadFromStream(THtPageStreamReader& ST, THtCanvasClass CanvasClass);

  std::unique_ptr<THtPath> Path;
  std::unique_ptr<THtBrush> Brush;
  std::unique_ptr<THtPen> Pen;
  // A fill, else a stroke.
  bool Fill = false;
  bool EvenOdd = false;
  TRectF Bounds;

 private:
  THtMetaPathRec();
};

class THtMetaLineRec : public THtMetaCanvasRec {
 public:
  // The pen is copied into a pen of the base class.
  THtMetaLineRec(const THtPen* APen, float ax1, float ay1, float ax2, float ay2);
  ~THtMetaLineRec() override;

  void Draw(THtCanvas* Canvas, float AOpacity) override;
  THtMetaRecClass RecClass() const override { return THtMetaRecClass::Line; }
  void SavetoStream(THtPageStreamWriter& ST) override;
  static THtMetaLineRec* LoadFromStream(THtPageStreamReader& ST, THtCanvasClass CanvasClass);

  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  std::unique_ptr<THtPen> Pen;

 private:
  THtMetaLineRec();
};

class THtMetaMatrixRec : public THtMetaCanvasRec {
 public:
  explicit THtMetaMatrixRec(const THtMatrixData& AMatrix) : M(AMatrix) {}

  void Draw(THtCanvas* Canvas, float AOpacity) override;
  THtMetaRecClass RecClass() const override { return THtMetaRecClass::Matrix; }
  void SavetoStream(THtPageStreamWriter& ST) override;
  static THtMetaMatrixRec* LoadFromStream(THtPageStreamReader& ST);

  THtMatrixData M;
};

class THtMetaStateRec : public THtMetaCanvasRec {
 public:
  // True for a save, false for a restore.
  explicit THtMetaStateRec(bool ASave) : Save(ASave) {}

  void Draw(THtCanvas* Canvas, float AOpacity) override;
  THtMetaRecClass RecClass() const override { return THtMetaRecClass::State; }
  void SavetoStream(THtPageStreamWriter& ST) override;
  static THtMetaStateRec* LoadFromStream(THtPageStreamReader& ST);

  bool Save;
};

class THtMetaClipRec : public THtMetaCanvasRec {
 public:
  // A copy of the path when given.
  THtMetaClipRec(const TRectF& AClip, const THtPath* APath);
  ~THtMetaClipRec() override;

  void Draw(THtCanvas* Canvas, float AOpacity) override;
  THtMetaRecClass RecClass() const override { return THtMetaRecClass::Clip; }
  void SavetoStream(THtPageStreamWriter& ST) override;
  static THtMetaClipRec* LoadFromStream(THtPageStreamReader& ST, THtCanvasClass CanvasClass);

  TRectF Clip;
  std::unique_ptr<THtPath> Path;
};

class THtMetaEllipseRec : public THtMetaCanvasRec {
 public:
  // Copies of whichever of brush and pen is given.
  THtMetaEllipseRec(float ax, float ay, float aw, float ah, const THtBrush* ABrush, const THtPen* APen);
  ~THtMetaEllipseRec() override;

  void Draw(THtCanvas* Canvas, float AOpacity) override;
  THtMetaRecClass RecClass() const override { return THtMetaRecClass::Ellipse; }
  void SavetoStream(THtPageStreamWriter& ST) override;
  static THtMetaEllipseRec* LoadFromStream(THtPageStreamReader& ST, THtCanvasClass CanvasClass);

  float X = 0, Y = 0, w = 0, h = 0;
  std::unique_ptr<THtBrush> Brush;
  std::unique_ptr<THtPen> Pen;

 private:
  THtMetaEllipseRec();
};

class THtMetaRectRec : public THtMetaCanvasRec {
 public:
  // A fill with a brush, a stroke with a pen; a solid brush and a plain pen are kept as
  // colour (and width) only. The caller sets the radii.
  THtMetaRectRec(float AX, float AY, float AW, float AH, const THtBrush* ABrush, const THtPen* APen);
  ~THtMetaRectRec() override;

  void Draw(THtCanvas* Canvas, float AOpacity) override;
  THtMetaRecClass RecClass() const override { return THtMetaRecClass::Rectangle; }
  void SavetoStream(THtPageStreamWriter& ST) override;
  static THtMetaRectRec* LoadFromStream(THtPageStreamReader& ST, THtCanvasClass CanvasClass);

  float X = 0, Y = 0, w = 0, h = 0, Rx = 0, Ry = 0;
  bool Rounded = false;
  bool Fill = false;
  bool Stroke = false;
  std::unique_ptr<THtPen> Pen;
  std::unique_ptr<THtBrush> Brush;
  uint32_t BrushColor = 0;
  uint32_t PenColor = 0;
  float PenWidth = 0;

 private:
  THtMetaRectRec();
};

// A link or a named anchor; not kept by the page stream.
class THtMetaLinkRec : public THtMetaCanvasRec {
 public:
  THtMetaLinkRec(const TRectF& AR, const String& AHRef, bool AIsAnchor) : R(AR), Href(AHRef), IsAnchor(AIsAnchor) {}

  void Draw(THtCanvas* Canvas, float AOpacity) override;
  THtMetaRecClass RecClass() const override { return THtMetaRecClass::Link; }

  TRectF R;
  String Href;
  // A link target, else a link.
  bool IsAnchor;
};

}  // namespace vyk
