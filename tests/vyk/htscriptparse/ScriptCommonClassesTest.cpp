// The classes of the built-in library scripts make and use: Exception, the string lists
// (TStrings, TStringList) and the lists of references (TList).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/ExceptionMessage.h"
#include "tests/vyk/htscriptparse/ScriptEvalFixture.h"
#include "vyk/htscriptparse/ObjectHandles.h"
#include "vyk/htscriptparse/ScriptClass.h"
#include "vyk/htscriptparse/ScriptGlobal.h"
#include "vyk/htscriptparse/ScriptLists.h"
#include "vyk/htscriptparse/ScriptParser.h"
#include "vyk/htutils/ObjectList.h"

namespace vyk::tests {
namespace {

using namespace platform;

using ::tests::ExceptionMessage;

// HtScriptGlobal is called for its effect, so that the built-in classes are there before the
// parser is made. The parser is returned after the run because the callers read the script's
// variables from it. If Run throws, the unique_ptr frees the parser on the way out.
std::unique_ptr<THtScriptParser> Ran(const String& Text) {
  HtScriptGlobal();
  auto p = std::make_unique<THtScriptParser>(Text);
  p->Run();
  return p;
}

// Each script leaves its answer in the variable r. The description names the type before the
// value, so "Integer 3" would not match a string holding 3.
std::string ResultOf(const String& Text) { return DescribeValue(Ran(Text)->GetVar(u"r")); }

std::string ErrorOf(const String& Text) {
  return ExceptionMessage([&] { Ran(Text); });
}

bool StartsWith(const std::string& Text, const std::string& Prefix) { return Text.rfind(Prefix, 0) == 0; }

struct TCase {
  // A plain pointer that owns nothing. Many tests pass c_str() of a temporary string, which lives
  // only to the end of the full expression, so such cases must be written inside the ExpectResults
  // or ExpectErrors call and not kept in a variable first.
  const char16_t* Script;
  const char* Expected;
};

void ExpectResults(const std::vector<TCase>& Cases) {
  for (const TCase& c : Cases) EXPECT_EQ(ResultOf(c.Script), c.Expected) << StringToUtf8(c.Script);
}

// Compares only the beginning of the message, because the engine may add where the error happened.
// The whole message is printed when the check fails.
void ExpectErrors(const std::vector<TCase>& Cases) {
  for (const TCase& c : Cases) {
    const std::string message = ErrorOf(c.Script);
    EXPECT_TRUE(StartsWith(message, c.Expected)) << StringToUtf8(c.Script) << ": " << message;
  }
}

// --- Exception ---

TEST(ScriptCommonClasses, AHandlerReadsTheMessageOfWhatItCatches) {
  // In the StrToInt script, Copy takes four characters, which are zz with its quotes, and leaves
  // out the rest of the message. In the last script F and e are the same exception, so x is read
  // twice, and e is still usable while the handler runs.
  ExpectResults({
      {u"begin try raise Exception.Create('boom') except on E: Exception do r := E.Message end end",
       "UnicodeString boom"},
      // The engine's own errors carry where they happened.
      {u"begin try x := StrToInt('zz') except on E: Exception do r := Copy(E.Message, 1, 4) end end",
       "UnicodeString 'zz'"},
      {u"begin try raise Exception.Create('m') except on E: Exception do r := E.Message = ExceptionMessage() end end",
       "Boolean True"},
      // A bare raise hands the same exception to the outer handler.
      {u"begin try try raise Exception.Create('in') except on E: Exception do raise end "
       u"except on F: Exception do r := F.Message + '!' end end",
       "UnicodeString in!"},
      {u"var e: Exception; begin e := Exception.Create('kept'); r := e.Message end", "UnicodeString kept"},
      {u"begin try raise ECustomException.Create('c') except on E: Exception do r := E.Message end end",
       "UnicodeString c"},
      {u"var e: ECustomException; begin e := ECustomException.Create('k'); r := e.Message end", "UnicodeString k"},
      {u"var e: Exception; begin e := Exception.Create('x'); "
       u"try raise e except on F: Exception do r := F.Message + e.Message end end",
       "UnicodeString xx"},
  });
}

TEST(ScriptCommonClasses, ExceptionMessageNamesTheExceptionOfTheInnermostRunningHandler) {
  // In the second script the inner handler reads i. When it ends, the outer handler is the
  // innermost one again and the next call reads o, which makes "io". After the last handler has
  // ended there is no message left to name.
  ExpectResults({
      {u"begin try raise Exception.Create('o') except r := ExceptionMessage() end end", "UnicodeString o"},
      {u"begin try raise Exception.Create('o') except try raise Exception.Create('i') except "
       u"r := ExceptionMessage() end; r := r + ExceptionMessage() end end",
       "UnicodeString io"},
      {u"begin try raise Exception.Create('o') except end; r := ExceptionMessage() end", "UnicodeString "},
  });
}

TEST(ScriptCommonClasses, AnExceptionNoHandlerCatchesEndsTheRunWithItsMessage) {
  ExpectErrors({{u"begin raise Exception.Create('not caught') end", "not caught"}});
}

TEST(ScriptCommonClasses, AMadeExceptionIsTheParsersAndAHandledOneIsNot) {
  HtScriptGlobal();
  // Taken outside the block below, so that the parser is already destroyed when the count is
  // compared. An exception left behind by the run would show up as a difference.
  const int64_t before = HtLiveObjectCount();
  {
    THtScriptParser p(u"var e: Exception; begin e := Exception.Create('a'); try raise e except r := 1 end end");
    // Read before the run, as the parser may own objects from the start. The one object more is
    // the exception made by Create; raising and catching it neither adds an object nor takes this
    // one away.
    const int32_t owned = p.ScriptObjects->Count();
    p.Run();
    EXPECT_EQ(p.ScriptObjects->Count(), owned + 1);
  }
  EXPECT_EQ(HtLiveObjectCount(), before);
  // Freeing an exception kept in a variable is allowed, and the variable then reads as Null. One
  // that was made in the raise statement and caught is not the script's, so E.Free is refused.
  ExpectResults({{u"var e: Exception; begin e := Exception.Create('a'); e.Free; r := e end", "Null"}});
  ExpectErrors({{u"begin try raise Exception.Create('a') except on E: Exception do E.Free end end",
                 "Object of class Exception is not the script's to free"}});
}

TEST(ScriptCommonClasses, ExceptionAndECustomExceptionAreRegisteredWithTheirConstructorsAndMessage) {
  TScriptClass* c = HtScriptGlobal()->FindClassbyName(u"Exception");
  ASSERT_NE(c, nullptr);
  TScriptFunc* create = c->FindMethod(u"Create", true, false);
  ASSERT_NE(create, nullptr);
  EXPECT_EQ(create->ParamCount, 1);
  THtClassProperty* message = c->FindProperty(u"message");
  ASSERT_NE(message, nullptr);
  EXPECT_EQ(message->ResultType, 258);
  TScriptClass* custom = HtScriptGlobal()->FindClassbyName(u"ECustomException");
  ASSERT_NE(custom, nullptr);
  EXPECT_EQ(custom->Parent, c);
  // With the last flag false the lookup stays in the class itself, so ECustomException needs a
  // Create of its own; the one of its parent would not be found.
  ASSERT_NE(custom->FindMethod(u"Create", true, false), nullptr);
  EXPECT_EQ(custom->FindMethod(u"Create", true, false)->ParamCount, 1);
}

// --- TStrings and TStringList ---

// --- TBits ---

TEST(ScriptCommonClasses, ABitSetGrowsWhenWrittenAndFindsItsFirstClearBit) {
  // Writing bit 5 makes the size 6, the smallest that holds it. OpenBit gives the lowest clear
  // bit: with 0, 1 and 3 set it is 2, and with every bit set it is the size, 1 in the fifth
  // script. Shrinking to 2 drops bit 3, so it reads False after the set has grown back to 4.
  ExpectResults({
      {u"begin b := TBits.Create; r := b.Size end", "Integer 0"},
      {u"begin b := TBits.Create; b[5] := true; r := b.Size end", "Integer 6"},
      {u"begin b := TBits.Create; b.Bits[2] := true; r := b[2] and not b[1] end", "Boolean True"},
      {u"begin b := TBits.Create; b[0] := true; b[1] := true; b[3] := true; r := b.OpenBit end", "Integer 2"},
      {u"begin b := TBits.Create; b[0] := true; r := b.OpenBit end", "Integer 1"},
      {u"begin b := TBits.Create; b.Size := 4; b[3] := true; b.Size := 2; b.Size := 4; r := b[3] end",
       "Boolean False"},
  });
  // Only writing makes the set grow; reading bit 0 of an empty set is an error. Growth has a limit
  // too: a write to bit 16777216 is refused like one to a negative index.
  ExpectErrors({
      {u"begin b := TBits.Create; r := b[0] end", "Bits index out of range"},
      {u"begin b := TBits.Create; b[-1] := true end", "Bits index out of range"},
      {u"begin b := TBits.Create; b.Size := -1 end", "Bits index out of range"},
      {u"begin b := TBits.Create; b[16777216] := true end", "Bits index out of range"},
  });
}

// --- TStrings, TStringList ---

TEST(ScriptCommonClasses, AStringListAddsInsertsDeletesAndFinds) {
  // The common start of the scripts: a list holding a, b and c at indexes 0 to 2. Each case adds
  // its own statements and the closing end.
  const String make = u"var l: TStringList; begin l := TStringList.Create; l.Add('a'); l.Add('b'); l.Add('c'); ";
  // Add returns the index of the new string, so a fourth one gives 3. After the insertion at 0
  // there are four strings, and Insert(4, ...) then appends. IndexOf and Sort ignore case. Reading
  // Text puts a line break after each string, the last one included. The assigned Text splits into
  // one, two, an empty line and four, so the count is 4 and l[3] is four.
  ExpectResults({
      {(make + u"r := l.Count end").c_str(), "Integer 3"},
      {(make + u"r := l.Add('d') end").c_str(), "Integer 3"},
      {(make + u"r := l[1] + l.Strings[2] end").c_str(), "UnicodeString bc"},
      {(make + u"l[1] := 'x'; r := l.Text end").c_str(), "UnicodeString a\r\nx\r\nc\r\n"},
      {(make + u"l.Insert(0, 'z'); l.Insert(4, 'y'); r := l.Text end").c_str(),
       "UnicodeString z\r\na\r\nb\r\nc\r\ny\r\n"},
      {(make + u"l.Delete(1); r := l.Text end").c_str(), "UnicodeString a\r\nc\r\n"},
      {(make + u"l.Clear; r := l.Count end").c_str(), "Integer 0"},
      {(make + u"r := l.IndexOf('B') end").c_str(), "Integer 1"},
      {(make + u"r := l.IndexOf('q') end").c_str(), "Integer -1"},
      {(make + u"l.Text := 'one' + #13#10 + 'two' + #10#10 + 'four'; r := IntToStr(l.Count) + l[3] end").c_str(),
       "UnicodeString 4four"},
      {u"var l: TStringList; begin l := TStringList.Create; l.Text := 'b' + #13 + 'A' + #13 + 'a' + #13 + 'C'; l.Sort; r := l.Text end",
       "UnicodeString A\r\na\r\nb\r\nC\r\n"},
      {(make + u"r := '>'; for s in l do r := r + s end").c_str(), "UnicodeString >abc"},
      // TStrings is abstract: what its constructor makes is a string list.
      {u"var l: TStrings; begin l := TStrings.Create; l.Add('q'); l.Add('r'); r := '>'; for s in l do r := r + s end",
       "UnicodeString >qr"},
  });
}

TEST(ScriptCommonClasses, AStringListRefusesIndexesOutsideItsStrings) {
  const String make = u"var l: TStringList; begin l := TStringList.Create; l.Add('a'); ";
  // The list holds a single string. Insert would still accept index 1, which appends, so 2 is the
  // first index it refuses; reading already refuses 1.
  ExpectErrors({
      {(make + u"r := l[1] end").c_str(), "List index out of bounds (1)"},
      {(make + u"l[-1] := 'x' end").c_str(), "List index out of bounds (-1)"},
      {(make + u"l.Insert(2, 'x') end").c_str(), "List index out of bounds (2)"},
      {(make + u"l.Delete(5) end").c_str(), "List index out of bounds (5)"},
  });
}

TEST(ScriptCommonClasses, TextSplitsAtEveryKindOfLineBreak) {
  struct TSplit {
    const char16_t* Text;
    std::vector<String> Lines;
  };
  // A carriage return followed by a line feed is one break, but the reverse order is two, hence
  // the empty line in the last case. A break at the very end starts no further line: "a" with and
  // without it gives the same list, and two breaks alone give two empty lines.
  const TSplit cases[] = {
      {u"", {}},
      {u"a", {u"a"}},
      {u"a\r\n", {u"a"}},
      {u"a\r\nb", {u"a", u"b"}},
      {u"a\nb\rc", {u"a", u"b", u"c"}},
      {u"\n\n", {u"", u""}},
      {u"a\n\r\nb", {u"a", u"", u"b"}},
  };
  for (const TSplit& c : cases) {
    TStringList l;
    // There beforehand to show that SetText replaces the content; the empty text has to leave no
    // strings at all.
    l.Add(u"old");
    l.SetText(c.Text);
    std::vector<String> got;
    for (int32_t i = 0; i < l.Count(); ++i) got.push_back(l.Get(i));
    EXPECT_EQ(got, c.Lines) << StringToUtf8(c.Text);
  }
}

// --- TList ---

TEST(ScriptCommonClasses, AListKeepsReferencesInOrder) {
  // The common start: the list refers to a at 0 and b at 1, while c is made but not added, so that
  // it can serve as the object that is not found.
  const String make =
      u"var l: TList; a, b, c, x, y: TObject; begin l := TList.Create; a := TObject.Create; b := TObject.Create; "
      u"c := TObject.Create; l.Add(a); l.Add(b); ";
  // Results are packed into one number. After c is inserted at 0, a is at 1 and c at 0, so 1 * 10
  // + 0 gives 10. Remove returns the index the item had, 0 for a, and one item remains, so 0 * 10
  // + 1 gives 1. Removing or looking up an object that is not in the list gives -1.
  ExpectResults({
      {(make + u"r := l.Count end").c_str(), "Integer 2"},
      {(make + u"r := l.Add(c) end").c_str(), "Integer 2"},
      {(make + u"x := l[0]; y := l.Items[1]; r := (x = a) and (y = b) end").c_str(), "Boolean True"},
      {(make + u"l.Insert(0, c); r := l.IndexOf(a) * 10 + l.IndexOf(c) end").c_str(), "Integer 10"},
      {(make + u"r := l.IndexOf(c) end").c_str(), "Integer -1"},
      {(make + u"r := l.Remove(a); r := r * 10 + l.Count end").c_str(), "Integer 1"},
      {(make + u"r := l.Remove(c) end").c_str(), "Integer -1"},
      {(make + u"l[1] := c; r := l.IndexOf(c) end").c_str(), "Integer 1"},
      {(make + u"l.Delete(0); x := l[0]; r := x = b end").c_str(), "Boolean True"},
      {(make + u"l.Clear; r := l.Count end").c_str(), "Integer 0"},
      {(make + u"r := 0; for o in l do if o = b then r := r + 1 end").c_str(), "Integer 1"},
      // An item freed meanwhile reads as none, never as freed memory.
      {(make + u"a.Free; r := Assigned(l[0]) end").c_str(), "Boolean False"},
  });
  ExpectErrors({{(make + u"r := l[2] end").c_str(), "List index out of bounds (2)"}});
}

TEST(ScriptCommonClasses, TheListsAreRegisteredWithTheirConstructorsAndEnumerators) {
  THtScriptGlobal* g = HtScriptGlobal();
  TScriptClass* strings = g->FindClassbyName(u"TStrings");
  TScriptClass* list = g->FindClassbyName(u"TStringList");
  TScriptClass* refs = g->FindClassbyName(u"TList");
  // Stops the test when a class is missing, since the checks below follow these pointers.
  ASSERT_TRUE(strings && list && refs);
  EXPECT_EQ(list->Parent, strings);
  EXPECT_NE(strings->EnumeratorClass, nullptr);
  EXPECT_NE(refs->EnumeratorClass, nullptr);
  // The last flag keeps the lookup in the class itself, so TStringList must have its own Create
  // and cannot borrow the one of TStrings.
  for (TScriptClass* c : {strings, list, refs}) EXPECT_NE(c->FindMethod(u"Create", true, false), nullptr) << StringToUtf8(c->Name);
}

}  // namespace
}  // namespace vyk::tests
