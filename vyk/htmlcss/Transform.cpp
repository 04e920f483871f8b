/*
 * Turns the transform tokens of a style into a list of items for a flat painter, and decides
 * separately whether an element shows its back. GetTransform resets the TTransform, parses list
 * and origin, then writes running transition values over the matching components, so a transition
 * wins over the declared value. While parsing, each function goes through Normalize, which keeps
 * it, rewrites it to a simpler kind, drops it or ends the list. The back-face test does not use
 * that list: it builds 3 × 3 matrices from the raw tokens and multiplies them up through the
 * ancestors that preserve 3D.
 */
#include "vyk/htmlcss/Transform.h"

#include <array>
#include <cmath>
#include <numbers>

#include "vyk/htmlcss/BaseElementStyle.h"
#include "vyk/htmlcss/CSSAnimation.h"
#include "vyk/htmlcss/CSSChars.h"
#include "vyk/htmlcss/CSSValue.h"
#include "vyk/htmlcss/PropertyRegistry.h"
#include "vyk/htmlcss/StyledHTMLNode.h"
#include "vyk/htutils/FastStringList.h"
#include "vyk/htutils/Numbers.h"

namespace vyk {

namespace {

// Parse casts an index into this table straight to TTransformType, so the order must match the
// enum. A function whose name has no entry here, such as rotateY, ends the parsed list.
constexpr std::u16string_view kTransformNames[] = {
    u"ttNone",    u"ttTranslate", u"ttTranslateX", u"ttTranslateY", u"ttTranslateZ", u"ttTranslate3d", u"ttRotate",
    u"ttRotateX", u"ttSkew",      u"ttScale",      u"ttScaleX",     u"ttScaleY",     u"ttMatrix",      u"ttRotateZ",
    u"ttScale3d", u"ttSkewX",     u"ttSkewY",      u"ttMatrix3d",   u"ttRotate3d",   u"ttPerspective"};

constexpr double kEpsilon = 0.000001;
constexpr double kDegToRad = std::numbers::pi / 180.0;

// The text must be longer than the unit, so a bare unit without a number in front does not match.
bool EndsWithUnit(std::u16string_view Text, std::u16string_view Unit) {
  if (Text.size() <= Unit.size()) return false;
  return CSSKeywordIs(Text.substr(Text.size() - Unit.size()), Unit);
}

TMeasure Number(const TMeasure& Like, float Value) {
  TMeasure m;
  m.Assign(Like);
  m.Style = Like.Style;
  m.Calc = nullptr;
  m.FMUnit = muNone;
  m.FValue = Value;
  m.Flags = {mfNotAuto};
  if (Value == 0) m.Flags.Include(mfZero);
  return m;
}

}  // namespace

// Degrees is written only when the result is true.
bool CSSAngleDegrees(const TCSSToken& T, float& Degrees) {
  if (T.CType == ctNumber) {
    Degrees = T.AsFloat;
    return true;
  }
  if (T.CType != ctDimension) return false;
  // "grad" also ends in "rad", so it has to be tested first: 100grad gives 90, but read as radians
  // it would give about 5730.
  if (T.MUnit == muDeg) Degrees = T.AsFloat;
  else if (EndsWithUnit(T.Name, u"grad")) Degrees = T.AsFloat * 0.9f;
  else if (EndsWithUnit(T.Name, u"rad")) Degrees = float(double(T.AsFloat) * 180.0 / std::numbers::pi);
  else if (EndsWithUnit(T.Name, u"turn")) Degrees = T.AsFloat * 360.0f;
  else return false;
  return true;
}

uint8_t TTransformItem::Normalize() {
  const size_t n = Values.size();
  // Reads Values at the time of the call, so after a case replaces Values the indices refer to the
  // new arguments.
  auto v = [&](size_t i) { return double(Values[i].FValue); };
  switch (Kind) {
    case ttRotateZ:
      if (n != 1) return 2;
      Kind = ttRotate;
      return v(0) == 0 ? 1 : 0;
    case ttScale3d:
      if (n != 3) return 2;
      // The z factor has no effect on a flat box: scale3d(2, 3, 5) becomes scale(2, 3), and
      // scale3d(1, 1, 5) counts as an identity.
      Values.resize(2);
      Kind = ttScale;
      return v(0) == 1 && v(1) == 1 ? 1 : 0;
    case ttMatrix3d: {
      if (n != 16) return 2;
      // The 16 arguments run column by column. Entries 2 and 6 would tilt the box out of its
      // plane, 3 and 7 would add perspective, and 15 must be 1 so that no division by w is left.
      const bool flat = std::fabs(v(2)) <= kEpsilon && std::fabs(v(6)) <= kEpsilon && std::fabs(v(3)) <= kEpsilon &&
                        std::fabs(v(7)) <= kEpsilon && std::fabs(v(15) - 1) <= kEpsilon && v(10) >= 0;
      if (!flat) return 2;
      // These six are the x and y parts of the first two columns and of the translation, in the
      // argument order of matrix().
      std::vector<TMeasure> m{Values[0], Values[1], Values[4], Values[5], Values[12], Values[13]};
      Values = std::move(m);
      Kind = ttMatrix;
      return v(0) == 1 && v(1) == 0 && v(2) == 0 && v(3) == 1 && v(4) == 0 && v(5) == 0 ? 1 : 0;
    }
    case ttRotate3d: {
      // Only a turn about the z axis stays in the plane. The length of the axis does not matter
      // but its direction does: rotate3d(0, 0, -2, 30deg) becomes rotate(-30deg).
      if (n != 4 || v(0) != 0 || v(1) != 0 || v(2) == 0) return 2;
      TMeasure angle = Values[3];
      if (v(2) < 0) angle.FValue = -angle.FValue;
      Values = {angle};
      Kind = ttRotate;
      return angle.FValue == 0 ? 1 : 0;
    }
    case ttPerspective:
      // The function draws nothing by itself, so it is dropped like an identity; Parse remembers
      // where it stood.
      return n == 1 ? 1 : 2;
    case ttSkew:
    case ttSkewX:
    case ttSkewY: {
      if (Kind == ttSkew ? (n != 1 && n != 2) : n != 1) return 2;
      double ax = 0, ay = 0;
      if (Kind == ttSkew) {
        ax = v(0);
        ay = n == 2 ? v(1) : 0;
      } else if (Kind == ttSkewX) {
        ax = v(0);
      } else {
        ay = v(0);
      }
      if (ax == 0 && ay == 0) return Kind == ttSkew ? 0 : 1;
      const TMeasure first = Values[0];
      // Near 90 degrees the tangent grows without bound. Such a skew leaves no visible area, so it
      // is stored as scale(0, 0).
      if (std::fabs(std::cos(ax * kDegToRad)) <= kEpsilon || std::fabs(std::cos(ay * kDegToRad)) <= kEpsilon) {
        Kind = ttScale;
        Values = {Number(first, 0), Number(first, 0)};
        return 0;
      }
      // The y angle goes into the second argument and the x angle into the third: skewX(45deg)
      // becomes matrix(1, 0, 1, 1, 0, 0).
      Kind = ttMatrix;
      Values = {Number(first, 1),
                Number(first, float(std::tan(ay * kDegToRad))),
                Number(first, float(std::tan(ax * kDegToRad))),
                Number(first, 1),
                Number(first, 0),
                Number(first, 0)};
      return 0;
    }
    default:
      // The remaining kinds pass without a check of their argument count, so readers must test
      // Values.size() as FindOrAppend does.
      return 0;
  }
}

// Style has to be set before this call, because it is copied into both origins. The origin flags
// are not reset here; GetTransform sets them afterwards.
void TTransform::Clear() {
  Items.clear();
  OriginX.Style = Style;
  OriginY.Style = Style;
  OriginX.FValue = 0;
  OriginY.FValue = 0;
}

void TTransform::Parse(TCSSTokenSequence& TS) {
  Items.clear();
  // The number of items kept before the first perspective(), or SIZE_MAX while none has been seen.
  size_t perspective = SIZE_MAX;
  while (TS.T) {
    int32_t kind = -1;
    // An unknown name ends the parse, but the items before it stay.
    if (!HtStrToEnum(u"tt", TS.T->Name, kTransformNames, kind)) return;
    Items.push_back(TTransformItem{TTransformType(kind), {}});
    TTransformItem& item = Items.back();
    while (TS.Next()) {
      const TCSSToken& t = *TS.T;
      if (t.CType == ctComma || t.CType == ctSpace || t.CType == ctOpenPar) continue;
      if (t.CType == ctClosePar) break;
      TMeasure m;
      m.Style = Style;
      m.Decode(TS);
      // Angles keep their unit: turn, grad and rad become degrees like deg.
      float degrees = 0;
      // Later code reads FValue without looking at the unit, so 0.25turn has to be stored as 90.
      if (t.CType == ctDimension && t.MUnit != muDeg && CSSAngleDegrees(t, degrees)) {
        m.FMUnit = muDeg;
        m.FValue = degrees;
      }
      item.Values.push_back(m);
    }
    // Supplies the omitted second argument: translate(10px) becomes translate(10px, 0), while
    // scale(2) becomes scale(2, 2).
    if ((item.Kind == ttTranslate || item.Kind == ttTranslate3d || item.Kind == ttScale) && item.Values.size() == 1) {
      TMeasure second;
      second.Assign(item.Values[0]);
      second.Style = Style;
      if (item.Kind != ttScale) second.SetValue(0);
      item.Values.push_back(second);
    }
    // Has to be read now: pop_back below destroys item.
    const bool wasPerspective = item.Kind == ttPerspective;
    const uint8_t r = item.Normalize();
    if (r == 1) {
      Items.pop_back();
      if (wasPerspective && perspective == SIZE_MAX) perspective = Items.size();
    } else if (r == 2) {
      Items.pop_back();
      return;
    } else if (perspective != SIZE_MAX) {
      // Under a perspective, a move in depth or a turn about x would change the picture in a way a
      // flat list cannot express. The list is cut back to what preceded the perspective:
      // translateX(5px) perspective(100px) rotateX(30deg) leaves only the translateX.
      const TTransformItem& it = Items.back();
      if (it.Kind == ttTranslateZ || it.Kind == ttRotateX ||
          (it.Kind == ttTranslate3d && it.Values.size() >= 3 && it.Values[2].FValue != 0)) {
        Items.resize(perspective);
        return;
      }
    }
    // The tokens ran out before a closing parenthesis; otherwise the current token is that
    // parenthesis and is stepped over.
    if (!TS.T) return;
    TS.Next();
  }
}

void TTransform::ParseOrigin(TCSSTokenSequence& TS) {
  if (!TS.T) return;
  OriginX.Decode(TS);
  // With a single value OriginY keeps what it held, which is the centre when called from
  // GetTransform.
  if (!TS.Next()) return;
  // A first value of top or bottom is the vertical one, so in "bottom left" it moves to OriginY
  // and the second value is read into OriginX.
  if (OriginX.Flags.Contains(mfTop) || OriginX.Flags.Contains(mfBottom)) {
    OriginY.Assign(OriginX);
    OriginX.Decode(TS);
  } else {
    OriginY.Decode(TS);
  }
}

void TTransform::UpdateRefSize() {
  TStyledHTMLNode* e = Style ? Style->Element() : nullptr;
  if (!e) {
    RefWidth = RefHeight = 0;
    return;
  }
  // OuterRect includes the margins: 220 wide with margins of 10 on both sides gives a base of 200.
  RefWidth = (e->OuterRect.Right - e->OuterRect.Left) - e->MarginLeft - e->MarginRight;
  RefHeight = (e->OuterRect.Bottom - e->OuterRect.Top) - e->MarginTop - e->MarginBottom;
}

TMeasure* TTransform::FindOrAppend(std::initializer_list<TSlot> Slots, TTransformType New, bool Create, float Initial,
                                   bool Px) {
  // Items form the outer loop, so the earliest item in the list wins whatever the order of the
  // slots. An item too short for the slot is passed over.
  for (TTransformItem& item : Items)
    for (const TSlot& s : Slots)
      if (item.Kind == s.Kind && item.Values.size() > s.Index) return &item.Values[s.Index];
  if (!Create) return nullptr;
  TMeasure m;
  m.Style = Style;
  if (Px) m.FMUnit = muPX;
  m.FValue = Initial;
  m.Flags = {mfNotAuto};
  Items.push_back(TTransformItem{New, {m}});
  // Points into Items, so it is valid only until the list or that item's values change.
  return &Items.back().Values[0];
}

TMeasure* TTransform::TranslateXItem(bool Create) {
  UpdateRefSize();
  TMeasure* m = FindOrAppend({{ttTranslate, 0}, {ttTranslateX, 0}, {ttTranslate3d, 0}}, ttTranslateX, Create, 0, true);
  // The base is a field of this TTransform, so the measure must not be used after the object is
  // gone.
  if (m) m->Parent = &RefWidth;
  return m;
}

TMeasure* TTransform::TranslateYItem(bool Create) {
  UpdateRefSize();
  TMeasure* m = FindOrAppend({{ttTranslate, 1}, {ttTranslate3d, 1}, {ttTranslateY, 0}}, ttTranslateY, Create, 0, true);
  if (m && Style) m->Parent = &RefHeight;
  return m;
}

TMeasure* TTransform::ScaleXItem(bool Create) {
  // A new scale item starts at 1, the neutral factor; the other accessors start at 0.
  return FindOrAppend({{ttScale, 0}, {ttScaleX, 0}}, ttScaleX, Create, 1, false);
}

TMeasure* TTransform::ScaleYItem(bool Create) {
  return FindOrAppend({{ttScale, 1}, {ttScaleY, 0}}, ttScaleY, Create, 1, false);
}

TMeasure* TTransform::RotateItem(bool Create) { return FindOrAppend({{ttRotate, 0}}, ttRotate, Create, 0, false); }

TMeasure* TTransform::RotateXItem(bool Create) { return FindOrAppend({{ttRotateX, 0}}, ttRotateX, Create, 0, false); }

}  // namespace vyk

