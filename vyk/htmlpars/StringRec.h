// THtStringRec: an interned name. The parsers keep tag and attribute names in
// dictionaries of these, so every occurrence of a name in a tree shares one string.
#pragma once

#include <string_view>

#include "platform/rtl/String.h"
#include "vyk/htmlpars/HtmlTagTable.h"
#include "vyk/htutils/Object.h"

namespace vyk {

class THtStringRec : public TObject {
 public:
  explicit THtStringRec(platform::String AValue) : Value(std::move(AValue)), TagInfo(HtTagInfo(Value)) {
    PlainTagName = !Value.empty() && !(Value.size() > 1 && Value.back() == u'/');
    for (char16_t c : Value)
      if (c >= u'A' && c <= u'Z') PlainTagName = false;
  }

  platform::String Value;
  // The tag table's entry for Value, and whether Value is a tag name as the parser
  // keeps it already (no ASCII capital, no trailing '/'): a tag read through the tag
  // list takes both from its record instead of looking again.
  THtTagInfo TagInfo;
  bool PlainTagName = false;

  // The key accessor for THtObjectDictionary (THtObjectKeyFunc): the record's Value.
  static std::u16string_view KeyOf(const TObject* Obj) {
    return static_cast<const THtStringRec*>(Obj)->Value;
  }
};

}  // namespace vyk
