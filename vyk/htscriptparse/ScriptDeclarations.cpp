// The declaration parser: a program or unit with its header and uses clause, constant
// and variable sections, routine declarations, and the main block handed to the
// statements.
#include <cmath>

#include "platform/rtl/VariantOps.h"
#include "vyk/htdictionary.h"
#include "vyk/htscriptparse/ObjectHandles.h"
#include "vyk/htscriptparse/ScriptClass.h"
#include "vyk/htscriptparse/ScriptException.h"
#include "vyk/htscriptparse/ScriptFunc.h"
#include "vyk/htscriptparse/ScriptGlobal.h"
#include "vyk/htscriptparse/ScriptParser.h"
#include "vyk/htscriptparse/ScriptRegistries.h"
#include "vyk/htscriptparse/ScriptStatement.h"
#include "vyk/htscriptparse/ScriptTokenizer.h"
#include "vyk/htscriptparse/ScriptTypes.h"
#include "vyk/htscriptparse/ScriptUnit.h"
#include "vyk/htutils/StringParser.h"

namespace vyk {

using platform::FormatString;

namespace {

// A uses chain deeper than this, or more units than this in one parser, is refused: unit
// texts come from the host, but a host may hand out whatever a document names.
constexpr int32_t kMaxUnitNesting = 16;
constexpr int32_t kMaxUnits = 256;

bool IsOneOf(TScriptTokenType T, std::initializer_list<TScriptTokenType> Set) {
  for (TScriptTokenType s : Set)
    if (s == T) return true;
  return false;
}

// Both fields are needed: ReservedType is consulted only for a token that is a reserved word.
bool IsReserved(const TScriptToken& T, TReservedType R) { return T.TokenType == ttReserved && T.ReservedType == R; }

}  // namespace

// Names are compared as they stand with lower-case entries, so a caller must pass the name in
// lower case. An unknown name is not an error here: it gets the object code, and ReadTypeCode then
// looks for a class of that name.
int32_t THtScriptParser::TypeCodeOfName(std::u16string_view Name) {
  struct TEntry {
    std::u16string_view Name;
    int32_t Code;
  };
  // Views, so that a name is compared by its length first.
  static constexpr TEntry kTypes[] = {
      {u"integer", 3},   {u"longint", 3},      {u"set", 3},         {u"int64", 20},        {u"pointer", 20},
      {u"cardinal", 19}, {u"smallint", 2},     {u"word", 2},        {u"byte", 17},         {u"char", 18},
      {u"boolean", 11},  {u"single", 4},       {u"double", 5},      {u"extended", 10},     {u"currency", 6},
      {u"tdatetime", 7}, {u"string", 258},     {u"hstring", 258},   {u"json", 258},        {u"ansistring", 256},
      {u"rawbytestring", 256}, {u"widestring", 8}, {u"pchar", 8},  {u"variant", 12},      {u"array", 8192},
      {u"tbytes", 8209},
  };
  if (Name.empty()) return 13;
  for (const TEntry& e : kTypes)
    if (Name == e.Name) return e.Code;
  return kScriptObjectType;
}

// The message is a view: it becomes a text only when it is raised.
bool THtScriptParser::ExpectToken(std::initializer_list<TScriptTokenType> Allowed, std::u16string_view Msg, bool RaiseAtEnd) {
  TScriptTokenizer* t = Tokenizer.get();
  // Moves to the next token first, then checks it. With RaiseAtEnd false the end of the text is a
  // normal answer, returned as false.
  if (!t->NextNonSpace()) {
    if (!RaiseAtEnd) return false;
    t->Error(String(Msg));
  }
  // Error can return to its caller if the error handler lets parsing go on, so true means that
  // there was a token, not that it was an allowed one.
  if (!IsOneOf(t->Token.TokenType, Allowed)) t->Error(String(Msg));
  return true;
}

void THtScriptParser::SkipToToken(std::initializer_list<TScriptTokenType> Allowed, std::u16string_view Msg) {
  TScriptTokenizer* t = Tokenizer.get();
  // Unlike ExpectToken this checks the current token, and it moves on only from a comment or a
  // space. Callers use it when they already stand on the token in question.
  if (t->Token.TokenType == ttComment || t->Token.TokenType == ttSpace) {
    if (!t->NextNonSpace()) {
      t->Error(String(Msg));
      return;
    }
  }
  if (t->Empty) {
    t->Error(String(Msg));
    return;
  }
  if (!IsOneOf(t->Token.TokenType, Allowed)) t->Error(String(Msg));
}

void THtScriptParser::StepBudgetExceeded() {
  RaiseLimitError(u"The script takes more than %d steps", StepBudget);
}

void THtScriptParser::ParseProgram() {
  TScriptTokenizer* t = Tokenizer.get();
  // Runs for the main text and, through LoadUnit, again for units named in uses clauses; IsTemp
  // tells the two apart. An empty text returns here and leaves an earlier Tree in place.
  if (!t || !t->NextNonSpace()) return;
  // Header.
  if (IsReserved(t->Token, rtProgram) || IsReserved(t->Token, rtUnit)) {
    const bool isProgram = t->Token.ReservedType == rtProgram;
    t->NextNonSpace();
    // A unit read through uses keeps the name it was asked for, whatever its header says.
    if (!t->IsTemp) {
      const String name = t->Token.Name;
      if (isProgram) FProgramName = name;
      if (t->ScriptUnit == MainUnit) {
        // The unit list finds units by name, so the main unit is taken out under its old name,
        // renamed and put back under the new one. Renaming it in place would leave it filed under
        // the old name.
        FUnits->Extract(MainUnit->UnitNameLower());
        MainUnit->SetScriptUnitName(name);
        FUnits->AddObject(MainUnit);
      } else if (t->ScriptUnit) {
        t->ScriptUnit->SetScriptUnitName(name);
      }
    }
    // From the name, the first step reaches the semicolon and the second the token after it.
    t->NextNonSpace();
    t->NextNonSpace();
    if (IsReserved(t->Token, rtInterface)) {
      t->NextNonSpace();
      t->ParseBlock = tpbInterface;
    }
    if (IsReserved(t->Token, rtUses)) {
      // LoadUnit puts another tokenizer in place while it reads a unit and puts this one back
      // before it returns, so t stays valid and stands on the same unit name. Commas are passed
      // over.
      while (t->NextNonSpace() && t->Token.TokenType != ttDelimiter)
        if (t->Token.TokenType == ttVar) LoadUnit(t->Token.Name);
      t->NextNonSpace();
    }
  }
  // Declarations.
  while (!t->Empty && t->Token.TokenType == ttReserved) {
    const TReservedType r = t->Token.ReservedType;
    if (r == rtConst) {
      ParseConstSection();
    } else if (r == rtVar) {
      ParseVarSection();
    } else if (r == rtFunc || r == rtProc) {
      ParseFunction(true, false);
    } else if (r == rtImplementation) {
      t->ParseBlock = tpbImplementation;
      t->NextNonSpace();
    } else if (r == rtInitialization) {
      t->ParseBlock = tpbInitialization;
      t->NextNonSpace();
      break;
    } else {
      break;
    }
  }
  // The block changes when implementation or initialization is met, so a unit that still stands in
  // its interface here has run into something else or ended too early.
  if (t->ParseBlock == tpbInterface) t->ErrorFmt(u"Unexpected token %s", {t->Token.Name}, -1);
  // A unit read through uses contributes its declarations only.
  if (!t->IsTemp) {
    // A main block that fails to parse leaves no tree, also in place of an earlier one,
    // and so does text after it that cannot be read.
    Tree.reset();
    // The block is parsed into a local tree and handed to Tree at the end, so an exception on the
    // way destroys the half-built one.
    auto tree = std::make_unique<TScriptStatementSequence>(stSequence, this, nullptr);
    tree->Parse();
    if (!t->Empty) {
      t->NextNonSpace();
      if (!t->Empty && t->ScriptUnit)
        t->ScriptUnit->AddWarning(u"Text after final end - ignored", t->Token.Line, t->Token.StartPos,
                                  t->Token.EndPos, THtWarningType::swtWarning);
    }
    Tree = std::move(tree);
  }
  if (THtScriptDebugger* d = NotifyTarget()) d->OnCreate(this);
}

void THtScriptParser::LoadUnit(const String& Name) {
  // A unit that names the main unit in its uses clause needs no loading, as that text is already
  // being read.
  if (platform::LowerCase(Name) == MainUnit->UnitNameLower()) return;
  THtScriptUnit* u = UnitbyName(Name);
  if (u && u->Processed) return;
  // Both limits use RaiseError instead of ErrorFmt. The unit count matters only for a name not yet
  // known, since a known unit adds no entry.
  if (FUnitDepth >= kMaxUnitNesting) Tokenizer->RaiseError(u"Units nested too deeply");
  if (!u && UnitCount() >= kMaxUnits) Tokenizer->RaiseError(u"Too many units");
  // A text already stored in the unit is used first. Otherwise this parser's host handler is
  // asked, and then the global parser's.
  String text = u ? u->UnitText : String();
  if (text.empty()) {
    // Unit texts come only from the host: nothing is read from files here.
    bool found = fOnGetUnit && fOnGetUnit(this, Name, text);
    THtScriptParser* global = fScriptGlobal;
    if (!found && global && global != this && global->fOnGetUnit) found = global->fOnGetUnit(this, Name, text);
    if (!found) {
      Tokenizer->ErrorFmt(u"Unit %s not found", {Name}, -1);
      return;
    }
  }
  // The unit is created once its text has been found, so a name that nobody knows leaves no empty
  // unit behind.
  if (!u) u = GetOrCreateUnit(Name);
  u->UnitText = text;
  // Marked before reading, so that a unit naming itself (or a unit naming it) loads once.
  u->Processed = true;
  auto unitTokenizer = std::make_unique<TScriptTokenizer>(u->UnitText);
  unitTokenizer->IsTemp = true;
  unitTokenizer->FParser = this;
  unitTokenizer->ScriptUnit = u;
  unitTokenizer->OnError = [this](TScriptTokenizer* T, const String& M) { return TokenizerError(T, M); };
  // The outer tokenizer is kept here while the unit is read, since ParseProgram and the section
  // parsers work on whatever Tokenizer holds.
  std::unique_ptr<TScriptTokenizer> saved = std::move(Tokenizer);
  Tokenizer = std::move(unitTokenizer);
  ++FUnitDepth;
  auto restore = [&] {
    --FUnitDepth;
    Tokenizer = std::move(saved);
  };
  try {
    ParseProgram();
  } catch (...) {
    // Without this an exception would destroy the outer tokenizer while calls further up still
    // hold pointers to it, and would leave the nesting depth one too high.
    restore();
    throw;
  }
  restore();
}

void THtScriptParser::ParseConstSection() {
  TScriptTokenizer* t = Tokenizer.get();
  bool first = true;
  for (;;) {
    if (!t->NextNonSpace()) return;
    // The first round must find a name, because const alone is an error. Later a token that is no
    // name ends the section and stays current for ParseProgram.
    if (t->Token.TokenType != ttVar) {
      if (!first) return;
      t->Error(u"const name expected");
    }
    const String n = t->Token.Name;
    ExpectToken({ttBool, ttTypePref}, u"= or : expected", true);
    // "Max = 10" registers a constant, while "Max: integer = 10" takes the other branch and
    // becomes a variable with type code 3 that starts at 10.
    if (t->Token.TokenType == ttBool) {
      t->NextNonSpace();
      Variant v;
      TokenToValue(t->Token, v);
      RegisterConst(n, v);
    } else {
      if (Vars->GetVariable(n, false)) t->ErrorFmt(u"Variable %s already declared", {n}, -1);
      t->NextNonSpace();
      TExVariable* var = Vars->AddVariable(n);
      var->fDataType = TypeCodeOfName(t->Token.Name);
      ExpectToken({ttBool}, u"= expected", true);
      t->NextNonSpace();
      TokenToValue(t->Token, var->FValue);
    }
    ExpectToken({ttDelimiter}, u"; expected", true);
    first = false;
  }
}

int32_t THtScriptParser::ReadTypeCode(TScriptClass*& AClass, bool WarnUnknownClass) {
  TScriptTokenizer* t = Tokenizer.get();
  AClass = nullptr;
  int32_t code = TypeCodeOfName(t->Token.Name);
  // For "array of byte" the array code 8192 is joined with 17 to give 8209, the same code that
  // "tbytes" has.
  if (code == 8192) {
    t->NextNonSpace();
    if (!IsReserved(t->Token, rtOf)) t->Error(u"of expected");
    t->NextNonSpace();
    code |= TypeCodeOfName(t->Token.Name);
  } else if (code == kScriptObjectType) {
    // AClass stays null for an unknown class, and parsing goes on. The tokenizer is left on the
    // last word of the type, so callers move on themselves.
    AClass = FindClassbyName(t->Token.Name);
    if (!AClass && WarnUnknownClass && TolerantMode && t->ScriptUnit)
      t->ScriptUnit->AddWarning(FormatString(u"Class %s not found", {t->Token.Name}), t->Token.Line,
                                t->Token.StartPos, t->Token.EndPos, THtWarningType::swtWarning);
  }
  return code;
}

void THtScriptParser::ParseVarSection() {
  TScriptTokenizer* t = Tokenizer.get();
  // Marks the first variable of the current group. In "a, b: integer = 5; c: string;" the type and
  // the 5 go to a and b, then the mark moves past them, so c gets only its own type.
  int32_t s = Vars->Count();
  for (;;) {
    if (!t->NextNonSpace()) return;
    const TScriptTokenType tt = t->Token.TokenType;
    if (tt == ttParamdiv) {
      if (Vars->Count() == s) t->Error(u"Variable expected");
    } else if (tt == ttVar || tt == ttVarType) {
      // A type name where a name may stand is one more variable (var a integer;).
      if (Vars->GetVariable(t->Token.Name, false))
        t->ErrorFmt(u"Variable %s already declared", {t->Token.Name}, -1);
      Vars->AddVariable(t->Token.Name);
    } else if (tt == ttTypePref) {
      if (Vars->Count() == s) t->Error(u"Variable name expected");
      t->NextNonSpace();
      TScriptClass* c = nullptr;
      const int32_t code = ReadTypeCode(c, true);
      for (int32_t i = s; i < Vars->Count(); ++i) {
        TExVariable* v = Vars->GetVar(i);
        v->fDataType = code;
        v->fDataClass = c;
        // String types start as an empty string; variables of other types keep the value
        // AddVariable gave them.
        if (code == 256 || code == 8 || code == 258) v->FValue = Variant(String());
      }
      t->NextNonSpace();
      if (!t->Empty && t->Token.TokenType == ttBool) {
        t->NextNonSpace();
        Variant value;
        TokenToValue(t->Token, value);
        if (!t->NextNonSpace()) return;
        // The initial value may be a sum of literals, added up while parsing: 'ab' + 'cd' is
        // stored as 'abcd'. Another operator or a name after the first value raises an exception.
        while (!t->Empty && t->Token.TokenType != ttDelimiter) {
          const TScriptTokenType k = t->Token.TokenType;
          if (k == ttOperation) {
            if (t->Token.Name != u"+") throw EHtScriptException(u"Only + is allowed in var declaration");
          } else if (k == ttStr || k == ttNum || k == ttInt) {
            Variant more;
            TokenToValue(t->Token, more);
            value = platform::VarAdd(value, more);
          } else {
            throw EHtScriptException(FormatString(u"%s is not allowed in var declaration", {t->Token.Name}));
          }
          t->NextNonSpace();
        }
        // The whole group gets the same value, not just the name nearest to the equals sign.
        for (int32_t i = s; i < Vars->Count(); ++i) Vars->GetVar(i)->FValue = value;
      }
      s = Vars->Count();
      if (t->Token.TokenType != ttDelimiter) t->Error(u"; expected");
    } else {
      return;
    }
  }
}

void THtScriptParser::TokenToValue(const TScriptToken& Token, Variant& Value) {
  switch (Token.TokenType) {
    case ttVar: {
      const String n = platform::LowerCase(Token.Name);
      // The words nil and null are tested before the constants, so a constant of either name
      // cannot replace them.
      if (n == u"nil") {
        Value = HtVarFromObject(nullptr);
      } else if (n == u"null") {
        Value = Variant::Null();
      } else if (!FindAnyConst(Token.Name, Value)) {
        ReportTokenizerError(u"const name expected");
      }
      break;
    }
    case ttStr:
      Value = Variant(Token.Name);
      break;
    case ttNum: {
      const double x = Token.AsNumber;
      const double m = std::fabs(x);
      // A number within 1e-12 of a whole one is stored as an integer: 5.0 becomes a 32-bit 5 and
      // 3e9 a 64-bit value, while 2.5 stays a double. The upper bound for 64 bits lies below 2^63,
      // so rounding cannot overflow.
      if (std::fabs(x - std::trunc(x)) < 1e-12) {
        if (m < 2147483647.0)
          Value = Variant(static_cast<int32_t>(std::llround(x)));
        else if (m < 9223372032559808512.0)
          Value = Variant(static_cast<int64_t>(std::llround(x)));
        else
          Value = Variant(x);
      } else {
        Value = Variant(x);
      }
      break;
    }
    case ttInt: {
      const int64_t n = Token.AsInt64;
      // The smallest type that fits is chosen: 7 is a 32-bit integer, 3000000000 an unsigned
      // 32-bit one, and 5000000000 a 64-bit one. The value -2147483648 falls outside the first
      // range and is stored with 64 bits.
      if (n >= -2147483647 && n <= 2147483647)
        Value = Variant(static_cast<int32_t>(n));
      else if (n >= 0 && n <= 4294967295LL)
        Value = Variant::FromLongWord(static_cast<uint32_t>(n));
      else
        Value = Variant(n);
      break;
    }
    case ttBoolValue:
      Value = Variant(Token.Name == u"true");
      break;
    default:
      ReportTokenizerError(u"Not a value token");
      break;
  }
}

TScriptFunc* THtScriptParser::ParseFunctionFrom(TScriptTokenizer& Source, bool IsGlobal, bool IsAnonymous) {
  (void)Source;  // always the parser's current tokenizer
  return ParseFunction(IsGlobal, IsAnonymous);
}

TScriptFunc* THtScriptParser::ParseFunction(bool IsGlobal, bool Anonymous) {
  TScriptTokenizer* t = Tokenizer.get();
  // 1.
  const int32_t p0 = t->Token.StartPos;
  // The block in force at the start decides below whether this is a first declaration, a body for
  // an earlier one, or a header alone.
  const THtTokenizerParseBlock b = t->ParseBlock;
  // 2.
  String description;
  String n;
  if (Anonymous) {
    if (!t->NextNonSpace()) return nullptr;
  } else {
    // A comment directly before the keyword becomes the routine's description.
    if (t->LastToken.TokenType == ttComment) description = t->LastToken.Name;
    ExpectToken({ttReserved, ttVar, ttFunc, ttVarType}, u"Function name expected", true);
    n = t->Token.OriginalName.empty() ? t->Token.Name : t->Token.OriginalName;
    if (!t->NextNonSpace()) return nullptr;
    // In an implementation block the name is expected to exist already from the interface, so
    // duplicates are looked for elsewhere only. The global parser's functions count as taken too.
    if (IsGlobal && b != tpbImplementation) {
      THtScriptParser* global = fScriptGlobal;
      if (ProcList->FindProc(n, false) || (global && global != this && global->ProcList->FindProc(n, false)))
        t->ErrorFmt(u"Duplicate function declaration: %s ", {n}, -1);
    }
  }
  // 3.
  TScriptFunc* f = nullptr;
  // The body is added to the function the interface declared, so references to that object stay
  // good. A routine the interface did not name is created new.
  if (b == tpbImplementation && !Anonymous) f = ProcList->FindProc(n, false);
  const bool fresh = !f;
  if (fresh) {
    f = new TScriptFunc(false);
    f->SetName(n);
    f->Owner = this;
    f->ScriptUnit = t->ScriptUnit;
    f->DeclarationLine = t->Line;
  }
  // 5. A function not handed to the procedure list is the caller's only when it is done.
  std::unique_ptr<TScriptFunc> owned(fresh && !IsGlobal ? f : nullptr);
  // 4.
  if (f->Description.empty()) f->Description = description;
  f->ImplementationLine = t->Line;
  if (b == tpbInterface) f->IsPublic = true;
  // Listed before its body is parsed, so the function can already be found by name while the body
  // is read, as a recursive call needs.
  if (IsGlobal && fresh) ProcList->AddProc(f);
  // The returns below go through this. Leaving without it would destroy a function that is not in
  // the procedure list, and the caller would get a dangling pointer.
  auto done = [&] {
    owned.release();
    return f;
  };
  const auto tok = [&] { return t->Token.TokenType; };
  // 6.
  if (!Anonymous && !IsOneOf(tok(), {ttDelimiter, ttBracket, ttTypePref})) t->ErrorFound(u"; expected but %s found");
  // 7.
  if (tok() == ttBracket) {
    ExpectToken({ttReserved, ttVar, ttCloseBr}, u") expected", true);
    // The implementation repeats a parameter list already read in the interface. It is skipped,
    // and the names, types and defaults from the interface hold.
    if (b == tpbImplementation && f->ParamCount > 0) {
      while (!t->Empty && tok() != ttCloseBr) t->NextNonSpace();
    } else {
      while (!t->Empty && tok() != ttCloseBr) {
        while (!t->Empty && !IsOneOf(tok(), {ttDelimiter, ttCloseBr, ttTypePref})) {
          SkipToToken({ttReserved, ttVar}, u"Parameter name expected");
          // The parameter array has no room past the limit, whatever the error handler says.
          if (f->ParamCount >= kMaxScriptParams) t->RaiseError(u"Too many parameters");
          bool byReference = false;
          if (tok() == ttReserved) {
            byReference = t->Token.ReservedType == rtVar;
            ExpectToken({ttVar}, u"Parameter name expected", true);
          }
          TFuncParam& p = f->Params[static_cast<size_t>(f->ParamCount)];
          // Type 0 marks a parameter still waiting for its type, which is what the backward loop
          // after the colon looks for.
          p.ParamType = 0;
          p.VarFlag = byReference;
          p.Name = t->Token.OriginalName.empty() ? t->Token.Name : t->Token.OriginalName;
          ++f->ParamCount;
          ExpectToken({ttDelimiter, ttParamdiv, ttCloseBr, ttTypePref}, u"',' expected", true);
          if (tok() == ttParamdiv) t->NextNonSpace();
        }
        if (!t->Empty && tok() == ttTypePref) {
          ExpectToken({ttVar, ttVarType}, u"Type name expected", true);
          TScriptClass* c = nullptr;
          const int32_t code = ReadTypeCode(c, true);
          // In "a, b: integer; c: string" the first colon gives code 3 to b and then a. The second
          // gives 258 to c and stops at b, which already has a type.
          for (int32_t i = f->ParamCount - 1; i >= 0 && f->Params[static_cast<size_t>(i)].ParamType == 0; --i) {
            f->Params[static_cast<size_t>(i)].ParamType = code;
            f->Params[static_cast<size_t>(i)].ParamClass = c;
          }
          ExpectToken({ttDelimiter, ttBool, ttCloseBr}, u") expected", true);
        }
        if (!t->Empty && tok() == ttBool) {
          ExpectToken({ttVar, ttStr, ttNum, ttInt, ttBoolValue}, u"Default value expected", true);
          if (f->ParamCount > 0) TokenToValue(t->Token, f->Params[static_cast<size_t>(f->ParamCount - 1)].DefaultValue);
          ExpectToken({ttDelimiter, ttCloseBr}, u"; or ) expected", true);
        } else {
          // Counts the parameters a call must supply: "(a, b: integer; c: integer = 5)" sets it to
          // 2 after the first group, and the default of c leaves it there, while ParamCount is 3.
          f->MinParamCount = f->ParamCount;
        }
        if (!t->Empty && tok() == ttDelimiter && !t->NextNonSpace()) return done();
      }
    }
    if (Anonymous) {
      if (!t->NextNonSpace()) return done();
    } else if (!ExpectToken({ttDelimiter, ttTypePref}, u"; or : expected", false)) {
      return done();
    }
  }
  // 8.
  if (tok() == ttTypePref) {
    ExpectToken({ttVar, ttVarType}, u"Function result type expected", true);
    // ResultType stays 0 for a procedure; later steps use that to choose the keyword and to decide
    // whether a result variable exists.
    f->DeclaredResultType = t->Token.Name;
    f->ResultType = ReadTypeCode(f->ResultClass, true);
    if (!t->NextNonSpace()) return done();
    if (!Anonymous && tok() != ttDelimiter) t->ErrorFound(u"; expected but %s found");
    if (tok() == ttDelimiter && !t->NextNonSpace()) return done();
  } else if (tok() == ttDelimiter) {
    if (!t->NextNonSpace()) return done();
  }
  // 9.
  if (!f->Declaration.empty()) {
    const String prefix = f->ResultType != 0 ? u"function " : u"procedure ";
    if (!f->Declaration.starts_with(prefix)) f->Declaration = prefix + f->Declaration;
  }
  // 10.
  if (b == tpbInterface && !IsReserved(t->Token, rtExternal)) return done();
  // 11.
  SkipToToken({ttReserved}, u"begin or external expected");
  if (t->Empty) return done();
  // An external routine has a library name in place of a body. In an interface block it is the one
  // kind that gets this far, as others return after their header.
  if (t->Token.Name == u"external") {
    // 12.
    f->IsExternal = true;
    ExpectToken({ttStr}, u"DLL name expected", true);
    f->DllName = t->Token.Name;
    ExpectToken({ttDelimiter, ttVar}, u"; expected", true);
    if (tok() == ttVar) {
      if (t->Token.Name != u"name") t->Error(u"'name' expected");
      ExpectToken({ttStr}, u"DLL function name expected", true);
      f->SetName(t->Token.Name);
      ExpectToken({ttDelimiter}, u"; expected", true);
    }
    t->NextNonSpace();
  } else {
    // 13.
    const std::u16string_view text = t->SP->Text();
    // Positions count from 1, and one separator before the body is dropped. With "function f:
    // integer;" at position 1 and begin at 22, stop is 21 and the cut takes the 20 characters up
    // to the semicolon.
    const int32_t stop = t->Token.StartPos - 1;
    if (p0 >= 1 && stop > p0 && static_cast<size_t>(stop - 1) <= text.size())
      f->Declaration += String(text.substr(static_cast<size_t>(p0 - 1), static_cast<size_t>(stop - p0)));
    f->LocalVars = std::make_unique<TExVariables>(this);
    // Parameters come first and in order, so a parameter's index is also its index among the
    // locals. The result follows, then the declared variables.
    for (int32_t i = 0; i < f->ParamCount; ++i) {
      const TFuncParam& p = f->Params[static_cast<size_t>(i)];
      f->LocalVars->AddLocalVariable(p.Name, p.ParamType)->fDataClass = p.ParamClass;
    }
    if (f->ResultType != 0) f->LocalVars->AddLocalVariable(u"result", f->ResultType)->fDataClass = f->ResultClass;
    if (IsReserved(t->Token, rtVar)) ParseLocalVarSection(f);
    // Steps over the word that opens the block, so the body starts at its first statement.
    if (!t->NextNonSpace()) return done();
    auto body = std::make_unique<TScriptStatementSequence>(stSequence, this, nullptr);
    // An anonymous function inside a body brings the parser back here, so the outer function is
    // remembered and put back, also when parsing fails.
    TScriptFunc* savedLocal = LocalFunc;
    LocalFunc = f;
    try {
      body->Parse();
    } catch (...) {
      LocalFunc = savedLocal;
      throw;
    }
    LocalFunc = savedLocal;
    f->SetBody(std::move(body));
    if (!IsReserved(t->Token, rtEnd)) t->ErrorFound(u"end expected but '%s' found");
    // An anonymous function stands inside an expression, so its end stays the current token and
    // the caller carries on from there.
    if (!Anonymous) {
      ExpectToken({ttDelimiter}, u"; expected", true);
      t->NextNonSpace();
    }
  }
  // 14.
  if (!f->IsExternal) FLocalProcList.push_back(f);
  return done();
}

void THtScriptParser::ParseLocalVarSection(TScriptFunc* F) {
  TScriptTokenizer* t = Tokenizer.get();
  TExVariables& locals = *F->LocalVars;
  int32_t s = locals.Count();
  // LocalVarsValues runs parallel to the locals, parameters and result included, so it must be at
  // least as long before an index is used.
  auto growValues = [&] {
    if (F->LocalVarsValues.size() < static_cast<size_t>(locals.Count()))
      F->LocalVarsValues.resize(static_cast<size_t>(locals.Count()));
  };
  for (;;) {
    // Leaves the loop instead of returning, so that the values are still extended to the full
    // count at the end.
    if (!t->NextNonSpace()) break;
    const TScriptTokenType tt = t->Token.TokenType;
    if (tt == ttParamdiv) continue;
    if (tt == ttVar) {
      locals.AddLocalVariable(t->Token.OriginalName.empty() ? t->Token.Name : t->Token.OriginalName, 0);
    } else if (tt == ttTypePref) {
      t->NextNonSpace();
      TScriptClass* c = nullptr;
      const int32_t code = ReadTypeCode(c, true);
      for (int32_t i = s; i < locals.Count(); ++i) {
        TExVariable* v = locals.GetVar(i);
        v->fDataType = code;
        v->fDataClass = c;
        if (code == 8 || code == 256 || code == 258) v->FValue = Variant(String());
      }
      t->NextNonSpace();
      if (!t->Empty && t->Token.TokenType == ttBool) {
        t->NextNonSpace();
        Variant v;
        TokenToValue(t->Token, v);
        growValues();
        // With one parameter and a result, "x, y: integer = 7" starts at s = 2: the values grow to
        // 4, and entries 2 and 3 become 7. The value is a single token here, with no sums as in
        // ParseVarSection.
        for (size_t i = static_cast<size_t>(s); i < F->LocalVarsValues.size(); ++i) F->LocalVarsValues[i] = v;
        t->NextNonSpace();
      }
      s = locals.Count();
      if (t->Token.TokenType != ttDelimiter) t->Error(u"; expected");
    } else {
      // The token that ends the section, normally begin, stays current, and ParseFunction steps
      // over it.
      break;
    }
  }
  // Variables without an initial value get their entry here.
  growValues();
}

}  // namespace vyk