namespace vyk {

namespace {

using TMatrix3 = std::array<std::array<double, 3>, 3>;

// Matrices are indexed row first and act on column vectors, so in Multiply(A, B) it is B that
// applies first.
constexpr TMatrix3 kIdentity = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
constexpr size_t kMaxMatrixArgs = 16;

TMatrix3 Multiply(const TMatrix3& A, const TMatrix3& B) {
  TMatrix3 r{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) r[i][j] += A[i][k] * B[k][j];
  return r;
}

// The matrix of one function with its numbers and angles (radians); false when the
// function does not turn the back face or lacks arguments.
bool FunctionMatrix(std::u16string_view Name, const std::vector<double>& N, const std::vector<double>& A, TMatrix3& F) {
  F = kIdentity;
  const size_t n = N.size();
  // The caller fills N and A in step, so once n is checked the same indices are valid in A.
  if (n == 0) return false;
  if (Name == u"rotate" || Name == u"rotatez") {
    F[0][0] = std::cos(A[0]), F[0][1] = -std::sin(A[0]), F[1][0] = std::sin(A[0]), F[1][1] = std::cos(A[0]);
  } else if (Name == u"rotatex") {
    F[1][1] = std::cos(A[0]), F[1][2] = -std::sin(A[0]), F[2][1] = std::sin(A[0]), F[2][2] = std::cos(A[0]);
  } else if (Name == u"rotatey") {
    F[0][0] = std::cos(A[0]), F[0][2] = std::sin(A[0]), F[2][0] = -std::sin(A[0]), F[2][2] = std::cos(A[0]);
  } else if (Name == u"rotate3d") {
    if (n < 4) return false;
    double x = N[0], y = N[1], z = N[2];
    const double len = std::sqrt(x * x + y * y + z * z);
    if (len == 0) return false;
    x /= len, y /= len, z /= len;
    // Half-angle form of the axis rotation, which needs an axis of length 1. For rotate3d(0, 0, 1,
    // 90deg), q and s * c are both 0.5, so F[0][0] is 0 and F[0][1] is -1, the same as
    // rotate(90deg).
    const double s = std::sin(A[3] / 2), c = std::cos(A[3] / 2), q = s * s;
    F = {{{1 - 2 * (y * y + z * z) * q, 2 * (x * y * q - z * s * c), 2 * (x * z * q + y * s * c)},
          {2 * (x * y * q + z * s * c), 1 - 2 * (x * x + z * z) * q, 2 * (y * z * q - x * s * c)},
          {2 * (x * z * q - y * s * c), 2 * (y * z * q + x * s * c), 1 - 2 * (x * x + y * y) * q}}};
  } else if (Name == u"scale") {
    F[0][0] = N[0], F[1][1] = n > 1 ? N[1] : N[0];
  } else if (Name == u"scalex") {
    F[0][0] = N[0];
  } else if (Name == u"scaley") {
    F[1][1] = N[0];
  } else if (Name == u"scalez") {
    F[2][2] = N[0];
  } else if (Name == u"scale3d") {
    if (n < 3) return false;
    F[0][0] = N[0], F[1][1] = N[1], F[2][2] = N[2];
  } else if (Name == u"skew") {
    F[0][1] = std::tan(A[0]);
    if (n > 1) F[1][0] = std::tan(A[1]);
  } else if (Name == u"skewx") {
    F[0][1] = std::tan(A[0]);
  } else if (Name == u"skewy") {
    F[1][0] = std::tan(A[0]);
  } else if (Name == u"matrix") {
    if (n < 6) return false;
    // Arguments come column by column, hence N[1] in the second row. The last two are a
    // translation, which cannot turn a face.
    F[0][0] = N[0], F[1][0] = N[1], F[0][1] = N[2], F[1][1] = N[3];
  } else if (Name == u"matrix3d") {
    if (n < 16) return false;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) F[i][j] = N[4 * j + i];
  } else {
    return false;
  }
  return true;
}

// The 3 × 3 linear part of the style's declared transform.
TMatrix3 LinearMatrix(const TBaseElementStyle& S) {
  TMatrix3 m = kIdentity;
  if (!S.PropertySet.Contains(cspTransform)) return m;
  const PCSSValue v = S.LocalProp(cspTransform);
  if (!v) return m;
  const TCSSTokens& t = v->Tokens;
  for (size_t i = 0; i < t.size(); ++i) {
    // Keywords and separators between functions are skipped, so "none" leaves the identity.
    if (t[i].CType != ctFunction) continue;
    const std::u16string name = CSSLowerText(t[i].Name);
    if (i + 1 >= t.size() || t[i + 1].CType != ctOpenPar) continue;
    std::vector<double> nums, angles;
    int32_t depth = 0;
    size_t j = i + 1;
    for (; j < t.size(); ++j) {
      // Only numbers directly inside the function's own parentheses are arguments; those in a
      // nested pair such as calc() are passed over.
      if (t[j].CType == ctOpenPar) ++depth;
      else if (t[j].CType == ctClosePar && --depth == 0) break;
      else if (depth == 1 && nums.size() < kMaxMatrixArgs &&
               (t[j].CType == ctNumber || t[j].CType == ctPercentage || t[j].CType == ctDimension)) {
        nums.push_back(t[j].CType == ctPercentage ? t[j].AsFloat / 100.0 : t[j].AsFloat);
        float deg = 0;
        // A value that is no angle still gets an entry of 0, which keeps angles and nums at the
        // same length.
        if (t[j].CType == ctPercentage || !CSSAngleDegrees(t[j], deg)) deg = 0;
        angles.push_back(deg * kDegToRad);
      }
    }
    TMatrix3 f;
    // Functions are multiplied in source order, so the last one applies to the element first.
    // Those without a matrix, such as translations, leave m unchanged.
    if (FunctionMatrix(name, nums, angles, f)) m = Multiply(m, f);
    // Continues after the closing parenthesis; if there was none, j is at the end and the loop
    // stops.
    i = j;
  }
  return m;
}

}  // namespace

