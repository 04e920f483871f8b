// The writer's options one by one, and the store's behaviour without a tree or
// after a file it could not read.
#include <gtest/gtest.h>

#include <filesystem>

#include "base/XMLImpl.h"
#include "base/XMLIni.h"
#include "base/xXML.h"
#include "tests/support/TestSupport.h"

using namespace base;

namespace {

String PathText(const std::filesystem::path& p) { return platform::Utf8ToString(p.string()); }

// A (not closed, one attribute) holding the closed B; C (not closed, empty); D (closed,
// one empty attribute).
struct WriterTree {
  TxmlNode root;
  TxmlNode* a;
  TxmlNode* b;
  TxmlNode* c;
  TxmlNode* d;
  WriterTree() {
    root.SetName("Root");
    a = root.Add("A");
    a->SetValues("x", u"1");
    b = a->Add();
    b->SetName("B");
    c = root.Add("C");
    d = root.Add();
    d->SetName("D");
    d->SetValues("e", u"");
  }
};

}  // namespace

TEST(ReviewWriter, EachOptionDoesItsOwnPart) {
  struct Case {
    TWriteXMLOptions options;
    const char* text;
  } cases[] = {
      {0, "  <A x=\"1\" >\r\n    <B />\r\n  <C >\r\n  <D />\r\n"},
      {wxoWriteEmptyAttributes, "  <A x=\"1\" >\r\n    <B />\r\n  <C >\r\n  <D e=\"\" />\r\n"},
      {wxoCloseInvalidTags, "  <A x=\"1\" >\r\n    <B />\r\n  </A>\r\n  <C />\r\n  <D />\r\n"},
      {wxoUseDefComment, "<!-- created by Brindlewick XML package -->\r\n  <A x=\"1\" >\r\n    <B />\r\n  <C >\r\n  <D />\r\n"},
      {wxoWriteXMLHeader, "<?xml version=\"1.0\"?>\r\n  <A x=\"1\" >\r\n    <B />\r\n  <C >\r\n  <D />\r\n"},
  };
  for (const Case& c : cases) {
    WriterTree t;
    EXPECT_EQ(t.root.SaveToText({}, c.options), c.text) << c.options;
  }
  WriterTree t;
  EXPECT_EQ(t.root.SaveToText("UTF-8", wxoWriteXMLHeader).substr(0, 40), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n");
  EXPECT_EQ(t.a->SaveToText({}, wxoWriteSelf), "  <A x=\"1\" >\r\n    <B />\r\n");
}

TEST(ReviewWriter, LineNumbersIndexTheWrittenLines) {
  WriterTree t;
  t.root.SaveToText({}, kDefaultWriteOptions);
  EXPECT_EQ(t.root.LineNumber(), 0);
  EXPECT_EQ(t.a->LineNumber(), 2);
  EXPECT_EQ(t.b->LineNumber(), 3);
  EXPECT_EQ(t.c->LineNumber(), 5);  // after A's closing line
  EXPECT_EQ(t.d->LineNumber(), 6);
}

TEST(ReviewStore, WithoutATreeKeyWalksFailAsStatuses) {
  TxmlNode tree;
  TXMLIni ini(&tree);
  OleCheck(ini.SetRoot(nullptr));
  IXMLNodePtr root;
  OleCheck(ini.GetRoot(root));
  EXPECT_EQ(root, nullptr);
  bool result = true;
  EXPECT_EQ(ini.OpenKey(u"A", true, -1, result), E_UNEXPECTED);
  EXPECT_EQ(ini.OpenKey(u"A", u"x=1", true, result), E_UNEXPECTED);
  EXPECT_EQ(ini.FindKey(u"A", result), E_UNEXPECTED);
  IXMLNodePtr moved;
  EXPECT_EQ(ini.MoveKey(u"A", u"B", moved), E_UNEXPECTED);
  OleCheck(ini.Flush(result));
  EXPECT_FALSE(result);
  EXPECT_EQ(tree.Count(), 0);

  // A top node set again makes the store usable.
  OleCheck(ini.SetRoot(WrapNode(&tree)));
  OleCheck(ini.OpenKey(u"A", true, -1, result));
  EXPECT_TRUE(result);
  EXPECT_EQ(tree.Count(), 1);
}

TEST(ReviewStore, AFileThatCannotBeReadLeavesTheStoreOnItsOldFile) {
  tests::TempDir dir;
  const String oldFile = PathText(dir / "old.xml");
  std::filesystem::create_symlink("loop.xml", dir / "loop.xml");  // exists, cannot be opened
  const String badFile = PathText(dir / "loop.xml");

  TXMLIni ini(oldFile);
  bool opened = false;
  OleCheck(ini.OpenKey(u"K", true, -1, opened));
  OleCheck(ini.WriteString(u"v", u"1"));
  EXPECT_EQ(ini.SetFileName(badFile), E_UNEXPECTED);
  String name;
  OleCheck(ini.GetFileName(name));
  EXPECT_EQ(name, oldFile);
  EXPECT_EQ(ini.SetFileName(badFile), E_UNEXPECTED);  // tried again, not taken as already set

  OleCheck(ini.OpenKey(u"K", true, -1, opened));
  OleCheck(ini.WriteString(u"v", u"2"));
  bool written = false;
  OleCheck(ini.Flush(written));
  EXPECT_TRUE(written);
  EXPECT_NE(tests::ReadFileText(dir / "old.xml").find("<K v=\"2\" />"), std::string::npos);
}

// A settings file past the size limit is refused as one that cannot be read: the
// store stays on its old file instead of taking gigabytes of memory.
TEST(ReviewStore, OversizedSettingsFileIsUnreadable) {
  tests::TempDir dir;
  const std::string head = "<ConvertFile Source=\"big\" />\r\n";
  for (int64_t size : {TxmlParser::kMaxFileBytes, TxmlParser::kMaxFileBytes + 1}) {
    const std::filesystem::path file = dir / ("size" + std::to_string(size) + ".xml");
    tests::WriteFileText(file, head + std::string(static_cast<size_t>(size) - head.size(), ' '));
    const bool tooLarge = size > TxmlParser::kMaxFileBytes;
    if (tooLarge) {
      EXPECT_THROW(LoadXmlRoot(PathText(file)), platform::EInOutError);
    } else {
      EXPECT_EQ(LoadXmlRoot(PathText(file))->Count(), 1);
    }
    TXMLIni ini(PathText(dir / "old.xml"));
    EXPECT_EQ(ini.SetFileName(PathText(file)), tooLarge ? E_UNEXPECTED : S_OK) << size;
    String name;
    OleCheck(ini.GetFileName(name));
    EXPECT_EQ(name, PathText(tooLarge ? dir / "old.xml" : file));
    if (!tooLarge) continue;
    // Opened by name, the refusal says why and names the limit.
    try {
      TXMLIni direct(PathText(file));
      ADD_FAILURE() << "no exception";
    } catch (const EOleStatusError& e) {
      EXPECT_EQ(e.ErrorCode, E_UNEXPECTED);
      EXPECT_EQ(e.Message(), u"Cannot read file \"" + PathText(file) + u"\". The file is larger than 4194304 bytes.");
    }
  }
}
