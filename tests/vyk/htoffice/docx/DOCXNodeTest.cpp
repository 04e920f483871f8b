// The DOCX node tree: the element-class table and its lower-cased lookup, the root's
// parse with its block and page limits and its tag-order error, the nesting guard,
// and what the text node writes in its five roles.
#include <gtest/gtest.h>

#include <string>

#include "tests/vyk/htoffice/docx/DocxTestSupport.h"
#include "vyk/htcanvas/FontHooks.h"
#include "vyk/htoffice/SymbolFonts.h"
#include "vyk/htoffice/docx/DOCXBrNode.h"
#include "vyk/htoffice/docx/DOCXFields.h"
#include "vyk/htoffice/docx/DOCXDrawingNode.h"
#include "vyk/htoffice/docx/DOCXCanvasNode.h"
#include "vyk/htoffice/docx/DOCXNode.h"
#include "vyk/htoffice/docx/DOCXPNode.h"
#include "vyk/htoffice/docx/DOCXPicNode.h"
#include "vyk/htoffice/docx/DOCXRNode.h"
#include "vyk/htoffice/docx/DOCXSectionNode.h"
#include "vyk/htoffice/docx/DOCXShapeNode.h"
#include "vyk/htoffice/docx/DOCXTableCellNode.h"
#include "vyk/htoffice/docx/DOCXTableNode.h"
#include "vyk/htoffice/docx/DOCXTableRowNode.h"
#include "vyk/htutils/FastString.h"

