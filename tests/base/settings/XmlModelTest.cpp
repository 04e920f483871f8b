#include <gtest/gtest.h>

#include "base/xXML.h"
#include "platform/rtl/CodePage.h"
#include "tests/support/TestSupport.h"

using namespace base;

namespace {

// SaveToText puts these two lines before the keys, also for a tree built in memory. When such a
// text is parsed, the comment line becomes child 0 of the root, so keys read back from a saved
// text start at index 1.
const std::string kHeader = "<?xml version=\"1.0\"?>\r\n<!-- created by Brindlewick XML package -->\r\n";

// The parser works on a root it does not own, which lets the tree outlive it and go to the caller.
// The name given here shows up in Path() but not in the saved text.
std::unique_ptr<TxmlNode> Parse(std::string_view text) {
  auto root = std::make_unique<TxmlNode>();
  root->SetName("Root");
  TxmlParser parser(root.get());
  parser.LoadFromText(text);
  return root;
}

}  // namespace

TEST(XmlModel, WritesTheSettingsFileOfOneConversion) {
  TxmlNode root;
  root.SetName("Root");
  // With true, GetNode creates the steps of the path that do not exist yet; with false it returns
  // null for them, as Lookups checks.
  TxmlNode* key = root.GetNode("ConvertFile", true);
  key->SetValues("Source", u"c:\\Source.PDF");
  key->SetValues("Dest", u"c:\\Dest.jpg");
  key->SetValues("Param", u"-cjpg");
  const std::string expected = tests::ReadFileText(tests::DataDir() / "settings" / "Tessivo.xml");
  EXPECT_EQ(root.SaveToText(), expected);
  EXPECT_EQ(key->Path(), "Root\\ConvertFile");
  EXPECT_EQ(key->LineNumber(), 2);
}

TEST(XmlModel, KeysWithSubkeysOpenAndCloseOnTheirOwnLines) {
  TxmlNode root;
  TxmlNode* a = root.GetNode("A", true);
  a->SetValues("x", u"1");
  // One call creates two levels, B under A and C under B.
  a->GetNode("B\\C", true);
  root.GetNode("D", true)->GetNode("E", true);
  // Top-level keys are already indented by two blanks and each level adds two more. A key with
  // both attributes and subkeys keeps a blank before its closing bracket, one without attributes
  // does not.
  EXPECT_EQ(root.SaveToText(), kHeader +
                                   "  <A x=\"1\" >\r\n"
                                   "    <B>\r\n"
                                   "      <C />\r\n"
                                   "    </B>\r\n"
                                   "  </A>\r\n"
                                   "  <D>\r\n"
                                   "    <E />\r\n"
                                   "  </D>\r\n");
}

TEST(XmlModel, EscapingAndEmptyValues) {
  TxmlNode root;
  TxmlNode* key = root.GetNode("K", true);
  key->SetValues("v", u"a\"b&c<d>e'f");
  // An empty value is left out of the saved text here, so after reading back the attribute does
  // not exist at all. SaveToStrings in a later test does write one.
  key->SetValues("empty", u"");
  // CR and LF go out unescaped and are replaced one by one on reading, hence the two blanks
  // between the words further down. Such a value does not survive a round trip.
  key->SetValues("w", u"line1\r\nline2");
  const std::string text = root.SaveToText();
  EXPECT_EQ(text, kHeader + "  <K v=\"a&quot;b&amp;c&lt;d&gt;e'f\" w=\"line1\r\nline2\" />\r\n");
  auto back = Parse(text);
  TxmlNode* k = back->Find("K");
  ASSERT_NE(k, nullptr);
  EXPECT_EQ(k->GetValues("v"), u"a\"b&c<d>e'f");
  EXPECT_FALSE(k->ValueExists("empty"));
  EXPECT_EQ(k->GetValues("w"), u"line1  line2");  // a line break inside a value reads back as a space
}

