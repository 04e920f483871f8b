/*
 * Adapts two runtime lists and two node classes to the Next and GetCurrent protocol, so that a
 * loop can walk any of them the same way. Create wraps the constructor, which keeps a typed
 * pointer and a handle to the same instance. GetCurrent is valid only after Next has returned
 * true: the index starts at -1, and GetCurrent repeats neither the handle test nor the bounds
 * test.
 */
#include "vyk/htscriptparse/ScriptEnumerators.h"

#include "vyk/htmlpars/HtNode.h"
#include "vyk/htmlpars/NodeList.h"
#include "vyk/htscriptparse/ObjectHandles.h"
#include "vyk/htscriptparse/ScriptBuiltins.h"
#include "vyk/htscriptparse/ScriptException.h"
#include "vyk/htscriptparse/ScriptLists.h"

namespace vyk {

namespace {

template <class T>
T* CheckedCast(TObject* Instance) {
  // A null Instance also casts to null, so it raises the same exception as an object of the wrong
  // class.
  auto* t = dynamic_cast<T*>(Instance);
  if (!t) throw EHtScriptException(u"Invalid class typecast");
  return t;
}

}  // namespace

TStringListEnumerator::TStringListEnumerator(TObject* Instance)
    : fList(CheckedCast<TStringList>(Instance)), fHandle(HtObjectHandle(Instance)) {}

std::unique_ptr<THtScriptEnumerator> TStringListEnumerator::Create(TObject* Instance) {
  return std::make_unique<TStringListEnumerator>(Instance);
}

// The handle test must come first, as it keeps Count from being called on a freed list. With two
// items fIndex goes 0, 1, then 2, where 2 < 2 ends the loop.
bool TStringListEnumerator::Next() { return HtObjectOfHandle(fHandle) == fList && ++fIndex < fList->Count(); }

void TStringListEnumerator::GetCurrent(platform::Variant& Value) { Value = platform::Variant(fList->Get(fIndex)); }

TListEnumerator::TListEnumerator(TObject* Instance)
    : fList(CheckedCast<TList>(Instance)), fHandle(HtObjectHandle(Instance)) {}

std::unique_ptr<THtScriptEnumerator> TListEnumerator::Create(TObject* Instance) {
  return std::make_unique<TListEnumerator>(Instance);
}

bool TListEnumerator::Next() { return HtObjectOfHandle(fHandle) == fList && ++fIndex < fList->Count(); }

void TListEnumerator::GetCurrent(platform::Variant& Value) { Value = HtVarFromObject(fList->Get(fIndex)); }

// The class was looked up through the instance's own class chain: no check is needed.
TNodesEnumerator::TNodesEnumerator(TObject* Instance)
    : fNode(static_cast<THtNode*>(Instance)), fHandle(HtObjectHandle(Instance)) {}

std::unique_ptr<THtScriptEnumerator> TNodesEnumerator::Create(TObject* Instance) {
  return std::make_unique<TNodesEnumerator>(Instance);
}

bool TNodesEnumerator::Next() { return HtObjectOfHandle(fHandle) == fNode && ++fIndex < fNode->Count(); }

void TNodesEnumerator::GetCurrent(platform::Variant& Value) {
  Value = HtVarFromObject(fNode->GetNodes()->GetNode(fIndex));
}

// Instance must really be a THtNodeList: static_cast, unlike CheckedCast, does not test it.
TNodeListEnumerator::TNodeListEnumerator(TObject* Instance)
    : fNode(static_cast<THtNodeList*>(Instance)), fHandle(HtObjectHandle(Instance)) {}

std::unique_ptr<THtScriptEnumerator> TNodeListEnumerator::Create(TObject* Instance) {
  return std::make_unique<TNodeListEnumerator>(Instance);
}

bool TNodeListEnumerator::Next() { return HtObjectOfHandle(fHandle) == fNode && ++fIndex < fNode->GetCount(); }

void TNodeListEnumerator::GetCurrent(platform::Variant& Value) {
  Value = HtVarFromObject(HtScriptNodeListItem(*fNode, fIndex));
}

}  // namespace vyk
