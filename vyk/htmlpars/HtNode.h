// THtNode: the tree node of every document model (HTML, XML, the styled and laid-out
// element trees, the office readers' trees).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <string_view>
#include <type_traits>

#include "platform/rtl/String.h"
#include "vyk/htmlpars/TokenType.h"
#include "vyk/htmlpars/NodeList.h"
#include "vyk/htmlpars/TagName.h"
#include "vyk/htutils/BlockHeap.h"
#include "vyk/htutils/Object.h"

namespace vyk {

using platform::String;

class THtNode;
class THtNodeList;
class THtAttributes;
class IHtNodeList;

}  // namespace vyk

namespace platform::com {
template <class T>
class ComPtr;
}  // namespace platform::com

namespace vyk {

// --- path queries (bodies in XPath.cpp) ---
// A borrowed procedure for the callback form of THtNode::XPath: Proc(Node, ContinueFlag),
// valid for the duration of the call; setting ContinueFlag to false ends the walk.
class THtNodeProcRef {
 public:
  template <class F>
    requires std::is_invocable_v<F&, THtNode*, bool&> && (!std::is_same_v<std::remove_cvref_t<F>, THtNodeProcRef>)
  THtNodeProcRef(F&& Proc)  // NOLINT(google-explicit-constructor)
      : FObject(const_cast<void*>(static_cast<const void*>(&Proc))),
        FCall([](void* Object, THtNode* Node, bool& ContinueFlag) {
          (*static_cast<std::remove_reference_t<F>*>(Object))(Node, ContinueFlag);
        }) {}
  void operator()(THtNode* Node, bool& ContinueFlag) const { FCall(FObject, Node, ContinueFlag); }

 private:
  void* FObject;
  void (*FCall)(void*, THtNode*, bool&);
};

// A class reference for node classes: its name, its base, and the argument-less
// virtual constructor. Declared with HT_NODE_CLASS in the class and defined with
// HT_NODE_CLASS_IMPL in one source file; the records are constant-initialised.
struct THtNodeClassInfo {
  const char* ClassName;
  const THtNodeClassInfo* Parent;
  THtNode* (*Create)();