// Decimal references are decoded for 65 but left alone for 200 and for a number too large to hold;
// leading zeros and a missing semicolon are tolerated. Names match by their beginning and the rest
// up to the semicolon is swallowed, so "&ltxyz;b" gives "<b". Whatever is not recognised stays in
// the text unchanged. Hexadecimal references are not handled by this function but by
// XmlDecodeValue.
TEST(XmlModel, DecodeEntities) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"&#65;", "A"},          {"&#200;", "&#200;"},   {"&apos;", "&apos;"},    {"a&nbsp;b", "a b"},
      {"x&", "x&"},            {"&amp;&quot;", "&\""}, {"&lt;&gt;", "<>"},      {"&ltxyz;b", "<b"},
      {"&#65", "A"},           {"&#;", "&#;"},         {"&#x41;", "&#x41;"},    {"&amx", "&amx"},
      {"&#0065;", "A"},        {"&#99999999999;x", "&#99999999999;x"},
  };
  for (const Case& c : cases) EXPECT_EQ(XmlDecodeEntities(c.in), c.out) << c.in;
  EXPECT_EQ(XmlEscapeText("\"&<>'\t"), "&quot;&amp;&lt;&gt;'\t");
}

// The order shows only when an entity stands for a blank at the edge. The attribute "&nbsp;x " is
// trimmed to "&nbsp;x" and decodes to " x"; the element text "&nbsp;y " decodes to " y " and is
// trimmed to "y".
TEST(XmlModel, PrepareTrimsAndDecodesInADifferentOrderForElementsAndAttributes) {
  auto root = Parse("<K a=\"&nbsp;x \">&nbsp;y </K>");
  TxmlNode* k = root->Find("K");
  ASSERT_NE(k, nullptr);
  EXPECT_EQ(k->GetValues("a"), u" x");  // trimmed, then decoded: the space stays
  EXPECT_EQ(k->GetValue(), u"y");       // decoded, then trimmed: the space goes
}

TEST(XmlModel, CommentsAreWrittenTrimmedExceptOurOwn) {
  auto root = Parse(kHeader + "<!--  note  -->\r\n<A/>");
  // The three children are the header comment, the note and A. The header comment is a node like
  // the others, yet saving writes it once, unindented and with its inner blanks kept.
  ASSERT_EQ(root->Count(), 3);
  EXPECT_EQ(root->SaveToText(), kHeader + "  <!--note-->\r\n  <A />\r\n");
}

// The second argument limits how many lines are written: 2 takes the first two, 0 takes all five,
// and 9 is cut down to the five there are. Each call replaces the earlier items, otherwise the
// second count would be 7.
TEST(XmlModel, WriteListWritesExactlyTheList) {
  TxmlNode node;
  const std::vector<platform::String> lines = {u"a", u"b", u"c", u"d", u"e"};
  node.WriteList(lines, 2);
  EXPECT_EQ(node.Count(), 2);
  node.WriteList(lines, 0);
  EXPECT_EQ(node.Count(), 5);
  node.WriteList(lines, 9);
  EXPECT_EQ(node.Count(), 5);
  // No file text lies between writing and reading here, so the leading blank and the literal
  // entity must come back untouched.
  node.WriteList({u" &amp; x"}, 0);
  std::vector<platform::String> back;
  node.ReadList(back);
  EXPECT_EQ(back, std::vector<platform::String>{u" &amp; x"});  // our own text is not decoded
}

