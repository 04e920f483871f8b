// Reading and writing rules that the office readers rely on, pinned as read and
// written text: references, CDATA, processing instructions, prefixes, quotes.
#include <gtest/gtest.h>

#include "tests/support/TestSupport.h"
#include "tests/vyk/xml/XMLDump.h"
#include "vyk/htxml/XMLNode.h"

namespace vyk {
namespace {

using testing::DumpXML;
using testing::ToUtf8;

struct RoundCase {
  const char16_t* Xml;
  const char* Dump;
  const char16_t* Code;
};

TEST(XmlReadWriteRules, TreeAndCompactText) {
  const RoundCase cases[] = {
      // Predefined and numeric references are decoded; &apos; is written back plain,
      // U+00A0 as a numeric reference.
      {u"<r>&lt;a&gt; &amp; &quot; &apos; &#x41;&#66;&nbsp;</r>", "r =\"<a> & \" ' AB\u00A0\"\n",
       u"<r>&lt;a&gt; &amp; &quot; ' AB&#160;</r>"},
      // A CDATA section is never the element's own text.
      {u"<r><![CDATA[a<&]]>b</r>", "r\n  #cdata \"a<&\"\n  #text \"b\"\n", u"<r><![CDATA[a<&]]>b</r>"},
      // A document type before the root is passed over; a reference it would define
      // stays text and is escaped on the way out.
      {u"<!DOCTYPE r [<!ENTITY e \"v\">]><r>&e;</r>", "r =\"&e;\"\n", u"<r>&amp;e;</r>"},
      // Prefixes stay on tags and attribute names; namespace declarations are attributes.
      {u"<a:b xmlns:a=\"u\" a:x=\"1\"><a:c/></a:b>", "a:b a:x=1 xmlns:a=u\n  a:c\n",
       u"<a:b a:x=\"1\" xmlns:a=\"u\"><a:c/></a:b>"},
      // Single quotes delimit too; values are written in double quotes.
      {u"<r a='1' b=\"it's\"/>", "r a=1 b=it's\n", u"<r a=\"1\" b=\"it's\"/>"},
      // Text around a first child: leading blanks stay the element's text, the rest
      // becomes a text child.
      {u"<r> <b/> x</r>", "r =\" \"\n  b\n  #text \" x\"\n", u"<r><b/> x</r>"},
      {u"<r>  x</r>", "r =\"  x\"\n", u"<r>  x</r>"},
      // Processing instructions inside the root are children, written as read.
      {u"<r><?pi a=\"1\"?></r>", "r\n  #pi \"pi a=\"1\"\"\n", u"<r><?pi a=\"1\"?></r>"},
  };
  for (const RoundCase& c : cases) {
    const auto node = THtXMLNode::Create(c.Xml);
    EXPECT_EQ(DumpXML(node.get()), c.Dump) << ToUtf8(c.Xml);
    EXPECT_EQ(ToUtf8(node->Code()), ToUtf8(c.Code)) << ToUtf8(c.Xml);
  }
}

}  // namespace
}  // namespace vyk
