// Scripts over installed HTML manuals: one walks the tree with for-in counting links,
// one loads the manual itself and counts its anchors by walking, one counts them with $()
// over the host's styled document; each count agrees with xmllint's XPath count over the
// same file.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htmlpars/Charsets.h"
#include "vyk/htmlpars/HtNode.h"
#include "vyk/htmlpars/HtmlNode.h"
#include "vyk/htmlpars/NodeList.h"
#include "vyk/htscriptparse/NativeCall.h"
#include "vyk/htscriptparse/NativeClass.h"
#include "vyk/htscriptparse/ObjectHandles.h"
#include "vyk/htscriptparse/ScriptClass.h"
#include "vyk/htscriptparse/ScriptEnumerators.h"
#include "vyk/htscriptparse/ScriptGlobal.h"
#include "vyk/htscriptparse/ScriptParser.h"

namespace vyk::tests {
namespace {

using namespace platform;

int32_t XmllintCount(const std::string& Path, const std::string& XPath) {
  const std::string command = "xmllint --html --xpath 'count(" + XPath + ")' '" + Path + "' 2>/dev/null";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) return -1;
  char buffer[64] = {};
  const size_t read = fread(buffer, 1, sizeof buffer - 1, pipe.get());
  return read > 0 ? std::stoi(std::string(buffer, read)) : -1;
}

void ForgetTree(THtNode* Node) {
  HtForgetObject(Node);
  if (Node->Count() == 0) return;
  HtForgetObject(Node->GetNodes());
  for (int32_t i = 0; i < Node->Count(); ++i) ForgetTree(Node->GetNodes()->GetNode(i));
}

// Counts through the node's children and through its child list, so both enumerators run.
const char16_t kCountLinks[] =
    u"function CountLinks(N: TObject): Integer;\n"
    u"var c: Integer; child: Variant;\n"
    u"begin\n"
    u"  c := 0;\n"
    u"  if N.Tag = 'a' then\n"
    u"    if N.HasAttribute('href') then c := 1;\n"
    u"  for child in N do c := c + CountLinks(child);\n"
    u"  result := c;\n"
    u"end;\n"
    u"begin\n"
    u"  links := CountLinks(root);\n"
    u"  top := 0;\n"
    u"  for child in root.Children do top := top + 1;\n"
    u"end\n";

class ScriptNodeWalk : public ::testing::TestWithParam<const char*> {};

TEST_P(ScriptNodeWalk, AScriptCountsTheLinksOfAnInstalledManual) {
  const std::string path = GetParam();
  if (!std::filesystem::exists(path)) GTEST_SKIP() << path << " is not installed";
  HtScriptGlobal();
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  THtmlNode root;
  uint32_t codePage = 0;
  root.LoadFromBytes(bytes.str(), codePage);
  THtScriptParser p(kCountLinks);
  p.MaxCallDepth = 512;
  p.SetObj(u"root", &root);
  p.Parse();
  p.Run();
  const int32_t expected = XmllintCount(path, "//a[@href]");
  ASSERT_GT(expected, 0);
  EXPECT_EQ(VarToInteger(p.GetVar(u"links")), expected);
  EXPECT_EQ(VarToInteger(p.GetVar(u"top")), root.Count());
  // The tree goes with this test: none of its nodes may answer a handle afterwards.
  ForgetTree(&root);
}

// The script loads the manual from the folder the host granted, walks it, and asks the
// host's styled document with $() (a node the script made is plain: $() answers nil).
const char16_t kCountAnchors[] =
    u"function CountTags(N: TObject; T: string): Integer;\n"
    u"var c: Integer; child: Variant;\n"
    u"begin\n"
    u"  c := 0;\n"
    u"  if N.Tag = T then c := 1;\n"
    u"  for child in N do c := c + CountTags(child, T);\n"
    u"  result := c;\n"
    u"end;\n"
    u"var page: Variant;\n"
    u"begin\n"
    u"  page := THtmlNode.Create;\n"
    u"  page.LoadFromFile(manual);\n"
    u"  walked := CountTags(page, 'a');\n"
    u"  plain := Assigned($('a', page));\n"
    u"  sel := $('a');\n"
    u"  queried := sel.Count;\n"
    u"  first := sel[0].Tag;\n"
    u"end\n";

TEST_P(ScriptNodeWalk, AScriptLoadsAnInstalledManualAndCountsItsAnchors) {
  const std::filesystem::path path = GetParam();
  if (!std::filesystem::exists(path)) GTEST_SKIP() << path << " is not installed";
  HtScriptGlobal();
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  THtDocument document;
  document.Parse(HtDecodeHtmlBytes(bytes.str()));
  THtScriptParser p(kCountAnchors);
  p.MaxCallDepth = 512;
  p.GrantedRoots = {Utf8ToString(path.parent_path().string())};
  p.SetVar(u"manual", Variant(Utf8ToString(path.filename().string())));
  p.SetObj(u"document", &document);
  p.Parse();
  p.Run();
  const int32_t expected = XmllintCount(path.string(), "//a");
  ASSERT_GT(expected, 0);
  EXPECT_EQ(VarToInteger(p.GetVar(u"walked")), expected);
  EXPECT_EQ(VarToInteger(p.GetVar(u"queried")), expected);
  EXPECT_FALSE(VarToBoolean(p.GetVar(u"plain")));
  EXPECT_EQ(StringToUtf8(VarToString(p.GetVar(u"first"))), "a");
  HtForgetLiveObject(&document);
}

INSTANTIATE_TEST_SUITE_P(Manuals, ScriptNodeWalk,
                         ::testing::Values("/usr/share/doc/ninja-build/manual.html",
                                           "/usr/share/doc/ccache/manual.html"));

}  // namespace
}  // namespace vyk::tests