// A boolean is true for "TRUE" in capitals and for a number other than zero, such as 1 or -2;
// another word such as "yes" is false.
TEST(XmlModel, TypedValues) {
  TxmlNode node;
  node.SetValueBool("b", true);
  EXPECT_EQ(node.GetValues("b"), u"1");
  EXPECT_TRUE(node.GetValueBool("b"));
  node.SetValues("b", u"TRUE");
  EXPECT_TRUE(node.GetValueBool("b"));
  node.SetValues("b", u"-2");
  EXPECT_TRUE(node.GetValueBool("b"));
  node.SetValues("b", u"yes");
  EXPECT_FALSE(node.GetValueBool("b"));

  // The smallest int is spelled as a subtraction because 2147483648 does not fit an int before the
  // minus sign applies.
  node.SetValueInt("i", -2147483647 - 1);
  EXPECT_EQ(node.GetValueInt("i"), -2147483647 - 1);
  // The whole text has to be a number: "12x" gives 0, not the leading 12.
  node.SetValues("i", u"12x");
  EXPECT_EQ(node.GetValueInt("i"), 0);

  // The value read must equal the one written exactly, and 0.1 has no exact binary form. Rounding
  // on either way would make the comparison fail.
  node.SetValueDouble("d", 0.1);
  EXPECT_EQ(node.GetValues("d"), u"0.1");
  EXPECT_EQ(node.GetValueDouble("d"), 0.1);
  node.SetValueDouble("d", -1234.5);
  EXPECT_EQ(node.GetValueDouble("d"), -1234.5);
}

// The whole part of the number counts days and the fraction is the time of day, so .5 is noon and
// 0.75 is 18:00. The text is month, day and two-digit year, then the time. A zero fraction leaves
// out the time and a zero whole part leaves out the date, and reading has to accept all three
// shapes.
TEST(XmlModel, Dates) {
  TxmlNode node;
  const double dateTime = 45000.5;  // 2023-03-15 12:00:00
  node.SetValueDate("t", dateTime);
  EXPECT_EQ(node.GetValues("t"), u"031523 12:00:00");
  EXPECT_DOUBLE_EQ(node.GetValueDate("t"), dateTime);
  node.SetValueDate("t", 45000);
  EXPECT_EQ(node.GetValues("t"), u"031523");
  EXPECT_DOUBLE_EQ(node.GetValueDate("t"), 45000);
  node.SetValueDate("t", 0.75);
  EXPECT_EQ(node.GetValues("t"), u"18:00:00");
  EXPECT_DOUBLE_EQ(node.GetValueDate("t"), 0.75);
}

// The value is a bit set over the list of names, counted from bit 0: 0b101 selects alpha and
// gamma. Commas and semicolons both separate names. Reading ignores case, accepts round brackets
// and blanks, and skips unknown words, so "(Beta; GAMMA unknown)" sets bits 1 and 2. The default
// is returned when the attribute is missing.
TEST(XmlModel, Enumerations) {
  TxmlNode node;
  node.SetEnumValue("e", "alpha,beta;gamma", 0b101);
  EXPECT_EQ(node.GetValues("e"), u"[alpha,gamma]");
  EXPECT_EQ(node.GetEnumValue("e", "alpha,beta;gamma", 99), 0b101u);
  node.SetValues("e", u"(Beta; GAMMA unknown)");
  EXPECT_EQ(node.GetEnumValue("e", "alpha,beta;gamma", 99), 0b110u);
  EXPECT_EQ(node.GetEnumValue("missing", "alpha", 99), 99u);

  // Here the number is a position in the list, not a bit set. Position 5 is out of range and
  // stores an empty text, which then reads back as the default 7.
  node.SetOrdValue("o", "red,green,blue", 2);
  EXPECT_EQ(node.GetValues("o"), u"blue");
  EXPECT_EQ(node.GetOrdValue("o", "red,green,blue", 7), 2u);
  node.SetOrdValue("o", "red,green,blue", 5);
  EXPECT_EQ(node.GetValues("o"), u"");
  EXPECT_EQ(node.GetOrdValue("o", "red,green,blue", 7), 7u);
}

