/*
 * Runs the settings store on files in a temporary folder, on a stream and on a bare tree. OpenKey
 * or FindKey makes a key current, the read and write calls then work on that key in memory, and
 * Flush carries the tree to the file or stream. Calls return a status, which OleCheck turns into
 * an exception if it is a failure, and hand results back through a parameter. A key that is not
 * found or a file that cannot be written gives a good status with a false result, so the tests
 * look at both.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "base/XMLImpl.h"
#include "base/XMLIni.h"
#include "base/xXML.h"
#include "tests/support/TestSupport.h"

using namespace base;

namespace {

String PathText(const std::filesystem::path& p) { return platform::Utf8ToString(p.string()); }

std::string Fixture(const char* name) { return tests::ReadFileText(tests::DataDir() / "settings" / name); }

// Returns false for a key that is not there, while a failed status throws. The index -1 skips no
// earlier key of the same name.
bool Open(TXMLIni& ini, const String& key, bool create = true, int32_t index = -1) {
  bool opened = false;
  OleCheck(ini.OpenKey(key, create, index, opened));
  return opened;
}

String Read(TXMLIni& ini, const String& name, const String& fallback = u"?") {
  String value;
  OleCheck(ini.ReadString(name, fallback, value));
  return value;
}

String CurrentPath(TXMLIni& ini) {
  IXMLNodePtr node;
  OleCheck(ini.GetCurrent(node));
  return node ? node->GetPath() : u"<none>";
}

class XmlIni : public ::testing::Test {
 protected:
  tests::TempDir FDir;
  String File(const char* name = "Tessivo.xml") const { return PathText(FDir / name); }
};

}  // namespace

TEST_F(XmlIni, NothingReachesTheDiskBeforeFlush) {
  const String file = PathText(FDir / "sub" / "folder" / "Tessivo.xml");
  {
    // This store opens a new key and is destroyed without Flush. The folder is still missing
    // afterwards, so neither step writes.
    TXMLIni ini(file);
    EXPECT_TRUE(Open(ini, u"ConvertFile"));
  }
  EXPECT_FALSE(std::filesystem::exists(FDir / "sub"));
  TXMLIni ini(file);
  Open(ini, u"ConvertFile");
  OleCheck(ini.WriteString(u"Source", u"c:\\Source.PDF"));
  OleCheck(ini.WriteString(u"Dest", u"c:\\Dest.jpg"));
  OleCheck(ini.WriteString(u"Param", u"-cjpg"));
  bool written = false;
  OleCheck(ini.Flush(written));
  EXPECT_TRUE(written);
  EXPECT_EQ(tests::ReadFileText(FDir / "sub" / "folder" / "Tessivo.xml"), Fixture("Tessivo.xml"));
}

TEST_F(XmlIni, ReadWriteReadIsByteIdentical) {
  tests::WriteFileText(FDir / "in.xml", Fixture("nested.xml"));
  TXMLIni ini(File("in.xml"));
  OleCheck(ini.SetFileName(File("out.xml")));  // flushes in.xml, then reads the missing out.xml
  EXPECT_EQ(tests::ReadFileText(FDir / "in.xml"), Fixture("nested.xml"));
  TXMLIni again(File("in.xml"));
  IXMLNodePtr root;
  OleCheck(again.GetRoot(root));
  NodeOf(root)->SaveToFile(File("copy.xml"));
  EXPECT_EQ(tests::ReadFileText(FDir / "copy.xml"), Fixture("nested.xml"));
}

TEST_F(XmlIni, EveryKindOfValueRoundTripsThroughAFile) {
  const TRect rect{-10, 20, 30000, 2147483647};
  const TPoint point{-3, 4};
  {
    TXMLIni ini(File());
    Open(ini, u"Values\\Typed");
    OleCheck(ini.WriteString(u"Text", u"a \"quoted\" & <tagged> 'text' \u00E9\u20AC"));
    // Written as a difference because 2147483648 does not fit an int, so negating it would give a
    // wider type.
    OleCheck(ini.WriteInteger(u"Int", -2147483647 - 1));
    OleCheck(ini.WriteBool(u"Yes", true));
    OleCheck(ini.WriteBool(u"No", false));
    OleCheck(ini.WriteRect(u"Rect", rect));
    OleCheck(ini.WritePoint(u"Point", point));
    OleCheck(ini.WriteOrdValues(u"Colour", u"red,green,blue", 2));
    OleCheck(ini.WriteList(u"Recent", u"first\r\nsecond & <2>\r\nthird", 0));
    IXMLNodePtr key;
    OleCheck(ini.GetCurrent(key));
    key->SetValueDate(u"When", 45000.5);
    key->SetEnumValue(u"Flags", u"a,b,c,d", 0b1010);
    // The sum is 0.30000000000000004, which takes 17 significant digits to write. It is compared
    // exactly after reading, so a shorter text would fail.
    NodeOf(key)->SetValueDouble("Ratio", 0.1 + 0.2);
    bool written = false;
    OleCheck(ini.Flush(written));
    ASSERT_TRUE(written);
  }
  TXMLIni ini(File());
  EXPECT_TRUE(Open(ini, u"values\\TYPED", false));
  EXPECT_EQ(Read(ini, u"Text"), u"a \"quoted\" & <tagged> 'text' \u00E9\u20AC");
  int32_t number = 0;
  OleCheck(ini.ReadInteger(u"Int", 5, number));
  EXPECT_EQ(number, -2147483647 - 1);
  bool flag = false;
  OleCheck(ini.ReadBool(u"Yes", false, flag));
  EXPECT_TRUE(flag);
  OleCheck(ini.ReadBool(u"No", true, flag));
  EXPECT_FALSE(flag);
  TRect r;
  OleCheck(ini.ReadRect(u"Rect", TRect{}, r));
  EXPECT_EQ(r, rect);
  TPoint p;
  OleCheck(ini.ReadPoint(u"Point", TPoint{}, p));
  EXPECT_EQ(p, point);
  int32_t ord = 0;
  OleCheck(ini.ReadOrdValue(u"Colour", u"red,green,blue", 0, ord));
  EXPECT_EQ(ord, 2);
  String list;
  OleCheck(ini.ReadList(u"Recent", list));
  EXPECT_EQ(list, u"first\r\nsecond & <2>\r\nthird");
  IXMLNodePtr key;
  OleCheck(ini.GetCurrent(key));
  EXPECT_DOUBLE_EQ(key->GetValueDate(u"When"), 45000.5);
  EXPECT_EQ(key->GetEnumValue(u"Flags", u"a,b,c,d", 0), 0b1010u);
  EXPECT_EQ(NodeOf(key)->GetValueDouble("Ratio"), 0.1 + 0.2);
  int32_t count = 0;
  OleCheck(ini.SectionCount(count));
  EXPECT_EQ(count, 10);  // the list is a subkey, not a value
}

TEST_F(XmlIni, ReadingRules) {
  TXMLIni ini(File());
  Open(ini, u"K");
  OleCheck(ini.WriteString(u"Empty", u""));
  // An empty value reads as the default, just like one that is absent.
  EXPECT_EQ(Read(ini, u"Empty", u"default"), u"default");
  EXPECT_EQ(Read(ini, u"Absent", u"default"), u"default");

  struct BoolCase {
    const char16_t* text;
    bool expected;
  } bools[] = {{u"TRUE", true}, {u"1", true}, {u"yes", false}, {u"-1", false}, {u"false", false}};
  for (const BoolCase& c : bools) {
    OleCheck(ini.WriteString(u"B", c.text));
    // Both the default and the starting value are the opposite of what is expected. Text such as
    // "yes" or "-1" therefore reads as false and does not fall back to the default.
    bool value = !c.expected;
    OleCheck(ini.ReadBool(u"B", !c.expected, value));
    EXPECT_EQ(value, c.expected) << platform::StringToUtf8(c.text);
  }
  bool value = false;
  OleCheck(ini.ReadBool(u"Absent", true, value));
  EXPECT_TRUE(value);

  const TRect def{100, 200, 300, 400};
  struct RectCase {
    const char16_t* text;
    TRect expected;
  } rects[] = {
      {u"[1,2,3]", {1, 2, 300, 400}},
      {u"[1,2", {100, 200, 300, 400}},
      {u"1,2,3,4", {1, 2, 3, 4}},
      {u"[ 5 ,x,7,8]", {5, 200, 7, 8}},
  };
  // Parts fall back one by one: in "[ 5 ,x,7,8]" the x takes the default 200, and the blanks
  // around 5 do no harm. "[1,2,3]" keeps the last two defaults although it has a third number, and
  // "[1,2" gives the whole default.
  for (const RectCase& c : rects) {
    OleCheck(ini.WriteString(u"R", c.text));
    TRect r;
    OleCheck(ini.ReadRect(u"R", def, r));
    EXPECT_EQ(r, c.expected) << platform::StringToUtf8(c.text);
  }
  TRect r;
  OleCheck(ini.ReadRect(u"Absent", def, r));
  EXPECT_EQ(r, def);
  OleCheck(ini.WriteString(u"P", u"[7,x]"));
  TPoint p;
  OleCheck(ini.ReadPoint(u"P", TPoint{1, 2}, p));
  EXPECT_EQ(p, (TPoint{7, 2}));
  int32_t number = 0;
  // Digits followed by other text are no number: 12x gives the default 9, not 12.
  OleCheck(ini.WriteString(u"I", u"12x"));
  OleCheck(ini.ReadInteger(u"I", 9, number));
  EXPECT_EQ(number, 9);
}

TEST_F(XmlIni, KeyPaths) {
  TXMLIni ini(File());
  Open(ini, u"A\\B");
  // A leading "\" means below the current key, the reverse of file paths. From A\B the path \C
  // leads to Root\A\B\C, while plain C starts again at the root.
  Open(ini, u"\\C");
  EXPECT_EQ(CurrentPath(ini), u"Root\\A\\B\\C");
  Open(ini, u"C");
  EXPECT_EQ(CurrentPath(ini), u"Root\\C");
  Open(ini, u"\\\\A\\\\\\B\\");  // runs of "\" are one separator
  EXPECT_EQ(CurrentPath(ini), u"Root\\C\\A\\B");
  // A failed open leaves no current key instead of the one before.
  EXPECT_FALSE(Open(ini, u"X\\Y", false));
  EXPECT_EQ(CurrentPath(ini), u"<none>");
  bool found = true;
  // FindKey goes as deep as the names exist. It reports false here but still makes A\B current,
  // unlike OpenKey.
  OleCheck(ini.FindKey(u"A\\B\\Missing\\Deeper", found));
  EXPECT_FALSE(found);
  EXPECT_EQ(CurrentPath(ini), u"Root\\A\\B");
  OleCheck(ini.FindKey(u"", found));
  EXPECT_TRUE(found);
}

TEST_F(XmlIni, OpenKeyWithAnIndexSkipsEarlierKeysOfTheName) {
  TXMLIni ini(File());
  // The index is the last position to skip: -1 searches from the first key, 0 from position 1.
  // With nothing there the second call makes a new Item, which the third call then finds.
  Open(ini, u"Item");
  OleCheck(ini.WriteString(u"n", u"first"));
  Open(ini, u"Item", true, 0);  // skips the one at position 0: a new one
  OleCheck(ini.WriteString(u"n", u"second"));
  Open(ini, u"Item", false, 0);
  EXPECT_EQ(Read(ini, u"n"), u"second");
  Open(ini, u"Item", false, -1);
  EXPECT_EQ(Read(ini, u"n"), u"first");
}

TEST_F(XmlIni, OpenKeyByAttributes) {
  TXMLIni ini(File());
  bool opened = true;
  // The value ends at a second "=", so the key is made with Name="One". Names and values are then
  // matched in any case.
  OleCheck(ini.OpenKey(u"Jobs\\Job", u"Name=One=ignored", true, opened));
  EXPECT_TRUE(opened);
  OleCheck(ini.OpenKey(u"Jobs\\Job", u"name=ONE", false, opened));
  EXPECT_TRUE(opened);
  EXPECT_EQ(Read(ini, u"Name"), u"One");
  OleCheck(ini.OpenKey(u"Jobs\\Job", u"Name=Two", false, opened));
  EXPECT_FALSE(opened);
  EXPECT_EQ(CurrentPath(ini), u"<none>");
}

// Keys found by attribute values outside the code page: each value finds its own key,
// whatever the case, and a value no key has creates one.
TEST_F(XmlIni, OpenKeyByAttributesOutsideTheCodePage) {
  {
    TXMLIni ini(File());
    bool opened = false;
    for (const char16_t* name : {u"Name=\u0418\u0432\u0430\u043D", u"Name=\u041F\u0435\u0442\u0440"}) {
      OleCheck(ini.OpenKey(u"Jobs\\Job", name, true, opened));  // creates the key, leaves Jobs open
      // This second call finds the new key and makes it current. Without it WriteString would put
      // Who on Jobs.
      OleCheck(ini.OpenKey(u"Jobs\\Job", name, false, opened));
      ASSERT_TRUE(opened);
      OleCheck(ini.WriteString(u"Who", String(name).substr(5)));
    }
    OleCheck(ini.Flush(opened));
  }
  struct Case {
    std::u16string attrs;
    std::u16string who;  // empty: no key
  } cases[] = {
      {u"Name=\u0418\u0432\u0430\u043D", u"\u0418\u0432\u0430\u043D"},
      {u"name=\u0438\u0412\u0410\u041D", u"\u0418\u0432\u0430\u043D"},
      {u"Name=\u041F\u0435\u0442\u0440", u"\u041F\u0435\u0442\u0440"},
      {u"Name=\u041E\u043B\u0435\u0433", u""},
  };
  // A new store reads the file, so the names have also passed through writing and reading. The
  // second case swaps the case of every Cyrillic letter, and the last names a key that was not
  // made.
  TXMLIni ini(File());
  for (const Case& c : cases) {
    bool opened = false;
    OleCheck(ini.OpenKey(u"Jobs\\Job", c.attrs, false, opened));
    EXPECT_EQ(opened, !c.who.empty()) << platform::StringToUtf8(c.attrs);
    if (opened) { EXPECT_EQ(Read(ini, u"Who"), c.who) << platform::StringToUtf8(c.attrs); }
  }
}

// List items outside the code page are kept in the file as references and read back.
TEST_F(XmlIni, ListsKeepEveryCharacter) {
  const String lines[] = {
      u"/home/\u0418\u0432\u0430\u043D/\u0444\u0430\u0439\u043B.pdf",
      u"\u6587\u4EF6 \U0001F4C4 & <x>",
      u"caf\u00E9 \u20AC",
  };
  const String text = lines[0] + u"\r\n" + lines[1] + u"\r\n" + lines[2];
  {
    TXMLIni ini(File());
    Open(ini, u"Lists");
    OleCheck(ini.WriteList(u"Recent", text, 0));
    bool written = false;
    OleCheck(ini.Flush(written));
    ASSERT_TRUE(written);
  }
  const std::string file = tests::ReadFileText(FDir / "Tessivo.xml");
  EXPECT_NE(file.find("<Item>/home/&#x418;&#x432;&#x430;&#x43D;/&#x444;&#x430;&#x439;&#x43B;.pdf</Item>"),
            std::string::npos)
      << file;
  // The search starts behind the header, whose own "?>" would otherwise match.
  EXPECT_EQ(file.find('?', file.find("?>") + 2), std::string::npos) << file;  // nothing lost to "?"
  TXMLIni ini(File());
  Open(ini, u"Lists", false);
  String list;
  OleCheck(ini.ReadList(u"Recent", list));
  EXPECT_EQ(list, text);
}

TEST_F(XmlIni, GuardsAndFailuresComeBackAsStatuses) {
  TXMLIni ini(File());
  String value;
  EXPECT_EQ(ini.ReadString(u"x", u"", value), E_UNEXPECTED);  // the top node is no key
  EXPECT_EQ(ini.WriteList(u"L", u"a", 0), S_OK);              // lists may live on the top node
  Open(ini, u"K");
  OleCheck(ini.WriteString(u"x", u"1"));
  // Deleting the current key leaves none open, so the calls below fail. That includes WriteList,
  // which the top node accepted above.
  OleCheck(ini.SectionDelete());
  EXPECT_EQ(ini.ReadString(u"x", u"", value), E_UNEXPECTED);
  EXPECT_EQ(ini.WriteList(u"L", u"a", 0), E_UNEXPECTED);
  EXPECT_EQ(ini.AddItem(), E_UNEXPECTED);
  try {
    OleCheck(ini.WriteString(u"x", u"1"));
    FAIL() << "no exception";
  } catch (const EOleStatusError& e) {
    EXPECT_EQ(e.Message(), u"Catastrophic failure");
    EXPECT_EQ(e.ErrorCode, E_UNEXPECTED);
  }
}

TEST_F(XmlIni, AFileThatExistsButCannotBeOpened) {
  // The name exists but opening it fails, whereas a missing file would give an empty store. A
  // constructor has no status to return, so the failure comes as an exception.
  std::filesystem::create_symlink("Tessivo.xml", FDir / "Tessivo.xml");  // a link to itself
  try {
    TXMLIni ini(File());
    FAIL() << "no exception";
  } catch (const EOleStatusError& e) {
    EXPECT_EQ(e.Message(), u"Catastrophic failure");
  }
}

TEST_F(XmlIni, FlushFailuresAndReadOnly) {
  // A plain file stands where the folder should be, so the path cannot be created. Flush still
  // returns a good status and reports the failure through written, which starts as true to make
  // the change visible.
  tests::WriteFileText(FDir / "blocker", "x");
  TXMLIni blocked(PathText(FDir / "blocker" / "Tessivo.xml"));
  Open(blocked, u"K");
  OleCheck(blocked.WriteString(u"a", u"1"));
  bool written = true;
  OleCheck(blocked.Flush(written));
  EXPECT_FALSE(written);
  EXPECT_EQ(Read(blocked, u"a"), u"1");  // the tree stays

  tests::WriteFileText(FDir / "Tessivo.xml", Fixture("Tessivo.xml"));
  TXMLIni ini(File());
  // Read-only stops the writing to disk, not the changes in memory. Reload then drops the changed
  // Source and takes the file's value again.
  OleCheck(ini.SetReadOnly(true));
  Open(ini, u"ConvertFile");
  OleCheck(ini.WriteString(u"Source", u"changed"));
  OleCheck(ini.Flush(written));
  EXPECT_FALSE(written);
  EXPECT_EQ(tests::ReadFileText(FDir / "Tessivo.xml"), Fixture("Tessivo.xml"));
  OleCheck(ini.Reload());
  Open(ini, u"ConvertFile", false);
  EXPECT_EQ(Read(ini, u"Source"), u"c:\\Source.PDF");
}

TEST_F(XmlIni, SectionsAndMoves) {
  TXMLIni ini(File());
  Open(ini, u"P\\From");
  OleCheck(ini.WriteString(u"v", u"content"));
  Open(ini, u"P\\From\\Child");
  Open(ini, u"P\\To");
  OleCheck(ini.WriteString(u"old", u"gone"));
  IXMLNodePtr moved;
  // The value v and the subkey Child turn up under P\To afterwards. The node handed back is named
  // From and has no subkeys left.
  OleCheck(ini.MoveKey(u"P\\From", u"P\\To", moved));
  EXPECT_EQ(moved->GetName(), u"From");
  EXPECT_EQ(moved->Count(), 0);
  EXPECT_FALSE(moved->ValueExists(u"old"));
  Open(ini, u"P\\To", false);
  EXPECT_EQ(Read(ini, u"v"), u"content");
  EXPECT_EQ(Read(ini, u"Child\\x", u"-"), u"-");
  EXPECT_TRUE(Open(ini, u"P\\To\\Child", false));
  EXPECT_EQ(ini.MoveKey(u"P\\To\\Child", u"P", moved), E_UNEXPECTED);  // would free the key it moves

  Open(ini, u"P\\To");
  // SectionClear empties the key of values and subkeys but leaves it current, so SectionCount
  // works and gives 0.
  OleCheck(ini.SectionClear());
  int32_t count = -1;
  OleCheck(ini.SectionCount(count));
  EXPECT_EQ(count, 0);
  EXPECT_FALSE(Open(ini, u"P\\To\\Child", false));
  bool ok = false;
  OleCheck(ini.Check(ok));
  EXPECT_TRUE(ok);
}

TEST_F(XmlIni, StreamsBookmarksAndSecondViews) {
  std::stringstream stream(Fixture("Tessivo.xml"));
  TXMLIni ini(stream);
  Open(ini, u"ConvertFile", false);
  EXPECT_EQ(Read(ini, u"Param"), u"-cjpg");
  void* mark = nullptr;
  OleCheck(ini.GetBookmark(mark));

  // The cast picks the constructor that takes the interface; passing ini as it is would ask for a
  // copy. The view starts on the key that is current in ini.
  TXMLIni view(static_cast<IXMLIni&>(ini));
  EXPECT_EQ(CurrentPath(view), u"Root\\ConvertFile");
  OleCheck(view.WriteString(u"Param", u"-cpng"));
  EXPECT_EQ(Read(ini, u"Param"), u"-cpng");  // one tree

  Open(ini, u"Other");
  OleCheck(ini.SetBookmark(mark));
  EXPECT_EQ(CurrentPath(ini), u"Root\\ConvertFile");

  bool written = false;
  OleCheck(ini.Flush(written));
  EXPECT_TRUE(written);
  // Written at the stream's position, after what was read.
  const std::string original = Fixture("Tessivo.xml");
  const std::string all = stream.str();
  ASSERT_GT(all.size(), original.size());
  EXPECT_EQ(all.substr(0, original.size()), original);
  EXPECT_NE(all.find("Param=\"-cpng\"", original.size()), std::string::npos);

  // The tree is declared first so that it outlives the store built on its address. Changes land in
  // it at once, without a Flush.
  TxmlNode tree;
  TXMLIni overTree(&tree);
  Open(overTree, u"X");
  EXPECT_EQ(tree.Count(), 1);
  OleCheck(overTree.Flush(written));
  EXPECT_FALSE(written);  // neither stream nor file
}
