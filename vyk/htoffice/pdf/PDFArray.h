// TPDFArray: the array of the object model. It keeps its items in file order and owns
// them; a slot may be empty (null or an unreadable item). Items resolve references one
// level through the document, as dictionary lookups do.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "vyk/htoffice/pdf/PDFObject.h"

namespace vyk {

class TPDFArray : public TPDFObject {
 public:
  static constexpr TPDFKind kKind = TPDFKind::Array;
  static bool Matches(TPDFKind K) { return K == kKind; }

  explicit TPDFArray(IPDFDocument* ADocument) : TPDFObject(ADocument, kKind) {}

  size_t Count() const { return FItems.size(); }
  // The item resolved one level; null for an empty slot or an index past the end.
  TPDFObject* Items(size_t Index) const;
  // The stored item without resolution.
  TPDFObject* Raw(size_t Index) const { return Index < FItems.size() ? FItems[Index].get() : nullptr; }

  void Add(std::unique_ptr<TPDFObject> Object);
  void AddNumber(double Value);
  void AddName(std::string_view Value);
  void AddRef(const TPDFObject* Target);
  // Past the end the array grows (the slots between stay empty) and the new slot gets
  // a number (a name); then the item there takes the value.
  void SetNumberAt(size_t Index, double Value);
  void SetNameAt(size_t Index, std::string_view Value);

  // "[", the items' texts separated by ",", "]"; references are not followed (a
  // reference's text is empty).
  std::string AsString() override;
  // "[", each item (an empty slot as null), "]".
  void WriteTo(THtPDFWriter& Writer) override;
  // The current token is "["; reads up to and past "]".
  void Parse(TPDFTokenizer& Tokenizer) override;

 private:
  std::vector<std::unique_ptr<TPDFObject>> FItems;
};

}  // namespace vyk
