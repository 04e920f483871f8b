// THtDocument: before paging, constructs that only work on one long screen page are
// rewritten into normal flow with virtual declarations, so that the page breaker can cut
// them: tables dropped beside text, rows of fixed-height blocks placed at computed tops,
// and stacks of sheets each offset to its own page.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "vyk/htmlcss/BaseElementStyle.h"
#include "vyk/htmlcss/Transform.h"
#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htmldraw/document/PagingUtils.h"
#include "vyk/htmldraw/text/TextElement.h"
#include "vyk/htutils/StringUtils.h"

namespace vyk {

namespace {

// An absolute length in CSS pixels: set, not inherit, no math, px/in/mm/pt/cm/pc.
bool AbsoluteLengthPx(TMeasure M, float& Px) {
  // On refusal Px keeps its old value, so callers set it to zero before the call.
  if (!M.Flags.Contains(mfNotAuto) || M.Flags.Contains(mfInherit) || M.Calc) return false;
  switch (M.FMUnit) {
    case muPX: case muIN: case muMM: case muPt: case muCM: case muPC: break;
    default: return false;
  }
  Px = M.PxF();
  return true;
}

bool IsAutoOrZero(const TMeasure& M) {
  float px = 0;
  return M.GetAuto() || (AbsoluteLengthPx(M, px) && px == 0);
}

bool AbsoluteZero(const TMeasure& M) {
  float px = 0;
  return AbsoluteLengthPx(M, px) && px == 0;
}

// A transform that only moves down: Y takes the offset (0 without a transform).
bool SimpleTranslateY(TBaseElementStyle* S, float& Y) {
  // Set before any test, so a missing transform, or a translate with only a zero first value,
  // succeeds with an offset of 0.
  Y = 0;
  TTransform t;
  S->GetTransform(t, false);
  if (t.Items.empty()) return true;
  // Two or more transform items are refused even if together they amount to a plain move down.
  if (t.Items.size() != 1) return false;
  const TTransformItem& it = t.Items[0];
  const std::vector<TMeasure>& v = it.Values;
  switch (it.Kind) {
    case ttTranslate:
      if (v.empty() || !AbsoluteZero(v[0])) return false;
      return v.size() < 2 || AbsoluteLengthPx(v[1], Y);
    case ttTranslateY:
      return v.size() == 1 && AbsoluteLengthPx(v[0], Y);
    case ttTranslate3d:
      return v.size() == 3 && AbsoluteZero(v[0]) && AbsoluteZero(v[2]) && AbsoluteLengthPx(v[1], Y);
    default:
      return false;
  }
}

bool OwnFloatNone(TBaseElementStyle* S) { return !S->FindProp(cspFloat, false) || S->Float() == fNone; }

// Dropping blanks lets plain substring searches match, so "position: absolute" is found as
// "position:absolute". Letter case is left as written.
String StyleAttrNoBlanks(TElement* E) {
  String s = E->GetAttribute(u"style");
  std::erase_if(s, [](char16_t c) { return c <= u' '; });
  return s;
}

bool Contains(const String& S, std::u16string_view Part) { return S.find(Part) != String::npos; }

// Gives null for text nodes, which carry an empty tag, so callers can walk the child list by index
// and skip them.
TElement* ElementChild(TElement* E, int32_t I) {
  TElement* c = TElement::From(E->ChildNodes(I));
  return c && !c->Tag().empty() ? c : nullptr;
}

// Gathers marked tables in document order. It does not go inside a table, marked or not, so a
// nested table is never collected.
void CollectWrapDropTables(TElement* E, std::vector<TElement*>& Out) {
  for (int32_t i = 0; i < E->Count(); ++i)
    if (TElement* c = ElementChild(E, i)) {
      if (c->Tag() == u"table") {
        if (c->HasAttribute(u"data-vyk-wrap-drop")) Out.push_back(c);
        continue;
      }
      CollectWrapDropTables(c, Out);
    }
}

// Reads inline style text, not the computed style, and does not test E itself.
bool HasAbsoluteDescendant(TElement* E) {
  for (int32_t i = 0; i < E->Count(); ++i)
    if (TElement* c = ElementChild(E, i))
      if (Contains(StyleAttrNoBlanks(c), u"position:absolute") || HasAbsoluteDescendant(c)) return true;
  return false;
}

// The walk starts at E's parent, so a caller that cares about E must test it separately, as
// DropFloatTables does.
bool InAbsoluteAncestor(TElement* E) {
  for (THtNode* n = E->Parent(); n; n = n->Parent())
    if (TElement* e = TElement::From(n); e && Contains(StyleAttrNoBlanks(e), u"position:absolute")) return true;
  return false;
}

int32_t PrevSiblingMarginBottom(TElement* T) {
  TElement* prev = NextElementSibling(T, false);
  if (!prev) return 0;
  const String s = StyleAttrNoBlanks(prev);
  const size_t at = s.find(u"margin-bottom:");
  if (at == String::npos) return 0;
  // 14 is the length of "margin-bottom:", so i is the first character of the value. From
  // "margin-bottom:12.7px" the digits and the dot are read and 13 is returned.
  size_t i = at + 14, j = i;
  while (j < s.size() && (s[j] == u'.' || (s[j] >= u'0' && s[j] <= u'9'))) ++j;
  // A value with no leading digits, such as a negative one or auto, or with a unit other than px
  // counts as no margin.
  if (j == i || s.compare(j, 2, u"px") != 0) return 0;
  return int32_t(std::nearbyint(std::stod(platform::StringToUtf8(s.substr(i, j - i)))));
}

// A candidate row. Top is its offset from the container's top for absolute rows, but only its
// translation for flow rows. Delta is the gap above it, which becomes its margin-top. Left and
// Right stay 0 for flow rows.
struct TDisplacedRow {
  TElement* E = nullptr;
  float Top = 0, Height = 0, Left = 0, Right = 0, Delta = 0;
  bool Transformed = false;
};

bool AllZero(TBaseElementStyle* S, void (TBaseElementStyle::*Of)(int32_t, TMeasure&)) {
  for (int32_t side = 0; side < 4; ++side) {
    TMeasure m;
    (S->*Of)(side, m);
    // A zero passes in any unit, since zero percent is still nothing; a calc value never does.
    if (!(m.Flags.Contains(mfInitial) || AbsoluteZero(m) || (m.FValue == 0 && !m.Calc))) return false;
  }
  return true;
}

bool ZeroBorders(TBaseElementStyle* S) {
  for (int32_t side = 0; side < 4; ++side)
    if (S->BorderWidthPxOf(side) != 0) return false;
  return true;
}

// Accepts a row only if its outer height is exactly its declared height and its displacement is a
// known pixel amount. FlowRowsOf adds these numbers up without running a layout, so whatever could
// make them differ is refused.
bool DisplacedRowInfo(bool AbsoluteRows, TElement* E, TDisplacedRow& Row) {
  Row = {};
  Row.E = E;
  TBaseElementStyle* s = E->BaseStyle();
  if (!s || (s->Display() != dsBlock && s->Display() != dsFlex) || !OwnFloatNone(s)) return false;
  TMeasure m;
  s->Height(m);
  if (!AbsoluteLengthPx(m, Row.Height) || Row.Height <= 0) return false;
  // Sides 0 and 2 are the top and bottom margins. They must be zero because FlowRowsOf overwrites
  // the top one and expects nothing below the row but the next row's gap.
  for (int32_t side : {0, 2}) {
    TMeasure v;
    s->MarginOf(side, v);
    if (!(v.Flags.Contains(mfInitial) || AbsoluteZero(v))) return false;
  }
  if (!AllZero(s, &TBaseElementStyle::PaddingOf) || !ZeroBorders(s)) return false;
  TMeasure mn, mx;
  s->MinHeight(mn);
  s->MaxHeight(mx);
  float px = 0;
  // A min-height above the height, or a max-height below it, would override Row.Height, so both
  // must leave it in force.
  if (!mn.GetAuto() && !(mn.FValue == 0 && !mn.Calc) && (!AbsoluteLengthPx(mn, px) || px > Row.Height)) return false;
  if (!mx.GetAuto() && (!AbsoluteLengthPx(mx, px) || px < Row.Height)) return false;
  TMeasure top, left, right, bottom, width;
  s->TopOffset(top);
  s->LeftOffset(left);
  s->RightOffset(right);
  s->BottomOffset(bottom);
  s->Width(width);
  float shift = 0;
  if (!AbsoluteRows) {
    if (s->Position() != epStatic && s->Position() != epRelative) return false;
    // An offset here would be a second displacement besides the transform, and FlowRowsOf resets
    // top without having counted it.
    if (s->Position() == epRelative &&
        !(IsAutoOrZero(top) && IsAutoOrZero(left) && IsAutoOrZero(right) && IsAutoOrZero(bottom)))
      return false;
    if (!SimpleTranslateY(s, shift)) return false;
    Row.Top = shift;
    Row.Transformed = s->HasTransform();
    return true;
  }
  if (s->Position() != epAbsolute || s->Direction() == cdRTL || !bottom.GetAuto()) return false;
  if (!top.GetAuto() && !AbsoluteLengthPx(top, Row.Top)) return false;
  if (!SimpleTranslateY(s, shift)) return false;
  // Top and translation add up: top 100px with a translation of 20px puts the row at 120.
  Row.Top += shift;
  Row.Transformed = s->HasTransform();
  if (!left.GetAuto() && !AbsoluteLengthPx(left, Row.Left)) return false;
  if (!right.GetAuto() && !AbsoluteLengthPx(right, Row.Right)) return false;
  // With auto width both edges must be set, so that left and right margins give the same stretched
  // box in flow. With a set width, right must be auto, and the left margin alone places the row.
  if (width.GetAuto()) return !left.GetAuto() && !right.GetAuto();
  return right.GetAuto();
}

// Turns a tall container of displaced rows into a plain stack in which margins make the gaps. All
// tests come before the first AddVirtualCSS, so a refused container is left unchanged.
bool FlowRowsOf(TElement* C, float APageHeight) {
  TBaseElementStyle* s = C->BaseStyle();
  if (!s || C->Count() <= 3 || s->Display() != dsBlock || !OwnFloatNone(s)) return false;
  if (s->Position() != epStatic && s->Position() != epRelative) return false;
  if (s->OverflowX() != eoVisible || s->OverflowY() != eoVisible) return false;
  TMeasure hm;
  s->Height(hm);
  float h = 0;
  if (!AbsoluteLengthPx(hm, h) || !AllZero(s, &TBaseElementStyle::PaddingOf) || !ZeroBorders(s)) return false;
  if (C->Before() || C->After()) return false;

  std::vector<TDisplacedRow> rows;
  int32_t kind = -1;  // 1: absolute rows, 0: flow rows
  for (int32_t i = 0; i < C->Count(); ++i) {
    TElement* e = TElement::From(C->ChildNodes(i));
    if (!e) continue;
    if (e->Tag().empty()) {
      if (!HtIsBlank(e->Content())) return false;
      continue;
    }
    if (e->BaseStyle() && e->BaseStyle()->Display() == dsNone) continue;
    // The first visible row settles the kind, and DisplacedRowInfo then refuses any row of the
    // other kind, so mixed containers are left alone.
    if (kind < 0) kind = e->BaseStyle() && e->BaseStyle()->Position() == epAbsolute ? 1 : 0;
    TDisplacedRow row;
    if (!DisplacedRowInfo(kind == 1, e, row)) return false;
    rows.push_back(row);
  }
  // Absolute rows need a relative container, because their tops must be measured from this element
  // and not from one further out.
  if (rows.size() < 4 || (kind == 1 && s->Position() != epRelative)) return false;
  float bottom = 0, total = 0;
  bool movedRow = false;
  for (size_t i = 0; i < rows.size(); ++i) {
    TDisplacedRow& r = rows[i];
    if (kind == 1) {
      // The gap is measured from the previous row's bottom. Rows 40 high at tops 0, 50 and 120 get
      // gaps of 0, 10 and 30.
      r.Delta = r.Top - (i ? bottom : 0);
      bottom = r.Top + r.Height;
    } else {
      // Flow rows already stack, so only the growth in translation counts. Shifts of 0, 5, 5 and
      // 20 give margins of 0, 5, 0 and 15.
      r.Delta = i ? r.Top - rows[i - 1].Top : 0;
      total += r.Height;
    }
    if (r.Top != 0) movedRow = true;
    // A negative gap means overlapping rows, which a stack cannot show. The first row must start
    // at the container's top, since a margin there would collapse through the unpadded container
    // and move the container itself.
    if (r.Delta < -0.01f || (i == 0 && std::fabs(r.Delta) > 0.01f)) return false;
  }
  const float extent = kind == 1 ? bottom : total + rows.back().Top;
  // The rows must span at least nine tenths of a page, 900 for a page of 1000, and fit the
  // container's height within one pixel. Flow rows without any shift need no rewrite.
  if (extent < APageHeight * 0.9f || extent > h + 1 || (kind == 0 && !movedRow)) return false;
  for (const TDisplacedRow& r : rows) {
    // The clamp removes the tiny negative gaps that the 0.01 tolerance lets through. The transform
    // is cancelled below because the margin now carries its offset.
    String css = u"position:relative;top:0px;margin-top:" + CssPxText(std::max(r.Delta, 0.0f)) + u";";
    if (r.Transformed) css += u"transform:none;";
    if (kind == 1)
      css += u"left:0px;right:auto;bottom:auto;margin-left:" + CssPxText(r.Left) + u";margin-right:" +
             CssPxText(r.Right) + u";";
    r.E->AddVirtualCSS(css);
  }
  return true;
}

// Puts an absolutely placed body back into flow, but only where its offsets are zero and its width
// rule leaves the box where it was.
bool BodyToRelative(TElement* B) {
  TBaseElementStyle* s = B->BaseStyle();
  if (!s || s->Position() != epAbsolute || s->Display() != dsBlock || s->Direction() == cdRTL || s->HasTransform())
    return false;
  TMeasure height, top, bottom, right, left, width;
  s->Height(height);
  s->TopOffset(top);
  s->BottomOffset(bottom);
  s->RightOffset(right);
  s->LeftOffset(left);
  s->Width(width);
  if (!height.GetAuto() || !IsAutoOrZero(top) || !IsAutoOrZero(bottom) || !IsAutoOrZero(right)) return false;
  if (left.GetAuto() || !AbsoluteZero(left)) return false;
  // An auto width with no right edge would shrink to the content, whereas a block in flow fills
  // its parent, so the width would change.
  if (width.GetAuto() && right.GetAuto()) return false;
  B->AddVirtualCSS(u"position:relative;");
  return true;
}

bool FlowDisplacedRowsIn(TElement* E, float APageHeight) {
  bool changed = FlowRowsOf(E, APageHeight);
  if (!changed && E->Tag() == u"body") changed = BodyToRelative(E);
  // The recursive call stands before "|| changed" so that an earlier success does not
  // short-circuit it and leave later children unvisited.
  for (int32_t i = 0; i < E->Count(); ++i)
    if (TElement* c = ElementChild(E, i)) changed = FlowDisplacedRowsIn(c, APageHeight) || changed;
  return changed;
}

struct TSheet {
  TElement* E = nullptr;
  float Top = 0;
  float MarginTop = 0;
};

bool SheetInfo(TElement* E, TSheet& Sheet) {
  TBaseElementStyle* s = E->BaseStyle();
  if (!s || s->Position() != epAbsolute || (s->Display() != dsBlock && s->Display() != dsFlex) || !OwnFloatNone(s) ||
      s->HasTransform())
    return false;
  TMeasure bottom, top, margin;
  s->BottomOffset(bottom);
  s->TopOffset(top);
  if (!bottom.GetAuto() || !AbsoluteLengthPx(top, Sheet.Top)) return false;
  s->MarginOf(0, margin);
  Sheet.E = E;
  Sheet.MarginTop = margin.Flags.Contains(mfInitial) ? 0 : margin.PxF();
  return true;
}

// Handles a container whose visible children are all absolute sheets, each well below the last. As
// in FlowRowsOf, nothing is written until every child has passed.
bool RebaseStack(TElement* C) {
  TBaseElementStyle* s = C->BaseStyle();
  if (!s || C->Count() < 2 || s->Display() != dsBlock || !OwnFloatNone(s) || s->HasTransform()) return false;
  if (C->Tag() != u"body" && (s->OverflowX() != eoVisible || s->OverflowY() != eoVisible)) return false;
  if (C->Before() || C->After()) return false;
  std::vector<TSheet> sheets;
  for (int32_t i = 0; i < C->Count(); ++i) {
    TElement* e = TElement::From(C->ChildNodes(i));
    if (!e) continue;
    if (e->Tag().empty()) {
      if (!HtIsBlank(e->Content())) return false;
      continue;
    }
    if (e->BaseStyle() && e->BaseStyle()->Display() == dsNone) continue;
    TSheet sheet;
    if (!SheetInfo(e, sheet)) return false;
    if (!sheets.empty()) {
      const TSheet& prev = sheets.back();
      // Each sheet must share the first one's top margin, start at least 100 pixels below the
      // previous one, and follow a sheet that forces a page break after itself.
      if (std::fabs(sheet.MarginTop - sheets[0].MarginTop) > 0.01f || sheet.Top < prev.Top + 100 ||
          prev.E->BaseStyle()->PageBreakAfter() != pbAlways)
        return false;
    }
    sheets.push_back(sheet);
  }
  if (sheets.size() < 2 || sheets[0].Top < 0) return false;
  // The forced breaks already separate the sheets, so each later one takes the first's top: tops
  // of 0, 1100 and 2200 all become 0.
  for (size_t i = 1; i < sheets.size(); ++i) sheets[i].E->AddVirtualCSS(u"top:" + CssPxText(sheets[0].Top) + u";");
  return true;
}

bool RebaseSheetStackIn(TElement* E) {
  bool changed = RebaseStack(E);
  for (int32_t i = 0; i < E->Count(); ++i)
    if (TElement* c = ElementChild(E, i)) changed = RebaseSheetStackIn(c) || changed;
  return changed;
}

}  // namespace

String CssPxText(float X) {
  const int64_t n = int64_t(std::nearbyint(double(X) * 100));
  // The sign is printed apart from the digits, because for -0.5 the whole part is 0 and would lose
  // it; the result is "-0.50px". Integer formatting also keeps the decimal point a dot in any
  // locale.
  const int64_t a = n < 0 ? -n : n;
  char buf[48];
  if (a % 100 != 0)
    std::snprintf(buf, sizeof buf, "%s%lld.%02lldpx", n < 0 ? "-" : "", (long long)(a / 100), (long long)(a % 100));
  else
    std::snprintf(buf, sizeof buf, "%s%lldpx", n < 0 ? "-" : "", (long long)(a / 100));
  return platform::Utf8ToString(buf);
}

void THtDocument::DropFloatTables() {
  std::vector<TElement*> tables;
  CollectWrapDropTables(this, tables);
  for (TElement* t : tables) {
    const int32_t n = PagingIntDef(t->GetAttribute(u"data-vyk-wrap-drop"), 0);
    // A missing, unreadable or non-positive drop leaves the table as it is.
    if (n <= 0) continue;
    TElement* parent = TElement::From(t->Parent());
    if (!parent || parent->Tag() != u"div" || Contains(StyleAttrNoBlanks(parent), u"position:absolute") ||
        InAbsoluteAncestor(parent))
      continue;
    TElement* prev = NextElementSibling(t, false);
    TElement* next = NextElementSibling(t, true);
    if ((prev && prev->Tag() == u"table") || (next && next->Tag() == u"table")) continue;
    const String own = t->GetAttribute(u"style");
    // The drop replaces a relative offset, so the table must be relative and must not already
    // float or set its own margin.
    if (!Contains(own, u"position:relative") || Contains(own, u"float:") || Contains(own, u"margin-top") ||
        Contains(own, u"margin:") || HasAbsoluteDescendant(t))
      continue;
    const int32_t m = PrevSiblingMarginBottom(t);
    // Unlike a relative offset, a margin takes up space in the flow. Adjoining margins collapse to
    // the larger, so the previous sibling's is added in: a drop of 40 after a margin of 12 needs
    // 52px.
    t->AddVirtualCSS(u"top:0px;margin-top:" + platform::Utf8ToString(std::to_string(n + m)) + u"px;");
  }
}

// The page height used for the row test is ClientHeight. The result tells whether any element
// received new declarations.
bool THtDocument::FlowDisplacedRows() { return FlowDisplacedRowsIn(this, float(ClientHeight)); }

bool THtDocument::RebaseSheetStack() { return RebaseSheetStackIn(this); }

}  // namespace vyk