TEST(XmlModel, Lookups) {
  auto root = Parse(
      "<a Name=\"x\"/><b Name=\"One\" k=\"1\"/><b Name=\"T&amp;wo\" k=\"2\"/>"
      "<c><d><e id=\"deep\"/></d></c>");
  // An empty name finds the node itself. The nested e is found only with fnRecursive, and names
  // match regardless of case.
  EXPECT_EQ(root->FindNode("", fnNone), root.get());
  EXPECT_EQ(root->FindNode("e", fnNone), nullptr);
  ASSERT_NE(root->FindNode("E", fnRecursive), nullptr);
  // The search starts behind the given index and stores the position found, so starting at -1 and
  // passing the same variable again walks all matches. The children are a, b, b, c: the calls find
  // 1, then 2, then nothing.
  int index = -1;
  EXPECT_EQ(root->FindNode("b", index)->GetValues("k"), u"1");
  EXPECT_EQ(index, 1);
  EXPECT_EQ(root->FindNode("b", index)->GetValues("k"), u"2");
  EXPECT_EQ(root->FindNode("b", index), nullptr);
  // The stored name is "T&wo" once decoded; it matches "TWO" because this lookup drops ampersands
  // and ignores case.
  EXPECT_EQ(root->FindNodeByAttr("b", "Name", u"TWO")->GetValues("k"), u"2");
  EXPECT_EQ(root->FindNodeByAttr("", "Name", u"x")->Name(), "a");
  // Every line has to match on the same node. The first b has the name but k=1, and the second has
  // k=2 but another name, so the next call finds nothing.
  EXPECT_EQ(root->FindNodeByAttrLines("b", u"Name=one\r\nk=1")->GetValues("k"), u"1");
  EXPECT_EQ(root->FindNodeByAttrLines("b", u"Name=one\r\nk=2"), nullptr);
  EXPECT_NE(root->FindNodeByAttrRecursive("e", "id", u"DEEP"), nullptr);
  EXPECT_EQ(root->GetNodeAttr("b", "k", u"2")->Index(), 2);
  EXPECT_EQ(root->GetNodeAttr("c\\d\\e", "id", u"deep")->Name(), "e");
  EXPECT_EQ(root->GetNodeAttr("", "Name", u"x")->Name(), "a");  // any child when the last step is empty
  EXPECT_EQ(root->GetNodeAttr("x\\y", "id", u"deep"), nullptr);
  TxmlNode* b2 = root->GetNodes(2);
  // The plain index is 2 among all children; with true only nodes of the same name count, and this
  // is the second b.
  EXPECT_EQ(b2->Index(true), 1);
  EXPECT_EQ(b2->GetPrevSibling(), root->GetNodes(1));
  EXPECT_EQ(b2->GetNextSibling()->Name(), "c");
  EXPECT_EQ(root->GetNodes(3)->GetNextSibling(), nullptr);
  EXPECT_EQ(root->GetNode("c\\d\\e", false)->Path(), "Root\\c\\d\\e");
  EXPECT_EQ(root->GetNode("c\\x", false), nullptr);
}

TEST(XmlModel, StructureEditing) {
  TxmlNode root;
  TxmlNode* a = root.Add("a");
  EXPECT_FALSE(a->Valid());
  EXPECT_TRUE(root.Add()->Valid());
  TxmlNode* first = root.Insert(0);
  EXPECT_EQ(root.GetNodes(0), first);
  // The second index is the position after the move: first, a, nameless becomes a, nameless,
  // first. Deleting a then leaves two children, so the node moved in from the other tree gets
  // index 2.
  root.Move(0, 2);
  EXPECT_EQ(root.GetNodes(2), first);
  EXPECT_EQ(root.OpenNode("a"), a);
  root.Delete("a");
  EXPECT_EQ(root.Count(), 2);
  TxmlNode other;
  TxmlNode* moved = other.Add("m");
  // Changing the parent takes the node out of the old tree and appends it to the new one, so it is
  // never a child of both.
  moved->SetParent(&root);
  EXPECT_EQ(other.Count(), 0);
  EXPECT_EQ(root.GetNodes(2), moved);
  moved->Remove();
  EXPECT_EQ(root.Count(), 2);
  EXPECT_TRUE(root.Check());
  // A single ampersand is dropped and a double one gives one character; of three, the first two
  // make one and the third goes.
  EXPECT_EQ(StripAmpersands("a&b&&c&&&d"), "ab&c&d");
  EXPECT_TRUE(IsBlankText("   "));
  // Line breaks do not count as blank, unlike spaces.
  EXPECT_FALSE(IsBlankText(" \r\n"));
}

