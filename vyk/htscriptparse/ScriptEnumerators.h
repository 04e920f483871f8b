// The enumerators of for-in loops over the runtime's lists and the library's nodes. Each
// reads the count anew at every step, so items appended during the loop are visited and
// removing items ends it earlier; freeing the object walked ends it (each keeps its
// handle and finds it gone).
#pragma once

#include <cstdint>
#include <memory>

#include "vyk/htscriptparse/ScriptEnumerator.h"

namespace vyk {

class TList;
class TStringList;
class THtNode;
class THtNodeList;

class TStringListEnumerator : public THtScriptEnumerator {
 public:
  // "Invalid class typecast" for an object that is no TStringList.
  explicit TStringListEnumerator(TObject* Instance);
  static std::unique_ptr<THtScriptEnumerator> Create(TObject* Instance);
  bool Next() override;
  void GetCurrent(platform::Variant& Value) override;

 private:
  TStringList* fList;
  int32_t fIndex = -1;
  uint64_t fHandle;
};

class TListEnumerator : public THtScriptEnumerator {
 public:
  explicit TListEnumerator(TObject* Instance);
  static std::unique_ptr<THtScriptEnumerator> Create(TObject* Instance);
  bool Next() override;
  void GetCurrent(platform::Variant& Value) override;

 private:
  TList* fList;
  int32_t fIndex = -1;
  uint64_t fHandle;
};

// The children of a node.
class TNodesEnumerator : public THtScriptEnumerator {
 public:
  explicit TNodesEnumerator(TObject* Instance);
  static std::unique_ptr<THtScriptEnumerator> Create(TObject* Instance);
  bool Next() override;
  void GetCurrent(platform::Variant& Value) override;

 private:
  THtNode* fNode;
  int32_t fIndex = -1;
  uint64_t fHandle;
};

class TNodeListEnumerator : public THtScriptEnumerator {
 public:
  explicit TNodeListEnumerator(TObject* Instance);
  static std::unique_ptr<THtScriptEnumerator> Create(TObject* Instance);
  bool Next() override;
  void GetCurrent(platform::Variant& Value) override;

 private:
  THtNodeList* fNode;
  int32_t fIndex = -1;
  uint64_t fHandle;
};

}  // namespace vyk
