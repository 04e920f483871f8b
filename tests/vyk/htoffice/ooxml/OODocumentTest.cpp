// The package base: opening zip packages, parts as XML trees of the reader's node class
// with standard prefixes, the "<dummy/>" tree for missing parts, parts that declare
// entities, packages past the zip limits, embedded objects and charts.
#include <gtest/gtest.h>

#include "tests/support/ZipWriter.h"
#include "tests/vyk/htoffice/ooxml/OOTestSupport.h"
#include "vyk/htoffice/OfficeErrors.h"
#include "vyk/htoffice/ooxml/OORelations.h"

namespace tests::office {
namespace {

using vyk::THtXMLNode;
using vyk::TOODocument;

// The WordprocessingML main namespace. The tests bind it both to an odd prefix and to w, so the
// prefix a tree ends up with must come from this URI and not from the source text.
const std::string kW = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";

// Writes the entries into a zip in memory and opens it without a password. Entry order matters to
// callers that load by index: entry 0 is the first one listed.
std::unique_ptr<TOODocument> PackageOf(const std::vector<TZipTestEntry>& Entries) {
  return OpenPackage(AsBytes(ZipArchiveBytes(Entries)));
}

// Serialises the node with its whole subtree, so a single string comparison covers tags,
// attributes and namespace declarations.
std::string CodeOf(const THtXMLNode& Node) { return platform::StringToUtf8(Node.Code()); }

TEST(OODocument, PartsLoadAsTreesWithStandardPrefixes) {
  const auto doc = PackageOf({
      {"word/document.xml", "<x:document xmlns:x=\"" + kW + "\"><x:body><x:p x:val=\"1\"/></x:body></x:document>"},
      {"word/_rels/document.xml.rels",
       "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
       "<Relationship Id=\"rId1\" Type=\"t\" Target=\"theme/theme1.xml\"/></Relationships>"},
      {"bom.xml", "\xEF\xBB\xBF<w:r xmlns:w=\"" + kW + "\">\xC3\xA9</w:r>"},
  });
  ASSERT_TRUE(doc->Package);
  const auto part = doc->LoadXMLPart(u"word/document.xml");
  // Elements and the attribute move from x to w and a w declaration is added, while the source's
  // own x declaration stays. The root therefore carries two declarations of one URI.
  EXPECT_EQ(CodeOf(*part), "<w:document xmlns:w=\"" + kW + "\" xmlns:x=\"" + kW + "\"><w:body><w:p w:val=\"1\"/></w:body></w:document>");
  ASSERT_TRUE(part->NodebyName(u"w:body/w:p"));
  EXPECT_EQ(part->NodebyName(u"w:body/w:p")->GetAttribute(u"w:val"), u"1");
  // Relationship parts as their own node class.
  const auto rels = doc->LoadXMLPartAs<vyk::TOORelations>(u"word/_rels/document.xml.rels");
  EXPECT_EQ(rels->ClassType(), &vyk::TOORelations::ClassInfo);
  // A relations part does not learn its folder from its name, so the caller sets it before
  // resolving targets. Here "word/" and the target "theme/theme1.xml" join to
  // "word/theme/theme1.xml".
  rels->Folder = u"word/";
  EXPECT_EQ(rels->GetFileName(u"rId1"), u"word/theme/theme1.xml");
  // UTF-8 text, a byte order mark before the root.
  const auto bom = doc->LoadXMLPart(u"bom.xml");
  EXPECT_EQ(bom->Tag(), u"w:r");
  // The two UTF-8 bytes C3 A9 must arrive as the single character U+00E9.
  EXPECT_EQ(bom->GetValue(), u"\u00E9");
  // Entries by index, and the tag object.
  vyk::TObject owner;
  const auto byIndex = doc->ParseXmlPart(0, &THtXMLNode::ClassInfo, &owner);
  EXPECT_EQ(byIndex->TagObject, &owner);
  EXPECT_EQ(byIndex->Tag(), u"w:document");
}

TEST(OODocument, AMissingPartGivesADummyTreeOfTheClass) {
  const auto doc = PackageOf({{"word/document.xml", "<w:document/>"}});
  vyk::TObject owner;
  // The class asked for differs from the plain node class, which shows that the dummy is built as
  // that class. LoadXMLPartAs can then hand back a typed tree even when the part is absent.
  const auto missing = doc->LoadXMLPart(u"word/styles.xml", &vyk::TOORelations::ClassInfo, &owner);
  EXPECT_EQ(CodeOf(*missing), "<dummy/>");
  EXPECT_EQ(missing->ClassType(), &vyk::TOORelations::ClassInfo);
  EXPECT_EQ(missing->TagObject, &owner);
  // Names compare exactly.
  EXPECT_EQ(CodeOf(*doc->LoadXMLPart(u"Word/Document.xml")), "<dummy/>");
  // Without a package every part is missing.
  TOODocument none;
  EXPECT_EQ(CodeOf(*none.LoadXMLPart(u"word/document.xml")), "<dummy/>");
  // Loading by name answers a missing package with the dummy tree, but loading by index throws.
  EXPECT_THROW(none.ParseXmlPart(0), vyk::EHtOfficeException);
  // A class that is no XML node class is refused.
  EXPECT_THROW(doc->LoadXMLPart(u"word/document.xml", &vyk::THtNode::ClassInfo), vyk::EHtOfficeException);
}

TEST(OODocument, TextThatIsNoXmlStillGivesATree) {
  std::string deep;
  for (int i = 0; i < 3000; ++i) deep += "<a>";
  // Three kinds of bad input: no markup at all, 3000 nested elements that are never closed, and
  // text that ends inside an attribute value. Only a non-null tree is required, not any particular
  // content.
  const auto doc = PackageOf({{"text.xml", "not xml at all"}, {"deep.xml", deep}, {"cut.xml", "<a><b x=\"1"}});
  for (const char16_t* name : {u"text.xml", u"deep.xml", u"cut.xml"}) {
    const auto part = doc->LoadXMLPart(name);
    EXPECT_TRUE(part) << platform::StringToUtf8(name);
  }
}

// The XML reader expands no entity a document type declares and reads no outside one.
TEST(OODocument, DeclaredEntitiesAreNeitherExpandedNorRead) {
  const auto doc = OpenPackage(FileBytes(OoxmlFixture("dtd-entity.docx")));
  const auto part = doc->LoadXMLPart(u"word/document.xml");
  const THtXMLNode* t = part->NodebyName(u"w:body/w:p/w:r/w:t");
  ASSERT_TRUE(t) << CodeOf(*part);
  // The references stay in the text as written, ampersand and semicolon included.
  EXPECT_EQ(t->GetValue(), u"&inner;&host;&leak;");
  // The whole tree is searched, not just w:t, so replacement text that landed in another node
  // would show too.
  const std::string code = CodeOf(*part);
  EXPECT_EQ(code.find("EXPANDED"), std::string::npos);
  EXPECT_EQ(code.find("SECRET"), std::string::npos);
}

TEST(OODocument, APartPastTheZipLimitsIsRefused) {
  // Opening succeeds, because the limit is applied when a part is inflated. One oversized part
  // therefore does not block the rest of the package.
  const auto doc = OpenPackage(FileBytes(OoxmlFixture("zip-bomb.docx")));
  try {
    doc->LoadXMLPart(u"word/document.xml");
    ADD_FAILURE() << "loaded";
  } catch (const vyk::EHtOfficeFileCorrupted& e) {
    EXPECT_NE(std::string(e.what()).find("The package is damaged: zip entry \"word/document.xml\" inflates to more than 500 times"),
              std::string::npos)
        << e.what();
  }
  // The package's other parts load.
  EXPECT_EQ(doc->LoadXMLPart(u"_rels/.rels")->Tag(), u"Relationships");
}

TEST(OODocument, AStoredPartWithItsDescriptorCountedLoads) {
  TZipTestEntry counted{"word/document.xml", "<w:document xmlns:w=\"" + kW + "\"/>", true};
  counted.DescriptorCounted = true;
  const auto doc = PackageOf({counted});
  EXPECT_EQ(doc->LoadXMLPart(u"word/document.xml")->Tag(), u"w:document");
}

TEST(OODocument, InputThatIsNoPackageFailsWithTheZipError) {
  // Input that fails at opening surfaces as the zip layer's own EZipError, whereas a part that
  // fails later, as in the test above, surfaces as EHtOfficeFileCorrupted.
  EXPECT_THROW(OpenPackage(AsBytes("PK\x03\x04 but nothing more")), platform::EZipError);
  EXPECT_THROW(OpenPackage(AsBytes(std::string(300, 'x'))), platform::EZipError);
  // A package after other bytes opens from where the stream stands.
  const std::string zip = ZipArchiveBytes({{"word/document.xml", "<w:document/>"}});
  platform::TMemoryStream stream(AsBytes("junk." + zip));
  // "junk." is 5 bytes long, so the stream stands on the zip's first byte. The archive's offsets
  // count from there: an entry at offset 0 lies at stream byte 5.
  stream.Seek(5, platform::SeekOrigin::Beginning);
  TOODocument doc;
  doc.SetTextMode(true);
  doc.LoadFromStream(&stream);
  EXPECT_EQ(doc.LoadXMLPart(u"word/document.xml")->Tag(), u"w:document");
}

TEST(OODocument, EmbeddedObjectsAndCharts) {
  const std::string ole = ReadFileText(DataDir() / "office" / "ole-object.bin");
  const auto doc = PackageOf({{"word/embeddings/oleObject1.bin", ole}});
  const platform::String html = doc->OleObjectToHTML(u"word/embeddings/oleObject1.bin", 200, 100, u"border:0");
  EXPECT_EQ(html, doc->OlePresToHTML(AsBytes(ole), 200, 100, u"border:0"));
  // The comparison above would also hold if both calls gave an empty string, so this makes sure
  // that a picture was really drawn.
  EXPECT_TRUE(html.starts_with(u"<svg")) << platform::StringToUtf8(html.substr(0, 80));
  // The package holds only oleObject1.bin; a missing object gives empty HTML and no exception.
  EXPECT_EQ(doc->OleObjectToHTML(u"word/embeddings/oleObject2.bin", 200, 100, u""), u"");
  const auto chart = THtXMLNode::Create(u"<c:chartSpace/>");
  EXPECT_EQ(doc->ChartToHTML(chart.get(), 640, 480), u"");
}

TEST(OODocument, TheSharedPartsAreOwnedByTheDocument) {
  auto doc = PackageOf({{"word/theme/theme1.xml", "<a:theme/>"}});
  doc->ThemeXml = doc->LoadXMLPart(u"word/theme/theme1.xml");
  doc->ThemeRels = doc->LoadXMLPartAs<vyk::TOORelations>(u"word/theme/_rels/theme1.xml.rels");
  doc->ReaderObject = std::make_unique<vyk::TObject>();
  EXPECT_EQ(doc->ThemeXml->Tag(), u"a:theme");
  // The package has no relationships part for the theme, so ThemeRels holds a dummy tree and is
  // not null. A null check does not tell whether the part was there; the tag does.
  EXPECT_EQ(doc->ThemeRels->Tag(), u"dummy");
  doc.reset();  // the sanitizer builds see that everything is freed
  EXPECT_EQ(&TOODocument::ClassInfo, TOODocument().ClassType());
  EXPECT_TRUE(TOODocument::ClassInfo.InheritsFrom(&vyk::THtOfficeDocument::ClassInfo));
}

}  // namespace
}  // namespace tests::office
