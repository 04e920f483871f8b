// TMqParser: the media query list parser, with its own small tokenizer (after CSS
// Syntax, https://www.w3.org/TR/css-syntax-3/) and component values. It lives only while
// ParseMediaQuery runs and hands the nodes it made to the query.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/rtl/String.h"
#include "vyk/htcssmedia/HtMediaQuery.h"

namespace vyk {

enum TTokKind : uint8_t {
  tkWs,
  tkIdent,
  tkFunc,
  tkNum,
  tkDim,
  tkPct,
  tkStr,
  tkBad,
  tkHash,
  tkDelim,
  tkLPar,
  tkRPar,
  tkLBr,
  tkRBr,
  tkLCur,
  tkRCur,
  tkComma,
  tkColon,
  tkSemi,
  tkAt,
};

struct TMqTok {
  TTokKind Kind = tkWs;
  // Lower-cased name of an ident, function or at-keyword; the text of a delimiter.
  String L;
  // Lower-cased unit of a dimension.
  String U;
  double N = 0;
  // The number had neither a fraction nor an exponent.
  bool IsInt = true;
  // 1-based index of the first character in the normalised text.
  int32_t Pos = 0;
};

enum TMqCVKind : uint8_t { cvTok, cvParen, cvBracket, cvCurly, cvFunc };

class TMqCV;
using TMqCVArray = std::vector<TMqCV*>;

// A component value: a token, or a block or function with its content.
class TMqCV {
 public:
  TMqCVKind Kind = cvTok;
  TMqTok Tok;
  // The name of a cvFunc.
  String Name;
  TMqCVArray Items;
};

// A length expression being read: the values and the cursor.
struct TMqCalcCtx {
  TMqCVArray Items;
  int32_t I = 0;
};

// Blocks nested deeper than this make the whole list match nothing.
constexpr int32_t MqMaxNesting = 100;
// Nodes of one length value; a longer expression makes the feature unknown.
constexpr int32_t MqMaxCalcNodes = 1000;

class TMqParser {
 public:
  // Normalises line breaks and NUL characters of Text.
  explicit TMqParser(const String& Text);
  ~TMqParser();
  TMqParser(const TMqParser&) = delete;
  TMqParser& operator=(const TMqParser&) = delete;

  // Fills the query's FQueries and FEmptyList.
  void Build(THtMediaQuery& Query);
  // Moves the nodes made and FUsesSize into the query.
  void HandOver(THtMediaQuery& Query);

  String FS;
  int32_t FN = 0;
  std::vector<TMqTok> FT;
  bool FTooDeep = false;
  bool FUsesSize = false;
  std::vector<std::unique_ptr<TObject>> FPool;
  std::vector<std::unique_ptr<TMqCV>> FCVs;

 private:
  // ---- tokenizer
  void Tokenize();
  char16_t At(int32_t P) const { return P >= 0 && P < FN ? FS[static_cast<size_t>(P)] : char16_t(0); }
  bool ValidEscape(int32_t P) const;
  bool IdentStarts(int32_t P) const;
  bool NumberStarts(int32_t P) const;
  char16_t ConsumeEscape(int32_t& P, String& Out) const;
  String ConsumeName(int32_t& P) const;
  void ConsumeNumber(int32_t& P, TMqTok& T) const;
  void ConsumeIdentLike(int32_t& P, TMqTok& T, bool AllowUrl) const;
  void ConsumeString(int32_t& P, TMqTok& T) const;
  void ConsumeUrl(int32_t& P, TMqTok& T) const;

  // ---- component values
  TMqCV* NewCV(TMqCVKind Kind);
  void ReadComponentValues(size_t& I, TTokKind Closer, int32_t Depth, TMqCVArray& Out);

  // ---- the grammar
  TMqNode* NewNode(TMqNodeKind Kind);
  TMqCalc* NewCalc(TMqCalcKind Kind, bool IsLen);
  TMqNode* ParseQuery(const TMqCVArray& Values);
  TMqNode* ParseCondition(const TMqCVArray& Values, size_t Start, bool AllowOr);
  TMqNode* ParseInParens(const TMqCV* Value);
  TMqNode* ParseFeature(const TMqCVArray& Values);
  TMqNode* ParseRange(const TMqCVArray& Values);
  TMqNode* MakeFeature(std::u16string_view Name, TMqOp Op, bool RangeSyntax, const TMqCVArray& Value, bool IsBool);
  bool OnlyCommentsBetween(int32_t From, int32_t To) const;

  // ---- values
  bool ReadLength(const TMqCVArray& Value, TMqNode* Node);
  TMqCalc* ReadCalcFunction(const TMqCV* Func);
  TMqCalc* ReadSum(TMqCalcCtx& Ctx);
  TMqCalc* ReadProduct(TMqCalcCtx& Ctx);
  TMqCalc* ReadOperand(TMqCalcCtx& Ctx);
  TMqCalc* ReadCompleteSum(const TMqCVArray& Items);
  TMqCalc* DimensionLength(const TMqTok& T);
  int32_t FCalcNodes = 0;
};

}  // namespace vyk
