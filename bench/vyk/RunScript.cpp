// Runs one script file through the engine, as a host does: a parser over the text,
// parsed and run, then its asynchronous calls and timers drained until none is pending.
// For trying the engine and for the tests' and benchmarks' programs; --help says how.
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <exception>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/net/NetSession.h"
#include "platform/rtl/Startup.h"
#include "platform/rtl/String.h"
#include "platform/rtl/Variant.h"
#include "vyk/htmlani/MainThreadQueue.h"
#include "vyk/htscriptparse/ScriptException.h"
#include "vyk/htscriptparse/ScriptGlobal.h"
#include "vyk/htscriptparse/ScriptHostUnits.h"
#include "vyk/htscriptparse/ScriptParser.h"

#ifdef TESSIVO_ICU_UC_SONAME
#include "bench/vyk/RunScriptIcu.h"
#endif

namespace {

// What a run may take when the command line names no time budget: a loop that never
// ends stops here instead of running for ever.
constexpr int64_t kDefaultTimeMs = 10000;

// The exit codes.
constexpr int kRan = 0;
constexpr int kRaised = 1;
constexpr int kWrongArguments = 2;
constexpr int kStoppedAtALimit = 3;

constexpr const char* kUsage =
    "usage: %s <script> [options] [name=value ...]\n"
    "Runs the script's main block, then its asynchronous calls and timers until none is pending.\n"
    "  name=value        sets that global after parsing, before the run: an Integer when the\n"
    "                    value reads as one, a string otherwise\n"
    "  --print=name,...  writes each named global after the run, one name=value a line\n"
    "                    (Null as Null)\n"
    "  --units=folder    the folder units come from: unit X is the file x.pas there (names of\n"
    "                    letters, digits and underscores only); without it uses finds no unit\n"
    "  --allow-host=host a host the script's HTTP clients may reach (repeatable; * for any);\n"
    "                    without one the script reaches no host\n"
    "  --time-ms=N       milliseconds the script and its pending calls may take together\n"
    "                    (default %lld; 0 runs without a time budget)\n"
    "  --steps=N         loop passes and statements they may take together (default: no bound;\n"
    "                    0 too)\n"
    "  --help            this text\n"
    "Options that take a number may also take it as the next argument (--steps 1000).\n"
    "Exit code: 0 ran; 1 raised, or an asynchronous call failed (the message on standard error);\n"
    "2 wrong arguments or a file that cannot be read; 3 stopped at one of its limits (time,\n"
    "steps, call depth, the length of a text, an array or a list).\n";

platform::Variant ArgumentValue(const std::string& Text) {
  if (!Text.empty() && Text.size() < 10 && Text.find_first_not_of("-0123456789") == std::string::npos &&
      Text.find('-', 1) == std::string::npos && Text != "-")
    return platform::Variant(static_cast<int32_t>(std::stol(Text)));
  return platform::Variant(platform::Utf8ToString(Text));
}

// A budget's number: decimal digits only, at most 18 of them.
bool ReadBudget(const std::string& Text, int64_t& Value) {
  if (Text.empty() || Text.size() > 18 || Text.find_first_not_of("0123456789") != std::string::npos) return false;
  Value = std::stoll(Text);
  return true;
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

// An engine message without the line break and empty call stack that may end it.
std::string Trimmed(std::string_view Message) {
  while (!Message.empty() && (Message.back() == ' ' || Message.back() == '\r' || Message.back() == '\n'))
    Message.remove_suffix(1);
  return std::string(Message);
}

// A global as --print writes it.
std::string PrintedValue(const platform::Variant& V) {
  if (V.IsNull()) return "Null";
  return platform::StringToUtf8(platform::VarToString(V));
}

// Wakes the drain when work is queued. Shared with the queue's wake call, which may
// still run on a worker after the drain has detached it.
struct TPump {
  std::mutex Lock;
  std::condition_variable Woken;
  bool Posted = false;
};

// Runs the completion and timer functions the script's asynchronous calls queue, until
// none is pending, or until the run's deadline (0 for none) passes: false then.
bool DrainPendingCalls(vyk::THtScriptParser& Parser, int64_t Deadline) {
  vyk::THtMainThreadQueue& queue = vyk::THtMainThreadQueue::Instance();
  auto pump = std::make_shared<TPump>();
  queue.AttachHost([pump] {
    std::lock_guard lock(pump->Lock);
    pump->Posted = true;
    pump->Woken.notify_one();
  });
  bool done = true;
  for (;;) {
    {
      std::lock_guard lock(pump->Lock);
      pump->Posted = false;
    }
    queue.Drain();
    if (Parser.ThreadCount() == 0 && queue.Pending() == 0) break;
    std::unique_lock lock(pump->Lock);
    if (Deadline == 0) {
      pump->Woken.wait(lock, [&] { return pump->Posted; });
      continue;
    }
    const int64_t left = Deadline - vyk::THtScriptParser::SteadyMilliseconds();
    if (left <= 0 || !pump->Woken.wait_for(lock, std::chrono::milliseconds(left), [&] { return pump->Posted; })) {
      done = false;
      break;
    }
  }
  queue.AttachHost({});
  return done;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h")) {
    std::printf(kUsage, argv[0], static_cast<long long>(kDefaultTimeMs));
    return kRan;
  }
  if (argc < 2) {
    std::fprintf(stderr, kUsage, argv[0], static_cast<long long>(kDefaultTimeMs));
    return kWrongArguments;
  }
  std::vector<std::string> printed;
  std::vector<std::pair<std::string, std::string>> assigned;
  std::string units;
  platform::net::TNetConfiguration net;
  int64_t timeMs = kDefaultTimeMs;
  int64_t steps = 0;
  bool timeGiven = false;
  for (int i = 2; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      std::printf(kUsage, argv[0], static_cast<long long>(kDefaultTimeMs));
      return kRan;
    }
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
        return kWrongArguments;
      }
      net.AllowedHosts.push_back(a.substr(13));
      continue;
    }
    if (a == "--time-ms" || a == "--steps" || a.rfind("--time-ms=", 0) == 0 || a.rfind("--steps=", 0) == 0) {
      const size_t eq = a.find('=');
      const std::string option = a.substr(0, eq);
      std::string number;
      if (eq != std::string::npos) {
        number = a.substr(eq + 1);
      } else if (i + 1 < argc) {
        number = argv[++i];
      }
      int64_t value = 0;
      if (!ReadBudget(number, value)) {
        std::fprintf(stderr, "%s takes a whole number of 0 or more: %s\n", option.c_str(), number.c_str());
        return kWrongArguments;
      }
      if (option == "--time-ms") {
        timeMs = value;
        timeGiven = true;
      } else {
        steps = value;
      }
      continue;
    }
    const size_t eq = a.find('=');
    if (a.rfind("--", 0) == 0 || eq == std::string::npos || eq == 0) {
      std::fprintf(stderr, "not a name=value argument: %s (--help lists the options)\n", argv[i]);
      return kWrongArguments;
    }
    assigned.emplace_back(a.substr(0, eq), a.substr(eq + 1));
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    return kWrongArguments;
  }
  std::ostringstream text;
  text << in.rdbuf();
  // The runner's own default says how to lift it: the user did not ask for it.
  const std::string lift = timeGiven ? std::string() : "\n(the runner's default time budget; --time-ms=0 runs without one)";
  platform::StartupList startup;
  startup.Add(vyk::ScriptHostStartupUnits());
  int code = kRan;
  try {
    startup.Initialize();
    platform::net::SetNetConfiguration(std::move(net));
    // The built-in library first: a parser made before it exists finds no TObject.Create.
    vyk::HtScriptGlobal();
    vyk::THtScriptParser parser(platform::Utf8ToString(text.str()));
    if (!units.empty())
      parser.SetOnGetUnit([&units](vyk::THtScriptParser*, const platform::String& Name, platform::String& Text) {
        return ReadUnit(units, Name, Text);
      });
    // One budget for the script and everything it leaves pending.
    parser.TimeBudgetMs = timeMs;
    parser.StepBudget = steps;
    parser.BudgetSpansRuns = true;
    code = [&] {
      try {
        // After the declarations, so that an argument overrides a global's initial value.
        parser.Parse();
        for (const auto& [name, value] : assigned) parser.SetVar(platform::Utf8ToString(name), ArgumentValue(value));
        parser.Run();
        if (!DrainPendingCalls(parser, parser.FDeadline)) {
          std::fprintf(stderr, "The script runs longer than %lld ms; pending asynchronous calls and timers: %d%s\n",
                       static_cast<long long>(timeMs), parser.ThreadCount(), lift.c_str());
          return kStoppedAtALimit;
        }
      } catch (const vyk::EHtScriptLimitError& e) {
        const bool time = std::string_view(e.what()).starts_with("The script runs longer than");
        std::fprintf(stderr, "%s%s\n", Trimmed(e.what()).c_str(), time ? lift.c_str() : "");
        return kStoppedAtALimit;
      }
      // A completion or timer function stopped at the budget has been reported like a
      // failure; the budget is what stopped it.
      const bool spent = (steps > 0 && parser.FStepsTaken >= steps) ||
                         (parser.FDeadline != 0 && vyk::THtScriptParser::SteadyMilliseconds() >= parser.FDeadline);
      for (const std::string& n : printed)
        std::printf("%s=%s\n", n.c_str(), PrintedValue(parser.GetVar(platform::Utf8ToString(n))).c_str());
      if (parser.FAsyncFailures > 0) return spent ? kStoppedAtALimit : kRaised;
      return kRan;
    }();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", Trimmed(e.what()).c_str());
    code = kRaised;
  }
  // The parser is gone; the global parser and the units go before the process ends.
  startup.Finalize();
  return code;
}
