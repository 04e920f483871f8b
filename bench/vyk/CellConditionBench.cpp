// The conditional-format hot path: one rule compiled once, then for each of 1,000,000
// cells the cell's value set and the rule evaluated (THtCellCondition::Matches, which is
// SetVar and Calc). Beside it Lua 5.4 evaluates the same comparison per cell through a
// chunk compiled once, in the same program: the value passed as the chunk's argument,
// the Boolean read back. A numeric rule over numbers and a text rule (letter case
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

void BM_VykCellConditionNumbers(benchmark::State& state) {
  bench::StartLibrary();
  const std::vector<double> cells = Numbers();
  std::vector<platform::Variant> values(cells.begin(), cells.end());
  vyk::THtCellCondition rule(u"greaterThan", u"500");
  int64_t hits = 0;
  for (auto _ : state) {
    for (const platform::Variant& v : values) hits += rule.Matches(v);
  }
  benchmark::DoNotOptimize(hits);
  state.SetItemsProcessed(state.iterations() * kCells);
}
BENCHMARK(BM_VykCellConditionNumbers)->Unit(benchmark::kMillisecond);

void BM_LuaCellConditionNumbers(benchmark::State& state) {
  const std::vector<double> cells = Numbers();
  lua_State* L = luaL_newstate();
  luaL_loadstring(L, "local value = ... return value > 500");
  int64_t hits = 0;
  for (auto _ : state) {
    for (double v : cells) {
      lua_pushvalue(L, -1);
      lua_pushnumber(L, v);
      lua_call(L, 1, 1);
      hits += lua_toboolean(L, -1);
      lua_pop(L, 1);
    }
  }
  benchmark::DoNotOptimize(hits);
  lua_close(L);
  state.SetItemsProcessed(state.iterations() * kCells);
}
BENCHMARK(BM_LuaCellConditionNumbers)->Unit(benchmark::kMillisecond);

void BM_VykCellConditionTexts(benchmark::State& state) {
  bench::StartLibrary();
  const std::vector<std::string> cells = Texts();
  std::vector<platform::Variant> values;
  for (const std::string& c : cells) values.emplace_back(platform::Utf8ToString(c));
  vyk::THtCellCondition rule(u"equal", u"\"std red\"");
  int64_t hits = 0;
  for (auto _ : state) {
    for (const platform::Variant& v : values) hits += rule.Matches(v);
  }
  benchmark::DoNotOptimize(hits);
  state.SetItemsProcessed(state.iterations() * kCells);
}
BENCHMARK(BM_VykCellConditionTexts)->Unit(benchmark::kMillisecond);

void BM_LuaCellConditionTexts(benchmark::State& state) {
  const std::vector<std::string> cells = Texts();
  lua_State* L = luaL_newstate();
  luaL_openlibs(L);
  luaL_loadstring(L, "local value = ... return string.lower(value) == 'std red'");
  int64_t hits = 0;
  for (auto _ : state) {
    for (const std::string& v : cells) {
      lua_pushvalue(L, -1);
      lua_pushlstring(L, v.data(), v.size());
      lua_call(L, 1, 1);
      hits += lua_toboolean(L, -1);
      lua_pop(L, 1);
    }
  }
  benchmark::DoNotOptimize(hits);
  lua_close(L);
  state.SetItemsProcessed(state.iterations() * kCells);
}
BENCHMARK(BM_LuaCellConditionTexts)->Unit(benchmark::kMillisecond);

}  // namespace
