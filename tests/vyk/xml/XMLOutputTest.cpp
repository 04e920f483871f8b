#include <gtest/gtest.h>

#include "tests/support/TestSupport.h"
#include "tests/vyk/xml/XMLDump.h"
#include "vyk/htmlpars/NodeList.h"
#include "vyk/htxml/XMLNode.h"
#include "vyk/htxml/XMLOutput.h"

namespace vyk {
namespace {

using testing::DumpXML;
using testing::ToUtf8;

std::unique_ptr<THtXMLNode> Read(const char16_t* xml) { return THtXMLNode::Create(xml); }

THtXMLNode* Child(THtXMLNode* parent, const char16_t* tag, THTMLTokenType type, const char16_t* content = u"") {
  THtXMLNode* node = parent->Add(tag);
  node->TagType = type;
  node->SetContent(content);
  return node;
}

// --- escaping ---

struct EscapeCase {
  const char16_t* Text;
  int32_t Measure;
  const char16_t* Escaped;
};

TEST(XmlEncode, EscapesDropsAndMeasures) {
  const EscapeCase cases[] = {
      {u"", 0, u""},
      {u"plain \u00e9 \u4e2d", 0, u"plain \u00e9 \u4e2d"},
      {u"a&b<c>\"d\"", 4 + 3 + 3 + 5 + 5, u"a&amp;b&lt;c&gt;&quot;d&quot;"},
      {u"tab\tlf\ncr\r", 0, u"tab\tlf\ncr\r"},
      {u"x\u0001y\u001F", -1, u"xy"},
      {u"nb\u00A0sp", 5, u"nb&#160;sp"},
      {u"\U0001F600!", 8, u"&#x01F600;!"},
      {u"\U0010FFFF", 8, u"&#x10FFFF;"},
      {u"lone\xD800x\xDC00", 0, u"lone\xD800x\xDC00"},
      {u"a\uFFFEb\uFFFF", -1, u"ab"},
      {u"&\u0002", -1, u"&amp;"},
  };
  for (const EscapeCase& c : cases) {
    EXPECT_EQ(HtXMLEncodeLength(c.Text), c.Measure) << ToUtf8(c.Text);
    EXPECT_EQ(HtEncodeXML(c.Text), String(c.Escaped)) << ToUtf8(c.Text);
    if (c.Measure > 0) {
      EXPECT_EQ(HtEncodeXML(c.Text, c.Measure), String(c.Escaped));
    }
  }
}

// --- the four writers on one table of trees ---

struct WriteCase {
  const char* Name;
  std::unique_ptr<THtXMLNode> (*Build)();
  const char16_t* Compact;
  const char16_t* Formatted;
  const char* UTF8;
  const char* UTF8Formatted;
};

std::unique_ptr<THtXMLNode> EmptyElement() { return Read(u"<r a=\"1\"/>"); }

std::unique_ptr<THtXMLNode> EmptyChildList() {
  auto node = Read(u"<r a=\"1\"><x/></r>");
  node->Delete(0);
  return node;
}

std::unique_ptr<THtXMLNode> BlankTextAndChild() { return Read(u"<r>\n<b/></r>"); }

std::unique_ptr<THtXMLNode> NestedText() { return Read(u"<r><b>x</b></r>"); }

std::unique_ptr<THtXMLNode> Mixed() {
  return Read(u"<r k=\"&lt;\">a&amp;b<c/>t<!--n--><?p q?><![CDATA[<&>]]><d><e/></d></r>");
}

std::unique_ptr<THtXMLNode> TaggedComment() {
  // Built, not read: a comment that carries a tag.
  auto node = Read(u"<r/>");
  Child(node.get(), u"odd", htComment, u"c");
  return node;
}

std::unique_ptr<THtXMLNode> BlankTextChild() {
  auto node = Read(u"<r/>");
  Child(node.get(), u"", htString, u"  ");
  Child(node.get(), u"b", htIdent);
  return node;
}

const WriteCase kWriteCases[] = {
    {"EmptyElement", EmptyElement, u"<r a=\"1\"/>", u"<r a=\"1\"/>", "<r a=\"1\"/>", "\r\n<r a=\"1\"/>"},
    {"EmptyChildList", EmptyChildList, u"<r a=\"1\"></r>", u"<r a=\"1\"></r>", "<r a=\"1\"></r>",
     "\r\n<r a=\"1\"></r>"},
    {"BlankTextAndChild", BlankTextAndChild, u"<r><b/></r>", u"<r>\r\n  <b/>\r\n</r>", "<r>\n<b/></r>",
     "\r\n<r>\n\r\n  <b/>\r\n</r>"},
    {"NestedText", NestedText, u"<r><b>x</b></r>", u"<r>\r\n  <b>x</b>\r\n</r>", "<r><b>x</b></r>",
     "\r\n<r>\r\n  <b>x</b>\r\n</r>"},
    {"Mixed", Mixed, u"<r k=\"&lt;\">a&amp;b<c/>t<!--n--><?p q?><![CDATA[<&>]]><d><e/></d></r>",
     u"<r k=\"&lt;\">a&amp;b\r\n  <c/>t<!--n--><?p q?><![CDATA[<&>]]>\r\n  <d>\r\n    <e/>\r\n  </d>\r\n</r>",
     "<r k=\"&lt;\">a&amp;b<c/>t<!--n--><?p q?><![CDATA[<&>]]><d><e/></d></r>",
     "\r\n<r k=\"&lt;\">a&amp;b\r\n  <c/>t<!--n--><?p q?><![CDATA[<&>]]>\r\n  <d>\r\n    <e/>\r\n  </d>\r\n</r>"},
    // The compact writer looks at the type first; the others at the tag.
    {"TaggedComment", TaggedComment, u"<r><!--c--></r>", u"<r>\r\n  <odd>c</odd></r>", "<r><odd>c</odd></r>",
     "\r\n<r>\r\n  <odd>c</odd></r>"},
    // Blank text is left out only as the own text of an element with children.
    {"BlankTextChild", BlankTextChild, u"<r>  <b/></r>", u"<r>  \r\n  <b/>\r\n</r>", "<r>  <b/></r>",
     "\r\n<r>  \r\n  <b/>\r\n</r>"},
};

class XmlWrite : public ::testing::TestWithParam<WriteCase> {};

TEST_P(XmlWrite, AllFourForms) {
  const WriteCase& c = GetParam();
  const auto node = c.Build();
  EXPECT_EQ(ToUtf8(node->Code()), ToUtf8(c.Compact));
  EXPECT_EQ(ToUtf8(node->FormattedCode()), ToUtf8(c.Formatted));
  EXPECT_EQ(node->UTF8Code(false), c.UTF8);
  EXPECT_EQ(node->UTF8FormattedCode(false), c.UTF8Formatted);
}

INSTANTIATE_TEST_SUITE_P(Trees, XmlWrite, ::testing::ValuesIn(kWriteCases),
                         [](const ::testing::TestParamInfo<WriteCase>& info) { return info.param.Name; });

TEST(XmlWriteDetails, CommentsStayWellFormed) {
  auto node = Read(u"<r/>");
  Child(node.get(), u"", htComment, u"a--b---c>d-");
  Child(node.get(), u"", htComment, u"plain > text");
  const String expected = u"<r><!--a- -b- - -c>d- --><!--plain > text--></r>";
  EXPECT_EQ(node->Code(), expected);
  EXPECT_EQ(node->UTF8Code(false), ToUtf8(expected));
  EXPECT_EQ(node->FormattedCode(), expected);
  // What was written reads back as a comment.
  const auto back = THtXMLNode::Create(node->Code());
  EXPECT_EQ(DumpXML(back.get()), "r\n  #comment \"a- -b- - -c>d- \"\n  #comment \"plain > text\"\n");
}

TEST(XmlWriteDetails, ProcessingInstructionsAndHeaders) {
  const auto node = Read(u"<?xml version=\"1.0\" encoding=\"windows-1252\"?><?style x?><r>\u00e9</r>");
  EXPECT_EQ(node->Code(), u"<?xml version=\"1.0\" encoding=\"windows-1252\"?>\r\n<?style x?>\r\n<r>\u00e9</r>");
  EXPECT_EQ(node->FormattedCode(),
            u"<?xml version=\"1.0\" encoding=\"windows-1252\"?>\r\n<?style x?>\r\n<r>\u00e9</r>");
  EXPECT_EQ(node->UTF8Code(true), "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<r>\xC3\xA9</r>");
  EXPECT_EQ(node->UTF8FormattedCode(true),
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<r>\xC3\xA9</r>");
  EXPECT_EQ(HtXMLUTF8Header.size(), 55u);
}

TEST(XmlWriteDetails, FormattedCodeOfAChildHasNoLeadingBreakAndKeepsItsParent) {
  const auto node = Read(u"<r><a><b/></a></r>");
  THtXMLNode* a = node->GetNode(0);
  EXPECT_EQ(a->FormattedCode(), u"<a>\r\n  <b/>\r\n</a>");
  EXPECT_EQ(a->XMLParent(), node.get());
  EXPECT_EQ(a->UTF8FormattedCode(false), "\r\n<a>\r\n  <b/>\r\n</a>");
}

TEST(XmlWriteDetails, InnerCode) {
  const auto node = Read(u"<r>a&amp;b<c x=\"1\">y</c><!--z--></r>");
  EXPECT_EQ(node->InnerCode(), u"a&b<c x=\"1\">y</c><!--z-->");
  THtXMLNode tagless;
  tagless.SetContent(u"t");
  EXPECT_EQ(tagless.InnerCode(), u"");
}

TEST(XmlWriteDetails, ReadWriteRoundTrip) {
  const String xml =
      u"<doc xmlns:w=\"urn:w\" id=\"7\"><w:p w:val=\"a&amp;b\">one<w:r/>two</w:p><empty></empty>"
      u"<q>&lt;&gt;&quot;\U0001F600</q></doc>";
  const auto node = Read(xml.c_str());
  const String once = node->Code();
  EXPECT_EQ(once,
            u"<doc id=\"7\" xmlns:w=\"urn:w\"><w:p w:val=\"a&amp;b\">one<w:r/>two</w:p><empty/>"
            u"<q>&lt;&gt;&quot;&#x01F600;</q></doc>");
  EXPECT_EQ(THtXMLNode::Create(once)->Code(), once);
}

TEST(XmlWriteDetails, SavesFiles) {
  tests::TempDir dir;
  const auto node = Read(u"<?xml version=\"1.0\"?><r a=\"\u00e9\">\u00e9\u4e2d</r>");
  const auto path = [&](const char* name) { return platform::Utf8ToString((dir / name).string()); };
  node->SaveToFileANSI(path("ansi.xml"));
  EXPECT_EQ(tests::ReadFileText(dir / "ansi.xml"), "<?xml version=\"1.0\"?>\r\n<r a=\"\xE9\">\xE9?</r>");
  node->SaveToFileUTF8(path("utf8.xml"));
  EXPECT_EQ(tests::ReadFileText(dir / "utf8.xml"),
            "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
            "<r a=\"\xC3\xA9\">\xC3\xA9\xE4\xB8\xAD</r>");
  node->SaveToFileUTF8Format(path("format.xml"));
  EXPECT_EQ(tests::ReadFileText(dir / "format.xml"),
            "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
            "<r a=\"\xC3\xA9\">\xC3\xA9\xE4\xB8\xAD</r>");
  // The saved files read back to the same tree.
  const auto back = THtXMLNode::CreateFromFile(path("utf8.xml"), heDefault);
  EXPECT_EQ(DumpXML(back.get()), DumpXML(node.get()));
}

}  // namespace
}  // namespace vyk
