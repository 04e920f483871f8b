// More recovery rules of the tree builder, each pinned by the tree it gives.
#include <gtest/gtest.h>

#include "tests/vyk/htmlparser/TreeDump.h"
#include "vyk/htmlpars/HtmlNode.h"

namespace vyk {
namespace {

using testing::Dump;
using testing::ParseTree;
using testing::U8;

struct RecoveryCase {
  const char16_t* Html;
  const char* Expected;
  bool Browser = false;
};

class TreeRecovery : public ::testing::TestWithParam<RecoveryCase> {};

TEST_P(TreeRecovery, GivesTheTree) {
  auto root = ParseTree(GetParam().Html, GetParam().Browser);
  EXPECT_EQ(Dump(root.get()), GetParam().Expected) << U8(GetParam().Html);
}

INSTANTIATE_TEST_SUITE_P(
    Table, TreeRecovery,
    ::testing::Values(
        // An end tag of the same name drops the pending re-opening.
        RecoveryCase{u"<b><i>x</b></i>y", "b\n  i\n    \"x\"\n\"y\"\n"},
        // Formatting closed by an ancestor's end tag is re-opened after it.
        RecoveryCase{u"<div><b>x</div>y", "div\n  b\n    \"x\"\nb\n  \"y\"\n"},
        // Only formatting elements are re-opened.
        RecoveryCase{u"<i>a<p>b</i>c</p>d", "i\n  \"a\"\n  p\n    \"b\"\n\"c\"\n\"d\"\n"},
        // A cell's end tag drops the formatting left open inside it: re-opened in the
        // row it would stand where no start tag can put it.
        RecoveryCase{u"<table><tr><td>a<b>x</td><td>y</b>z</td></tr></table>",
                     "table\n  tr\n    td\n      \"a\"\n      b\n        \"x\"\n    td\n      \"y\"\n      \"z\"\n"},
        // A row without cells: block content is not a cell's and goes after the table.
        RecoveryCase{u"<table><tr><p>x</p></tr></table>", "table\n  tr\np\n  \"x\"\n"},
        // Cells and paragraphs in a table section get their implied row (and cell).
        RecoveryCase{u"<table><thead><td>x</td></thead></table>", "table\n  thead\n    tr\n      td\n        \"x\"\n"},
        RecoveryCase{u"<table><tbody><p>x</p></tbody></table>",
                     "table\n  tbody\n    tr\n      td\n        p\n          \"x\"\n"},
        // A form may stand in a table; a row closes it.
        RecoveryCase{u"<table><form><tr><td>x</td></tr></form></table>",
                     "table\n  form\n  tr\n    td\n      \"x\"\n"},
        // Comments stay in a table, a script goes after it.
        RecoveryCase{u"<table><!--c--><tr><td>a</td></tr><script>s</script></table>",
                     "table\n  !\"c\"\n  tr\n    td\n      \"a\"\nscript\"s\"\n"},
        // A head ends at the first tag that is not head content.
        RecoveryCase{u"<head><meta charset=x><title>t</title><p>y", "head\n  meta charset=x\n  title\n    \"t\"\np\n  \"y\"\n"},
        // dd without a dl closes the open dd.
        RecoveryCase{u"<dd>a<dd>b", "dd\n  \"a\"\ndd\n  \"b\"\n"},
        // A link closes an open link across other elements.
        RecoveryCase{u"<a href=1><div><a href=2>x", "a href=1\n  div\na href=2\n  \"x\"\n"},
        // A nested list's end tag leaves the outer item open until the next item.
        RecoveryCase{u"<ul><li>a<ul><li>b</ul><li>c</ul>", "ul\n  li\n    \"a\"\n    ul\n      li\n        \"b\"\n  li\n    \"c\"\n"},
        // An optgroup closes an open optgroup, in browser mode and out of it.
        RecoveryCase{u"<select><optgroup><option>a<optgroup><option>b</select>",
                     "select\n  optgroup\n    option\n      \"a\"\n  optgroup\n    option\n      \"b\"\n", true},
        RecoveryCase{u"<select><optgroup><option>a<optgroup><option>b</select>",
                     "select\n  optgroup\n    option\n      \"a\"\n  optgroup\n    option\n      \"b\"\n"},
        // A void element directly in a table body goes before the table.
        RecoveryCase{u"<table><tr><td>a</td></tr></table><table><tbody><tr><td>b</td></tr><img src=1></tbody></table>",
                     "table\n  tr\n    td\n      \"a\"\nimg src=1\ntable\n  tbody\n    tr\n      td\n        \"b\"\n"},
        // End tags of body and html never close them.
        RecoveryCase{u"<body><div>a</body>b", "body\n  div\n    \"a\"\n    \"b\"\n"}));

}  // namespace
}  // namespace vyk
