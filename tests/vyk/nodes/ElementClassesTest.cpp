/*
 * Checks how a tag is turned into the node class that should represent it. Three small node
 * classes serve as distinct answers: the test registers them in a table under tags, sets the
 * fallback fields, and compares the class descriptions returned. The fallbacks are changed halfway
 * through, so the later checks depend on the earlier setup.
 */
#include "vyk/htmlpars/ElementClasses.h"

#include <gtest/gtest.h>

namespace vyk {
namespace {

class TParagraphNode : public THtNode {
  HT_NODE_CLASS(TParagraphNode)
};
HT_NODE_CLASS_IMPL(TParagraphNode, THtNode);

class TAnyNode : public THtNode {
  HT_NODE_CLASS(TAnyNode)
};
HT_NODE_CLASS_IMPL(TAnyNode, THtNode);

class TTextNode : public THtNode {
  HT_NODE_CLASS(TTextNode)
};
HT_NODE_CLASS_IMPL(TTextNode, THtNode);

TEST(TElementClasses, NewTableAnswersTheDefaultClass) {
  TElementClasses table;
  EXPECT_EQ(table.GetElementClass(u"div"), HtHtmlNodeClass);
  EXPECT_EQ(table.DefaultClass, HtHtmlNodeClass);
  // An empty tag asks for the text class, which a new table has not set.
  EXPECT_EQ(table.GetElementClass(u""), nullptr);
}

TEST(TElementClasses, LooksUpByAsciiLowerCasedTag) {
  TElementClasses table;
  table.AddObject(new THtElementClassContainer(u"p", &TParagraphNode::ClassInfo));
  table.AddObject(new THtElementClassContainer(u"*", &TAnyNode::ClassInfo));
  table.UnknownTagClass = &TAnyNode::ClassInfo;
  table.TextNodeClass = &TTextNode::ClassInfo;
  table.AddObject(new THtElementClassContainer(u"w:altchunk", &TParagraphNode::ClassInfo));
  table.AddObject(new THtElementClassContainer(u"\u00C9l", &TParagraphNode::ClassInfo));

  const std::pair<const char16_t*, THtNodeClass> cases[] = {
      {u"p", &TParagraphNode::ClassInfo},       {u"P", &TParagraphNode::ClassInfo},
      {u"span", &TAnyNode::ClassInfo},          {u"", &TTextNode::ClassInfo},
      {u"w:altChunk", &TParagraphNode::ClassInfo}, {u"\u00C9L", &TParagraphNode::ClassInfo},
      {u"\u00E9l", &TAnyNode::ClassInfo},  // only A to Z are folded
  };
  for (const auto& [tag, expected] : cases)
    EXPECT_EQ(table.GetElementClass(tag), expected) << platform::StringToUtf8(tag);

  // Without an unknown-tag class, unlisted tags fall through to DefaultClass. The entry registered
  // as * does not act as a wildcard, or span would still give TAnyNode.
  table.UnknownTagClass = nullptr;
  table.DefaultClass = &TTextNode::ClassInfo;
  EXPECT_EQ(table.GetElementClass(u"span"), &TTextNode::ClassInfo);
  THtNode* made = table.GetElementClass(u"P")->Create();
  EXPECT_EQ(made->ClassType(), &TParagraphNode::ClassInfo);
  delete made;
}

}  // namespace
}  // namespace vyk
