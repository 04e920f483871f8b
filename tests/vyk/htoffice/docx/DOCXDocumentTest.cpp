// The DOCX document: text mode, the parts it loads, the page-count hint, the document
// properties, the id counter, style lookup, the body wrapper, and the registry's road.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/rtl/BinaryStream.h"
#include "tests/vyk/htoffice/docx/DocxTestSupport.h"
#include "vyk/htcanvas/DocumentConverter.h"
#include "vyk/htoffice/HtmlLimits.h"
#include "vyk/htoffice/OfficeErrors.h"
#include "vyk/htoffice/docx/DOCXNode.h"
#include "vyk/htoffice/ooxml/OORelations.h"
#include "vyk/htutils/DateTime.h"

namespace tests::office {
namespace {

using vyk::TDOCXDocument;

std::string TextOf(const std::vector<uint8_t>& Bytes) {
  return platform::StringToUtf8(LoadDocx(Bytes, true)->AsText(nullptr));
}

std::string CommentsPart(const std::string& Text) {
  return "<w:comments" + kWNs + "><w:comment w:id=\"0\"><w:p><w:r><w:t>" + Text + "</w:t></w:r></w:p></w:comment>" +
         "</w:comments>";
}

TEST(DOCXTextMode, OneLinePerParagraphAndCellThenTheComments) {
  const std::string body =
      Para("One") +
      "<w:tbl><w:tr><w:tc><w:p><w:r><w:t>c1</w:t></w:r></w:p></w:tc><w:tc><w:p><w:r><w:t>c2</w:t></w:r></w:p></w:tc>"
      "</w:tr></w:tbl>"
      "<w:p><w:del><w:r><w:delText>gone</w:delText></w:r></w:del><w:r><w:t xml:space=\"preserve\">kept </w:t></w:r>"
      "<w:moveFrom><w:r><w:t>moved</w:t></w:r></w:moveFrom></w:p><w:p/>" +
      Para("a &lt; b &amp; c");
  EXPECT_EQ(TextOf(DocxBytes(DocumentPart(body), {{"word/comments.xml", CommentsPart("note")}})),
            "One\r\nc1\r\n\r\nc2\r\n\r\nkept moved\r\n\r\na < b & c\r\nnote\r\n");
  // Without a comments part, the body alone.
  EXPECT_EQ(TextOf(DocxBytes(DocumentPart(Para("x")))), "x\r\n");
}

TEST(DOCXTextMode, TabsAndBreaksOfRunsAreKept) {
  // A tab stop of the paragraph properties is no tab; a break of any kind ends a line.
  const std::string body =
      "<w:p><w:pPr><w:tabs><w:tab w:val=\"left\" w:pos=\"720\"/></w:tabs></w:pPr><w:r><w:t>a</w:t><w:tab/>"
      "<w:t>b</w:t><w:br/><w:t>c</w:t><w:br w:type=\"page\"/></w:r><w:r><w:cr/><w:t>d</w:t></w:r></w:p>";
  EXPECT_EQ(TextOf(DocxBytes(DocumentPart(body))), "a\tb\r\nc\r\n\r\nd\r\n");
  // A positional tab is a tab too.
  EXPECT_EQ(TextOf(DocxBytes(DocumentPart("<w:p><w:r><w:t>a</w:t><w:ptab w:alignment=\"right\"/><w:t>b</w:t></w:r></w:p>"))),
            "a\tb\r\n");
  const std::string wml = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
  EXPECT_EQ(TextOf(DocxBytes("<ns0:document xmlns:ns0=\"" + wml + "\"><ns0:body><ns0:p><ns0:r><ns0:t>x</ns0:t>"
                             "<ns0:tab/><ns0:t>y</ns0:t></ns0:r></ns0:p></ns0:body></ns0:document>")),
            "x\ty\r\n");
}

TEST(DOCXTextMode, IndentationAfterAnEndTagIsNoText) {
  const std::string part = "<w:document" + kWNs + ">\n  <w:body>\n    <w:p>\n      <w:r>\n        <w:t>A</w:t>\n"
                           "      </w:r>\n    </w:p>\n  </w:body>\n</w:document>";
  EXPECT_EQ(TextOf(DocxBytes(part)), "A\r\n");
}

TEST(DOCXTextMode, TheTagsOfThePrefixTheRootBinds) {
  const std::string wml = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
  struct TCase {
    std::string Part;
    std::string Text;
  };
  for (const TCase& c : {
           TCase{"<ns0:document xmlns:ns0=\"" + wml + "\"><ns0:body><ns0:p><ns0:r><ns0:t>ref</ns0:t></ns0:r></ns0:p>"
                 "<w:p><w:r><w:t>other</w:t></w:r></w:p></ns0:body></ns0:document>",
                 "ref\r\n"},
           {"<?xml version=\"1.0\"?><!-- c --><document xmlns=\"http://purl.oclc.org/ooxml/wordprocessingml/main\">"
            "<body><p><r><t>strict</t></r></p></body></document>",
            "strict\r\n"},
           // Without a binding the tags are read as "w:" ones.
           {"<w:document><w:body>" + Para("plain") + "</w:body></w:document>", "plain\r\n"},
       })
    EXPECT_EQ(TextOf(DocxBytes(c.Part)), c.Text) << c.Part;
}

TEST(DOCXDocument, AMainPartWithOtherPrefixesGetsTheClassesOfTheStandardNames) {
  const std::string part =
      "<ns0:document xmlns:ns0=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><ns0:body>"
      "<ns0:p><ns0:r><ns0:t>ref</ns0:t><ns0:tab/></ns0:r></ns0:p><ns0:sectPr><ns0:pgSz ns0:w=\"1500\"/></ns0:sectPr>"
      "</ns0:body></ns0:document>";
  const auto doc = LoadDocx(DocxBytes(part), false);
  EXPECT_EQ(platform::StringToUtf8(doc->GetHTML()), "<div class=\"docbody part\">\r\n<doc-section></doc-section><div class=\"docpara \" style=\"tab-interval:48px;tab-origin:0px;tab-wrap:0px;\">ref&#9;</div></div>");
  EXPECT_EQ(doc->BodyNode()->ClassType(), &vyk::TDOCXRootNode::ClassInfo);
  EXPECT_EQ(doc->FSectPrCount, 1);
  ASSERT_EQ(doc->FSectPrList.size(), 1u);
  EXPECT_EQ(doc->PageWidthPx(), 100);
  EXPECT_EQ(doc->CatalogItem(u"word/document.xml")->Root, doc->DocumentXml.get());
}

TEST(DOCXTextMode, ThroughTheRegistry) {
  const auto converter = vyk::THtDocumentConverter::GetConverter(u"docx");
  ASSERT_NE(converter, nullptr);
  platform::TMemoryStream stream(DocxBytes(DocumentPart(Para("Hello") + Para("World"))));
  EXPECT_EQ(platform::StringToUtf8(converter->StreamtoText(stream, nullptr, nullptr)), "Hello\r\nWorld\r\n");
  platform::TMemoryStream again(DocxBytes(DocumentPart(Para("Hello"))));
  EXPECT_NE(converter->StreamtoHTML(again, nullptr).find(u"<div class=\"docbody part\">\r\n<div class=\"docpara \">Hello</div></div>"),
            std::u16string::npos);
}

TEST(DOCXDocument, NoPackageIsTheReadersError) {
  const std::vector<uint8_t> junk = {'n', 'o', 't', ' ', 'a', ' ', 'z', 'i', 'p'};
  EXPECT_THROW(LoadDocx(junk, true), vyk::EHtOfficeFileCorrupted);
  EXPECT_THROW(LoadDocx(junk, false), vyk::EHtOfficeFileCorrupted);
  // A package without a main part: text mode has nothing to read, HTML mode an empty body.
  const std::string zip = ZipArchiveBytes({{"a.txt", "x"}});
  const std::vector<uint8_t> empty(zip.begin(), zip.end());
  EXPECT_THROW(LoadDocx(empty, true), vyk::EHtOfficeFileCorrupted);
  EXPECT_EQ(platform::StringToUtf8(LoadDocx(empty, false)->GetHTML()), "<div class=\"docbody part\">\r\n</div>");
}

TEST(DOCXDocument, PageCountHint) {
  struct TCase {
    std::string Pages;
    int32_t Expected;
  };
  for (const TCase& c : {TCase{"12", 12}, {" 7 ", 7}, {"99999", 99999}, {"123456", 0}, {"12a", 0}, {"", 0}, {"-3", 0}}) {
    const std::string app = "<Properties><Pages>" + c.Pages + "</Pages></Properties>";
    EXPECT_EQ(LoadDocx(DocxBytes(DocumentPart(""), {{"docProps/app.xml", app}}), false)->FPageCountHint, c.Expected)
        << c.Pages;
  }
  std::string big = "<Properties><Pages>12</Pages>";
  big += std::string(65537 - big.size() - 13, ' ') + "</Properties>";
  ASSERT_EQ(big.size(), 65537u);
  EXPECT_EQ(LoadDocx(DocxBytes(DocumentPart(""), {{"docProps/app.xml", big}}), false)->FPageCountHint, 0);
  std::string fits = "<Properties><Pages>12</Pages>";
  fits += std::string(65536 - fits.size() - 13, ' ') + "</Properties>";
  EXPECT_EQ(LoadDocx(DocxBytes(DocumentPart(""), {{"docProps/app.xml", fits}}), false)->FPageCountHint, 12);
  EXPECT_EQ(LoadDocx(DocxBytes(DocumentPart(""), {{"docProps/app.xml", "<broken"}}), false)->FPageCountHint, 0);
}

TEST(DOCXDocument, CorePropertiesEachDateInItsOwnGuard) {
  const std::string core =
      "<cp:coreProperties xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
      "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:dcterms=\"http://purl.org/dc/terms/\">"
      "<dc:title>T</dc:title><dc:creator>Ann</dc:creator><cp:keywords>k1 k2</cp:keywords>"
      "<cp:lastModifiedBy>Bob</cp:lastModifiedBy><dcterms:created>not a date</dcterms:created>"
      "<dcterms:modified>2024-03-05T10:20:30Z</dcterms:modified></cp:coreProperties>";
  const auto doc = LoadDocx(DocxBytes(DocumentPart(""), {{"docProps/core.xml", core}}), false);
  EXPECT_EQ(doc->Title, u"T");
  EXPECT_EQ(doc->Author, u"Ann");
  EXPECT_EQ(doc->Keywords, u"k1 k2");
  EXPECT_EQ(doc->LastModifiedBy, u"Bob");
  EXPECT_EQ(doc->Created, 0);
  EXPECT_DOUBLE_EQ(doc->Modified, vyk::HtEncodeDate(2024, 3, 5) + (10 * 3600 + 20 * 60 + 30) / 86400.0);
}

TEST(DOCXDocument, NextIdCountsAcrossTheConversion) {
  const auto doc = LoadDocx(DocxBytes(DocumentPart(Para("x"))), false);
  EXPECT_EQ(doc->NextId(), 1);
  EXPECT_EQ(doc->NextId(), 2);
  EXPECT_EQ(doc->NextId(), 3);
}

TEST(DOCXDocument, StyleByIdAnswersTheFirstOfADoubledId) {
  const std::string styles = "<w:styles" + kWNs +
                             "><w:docDefaults/><w:style w:styleId=\"A\" w:type=\"paragraph\"><w:name w:val=\"one\"/>"
                             "</w:style><w:style w:styleId=\"B\"/><w:style w:styleId=\"A\"><w:name w:val=\"two\"/>"
                             "</w:style></w:styles>";
  const auto doc = LoadDocx(DocxBytes(DocumentPart(""), {{"word/styles.xml", styles}}), false);
  for (int round = 0; round < 2; ++round) {
    const vyk::THtXMLNode* a = doc->StyleById(u"A");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->NodebyName(u"w:name")->GetAttribute(u"w:val"), u"one") << round;
    EXPECT_EQ(doc->StyleById(u"B"), doc->StylesXml->GetNode(2));
    EXPECT_EQ(doc->StyleById(u"a"), nullptr);
    EXPECT_EQ(doc->StyleById(u"none"), nullptr);
  }
}

TEST(DOCXDocument, TheBodyInItsWrapperWithoutSections) {
  EXPECT_EQ(BodyHtml(Para("Hello") + Para("a &amp; &lt;b&gt;")),
            "<div class=\"docbody part\">\r\n<div class=\"docpara \">Hello</div><div class=\"docpara \">a &amp; &lt;b&gt;</div></div>");
  const auto doc = LoadDocx(DocxBytes(DocumentPart(Para("x"))), false);
  EXPECT_TRUE(doc->FSectPrList.empty());
  EXPECT_EQ(doc->FParagraphCount, 1);
  // The CSS ends with the style indexer's sheet line (empty here) and goes in front.
  EXPECT_TRUE(doc->GetStyles().starts_with(u".part {")) << platform::StringToUtf8(doc->GetStyles());
  EXPECT_TRUE(doc->GetStyles().ends_with(u".shape {box-sizing:border-box}\r\n\r\n"));
  EXPECT_EQ(doc->GetStyledHTML(),
            u"<style>" + doc->GetStyles() + u"</style><div class=\"docbody part\">\r\n<div class=\"docpara \">x</div></div>");
}

TEST(DOCXDocument, SectionsPageSizeAndTheirOrder) {
  const std::string body = "<w:p><w:pPr><w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/></w:sectPr></w:pPr></w:p>" +
                           Para("x") + "<w:sectPr><w:pgSz w:w=\"16838\" w:h=\"11906\"/></w:sectPr>";
  const auto doc = LoadDocx(DocxBytes(DocumentPart(body)), false);
  ASSERT_EQ(doc->FSectPrList.size(), 2u);
  EXPECT_EQ(doc->FSectPrCount, 2);
  EXPECT_EQ(doc->NextSectionNode(doc->FSectPrList[0]), doc->FSectPrList[1]);
  EXPECT_EQ(doc->NextSectionNode(doc->FSectPrList[1]), nullptr);
  EXPECT_EQ(doc->NextSectionNode(doc->BodyNode()), nullptr);
  // Out of order too.
  EXPECT_EQ(doc->NextSectionNode(doc->FSectPrList[0]), doc->FSectPrList[1]);
  EXPECT_EQ(doc->NextSectionNode(doc->FSectPrList[1]), nullptr);
  EXPECT_EQ(doc->NextSectionNode(doc->FSectPrList[0]), doc->FSectPrList[1]);
  // The body's own section without a current one: twips / 15, truncated.
  EXPECT_EQ(doc->PageWidthPx(), 1122);
  EXPECT_EQ(doc->PageHeightPx(), 793);
  doc->FCurrentSectPr = doc->FSectPrList[0];
  EXPECT_EQ(doc->PageWidthPx(), 793);
  EXPECT_EQ(doc->PageHeightPx(), 1122);
  // The empty paragraph that ends the first section breaks the page before the second.
  EXPECT_EQ(platform::StringToUtf8(doc->GetHTML()),
            "<div class=\"docbody part\">\r\n<doc-section size=\"A4 portrait\"></doc-section>"
            "<doc-section size=\"A4 landscape\"></doc-section>"
            "<div class=\"docpara \" style=\"page-break-after:always;\">&nbsp;</div>"
            "<div class=\"docpara \">x</div></div>");
}

TEST(DOCXDocument, PartsLoadIntoTheirSlotsAndTheCatalogue) {
  const auto doc = LoadDocx(
      DocxBytes(DocumentPart(Para("x")),
                {{"word/_rels/document.xml.rels",
                  "<Relationships><Relationship Id=\"rId1\" Target=\"styles.xml\"/></Relationships>"},
                 {"word/settings.xml", "<w:settings" + kWNs + "><w:zoom/></w:settings>"},
                 {"[Content_Types].xml", "<Types><Default Extension=\"xml\" ContentType=\"application/xml\"/></Types>"},
                 {"word/numbering.xml", "<w:numbering" + kWNs + "/>"},
                 {"word/styles.xml", "<w:styles" + kWNs + "><broken"}}),
      false);
  EXPECT_EQ(doc->DocumentXml->Tag(), u"w:document");
  EXPECT_EQ(doc->DocumentXml->ClassType(), &vyk::TDOCXRootNode::ClassInfo);
  EXPECT_EQ(doc->BodyNode()->ClassType(), &vyk::TDOCXRootNode::ClassInfo);
  EXPECT_EQ(doc->SettingsXml->Tag(), u"w:settings");
  EXPECT_EQ(doc->FNumberingPart->Tag(), u"w:numbering");
  EXPECT_EQ(doc->FContentTypesPart->Tag(), u"Types");
  EXPECT_EQ(doc->DocumentRels->Folder, u"word/");
  EXPECT_EQ(doc->ThemeRels->Folder, u"word/theme/");
  EXPECT_EQ(doc->FontTableRels->Folder, u"word/");
  // Missing and broken parts read as "<dummy/>".
  for (const auto* part : {doc->FCommentsPart.get(), doc->ThemeXml.get(), doc->FCorePart.get(),
                           doc->FontTableXml.get()})
    EXPECT_EQ(part->Tag(), u"dummy");
  // Fourteen loads, eleven of them XML parts, each in the catalogue under its name.
  for (const char16_t* name :
       {u"word/document.xml", u"word/comments.xml", u"word/styles.xml", u"word/_rels/document.xml.rels",
        u"word/theme/theme1.xml", u"word/theme/_rels/theme1.xml.rels", u"word/numbering.xml", u"word/settings.xml",
        u"docProps/core.xml", u"word/fontTable.xml", u"word/_rels/fontTable.xml.rels", u"[Content_Types].xml"}) {
    const vyk::THtFileCatalogItem* item = doc->CatalogItem(name);
    ASSERT_NE(item, nullptr) << platform::StringToUtf8(name);
    EXPECT_EQ(item->Kind, 0);
    EXPECT_TRUE(item->Data.empty());
  }
  EXPECT_EQ(doc->CatalogItem(u"word/document.xml")->Root, doc->DocumentXml.get());
  EXPECT_EQ(doc->CatalogItem(u"docProps/app.xml"), nullptr);
}

TEST(DOCXDocument, OnePartThatIsTheDocument) {
  const auto doc = LoadDocx(DocxBytes(DocumentPart(Para("x"))), false);
  EXPECT_EQ(doc->GetPartCount(), 0);
  EXPECT_EQ(doc->GetPart(0), doc.get());
  EXPECT_EQ(doc->GetPart(-5), doc.get());
  EXPECT_TRUE(TDOCXDocument::ClassInfo.HasTextMode());
  EXPECT_FALSE(TDOCXDocument::ClassInfo.HasFixedLayout());
}

TEST(DOCXDocument, TheHtmlCeilingStopsBothModes) {
  const int32_t saved = vyk::MaxHtmlLength;
  vyk::MaxHtmlLength = 200;
  const std::vector<uint8_t> bytes = DocxBytes(DocumentPart(Para(std::string(300, 'x'))));
  EXPECT_THROW(LoadDocx(bytes, true), vyk::EHtOfficeTooLarge);
  EXPECT_THROW(LoadDocx(bytes, false), vyk::EHtOfficeTooLarge);
  const std::vector<uint8_t> small = DocxBytes(DocumentPart(Para(std::string(100, 'x'))));
  EXPECT_NO_THROW(LoadDocx(small, true));
  EXPECT_NO_THROW(LoadDocx(small, false));
  vyk::MaxHtmlLength = saved;
}

TEST(DOCXDocument, APartPastTheInflateLimitsIsTheReadersError) {
  // 64 MiB of zeros deflate to about 64 KiB: past the ratio limit, refused before it inflates.
  const std::string zeros(size_t{64} << 20, '\0');
  const std::string zip = ZipArchiveBytes({{"word/document.xml", zeros, false, true}});
  const std::vector<uint8_t> bytes(zip.begin(), zip.end());
  EXPECT_THROW(LoadDocx(bytes, true), vyk::EHtOfficeFileCorrupted);
  EXPECT_THROW(LoadDocx(bytes, false), vyk::EHtOfficeFileCorrupted);
}

}  // namespace
}  // namespace tests::office