TEST(XmlModel, CopyAssignAndMerge) {
  auto source = Parse("<k Name=\"n\" v=\"1\"><!--c--><s x=\"2\"/></k>");
  TxmlNode target;
  // With false, the children of the source are copied into the target, not the source node itself.
  // The equal texts afterwards also show that the second copy doubled neither the comment nor s.
  target.CopyNode(source.get(), false);
  target.CopyNode(source.get(), false);  // the second copy finds the first by its "Name"
  EXPECT_EQ(target.Count(), 1);
  EXPECT_EQ(target.SaveToText(), source->SaveToText());

  TxmlNode assigned;
  // Assign turns the node itself into a copy of k, name included, instead of adding k below it.
  // Comments count as children, hence 2.
  assigned.Assign(source->GetNodes(0));
  EXPECT_EQ(assigned.Name(), "k");
  EXPECT_EQ(assigned.Count(), 2);
  EXPECT_EQ(assigned.GetNodes(0)->NodeType(), TxmlNodeType::xnComment);

  auto mine = Parse("<k Name=\"n\"><a/></k><only/>");
  auto theirs = Parse("<k Name=\"n\"><b/></k><extra/>");
  // Both trees hold a k whose Name is n, so b joins a under that one key. The key named only has
  // no partner and stays; extra has none either and is appended at the end.
  mine->Merge(theirs.get(), "Name");
  EXPECT_EQ(mine->SaveToText(), kHeader + "  <k Name=\"n\" >\r\n    <a />\r\n    <b />\r\n  </k>\r\n  <only />\r\n"
                                          "  <extra />\r\n");
}

TEST(XmlModel, ListsAndEnumerators) {
  auto root = Parse("<i/><x><i/></x><i/>");
  EXPECT_EQ(root->List("i")->Count(), 2);
  // The recursive list is in document order, so the i inside x stands between the two outer ones
  // at index 1.
  auto all = root->List("i", true);
  EXPECT_EQ(all->Count(), 3);
  EXPECT_EQ(all->GetNode(1)->Parent()->Name(), "x");
  TxmlNodeList::TxmlNodeListEnumerator it(all);
  int n = 0;
  while (it.MoveNext()) ++n;
  EXPECT_EQ(n, 3);
  TxmlNodeEnumerator children = root->GetEnumerator();
  n = 0;
  while (children.MoveNext()) {
    EXPECT_NE(children.GetCurrent(), nullptr);
    ++n;
  }
  EXPECT_EQ(n, 3);
}

TEST(XmlModel, OutDentValue) {
  TxmlNode node;
  node.GetValue();
  // The first line break goes, and the four blanks of the first text line are taken off each line:
  // b was indented by six and keeps two.
  node.SetValue(u"\r\n    a\r\n      b\r\n    c\r\n");
  EXPECT_EQ(node.OutDentValue(), u"a\r\n  b\r\nc\r\n");
}

TEST(XmlModel, SaveToStringsIndentsByFourAndWritesEmptyValues) {
  TxmlNode root;
  TxmlNode* k = root.GetNode("K", true);
  k->SetValues("e", u"");
  k->GetNode("S", true);
  std::vector<std::string> lines;
  // Starting at level 1 puts the key at four blanks and its subkey at eight. No header lines are
  // written by this form.
  root.SaveToStrings(lines, 1, 0);
  EXPECT_EQ(lines, (std::vector<std::string>{"    <K e=\"\" >", "        <S />", "    </K>"}));
}

