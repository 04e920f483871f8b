// TPDFDictionary: the dictionary of the object model. It keeps its pairs in file order
// and owns their values; a value may be empty (null or an unreadable item). Lookups
// resolve references one level through the document, so a Length stored as a
// reference reads as its number.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "vyk/htoffice/pdf/PDFObject.h"

namespace vyk {

struct TRectF;

// One key (the name without its slash) and its value (owned, may be null).
struct TPDFDictionaryRec {
  std::string Key;
  std::unique_ptr<TPDFObject> Value;
};

// A constant of AddArray: integers and doubles become numbers, texts names, booleans
// true or false.
using TPDFConstant = std::variant<int64_t, double, std::string_view, bool>;

class TPDFDictionary : public TPDFObject {
 public:
  static constexpr TPDFKind kKind = TPDFKind::Dictionary;
  static bool Matches(TPDFKind K) { return K == kKind; }

  explicit TPDFDictionary(IPDFDocument* ADocument) : TPDFObject(ADocument, kKind) {}

  // Appends a pair; duplicates stay, and the first pair with a key answers lookups.
  void Add(std::string_view Key, std::unique_ptr<TPDFObject> Value);
  void AddArray(std::string_view Key, std::initializer_list<TPDFConstant> Items);
  // Also when its value is empty.
  bool HasKey(std::string_view Key) const;
  size_t Count() const { return FPairs.size(); }
  // Valid until the next pair is added.
  const TPDFDictionaryRec& Pairs(size_t Index) const { return FPairs[Index]; }
  // The stored value without resolution; null when absent or empty.
  TPDFObject* GetRaw(std::string_view Key) const;

  // The value resolved one level; null when absent, empty or unresolvable.
  TPDFObject* GetObject(std::string_view Key) const;
  // The resolved value's text; an array's items' texts joined by ","; empty when absent.
  std::string GetString(std::string_view Key) const;
  // A number rounded (halves to even), an array's first item so; any other value's
  // text through the strict integer conversion (EConvertError when it is none).
  int64_t GetInt(std::string_view Key, int64_t Default) const;
  // The lenient decimal reading of GetString (a comma reads as a point).
  double GetFloat(std::string_view Key, double Default) const;
  // GetString is exactly "true".
  bool GetBool(std::string_view Key, bool Default) const;
  // The resolved value's bytes, or those of the one item of a one-item array.
  std::span<const uint8_t> GetBytes(std::string_view Key) const;

  // Change the object found (on a reference: its target), or add a new one.
  void SetInt(std::string_view Key, int64_t Value);
  void SetFloat(std::string_view Key, double Value);
  void SetName(std::string_view Key, std::string_view Value);
  void SetTextString(std::string_view Key, std::string_view Value);
  // Replaces the first pair's value (freeing the old one) or adds a pair.
  void SetObject(std::string_view Key, std::unique_ptr<TPDFObject> Value);
  // A first pair holding a reference is pointed at Target; otherwise a new pair is
  // appended (an existing pair of another kind keeps answering lookups).
  void SetRef(std::string_view Key, const TPDFObject* Target);
  // [Left Top Right Bottom], in the array found or a new one.
  void SetRect(std::string_view Key, const TRectF& Rect);

  // Each pair as key, ": ", the value's text and CR LF.
  std::string AsString() override;
  void WriteTo(THtPDFWriter& Writer) override;
  // The current token is "<<"; reads up to and past ">>".
  void Parse(TPDFTokenizer& Tokenizer) override;

 private:
  TPDFDictionaryRec* Find(std::string_view Key);
  const TPDFDictionaryRec* Find(std::string_view Key) const;

  std::vector<TPDFDictionaryRec> FPairs;
};

}  // namespace vyk
