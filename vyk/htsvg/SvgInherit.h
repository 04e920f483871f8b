// Paint and font values of a use element pushed down into the content it draws by
// reference: that content stays where it is in the tree and does not inherit from the
// use by the cascade, so its computed styles take the use's values wherever they set
// none themselves, and get their own back right after the drawing.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/rtl/String.h"
#include "vyk/htcanvas/Pen.h"
#include "vyk/htmlcss/CSSTypes.generated.h"
#include "vyk/htsvg/SVGElementStyle.h"
#include "vyk/htutils/FontStyles.h"

namespace vyk {

class TFlow;
class THtNode;

enum TSvgPaintKind : uint8_t { spFill, spStroke, spRule, spFillOp, spStrokeOp, spStrokeW, spCap, spJoin, spDash, spDashOff };
// A set of TSvgPaintKind, one bit per member.
using TSvgPaintKinds = uint16_t;
constexpr bool SvgHasKind(TSvgPaintKinds K, TSvgPaintKind P) { return (K >> P) & 1u; }

struct TSvgPaintVals {
  uint32_t Fill = 0;
  uint32_t Stroke = 0;
  String FillUrl;
  String StrokeUrl;
  THtFillRule Rule = frNonZero;
  THtLineCap Cap = lcFlat;
  THtLineJoin Join = ljMiter;
  std::vector<float> Dash;
  float DashOff = 0;
  float FillOp = 1;
  float StrokeOp = 1;
  float StrokeW = 1;
};

struct TSvgPaintSave {
  TSVGElementStyle* Style = nullptr;
  TSvgPaintVals Vals;
  TSvgPaintKinds Kinds = 0;
};
using TSvgPaintSaves = std::vector<TSvgPaintSave>;

struct TSvgFontSave {
  TSVGElementStyle* Style = nullptr;
  float Em = 0;
  String Family;
  THtFontStyles Bits;
};
using TSvgFontSaves = std::vector<TSvgFontSave>;

// The kinds Use would push into Target (which needs an SVG style).
TSvgPaintKinds SvgPaintKinds(TSVGElementStyle* Use, THtNode* Target);
void PushPaint(TSVGElementStyle* Use, THtNode* Target, TFlow* Flow, TSvgPaintSaves& Saves);
// Last save first.
void RestorePaint(TSvgPaintSaves& Saves);
void PushFont(TSVGElementStyle* Use, THtNode* Target, TSvgFontSaves& Saves);
void RestoreFont(TSvgFontSaves& Saves);

// Kind 0 fill, 1 stroke, 2 fill rule: the element declares it, and not as "inherit"
// (an svg root's fill only when more than the default black).
bool PaintOwned(THtNode* Element, int32_t Kind);
// No declared value (here or above), or one that is a single plain number.
bool DeclaredIsPlainNumber(TSVGElementStyle* Style, TCSSProperty Prop);
bool StrokeWidthIsPlain(TSVGElementStyle* Style);
// The fill that a text's painting would use is a paint server.
bool TextHasFillUrl(TSVGElementStyle* Style);
// 2: a text laid out in place; 1: one that can be laid out now; 0: neither (the largest
// of the subtree for containers).
int32_t TextLayoutState(THtNode* Node);
// The font-style bits that choose a face: bold, italic and the weights.
THtFontStyles SvgFaceBits(THtFontStyles Bits);

}  // namespace vyk
