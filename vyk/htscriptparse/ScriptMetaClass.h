// The compile-time hook a script class may attach to values of its class: the compiler
// asks it about calls on such values and the editor for completion entries. The base
// accepts every call with no known result type and offers no entries.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/rtl/String.h"

namespace vyk {

class THtScriptParser;
class TScriptExpression;
class TScriptFunc;
struct TExItem;
struct THtTypeStackItem;

class IScriptMetaClass {
 public:
  virtual ~IScriptMetaClass() = default;
  virtual bool CheckMethod(TScriptExpression* Sender, TScriptFunc* AMethod,
                           const std::vector<THtTypeStackItem>& AParams, int32_t Line, TExItem* Item,
                           THtTypeStackItem& ResType) = 0;
  virtual bool GetCompletionList(THtScriptParser* Sender, std::vector<platform::String>& L,
                                 const platform::String& Filter) = 0;
};

class TScriptMetaClass : public IScriptMetaClass {
 public:
  bool CheckMethod(TScriptExpression* Sender, TScriptFunc* AMethod, const std::vector<THtTypeStackItem>& AParams,
                   int32_t Line, TExItem* Item, THtTypeStackItem& ResType) override;
  bool GetCompletionList(THtScriptParser* Sender, std::vector<platform::String>& L,
                         const platform::String& Filter) override;
};

// The class reference of a meta class: makes one instance per use.
using CScriptMetaClass = std::shared_ptr<IScriptMetaClass> (*)();

template <class T>
std::shared_ptr<IScriptMetaClass> HtMakeMetaClass() {
  return std::make_shared<T>();
}

}  // namespace vyk
