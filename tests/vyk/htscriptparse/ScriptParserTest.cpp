// The script parser's frame: its life and the global parser, globals and objects, the
// registrations, units, the positioned script error, asynchronous calls in its thread
// list, and the debugger's checkpoint and breakpoints.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/ExceptionMessage.h"
#include "vyk/htscriptparse/NativeClass.h"
#include "vyk/htscriptparse/ObjectHandles.h"
#include "vyk/htscriptparse/ScriptAsync.h"
#include "vyk/htscriptparse/ScriptClass.h"
#include "vyk/htscriptparse/ScriptConsole.h"
#include "vyk/htscriptparse/ScriptException.h"
#include "vyk/htscriptparse/ScriptFunc.h"
#include "vyk/htscriptparse/ScriptGlobal.h"
#include "vyk/htscriptparse/ScriptParser.h"
#include "vyk/htscriptparse/ScriptRegistries.h"
#include "vyk/htscriptparse/ScriptTokenizer.h"
#include "vyk/htscriptparse/ScriptTypes.h"
#include "vyk/htscriptparse/ScriptUnit.h"
#include "vyk/htxml/ObjectToXML.h"

namespace vyk::tests {
namespace {

using namespace platform;

using ::tests::ExceptionMessage;

// Records what the engine tells it; a pause ends when Resume says so.
class TRecordingDebugger : public THtScriptDebugger {
 public:
  // In order of arrival. Tests compare the whole list, so a call too many fails them as much as a
  // missing one.
  std::vector<std::string> Heard;
  std::function<void(THtScriptParser*)> OnProcessMessages;

  void OnCreate(THtScriptParser*) override { Heard.push_back("create"); }
  void OnDestroy(THtScriptParser*) override { Heard.push_back("destroy"); }
  void OnRun(THtScriptParser*) override { Heard.push_back("run"); }
  void OnRunFunction(THtScriptParser*, TScriptFunc* F, const Variant& Params) override {
    // The arguments come as one variant array, counted by its bounds: 0 to 2 gives 3.
    Heard.push_back("run function " + StringToUtf8(F->Name()) + " with " +
                    std::to_string(Params.ArrayHigh() - Params.ArrayLow() + 1));
  }
  void OnStop(THtScriptParser*) override { Heard.push_back("stop"); }
  void OnPause(THtScriptParser*) override { Heard.push_back("pause"); }
  void OnResume(THtScriptParser*) override { Heard.push_back("resume"); }
  // Called in rounds while a parser is paused. Without a handler it sets the mode to sdmNone,
  // which ends the pause after one round and leaves pause, messages, resume in Heard. A handler
  // has to change the mode itself or the pause goes on.
  void ProcessMessages(THtScriptParser* Sender, bool) override {
    Heard.push_back("messages");
    if (OnProcessMessages)
      OnProcessMessages(Sender);
    else
      Sender->SetDebuggerMode(THtScriptDebuggerMode::sdmNone);
  }
};

// Native classes of the tests: two of one name in different units, one of a helper's
// name, and a small hierarchy.
class TFooA : public TObject {};
class TFooB : public TObject {};
class THelpNative : public TObject {};
class TBase : public TObject {};
class TDerived : public TBase {};
class TBag : public TObject {
 public:
  std::vector<int32_t> Items;
};
// Derives from TBag, so that a lookup has to climb to the parent class and the cast in
// MakeBagEnumerator still holds.
class TBigBag : public TBag {};
// Stays unregistered on purpose: the parser then treats its objects as the nearest class it knows,
// TObject.
class TLoose : public TObject {};

// The static local registers the class at the first call and hands out the same pointer
// afterwards, so tests may call this in whatever order they run.
const THtNativeClass* FooA() {
  static const THtNativeClass* c = HtRegisterNativeClass<TFooA>(u"TFoo", u"Unit1");
  return c;
}
const THtNativeClass* FooB() {
  static const THtNativeClass* c = HtRegisterNativeClass<TFooB>(u"TFoo", u"Unit2");
  return c;
}
const THtNativeClass* Base() {
  static const THtNativeClass* c = HtRegisterNativeClass<TBase>(u"TBase", u"Shapes");
  return c;
}
const THtNativeClass* Derived() {
  // The parent goes first, because the registration below names TBase as its ancestor.
  Base();
  static const THtNativeClass* c = HtRegisterNativeClass<TDerived, TBase>(u"TDerived", u"Shapes");
  return c;
}

class TBagEnumerator : public THtScriptEnumerator {
 public:
  // Keeps a bare pointer to the bag, which must outlive the enumerator.
  explicit TBagEnumerator(TBag* Bag) : FBag(Bag) {}
  // Moves before it tests, and FIndex starts at -1, so Next has to be called ahead of the first
  // GetCurrent. With three items it answers true for 0, 1 and 2 and false at 3; an empty bag gives
  // false at once.
  bool Next() override { return ++FIndex < static_cast<int32_t>(FBag->Items.size()); }
  // Reads without a bounds check, so it is valid just after a Next that returned true.
  void GetCurrent(Variant& Value) override { Value = Variant(FBag->Items[static_cast<size_t>(FIndex)]); }

