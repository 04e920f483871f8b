// The script tokenizer: tokens as a readable dump per text, the scope rules as a trace,
// the positioned error messages, includes and the word table.
#include <gtest/gtest.h>

#include <charconv>
#include <string>
#include <vector>

#include "tests/support/ExceptionMessage.h"
#include "vyk/htscriptparse/ScriptException.h"
#include "vyk/htscriptparse/ScriptParser.h"
#include "vyk/htscriptparse/ScriptReservedWords.h"
#include "vyk/htscriptparse/ScriptTokenizer.h"
#include "vyk/htscriptparse/ScriptUnit.h"

namespace vyk::tests {
namespace {

using namespace platform;
using ::tests::ExceptionMessage;

// The value of T indexes the table directly, so the names must stand in the order of the
// enumerators and T must lie below 27, the number of names. A kind inserted in the middle of the
// enum needs its name at the same place here, or every later kind prints as its neighbour.
const char* TypeName(TScriptTokenType T) {
  static const char* const kNames[] = {
      "Reserved", "Delimiter", "Paramdiv",    "Assign",     "Operation",   "Range",      "Bool",
      "BoolOp",   "Var",       "Str",         "Num",        "Int",         "Bracket",    "CloseBr",
      "Square",   "CloseSquare", "Func",      "Ref",        "Address",     "BoolValue",  "VarType",
      "TypePref", "Method",    "Comment",     "Space",      "GenericLeft", "GenericRight"};
  return kNames[T];
}

// Kinds without a case print as "other", so a scope that turns up unexpectedly in a trace fails
// the comparison instead of stopping the test.
const char* ScopeName(TReservedType T) {
  switch (T) {
    case rtUnit: return "unit";
    case rtBracket: return "bracket";
    case rtGeneric: return "generic";
    case rtType: return "type";
    case rtClass: return "class";
    case rtProc: return "proc";
    case rtVar: return "var";
    case rtConst: return "const";
    case rtUses: return "uses";
    case rtBegin: return "begin";
    case rtCase: return "case";
    case rtRecord: return "record";
    case rtInterface: return "interface";
    default: return "other";
  }
}

// Without a precision std::to_chars writes the shortest text that reads back as the same double,
// independent of the locale: 1.5e3 gives "1500" and 2.0 gives "2". It adds no terminator, so the
// string is built from the end pointer. The shortest form of a double fits well within 32
// characters.
std::string Number(double V) {
  char buffer[32];
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, V);
  return std::string(buffer, r.ptr);
}

// One token as "Type "name" value", with the reserved kind of a word.
std::string Describe(const TScriptToken& T) {
  // Only what a token carries is printed: an empty name is left out, so ":=" reads "Assign" while
  // "+=" reads "Assign "+"". Of the reserved kinds only rtBegin and rtUses are spelled out; other
  // words show just their name.
  std::string s = TypeName(T.TokenType);
  if (!T.Name.empty()) s += " \"" + StringToUtf8(T.Name) + "\"";
  if (T.TokenType == ttInt) s += " " + std::to_string(T.AsInt64);
  if (T.TokenType == ttNum) s += " " + Number(T.AsNumber);
  if (T.ReservedType == rtBegin) s += " rtBegin";
  if (T.ReservedType == rtUses) s += " rtUses";
  return s;
}

// Reads to the end of the text and joins the descriptions with " | ". With SkipSpace the blanks
// and comments are passed over. No error handler is set, so a text with an error throws out of
// here rather than giving a shorter dump.
std::string Tokens(const String& Text, bool SkipSpace = false) {
  TScriptTokenizer t(Text);
  std::string out;
  while (SkipSpace ? t.NextNonSpace() : t.NextToken()) {
    if (!out.empty()) out += " | ";
    out += Describe(t.Token);
  }
  return out;
}

// Serves both the token table and the scope table; Expected is in the form of Tokens in the one
// and of ScopeTrace in the other. Text ends at its first NUL, so texts that contain a character
// zero are built as a String with a length instead.
struct TTokenCase {
  const char16_t* Text;
  const char* Expected;
};

// Many rows come in pairs that differ in one detail. A minus belongs to the number after "(", ","
// or "=", but is an operation after a name or at the start of the text: "(-1" ends in Int -1, "-1"
// gives two tokens. 9223372036854775807 is the last Int and the next number becomes a Num. A name
// followed by one space and "(" is a Func, one followed by a tab is a Var.
TEST(ScriptTokenizer, TokensOfTheTable) {
  const TTokenCase kCases[] = {
      {u"x:=1", "Var \"x\" | Assign | Int 1"},
      {u"x+=2", "Var \"x\" | Assign \"+\" | Int 2"},
      {u"x-=2", "Var \"x\" | Assign \"-\" | Int 2"},
      {u"x*=2", "Var \"x\" | Assign \"*\" | Int 2"},
      {u"x/=2", "Var \"x\" | Operation \"/\" | Bool \"=\" | Int 2"},
      {u"a-1", "Var \"a\" | Operation \"-\" | Int 1"},
      {u"(-1", "Bracket \"(\" | Int -1"},
      {u"-1", "Operation \"-\" | Int 1"},
      {u"a=-1.5", "Var \"a\" | Bool \"=\" | Num -1.5"},
      {u"f(1,-.5)", "Func \"f\" | Bracket \"(\" | Int 1 | Paramdiv | Num -0.5 | CloseBr \")\""},
      {u"1..5", "Int 1 | Range | Int 5"},
      {u"1.5e3", "Num 1500"},
      {u"2.0", "Num 2"},
      {u"1e999", "Num 1"},
      {u".25", "Num 0.25"},
      {u"9223372036854775807", "Int 9223372036854775807"},
      {u"9223372036854775808", "Num 9223372036854775808"},
      {u"2147483648", "Int 2147483648"},
      {u"$FF", "Int 255"},
      {u"$(", "Func \"jquery\" | Bracket \"(\""},
      {u"%101", "Int 5"},
      {u"#65#$42", "Str \"AB\""},
      {u"#13#10'x'", "Str \"\r\n\" | Str \"x\""},
      {u"'it''s'", "Str \"it's\""},
      {u"\"say \"\"hi\"\"\"", "Str \"say \"hi\"\""},
      {u"Foo (", "Func \"foo\" | Space \" \" | Bracket \"(\""},
      {u"Foo\t(", "Var \"foo\" | Space \"\t\" | Bracket \"(\""},
      {u"Begin", "Reserved \"begin\" rtBegin"},
      {u"obj.begin", "Var \"obj\" | Method | Var \"begin\""},
      {u"&end", "Var \"end\""},
      {u"a & b", "Var \"a\" | Space \" \" | Operation \"&\" | Space \" \" | Var \"b\""},
      {u"<=", "Bool \"<=\""},
      {u"<>", "Bool \"<>\""},
      {u"<<", "Bool \"<\" | Bool \"<\""},
      {u">>", "Bool \">>\""},
      {u"=>", "Bool \"=>\""},
      {u"(*)x", "Comment \"(*)\" | Var \"x\""},
      {u"(* a *) b", "Comment \"(* a *)\" | Space \" \" | Var \"b\""},
      {u"{ never closed", "Comment \"{ never closed\""},
      {u"// to the end\nx", "Comment \"// to the end\" | Space \"\n\" | Var \"x\""},
      {u"\uFEFFx", "Var \"x\""},
      {u"x\uFEFF", "Var \"x\uFEFF\""},
      {u"true and not False", "BoolValue \"true\" | Space \" \" | BoolOp \"and\" | Space \" \" | BoolOp \"not\" | "
                              "Space \" \" | BoolValue \"false\""},
      {u"a div b", "Var \"a\" | Space \" \" | Operation \"div\" | Space \" \" | Var \"b\""},
      {u"integer(x)", "VarType \"integer\" | Bracket \"(\" | Var \"x\" | CloseBr \")\""},
      {u"a[1]^.b@", "Var \"a\" | Square \"[\" | Int 1 | CloseSquare \"]\" | Ref \"^\" | Method | Var \"b\" | Address"},
      {u"x: y;", "Var \"x\" | TypePref | Space \" \" | Var \"y\" | Delimiter"},
      {u"\u00e9t\u00e9", "Var \"\u00e9t\u00e9\""},
  };
  // EXPECT rather than ASSERT lets the remaining rows run after a mismatch, and the streamed text
  // tells which row failed.
  for (const TTokenCase& c : kCases) EXPECT_EQ(Tokens(c.Text), c.Expected) << StringToUtf8(c.Text);
}

// Positions count from 1 and include the last character: in "Foo  := 'a'" the name covers 1 to 3,
// the assignment 6 to 7 and the string 9 to 11.
TEST(ScriptTokenizer, PositionsAndTheFieldsATokenKeeps) {
  TScriptTokenizer t(u"Foo  := 'a'");
  ASSERT_TRUE(t.NextToken());
  EXPECT_EQ(t.Token.StartPos, 1);
  EXPECT_EQ(t.Token.EndPos, 3);
  EXPECT_EQ(t.Token.OriginalName, u"Foo");
  EXPECT_EQ(t.Token.Name, u"foo");
  ASSERT_TRUE(t.NextNonSpace());
  EXPECT_EQ(t.Token.TokenType, ttAssign);
  EXPECT_EQ(t.Token.StartPos, 6);
  EXPECT_EQ(t.Token.EndPos, 7);
  // A token that sets no original name keeps the identifier's.
  EXPECT_EQ(t.Token.OriginalName, u"Foo");
  // Blanks never become the last token.
  EXPECT_EQ(t.LastToken.TokenType, ttVar);
  ASSERT_TRUE(t.NextNonSpace());
  EXPECT_EQ(t.Token.Name, u"a");
  // The range takes in both quotes although Name holds only the character between them.
  EXPECT_EQ(t.Token.StartPos, 9);
  EXPECT_EQ(t.Token.EndPos, 11);
  EXPECT_FALSE(t.NextToken());
  EXPECT_TRUE(t.Empty);
  // At the end the token stays as it was.
  EXPECT_EQ(t.Token.Name, u"a");

  // A word keeps its spelling beside its lowered name.
  TScriptTokenizer w(u"Begin");
  ASSERT_TRUE(w.NextToken());
  EXPECT_EQ(w.Token.TokenType, ttReserved);
  EXPECT_EQ(w.Token.ReservedType, rtBegin);
  EXPECT_EQ(w.Token.Name, u"begin");
  EXPECT_EQ(w.Token.OriginalName, u"Begin");

  // A zero-width marker ends one before it starts.
  TScriptTokenizer g(u"type a<b>");
  // The call in the condition also ends the loop at the end of the text, so a marker that never
  // comes shows up as wrong positions and not as an endless loop.
  while (g.NextToken() && g.Token.TokenType != ttGenericLeft) {
  }
  // The marker stands where the "<" is, at position 7, and covers no character, which makes its
  // range empty.
  EXPECT_EQ(g.Token.StartPos, 7);
  EXPECT_EQ(g.Token.EndPos, 6);
}

// LastToken and LastTokenType treat comments differently. At "b" the last token is the comment,
// while the last type is still that of "a", so code that asks what came before must choose the one
// that fits.
TEST(ScriptTokenizer, ACommentIsALastTokenABlankNever) {
  TScriptTokenizer t(u"a {c} b");
  t.NextToken();  // a
  t.NextToken();  // blank
  t.NextToken();  // comment
  // The comment is the current token here and the blank before it was not recorded, so "a" is
  // still the last one.
  EXPECT_EQ(t.LastToken.Name, u"a");
  t.NextToken();  // blank
  t.NextToken();  // b
  EXPECT_EQ(t.LastToken.TokenType, ttComment);
  EXPECT_EQ(t.LastTokenType, ttVar);
}

TEST(ScriptTokenizer, LinesAreCountedInBlanksCommentsAndStrings) {
  TScriptTokenizer t(u"a\r\nb\rc\nd { x\n y } 'p\nq' e");
  std::vector<int32_t> lines;
  while (t.NextNonSpace()) lines.push_back(t.Token.Line);
  EXPECT_EQ(lines, (std::vector<int32_t>{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(t.Line, 5);
  TScriptTokenizer s(u"'a\nb'");
  s.NextToken();
  EXPECT_EQ(s.Token.Name, u"a\nb");
  // The break inside the string has been counted by the time its token is returned.
  EXPECT_EQ(s.Line, 1);
}

TEST(ScriptTokenizer, ACharacterZeroEndsTheTokens) {
  // The explicit length keeps the character zero and the "b" after it in the text; the literal
  // alone would end at "a".
  const String text(u"a\0b", 3);
  TScriptTokenizer t(text);
  ASSERT_TRUE(t.NextToken());
  EXPECT_EQ(t.Token.Name, u"a");
  EXPECT_FALSE(t.NextToken());
  EXPECT_TRUE(t.Empty);
  // Inside a string or a comment it is a character of the text.
  EXPECT_EQ(Tokens(String(u"'a\0b'", 5)), "Str \"" + std::string("a\0b", 3) + "\"");
  EXPECT_EQ(Tokens(String(u"{\0}x", 4)), "Comment \"{" + std::string("\0", 1) + "}\" | Var \"x\"");
}

// After "uses" or a routine word a dotted name comes back as one Var. Blanks, line breaks and
// comments between its parts are left out of both Name and OriginalName, while StartPos stays at
// the first part: "procedure" and a space take 10 characters, so TFoo starts at 11.
TEST(ScriptTokenizer, DottedNamesAfterUsesAndRoutineWords) {
  EXPECT_EQ(Tokens(u"uses a.b.c;", true), "Reserved \"uses\" rtUses | Var \"a.b.c\" | Delimiter");
  TScriptTokenizer t(u"procedure TFoo. {x}\n Bar;");
  t.NextNonSpace();
  t.NextNonSpace();
  EXPECT_EQ(t.Token.Name, u"tfoo.bar");
  EXPECT_EQ(t.Token.OriginalName, u"TFoo.Bar");
  EXPECT_EQ(t.Token.StartPos, 11);
  // Elsewhere a dot is member access.
  EXPECT_EQ(Tokens(u"a.b", true), "Var \"a\" | Method | Var \"b\"");
  // A dot with no name after it, and a name that stops at the end of the text.
  EXPECT_EQ(Tokens(u"uses a.;", true), "Reserved \"uses\" rtUses | Var \"a.\" | Delimiter");
  EXPECT_EQ(Tokens(u"uses a.", true), "Reserved \"uses\" rtUses | Var \"a.\"");
}

// The scope after each token that is neither blank nor a comment.
std::string ScopeTrace(const String& Text) {
  // The scope is read after the token has taken effect. An opening token therefore already shows
  // the scope it opens and a closing one the scope it returns to: "uses a.b;" gives "uses uses
  // unit", with unit standing for the ";".
  TScriptTokenizer t(Text);
  std::string out;
  while (t.NextNonSpace()) {
    if (!out.empty()) out += " ";
    out += ScopeName(t.Scope);
  }
  return out;
}

// Each row has one scope per token. In the class row the ";" after M ends only the routine header
// and returns to class, "end" returns to type, and the last ";" stays there. In "type a<b>" the
// zero-width markers are tokens too, hence seven entries. Inside brackets "var" and "const" open
// no scope, and "(a]" shows that either closing bracket ends the innermost one.
TEST(ScriptTokenizer, ScopeRules) {
  const TTokenCase kCases[] = {
      {u"uses a.b;", "uses uses unit"},
      {u"procedure p(a: integer);", "proc proc bracket bracket bracket bracket proc unit"},
      {u"type T = class(B) procedure M; end;",
       "type type type class bracket bracket class proc proc class type type"},
      {u"type T = packed record case", "type type type type record record"},
      {u"const a = 1; var b", "const const const const const var var"},
      {u"function f(var a, const b)", "proc proc bracket bracket bracket bracket bracket bracket proc"},
      {u"begin case x of end end", "begin case case case begin unit"},
      {u"x: class of T", "unit unit unit unit unit"},
      {u"type a<b>", "type type generic generic generic type type"},
      {u"type a = class(b<c>)",
       "type type type class bracket bracket generic generic generic bracket bracket class"},
      {u"(a]", "bracket bracket unit"},
      {u"[(a)]", "bracket bracket bracket bracket unit"},
  };
  // The traced text goes with the failure, as the traces of several rows look much alike.
  for (const TTokenCase& c : kCases) EXPECT_EQ(ScopeTrace(c.Text), c.Expected) << StringToUtf8(c.Text);
}

// ParseBlock is also read after each token, so the word that opens a section already counts as
// part of it. Outside a declaration "interface" switches the section and leaves the scope at unit.
TEST(ScriptTokenizer, SectionsOfAUnit) {
  TScriptTokenizer t(u"interface procedure p; implementation");
  std::vector<THtTokenizerParseBlock> blocks;
  std::vector<TReservedType> scopes;
  while (t.NextNonSpace()) {
    blocks.push_back(t.ParseBlock);
    scopes.push_back(t.Scope);
  }
  EXPECT_EQ(blocks, (std::vector<THtTokenizerParseBlock>{tpbInterface, tpbInterface, tpbInterface, tpbInterface,
                                                         tpbImplementation}));
  // The routine header of the interface section ends at its ";".
  EXPECT_EQ(scopes, (std::vector<TReservedType>{rtUnit, rtProc, rtProc, rtUnit, rtUnit}));
  // An interface type inside a declaration is a scope.
  EXPECT_EQ(ScopeTrace(u"type I = interface"), "type type type interface");
}

// PopScope returns the scope that is on top afterwards, not the one it removed: with class and
// proc pushed, the first call gives class. The unit at the bottom stays, so popping a fresh
// tokenizer still gives unit. GetScope counts down from the top with 0, -1, -2.
TEST(ScriptTokenizer, ScopeStackOperations) {
  TScriptTokenizer t(u"");
  EXPECT_EQ(t.Scope, rtUnit);
  EXPECT_EQ(t.GetScope(0), rtUnit);
  EXPECT_EQ(t.PopScope(), rtUnit);
  t.PushScope(rtClass);
  t.PushScope(rtProc);
  EXPECT_EQ(t.GetScope(0), rtProc);
  EXPECT_EQ(t.GetScope(-1), rtClass);
  EXPECT_EQ(t.GetScope(-2), rtUnit);
  EXPECT_EQ(t.PopScope(), rtClass);
  EXPECT_EQ(t.PopScope(), rtUnit);
}

TEST(ScriptTokenizer, SavePosAndRestorePosRoundTrip) {
  TScriptTokenizer t(u"a b c");
  t.NextNonSpace();
  // Taken after "a" was read, the saved position is where the next token will be looked for; that
  // is why "b" and not "a" follows the restore.
  const int32_t saved = t.SavePos();
  t.NextNonSpace();
  t.NextNonSpace();
  EXPECT_EQ(t.Token.Name, u"c");
  t.RestorePos(saved);
  t.NextNonSpace();
  EXPECT_EQ(t.Token.Name, u"b");
  // Past the text the cursor stops at its end.
  t.RestorePos(1000);
  EXPECT_FALSE(t.NextToken());
}

// An included text does not run over into the outer one. At its end NextNonSpace returns false,
// and reading goes on with "c" only after EndInclude. Positions are those of the text being read,
// so "c" is at 3 again, while the break in "b\n" has moved Line to 1.
TEST(ScriptTokenizer, IncludesAreReadInPlace) {
  TScriptTokenizer t(u"a c");
  t.NextNonSpace();
  t.BeginInclude(u"b\n");
  t.NextNonSpace();
  EXPECT_EQ(t.Token.Name, u"b");
  EXPECT_FALSE(t.NextNonSpace());
  t.EndInclude();
  t.NextNonSpace();
  EXPECT_EQ(t.Token.Name, u"c");
  EXPECT_EQ(t.Token.StartPos, 3);
  // Line runs on across both texts.
  EXPECT_EQ(t.Token.Line, 1);
  // The one include was already ended above, so this call has no BeginInclude to match it.
  EXPECT_EQ(ExceptionMessage([&] { t.EndInclude(); }), "Unbalanced call to EndInclude");
  for (int32_t i = 0; i < kMaxIncludeDepth; ++i) t.BeginInclude(u"x");
  EXPECT_EQ(ExceptionMessage([&] { t.BeginInclude(u"x"); }), "Includes nested too deeply at line 2");
}

// Returns a copy, so the fields can be examined after the handler has ended. When nothing is
// thrown the caller gets a placeholder whose message fails the comparison. Exceptions of other
// types pass through to the test.
EHtScriptException ErrorOf(const std::function<void()>& Action) {
  try {
    Action();
  } catch (const EHtScriptException& e) {
    return e;
  }
  return EHtScriptException(u"(no exception)");
}

TEST(ScriptTokenizer, ErrorsSayLineAndUnit) {
  THtScriptParser parser(u"x\n  !");
  TScriptTokenizer& main = *parser.Tokenizer;
  const EHtScriptException e = ErrorOf([&] {
    while (main.NextToken()) {
    }
  });
  EXPECT_EQ(e.Message(), u"Unexpected symbol ! at line 2");
  EXPECT_EQ(e.Line, 1);
  EXPECT_EQ(e.SourcePos, 5);
  EXPECT_EQ(e.Sender, &parser);
  EXPECT_EQ(e.ScriptUnit, u"Program");
  EXPECT_EQ(e.LastLineText, u"  !");

  // In a unit the name follows.
  THtScriptUnit unit;
  unit.SetScriptUnitName(u"u1");
  const String unitText(u"!");
  unit.UnitText = unitText;
  TScriptTokenizer t(u"!");
  t.ScriptUnit = &unit;
  EXPECT_EQ(ExceptionMessage([&] { t.NextToken(); }), "Unexpected symbol ! at line 1 unit u1");
  // Every character that starts no token.
  for (char16_t c : std::u16string_view(u"!?\\`|}~\x01\x1f")) {
    TScriptTokenizer s{String(1, c)};
    EXPECT_EQ(ExceptionMessage([&] { s.NextToken(); }), "Unexpected symbol " + StringToUtf8(String(1, c)) +
                                                            " at line 1")
        << int(c);
  }
}

// Reading has run to the last line by the time the missing quote is noticed, yet Line and
// LastLineText are those of the opening quote. The text has 18 characters, so the reported
// position 19 is the one just after the last.
TEST(ScriptTokenizer, AnUnterminatedStringIsReportedAtItsFirstLine) {
  THtScriptParser parser(u"a\nb\n'one\ntwo\nthree");
  const EHtScriptException e = ErrorOf([&] {
    while (parser.Tokenizer->NextToken()) {
    }
  });
  EXPECT_EQ(e.Message(), u"Unterminated string at line 3");
  EXPECT_EQ(e.Line, 2);
  EXPECT_EQ(e.LastLineText, u"'one");
  // The position is the end of the text, never past it.
  EXPECT_EQ(e.SourcePos, 19);
}

TEST(ScriptTokenizer, AHandlerTakesErrorsAndReadingGoesOn) {
  TScriptTokenizer t(u"a!b 'open");
  std::vector<String> taken;
  t.OnError = [&](TScriptTokenizer* Sender, const String& AMessage) {
    EXPECT_EQ(Sender, &t);
    taken.push_back(AMessage);
    // True tells the tokenizer that the error has been dealt with, so nothing is thrown and
    // NextNonSpace carries on.
    return true;
  };
  std::vector<std::string> tokens;
  while (t.NextNonSpace()) tokens.push_back(Describe(t.Token));
  // The symbol is dropped; its token keeps the previous type and an empty name.
  EXPECT_EQ(tokens, (std::vector<std::string>{"Var \"a\"", "Var", "Var \"b\"", "Str \"open\""}));
  // The open string is reported as well, and its token still holds the text read up to the end.
  EXPECT_EQ(taken, (std::vector<String>{u"Unexpected symbol ! at line 1", u"Unterminated string at line 1"}));
}

// ErrorFound fills the %s with "Foo" although ";" is the current token: a ";" sets no original
// name and the identifier's is still there. ErrorFmt takes its arguments as strings, even for %d,
// and its last parameter becomes SourcePos.
TEST(ScriptTokenizer, ErrorFoundAndErrorFmt) {
  TScriptTokenizer t(u"Foo ;");
  t.NextNonSpace();
  t.NextNonSpace();
  EXPECT_EQ(ExceptionMessage([&] { t.ErrorFound(u"; expected but %s found"); }), "; expected but Foo found at line 1");
  EXPECT_EQ(ExceptionMessage([&] { t.ErrorFmt(u"%s of %d", {u"a", u"2"}, 3); }), "a of 2 at line 1");
  EXPECT_EQ(ErrorOf([&] { t.ErrorFmt(u"x", {}, 3); }).SourcePos, 3);
  // Error formats nothing.
  EXPECT_EQ(ExceptionMessage([&] { t.Error(u"100%s"); }), "100%s at line 1");
}

TEST(ScriptTokenizer, TheWordTable) {
  const auto words = ReservedWords();
  // The counts are fixed on purpose: 53 reserved words, 20 type names and 12 of other kinds make
  // 85. Whoever adds a word must change the total and, where it applies, the count of its kind.
  EXPECT_EQ(words.size(), 85u);
  int32_t reserved = 0, types = 0;
  for (const TReservedWord& w : words) {
    // Comparing addresses proves more than comparing words: the lookup must return this very
    // entry, so a second entry with the same word would fail.
    EXPECT_EQ(FindReservedWord(w.Word), &w) << StringToUtf8(w.Word);
    reserved += w.TokenType == ttReserved;
    types += w.TokenType == ttVarType;
  }
  EXPECT_EQ(reserved, 53);
  EXPECT_EQ(types, 20);
  EXPECT_EQ(FindReservedWord(u"finalization"), nullptr);
  // The lookup is case-sensitive and the table holds lowered words, so a name has to be lowered
  // before it is looked up.
  EXPECT_EQ(FindReservedWord(u"Begin"), nullptr);
  EXPECT_EQ(FindReservedWord(u"x"), nullptr);
  EXPECT_EQ(FindReservedWord(u"function")->Kind, rtFunc);
  EXPECT_EQ(FindReservedWord(u"operator")->Kind, rtFunc);
  EXPECT_EQ(FindReservedWord(u"procedure")->Kind, rtProc);
  EXPECT_EQ(FindReservedWord(u"inline")->Kind, rtNone);
  // A word's beginning, a longer name and a word with a NUL after it are no words.
  for (const std::u16string_view name :
       {std::u16string_view(u"functio"), std::u16string_view(u"functions"), std::u16string_view(u"be"),
        std::u16string_view(u"function\0", 9), std::u16string_view(u"do\0x", 4)})
    EXPECT_EQ(FindReservedWord(name), nullptr) << StringToUtf8(String(name));
  // The view ends after two characters, so "do" is found: the length decides, not what follows in
  // memory.
  EXPECT_NE(FindReservedWord(std::u16string_view(u"dox", 2)), nullptr);
}

}  // namespace
}  // namespace vyk::tests
