// Parent and Children replace the listed nodes; on a list that owns its nodes
// that would free nodes still in use, so they refuse.
#include <gtest/gtest.h>

#include "tests/vyk/nodes/NodeDump.h"
#include "vyk/htutils/Errors.h"

using namespace vyk;
using namespace vyk::testing;

TEST(NodeListOwnership, ParentAndChildrenRefuseAnOwningList) {
  THtNode root;
  THtNode* div = El(&root, u"div");
  El(div, u"p");
  Text(El(div, u"p"), u"x");

  THtNodeList owning(true, false);
  THtNode* loose = new THtNode;
  loose->SetTag(u"section");
  El(loose, u"p");
  owning.Add(loose);
  EXPECT_THROW(owning.Children(), EListError);
  EXPECT_THROW(owning.Parent(), EListError);
  ASSERT_EQ(owning.Count(), 1);
  EXPECT_EQ(owning.GetNode(0), loose);  // untouched, still owned and freed with the list

  // A result list does the walk.
  THtNodeList results(false, false);
  results.Add(div);
  results.Children();
  EXPECT_EQ(results.Count(), 2);
  EXPECT_EQ(Dump(&root), "div\n  p\n  p\n    \"x\"\n");
}
