// TPdfEnum: replays an enhanced metafile onto a PDF canvas. It keeps a device
// context's state as the records change it (mapping, world transform, pen, brush,
// font, colours, path bracket, clip rectangle) and turns each record into canvas
// operators; nothing is played into a real device. Record sizes and the counts inside
// them are checked against the bytes they come in: a lying or cut record ends the
// replay with EPdfInvalidValue, and what was drawn before it stays.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "tarnel/PdfFontTrueType.h"
#include "tarnel/PdfTypes.h"
#include "vyk/htutils/Geometry.h"

namespace platform::text {
class TDeviceFont;
}

namespace tarnel {

class TPdfCanvas;
struct TPdfMetaFileReplayArgs;

// The first data byte of a private comment record.
enum TPdfGDIComment : uint8_t { pgcOutline, pgcBookmark, pgcLink, pgcLinkNoBorder, pgcJpegDirect };

struct TPdfXForm {
  float eM11 = 1, eM12 = 0, eM21 = 0, eM22 = 1, eDx = 0, eDy = 0;
};

struct TFontSpec {
  int16_t angle = 0, ascent = 0, descent = 0, cell = 0;
  int32_t realface = 0;
};

struct TPdfEnumObject {
  int32_t kind = 0;  // 0 free, 1 pen, 2 brush, 6 font
  TPdfColor PenColor = 0;
  uint32_t PenStyle = 0;
  float PenWidth = 0;
  TPdfColor BrushColor = 0;
  bool BrushNull = false;
  uint32_t BrushStyle = 0;
  TFontSpec FontSpec;
  TPdfLogFont LogFont;
};

struct TPdfEnumState {
  vyk::TPoint Position{};
  bool Moved = false;
  vyk::TPoint WinExt{}, ViewExt{}, WinOrg{}, ViewOrg{};
  TPdfXForm WorldTransform;
  TPdfBox MetaRgn, ClipRgn;
  bool ClipRgnNull = true;
  int32_t MapMode = 1, PolyFillMode = 1, StretchBltMode = 3, ArcDirection = 0;
  bool PenNull = false;
  TPdfColor PenColor = 0;
  uint32_t PenStyle = 0;
  float PenWidth = 0;
  bool BrushNull = true;
  TPdfColor BrushColor = 0;
  uint32_t BrushStyle = 0;
  TPdfColor TextColor = 0;
  uint32_t TextAlign = 0, BkMode = 0;
  TPdfColor BkColor = 0;
  TFontSpec FontSpec;
  TPdfLogFont LogFont;
};

class TPdfEnum {
 public:
  static constexpr int kMaxStates = 32;

  explicit TPdfEnum(TPdfCanvas* ACanvas);

  // One record: its type and its bytes from the record's start (type and size
  // included). Raises EPdfInvalidValue when the record is shorter than its fields.
  void HandleEmfRecord(uint32_t Type, std::span<const uint8_t> Record);

  // Private comments naming JPEG files are honoured only when this is set: only a
  // metafile the program recorded itself may make the writer read a file.
  bool AllowJpegFiles = false;

  TPdfEnumState& State() { return DC[static_cast<size_t>(nDC)]; }
  int32_t StateIndex() const { return nDC; }
  void SaveDC();
  void RestoreDC();
  void ScaleMatrix(const TPdfXForm* Custom, int32_t iMode);
  void SelectObjectFromIndex(uint32_t iObject);
  void NeedPen();
  void NeedBrushAndPen();
  void FlushPenBrush();
  void FillRectangle(const vyk::TRect& Rect, bool ResetNewPath);
  void InitMetaRgn(const vyk::TRect& ClientRect);
  void SetMetaRgn();
  static TPdfBox IntersectClipRect(const TPdfBox& ClpRect, const TPdfBox& CurrRect);
  void ExtSelectClipRgn(uint32_t iMode);
  TPdfBox GetClipRect() const;
  void HandleComment(uint8_t Kind, std::span<const uint8_t> P);
  // Font creation: the logical font made on the reference device; its metrics, the
  // face substituted for it and its pitch go into the object (PdfEmfText.cpp).
  void CreateFont(TPdfEnumObject& Font);
  // One text record (EXTTEXTOUTW, or EXTTEXTOUTA with its 8-bit string) positioned as
  // drawn; Record holds its bytes from the type on (PdfEmfText.cpp).
  void TextOut(uint32_t Type, std::span<const uint8_t> Record);

  TPdfColor StrokeColor() const { return fStrokeColor; }
  void SetStrokeColor(TPdfColor Value);
  TPdfColor FillColor() const { return fFillColor; }
  void SetFillColor(TPdfColor Value);
  const TPdfXForm& InitTransformMatrix() const { return fInitTransformMatrix; }

 private:
  void StrokePendingLine();
  void PaintAsLine();
  void CreateObject(uint32_t Slot, const TPdfEnumObject& Object);
  void PolyPoints(uint32_t Type, std::span<const uint8_t> R);
  void PolyPoly(uint32_t Type, std::span<const uint8_t> R);
  void PolyDraw(uint32_t Type, std::span<const uint8_t> R);
  void GradientFill(std::span<const uint8_t> R);
  void Bitmap(uint32_t Type, std::span<const uint8_t> R);
  void DrawBitmap(int32_t xs, int32_t ys, int32_t ws, int32_t hs, int32_t xd, int32_t yd, int32_t wd, int32_t hd,
                  std::span<const uint8_t> Bmi, std::span<const uint8_t> Bits, const TPdfXForm* SrcTransform,
                  int32_t Transparent);
  void SetPixelV(std::span<const uint8_t> R);
  void Arc(uint32_t Type, std::span<const uint8_t> R);
  void PaintPath(bool Fill, bool Stroke);
  std::shared_ptr<platform::text::TDeviceFont> DeviceFontFor(const TPdfLogFont& LogFont);
  void DrawTextLines(const TPdfLogFont& LogFont, float Size, double OriginX, double OriginY, double Target,
                     double Cos, double Sin);

  TPdfColor fStrokeColor = -1;
  TPdfColor fFillColor = -1;
  int64_t fPenStyle = -1;
  float fPenWidth = -1;
  bool fInLined = false;
  TPdfXForm fInitTransformMatrix;
  TPdfBox fInitMetaRgn;
  TPdfCanvas* Canvas;
  std::vector<TPdfEnumObject> obj;
  int32_t nDC = 0;
  std::array<TPdfEnumState, kMaxStates> DC;
  // Faces made for the metafile's fonts, by face name, weight and slant.
  std::map<std::u16string, std::shared_ptr<platform::text::TDeviceFont>> fDeviceFonts;
};

// Walks the records of an enhanced metafile in order, each with its type and its bytes
// (type and size included), while Visit answers true. Answers the offset of a record
// whose size is below 8 or reaches past the end, or npos when the walk ended well.
size_t ForEachEmfRecord(std::span<const uint8_t> MetaFile,
                        const std::function<bool(uint32_t Type, std::span<const uint8_t> Record)>& Visit);

// Replays the metafile onto the canvas: the replay the canvas's RenderMetaFile calls.
void PdfEmfReplay(TPdfCanvas& Canvas, std::span<const uint8_t> MetaFile, const TPdfMetaFileReplayArgs& Args);

// CRC-32C (Castagnoli, reflected 0x82F63B78) of the bytes.
uint32_t PdfCrc32C(std::span<const uint8_t> Bytes);

}  // namespace tarnel
