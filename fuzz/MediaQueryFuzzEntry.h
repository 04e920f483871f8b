// The media query parser's fuzz entry, shared by the libFuzzer target and the test that
// replays the corpus; header-only. The same text also goes through the @supports
// condition reader, the other parser of conditional rule preludes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/BaseFuzzInput.h"
#include "vyk/htcssmedia/HtMediaQuery.h"
#include "vyk/htcsssupports/Supports.h"

namespace fuzz {

inline std::string MediaQueryForFuzzing(const uint8_t* Data, size_t Size) {
  using namespace vyk;
  const platform::String text = BaseFuzzText(Data, Size);
  const std::unique_ptr<THtMediaQuery> query = ParseMediaQuery(text);
  if (!query) return "no query object";
  if (query->FEmptyList && !query->FQueries.empty()) return "an empty list with queries";
  static constexpr THtMediaEnv kEnvs[] = {
      {hmmScreen, 800, 600, 0, 0, 0},     {hmmPrint, 794, 0, 0, 0, 0},     {hmmScreen, 600, 600, 1920, 1080, 2},
      {hmmScreen, 0, 0, 0, 0, 0},         {hmmPrint, 1200, 300, 0, 0, 0.5}, {hmmScreen, -5, -5, -5, -5, -1}};
  for (const THtMediaEnv& env : kEnvs) {
    const bool answer = query->Matches(env);
    if (query->FEmptyList && !answer) return "an empty list that does not match";
    if (!query->UsesSize()) {
      // A list that reads no size answers the same for every size.
      THtMediaEnv other = env;
      other.W = env.W + 333;
      other.H = env.H + 77;
      other.DW = 4000;
      other.DH = 10;
      if (query->Matches(other) != answer) return "a list without sizes depends on the size";
    }
  }
  SupportsCondition(text);
  return {};
}

}  // namespace fuzz
