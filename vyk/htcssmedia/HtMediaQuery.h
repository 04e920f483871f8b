// Media queries (https://www.w3.org/TR/mediaqueries-5/): the parsed form of an @media
// prelude, THtMediaQuery, and whether it matches a rendering environment. Conditions
// evaluate under three-valued logic; a query that does not parse never matches, an
// unknown feature is unknown. The parser is in MqParser.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/rtl/String.h"
#include "vyk/htutils/Object.h"

namespace vyk {

using platform::String;

enum THtMediaMedium : uint8_t { hmmScreen, hmmPrint };

// The environment a query is evaluated against; sizes in CSS pixels.
struct THtMediaEnv {
  THtMediaMedium Medium = hmmScreen;
  int32_t W = 0;
  // 0 or less: unknown.
  int32_t H = 0;
  // 0 or less: the same as W and H.
  int32_t DW = 0;
  int32_t DH = 0;
  // Device pixels per CSS pixel; 0 or less: unknown.
  double Dppx = 0;

  // Dppx when known, else 300 dpi for print and 1 for screen.
  double EffectiveDppx() const { return Dppx > 0 ? Dppx : (Medium == hmmPrint ? 3.125 : 1.0); }
};

enum TTruth : uint8_t { tvFalse, tvTrue, tvUnknown };

enum TMqNodeKind : uint8_t { nkUnknown, nkType, nkNot, nkAnd, nkOr, nkFeature };

enum TMqFeat : uint8_t {
  mfUnknown,
  mfWidth,
  mfHeight,
  mfDeviceWidth,
  mfDeviceHeight,
  mfAspectRatio,
  mfDeviceAspectRatio,
  mfResolution,
  mfDevicePixelRatio,
  mfColor,
  mfColorIndex,
  mfMonochrome,
  mfGrid,
  mfHSegments,
  mfVSegments,
  mfTransform3d,
  mfOrientation,
  mfHover,
  mfAnyHover,
  mfPointer,
  mfAnyPointer,
  mfUpdate,
  mfOverflowBlock,
  mfOverflowInline,
  mfScan,
  mfScripting,
  mfColorGamut,
  mfDynamicRange,
  mfForcedColors,
  mfPrefersColorScheme,
  mfPrefersContrast,
  mfPrefersReducedMotion,
  mfPrefersReducedTransparency,
  mfDisplayMode,
  mfDevicePosture,
};
constexpr int32_t MqFeatureCount = mfDevicePosture + 1;

// The comparison of a range feature.
enum TMqOp : uint8_t { moEq, moLt, moLe, moGt, moGe };

enum TMqCalcKind : uint8_t { ckConst, ckView, ckAdd, ckSub, ckMul, ckDiv, ckMin, ckMax, ckClamp };

class TMqCalc;
using TMqCalcArray = std::vector<TMqCalc*>;

// One node of a length expression; every node belongs to its query's pool.
class TMqCalc : public TObject {
 public:
  TMqCalcKind Kind = ckConst;
  // A length, else a plain number.
  bool IsLen = false;
  // ckConst: the value (lengths in CSS pixels); ckView: the count of view-unit hundredths.
  double V = 0;
  // ckView: 0 width, 1 height, 2 the smaller of both, 3 the larger.
  int32_t ViewUnit = 0;
  TMqCalcArray Kids;

  double Eval(const THtMediaEnv& Env) const;
};

class TMqNode;
using TMqNodeArray = std::vector<TMqNode*>;

// One node of a query's condition tree; every node belongs to its query's pool.
class TMqNode : public TObject {
 public:
  TMqNodeKind Kind = nkUnknown;
  // nkNot: one; nkAnd, nkOr: two or more.
  TMqNodeArray Kids;
  // nkType: the media type in lower case.
  String TypeName;
  TMqFeat Feat = mfUnknown;
  TMqOp Op = moEq;
  // The feature name stood alone in its parentheses.
  bool IsBool = false;
  // A length feature's value.
  TMqCalc* Len = nullptr;
  // A number, a ratio's numerator or a resolution in dppx; B the ratio's denominator.
  double A = 0;
  double B = 1;
  // A keyword feature's keyword: its position in the feature's keyword list.
  int32_t KwIdx = -1;

  TTruth Eval(const THtMediaEnv& Env) const;
};

// A parsed media query list; immutable once parsed.
class THtMediaQuery : public TObject {
 public:
  // One root per comma-separated query, in text order; nil for one that did not parse.
  TMqNodeArray FQueries;
  // Every node and calc node of the list, owned.
  std::vector<std::unique_ptr<TObject>> FPool;
  // The list was empty (white space and comments only): it matches everything.
  bool FEmptyList = false;
  bool FUsesSize = false;

  // Some query reads the viewport or device size (a size, aspect-ratio or orientation
  // feature, or a viewport unit): a change of size can change the answer.
  bool UsesSize() const { return FUsesSize; }
  // True when the list is empty or some query evaluates to true. H of 0 or less counts
  // as 1123 (an A4 page at 96 dpi), DW and DH of 0 or less as W and H.
  bool Matches(const THtMediaEnv& Env) const;
};

// The media query list of Text (an @media prelude). Never fails.
std::unique_ptr<THtMediaQuery> ParseMediaQuery(const String& Text);

}  // namespace vyk
