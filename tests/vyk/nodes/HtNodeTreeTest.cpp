// The tree builder's helpers and list-item numbering.
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>

#include "tests/vyk/nodes/NodeDump.h"
#include "vyk/htmlpars/HtNode.h"
#include "vyk/htmlpars/HtNodeIds.h"
#include "vyk/htmlpars/NodeList.h"

namespace vyk {
namespace {

using testing::Dump;
using testing::El;
using testing::Text;

TEST(HtNodeTree, FixTableContentMovesStrayChildrenOut) {
  THtNode root;
  THtNode* body = El(&root, u"body");
  THtNode* table = El(body, u"table");
  El(body, u"p");
  Text(table, u" ");
  El(table, u"div");
  THtNode* tbody = El(table, u"tbody");
  THtNode* tr = El(tbody, u"tr");
  Text(El(tr, u"td"), u"cell");
  Text(El(tr, u"font"), u"  ");  // blank inline: stays
  El(tr, u"img");
  Text(El(tbody, u"span"), u"x");
  El(table, u"caption");
  El(table, u"!");
  table->FixTableContent();
  EXPECT_EQ(Dump(&root),
            "body\n"
            "  table\n"
            "    \" \"\n"
            "    tbody\n"
            "      tr\n"
            "        td\n"
            "          \"cell\"\n"
            "        font\n"
            "          \"  \"\n"
            "    caption\n"
            "    !\n"
            "  p\n"
            "  div\n"
            "  img\n"
            "  span\n"
            "    \"x\"\n");
  EXPECT_EQ(testing::Chain(body), "table>p>div>img>span");
  EXPECT_EQ(testing::Chain(table), "\" \">tbody>caption>!");
  EXPECT_EQ(testing::Chain(tr), "td>font");

  // Without a parent, or on another tag, nothing moves.
  THtNode lone;
  lone.SetTag(u"table");
  El(&lone, u"div");
  lone.FixTableContent();
  EXPECT_EQ(lone.Count(), 1);
}

// The table's finish one child at a time, a search and a shift each, as it was.
void FixOneByOne(THtNode* Table) {
  THtNode* to = Table->Parent();
  const auto section = [&](auto& Self, THtNode* Section) -> void {
    for (int32_t i = 0; i < Section->Count();) {
      THtNode* child = Section->GetNode(i);
      if (child->StaysInTableSection()) {
        if (child->Tag() == u"tr" && Section->Tag() != u"tr") Self(Self, child);
        ++i;
      } else {
        Section->GetNodes()->RemoveItem(child);
        to->AddNode(child);
      }
    }
  };
  for (int32_t i = 0; i < Table->Count();) {
    THtNode* child = Table->GetNode(i);
    if (child->StaysInTable()) {
      const String& t = child->Tag();
      if (t == u"tbody" || t == u"thead" || t == u"tfoot" || t == u"tr") section(section, child);
      ++i;
    } else {
      Table->GetNodes()->RemoveItem(child);
      to->AddNode(child);
    }
  }
}

// The tree with every child list's sibling chain checked both ways and against the parent.
std::string Links(const THtNode* Root) {
  std::string out = Dump(Root);
  for (const THtNode* n = Root; n; n = n->NextNode())
    if (n->Count() > 0) out += testing::Chain(n, true) + "\n";
  return out;
}

TEST(HtNodeTree, FixTableContentMatchesMovesOneByOne) {
  // Random tables of rows, sections, cells and stray content, kept or moved out.
  static constexpr std::array<const char16_t*, 12> kTags = {u"tbody", u"thead", u"tr", u"td", u"div", u"img",
                                                            u"span", u"font", u"caption", u"!", u"", u"p"};
  std::mt19937 rng(76);
  for (int32_t round = 0; round < 200; ++round) {
    SCOPED_TRACE(round);
    const uint32_t seed = uint32_t(rng());
    const auto build = [&](THtNode& Root) {
      std::mt19937 r(seed);
      THtNode* body = El(&Root, u"body");
      THtNode* table = El(body, u"table");
      El(body, u"p");
      const auto fill = [&](auto& Self, THtNode* N, int32_t Depth) -> void {
        const int32_t n = int32_t(r() % 6);
        for (int32_t i = 0; i < n; ++i) {
          const char16_t* tag = kTags[r() % kTags.size()];
          if (!*tag) {
            Text(N, r() % 2 ? u" " : u"x");
            continue;
          }
          THtNode* c = El(N, tag);
          if (Depth < 3) Self(Self, c, Depth + 1);
        }
      };
      fill(fill, table, 0);
      return table;
    };
    THtNode bulkRoot;
    THtNode singleRoot;
    THtNode* bulk = build(bulkRoot);
    THtNode* single = build(singleRoot);
    ASSERT_EQ(Links(&bulkRoot), Links(&singleRoot));
    const uint32_t bulkStart = HtIdGeneration.load();
    bulk->FixTableContent();
    const uint32_t bulkBumps = HtIdGeneration.load() - bulkStart;
    const uint32_t singleStart = HtIdGeneration.load();
    FixOneByOne(single);
    EXPECT_EQ(HtIdGeneration.load() - singleStart, bulkBumps);
    EXPECT_EQ(Links(&bulkRoot), Links(&singleRoot));
  }
}

TEST(HtNodeTree, FixTableContentMovesManyStraysInLinearWork) {
  // A stray between each two rows, and one after each cell of a row: one by one, each
  // would cost a search and a shift of the whole list.
  constexpr int32_t kRows = 20000;
  THtNode root;
  THtNode* body = El(&root, u"body");
  THtNode* table = El(body, u"table");
  THtNode* wide = El(table, u"tr");
  for (int32_t i = 0; i < kRows; ++i) {
    El(El(table, u"tr"), u"td");
    El(table, u"img");
    El(wide, u"td");
    El(wide, u"img");
  }
  const int64_t start = HtNodeListRemovalSteps;
  table->FixTableContent();
  EXPECT_LE(HtNodeListRemovalSteps - start, 10 * kRows);
  EXPECT_EQ(table->Count(), kRows + 1);
  EXPECT_EQ(wide->Count(), kRows);
  EXPECT_EQ(body->Count(), 2 * kRows + 1);
  EXPECT_EQ(body->GetNode(kRows)->Tag(), u"img");
  EXPECT_EQ(body->GetNode(2 * kRows)->NextSibling(), nullptr);
}

TEST(HtNodeTree, IsEmptyInline) {
  THtNode root;
  struct Case {
    const char16_t* Tag;
    const char16_t* Child;  // a text; "<i>" for an empty i element, "<!>" for a comment
    bool Expected;
  };
  const Case cases[] = {
      {u"span", nullptr, true}, {u"b", u" \t\r\n", true}, {u"font", u"x", false}, {u"div", nullptr, false},
      {u"em", u"<!>", true},    {u"a", u"<i>", true},     {u"SPAN", nullptr, false},
  };
  for (const auto& c : cases) {
    THtNode* node = El(&root, c.Tag);
    if (c.Child && c.Child == std::u16string_view(u"<!>")) El(node, u"!");
    else if (c.Child && c.Child == std::u16string_view(u"<i>")) El(node, u"i");
    else if (c.Child) Text(node, c.Child);
    EXPECT_EQ(node->IsEmptyInline(), c.Expected) << platform::StringToUtf8(c.Tag);
  }
  THtNode* nested = El(&root, u"span");
  Text(El(nested, u"b"), u"text");
  EXPECT_FALSE(nested->IsEmptyInline());
}

TEST(HtNodeTree, AncestorWalks) {
  THtNode root;
  THtNode* html = El(&root, u"html");
  THtNode* body = El(html, u"body");
  THtNode* table = El(body, u"table");
  THtNode* td = El(El(table, u"tr"), u"td");
  THtNode* p = El(td, u"p");
  THtNode* b = El(p, u"b");
  constexpr std::array<std::u16string_view, 2> bodyOrP = {u"body", u"p"};
  constexpr std::array<std::u16string_view, 1> bodyTag = {u"body"};
  constexpr std::array<std::u16string_view, 1> bTag = {u"b"};
  EXPECT_EQ(b->ChildOfAncestor(bodyOrP, nullptr), b);       // below p
  EXPECT_EQ(b->ChildOfAncestor(bTag, nullptr), nullptr);    // the node itself matches
  EXPECT_EQ(b->ChildOfAncestor(bodyTag, td), nullptr);      // stopped
  EXPECT_EQ(b->ChildOfAncestor(bodyTag, nullptr), table);
  EXPECT_EQ(b->AncestorWithTag(bodyOrP, nullptr, false), p);
  EXPECT_EQ(b->AncestorWithTag(bodyTag, nullptr, false), nullptr);  // td ends the walk
  EXPECT_EQ(b->AncestorWithTag(bodyTag, nullptr, true), body);
  EXPECT_EQ(b->AncestorWithTag(bodyTag, p, true), nullptr);

  THtNode* item = reinterpret_cast<THtNode*>(1);
  EXPECT_TRUE(b->ListItemInCell(item));
  EXPECT_EQ(item, nullptr);
  item = reinterpret_cast<THtNode*>(1);
  EXPECT_FALSE(body->ListItemInCell(item));  // the walk runs out
  EXPECT_EQ(item, nullptr);
  THtNode* li = El(El(td, u"ul"), u"li");
  THtNode* inner = El(li, u"span");
  EXPECT_FALSE(inner->ListItemInCell(item));  // the ul comes first
  EXPECT_EQ(item, nullptr);
  THtNode* outerLi = El(El(body, u"ol"), u"li");
  THtNode* cell = El(El(El(El(outerLi, u"table"), u"tr"), u"td"), u"div");
  EXPECT_TRUE(cell->ListItemInCell(item));
  EXPECT_EQ(item, nullptr);  // the li lies beyond the cell
  THtNode* liInCell = El(td, u"li");
  EXPECT_TRUE(El(liInCell, u"i")->ListItemInCell(item));
  EXPECT_EQ(item, liInCell);
}

TEST(HtNodeTree, ListItemIndex) {
  THtNode root;
  THtNode* ol = El(&root, u"ol");
  El(ol, u"li");
  El(ol, u"li");
  THtNode* third = El(ol, u"li");
  EXPECT_EQ(third->ListItemIndex(), 2);

  // Items opened inside cells: earlier items nested in other elements count, nested
  // lists do not, and the start number is added for an item below a direct child.
  THtNode* deep = El(&root, u"ol", {{u"start", u"5"}});
  deep->HasCellItems = true;
  El(deep, u"li");                                  // 1
  El(El(deep, u"div"), u"li");                      // 2
  El(El(El(deep, u"ul"), u"li"), u"li");            // nested list: not counted
  THtNode* outer = El(deep, u"li");                 // 3
  El(outer, u"li");                                 // inside an li without the node: not entered
  THtNode* holder = El(deep, u"div");
  El(holder, u"li");                                // 4
  THtNode* target = El(El(holder, u"table"), u"li");
  EXPECT_EQ(target->TagIndex(), 0);
  EXPECT_EQ(target->ListItemIndex(), 4 + 4);
  EXPECT_EQ(outer->ListItemIndex(), 2);  // a direct child: no start number
  deep->SetAttr(u"start", u"x");
  EXPECT_EQ(target->ListItemIndex(), 4);
  THtNode* plainLi = El(&root, u"li");
  EXPECT_EQ(plainLi->ListItemIndex(), 0);
  THtNode* notLi = El(ol, u"p");
  EXPECT_EQ(notLi->ListItemIndex(), 0);
}

}  // namespace
}  // namespace vyk