TEST(XmlModel, SaveToFileFailsForAMissingFolder) {
  TxmlNode root;
  // The folder "no" is never created inside the temporary one, so opening the file must fail
  // instead of creating the path.
  tests::TempDir dir;
  EXPECT_THROW(root.SaveToFile(platform::Utf8ToString((dir / "no" / "such.xml").string())), platform::EInOutError);
}

// Values with characters the code page lacks: written as character references,
// read back as the characters.
TEST(XmlCharRef, CodePageCharactersAreWrittenAsBefore) {
  // Every character of the code page, the five C1 stand-ins for its unassigned bytes included.
  for (int byte = 1; byte < 256; ++byte) {
    // Going through UTF-16 must give the same bytes as escaping the raw byte, which also means
    // that no character of the code page turns into a reference.
    const std::string bytes(1, static_cast<char>(byte));
    EXPECT_EQ(XmlEscapeValue(platform::AnsiToString(bytes)), XmlEscapeText(bytes)) << byte;
  }
  // The expected text is split after \x80 because a hexadecimal escape would take the following 5
  // as another digit.
  EXPECT_EQ(XmlEscapeValue(u"caf\u00E9 \u20AC5 a\"b&c<d>e'f ?"), "caf\xE9 \x80" "5 a&quot;b&amp;c&lt;d&gt;e'f ?");
}

// A character above U+FFFF is two UTF-16 units that must be joined first: D83D and DE00 give 10000
// + F400 + 200 = 1F600, all hexadecimal. A half without its partner is written as a question mark.
TEST(XmlCharRef, OtherCharactersBecomeOneReferenceEach) {
  struct Case {
    std::u16string value;
    std::string written;
  } cases[] = {
      {u"\u041F\u0440\u0438\u0432\u0435\u0442.pdf", "&#x41F;&#x440;&#x438;&#x432;&#x435;&#x442;.pdf"},
      {u"\u6587\u4EF6 \u00E9", "&#x6587;&#x4EF6; \xE9"},
      {u"\U0001F600!", "&#x1F600;!"},                    // one reference for the pair, not two surrogates
      {u"a\xD83D" u"b\xDE00", "a?b?"},                    // halves of a pair name no character
      {u"&#x41F;", "&amp;#x41F;"},                        // a typed reference stays text
  };
  for (const Case& c : cases) {
    EXPECT_EQ(XmlEscapeValue(c.value), c.written);
    // Lone halves are lost in writing, so only the other cases can be read back. The test for a
    // question mark works because no other value here contains one.
    if (c.written.find('?') == std::string::npos) {
      EXPECT_EQ(XmlDecodeValue(c.written), c.value) << c.written;
    }
  }
}

// A reference that breaks a rule stays in the text as typed. Unlike a decimal reference, a
// hexadecimal one needs its semicolon. Text is decoded once: in the last case the ampersand that
// comes out of "&amp;" does not start a new reference with the "#x41F;" behind it.
TEST(XmlCharRef, OnlyWellFormedHexadecimalReferencesAreRead) {
  struct Case {
    const char* text;
    std::u16string value;
  } cases[] = {
      {"&#x41F;&#x1f600;", u"\u041F\U0001F600"},
      {"&#x41;", u"A"},
      {"&#x41F", u"&#x41F"},        // no semicolon
      {"&#x;", u"&#x;"},
      {"&#X41F;", u"&#X41F;"},      // XML writes a small x
      {"&#xD800;", u"&#xD800;"},    // a surrogate is no character
      {"&#x110000;", u"&#x110000;"},
      {"&#x0;", u"&#x0;"},
      {"&#x0000041F;", u"&#x0000041F;"},  // longer than any code point needs
      {"&#xG1;", u"&#xG1;"},
      {"&#65;&#200;&amp;#x41F;\xE9", u"A&#200;&#x41F;\u00E9"},  // the rest as before
  };
  for (const Case& c : cases) EXPECT_EQ(XmlDecodeValue(c.text), c.value) << c.text;
}

