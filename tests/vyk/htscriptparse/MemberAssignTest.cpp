// Member assignment from scripts: array elements and string characters in place,
// registered setters, reflected properties and fields, event handlers, sets, and writes
// through an object-valued property that holds another object each time.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/ExceptionMessage.h"
#include "tests/vyk/htscriptparse/MemberTestClasses.h"
#include "vyk/htscriptparse/ObjectHandles.h"
#include "vyk/htscriptparse/ScriptException.h"
#include "vyk/htscriptparse/ScriptExpression.h"
#include "vyk/htscriptparse/ScriptParser.h"

namespace vyk::tests {
namespace {

using namespace platform;

using ::tests::ExceptionMessage;

bool StartsWith(const std::string& Text, const std::string& Prefix) { return Text.rfind(Prefix, 0) == 0; }

// Bar is known to scripts as bar whatever its class; without one the name is left undefined. The
// base forgets the object in its destructor, so the object must be declared before the run in
// order to outlive it.
struct TRun : TMemberRun {
  explicit TRun(const String& Text, TObject* Bar = nullptr) : TMemberRun(Text) {
    if (Bar) Obj(u"bar", Bar);
  }
};

TEST(MemberAssign, ArrayElementsAndStringCharactersChangeTheVariable) {
  // Array index 2 is the third element, while string index 1 is the first character. Changing s
  // leaves the earlier copy t at 'abc'. Of a longer value only the first character is stored, so
  // u[3] := 'XYZ' turns 'abc' into 'abX'.
  TRun r(u"a := [1, 2, 3]; a[2] := 5; s := 'abc'; t := s; s[1] := 'X'; u := 'abc'; u[3] := 'XYZ';");
  r.Run();
  const Variant a = r.P.GetVar(u"a");
  EXPECT_EQ(VarToInteger(a.GetElement(2)), 5);
  EXPECT_EQ(VarToInteger(a.GetElement(1)), 2);
  EXPECT_EQ(VarToString(r.P.GetVar(u"s")), u"Xbc");
  EXPECT_EQ(VarToString(r.P.GetVar(u"t")), u"abc");
  EXPECT_EQ(VarToString(r.P.GetVar(u"u")), u"abX");
  struct TCase {
    const char16_t* Script;
    const char* Message;
  };
  // The length of a string never changes through an index: positions 0 and 4 of 'abc' are refused,
  // and so is an empty value, which has no character to store.
  const TCase cases[] = {
      {u"x := 5; x[2] := 5;", "Object instance expected"},
      {u"s := 'abc'; s[4] := 'X';", "String index 4 out of range at line 0"},
      {u"s := 'abc'; s[0] := 'X';", "String index 0 out of range at line 0"},
      {u"s := 'abc'; e := ''; s[1] := e;", "Cannot assign an empty string to a string character at line 0"},
  };
  for (const TCase& c : cases) {
    TRun bad(c.Script);
    EXPECT_TRUE(StartsWith(bad.Failure(), c.Message)) << bad.Failure();
  }
}

TEST(MemberAssign, RegisteredSettersGetTheValueAndTheIndex) {
  TMemberSetterCalls& calls = RegisterMemberClasses();
  TMemberBar bar;
  // Title and Cells exist only in the script class. Their setters write to the shared recorder and
  // leave bar itself alone, so the expectations look there.
  TRun r(u"bar.Title := 'x'; bar.Cells[3] := 'v';", &bar);
  r.Run();
  EXPECT_EQ(calls.Caption, u"x");
  EXPECT_EQ(calls.Index, 3);
  EXPECT_EQ(calls.Item, u"v");
}

TEST(MemberAssign, ReflectedPropertiesFieldsAndSetsAreWritten) {
  TMemberBar bar;
  // The literal [1, 3] becomes the mask 2 + 8 = 10, which is also the plain number assigned in the
  // next run.
  TRun r(u"bar.Caption := 'new'; bar.Tag := 12; bar.Ratio := 2.5; bar.Style := [1, 3];", &bar);
  r.Run();
  EXPECT_EQ(bar.Caption, u"new");
  EXPECT_EQ(bar.Tag, 12);
  EXPECT_DOUBLE_EQ(bar.Ratio, 2.5);
  EXPECT_EQ(bar.Style, (1u << 1) | (1u << 3));
  TRun ordinal(u"bar.Style := 10;", &bar);
  // Cleared between the runs, since the first already left 10 here and the second would otherwise
  // prove nothing.
  bar.Style = 0;
  ordinal.Run();
  EXPECT_EQ(bar.Style, 10u);
  // Variants pass as they are, into a property and through a method.
  TRun variants(u"bar.Data := 5; d := bar.Data; e := bar.Echo('x'); f := bar.Echo(2.5);", &bar);
  variants.Run();
  // The variant keeps its own type on the way in: 5 stays an integer, and below 2.5 comes back
  // from Echo as a double.
  EXPECT_EQ(bar.Data.VType(), varInteger);
  EXPECT_EQ(VarToInteger(variants.P.GetVar(u"d")), 5);
  EXPECT_EQ(VarToString(variants.P.GetVar(u"e")), u"x");
  EXPECT_EQ(variants.P.GetVar(u"f").VType(), varDouble);
  TRun unknown(u"bar.Nothing := 1;", &bar);
  EXPECT_TRUE(StartsWith(unknown.Failure(), "Property 'Nothing' not found or is read-only at line 0"));
  // Count is found but has no setter, so it gets a message of its own, different from that of an
  // unknown name.
  TRun readOnly(u"bar.Count := 1;", &bar);
  EXPECT_TRUE(StartsWith(readOnly.Failure(), "Property Count is read-only"));
}

TEST(MemberAssign, ScriptFunctionsBecomeEventHandlers) {
  TMemberBar bar;
  // The handler runs in the parser that made it, so the clicks sent after Run still raise that
  // parser's variable from 0 to 2. The parser has to be alive when the event fires.
  TRun r(u"procedure Clicked(Sender: TObject); begin clicks := clicks + 1; end; "
         u"begin clicks := 0; bar.OnClick := @Clicked; end",
         &bar);
  r.Run();
  ASSERT_TRUE(static_cast<bool>(bar.OnClick));
  bar.OnClick(&bar);
  bar.OnClick(&bar);
  EXPECT_EQ(VarToInteger(r.P.GetVar(u"clicks")), 2);
  // Assigning Null empties the event.
  TRun removing(u"bar.OnClick := none;", &bar);
  removing.P.SetVar(u"none", Variant::Null());
  removing.Run();
  EXPECT_FALSE(static_cast<bool>(bar.OnClick));
  TRun key(u"procedure Pressed(Sender: TObject); begin end; begin bar.OnKey := @Pressed; end", &bar);
  EXPECT_TRUE(StartsWith(key.Failure(), "Event type TKeyEvent is not supported at line 0"));
}

TEST(MemberAssign, WritesThroughAnObjectPropertyReachTheCurrentObject) {
  TMemberBar bar;
  // Swap moves the replaced object into Retired instead of destroying it, so this pointer stays
  // valid after the run.
  TMemberLines* first = bar.Lines.get();
  // Pass 1 writes 1 into the first lines object and pass 2 writes 2 into the second; the third,
  // installed by the last Swap, is never written and keeps l0.
  TRun r(u"for i := 1 to 2 do begin bar.Lines[0] := i; bar.Swap; end;", &bar);
  r.Run();
  EXPECT_EQ(first->Items[0], u"1");
  ASSERT_EQ(bar.Retired.size(), 2u);
  EXPECT_EQ(bar.Retired[1]->Items[0], u"2");
  EXPECT_EQ(bar.Lines->Items[0], u"l0");
}

TEST(MemberAssign, AGenericHandlerServesTheNamesItKnows) {
  TMemberGeneric g;
  // The handler stores the assigned text but answers 42 to every read, so m shows that the read
  // went through it and not to Stored.
  TRun r(u"bar.Magic := 'stored'; m := bar.Magic; s := TMemberGeneric.Sum(1, 2, 3);", &g);
  r.Run();
  EXPECT_EQ(VarToString(g.Stored), u"stored");
  EXPECT_EQ(VarToInteger(r.P.GetVar(u"m")), 42);
  EXPECT_EQ(VarToInteger(r.P.GetVar(u"s")), 6);
  // For a name it does not know the handler answers false, and the ordinary lookup then raises its
  // usual error.
  TRun other(u"bar.Other := 1;", &g);
  EXPECT_TRUE(StartsWith(other.Failure(), "Property 'Other' not found or is read-only"));
  TRun unknown(u"x := TMemberGeneric.Product(1);");
  EXPECT_TRUE(StartsWith(unknown.Failure(), "Method Product not found in class TMemberGeneric"));
}

TEST(MemberAssign, AnIndexedFieldWritesThroughItsObjectsDefaultProperty) {
  TMemberLines lines;
  TMemberGeneric plain;
  TMemberHolder holder;
  holder.Plain = &plain;
  // The field is still null, so there is no object whose default property could take the value.
  // Setting it on the holder is enough for the next run to succeed.
  TRun r(u"bar.Lines[2] := 'two';", &holder);
  EXPECT_TRUE(StartsWith(r.Failure(), "Object is nul at line 0"));
  holder.Lines = &lines;
  TRun written(u"bar.Lines[2] := 'two';", &holder);
  written.Run();
  EXPECT_EQ(lines.Items[2], u"two");
  TRun none(u"bar.Plain[0] := 1;", &holder);
  EXPECT_TRUE(StartsWith(none.Failure(), "Class TMemberGeneric has no default property at line 0"));
}

TEST(MemberAssign, SetValuesAreBitMasks) {
  // Both bounds are inclusive, so this array has three elements.
  Variant set = Variant::CreateArray(0, 2);
  set.PutElement(0, Variant(int32_t{0}));
  set.PutElement(1, Variant(int32_t{3}));
  set.PutElement(2, Variant(int32_t{33}));
  // Elements 0 and 3 set bits 0 and 3. Element 33 lands on bit 1, since 33 modulo 32 is 1, which
  // gives 1 + 2 + 8 = 11.
  EXPECT_EQ(VarToSetBits(set), 0b1011);
  EXPECT_EQ(ExceptionMessage([] { VarToSetBits(Variant(int32_t{3})); }), "\"Set of\" value expected");
}

}  // namespace
}  // namespace vyk::tests
