/*
 * Checks the sorted attribute set, the escaping used when it is written out, and the global
 * counter that tracks changes to id attributes. Entries live in an order given by their names, so
 * lookups can search by halves, and the tests read the whole order back through Entries. A set is
 * created either folding names, as for HTML, or keeping them exact, as for XML, and that choice
 * also steers the writers. HtIdGeneration is shared by the whole process, so tests compare
 * differences and not absolute values.
 */
#include "vyk/htmlpars/Attributes.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "tests/vyk/nodes/NodeDump.h"
#include "vyk/htmlpars/HtNodeIds.h"
#include "vyk/htutils/FastRawString.h"
#include "vyk/htutils/FastString.h"

namespace vyk {
namespace {

using testing::U8;

std::string Entries(const THtAttributes& a) {
  std::string out;
  for (int32_t i = 0; i < a.Count(); ++i) out += (i ? " " : "") + U8(a.GetName(i)) + "=" + U8(a.GetValue(i));
  return out;
}

TEST(HtAttributes, KeepNamesSortedAndFoldedForHtml) {
  THtAttributes a;
  for (const char16_t* name : {u"Title", u"b", u"ALT", u"data-x", u"_z"}) a.Add(name, u"v");
  // Names are folded to lower case when stored and ordered by code unit, which puts _ (0x5F)
  // before a (0x61).
  EXPECT_EQ(Entries(a), "_z=v alt=v b=v data-x=v title=v");
  int32_t index;
  EXPECT_TRUE(a.Find(u"TITLE", index));
  EXPECT_EQ(index, 4);
  EXPECT_FALSE(a.Find(u"c", index));
  EXPECT_EQ(index, 3);  // insertion place
  EXPECT_FALSE(a.Find(u"", index));
  EXPECT_EQ(index, 0);
  EXPECT_EQ(a.Indexof(u"Alt"), 1);
  EXPECT_EQ(a.Indexof(u"nope"), -1);
  EXPECT_EQ(U8(a.GetAttribute(u"DATA-X")), "v");
  EXPECT_EQ(a.GetAttribute(u"missing"), u"");
}

TEST(HtAttributes, CaseSensitiveSetKeepsExactNames) {
  THtAttributes a(true);
  a.Add(u"id", u"1");
  a.Add(u"Class", u"c");
  a.Add(u"class", u"d");
  EXPECT_EQ(Entries(a), "Class=c class=d id=1");
  int32_t index;
  EXPECT_FALSE(a.Find(u"ID", index));
  EXPECT_TRUE(a.Find(u"id", index));
  THtAttributes html;
  html.Add(u"id", u"1");
  EXPECT_TRUE(html.Find(u"ID", index));
}

TEST(HtAttributes, DuplicateAddsAndSetAttribute) {
  THtAttributes a;
  a.Add(u"Class", u"first");
  a.Add(u"class", u"second");
  EXPECT_EQ(Entries(a), "class=second class=first");
  // With two equal names the search meets index 0, the one added last, so that one changes. Once
  // lang makes three entries it meets index 1, and ClearAttr below removes "first" instead.
  a.SetAttribute(u"CLASS", u"changed");
  EXPECT_EQ(Entries(a), "class=changed class=first");
  a.GetItem(1)->Valueless = true;
  a.SetAttribute(u"lang", u"en");
  EXPECT_EQ(Entries(a), "class=changed class=first lang=en");
  a.SetValue(1, u"x");
  EXPECT_FALSE(a.GetItem(1)->Valueless);
  a.ClearAttr(u"CLASS");  // the binary search meets the second of the equal names
  EXPECT_EQ(Entries(a), "class=changed lang=en");
  a.ClearAttr(u"absent");
  EXPECT_EQ(a.Count(), 2);
}

// A tag's attributes sorted in one go give the set that adding them one at a time
// gives, for both rules on repeated names and both kinds of set.
TEST(HtAttributes, AssignReadMatchesAddingOneByOne) {
  // a/A, b/B and id/Id are repeats in the folding set but distinct names in the exact one, so the
  // same list exercises both kinds of set.
  const std::u16string_view names[] = {u"a", u"A", u"b", u"id", u"Id", u"z{Q}", u"\u00e9", u"aa", u"B"};
  uint32_t seed = 7;
  // The comma expression first advances the seed and then returns 15 of its upper bits. The fixed
  // seed makes a failing round repeatable.
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
  for (int round = 0; round < 300; ++round) {
    for (const bool caseSensitive : {false, true}) {
      for (const THtRepeatedNames rule : {THtRepeatedNames::FirstValueWins, THtRepeatedNames::KeepAll}) {
        THtAttributes single(caseSensitive), batch(caseSensitive);
        std::vector<THtAttribute> read;
        // Up to 40: past the insertion sort's limit too.
        const int count = static_cast<int>(next() % 40);
        for (int k = 0; k < count; ++k) {
          const String name(names[next() % std::size(names)]);
          // A valueless attribute carries its own name as its value. Under KeepAll the test
          // short-circuits, so no number is drawn for it and the two rules see different
          // sequences.
          const bool valueless = rule == THtRepeatedNames::FirstValueWins && next() % 3 == 0;
          const String value = valueless ? name : u"v" + platform::AsciiToString(std::to_string(k));
          read.push_back({name, value, valueless});
          if (rule == THtRepeatedNames::KeepAll) {
            single.Add(name, value);
          } else if (valueless) {
            // A valueless repeat overwrites an earlier value, whereas a repeat with a value is
            // dropped by the Indexof check below. AssignRead must show the same asymmetry.
            single.SetAttribute(name, name);
            int32_t index;
            ASSERT_TRUE(single.Find(name, index));
            single.GetItem(index)->Valueless = true;
          } else if (single.Indexof(name) < 0) {
            single.Add(name, value);
          }
        }
        batch.AssignRead(read, rule);
        EXPECT_TRUE(read.empty());
        ASSERT_EQ(batch.Count(), single.Count());
        for (int32_t i = 0; i < single.Count(); ++i) {
          EXPECT_EQ(U8(batch.GetName(i)), U8(single.GetName(i)));
          EXPECT_EQ(batch.GetItem(i)->Valueless, single.GetItem(i)->Valueless);
          // Among three or more equal names one at a time puts each new one where the
          // binary search meets an equal entry; the batch keeps them latest first.
          if (rule == THtRepeatedNames::FirstValueWins) {
            EXPECT_EQ(U8(batch.GetValue(i)), U8(single.GetValue(i)));
          }
        }
        // The order among equal names may differ here, so the pairs are compared as multisets,
        // which still catches a lost or doubled entry.
        if (rule == THtRepeatedNames::KeepAll) {
          std::multiset<std::string> a, b;
          for (int32_t i = 0; i < single.Count(); ++i) {
            a.insert(U8(single.GetName(i)) + "=" + U8(single.GetValue(i)));
            b.insert(U8(batch.GetName(i)) + "=" + U8(batch.GetValue(i)));
          }
          EXPECT_EQ(a, b);
        }
      }
    }
  }
}

TEST(HtAttributes, AssignReadKeepsRepeatedNamesLatestFirst) {
  THtAttributes set(true);
  std::vector<THtAttribute> read = {{u"b", u"1"}, {u"a", u"2"}, {u"b", u"3"}, {u"b", u"4"}};
  set.AssignRead(read, THtRepeatedNames::KeepAll);
  EXPECT_EQ(Entries(set), "a=2 b=4 b=3 b=1");
  // b=1 comes first, B=2 folds to the same name and is dropped, and the valueless b then replaces
  // the value with b. For c the valueless entry comes first, so c=3 is dropped.
  read = {{u"b", u"1"}, {u"B", u"2"}, {u"b", u"b", true}, {u"c", u"c", true}, {u"c", u"3"}};
  THtAttributes html(false);
  html.AssignRead(read, THtRepeatedNames::FirstValueWins);
  EXPECT_EQ(Entries(html), "b=b c=c");
}

TEST(HtAttributes, ClearReusesEntries) {
  THtAttributes a;
  a.Add(u"a", u"1");
  a.Add(u"b", u"2");
  a.Clear();
  EXPECT_EQ(a.Count(), 0);
  // Clear resets the count but keeps the entry objects for later Adds, so loops must run to
  // Count() and not to the size of List().
  EXPECT_EQ(a.List().size(), 2u);
  a.Add(u"c", u"3");
  EXPECT_EQ(a.List().size(), 2u);
  EXPECT_EQ(Entries(a), "c=3");
}

TEST(HtAttributes, Writers) {
  THtAttributes html;
  html.Add(u"selected", u"selected");
  html.Add(u"title", u"a<b & \"c\"");
  html.Add(u"alt", u"");
  EXPECT_EQ(U8(html.AsString()), "alt=\"\" selected=\"selected\" title=\"a&lt;b &amp; &quot;c&quot;\"");
  TFastString fs;
  // FastAsString puts a blank before each attribute and, for the folding set, shortens one whose
  // value equals its name. The UTF-8 writer and AsString write the value out.
  html.FastAsString(fs);
  EXPECT_EQ(U8(fs.AsString()), " alt=\"\" selected title=\"a&lt;b &amp; &quot;c&quot;\"");
  TFastRawString raw;
  html.FastAsUTF8String(raw);
  EXPECT_EQ(raw.AsString(), " alt=\"\" selected=\"selected\" title=\"a&lt;b &amp; &quot;c&quot;\"");

  THtAttributes xml(true);
  xml.Add(u"selected", u"selected");
  // The no-break space and the tab become numeric references, U+0001 is dropped, and U+00E9 stays
  // a letter, two bytes long in UTF-8.
  xml.Add(u"v", u"\u00A0\u0001\t\u00e9");
  TFastString xfs;
  xml.FastAsString(xfs);
  EXPECT_EQ(U8(xfs.AsString()), " selected=\"selected\" v=\"&#160;&#9;\u00e9\"");
  TFastRawString xraw;
  xml.FastAsUTF8String(xraw);
  EXPECT_EQ(xraw.AsString(), " selected=\"selected\" v=\"&#160;&#9;\xC3\xA9\"");
  THtAttributes empty;
  EXPECT_EQ(empty.AsString(), u"");
}

using namespace std::literals;

struct EscapeCase {
  std::u16string_view Source;
  const char* Html;
  const char* Xml;
};

TEST(HtEscape, HtmlAndXmlRules) {
  const EscapeCase cases[] = {
      {u"", "", ""},
      {u"plain text", "plain text", "plain text"},
      {u"a<b & \"c\"", "a&lt;b &amp; &quot;c&quot;", "a&lt;b &amp; &quot;c&quot;"},
      {u"x>y'", "x&gt;y'", "x&gt;y'"},
      {u"\u0001\u00A0", "&#1;&nbsp;", "&#160;"},
      {u"a\tb", "a&#9;b", "a&#9;b"},
      {u"l1\r\nl2", "l1\r\nl2", "l1\r\nl2"},
      {u"\u000b\u001f|\uFFFE\uFFFF|", "\u000b\u001f|\uFFFE\uFFFF|", "||"},
      {u"\u0000x"sv, "&#0;x", "x"},
  };
  for (const auto& c : cases) {
    const String source(c.Source);
    EXPECT_EQ(U8(HtEscapeHTML(source)), c.Html) << U8(source);
    EXPECT_EQ(U8(HtEscapeXMLText(source)), c.Xml) << U8(source);
  }
}

TEST(HtEscape, LengthsAndSameString) {
  const String plain = u"nothing to do";
  EXPECT_EQ(HtEscapeHTML(plain), plain);
  // The result is the growth in units: & to &amp; adds 4 and the quote to &quot; adds 5. It is -1
  // when a unit would have to be dropped, as the next two lines show.
  EXPECT_EQ(HtXMLEscapeLength(u"a&b\""), 4 + 5);
  EXPECT_EQ(HtXMLEscapeLength(u"a\u0001"), -1);
  EXPECT_EQ(HtXMLEscapeLength(u"\uFFFF"), -1);
  EXPECT_EQ(HtXMLEscapeLength(u"\u00A0\t"), 8);
  // A wrong extra length cannot spoil the output.
  EXPECT_EQ(U8(HtEscapeHTML(u"<>", 0)), "&lt;&gt;");
  EXPECT_EQ(U8(HtEscapeXMLText(u"<\u0001", 0)), "&lt;");
  EXPECT_EQ(HtEntityEscapeLengthTable['"'], 0);
  EXPECT_EQ(HtEntityEscapeLengthTable[9], 0);
  EXPECT_EQ(HtEntityEscapeLengthTable[5], 3);
  EXPECT_EQ(HtEntityEscapeLengthTable[0xA0], 5);
  const char16_t pair[] = {0xD83D, 0xDE00, u'x'};
  EXPECT_TRUE(HtLowSurrogateFollows(pair, pair + 3));
  // The end pointer cuts the pair here, so the low half must not be read; in the next line the
  // unit that follows is a plain x.
  EXPECT_FALSE(HtLowSurrogateFollows(pair, pair + 1));
  EXPECT_FALSE(HtLowSurrogateFollows(pair + 1, pair + 3));
}

TEST(HtAttributes, IdChangesMoveTheGeneration) {
  THtAttributes a;
  struct Step {
    const char* What;
    std::function<void()> Do;
    uint32_t Bumps;
  };
  // The steps run in order on one set, each starting from what the last one left. Writing the same
  // id value again still counts, idx does not match id, and Clear counts once although ClearAttr
  // has just removed the id.
  const Step steps[] = {
      {"Add class", [&] { a.Add(u"class", u"c"); }, 0},
      {"Add id", [&] { a.Add(u"Id", u"x"); }, 1},
      {"SetAttribute ID same value", [&] { a.SetAttribute(u"ID", u"x"); }, 1},
      {"SetAttribute iD new", [&] { a.SetAttribute(u"iD", u"y"); }, 1},
      {"SetValue on id", [&] { a.SetValue(a.Indexof(u"id"), u"z"); }, 1},
      {"SetValue on class", [&] { a.SetValue(a.Indexof(u"class"), u"z"); }, 0},
      {"SetAttribute idx", [&] { a.SetAttribute(u"idx", u"1"); }, 0},
      {"ClearAttr id", [&] { a.ClearAttr(u"id"); }, 1},
      {"Clear", [&] { a.Clear(); }, 1},
  };
  for (const auto& step : steps) {
    const uint32_t before = HtIdGeneration;
    step.Do();
    EXPECT_EQ(HtIdGeneration - before, step.Bumps) << step.What;
  }
  // The freeze is raised and lowered by steps, so the two must be paired; a missing decrement
  // would stop the counter for later tests.
  ++HtIdGenerationFrozen;
  const uint32_t before = HtIdGeneration;
  a.Add(u"id", u"frozen");
  a.Clear();
  EXPECT_EQ(HtIdGeneration, before);
  --HtIdGenerationFrozen;
  THtAttributes withId;
  withId.Add(u"id", u"1");
  // The start value is read after the Add, which moves the counter itself.
  const uint32_t start = HtIdGeneration;
  HtBumpIdsOf(&withId);
  HtBumpIdsOf(nullptr);
  THtAttributes noId;
  noId.Add(u"name", u"1");
  HtBumpIdsOf(&noId);
  EXPECT_EQ(HtIdGeneration - start, 1u);
}

}  // namespace
}  // namespace vyk