TEST(XmlCharRef, AttributeValuesRoundTripThroughTheFileText) {
  TxmlNode root;
  root.SetName("Root");
  TxmlNode* key = root.GetNode("ConvertFile", true);
  const platform::String source = u"/home/\u0418\u0432\u0430\u043D/\u6587\u4EF6 \U0001F4C4.pdf";
  key->SetValues("Source", source);
  key->SetValues("Dest", u"c:\\Dest.jpg");
  const std::string text = root.SaveToText({}, TWriteXMLOptions(11));
  EXPECT_NE(text.find("Source=\"/home/&#x418;&#x432;&#x430;&#x43D;/&#x6587;&#x4EF6; &#x1F4C4;.pdf\""),
            std::string::npos)
      << text;
  // The search starts behind the declaration, whose own closing mark contains a question mark.
  EXPECT_EQ(text.find('?', text.find("?>") + 2), std::string::npos);  // nothing lost to "?"
  auto back = Parse(text);
  TxmlNode* read = back->Find("ConvertFile");
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->GetValues("Source"), source);
  EXPECT_EQ(read->GetValues("Dest"), u"c:\\Dest.jpg");
  EXPECT_EQ(back->SaveToText({}, TWriteXMLOptions(11)), text);  // saving again gives the same bytes
  // AttrText gives the escaped form, as it stands in the file, while GetValues gives the decoded
  // one.
  EXPECT_EQ(read->AttrText(), "Source=\"/home/&#x418;&#x432;&#x430;&#x43D;/&#x6587;&#x4EF6; &#x1F4C4;.pdf\" "
                              "Dest=\"c:\\Dest.jpg\"");
}

// Element values, list items and comments keep characters the code page lacks as
// attribute values do: written as references, read back as the characters.
TEST(XmlCharRef, ElementValuesListItemsAndCommentsRoundTrip) {
  struct Case {
    const char* what;
    std::u16string value;
    std::string written;  // the line as the file holds it
  } cases[] = {
      {"element", u"\u041F\u0440\u0438\u0432\u0435\u0442 & <\u00E9>", "  <V>&#x41F;&#x440;&#x438;&#x432;&#x435;&#x442; &amp; &lt;\xE9&gt;</V>"},
      {"element", u"\U0001F4C4 \u6587\u4EF6", "  <V>&#x1F4C4; &#x6587;&#x4EF6;</V>"},
      {"element", u"code page only: \u20AC \u00FF \"q\"", "  <V>code page only: \x80 \xFF &quot;q&quot;</V>"},
      {"list", u"\u0418\u0432\u0430\u043D & \u0438", "    <Item>&#x418;&#x432;&#x430;&#x43D; &amp; &#x438;</Item>"},
      {"comment", u"\u0437\u0430\u043C\u0435\u0442\u043A\u0430 & <x>", "  <!--&#x437;&#x430;&#x43C;&#x435;&#x442;&#x43A;&#x430; & <x>-->"},
  };
  for (const Case& c : cases) {
    const std::string what = c.what;
    TxmlNode root;
    root.SetName("Root");
    if (what == "element") {
      root.Add("V")->SetValue(c.value);
    } else if (what == "list") {
      root.Add("L")->WriteList({u"first", c.value});
    } else {
      // The node gets its type before its value. Inside a comment, ampersands and angle brackets
      // are written as they are, while characters the code page lacks still become references.
      TxmlNode* comment = root.Add();
      comment->SetNodeType(TxmlNodeType::xnComment);
      comment->SetValue(c.value);
    }
    const std::string text = root.SaveToText({}, kDefaultWriteOptions);
    // The expected text starts with its indentation and is closed by the line break, so the line
    // has to match up to its end.
    EXPECT_NE(text.find(c.written + "\r\n"), std::string::npos) << what << ":\n" << text;
    auto back = Parse(text);
    String read;
    if (what == "list") {
      std::vector<String> items;
      back->Find("L")->ReadList(items);
      ASSERT_EQ(items.size(), 2u) << text;
      read = items[1];
    } else {
      read = back->GetNodes(1)->GetValue();  // after our own comment
    }
    EXPECT_EQ(read, c.value) << what << ": " << text;
    EXPECT_EQ(back->SaveToText({}, kDefaultWriteOptions), text) << what;  // saving again gives the same bytes
  }
}

