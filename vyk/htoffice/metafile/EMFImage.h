// THtEMFImage: the one metafile converter of the office readers. Enhanced metafiles
// (EMF) and Windows metafiles (WMF, with or without the placeable header) are read
// record by record and become one inline svg element: device-context state and its
// stack, the object table, coordinate mapping, paths, shapes, gradient rectangles and
// text (EMFShapes.cpp, EMFText.cpp), the EMF+ records inside comments (EMFPlus.cpp)
// and the bitmap records (EMFBitmaps.cpp). Record layouts follow [MS-EMF], [MS-WMF]
// and [MS-EMFPLUS].
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "platform/rtl/String.h"
#include "vyk/htcanvas/MatrixData.h"
#include "vyk/htcanvas/Pen.h"
#include "vyk/htutils/ByteConversions.h"
#include "vyk/htutils/FastString.h"
#include "vyk/htutils/Geometry.h"

namespace vyk {

using platform::String;

class THtSVGWriter;
class TMetafileReader;

// Font style bits of the state and of font objects.
enum : uint16_t { kEmfBold = 1, kEmfItalic = 2, kEmfUnderline = 4, kEmfStrikeOut = 8 };

// Vertical and horizontal text alignment of the state.
enum : uint8_t { kEmfAlignBaseline = 0, kEmfAlignTop = 1, kEmfAlignBottom = 2 };
enum : uint8_t { kEmfAlignLeft = 3, kEmfAlignRight = 4, kEmfAlignCenter = 5 };

// The device-context state.
struct TEMFState {
  uint32_t TextColor = 0;   // COLORREF, 0x00BBGGRR
  uint32_t BrushARGB = 0;   // 0: no fill
  uint32_t PenARGB = 0;     // 0: no stroke
  uint32_t BkColor = 0x00FFFFFF;  // COLORREF
  int32_t BrushHatch = -1;  // -1 solid, else the hatch style 0..11
  int32_t PenHatch = -1;
  float PenWidth = 0;       // already scaled by the world transform
  THtPenStyle PenStyle = hpsSolid;
  TPoint WindowExt, WindowOrg, ViewportExt, ViewportOrg;
  String FontFace;
  float FontHeight = 16;
  uint16_t TextCharset = 0;  // decodes WMF text only
  uint16_t FontStyle = 0;
  bool Winding = false;      // false: even-odd filling
  THtMatrixData WorldTransform = HtIdentityMatrix();
  float FontRotation = 0;    // degrees
  uint8_t VAlign = kEmfAlignTop;
  uint8_t HAlign = 0;        // 0 reads as left
  int32_t MapMode = 0;
  int32_t ArcDirection = 0;  // 2: clockwise
  int32_t BkMode = 0;        // 2: opaque
  bool UpdateCP = false;     // WMF text at the current position
  int32_t FontWeight = 0;
  uint8_t GlyphCharset = 0;  // the selected EMF font's charset

  // The fill and stroke colours after the hatch and background rules.
  uint32_t BrushColor() const;
  uint32_t PenColor() const;
  // "none" or the brush colour as markup.
  String FillValue() const;
  // A geometric pen width in logical units to pixels by the mapping mode.
  float MapPenWidth(float W) const;
};

enum TEMFObjectKind : uint8_t { eokEmpty = 0, eokPen = 1, eokBrush = 2, eokPalette = 5, eokFont = 6, eokRegion = 8 };

// One entry of the object table.
struct TEMFObject {
  TEMFObjectKind Kind = eokEmpty;
  uint32_t BrushARGB = 0;
  uint32_t PenARGB = 0;
  int32_t BrushHatch = -1;
  int32_t PenHatch = -1;
  float PenWidth = 0;
  THtPenStyle PenStyle = hpsSolid;
  String FontFace;
  uint16_t TextCharset = 0;
  float FontHeight = 0;
  uint16_t FontStyle = 0;
  float FontRotation = 0;
  int32_t FontWeight = 0;
  uint8_t GlyphCharset = 0;
  bool InUse = false;
};

// One entry of the EMF+ object table: the object's bytes (for an image, the picture
// file it holds) and, for a metafile image, its svg.
struct TEmfPlusObject {
  THtBytes Bytes;
  String Svg;
  // An object split over several records: the parts gathered so far and the whole
  // size the first part announced.
  THtBytes Pending;
  uint32_t PendingTotal = 0;

