// TPDFState: the graphics state of a content stream being interpreted (ISO 32000-1,
// 8.4), with the text state, the colours already converted to ARGB, the line style,
// the transparency values and what the page output needs to know of the clip; and
// TPDFStateStack, which q and Q save it on and restore it from.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "vyk/htcanvas/MatrixData.h"
#include "vyk/htutils/Geometry.h"

namespace vyk {

class THtCustomMatrix;
class THtCustomPath;
class TPDFDictionary;
class TPDFDocument;
class TPDFFont;
class TPDFObject;

class TPDFState {
 public:
  explicit TPDFState(TPDFDocument* ADocument);
  ~TPDFState();
  TPDFState(const TPDFState&) = delete;
  TPDFState& operator=(const TPDFState&) = delete;

  // Every field of Source but TextLineMatrix (set again by BT), ClipPath (transient)
  // and Document; the owned matrices are copied into this state's own.
  void Assign(const TPDFState& Source);
  // The fill colour with min(255, Round(FillAlpha x 255)) as its alpha.
  uint32_t FillColorWithAlpha() const;
  // Wider than one pixel: a narrower box is no clip box.
  bool HasClipBox() const { return ClipBox.Right - ClipBox.Left > 1.0f; }

  // --- the operands of the line-style and text operators, as the fields keep them ---
  // w: at least 0.1.
  void SetLineWidth(double Operand);
  // j and J: PDF 0 (mitre, butt), 1 (round) and 2 (bevel, square) to the canvas's
  // 0, 2 and 1; any other operand changes nothing.
  void SetLineJoin(double Operand);
  void SetLineCap(double Operand);
  // d (the phase is not kept): 0 solid, 1 one length (or two equal), 3 two lengths.
  void SetDash(const std::vector<float>& Lengths);
  // TL, kept negated; Tz, kept as the absolute fraction.
  void SetLeading(double Operand) { Leading = -Operand; }
  void SetHorizScale(double Operand);

  THtMatrixData CTM = HtIdentityMatrix();
  std::unique_ptr<THtCustomMatrix> TextMatrix;
  // The CTM of the last W or W*.
  std::unique_ptr<THtCustomMatrix> ClipMatrix;
  // All zero until BT.
  THtMatrixData TextLineMatrix;
  THtCustomPath* ClipPath = nullptr;
  // Page pixels: left and top truncated, right and bottom rounded up.
  TRectF ClipBox;
  uint32_t StrokeColor = 0xFF000000u;
  uint32_t FillColor = 0xFF000000u;
  double FontSize = 0;
  double LineWidth = 1.0;
  uint8_t LineJoin = 0;
  uint8_t LineCap = 0;
  uint8_t DashStyle = 0;
  double SnValue = 1.0;
  double StrokeAlpha = 1.0;
  double FillAlpha = 1.0;
  double Leading = 0;
  double CharSpacing = 0;
  double HorizScale = 1.0;
  double WordSpacing = 0;
  double TextRise = 0;
  // 1 DeviceRGB, 2 DeviceGray, 3 DeviceCMYK, 4 Pattern, 0 a named space.
  uint8_t StrokeSpaceKind = 0;
  uint8_t FillSpaceKind = 0;
  TPDFObject* StrokeSpace = nullptr;
  TPDFObject* FillSpace = nullptr;
  std::string BlendMode;
  bool Overprint = false;
  int32_t OverprintMode = 0;
  TPDFDocument* Document;
  TPDFDictionary* FillPatternDict = nullptr;
  // The pattern object itself (a tiling pattern's stream, a shading pattern's
  // dictionary); FillPatternDict is its dictionary.
  TPDFObject* FillPattern = nullptr;
  TPDFObject* SoftMask = nullptr;
  TPDFFont* Font = nullptr;
  int32_t RenderMode = 0;
  std::vector<float> DashArray;
  // The page output's clip depth when q saved this state.
  int32_t SavedClipDepth = 0;
};

class TPDFStateStack {
 public:
  explicit TPDFStateStack(TPDFDocument* ADocument);
  ~TPDFStateStack();
  TPDFStateStack(const TPDFStateStack&) = delete;
  TPDFStateStack& operator=(const TPDFStateStack&) = delete;

  // The state itself, not a copy.
  void Push(std::unique_ptr<TPDFState> State);
  // The last state pushed; a new default state when the stack is empty.
  std::unique_ptr<TPDFState> Pop();
  size_t Count() const { return States.size(); }

  std::vector<std::unique_ptr<TPDFState>> States;
  TPDFDocument* Document;
};

}  // namespace vyk