 private:
  TBag* FBag;
  int32_t FIndex = -1;
};

std::unique_ptr<THtScriptEnumerator> MakeBagEnumerator(TObject* Instance) {
  // The cast is unchecked: this function may be set as the enumerator of TBag or of classes below
  // it.
  return std::make_unique<TBagEnumerator>(static_cast<TBag*>(Instance));
}

// A magic function: the sum of its arguments.
void SumArguments(THtScriptParser*, TScriptStack& Params, int32_t StackTop, int32_t ParamCount, Variant& Res) {
  int64_t sum = 0;
  // The arguments are the top ParamCount entries of the stack, the last one at StackTop. With
  // StackTop 4 and ParamCount 3 these are the entries 2, 3 and 4; with no arguments the loop does
  // not run and the sum is 0.
  for (int32_t i = StackTop - ParamCount + 1; i <= StackTop; ++i)
    sum += VarToInt64(Params[static_cast<size_t>(i)]->FValue);
  Res = Variant(sum);
}

// StoreObject reads this when it is called, so a test sets it first and keeps the object alive
// until it has checked the result.
TObject* gHandedBack = nullptr;
// Writes an object into its first argument, passed by reference.
void StoreObject(THtScriptParser*, TScriptStack& Params, int32_t StackTop, int32_t ParamCount, Variant& Res) {
  // The first argument lies deepest: StackTop 1 and ParamCount 2 give entry 0. It is overwritten
  // on the stack; whether the caller gets it back depends on the VarFlag of the parameter.
  Params[static_cast<size_t>(StackTop - ParamCount + 1)]->FValue = HtVarFromObject(gHandedBack);
  Res = Variant(true);
}

TEST(ScriptParser, AnEmptyTextParsesToNothingAndRunsToOnRunAndOnStop) {
  TRecordingDebugger debugger;
  THtScriptParser parser(u"");
  parser.SetInstanceDebugger(&debugger);
  parser.Parse();
  EXPECT_EQ(parser.Tree, nullptr);
  EXPECT_EQ(parser.ScriptGlobal(), HtScriptGlobal());
  // Leftovers as from an earlier run. Run has to clear both, or a halted parser could not be
  // started again and an old line would be reported.
  parser.FHalt = true;
  parser.ExceptionLine = 7;
  parser.Run();
  EXPECT_FALSE(parser.FHalt);
  EXPECT_EQ(parser.ExceptionLine, 0);
  EXPECT_EQ(parser.FDebugLastExecutedLine, -1);
  // Blanks and line breaks are an empty text too.
  THtScriptParser blanks(u" \r\n\t ");
  blanks.Run();
  // There is no create, as the debugger was attached after the constructor, and no destroy, as the
  // parser still lives. The second parser has no debugger of its own and adds nothing here.
  EXPECT_EQ(debugger.Heard, (std::vector<std::string>{"run", "stop"}));
}

TEST(ScriptParser, AParserMadeBeforeTheGlobalOneCopiesNothingUntilItParses) {
  // Starts without a global parser.
  FinalizeHtScriptParse();
  // The rest means something only without a global parser; earlier tests in the same process may
  // have built one.
  ASSERT_EQ(HtScriptGlobalIfBuilt(), nullptr);
  THtScriptParser early(u"");
  EXPECT_EQ(early.ScriptGlobal(), nullptr);
  EXPECT_TRUE(early.GetVar(u"scripter").IsNull());
  // With no global console to copy, the name console leads to the parser's own.
  EXPECT_EQ(early.GetObj(u"console"), early.FConsole.get());
  // Parsing is what builds the global parser here, as the next two checks show. It comes too late
  // for the copying of its variables.
  early.Parse();
  EXPECT_NE(early.ScriptGlobal(), nullptr);
  EXPECT_EQ(early.ScriptGlobal(), HtScriptGlobalIfBuilt());
  // Its globals are not copied afterwards.
  EXPECT_EQ(early.GetObj(u"console"), early.FConsole.get());
  EXPECT_TRUE(early.GetVar(u"scripter").IsNull());
}

TEST(ScriptParser, ANewParserSeesTheGlobalParsersConsoleAndItselfAsScripter) {
  THtScriptGlobal* global = HtScriptGlobal();
  ASSERT_NE(global, nullptr);
  EXPECT_EQ(global->ScriptGlobal(), global);
  // The global parser got no copied variables and no scripter.
  EXPECT_TRUE(global->GetVar(u"scripter").IsNull());
  THtScriptParser parser(u"x := 1;");
  EXPECT_EQ(parser.ScriptGlobal(), global);
  // The variable was copied at construction and refers to the global parser's console, although
  // the parser still holds one of its own in FConsole.
  EXPECT_EQ(parser.GetObj(u"console"), global->FConsole.get());
  EXPECT_NE(parser.GetObj(u"console"), parser.FConsole.get());
  EXPECT_EQ(parser.GetObj(u"scripter"), &parser);
  TExVariable* console = parser.FindVariable(u"console", false, false);
  ASSERT_NE(console, nullptr);
  EXPECT_EQ(console->fDataType, kScriptObjectType);
  // The variable carries its script class as well as its value, which is where DataTypeAsString
  // gets the name THtConsole.
  ASSERT_NE(console->fDataClass, nullptr);
  EXPECT_EQ(console->fDataClass->Declaration, u"THtConsole");
  EXPECT_EQ(console->DataTypeAsString(), u"THtConsole");
}

// Scripts reach the parser as "scripter"; no operation that takes or gives an address
// may be among what its class offers them.
TEST(ScriptParser, TheScripterOffersNoOperationOverAddresses) {
  // The global parser must exist before the constructor runs, or there would be no scripter
  // variable to look at.
  HtScriptGlobal();
  THtScriptParser parser(u"");
  TExVariable* scripter = parser.FindVariable(u"scripter", false, false);
  ASSERT_NE(scripter, nullptr);
  ASSERT_NE(scripter->fDataClass, nullptr);
  EXPECT_EQ(scripter->fDataClass->Declaration, u"THtScriptParser");
  // The loop climbs from the class of scripter through each Parent, since a method offered by an
  // ancestor could be called just as well.
  for (const char16_t* name : {u"RegisterFunc", u"RegisterClass", u"RegisterControlClass", u"RegisterHelperClass",
                               u"RegisterEnum", u"CreateObject"})
    for (TScriptClass* c = scripter->fDataClass; c; c = c->Parent)
      EXPECT_EQ(c->Methods.FindProc(name, false), nullptr) << StringToUtf8(name);
}

TEST(ScriptParser, TwoThreadsAskingForTheGlobalParserGetOne) {
  // Removes the global parser, so that the threads race to build it instead of finding it ready.
  FinalizeHtScriptParse();
  THtScriptGlobal* seen[4] = {};
  std::vector<std::thread> threads;
  // Each thread writes a slot of its own, and the slots are read after the joins, so the array
  // needs no lock.
  for (auto& s : seen) threads.emplace_back([&s] { s = HtScriptGlobal(); });
  for (auto& t : threads) t.join();
  for (auto* s : seen) EXPECT_EQ(s, seen[0]);
  EXPECT_EQ(HtScriptGlobalIfBuilt(), seen[0]);
}

TEST(ScriptParser, GlobalsAndObjects) {
  THtScriptParser parser(u"");
  EXPECT_TRUE(parser.GetVar(u"missing").IsNull());
  EXPECT_EQ(parser.FindVariable(u"missing", false, false), nullptr);
  parser.SetVar(u"Answer", Variant(int32_t{42}));
  // Set as Answer and read as ANSWER: names of globals ignore case.
  EXPECT_EQ(VarToInteger(parser.GetVar(u"ANSWER")), 42);
  // An object handle as an Integer is no object.
  EXPECT_EQ(ExceptionMessage([&] { parser.GetObj(u"answer"); }), "Object instance expected");
  // A name that does not exist gives null, while one that holds something other than an object
  // raises the error above.
  EXPECT_EQ(parser.GetObj(u"missing"), nullptr);
  TLoose loose;
  parser.SetObj(u"obj", &loose);
  EXPECT_EQ(parser.GetObj(u"obj"), &loose);
  EXPECT_TRUE(THtScriptParser::IsObject(parser.GetVar(u"obj")));
  // The same number as a plain Int64 is refused: the type of the variant decides, not its payload.
  EXPECT_FALSE(THtScriptParser::IsObject(Variant(static_cast<int64_t>(parser.GetVar(u"obj").Payload()))));
  // The object's class is registered on the way (the root class for an unregistered one).
  EXPECT_EQ(parser.FindVariable(u"obj", false, false)->fDataClass, parser.FindClassbyName(u"TObject"));
  parser.SetObj(u"obj", nullptr);
  EXPECT_EQ(parser.GetObj(u"obj"), nullptr);
  // Setting null empties the variable but keeps its type, so it still counts as an object value.
  EXPECT_TRUE(THtScriptParser::IsObject(parser.GetVar(u"obj")));
  // The object lives on the stack and was given a handle by SetObj. The handle is dropped while
  // the object still exists.
  HtForgetObject(&loose);
}

TEST(ScriptParser, FindVariableSeesLocalsFirstAndMayRequireDeclarations) {
  THtScriptParser parser(u"");
  parser.SetVar(u"v", Variant(int32_t{1}));
  // Three variables named v now compete. The checks show the order: MainLocalFunc first, then
  // LocalFunc, then the globals.
  TScriptFunc local, main;
  TExVariable* l = local.LocalVars->AddLocalVariable(u"v", 0);
  TExVariable* m = main.LocalVars->AddLocalVariable(u"v", 0);
  parser.LocalFunc = &local;
  EXPECT_EQ(parser.FindVariable(u"V", false, false), l);
  parser.MainLocalFunc = &main;
  EXPECT_EQ(parser.FindVariable(u"v", false, false), m);
  // Cleared so that the lookups below reach the globals, and because both functions are locals of
  // this test.
  parser.LocalFunc = parser.MainLocalFunc = nullptr;

  // The second argument asks for a missing global to be made. The third, used for forced below,
  // makes it even when declarations are required.
  EXPECT_NE(parser.FindVariable(u"fresh", true, false), nullptr);
  parser.SetOptions({THtScriptOption::soRequireVarDeclaration});
  EXPECT_EQ(ExceptionMessage([&] { parser.FindVariable(u"undeclared", true, false); }),
            "Variable 'undeclared' not declared at line 1");
  EXPECT_EQ(parser.FindVariable(u"undeclared", false, false), nullptr);
  EXPECT_NE(parser.FindVariable(u"forced", true, true), nullptr);
  // A tolerant handler takes the error, and the global is made.
  std::vector<String> taken;
  // Returning true tells the tokenizer that the error is dealt with, so the lookup carries on
  // instead of raising it.
  parser.Tokenizer->OnError = [&](TScriptTokenizer*, const String& AMessage) {
    taken.push_back(AMessage);
    return true;
  };
  EXPECT_NE(parser.FindVariable(u"tolerated", true, false), nullptr);
  EXPECT_EQ(taken, std::vector<String>{u"Variable 'tolerated' not declared at line 1"});
}

TEST(ScriptParser, RunFunctionFindsOnlyTheParsersOwnFunctions) {
  THtScriptGlobal* global = HtScriptGlobal();
  // The global parser outlives this test, so the function is added just once; registering a name
  // again would keep a second entry under it. The -1 stands for any number of arguments.
  if (!global->FindFunction(u"GlobalSum")) global->RegisterMagicFunc(u"GlobalSum", SumArguments, -1, u"GlobalSum(...)");
  TRecordingDebugger debugger;
  THtScriptParser parser(u"");
  parser.SetInstanceDebugger(&debugger);
  EXPECT_NE(parser.FindAnyFunction(u"globalsum"), nullptr);
  // FindAnyFunction also asks the global parser, FindFunction does not, and RunFunction follows
  // the latter.
  EXPECT_EQ(parser.FindFunction(u"globalsum"), nullptr);
  EXPECT_EQ(ExceptionMessage([&] { parser.RunFunction(u"GlobalSum", {}); }),
            "Function GlobalSum not found at line -1 \r\n");
  TScriptFunc* sum = parser.RegisterMagicFunc(u"Sum", SumArguments, -1, u"function Sum(...): Int64");
  // FunName is the lower-case form used for lookup; Name keeps the spelling for display.
  EXPECT_EQ(sum->FunName, u"sum");
  EXPECT_EQ(sum->Name(), u"Sum");
  EXPECT_EQ(parser.FindFunction(u"SUM"), sum);
  // The arguments differ in type, and the text is converted on the way: 2 + 3 + 4 = 9.
  const Variant result = parser.RunFunction(u"sum", {Variant(int32_t{2}), Variant(u"3"), Variant(int64_t{4})});
  EXPECT_EQ(VarToInt64(result), 9);
  // The failed call of GlobalSum left no entry: the debugger hears of a function once it has been
  // found.
  EXPECT_EQ(debugger.Heard, (std::vector<std::string>{"run function Sum with 3"}));
  // The call stack is left as it was.
  EXPECT_TRUE(parser.DebugStack.empty());
  EXPECT_TRUE(parser.DebugLineStack.empty());
}

TEST(ScriptParser, RunVarFunctionWritesObjectsBackAsObjectValues) {
  THtScriptParser parser(u"");
  TScriptFunc* store = parser.RegisterMagicFunc(u"Store", StoreObject, 1, u"procedure Store(var o: TObject)");
  // The flag is set by hand, and it is the flag that makes RunVarFunction copy the argument back;
  // the var in the declaration text does not do so by itself, as the last part shows.
  store->Params[0].VarFlag = true;
  TLoose loose;
  gHandedBack = &loose;
  // One more argument than the function has parameters, to see what becomes of a value no
  // parameter describes.
  TVariantArray params{Variant(int32_t{0}), Variant(int32_t{5})};
  parser.RunVarFunction(u"store", params);
  EXPECT_EQ(params[0].VType(), kScriptObjectType);
  EXPECT_EQ(HtVarToObject(params[0]), &loose);
  // Not a by-reference parameter: left alone.
  EXPECT_EQ(params[1].RawInt(), 5);
  // Without the flag nothing comes back.
  store->Params[0].VarFlag = false;
  TVariantArray untouched{Variant(int32_t{0})};
  parser.RunVarFunction(store, untouched);
  // The function wrote the object onto the stack this time too, but the caller's array keeps its
  // Integer.
  EXPECT_EQ(untouched[0].VType(), varInteger);
  HtForgetObject(&loose);
}

TEST(ScriptParser, RunFunctionIfExistsWantsAParsedScript) {
  THtScriptParser parser(u"");
  // Nothing is called f either, yet the message speaks of the parse: that check comes before the
  // name is looked up.
  EXPECT_EQ(ExceptionMessage([&] { parser.RunFunctionIfExists(u"f", {}); }), "Script is not parsed at line -1 \r\n");
}

TEST(ScriptParser, EvaluatingAGlobalsNameCompilesNothing) {
  THtScriptParser parser(u"");
  int reads = 0;
  parser.SetOnGetVar([&](TExVariable*) { ++reads; });
  parser.SetVar(u"Total", Variant(int32_t{12}));
  EXPECT_EQ(VarToInteger(parser.Evaluate(u"total")), 12);
  // The value was fetched through the normal read of a variable, once, and the list of local
  // procedures stays empty because no temporary code was made for it.
  EXPECT_EQ(reads, 1);
  EXPECT_TRUE(parser.FLocalProcList.empty());
  EXPECT_EQ(parser.DebuggerMode(), THtScriptDebuggerMode::sdmNone);
}

TEST(ScriptParser, TheScriptErrorNamesItsLineAndPosition) {
  THtScriptParser parser(u"");
  try {
    // With no current expression there is no place to name, so line and position are both -1 and
    // the unit is empty.
    parser.RaiseScriptError(u"Boom");
    FAIL();
  } catch (const EHtScriptException& e) {
    EXPECT_EQ(e.Message(), u"Boom at line -1 \r\n");
    EXPECT_EQ(e.Line, -1);
    EXPECT_EQ(e.SourcePos, -1);
    EXPECT_EQ(e.Sender, &parser);
    EXPECT_TRUE(e.ScriptUnit.empty());
  }
  TScriptExpression ex(&parser);
  ex.Line = 4;
  ex.ScriptPos = 17;
  // From here on the error takes its line and position from this expression.
  parser.CurrentExpression = &ex;
  parser.ExceptionStack = u"f at line 2";
  // An earlier failure recorded its line: the first failure of a run is the one reported.
  parser.ExceptionLine = 4;
  parser.ExceptionLineText = u"  x := f(1);";
  try {
    // The arguments are passed as strings, also for %d.
    parser.RaiseScriptErrorFmt(u"Value %s of %d", {u"x", u"3"});
    FAIL();
  } catch (const EHtScriptException& e) {
    // The text, then the line, then the call stack after the line break.
    EXPECT_EQ(e.Message(), u"Value x of 3 at line 4 \r\nf at line 2");
    EXPECT_EQ(e.Line, 4);
    EXPECT_EQ(e.SourcePos, 17);
    EXPECT_EQ(e.LastLineText, u"  x := f(1);");
    EXPECT_EQ(e.ExceptionStack, u"f at line 2");
  }
  // While there is a current expression its unit counts, and ex was given none. Without an
  // expression the main unit stands in.
  EXPECT_EQ(parser.CurrentUnit(), nullptr);
  parser.CurrentExpression = nullptr;
  EXPECT_EQ(parser.CurrentUnit(), parser.MainUnit);
}

TEST(ScriptParser, DestroyRefusesWhilePausedAndLeavesTheParserUsable) {
  auto parser = std::make_unique<THtScriptParser>(u"");
  TRecordingDebugger debugger;
  parser->SetInstanceDebugger(&debugger);
  parser->SetDebuggerMode(THtScriptDebuggerMode::sdmPaused);
  // Destroy is a method of its own, so the refusal can reach the caller as an exception.
  EXPECT_EQ(ExceptionMessage([&] { parser->Destroy(); }), "Script is paused and cannot be destroyed");
  // A refused Destroy must have torn nothing down: globals can still be written and read.
  parser->SetVar(u"still", Variant(int32_t{1}));
  EXPECT_EQ(VarToInteger(parser->GetVar(u"still")), 1);
  parser->SetDebuggerMode(THtScriptDebuggerMode::sdmNone);
  parser->Destroy();
  EXPECT_EQ(debugger.Heard, (std::vector<std::string>{"pause", "resume", "destroy"}));
  parser.reset();
  // Destroy did the work and the destructor follows it here; it must not report destroy a second
  // time.
  EXPECT_EQ(debugger.Heard.size(), 3u);
}

TEST(ScriptParser, TheDestructorOfAPausedParserEndsThePauseFirst) {
  TRecordingDebugger debugger;
  // Allocated with new, because CreateObject hands it to the parser, which frees it.
  TLoose* handed = new TLoose;
  uint64_t handle;
  {
    THtScriptParser parser(u"");
    parser.SetInstanceDebugger(&debugger);
    parser.CreateObject(handed);
    // The number is kept because the pointer may not be used after the block. Looking up the
    // handle shows that the object is gone without touching its memory.
    handle = HtObjectHandle(handed);
    parser.SetDebuggerMode(THtScriptDebuggerMode::sdmPaused);
  }
  // Where Destroy refuses, the destructor resumes first, so the debugger hears the end of the
  // pause before the destroy.
  EXPECT_EQ(debugger.Heard, (std::vector<std::string>{"pause", "resume", "destroy"}));
  // What was handed to the parser went with it.
  EXPECT_EQ(HtObjectOfHandle(handle), nullptr);
}

TEST(ScriptParser, AClassUnderATakenNameMakesTheEarlierOneUnitQualified) {
  THtScriptParser parser(u"");
  // The empty text means no constructor declaration; the script name comes from the native class.
  TScriptClass* a = parser.RegisterClass(String(), nullptr, FooA());
  TScriptClass* b = parser.RegisterClass(String(), nullptr, FooB());
  EXPECT_NE(a, b);
  // The newcomer takes the plain name and the earlier class moves to Unit1.TFoo. Its lookup name
  // changes, its Declaration does not, and a search by native class is unaffected.
  EXPECT_EQ(parser.FindClassbyName(u"tfoo"), b);
  EXPECT_EQ(parser.FindClassbyName(u"Unit1.TFoo"), a);
  EXPECT_EQ(a->Name, u"unit1.tfoo");
  EXPECT_EQ(a->Declaration, u"TFoo");
  EXPECT_EQ(parser.FindClassbyNativeClass(FooA()), a);
  EXPECT_EQ(parser.FindClassbyNativeClass(FooB()), b);
  EXPECT_EQ(b->Parent, parser.FindClassbyName(u"TObject"));
  // TObject is the root, so the chain of parents ends there.
  EXPECT_EQ(b->Parent->Parent, nullptr);
}

TEST(ScriptParser, AClassUnderAHelpersNameIsTheOneQualified) {
  // Built in place rather than registered, and static so that its address stays valid for as long
  // as a parser may refer to it.
  static THtNativeClass helperType{u"THelp", u"System", nullptr};
  const THtNativeClass* native = HtRegisterNativeClass<THelpNative>(u"THelp", u"Unit3");
  THtScriptParser parser(u"");
  TScriptClass* helper = parser.RegisterHelperClass(u"THelp", &helperType);
  EXPECT_TRUE(helper->IsOrdinalHelper);
  TScriptClass* c = parser.RegisterClass(String(), nullptr, native);
  // The reverse of two ordinary classes: the helper keeps the plain name although it came first,
  // and the new class is qualified, in its Declaration too.
  EXPECT_EQ(parser.FindClassbyName(u"thelp"), helper);
  EXPECT_EQ(parser.FindClassbyName(u"Unit3.THelp"), c);
  EXPECT_EQ(c->Declaration, u"Unit3.THelp");
}

TEST(ScriptParser, TheSameClassTwiceIsRegisteredOnce) {
  THtScriptParser parser(u"");
  // Measured rather than fixed, since a new parser already holds some classes.
  const int32_t before = parser.Classes()->Count();
  TScriptClass* first = parser.RegisterClass(String(), nullptr, Derived());
  // TDerived and its parent TBase; TObject is there already (the console's ancestor).
  const int32_t classes = parser.Classes()->Count();
  EXPECT_EQ(classes, before + 2);
  EXPECT_EQ(first->Parent, parser.FindClassbyName(u"TBase"));
  EXPECT_EQ(first->Parent->Parent, parser.FindClassbyName(u"TObject"));
  EXPECT_EQ(parser.RegisterClass(String(), nullptr, Derived()), first);
  EXPECT_EQ(parser.Classes()->Count(), classes);
  // With a constructor only the constructor is registered again: its declaration is read.
  EXPECT_EQ(parser.RegisterClass(u"Create(A: Integer)", &parser, Derived()), first);
  EXPECT_EQ(parser.Classes()->Count(), classes);
  TScriptFunc* create = first->Methods.FindProc(u"create", false);
  ASSERT_NE(create, nullptr);
  EXPECT_TRUE(create->IsConstructor);
  EXPECT_EQ(create->ParamCount, 1);
  // 3 is varInteger, the variant type of Integer.
  EXPECT_EQ(create->Params[0].ParamType, 3);
  // The registration puts the word constructor in front of the declaration it was given.
  EXPECT_EQ(create->Declaration, u"constructor Create(A: Integer)");
}

TEST(ScriptParser, ADeclarationThatDoesNotParseNamesTheRegistration) {
  THtScriptParser parser(u"");
  const std::string message = ExceptionMessage(
      [&] { parser.RegisterFunc(u"f(a: Integer; 1): Integer", &parser, nullptr, nullptr, true, false, false); });
  // Searching backwards from position 0 can match at the start alone, so this is a prefix test;
  // the message may go on after it. The parameter list fails at the 1, where a name has to stand.
  EXPECT_EQ(message.rfind("Error registering function f(a: Integer; 1): Integer: Parameter name expected", 0), 0u)
      << message;
  // The parser's own tokenizer is back.
  EXPECT_EQ(parser.Tokenizer->ScriptUnit, parser.MainUnit);
}

TEST(ScriptParser, GenericHandlersAreInheritedFromTheNearestRegisteredAncestor) {
  THtScriptParser parser(u"");
  TScriptClass* base = parser.RegisterClass(String(), nullptr, Base());
  const THtGenericMethodHandler handler = [](THtScriptParser*, TObject*, const String&, TScriptStack&, int32_t, int32_t,
                                             bool, Variant&) { return true; };
  base->SetGenericHandler(handler);
  // Setting a handler fills the inherited field of the same class too, so a call can look at that
  // one field.
  EXPECT_EQ(base->FInheritedGenericHandler, handler);
  // TDerived is not registered with this parser yet; the search climbs its native ancestors until
  // it meets a registered class with a handler.
  EXPECT_EQ(parser.FindGenericHandlerClass(Derived()), base);
  TScriptClass* derived = parser.RegisterClass(String(), nullptr, Derived());
  // The class gets no handler of its own. The one from TBase arrives in the inherited field, so
  // the two cases can be told apart.
  EXPECT_EQ(derived->FGenericHandler, nullptr);
  EXPECT_EQ(derived->FInheritedGenericHandler, handler);
}

enum class TAbc { a, b, c };

TEST(ScriptParser, EnumerationsBecomeConstantsOfTheirOrdinals) {
  THtScriptParser parser(u"");
  // Integer is no enumeration and has no names to offer, so the call adds no constants.
  parser.RegisterEnum(HtTypeInteger());
  EXPECT_EQ(parser.Consts()->Count(), 0);
  parser.RegisterEnum(HtRegisterEnum<TAbc>(u"TAbc", {u"a", u"b", u"c"}));
  EXPECT_EQ(parser.Consts()->Count(), 3);
  for (int32_t i = 0; i < 3; ++i) {
    Variant v;
    // A text of one letter and its terminating zero: i = 1 gives B. The constants were registered
    // in lower case, so this also checks that case is ignored.
    const char16_t name[2] = {static_cast<char16_t>(u'A' + i), 0};
    ASSERT_TRUE(parser.Consts()->FindConst(name, v));
    EXPECT_EQ(v.VType(), varInteger);
    EXPECT_EQ(v.RawInt(), i);
  }
}

TEST(ScriptParser, AConstantTakesItsValueOnce) {
  THtScriptParser parser(u"");
  parser.RegisterConst(u"Limit", Variant(int32_t{5}));
  // Registering the same value again is accepted, even in another integer type and spelling; a
  // different value is what raises the error.
  parser.RegisterConst(u"LIMIT", Variant(int64_t{5}));
  EXPECT_EQ(ExceptionMessage([&] { parser.RegisterConst(u"limit", Variant(int32_t{6})); }),
            "Constant limit already registered");
  Variant v;
  ASSERT_TRUE(parser.Consts()->FindConst(u"limit", v));
  // The refused registration left the first value in place.
  EXPECT_EQ(v.RawInt(), 5);
  EXPECT_FALSE(parser.Consts()->FindConst(u"other", v));
}

TEST(ScriptParser, UnregisteringAFunction) {
  THtScriptParser parser(u"");
  EXPECT_FALSE(parser.UnregisterFunc(u"nothing"));
  parser.RegisterMagicFunc(u"Twice", SumArguments, 1, u"");
  parser.RegisterMagicFunc(u"twice", SumArguments, 2, u"");
  // Both registrations stay in one bucket, as the names differ only in case.
  EXPECT_EQ(parser.Procedures()->FindBucket(u"TWICE")->Items.Count(), 2);
  // Lookup gives the earlier of the two, the one with a single parameter.
  EXPECT_EQ(parser.FindFunction(u"twice")->ParamCount, 1);
  // Removes the whole bucket, not just the first entry, so the name is unknown afterwards and a
  // second call returns false.
  EXPECT_TRUE(parser.UnregisterFunc(u"TWICE"));
  EXPECT_EQ(parser.FindFunction(u"twice"), nullptr);
  EXPECT_FALSE(parser.UnregisterFunc(u"twice"));
}

TEST(ScriptParser, UnitsAndTheProgramName) {
  // Mixes the line endings CR LF, LF and a lone CR, each of which has to count as one break.
  THtScriptParser parser(u"a\r\nb\nc\rd\n");
  EXPECT_EQ(parser.UnitCount(), 1);
  EXPECT_EQ(parser.GetUnit(0), parser.MainUnit);
  EXPECT_EQ(parser.GetUnit(-1), nullptr);
  EXPECT_EQ(parser.GetUnit(1), nullptr);
  EXPECT_EQ(parser.UnitbyName(u"PROGRAM"), parser.MainUnit);
  THtScriptUnit* extra = parser.GetOrCreateUnit(u"Extra");
  // Found again whatever the case, so the count stays at 2.
  EXPECT_EQ(parser.GetOrCreateUnit(u"extra"), extra);
  EXPECT_EQ(parser.UnitCount(), 2);
  EXPECT_NE(parser.GetUnit(1), nullptr);
  EXPECT_EQ(parser.GetUnit(2), nullptr);
  parser.SetProgramName(u"P");
  // Setting the program name renames the main unit, and the old name no longer leads to it.
  EXPECT_EQ(parser.UnitbyName(u"Program"), nullptr);
  EXPECT_EQ(parser.UnitbyName(u"p"), parser.MainUnit);
  EXPECT_EQ(parser.MainUnit->ScriptUnitName(), u"P");
  EXPECT_EQ(parser.UnitCount(), 2);
  // Four breaks make five lines: the break at the end of the text opens a last, empty one.
  const char16_t* kLines[] = {u"a", u"b", u"c", u"d", u""};
  for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(parser.MainUnit->GetLine(i), kLines[i]) << i;
  // An index below the first line gives an empty text instead of failing.
  EXPECT_EQ(parser.MainUnit->GetLine(-1), u"");
}

TEST(ScriptParser, WarningsCollectOnTheirUnit) {
  THtScriptUnit unit;
  // The list is made with the first warning, so callers have to expect null on a unit without any.
  EXPECT_EQ(unit.Warnings(), nullptr);
  unit.AddWarning(u"Unused", 2, 5, 9, THtWarningType::swtHint);
  unit.AddWarning(u"Bad", 3, 1, 1, THtWarningType::swtError);
  ASSERT_NE(unit.Warnings(), nullptr);
  EXPECT_EQ(unit.Warnings()->Count(), 2);
  const THtScriptWarning* w = unit.Warnings()->GetItem(0);
  EXPECT_EQ(w->Message, u"Unused");
  EXPECT_EQ(w->SourceLine, 2);
  EXPECT_EQ(w->SourcePos, 5);
  EXPECT_EQ(w->EndPos, 9);
  EXPECT_EQ(w->WarningType, THtWarningType::swtHint);
  EXPECT_EQ(unit.Warnings()->GetItem(1)->WarningType, THtWarningType::swtError);
}

TEST(ScriptParser, ObjectContainsWalksTheGlobalParsersEnumerator) {
  static const THtNativeClass* bag = HtRegisterNativeClass<TBag>(u"TBag", u"Bags");
  static const THtNativeClass* bigBag = HtRegisterNativeClass<TBigBag, TBag>(u"TBigBag", u"Bags");
  THtScriptGlobal* global = HtScriptGlobal();
  // The global parser may already hold the class from an earlier run of this test in the same
  // process, hence the lookup before the registration.
  TScriptClass* c = global->FindClassbyNativeClass(bag);
  if (!c) c = global->RegisterClass(String(), nullptr, bag);
  // Set on the class of the global parser; the local parser made next gets no enumerator and has
  // to find this one.
  c->EnumeratorClass = MakeBagEnumerator;
  THtScriptParser parser(u"");
  TBigBag items;
  items.Items = {1, 2, 3};
  EXPECT_TRUE(parser.ObjectContains(Variant(int32_t{2}), &items));
  // Items are compared as variants, so the text 3 matches the number 3.
  EXPECT_TRUE(parser.ObjectContains(Variant(u"3"), &items));
  EXPECT_FALSE(parser.ObjectContains(Variant(int32_t{5}), &items));
  // TBigBag has no script class of its own here; the search climbs to TBag and takes its
  // enumerator.
  EXPECT_EQ(parser.FindEnumeratorClass(&items), MakeBagEnumerator);
  (void)bigBag;
  TLoose loose;
  // The message names TObject, as TLoose itself is unregistered.
  EXPECT_EQ(ExceptionMessage([&] { parser.ObjectContains(Variant(int32_t{1}), &loose); }),
            "No enumerator found for class TObject at line -1 \r\n");
}

TEST(ScriptParser, ANewerAsyncWithTheSameCompletionSupersedesThePendingOne) {
  THtScriptParser parser(u"");
  TScriptFunc after, other;
  THtAsync first, second, third;
  first.After = &after;
  second.After = &other;
  third.After = &after;
  parser.AddThread(&first);
  parser.AddThread(&second);
  EXPECT_FALSE(first.Cleared);
  parser.AddThread(&third);
  // first and third share the completion after, so the older of the two is cleared, and setting
  // its event wakes whoever waits on it. second has another completion and is left alone.
  EXPECT_TRUE(first.Cleared);
  EXPECT_TRUE(first.Event.IsSet());
  EXPECT_FALSE(second.Cleared);
  EXPECT_FALSE(second.Event.IsSet());
  EXPECT_FALSE(third.Cleared);
  // A superseded call remains in the list until RemoveThread takes it out.
  EXPECT_EQ(parser.FThreads->Count(), 3);
  parser.RemoveThread(&first);
  EXPECT_EQ(parser.FThreads->Count(), 2);
  // Set by hand, so that the checks after Destroy can see the link being cut.
  second.Parser = &parser;
  third.Parser = &parser;
  // Called explicitly while the calls still exist: the locals above were declared after the parser
  // and would otherwise go before it, while it still lists them.
  parser.Destroy();
  EXPECT_EQ(second.Parser.load(), nullptr);
  EXPECT_TRUE(second.Event.IsSet());
  EXPECT_TRUE(third.Event.IsSet());
}

TEST(ScriptParser, BreakpointsCountTheirPassesAndTestTheirCondition) {
  THtScriptParser parser(u"");
  THtBreakpoint passes;
  passes.PassCount = 3;
  std::vector<bool> fired;
  for (int i = 0; i < 5; ++i) fired.push_back(parser.BreakpointHit(&passes));
  // With a pass count of 3 the first two hits only count; the third and all later ones fire.
  EXPECT_EQ(fired, (std::vector<bool>{false, false, true, true, true}));
  THtBreakpoint conditional;
  conditional.Condition = u"ready";
  parser.SetVar(u"ready", Variant(false));
  EXPECT_FALSE(parser.BreakpointHit(&conditional));
  parser.SetVar(u"ready", Variant(int32_t{1}));
  // The condition has to give a Boolean: the Integer 1 does not count as true.
  EXPECT_FALSE(parser.BreakpointHit(&conditional));
  parser.SetVar(u"ready", Variant(true));
  EXPECT_TRUE(parser.BreakpointHit(&conditional));
  // Each of the three tests was counted, also the two in which the condition did not hold.
  EXPECT_EQ(conditional.Counter, 3);
}

// One situation at a checkpoint: where execution last was, where it is now, and whether the mode
// then asks for a pause.
struct TCheckpointCase {
  const char* What;
  THtScriptDebuggerMode Mode;
  // LastDepth is the depth of the call stack at the last stop. The stack is empty in these tests,
  // so 0 means the same depth and 1 means that a function has returned since.
  int32_t LastLine, LastPos, LastDepth;
  // When false, the last unit is set to null, which no current unit equals.
  bool SameUnit;
  int32_t Line, Pos;
  bool Pauses;
};

TEST(ScriptParser, TheCheckpointPausesAsTheModeSays) {
  const TCheckpointCase kCases[] = {
      {"none", THtScriptDebuggerMode::sdmNone, 3, 5, -1, true, 3, 5, false},
      {"disabled", THtScriptDebuggerMode::sdmDisabled, 3, 5, -1, true, 3, 5, false},
      {"first line", THtScriptDebuggerMode::sdmGotoFirstLine, 3, 5, -1, true, 9, 1, true},
      {"step over, same line before", THtScriptDebuggerMode::sdmStepOver, 3, 5, -1, true, 3, 4, false},
      {"step over, same line after", THtScriptDebuggerMode::sdmStepOver, 3, 5, -1, true, 3, 6, true},
      {"step over, other depth", THtScriptDebuggerMode::sdmStepOver, 3, 5, 1, true, 4, 1, false},
      {"step over, same depth", THtScriptDebuggerMode::sdmStepOver, 3, 5, 0, true, 4, 1, true},
      {"trace into, same place", THtScriptDebuggerMode::sdmTraceInto, 3, 5, -1, true, 3, 5, true},
      {"trace into, before", THtScriptDebuggerMode::sdmTraceInto, 3, 5, -1, true, 3, 4, false},
      {"trace into, other unit", THtScriptDebuggerMode::sdmTraceInto, 3, 5, -1, false, 3, 4, true},
      {"trace into, other line", THtScriptDebuggerMode::sdmTraceInto, 3, 5, -1, true, 4, 1, true},
      {"until return, deeper", THtScriptDebuggerMode::sdmUntilReturn, 3, 5, 0, true, 4, 1, false},
      {"until return, returned", THtScriptDebuggerMode::sdmUntilReturn, 3, 5, 1, true, 4, 1, true},
  };
  for (const TCheckpointCase& c : kCases) {
    // A new debugger and parser for each case, since a pause changes the mode and the record.
    TRecordingDebugger debugger;
    THtScriptParser parser(u"");
    parser.SetInstanceDebugger(&debugger);
    TScriptExpression ex(&parser);
    ex.Line = c.Line;
    ex.ScriptPos = c.Pos;
    ex.ScriptUnit = parser.MainUnit;
    parser.CurrentExpression = &ex;
    parser.FDebugLastExecutedLine = c.LastLine;
    parser.fDebugLastExecutedPos = c.LastPos;
    parser.FDebugLastStackCount = c.LastDepth;
    parser.FDebugLastExecutedUnit = c.SameUnit ? parser.MainUnit : nullptr;
    parser.SetDebuggerMode(c.Mode);
    parser.DebugCheckpoint();
    // One round of messages, because the recorder answers the first by setting sdmNone.
    const std::vector<std::string> expected =
        c.Pauses ? std::vector<std::string>{"pause", "messages", "resume"} : std::vector<std::string>{};
    EXPECT_EQ(debugger.Heard, expected) << c.What;
  }
}

TEST(ScriptParser, TheCheckpointPausesAtALineToRunToAndAtABreakpoint) {
  TRecordingDebugger debugger;
  THtScriptParser parser(u"");
  parser.SetInstanceDebugger(&debugger);
  TScriptExpression ex(&parser);
  ex.Line = 6;
  ex.ScriptUnit = parser.MainUnit;
  parser.CurrentExpression = &ex;
  parser.fDebugRuntoLine = 6;
  // The line matches but the unit does not, so the first checkpoint passes by; both have to agree.
  parser.FDebugRuntoUnit = parser.GetOrCreateUnit(u"other");
  parser.SetDebuggerMode(THtScriptDebuggerMode::sdmGotoLine);
  parser.DebugCheckpoint();
  EXPECT_TRUE(debugger.Heard.empty());
  parser.FDebugRuntoUnit = parser.MainUnit;
  parser.DebugCheckpoint();
  EXPECT_EQ(debugger.Heard, (std::vector<std::string>{"pause", "messages", "resume"}));

  // The pause before has set the mode to sdmNone, so what stops the parser from here on is the
  // breakpoint alone.
  debugger.Heard.clear();
  parser.MainUnit->fBreakpoints = std::make_unique<THtIdObjectDictionary>(4, true);
  auto* b = new THtBreakpoint;
  b->Line = 6;
  b->PassCount = 2;
  // Filed under its line number, which is how the checkpoint finds it.
  parser.MainUnit->fBreakpoints->Put(6, b);
  parser.DebugCheckpoint();
  EXPECT_TRUE(debugger.Heard.empty());
  parser.DebugCheckpoint();
  EXPECT_EQ(debugger.Heard, (std::vector<std::string>{"pause", "messages", "resume"}));
  // Disabled: no breakpoints.
  debugger.Heard.clear();
  // The breakpoint has used up its passes and would fire again, so the silence comes from the
  // mode.
  parser.SetDebuggerMode(THtScriptDebuggerMode::sdmDisabled);
  parser.DebugCheckpoint();
  EXPECT_TRUE(debugger.Heard.empty());
}

// Counts the rounds of a pause and nothing else, so that another thread may end it.
class TCountingDebugger : public THtScriptDebugger {
 public:
  // Atomic, because the paused thread counts while the other one reads.
  std::atomic<int> Rounds{0};
  void ProcessMessages(THtScriptParser*, bool) override { ++Rounds; }
};

TEST(ScriptParser, APauseEndsWhenAnotherThreadChangesTheMode) {
  TCountingDebugger debugger;
  THtScriptParser parser(u"");
  parser.SetInstanceDebugger(&debugger);
  parser.SetDebuggerMode(THtScriptDebuggerMode::sdmGotoFirstLine);
  // Started before the checkpoint, which blocks this thread until the mode changes. The other
  // thread waits for three rounds, so the pause is known to be under way when it ends it.
  std::thread resumer([&] {
    while (debugger.Rounds.load() < 3) std::this_thread::yield();
    parser.SetDebuggerMode(THtScriptDebuggerMode::sdmNone);
  });
  parser.DebugCheckpoint();
  resumer.join();
  EXPECT_GE(debugger.Rounds.load(), 3);
  EXPECT_EQ(parser.DebuggerMode(), THtScriptDebuggerMode::sdmNone);
}

TEST(ScriptParser, TheDefaultDebuggerHearsParsersWithoutTheirOwn) {
  auto* fallback = new TRecordingDebugger;
  HtSetDefaultDebugger(fallback);
  {
    // The inner block ends the parser's life before the record is compared, so that destroy is in
    // it.
    THtScriptParser parser(u"");
    parser.Run();
  }
  EXPECT_EQ(fallback->Heard, (std::vector<std::string>{"run", "stop", "destroy"}));
  // Taken away again, so that parsers of other tests do not report to this recorder.
  HtSetDefaultDebugger(nullptr);
  EXPECT_EQ(HtDefaultDebugger(), nullptr);
}

// The messages of the frame, each where it arises.
TEST(ScriptParser, MessageTable) {
  THtScriptParser parser(u"");
  parser.SetOptions({THtScriptOption::soRequireVarDeclaration});
  TLoose loose;
  const struct {
    // The actions hold the parser and loose by reference and run one after another in the loop, so
    // each must leave the parser fit for the next.
    std::function<void()> Action;
    const char* Message;
  } kCases[] = {
      {[&] {
         parser.SetDebuggerMode(THtScriptDebuggerMode::sdmPaused);
         try {
           parser.Destroy();
         } catch (...) {
           // Ends the pause before the error goes on; left paused, the shared parser would carry
           // that state into the next cases.
           parser.SetDebuggerMode(THtScriptDebuggerMode::sdmNone);
           // Passes on the same exception, so that its message can still be compared.
           throw;
         }
       },
       "Script is paused and cannot be destroyed"},
      {[&] { parser.RunFunction(u"nothing", {}); }, "Function nothing not found at line -1 \r\n"},
      {[&] { parser.RunFunctionIfExists(u"nothing", {}); }, "Script is not parsed at line -1 \r\n"},
      {[&] { parser.FindVariable(u"v", true, false); }, "Variable 'v' not declared at line 1"},
      {[&] { parser.ObjectContains(Variant(), &loose); }, "No enumerator found for class TObject at line -1 \r\n"},
  };
  for (const auto& c : kCases) EXPECT_EQ(ExceptionMessage(c.Action), c.Message);
}

}  // namespace
}  // namespace vyk::tests
