// The library group's node classes as scripts see them: THtNode and THtNodeList, then
// THtXMLNode (made in ScriptLibraryFuncs.cpp, apart from the parser's headers) and
// THtmlNode. The member sets are listed in this folder's README.
//
// Nodes of a tree are the tree's, never the script's: a script holds them by handle,
// and whatever frees or replaces children first takes their handles out of the table,
// so that a script's reference to a removed node reads as nil instead of freed memory.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "platform/rtl/Exception.h"
#include "vyk/htmlpars/HtNode.h"
#include "vyk/htmlpars/HtmlNode.h"
#include "vyk/htmlpars/NodeList.h"
#include "vyk/htscriptparse/NativeCall.h"
#include "vyk/htscriptparse/NativeClass.h"
#include "vyk/htscriptparse/ObjectHandles.h"
#include "vyk/htscriptparse/ScriptBuiltins.h"
#include "vyk/htscriptparse/ScriptClass.h"
#include "vyk/htscriptparse/ScriptEnumerators.h"
#include "vyk/htscriptparse/ScriptException.h"
#include "vyk/htscriptparse/ScriptParser.h"
#include "vyk/htutils/Errors.h"

namespace vyk {

namespace {

void CheckIndex(int32_t Index, int32_t Count) {
  if (Index < 0 || Index >= Count) throw ERangeError("List index out of bounds (" + std::to_string(Index) + ")");
}

// Takes the handles of every child of Node and of its descendants out of the table
// before the children are freed.
void ForgetChildren(THtNode* Node) {
  for (int32_t i = 0; i < Node->Count(); ++i) HtForgetLiveObject(Node->ChildNodes(i));
  if (THtNodeList* children = Node->ChildNodeList()) HtForgetObject(children);
}

void LoadHtmlFile(THtmlNode* Node, const String& FileName) {
  const std::filesystem::path path = HtScriptGrantedPath(HtScriptCaller(), FileName);
  std::error_code ec;
  const uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec) throw platform::EInOutError(platform::Utf8ToString(ec.message()) + u": '" + FileName + u"'", ec.value());
  if (size > kHtScriptMaxLoadBytes) throw platform::EInOutError(u"File too large: '" + FileName + u"'", EFBIG);
  std::ifstream in(path, std::ios::binary);
  if (!in) throw platform::EInOutError(u"Cannot open file '" + FileName + u"'", EIO);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  ForgetChildren(Node);
  uint32_t codePage = 0;
  Node->LoadFromBytes(bytes.str(), codePage);
}

template <class F>
std::shared_ptr<THtNativeRoutine> R(F&& Routine) {
  return HtNativeRoutineOf(std::forward<F>(Routine));
}

void DescribeNodeClasses() {
  static const bool done = [] {
    const THtNativeClass* node = HtRegisterNativeClass<THtNode>(u"THtNode", u"htmlpars");
    HtRegisterNativeClass<THtNodeList>(u"THtNodeList", u"htmlpars");
    const THtNativeClass* html = HtRegisterNativeClass<THtmlNode, THtNode>(u"THtmlNode", u"htmlpars");
    // The styled and layout nodes are THtmlNodes to scripts.
    HtRegisterNativeFallback(html, [](const TObject* O) { return dynamic_cast<const THtmlNode*>(O) != nullptr; });
    HtRegisterNativeFallback(HtScriptXMLNodeClass(), HtScriptIsXMLNode);
    HtRegisterNativeFallback(node, [](const TObject* O) { return dynamic_cast<const THtNode*>(O) != nullptr; });
    return true;
  }();
  (void)done;
}

}  // namespace

THtNode* HtScriptNodeListItem(const THtNodeList& List, int32_t Index) {
  CheckIndex(Index, List.Count());
  // A child list lives no longer than its nodes; a selection may outlive them, and
  // its nodes were given handles when it was made. Its item is cast to a node only
  // once the table knows it is still there (the cast of a freed object is undefined).
  if (List.OwnsObjects()) return List.GetNode(Index);
  TObject* item = List.Get(Index);
  return HtKnownObjectAt(reinterpret_cast<uintptr_t>(item)) ? static_cast<THtNode*>(item) : nullptr;
}

THtNodeList* HtScriptSelection(THtNodeList* List) {
  if (List && !List->OwnsObjects())
    for (int32_t i = 0; i < List->Count(); ++i) HtObjectHandle(List->GetNode(i));
  return List;
}

