// The script engine beside Lua 5.4 on the same algorithms, each run as a whole process:
// bench_RunScript over the Pascal text, lua5.4 over the Lua text (tests/data/script/bench/).
// Recursion (Fibonacci of 24, and of 32), loops with arithmetic, string building, array
// reads and writes (a[i] := a[i] + i), a sieve to 10^6 and a plain integer loop. lua5.4
// is the benchmark's own peer: scripts/bench-script.sh installs it when missing.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <vector>

extern char** environ;

namespace {

const std::string kFolder = std::string(TESSIVO_SOURCE_DIR) + "/tests/data/script/bench/";
const char* const kNames[] = {"recursion", "loops", "strings", "arrays", "sieve", "fib", "intloop"};
constexpr int kPrograms = sizeof(kNames) / sizeof(kNames[0]);

// Runs the program with its arguments, its output to /dev/null; false when it fails.
bool RunProcess(std::vector<std::string> Args) {
  std::vector<char*> argv;
  for (std::string& a : Args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return false;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void BM_RunScript(benchmark::State& state) {
  const std::string name = kNames[state.range(0)];
  state.SetLabel(name);
  for (auto _ : state)
    if (!RunProcess({TESSIVO_RUNSCRIPT, kFolder + name + ".pas", "--print=r", "--time-ms=0"}))
      state.SkipWithError("failed");
}
BENCHMARK(BM_RunScript)->DenseRange(0, kPrograms - 1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Lua(benchmark::State& state) {
  const std::string name = kNames[state.range(0)];
  state.SetLabel(name);
  for (auto _ : state)
    if (!RunProcess({"lua5.4", kFolder + name + ".lua"}))
      state.SkipWithError("lua5.4 failed or is missing (scripts/bench-script.sh installs it)");
}
BENCHMARK(BM_Lua)->DenseRange(0, kPrograms - 1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
