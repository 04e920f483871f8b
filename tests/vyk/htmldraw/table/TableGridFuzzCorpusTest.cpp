// Replays the table grid fuzz corpus (row groups in any order, huge and odd spans, col
// spans past the column limit, nested and hidden tables, broken markup, wide and long
// grids) through the fuzz target's own entry.
#include <gtest/gtest.h>

#include "fuzz/TableGridFuzzEntry.h"
#include "tests/support/TestSupport.h"

namespace vyk::tests {
namespace {

TEST(TableGridFuzzCorpus, EveryFileKeepsTheInvariants) {
  EXPECT_GE(::tests::ReplayFuzzCorpus(::tests::DataDir() / "fuzz" / "table-grid", fuzz::TableGridForFuzzing), 11);
}

}  // namespace
}  // namespace vyk::tests