void HtRegisterNodeClasses(THtScriptParser& P) {
  DescribeNodeClasses();
  TScriptClass* n = P.RegisterClass(u"Create()", R([]() -> TObject* { return new THtNode; }),
                                    HtFindNativeClass(typeid(THtNode)));
  n->EnumeratorClass = TNodesEnumerator::Create;
  n->RegisterProperty(u"Tag", u"string", R([](THtNode* N) { return N->Tag(); }), nullptr, String(), false);
  n->RegisterProperty(u"Content", u"string", R([](THtNode* N) { return N->Content(); }), nullptr, String(), false);
  n->RegisterProperty(u"Count", u"Integer", R([](THtNode* N) { return N->Count(); }), nullptr, String(), false);
  n->RegisterProperty(u"Parent", u"THtNode", R([](THtNode* N) -> TObject* { return N->Parent(); }), nullptr, String(),
                      false);
  n->RegisterProperty(u"Nodes", u"THtNode", R([](THtNode* N, int32_t I) -> TObject* {
                        CheckIndex(I, N->Count());
                        return N->ChildNodes(I);
                      }),
                      nullptr, u"Integer", true);
  n->RegisterMethod(u"Children: THtNodeList", R([](THtNode* N) -> TObject* { return N->GetNodes(); }), false);
  n->RegisterMethod(u"GetAttribute(Name: string): string",
                    R([](THtNode* N, const String& Name) { return N->GetAttribute(Name); }), false);
  n->RegisterMethod(u"SetAttribute(Name, Value: string)",
                    R([](THtNode* N, const String& Name, const String& Value) { N->SetAttribute(Name, Value); }),
                    false);
  n->RegisterMethod(u"HasAttribute(Name: string): Boolean",
                    R([](THtNode* N, const String& Name) { return N->HasAttribute(Name); }), false);
  n->RegisterMethod(u"TextContent: string", R([](THtNode* N) { return N->TextContent(); }), false);

  TScriptClass* l = P.RegisterClass(u"Create()", R([]() -> TObject* { return new THtNodeList(false); }),
                                    HtFindNativeClass(typeid(THtNodeList)));
  l->EnumeratorClass = TNodeListEnumerator::Create;
  l->RegisterProperty(u"Count", u"Integer", R([](THtNodeList* L) { return L->Count(); }), nullptr, String(), false);
  l->RegisterProperty(u"Items", u"THtNode",
                      R([](THtNodeList* L, int32_t I) -> TObject* { return HtScriptNodeListItem(*L, I); }), nullptr,
                      u"Integer", true);
}

void HtRegisterMarkupNodeClasses(THtScriptParser& P) {
  DescribeNodeClasses();
  TScriptClass* x = P.RegisterClass(
      u"Create(XML: hstring)",
      R([](const String& XML) -> TObject* { return HtScriptMakeXMLNode(XML); }), HtScriptXMLNodeClass());
  x->EnumeratorClass = TNodesEnumerator::Create;

  TScriptClass* h = P.RegisterClass(u"Create()", R([]() -> TObject* { return new THtmlNode; }),
                                    HtFindNativeClass(typeid(THtmlNode)));
  h->EnumeratorClass = TNodesEnumerator::Create;
  h->RegisterProperty(u"InnerHTML", u"string", R([](THtmlNode* N) { return N->InnerHTML(); }),
                      R([](THtmlNode* N, const String& S) {
                        ForgetChildren(N);
                        N->SetInnerHTML(S);
                      }),
                      String(), false);
  h->RegisterProperty(u"OuterHTML", u"string", R([](THtmlNode* N) { return N->OuterHTML(); }), nullptr, String(),
                      false);
  h->RegisterProperty(u"InnerText", u"string", R([](THtmlNode* N) { return N->InnerText(); }), nullptr, String(),
                      false);
  h->RegisterProperty(u"Id", u"string", R([](THtmlNode* N) { return N->Id(); }), nullptr, String(), false);
  h->RegisterProperty(u"ClassName", u"string", R([](THtmlNode* N) { return N->ClassName(); }), nullptr, String(),
                      false);
  h->RegisterMethod(u"Parse(HTML: string)",
                    R([](THtmlNode* N, const String& HTML) {
                      ForgetChildren(N);
                      N->Parse(HTML, false);
                    }),
                    false);
  h->RegisterMethod(u"LoadFromFile(FileName: string)",
                    R([](THtmlNode* N, const String& FileName) { LoadHtmlFile(N, FileName); }), false);
}

}  // namespace vyk
