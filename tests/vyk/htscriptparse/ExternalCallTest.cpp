// External routines of shared libraries: calls through a library the tests build, the
// export name of a name clause, UTF-16 texts, ten parameters, an object result, a
// missing module retried, the host's allow-list and the document profile.
#include "vyk/htscriptparse/ExternalCall.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/support/ExceptionMessage.h"
#include "vyk/htscriptparse/ObjectHandles.h"
#include "vyk/htscriptparse/ScriptException.h"
#include "vyk/htscriptparse/ScriptExpression.h"
#include "vyk/htscriptparse/ScriptParser.h"

namespace vyk::tests {
namespace {

using namespace platform;

using ::tests::ExceptionMessage;

// Searching backwards from position 0 can match only at the very start, so this is a prefix test
// that never scans the rest of the text. An empty Prefix matches everything.
bool StartsWith(const std::string& Text, const std::string& Prefix) { return Text.rfind(Prefix, 0) == 0; }

// Each byte of the path becomes one UTF-16 unit, which gives the right text only for an ASCII
// path.
const String kLib = String(u"") + [] {
  const std::string p = TESSIVO_SCRIPT_EXTLIB;
  return String(p.begin(), p.end());
}();

// Lib goes between the quotes unescaped, so a path holding a quote would end the literal early.
// Only Add3 has a name clause; the other routines are looked up under the name they are declared
// with.
String Declarations(const String& Lib) {
  const String q = u"'" + Lib + u"'";
  return u"function Add3(a, b, c: Integer): Integer; external " + q + u" name 'AddThree';\r\n"
         u"function CompareTexts(a, b: PChar): Integer; external " + q + u";\r\n"
         u"function Weigh(a1, a2, a3, a4, a5, a6, a7, a8, a9, a10: Integer): Integer; external " + q + u";\r\n"
         u"function Flags(b: Boolean; w: SmallInt; y: Byte): Integer; external " + q + u";\r\n"
         u"function StoredObject: TObject; external " + q + u";\r\n";
}

// Parsing and compiling succeed whether or not the library is allowed or exists: the tests below
// see those errors only when a routine is evaluated.
std::unique_ptr<THtScriptParser> Parsed(const String& Lib, bool Allow) {
  auto p = std::make_unique<THtScriptParser>(Declarations(Lib));
  if (Allow) p->AllowedLibraries = {Lib};
  p->Parse();
  p->Compile();
  return p;
}

TEST(ExternalCall, AnAllowedLibrarysRoutinesAreCalled) {
  auto p = Parsed(kLib, true);
  EXPECT_EQ(VarToInteger(p->Evaluate(u"Add3(1, 2, 39)")), 42);
  // The lengths are 5 and 7 UTF-16 units, giving 10507. Counted as UTF-8 bytes they would be 6 and
  // 10, so a text passed in the wrong encoding shows up here.
  EXPECT_EQ(VarToInteger(p->Evaluate(u"CompareTexts('h\u00e9llo', 'w\u00f6rld \u4e16')")), 10000 + 5 * 100 + 7);
  // Ones in all ten places give 1 + 2 + ... + 10 = 55, and a lone 1 in the last place gives 10, so
  // a dropped or swapped argument changes the result. Ten arguments are also more than the common
  // 64-bit calling conventions pass in registers.
  EXPECT_EQ(VarToInteger(p->Evaluate(u"Weigh(1, 1, 1, 1, 1, 1, 1, 1, 1, 1)")), 55);
  EXPECT_EQ(VarToInteger(p->Evaluate(u"Weigh(0, 0, 0, 0, 0, 0, 0, 0, 0, 1)")), 10);
  // A Boolean goes as its 32-bit number (true is -1), a SmallInt as its low 16 bits.
  EXPECT_EQ(VarToInteger(p->Evaluate(u"Flags(True, 70000, 65)")), -1000000 + 4464 * 10 + 65);
  // Export names match exactly: the lower-case name is no export.
  THtScriptParser lower(u"function addthree(a, b, c: Integer): Integer; external '" + kLib + u"';");
  lower.AllowedLibraries = {kLib};
  lower.Parse();
  lower.Compile();
  EXPECT_TRUE(StartsWith(ExceptionMessage([&] { lower.Evaluate(u"addthree(1, 2, 3)"); }),
                         "Function 'addthree' not found in module '" + std::string(TESSIVO_SCRIPT_EXTLIB) + "'"));
}

TEST(ExternalCall, AnObjectResultIsALiveObjectOfTheEngine) {
  auto p = Parsed(kLib, true);
  // The loader keeps one copy of a library per process, so StoreObject called through this handle
  // sets the same state that the script's StoredObject reads.
  void* lib = dlopen(TESSIVO_SCRIPT_EXTLIB, RTLD_NOW);
  ASSERT_NE(lib, nullptr);
  auto store = reinterpret_cast<void (*)(void*)>(dlsym(lib, "StoreObject"));
  ASSERT_NE(store, nullptr);
  TObject known;
  // Asking for a handle makes the object known to the engine. The stranger below skips this step,
  // and its address is refused.
  HtObjectHandle(&known);
  store(&known);
  EXPECT_EQ(HtVarToObject(p->Evaluate(u"StoredObject()")), &known);
  // An address the engine never handed out is no object.
  TObject stranger;
  store(&stranger);
  EXPECT_TRUE(StartsWith(ExceptionMessage([&] { p->Evaluate(u"StoredObject()"); }),
                         "Function 'StoredObject' returned no known object"));
  store(nullptr);
  // A null result is a valid nil object, unlike an unknown address, which raises.
  EXPECT_EQ(HtVarToObjectOrNil(p->Evaluate(u"StoredObject()")), nullptr);
  // The object lives on the stack, so the engine must drop it before the test returns.
  HtForgetObject(&known);
  dlclose(lib);
}

TEST(ExternalCall, AMissingModuleFailsAndIsTriedAgain) {
  const String missing = u"/nonexistent/libnothing.so";
  auto p = Parsed(missing, true);
  // The second pass shows that a failed load is not remembered as a loaded module: the call tries
  // again and raises the same message.
  for (int i = 0; i < 2; ++i)
    EXPECT_TRUE(StartsWith(ExceptionMessage([&] { p->Evaluate(u"Add3(1, 2, 3)"); }),
                           "Can't load library '/nonexistent/libnothing.so'"));
  EXPECT_EQ(p->FindFunction(u"Add3")->DllInstance, 0u);
}

TEST(ExternalCall, WithoutTheHostsAllowListNothingIsLoaded) {
  auto p = Parsed(kLib, false);
  EXPECT_TRUE(StartsWith(ExceptionMessage([&] { p->Evaluate(u"Add3(1, 2, 3)"); }),
                         "External routines of library '" + std::string(TESSIVO_SCRIPT_EXTLIB) + "' are not allowed"));
  // A zero instance shows that the refusal came before the library was opened, not after.
  EXPECT_EQ(p->FindFunction(u"Add3")->DllInstance, 0u);
  // Another library listed does not let this one in.
  p->AllowedLibraries = {u"libother.so"};
  EXPECT_TRUE(StartsWith(ExceptionMessage([&] { p->Evaluate(u"Add3(1, 2, 3)"); }), "External routines of library"));
  EXPECT_EQ(p->FindFunction(u"Add3")->DllInstance, 0u);
}

TEST(ExternalCall, UnderTheDocumentProfileNothingIsLoadedWhateverTheAllowList) {
  // RTLD_NOLOAD answers a handle only if the library is already in the process. Another test may
  // have loaded it earlier, so its absence can be checked at the end only when it was absent here.
  const bool loadedBefore = dlopen(TESSIVO_SCRIPT_EXTLIB, RTLD_NOW | RTLD_NOLOAD) != nullptr;
  auto p = Parsed(kLib, true);
  // The profile is set after compiling and still takes effect, because it is consulted at the
  // call. It outranks the allow-list, which does name the library here.
  p->Profile = TScriptProfile::spDocument;
  for (int i = 0; i < 2; ++i)
    EXPECT_TRUE(StartsWith(ExceptionMessage([&] { p->Evaluate(u"Add3(1, 2, 3)"); }),
                           "External routines are not allowed in a document's script (library '" +
                               std::string(TESSIVO_SCRIPT_EXTLIB) + "')"));
  EXPECT_EQ(p->FindFunction(u"Add3")->DllInstance, 0u);
  EXPECT_EQ(p->FindFunction(u"Add3")->FuncPtr, nullptr);
  if (!loadedBefore) {
    EXPECT_EQ(dlopen(TESSIVO_SCRIPT_EXTLIB, RTLD_NOW | RTLD_NOLOAD), nullptr);
  }
  // The same parser under the script profile calls it.
  p->Profile = TScriptProfile::spScript;
  // The two refusals left nothing behind that blocks the routine: with the profile changed, the
  // same compiled parser loads the library and answers 1 + 2 + 3 = 6.
  EXPECT_EQ(VarToInteger(p->Evaluate(u"Add3(1, 2, 3)")), 6);
  // A document formula's own parser carries the profile.
  auto formula = TScriptExpression::CreateAndParse(u"value > 1", TScriptProfile::spDocument);
  EXPECT_EQ(formula->fInternalParser->Profile, TScriptProfile::spDocument);
  EXPECT_EQ(TScriptExpression::CreateAndParse(u"1 + 2")->fInternalParser->Profile, TScriptProfile::spScript);
}

// The export exists and the library is allowed, so the Double parameter alone causes the failure.
// It is raised at the call, after a successful compile.
TEST(ExternalCall, ParameterKindsOutsideTheTableAreRefused) {
  auto p = std::make_unique<THtScriptParser>(u"function AddThree(a: Double): Integer; external '" + kLib + u"';");
  p->AllowedLibraries = {kLib};
  p->Parse();
  p->Compile();
  EXPECT_TRUE(StartsWith(ExceptionMessage([&] { p->Evaluate(u"AddThree(1.5)"); }),
                         "Incorrect external function parameter type"));
}

}  // namespace
}  // namespace vyk::tests
