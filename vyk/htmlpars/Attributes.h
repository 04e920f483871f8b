// THtAttributes, the attribute set of every node, and the escapers every writer of
// HTML and XML text uses.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/rtl/String.h"
#include "vyk/htutils/BlockHeap.h"
#include "vyk/htutils/Object.h"

namespace vyk {

using platform::String;

class TFastString;
class TFastRawString;
class THtNode;

struct THtAttribute {
  String Name;
  String Value;
  // Written without '=' in the source.
  bool Valueless = false;
};

// How a batch of attributes read from one tag treats a repeated name:
// FirstValueWins keeps the first value given with '=' and lets a later valueless
// repeat overwrite it (the HTML reader); KeepAll keeps every entry, later ones
// first, as Add puts a second equal name before the first (the SAX reader).
enum class THtRepeatedNames : uint8_t { FirstValueWins, KeepAll };

// A sorted array of name/value pairs. Without CaseSensitive the stored names are in
// ASCII lower case, lookups fold ASCII case and values are written with the HTML
// rules; with it names are exact and values are written with the XML rules.
class THtAttributes : public TObject {
 public:
  explicit THtAttributes(bool ACaseSensitive = false) : FCaseSensitive(ACaseSensitive) {}

  // Attribute sets come from the tree heap, as the nodes do.
  static void* operator new(size_t Size) { return HtTreeObjectNew(Size); }
  static void operator delete(void* P, size_t Size) noexcept { HtTreeObjectDelete(P, Size); }

  bool CaseSensitive() const { return FCaseSensitive; }
  void SetCaseSensitive(bool Value) { FCaseSensitive = Value; }
  int32_t Count() const { return FCount; }
  // The entries; its length may exceed Count (left-overs are reused).
  const std::vector<THtAttribute>& List() const { return FList; }

  // Binary search; Index is the equal entry met, or the insertion place. An empty
  // set or an empty name answers false with index 0.
  bool Find(std::u16string_view AttrName, int32_t& Index) const;
  int32_t Indexof(std::u16string_view Name) const;
  // Inserts without looking for an equal name (an equal entry ends up after it).
  void Add(std::u16string_view AttrName, std::u16string_view AttrValue);
  void SetAttribute(std::u16string_view Name, std::u16string_view Value);
  String GetAttribute(std::u16string_view Name) const;
  // Inserts at Index (from Find) without touching the id generation.
  void Insert(int32_t Index, std::u16string_view Name, std::u16string_view Value) { InsertAt(Index, Name, Value); }
  void ClearAttr(std::u16string_view Name);
  // Replaces the entries by Read, the attributes of one tag in reading order (a
  // Valueless entry, its name as its value, stands for a name met without '='), giving the set that adding
  // them one at a time gives, with one sort: O(n log n) where single sorted
  // insertions cost O(n^2). Read's strings are moved from; it is left empty.
  void AssignRead(std::vector<THtAttribute>& Read, THtRepeatedNames Rule);
  void Clear();

  // Direct access; the index is not checked.
  const String& GetName(int32_t Index) const { return FList[static_cast<size_t>(Index)].Name; }
  const String& GetValue(int32_t Index) const { return FList[static_cast<size_t>(Index)].Value; }
  void SetValue(int32_t Index, std::u16string_view Value);
  THtAttribute* GetItem(int32_t Index) { return &FList[static_cast<size_t>(Index)]; }
  const THtAttribute* GetItem(int32_t Index) const { return &FList[static_cast<size_t>(Index)]; }

  // name="value" pairs joined by one space, values HTML-escaped.
  String AsString() const;
  // Each entry as a space and name="value"; an HTML value equal to its name is
  // written as the name alone.
  void FastAsString(TFastString& FS) const;
  // The same as UTF-8, always name="value".
  void FastAsUTF8String(TFastRawString& FS) const;

 private:
  int32_t CompareAt(int32_t Index, std::u16string_view Name) const;
  void InsertAt(int32_t Index, std::u16string_view Name, std::u16string_view Value);

  bool FCaseSensitive;
  int32_t FCount = 0;
  std::vector<THtAttribute> FList;
};

// Extra characters each code unit below 256 needs when escaped; built by the
// markup module at start-up. In the XML table -1 marks a code unit that is dropped.
extern int8_t HtEscapeLengthTable[256];
extern int8_t HtXMLEscapeLengthTable[256];
extern int8_t HtEntityEscapeLengthTable[256];

// ExtraLength -1: measured first, and a text needing nothing comes back as is.
String HtEscapeHTML(const String& Source, int32_t ExtraLength = -1);
String HtEscapeXMLText(const String& Source, int32_t ExtraLength = -1);
// -1 when the text holds a code unit that the XML escaping drops, else the extra
// characters it needs.
int32_t HtXMLEscapeLength(std::u16string_view Text);
// The unit after P lies before End and is a low surrogate.
inline bool HtLowSurrogateFollows(const char16_t* P, const char16_t* End) {
  return P + 1 < End && P[1] >= 0xDC00 && P[1] <= 0xDFFF;
}

// The name is "id" in any letter case.
inline bool HtIsIdName(std::u16string_view Name) {
  return Name.size() == 2 && (Name[0] | 0x20) == u'i' && (Name[1] | 0x20) == u'd';
}
// The node has a child or an "id" attribute.
bool HtMayHoldIds(const THtNode* Node);
// Bumps the id generation when the set holds an "id" attribute.
void HtBumpIdsOf(const THtAttributes* Attributes);

}  // namespace vyk
