// @container rules: the prelude parsed into conditions (an optional container name and a
// query over size features and style() tests), and whether a rule applies to an element
// by the size and style of its nearest query container.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/rtl/String.h"
#include "vyk/htutils/Object.h"

namespace vyk {

using platform::String;
class TStyledHTMLNode;

enum THtCQAxis : uint8_t { cqaInline, cqaBlock };
// A set of THtCQAxis.
using THtCQAxes = uint8_t;
constexpr THtCQAxes CQAxisBit(THtCQAxis A) { return THtCQAxes(1u << A); }

enum THtCQKind : uint8_t { cqkAnd, cqkOr, cqkNot, cqkSize, cqkStyle, cqkUnknown };
enum THtCQFeature : uint8_t { cqfWidth, cqfHeight, cqfInlineSize, cqfBlockSize, cqfAspectRatio, cqfOrientation };
enum TCQTokKind : uint8_t {
  tkWs, tkIdent, tkFunc, tkNum, tkDim, tkPct, tkOpen, tkClose, tkColon,
  tkComma, tkSlash, tkLt, tkLe, tkGt, tkGe, tkEq, tkStr, tkDelim,
};

// Comparison codes; a value written left of the feature flips less and greater.
enum : uint8_t { cqoEqual = 0, cqoLess = 1, cqoLessEqual = 2, cqoGreater = 3, cqoGreaterEqual = 4 };

// One item of a calc() expression in postfix order: an operand (Op 0) or an operator.
struct THtCQCalcItem {
  char16_t Op = 0;
  double Num = 0;
  // Lower case; empty for a plain number.
  String UnitName;
};

struct THtCQValue {
  double Num = 0;
  // The denominator of a ratio, 1 otherwise.
  double Den = 1;
  String UnitName;
  std::vector<THtCQCalcItem> Calc;
};

class THtCQNode : public TObject {
 public:
  THtCQKind Kind = cqkUnknown;
  // Operands of and / or (two or more) and not (one).
  std::vector<std::unique_ptr<THtCQNode>> Kids;
  THtCQFeature Feature = cqfWidth;
  // 0 for the boolean form, 1 for one comparison, 2 for a range.
  int32_t OpCount = 0;
  uint8_t Ops[2] = {0, 0};
  THtCQValue Vals[2];
  // A style() test: the custom property without "--", lower case; the value as written.
  String StyleName;
  String StyleValue;
  bool StyleHasValue = false;
};

class THtCQCondition : public TObject {
 public:
  // The container name as written; empty when none.
  String Name;
  // Nil for a condition that is only a name.
  std::unique_ptr<THtCQNode> Root;
  THtCQAxes Axes = 0;
  bool HasStyle = false;
  bool Valid = false;
  // Some part is neither a size feature nor a style test this module reads.
  bool HasUnknown = false;

  // Whether the condition holds for Element, its container searched from Start up.
  bool Matches(TStyledHTMLNode* Element, TStyledHTMLNode* Start) const;
};

class THtContainerPrelude : public TObject {
 public:
  std::vector<std::unique_ptr<THtCQCondition>> Conditions;
  String Text;
  // The prelude of the enclosing @container rule; not owned.
  THtContainerPrelude* Outer = nullptr;
};

// All CSS pixels.
struct THtCQContext {
  double InlineSize = 0;
  double BlockSize = 0;
  double FontSize = 0;
  double RootFontSize = 0;
  double ViewportWidth = 0;
  double ViewportHeight = 0;
};

struct TCQTok {
  TCQTokKind Kind = tkWs;
  // Identifier, function name, unit or delimiter as written; empty for strings and
  // punctuation.
  String Text;
  double Num = 0;
  // 0-based positions of the first and last characters.
  int32_t P0 = 0;
  int32_t P1 = 0;
};
using TCQToks = std::vector<TCQTok>;

// The style test: (container, name, value text, has-value).
using TCQStyleTest = bool (*)(TStyledHTMLNode* Container, const String& Name, const String& Value, bool HasValue);

TCQToks CQTokenize(const String& Text);
// Nil when the whole rule is invalid; its block is then skipped.
std::unique_ptr<THtContainerPrelude> ParseContainerPrelude(const String& Text);
// Whether the prelude and every Outer prelude have a matching condition. The container
// search starts at Element itself with IncludeSelf (rules for pseudo-elements), else
// at its parent.
bool MatchContainerPrelude(const THtContainerPrelude* Prelude, TStyledHTMLNode* Element, bool IncludeSelf);
bool EvalCQCondition(const THtCQCondition* Condition, const THtCQContext& Context, TCQStyleTest StyleTest,
                     TStyledHTMLNode* Container);
bool EvalStyleQuery(TStyledHTMLNode* Container, const String& Name, const String& Value, bool HasValue);
// Times a style test gave up (a cycle, the depth or the memo limit) on this thread.
int64_t CQStyleAborts();

}  // namespace vyk
