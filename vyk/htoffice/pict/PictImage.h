// TPictImage: an Apple QuickDraw picture (PICT version 2 and extended version 2) as one
// inline svg element. The opcodes are walked once, keeping the drawing state SVG needs
// (pen size, colours, oval size, current rectangle and polygon, text font, size and
// face); lines, rectangles, rounded rectangles, ovals, arcs, polygons, clip rectangles
// and text become svg elements (PictImage.cpp), bitmaps and QuickTime images become
// image elements (PictBitmaps.cpp). Layouts follow Apple's "Imaging With QuickDraw",
// appendix A. Every read is checked against the bytes left: a picture that lies about
// its lengths ends with what was drawn.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "vyk/htoffice/OfficeDocument.h"
#include "vyk/htoffice/PictHtml.h"
#include "vyk/htutils/Geometry.h"

namespace vyk {

class THtSVGWriter;
class THtBitmapData;

// Three 16-bit components to opaque ARGB (their high bytes).
constexpr uint32_t PictRGBColorToARGB(uint16_t R, uint16_t G, uint16_t B) {
  return 0xFF000000u | uint32_t{static_cast<uint32_t>(R >> 8)} << 16 | uint32_t{static_cast<uint32_t>(G >> 8)} << 8 |
         (B >> 8);
}

// Mac OS Roman bytes as text.
String MacRomanToUnicode(std::span<const uint8_t> Bytes);

// Where the picture starts in a file: 512 after a Macintosh application header, 0
// when only offset 0 holds a picture. The bytes are the whole file.
size_t PictHeaderOffset(std::span<const uint8_t> Bytes);

// The bytes a QuickTime payload is taken for.
bool IsCompleteJpeg(std::span<const uint8_t> Data);
bool IsTiffWithImage(std::span<const uint8_t> Data);

class TPictImage : public THtOfficeDocument {
  HT_OFFICE_DOCUMENT_CLASS(TPictImage)
 public:
  TPictImage();
  ~TPictImage() override;

  // Picture bytes (starting with the size word) as an svg element drawn into Rect (a
  // rectangle of no width keeps the picture's size) with Style. Raises on a picture
  // that does not convert. With Namer, opaque pixel maps are linked by the names it gives.
  static String PictToHTML(std::span<const uint8_t> Bytes, const TRectF& Rect, const String& Style,
                           bool TextOnly, const TPictPixelMapNamer& Namer = nullptr);

  // --- what the bitmap decoding shares with the opcode loop ---
  // The bitmap whose opcode was just read; draws it when it has rectangles.
  void ReadPixMapOpcode(bool HasColourTable, bool HasRects, bool HasMode, bool HasMaskRegion, bool HasBaseAddress);
  // One CompressedQuickTime opcode; false when it was not understood.
  bool ReadQuickTimeImage();

 protected:
  void ParseDocument() override;

 private:
  // --- reading ---
  size_t Left() const { return FPos < FData.size() ? FData.size() - FPos : 0; }
  // Reads as a stream does: what is missing reads as zero.
  uint8_t U8();
  uint16_t U16();
  int16_t I16() { return static_cast<int16_t>(U16()); }
  uint32_t U32();
  // Moves on; false (and at the end) when fewer bytes are left.
  bool Skip(uint64_t Count);
  TPoint ReadPoint();  // v, h
  TRect ReadRect();    // top, left, bottom, right as left, top, right, bottom

  // --- the opcode loop (false ends the picture) ---
  bool Opcode(uint16_t Op, bool Version2, bool DrawingSeen, std::vector<uint8_t>& HeaderOp);
  bool Text(uint16_t Op);
  void TxFont(uint16_t Number);
  void FontName();
  bool Polygon(uint16_t Op);
  bool Clip();
  void Finish(const std::vector<uint8_t>& HeaderOp);

  // --- drawing ---
  void BeginPathElement(bool Fill, bool Stroke);
  void EndPathElement();
  void LineOp(uint16_t Op);
  uint32_t VerbFill(int32_t Verb) const;
  void DrawRectShape(int32_t Verb);
  void DrawRoundRectShape(int32_t Verb);
  void DrawOvalShape(int32_t Verb);
  void DrawArcShape(int32_t Verb, int16_t Start, int16_t Arc);
  void DrawPolygonShape(int32_t Verb);
  String AddClipPath(const String& PathData);
  String PictFontFamily() const;
  // The characters the body may reach by drawing stored shapes again.
  size_t OutputBudget() const { return 65536 + FData.size() * 64; }

  // --- bitmaps (PictBitmaps.cpp) ---
  struct TPixMapHeader;
  void DecodePixMapRows(const TPixMapHeader& H, const uint32_t* Palette, THtBitmapData& Bitmap);
  // An image element of the pixels: linked by the namer's name when it gives one (the
  // pixels may then be taken), else inline as PNG.
  void WritePixels(std::unique_ptr<THtBitmapData>& Bitmap, const TRect& Dest);
  void PictResyncSearch(size_t OpcodePosition, size_t SampleLength);

  THtBytes FData;
  size_t FPos = 0;

  uint16_t FTextFont = 0;
  uint16_t FTextMode = 0;
  uint16_t FPenMode = 0;
  uint16_t FTextSize = 0;
  uint16_t FPenLocFrac = 0;
  uint16_t FCharExtra = 0;
  uint16_t FTextFace = 0;
  int16_t FPenSizeV = 0, FPenSizeH = 0;
  int16_t FOvalV = 0, FOvalH = 0;
  int32_t FOriginV = 0, FOriginH = 0;
  uint8_t FTextRatio[8] = {}, FBkPat[8] = {}, FPnPat[8] = {}, FFillPat[8] = {};
  uint32_t FForeColor = 0;
  uint32_t FBackColor = 0;
  String FFontFamily;
  struct TFontFlags {
    uint16_t Number;
    bool Symbol;
    bool Wingdings;
  };
  std::vector<TFontFlags> FFontFlags;
  bool FSymbol = false, FWingdings = false;
  struct TFontNameEntry {
    uint16_t Number;
    String Name;
  };
  std::vector<TFontNameEntry> FFontNames;
  std::unique_ptr<THtSVGWriter> FWriter;
  bool FPathOpen = false;
  bool FClipGroupOpen = false;
  String FClipDefs;
  int32_t FClipCount = 0;
  // The first point the last point-reading opcode read: where text goes.
  TPoint FTextLocation;
  // Where the last line ended: a line from the pen starts there.
  TPoint FPenLocation;
  TRect FCurrentRect;
  std::vector<TPoint> FPolygon;  // bounding-box corners, then the vertices
  TRectF FTargetRect;
  String FStyle;
  bool FStop = false;
  int16_t FFrame[4] = {};  // top, left, bottom, right
  TPictPixelMapNamer FNamer;
  // The pixel maps drawn so far: the ordinal the next one is named by.
  size_t FPixelMapCount = 0;
};

}  // namespace vyk
