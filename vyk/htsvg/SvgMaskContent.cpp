/*
 * Tries to turn the content of a mask into one clip path. CollectMaskContent walks the content in
 * painting order and passes shapes to AddMaskShape, directly, through nested groups or by way of
 * AddMaskUse; a false from any of them ends the whole walk. Scan carries what later shapes are
 * judged against: the boxes accepted so far, the bounds of what is shown and the shape count. The
 * text checks further down keep unusual numbers, units and style properties out. A false result
 * can leave ClipPath and Scan partly filled, so use them only after true.
 */
#include <algorithm>
#include <cmath>
#include <memory>

#include "vyk/htcanvas/CustomPath.h"
#include "vyk/htcanvas/Path.h"
#include "vyk/htutils/Colors.h"
#include "vyk/htsvg/SVGElementStyle.h"
#include "vyk/htsvg/SvgAttrValues.h"
#include "vyk/htsvg/SvgMasks.h"
#include "vyk/htsvg/SvgPathGeometry.h"
#include "vyk/htsvg/SvgShapes.h"
#include "vyk/htsvg/SvgUse.h"
#include "vyk/htutils/StringUtils.h"

namespace vyk {

namespace {

// FirstDeclared and SquareViewport give up climbing through the parents after this many steps.
constexpr int32_t kMaxAncestorSteps = 1000;

// PlainStyleAttribute refuses a style attribute that sets anything outside this list, custom
// properties excepted.
constexpr std::u16string_view kPlainStyleNames[] = {
    u"fill",           u"fill-opacity",     u"fill-rule",         u"clip-rule",         u"opacity",
    u"stroke",         u"stroke-width",     u"stroke-opacity",    u"stroke-linecap",    u"stroke-linejoin",
    u"stroke-miterlimit", u"stroke-dasharray", u"stroke-dashoffset", u"display",         u"visibility",
    u"color",          u"width",            u"height",            u"transform",         u"shape-rendering",
    u"enable-background"};

constexpr std::u16string_view kPlainGeometryNames[] = {u"x", u"y", u"width", u"height", u"r",
                                                       u"rx", u"ry", u"cx", u"cy"};

bool Is(const THtNode* N, const THtNodeClassInfo& Class) { return N && N->ClassType()->InheritsFrom(&Class); }

bool IsShape(const THtNode* N) {
  return Is(N, TSVGRectElement::ClassInfo) || Is(N, TSVGEllipseElement::ClassInfo) || Is(N, TSVGPathElement::ClassInfo);
}

bool NoPaint(uint32_t C) { return C == 0 || C == HtColorNone; }

bool IsDigit(char16_t C) { return C >= u'0' && C <= u'9'; }

bool IsBlank(char16_t C) { return C == u'\t' || C == u'\n' || C == u'\r' || C == u' '; }

void SkipBlanks(std::u16string_view T, size_t& P) {
  while (P < T.size() && IsBlank(T[P])) ++P;
}

// Boxes that merely share an edge do not overlap: 0 to 10 and 10 to 20 count as apart.
bool OverlapStrictly(const TRectF& A, const TRectF& B) {
  return A.Right > B.Left && B.Right > A.Left && A.Bottom > B.Top && B.Bottom > A.Top;
}

// The first declaration of Name from Node up decides; the walk ends after Stop.
String FirstDeclared(THtNode* Node, THtNode* Stop, std::u16string_view Name) {
  // A null Stop lets the walk go on to the root, while a Stop equal to Node restricts it to that
  // one node.
  int32_t steps = 0;
  for (THtNode* n = Node; n && steps < kMaxAncestorSteps; n = n->Parent(), ++steps) {
    String v = DeclaredValue(n, Name);
    if (!v.empty()) return v;
    if (n == Stop) break;
  }
  return String();
}

// Digits (one to six), optionally a point and one to six more.
bool ScanShortNumber(std::u16string_view T, size_t& P) {
  // Up to seven digits are read so that a seventh is noticed: 1234567 fails instead of being cut
  // to 123456.
  size_t n = 0;
  while (P < T.size() && IsDigit(T[P]) && n < 7) ++P, ++n;
  if (n == 0 || n > 6) return false;
  if (P < T.size() && T[P] == u'.') {
    ++P;
    n = 0;
    while (P < T.size() && IsDigit(T[P]) && n < 7) ++P, ++n;
    if (n == 0 || n > 6) return false;
  }
  return true;
}

// P moves only on a match, so alternatives can be tried in turn, as CalcPxDifference does with %
// and px.
bool Follows(std::u16string_view T, size_t& P, std::u16string_view What) {
  if (T.substr(P, What.size()) != What) return false;
  P += What.size();
  return true;
}

}  // namespace

// --- the content walk

// A use of one plain shape adds that shape where the use places it.
bool AddMaskUse(TSVGUseElement* Use, THtPath* ClipPath, const THtMatrixData& Matrix, TSvgMaskScan& Scan) {
  // The href is resolved before Target is read. A true result does not mean that a shape was
  // added: a target that is not displayed also counts as dealt with.
  Use->ResolveHref();
  TSVGBaseElement* t = Use->Target;
  if (!t || Use->Busy || Use->Recursive || Use->TargetSvg || !IsShape(t)) return false;
  TSVGElementStyle* ts = t->SvgStyle();
  TSVGElementStyle* us = Use->SvgStyle();
  if (!ts || !t->FClipPathId.empty() || !t->FMaskId.empty() || ts->Opacity() < 1 || HasVisibleStroke(us)) return false;
  if (ts->Display() == dsNone || AttrHidden(t)) return true;
  // Declarations for the use are searched up to the root, but for the target on the target alone:
  // what it does not declare comes from the use, not from its place in the tree.
  if (us->X.FMUnit == muPercent || us->Y.FMUnit == muPercent || StrokeIsUrl(Use, nullptr) || StrokeIsUrl(t, t) ||
      FillIsCurrentColor(Use, nullptr) || FillIsCurrentColor(t, t))
    return false;
  THtMatrixData m = Matrix;
  if (us->HasTransform() && Use->M().Flags != mfIdentity) m.Multiply(Use->M());
  // The x/y shift is multiplied in after the use's transform and so lies inside it: with scale(2)
  // and x at 10, the shape moves by 20.
  if (!us->X.GetAuto() || !us->Y.GetAuto()) {
    THtMatrixData shift;
    shift.Reset();
    shift.Translate(us->X.PxF(), us->Y.PxF());
    m.Multiply(shift);
  }
  // A target that declares no fill is judged by the fill of the use, from which it inherits.
  return AddMaskShape(t, ts->PropertySet.Contains(cspFill) ? ts : us, us, ClipPath, m, Scan);
}

bool CollectMaskContent(THtNode* Node, THtPath* ClipPath, const THtMatrixData& Matrix, TSvgMaskScan& Scan,
                        int32_t Depth) {
  if (Depth > kSvgMaskDepth) return false;
  for (int32_t i = 0; i < Node->Count(); ++i) {
    THtNode* child = Node->ChildNodes(i);
    if (child->Tag().empty()) continue;
    if (IsSwitchLike(child) || !Is(child, TSVGBaseElement::ClassInfo)) return false;
    auto* e = static_cast<TSVGBaseElement*>(child);
    TSVGElementStyle* s = e->SvgStyle();
    if (!s) return false;
    if (Is(e, TSVGDefsElement::ClassInfo) || Is(e, TSVGClipPathElement::ClassInfo)) continue;
    // Content that is not drawn is skipped before the stricter tests, so a filter or a text inside
    // it does not make the mask fail.
    if (s->Display() == dsNone || s->Opacity() <= 0) continue;
    if (s->Visibility == cvHidden || AttrHidden(e)) {
      // A hidden shape draws nothing, but a hidden group may hold a child that sets itself visible
      // again, so anything other than a shape fails.
      if (IsShape(e)) continue;
      return false;
    }
    const bool group = Is(e, TSVGGElement::ClassInfo);
    const bool use = Is(e, TSVGUseElement::ClassInfo);
    // A clip point is either in or out, so partial opacity cannot be expressed, and a further
    // clip, mask or filter on the element is not followed.
    if (!e->FClipPathId.empty() || !e->FMaskId.empty() || !e->FFilterId.empty() || s->Opacity() < 1 ||
        ((group || use) && !PlainGeometry(e)))
      return false;
    if (group) {
      // The group multiplies its transform into a copy, so its following siblings still get the
      // unchanged Matrix.
      THtMatrixData m = Matrix;
      if (s->HasTransform() && e->M().Flags != mfIdentity) m.Multiply(e->M());
      if (!CollectMaskContent(e, ClipPath, m, Scan, Depth + 1)) return false;
    } else if (IsShape(e)) {
      if (StrokeIsUrl(e, nullptr) || FillIsCurrentColor(e, nullptr)) return false;
      if (!AddMaskShape(e, s, nullptr, ClipPath, Matrix, Scan)) return false;
    } else if (use) {
      if (!AddMaskUse(static_cast<TSVGUseElement*>(e), ClipPath, Matrix, Scan)) return false;
    } else {
      // Text, images and nested svg are not reduced to clips.
      return false;
    }
  }
  return true;
}

bool AddMaskShape(TSVGBaseElement* Shape, TSVGElementStyle* Style, TSVGElementStyle* UseStyle, THtPath* ClipPath,
                  const THtMatrixData& Matrix, TSvgMaskScan& Scan) {
  // Style may belong to the use, so the shape's own style is tested for a stroke as well.
  if (Scan.ShapeCount >= kSvgMaskShapes || HasVisibleStroke(Style) || HasVisibleStroke(Shape->SvgStyle()))
    return false;
  const int32_t cls = MaskFillClass(Style, Scan.AlphaType);
  if (cls < 0) return false;
  ++Scan.ShapeCount;
  // Class 0 draws nothing, and black hides nothing while no shape has been added. Neither needs
  // its geometry checked, but both have counted towards the shape limit.
  if (cls == 0 || (cls == 2 && !Scan.Covered)) return true;
  if (!PlainGeometry(Shape)) return false;
  TSVGElementStyle* own = Shape->SvgStyle();
  if (Is(Shape, TSVGRectElement::ClassInfo)) {
    TMeasure w, h;
    own->Width(w);
    own->Height(h);
    // PlainGeometry accepts the % unit, so percentages in a rectangle's position and size have to
    // be refused here.
    for (const TMeasure* m : {&own->X, &own->Y, &w, &h})
      if (m->FMUnit == muPercent) return false;
  }
  if (SvgSameText(Shape->Tag(), u"ellipse")) {
    // A radius counts as present when it starts with a digit or a point, so auto and negative
    // values count as missing. An ellipse with just one of the two is refused.
    const auto present = [&](std::u16string_view Name) {
      const String v = DeclaredValue(Shape, Name);
      return !v.empty() && (IsDigit(v[0]) || v[0] == u'.');
    };
    if (present(u"rx") != present(u"ry")) return false;
  }
  bool evenOdd = false;
  if (cls == 1) {
    const TSVGElementStyle* ruleStyle =
        UseStyle && !Style->PropertySet.Contains(cspFillRule) ? UseStyle : Style;
    evenOdd = ruleStyle->FillRule == frEvenOdd;
  }
  std::unique_ptr<THtCustomPath> scratch;
  const THtCustomPath* geometry = SvgShapeGeometry(Shape, scratch);
  int32_t result = 0;
  TRectF bounds;
  TSvgSubPathBox boxes[kSvgMaxSubPathBoxes];
  int32_t count = 0;
  bool separate = false;
  if (geometry && SvgPathIsSimple(*geometry)) {
    // The shape's own transform is included so that its boxes can be compared with those in Scan,
    // which were measured the same way.
    THtMatrixData m = Matrix;
    if (own->HasTransform() && Shape->M().Flags != mfIdentity) m.Multiply(Shape->M());
    result = AnalyseSubPaths(*geometry, m, bounds, boxes, count, separate);
  }
  if (result == 0) return false;
  if (cls == 2) {
    // Black hides: accepted only where nothing is shown yet.
    if (result == 2) return true;
    // Touching is allowed: with white from 0 to 10, black from 10 to 20 passes and black from 5 to
    // 15 fails. Bounds is one box around all the white so far, so black lying in a gap between two
    // white shapes fails too.
    return Scan.Bounds.Left >= bounds.Right || bounds.Left >= Scan.Bounds.Right || Scan.Bounds.Top >= bounds.Bottom ||
           bounds.Top >= Scan.Bounds.Bottom;
  }
  if (result == 2) return true;
  if (evenOdd) {
    // Under the even-odd rule overlapping subpaths cut holes into each other, so several are
    // accepted only when they are separate.
    if (count > 1 && !separate) return false;
    for (int32_t i = 0; i < count; ++i)
      if (boxes[i].Kind == 2) return false;
  }
  // Checked before anything is stored, so BoxCount cannot pass kSvgMaskBoxes. Boxes of kind 0
  // count here although they are not stored.
  if (Scan.BoxCount + count > kSvgMaskBoxes) return false;
  for (int32_t i = 0; i < count; ++i) {
    if (boxes[i].Kind == 0) continue;
    // Boxes that overlap one from an earlier shape must have the same kind, and that kind must not
    // be 2. The shape's own boxes are stored only after this loop, so they are not compared with
    // each other here.
    for (int32_t j = 0; j < Scan.BoxCount; ++j)
      if (OverlapStrictly(boxes[i].Box, Scan.Boxes[j].Box) && (boxes[i].Kind != Scan.Boxes[j].Kind || boxes[i].Kind == 2))
        return false;
  }
  // The refusals all lie above this point, so a refused shape leaves the clip, the stored boxes
  // and the bounds as they were.
  AddElementToClip(Shape, ClipPath, Matrix.Flags != mfIdentity ? &Matrix : nullptr);
  for (int32_t i = 0; i < count; ++i)
    if (boxes[i].Kind != 0) Scan.Boxes[Scan.BoxCount++] = boxes[i];
  // Until Covered is set, Bounds describes nothing, so the first shape replaces it instead of
  // extending it.
  if (!Scan.Covered) {
    Scan.Bounds = bounds;
  } else {
    Scan.Bounds = {std::min(Scan.Bounds.Left, bounds.Left), std::min(Scan.Bounds.Top, bounds.Top),
                   std::max(Scan.Bounds.Right, bounds.Right), std::max(Scan.Bounds.Bottom, bounds.Bottom)};
  }
  Scan.Covered = true;
  return true;
}

// Sorts a fill by its effect on the mask: 1 shows, 0 draws nothing, 2 is black that hides, and -1
// cannot be expressed by a clip. An opaque 808080 gives -1 because it would show content partly,
// but with AlphaType it gives 1, since the colour then does not matter.
int32_t MaskFillClass(TSVGElementStyle* Style, bool AlphaType) {
  if (!Style->FillUrl.empty()) return -1;
  const uint32_t fill = Style->Fill;
  const float opacity = Style->FillOpacity();
  if (NoPaint(fill) || (fill >> 24) == 0 || opacity <= 0) return 0;
  if ((fill >> 24) != 0xFF || opacity < 1) return -1;
  if (AlphaType || (fill & 0xFFFFFF) == 0xFFFFFF) return 1;
  if ((fill & 0xFFFFFF) == 0) return 2;
  return -1;
}

bool HasVisibleStroke(TSVGElementStyle* Style) {
  return !NoPaint(Style->Stroke) && (Style->Stroke >> 24) != 0 && Style->FStrokeWidth > 0 &&
         Style->FStrokeOpacity > 0;
}

bool StrokeIsUrl(THtNode* Node, THtNode* Stop) { return FirstDeclared(Node, Stop, u"stroke").starts_with(u"url("); }

bool FillIsCurrentColor(THtNode* Node, THtNode* Stop) { return FirstDeclared(Node, Stop, u"fill") == u"currentcolor"; }

bool AttrHidden(THtNode* Node) {
  const String v = SvgLowerAscii(HtTrim(Node->GetAttribute(u"visibility")));
  // The attribute counts only if it is also the value in force: visibility="hidden" together with
  // a style that declares visible answers false.
  return (v == u"hidden" || v == u"collapse") && DeclaredValue(Node, u"visibility") == v;
}

// --- plain geometry

bool PlainStyleAttribute(THtNode* Element) {
  // Comments are removed before the text is split, so that one placed inside a declaration cannot
  // distort a property name.
  const String style = StripCssComments(SvgLowerAscii(Element->GetAttribute(u"style")));
  if (!BalancedStyleText(style)) return false;
  // A walk stopped by a name outside the plain list answers false.
  return !SvgEachDeclaration(style, [](const String& name, std::u16string_view) {
    return !name.starts_with(u"--") &&
           std::find(std::begin(kPlainStyleNames), std::end(kPlainStyleNames), std::u16string_view(name)) ==
               std::end(kPlainStyleNames);
  });
}

bool PlainGeometry(TSVGBaseElement* Element) {
  if (!PlainStyleAttribute(Element)) return false;
  const String transform = Element->GetAttribute(u"transform");
  // The transform in force has to be the one in the attribute, so a transform set by a style makes
  // the element not plain.
  if (!TransformSyntax(transform) || DeclaredValue(Element, u"transform") != SvgLowerAscii(HtTrim(transform)))
    return false;
  for (const std::u16string_view name : kPlainGeometryNames) {
    const String a = Element->GetAttribute(name);
    // A calc is accepted for r alone, and only in a square viewport. SVG measures a percentage of
    // r against a length derived from both width and height, which equals the side when they are
    // the same: in 100 by 100, calc(50% - 2px) is 48.
    const bool special = name == u"r" && CalcPxDifference(a) && SquareViewport(Element);
    if (!special && !ValidLength(a)) return false;
    const String d = DeclaredValue(Element, name);
    // The attribute was checked above, but a style may override it, so the value in force is
    // checked too. An empty one means nothing is declared.
    if (!(d.empty() || (special && d == SvgLowerAscii(HtTrim(a))) || (ValidLength(d) && !HighMagnitude(d))))
      return false;
  }
  const String points = Element->GetAttribute(u"points");
  if (!points.empty() && !PointsSyntax(points)) return false;
  return !HugeExponent(Element->GetAttribute(u"d"));
}

// Pos moves only on success. A point needs a digit after it, so .5 passes and 5. fails.
bool SvgScanNumber(std::u16string_view T, size_t& Pos, bool AllowPlus) {
  size_t p = Pos;
  const size_t n = T.size();
  if (p < n && (T[p] == u'-' || (AllowPlus && T[p] == u'+'))) ++p;
  int32_t digits = 0;
  while (p < n && IsDigit(T[p])) ++p, ++digits;
  if (p < n && T[p] == u'.') {
    if (!(p + 1 < n && IsDigit(T[p + 1]))) return false;
    ++p;
    while (p < n && IsDigit(T[p])) ++p, ++digits;
  }
  if (digits == 0) return false;
  if (p + 1 < n && (T[p] == u'e' || T[p] == u'E')) {
    size_t q = p + 1;
    if (T[q] == u'-' || (AllowPlus && T[q] == u'+')) ++q;
    // An e without digits behind it is left unread, because it may begin a unit: 2em gives the
    // number 2 and leaves em for ValidLength.
    if (q < n && IsDigit(T[q])) {
      p = q;
      while (p < n && IsDigit(T[p])) ++p;
    }
  }
  Pos = p;
  return true;
}

bool ValidLength(std::u16string_view Text) {
  if (Text.empty() || Text == u"auto") return true;
  size_t p = 0;
  if (!SvgScanNumber(Text, p, false)) return false;
  // The unit must follow the number directly and be in lower case, so "12 px" and 12PX both fail.
  const std::u16string_view unit = Text.substr(p);
  for (const std::u16string_view u : {u"", u"%", u"px", u"pt", u"pc", u"mm", u"cm", u"in", u"em", u"ex"})
    if (unit == u) return true;
  return false;
}

// Estimates the size from the digits before the point plus the exponent, without converting the
// number. 12345678 has eight and is high, 1234567 is not. 0.001e10 has two zeros after the point,
// so 10 - 2 gives 8 and it is high as well.
bool HighMagnitude(std::u16string_view Number) {
  size_t p = 0;
  const size_t n = Number.size();
  if (p < n && Number[p] == u'-') ++p;
  while (p < n && Number[p] == u'0') ++p;
  int32_t integer = 0, zeros = 0;
  bool nonZero = false;
  while (p < n && IsDigit(Number[p])) {
    nonZero = nonZero || Number[p] != u'0';
    ++integer, ++p;
  }
  if (p < n && Number[p] == u'.') {
    ++p;
    bool seen = false;
    while (p < n && IsDigit(Number[p])) {
      if (Number[p] != u'0') seen = true;
      else if (!seen && integer == 0) ++zeros;
      ++p;
    }
    nonZero = nonZero || seen;
  }
  int32_t exponent = 0;
  if (p < n && (Number[p] == u'e' || Number[p] == u'E')) {
    ++p;
    bool negative = false;
    if (p < n && (Number[p] == u'-' || Number[p] == u'+')) negative = Number[p++] == u'-';
    while (p < n && IsDigit(Number[p]) && exponent < 1000) exponent = exponent * 10 + (Number[p++] - u'0');
    if (negative) exponent = -exponent;
  }
  // Zero stays zero whatever its exponent, so 0e99 is not high.
  if (!nonZero) return false;
  // The second test also catches very small numbers such as 1e-30.
  return exponent + (integer > 0 ? integer : -zeros) >= 8 || std::abs(exponent) >= 30;
}

bool HugeExponent(std::u16string_view Text) {
  for (size_t i = 1; i < Text.size(); ++i) {
    // An e counts as an exponent only right after a digit or a point, so the letters in a word
    // such as translate are ignored.
    if ((Text[i] != u'e' && Text[i] != u'E') || !(IsDigit(Text[i - 1]) || Text[i - 1] == u'.')) continue;
    size_t p = i + 1;
    if (p < Text.size() && (Text[p] == u'-' || Text[p] == u'+')) ++p;
    int32_t value = 0, digits = 0;
    while (p < Text.size() && IsDigit(Text[p])) {
      // All digits are consumed, but the value stops growing at 1000 or above, so a long run of
      // them cannot overflow it. The sign is ignored: 1e-30 is as huge as 1e30.
      if (value < 1000) value = value * 10 + (Text[p] - u'0');
      ++p, ++digits;
    }
    if (digits && value >= 30) return true;
  }
  return false;
}

bool TransformSyntax(std::u16string_view T) {
  if (HugeExponent(T)) return false;
  size_t p = 0;
  const size_t n = T.size();
  for (;;) {
    SkipBlanks(T, p);
    // Reaching the end between two functions is the sole way to succeed, so an empty text passes
    // too.
    if (p >= n) return true;
    const size_t start = p;
    while (p < n && ((T[p] >= u'a' && T[p] <= u'z') || (T[p] >= u'A' && T[p] <= u'Z'))) ++p;
    const std::u16string_view name = T.substr(start, p - start);
    SkipBlanks(T, p);
    // A comma between two functions fails here, because an empty name is followed by something
    // other than a bracket.
    if (p >= n || T[p] != u'(') return false;
    ++p;
    SkipBlanks(T, p);
    int32_t count = 0;
    while (p < n && T[p] != u')') {
      if (!SvgScanNumber(T, p, false)) return false;
      ++count;
      SkipBlanks(T, p);
      if (p < n && T[p] == u',') {
        ++p;
        SkipBlanks(T, p);
        // A comma has to be followed by another number: translate(1,) fails here and
        // translate(1,,2) at the next number scan.
        if (p < n && T[p] == u')') return false;
      }
    }
    if (p >= n) return false;
    ++p;
    const bool ok = (name == u"matrix" && count == 6) || ((name == u"translate" || name == u"scale") && (count == 1 || count == 2)) ||
                    (name == u"rotate" && (count == 1 || count == 3)) ||
                    ((name == u"skewX" || name == u"skewY") && count == 1);
    if (!ok) return false;
  }
}

// Unlike a transform, the list may contain plus signs and may end in a comma. The numbers must
// pair up: 10,20 30 has three and fails.
bool PointsSyntax(std::u16string_view T) {
  if (HugeExponent(T)) return false;
  size_t p = 0;
  SkipBlanks(T, p);
  int32_t count = 0;
  while (p < T.size()) {
    if (!SvgScanNumber(T, p, true)) return false;
    ++count;
    SkipBlanks(T, p);
    if (p < T.size() && T[p] == u',') {
      ++p;
      SkipBlanks(T, p);
    }
  }
  return count % 2 == 0;
}

bool CalcPxDifference(std::u16string_view T) {
  size_t p = 0;
  if (!Follows(T, p, u"calc(")) return false;
  SkipBlanks(T, p);
  if (!ScanShortNumber(T, p)) return false;
  if (!Follows(T, p, u"%") && !Follows(T, p, u"px")) return false;
  const size_t before = p;
  SkipBlanks(T, p);
  // The blanks on both sides of the minus are required, as in CSS calc: calc(50% - 2px) passes and
  // calc(50%-2px) fails.
  if (p == before || !Follows(T, p, u"-")) return false;
  const size_t after = p;
  SkipBlanks(T, p);
  if (p == after || !ScanShortNumber(T, p) || !Follows(T, p, u"px")) return false;
  SkipBlanks(T, p);
  return Follows(T, p, u")") && p == T.size();
}

bool SquareViewport(THtNode* Element) {
  TSVGElement* root = nullptr;
  int32_t steps = 0;
  for (THtNode* n = Element->Parent(); n && steps < kMaxAncestorSteps; n = n->Parent(), ++steps)
    if (Is(n, TSVGElement::ClassInfo)) {
      root = static_cast<TSVGElement*>(n);
      break;
    }
  // The nearest svg ancestor decides. A viewBox would bring in a coordinate system of its own, so
  // it rules the shortcut out.
  if (!root || root->HasAttribute(u"viewBox") || root->HasAttribute(u"viewbox")) return false;
  steps = 0;
  for (THtNode* n = Element->Parent(); n && steps < kMaxAncestorSteps; n = n->Parent(), ++steps) {
    if (!Is(n, TStyledHTMLNode::ClassInfo)) continue;
    TBaseElementStyle* s = static_cast<TStyledHTMLNode*>(n)->BaseStyle();
    // Any ancestor with a zoom other than 1 refuses the shortcut; values of 0 or below are passed
    // over.
    if (s && s->Zoom > 0 && s->Zoom != 1) return false;
  }
  float w, h;
  root->ViewportUserSize(w, h);
  // Small rounding differences are tolerated: 100 by 100.005 still counts as square, while a width
  // of 0 does not.
  return w > 0 && std::fabs(w - h) < 0.01f;
}

}  // namespace vyk
