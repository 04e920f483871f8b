// Sections: the doc-section markers with page size and margins, and the running
// header and footer bands of their references, with the page kinds they are for.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/vyk/htoffice/docx/DocxTestSupport.h"
#include "vyk/htoffice/docx/DOCXHeaderFooterNode.h"
#include "vyk/htoffice/ooxml/OORelations.h"

namespace tests::office {
namespace {

const std::string kRelsNs = "http://schemas.openxmlformats.org/package/2006/relationships";
const std::string kHeaderType = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/header";

std::string Rels(const std::vector<std::pair<std::string, std::string>>& IdTarget) {
  std::string out = "<Relationships xmlns=\"" + kRelsNs + "\">";
  for (const auto& [id, target] : IdTarget)
    out += "<Relationship Id=\"" + id + "\" Type=\"" + kHeaderType + "\" Target=\"" + target + "\"/>";
  return out + "</Relationships>";
}

std::string Band(const std::string& Root, const std::string& Text) {
  return "<w:" + Root + kWNs + ">" + Para(Text) + "</w:" + Root + ">";
}

// A package whose main part has Body, with header1 ("H1"), header2 ("H2"), footer1
// ("F1") and footer2 ("F2") under rId8, rId9, rId10 and rId11.
std::unique_ptr<vyk::TDOCXDocument> Load(const std::string& Body, const std::string& Settings = "") {
  std::vector<TZipTestEntry> extra = {
      {"word/_rels/document.xml.rels",
       Rels({{"rId8", "header1.xml"}, {"rId9", "header2.xml"}, {"rId10", "footer1.xml"}, {"rId11", "footer2.xml"}}),
       false, true},
      {"word/header1.xml", Band("hdr", "H1"), false, true},
      {"word/header2.xml", Band("hdr", "H2"), false, true},
      {"word/footer1.xml", Band("ftr", "F1"), false, true},
      {"word/footer2.xml", Band("ftr", "F2"), false, true},
      {"word/_rels/header1.xml.rels", Rels({{"rId1", "media/image1.png"}}), false, true},
  };
  if (!Settings.empty()) extra.push_back({"word/settings.xml", "<w:settings" + kWNs + ">" + Settings + "</w:settings>",
                                          false, true});
  return LoadDocx(DocxBytes(DocumentPart(Body), extra), false);
}

std::string Html(const std::string& Body, const std::string& Settings = "") {
  return platform::StringToUtf8(Load(Body, Settings)->GetHTML());
}

std::string Ref(const std::string& Kind, const std::string& Type, const std::string& Id) {
  return "<w:" + Kind + "Reference w:type=\"" + Type + "\" r:id=\"" + Id + "\"/>";
}

const std::string kLetter = "<w:pgSz w:w=\"12240\" w:h=\"15840\"/><w:pgMar w:top=\"1440\" w:right=\"1440\" "
                            "w:bottom=\"1440\" w:left=\"1440\" w:header=\"720\" w:footer=\"600\"/>";

const std::string kPlace = "margin-left:96px;padding-right:96px;box-sizing:border-box;width:calc(100% - 96px);";

TEST(DOCXSections, TheDefaultHeaderBandAndTheMarker) {
  const std::string html = Html(Para("x") + "<w:sectPr>" + Ref("header", "default", "rId8") +
                                Ref("footer", "default", "rId10") + kLetter + "</w:sectPr>");
  const std::string header = "<div class=\"pageheader\" id=\"rId8\" style=\"page:0;" + kPlace +
                             "margin-top:48px;\"><div class=\"docpara \">H1</div></div>";
  const std::string footer = "<div class=\"pagefooter\" id=\"rId10\" style=\"page:0;" + kPlace +
                             "margin-bottom:40px;bottom:0;\"><div class=\"docpara \">F1</div></div>";
  // One section: its bands before the body and again where its w:sectPr stands; one marker.
  EXPECT_EQ(html, "<div class=\"docbody part\">\r\n" + header + footer +
                      "<doc-section size=\"letter portrait\" margins=\"96px 96px 96px 96px\"><header ref=\"rId8\">"
                      "</header><footer ref=\"rId10\"></footer></doc-section><div class=\"docpara \">x</div>" +
                      header + footer + "</div>");
}

TEST(DOCXSections, ThreeSectionsInOrderAndLaterBandsOffEveryPage) {
  const std::string a = "<w:sectPr>" + Ref("header", "default", "rId8") + "<w:pgSz w:w=\"12240\" w:h=\"15840\"/></w:sectPr>";
  const std::string b = "<w:sectPr>" + Ref("header", "default", "rId9") + "<w:pgSz w:w=\"20000\" w:h=\"10000\"/>"
                        "<w:pgMar w:top=\"300\" w:header=\"900\"/></w:sectPr>";
  const std::string c = "<w:sectPr>" + Ref("footer", "default", "rId11") + "</w:sectPr>";
  const std::string html = Html("<w:p><w:pPr>" + a + "</w:pPr></w:p>" + Para("in B") + "<w:p><w:pPr>" + b +
                                "</w:pPr></w:p>" + Para("in C") + c);
  const auto at = [&html](const std::string& What) { return html.find(What); };
  // A's bands and marker before the body; A's bands again (A still current) and B's
  // marker where A ends; B's bands (off every page now) and C's marker where B ends,
  // naming B's header, as C has none of its own; C's bands at the end. The distances
  // are the first section's (none here).
  const size_t h1 = at("id=\"rId8\" style=\"page:0;"), markerA = at("<doc-section size=\"letter portrait\"");
  const size_t h1Again = html.find("id=\"rId8\" style=\"page:0;", markerA);
  const size_t markerB = at("<doc-section size=\"1333px 667px\" margins=\"20px 0px 0px 0px\"><header ref=\"rId9\">");
  const size_t h2 = at("id=\"rId9\" style=\"page:9922;");
  const size_t markerC = at("<doc-section><footer ref=\"rId11\"></footer><header ref=\"rId9\"></header></doc-section>");
  const size_t f2 = at("id=\"rId11\" style=\"page:9922;");
  for (size_t p : {h1, markerA, h1Again, markerB, h2, markerC, f2}) ASSERT_NE(p, std::string::npos) << html;
  EXPECT_LT(h1, markerA);
  EXPECT_LT(markerA, h1Again);
  EXPECT_LT(h1Again, markerB);
  EXPECT_LT(markerB, at("in B"));
  EXPECT_LT(at("in B"), h2);
  EXPECT_LT(h2, markerC);
  EXPECT_LT(markerC, at("in C"));
  EXPECT_LT(at("in C"), f2);
}

TEST(DOCXSections, FirstPageAndEvenPageBandsOnlyWhereTheyApply) {
  const auto section = [](const std::string& Extra, const std::string& Refs) {
    return Para("x") + "<w:sectPr>" + Refs + Extra + "</w:sectPr>";
  };
  const std::string first = Ref("header", "first", "rId9");
  EXPECT_EQ(Html(section("", first)).find("rId9"), std::string::npos);
  EXPECT_EQ(Html(section("<w:titlePg w:val=\"0\"/>", first)).find("rId9"), std::string::npos);
  EXPECT_EQ(Html(section("<w:titlePg w:val=\"false\"/>", first)).find("rId9"), std::string::npos);
  const std::string on = Html(section("<w:titlePg w:val=\"off\"/>", first));
  EXPECT_NE(on.find("<div class=\"pageheader\" id=\"rId9\" style=\"page:1;"), std::string::npos) << on;
  EXPECT_NE(on.find("<header ref=\"rId9\" style=\"page:first\"></header>"), std::string::npos) << on;

  const std::string even = Ref("footer", "even", "rId11");
  EXPECT_EQ(Html(section("", even)).find("rId11"), std::string::npos);
  EXPECT_EQ(Html(section("", even), "<w:evenAndOddHeaders w:val=\"false\"/>").find("rId11"), std::string::npos);
  const std::string set = Html(section("", even), "<w:evenAndOddHeaders/>");
  EXPECT_NE(set.find("<div class=\"pagefooter\" id=\"rId11\" style=\"page:even;"), std::string::npos) << set;
  EXPECT_NE(set.find("<footer ref=\"rId11\" style=\"page:even\"></footer>"), std::string::npos) << set;

  const std::string odd = Html(section("", Ref("header", "odd", "rId8")));
  EXPECT_NE(odd.find("id=\"rId8\" style=\"page:odd;"), std::string::npos) << odd;
  EXPECT_NE(odd.find("<header ref=\"rId8\" style=\"page:odd\"></header>"), std::string::npos) << odd;
}

// With even-page bands switched on, the default bands are for odd pages only, so an
// even page without an even band has none; switched off, they stay on every page.
TEST(DOCXSections, DefaultBandsKeepToOddPagesWhenEvenPagesHaveTheirOwn) {
  const std::string refs = Ref("header", "default", "rId8") + Ref("footer", "default", "rId10") +
                           "<w:headerReference r:id=\"rId9\"/>";
  const struct {
    const char* Settings;
    const char* Band;    // the selector of the three default bands
    const char* Marker;  // the attribute of their elements in the marker
  } cases[] = {
      {"", "page:0;", ""},
      {"<w:evenAndOddHeaders w:val=\"off\"/>", "page:0;", ""},
      {"<w:evenAndOddHeaders/>", "page:odd;", " style=\"page:odd\""},
      {"<w:evenAndOddHeaders w:val=\"1\"/>", "page:odd;", " style=\"page:odd\""},
  };
  for (const auto& c : cases) {
    const std::string html = Html(Para("x") + "<w:sectPr>" + refs + kLetter + "</w:sectPr>", c.Settings);
    for (const std::string id : {"rId8", "rId9", "rId10"})
      EXPECT_NE(html.find("id=\"" + id + "\" style=\"" + c.Band), std::string::npos) << c.Settings << html;
    const std::string marker = std::string("<doc-section size=\"letter portrait\" margins=\"96px 96px 96px 96px\">") +
                               "<header ref=\"rId8\"" + c.Marker + "></header><footer ref=\"rId10\"" + c.Marker +
                               "></footer><header ref=\"rId9\"" + c.Marker + "></header></doc-section>";
    EXPECT_NE(html.find(marker), std::string::npos) << c.Settings << html;
  }
}

// A section's first page shows its first-page band only when it asks for one, else the
// band of its page's kind; a kind it has no band for is the nearest earlier section's,
// and the marker names it (an empty ref: no band), so that the pages never reach an
// earlier section's first-page band.
TEST(DOCXSections, AMarkerNamesTheBandsItTakesFromEarlierSections) {
  const std::string title = "<w:titlePg/>";
  const auto two = [](const std::string& A, const std::string& B) {
    return "<w:p><w:pPr><w:sectPr>" + A + "</w:sectPr></w:pPr></w:p>" + Para("in B") + "<w:sectPr>" + B +
           "</w:sectPr>";
  };
  // The second marker of the document: the one B's section writes.
  const auto secondMarker = [](const std::string& Html) {
    const size_t first = Html.find("<doc-section");
    const size_t at = Html.find("<doc-section", Html.find("</doc-section>", first));
    return at == std::string::npos ? std::string() : Html.substr(at, Html.find("</doc-section>", at) + 14 - at);
  };
  const std::string first9 = Ref("header", "first", "rId9"), default8 = Ref("header", "default", "rId8");
  const struct {
    const char* Name;
    std::string Body, Settings, Marker;
    bool Second;  // the marker looked for is the second section's
  } cases[] = {
      {"a title page without a first-page band prints none", Para("x") + "<w:sectPr>" + default8 + title + "</w:sectPr>",
       "", "<doc-section><header ref=\"rId8\"></header><header ref=\"\" style=\"page:first\"></header></doc-section>",
       false},
      {"one without a title page takes the earlier default band, not its first-page one",
       two(first9 + default8 + title, ""), "", "<doc-section><header ref=\"rId8\"></header></doc-section>", true},
      {"one with a title page takes the earlier first-page band", two(first9 + title, default8 + title),
       "", "<doc-section><header ref=\"rId8\"></header><header ref=\"rId9\" style=\"page:first\"></header></doc-section>",
       true},
      {"a first-page band its own section does not write (no title page) is not named", two(first9, default8 + title),
       "", "<doc-section><header ref=\"rId8\"></header><header ref=\"\" style=\"page:first\"></header></doc-section>",
       true},
      {"no earlier default band past an earlier first-page band: none", two(first9 + title, ""), "",
       "<doc-section><header ref=\"\"></header></doc-section>", true},
      {"no band of any kind anywhere: nothing named", two("", ""), "", "<doc-section></doc-section>", true},
      {"even pages take the earlier even band", two(default8 + Ref("header", "even", "rId11"), ""),
       "<w:evenAndOddHeaders/>",
       "<doc-section><header ref=\"rId8\" style=\"page:odd\"></header><header ref=\"rId11\" style=\"page:even\"></header>"
       "</doc-section>",
       true},
      {"footers apart from headers", two(Ref("footer", "default", "rId10"), Ref("header", "default", "rId9")), "",
       "<doc-section><header ref=\"rId9\"></header><footer ref=\"rId10\"></footer></doc-section>", true},
  };
  for (const auto& c : cases) {
    const std::string html = Html(c.Body, c.Settings);
    if (c.Second)
      EXPECT_EQ(secondMarker(html), c.Marker) << c.Name << "\n" << html;
    else
      EXPECT_NE(html.find(c.Marker), std::string::npos) << c.Name << "\n" << html;
  }
}

// Every later section of many names the first one's header, looked up once each.
TEST(DOCXSections, ManySectionsTakeTheFirstOnesHeader) {
  std::string body;
  body += "<w:p><w:pPr><w:sectPr>" + Ref("header", "default", "rId8") + "</w:sectPr></w:pPr></w:p>";
  for (int i = 0; i < 2000; ++i) body += "<w:p><w:pPr><w:sectPr/></w:pPr></w:p>";
  const std::string html = Html(body + "<w:sectPr/>");
  size_t markers = 0, named = 0;
  for (size_t at = html.find("<doc-section"); at != std::string::npos; at = html.find("<doc-section", at + 1)) {
    ++markers;
    if (html.compare(html.find('>', at) + 1, 29, "<header ref=\"rId8\"></header><") == 0) ++named;
  }
  EXPECT_EQ(markers, 2002u);
  EXPECT_EQ(named, markers);
}

size_t Occurrences(const std::string& Text, const std::string& What) {
  size_t n = 0;
  for (size_t at = Text.find(What); at != std::string::npos; at = Text.find(What, at + 1)) ++n;
  return n;
}

// The pages draw the first band of an id: one named by many sections is written in
// full twice (the first section's two copies) and then without its content, each copy
// keeping its id for the markers.
TEST(DOCXSections, ABandIsWrittenInFullTwiceAtMost) {
  std::string body;
  for (int i = 0; i < 4; ++i)
    body += "<w:p><w:pPr><w:sectPr>" + Ref("header", "default", "rId8") + "</w:sectPr></w:pPr></w:p>";
  const std::string html = Html(body + "<w:sectPr>" + Ref("header", "default", "rId8") + "</w:sectPr>");
  EXPECT_EQ(Occurrences(html, "<div class=\"pageheader\" id=\"rId8\""), 6u) << html;
  EXPECT_EQ(Occurrences(html, ">H1</div>"), 2u) << html;
  EXPECT_EQ(Occurrences(html, "<header ref=\"rId8\"></header>"), 5u) << html;
  // Empty copies close at once.
  EXPECT_EQ(Occurrences(html, "margin-top:0px;\"></div>"), 4u) << html;
}

// A small package naming one large header through many relationships writes its
// content only until the bands hold kMaxBandCharacters characters.
TEST(DOCXSections, BandContentStopsAtItsCharacterLimit) {
  std::string header = "<w:hdr" + kWNs + ">";
  for (int i = 0; i < 2000; ++i) header += Para("a header line of some length to make the part large " + std::to_string(i));
  header += "</w:hdr>";
  std::vector<std::pair<std::string, std::string>> rels;
  std::string body;
  constexpr int kRefs = 300;
  for (int i = 0; i < kRefs; ++i) {
    rels.emplace_back("rId" + std::to_string(i), "header1.xml");
    body += "<w:p><w:pPr><w:sectPr>" + Ref("header", "default", "rId" + std::to_string(i)) + "</w:sectPr></w:pPr></w:p>";
  }
  const std::vector<TZipTestEntry> extra = {{"word/_rels/document.xml.rels", Rels(rels), false, true},
                                            {"word/header1.xml", header, false, true}};
  const std::string html =
      platform::StringToUtf8(LoadDocx(DocxBytes(DocumentPart(body + "<w:sectPr/>"), extra), false)->GetHTML());
  const size_t full = Occurrences(html, "some length to make the part large 1999<");
  const size_t bandSize = html.size() / std::max<size_t>(full, 1);
  EXPECT_GT(full, 10u);
  EXPECT_LT(full, size_t(kRefs));
  EXPECT_LT(html.size(), size_t(vyk::TDOCXHeaderFooterNode::kMaxBandCharacters) + 2 * bandSize);
  EXPECT_EQ(Occurrences(html, "<div class=\"pageheader\" id=\"rId"), size_t(kRefs) + 1);
}

TEST(DOCXSections, IdsAreEscapedAndUnknownTypesCarryNoSelector) {
  const std::string html = Html(Para("x") + "<w:sectPr><w:headerReference w:type=\"x&quot;y\" "
                                            "r:id=\"a&quot;&gt;&lt;b\"/></w:sectPr>");
  // The relationship is missing: an empty band.
  EXPECT_NE(html.find("<div class=\"pageheader\" id=\"a&quot;&gt;&lt;b\" style=\"page:0;"), std::string::npos) << html;
  EXPECT_NE(html.find("<header ref=\"a&quot;&gt;&lt;b\"></header>"), std::string::npos) << html;
  EXPECT_EQ(html.find("<b"), std::string::npos);
}

TEST(DOCXSections, TheHeaderDistanceWidensTheTopMargin) {
  const std::string html =
      Html(Para("x") + "<w:sectPr><w:pgMar w:top=\"300\" w:right=\"10pt\" w:bottom=\"-150\" w:header=\"900\"/></w:sectPr>");
  EXPECT_NE(html.find("<doc-section margins=\"60px 13px -10px 0px\"></doc-section>"), std::string::npos) << html;
}

// Without margins of its own a section writes none, so the page rule's hold; any one of
// the four sides writes all four (a missing side is 0).
TEST(DOCXSections, AMarkerCarriesMarginsOnlyWhenTheSectionHasThem) {
  const struct {
    const char* SectPr;
    const char* Marker;
  } cases[] = {
      {"<w:sectPr/>", "<doc-section></doc-section>"},
      {"<w:sectPr><w:pgSz w:w=\"12240\" w:h=\"15840\"/></w:sectPr>", "<doc-section size=\"letter portrait\"></doc-section>"},
      {"<w:sectPr><w:pgMar/></w:sectPr>", "<doc-section></doc-section>"},
      {"<w:sectPr><w:pgMar w:header=\"720\" w:gutter=\"0\"/></w:sectPr>", "<doc-section></doc-section>"},
      {"<w:sectPr><w:pgMar w:left=\"720\"/></w:sectPr>", "<doc-section margins=\"0px 0px 0px 48px\"></doc-section>"},
      {"<w:sectPr><w:pgMar w:bottom=\"0\"/></w:sectPr>", "<doc-section margins=\"0px 0px 0px 0px\"></doc-section>"},
  };
  for (const auto& c : cases) {
    const std::string html = Html(Para("x") + c.SectPr);
    EXPECT_NE(html.find(c.Marker), std::string::npos) << c.SectPr << "\n" << html;
  }
}

TEST(DOCXSections, PartNamesRelationsAndTheDocumentRelationsRestored) {
  const auto doc = Load(Para("x") + "<w:sectPr>" + Ref("header", "default", "rId8") + Ref("header", "even", "rId9") +
                        Ref("header", "default", "rId99") + "</w:sectPr>");
  const vyk::TOORelations* documentRels = doc->DocumentRels.get();
  EXPECT_NE(platform::StringToUtf8(doc->GetHTML()).find("H1"), std::string::npos);
  EXPECT_EQ(doc->DocumentRels.get(), documentRels);
  auto* section = doc->FSectPrList.front();
  auto* h1 = dynamic_cast<vyk::TDOCXHeaderFooterNode*>(section->GetNode(0));
  auto* h2 = dynamic_cast<vyk::TDOCXHeaderFooterNode*>(section->GetNode(1));
  auto* lost = dynamic_cast<vyk::TDOCXHeaderFooterNode*>(section->GetNode(2));
  ASSERT_TRUE(h1 && h2 && lost);
  EXPECT_TRUE(h1->IsHeader());
  EXPECT_EQ(h1->PageType(), vyk::THtHeaderFooterPageType::hfpDefault);
  EXPECT_EQ(h2->PageType(), vyk::THtHeaderFooterPageType::hfpEven);
  EXPECT_EQ(h1->FileName(), u"word/header1.xml");
  EXPECT_EQ(h1->RelsFileName(), u"word/_rels/header1.xml.rels");
  EXPECT_EQ(lost->FileName(), u"");
  EXPECT_EQ(lost->RelsFileName(), u"");
  // The part's own relationships: a picture of the header resolves against them.
  ASSERT_NE(h1->Relations(), nullptr);
  EXPECT_EQ(h1->Relations()->GetFileName(u"rId1"), u"word/media/image1.png");
  // A part without relationships gets an empty set, catalogued.
  ASSERT_NE(h2->Relations(), nullptr);
  EXPECT_EQ(h2->Relations()->Count(), 0);
  ASSERT_NE(doc->CatalogItem(u"word/_rels/header2.xml.rels"), nullptr);
  EXPECT_EQ(doc->CatalogItem(u"word/_rels/header2.xml.rels")->Kind, 1);
  // Delete: the relationship goes, the node goes, the parts stay catalogued.
  h2->Delete();
  EXPECT_EQ(doc->RelationTarget(u"rId9"), u"");
  EXPECT_EQ(doc->RelationTarget(u"rId8"), u"word/header1.xml");
  EXPECT_EQ(section->Count(), 2);
  EXPECT_NE(doc->CatalogItem(u"word/header2.xml"), nullptr);
}

TEST(DOCXSections, ABandInsideABandIsNotWritten) {
  // header1 holds a section that names header1 again.
  const std::string nested = "<w:hdr" + kWNs + "><w:p><w:pPr><w:sectPr>" + Ref("header", "default", "rId8") +
                             "</w:sectPr></w:pPr><w:r><w:t>H</w:t></w:r></w:p></w:hdr>";
  const std::string body = Para("x") + "<w:sectPr>" + Ref("header", "default", "rId8") + "</w:sectPr>";
  const auto doc = LoadDocx(DocxBytes(DocumentPart(body), {{"word/_rels/document.xml.rels", Rels({{"rId8", "header1.xml"}}),
                                                            false, true},
                                                           {"word/header1.xml", nested, false, true}}),
                            false);
  const std::string html = platform::StringToUtf8(doc->GetHTML());
  size_t bands = 0;
  for (size_t at = 0; (at = html.find("class=\"pageheader\"", at)) != std::string::npos; ++at) ++bands;
  EXPECT_EQ(bands, 2u) << html;
}

}  // namespace
}  // namespace tests::office
