// Runs one script file through the engine, as a host does: a parser over the text,
// parsed and run. For trying the engine and for the tests' and benchmarks' programs.
//   bench_RunScript <script> [--units=folder] [--print=name,...] [--allow-host=host ...] [name=value ...]
// Each name=value sets that global after parsing, before the run, as an Integer when the value reads as
// one and as a string otherwise. --units names the folder the host serves unit texts from:
// a unit X is the file x.pas there (names of letters, digits and underscores only, so a
// script cannot reach another path). --print writes each named global after the run, one
// name=value a line, as the host reads it. --allow-host names a host the script's HTTP
// clients may reach (repeatable; "*" for any): the program's network configuration, so
// without one a script reaches no host at all. Exit code 0 when the script ran, 1 with the
// message on standard error when it raised, 2 on wrong arguments or a file that cannot be
// read.
#include <cctype>
#include <cstdio>
#include <exception>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/net/NetSession.h"
#include "platform/rtl/Startup.h"
#include "platform/rtl/String.h"
#include "platform/rtl/Variant.h"
#include "vyk/htscriptparse/ScriptHostUnits.h"
#include "vyk/htscriptparse/ScriptParser.h"

#ifdef TESSIVO_ICU_UC_SONAME
#include "bench/vyk/RunScriptIcu.h"
#endif

namespace {

platform::Variant ArgumentValue(const std::string& Text) {
  if (!Text.empty() && Text.size() < 10 && Text.find_first_not_of("-0123456789") == std::string::npos &&
      Text.find('-', 1) == std::string::npos && Text != "-")
    return platform::Variant(static_cast<int32_t>(std::stol(Text)));
  return platform::Variant(platform::Utf8ToString(Text));
}

// The host's unit lookup: only plain unit names, only inside the named folder.
bool ReadUnit(const std::string& Folder, const platform::String& Name, platform::String& Text) {
  std::string file = platform::StringToUtf8(Name);
  if (file.empty() || file.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_") !=
                          std::string::npos)
    return false;
  for (char& c : file) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::ifstream in(Folder + "/" + file + ".pas", std::ios::binary);
  if (!in) return false;
  std::ostringstream text;
  text << in.rdbuf();
  Text = platform::Utf8ToString(text.str());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <script> [--units=folder] [--print=name,...] [--allow-host=host ...] [name=value ...]\n", argv[0]);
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
  startup.Add(vyk::ScriptHostStartupUnits());
  // However the run ends, the units are finalised before the process ends, as the
  // conversion program's are: the engine's tables are freed, not left to the exit (where
  // a sanitizer build's leak check cannot follow the pointers they pack).
  struct TFinalizeAtEnd {
    platform::StartupList& List;
    ~TFinalizeAtEnd() { List.Finalize(); }
  } finalizeAtEnd{startup};
  try {
    startup.Initialize();
    std::vector<std::string> printed;
    std::vector<std::pair<std::string, std::string>> assigned;
    std::string units;
    platform::net::TNetConfiguration net;
    for (int i = 2; i < argc; ++i) {
      const std::string a = argv[i];
      if (a.rfind("--print=", 0) == 0) {
        std::stringstream names(a.substr(8));
        for (std::string n; std::getline(names, n, ',');)
          if (!n.empty()) printed.push_back(n);
        continue;
      }
      if (a.rfind("--units=", 0) == 0) {
        units = a.substr(8);
        continue;
      }
      if (a.rfind("--allow-host=", 0) == 0) {
        if (a.size() == 13) {
          std::fprintf(stderr, "--allow-host names no host\n");
          return 2;
        }
        net.AllowedHosts.push_back(a.substr(13));
        continue;
      }
      const size_t eq = a.find('=');
      if (eq == std::string::npos || eq == 0) {
        std::fprintf(stderr, "not a name=value argument: %s\n", argv[i]);
        return 2;
      }
      assigned.emplace_back(a.substr(0, eq), a.substr(eq + 1));
    }
    platform::net::SetNetConfiguration(std::move(net));
    vyk::THtScriptParser parser(platform::Utf8ToString(text.str()));
    if (!units.empty())
      parser.SetOnGetUnit([&units](vyk::THtScriptParser*, const platform::String& Name, platform::String& Text) {
        return ReadUnit(units, Name, Text);
      });
    // After the declarations, so that an argument overrides a global's initial value.
    parser.Parse();
    for (const auto& [name, value] : assigned) parser.SetVar(platform::Utf8ToString(name), ArgumentValue(value));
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
