// Line height accumulation: the vertical metrics of the line being built, block by block,
// and the flow's content rectangle.
#include "vyk/htmldraw/text/LineSize.h"

#include <cmath>

#include "vyk/htcanvas/Font.h"
#include "vyk/htmlcss/BaseElementStyle.h"
#include "vyk/htmlcss/Measure.h"
#include "vyk/htmldraw/element/Element.h"
#include "vyk/htmldraw/element/ElementStyle.h"
#include "vyk/htmldraw/text/Flow.h"
#include "vyk/htmldraw/text/LineBlock.h"

namespace vyk {

namespace {

bool IsInlineLevelBox(const THtLineBlock* B) {
  if (B->IsText() || !B->E || !B->E->BaseStyle()) return false;
  const TDisplayStyle d = B->E->BaseStyle()->Display();
  return d == dsInlineBlock || d == dsInlineFlex || d == dsInlineTable;
}

// Inline markers and collapsible white space do not make a line.
bool CountsAsContent(const THtLineBlock* B) {
  const THtTextRunFlags& f = B->Flags;
  if (f.Contains(trfLineBreak)) return true;
  if (!f.Contains(trfBlank) && !f.Contains(trfInlineStart) && !f.Contains(trfInlineEnd)) return true;
  if (!f.Contains(trfText) || !f.Contains(trfBlank)) return false;
  const TBaseElementStyle* s = B->E ? B->E->BaseStyle() : nullptr;
  return s && (s->WhiteSpace == wsNowrap || s->WhiteSpace == wsPre || s->WhiteSpace == wsPreWrap);
}

// The owner lays its content out in a box of its own: its content bottom grows with
// the atomic boxes of its lines.
bool FormsOwnBox(TElement* Owner) {
  if (!Owner || Owner->IsText()) return false;
  TBaseElementStyle* s = Owner->BaseStyle();
  if (!Owner->GetParent() || !s) return true;
  switch (s->Display()) {
    case dsInlineBlock: case dsTable: case dsTableRow: case dsTableCell: case dsFlex: case dsInlineFlex:
    case dsInlineTable:
      return true;
    default:
      break;
  }
  const TElementPosition p = s->Position();
  return p == epAbsolute || p == epFixed || p == epRunning || s->Float() != fNone || s->OverflowX() != eoVisible ||
         s->OverflowY() != eoVisible || Owner->Tag() == u"body";
}

// A definite line-height of the block's element in px; 0 for normal or none.
float DefiniteLineHeight(const THtLineBlock* B) {
  TBaseElementStyle* s = B->E ? B->E->BaseStyle() : nullptr;
  if (!s) return 0;
  TMeasure m;
  s->LineHeight(m);
  if (!m.Flags.Contains(mfNotAuto) || m.Flags.Contains(mfInitial)) return 0;
  return m.FMUnit == muNone ? m.FValue * s->IntFontSize : m.PxF();
}

}  // namespace

bool ParentTextExtent(const THtLineBlock* B, float& Ascent, float& Descent) {
  TElement* p = B && B->E ? B->E->GetParent() : nullptr;
  TElementStyle* s = p ? p->GetStyle() : nullptr;
  THtFont* f = s ? s->GetFont() : nullptr;
  if (!f) return false;
  Ascent = f->Ascent;
  Descent = f->Descent;
  return true;
}

float BaselineRaise(const THtLineBlock* B) {
  if (!B || B->VAlign != vaBaseLine || !B->E) return 0;
  // Bounded as inline nesting is elsewhere: a hostile document nests without end.
  constexpr int32_t kMaxInlineDepth = 256;
  float raise = 0;
  int32_t depth = 0;
  const TBaseElementStyle* counted = nullptr;
  for (TStyledHTMLNode* n = B->E; n && depth < kMaxInlineDepth; n = n->StyledParent(), ++depth) {
    TBaseElementStyle* s = n->BaseStyle();
    if (!s) break;
    // A text takes the style of the element it is in: counted once.
    if (s == counted) continue;
    counted = s;
    // The block's own element and the inline boxes it sits in count; the block holding
    // the line does not.
    if (n != B->E && s->FDisplay != dsInline) break;
    if (s->PropertySet.Contains(cspVerticalAlign)) {
      TMeasure lh;
      s->LineHeight(lh);
      const bool definite = lh.Flags.Contains(mfNotAuto) && !lh.Flags.Contains(mfInitial);
      // "normal" is taken as 1.2 times the font size, as CSS 2.1 10.8.2 suggests.
      const float lineHeight =
          definite ? (lh.FMUnit == muNone ? lh.FValue * s->IntFontSize : lh.PxF()) : s->IntFontSize * 1.2f;
      float r = 0;
      if (s->VerticalAlignRaise(lineHeight, r)) raise += r;
    }
  }
  return raise;
}

bool TFlow::AddToLineSize(PHtLineInfo LineInfo, THtLineBlock* Block, THtLineSize& LineSize) {
  if (!Block || !CountsAsContent(Block)) return false;
  THtLineSize& ls = LineSize;
  ls.HasContent = true;
  ls.InlDepth = 0;
  ls.StrutDone = true;
  ls.LastContentE = Block->E;
  const bool text = Block->IsText();
  if (text) ls.Legacy = true;
  ls.Boxed = true;

  const float height = Block->LogicalHeight;
  const float raise = BaselineRaise(Block);
  const float ascent = Block->Ascent + raise;
  const float descent = Block->Descent() - raise;
  ls.Inner = std::max(ls.Inner, height);
  if (Block->E) ls.Outer = std::max(ls.Outer, Block->E->OuterRect.Bottom - Block->E->OuterRect.Top);
  ls.FitInner = std::max(ls.FitInner, height);
  if (Block->VAlign == vaBaseLine)
    ls.FitDesc = std::max(ls.FitDesc, descent);
  else if (Block->VAlign == vaSub && text)
    ls.FitDesc = std::max(ls.FitDesc, descent + height / 4);

  const bool box = IsInlineLevelBox(Block);
  switch (Block->VAlign) {
    case vaBaseLine:
      ls.Ascent = std::max(ls.Ascent, ascent);
      ls.Descent = std::max(ls.Descent, descent);
      if (box) {
        ls.MarginAscent = std::max(ls.MarginAscent, ascent + Block->E->MarginTop);
        ls.MarginDescent = std::max(ls.MarginDescent, descent + Block->E->MarginBottom);
      }
      break;
    case vaBottom:
      if (box) ls.BelowBottom = std::max(ls.BelowBottom, Block->E->MarginBottom);
      break;
    case vaTextBottom:
      if (box) ls.BelowBottom = std::max(ls.BelowBottom, Block->E->MarginBottom);
      // A picture or box ending at the text's bottom reaches as far above the baseline.
      if (float a = 0, d = 0; !text && ParentTextExtent(Block, a, d)) ls.Ascent = std::max(ls.Ascent, height - d);
      break;
    case vaSub:
      // Pictures and boxes are lowered as text is: the line makes room for them too.
      ls.Ascent = std::max(ls.Ascent, text ? ascent : ascent - height / 4);
      ls.Descent = std::max(ls.Descent, descent + height / 4);
      break;
    case vaSuper:
      ls.Ascent = std::max(ls.Ascent, ascent + height / 4);
      ls.Descent = std::max(ls.Descent, text ? descent : descent - height / 4);
      break;
    case vaTextTop:
      if (box) ls.AboveTop = std::max(ls.AboveTop, Block->E->MarginTop);
      // A picture or box hanging from the text's top reaches as far below the baseline.
      if (float a = 0, d = 0; !text && ParentTextExtent(Block, a, d)) ls.Descent = std::max(ls.Descent, height - a);
      break;
    case vaTop:
    case vaMiddle:
      // Aligned by the placement of the finished line.
      break;
  }

  // Written before the block's own line-height below: that shows from the next block on.
  if (LineInfo) LineInfo->Height = ls.InnerHeight();
  if (!text && FormsOwnBox(Owner)) ContentBottom = std::max(ContentBottom, ls.MarginHeight());

  if (text) {
    const float lh = DefiniteLineHeight(Block);
    if (lh > 0) {
      ls.Inner = std::max(ls.Inner, lh);
      ls.FitInner = std::max(ls.FitInner, lh);
    }
  }
  return true;
}

void TFlow::UpdateContentRect(const TRectF& R) {
  if (R.Left < ContentRect.Left) ContentRect.Left = std::trunc(R.Left);
  if (R.Top < ContentRect.Top) ContentRect.Top = std::trunc(R.Top);
  if (R.Right > ContentRect.Right) ContentRect.Right = std::ceil(R.Right);
  if (R.Bottom > ContentRect.Bottom) ContentRect.Bottom = R.Bottom;
}

void THtLineSize::TextBand(float& AAboveTop, float& ContentHeight) const {
  THtLineSize c = *this;
  ContentHeight = c.Ascent + c.Descent;
  c.Inner = std::max(c.Inner, ContentHeight);
  const float leading = c.Inner - ContentHeight;
  c.Ascent += leading / 2;
  c.Descent += leading / 2;
  if (c.Descent < 0) {
    c.Ascent += c.Descent;
    c.Descent = 0;
  }
  if (c.Ascent < 0) {
    c.Descent += c.Ascent;
    c.Ascent = 0;
  }
  c.AboveTop = std::max(c.AboveTop, c.MarginAscent - c.Ascent);
  c.BelowBottom = std::max(c.BelowBottom, c.MarginDescent - c.Descent);
  const float h = c.Outer - (c.Ascent + c.Descent + c.AboveTop + c.BelowBottom);
  if (h > 0) c.AboveTop += h / 2;
  AAboveTop = c.AboveTop;
}

void LineTextExtent(const THtLineBlock* First, const THtLineBlock* Last, float& Ascent, float& Descent) {
  Ascent = 0;
  Descent = 0;
  for (const THtLineBlock* b = First; b; b = b->NextBlock()) {
    const THtTextRunFlags& f = b->Flags;
    if (b->IsText() && !f.Contains(trfBlank) && !f.Contains(trfHidden) && b->InFlow() && !b->IsInlineMarker() &&
        b->VAlign == vaBaseLine) {
      Ascent = std::max(Ascent, b->Ascent);
      Descent = std::max(Descent, b->Descent());
    }
    if (b == Last) break;
  }
}

}  // namespace vyk
