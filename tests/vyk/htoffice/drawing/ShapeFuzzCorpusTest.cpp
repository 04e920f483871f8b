// Replays the shape geometry fuzz corpus (every preset as the library hands it and as a
// document's custom geometry, with moved adjust values, and hostile geometries) through
// the fuzz target's own entry.
#include <gtest/gtest.h>

#include "fuzz/ShapeGeometryFuzzEntry.h"
#include "tests/support/TestSupport.h"

namespace tests::drawing {
namespace {

TEST(ShapeGeometryFuzzCorpus, EveryFileKeepsTheInvariants) {
  EXPECT_GE(ReplayFuzzCorpus(DataDir() / "fuzz" / "shape-geometry", fuzz::ShapeGeometryForFuzzing), 382);
}

// The entry's checks catch what they are there for.
TEST(ShapeGeometryFuzzCorpus, TheChecksFindFaults) {
  EXPECT_EQ(fuzz::PathDataFault(u"<path d=\"M0 0 1.5 -2A1 1 0 1 1 3 3Q 1 1 2 2 C 1 1 ,2 2 ,3 3 z \"/>"), "");
  for (const char16_t* bad :
       {u"<path d=\"M0 nan\"/>", u"<path d=\"M1e+30 0\"/>", u"<path d=\"M0 0\"/><path d=\"Minf\"/>"})
    EXPECT_NE(fuzz::PathDataFault(bad), "") << platform::StringToUtf8(bad);
  // Damage is an answer, not a fault.
  const std::string unknown =
      std::string(1, '\1') + "<a:custGeom><a:gdLst><a:gd name=\"g\" fmla=\"foo\"/></a:gdLst></a:custGeom>";
  EXPECT_EQ(fuzz::ShapeGeometryForFuzzing(reinterpret_cast<const uint8_t*>(unknown.data()), unknown.size()), "");
}

}  // namespace
}  // namespace tests::drawing