// Attribute values compare as Unicode text ignoring case: through the code page
// every Cyrillic value was a row of question marks, so any two compared equal.
TEST(XmlCharRef, AttributeLookupsCompareAsUnicode) {
  auto root = Parse(
      "<K Name=\"&#x41F;&#x435;&#x442;&#x440;\" n=\"1\"/>"    // Петр
      "<K Name=\"&#x418;&#x432;&#x430;&#x43D;\" n=\"2\"/>"    // Иван
      "<K Name=\"&#x418;&amp;&#x432;&#x430;&#x43D;\" n=\"3\"/>");  // И&ван
  // Without its ampersand the third key has the same name as the second. Both match "И&ван" in the
  // lookups that drop ampersands, and the first of them, n=2, is returned.
  struct Case {
    std::u16string name;
    const char* n;  // the n of the key found, "" for none
  } cases[] = {
      {u"\u0418\u0432\u0430\u043D", "2"},              // Иван
      {u"\u0438\u0412\u0410\u041D", "2"},              // иВАН: case is ignored beyond ASCII
      {u"\u041F\u0435\u0442\u0440", "1"},              // Петр
      {u"\u041E\u043B\u0435\u0433", ""},               // Олег: no key, though as long as Петр and Иван
      {u"\u0418\u0432\u0430", ""},
      {u"\u0418&\u0432\u0430\u043D", "2"},             // ampersands are dropped on both sides
  };
  // A missing node gives an empty string, so the table can state "none" as a plain value.
  auto n = [](TxmlNode* node) { return node ? platform::StringToAnsi(node->GetValues("n")) : std::string(); };
  for (const Case& c : cases) {
    const std::string label = platform::StringToUtf8(c.name);
    EXPECT_EQ(n(root->FindNodeByAttr("K", "Name", c.name)), c.n) << label;
    EXPECT_EQ(n(root->FindNodeByAttr2("K", "Name", c.name)), c.n) << label;
    EXPECT_EQ(n(root->FindNodeByAttrRecursive("K", "Name", c.name)), c.n) << label;
    EXPECT_EQ(n(root->FindNodeByAttrLines("K", u"Name=" + c.name)), c.n) << label;
  }
  // GetNodeAttr compares without dropping ampersands.
  EXPECT_EQ(n(root->GetNodeAttr("K", "Name", u"\u0438\u0432\u0430\u043D")), "2");
  EXPECT_EQ(n(root->GetNodeAttr("K", "Name", u"\u041E\u043B\u0435\u0433")), "");
  // With ampersands kept, the same text now finds the third key instead of the second.
  EXPECT_EQ(n(root->GetNodeAttr("K", "Name", u"\u0418&\u0432\u0430\u043D")), "3");
  // Merging matches keys by their values the same way.
  auto other = Parse("<K Name=\"&#x41E;&#x43B;&#x435;&#x433;\" n=\"4\"><S/></K><K Name=\"&#x418;&#x432;&#x430;&#x43D;\"><T/></K>");
  // The root starts with three keys. The first merged key finds no equal name and is appended at
  // index 3; the second matches index 1 and only hands over its subkey T.
  root->Merge(other.get(), "Name");
  ASSERT_EQ(root->Count(), 4) << root->SaveToText();  // Олег is new, Иван's subkey merged into Иван
  EXPECT_EQ(n(root->GetNodes(3)), "4");
  EXPECT_EQ(root->GetNodes(0)->Count(), 0);
  EXPECT_NE(root->GetNodes(1)->Find("T"), nullptr);
}
