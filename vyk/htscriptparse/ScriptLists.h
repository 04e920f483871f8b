// The runtime's lists that scripts walk with for-in: strings (TStrings, and the list
// that stores them, TStringList) and references (TList). Our own small stand-ins: a
// list keeps its items in order and answers its count anew at every call.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/rtl/String.h"
#include "vyk/htutils/Object.h"

namespace vyk {

using platform::String;

class TStrings : public TObject {
 public:
  virtual int32_t Count() const = 0;
  virtual String Get(int32_t Index) const = 0;
  virtual void Add(const String& S) = 0;
  virtual void Delete(int32_t Index) = 0;
};

class TStringList : public TStrings {
 public:
  int32_t Count() const override { return static_cast<int32_t>(FItems.size()); }
  // ERangeError "List index out of bounds (%d)" outside 0 .. Count - 1.
  String Get(int32_t Index) const override;
  void Add(const String& S) override { FItems.push_back(S); }
  void Delete(int32_t Index) override;

 private:
  std::vector<String> FItems;
};

// References, not owned.
class TList : public TObject {
 public:
  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  TObject* Get(int32_t Index) const;
  void Add(TObject* Item) { FItems.push_back(Item); }
  void Delete(int32_t Index);

 private:
  std::vector<TObject*> FItems;
};

}  // namespace vyk
