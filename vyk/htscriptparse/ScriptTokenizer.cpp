/*
 * Cuts script text into tokens, one for each successful call of NextToken, while tracking which
 * blocks are open. NextToken chooses a reader by the character under the cursor; the reader moves
 * the cursor and fills the shared Token. The kind of the previous token, blanks and comments
 * aside, and the scope stack settle what one character leaves open, such as a minus before a
 * digit. Words, brackets and semicolons in turn push and pop scopes. An include swaps in another
 * string parser until EndInclude brings the old one back.
 */
#include "vyk/htscriptparse/ScriptTokenizer.h"

#include "platform/rtl/String.h"
#include "vyk/htscriptparse/ScriptException.h"
#include "vyk/htscriptparse/ScriptReservedWords.h"
#include "vyk/htscriptparse/ScriptUnit.h"
#include "vyk/htutils/StringParser.h"

namespace vyk {

namespace {

constexpr char16_t kByteOrderMark = 0xFEFF;
constexpr char16_t kNoBreakSpace = 160;

bool IsAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool IsIdentChar(char16_t c) { return IsAsciiLetter(c) || IsDigit(c) || c == u'_' || c >= 128; }

bool IsOneOf(TReservedType T, std::initializer_list<TReservedType> Kinds) {
  for (TReservedType k : Kinds)
    if (T == k) return true;
  return false;
}

bool IsOneOf(TScriptTokenType T, std::initializer_list<TScriptTokenType> Types) {
  for (TScriptTokenType k : Types)
    if (T == k) return true;
  return false;
}

String Decimal(int64_t Value) { return platform::AsciiToString(std::to_string(Value)); }

// The line of Text around the 0-based offset At, without its line break.
String LineAround(std::u16string_view Text, size_t At) {
  if (At > Text.size()) At = Text.size();
  size_t from = At, to = At;
  while (from > 0 && Text[from - 1] != u'\n' && Text[from - 1] != u'\r') --from;
  while (to < Text.size() && Text[to] != u'\n' && Text[to] != u'\r') ++to;
  return String(Text.substr(from, to - from));
}

}  // namespace

TScriptTokenizer::TScriptTokenizer(const String& s) : SP(std::make_unique<TStringParser>(s)) {
  if (SP->Current() == kByteOrderMark && !SP->Empty()) SP->Next();
}

TScriptTokenizer::~TScriptTokenizer() {
  SP.reset();
  FIncludeStack.clear();
}

// --- cursor ---

void TScriptTokenizer::Advance() {
  // Stays put at the end of the text, so a caller may advance twice for a two-character token
  // without testing in between.
  if (!SP->Empty()) SP->Next();
}

int32_t TScriptTokenizer::CursorPos() const { return SP->Pos(); }

int32_t TScriptTokenizer::SavePos() const { return SP->Pos() - 1; }

// Takes the 0-based offset SavePos gives and clamps it to the text now being read, so a saved
// position has meaning only within the same text. Only the cursor moves: Line, Token and the
// scopes keep their present values.
void TScriptTokenizer::RestorePos(int32_t APos) {
  const std::u16string_view text = SP->Text();
  const size_t at = APos < 0 ? 0 : static_cast<size_t>(APos);
  SP->MoveTo(text.data() + (at < text.size() ? at : text.size()));
}

std::u16string_view TScriptTokenizer::TokenText() const {
  const std::u16string_view text = SP->Text();
  // Positions count from 1 and both ends are included: 3 and 5 give offset 2 and length 3.
  // Zero-width tokens, whose EndPos is StartPos - 1, give an empty view.
  if (Token.StartPos < 1 || Token.EndPos < Token.StartPos) return {};
  const size_t from = static_cast<size_t>(Token.StartPos - 1);
  if (from >= text.size()) return {};
  return text.substr(from, static_cast<size_t>(Token.EndPos - Token.StartPos + 1));
}

// --- scopes ---

TReservedType TScriptTokenizer::GetScope(int32_t LevelsUp) const {
  // LevelsUp is 0 for the innermost scope and negative further out: with three scopes open, -1
  // gives index 3 - 1 - 1 = 1, the middle one.
  const int64_t at = static_cast<int64_t>(ScopeStack.size()) + LevelsUp - 1;
  if (at < 0 || at >= static_cast<int64_t>(ScopeStack.size())) return rtUnit;
  return ScopeStack[static_cast<size_t>(at)];
}

// Scope is a copy of the top of ScopeStack; change the stack only through this method and
// PopScope, or the copy goes stale. On an empty stack PopScope is harmless and Scope is rtUnit.
void TScriptTokenizer::PushScope(TReservedType T) {
  ScopeStack.push_back(T);
  Scope = T;
}

TReservedType TScriptTokenizer::PopScope() {
  if (!ScopeStack.empty()) ScopeStack.pop_back();
  Scope = ScopeStack.empty() ? rtUnit : ScopeStack.back();
  return Scope;
}

// Scopes opened inside the bracket and not closed go with it. With no bracket open the whole stack
// is emptied.
void TScriptTokenizer::CloseBracketScope() {
  while (Scope != rtBracket && !ScopeStack.empty()) PopScope();
  PopScope();
}

// --- includes ---

void TScriptTokenizer::BeginInclude(const String& Include) {
  // Checked before the swap, so the position comes from the including text. The limit also stops a
  // text that includes itself.
  if (FIncludeStack.size() >= static_cast<size_t>(kMaxIncludeDepth)) RaiseError(u"Includes nested too deeply");
  FIncludeStack.push_back(std::move(SP));
  SP = std::make_unique<TStringParser>(Include);
}

void TScriptTokenizer::EndInclude() {
  // NextToken just returns false at the end of an included text; going back to the outer one takes
  // this call.
  if (FIncludeStack.empty()) throw EHtScriptException(u"Unbalanced call to EndInclude");
  SP = std::move(FIncludeStack.back());
  FIncludeStack.pop_back();
}

// --- errors ---

String TScriptTokenizer::PositionedMessage(const String& Text) const {
  String out = Text + u" at line " + Decimal(static_cast<int64_t>(Line) + 1);
  if (ScriptUnit && ScriptUnit->ScriptUnitName() != u"Program") out += u" unit " + ScriptUnit->ScriptUnitName();
  return out;
}

void TScriptTokenizer::Raise(const String& Message, int32_t Pos) {
  EHtScriptException e(Message);
  e.Sender = FParser;
  e.SourcePos = Pos >= 0 ? Pos : CursorPos();
  e.Line = Line;
  if (ScriptUnit) {
    e.ScriptUnit = ScriptUnit->ScriptUnitName();
    // Inside an included text the unit's own lines say nothing of where the cursor is:
    // the line comes from the text being read.
    e.LastLineText = FIncludeStack.empty() ? ScriptUnit->GetLine(Line)
                                           : LineAround(SP->Text(), static_cast<size_t>(CursorPos() - 1));
  }
  throw e;
}

void TScriptTokenizer::Report(const String& Text, int32_t Pos) {
  const String message = PositionedMessage(Text);
  // An accepted error returns to the reader, which then has to leave the cursor past the faulty
  // text, or the next call would meet it again.
  if (OnError && OnError(this, message)) return;
  Raise(message, Pos);
}

void TScriptTokenizer::Error(const String& Msg) { Report(Msg, -1); }

void TScriptTokenizer::ErrorFound(const String& Msg) { Report(FormatScriptMessage(Msg, {Token.OriginalName}), -1); }

void TScriptTokenizer::ErrorFmt(const String& Msg, std::initializer_list<std::u16string_view> Args, int32_t Pos) {
  Report(FormatScriptMessage(Msg, Args), Pos);
}

void TScriptTokenizer::RaiseError(const String& Msg) { Raise(PositionedMessage(Msg), -1); }

// --- tokens ---

bool TScriptTokenizer::NextNonSpace() {
  bool more;
  do {
    more = NextToken();
  } while (more && (Token.TokenType == ttComment || Token.TokenType == ttSpace));
  return more;
}

bool TScriptTokenizer::NextToken() {
  // 1.
  const char16_t c = SP->Current();
  // A zero character inside the text ends reading as the real end does. Token still holds the last
  // one read.
  if (c == 0) {
    Empty = true;
    return false;
  }
  // 2.
  if (Token.TokenType != ttSpace) LastToken = Token;
  // 3.
  Token.StartPos = CursorPos();
  // Set before a reader runs, so a token spanning several lines keeps its first one.
  Token.Line = Line;
  Token.ReservedType = rtNone;
  Token.Name.clear();
  // 4. The cursor stands on a character of the text here, so the one after it (the text's
  // closing zero at most) can be looked at.
  const char16_t next = SP->PTail()[1];
  switch (c) {
    case u'\t':
    case u'\n':
    case u'\r':
    case u' ':
    case kNoBreakSpace:
      ReadSpace();
      break;
    case u'"':
    case u'\'':
      ReadQuotedString(c);
      break;
    case u'#':
      ReadCharCodes();
      break;
    case u'$':
      Advance();
      if (SP->Current() == u'(') {
        // Only the $ is consumed; the bracket is left for the next call, so $(x) reads like a call
        // of a function named jquery. Otherwise $1F is hexadecimal 31.
        Token.TokenType = ttFunc;
        Token.Name = u"jquery";
      } else {
        Token.TokenType = ttInt;
        Token.AsInt64 = SP->ReadHex();
      }
      break;
    case u'%':
      Advance();
      Token.TokenType = ttInt;
      Token.AsInt64 = SP->ReadBin();
      break;
    case u'&':
      if (IsIdentChar(next)) {
        ReadIdent();
      } else {
        Token.TokenType = ttOperation;
        Token.Name = u"&";
        Advance();
      }
      break;
    case u'(':
      if (next == u'*') {
        ReadComment();
      } else {
        Token.TokenType = ttBracket;
        Token.Name = u"(";
        Advance();
        PushScope(rtBracket);
      }
      break;
    case u')':
      Token.TokenType = ttCloseBr;
      Token.Name = u")";
      Advance();
      CloseBracketScope();
      break;
    case u'*':
    case u'+':
    case u'-':
      if (next == u'=') {
        Token.TokenType = ttAssign;
        Token.Name = String(1, c);
        Advance();
        Advance();
      } else if (c != u'*' && (IsDigit(next) || next == u'.') &&
                 IsOneOf(LastTokenType, {ttParamdiv, ttAssign, ttOperation, ttBool, ttBoolOp, ttBracket, ttSquare})) {
        // The sign joins the number only after a token that cannot end an operand: in x := -1 it
        // does, while in x-1 it is an operation, because x comes before it.
        ReadNumber();
      } else {
        Token.TokenType = ttOperation;
        Token.Name = String(1, c);
        Advance();
      }
      break;
    case u',':
      Token.TokenType = ttParamdiv;
      Advance();
      break;
    case u'.':
      if (IsDigit(next)) {
        Token.TokenType = ttNum;
        Token.AsNumber = SP->ReadNumEx();
      } else if (next == u'.') {
        Token.TokenType = ttRange;
        Advance();
        Advance();
      } else {
        Token.TokenType = ttMethod;
        Advance();
      }
      break;
    case u'/':
      if (next == u'/') {
        ReadComment();
      } else {
        Token.TokenType = ttOperation;
        Token.Name = u"/";
        Advance();
      }
      break;
    case u':':
      Advance();
      if (SP->Current() == u'=') {
        Token.TokenType = ttAssign;
        Advance();
      } else {
        Token.TokenType = ttTypePref;
      }
      break;
    case u';':
      Token.TokenType = ttDelimiter;
      Advance();
      ApplySemicolonScopes();
      break;
    case u'<':
    case u'=':
    case u'>':
      ReadComparison(c);
      break;
    case u'@':
      Token.TokenType = ttAddress;
      Advance();
      break;
    case u'[':
      Token.TokenType = ttSquare;
      Token.Name = u"[";
      Token.OriginalName = u"[";
      PushScope(rtBracket);
      Advance();
      break;
    case u']':
      Token.TokenType = ttCloseSquare;
      Token.Name = u"]";
      CloseBracketScope();
      Advance();
      break;
    case u'^':
      Token.TokenType = ttRef;
      Token.Name = u"^";
      Advance();
      break;
    case u'{':
      ReadComment();
      break;
    default:
      if (IsDigit(c)) {
        ReadNumber();
      } else if (IsAsciiLetter(c) || c == u'_') {
        ReadIdent();
        // Only in a uses list or right after a routine word is a dotted name one token, as in
        // function TFoo.Bar. Elsewhere the dot is a token of its own.
        if (SP->Current() == u'.' &&
            (Scope == rtUses || IsOneOf(LastReservedType, {rtFunc, rtProc, rtConstructor, rtDestructor})))
          ReadDottedName();
        if (Token.TokenType == ttReserved) ApplyWordScopes();
      } else if (c >= 128) {
        ReadIdent();
      } else {
        // Accepted, the character is dropped and the token keeps its previous type.
        ErrorFmt(u"Unexpected symbol %s", {std::u16string_view(&c, 1)}, -1);
        Advance();
      }
      break;
  }
  // 5.
  Token.EndPos = CursorPos() - 1;
  // 6.
  if (Token.TokenType != ttComment && Token.TokenType != ttSpace) {
    // Updated last, so while a reader runs these describe the token before it. Blanks and comments
    // are passed over, so in x {note} -1 the minus still sees x.
    LastTokenType = Token.TokenType;
    LastReservedType = Token.ReservedType;
  }
  return true;
}

void TScriptTokenizer::ReadSpace() {
  const char16_t* from = SP->PTail();
  const char16_t* p = from;
  const char16_t* end = SP->PEnd();
  while (p < end && ((*p >= 1 && *p <= 32) || *p == kNoBreakSpace)) {
    if (*p == u'\r') {
      ++Line;
      if (p + 1 < end && p[1] == u'\n') ++p;
    } else if (*p == u'\n') {
      ++Line;
    }
    ++p;
  }
  Token.Name.assign(from, p);
  Token.TokenType = ttSpace;
  SP->MoveTo(p);
}

void TScriptTokenizer::ReadComment() {
  const char16_t* from = SP->PTail();
  const char16_t* end = SP->PEnd();
  const char16_t* p = from;
  // The // form needs no count: it stops before the line break, which ReadSpace then counts.
  auto countLines = [&](const char16_t* a, const char16_t* b) {
    for (; a < b; ++a) Line += *a == u'\n';
  };
  if (*p == u'/') {
    while (p < end && *p != u'\r' && *p != u'\n') ++p;
  } else if (*p == u'{') {
    while (p < end && *p != u'}') ++p;
    if (p < end) ++p;
    countLines(from, p);
  } else {
    // From the "*" of the opening, so that "(*)" is a whole comment.
    p = from + 1;
    while (p + 1 < end && !(p[0] == u'*' && p[1] == u')')) ++p;
    // An unclosed comment, in braces too, runs to the end of the text and raises no error.
    p = p + 1 < end ? p + 2 : end;
    countLines(from, p);
  }
  Token.Name.assign(from, p);
  Token.TokenType = ttComment;
  SP->MoveTo(p);
}

void TScriptTokenizer::ReadQuotedString(char16_t Q) {
  const int32_t startLine = Line;
  const char16_t* end = SP->PEnd();
  const char16_t* p = SP->PTail() + 1;
  String value;
  bool closed = false;
  while (p < end) {
    if (*p == Q) {
      // A doubled quote stands for one: 'it''s' gives it's. The other kind of quote needs no
      // doubling.
      if (p + 1 < end && p[1] == Q) {
        value += Q;
        p += 2;
        continue;
      }
      ++p;
      closed = true;
      break;
    }
    if (*p == u'\n') ++Line;
    value += *p++;
  }
  SP->MoveTo(p);
  Token.TokenType = ttStr;
  if (!closed) {
    // Puts the error on the line where the string opened. The cursor is already at the end of the
    // text, so if the error is accepted, what was read becomes the value.
    Line = startLine;
    Error(u"Unterminated string");
  }
  Token.Name = std::move(value);
}

void TScriptTokenizer::ReadCharCodes() {
  Token.TokenType = ttStr;
  // Codes that follow each other directly make one string: #13#10 gives two characters. Each code
  // keeps its low 16 bits.
  while (SP->Current() == u'#' && !SP->Empty()) {
    Advance();
    int64_t code;
    if (SP->Current() == u'$') {
      Advance();
      code = SP->ReadHex();
    } else {
      code = SP->ReadInt();
    }
    Token.Name += static_cast<char16_t>(static_cast<uint64_t>(code) & 0xFFFF);
  }
}

void TScriptTokenizer::ReadNumber() {
  int64_t intValue = 0;
  double floatValue = 0;
  if (SP->ReadIntOrFloat(intValue, floatValue)) {
    Token.TokenType = ttInt;
    Token.AsInt64 = intValue;
  } else {
    Token.TokenType = ttNum;
    Token.AsNumber = floatValue;
  }
}

void TScriptTokenizer::ReadIdent() {
  // 1. The first character (a letter, "_", "&" or one of code 128 or more; after a dot of
  // a dotted name it may be none of them, and the name is then empty).
  const char16_t* from = SP->PTail();
  const char16_t* end = SP->PEnd();
  const char16_t* p = from;
  if (p < end && (IsIdentChar(*p) || *p == u'&')) ++p;
  while (p < end && IsIdentChar(*p)) ++p;
  SP->MoveTo(p);
  // 2.
  Token.OriginalName.assign(from, p);
  Token.Name = Token.OriginalName;
  for (char16_t& ch : Token.Name)
    if (ch >= u'A' && ch <= u'Z') ch = static_cast<char16_t>(ch + 32);
  Token.TokenType = ttVar;
  Token.ReservedType = rtNone;
  // 3.
  if (LastTokenType != ttMethod) {
    // The leading & is still in Name here, so &begin does not match begin and stays a plain name;
    // step 5 then drops the sign. After a dot no lookup is made, so a member may be called end.
    if (const TReservedWord* w = FindReservedWord(Token.Name)) {
      Token.ReservedType = w->Kind;
      Token.TokenType = w->TokenType;
    }
  }
  // 4.
  if (Token.TokenType == ttVar) {
    // Looks ahead without moving the cursor. Only spaces are skipped, so a bracket on the next
    // line does not make a ttFunc.
    const char16_t* q = p;
    while (q < end && *q == u' ') ++q;
    if (q < end && *q == u'(') Token.TokenType = ttFunc;
  }
  // 5.
  if (!Token.Name.empty() && Token.Name[0] == u'&') {
    Token.Name.erase(0, 1);
    Token.OriginalName.erase(0, 1);
  }
}

void TScriptTokenizer::ReadDottedName() {
  // 1.
  const int32_t start = Token.StartPos;
  // Each ReadIdent overwrites Token, so the parts are gathered aside. Blanks and brace comments
  // are skipped after a dot, not before it: "TFoo. Bar" gives tfoo.bar.
  String name = Token.Name;
  String original = Token.OriginalName;
  // 2.
  auto skipBlanks = [&] {
    while (!SP->Empty() && SP->Current() <= u' ') SP->Next();
  };
  while (SP->Current() == u'.' && !SP->Empty()) {
    SP->Next();
    skipBlanks();
    while (SP->Current() == u'{' && !SP->Empty()) {
      ReadComment();
      skipBlanks();
    }
    ReadIdent();
    name += u'.';
    name += Token.Name;
    original += u'.';
    original += Token.OriginalName;
  }
  // 3.
  Token.StartPos = start;
  Token.Name = std::move(name);
  Token.OriginalName = std::move(original);
}

void TScriptTokenizer::ApplyWordScopes() {
  const TReservedType kind = Token.ReservedType;
  auto inDeclarationSection = [&] { return IsOneOf(Scope, {rtConst, rtVar, rtType}); };
  switch (kind) {
    case rtClass:
    case rtObject:
    case rtRecord:
      // TFoo = class opens a scope, since = is a ttBool; class in front of a method does not.
      if ((LastTokenType == ttBool || LastReservedType == rtPacked) && Scope != kind) PushScope(kind);
      break;
    case rtBegin:
    case rtExcept:
    case rtFinally:
      PushScope(kind);
      break;
    case rtCase:
      // The variant part of a record has no end of its own; a scope for it would take the
      // record's.
      if (Scope != rtRecord) PushScope(kind);
      break;
    case rtConst:
    case rtVar:
      // A parameter modifier inside a routine's brackets.
      if (Scope == rtBracket) break;
      if (inDeclarationSection()) PopScope();
      PushScope(kind);
      break;
    case rtType:
      if (inDeclarationSection()) PopScope();
      PushScope(rtType);
      break;
    case rtFunc:
    case rtProc:
    case rtConstructor:
    case rtDestructor:
      // A routine heading ends the section before it, but not in TProc = procedure or reference to
      // function, where it is part of a type. All four words open the same rtProc scope.
      if (inDeclarationSection() && LastTokenType != ttBool && LastReservedType != rtTo) PopScope();
      PushScope(rtProc);
      break;
    case rtEnd:
      PopScope();
      break;
    case rtOf:
      // class of names a class reference without a body, so the scope that class has just opened
      // is closed again.
      if (LastReservedType == rtClass) PopScope();
      break;
    case rtUses:
      PushScope(rtUses);
      break;
    case rtInterface:
      // With no scope open the word starts the unit's interface part; after = it opens the scope
      // of an interface type.
      if (ScopeStack.empty() && ParseBlock == tpbMain) {
        ParseBlock = tpbInterface;
      } else if (LastTokenType == ttBool && Scope != rtInterface) {
        PushScope(rtInterface);
      }
      break;
    case rtImplementation:
      ParseBlock = tpbImplementation;
      break;
    default:
      break;
  }
}

void TScriptTokenizer::ApplySemicolonScopes() {
  // LastTokenType and LastReservedType still describe the token before the ";".
  if (ParseBlock == tpbInterface && (Scope == rtFunc || Scope == rtProc)) {
    // In the interface part a heading has no body to wait for.
    PopScope();
    return;
  }
  const std::initializer_list<TReservedType> headers = {rtClass,     rtObject,       rtFunc,       rtProc,
                                                        rtInterface, rtConstructor, rtDestructor};
  if (IsOneOf(Scope, headers)) {
    // TFoo = class; ends on a header word and TFoo = class(TBar); on a closing bracket, so neither
    // leaves a scope open.
    if (LastTokenType == ttCloseBr || IsOneOf(LastReservedType, headers)) {
      PopScope();
    } else if (IsOneOf(Scope, {rtFunc, rtProc, rtConstructor, rtDestructor}) &&
               IsOneOf(GetScope(-1), {rtClass, rtObject, rtInterface, rtRecord})) {
      // Inside a class, function F: integer; ends on a type name; the scope one level out shows
      // that it is only a heading.
      PopScope();
    }
    return;
  }
  if (Scope == rtUses) PopScope();
}

void TScriptTokenizer::ReadComparison(char16_t C) {
  // 1. and 2.: zero-width markers around a generic's type arguments. Each changes the
  // scope, so that the next call reads the same character as a comparison.
  if (C == u'<' && (Scope == rtType || (Scope == rtBracket && GetScope(-1) == rtClass))) {
    // In a type section TList<T> reads as ttGenericLeft, <, T, ttGenericRight, >. The cursor does
    // not move, and the scope pushed here is what keeps the next call from marking the same <
    // again.
    Token.TokenType = ttGenericLeft;
    PushScope(rtGeneric);
    return;
  }
  if (C == u'>' && Scope == rtGeneric) {
    Token.TokenType = ttGenericRight;
    PopScope();
    return;
  }
  // 3.
  Token.TokenType = ttBool;
  Token.Name = String(1, C);
  Advance();
  const char16_t after = SP->Current();
  if ((after == u'=' || after == u'>') && !SP->Empty()) {
    Token.Name += after;
    Advance();
  }
}

}  // namespace vyk
