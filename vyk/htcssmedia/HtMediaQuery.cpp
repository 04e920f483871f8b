/*
 * Decides whether a parsed media query list matches an environment. Matches fills in the sizes
 * that are not known, then walks each root with TMqNode::Eval, which combines its children under
 * three-valued logic and passes features to EvalFeature. Length features evaluate their TMqCalc
 * tree during that walk, so one parsed query can be tested against many environments.
 * ParseMediaQuery creates the query and lets TMqParser fill it, Build first and HandOver second.
 */
#include "vyk/htcssmedia/HtMediaQuery.h"

#include <algorithm>
#include <cmath>

#include "vyk/htcssmedia/MqParser.h"

namespace vyk {

namespace {

constexpr double kMaxValue = 3.4028235e38;
// Lengths and ratios compare with a tolerance of 1/64 CSS pixel.
constexpr double kTolerance = 1.0 / 64;

// NaN is tested first because clamp would pass it through: its comparisons with both bounds are
// false.
double Limit(double V) {
  if (std::isnan(V)) return 0;
  return std::clamp(V, -kMaxValue, kMaxValue);
}

TTruth Truth(bool B) { return B ? tvTrue : tvFalse; }

// Only the inclusive operators and equality get the tolerance. For X = 600 and V = 600.01 both "<"
// and ">=" hold.
bool CompareWithTolerance(double X, double V, TMqOp Op) {
  switch (Op) {
    case moLt: return X < V;
    case moLe: return X <= V + kTolerance;
    case moGt: return X > V;
    case moGe: return X >= V - kTolerance;
    default: return std::fabs(X - V) <= kTolerance;
  }
}

bool CompareExact(double X, double V, TMqOp Op) {
  switch (Op) {
    case moLt: return X < V;
    case moLe: return X <= V;
    case moGt: return X > V;
    case moGe: return X >= V;
    default: return X == V;
  }
}

// W:H against A:B by their cross products; B = 0 is an infinite ratio.
bool CompareRatio(double W, double H, double A, double B, TMqOp Op) {
  // Without this case 0/0 would compare 0 with 0 and equal any size.
  if (B == 0) return Op == moLt || Op == moLe;
  // 1920 x 1080 against 16/9 compares 1920 * 9 with 1080 * 16, both 17280, so no division rounds.
  return CompareWithTolerance(W * B, H * A, Op);
}

// The environment's keyword of a keyword feature (index in its list), -1 for none.
int32_t EnvKeyword(TMqFeat Feat, const THtMediaEnv& Env) {
  const bool print = Env.Medium == hmmPrint;
  switch (Feat) {
    // A square viewport counts as portrait.
    case mfOrientation: return Env.H < Env.W ? 1 : 0;
    case mfHover:
    case mfAnyHover: return 1;
    case mfPointer:
    case mfAnyPointer: return 2;
    case mfUpdate: return print ? 0 : 2;
    case mfOverflowBlock: return print ? 2 : 1;
    case mfOverflowInline: return print ? 0 : 1;
    // No keyword of scan equals -1, and its boolean form is false too.
    case mfScan: return -1;
    case mfScripting: return 2;
    case mfDisplayMode: return 3;
    default: return 0;
  }
}

// Features whose first keyword ("none", "no-preference") makes the boolean form false.
bool HasFalseKeyword(TMqFeat Feat) {
  switch (Feat) {
    case mfHover:
    case mfAnyHover:
    case mfPointer:
    case mfAnyPointer:
    case mfUpdate:
    case mfOverflowBlock:
    case mfOverflowInline:
    case mfScripting:
    case mfForcedColors:
    case mfPrefersContrast:
    case mfPrefersReducedMotion:
    case mfPrefersReducedTransparency:
      return true;
    default:
      return false;
  }
}

TTruth EvalFeature(const TMqNode& N, const THtMediaEnv& Env) {
  const TMqFeat f = N.Feat;
  // The tests by range rely on the order of TMqFeat: keyword features come last, fixed features
  // just before them.
  if (f >= mfOrientation) {
    const int32_t kw = EnvKeyword(f, Env);
    if (!N.IsBool) return Truth(kw == N.KwIdx);
    // Index 0 is false only where it means "none": update is false in print, while portrait
    // orientation stays true.
    return Truth(kw >= 0 && !(kw == 0 && HasFalseKeyword(f)));
  }
  if (f >= mfGrid) {
    const double x = f == mfGrid ? 0 : 1;
    return Truth(N.IsBool ? x != 0 : x == N.A);
  }
  switch (f) {
    case mfWidth:
    case mfHeight:
    case mfDeviceWidth:
    case mfDeviceHeight: {
      const int32_t x = f == mfWidth ? Env.W : f == mfHeight ? Env.H : f == mfDeviceWidth ? Env.DW : Env.DH;
      if (N.IsBool) return Truth(x != 0);
      return Truth(N.Len && CompareWithTolerance(x, N.Len->Eval(Env), N.Op));
    }
    case mfAspectRatio:
      return Truth(N.IsBool || CompareRatio(Env.W, Env.H, N.A, N.B, N.Op));
    case mfDeviceAspectRatio:
      return Truth(N.IsBool || CompareRatio(Env.DW, Env.DH, N.A, N.B, N.Op));
    case mfResolution:
    case mfDevicePixelRatio:
      // Both sides are narrowed to float so that rounding in the last bits of a double does not
      // spoil equality.
      return Truth(N.IsBool || CompareExact(static_cast<float>(Env.EffectiveDppx()), static_cast<float>(N.A), N.Op));
    case mfColor:
      return Truth(N.IsBool || CompareExact(8, N.A, N.Op));
    case mfColorIndex:
    case mfMonochrome:
      // Both values are 0 here, so the boolean form is false but "(max-monochrome: 0)" is true.
      return Truth(!N.IsBool && CompareExact(0, N.A, N.Op));
    default:
      return tvUnknown;
  }
}

}  // namespace

double TMqCalc::Eval(const THtMediaEnv& Env) const {
  switch (Kind) {
    case ckConst:
      return V;
    case ckView: {
      const double w = Env.W, h = Env.H;
      const double base = ViewUnit == 0 ? w : ViewUnit == 1 ? h : ViewUnit == 2 ? std::min(w, h) : std::max(w, h);
      // 50vw at a width of 800 gives 50 * 800 / 100 = 400.
      return Limit(V * base / 100);
    }
    case ckAdd:
      return Limit(Kids[0]->Eval(Env) + Kids[1]->Eval(Env));
    case ckSub:
      return Limit(Kids[0]->Eval(Env) - Kids[1]->Eval(Env));
    case ckMul:
      return Limit(Kids[0]->Eval(Env) * Kids[1]->Eval(Env));
    case ckDiv: {
      const double d = Kids[1]->Eval(Env);
      return d == 0 ? 0 : Limit(Kids[0]->Eval(Env) / d);
    }
    case ckMin:
    case ckMax: {
      double r = Kids[0]->Eval(Env);
      for (size_t i = 1; i < Kids.size(); ++i) {
        const double k = Kids[i]->Eval(Env);
        r = Kind == ckMin ? std::min(r, k) : std::max(r, k);
      }
      return r;
    }
    case ckClamp:
      // The lower bound wins when the bounds cross: clamp(10px, 5px, 3px) gives max(10, min(5, 3))
      // = 10.
      return std::max(Kids[0]->Eval(Env), std::min(Kids[1]->Eval(Env), Kids[2]->Eval(Env)));
  }
  return 0;
}

TTruth TMqNode::Eval(const THtMediaEnv& Env) const {
  switch (Kind) {
    case nkType:
      if (TypeName == u"all") return tvTrue;
      if (TypeName == u"screen") return Truth(Env.Medium == hmmScreen);
      if (TypeName == u"print") return Truth(Env.Medium == hmmPrint);
      return tvFalse;
    case nkNot: {
      const TTruth t = Kids[0]->Eval(Env);
      // Unknown stays unknown under "not", so neither a query with an unknown feature nor its
      // negation matches.
      return t == tvUnknown ? tvUnknown : Truth(t == tvFalse);
    }
    case nkAnd: {
      bool unknown = false;
      for (const TMqNode* k : Kids) {
        const TTruth t = k->Eval(Env);
        // One false operand decides the result, even after an unknown one.
        if (t == tvFalse) return tvFalse;
        unknown = unknown || t == tvUnknown;
      }
      return unknown ? tvUnknown : tvTrue;
    }
    case nkOr: {
      bool unknown = false;
      for (const TMqNode* k : Kids) {
        const TTruth t = k->Eval(Env);
        if (t == tvTrue) return tvTrue;
        unknown = unknown || t == tvUnknown;
      }
      return unknown ? tvUnknown : tvFalse;
    }
    case nkFeature:
      return EvalFeature(*this, Env);
    default:
      return tvUnknown;
  }
}

bool THtMediaQuery::Matches(const THtMediaEnv& Env) const {
  THtMediaEnv env = Env;
  // H must be settled before DH, which falls back to it.
  if (env.H <= 0) env.H = 1123;
  if (env.DW <= 0) env.DW = env.W;
  if (env.DH <= 0) env.DH = env.H;
  if (FEmptyList) return true;
  for (const TMqNode* q : FQueries)
    if (q && q->Eval(env) == tvTrue) return true;
  return false;
}

std::unique_ptr<THtMediaQuery> ParseMediaQuery(const String& Text) {
  auto query = std::make_unique<THtMediaQuery>();
  TMqParser parser(Text);
  // Build leaves raw node pointers in the query while the parser still owns the nodes; HandOver
  // moves the ownership before the parser is destroyed.
  parser.Build(*query);
  parser.HandOver(*query);
  return query;
}

}  // namespace vyk
