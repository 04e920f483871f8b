// The document CSS: style classes through the based-on chain, links and conditional
// table rules, the .docpara defaults, the fixed page-model rules, the page rule of the
// first section and the recorded page geometry.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/vyk/htoffice/docx/DocxTestSupport.h"
#include "vyk/htmlcss/CSSStyleSet.h"
#include "vyk/htmlcss/StyleIndexer.h"
#include "vyk/htoffice/docx/DOCXDocument.h"
#include "vyk/htxml/XMLNode.h"

namespace tests::office {
namespace {

std::string StylesPart(const std::string& Inner) { return "<w:styles" + kWNs + ">" + Inner + "</w:styles>"; }

std::string Style(const std::string& Id, const std::string& Inner, const std::string& Type = "paragraph") {
  return "<w:style w:type=\"" + Type + "\" w:styleId=\"" + Id + "\">" + Inner + "</w:style>";
}

std::unique_ptr<vyk::TDOCXDocument> Load(const std::string& Styles, const std::string& Body = Para("x")) {
  std::vector<TZipTestEntry> extra;
  if (!Styles.empty()) extra.push_back({"word/styles.xml", StylesPart(Styles), false, true});
  return LoadDocx(DocxBytes(DocumentPart(Body), extra), false);
}

std::vector<std::string> CssLines(const vyk::TDOCXDocument& Doc) {
  std::vector<std::string> lines;
  const std::string css = platform::StringToUtf8(Doc.FCss);
  size_t from = 0;
  for (size_t at; (at = css.find("\r\n", from)) != std::string::npos; from = at + 2)
    lines.push_back(css.substr(from, at - from));
  if (from < css.size()) lines.push_back(css.substr(from));
  return lines;
}

// The declarations of the one line that starts with Selector + "{"; "?" when none does.
std::string RuleOf(const vyk::TDOCXDocument& Doc, const std::string& Selector) {
  std::string found = "?";
  for (const std::string& line : CssLines(Doc))
    if (line.starts_with(Selector + "{")) {
      EXPECT_EQ(found, "?") << "twice: " << Selector;
      found = line.substr(Selector.size() + 1, line.size() - Selector.size() - 2);
    }
  return found;
}

std::string Resolved(const vyk::TDOCXDocument& Doc, const char16_t* Name) {
  return platform::StringToUtf8(Doc.FStyleIndexer->ResolveAlias(Name));
}

const std::string kNormal = Style("Normal", "<w:rPr><w:sz w:val=\"20\"/><w:color w:val=\"FF0000\"/></w:rPr>");

TEST(DocxStyleClasses, TheBasedOnChainFromTheRootDown) {
  const auto doc = Load(kNormal +
                        Style("Heading2",
                              "<w:basedOn w:val=\"Heading1\"/><w:rPr><w:color w:val=\"0000FF\"/></w:rPr>") +
                        Style("Heading1",
                              "<w:basedOn w:val=\"Normal\"/><w:rPr><w:b/><w:color w:val=\"00FF00\"/>"
                              "<w:sz w:val=\"32\"/></w:rPr>"));
  EXPECT_EQ(RuleOf(*doc, ".s_Normal"), "color:#ff0000;font-size:10pt;");
  // Heading1 overrides Normal's size and colour, Heading2 the colour once more.
  EXPECT_EQ(RuleOf(*doc, ".s_Heading1"), "color:#00ff00;font-size:16pt;font-weight:bold;margin-bottom:0;margin-top:0;");
  EXPECT_EQ(RuleOf(*doc, ".s_Heading2"), "color:#0000ff;font-size:16pt;font-weight:bold;margin-bottom:0;margin-top:0;");
}

TEST(DocxStyleClasses, CyclesAndMissingParentsEndTheChain) {
  const auto doc = Load(Style("Self", "<w:basedOn w:val=\"Self\"/><w:rPr><w:i/></w:rPr>") +
                        Style("B", "<w:basedOn w:val=\"C\"/><w:rPr><w:b/></w:rPr>") +
                        Style("C", "<w:basedOn w:val=\"B\"/><w:rPr><w:strike/><w:b w:val=\"0\"/></w:rPr>") +
                        Style("Orphan", "<w:basedOn w:val=\"Nobody\"/><w:rPr><w:caps/></w:rPr>"));
  EXPECT_EQ(RuleOf(*doc, ".s_Self"), "font-style:italic;");
  // B over C, C over B: each applies the other once, then its own.
  EXPECT_EQ(RuleOf(*doc, ".s_B"), "font-weight:bold;text-decoration:line-through;");
  EXPECT_EQ(RuleOf(*doc, ".s_C"), "font-weight:normal;text-decoration:line-through;");
  EXPECT_EQ(RuleOf(*doc, ".s_Orphan"), "text-transform:uppercase;");
}

TEST(DocxStyleClasses, LinkedStyleOwnContainersOnly) {
  const auto doc =
      Load(kNormal + Style("TitleChar", "<w:basedOn w:val=\"Normal\"/><w:rPr><w:i/></w:rPr>", "character") +
           Style("Title", "<w:link w:val=\"TitleChar\"/><w:rPr><w:u w:val=\"single\"/></w:rPr>") +
           Style("Lost", "<w:link w:val=\"Nothing\"/><w:rPr><w:vanish/></w:rPr>"));
  EXPECT_EQ(RuleOf(*doc, ".s_Title"), "font-style:italic;text-decoration:underline;");
  EXPECT_EQ(RuleOf(*doc, ".s_Lost"), "display:none;");
}

TEST(DocxStyleClasses, IdenticalDeclarationsShareTheFirstClass) {
  const auto doc = Load(Style("One", "<w:rPr><w:i/></w:rPr>") + Style("Two", "<w:rPr><w:i/></w:rPr>") +
                        Style("My Style", "<w:rPr><w:smallCaps/></w:rPr>"));
  EXPECT_EQ(Resolved(*doc, u"s_Two"), "s_One");
  EXPECT_EQ(RuleOf(*doc, ".s_One"), "font-style:italic;");
  EXPECT_EQ(RuleOf(*doc, ".s_Two"), "?");
  EXPECT_EQ(RuleOf(*doc, ".s_My_Style"), "font-variant:small-caps;");
  // The renderers form the same name.
  const auto styled = Load(Style("My Style", "<w:rPr><w:smallCaps/></w:rPr>"),
                           "<w:p><w:pPr><w:pStyle w:val=\"My Style\"/></w:pPr><w:r><w:t>x</w:t></w:r></w:p>");
  EXPECT_NE(platform::StringToUtf8(styled->GetHTML()).find("class=\"docpara s_My_Style\""), std::string::npos);
}

TEST(DocxStyleClasses, HyperlinkAndHeadingRules) {
  const auto doc =
      Load(Style("hyperlink", "<w:rPr><w:color w:val=\"0563C1\"/><w:u w:val=\"single\"/><w:b/></w:rPr>", "character") +
           Style("heading3", "<w:pPr><w:spacing w:before=\"240\"/></w:pPr>") +
           Style("Heading4", "<w:rPr><w:sz w:val=\"28\"/></w:rPr>"));
  EXPECT_EQ(RuleOf(*doc, ".s_hyperlink"), "font-weight:bold;");
  // A heading's own spacing and size stay; what it leaves out is zero or inherited.
  const std::string h3 = RuleOf(*doc, ".s_heading3");
  EXPECT_NE(h3.find("font-size:inherit;"), std::string::npos) << h3;
  EXPECT_NE(h3.find("margin-bottom:0;"), std::string::npos) << h3;
  EXPECT_EQ(h3.find("margin-top:0;"), std::string::npos) << h3;
  EXPECT_EQ(RuleOf(*doc, ".s_Heading4"), "font-size:14pt;margin-bottom:0;margin-top:0;");
}

TEST(DocxStyleClasses, FirstRowAndFirstColumnRulesOfATableStyle) {
  const auto doc = Load(Style("X",
                              "<w:tblPr><w:jc w:val=\"center\"/></w:tblPr>"
                              "<w:tblStylePr w:type=\"firstRow\"><w:rPr><w:b/></w:rPr><w:tblPr><w:jc "
                              "w:val=\"right\"/></w:tblPr></w:tblStylePr>"
                              "<w:tblStylePr w:type=\"lastRow\"><w:rPr><w:i/></w:rPr></w:tblStylePr>"
                              "<w:tblStylePr w:type=\"firstCol\"><w:rPr><w:rFonts w:ascii=\"@MS Mincho\"/></w:rPr>"
                              "</w:tblStylePr>",
                              "table"));
  const std::vector<std::string> lines = CssLines(*doc);
  const auto at = std::find(lines.begin(), lines.end(), ".s_X  :not(thead + tbody) > tr:first-child > td {font-weight: bold;} ");
  ASSERT_NE(at, lines.end()) << platform::StringToUtf8(doc->FCss);
  ASSERT_NE(at, lines.begin());
  EXPECT_TRUE(at[-1].starts_with(".s_X{")) << at[-1];
  // A font name with "@" stays one rule.
  ASSERT_NE(at + 1, lines.end());
  EXPECT_EQ(at[1], ".s_X  td:first-child { font-family: '@MS Mincho';} ");
  // The class never reaches the indexer.
  EXPECT_EQ(platform::StringToUtf8(doc->FStyleIndexer->AsCSS()).find("s_X"), std::string::npos);
}

// A table style's cell alignment reaches the table's own cells (CSS does not inherit
// vertical-align from the table), from the style or its base; the nearest wins. The
// header cells of docx_table_header_rowspan sat at the top where Word centres them.
TEST(DocxStyleClasses, ATableStylesCellAlignmentIsItsCells) {
  const std::string base = Style("Base", "<w:tcPr><w:vAlign w:val=\"bottom\"/></w:tcPr>", "table");
  const std::string cellRule = "> tr > td, .s_X > tbody > tr > td, .s_X > thead > tr > td {vertical-align:";
  struct TCase {
    std::string Styles;
    std::string Align;  // empty: no cell rule
  };
  for (const TCase& c : {
           TCase{Style("X", "<w:tcPr><w:vAlign w:val=\"center\"/></w:tcPr>", "table"), "middle"},
           {base + Style("X", "<w:basedOn w:val=\"Base\"/>", "table"), "bottom"},
           {base + Style("X", "<w:basedOn w:val=\"Base\"/><w:tcPr><w:vAlign w:val=\"top\"/></w:tcPr>", "table"), "top"},
           {Style("X", "<w:tcPr><w:shd w:fill=\"FF0000\"/></w:tcPr>", "table"), ""},
           {Style("X", "<w:tcPr><w:vAlign w:val=\"center\"/></w:tcPr>"), ""},
       }) {
    const auto doc = Load(c.Styles);
    const std::vector<std::string> lines = CssLines(*doc);
    const auto at = std::find_if(lines.begin(), lines.end(),
                                 [&](const std::string& l) { return l.starts_with(".s_X " + cellRule); });
    if (c.Align.empty()) {
      EXPECT_EQ(at, lines.end()) << c.Styles;
      continue;
    }
    ASSERT_NE(at, lines.end()) << c.Styles << "\n" << platform::StringToUtf8(doc->FCss);
    EXPECT_EQ(*at, ".s_X " + cellRule + c.Align + "} ");
  }
}

TEST(DocxStyleClasses, TheDefaultTableStyleIsTheLastOne) {
  const auto doc = Load(Style("T1", "", "table") + "<w:style w:type=\"table\" w:default=\"1\" w:styleId=\"T2\"/>" +
                        "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"P\"/>" +
                        "<w:style w:type=\"table\" w:default=\"1\" w:styleId=\"T3\"><w:tblPr><w:tblCellMar>"
                        "<w:left w:w=\"108\" w:type=\"dxa\"/></w:tblCellMar></w:tblPr></w:style>");
  ASSERT_NE(doc->FDefaultTableStyle, nullptr);
  EXPECT_EQ(doc->FDefaultTableStyle->GetAttribute(u"w:styleId"), u"T3");
  EXPECT_EQ(RuleOf(*doc, ".docbody td, .docbody th, .part td, .part th "), "padding-left:5.4pt;");
}

TEST(DocxDefaultParagraphRule, DefaultsThenDefaultStyles) {
  // Without a line rule a line is the face's own height ("normal"), as Word's single one.
  EXPECT_EQ(RuleOf(*Load(""), ".docpara "), "line-height:normal;margin-bottom:0;margin-top:0;");
  const auto doc = Load(
      "<w:docDefaults><w:rPrDefault><w:rPr><w:sz w:val=\"22\"/><w:color w:val=\"111111\"/></w:rPr></w:rPrDefault>"
      "<w:pPrDefault><w:pPr><w:jc w:val=\"center\"/></w:pPr></w:pPrDefault></w:docDefaults>" +
      std::string("<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\"><w:basedOn w:val=\"Base\"/>"
                  "<w:rPr><w:sz w:val=\"24\"/></w:rPr></w:style>") +
      Style("Base", "<w:rPr><w:i/></w:rPr>") +
      "<w:style w:type=\"character\" w:default=\"1\" w:styleId=\"DefChar\"><w:rPr><w:color w:val=\"222222\"/>"
      "</w:rPr></w:style>" +
      "<w:style w:type=\"table\" w:default=\"1\" w:styleId=\"Tab\"><w:rPr><w:b/></w:rPr></w:style>");
  // No chain of the default style (no italic), nor the table style's bold.
  EXPECT_EQ(RuleOf(*doc, ".docpara "),
            "color:#222222;font-size:12pt;line-height:normal;margin-bottom:0;margin-top:0;text-align:center;");
  // A line rule of the defaults stands.
  EXPECT_EQ(RuleOf(*Load("<w:docDefaults><w:pPrDefault><w:pPr><w:spacing w:line=\"360\"/></w:pPr></w:pPrDefault>"
                         "</w:docDefaults>"),
                   ".docpara "),
            "line-height:1.7;margin-bottom:0;margin-top:0;");
  EXPECT_EQ(doc->FDefaultParaStyle->GetValue(u"font-size"), u"12pt");
}

// The section of a body; empty Inner gives a bare w:sectPr.
std::string Section(const std::string& Inner) { return Para("x") + "<w:sectPr>" + Inner + "</w:sectPr>"; }

TEST(DocxDocumentCss, FixedRulesFirstAndLastAndThePageRule) {
  const auto doc = Load("");
  const std::vector<std::string> lines = CssLines(*doc);
  const std::vector<std::string> first = {
      ".part {color: black; background: white}",
      ".pageheader {position: running(heading); font-size: 10px; left: 0%; width: 100%; }",
      "",
      ".pagefooter {position: running(footer);  font-size: 10px; left: 0%; width: 100%; }",
      "",
      ".pagenum:before {content:counter(page)}",
      ".pagecount:before {content:counter(pagecount)}",
      "@media print {.docheader, .docfooter {display: none} .bottomanchor {position:fixed!important;bottom:0px;}}",
      "@media screen {.pageheader, .pagefooter {display: none} .bottomanchor {position:relative;} .docbody "
      "{background:white;padding:10pt 10pt}}",
      ".docbody a, .part a {color:inherit;text-decoration:inherit} td {position: relative}",
      ".docbody h1, .docbody h2, .docbody h3 {margin-top: 0; margin-bottom: 0}",
      "@page{size:A4 portrait;margin:10mm 3mm;}",
      ".docpara {line-height:normal;margin-bottom:0;margin-top:0;}",
      "h1,h2,h3,h4,h5,h6 {font-weight:inherit}",
      "body,table {font-size: 10pt;}ol,ul{padding:0px;margin:0px}",
      ".docpara{white-space:pre-wrap;tab-interval:48px;}",
      // A word longer than its line breaks at the line's end, as Word breaks it (a long
      // address in a text box ran past the box).
      ".docpara{overflow-wrap:break-word}",
      // List items take the defaults without keeping their spaces.
      "li.docpara{white-space:normal}",
      "td,th{vertical-align:top}.sdt{display:inline}",
      ".shape {box-sizing:border-box}",
      // The indexer's sheet, empty here, after what the body wrote.
      ""};
  EXPECT_EQ(lines, first);
  EXPECT_EQ(doc->FPageWidth, 793);
  EXPECT_EQ(doc->FPageHeight, 1122);
  EXPECT_EQ(doc->FHeaderDistance, 0);
}

TEST(DocxDocumentCss, FirstSectionGeometry) {
  const auto letter = Load("", Section("<w:pgSz w:w=\"12240\" w:h=\"15840\"/><w:pgMar w:top=\"1440\" "
                                       "w:right=\"1440\" w:bottom=\"1440\" w:left=\"1440\" w:header=\"720\" "
                                       "w:footer=\"-30\"/>"));
  EXPECT_EQ(CssLines(*letter)[11],
            " @page{size:letter portrait;margin-left:72pt;margin-right:72pt;margin-top:72pt;margin-bottom:72pt;}");
  EXPECT_EQ(letter->FPageMarginLeft, 96);
  EXPECT_EQ(letter->FPageMarginTop, 96);
  EXPECT_EQ(letter->FPageMarginRight, 96);
  EXPECT_EQ(letter->FPageMarginBottom, 96);
  EXPECT_EQ(letter->FHeaderDistance, 48);
  EXPECT_EQ(letter->FFooterDistance, -2);
  EXPECT_EQ(letter->FPageWidth, 816);
  EXPECT_EQ(letter->FPageHeight, 1056);

  const auto landscape = Load("", Section("<w:pgSz w:w=\"16838\" w:h=\"11906\"/><w:pgMar w:left=\"-100\" "
                                          "w:top=\"25\"/>"));
  EXPECT_EQ(CssLines(*landscape)[11], " @page{size:A4 landscape;margin-left:-5pt;margin-top:1.2pt;}");
  EXPECT_EQ(landscape->FPageWidth, 1122);
  EXPECT_EQ(landscape->FPageHeight, 793);
  // The first section's marker, written before the body, rounds the margins again.
  EXPECT_EQ(landscape->FPageMarginTop, 2);
  EXPECT_EQ(landscape->FPageMarginLeft, -7);

  const auto odd = Load("", Section("<w:pgSz w:w=\"wide\" w:h=\"10000\"/>"));
  EXPECT_EQ(CssLines(*odd)[11], "@page{size:0px 666px;margin:10mm 3mm;}");
}

TEST(DocxDocumentCss, HeaderAndFooterDistances) {
  struct TCase {
    std::string Section;
    float Header, Footer;
  } cases[] = {
      {"<w:headerReference w:type=\"default\" r:id=\"rId1\"/><w:pgMar w:top=\"1440\"/>", 48, 0},
      {"<w:footerReference w:type=\"default\" r:id=\"rId1\"/><w:pgMar w:top=\"1440\" w:header=\"300\"/>", 20, 48},
      {"<w:pgMar w:top=\"1440\"/>", 0, 0},
      // Without w:pgMar no distance is set, references or not.
      {"<w:headerReference w:type=\"default\" r:id=\"rId1\"/><w:footerReference w:type=\"default\" r:id=\"rId2\"/>",
       0, 0},
  };
  for (const TCase& c : cases) {
    const auto doc = Load("", Section(c.Section));
    EXPECT_EQ(doc->FHeaderDistance, c.Header) << c.Section;
    EXPECT_EQ(doc->FFooterDistance, c.Footer) << c.Section;
  }
}

TEST(DocxDocumentCss, HeadingWeightAndBackground) {
  const auto weight = [](const std::string& Bold) {
    const auto doc = Load("<w:docDefaults><w:rPrDefault><w:rPr>" + Bold + "</w:rPr></w:rPrDefault></w:docDefaults>");
    return CssLines(*doc)[13];
  };
  EXPECT_EQ(weight("<w:b w:val=\"0\"/>"), "h1,h2,h3,h4,h5,h6 {font-weight:inherit}");
  EXPECT_EQ(weight("<w:b w:val=\"off\"/>"), "h1,h2,h3,h4,h5,h6 {font-weight:inherit}");
  EXPECT_EQ(weight("<w:b/>"), "h1,h2,h3,h4,h5,h6 {font-weight:bold}");
  EXPECT_EQ(weight("<w:b w:val=\"1\"/>"), "h1,h2,h3,h4,h5,h6 {font-weight:bold}");

  const auto background = [](const std::string& Element) {
    const std::string part = "<w:document" + kWNs + ">" + Element + "<w:body>" + Para("x") + "</w:body></w:document>";
    return RuleOf(*LoadDocx(DocxBytes(part), false), "body");
  };
  EXPECT_EQ(background("<w:background w:color=\"FFFF00\"/>"), "background:#ffff00");
  EXPECT_EQ(background("<w:background/>"), "background:#000000");
  EXPECT_EQ(background(""), "?");
}

TEST(DocxDocumentCss, SetPageSizeWritesTheBodySection) {
  auto doc = Load("");
  doc->SetPageWidth(816);
  doc->SetPageHeight(1056);
  const vyk::THtXMLNode* size = doc->BodyNode()->NodebyName(u"w:sectPr/w:pgSz");
  ASSERT_NE(size, nullptr);
  EXPECT_EQ(size->GetAttribute(u"w:w"), u"12240");
  EXPECT_EQ(size->GetAttribute(u"w:h"), u"15840");
  doc->SetPageWidth(10);
  EXPECT_EQ(size->GetAttribute(u"w:w"), u"150");
  EXPECT_EQ(doc->BodyNode()->Count(), 2);
}

TEST(DocxDocumentCss, EnsureCatalogPartLoadsOnce) {
  auto doc = LoadDocx(DocxBytes(DocumentPart(Para("x")), {{"word/header1.xml", "<w:hdr" + kWNs + "/>", false, true}}),
                      false);
  EXPECT_EQ(doc->CatalogItem(u"word/header1.xml"), nullptr);
  doc->EnsureCatalogPart(u"word/header1.xml");
  const vyk::THtFileCatalogItem* item = doc->CatalogItem(u"word/header1.xml");
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->Root->Tag(), u"w:hdr");
  doc->EnsureCatalogPart(u"word/header1.xml");
  EXPECT_EQ(doc->CatalogItem(u"word/header1.xml"), item);
}

TEST(DocxDocumentCss, MetafileBytes) {
  vyk::THtBytes placeable(64, 0), png(64, 0);
  placeable[0] = 0xD7, placeable[1] = 0xCD, placeable[2] = 0xC6, placeable[3] = 0x9A;
  png[0] = 0x89, png[1] = 'P', png[2] = 'N', png[3] = 'G';
  EXPECT_TRUE(vyk::DocxIsMetafileBytes(placeable));
  EXPECT_FALSE(vyk::DocxIsMetafileBytes(png));
  EXPECT_FALSE(vyk::DocxIsMetafileBytes({}));
}

}  // namespace
}  // namespace tests::office
