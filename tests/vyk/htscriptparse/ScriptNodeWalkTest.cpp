// A host registers the library's node classes and a script walks an installed HTML
// manual with for-in, counting its links; the count agrees with xmllint's XPath count
// over the same file.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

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

void RegisterNodeClasses() {
  static const bool done = [] {
    THtScriptGlobal* global = HtScriptGlobal();
    const THtNativeClass* node = HtRegisterNativeClass<THtNode>(u"THtNode", u"htmlpars");
    HtRegisterNativeClass<THtmlNode, THtNode>(u"THtmlNode", u"htmlpars");
    const THtNativeClass* list = HtRegisterNativeClass<THtNodeList>(u"THtNodeList", u"htmlpars");
    TScriptClass* n = global->RegisterClass(String(), nullptr, node);
    n->EnumeratorClass = TNodesEnumerator::Create;
    n->RegisterProperty(u"Tag", u"string", HtNativeRoutineOf([](THtNode* N) { return N->Tag(); }), nullptr,
                        String(), false);
    n->RegisterMethod(u"HasAttribute(Name: string): Boolean",
                      HtNativeRoutineOf([](THtNode* N, const String& Name) { return N->HasAttribute(Name); }), false);
    n->RegisterMethod(u"Children: THtNodeList", HtNativeRoutineOf([](THtNode* N) -> TObject* { return N->GetNodes(); }),
                      false);
    TScriptClass* l = global->RegisterClass(String(), nullptr, list);
    l->EnumeratorClass = TNodeListEnumerator::Create;
    return true;
  }();
  (void)done;
}

int32_t XmllintLinkCount(const std::string& Path) {
  const std::string command = "xmllint --html --xpath 'count(//a[@href])' '" + Path + "' 2>/dev/null";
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
  RegisterNodeClasses();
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
  const int32_t expected = XmllintLinkCount(path);
  ASSERT_GT(expected, 0);
  EXPECT_EQ(VarToInteger(p.GetVar(u"links")), expected);
  EXPECT_EQ(VarToInteger(p.GetVar(u"top")), root.Count());
  // The tree goes with this test: none of its nodes may answer a handle afterwards.
  ForgetTree(&root);
}

INSTANTIATE_TEST_SUITE_P(Manuals, ScriptNodeWalk,
                         ::testing::Values("/usr/share/doc/ninja-build/manual.html",
                                           "/usr/share/doc/ccache/manual.html"));

}  // namespace
}  // namespace vyk::tests
