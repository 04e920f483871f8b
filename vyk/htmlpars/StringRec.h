// THtStringRec: an interned name. The parsers keep tag and attribute names in
// dictionaries of these, so every occurrence of a name in a tree shares one string.
#pragma once

#include <string_view>

#include "platform/rtl/String.h"
#include "vyk/htutils/Object.h"

namespace vyk {

class THtStringRec : public TObject {
 public:
  explicit THtStringRec(platform::String AValue) : Value(std::move(AValue)) {}

  platform::String Value;

  // The key accessor for THtObjectDictionary (THtObjectKeyFunc): the record's Value.
  static std::u16string_view KeyOf(const TObject* Obj) {
    return static_cast<const THtStringRec*>(Obj)->Value;
  }
};

}  // namespace vyk
