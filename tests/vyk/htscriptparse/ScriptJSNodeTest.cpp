// The JavaScript written for every program of the program set runs under Node.js and
// leaves the globals as the engine's own run leaves them (or fails where the engine's
// run fails). The programs whose meaning JavaScript does not keep are listed with why.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/rtl/String.h"
#include "platform/rtl/Variant.h"
#include "tests/support/TestSupport.h"
#include "vyk/htscriptparse/ExVariable.h"
#include "vyk/htscriptparse/ScriptJS.h"
#include "vyk/htscriptparse/ScriptParser.h"

namespace vyk::tests {
namespace {

using namespace platform;
namespace fs = std::filesystem;

// Programs whose translation does not print what the engine prints, and why.
const std::map<std::string, std::string> kUntranslatable = {
    {"casetry.pas", "integer division by zero raises in the script; JavaScript's (1 / 0|0) is 0"},
    {"functions.pas", "var parameters and parameter defaults have no JavaScript form"},
    {"raises.pas", "its division by zero raises in the script, not in JavaScript"},
    {"arith.pas", "calls built-in routines (Abs, Odd, Sqr), which have no JavaScript form"},
    {"consts.pas", "calls IntToStr and reads MaxInt, which have no JavaScript form"},
    {"loops.pas", "calls the built-in Odd, which has no JavaScript form"},
    {"raising.pas", "calls IntToStr and raises Exception objects, which have no JavaScript form"},
    {"reals.pas", "calls FloatToStr, FormatFloat, Round, Sqrt and Trunc, which have no JavaScript form"},
    {"strings.pas", "calls Copy, Length, Pos, Trim, the case routines and the number conversions"},
    {"text.pas", "calls Chr, Ord, Length, Pos and IntToStr, which have no JavaScript form"},
};

// What the runner is given on the command line (name=value), by program.
const std::map<std::string, std::vector<std::pair<const char16_t*, int32_t>>> kArguments = {
    {"raises.pas", {{u"n", 50}}},
};

// Neither run may hang the suite: the engine's has budgets, Node's a time limit.
constexpr int64_t kEngineSteps = 50'000'000;
constexpr int64_t kEngineMs = 20'000;

struct TRun {
  bool Failed = false;
  std::string Printed;
  std::string Error;
};

// A global's value before the run as a JavaScript literal; empty for none.
std::string Literal(const Variant& V) {
  if (V.IsEmpty() || V.IsNull()) return {};
  if (V.IsText()) return StringToUtf8(HtJSStringLiteral(VarToString(V)));
  if (V.VType() == varBoolean) return VarToBoolean(V) ? "true" : "false";
  if (V.VType() == 2 || V.VType() == 3 || (V.VType() >= 16 && V.VType() <= 20) || V.VType() == 5 || V.VType() == 4)
    return StringToUtf8(VarToString(V));
  return {};
}

std::string RunNode(const fs::path& Dir, const std::string& Program) {
  const fs::path script = Dir / "program.js";
  const fs::path out = Dir / "out.txt";
  ::tests::WriteFileText(script, Program);
  const std::string command = "timeout 30 node " + script.string() + " > " + out.string() + " 2>&1";
  const int rc = std::system(command.c_str());
  std::string printed = ::tests::ReadFileText(out);
  if (rc != 0) printed += "\n(node exit code " + std::to_string(rc) + ")";
  return printed;
}

TEST(ScriptJSNode, ProgramSetRunsAlike) {
  ASSERT_EQ(std::system("node --version > /dev/null 2>&1"), 0) << "nodejs is installed by scripts/setup.sh";
  std::vector<fs::path> programs;
  for (const auto& e : fs::directory_iterator(::tests::DataDir() / "script" / "programs"))
    if (e.path().extension() == ".pas") programs.push_back(e.path());
  std::sort(programs.begin(), programs.end());
  ASSERT_GE(programs.size(), 3u);
  ::tests::TempDir dir;
  int alike = 0;
  for (const fs::path& file : programs) {
    const std::string name = file.filename().string();
    SCOPED_TRACE(name);
    THtScriptParser parser(Utf8ToString(::tests::ReadFileText(file)));
    // As the runner serves them: a unit is the file of its name in the units folder.
    parser.SetOnGetUnit([&file](THtScriptParser*, const String& Unit, String& Text) {
      const fs::path path = file.parent_path() / "units" / (StringToUtf8(LowerCase(Unit)) + ".pas");
      if (!fs::exists(path)) return false;
      Text = Utf8ToString(::tests::ReadFileText(path));
      return true;
    });
    parser.Parse();
    if (auto a = kArguments.find(name); a != kArguments.end())
      for (const auto& [var, value] : a->second) parser.SetVar(var, Variant(value));
    parser.Compile();
    parser.StepBudget = kEngineSteps;
    parser.TimeBudgetMs = kEngineMs;
    std::string js;
    std::string refused;
    try {
      js = StringToUtf8(parser.AsJScript());
    } catch (const std::exception& e) {
      refused = e.what();
    }
    // The globals as the run starts declared with their values; every global that
    // holds no object afterwards printed as the host reads it. The host's objects (the
    // console, the scripter) and the exceptions a handler names are no values to compare.
    std::string prelude;
    std::vector<TExVariable*> globals;
    for (int32_t i = 0; i < parser.Vars->Count(); ++i) {
      TExVariable* v = parser.Vars->GetVar(i);
      if (v->IsObject()) continue;
      const std::string value = Literal(v->FValue);
      prelude += "var " + StringToUtf8(HtJSName(v->Name)) + (value.empty() ? "" : " = " + value) + ";\n";
      globals.push_back(v);
    }
    TRun engine;
    std::string show;
    try {
      parser.Run();
      for (TExVariable* v : globals) {
        if (v->IsObject()) continue;
        const std::string n = StringToUtf8(HtJSName(v->Name));
        engine.Printed += n + "=" + StringToUtf8(VarToString(v->FValue)) + "\n";
        show += "console.log('" + n + "=' + $show(" + n + "));\n";
      }
    } catch (const std::exception& e) {
      engine.Failed = true;
      engine.Error = e.what();
    }
    const bool listed = kUntranslatable.count(name) != 0;
    if (!refused.empty()) {
      EXPECT_TRUE(listed) << "refused: " << refused;
      continue;
    }
    // The main block runs as the module's own code, so that its globals and loop
    // variables are the module's variables and an exit is a return from the module.
    const std::string program =
        prelude +
        "function $show(v) { return v === undefined || v === null ? '' : typeof v === 'boolean' ? (v ? 'True' : "
        "'False') : String(v); }\n"
        "var $failed = false;\n"
        "process.on('uncaughtException', function () { $failed = true; });\n"
        "process.on('exit', function () {\nif ($failed) console.log('(raised)'); else {\n" +
        show + "}\n});\n" + js + "\n";
    const std::string node = RunNode(dir.Path(), program);
    const std::string expected = engine.Failed ? "(raised)\n" : engine.Printed;
    if (listed) {
      EXPECT_NE(node, expected) << "runs alike now: take it off the list";
    } else {
      EXPECT_EQ(node, expected) << engine.Error << "\n" << program;
      ++alike;
    }
  }
  EXPECT_GE(alike, 1);
}

}  // namespace
}  // namespace vyk::tests
