// The tokenizer of script text (a Pascal syntax): one token per NextToken, with the
// line count, the previous token, the section of a unit being read and a stack of
// syntactic scopes that joins dotted names, closes routine headers at ";" and tells a
// generic "<" from a comparison. It also composes every positioned error message of the
// parsing stage and hands it to its owner's handler or raises it.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/rtl/String.h"
#include "vyk/htutils/Object.h"

namespace vyk {

using platform::String;

class THtScriptParser;
class THtScriptUnit;
class TStringParser;

enum TScriptTokenType : uint8_t {
  ttReserved,
  ttDelimiter,
  ttParamdiv,
  ttAssign,
  ttOperation,
  ttRange,
  ttBool,
  ttBoolOp,
  ttVar,
  ttStr,
  ttNum,
  ttInt,
  ttBracket,
  ttCloseBr,
  ttSquare,
  ttCloseSquare,
  ttFunc,
  ttRef,
  ttAddress,
  ttBoolValue,
  ttVarType,
  ttTypePref,
  ttMethod,
  ttComment,
  ttSpace,
  ttGenericLeft,
  ttGenericRight,
};

enum TReservedType : uint8_t {
  rtNone,
  rtAbstract,
  rtArray,
  rtClass,
  rtObject,
  rtBegin,
  rtBreak,
  rtCase,
  rtConst,
  rtContinue,
  rtEnd,
  rtExcept,
  rtVar,
  rtExit,
  rtElse,
  rtFor,
  rtFinally,
  rtFunc,
  rtIf,
  rtThen,
  rtTry,
  rtRaise,
  rtProc,
  rtWhile,
  rtTo,
  rtDownto,
  rtDo,
  rtRepeat,
  rtUntil,
  rtOf,
  rtOn,
  rtProgram,
  rtUnit,
  rtUses,
  rtInterface,
  rtImplementation,
  rtInitialization,
  rtExternal,
  rtConstructor,
  rtDestructor,
  rtOverload,
  rtOverride,
  rtPrivate,
  rtProtected,
  rtPublic,
  rtPublished,
  rtVirtual,
  rtStatic,
  rtRecord,
  rtType,
  rtProperty,
  rtParallel,
  rtPacked,
  // Scope marks only; no word gives them.
  rtBracket,
  rtGeneric,
};

enum THtTokenizerParseBlock : uint8_t {
  tpbMain,
  tpbInterface,
  tpbImplementation,
  tpbInitialization,
  tpbFinalization,
};

struct TScriptToken {
  TScriptTokenType TokenType = ttReserved;
  // Identifiers and words lower-cased (A to Z only), a string literal's value, the
  // operator or bracket text; empty for ; , : := . .. @, numbers and zero-width markers.
  String Name;
  // The identifier as written ("[" for a square bracket); other tokens leave it.
  String OriginalName;
  // 1-based positions of the first and last character in the current text (the last is
  // StartPos - 1 for a zero-width marker).
  int32_t StartPos = 0;
  int32_t EndPos = 0;
  // 0-based line where the token starts.
  int32_t Line = 0;
  TReservedType ReservedType = rtNone;
  double AsNumber = 0;
  int64_t AsInt64 = 0;
};

class TScriptTokenizer;

// Answers true when it took the error, so that reading goes on.
using THtScriptErrorEvent = std::function<bool(TScriptTokenizer* Sender, const String& AMessage)>;

// Texts included into one another deeper than this are refused.
constexpr int32_t kMaxIncludeDepth = 16;

class TScriptTokenizer : public TObject {
 public:
  // A first character U+FEFF is skipped.
  explicit TScriptTokenizer(const String& s);
  ~TScriptTokenizer() override;

  // The cursor over the current text; owned.
  std::unique_ptr<TStringParser> SP;
  THtScriptParser* FParser = nullptr;
  THtScriptErrorEvent OnError;
  // Cursors suspended by BeginInclude; owned.
  std::vector<std::unique_ptr<TStringParser>> FIncludeStack;
  TScriptToken Token;
  // The token before the current one, comments included, blanks never.
  TScriptToken LastToken;
  bool Empty = false;
  int32_t Line = 0;
  THtTokenizerParseBlock ParseBlock = tpbMain;
  // Reads a unit loaded through a uses clause.
  bool IsTemp = false;
  // Of the last token that was neither a comment nor blank space.
  TScriptTokenType LastTokenType = ttReserved;
  TReservedType LastReservedType = rtNone;
  THtScriptUnit* ScriptUnit = nullptr;
  std::vector<TReservedType> ScopeStack;
  TReservedType Scope = rtUnit;

  // Reads the next token into Token; false, with Empty set and Token unchanged, at a
  // character of code 0 (the end of the text).
  bool NextToken();
  // Skips comments and blank space.
  bool NextNonSpace();

  // The cursor as a 0-based offset into the current text; RestorePos puts it back there
  // (an offset past the text puts it at the end). Line, tokens and scopes stay as they are.
  int32_t SavePos() const;
  void RestorePos(int32_t APos);
  // The cursor's 1-based position in the current text.
  int32_t CursorPos() const;
  // The current text as written between the current token's first and last character.
  std::u16string_view TokenText() const;

  // The scope-stack entry LevelsUp below the top (0 the top, -1 the one below); rtUnit
  // below the bottom.
  TReservedType GetScope(int32_t LevelsUp) const;
  void PushScope(TReservedType T);
  TReservedType PopScope();

  // Reading goes on in Include until EndInclude; Line runs on across both.
  void BeginInclude(const String& Include);
  void EndInclude();

  // The parsing stage's errors: the message with " at line %d" (and " unit " with the
  // unit's name outside the main program). They return when the handler takes the error
  // and raise EHtScriptException otherwise. Error formats nothing; ErrorFound fills the
  // placeholder with the current token's OriginalName; ErrorFmt fills "%s" and "%d" in
  // order with Args and reports Pos (or, below 0, the cursor) as the position.
  void Error(const String& Msg);
  void ErrorFound(const String& Msg);
  void ErrorFmt(const String& Msg, std::initializer_list<std::u16string_view> Args, int32_t Pos);
  // The same positioned error, raised whatever the handler would say: for limits, after
  // which reading cannot go on.
  [[noreturn]] void RaiseError(const String& Msg);

 private:
  String PositionedMessage(const String& Text) const;
  [[noreturn]] void Raise(const String& Message, int32_t Pos);
  void Report(const String& Text, int32_t Pos);

  void ReadSpace();
  void ReadComment();
  void ReadQuotedString(char16_t Q);
  void ReadCharCodes();
  void ReadNumber();
  void ReadIdent();
  void ReadDottedName();
  void ApplyWordScopes();
  void ApplySemicolonScopes();
  void ReadComparison(char16_t C);
  void CloseBracketScope();
  // Moves the cursor one character on, never past the end.
  void Advance();
};

}  // namespace vyk
