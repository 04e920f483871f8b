// Tag names: nodes of one tag share one record, a node that changes its tag leaves the
// others theirs, names that differ only in case stay apart, and records outlive the
// thread that made them while a node holds them.
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "vyk/htmlpars/HtNode.h"
#include "vyk/htmlpars/TagHash.h"
#include "vyk/htmlpars/TagName.h"

namespace vyk {
namespace {

bool SameRecord(const THtNode& A, const THtNode& B) { return &A.Tag() == &B.Tag(); }

TEST(THtTagName, NodesOfOneTagShareItsNameAndAChangeReachesOnlyItsNode) {
  THtNode a, b, c, text;
  a.SetTag(u"span");
  b.SetTag(String(u"span"));
  c.SetTag(u"SPAN");
  EXPECT_TRUE(SameRecord(a, b));
  EXPECT_FALSE(SameRecord(a, c));
  EXPECT_EQ(a.TagHash(), c.TagHash()) << "the hash folds case; the names stay apart";
  EXPECT_EQ(c.Tag(), u"SPAN");
  b.SetTag(u"div");
  EXPECT_EQ(a.Tag(), u"span");
  EXPECT_EQ(b.Tag(), u"div");
  EXPECT_EQ(b.TagHash(), int32_t(HtTagHash(u"div")));
  // The empty tag of a text node, also after a tag was set.
  EXPECT_TRUE(text.Tag().empty());
  b.SetTag(u"");
  EXPECT_TRUE(b.Tag().empty());
  EXPECT_TRUE(SameRecord(b, text));
  // A node given its own tag keeps it.
  a.SetTag(a.Tag());
  EXPECT_EQ(a.Tag(), u"span");
}

TEST(THtTagName, ReadsLikeItsText) {
  THtTagName name;
  EXPECT_TRUE(name.empty());
  name.Assign(u"svg:rect", HtTagHash(u"svg:rect"));
  EXPECT_FALSE(name.empty());
  EXPECT_EQ(name.size(), 8u);
  EXPECT_EQ(name.find(u':'), 3u);
  EXPECT_EQ(name.substr(4), u"rect");
  EXPECT_TRUE(name == u"svg:rect");
  EXPECT_TRUE(u"svg:rect" == name);
  EXPECT_FALSE(name == u"svg:rec");
  EXPECT_EQ(name + u"/x", u"svg:rect/x");
  THtTagName copy = name;
  EXPECT_EQ(&copy.Str(), &name.Str());
  EXPECT_TRUE(copy == name);
  copy = THtTagName();
  EXPECT_TRUE(copy.empty());
  EXPECT_EQ(name.Str(), u"svg:rect");
}

TEST(THtTagName, SweepFreesOnlyNamesNobodyHolds) {
  // The thread's table is made with its first name.
  THtNode first;
  first.SetTag(u"x-first");
  HtSweepTagNames();
  const size_t before = HtTagNameCount();
  std::vector<std::unique_ptr<THtNode>> held;
  for (int i = 0; i < 200; ++i) {
    const String tag = u"x-held-" + String(1, char16_t(u'a' + i % 26)) + String(1, char16_t(u'a' + i / 26));
    held.push_back(std::make_unique<THtNode>());
    held.back()->SetTag(tag);
    THtNode passing;
    passing.SetTag(tag + u"-gone");
  }
  HtSweepTagNames();
  // The held names and, at most, the last one looked up.
  EXPECT_GE(HtTagNameCount(), before + 200 - 1);
  EXPECT_LE(HtTagNameCount(), before + 200 + 1);
  THtNode again;
  again.SetTag(held[5]->Tag());
  EXPECT_TRUE(SameRecord(again, *held[5]));
  held.clear();
  again.SetTag(u"");
  HtSweepTagNames();
  EXPECT_LE(HtTagNameCount(), before + 1);
}

// Nodes made on a thread that has ended, read and freed here (the sanitizer build sees
// any use after free).
TEST(THtTagName, NamesOutliveTheThreadThatMadeThem) {
  std::vector<std::unique_ptr<THtNode>> made;
  std::thread worker([&] {
    for (const char16_t* tag : {u"p", u"li", u"p", u"x-custom-element"}) {
      made.push_back(std::make_unique<THtNode>());
      made.back()->SetTag(tag);
    }
  });
  worker.join();
  ASSERT_EQ(made.size(), 4u);
  EXPECT_TRUE(SameRecord(*made[0], *made[2]));
  EXPECT_EQ(made[3]->Tag(), u"x-custom-element");
  THtNode here;
  here.SetTag(u"p");
  EXPECT_EQ(here.Tag(), made[0]->Tag());
  made.clear();
  EXPECT_EQ(here.Tag(), u"p");
}

}  // namespace
}  // namespace vyk