  // A solid or hatched brush's colour; 0 for other brushes and for too few bytes.
  uint32_t BrushColor() const;
  // A font's family name, its em size in pixels (1 without one) and its style bits.
  String FontFamily() const;
  float FontSizePx() const;
  uint16_t FontStyle() const;
};

// Decimal text of a whole number.
String EmfDecimal(int64_t V);

// Each byte (blue, green, red, alpha) of A x Weight + B x (1 - Weight), rounded, at most 255.
uint32_t BlendColors(uint32_t A, uint32_t B, float Weight);

class THtEMFImage {
 public:
  // The picture as an svg element drawn into R (output pixels; a rectangle of no width
  // keeps the metafile's own size), Style going into the element's style attribute;
  // TextOnly leaves every drawing out but text. Empty when the bytes do not convert.
  static String EmfBytesToSvg(std::span<const uint8_t> Bytes, const TRect& R, std::u16string_view Style,
                              bool TextOnly);

  // Reads the headers: placeable WMF, plain WMF or EMF.
  explicit THtEMFImage(std::span<const uint8_t> Bytes);
  ~THtEMFImage();
  THtEMFImage(const THtEMFImage&) = delete;
  THtEMFImage& operator=(const THtEMFImage&) = delete;

  String ToSvg(const TRect& R, std::u16string_view Style);

  bool TextOnly = false;

  // --- helpers of the record handlers ---
  TPoint LogicalToDevice(int32_t X, int32_t Y) const;
  TPoint MapWindowToViewport(int32_t X, int32_t Y) const;
  float ScaleFontSize(float H) const;
  float ScaleAdvance(float D) const;
  float PenWidthPx() const;
  void EnsurePath();
  // Closes the pending path's figure.
  void ClosePath();
  void FlushPath(bool Stroke, bool Fill);
  TEMFObject* ObjectSlot(int64_t Index);
  TEMFObject* FreeObjectSlot();
  void SelectObject(int64_t Index);
  void SaveState();
  void RestoreState();
  // A fresh id for a gradient, unique in the process.
  static int32_t NextId();

  const TEMFState& State() const { return FState; }
  bool IsWmf() const { return FWmf; }
  // An EMF+ image has been drawn: the EMF bitmap records are passed over from then on.
  bool EmfPlusImageDrawn() const { return FPlusImageDrawn; }

  // Whether the frame of an EMF header maps to a usable rectangle of device pixels.
  static bool EmfFrameToPixels(std::span<const uint8_t> Header, TRectF& Frame);

 private:
  void ReadEmfRecords(size_t EndPosition);
  void ReadWmfRecords(size_t EndPosition);
  void EmfRecord(uint32_t Type, TMetafileReader& R);
  void WmfRecord(uint16_t Function, bool HasBitmap, uint32_t RecordBytes, TMetafileReader& R);
  void ModifyWorldTransform(TMetafileReader& R);
  void WmfDibBitBlt(uint32_t RecordBytes, TMetafileReader& R);
  // Whether Adding more characters keep the body inside the size a picture of this
  // many bytes may draw: records that draw a stored object again are refused past it.
  bool WithinOutputBudget(size_t Adding) const;
  void ResetState();
  String BuildSvg(const TRect& R, std::u16string_view Style);

