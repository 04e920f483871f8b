/*
 * Pins how XML text becomes a THtXMLNode tree and what editing, lookup, path and copy operations
 * do to it. Most tests parse a short text with Read, apply an operation and compare the dump,
 * which checks structure, texts and attribute order together. An EHtXML raised while parsing is
 * swallowed by Create, which returns what was built so far, but is passed on by SetXML. The
 * unique_ptr at the root owns the whole tree, so the raw child pointers taken from it are borrowed
 * and end with it.
 */
#include <gtest/gtest.h>

#include "platform/rtl/BinaryStream.h"
#include "tests/support/TestSupport.h"
#include "tests/vyk/xml/XMLDump.h"
#include "vyk/htmlpars/HTMLTokenizer.h"
#include "vyk/htxml/XMLNode.h"

namespace vyk {
namespace {

using testing::DumpXML;
using testing::ToUtf8;

// Goes through Create, so an EHtXML during parsing shows up as a shortened tree and not as a
// failure. A test that has to see the error calls SetXML.
std::unique_ptr<THtXMLNode> Read(const char16_t* xml) { return THtXMLNode::Create(xml); }

// --- reading ---

struct ReadCase {
  const char16_t* Xml;
  const char* Dump;
};

class XmlRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(XmlRead, BuildsTheTree) {
  const auto node = Read(GetParam().Xml);
  EXPECT_EQ(DumpXML(node.get()), GetParam().Dump);
}

// In the dumps ="..." is an element's own text and #text is a child without a tag. In the first
// case "x" comes before any child and is own text, while " y " follows <b/> and becomes a text
// child with its blanks kept.
INSTANTIATE_TEST_SUITE_P(
    Cases, XmlRead,
    ::testing::Values(
        // Text, comments and elements around the root are not read.
        ReadCase{u"XY<?xml version=\"1.0\"?><!--c--><r a=\"1\">x<b/> y </r><z/>",
                 "r a=1 =\"x\"\n  b\n  #text \" y \"\n"},
        // Whitespace runs join the element's own text, even after children.
        ReadCase{u"<r>\n  <b/>\n</r>", "r =\"\\n  \\n\"\n  b\n"},
        ReadCase{u"<r xml:space=\"preserve\">  <b/>  </r>", "r xml:space=preserve =\"  \"\n  b\n  #text \"  \"\n"},
        // xml:space is not inherited.
        ReadCase{u"<r xml:space=\"preserve\"><c> </c></r>", "r xml:space=preserve\n  c =\" \"\n"},
        // End tags of other names are passed over; the end of the text closes all.
        ReadCase{u"<r><a></b></a></r>", "r\n  a\n"}, ReadCase{u"<r><a>", "r\n  a\n"},
        ReadCase{u"<r><A/><a/></r>", "r\n  A\n  a\n"},
        // Text after a child, comments, CDATA, processing instructions, declarations.
        ReadCase{u"<r><b/>t<!--c--><![CDATA[<x>]]><?pi d?><!DOCTYPE q></r>",
                 "r\n  b\n  #text \"t\"\n  #comment \"c\"\n  #cdata \"<x>\"\n  #pi \"pi d\"\n  #decl \"DOCTYPE q\"\n"},
        // A comment first: the following text is a child, not the element's text.
        ReadCase{u"<r><!--c-->t</r>", "r\n  #comment \"c\"\n  #text \"t\"\n"},
        // References are decoded; names keep their case and prefixes.
        ReadCase{u"<w:Doc W:A=\"&lt;&amp;\">&#65;&gt;</w:Doc>", "w:Doc W:A=<& =\"A>\"\n"},
        // No element: an empty node.
        ReadCase{u"just text <!-- and a comment -->", "#node \"\"\n"}, ReadCase{u"", "#node \"\"\n"},
        // An end tag before the root is not its start.
        ReadCase{u"</x><r/>", "r\n"}));

TEST(XmlReadDetails, KeepsProcessingInstructionsBeforeTheRoot) {
  const auto node = Read(u"<?xml version=\"1.0\"?>\n<?xml-stylesheet href=\"s.xsl\"?><r><?inner x?></r><?after?>");
  ASSERT_NE(node->ProcessingInstructins(), nullptr);
  // Only the two instructions before the root are collected. The one inside becomes a child, and
  // the one after the root is not read.
  ASSERT_EQ(node->ProcessingInstructins()->size(), 2u);
  EXPECT_EQ(ToUtf8((*node->ProcessingInstructins())[0]), "xml version=\"1.0\"");
  EXPECT_EQ(ToUtf8((*node->ProcessingInstructins())[1]), "xml-stylesheet href=\"s.xsl\"");
  EXPECT_EQ(node->TagType, htIdent);
  EXPECT_EQ(node->GetNode(0)->TagType, htDirective);
}

TEST(XmlReadDetails, UnquotedAttributeValuesRaise) {
  try {
    Read(u"<r a=1/>");
    FAIL() << "no exception";
  } catch (const EHtmlParserException& e) {
    // An rfind from position 0 that returns 0 is a prefix test, so whatever follows this part of
    // the message is left open. The parser's exception gets through Create, unlike an EHtXML.
    EXPECT_EQ(ToUtf8(e.Message()).rfind("Attribute a value expected but 1 found.", 0), 0u) << e.what();
  }
}

// The text arrives as characters, so the pair would normally stay two letters. The declaration met
// inside <r> makes the rest count as UTF-8 bytes, and C3 A9 becomes the single U+00E9.
TEST(XmlReadDetails, UTF8DeclarationInsideAnElementRedecodesTheRest) {
  // "\u00C3\u00A9" is the UTF-8 of U+00E9 read as 8-bit text.
  const auto node = Read(u"<r><?xml version=\"1.0\" encoding=\"UTF-8\"?><a>\u00C3\u00A9</a></r>");
  EXPECT_EQ(node->NodebyName(u"a")->GetValue(), u"\u00E9");
}

// Start tags alone are enough, because the end of the text closes all open elements: Nested(3) is
// "<e><e><e>", three levels deep.
String Nested(int Depth) {
  String xml;
  for (int i = 0; i < Depth; ++i) xml += u"<e>";
  return xml;
}

// Follows first children only, which is enough for the single chain that Nested makes. The node
// itself counts, so a leaf gives 1.
int32_t DepthOf(const THtXMLNode* node) {
  int32_t depth = 1;
  for (; node->Count() > 0; node = node->GetNode(0)) ++depth;
  return depth;
}

TEST(XmlReadDetails, NestingIsLimited) {
  // A depth equal to the limit must still be read in full.
  EXPECT_EQ(DepthOf(THtXMLNode::Create(Nested(kHtXMLMaxDepth)).get()), kHtXMLMaxDepth);
  // Create keeps what was read before the limit (the element that went past it
  // stays as an empty node); SetXML reports it.
  const auto deep = THtXMLNode::Create(Nested(kHtXMLMaxDepth + 50));
  // Fifty levels too many still give just one extra: kHtXMLMaxDepth elements named "e" and the
  // empty node at which the reading stopped.
  EXPECT_EQ(DepthOf(deep.get()), kHtXMLMaxDepth + 1);
  const THtXMLNode* last = deep.get();
  while (last->Count() > 0) last = last->GetNode(0);
  EXPECT_EQ(last->Tag(), u"");
  EXPECT_EQ(last->XMLParent()->Tag(), u"e");
  THtXMLNode node;
  try {
    node.SetXML(Nested(kHtXMLMaxDepth + 1));
    FAIL() << "no exception";
  } catch (const EHtXML& e) {
    EXPECT_STREQ(e.what(), "XML contains too many nested elements");
  }
}

// A reader's node class: its own class for children and a Parse that fails on "bad".
class TStrictNode : public THtXMLNode {
  HT_NODE_CLASS(TStrictNode)
 public:
  // Answering with this class for every tag makes the whole tree consist of TStrictNode, so the
  // check in Parse runs at each level and not just at the root.
  THtNodeClass GetElementClass(std::u16string_view, THtNode*) override { return &ClassInfo; }
  void Parse(THtmlParser* P) override {
    // Thrown before the base class has filled in the node, which is why the failed element shows
    // in the dump as an empty #node without its tag.
    if (P->Tag == u"bad") throw EHtXML(std::string_view("bad element"));
    THtXMLNode::Parse(P);
  }
};
HT_NODE_CLASS_IMPL(TStrictNode, THtXMLNode);

TEST(XmlReadDetails, ReadsThroughTheVirtualOperations) {
  const auto node = THtXMLNode::Create<TStrictNode>(u"<r><a><b/></a><bad/><c/></r>");
  // The error ends the reading silently; what was built stays.
  EXPECT_EQ(DumpXML(node.get()), "r\n  a\n    b\n  #node \"\"\n");
  // The grandchild has the class too, so the choice is asked for again at each level and not only
  // below the root.
  EXPECT_EQ(node->GetNode(0)->GetNode(0)->ClassType(), &TStrictNode::ClassInfo);
  TStrictNode other;
  EXPECT_THROW(other.SetXML(u"<r><bad/></r>"), EHtXML);
}

TEST(XmlReadDetails, ReadsStreamsAndFiles) {
  // The first three bytes are the UTF-8 byte order mark. It must be dropped from the text, and C3
  // A9 must be read as one letter.
  platform::TMemoryStream stream({0xEF, 0xBB, 0xBF, '<', 'r', '>', 0xC3, 0xA9, '<', '/', 'r', '>'});
  EXPECT_EQ(DumpXML(THtXMLNode::CreateFromStream(stream, heDefault, false).get()), "r =\"\u00e9\"\n");
  // The last argument switches the reader to JSON, where the object becomes an element "object"
  // and its number an attribute.
  platform::TMemoryStream json({'{', '"', 'a', '"', ':', '1', '}'});
  EXPECT_EQ(DumpXML(THtXMLNode::CreateFromStream(json, heDefault, true).get()), "object a=1\n");

  tests::TempDir dir;
  tests::WriteFileText(dir / "a.xml", "<r x=\"1\"><b/></r>");
  const auto file = THtXMLNode::CreateFromFile(platform::Utf8ToString((dir / "a.xml").string()), heDefault);
  EXPECT_EQ(DumpXML(file.get()), "r x=1\n  b\n");
  // The file holds two bytes, too few to load, so this throws EHtXML where a parse through Create
  // would have returned a node.
  tests::WriteFileText(dir / "empty.xml", "<r");
  EXPECT_THROW(THtXMLNode::CreateFromFile(platform::Utf8ToString((dir / "empty.xml").string()), heDefault), EHtXML);
  EXPECT_ANY_THROW(THtXMLNode::CreateFromFile(platform::Utf8ToString((dir / "missing.xml").string()), heDefault));
}

struct StreamCase {
  std::vector<uint8_t> Bytes;
  THtmlEncoding Encoding;
  // A view built from a literal alone ends at the first zero character. The last case has U+0000
  // inside its text and therefore passes the length 4.
  std::u16string_view Text;
};

TEST(XmlStreamtoText, DecodesByMarkEncodingOrGuess) {
  // A UTF-16 mark counts under heDefault but not when the caller says UTF-8: in the last case FE
  // and FF each become U+FFFD. Without a mark, a zero first byte means little-endian, so 00 61 is
  // read as U+6100.
  const StreamCase cases[] = {
      {{0xFE, 0xFF, 0x00, 0x41}, heDefault, u"A"},
      {{0xFF, 0xFE, 0x41, 0x00}, heDefault, u"A"},
      {{0xFF, 0xFE, 0x41, 0x00, 0x42}, heDefault, u"A"},  // odd last byte dropped
      {{0xEF, 0xBB, 0xBF, 0xC3, 0xA9}, heDefault, u"\u00e9"},
      {{'a', 0xC3, 0xA9}, heDefault, u"a\u00e9"},            // looks like UTF-8
      // Well-formed UTF-8 is UTF-8 even when its first sequence is four bytes long.
      {{'a', 0xF0, 0x9F, 0x98, 0x80, 0xC3, 0xA9}, heDefault, u"a\U0001F600\u00e9"},
      {{'a', 0xC3, 0xA9, 0xFF}, heDefault, u"a\u00e9\uFFFD"},  // looks like UTF-8 up to a bad byte
      {{'a', 'b', 0xE9}, heDefault, u"ab\u00e9"},            // ANSI
      {{'a', 'b', 0xE9}, heUTF8, u"ab\uFFFD"},               // told UTF-8
      {{'a', 0x00, 'b', 0x00}, heUTF16, u"ab"},              // told UTF-16
      {{0x00, 'a', 0x00, 'b'}, heDefault, u"\u6100\u6200"},  // zero first byte: little-endian
      {{0xFE, 0xFF, 0x00, 0x41}, heUTF8, std::u16string_view(u"\uFFFD\uFFFD\u0000A", 4)},
  };
  for (const StreamCase& c : cases) {
    platform::TMemoryStream stream(c.Bytes);
    stream.Seek(0, platform::SeekOrigin::End);  // read from the start whatever the position
    EXPECT_EQ(THtXMLNode::StreamtoText(stream, c.Encoding), c.Text) << ToUtf8(c.Text);
  }
  // Two bytes already count as an empty stream, even though they hold the start of a tag.
  platform::TMemoryStream shortStream({'<', 'r'});
  try {
    THtXMLNode::StreamtoText(shortStream, heDefault);
    FAIL() << "no exception";
  } catch (const EHtXML& e) {
    EXPECT_STREQ(e.what(), "Cannot load empty stream");
  }
}

// --- values and properties ---

TEST(XmlValue, JoinsTheTextOfTaglessChildren) {
  // The comment's text joins in between the element's own "a" and the text child "b". Children
  // with a tag are skipped, so "deep" is missing from the next result.
  EXPECT_EQ(Read(u"<r>a<!--c-->b</r>")->GetValue(), u"acb");
  EXPECT_EQ(Read(u"<r>a<x>deep</x>b</r>")->GetValue(), u"ab");
  const auto node = Read(u"<r><!--c--><b/></r>");
  node->SetValue(u"v");  // the first tagless child takes it
  EXPECT_EQ(DumpXML(node.get()), "r\n  #comment \"v\"\n  b\n");
  const auto elementsOnly = Read(u"<r><b/></r>");
  // The only child has a tag, so the value becomes the element's own text and the child stays.
  elementsOnly->SetValue(u"v");
  EXPECT_EQ(DumpXML(elementsOnly.get()), "r =\"v\"\n  b\n");
  THtXMLNode text;
  text.SetValue(u"t");
  EXPECT_EQ(text.GetValue(), u"t");
}

TEST(XmlValue, Properties) {
  const auto node = Read(u"<w:body a=\"1\"><c/></w:body>");
  EXPECT_EQ(node->LocalName(), u"body");
  EXPECT_EQ(node->Prefix(), u"w");
  EXPECT_TRUE(node->HasChildNodes());
  EXPECT_FALSE(node->GetNode(0)->HasChildNodes());
  EXPECT_FALSE(node->IsTextElement());
  EXPECT_TRUE(Read(u"<r>x</r>")->IsTextElement());
  const auto plain = Read(u"<body:x:y/>");
  // The tag is split at the first colon only, so the local name may itself contain one.
  EXPECT_EQ(plain->LocalName(), u"x:y");
  EXPECT_EQ(Read(u"<p/>")->Prefix(), u"");
  EXPECT_EQ(node->XML(), u"<w:body a=\"1\"><c/></w:body>");
}

// --- editing ---

TEST(XmlEdit, AddMakesNewChainsAndGetCreateNodeReuses) {
  THtXMLNode root;
  root.SetTag(u"root");
  // Add appends a new chain on each call, even where the same path exists, and returns its last
  // node. GetCreateNode walks along the elements already there and creates only what is missing:
  // "a/d" adds d below the existing a.
  EXPECT_EQ(root.Add(u"a/b/c")->Tag(), u"c");
  root.Add(u"a/b/c");
  EXPECT_EQ(DumpXML(&root), "root\n  a\n    b\n      c\n  a\n    b\n      c\n");
  THtXMLNode other;
  THtXMLNode* c = other.GetCreateNode(u"a/b/c");
  EXPECT_EQ(other.GetCreateNode(u"a/b/c"), c);
  other.GetCreateNode(u"a/d");
  EXPECT_EQ(DumpXML(&other), "#node \"\"\n  a\n    b\n      c\n    d\n");
  EXPECT_EQ(c->TagType, htIdent);
  EXPECT_EQ(c->XMLParent()->Tag(), u"b");
}

TEST(XmlEdit, MovesInsertsDeletesAndExtracts) {
  const auto a = Read(u"<a><x/><y/></a>");
  const auto b = Read(u"<b><z/></b>");
  THtXMLNode* x = a->GetNode(0);
  // Moving also changes the owner: from here on b frees x, and a must no longer list it.
  b->AddNode(x);  // leaves a's list
  EXPECT_EQ(DumpXML(a.get()), "a\n  y\n");
  EXPECT_EQ(DumpXML(b.get()), "b\n  z\n  x\n");
  EXPECT_EQ(x->XMLParent(), b.get());
  EXPECT_EQ(b->GetNode(0)->NextSibling(), x);
  EXPECT_EQ(x->NextSibling(), nullptr);

  auto loose = std::make_unique<THtXMLNode>();
  loose->SetTag(u"first");
  // The tree takes ownership, hence release(). Keeping the unique_ptr would free the node twice.
  b->InsertNode(0, loose.release());
  EXPECT_EQ(DumpXML(b.get()), "b\n  first\n  z\n  x\n");
  b->Delete(1);
  EXPECT_EQ(DumpXML(b.get()), "b\n  first\n  x\n");
  // An index past the end throws when there is a child list, whereas a node without one ignores
  // the call, as shown further down.
  EXPECT_ANY_THROW(b->Delete(5));
  // Extract gives up the parent's ownership without freeing the node, so a unique_ptr takes it
  // over. The Extract on the next line has to happen before that pointer ends, or b would keep a
  // dangling child.
  std::unique_ptr<THtXMLNode> taken(b->GetNode(0));
  b->Extract(taken.get());
  EXPECT_EQ(taken->Parent(), nullptr);
  EXPECT_EQ(DumpXML(b.get()), "b\n  x\n");
  THtXMLNode empty;
  empty.Delete(0);  // no child list: nothing happens
  // x is not a child of this node, so the call must leave it where it is, under b.
  empty.Extract(x);
  EXPECT_EQ(x->XMLParent(), b.get());
}

TEST(XmlEdit, Lookups) {
  const auto node = Read(u"<r><w:bodyx/><w:body k=\"1\"/><p k=\"2\"/><q/><s:t:u/></r>");
  // A name matches the whole tag or the part after the first colon. "body" therefore passes over
  // w:bodyx, and "t:u" finds s:t:u while "u" does not.
  EXPECT_EQ(node->NodebyNameNS(u"body"), node->GetNode(1));
  EXPECT_EQ(node->NodebyNameNS(u"w:bodyx"), node->GetNode(0));
  EXPECT_EQ(node->NodebyNameNS(u"t:u"), node->GetNode(4));
  EXPECT_EQ(node->NodebyNameNS(u"u"), nullptr);
  EXPECT_EQ(node->NodebyName(u"p"), node->GetNode(2));
  EXPECT_EQ(node->NodebyAttr(u"k", u"2"), node->GetNode(2));
  EXPECT_EQ(node->NodebyAttr(u"k", u""), node->GetNode(0));  // a child without k matches an empty value
  EXPECT_EQ(node->NodebyAttr(u"k", u"3"), nullptr);
  // The text is joined as in GetValue, comment included. A missing child gives an empty string,
  // which spares the caller a null check.
  EXPECT_EQ(Read(u"<r><a>v<!--w--></a></r>")->SafeNodeValue(u"a"), u"vw");
  EXPECT_EQ(node->SafeNodeValue(u"none"), u"");
}

TEST(XmlEdit, GetNodeChecksTheIndex) {
  THtXMLNode empty;
  for (int32_t index : {0, -1}) {
    try {
      empty.GetNode(index);
      FAIL() << "no exception";
    } catch (const EHtXML& e) {
      EXPECT_EQ(e.what(), "Node index " + std::to_string(index) + " out of range");
    }
  }
  // Valid indexes end at the count minus one, so index 1 with a single child is already out of
  // range.
  EXPECT_THROW(Read(u"<r><a/></r>")->GetNode(1), EHtXML);
}

TEST(XmlEdit, Attributes) {
  const auto node = Read(u"<r Zed=\"1\" \u00C4b=\"2\" a=\"3\"><c x=\"9\"/></r>");
  // Lower-casing changes the order as well as the names: "Zed" sorts before "a", but "zed" after
  // it. The lookups below check that attributes are still found afterwards.
  node->LowerAttributes();
  EXPECT_EQ(DumpXML(node.get()), "r a=3 zed=1 \u00e4b=2\n  c x=9\n");
  EXPECT_EQ(node->GetAttribute(u"\u00e4b"), u"2");
  EXPECT_EQ(node->GetAttribute(u"zed"), u"1");

  THtXMLNode* c = node->GetNode(0);
  // The child's own x=9 is gone afterwards: the call replaces the set and does not merge into it.
  c->CopyAttributesFrom(node.get());
  EXPECT_EQ(DumpXML(c), "c a=3 zed=1 \u00e4b=2\n");
  THtXMLNode bare;
  c->CopyAttributesFrom(&bare);  // nothing to copy: nothing changes
  EXPECT_EQ(DumpXML(c), "c a=3 zed=1 \u00e4b=2\n");
  // Copying onto itself must not clear the set before it has been read.
  c->CopyAttributesFrom(c);
  EXPECT_EQ(DumpXML(c), "c a=3 zed=1 \u00e4b=2\n");

  // An empty value removes the attribute and any other value sets it, so this call cannot store an
  // empty attribute.
  c->SetorRemoveAttribute(u"zed", u"");
  c->SetorRemoveAttribute(u"new", u"n");
  EXPECT_EQ(DumpXML(c), "c a=3 new=n \u00e4b=2\n");
  bare.SetorRemoveAttribute(u"x", u"");  // no set: nothing happens
  EXPECT_EQ(bare.Attributes(), nullptr);
  // Names are case-sensitive.
  c->SetAttr(u"A", u"4");
  EXPECT_EQ(c->GetAttribute(u"a"), u"3");
  EXPECT_EQ(c->GetAttribute(u"A"), u"4");
}

TEST(XmlEdit, RemoveNamespacesAndSort) {
  const auto node = Read(u"<w:r><w:p n=\"2\"><a:b/></w:p><p n=\"10\"/><x:p n=\"1\"/></w:r>");
  // Prefixes are stripped at every depth below the node, but the node it is called on keeps its
  // own: the root stays w:r.
  node->RemoveNamespaces();
  EXPECT_EQ(DumpXML(node.get()), "w:r\n  p n=2\n    b\n  p n=10\n  p n=1\n");
  // Values compare as text, not as numbers, so "10" comes before "2". Each element moves together
  // with its subtree.
  node->SortbyAttr(u"n", true);  // case-sensitive text order
  EXPECT_EQ(DumpXML(node.get()), "w:r\n  p n=1\n  p n=10\n  p n=2\n    b\n");
  node->SortbyAttr(u"n", false);
  EXPECT_EQ(DumpXML(node.get()), "w:r\n  p n=2\n    b\n  p n=10\n  p n=1\n");
  THtXMLNode empty;
  empty.SortbyAttr(u"n", true);
}

TEST(XmlEdit, ProcessingInstructionAttributes) {
  THtXMLNode node;
  EXPECT_EQ(node.GetPIAttribute(u"xml-stylesheet", u"href"), u"");
  // Its name merely begins with the one asked for. The lookup must match the whole name, or it
  // would answer "wrong.xsl".
  node.AddProcessingInstruction(u"xml-stylesheetx href=\"wrong.xsl\"");
  node.AddProcessingInstruction(u"xml-stylesheet href=\"s.xsl\" type=\"text/xsl\"");
  EXPECT_EQ(node.GetPIAttribute(u"xml-stylesheet", u"href"), u"s.xsl");
  EXPECT_EQ(node.GetPIAttribute(u"xml-stylesheet", u"media"), u"");
  node.AddProcessingInstruction(u"broken a=1");
  EXPECT_EQ(node.GetPIAttribute(u"broken", u"a"), u"");  // the reading error gives an empty answer
}

// --- paths ---

struct PathSetCase {
  const char16_t* Path;
  const char* Dump;
};

// An element path writes to one element, as "a/b" changes only the b under the first a, while
// "a/@x" sets the attribute on both. Missing plain names are created on the way, but a step with a
// condition that finds nothing, such as "c[@k='1']" or "zz[1]", creates nothing. An empty path and
// ".." from the root change nothing.
TEST(XmlXPathSet, SetsOrCreatesAlongThePath) {
  const PathSetCase cases[] = {
      {u"b", "r\n  a k=1\n    b =\"old\"\n  a k=2\n  b =\"V\"\n"},
      {u"a/b", "r\n  a k=1\n    b =\"V\"\n  a k=2\n"},
      {u"a[@k='2']/b", "r\n  a k=1\n    b =\"old\"\n  a k=2\n    b =\"V\"\n"},
      {u"a/@x", "r\n  a k=1 x=V\n    b =\"old\"\n  a k=2 x=V\n"},
      {u"@x", "r x=V\n  a k=1\n    b =\"old\"\n  a k=2\n"},
      {u"*", "r\n  a k=1 =\"V\"\n    b =\"old\"\n  a k=2\n"},
      {u"c[@k='1']", "r\n  a k=1\n    b =\"old\"\n  a k=2\n"},
      {u"zz[1]", "r\n  a k=1\n    b =\"old\"\n  a k=2\n"},
      {u"x/y", "r\n  a k=1\n    b =\"old\"\n  a k=2\n  x\n    y =\"V\"\n"},
      // "//" applies the step at every depth, and so creates the element wherever
      // a level has none.
      {u"//b", "r\n  a k=1\n    b =\"V\"\n      b =\"V\"\n  a k=2\n    b =\"V\"\n  b =\"V\"\n"},
      {u"a", "r\n  a k=1 =\"V\"\n    b =\"old\"\n  a k=2\n"},
      {u"", "r\n  a k=1\n    b =\"old\"\n  a k=2\n"},
      {u"..", "r\n  a k=1\n    b =\"old\"\n  a k=2\n"},
  };
  for (const PathSetCase& c : cases) {
    // XPathSet changes the tree, so each case needs a new one.
    const auto node = Read(u"<r><a k=\"1\"><b>old</b></a><a k=\"2\"/></r>");
    node->XPathSet(c.Path, u"V");
    EXPECT_EQ(DumpXML(node.get()), c.Dump) << ToUtf8(c.Path);
  }
}

TEST(XmlXPathSet, NodeReadsAndWritesByPath) {
  const auto node = Read(u"<r><a k=\"1\"><b>old</b></a></r>");
  EXPECT_EQ(node->Node(u"a/b"), u"old");
  EXPECT_EQ(node->Node(u"a/@k"), u"1");
  node->SetNode(u"a/b", u"new");
  EXPECT_EQ(node->Node(u"a/b"), u"new");
  THtXMLNode* b = node->GetNode(0)->GetNode(0);
  // Here the start node has a parent, so ".." reaches it and the value becomes the own text of a.
  b->XPathSet(u"..", u"up");
  EXPECT_EQ(node->GetNode(0)->Content(), u"up");
}

// --- copies ---

TEST(XmlCopies, CloneCopiesTagsTextsAndAttributesOnly) {
  // The instruction, the array flag, the comment and the unsorted attributes each put one part of
  // the copying to the test. The flag must not show as "[]" in the copy, and the comment dumps as
  // #node because its TagType is not carried over.
  const auto node = Read(u"<?pi?><r b=\"2\" a=\"1\">t<c><!--x--></c></r>");
  node->SetIsArray(true);
  const auto copy = node->Clone();
  EXPECT_EQ(DumpXML(copy.get()), "r a=1 b=2 =\"t\"\n  c\n    #node \"x\"\n");
  EXPECT_EQ(copy->TagType, htUnknown);
  EXPECT_EQ(copy->Parent(), nullptr);
  EXPECT_EQ(copy->ProcessingInstructins(), nullptr);
  // The copied children must point to the copy. A link back to the source would dangle once the
  // source is freed.
  EXPECT_EQ(copy->GetNode(0)->XMLParent(), copy.get());
  const auto comment = node->GetNode(0)->GetNode(0)->Clone();
  EXPECT_EQ(comment->Tag(), u"");
  EXPECT_EQ(comment->TagType, htUnknown);
  EXPECT_EQ(comment->Content(), u"x");
  EXPECT_EQ(copy->Attributes()->CaseSensitive(), true);
}

TEST(XmlCopies, AssignCopiesThroughTheChildrensXML) {
  const auto source = Read(u"<s a=\"1\">own<c k=\"v\"><d>x</d></c>text</s>");
  const auto target = Read(u"<t z=\"9\">keep<old/></t>");
  // Tag, attributes and children are all replaced, so z and <old/> disappear.
  target->Assign(source.get());
  // The target keeps its own text; a tagless child copies as an empty node.
  EXPECT_EQ(DumpXML(target.get()), "s a=1 =\"keep\"\n  c k=v\n    d =\"x\"\n  #node \"\"\n");
  EXPECT_EQ(target->GetNode(0)->XMLParent(), target.get());
  // Assigning a node's own child is safe.
  target->Assign(target->GetNode(0));
  // The source was one of the children being replaced, so its content has to be taken before they
  // are freed. The own text "keep" survives this second Assign as well.
  EXPECT_EQ(DumpXML(target.get()), "c k=v =\"keep\"\n  d =\"x\"\n");
}

TEST(XmlCopies, SetXMLReplacesChildrenAndAttributes) {
  auto node = Read(u"<?one?><r a=\"1\">text<b/></r>");
  node->TagObject = node.get();
  node->SetXML(u"<?two?><n x=\"2\"><c/></n>");
  EXPECT_EQ(DumpXML(node.get()), "n x=2 =\"text\"\n  c\n");
  // Instructions add up over the two readings, while children and attributes are replaced. The
  // element's own text and TagObject stay as they were.
  EXPECT_EQ(node->ProcessingInstructins()->size(), 2u);
  EXPECT_EQ(node->TagObject, node.get());
  // Text without an element still clears the children and attributes, but the tag "n" remains.
  node->SetXML(u"no element");
  EXPECT_EQ(DumpXML(node.get()), "n =\"text\"\n");
}

TEST(XmlCopies, CreateFromNameAndWithTag) {
  THtXMLNode parent;
  const auto node = THtXMLNode::CreateFromName(u"n", u"v", &parent);
  EXPECT_EQ(node->Tag(), u"n");
  EXPECT_EQ(node->Content(), u"v");
  EXPECT_EQ(node->Parent(), &parent);
  // The parent link is one-way: the node knows its parent, but the parent does not list it, so the
  // unique_ptr remains the owner.
  EXPECT_EQ(parent.Count(), 0);
  node->SetParent(nullptr);
  const auto tagged = THtXMLNode::CreateWithTag(u"<r/>", &parent);
  // The second argument is stored in TagObject and, unlike the one of CreateFromName, is not a
  // parent.
  EXPECT_EQ(tagged->TagObject, &parent);
  EXPECT_EQ(tagged->Tag(), u"r");
}

}  // namespace
}  // namespace vyk