  bool InheritsFrom(const THtNodeClassInfo* Other) const {
    for (const THtNodeClassInfo* c = this; c; c = c->Parent)
      if (c == Other) return true;
    return false;
  }
};
using THtNodeClass = const THtNodeClassInfo*;

#define HT_NODE_CLASS(TName)                       \
 public:                                           \
  static const ::vyk::THtNodeClassInfo ClassInfo;  \
  ::vyk::THtNodeClass ClassType() const override { return &ClassInfo; }

// Nodes come from the tree heap, which aligns to kHtBlockObjectAlign.
#define HT_NODE_CLASS_IMPL(TName, TParentName)                                           \
  static_assert(alignof(TName) <= ::vyk::kHtBlockObjectAlign,                           \
                #TName " needs a stricter alignment than the tree heap gives");          \
  const ::vyk::THtNodeClassInfo TName::ClassInfo = {#TName, &TParentName::ClassInfo,    \
                                                    []() -> ::vyk::THtNode* { return new TName(); }}

using TagList = std::span<const std::u16string_view>;

class THtNode : public TObject {
 public:
  static const THtNodeClassInfo ClassInfo;

  THtNode();
  // Bumps the id generation when the node may hold ids, calls HtNodeFreeHook for a
  // node without parent, then frees the subtree. Does not leave the parent's list.
  ~THtNode() override;

  // Nodes of every class come from the tree heap: a tree is many small objects.
  static void* operator new(size_t Size) { return HtTreeObjectNew(Size); }
  static void operator delete(void* P, size_t Size) noexcept { HtTreeObjectDelete(P, Size); }

  // --- virtual operations, in slot order; node classes extend them from 15 on ---

  // 0: the child list, created (owning, not reference-counted) when missing.
  virtual THtNodeList* GetNodes();
  // 1: stores the parent reference only.
  virtual void SetParent(THtNode* Value);
  // 2
  virtual void SetContent(const String& Value);
  // 3: element classes run the script function Func for the node.
  virtual void ScriptEvent(TObject* Func);
  // 4: element classes run Func with the node and Param; here 0.
  virtual int32_t ScriptEventParam(TObject* Func, THtNode* Param);
  // 5: the class a tree creates for Tag.
  virtual THtNodeClass GetElementClass(std::u16string_view Tag, THtNode* ARoot);
  // 6: creates a child, sets its parent directly and appends it (tree builder).
  virtual THtNode* CreateChild(THtNodeClass NodeClass);
  // 7: the virtual constructor: ClassType()->Create() makes an empty node of this class.
  virtual THtNodeClass ClassType() const { return &ClassInfo; }
  // 8: an empty attribute set with case-insensitive names.
  virtual void CreateAttributes();
  // 9: creates a child, calls its SetParent and appends it.
  virtual THtNode* AddChild(THtNodeClass NodeClass);
  // 10: deletes (frees) E from the child list; raises "Child node not found".
  virtual void DeleteChild(THtNode* E);
  // 11
  virtual void DeleteAllChildren();
  // 12: the styled node answers a selector query with a list the caller frees.
  virtual THtNodeList* GetJQueryList(std::u16string_view Query, bool FirstOnly);
  // 13: the content followed by every child's text, without separators.
  virtual String TextContent();
  // 14: answers whether anything changed.
  virtual bool SetAttribute(std::u16string_view Name, std::u16string_view Value);

  // --- fields ---

  const String& Tag() const { return FTag.Str(); }
  void SetTag(const String& Value);
  int32_t TagHash() const { return FTagHash; }
  const String& Content() const { return FContent; }
  THtNode* Parent() const { return FParent; }
  THtNodeList* Nodes() { return GetNodes(); }
  THtNodeList* ChildNodeList() const { return FNodes.get(); }
  THtAttributes* Attributes() const { return FAttributes.get(); }
  int32_t Count() const { return FNodes ? FNodes->Count() : 0; }
  THtNode* ChildNodes(int32_t Index) const { return GetNode(Index); }

  // Free for users; never freed by the node.
  TObject* TagObject = nullptr;

  // --- children ---

  // None without a child list; an index outside the list raises the list's error.
  THtNode* GetNode(int32_t Index) const {
    // The list's own GetNode, without the virtual call: the layout walks ask for every child.
    return FNodes ? static_cast<THtNode*>(FNodes->Get(Index)) : nullptr;
  }
  // Appends Node and sets its parent directly; does not leave a former parent's list.
  THtNode* AddNode(THtNode* Node);
  void Exchange(THtNode* Node1, THtNode* Node2);
  int32_t Countof(std::u16string_view ATag) const;

  // --- navigation (tags compare case-sensitively) ---

  THtNode* NextSibling() const { return FNextSibling; }
  THtNode* PreviousSibling() const { return FPreviousSibling; }
  // Document order; continues past the node's own subtree.
  THtNode* NextNode() const;
  THtNode* PreviousNode() const;
  THtNode* Last();
  THtNode* LastChild() const;
  THtNode* FirstChildTag() const;
  THtNode* LastChildTag() const;
  int32_t ChildIndex() const;
  int32_t NodeIndex() const;
  int32_t TagIndex() const;
  THtNode* Root();
  String Path() const;
  bool HasAsParent(const THtNode* E) const;
  bool HasParentTag(std::u16string_view ATag) const;
  THtNode* UpTo(std::u16string_view ATag) const;
  THtNode* UpTo(TagList ATags) const;
  THtNode* UpTo(std::initializer_list<std::u16string_view> ATags) const { return UpTo(TagList(ATags.begin(), ATags.size())); }
  // 0-based position of a list item (without the list's start number).
  int32_t ListItemIndex() const;

  // --- searches ---

  THtNode* NodebyName(std::u16string_view NodeName) const;
  THtNode* FindNode(std::u16string_view NodeName) const;
  THtNode* FindNodebyAttr(std::u16string_view NodeName, std::u16string_view AttrName,
                          std::u16string_view AttrValue) const;
  THtNode* NodebyAttr(std::u16string_view AttrName, std::u16string_view AttrValue) const;
  THtNode* NodebyNameAttr(std::u16string_view NodeName, std::u16string_view AttrName,
                          std::u16string_view AttrValue) const;
  THtNode* NodebyNameIndex(std::u16string_view AName, int32_t Index) const;

  // --- path queries (bodies in XPath.cpp) ---

  // The matches, walked from this node (a leading "/" does not move to the root here).
  platform::com::ComPtr<IHtNodeList> XPath(const String& Path, bool FirstOnly = false, THtNode* Current = nullptr);
  // Each match in turn; a leading "/" starts at the root.
  void XPath(const String& Path, THtNodeProcRef Proc);
  // Takes any callable; a captureless lambda would otherwise also convert to bool.
  template <class F>
    requires std::is_invocable_v<F&, THtNode*, bool&> && (!std::is_same_v<std::remove_cvref_t<F>, THtNodeProcRef>)
  void XPath(const String& Path, F&& Proc) {
    XPath(Path, THtNodeProcRef(Proc));
  }
  // The text of the first match; a leading "/" starts at the root.
  String XPathValue(const String& Path, THtNode* Current = nullptr);

  // --- attributes ---

  String GetAttribute(std::u16string_view Name) const;
  bool HasAttribute(std::u16string_view AttrName) const;
  bool HasAttributeValue(std::u16string_view AttrName, std::u16string_view AttrValue) const;
  void SetAttr(std::u16string_view Name, std::u16string_view Value) { SetAttributeValue(Name, Value); }
  // Source's attributes set one by one through SetAttribute, so that overrides see them.
  void CopyAttributesFrom(const THtNode* Source);

  // Typed attributes, read through GetAttribute and written through SetAttr.
  int32_t GetAttrI(std::u16string_view Name) const;
  void SetAttrI(std::u16string_view Name, int32_t Value);
  double GetAttrF(std::u16string_view Name) const;
  void SetAttrF(std::u16string_view Name, double Value);
  // Reads the general form SetFloat writes exactly (exponent and non-finite texts
  // included); any other text goes through the lenient HtStrToFloat.
  double GetFloat(std::u16string_view Name) const;
  void SetFloat(std::u16string_view Name, double Value);
  bool GetAttrB(std::u16string_view Name) const;
  void SetAttrB(std::u16string_view Name, bool Value);
  double GetDate(std::u16string_view Name) const;
  double GetTime(std::u16string_view Name) const;
  double GetDateTime(std::u16string_view Name) const;
  void SetDate(std::u16string_view Name, double Value);
  void SetTime(std::u16string_view Name, double Value);
  void SetDateTime(std::u16string_view Name, double Value);

  // --- tree-building operations (walks go up from the node itself) ---

  THtNode* ChildOfAncestor(TagList Tags, const THtNode* Stop);
  THtNode* AncestorWithTag(TagList Tags, const THtNode* Stop, bool AcrossTables);
  bool IsEmptyInline() const;
  void FixTableContent();
  void FixTableSection(THtNode* Section);
  // Whether FixTableContent keeps the node as a child of a table, and FixTableSection
  // as a child of a row section.
  bool StaysInTable() const;
  bool StaysInTableSection() const;
  bool ListItemInCell(THtNode*& Item);

 protected:
  // SetAttr and SetAttribute; answers whether anything changed.
  bool SetAttributeValue(std::u16string_view Name, std::u16string_view Value);

  // Shared with the nodes of the same tag.
  THtTagName FTag;
  std::unique_ptr<THtNodeList> FNodes;
  std::unique_ptr<THtAttributes> FAttributes;
  String FContent;
  // Both kept by the parent's owning child list, so that either way is one step.
  THtNode* FNextSibling = nullptr;
  THtNode* FPreviousSibling = nullptr;
  THtNode* FParent = nullptr;
  // The small fields last, packed together: a tree holds many nodes, and a derived
  // class's own flags fit in the space they leave.
  int32_t FTagHash = 0;

 public:
  THTMLTokenType TagType = htUnknown;
  // ul/ol: list items were opened inside table cells nested in this list.
  bool HasCellItems : 1 = false;
  // kHtNodeStyled and kHtNodeElement while the node is one: set where the constructor
  // of that class begins and cleared where its destructor has ended, as the class
  // reference answers. HtAsStyledNode and TElement::From read them millions of times
  // in a long document. Bits of the byte above, so that derived classes keep the room
  // after it.
  uint8_t ClassBits : 2 = 0;
  // A box the layout made that the document does not have (an anonymous table box):
  // selectors look through it. In the byte above, which has the room.
  bool AnonymousBox : 1 = false;

 private:
  friend class THtNodeList;
};

// The bits of THtNode::ClassBits.
constexpr uint8_t kHtNodeStyled = 1;
constexpr uint8_t kHtNodeElement = 2;

// Decimal integer with an optional sign, the whole text; false otherwise.
bool HtTryStrToInt(std::u16string_view S, int32_t& Value);

}  // namespace vyk
