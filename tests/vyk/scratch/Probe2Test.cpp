#include <gtest/gtest.h>
#include <cstdio>
#include "tests/vyk/htmlparser/TreeDump.h"
#include "vyk/htmlpars/HtmlNode.h"
namespace vyk::testing {
TEST(Probe2, Cases) {
  const char* cases[] = {"<dd<table<c<dd>"};
  for (const char* c8 : cases) {
    String c = platform::Utf8ToString(c8); if (c == u"</>") c = String(u"</>\0/p>", 7);
    auto r = ParseTree(c);
    String w = r->GetInnerHTML();
    auto r2 = ParseTree(w);
    String w2 = r2->GetInnerHTML();
    std::printf("IN: %s\nTREE:\n%sOUT: %s\nTREE2:\n%sOUT2: %s\n-----\n", c8, Dump(r.get()).c_str(), U8(w).c_str(), Dump(r2.get()).c_str(), U8(w2).c_str());
  }
}
}
