// TFormValuesList: the values of a document's named form fields as "name=value" lines.
// Writing a line writes its value into every input of that name (names compared
// without regard to case), unless the list is being filled from the inputs.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/rtl/String.h"
#include "vyk/htmldraw/forward.h"
#include "vyk/htutils/Object.h"

namespace vyk {

class TFormValuesList : public TObject {
 public:
  explicit TFormValuesList(THtDocument* ADocument) : FDocument(ADocument) {}

  THtDocument* FDocument;
  // Set while Refill reads the inputs: nothing is written back.
  bool FFilling = false;

  int32_t Count() const { return int32_t(FStrings.size()); }
  const platform::String& Strings(int32_t Index) const { return FStrings.at(size_t(Index)); }
  platform::String Names(int32_t Index) const;
  platform::String ValueFromIndex(int32_t Index) const;
  // The line of Name (any case), -1 when none.
  int32_t IndexOfName(const platform::String& Name) const;
  platform::String Values(const platform::String& Name) const;
  // Puts "Name=Value" into the line of Name, a new line when there is none.
  void SetValue(const platform::String& Name, const platform::String& Value);
  // Stores S at Index, then writes its value into the inputs of its name.
  void Put(int32_t Index, const platform::String& S);
  void Clear() { FStrings.clear(); }
  // Empties the list and fills it from the named inputs in document order.
  void Refill();

 private:
  std::vector<platform::String> FStrings;
};

}  // namespace vyk
