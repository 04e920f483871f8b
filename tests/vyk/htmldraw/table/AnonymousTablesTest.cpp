// Tables made of display values (CSS 2.1 17.2.1): plain elements whose display names a
// table part become that part, and the table, row and cell boxes that parts lack are
// made round them; cells and rows given another display are wrapped the other way. The
// box tree is compared as a readable dump; selectors still see the document's elements.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/vyk/htmldraw/ElementFixture.h"
#include "vyk/htmlcss/BaseElementStyle.h"
#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htmldraw/table/TableCell.h"
#include "vyk/htmldraw/table/TableElement.h"
#include "vyk/htmldraw/table/TableRow.h"
#include "vyk/htmldraw/text/TextElement.h"
#include "vyk/htutils/StringUtils.h"

namespace vyk::tests {
namespace {

// The body's subtree, one element a line: tag and id, the table class it has (table,
// row, cell) when any, and the computed display; non-blank text as "text".
std::string DumpBody(THtDocument* Doc) {
  std::string out;
  std::function<void(TElement*, int)> visit = [&](TElement* E, int Depth) {
    const std::string pad(size_t(Depth) * 2, ' ');
    if (HtAsTextElement(E)) {
      if (!HtIsBlank(E->Content())) out += pad + "\"" + ElementU8(HtTrim(E->Content())) + "\"\n";
      return;
    }
    std::string line = pad + ElementU8(E->Tag());
    if (E->HasAttribute(u"id")) line += "#" + ElementU8(E->GetAttribute(u"id"));
    if (E->ClassType()->InheritsFrom(&TTableElement::ClassInfo))
      line += " [table]";
    else if (HtAsTableRow(E))
      line += " [row]";
    else if (HtAsTableCell(E))
      line += " [cell]";
    out += line + " " + DisplayName(E->BaseStyle()->Display()) + "\n";
    for (int32_t i = 0; i < E->Count(); ++i)
      if (TElement* c = TElement::From(E->ChildNodes(i))) visit(c, Depth + 1);
  };
  for (int32_t i = 0; i < Doc->BodyElement->Count(); ++i)
    if (TElement* c = TElement::From(Doc->BodyElement->ChildNodes(i))) visit(c, 0);
  return out;
}

struct TBoxCase {
  const char* Name;
  const char16_t* Html;
  const char* Boxes;
};

const TBoxCase kBoxCases[] = {
    {"DivsOfTableDisplays",
     u"<div id=t style='display:table'><div id=r style='display:table-row'>"
     u"<div id=c style='display:table-cell'>x</div> <div style='display:table-cell'>y</div></div></div>",
     "div#t [table] table\n"
     "  ::table-row-group table-row-group\n"
     "    div#r [row] table-row\n"
     "      div#c [cell] table-cell\n"
     "        \"x\"\n"
     "      div [cell] table-cell\n"
     "        \"y\"\n"},
    // Rule 2: consecutive cells (and the blank text between them) share one row and table.
    {"LoneCellsGetOneRowAndTable",
     u"<div id=p><span style='display:table-cell'>a</span>\n<span style='display:table-cell'>b</span>"
     u"<p>after</p></div>",
     "div#p block\n"
     "  ::table [table] table\n"
     "    ::table-row-group table-row-group\n"
     "      ::table-row [row] table-row\n"
     "        span [cell] table-cell\n"
     "          \"a\"\n"
     "        span [cell] table-cell\n"
     "          \"b\"\n"
     "  p block\n"
     "    \"after\"\n"},
    {"RowsWithoutTableGetOne",
     u"<div><div style='display:table-row'><i style='display:table-cell'>a</i></div></div>",
     "div block\n"
     "  ::table [table] table\n"
     "    ::table-row-group table-row-group\n"
     "      div [row] table-row\n"
     "        i [cell] table-cell\n"
     "          \"a\"\n"},
    {"CellInInlineGetsInlineTable",
     u"<p><span id=s>x <b style='display:table-cell'>c</b> y</span></p>",
     "p block\n"
     "  span#s inline\n"
     "    \"x\"\n"
     "    ::table-inline [table] inline-table\n"
     "      ::table-row-group table-row-group\n"
     "        ::table-row [row] table-row\n"
     "          b [cell] table-cell\n"
     "            \"c\"\n"
     "    \"y\"\n"},
    // Rule 3: what a table or a row holds that is not its part goes into a row and cell.
    {"TableContentGetsRowAndCell",
     u"<div style='display:table'>text<p>para</p><div style='display:table-row'>"
     u"<div style='display:table-cell'>c</div>loose</div></div>",
     "div [table] table\n"
     "  ::table-row-group table-row-group\n"
     "    ::table-row [row] table-row\n"
     "      ::table-cell [cell] table-cell\n"
     "        \"text\"\n"
     "        p block\n"
     "          \"para\"\n"
     "    div [row] table-row\n"
     "      div [cell] table-cell\n"
     "        \"c\"\n"
     "      ::table-cell [cell] table-cell\n"
     "        \"loose\"\n"},
    {"RowGroupsInTable",
     u"<div style='display:table'><div id=g style='display:table-row-group'><div style='display:table-row'>"
     u"<div style='display:table-cell'>c</div></div></div></div>",
     "div [table] table\n"
     "  div#g table-row-group\n"
     "    div [row] table-row\n"
     "      div [cell] table-cell\n"
     "        \"c\"\n"},
    // The opposite: HTML's cells and rows given a block display are blocks inside the
    // anonymous boxes of their table, their cells in a table of their own. The rows keep
    // their order: the group made for the first row takes its place.
    {"BlockCellsShareAnAnonymousCell",
     u"<table><tr><td style='display:block'>a</td><td style='display:block'>b</td><td>c</td></tr></table>",
     "table [table] table\n"
     "  tbody table-row-group\n"
     "    tr [row] table-row\n"
     "      ::table-cell [cell] table-cell\n"
     "        td [cell] block\n"
     "          \"a\"\n"
     "        td [cell] block\n"
     "          \"b\"\n"
     "      td [cell] table-cell\n"
     "        \"c\"\n"},
    {"BlockRowHoldsATableOfItsCells",
     u"<table><tr><td>a</td></tr><tr id=b style='display:block'><td>b</td><td>c</td></tr></table>",
     "table [table] table\n"
     "  tbody table-row-group\n"
     "    tr [row] table-row\n"
     "      td [cell] table-cell\n"
     "        \"a\"\n"
     "  ::table-row [row] table-row\n"
     "    ::table-cell [cell] table-cell\n"
     "      tr#b [row] block\n"
     "        ::table [table] table\n"
     "          ::table-row-group table-row-group\n"
     "            ::table-row [row] table-row\n"
     "              td [cell] table-cell\n"
     "                \"b\"\n"
     "              td [cell] table-cell\n"
     "                \"c\"\n"},
    // Not table parts: generated boxes, pictures and HTML's table shown as a block.
    {"OtherClassesKeepTheirRoad",
     u"<style>p::after { content: 'g'; display: table }</style><p>x</p><img style='display:table-cell'>"
     u"<table style='display:block'><tr><td>t</td></tr></table>",
     "style none\n"
     "p block\n"
     "  \"x\"\n"
     "img inline-block\n"
     "table [table] block\n"
     "  tbody table-row-group\n"
     "    tr [row] table-row\n"
     "      td [cell] table-cell\n"
     "        \"t\"\n"},
};

class TAnonymousTables : public testing::TestWithParam<TBoxCase> {};

TEST_P(TAnonymousTables, BuildTheBoxesCssMakes) {
  TTestDocument doc(GetParam().Html);
  EXPECT_EQ(DumpBody(doc.Doc.get()), GetParam().Boxes);
  // Styled again, the tree stays as built: nothing is wrapped twice.
  doc.Restyle();
  EXPECT_EQ(DumpBody(doc.Doc.get()), GetParam().Boxes);
}

INSTANTIATE_TEST_SUITE_P(Cases, TAnonymousTables, testing::ValuesIn(kBoxCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST(AnonymousTables, RebuiltElementsKeepAttributesAndChildren) {
  TTestDocument doc(u"<div id=t class='a b' title=x style='display:table'><div style='display:table-row'>"
                    u"<div id=c colspan=2 style='display:table-cell'><b>bold</b></div></div></div>");
  TElement* t = doc.ById(u"t");
  ASSERT_NE(t, nullptr);
  EXPECT_TRUE(t->ClassType()->InheritsFrom(&TTableElement::ClassInfo));
  EXPECT_EQ(t->GetAttribute(u"title"), u"x");
  EXPECT_EQ(t->ClassHashes().size(), 2u);
  TTableCell* c = HtAsTableCell(doc.ById(u"c"));
  ASSERT_NE(c, nullptr);
  // A plain element's attributes are no HTML cell's: colspan counts only on a td.
  EXPECT_EQ(c->Table(), t);
  EXPECT_EQ(ElementU8(TElement::From(c->ChildNodes(0))->Tag()), "b");
  auto* table = static_cast<TTableElement*>(t);
  EXPECT_EQ(table->RowCount, 1);
  EXPECT_EQ(table->ColCount, 1);
}

// Selectors match the document's tree, not the boxes made round its elements.
TEST(AnonymousTables, SelectorsLookThroughAnonymousBoxes) {
  TTestDocument doc(u"<style>#p > .c { color: #00ff00 } #p > * > .c { color: #ff0000 }</style>"
                    u"<div id=p><span id=c class=c style='display:table-cell'>a</span></div>");
  TElement* c = doc.ById(u"c");
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(ElementU8(c->GetParent()->Tag()), "::table-row");
  EXPECT_EQ(c->BaseStyle()->TextColor() & 0xFFFFFFu, 0x00FF00u);
}

// An anonymous box takes no rule, not even the universal one; it inherits.
TEST(AnonymousTables, AnonymousBoxesTakeNoRules) {
  TTestDocument doc(u"<style>* { border: 3px solid red } #p { color: #0000ff }</style>"
                    u"<div id=p><span style='display:table-cell'>a</span></div>");
  TElement* row = TElement::From(doc.ById(u"p")->ChildNodes(0)->ChildNodes(0)->ChildNodes(0));
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(ElementU8(row->Tag()), "::table-row");
  EXPECT_EQ(row->BorderTop, 0);
  EXPECT_EQ(row->BaseStyle()->TextColor() & 0xFFFFFFu, 0x0000FFu);
}

// Structural selectors and sibling combinators see the document's siblings: the cells
// c1 and c2 sit in an anonymous row, group and table between a and b.
struct TSiblingCase {
  const char* Selector;
  const char16_t* Id;
  bool Matches;
};

const TSiblingCase kSiblingCases[] = {
    {"#a + .c", u"c1", true},        {"#a + .c", u"c2", false},       {".c + .c", u"c2", true},
    {".c + #b", u"b", true},         {"#a ~ #b", u"b", true},         {"#a ~ .c", u"c2", true},
    {".c:first-child", u"c1", false}, {".c:last-child", u"c2", false}, {"#b:last-child", u"b", true},
    {"#a:first-child", u"a", true},  {":nth-child(2)", u"c1", true},   {":nth-child(3)", u"c2", true},
    {":nth-child(4)", u"b", true},   {"span:nth-of-type(2)", u"c2", true}, {"span:only-of-type", u"c1", false},
    {"span:only-child", u"c1", false}, {"#p > .c:nth-child(2)", u"c1", true},
};

TEST(AnonymousTables, SiblingSelectorsSeeTheDocumentsSiblings) {
  {
    TTestDocument doc(u"<div><p>a</p><span id=c style='display:table-cell'>x</span></div>");
    ASSERT_EQ(ElementU8(doc.ById(u"c")->GetParent()->Tag()), "::table-row");
  }
  for (const TSiblingCase& c : kSiblingCases) {
    SCOPED_TRACE(c.Selector);
    TTestDocument doc(u"<style>" + platform::Utf8ToString(c.Selector) +
                      u" { color: #00ff00 }</style><div id=p><p id=a>a</p><span id=c1 class=c "
                      u"style='display:table-cell'>x</span><span id=c2 class=c style='display:table-cell'>y</span>"
                      u"<p id=b>b</p></div>");
    TElement* e = doc.ById(c.Id);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ((e->BaseStyle()->TextColor() & 0xFFFFFFu) == 0x00FF00u, c.Matches);
  }
}

// The markup written back (innerHTML, outerHTML, the saved document, indented or not) is
// the document's: the anonymous boxes are left out, what they hold is written in place.
TEST(AnonymousTables, MarkupLeavesAnonymousBoxesOut) {
  const String body = u"<div id=\"p\"><p>a</p><span style=\"display:table-cell\">x</span>"
                      u"<span style=\"display:table-cell\">y</span></div>"
                      u"<div id=\"t\" style=\"display:table\">loose<div style=\"display:table-row\">r</div></div>";
  TTestDocument doc(u"<html><body>" + body + u"</body></html>");
  TElement* p = doc.ById(u"p");
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(ElementU8(TElement::From(p->ChildNodes(1))->Tag()), "::table");
  EXPECT_EQ(ElementU8(p->GetInnerHTML()),
            "<p>a</p><span style=\"display:table-cell\">x</span><span style=\"display:table-cell\">y</span>");
  EXPECT_EQ(ElementU8(doc.ById(u"t")->GetOuterHTML()),
            "<div id=\"t\" style=\"display:table\">loose<div style=\"display:table-row\">r</div></div>");
  EXPECT_NE(ElementU8(doc.Doc->GetOuterHTML()).find(ElementU8(body)), std::string::npos);
  EXPECT_EQ(ElementU8(doc.Doc->GetOuterHTML()).find("::table"), std::string::npos);
  EXPECT_EQ(ElementU8(doc.Doc->FormattedHTML(2)).find("::table"), std::string::npos);
  EXPECT_NE(ElementU8(doc.Doc->FormattedHTML(2)).find("<span style=\"display:table-cell\">x</span>"), std::string::npos);
}

}  // namespace
}  // namespace vyk::tests
