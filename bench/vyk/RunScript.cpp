// Runs one script file through the engine, as a host does: a parser over the text,
// parsed and run. For trying the engine and for the tests' and benchmarks' programs.
//   bench_RunScript <script> [--print=name,...] [name=value ...]
// Each name=value sets that global after parsing, before the run, as an Integer when the value reads as
// one and as a string otherwise. --print writes each named global after the run, one
// name=value a line, as the host reads it. Exit code 0 when the script ran, 1 with the
// message on standard error when it raised, 2 on wrong arguments or a file that cannot be
// read.
#include <cstdio>
#include <exception>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/Startup.h"
#include "platform/rtl/String.h"
#include "platform/rtl/Variant.h"
#include "vyk/Units.h"
#include "vyk/htscriptparse/ScriptParser.h"

namespace {

platform::Variant ArgumentValue(const std::string& Text) {
  if (!Text.empty() && Text.size() < 10 && Text.find_first_not_of("-0123456789") == std::string::npos &&
      Text.find('-', 1) == std::string::npos && Text != "-")
    return platform::Variant(static_cast<int32_t>(std::stol(Text)));
  return platform::Variant(platform::Utf8ToString(Text));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <script> [name=value ...]\n", argv[0]);
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    return 2;
  }
  std::ostringstream text;
  text << in.rdbuf();
  platform::StartupList startup;
  startup.Add(vyk::StartupUnits());
  try {
    startup.Initialize();
    vyk::THtScriptParser parser(platform::Utf8ToString(text.str()));
    // After the declarations, so that an argument overrides a global's initial value.
    parser.Parse();
    std::vector<std::string> printed;
    for (int i = 2; i < argc; ++i) {
      const std::string a = argv[i];
      if (a.rfind("--print=", 0) == 0) {
        std::stringstream names(a.substr(8));
        for (std::string n; std::getline(names, n, ',');)
          if (!n.empty()) printed.push_back(n);
        continue;
      }
      const size_t eq = a.find('=');
      if (eq == std::string::npos || eq == 0) {
        std::fprintf(stderr, "not a name=value argument: %s\n", argv[i]);
        return 2;
      }
      parser.SetVar(platform::Utf8ToString(a.substr(0, eq)), ArgumentValue(a.substr(eq + 1)));
    }
    parser.Run();
    for (const std::string& n : printed)
      std::printf("%s=%s\n", n.c_str(),
                  platform::StringToUtf8(platform::VarToString(parser.GetVar(platform::Utf8ToString(n)))).c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