  // --- drawing objects and shapes (EMFShapes.cpp) ---
  void EmfCreatePen(TMetafileReader& R);
  void EmfExtCreatePen(TMetafileReader& R);
  void EmfCreateBrush(TMetafileReader& R);
  void EmfPatternBrush(TMetafileReader& R);
  void WmfCreatePen(TMetafileReader& R);
  void WmfCreateBrush(TMetafileReader& R);
  void SelectStockObject(uint32_t N);
  String PathFill() const;
  String PathStroke();
  String ShapeStroke() const;
  String RoundRectRadii(int32_t CX, int32_t CY) const;
  void MoveOrLine(bool Move, const TPoint& P);
  void EmfPoly(uint32_t Type, TMetafileReader& R);
  void EmfPolyPoly(uint32_t Type, TMetafileReader& R);
  void EmfPolyBezier(uint32_t Type, TMetafileReader& R);
  void EmfArc(uint32_t Type, TMetafileReader& R);
  void ArcSegment(const TRect& Box, const TPoint& Start, const TPoint& End, bool MoveToStart, bool ToCentre);
  void WmfLineTo(TMetafileReader& R);
  void WmfPoly(uint16_t Function, TMetafileReader& R);
  void WmfPolyPolygon(TMetafileReader& R);
  void WriteRect(const TPoint& P1, const TPoint& P2, const String& Radii);
  void WriteEllipse(const TPoint& P1, const TPoint& P2);
  void EmfRectangle(uint32_t Type, TMetafileReader& R);
  void EmfEllipse(TMetafileReader& R);
  void WmfRectangle(TMetafileReader& R);
  void WmfEllipse(TMetafileReader& R);
  void GradientFill(TMetafileReader& R);
  uint32_t RopColor(uint32_t Rop) const;
  void FillRectColor(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, uint32_t Color);
  void WmfPatBlt(uint16_t Function, TMetafileReader& R);

  // --- EMF+ records (EMFPlus.cpp) ---
  void ReadEmfPlusRecords(TMetafileReader& R, uint64_t Count);
  void EmfPlusRecord(uint16_t Type, uint16_t Flags, TMetafileReader& R);
  void PlusObject(uint16_t Flags, TMetafileReader& R);
  void PlusStoreObject(TEmfPlusObject& O, uint32_t Kind, std::span<const uint8_t> Data);
  void PlusReadImageObject(TEmfPlusObject& O, std::span<const uint8_t> Data);
  uint32_t PlusFillColor(uint16_t Flags, uint32_t Brush) const;
  const TEmfPlusObject* PlusEntry(uint32_t Id) const;
  void PlusFillRects(uint16_t Flags, TMetafileReader& R);
  void PlusDrawRects(uint16_t Flags, TMetafileReader& R);
  void PlusFillPolygon(uint16_t Flags, TMetafileReader& R);
  void PlusFillEllipse(uint16_t Flags, TMetafileReader& R);
  void PlusFillPath(uint16_t Flags, TMetafileReader& R);
  void PlusDrawString(uint16_t Flags, TMetafileReader& R);
  void PlusDrawImage(uint16_t Flags, TMetafileReader& R);
  void PlusDrawImagePoints(uint16_t Flags, TMetafileReader& R);
  void PlusWriteImage(const TEmfPlusObject& O, const TRectF& Dest);
  void PlusSetWorldTransform(TMetafileReader& R);
  void PlusMultiplyWorldTransform(uint16_t Flags, TMetafileReader& R);
  void PlusScaleWorldTransform(uint16_t Flags, TMetafileReader& R);
  void PlusSetPageTransform(TMetafileReader& R);
  void PlusCompose(uint16_t Flags, THtMatrixData M);
  void PlusWritePath(const std::vector<TPointF>& Points, std::span<const uint8_t> Types, uint32_t Color);

