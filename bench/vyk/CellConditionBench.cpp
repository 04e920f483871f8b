// The conditional-format hot path: one rule compiled once, then for each of 1,000,000
// cells the cell's value made a Variant, set and the rule evaluated
// (THtCellCondition::Matches, which is SetVar and Calc). Beside it Lua 5.4 evaluates the
// same comparison per cell through a chunk compiled once, in the same program: the
// value pushed as the chunk's argument, the Boolean read back. A numeric rule over numbers and a text rule (letter case
// aside, as the document profile compares) over texts. Both report cells per second.
#include <benchmark/benchmark.h>

#include <lua.hpp>

#include <cstdint>
#include <string>
#include <vector>

#include "bench/vyk/LibraryStartup.h"
#include "platform/rtl/Variant.h"
#include "vyk/htscriptparse/CellCondition.h"

namespace {

constexpr int32_t kCells = 1000000;

std::vector<double> Numbers() {
  std::vector<double> v(kCells);
  for (int32_t i = 0; i < kCells; ++i) v[static_cast<size_t>(i)] = static_cast<double>((int64_t{i} * 7919) % 1000);
  return v;
}

std::vector<std::string> Texts() {
  static const char* const kWords[] = {"std red", "STD RED", "std green", "blue", "Std Red", ""};
  std::vector<std::string> v(kCells);
  for (int32_t i = 0; i < kCells; ++i) v[static_cast<size_t>(i)] = kWords[i % 6];
  return v;
}

// Our side: the rule compiled once, then per cell the cell's own value (a number or a
// text, as a sheet model holds it) made a Variant and Matches run (SetVar and Calc).
template <class T>
void RunVyk(benchmark::State& State, const char16_t* Operator, const char16_t* Formula, const std::vector<T>& Cells) {
  bench::StartLibrary();
  vyk::THtCellCondition rule(Operator, Formula);
  int64_t hits = 0;
  for (auto _ : State) {
    for (const T& v : Cells) hits += rule.Matches(platform::Variant(v));
  }
  benchmark::DoNotOptimize(hits);
  State.SetItemsProcessed(State.iterations() * kCells);
}

// Lua's side: the chunk compiled once, called per cell with the value pushed by Push.
template <class T, class TPush>
void RunLua(benchmark::State& State, const char* Chunk, const std::vector<T>& Cells, TPush Push) {
  lua_State* L = luaL_newstate();
  luaL_openlibs(L);
  luaL_loadstring(L, Chunk);
  int64_t hits = 0;
  for (auto _ : State) {
    for (const T& v : Cells) {
      lua_pushvalue(L, -1);
      Push(L, v);
      lua_call(L, 1, 1);
      hits += lua_toboolean(L, -1);
      lua_pop(L, 1);
    }
  }
  benchmark::DoNotOptimize(hits);
  lua_close(L);
  State.SetItemsProcessed(State.iterations() * kCells);
}

void BM_VykCellConditionNumbers(benchmark::State& state) {
  RunVyk(state, u"greaterThan", u"500", Numbers());
}
BENCHMARK(BM_VykCellConditionNumbers)->Unit(benchmark::kMillisecond);

void BM_LuaCellConditionNumbers(benchmark::State& state) {
  RunLua(state, "local value = ... return value > 500", Numbers(), [](lua_State* L, double v) { lua_pushnumber(L, v); });
}
BENCHMARK(BM_LuaCellConditionNumbers)->Unit(benchmark::kMillisecond);

void BM_VykCellConditionTexts(benchmark::State& state) {
  std::vector<platform::String> cells;
  for (const std::string& c : Texts()) cells.push_back(platform::Utf8ToString(c));
  RunVyk(state, u"equal", u"\"std red\"", cells);
}
BENCHMARK(BM_VykCellConditionTexts)->Unit(benchmark::kMillisecond);

void BM_LuaCellConditionTexts(benchmark::State& state) {
  RunLua(state, "local value = ... return string.lower(value) == 'std red'", Texts(),
         [](lua_State* L, const std::string& v) { lua_pushlstring(L, v.data(), v.size()); });
}
BENCHMARK(BM_LuaCellConditionTexts)->Unit(benchmark::kMillisecond);

}  // namespace
