// Member access from scripts: the resolve cache per class, indexed and object-valued
// default properties, string and array indexing, freeing, destructors, constructors of
// the class named, helpers of plain values, and the errors of each road.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/support/ExceptionMessage.h"
#include "tests/vyk/htscriptparse/MemberTestClasses.h"
#include "tests/vyk/htscriptparse/ScriptEvalFixture.h"
#include "vyk/htscriptparse/NativeClass.h"
#include "vyk/htscriptparse/ObjectHandles.h"
#include "vyk/htscriptparse/ScriptClass.h"
#include "vyk/htscriptparse/ScriptExpression.h"
#include "vyk/htscriptparse/ScriptGlobal.h"
#include "vyk/htscriptparse/ScriptParser.h"
#include "vyk/htscriptparse/ScriptTypes.h"
#include "vyk/htxml/ObjectToXML.h"

namespace vyk::tests {
namespace {

using namespace platform;

using ::tests::ExceptionMessage;

bool StartsWith(const std::string& Text, const std::string& Prefix) { return Text.rfind(Prefix, 0) == 0; }

using TRun = TMemberRun;

// Answers the first function item that is not a plain function call, by reference, so that a test
// can inspect and overwrite the cache inside the compiled expression. Throws if the expression has
// no member access.
TExItem& MemberItem(TScriptExpression& E) {
  for (TExItem& item : E.FItems)
    if (item.ItemType == xtFunction && item.FuncType != ftFunction) return item;
  throw std::runtime_error("no member item");
}

// Works by planting a wrong member in the cache: if the planted one is read, the lookup was
// skipped. The cache is keyed by the object's class, not by the object, so a second TMemberBar
// reuses the entry and a TMemberBaz replaces it.
TEST(MemberAccess, AMemberIsResolvedOncePerClass) {
  RegisterMemberClasses();
  TMemberBar one, two;
  one.Count = 1;
  two.Count = 2;
  TMemberBaz baz;
  TEvalFixture f(u"obj.Count");
  f.Parser.SetObj(u"obj", &one);
  EXPECT_EQ(VarToInteger(f.Calc()), 1);
  TExItem& item = MemberItem(*f.Expression);
  EXPECT_EQ(item.FuncType, ftPropertyInfo);
  EXPECT_EQ(item.LastKey, &typeid(TMemberBar));
  // A sentinel in the cache: read again for the same class, it is used, not found anew.
  const THtMemberInfo* count = item.RttiMember;
  // Other reads -1 while Count of the second object is 2, so the result tells the planted member
  // from a fresh lookup.
  item.RttiMember = HtFindTypeInfo(typeid(TMemberBar))->FindProperty(u"Other");
  f.Parser.SetObj(u"obj", &two);
  EXPECT_EQ(VarToInteger(f.Calc()), -1);
  item.RttiMember = count;
  EXPECT_EQ(VarToInteger(f.Calc()), 2);
  // Another class resolves again.
  f.Parser.SetObj(u"obj", &baz);
  EXPECT_EQ(VarToInteger(f.Calc()), 70);
  EXPECT_EQ(item.LastKey, &typeid(TMemberBaz));
  EXPECT_NE(item.RttiMember, count);
  // The three objects are on the stack and were handed to the parser directly, so nothing else
  // forgets them.
  for (TObject* o : {static_cast<TObject*>(&one), static_cast<TObject*>(&two), static_cast<TObject*>(&baz)})
    HtForgetObject(o);
}

TEST(MemberAccess, IndexedAndObjectValuedDefaultPropertiesAreRead) {
  TMemberBar bar;
  bar.Lines->Items = {u"x0", u"x1", u"x2"};
  // The loop compiles bar.Lines[i] once but runs it on two objects. Pass 0 reads x0 from the lines
  // filled above, then Swap installs a fresh object holding l0, l1, l2, and pass 1 reads l1. A
  // cached lines object would give x0x1.
  TRun r(u"v := bar.Values[2]; w := bar.Lines[1]; c := bar.Cells[4]; t := bar.Twice(21); "
         u"for i := 0 to 1 do begin l := l + bar.Lines[i]; bar.Swap; end;");
  r.Obj(u"bar", &bar);
  // The script appends to l before ever assigning it, so it has to start as an empty text.
  r.P.SetVar(u"l", Variant(u""));
  r.Run();
  EXPECT_EQ(VarToString(r.Get(u"v")), u"v2");
  EXPECT_EQ(VarToString(r.Get(u"w")), u"x1");
  EXPECT_EQ(VarToString(r.Get(u"c")), u"cell4");
  EXPECT_EQ(VarToInteger(r.Get(u"t")), 42);
  // The lines object changes between the passes: each read goes to the current one.
  EXPECT_EQ(VarToString(r.Get(u"l")), u"x0l1");
  // Two indexes in one bracket are not split into nested accesses; the default property Items
  // rejects them.
  TRun nested(u"w := bar.Lines[1, 2];");
  nested.Obj(u"bar", &bar);
  EXPECT_TRUE(StartsWith(nested.Failure(), "Indexed property Items takes one index"));
}

// Strings are indexed from 1 and arrays from 0: 'abc'[1] is a, while [10, 20, 30][0] is 10. Both
// ends of each range are covered.
TEST(MemberAccess, StringsAndArraysAreIndexed) {
  struct TCase {
    const char16_t* Script;
    const char16_t* Expected;
  };
  const TCase cases[] = {
      {u"s := 'abc'; r := s[1];", u"a"},
      {u"s := 'abc'; r := s[3];", u"c"},
      {u"a := [10, 20, 30]; r := a[0];", u"10"},
      {u"a := [10, 20, 30]; r := a[2];", u"30"},
  };
  for (const TCase& c : cases) {
    TRun r(c.Script);
    r.Run();
    EXPECT_EQ(VarToString(r.Get(u"r")), c.Expected) << StringToUtf8(c.Script);
  }
  // For a text of three characters, 4 is one past the end and 0 is one before the start; both
  // raise instead of giving an empty text.
  for (const char16_t* bad : {u"s := 'abc'; r := s[4];", u"s := 'abc'; r := s[0];"}) {
    TRun r(bad);
    EXPECT_TRUE(StartsWith(r.Failure(), "String index")) << StringToUtf8(bad);
  }
  TRun r(u"s := 'abc'; r := s[4];");
  EXPECT_TRUE(StartsWith(r.Failure(), "String index 4 out of range at line 0"));
}

TEST(MemberAccess, FreeEndsTheObjectForEveryHolder) {
  // Free on Null or on the number 0 does nothing, so the script reaches done. A variable holding a
  // nil object is different and raises, as the next run shows.
  TRun nothing(u"x := Null; x.Free; y := 0; y.Free; done := 1;");
  nothing.P.SetVar(u"Null", Variant::Null());
  nothing.Run();
  EXPECT_EQ(VarToInteger(nothing.Get(u"done")), 1);
  TRun nil(u"x.Free;");
  nil.P.SetVar(u"x", HtVarFromObject(nullptr));
  EXPECT_TRUE(StartsWith(nil.Failure(), "Object is nul"));
  // A named variable is left Null; another holder of the object then finds none.
  TRun freeing(u"f := TMemberFoo.Create(5); g := f; v := f.Value; f.Free; done := 1; w := g.Value;");
  EXPECT_TRUE(StartsWith(freeing.Failure(), "Object is nul"));
  // The script stops only at its last statement. Value was read before the Free, done was set
  // after it, and g.Value then fails because g still refers to the freed object.
  EXPECT_EQ(VarToInteger(freeing.Get(u"v")), 5);
  EXPECT_EQ(VarToInteger(freeing.Get(u"done")), 1);
  EXPECT_TRUE(freeing.Get(u"f").IsNull());
  // Freeing also takes the object off the parser's list of script-made objects, so it is not kept
  // there for a second release.
  EXPECT_EQ(freeing.P.ScriptObjects->Count(), 0);
  // What the host owns is not the script's to free.
  TMemberBar hosts;
  TRun refused(u"bar.Free;");
  refused.Obj(u"bar", &hosts);
  EXPECT_TRUE(StartsWith(refused.Failure(), "Object of class TMemberBar is not the script's to free at line 0"));
  // A refused Free leaves the variable as it was; only a successful one sets it to Null.
  EXPECT_FALSE(refused.Get(u"bar").IsNull());
}

TEST(MemberAccess, ADestructorCallLeavesTheVariableNull) {
  TMemberSetterCalls& calls = RegisterMemberClasses();
  // The recorder is shared by the whole process, so the test compares against the count before the
  // run instead of expecting 1.
  const int32_t before = calls.Destroyed;
  // The registered Destroy deletes its instance, so the object must come from the heap.
  auto* bar = new TMemberBar;
  TRun r(u"bar.Destroy; done := 1;");
  // Set on the parser directly, because Obj would also put the pointer on the Forget list and use
  // it again after the script has deleted the object.
  r.P.SetObj(u"bar", bar);
  r.Run();
  EXPECT_EQ(calls.Destroyed, before + 1);
  EXPECT_TRUE(r.Get(u"bar").IsNull());
  EXPECT_EQ(VarToInteger(r.Get(u"done")), 1);
}

TEST(MemberAccess, TheErrorsNameTheMemberAndTheClass) {
  TMemberBar bar;
  struct TCase {
    const char16_t* Script;
    const char* Message;
  };
  // Each script fails for a different kind of receiver: a Boolean has no members at all, an
  // Integer goes to its helper, an instance and a class name are searched as classes. A call with
  // arguments gives the same message as a plain read.
  const TCase cases[] = {
      {u"x := true; r := x.Foo;", "Object instance expected. Method: Foo at line 0"},
      // Integers have a helper.
      {u"x := 5; r := x.Foo;", "Method Foo not found in class helper at line 0"},
      {u"r := bar.Foo;", "Method Foo not found in class TMemberBar at line 0"},
      {u"r := bar.Foo(1);", "Method Foo not found in class TMemberBar at line 0"},
      {u"r := TMemberFoo.Make(1);", "Method Make not found in class TMemberFoo at line 0"},
  };
  for (const TCase& c : cases) {
    TRun r(c.Script);
    r.Obj(u"bar", &bar);
    EXPECT_TRUE(StartsWith(r.Failure(), c.Message)) << r.Failure();
  }
}

TEST(MemberAccess, AConstructorCallMakesAnObjectOfTheClassNamed) {
  // Create goes to the registered script constructor and Half to a reflected class method, which
  // needs no instance: 10 / 2 = 5.
  TRun r(u"f := TMemberFoo.Create(12); v := f.Value; h := TMemberBar.Half(10);");
  r.Run();
  // A reflected class method is called on the class.
  EXPECT_EQ(VarToInteger(r.Get(u"h")), 5);
  auto* foo = dynamic_cast<TMemberFoo*>(HtVarToObject(r.Get(u"f")));
  ASSERT_NE(foo, nullptr);
  EXPECT_EQ(foo->Value, 12);
  EXPECT_EQ(VarToInteger(r.Get(u"v")), 12);
  // The parser owns what the script made.
  EXPECT_GE(r.P.ScriptObjects->IndexOf(foo), 0);
}

// A string helper: Shout changes its instance, Twice answers a text, Pair a record, Len
// is a property.
struct TStringHelperTag {};
struct TMemberPair {
  int32_t X = 0;
  String Label;
};

// Builds the type description once and hands out the same pointer afterwards. The entry is filed
// under the tag type, but its members are registered against String, so each instance routine
// receives the text itself as Self.
const THtTypeInfo* StringHelperType() {
  static const THtTypeInfo* type = [] {
    THtTypeInfo* info = HtRegisterTypeInfo(typeid(TStringHelperTag), u"TStringHelper", THtTypeKind::Record);
    THtTypeRegistration<String> r(info);
    // Self is a non-const reference, which is what lets Shout change the script's variable.
    r.ClassMethod(u"Shout", +[](String& Self) { Self += u"!"; }, u"procedure Shout");
    r.ClassMethod(u"Twice", +[](String& Self, int32_t N) {
      String s;
      for (int32_t i = 0; i < N; ++i) s += Self;
      return s;
    }, u"function Twice(N: Integer): string");
    r.ClassMethod(u"Join", +[](const String& A, const String& B) { return A + u"+" + B; },
                  u"class function Join(A, B: string): string");
    HtRegisterRecord<TMemberPair>(u"TMemberPair").Field(u"X", &TMemberPair::X).Field(u"Label", &TMemberPair::Label);
    r.ClassMethod(u"Pair", +[](String& Self) { return TMemberPair{static_cast<int32_t>(Self.size()), Self}; },
                  u"function Pair: TMemberPair");
    // Instance methods take the helped value first.
    info->Methods[0].Kind = THtMethodKind::Procedure;
    // The indexes follow the order of registration: Shout 0, Twice 1, Join 2, Pair 3. Join is left
    // a class method because it takes no instance. Adding a method before these shifts the
    // numbers.
    info->Methods[1].Kind = THtMethodKind::Function;
    info->Methods[3].Kind = THtMethodKind::Function;
    r.Property(u"Len", [](const String& S) { return static_cast<int32_t>(S.size()); });
    return info;
  }();
  return type;
}

// Swaps the global string helper for the length of a scope. Before is initialised ahead of the
// constructor body, so it holds the old helper, and the destructor puts that back even when an
// assertion leaves the test early.
struct TWithStringHelper {
  TWithStringHelper() : Before(HtScriptGlobal()->StringHelper) { HtScriptGlobal()->StringHelper = StringHelperType(); }
  ~TWithStringHelper() { HtScriptGlobal()->StringHelper = Before; }
  const THtTypeInfo* Before;
};

TEST(MemberAccess, StringHelpersChangeTheirVariableAndReadProperties) {
  TWithStringHelper helper;
  // Shout runs before Len is read, so n is 3. The copy t was taken earlier and stays 'ab', which
  // Twice(3) repeats to 'ababab'. Join uses only its two arguments, not s.
  TRun r(u"s := 'ab'; t := s; s.Shout; n := s.Len; d := t.Twice(3); j := s.Join('x', 'y');");
  r.Run();
  EXPECT_EQ(VarToString(r.Get(u"s")), u"ab!");
  EXPECT_EQ(VarToString(r.Get(u"t")), u"ab");
  EXPECT_EQ(VarToInteger(r.Get(u"n")), 3);
  EXPECT_EQ(VarToString(r.Get(u"d")), u"ababab");
  EXPECT_EQ(VarToString(r.Get(u"j")), u"x+y");
  // A record a helper gives is read by field and freed with its slot.
  TRun pair(u"s := 'abc'; x := s.Pair.X; l := s.Pair.Label;");
  // The script calls Pair twice, and each call gives a record. An unchanged count after the run
  // shows that neither outlives it.
  const int64_t live = HtLiveObjectCount();
  pair.Run();
  EXPECT_EQ(VarToInteger(pair.Get(u"x")), 3);
  EXPECT_EQ(VarToString(pair.Get(u"l")), u"abc");
  EXPECT_EQ(HtLiveObjectCount(), live);
  TRun missing(u"s := 'ab'; s.Nothing;");
  EXPECT_TRUE(StartsWith(missing.Failure(), "Method Nothing not found in class helper"));
}

TEST(MemberAccess, FieldsAndPublicPropertiesAreRead) {
  TMemberBar bar;
  bar.Tag = 9;
  bar.Ratio = 0.5;
  TRun r(u"t := bar.Tag; q := bar.Ratio; c := bar.Caption;");
  r.Obj(u"bar", &bar);
  r.Run();
  EXPECT_EQ(VarToInteger(r.Get(u"t")), 9);
  EXPECT_DOUBLE_EQ(VarToDouble(r.Get(u"q")), 0.5);
  EXPECT_EQ(VarToString(r.Get(u"c")), u"bar");
}

}  // namespace
}  // namespace vyk::tests
