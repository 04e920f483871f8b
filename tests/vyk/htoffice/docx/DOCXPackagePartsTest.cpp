// Relationship targets of the main part, pictures read through them, package entries
// by name, and the Default content types the reader adds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/vyk/htoffice/docx/DocxTestSupport.h"

namespace tests::office {
namespace {

// Loads a small package built in memory and checks how relationship ids become entry names, which
// of those entries yield bytes, and which content types get declared. This relationship list and
// the entries that Package puts beside it are the shared data: the expected values in the tests
// are read off these two. Each test loads its own document, so what one adds to the content types
// can't reach another. There is no rId9, which stands for an unknown id, and one relationship has
// no Id, so that looking up an empty id has something it could wrongly match.
const std::string kRels =
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" Type=\"image\" Target=\"media/image1.png\"/>"
    "<Relationship Id=\"rId2\" Type=\"image\" Target=\"media/image2.emf\"/>"
    "<Relationship Id=\"rId3\" Type=\"x\" Target=\"/customXml/item1.xml\"/>"
    "<Relationship Id=\"rId4\" Type=\"x\" Target=\"../../../docProps/app.xml\"/>"
    "<Relationship Id=\"rId5\" Type=\"image\" Target=\"http://example.com/a.png\" TargetMode=\"External\"/>"
    "<Relationship Id=\"rId6\" Type=\"image\" Target=\"file:///etc/passwd\"/>"
    "<Relationship Id=\"rId7\" Type=\"t\" Target=\"file:///etc/passwd\" TargetMode=\"External\"/>"
    "<Relationship Id=\"a']|//*[@Id='rId1\" Type=\"image\" Target=\"media/quoted.png\"/>"
    "<Relationship Type=\"image\" Target=\"media/noid.png\"/>"
    "<Relationship Id=\"rId10\" Type=\"image\" Target=\"media/image3.WMF\"/>"
    "<Relationship Id=\"rId11\" Type=\"image\" Target=\"media/image4.emf.png\"/>"
    "</Relationships>";

// The media bytes differ from entry to entry, so a result shows which one was read. The picture
// files the numbered ids name inside the package are present whatever EmbedImages is, so an empty
// picture for one of them comes from the setting and not from a lost entry.
std::unique_ptr<vyk::TDOCXDocument> Package(bool EmbedImages) {
  return LoadDocx(DocxBytes(DocumentPart(Para("x")), {{"word/_rels/document.xml.rels", kRels},
                                                      {"word/media/image1.png", "PNGDATA"},
                                                      {"word/media/image2.emf", "EMFDATA"},
                                                      {"word/media/image3.WMF", "WMFDATA"},
                                                      {"word/media/image4.emf.png", "PNG2"},
                                                      {"customXml/item1.xml", "<item/>"},
                                                      {"docProps/app.xml", "<Properties/>"},
                                                      {"[Content_Types].xml", "<Types><Default Extension=\"xml\" "
                                                                              "ContentType=\"application/xml\"/></Types>"}}),
                  false, {.EmbedImages = EmbedImages});
}

TEST(DOCXPackageParts, RelationTargets) {
  const auto doc = Package(true);
  struct TCase {
    std::u16string Id;
    std::u16string Path;
  };
  // Only the first element names TCase: the list's type is deduced from it, and the braced ones
  // after it convert to that type.
  for (const TCase& c : {TCase{u"rId1", u"word/media/image1.png"},
                         {u"rId2", u"word/media/image2.emf"},
                         {u"rId3", u"customXml/item1.xml"},
                         // "../" never climbs above the package's root.
                         {u"rId4", u"docProps/app.xml"},
                         // Outside targets resolve to nothing.
                         {u"rId5", u""},
                         {u"rId7", u""},
                         // A target that looks like an address is a package path like any other.
                         {u"rId6", u"word/file:///etc/passwd"},
                         {u"rId9", u""},
                         {u"", u""},
                         // Compared directly: an id holding quotes and brackets finds only itself.
                         {u"a']|//*[@Id='rId1", u"word/media/quoted.png"},
                         {u"x' or '1'='1", u""},
                         {u"RID1", u""}})
    EXPECT_EQ(doc->RelationTarget(c.Id), c.Path) << platform::StringToUtf8(c.Id);
}

TEST(DOCXPackageParts, RelationPicturesReadOnlyWhatIsEmbeddedOrAMetafile) {
  for (bool embed : {true, false}) {
    const auto doc = Package(embed);
    std::u16string path;
    // The path is filled in even when the bytes are held back: without embedding, rId1 still gives
    // word/media/image1.png with an empty vector.
    const std::vector<uint8_t> png = doc->RelationPicture(u"rId1", path);
    EXPECT_EQ(path, u"word/media/image1.png");
    EXPECT_EQ(std::string(png.begin(), png.end()), embed ? "PNGDATA" : "") << embed;
    // A metafile's bytes come back under both settings, unlike the PNG's.
    const std::vector<uint8_t> emf = doc->RelationPicture(u"rId2", path);
    EXPECT_EQ(path, u"word/media/image2.emf");
    EXPECT_EQ(std::string(emf.begin(), emf.end()), "EMFDATA") << embed;
    // The extension is compared lower-cased, and only the last one counts.
    const std::vector<uint8_t> wmf = doc->RelationPicture(u"rId10", path);
    EXPECT_EQ(std::string(wmf.begin(), wmf.end()), "WMFDATA") << embed;
    // image4.emf.png counts as a PNG, so it is empty exactly when embedding is off.
    EXPECT_EQ(doc->RelationPicture(u"rId11", path).empty(), !embed);
    EXPECT_TRUE(doc->RelationPicture(u"rId9", path).empty());
    // The path still held image4's name from the call before, so an unknown id has to clear it and
    // not just leave it alone.
    EXPECT_EQ(path, u"");
    // Outside and absent targets give no bytes.
    EXPECT_TRUE(doc->RelationPicture(u"rId5", path).empty());
    // This target does resolve, so the path is set, but no entry has that name and the bytes are
    // empty.
    EXPECT_TRUE(doc->RelationPicture(u"rId6", path).empty());
    EXPECT_EQ(path, u"word/file:///etc/passwd");
  }
}

TEST(DOCXPackageParts, GetImageByExactEntryName) {
  const auto doc = Package(false);
  // Embedding is off here and the PNG is still returned: the setting limits RelationPicture, not a
  // read by entry name.
  const std::vector<uint8_t> bytes = doc->GetImage(u"word/media/image1.png");
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "PNGDATA");
  // The name must be whole and in the same case; word/ is not put in front as it is for a
  // relationship target.
  EXPECT_TRUE(doc->GetImage(u"media/image1.png").empty());
  EXPECT_TRUE(doc->GetImage(u"WORD/media/image1.png").empty());
  EXPECT_TRUE(doc->GetImage(u"/etc/passwd").empty());
  EXPECT_TRUE(doc->GetImage(u"").empty());
}

TEST(DOCXPackageParts, ContentTypeDefaultsOncePerExtension) {
  const auto doc = Package(true);
  // Joins the nodes in their order, so the comparison below also catches a duplicate or a default
  // added out of turn.
  const auto defaults = [&] {
    std::string out;
    for (int32_t i = 0; i < doc->FContentTypesPart->Count(); ++i) {
      const vyk::THtNode* n = doc->FContentTypesPart->GetNode(i);
      out += platform::StringToUtf8(n->GetAttribute(u"Extension") + u"=" + n->GetAttribute(u"ContentType")) + ";";
    }
    return out;
  };
  doc->AddContentTypeDefault(u"word/media/a.png");
  doc->AddContentTypeDefault(u"word/media/b.png");
  // Extensions match in any case: PNG finds the png added two calls earlier and adds nothing.
  doc->AddContentTypeDefault(u"word/media/image3.PNG");
  doc->AddContentTypeDefault(u"word/media/c.jpeg");
  doc->AddContentTypeDefault(u"word/embeddings/o.bin");
  doc->AddContentTypeDefault(u"word/media/d.bmp");
  // The package already declares xml, so this adds nothing, and neither does the name without an
  // extension. Eight calls leave four new defaults after the first.
  doc->AddContentTypeDefault(u"word/extra.xml");
  doc->AddContentTypeDefault(u"word/media/noext");
  EXPECT_EQ(defaults(),
            "xml=application/xml;png=image/png;jpeg=image/jpeg;"
            "bin=application/vnd.openxmlformats-officedocument.oleObject;bmp=image/bmp;");
  // Node 0 is the package's own xml entry, so node 1 is the first one added; the joined string
  // doesn't show its tag.
  EXPECT_EQ(doc->FContentTypesPart->GetNode(1)->Tag(), u"Default");
}

}  // namespace
}  // namespace tests::office
