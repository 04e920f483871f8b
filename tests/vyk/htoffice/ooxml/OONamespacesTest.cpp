// Namespace prefixes put into standard form: the table, and parts written with other
// prefixes compared as XML text after normalisation.
#include <gtest/gtest.h>

#include "vyk/htoffice/ooxml/OONamespaces.h"
#include "vyk/htxml/XMLNode.h"

namespace tests::office {
namespace {

using vyk::THtXMLNode;

constexpr char16_t kW[] = u"http://schemas.openxmlformats.org/wordprocessingml/2006/main";

std::string Normalized(const std::u16string& Xml) {
  const auto root = THtXMLNode::Create(Xml);
  if (vyk::NeedsPrefixNormalization(*root)) vyk::NormalizeNamespacePrefixes(*root);
  return platform::StringToUtf8(root->Code());
}

TEST(OONamespaces, TheTableHas27RowsInOrder) {
  const auto rows = vyk::OONamespacePrefixes();
  ASSERT_EQ(rows.size(), 27u);
  std::string prefixes;
  for (const auto& r : rows) prefixes += platform::StringToUtf8(r.Prefix) + ",";
  EXPECT_EQ(prefixes, "p,a,r,w,wp,c,m,v,o,w10,pic,mc,xdr,wps,wpg,wp14,w14,dgm,dsp,vt,cp,dc,dcterms,ax,,,,");
  std::u16string_view prefix = u"?";
  EXPECT_TRUE(vyk::StandardPrefixOf(kW, prefix));
  EXPECT_EQ(prefix, u"w");
  EXPECT_TRUE(vyk::StandardPrefixOf(u"http://schemas.openxmlformats.org/spreadsheetml/2006/main", prefix));
  EXPECT_EQ(prefix, u"");
  // URIs compare exactly: the strict vocabulary and another letter case are not in it.
  EXPECT_FALSE(vyk::StandardPrefixOf(u"http://purl.oclc.org/ooxml/wordprocessingml/main", prefix));
  EXPECT_FALSE(vyk::StandardPrefixOf(u"HTTP://schemas.openxmlformats.org/wordprocessingml/2006/main", prefix));
}

TEST(OONamespaces, PartsReadAsIfWrittenWithTheStandardPrefixes) {
  const struct {
    const char* Name;
    std::u16string Xml;
    const char* Expected;
  } cases[] = {
      // x bound to WordprocessingML reads as w; x:val becomes w:val, xmlns:w is added.
      {"x for w", u"<x:document xmlns:x=\"" + std::u16string(kW) + u"\"><x:body><x:p x:val=\"1\" other=\"2\"/></x:body></x:document>",
       "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
       "xmlns:x=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body><w:p other=\"2\" w:val=\"1\"/>"
       "</w:body></w:document>"},
      // A default namespace: the elements take the prefix, unprefixed attributes stay.
      {"default", u"<document xmlns=\"" + std::u16string(kW) + u"\"><body val=\"1\"/></document>",
       "<w:document xmlns=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
       "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body val=\"1\"/></w:document>"},
      // A vocabulary without a prefix loses it; a prefix declared further in is scoped.
      {"spreadsheet",
       u"<s:worksheet xmlns:s=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
       u"<s:row s:r=\"1\"><k:c xmlns:k=\"http://schemas.openxmlformats.org/drawingml/2006/main\" k:t=\"n\"/></s:row>"
       u"<k:c/></s:worksheet>",
       "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
       "xmlns:s=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><row r=\"1\">"
       "<a:c a:t=\"n\" xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
       "xmlns:k=\"http://schemas.openxmlformats.org/drawingml/2006/main\"/></row><k:c/></worksheet>"},
      // A prefix redeclared inside for another vocabulary, and one for an unknown one.
      {"redeclared",
       u"<x:document xmlns:x=\"" + std::u16string(kW) + u"\"><x:r xmlns:x=\"urn:other\" x:a=\"1\"/><x:t/></x:document>",
       "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
       "xmlns:x=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><x:r x:a=\"1\" xmlns:x=\"urn:other\"/>"
       "<w:t/></w:document>"},
      // A declaration of the standard prefix that exists already is not added again.
      {"both", u"<x:document xmlns:w=\"" + std::u16string(kW) + u"\" xmlns:x=\"" + std::u16string(kW) + u"\"><w:p/></x:document>",
       "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
       "xmlns:x=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:p/></w:document>"},
  };
  for (const auto& c : cases) EXPECT_EQ(Normalized(c.Xml), c.Expected) << c.Name;
}

TEST(OONamespaces, OnlyTheRootsOwnPrefixDecides) {
  // A standard root: the tree stays as written, other prefixes inside included.
  const std::u16string standard = u"<w:document xmlns:w=\"" + std::u16string(kW) + u"\"><q:p xmlns:q=\"" +
                                  std::u16string(kW) + u"\"/></w:document>";
  EXPECT_FALSE(vyk::NeedsPrefixNormalization(*THtXMLNode::Create(standard)));
  // Undeclared, unknown, or the standard empty prefix of a vocabulary without one.
  for (const std::u16string& xml : {std::u16string(u"<x:document><x:p/></x:document>"),
                                    std::u16string(u"<x:document xmlns:x=\"urn:mine\"/>"),
                                    std::u16string(u"<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"/>"),
                                    std::u16string(u"<document/>")})
    EXPECT_FALSE(vyk::NeedsPrefixNormalization(*THtXMLNode::Create(xml))) << platform::StringToUtf8(xml);
  // Text, comments and CDATA are left; only elements are walked.
  EXPECT_EQ(Normalized(u"<x:t xmlns:x=\"" + std::u16string(kW) + u"\">a<!-- x:c --><![CDATA[x:d]]><x:b/></x:t>"),
            "<w:t xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
            "xmlns:x=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">a<!-- x:c --><![CDATA[x:d]]><w:b/></w:t>");
}

// Unlike the root test, any element of the tree may name the other prefix; declarations
// are scoped, and a prefix bound to a namespace outside the table never counts.
TEST(OONamespaces, OtherPrefixesBelowTheRoot) {
  const std::u16string mc = u"http://schemas.openxmlformats.org/markup-compatibility/2006";
  const std::u16string w = u"<w:hdr xmlns:w=\"" + std::u16string(kW) + u"\"";
  const struct {
    std::u16string Xml;
    bool Other;
  } cases[] = {
      {w + u" xmlns:ve=\"" + mc + u"\"><w:p><ve:AlternateContent/></w:p></w:hdr>", true},
      {w + u"><w:p><ve:AlternateContent xmlns:ve=\"" + mc + u"\"/></w:p></w:hdr>", true},
      {w + u"><q:p xmlns:q=\"" + std::u16string(kW) + u"\"/></w:hdr>", true},
      // Declared but unused, or declared on a sibling only.
      {w + u" xmlns:ve=\"" + mc + u"\"><w:p/></w:hdr>", false},
      {w + u"><w:p xmlns:ve=\"" + mc + u"\"/><ve:x/></w:hdr>", false},
      {w + u" xmlns:mc=\"" + mc + u"\"><mc:AlternateContent/></w:hdr>", false},
      {w + u" xmlns:ve=\"urn:mine\"><ve:x/></w:hdr>", false},
      {u"<x:document xmlns:x=\"" + std::u16string(kW) + u"\"/>", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(vyk::NamesOtherPrefixes(*THtXMLNode::Create(c.Xml)), c.Other) << platform::StringToUtf8(c.Xml);
}

TEST(OONamespaces, DeepTreesAreWalkedWithoutRecursion) {
  std::u16string xml = u"<x:d xmlns:x=\"" + std::u16string(kW) + u"\">";
  for (int i = 0; i < 1000; ++i) xml += u"<x:e>";
  for (int i = 0; i < 1000; ++i) xml += u"</x:e>";
  xml += u"</x:d>";
  const auto root = THtXMLNode::Create(xml);
  vyk::NormalizeNamespacePrefixes(*root);
  const THtXMLNode* n = root.get();
  int depth = 0;
  while (n->Count() > 0) n = static_cast<const THtXMLNode*>(n->GetNode(0)), ++depth;
  EXPECT_EQ(depth, 1000);
  EXPECT_EQ(n->Tag(), u"w:e");
}

}  // namespace
}  // namespace tests::office
