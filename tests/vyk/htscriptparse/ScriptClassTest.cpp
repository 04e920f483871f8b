// Script classes and the registries: reflected methods shared between a declaration and
// an indexed property, overloads hiding the parent's, meta classes one level up,
// completion entries, constants, default properties by index type, class names without
// case, and for-in over string lists that change during the loop.
#include "vyk/htscriptparse/ScriptClass.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/ExceptionMessage.h"
#include "vyk/htscriptparse/NativeCall.h"
#include "vyk/htscriptparse/NativeClass.h"
#include "vyk/htscriptparse/ObjectHandles.h"
#include "vyk/htscriptparse/ScriptEnumerators.h"
#include "vyk/htscriptparse/ScriptException.h"
#include "vyk/htscriptparse/ScriptFunc.h"
#include "vyk/htscriptparse/ScriptGlobal.h"
#include "vyk/htscriptparse/ScriptLists.h"
#include "vyk/htscriptparse/ScriptParser.h"
#include "vyk/htscriptparse/ScriptRegistries.h"
#include "vyk/htxml/ObjectToXML.h"

namespace vyk::tests {
namespace {

using namespace platform;

using ::tests::ExceptionMessage;

// Searching backwards from position 0 can only match at index 0, so this tests the prefix without
// scanning the rest of Text. An empty Prefix matches.
bool StartsWith(const std::string& Text, const std::string& Prefix) { return Text.rfind(Prefix, 0) == 0; }

class TShelf : public TObject {
 public:
  std::vector<String> Items{u"a", u"b"};
  // A negative index becomes a huge size_t in the cast, so at() throws for it just as for one past
  // the end.
  String GetItem(int32_t I) const { return Items.at(static_cast<size_t>(I)); }
  int32_t Size() const { return static_cast<int32_t>(Items.size()); }
};

// The static's initializer runs on the first call only, so the reflection is registered once per
// process and later calls return the same pointer. Each parser still has to register the class for
// itself.
const THtNativeClass* ShelfClass() {
  static const THtNativeClass* c = [] {
    // GetItem is named twice: as a declared method and, through AccessMethods, as the reader of
    // Items. The test below relies on both routes leading to one function.
    HtRegisterClass<TShelf>(u"TShelf")
        .Method(u"GetItem", &TShelf::GetItem, u"function GetItem(I: Integer): string")
        .Method(u"Size", &TShelf::Size, u"function Size: Integer")
        .IndexedProperty(u"Items", [](const TShelf& S, int32_t I) { return S.GetItem(I); }, nullptr, true)
        .AccessMethods(u"GetItem", String())
        .Field(u"Items2", &TShelf::Items);
    return HtRegisterNativeClass<TShelf>(u"TShelf", u"Shelves");
  }();
  return c;
}

TEST(ScriptClass, AMethodAddedAsDeclaredAndAsAnIndexedPropertysReaderIsOneFunction) {
  THtScriptParser parser(u"");
  TScriptClass* c = parser.RegisterClass(String(), nullptr, ShelfClass());
  const THtProcBucket* bucket = c->Methods.FindBucket(u"getitem");
  ASSERT_NE(bucket, nullptr);
  // The second route to GetItem has to find the function already in the bucket. If it added
  // another, the bucket would hold two identical overloads.
  EXPECT_EQ(bucket->Items.Count(), 1);
  THtClassProperty* items = c->FindProperty(u"ITEMS");
  ASSERT_NE(items, nullptr);
  EXPECT_EQ(items->Getter, c->FindMethod(u"getitem", false, false));
  EXPECT_TRUE(items->IsDefault);
  // 258 is the type number that a declared string gets here, as 3 is the one for Integer. The
  // index type comes from the I: Integer of GetItem.
  EXPECT_EQ(items->ResultType, 258);
  EXPECT_EQ(items->IndexTypes, std::vector<int32_t>{3});
  TScriptFunc* size = c->FindMethod(u"size", false, false);
  ASSERT_NE(size, nullptr);
  EXPECT_TRUE(size->IsMethod);
  EXPECT_EQ(size->ResultType, 3);
  EXPECT_EQ(size->Declaration, u"function Size: Integer");
  EXPECT_TRUE(c->HasMethod(u"SIZE"));
  EXPECT_TRUE(c->HasMethod(u"getitem"));
  // An indexed property is no method itself. Only its reader stands in the method table, so the
  // name Items is not found there.
  EXPECT_FALSE(c->HasMethod(u"items"));
  // The field is described, its type not being one scripts know by name.
  THtClassProperty* field = c->FindProperty(u"items2");
  ASSERT_NE(field, nullptr);
  EXPECT_TRUE(field->IsField);
  EXPECT_EQ(field->Declaration, u"field Items2: array");
}

class TBaseThing : public TObject {};
class TMidThing : public TBaseThing {};
class TLeafThing : public TMidThing {};

// Members are initialised in the order they are declared, which registers each parent before the
// class that names it. Keep Base, Mid, Leaf in this order.
struct TThings {
  const THtNativeClass* Base = HtRegisterNativeClass<TBaseThing>(u"TBaseThing", u"Things");
  const THtNativeClass* Mid = HtRegisterNativeClass<TMidThing, TBaseThing>(u"TMidThing", u"Things");
  const THtNativeClass* Leaf = HtRegisterNativeClass<TLeafThing, TMidThing>(u"TLeafThing", u"Things");
};

// The two factories have the same body. The tests compare the function pointers themselves to tell
// whose factory a class answers with.
std::shared_ptr<IScriptMetaClass> MakeBaseMeta() { return std::make_shared<TScriptMetaClass>(); }
std::shared_ptr<IScriptMetaClass> MakeOtherMeta() { return std::make_shared<TScriptMetaClass>(); }

TEST(ScriptClass, ANameTheClassDeclaresHidesTheParentsOverloadsButNotByName) {
  TThings things;
  THtScriptParser parser(u"");
  TScriptClass* mid = parser.RegisterClass(String(), nullptr, things.Mid);
  TScriptClass* base = mid->Parent;
  ASSERT_NE(base, nullptr);
  // The routine must fit the text: the object first, then an int32_t for A, and a result because
  // the text declares one. The text carries no keyword; the result type makes it a function, and
  // its absence in Other makes that one a procedure.
  TScriptFunc* basePut = base->RegisterMethod(u"Put(A: Integer): Integer",
                                              HtNativeRoutineOf([](TObject*, int32_t A) { return A; }), false);
  TScriptFunc* other = base->RegisterMethod(u"Other(A: Integer)", HtNativeRoutineOf([](TObject*, int32_t) {}), false);
  TScriptFunc* midPut =
      mid->RegisterMethod(u"Put(S: string)", HtNativeRoutineOf([](TObject*, const String&) {}), false);
  // The parent's Put takes an Integer, yet the answer is null. Once Mid declares a Put of its own,
  // the search by argument types stops there, whether or not Mid's overload fits.
  EXPECT_EQ(mid->FindMethod(u"put", std::vector<int32_t>{3}, false), nullptr);
  EXPECT_EQ(mid->FindMethod(u"put", std::vector<int32_t>{258}, false), midPut);
  EXPECT_EQ(mid->FindMethod(u"PUT", false, true), midPut);
  EXPECT_EQ(base->FindMethod(u"put", std::vector<int32_t>{3}, false), basePut);
  // Mid declares no Other, so the search by argument types goes on to the parent and finds it
  // there.
  EXPECT_EQ(mid->FindMethod(u"other", std::vector<int32_t>{3}, false), other);
  // In the lookup by name the last flag decides whether the parent is searched: with false only
  // Mid's own methods count, with true the parent's Other is found.
  EXPECT_EQ(mid->FindMethod(u"other", false, false), nullptr);
  EXPECT_EQ(mid->FindMethod(u"other", false, true), other);
  // The registered text is the declaration, after its kind.
  EXPECT_EQ(basePut->Declaration, u"function Put(A: Integer): Integer");
  EXPECT_EQ(other->Declaration, u"procedure Other(A: Integer)");
}

TEST(ScriptClass, AClassWithoutAMetaClassAnswersItsParentsButNotItsGrandparents) {
  TThings things;
  THtScriptParser parser(u"");
  TScriptClass* leaf = parser.RegisterClass(String(), nullptr, things.Leaf);
  TScriptClass* mid = leaf->Parent;
  TScriptClass* base = mid->Parent;
  // Only Base gets a meta class. Mid has none and answers with its parent's. Leaf asks Mid alone,
  // which has none of its own, so Leaf answers null although Base has one.
  base->SetMetaClass(MakeBaseMeta);
  EXPECT_EQ(base->GetMetaClass(), MakeBaseMeta);
  EXPECT_EQ(mid->GetMetaClass(), MakeBaseMeta);
  EXPECT_EQ(leaf->GetMetaClass(), nullptr);
  // A meta class set on the class itself is answered without looking at the parent.
  leaf->SetMetaClass(MakeOtherMeta);
  EXPECT_EQ(leaf->GetMetaClass(), MakeOtherMeta);
  // The base meta class accepts every call with no known result type.
  std::shared_ptr<IScriptMetaClass> meta = MakeBaseMeta();
  THtTypeStackItem result;
  // The type is preset to 3 so that the 13 expected afterwards can only have been written by
  // CheckMethod.
  result.VarType = 3;
  EXPECT_TRUE(meta->CheckMethod(nullptr, nullptr, {}, 0, nullptr, result));
  EXPECT_EQ(result.VarType, 13);
  std::vector<String> entries;
  EXPECT_FALSE(meta->GetCompletionList(&parser, entries, String()));
  EXPECT_TRUE(entries.empty());
}

TEST(ScriptClass, DeclarationsOfClassMethodsListNoPropertiesParentsOrSetters) {
  TThings things;
  THtScriptParser parser(u"");
  TScriptClass* mid = parser.RegisterClass(String(), nullptr, things.Mid);
  // Makes a separate routine for each registration, so no two methods are handed the same one.
  auto proc = [] { return HtNativeRoutineOf([](TObject*) {}); };
  mid->Parent->RegisterMethod(u"Adopt", proc(), false);
  mid->RegisterMethod(u"Add", proc(), false);
  mid->RegisterMethod(u"AddObject", proc(), false);
  mid->RegisterMethod(u"Load", proc(), false);
  // Registering a property also registers its getter as a method of the same name. That is why
  // "function Admin: Integer" shows up among the methods below, while the setter is left out of
  // the list.
  mid->RegisterProperty(u"Admin", u"Integer", HtNativeRoutineOf([](TObject*) { return int32_t{1}; }),
                        HtNativeRoutineOf([](TObject*, int32_t) {}), String(), false);
  // Takes the list by value and sorts the copy, so the checks do not depend on the order in which
  // a class lists its entries.
  auto sorted = [](std::vector<String> L) {
    std::sort(L.begin(), L.end());
    return L;
  };
  std::vector<String> all;
  mid->GetDeclarations(all, true, String());
  EXPECT_EQ(sorted(all), (std::vector<String>{u"function Admin: Integer", u"procedure Add", u"procedure AddObject",
                                              u"procedure Load"}));
  std::vector<String> ad;
  // The third argument is a prefix compared without case: AD keeps Admin, Add and AddObject and
  // drops Load.
  mid->GetDeclarations(ad, true, u"AD");
  EXPECT_EQ(sorted(ad),
            (std::vector<String>{u"function Admin: Integer", u"procedure Add", u"procedure AddObject"}));
  // Without ClassMethods: properties follow, then the parent's entries.
  std::vector<String> everything;
  // Two entries are new against the previous list: a blank one for the property itself, and Adopt
  // from the parent, which passes the same prefix filter.
  mid->GetDeclarations(everything, false, u"ad");
  EXPECT_EQ(sorted(everything), (std::vector<String>{String(), u"function Admin: Integer", u"procedure Add",
                                                     u"procedure AddObject", u"procedure Adopt"}));
}

TEST(ScriptClass, ConstantsTakeTheSameValueAgainAndAreFoundWithoutCase) {
  THtConstList list;
  list.AddConst(u"Limit", Variant(int32_t{10}));
  list.AddConst(u"LIMIT", Variant(int32_t{10}));
  // A repeated name is refused only when its value differs, 11 against 10 here. The message spells
  // the name as the refused call did, not as it was first registered.
  EXPECT_EQ(ExceptionMessage([&] { list.AddConst(u"LiMiT", Variant(int32_t{11})); }),
            "Constant LiMiT already registered");
  Variant v;
  ASSERT_TRUE(list.FindConst(u"limit", v));
  // The refused call must leave the first value in place.
  EXPECT_EQ(VarToInteger(v), 10);
  EXPECT_FALSE(list.FindConst(u"other", v));
}

class TIndexedBase : public TObject {};
class TIndexedLeaf : public TIndexedBase {};

TEST(ScriptClass, DefaultPropertiesAreChosenByTheirIndexType) {
  HtRegisterNativeClass<TIndexedBase>(u"TIndexedBase", u"Idx");
  static const THtNativeClass* leaf = HtRegisterNativeClass<TIndexedLeaf, TIndexedBase>(u"TIndexedLeaf", u"Idx");
  THtScriptParser parser(u"");
  TScriptClass* l = parser.RegisterClass(String(), nullptr, leaf);
  TScriptClass* b = l->Parent;
  // The getter of an indexed property takes the index after the object, and its C++ type has to
  // fit the index type named in the registration: int32_t for Integer here, String for string in
  // byName.
  auto getter = [] { return HtNativeRoutineOf([](TObject*, int32_t) { return String(); }); };
  auto byName = [] { return HtNativeRoutineOf([](TObject*, const String&) { return String(); }); };
  l->RegisterProperty(u"Items", u"string", getter(), nullptr, u"Integer", true);
  // So far the only default property is indexed by Integer, and neither class has one that takes a
  // string. After Values is registered on the parent, the same question, asked of the same class,
  // finds it there.
  EXPECT_EQ(l->FindDefaultProperty(258), nullptr);
  b->RegisterProperty(u"Values", u"string", byName(), nullptr, u"string", true);
  THtClassProperty* items = l->FindProperty(u"items");
  THtClassProperty* values = b->FindProperty(u"values");
  EXPECT_EQ(l->FindDefaultProperty(3), items);
  // Type 17 is not the declared index type 3 but is accepted for it, so the match goes by family
  // and not by equal numbers. Type 5 fits neither Items nor Values and gives null.
  EXPECT_EQ(l->FindDefaultProperty(17), items);
  EXPECT_EQ(l->FindDefaultProperty(258), values);
  EXPECT_EQ(l->FindDefaultProperty(5), nullptr);
  // A Variant index takes anything.
  b->RegisterProperty(u"Any", u"string", HtNativeRoutineOf([](TObject*, const Variant&) { return String(); }),
                      nullptr, u"Variant", true);
  EXPECT_EQ(b->FindDefaultProperty(5), b->FindProperty(u"any"));
  // The getter's declaration is put together from the property's name, index type and result type.
  // The parameter name "index" is not in the registration; the class supplies it.
  EXPECT_EQ(items->Getter->Declaration, u"function Items(index: Integer): string");
  // The table of index families.
  struct TCase {
    // Index is the type the property is indexed by, Argument the type of the value the script
    // passes.
    int32_t Index, Argument;
    bool Accepts;
  };
  // The pairs have a direction and a limit: an index of type 5 takes 7 and one of type 258 takes
  // 8, but type 3 refuses 5 and type 258 refuses 3.
  for (const TCase& c : std::vector<TCase>{{3, 20, true}, {3, 5, false}, {5, 7, true}, {7, 4, true},
                                          {258, 8, true}, {258, 3, false}, {12, 22, true}, {22, 3, true}})
    EXPECT_EQ(IndexTypeMatches(c.Index, c.Argument), c.Accepts) << c.Index << " " << c.Argument;
}

TEST(ScriptClass, TheClassListFindsNamesWithoutCase) {
  THtScriptParser parser(u"");
  static const THtNativeClass* list = HtRegisterNativeClass<TStringList, TStrings>(u"TStringList", u"Classes");
  TScriptClass* c = parser.RegisterClass(String(), nullptr, list);
  EXPECT_EQ(parser.Classes()->FindByName(u"tstringlist"), c);
  EXPECT_EQ(parser.Classes()->FindByName(u"TSTRINGLIST"), c);
  EXPECT_EQ(parser.Classes()->FindByClass(list), c);
  // With no constructor text given, the class's declaration is its bare name.
  EXPECT_EQ(c->Declaration, u"TStringList");
}

TEST(ScriptClass, ARegisteredPropertyGetsItsGetterAndASetterNamedAfterIt) {
  TThings things;
  THtScriptParser parser(u"");
  TScriptClass* c = parser.RegisterClass(String(), nullptr, things.Base);
  c->RegisterProperty(u"Caption", u"string", HtNativeRoutineOf([](TObject*) { return String(u"x"); }),
                      HtNativeRoutineOf([](TObject*, const String&) {}), String(), false);
  c->RegisterField(u"Tag", u"Integer", 16);
  // Caption already exists as a string property, and this second registration does not replace it:
  // the ResultType checked below is still 258, and the getter and setter are still there.
  c->RegisterField(u"Caption", u"Double", 8);
  THtClassProperty* caption = c->FindProperty(u"caption");
  ASSERT_NE(caption, nullptr);
  EXPECT_EQ(caption->ResultType, 258);
  EXPECT_EQ(caption->Getter, c->FindMethod(u"caption", false, false));
  // The setter is an ordinary method under the property's name with "__set" added. Its one
  // parameter is the new value.
  EXPECT_EQ(caption->Setter, c->FindMethod(u"caption__set", false, false));
  EXPECT_EQ(caption->Setter->ParamCount, 1);
  THtClassProperty* tag = c->FindProperty(u"TAG");
  ASSERT_NE(tag, nullptr);
  EXPECT_EQ(tag->ResultType, 3);
  EXPECT_EQ(tag->FieldOffset, 16);
  EXPECT_TRUE(tag->Declaration.empty());
  // A routine whose shape differs from the declaration is refused.
  EXPECT_TRUE(StartsWith(ExceptionMessage([&] {
                           // The text declares the parameter A but the routine takes only the
                           // object. The mismatch is reported at registration, before a script
                           // could call it.
                           c->RegisterMethod(u"Bad(A: Integer)", HtNativeRoutineOf([](TObject*) {}), false);
                         }),
                         "Error registering function Bad(A: Integer)"));
}

// --- for-in over the runtime's lists ---

class TOtherStrings : public TStrings {
 public:
  // The bodies can stay empty: what counts is that the object is a TStrings without being a
  // TStringList. The loop over it fails at the cast, before it needs an element.
  int32_t Count() const override { return 0; }
  String Get(int32_t) const override { return String(); }
  void Put(int32_t, const String&) override {}
  void Add(const String&) override {}
  void Insert(int32_t, const String&) override {}
  void Delete(int32_t) override {}
};

// Registers with the global script object, which outlives a single test, so the static lets the
// work happen once however many tests call this.
void RegisterListClasses() {
  static bool done = [] {
    THtScriptGlobal* global = HtScriptGlobal();
    const THtNativeClass* strings = HtRegisterNativeClass<TStrings>(u"TStrings", u"Classes");
    const THtNativeClass* list = HtRegisterNativeClass<TStringList, TStrings>(u"TStringList", u"Classes");
    HtRegisterNativeClass<TOtherStrings, TStrings>(u"TOtherStrings", u"Classes");
    TScriptClass* s = global->RegisterClass(String(), nullptr, strings);
    // Set here on TStrings alone, although the scripts below loop over its descendants TStringList
    // and TOtherStrings. Its cast to TStringList is what refuses the latter.
    s->EnumeratorClass = TStringListEnumerator::Create;
    s->RegisterMethod(u"Add(S: string)", HtNativeRoutineOf([](TStrings* L, const String& S) { L->Add(S); }), false);
    s->RegisterMethod(u"Delete(I: Integer)", HtNativeRoutineOf([](TStrings* L, int32_t I) { L->Delete(I); }),
                      false);
    s->RegisterMethod(u"Count: Integer", HtNativeRoutineOf([](TStrings* L) { return L->Count(); }), false);
    global->RegisterClass(u"Create()", HtNativeRoutineOf([]() -> TObject* { return new TStringList; }), list);
    return true;
  }();
  (void)done;
}

TEST(ScriptClass, ForInOverAStringListSeesStringsAppendedAndEndsWhenStringsGo) {
  RegisterListClasses();
  struct TCase {
    const char16_t* Script;
    const char16_t* Seen;
  };
  // The loop keeps an index and checks it against the current count. In the first script z is
  // appended at b, so the loop reaches index 3 and sees it. In the second, c is deleted during a,
  // and the loop ends after b. In the third, deleting a moves c to index 1, so b is skipped; after
  // the next deletion one string is left and index 2 is past the end.
  const TCase cases[] = {
      {u"for s in list do begin seen := seen + s; if s = 'b' then list.Add('z'); end;", u"abcz"},
      {u"for s in list do begin seen := seen + s; if s = 'a' then list.Delete(2); end;", u"ab"},
      {u"for s in list do begin seen := seen + s; list.Delete(0); end;", u"ac"},
  };
  for (const TCase& c : cases) {
    // Declared before the parser, so the parser, which was given its address, is destroyed first.
    TStringList list;
    for (const char16_t* s : {u"a", u"b", u"c"}) list.Add(s);
    THtScriptParser p(c.Script);
    p.SetVar(u"seen", Variant(u""));
    p.SetObj(u"list", &list);
    p.Parse();
    p.Run();
    EXPECT_EQ(VarToString(p.GetVar(u"seen")), c.Seen) << StringToUtf8(c.Script);
    // The list lives on the stack and was handed out by address, so it has to be forgotten before
    // the round ends and its memory is used again.
    HtForgetObject(&list);
  }
}

TEST(ScriptClass, ForInOverStringsThatAreNoStringListIsAnInvalidCast) {
  RegisterListClasses();
  TOtherStrings other;
  THtScriptParser p(u"for s in other do ;");
  p.SetObj(u"other", &other);
  p.Parse();
  // Parsing raises nothing, since the variable's class is not checked there. The cast fails only
  // when the loop starts running.
  EXPECT_TRUE(StartsWith(ExceptionMessage([&] { p.Run(); }), "Invalid class typecast"));
  HtForgetObject(&other);
  TList refs;
  TShelf shelf;
  refs.Add(&shelf);
  TListEnumerator e(&refs);
  // The enumerator starts before the first item, so Next has to succeed once before GetCurrent may
  // be asked. With a single item the second Next ends the walk.
  ASSERT_TRUE(e.Next());
  Variant v;
  e.GetCurrent(v);
  EXPECT_EQ(HtVarToObject(v), &shelf);
  EXPECT_FALSE(e.Next());
  // The check sits in the constructor: a TShelf is no TList, so no enumerator comes into being.
  EXPECT_EQ(ExceptionMessage([&] { TListEnumerator wrong(&shelf); }), "Invalid class typecast");
  HtForgetObject(&shelf);
}

TEST(ScriptClass, OverloadsAreFoundByArgumentTypes) {
  THtProcList list;
  auto* a = new TScriptFunc(true);
  a->SetName(u"F");
  // Function a takes exactly one argument, of type 3.
  a->ParamCount = a->MinParamCount = 1;
  a->Params[0].ParamType = 3;
  // Any pointer other than null marks the function as bound to an object; its own address will do,
  // as the test does not call it.
  a->ObjectPtr = a;
  auto* b = new TScriptFunc(true);
  b->SetName(u"f");
  b->ParamCount = 2;
  // The second parameter of b is optional, so b can be called with one argument or with two.
  b->MinParamCount = 1;
  b->Params[0].ParamType = 258;
  b->Params[1].ParamType = 5;
  list.AddProc(a);
  list.AddProc(b);
  list.AddProc(a);
  // F and f share a bucket because names are compared without case, and adding a for the second
  // time changed nothing: two entries, not three.
  EXPECT_EQ(list.FindBucket(u"F")->Items.Count(), 2);
  EXPECT_EQ(list.FindOverload(u"f", {3}, false), a);
  EXPECT_EQ(list.FindOverload(u"f", {20}, false), a);
  EXPECT_EQ(list.FindOverload(u"f", {258}, false), b);
  // The first argument fits b, but its second parameter is of type 5 and does not take 3. Function
  // a is out because it has only one parameter.
  EXPECT_EQ(list.FindOverload(u"f", {258, 3}, false), nullptr);
  // Neither type is equal to the declared one, but 8 fits 258 and 4 fits 5, by the same families
  // as for index types.
  EXPECT_EQ(list.FindOverload(u"f", {8, 4}, false), b);
  // An argument of type 0 fits both functions, and the one added first is chosen.
  EXPECT_EQ(list.FindOverload(u"f", {0}, false), a);
  // Bound to an object, a is no class-level function.
  EXPECT_EQ(list.FindOverload(u"f", {0}, true), b);
  EXPECT_EQ(list.FindProc(u"F", true), b);
  // Fewer arguments than either needs.
  EXPECT_EQ(list.FindOverload(u"f", {}, false), nullptr);
  EXPECT_EQ(list.FindOverload(u"g", {}, false), nullptr);
}

}  // namespace
}  // namespace vyk::tests
