// The containers scripts make (TComponent, TObjectList, TCollection, TObjectStack,
// TObjectQueue) and who frees what they hold: every object exactly once, whichever of
// owner and owned goes first. Leaks show as objects left in the handle table after the
// parser ends; a second free shows under AddressSanitizer.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/ExceptionMessage.h"
#include "tests/vyk/htscriptparse/ScriptEvalFixture.h"
#include "vyk/htscriptparse/ObjectHandles.h"
#include "vyk/htscriptparse/ScriptContainers.h"
#include "vyk/htscriptparse/ScriptGlobal.h"
#include "vyk/htscriptparse/ScriptOwnership.h"
#include "vyk/htscriptparse/ScriptParser.h"

namespace vyk::tests {
namespace {

using namespace platform;

using ::tests::ExceptionMessage;

struct TCase {
  const char16_t* Script;
  const char* Expected;
};

// Runs each script in a parser of its own (after a first run, which gives the classes it
// names their handles, which last), checks what Outcome makes of the run, and that the
// parser's end leaves no object of the script behind.
void ExpectOutcomes(const std::vector<TCase>& Cases, std::string (*Outcome)(THtScriptParser&), bool Prefix) {
  HtScriptGlobal();
  for (const TCase& c : Cases) {
    ExceptionMessage([&] { THtScriptParser(c.Script).Run(); });
    const int64_t before = HtLiveObjectCount();
    std::string outcome;
    {
      THtScriptParser p(c.Script);
      outcome = Outcome(p);
    }
    if (Prefix) {
      EXPECT_EQ(outcome.rfind(c.Expected, 0), 0u) << StringToUtf8(c.Script) << ": " << outcome;
    } else {
      EXPECT_EQ(outcome, c.Expected) << StringToUtf8(c.Script);
    }
    EXPECT_EQ(HtLiveObjectCount(), before) << "left behind by " << StringToUtf8(c.Script);
  }
}

void ExpectResults(const std::vector<TCase>& Cases) {
  ExpectOutcomes(
      Cases,
      [](THtScriptParser& P) {
        P.Run();
        return DescribeValue(P.GetVar(u"r"));
      },
      false);
}

void ExpectErrors(const std::vector<TCase>& Cases) {
  ExpectOutcomes(
      Cases, [](THtScriptParser& P) { return ExceptionMessage([&] { P.Run(); }); }, true);
}

TEST(ScriptContainers, ComponentsAreFreedOnceWhicheverGoesFirst) {
  ExpectResults({
      // The script ends with the whole tree alive: the parser frees the first owner,
      // which frees the rest.
      {u"var a, b, c; begin a := TComponent.Create(nil); b := TComponent.Create(a); c := TComponent.Create(b); "
       u"r := IntToStr(a.ComponentCount) + IntToStr(b.ComponentCount) + IntToStr(c.ComponentCount) end",
       "UnicodeString 110"},
      // The owner freed first takes its components with it.
      {u"var a, b, c; begin a := TComponent.Create(nil); b := TComponent.Create(a); c := TComponent.Create(b); "
       u"a.Free; r := Assigned(b) or Assigned(c) end",
       "Boolean False"},
      // A component freed first leaves its owner, which never frees it again.
      {u"var a, b; begin a := TComponent.Create(nil); b := TComponent.Create(a); b.Free; r := a.ComponentCount end",
       "Integer 0"},
      {u"var a, b; begin a := TComponent.Create(nil); b := TComponent.Create(a); FreeAndNil(b); "
       u"r := a.ComponentCount end",
       "Integer 0"},
      // Taken out of its owner, a component is the parser's again; given to another, that
      // one's.
      {u"var a, b; begin a := TComponent.Create(nil); b := TComponent.Create(a); a.RemoveComponent(b); a.Free; "
       u"r := Assigned(b) and (b.Owner = nil) end",
       "Boolean True"},
      {u"var a, b, c; begin a := TComponent.Create(nil); c := TComponent.Create(nil); b := TComponent.Create(a); "
       u"a.RemoveComponent(b); c.InsertComponent(b); a.Free; o := b.Owner; r := IntToStr(c.ComponentCount) + "
       u"Iif(o = c, '1', '0') end",
       "UnicodeString 11"},
      {u"var a, b; begin a := TComponent.Create(nil); b := TComponent.Create(a); b.Name := 'Button1'; b.Tag := 7; "
       u"r := a.FindComponent('BUTTON1').Tag + a.Components[0].Tag end",
       "Integer 14"},
      {u"var a; begin a := TComponent.Create(nil); r := a.FindComponent('x') = nil end", "Boolean True"},
  });
}

TEST(ScriptContainers, AComponentReleasedToTheHostOutlivesTheParser) {
  HtScriptGlobal();
  std::unique_ptr<TObject> kept;
  {
    THtScriptParser p(u"var a, b; begin a := TComponent.Create(nil); b := TComponent.Create(a); ReleaseObject(a) end");
    p.Run();
    kept.reset(p.GetObj(u"a"));
    // The host must not see the component's own component freed under it either.
    EXPECT_EQ(static_cast<TComponent*>(kept.get())->ComponentCount(), 1);
  }
  EXPECT_EQ(static_cast<TComponent*>(kept.get())->ComponentCount(), 1);
  HtForgetLiveObject(kept.get());
  // Handed to the host, an owned component leaves its owner too: the owner's end frees
  // it no more, and the script may not free it.
  {
    THtScriptParser p(u"var a, b; begin a := TComponent.Create(nil); b := TComponent.Create(a); ReleaseObject(b); "
                      u"r := a.ComponentCount end");
    p.Run();
    EXPECT_EQ(DescribeValue(p.GetVar(u"r")), "Integer 0");
    kept.reset(p.GetObj(u"b"));
  }
  EXPECT_EQ(static_cast<TComponent*>(kept.get())->Owner(), nullptr);
  HtForgetLiveObject(kept.get());
  THtScriptParser q(u"var a, b; begin a := TComponent.Create(nil); b := TComponent.Create(a); ReleaseObject(b); "
                    u"b.Free end");
  EXPECT_NE(ExceptionMessage([&] { q.Run(); }).find("is not the script's to free"), std::string::npos);
  TObject* b = q.GetObj(u"b");
  HtForgetLiveObject(b);
  delete b;
}

TEST(ScriptContainers, AnOwningObjectListFreesWhatItLetsGo) {
  ExpectResults({
      {u"var l, x, y; begin l := TObjectList.Create; x := TStringList.Create; y := TBits.Create; l.Add(x); "
       u"l.Add(y); r := IntToStr(l.Count) + IntToStr(l.IndexOf(y)) + Iif(l.OwnsObjects, '1', '0') end",
       "UnicodeString 211"},
      // Delete, Remove, Clear and replacing an item free it.
      {u"var l, x, y; begin l := TObjectList.Create; x := TStringList.Create; y := TStringList.Create; l.Add(x); "
       u"l.Add(y); l.Delete(0); r := Iif(Assigned(x), '1', '0') + IntToStr(l.Remove(y)) + "
       u"Iif(Assigned(y), '1', '0') + IntToStr(l.Count) end",
       "UnicodeString 0000"},
      {u"var l, x; begin l := TObjectList.Create; x := TStringList.Create; l.Add(x); l.Clear; "
       u"r := Assigned(x) end",
       "Boolean False"},
      {u"var l, x, y; begin l := TObjectList.Create; x := TStringList.Create; y := TStringList.Create; l.Add(x); "
       u"l[0] := y; o := l[0]; r := Iif(Assigned(x), '1', '0') + Iif(o = y, '1', '0') end",
       "UnicodeString 01"},
      // An item freed first leaves the list.
      {u"var l, x; begin l := TObjectList.Create; x := TStringList.Create; l.Add(x); x.Free; r := l.Count end",
       "Integer 0"},
      // Extracted, an item is the parser's again and outlives the list.
      {u"var l, x, e; begin l := TObjectList.Create; x := TStringList.Create; l.Add(x); e := l.Extract(x); l.Free; "
       u"x.Add('kept'); r := Iif(e = x, '1', '0') + x[0] end",
       "UnicodeString 1kept"},
      // The list freed first frees its items; lists inside lists go with it.
      {u"var l, m, x; begin l := TObjectList.Create; m := TObjectList.Create; x := TStringList.Create; m.Add(x); "
       u"l.Add(m); l.Free; r := Assigned(m) or Assigned(x) end",
       "Boolean False"},
      {u"var l, o, n; begin l := TObjectList.Create; l.Add(TBits.Create); l.Insert(0, TStringList.Create); "
       u"l.Add(nil); n := 0; for o in l do if Assigned(o) then n := n + 1; r := IntToStr(n) + IntToStr(l.Count) end",
       "UnicodeString 23"},
      // A list that owns nothing holds references, freed by the parser.
      {u"var l, x; begin l := TObjectList.Create; l.OwnsObjects := false; x := TStringList.Create; l.Add(x); "
       u"l.Add(x); l.Free; r := Assigned(x) end",
       "Boolean True"},
      {u"var l, x; begin l := TObjectList.Create; l.OwnsObjects := false; x := TStringList.Create; l.Add(x); "
       u"x.Free; r := IntToStr(l.Count) + Iif(Assigned(l[0]), '1', '0') end",
       "UnicodeString 10"},
  });
}

TEST(ScriptContainers, OwnersRefuseWhatWouldBeFreedTwiceOrNever) {
  ExpectErrors({
      {u"var l, m, x; begin l := TObjectList.Create; m := TObjectList.Create; x := TStringList.Create; l.Add(x); "
       u"m.Add(x) end",
       "Object already has an owner"},
      {u"var l, x; begin l := TObjectList.Create; x := TStringList.Create; l.Add(x); l.Add(x) end",
       "Object already has an owner"},
      {u"var l; begin l := TObjectList.Create; l.Add(l) end", "An object cannot own its own owner"},
      {u"var l, m; begin l := TObjectList.Create; m := TObjectList.Create; l.Add(m); m.Add(l) end",
       "An object cannot own its own owner"},
      {u"var a, b; begin a := TComponent.Create(nil); b := TComponent.Create(a); b.InsertComponent(a) end",
       "An object cannot own its own owner"},
      {u"var a, b; begin a := TComponent.Create(nil); b := TComponent.Create(nil); a.InsertComponent(b); "
       u"b.InsertComponent(a) end",
       "An object cannot own its own owner"},
      {u"var a, b; begin a := TComponent.Create(nil); b := TComponent.Create(nil); b.InsertComponent(a); "
       u"a.InsertComponent(b) end",
       "An object cannot own its own owner"},
      // The host's and the engine's objects are never the script's to give away.
      {u"var l; begin l := TObjectList.Create; l.Add(console) end", "Object is not the script's to give to an owner"},
      {u"var l; begin l := TObjectList.Create; l.Add(scripter) end", "Object is not the script's to give to an owner"},
      {u"var l, x; begin l := TObjectList.Create; x := TStringList.Create; l.Add(x); l.OwnsObjects := false end",
       "OwnsObjects can change only while the list is empty"},
      {u"var a; begin a := TComponent.Create(TStringList.Create) end", "Invalid class typecast"},
      {u"var l; begin l := TObjectList.Create; l.Delete(0) end", "List index out of bounds (0)"},
      {u"var l; begin l := TObjectList.Create; l.Insert(2, nil) end", "List index out of bounds (2)"},
  });
}

TEST(ScriptContainers, ACollectionOwnsItsItems) {
  ExpectResults({
      {u"var c, a, b; begin c := TCollection.Create(TCollectionItem); a := c.Add; b := c.Add; "
       u"b.DisplayName := 'second'; r := IntToStr(c.Count) + IntToStr(b.ID) + IntToStr(b.Index) + c[1].DisplayName "
       u"end",
       "UnicodeString 211second"},
      {u"var c, a, b; begin c := TCollection.Create(nil); a := c.Add; b := c.Insert(0); a.Index := 0; "
       u"r := IntToStr(c[0].ID) + IntToStr(c.FindItemID(1).Index) + Iif(Assigned(c.FindItemID(9)), '0', '1') end",
       "UnicodeString 011"},
      // An item freed first leaves its collection; one deleted is freed; the collection
      // freed first takes the rest.
      {u"var c, a, b; begin c := TCollection.Create(nil); a := c.Add; b := c.Add; a.Free; c.Delete(0); "
       u"r := IntToStr(c.Count) + Iif(Assigned(b), '1', '0') end",
       "UnicodeString 00"},
      {u"var c, a; begin c := TCollection.Create(nil); a := c.Add; c.Free; r := Assigned(a) end", "Boolean False"},
      {u"var c, a; begin c := TCollection.Create(nil); a := c.Add; c.Clear; r := Assigned(a) end", "Boolean False"},
      // An item made alone joins the collection it names; without one it is the parser's.
      {u"var c, a, b; begin c := TCollection.Create(nil); a := TCollectionItem.Create(c); "
       u"b := TCollectionItem.Create(nil); o := a.Collection; r := IntToStr(c.Count) + Iif(o = c, '1', '0') + "
       u"IntToStr(b.Index) end",
       "UnicodeString 11-1"},
      {u"var c, i, n; begin c := TCollection.Create(nil); c.Add; c.Add; c.Add; n := 0; for i in c do n := n + i.ID; "
       u"r := n end",
       "Integer 3"},
  });
  ExpectErrors({
      {u"var c; begin c := TCollection.Create(TStringList) end", "Collection item class expected"},
      {u"var c; begin c := TCollection.Create(nil); c.Add; c[0].Index := 1 end", "List index out of bounds (1)"},
      {u"var c; begin c := TCollection.Create(nil); c.Delete(0) end", "List index out of bounds (0)"},
  });
}

TEST(ScriptContainers, StacksAndQueuesHoldReferencesInTheirOrder) {
  ExpectResults({
      {u"var s, a, b; begin s := TObjectStack.Create; a := TStringList.Create; b := TStringList.Create; s.Push(a); "
       u"s.Push(b); p := s.Peek; x := s.Pop; y := s.Pop; r := Iif(p = b, '1', '0') + Iif(x = b, '1', '0') + "
       u"Iif(y = a, '1', '0') + IntToStr(s.Count) end",
       "UnicodeString 1110"},
      {u"var q, a, b; begin q := TObjectQueue.Create; a := TStringList.Create; b := TStringList.Create; q.Push(a); "
       u"q.Push(b); t := q.AtLeast(2); p := q.Peek; x := q.Pop; r := Iif(t, '1', '0') + Iif(p = a, '1', '0') + "
       u"Iif(x = a, '1', '0') + Iif(q.AtLeast(2), '1', '0') end",
       "UnicodeString 1110"},
      // They own nothing: freeing the stack leaves its items to the parser, an item freed
      // meanwhile pops as nil.
      {u"var s, a; begin s := TObjectStack.Create; a := TStringList.Create; s.Push(a); s.Free; r := Assigned(a) end",
       "Boolean True"},
      {u"var q, a; begin q := TObjectQueue.Create; a := TStringList.Create; q.Push(a); a.Free; r := Assigned(q.Pop) end",
       "Boolean False"},
  });
  ExpectErrors({
      {u"var s; begin s := TObjectStack.Create; s.Pop end", "List index out of bounds (-1)"},
      {u"var q; begin q := TObjectQueue.Create; q.Peek end", "List index out of bounds (-1)"},
  });
}

// Freeing what a for-in loop walks ends the loop, also for the lists of before.
TEST(ScriptContainers, FreeingTheWalkedContainerEndsItsLoop) {
  ExpectResults({
      {u"var l, o, n; begin l := TObjectList.Create; l.Add(TBits.Create); l.Add(TBits.Create); n := 0; "
       u"for o in l do begin n := n + 1; l.Free end; r := n end",
       "Integer 1"},
      {u"var c, i, n; begin c := TCollection.Create(nil); c.Add; c.Add; n := 0; for i in c do begin n := n + 1; c.Free "
       u"end; r := n end",
       "Integer 1"},
      {u"var l, o, n; begin l := TList.Create; l.Add(l); l.Add(l); n := 0; for o in l do begin n := n + 1; l.Free end; "
       u"r := n end",
       "Integer 1"},
      {u"var l, s, n; begin l := TStringList.Create; l.Add('a'); l.Add('b'); n := 0; for s in l do begin n := n + 1; "
       u"l.Free end; r := n end",
       "Integer 1"},
  });
}

// Owners inside owners far past the native stack's depth are freed one after another.
TEST(ScriptContainers, ADeepChainOfOwnersIsFreedWithoutDeepRecursion) {
  ExpectResults({
      {u"var l, prev, i; begin prev := nil; for i := 1 to 50000 do begin l := TObjectList.Create; "
       u"if prev <> nil then l.Add(prev); prev := l end; r := l.Count end",
       "Integer 1"},
      {u"var l, prev, i; begin prev := nil; for i := 1 to 50000 do begin l := TObjectList.Create; "
       u"if prev <> nil then l.Add(prev); prev := l end; l.Free; r := Assigned(l) end",
       "Boolean False"},
      {u"var c, i; begin c := TComponent.Create(nil); for i := 1 to 2000 do c := TComponent.Create(c); "
       u"r := c.ComponentCount end",
       "Integer 0"},
  });
}

}  // namespace
}  // namespace vyk::tests
