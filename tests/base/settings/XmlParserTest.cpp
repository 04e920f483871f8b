/*
 * Checks how TxmlParser turns text into a tree, from proper settings files down to broken input,
 * and that saving gives the same bytes again. Parse builds the tree and Dump flattens it into one
 * string, so a whole tree is compared at once. Malformed text is expected to yield some tree, not
 * an error; only a file that exists but cannot be opened raises one. The last tests bound the
 * nesting depth and feed in truncated and altered texts.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <sstream>

#include "base/xXML.h"
#include "platform/rtl/CodePage.h"
#include "tests/support/TestSupport.h"

using namespace base;

namespace {

std::unique_ptr<TxmlNode> Parse(std::string_view text, std::string* encoding = nullptr) {
  auto root = std::make_unique<TxmlNode>();
  root->SetName("Root");
  TxmlParser parser(root.get());
  parser.LoadFromText(text);
  // The encoding is known only after loading, since it is taken from the declaration in the text.
  if (encoding) *encoding = parser.Encoding();
  return root;
}

// One line per node: indent, name (or "#comment"), attributes, "=" value, "!" when not closed.
void Dump(TxmlNode* node, int level, std::string& out) {
  for (int i = 0; i < node->Count(); ++i) {
    TxmlNode* child = node->GetNodes(i);
    out += std::string(static_cast<size_t>(level) * 2, ' ');
    out += child->NodeType() == TxmlNodeType::xnComment ? std::string("#comment") : child->Name();
    // Attributes are shown in their escaped file form but the value below is decoded, so an
    // ampersand is an entity in one and a plain character in the other.
    std::string attrs = child->AttrText();
    if (!attrs.empty()) out += " " + attrs;
    std::string value = platform::StringToAnsi(child->GetValue());
    if (!value.empty()) out += " =" + value;
    if (!child->Valid()) out += " !";
    out += "\n";
    Dump(child, level + 1, out);
  }
}

std::string DumpText(std::string_view text) {
  auto root = Parse(text);
  std::string out;
  Dump(root.get(), 0, out);
  return out;
}

std::string Fixture(const char* name) { return tests::ReadFileText(tests::DataDir() / "settings" / name); }

}  // namespace

// The first pass shows that reading loses nothing, the second that text written by SaveToText is
// stable under another round.
TEST(XmlParser, ReadsBackTheSettingsFileAndWritesTheSameBytes) {
  for (const char* name : {"Tessivo.xml", "nested.xml"}) {
    const std::string original = Fixture(name);
    auto root = Parse(original);
    EXPECT_EQ(root->SaveToText(), original) << name;
    auto again = Parse(root->SaveToText());
    EXPECT_EQ(again->SaveToText(), original) << name;
  }
}

TEST(XmlParser, TreeOfTheSettingsFile) {
  EXPECT_EQ(DumpText(Fixture("nested.xml")),
            "#comment =created by Brindlewick XML package\n"
            "Window Caption=\"Main &amp; &quot;only&quot;\" Bounds=\"[10,20,630,470]\"\n"
            "  #comment =placement\n"
            "  Toolbar Visible=\"True\" Pos=\"[3,-4]\"\n"
            "  Recent\n"
            "    Item =c:\\a.pdf\n"
            "    Item =c:\\b <1>.pdf\n"
            "Options Mode=\"Fast\" Count=\"42\"\n");
}

// An end tag closes the nearest open element of its name. In "end tag climbs to its element" it
// passes c and b, which stay marked as not closed, and d becomes a sibling of a. When no open
// element has the name, as with zz, reading goes on at the root and both a and b stay open. Each
// new piece of text replaces the one before it, so "one" is lost to "two".
TEST(XmlParser, ForgivingRules) {
  struct Case {
    const char* name;
    const char* input;
    const char* tree;
  } cases[] = {
      {"last text before a tag wins", "<a>one<b/>two<c/></a>", "a =two\n  b\n  c\n"},
      {"a lone > is a text of its own", "<a>x > b</a>", "a =b\n"},
      {"self-closed element then sibling", "<a x=\"1\"/><b/>", "a x=\"1\"\nb\n"},
      {"unmatched end tag returns to the root", "<a><b></zz><c/>", "a !\n  b !\nc\n"},
      {"end tag climbs to its element", "<a><b><c></a><d/>", "a\n  b !\n    c !\nd\n"},
      {"end tag names ignore case", "<Key></KEY>", "Key\n"},
      {"CDATA leaves no node", "<a><![CDATA[<x>]]></a>", "a =>\n"},
      {"empty comment does not end the reading", "<a/><!----><b/>", "a\n#comment\nb\n"},
      {"empty end tag ends the reading", "<a/></><b/>", "a\n"},
      {"single quotes are kept", "<a x='1'/>", "a x=\"'1'\"\n"},
      {"unquoted values and blanks around =", "<a x=1 y = \"2\" z/>", "a x=\"1\" y=\"2\"\n"},
      {"duplicate attributes: the first wins", "<a x=\"1\" x=\"2\"/>", "a x=\"1\" x=\"2\"\n"},
      {"processing instruction leaves no node", "<?pi a=\"1\"?><a/>", "a\n"},
      {"comment with inner dashes", "<!-- a-b -- c -->", "#comment =a-b -- c\n"},
      {"no entity is resolved", "<!DOCTYPE a [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><a>&e;</a>", "a =&e;\n"},
      {"text at the end of input", "<a>tail", "a =tail !\n"},
      {"truncated tag", "<a x=\"1", "a x=\"1\" !\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(DumpText(c.input), c.tree) << c.name;
}

TEST(XmlParser, DuplicateAttributeLookupTakesTheFirst) {
  // Both attributes stay in the tree and are written again; only the lookup stops at the first.
  auto root = Parse("<a x=\"1\" x=\"2\"/>");
  EXPECT_EQ(root->GetNodes(0)->GetValues("x"), u"1");
}

TEST(XmlParser, DeclarationGivesNoAttributesToTheNextElement) {
  std::string encoding;
  // The declaration's version and encoding are parsed like attributes and must be gone when the
  // next element starts.
  auto root = Parse("<?xml version=\"1.0\" encoding=\"UTF-8\"?><a/>", &encoding);
  ASSERT_EQ(root->Count(), 1);
  EXPECT_FALSE(root->GetNodes(0)->HasAttrList());
  EXPECT_EQ(encoding, "UTF-8");
}

TEST(XmlParser, AnsiBytesAndUnassignedBytesSurvive) {
  // Bytes 81 and 9D have no character in the code page and map to the control characters of the
  // same number, which lets them be written back unchanged; 80 is the euro sign.
  const std::string text = "<a v=\"\xE9\x81\x9D\x80\"/>";
  auto root = Parse(text);
  EXPECT_EQ(root->GetNodes(0)->GetValues("v"), u"\u00E9\u0081\u009D\u20AC");
  EXPECT_NE(root->SaveToText().find("v=\"\xE9\x81\x9D\x80\""), std::string::npos);
}

TEST(XmlParser, Files) {
  tests::TempDir dir;
  // A missing file gives an empty root, while one that cannot be opened must raise. Otherwise an
  // unreadable settings file would look like an empty one.
  auto missing = LoadXmlRoot(platform::Utf8ToString((dir / "none.xml").string()));
  EXPECT_EQ(missing->Name(), "Root");
  EXPECT_EQ(missing->Count(), 0);

  // A name that is there but cannot be opened (a link to itself).
  std::filesystem::create_symlink("loop.xml", dir / "loop.xml");
  EXPECT_THROW(LoadXmlRoot(platform::Utf8ToString((dir / "loop.xml").string())), platform::EInOutError);

  std::istringstream in(Fixture("Tessivo.xml"));
  TxmlNode root;
  TxmlParser parser(&root);
  parser.LoadFromStream(in);
  const String saved = platform::Utf8ToString((dir / "saved.xml").string());
  parser.SaveToFile(saved);
  EXPECT_EQ(tests::ReadFileText(dir / "saved.xml"), Fixture("Tessivo.xml"));
}

TEST(XmlParser, NestingIsBounded) {
  std::string deep;
  for (int i = 0; i < 100000; ++i) deep += "<a>";
  auto root = Parse(deep);
  int depth = 0;
  // Follows the last child at each level and must arrive at exactly the limit, although the input
  // opens 100000 elements. The limit also bounds recursive walks over the tree, such as Dump.
  for (TxmlNode* n = root.get(); n->Count() > 0; n = n->GetNodes(n->Count() - 1)) ++depth;
  EXPECT_EQ(depth, TxmlParser::kMaxDepth);
  EXPECT_FALSE(root->SaveToText().empty());
}

// Deterministic fuzzing: every truncation of the fixtures and many small mutations.
TEST(XmlParser, SurvivesTruncatedAndGarbledInput) {
  std::vector<std::string> seeds = {Fixture("Tessivo.xml"), Fixture("nested.xml"),
                                    "<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY a \"b\">]><x a=b c='d' e = \"f\">"
                                    "t&amp;<![CDATA[q]]><!-- c --><y/></x></z>&#65;&#200;&"};
  // The literal contains a zero byte of its own. The size less one leaves out only the terminating
  // zero, so the inner one can be picked too.
  const char specials[] = "<>/\"=-!?&; \r\n\0x";
  // The fixed start value makes every run test the same inputs, so a failure can be repeated.
  uint64_t state = 0x9E3779B97F4A7C15ull;
  auto next = [&state] {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    // Uses the upper 31 bits, because the low bits of such a generator repeat after short periods
    // and the remainders taken below depend on them.
    return static_cast<uint32_t>(state >> 33);
  };
  int runs = 0;
  // A failed ASSERT leaves only this lambda, so the loops go on with the next input and the run is
  // not counted.
  auto check = [&runs](const std::string& input) {
    auto root = Parse(input);
    ASSERT_TRUE(root->Check());
    std::string written = root->SaveToText();
    auto again = Parse(written);
    ASSERT_TRUE(again->Check());
    ++runs;
  };
  for (const std::string& seed : seeds) {
    for (size_t len = 0; len <= seed.size(); ++len) check(seed.substr(0, len));
    for (int m = 0; m < 400; ++m) {
      std::string s = seed;
      int edits = 1 + static_cast<int>(next() % 4);
      // An erase can empty the string, and the remainder by its size would then divide by zero.
      for (int e = 0; e < edits && !s.empty(); ++e) {
        size_t pos = next() % s.size();
        char c = next() % 2 ? specials[next() % (sizeof specials - 1)] : static_cast<char>(next() & 0xFF);
        switch (next() % 3) {
          case 0: s[pos] = c; break;
          case 1: s.insert(s.begin() + static_cast<std::ptrdiff_t>(pos), c); break;
          default: s.erase(pos, 1 + next() % 8); break;
        }
      }
      check(s);
    }
  }
  // The three seeds give 1200 altered texts besides the truncations, so falling below this means
  // that many checks failed.
  EXPECT_GT(runs, 1000);
}