// Follows "inherit" upwards until an ancestor declares another keyword. An ancestor without a
// declaration ends the walk with Default, so the value is not taken from further up.
uint32_t TBaseElementStyle::DeclaredKeyword(TCSSProperty PropID, uint32_t Default) const {
  for (TStyledHTMLNode* e = FElement; e; e = e->StyledParent()) {
    TBaseElementStyle* s = e->BaseStyle();
    if (!s || !s->PropertySet.Contains(PropID)) return Default;
    const PCSSValue v = s->LocalProp(PropID);
    if (!v || v->Tokens.empty()) return Default;
    if (v->Tokens[0].Color != CSSCachedInherit) return v->Tokens[0].Color;
  }
  return Default;
}

void TBaseElementStyle::GetTransform(TTransform& T, bool UseTransitions) {
  T.Style = this;
  T.Clear();
  // The origin is the centre unless transform-origin replaces it. This comes after Clear, which
  // leaves the flags alone.
  T.OriginX.Flags = {mfNotAuto, mfCenter};
  T.OriginY.Flags = {mfNotAuto, mfCenter};
  if (!PropertySet.Contains(cspTransform) && !(UseTransitions && Transitions())) return;
  if (const PCSSValue v = LocalProp(cspTransform)) {
    TCSSTokenSequence ts;
    ts.Init(&v->Tokens);
    T.Parse(ts);
  }
  if (PropertySet.Contains(cspTransformOrigin))
    if (const PCSSValue v = LocalProp(cspTransformOrigin)) {
      TCSSTokenSequence ts;
      ts.Init(&v->Tokens);
      T.ParseOrigin(ts);
    }
  if (!UseTransitions || !Transitions()) return;
  for (int32_t i = 0; i < Transitions()->Count(); ++i) {
    const auto* tr = static_cast<const TCSSTransition*>(Transitions()->GetObject(i));
    if (!tr || !tr->IsActive()) continue;
    const String& name = Transitions()->Get(i);
    // With Create set the accessors return an item in every case, so the result needs no null
    // check. A running x of 4 turns translate(10px, 5px) into translate(4px, 5px); with only a
    // rotate declared, a translateX is appended after it.
    if (name == u"transform.x") T.TranslateXItem(true)->SetPx(tr->RunningValue());
    else if (name == u"transform.y") T.TranslateYItem(true)->SetPx(tr->RunningValue());
    else if (name == u"transform.r") T.RotateItem(true)->SetValue(tr->RunningValue());
    else if (name == u"transform.sx") T.ScaleXItem(true)->SetValue(tr->RunningValue());
    else if (name == u"transform.sy") T.ScaleYItem(true)->SetValue(tr->RunningValue());
    else if (name == u"transform.rx") T.RotateXItem(true)->SetValue(tr->RunningValue());
  }
}

