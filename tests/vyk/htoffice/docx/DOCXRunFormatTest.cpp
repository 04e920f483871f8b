// The typed run formatting: getters over the run's w:rPr and its character style's,
// setters writing single elements, the two value helpers, and an HTML span's computed
// style written into a run.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/vyk/htmlcss/ComputedStyleFixture.h"
#include "tests/vyk/htoffice/docx/DocxTestSupport.h"
#include "vyk/htmlcss/CSSKeywordEnums.generated.h"
#include "vyk/htoffice/OfficeErrors.h"
#include "vyk/htoffice/docx/DOCXRNode.h"

namespace tests::office {
namespace {

// Loads packages built in memory, reads typed formatting from their runs, and compares what the
// setters write with exact XML. R wraps properties in a run and P wraps that in a paragraph; TRuns
// loads the paragraphs together with this style part, and its Run picks a run by paragraph index.
// PropsXml then serialises the run's property container, so element order and attribute text are
// part of the expectations. The header and footer checks need no package and parse a bare node
// tree instead.
const std::string kStyles =
    "<w:styles" + kWNs +
    "><w:style w:type=\"character\" w:styleId=\"Big\"><w:rPr><w:sz w:val=\"24\"/><w:color w:val=\"00FF00\"/>"
    "<w:highlight w:val=\"yellow\"/><w:b/><w:rFonts w:ascii=\"Courier New\"/></w:rPr></w:style>"
    "<w:style w:type=\"paragraph\" w:styleId=\"Sized\"><w:rPr><w:sz w:val=\"30\"/></w:rPr></w:style></w:styles>";

// A document of the paragraphs Body, with the style part above.
struct TRuns {
  explicit TRuns(const std::string& Body)
      : Doc(LoadDocx(DocxBytes(DocumentPart(Body), {{"word/styles.xml", kStyles}}), false)) {}
  // The first run of paragraph P.
  vyk::TDOCXRNode& Run(int32_t P) {
    // P indexes the body's child nodes, so every top-level element of Body counts. The cast below
    // steps over a leading w:pPr, such as the one in paragraph 3 of Getters.
    vyk::THtNode* para = Doc->BodyNode()->GetNode(P);
    for (int32_t i = 0; i < para->Count(); ++i)
      if (auto* run = dynamic_cast<vyk::TDOCXRNode*>(para->GetNode(i))) return *run;
    throw std::logic_error("no run");
  }
  // Owns the tree; the references Run returns are valid only while this object lives.
  std::unique_ptr<vyk::TDOCXDocument> Doc;
};

// Writes a w:rPr even when Props is empty, so a run without a container must be spelled out, as
// the third paragraph of Setters is.
std::string R(const std::string& Props) { return "<w:r><w:rPr>" + Props + "</w:rPr><w:t>x</w:t></w:r>"; }
std::string P(const std::string& Inner, const std::string& PPr = "") { return "<w:p>" + PPr + Inner + "</w:p>"; }

std::string PropsXml(vyk::TDOCXRNode& Run) { return platform::StringToUtf8(Run.Props()->XML()); }

TEST(DOCXRunFormat, Getters) {
  TRuns runs(P(R("<w:rStyle w:val=\"Big\"/>")) +                                                  // 0
             P(R("<w:b w:val=\"0\"/>")) +                                                           // 1
             P(R("")) +                                                                             // 2
             P(R(""), "<w:pPr><w:pStyle w:val=\"Sized\"/></w:pPr>") +                               // 3
             P(R("<w:i/><w:u w:val=\"none\"/><w:b w:val=\"off\"/><w:strike w:val=\"false\"/>")) +   // 4
             P(R("<w:shd w:val=\"clear\" w:fill=\"FFFF00\"/><w:color w:val=\"auto\"/>")) +          // 5
             P(R("<w:highlight w:val=\"none\"/><w:shd w:fill=\"FFFF00\"/>")) +                      // 6
             P(R("<w:rStyle w:val=\"Big\"/><w:sz w:val=\"21\"/><w:highlight w:val=\"red\"/>"
                 "<w:color w:val=\"0000FF\"/><w:b w:val=\"false\"/>")) +                            // 7
             P(R("<w:sz w:val=\"big\"/>")));                                                        // 8
  // The style's size, the paragraph style's, then 10; unparsable counts as 0.
  EXPECT_FLOAT_EQ(runs.Run(0).FontSizePt(), 12);
  EXPECT_FLOAT_EQ(runs.Run(2).FontSizePt(), 10);
  // Sizes are stored in half-points: the paragraph style's 30 gives 15, and the 21 of paragraph 7
  // gives 10.5, ahead of the 24 from its character style.
  EXPECT_FLOAT_EQ(runs.Run(3).FontSizePt(), 15);
  EXPECT_FLOAT_EQ(runs.Run(7).FontSizePt(), 10.5);
  EXPECT_FLOAT_EQ(runs.Run(8).FontSizePt(), 0);
  using S = vyk::THtFontStyles;
  EXPECT_EQ(runs.Run(0).TextStyles(), S({vyk::hfsBold}));
  EXPECT_EQ(runs.Run(1).TextStyles(), S());
  // w:u with none and w:strike with false count as switched off although the elements are present.
  EXPECT_EQ(runs.Run(4).TextStyles(), S({vyk::hfsItalic, vyk::hfsBold}));
  EXPECT_EQ(runs.Run(7).TextStyles(), S()) << "the run's own bold wins over its style's";
  EXPECT_EQ(runs.Run(5).HighlightColor() & 0xFFFFFF, 0xFFFF00u);
  // A highlight of none ends the lookup, so the yellow shading beside it does not show through.
  EXPECT_EQ(runs.Run(6).HighlightColor(), 0u);
  EXPECT_EQ(runs.Run(0).HighlightColor(), 0xFFFFFF00u);
  EXPECT_EQ(runs.Run(7).HighlightColor(), 0xFFFF0000u);
  EXPECT_EQ(runs.Run(2).HighlightColor(), 0u);
  // An automatic colour reads as opaque black, which keeps it apart from the 0 that paragraph 2
  // returns for no colour at all.
  EXPECT_EQ(runs.Run(5).TextColor(), 0xFF000000u);
  EXPECT_EQ(runs.Run(0).TextColor() & 0xFFFFFF, 0x00FF00u);
  EXPECT_EQ(runs.Run(7).TextColor() & 0xFFFFFF, 0x0000FFu);
  EXPECT_EQ(runs.Run(2).TextColor(), 0u);
  EXPECT_EQ(platform::StringToUtf8(runs.Run(0).FontFamily()), "'Courier New'");
  EXPECT_EQ(runs.Run(2).FontFamily(), u"");
  EXPECT_FALSE(runs.Run(0).InHeader());
  EXPECT_FALSE(runs.Run(0).InFooter());
}

TEST(DOCXRunFormat, HeaderFooterAndARunOutsideAParagraph) {
  for (const char* root : {"w:hdr", "w:ftr"}) {
    auto tree = std::make_unique<vyk::TDOCXNode>();
    tree->LoadXML(platform::Utf8ToString("<" + std::string(root) + kWNs + "><w:p><w:r><w:t>x</w:t></w:r></w:p></" +
                                         root + ">"));
    // The loaded node is itself the w:hdr or w:ftr, so its child 0 is the paragraph and that one's
    // child 0 the run.
    auto* run = static_cast<vyk::TDOCXNode*>(tree->GetNode(0)->GetNode(0));
    EXPECT_EQ(run->InHeader(), std::string(root) == "w:hdr");
    EXPECT_EQ(run->InFooter(), std::string(root) == "w:ftr");
  }
  auto tree = std::make_unique<vyk::TDOCXNode>();
  tree->LoadXML(platform::Utf8ToString("<w:body" + kWNs + "><w:r><w:t>x</w:t></w:r></w:body>"));
  // With no size on the run the lookup needs the enclosing paragraph, and a run directly under
  // w:body has none.
  EXPECT_THROW(static_cast<vyk::TDOCXNode*>(tree->GetNode(0))->FontSizePt(), vyk::EHtOfficeFileCorrupted);
}

TEST(DOCXRunFormat, Setters) {
  TRuns runs(P(R("<w:highlight w:val=\"yellow\"/><w:color w:val=\"FF0000\"/>")) + P(R("<w:b/><w:u w:val=\"single\"/>")) +
             P("<w:r><w:t>bare</w:t></w:r>"));
  vyk::TDOCXRNode& lit = runs.Run(0);
  // Setting the colour has to remove w:highlight as well as write w:shd, because the getter
  // prefers the highlight and would go on returning yellow. The alpha byte is dropped: 0xFF112233
  // becomes 112233.
  lit.SetHighlightColor(0xFF112233);
  lit.SetTextColor(0xFFABCDEF);
  EXPECT_EQ(PropsXml(lit), "<w:rPr><w:color w:val=\"abcdef\"/><w:shd w:color=\"auto\" w:fill=\"112233\" w:val=\"clear\"/></w:rPr>");
  EXPECT_EQ(lit.HighlightColor() & 0xFFFFFF, 0x112233u);

  vyk::TDOCXRNode& styled = runs.Run(1);
  // The run is already bold, so its w:b stays untouched; the underline that is not asked for is
  // set to none rather than removed.
  styled.SetTextStyles({vyk::hfsBold});
  EXPECT_EQ(PropsXml(styled), "<w:rPr><w:b/><w:u w:val=\"none\"/></w:rPr>");
  // Bold is now switched off with an explicit 0. A run's own value beats its character style's, so
  // a bold style could not bring it back.
  styled.SetTextStyles({vyk::hfsItalic, vyk::hfsStrikeOut, vyk::hfsUnderline});
  EXPECT_EQ(PropsXml(styled),
            "<w:rPr><w:b w:val=\"0\"/><w:i w:val=\"1\"/><w:strike w:val=\"1\"/><w:u w:val=\"single\"/></w:rPr>");

  // The property container comes first when the run had none.
  vyk::TDOCXRNode& bare = runs.Run(2);
  // Points are doubled and ties go to the even number: 10.25 gives 20.5 and becomes 20, 10.75
  // gives 21.5 and becomes 22.
  for (const auto& [points, half] : {std::pair{10.5f, "21"}, {10.25f, "20"}, {10.75f, "22"}, {7.0f, "14"}}) {
    bare.SetFontSizePt(points);
    EXPECT_EQ(platform::StringToUtf8(bare.NodebyName(u"w:rPr/w:sz")->GetAttribute(u"w:val")), half) << points;
  }
  bare.SetFontFamily(u"Arial");
  EXPECT_EQ(bare.GetNode(0)->Tag(), u"w:rPr");
  // w:rFonts lands before w:sz although it was set later; the 14 is left from the loop's last
  // size, 7 points.
  EXPECT_EQ(PropsXml(bare), "<w:rPr><w:rFonts w:ascii=\"Arial\"/><w:sz w:val=\"14\"/></w:rPr>");
}

TEST(DOCXRunFormat, ValueHelpers) {
  EXPECT_EQ(vyk::DocxBoolText(true), u"1");
  EXPECT_EQ(vyk::DocxBoolText(false), u"0");
  // The last row pins the fallback: a value the other rows do not name, here 200, gives single.
  const std::pair<vyk::TLineStyle, const char*> table[] = {
      {vyk::lsNone, "none"},     {vyk::lsHidden, "none"},         {vyk::lsDotted, "dotted"},
      {vyk::lsDashed, "dashed"}, {vyk::lsDouble, "double"},       {vyk::lsGroove, "threeDEmboss"},
      {vyk::lsRidge, "threeDEngrave"}, {vyk::lsInset, "inset"},   {vyk::lsOutset, "outset"},
      {vyk::lsSolid, "single"},  {vyk::TLineStyle(200), "single"}};
  for (const auto& [style, name] : table) EXPECT_EQ(platform::StringToUtf8(vyk::DocxBorderStyleName(style)), name);
}

TEST(DOCXRunFormat, AnHTMLSpanWritesWhatDiffers) {
  vyk::tests::TComputedDocument html(
      u"<p><span id=a style='font-family: Arial; font-size: 16px; color: #102030; background-color: #ffff00;"
      u" font-weight: bold; text-decoration: line-through; vertical-align: super'>x</span>"
      u"<span id=b style='font-size: 13.333333px'>y</span></p>");
  // Pixels times 0.75 are points: span a's 16px is 12pt, the 24 half-points here, and span b's
  // 13.333333px is 10pt, the 20.
  TRuns runs(P(R("<w:b/><w:sz w:val=\"24\"/>")) + P(R("<w:sz w:val=\"20\"/><w:i/>")));
  vyk::TDOCXRNode& a = runs.Run(0);
  a.ApplyHTMLSpanStyle(html.ById(u"a")->BaseStyle());
  // Bold and 12pt agree and stay as written; the rest goes to its place in the schema's order.
  EXPECT_EQ(PropsXml(a),
            "<w:rPr><w:rFonts w:ascii=\"Arial\"/><w:b/><w:strike w:val=\"1\"/><w:color w:val=\"102030\"/>"
            "<w:sz w:val=\"24\"/><w:shd w:color=\"auto\" w:fill=\"ffff00\" w:val=\"clear\"/>"
            "<w:vertAlign w:val=\"superscript\"/></w:rPr>");
  // 13.33px is 10pt within the tolerance; the inherited black differs from no colour,
  // a transparent background is none; italic goes.
  vyk::TDOCXRNode& b = runs.Run(1);
  b.ApplyHTMLSpanStyle(html.ById(u"b")->BaseStyle());
  const std::string props = PropsXml(b);
  // w:i is changed where it stood, so it stays behind w:sz as in the input.
  EXPECT_NE(props.find("<w:sz w:val=\"20\"/><w:i w:val=\"0\"/>"), std::string::npos) << props;
  EXPECT_NE(props.find("<w:color w:val=\"000000\"/>"), std::string::npos) << props;
  EXPECT_EQ(props.find("w:shd"), std::string::npos) << props;
}

}  // namespace
}  // namespace tests::office
