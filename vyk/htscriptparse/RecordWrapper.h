// A record value boxed as an object, so that a script can hold a record a native
// method gave back and read its fields by name. A variable owns the wrapper when it
// was stored through TExVariable::SetAsObject.
#pragma once

#include <memory>

#include "platform/rtl/String.h"
#include "platform/rtl/Variant.h"
#include "vyk/htutils/Object.h"

namespace vyk {

struct THtTypeInfo;
struct THtValue;

class THtRecordWrapper : public TObject {
 public:
  THtRecordWrapper() = default;
  // A wrapper of V's record (its data kept alive by V's holder, or copied by the
  // registry's reader beforehand).
  static THtRecordWrapper* Wrap(const THtTypeInfo* AType, const THtValue& V);

  const THtTypeInfo* TypeInfo = nullptr;
  const void* Data = nullptr;
  // Keeps Data alive: the record itself, or the record it is a field of.
  std::shared_ptr<const void> Holder;
};

// A value the registry read or a method gave, by its type: integers, Booleans, dates
// (Date), other floats (Double), strings, objects, records (a new wrapper in an object
// value, which the receiver owns); Empty for what has no script value.
platform::Variant HtValueToVariant(const THtTypeInfo* Type, const THtValue& V);

// Reads the field Name of W's record into Value; false (Value untouched) when the
// wrapper has no type or the type no such field.
bool GetRecordField(const THtRecordWrapper* W, const platform::String& Name, platform::Variant& Value);

}  // namespace vyk
