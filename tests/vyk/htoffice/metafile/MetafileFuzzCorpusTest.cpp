// Replays the metafile converter's fuzz corpus (the fixture pictures, hostile headers
// and records, inputs the fuzzer grew, and every input it found a fault with) through
// the fuzz target's own entry.
#include <gtest/gtest.h>

#include "fuzz/MetafileFuzzEntry.h"
#include "tests/support/TestSupport.h"

namespace tests::metafile {
namespace {

TEST(MetafileFuzzCorpus, EveryFileKeepsTheInvariants) {
  EXPECT_GE(ReplayFuzzCorpus(DataDir() / "fuzz" / "metafile", fuzz::MetafileForFuzzing), 57);
}

// The entry's own well-formedness check catches what it is there for.
TEST(MetafileFuzzCorpus, TheXmlCheckFindsFaults) {
  EXPECT_EQ(fuzz::XmlFault(u"<svg a=\"1\"><text x=\"&amp;&#39;\">a&lt;b</text><path d=\"M0 0\"/></svg>"), "");
  for (const char16_t* bad : {u"<svg><text></svg>", u"<svg a=1></svg>", u"<svg>&nbsp;</svg>", u"<svg>&#1;</svg>",
                              u"<svg a=\"<\"></svg>", u"<svg>\u0001</svg>", u"<svg>\xD800</svg>", u"<svg>",
                              u"<svg a=\"x></svg>", u"<svg></text>"})
    EXPECT_NE(fuzz::XmlFault(bad), "") << platform::StringToUtf8(bad);
}

}  // namespace
}  // namespace tests::metafile