  // --- bitmap records (EMFBitmaps.cpp) ---
  void DrawDib(int32_t X, int32_t Y, int32_t Width, int32_t Height, std::span<const uint8_t> Info,
               std::span<const uint8_t> Bits);
  void StretchDIBitsRecord(TMetafileReader& R);
  void BitBltRecord(bool Stretch, TMetafileReader& R);
  void AlphaBlendRecord(TMetafileReader& R);
  void WmfStretchDib(uint32_t RecordBytes, TMetafileReader& R);
  void WmfDibStretchBlt(uint32_t RecordBytes, TMetafileReader& R);
  // The three WMF DIB records: the DIB starts DibOffset bytes into the record.
  void WmfDibRecord(uint32_t RecordBytes, uint32_t DibOffset, TMetafileReader& R);
  // The remembered SRCPAINT STRETCHDIBITS record drawn on its own, and forgotten.
  void DrawRememberedPaint();
  // An image element over a logical box, filled by the picture.
  void WriteImage(int32_t X, int32_t Y, int32_t Width, int32_t Height, std::u16string_view Type,
                  const THtBytes& Data);

  // --- text (EMFText.cpp) ---
  void EmfCreateFont(TMetafileReader& R);
  void WmfCreateFont(TMetafileReader& R);
  void ExtTextOut(uint32_t Type, TMetafileReader& R);
  void SmallTextOut(TMetafileReader& R);
  void WmfTextOut(uint16_t Function, TMetafileReader& R);
  bool BeginTextClip(const TRect& Rect);
  String RecoverGlyphs(std::span<const uint16_t> Glyphs);
  int32_t TextSize() const;
  String TextColorValue() const;
  String RotationAttr(const String& X, const String& Y) const;
  void WriteEmfText(const TPoint& P, const String& Text, bool FromGlyphs, const String& Dy);

  std::span<const uint8_t> FBytes;
  std::vector<TEMFObject> FObjects;
  std::vector<TEMFState> FSavedStates;
  // SAVEDC records past the stack's limit, each popped by one RESTOREDC.
  int64_t FUnsavedStates = 0;
  TEMFState FState;
  std::unique_ptr<TFastString> FBody;
  std::unique_ptr<THtSVGWriter> FPath;
  TPoint FCurrentPos;
  TPoint FFigureStart;
  // The end of the last path segment written: where a line without a move starts.
  TPoint FPathPoint;
  // Text clip groups opened and not yet closed.
  int32_t FOpenGroups = 0;
  TRect FBounds;
  bool FDiagonal = false;
  // The pending path draws something (it holds more than moves).
  bool FPathDraws = false;
  // The pending path's data ends with a close ("z").
  bool FPathClosed = false;
  bool FInPath = false;
  size_t FStartPosition = 0;
  size_t FEndPosition = 0;
  String FDefs;
  // Glyph maps this conversion may still build.
  int32_t FGlyphMapBudget = 0;
  // The raster operation a bitmap record hands to DrawDib, which clears it.
  uint32_t FRasterOp = 0;
  // The last STRETCHDIBITS with SRCPAINT, kept until a STRETCHDIBITS with SRCAND of
  // the same width takes it as its mask (or another draws it on its own): where its
  // record lies in the bytes, and its destination width.
  size_t FPaintStart = 0;
  size_t FPaintEnd = 0;
  int32_t FPaintWidth = 0;
  // --- EMF+ ---
  std::vector<TEmfPlusObject> FPlusObjects;
  THtMatrixData FPlusWorld = HtIdentityMatrix();
  bool FPlusDual = false;
  bool FPlusImageDrawn = false;
  // Metafile images this picture lies inside.
  int32_t FNesting = 0;
  TPoint FWmfWindowExt;
  // The first 108 bytes as read: the EMF header, zero for WMF input.
  uint8_t FEmfHeader[108] = {};
  TRect FEmfBounds;  // rclBounds
  // mtHeaderSize and mtSize of the WMF header.
  uint16_t FWmfHeaderWords = 0;
  uint32_t FWmfSizeWords = 0;
  bool FWmf = false;
};

}  // namespace vyk
