// A readable dump of a laid-out document: one line per element in tree order with its
// border box in document pixels, and the line boxes of each element's own inline
// content.
#pragma once

#include <cmath>
#include <functional>
#include <string>

#include "tests/vyk/htmldraw/FlowDump.h"
#include "vyk/htmldraw/element/ElementPaint.h"

namespace vyk::tests {

// Two decimals at most, no trailing zeros.
inline std::string BoxPx(float V) {
  std::string s = std::to_string(std::round(double(V) * 100) / 100);
  s.erase(s.find_last_not_of('0') + 1);
  if (s.back() == '.') s.pop_back();
  return s == "-0" ? "0" : s;
}

inline std::string BoxText(float X, float Y, float W, float H) {
  return BoxPx(X) + " " + BoxPx(Y) + " " + BoxPx(W) + "x" + BoxPx(H);
}

// The line boxes of E's own inline content, in document pixels: the line's start (its
// offset beside floats and its alignment), top, pen width x height, and the baseline.
// Lines that hold a block-level box are left out (the box's own line says it all), and
// so are a flex container's: its items sit on flex lines, not line boxes.
inline std::string DumpLines(TElement* E, const std::string& Pad) {
  TFlow* f = E->SelfFlow.get();
  const TDisplayStyle d = E->BaseStyle()->Display();
  if (!f || d == dsFlex || d == dsInlineFlex) return {};
  const TRectF inner = E->InnerRect();
  const float ox = E->RealLeft() + inner.Left, oy = E->RealTop() + inner.Top;
  std::string out;
  for (const THtLineInfo& l : f->Lines) {
    if (l.IsBlock || !l.FirstBox || l.Height <= 0) continue;
    out += Pad + "~ line " + BoxText(ox + float(l.LeftOffset), oy + l.Y, float(l.Width), l.Height) + " base " +
           BoxPx(oy + l.Y + l.Ascent) + "\n";
  }
  return out;
}

// One line per element in tree order, indented by depth: tag, id and classes, then the
// border box in document pixels (x y wxh), then its line boxes. A plain inline element
// gives its rectangle on each line instead ("|" between lines).
inline std::string DumpBoxes(THtDocument* Doc) {
  std::string out;
  std::function<void(TElement*, TElement*, int)> visit;
  visit = [&](TElement* E, TElement* FlowOwner, int Depth) {
    if (E->IsText()) return;
    TBaseElementStyle* s = E->BaseStyle();
    if (!s || s->Display() == dsNone || E->Tag() == u"head") return;
    std::string line = std::string(size_t(Depth) * 2, ' ') + RunOwnerLabel(E) + " ";
    if (s->Display() == dsInline && !E->IsReplacedElement()) {
      int32_t start = 0;
      const TRectF inner = FlowOwner ? FlowOwner->InnerRect() : TRectF{};
      const float ox = FlowOwner ? FlowOwner->RealLeft() + inner.Left : 0;
      const float oy = FlowOwner ? FlowOwner->RealTop() + inner.Top : 0;
      std::string pieces;
      for (const TRectF& r : InlineLineRects(E, start))
        pieces += (pieces.empty() ? "" : " | ") + BoxText(ox + r.Left, oy + r.Top, r.Right - r.Left, r.Bottom - r.Top);
      line += "inline " + pieces;
    } else {
      const TRectF b = E->BorderRect();
      line += BoxText(E->RealLeft() + b.Left, E->RealTop() + b.Top, b.Right - b.Left, b.Bottom - b.Top);
    }
    out += line + "\n" + DumpLines(E, std::string(size_t(Depth) * 2 + 2, ' '));
    TElement* owner = E->SelfFlow ? E : FlowOwner;
    for (int32_t i = 0; i < E->Count(); ++i)
      if (TElement* c = TElement::From(E->ChildNodes(i))) visit(c, owner, Depth + 1);
  };
  visit(Doc, nullptr, 0);
  return out;
}

}  // namespace vyk::tests