bool TBaseElementStyle::HasTransform() const {
  if (PropertySet.Contains(cspTransform)) return true;
  if (!Transitions()) return false;
  for (int32_t i = 0; i < Transitions()->Count(); ++i) {
    const auto* tr = static_cast<const TCSSTransition*>(Transitions()->GetObject(i));
    // An active transition counts even when the style declares no transform of its own.
    if (tr && tr->IsActive() && tr->Prop && tr->Prop->ID == cspTransform) return true;
  }
  return false;
}

bool TBaseElementStyle::PreservesThreeD() {
  if (DeclaredKeyword(cspTransformStyle, ctsFlat) != ctsPreserve3d) return false;
  // Clipped overflow, opacity below 1 and a filter each force the children to be drawn into a flat
  // group, which overrides preserve-3d.
  if (DeclaredKeyword(cspOverflowX, eoVisible) != eoVisible || DeclaredKeyword(cspOverflowY, eoVisible) != eoVisible)
    return false;
  float opacity = 1;
  if (GetNumberProp(cspOpacity, opacity, false) && opacity < 1) return false;
  if (PropertySet.Contains(cspFilter)) {
    const PCSSValue f = LocalProp(cspFilter);
    if (f && !f->Tokens.empty() && !CSSKeywordIs(f->Tokens[0].Name, u"none")) return false;
  }
  return true;
}

bool TBaseElementStyle::BackfaceHidden() {
  if (!FElement || !PropertySet.Contains(cspBackfaceVisibility) ||
      DeclaredKeyword(cspBackfaceVisibility, cbvVisible) != cbvHidden)
    return false;
  TMatrix3 m = LinearMatrix(*this);
  for (TStyledHTMLNode* p = FElement->StyledParent(); p; p = p->StyledParent()) {
    TBaseElementStyle* s = p->BaseStyle();
    // The first ancestor that does not preserve 3D is the plane the element is flattened into, so
    // transforms from there up cannot change which side shows.
    if (!s || !s->PreservesThreeD()) break;
    // An ancestor applies after its descendants, so its matrix goes on the left.
    m = Multiply(LinearMatrix(*s), m);
  }
  const double det2 = m[0][0] * m[1][1] - m[0][1] * m[1][0];
  const double det3 = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                      m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                      m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
  // det2 / det3 is the z component of the transformed face normal, so opposite signs mean the back
  // is in front. rotateY(180deg) has det2 -1 and det3 1 and is hidden; scaleX(-1) has -1 for both
  // and stays visible. A det3 of 0 has no such normal and counts as not hidden.
  return det3 != 0 && det2 * det3 < 0;
}

}  // namespace vyk