namespace tests::office {
namespace {

using vyk::TDOCXNode;

// The comparisons are exact, so the line break after the opening tag counts, as does its absence
// before the closing one.
std::string Wrapped(const std::string& Inner) { return "<div class=\"docbody part\">\r\n" + Inner + "</div>"; }

// The block of a plain paragraph around Inner.
std::string Block(const std::string& Inner) { return "<div class=\"docpara \">" + Inner + "</div>"; }

// Blocks follow one another with nothing between them: Blocks({"A", "B"}) is Block("A") +
// Block("B"), so a separator written between paragraphs would fail the tests that use it.
std::string Blocks(std::initializer_list<std::string> Texts) {
  std::string out;
  for (const std::string& t : Texts) out += Block(t);
  return out;
}

// The rows are checked by class name, as text, because a row can name a class and still hold a
// null Class pointer. W:P, in capitals, finds the same row as w:p, which shows that the case of
// the tag asked for does not matter.
TEST(DOCXElementClasses, TagsFindTheirRowsLowerCased) {
  // The exact size is pinned: adding or removing a row of the table means changing this number
  // too.
  ASSERT_EQ(vyk::DocxElementRows().size(), 72u);
  struct TCase {
    const char16_t* Tag;
    const char* ClassName;
  };
  for (const TCase& c : {TCase{u"w:instrText", "TDOCXInstrNode"},
                         {u"w:ptab", "TDOCXTNode"},
                         {u"mc:AlternateContent", "TDOCXAlternateNode"},
                         {u"w:sectPr", "TDOCXSectionNode"},
                         {u"lc:lockedCanvas", "TDOCXLockedCanvasNode"},
                         {u"a:grpSp", "TDOCXCanvasGroupNode"},
                         {u"m:oMath", "TDOCXMathNode"},
                         {u"w:checkBox", "TDOCXTNode"},
                         {u"w:headerReference", "TDOCXHeaderFooterNode"},
                         {u"w:fldChar", "TDOCXFieldNode"},
                         {u"w:textInput", "TDOCXTextInputNode"},
                         {u"w:fldSimple", "TDOCXFldSimpleNode"},
                         {u"a:cxnSp", "TDOCXCanvasShapeNode"},
                         {u"w:footnoteReference", "TDOCXNoteReferenceNode"},
                         {u"w:endnoteRef", "TDOCXNoteMarkNode"},
                         {u"m:sup", "TDOCXMSubNode"},
                         {u"m:rad", "TDOCXMRadNode"},
                         {u"m:bar", "TDOCXMAccentNode"},
                         {u"w:pgNum", "TDOCXTNode"},
                         {u"W:P", "TDOCXPNode"}}) {
    // A tag without a row gives null, so the pointer is asserted before ClassName is read through
    // it; the first missing tag ends the test.
    const vyk::TDocxElementRow* row = vyk::DocxElementRow(c.Tag);
    ASSERT_NE(row, nullptr) << platform::StringToUtf8(c.Tag);
    EXPECT_STREQ(row->ClassName, c.ClassName);
  }
  // These have no row and the lookup answers null, the empty tag included. Choosing a class for
  // such tags is left to GetElementClass, which falls back to the plain node.
  for (const char16_t* tag : {u"m:oMathPara", u"w:pPr", u"w:ins", u"w:smartTag", u"m:func", u""})
    EXPECT_EQ(vyk::DocxElementRow(tag), nullptr) << platform::StringToUtf8(tag);
}

// GetElementClass answers with a class where DocxElementRow answers null: u"w:unknown" and u""
// both give TDOCXNode. The results are compared by the address of ClassInfo, so a derived or
// equally named class would not pass.
TEST(DOCXElementClasses, BuiltClassesAndTheDefault) {
  TDOCXNode node;
  EXPECT_EQ(node.GetElementClass(u"w:t", nullptr), &vyk::TDOCXTNode::ClassInfo);
  EXPECT_EQ(node.GetElementClass(u"w:checkBox", nullptr), &vyk::TDOCXTNode::ClassInfo);
  // The w14 check box shares the text node with w:checkBox; that node tells the two apart when it
  // writes them, as TabsTextAndCheckBoxes shows.
  EXPECT_EQ(node.GetElementClass(u"w14:checkbox", nullptr), &vyk::TDOCXTNode::ClassInfo);
  // The mixed case is deliberate: this lookup ignores case as the row lookup does.
  EXPECT_EQ(node.GetElementClass(u"w:Body", nullptr), &vyk::TDOCXRootNode::ClassInfo);
  EXPECT_EQ(node.GetElementClass(u"w:sectPr", nullptr), &vyk::TDOCXSectionNode::ClassInfo);
  EXPECT_EQ(node.GetElementClass(u"w:fldChar", nullptr), &vyk::TDOCXFieldNode::ClassInfo);
  EXPECT_EQ(node.GetElementClass(u"w:instrText", nullptr), &vyk::TDOCXInstrNode::ClassInfo);
  EXPECT_EQ(node.GetElementClass(u"w:textInput", nullptr), &vyk::TDOCXTextInputNode::ClassInfo);
  EXPECT_EQ(node.GetElementClass(u"w:hyperlink", nullptr), &vyk::TDOCXHyperlinkNode::ClassInfo);
  EXPECT_EQ(node.GetElementClass(u"w:p", nullptr), &vyk::TDOCXPNode::ClassInfo);
  EXPECT_EQ(node.GetElementClass(u"w:r", nullptr), &vyk::TDOCXRNode::ClassInfo);
  EXPECT_EQ(node.GetElementClass(u"w:br", nullptr), &vyk::TDOCXBrNode::ClassInfo);
  EXPECT_EQ(node.GetElementClass(u"w:cr", nullptr), &vyk::TDOCXBrNode::ClassInfo);
  EXPECT_EQ(node.GetElementClass(u"w:object", nullptr), &vyk::TDOCXShapeNode::ClassInfo);
  EXPECT_EQ(node.GetElementClass(u"w:drawing", nullptr), &vyk::TDOCXDrawingNode::ClassInfo);
  EXPECT_EQ(node.GetElementClass(u"pic:pic", nullptr), &vyk::TDOCXPicNode::ClassInfo);
  // Unknown tags, text items and the classes of later stages are plain nodes.
  EXPECT_EQ(node.GetElementClass(u"w:unknown", nullptr), &TDOCXNode::ClassInfo);
  EXPECT_EQ(node.GetElementClass(u"", nullptr), &TDOCXNode::ClassInfo);
  EXPECT_EQ(node.GetElementClass(u"lc:lockedCanvas", nullptr), &vyk::TDOCXLockedCanvasNode::ClassInfo);
  EXPECT_EQ(node.GetElementClass(u"a:grpSp", nullptr), &vyk::TDOCXCanvasGroupNode::ClassInfo);
  for (const char16_t* tag : {u"a:sp", u"a:cxnSp", u"a:pic"})
    EXPECT_EQ(node.GetElementClass(tag, nullptr), &vyk::TDOCXCanvasShapeNode::ClassInfo);
  EXPECT_EQ(node.GetElementClass(u"w:tbl", nullptr), &vyk::TDOCXTableNode::ClassInfo);
  EXPECT_EQ(node.GetElementClass(u"w:tr", nullptr), &vyk::TDOCXTableRowNode::ClassInfo);
  EXPECT_EQ(node.GetElementClass(u"w:tc", nullptr), &vyk::TDOCXTableCellNode::ClassInfo);
  // Every row names a class; the built ones carry it.
  for (const vyk::TDocxElementRow& row : vyk::DocxElementRows())
    if (row.Class) {
      // A row's name and its class pointer are stored separately, so they could drift apart; a row
      // that points to another class than it names fails here. Rows with a null Class are passed
      // over.
      EXPECT_STREQ(row.Class->ClassName, row.ClassName);
    }
}

// Count() is checked beside the HTML because the limit acts on the tree itself: of ten paragraphs
// only three become children of the body, so the rest are not merely left out of the writing. A
// limit equal to the number of paragraphs, 10, drops none.
TEST(DOCXRootNode, TheBlockLimitKeepsThatManyBodyChildren) {
  std::string body;
  for (int i = 0; i < 10; ++i) body += Para("P" + std::to_string(i));
  const auto doc = LoadDocx(DocxBytes(DocumentPart(body)), false, {.MaxRows = 3});
  EXPECT_EQ(doc->BodyNode()->Count(), 3);
  EXPECT_EQ(platform::StringToUtf8(doc->GetHTML()), Wrapped(Blocks({"P0", "P1", "P2"})));
  EXPECT_EQ(BodyHtml(body, {.MaxRows = 10}), Wrapped(Blocks({"P0", "P1", "P2", "P3", "P4", "P5", "P6", "P7", "P8", "P9"})));
}

TEST(DOCXRootNode, ThePageLimitStopsAfterTheFirstSection) {
  // Five paragraphs and two section ends: B carries the first w:sectPr in its own properties and
  // so still belongs to the section it ends; the fourth paragraph holds nothing but the second.
  const std::string body = Para("A") + "<w:p><w:pPr><w:sectPr/></w:pPr><w:r><w:t>B</w:t></w:r></w:p>" + Para("C") +
                           "<w:p><w:pPr><w:sectPr/></w:pPr></w:p>" + Para("D");
  // With one part allowed the parse ends once B is complete: B is kept, C and what follows are
  // absent, and one w:sectPr has been counted.
  const auto doc = LoadDocx(DocxBytes(DocumentPart(body)), false, {.MaxParts = 1});
  EXPECT_EQ(doc->FSectPrCount, 1);
  // One marker is expected for each w:sectPr read: one under the limit of 1, two under the limit
  // of 2. The paragraph without a run is written as a block holding &nbsp;.
  const std::string marker = "<doc-section></doc-section>";
  EXPECT_EQ(platform::StringToUtf8(doc->GetHTML()), Wrapped(marker + Blocks({"A", "B"})));
  // The first section ends before the second: its last paragraph breaks the page.
  EXPECT_EQ(BodyHtml(body, {.MaxParts = 2}),
            Wrapped(marker + Block("A") + marker + "<div class=\"docpara \" style=\"page-break-after:always;\">B</div>" +
                    Blocks({"C", "&nbsp;", "D"})));
}

// The same error is seen from two sides. Through LoadDocx it does not reach the caller, and the
// document holds what came before the stray tag: A stays, B is lost. Parsing with the root node
// directly lets the exception out, so its message can be read.
TEST(DOCXRootNode, AStrayClosingTagKeepsTheNodesReadSoFar) {
  const auto doc = LoadDocx(DocxBytes(DocumentPart(Para("A") + "</w:tbl>" + Para("B"))), false);
  EXPECT_EQ(platform::StringToUtf8(doc->GetHTML()), Wrapped(Block("A")));
  // The message names both tags and the position of the one found.
  const std::u16string part = u"<w:body><w:p/></w:tbl></w:body>";
  vyk::TDOCXRootNode root;
  vyk::THtmlParser parser(part, true);
  parser.SetCaseSensitive(true);
  // Parse expects the parser to stand on the element it is called for, so the parser is first
  // moved onto w:body.
  ASSERT_TRUE(parser.NextItem());
  try {
    root.Parse(&parser);
    // FAIL() records the failure and returns from the test, so a parse that ends without an error
    // is reported here and not by the handler below.
    FAIL() << "no error";
  } catch (const vyk::EHtXML& e) {
    // The parser is left on the offending tag when the exception is thrown, so its StartPos still
    // gives the position the message must contain.
    EXPECT_STREQ(e.what(), ("Tag order error: /w:body expected, /w:tbl found at position " +
                            std::to_string(parser.StartPos))
                               .c_str());
    // The opening <w:body> is 8 characters long and <w:p/> takes 6 more, so the stray tag starts
    // at index 14. A position of 8 or less would point at the body or its first child.
    EXPECT_GT(parser.StartPos, 8);
  }
}

// Blank text between paragraphs does not become a child: it would shift the indexes of the body's
// nodes and count towards the block limit. It is kept in the body's Content and does not show in
// the HTML.
TEST(DOCXRootNode, BlankTextGoesToTheContentOfTheBody) {
  const auto doc = LoadDocx(DocxBytes(DocumentPart(Para("A") + "\n  " + Para("B"))), false);
  EXPECT_EQ(doc->BodyNode()->Count(), 2);
  EXPECT_EQ(doc->BodyNode()->Content(), u"\n  ");
  EXPECT_EQ(platform::StringToUtf8(doc->GetHTML()), Wrapped(Blocks({"A", "B"})));
}

// The three depths lie on both sides of the nesting guard: 1000 must parse whole, 1100 and 5000
// must be cut. The 1020 below only separates these cases; the test does not pin the exact limit.
TEST(DOCXRootNode, DeepNestingIsBoundedAndWritesWithoutRunningOutOfStack) {
  for (int depth : {1000, 1100, 5000}) {
    std::string inner = "<w:t>deep</w:t>";
    // The runs are wrapped from the inside out, so the w:t ends up in the innermost of depth
    // nested runs.
    for (int i = 0; i < depth; ++i) inner = "<w:r>" + inner + "</w:r>";
    const auto doc = LoadDocx(DocxBytes(DocumentPart(Para("A") + "<w:p>" + inner + "</w:p>" + Para("B"))), false);
    const std::string html = platform::StringToUtf8(doc->GetHTML());
    // Every run but the innermost holds no text of its own and ends with a zero-width space.
    std::string spaces;
    // Counting starts at 1 to leave out the innermost run, which has the text: a depth of 1000
    // gives 999 spaces, all after "deep", because each outer run adds its own as it closes.
    for (int i = 1; i < depth; ++i) spaces += "&#8203;";
    // In the branch past the guard the HTML is compared over 60 characters: 28 of the body's
    // opening, 29 of A's block and 3 of the next div. That shows the second paragraph was begun
    // and says nothing of how many runs were kept.
    if (depth < 1020) {
      EXPECT_EQ(html, Wrapped(Blocks({"A", "deep" + spaces, "B"}))) << depth;
    } else {
      // Past the guard the parse ends at the element that was one too deep.
      EXPECT_TRUE(html.starts_with(Wrapped(Block("A") + "<div class=\"docpara \">&#8203;").substr(0, 60))) << depth;
      // The text sits at the deepest level, which the cut parse does not reach, and B follows the
      // cut paragraph, so both are missing while A stays.
      EXPECT_EQ(html.find("deep"), std::string::npos) << depth;
      EXPECT_EQ(html.find("B"), std::string::npos) << depth;
    }
    vyk::TFastString text;
    static_cast<TDOCXNode*>(doc->DocumentXml.get())->AsText(text);
    // The cut paragraph is still a node of the tree and writes its line end, hence the second,
    // empty line after A.
    EXPECT_EQ(text.AsString(), depth < 1020 ? u"A\r\ndeep\r\nB\r\n" : u"A\r\n\r\n") << depth;
  }
}

TEST(DOCXTNode, SymbolCharacters) {
  // Expected is UTF-16 so that results of SymbolCharSpan can stand beside the literals. Those
  // cases check which font and code reach that function, not the markup it makes.
  struct TCase {
    std::string Sym;
    std::u16string Expected;
  };
  // Codes are hexadecimal, with or without the F000 offset: F041 and 41 both give 65, and 50 in
  // Wingdings 2 is mapped. A longer code counts by its low 16 bits, so 1F061 is F061, the alpha
  // &#945;. A missing w:char reads as 0.
  for (const TCase& c : {
           TCase{"<w:sym w:font=\"Symbol\" w:char=\"F061\"/>", u"<span style=\"font-family: Cambria\">&#945;</span>"},
           // A symbol font with a map shows the code's meaning in a face that has it; one
           // without a map, or a code without a meaning, keeps the font's span.
           {"<w:sym w:font=\"Wingdings\" w:char=\"F04A\"/>",
            u"<span style=\"font-family: 'Segoe UI Symbol'\">&#9786;</span>"},
           {"<w:sym w:font=\"Wingdings 3\" w:char=\"F070\"/>", u"<span style=\"font-family: Arial\">&#9650;</span>"},
           {"<w:sym w:font=\"Wingdings 2\" w:char=\"50\"/>",
            u"<span style=\"font-family: 'Segoe UI Symbol'\">&#128504;</span>"},
           {"<w:sym w:font=\"Marlett\" w:char=\"F0B7\"/>", vyk::SymbolCharSpan(u"Marlett", 0xF0B7)},
           {"<w:sym w:font=\"Wingdings 2\" w:char=\"F020\"/>", u"<span style=\"font-family: Arial\">&#32;</span>"},
           {"<w:sym w:char=\"F041\"/>", u"&#65;"},
           {"<w:sym w:char=\"41\"/>", u"&#65;"},
           {"<w:sym/>", u"&#0;"},
           // A code the Symbol map keeps goes into the font's span.
           {"<w:sym w:font=\"Symbol\" w:char=\"F020\"/>", u"<span style=\"font-family: Cambria\">&#32;</span>"},
           {"<w:sym w:font=\"Symbol\" w:char=\"1234\"/>", vyk::SymbolCharSpan(u"Symbol", 0x1234)},
           {"<w:sym w:font=\"Symbol\" w:char=\"1F061\"/>", u"<span style=\"font-family: Cambria\">&#945;</span>"},
       }) {
    // A run holding no w:t ends with a zero-width space.
    const std::string expected = Wrapped(Block(platform::StringToUtf8(c.Expected) + "&#8203;"));
    EXPECT_EQ(BodyHtml("<w:p><w:r>" + c.Sym + "</w:r></w:p>"), expected) << c.Sym;
  }
}

TEST(DOCXTNode, SymbolFontRunText) {
  EXPECT_EQ(vyk::TDOCXTNode::SymbolBoxGlyphs(u"\uF061"), u"\u03B1");
  // A private-use code without a meaning in the Symbol map becomes a white square, U+25A1, instead
  // of staying a code that ordinary faces cannot draw.
  EXPECT_EQ(vyk::TDOCXTNode::SymbolBoxGlyphs(u"\uF085"), u"\u25A1");
  // Plain letters are read as codes of the symbol font too: the final a is 0x61, the same code as
  // U+F061, and becomes alpha. The blank stays a blank.
  EXPECT_EQ(vyk::TDOCXTNode::SymbolBoxGlyphs(u"\uF07F\uF0F0\uF0FF a"), u"\u25A1\u25A1\u25A1 \u03B1");
  // A character outside the range of the font's codes passes unchanged.
  EXPECT_EQ(vyk::TDOCXTNode::SymbolBoxGlyphs(u"\u4E2D"), u"\u4E2D");
}

// The private-use text of a font without Unicode that is not installed (a barcode
// font's "*1621563*") is written as typed: no face draws those codes, which showed as
// empty boxes. An installed font, a symbol font, and text outside printable ASCII keep
// their characters.
TEST(DOCXTNode, NonUnicodeFontTextWhereTheFontIsMissing) {
  // The hook is global, so its value is saved before it is replaced.
  const vyk::THtFamilyKnownProc saved = vyk::HtFamilyKnown;
  // Only one family counts as installed, which makes the results independent of the fonts on the
  // machine that runs the test.
  vyk::HtFamilyKnown = [](std::u16string_view Family) { return Family == u"Installed Code"; };
  // A destructor puts the hook back, so later tests get the real one even if this one ends early.
  struct TRestore {
    vyk::THtFamilyKnownProc Hook;
    ~TRestore() { vyk::HtFamilyKnown = Hook; }
  } restore{saved};
  // Each code is F000 plus an ASCII code: F02A gives 2A, an asterisk, F031 gives 31, the digit 1,
  // and F036 the digit 6.
  const std::u16string code = u"\uF02A\uF031\uF036\uF02A";
  EXPECT_EQ(vyk::NonUnicodeFontText(u"C39T30Lfz", code), u"*16*");
  // The family may come in quotes, as in a style. An ordinary blank does not prevent the
  // conversion, and F020 becomes a blank as well, hence the two between the asterisk and the 1.
  EXPECT_EQ(vyk::NonUnicodeFontText(u"'C39T30Lfz'", u"\uF02A \uF020\uF031"), u"*  1");
  EXPECT_EQ(vyk::NonUnicodeFontText(u"Installed Code", code), code);
  // The hook does not know Wingdings either; it keeps its codes because it is a symbol font, whose
  // private-use codes have meanings of their own.
  EXPECT_EQ(vyk::NonUnicodeFontText(u"Wingdings", code), code);
  // The conversion is all or nothing: one ordinary letter among the codes leaves the whole text as
  // it was.
  EXPECT_EQ(vyk::NonUnicodeFontText(u"C39T30Lfz", u"\uF02Aa"), u"\uF02Aa");
  // F0B7 would give B7, which is beyond printable ASCII.
  EXPECT_EQ(vyk::NonUnicodeFontText(u"C39T30Lfz", u"\uF0B7"), u"\uF0B7");
  EXPECT_EQ(vyk::NonUnicodeFontText(u"C39T30Lfz", u"   "), u"   ");
  // The bytes are the UTF-8 of U+F02A, U+F031 and U+F02A. This case goes through the whole
  // document, to show that the text node takes the family from the run's fonts.
  const std::string run = "<w:p><w:r><w:rPr><w:rFonts w:ascii=\"C39T30Lfz\" w:hAnsi=\"C39T30Lfz\"/></w:rPr><w:t>"
                          "\xEF\x80\xAA\xEF\x80\xB1\xEF\x80\xAA</w:t></w:r></w:p>";
  EXPECT_NE(BodyHtml(run).find(">*1*<"), std::string::npos) << BodyHtml(run);
}

TEST(DOCXTNode, TabsTextAndCheckBoxes) {
  struct TCase {
    std::string Run;
    bool FormControls;
    std::string Expected;
  };
  // A w:checked without a value means on and outweighs the default of 0.
  const std::string on = "<w:checkBox><w:default w:val=\"0\"/><w:checked/></w:checkBox>";
  const std::string off = "<w:checkBox><w:checked w:val=\"0\"/></w:checkBox>";
  const std::string none = "<w:checkBox><w:default w:val=\"1\"/></w:checkBox>";
  // The w14 check box writes an input only when form controls are asked for; otherwise it writes
  // nothing, and its run is left with the zero-width space alone.
  const std::string w14 = "<w14:checkbox><w14:checked w14:val=\"1\"/></w14:checkbox>";
  const std::string w14off = "<w14:checkbox><w14:checked w14:val=\"0\"/></w14:checkbox>";
  for (const TCase& c : {TCase{"<w:t>a</w:t><w:tab/><w:t>b</w:t>", false, "a&#9;b"},
                         {"<w:t>a</w:t><w:ptab w:relativeTo=\"margin\" w:alignment=\"center\" w:leader=\"none\"/><w:t>b</w:t>",
                          false, "a&#9;b"},
                         {"<w:t>&quot;x&quot; &amp; &lt;&#233;</w:t>", false, "\"x\" &amp; &lt;\xC3\xA9"},
                         // Mixed content: the text after an element is a child of its own.
                         {"<w:t>a<w:x/>b</w:t>", false, "a"},
                         {on, false, "&#9745;"},
                         {off, false, "&#9744;"},
                         // Without w:checked the default state counts (ECMA-376 17.16.7); off
                         // words are off, whatever the element.
                         {none, false, "&#9745;"},
                         {none, true, "<input type=\"checkbox\" checked/>"},
                         {"<w:checkBox><w:default w:val=\"0\"/></w:checkBox>", false, "&#9744;"},
                         {"<w:checkBox><w:default w:val=\"1\"/><w:checked w:val=\"false\"/></w:checkBox>", false,
                          "&#9744;"},
                         {"<w:checkBox><w:checked w:val=\"1\"/></w:checkBox>", false, "&#9745;"},
                         {on, true, "<input type=\"checkbox\" checked/>"},
                         {off, true, "<input type=\"checkbox\"/>"},
                         {w14, false, ""},
                         {w14, true, "<input type=\"checkbox\" checked/>"},
                         {w14off, true, "<input type=\"checkbox\"/>"}}) {
    // A run without a w:t gets the zero-width space after whatever else it wrote, check boxes
    // included.
    const bool ownText = c.Run.find("<w:t>") != std::string::npos;
    // A paragraph that holds a tab takes the whole tab cascade.
    std::string block = Block(c.Expected + (ownText ? "" : "&#8203;"));
    // The opening tag of Block is 22 characters long, so index 21 is its closing bracket and the
    // style attribute goes in just before it. The number has to follow any change to that tag.
    if (c.Run.find("<w:tab/>") != std::string::npos || c.Run.find("<w:ptab ") != std::string::npos)
      block.insert(21, " style=\"tab-interval:48px;tab-origin:0px;tab-wrap:0px;\"");
    EXPECT_EQ(BodyHtml("<w:p><w:r>" + c.Run + "</w:r></w:p>", {.FormControls = c.FormControls}), Wrapped(block))
        << c.Run << " " << c.FormControls;
  }
}

// The text mode's writing of Body.
std::u16string BodyText(const std::string& Body) {
  // The writing starts at the root of the document part, not at the body. Each paragraph ends with
  // a line break, so expected texts end with \r\n.
  const auto doc = LoadDocx(DocxBytes(DocumentPart(Body)), false);
  vyk::TFastString text;
  static_cast<TDOCXNode*>(doc->DocumentXml.get())->AsText(text);
  return text.AsString();
}

// Word breaks a line after a hyphen-minus inside a word and at an optional hyphen, and
// never at a non-breaking one; the layout keeps a hyphenated word whole unless told.
TEST(DOCXTNode, HyphensBreakWhereWordBreaksThem) {
  struct TCase {
    std::string Run;
    std::string Expected;
  };
  // Letters and digits on both sides make a break, letters beyond ASCII too, as the Cyrillic case
  // shows. In 411 2014 the blank gets nothing; only the hyphens around it are followed by a wbr.
  for (const TCase& c : {TCase{"<w:t>Techni</w:t><w:softHyphen/><w:t>cal</w:t>", "Techni&shy;cal"},
                         {"<w:t>a</w:t><w:noBreakHyphen/><w:t>b</w:t>", "a&#8209;b"},
                         {"<w:t>pre-processing</w:t>", "pre-<wbr>processing"},
                         {"<w:t>\xD1\x80\xD0\xB0-\xD0\xB8\xD0\xB7</w:t>", "\xD1\x80\xD0\xB0-<wbr>\xD0\xB8\xD0\xB7"},
                         {"<w:t>a-b-c</w:t>", "a-<wbr>b-<wbr>c"},
                         {"<w:t>TER08-02-411 2014-2015</w:t>", "TER08-<wbr>02-<wbr>411 2014-<wbr>2015"},
                         // Not inside a word: a leading or trailing hyphen, or one beside a sign.
                         {"<w:t>-5 x- -y a--b +-1</w:t>", "-5 x- -y a--b +-1"}}) {
    EXPECT_EQ(BodyHtml("<w:p><w:r>" + c.Run + "</w:r></w:p>"), Wrapped(Block(c.Expected))) << c.Run;
  }
  // A run of a hyphen alone has its character: no zero-width space after it.
  EXPECT_EQ(BodyHtml("<w:p><w:r><w:t>a</w:t></w:r><w:r><w:softHyphen/></w:r><w:r><w:t>b</w:t></w:r></w:p>"),
            Wrapped(Block("a&shy;b")));
  EXPECT_EQ(BodyHtml("<w:p><w:r><w:noBreakHyphen/></w:r></w:p>"), Wrapped(Block("&#8209;")));
  // In text mode the non-breaking hyphen becomes a plain one and the optional hyphen disappears,
  // since it is no character of the text.
  EXPECT_EQ(BodyText("<w:p><w:r><w:t>a</w:t><w:noBreakHyphen/><w:softHyphen/><w:t>b</w:t></w:r></w:p>"), u"a-b\r\n");
}

// Entities are decoded and not escaped again, while the tab and the symbol, which the HTML shows,
// leave nothing here.
TEST(DOCXTNode, AsTextIsTheContentAlone) {
  EXPECT_EQ(BodyText("<w:p><w:r><w:t>a &amp; b</w:t><w:tab/><w:sym w:char=\"41\"/></w:r></w:p>"), u"a & b\r\n");
}

// The owner is found from a direct child of the tree and from a node further down alike. Delete
// takes the node out of its parent, so the count falls from 2 to 1 and the next writing skips it.
TEST(DOCXNode, OwnerDocumentAndDelete) {
  const auto doc = LoadDocx(DocxBytes(DocumentPart(Para("A") + Para("B"))), false);
  auto* body = static_cast<TDOCXNode*>(doc->BodyNode());
  EXPECT_EQ(body->OwnerDocument(), doc.get());
  auto* first = static_cast<TDOCXNode*>(body->GetNode(0));
  EXPECT_EQ(static_cast<TDOCXNode*>(first->GetNode(0))->OwnerDocument(), doc.get());
  first->Delete();
  EXPECT_EQ(body->Count(), 1);
  vyk::TFastString html;
  // Written on its own, the body gives only its blocks: the docbody div that Wrapped expects is
  // not part of this node's output.
  body->AsHTML(html);
  EXPECT_EQ(html.AsString(), u"<div class=\"docpara \">B</div>");
  // A node outside a tree has no parent to ask: its owner is null and its style id empty, and
  // neither call may fail.
  TDOCXNode loose;
  EXPECT_EQ(loose.OwnerDocument(), nullptr);
  EXPECT_EQ(loose.GetStyleId(), u"");
}

}  // namespace
}  // namespace tests::office
