/*
 * Keeps a node's attributes as an array sorted by name, and writes them out as escaped HTML or XML
 * text. A binary search yields either the matching entry or the place where a new one belongs, and
 * single changes build on that one index. A whole tag's attributes are instead sorted and merged
 * in one batch. Only the first FCount entries of FList are live; slots past them are spare.
 * Changes that involve an id name also bump the id generation. The escapers measure a text first,
 * so that one needing no change is passed on without being rebuilt.
 */
#include "vyk/htmlpars/Attributes.h"

#include <algorithm>

#include "vyk/htmlpars/HtNode.h"
#include "vyk/htmlpars/HtNodeIds.h"
#include "vyk/htmlpars/NodeList.h"
#include "vyk/htutils/FastRawString.h"
#include "vyk/htutils/FastString.h"

namespace vyk {

// Attribute sets come from the tree heap.
static_assert(alignof(THtAttributes) <= kHtBlockObjectAlign);

namespace {

// AssignRead sorts up to this many attributes in place.
constexpr size_t kInsertionSortLimit = 16;

// Letters outside ASCII pass unchanged, so the result does not depend on a locale.
char16_t LowerAscii(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

String LowerAsciiCopy(std::u16string_view s) {
  String result(s);
  for (auto& c : result) c = LowerAscii(c);
  return result;
}

// Orders by code unit, and a name that is a prefix of another comes first: "ab" before "abc".
int32_t CompareOrdinal(std::u16string_view a, std::u16string_view b, bool foldCase) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const char16_t ca = foldCase ? LowerAscii(a[i]) : a[i];
    const char16_t cb = foldCase ? LowerAscii(b[i]) : b[i];
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

}  // namespace

// Name must not be empty, since its first unit is read unchecked; Find returns before calling with
// an empty one. The first units settle most comparisons without the full loop.
int32_t THtAttributes::CompareAt(int32_t Index, std::u16string_view Name) const {
  const String& stored = FList[static_cast<size_t>(Index)].Name;
  if (stored.empty()) return -1;
  const bool fold = !FCaseSensitive;
  const char16_t a = fold ? LowerAscii(stored[0]) : stored[0];
  const char16_t b = fold ? LowerAscii(Name[0]) : Name[0];
  if (a != b) return a < b ? -1 : 1;
  return CompareOrdinal(stored, Name, fold);
}

// When nothing matches, lo ends at the insertion place: looking for "d" among "a", "c", "e" moves
// lo to 2, passes "e" and returns Index 2.
bool THtAttributes::Find(std::u16string_view AttrName, int32_t& Index) const {
  Index = 0;
  if (FCount == 0 || AttrName.empty()) return false;
  bool found = false;
  int32_t lo = 0;
  int32_t hi = FCount - 1;
  while (lo <= hi) {
    const int32_t mid = (lo + hi) / 2;
    const int32_t c = CompareAt(mid, AttrName);
    if (c < 0) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
      if (c == 0) {
        found = true;
        // With hi already at mid - 1 this ends the loop. Among equal names the result is therefore
        // the entry met first by the search, not necessarily the first in order.
        lo = mid;
      }
    }
  }
  Index = lo;
  return found;
}

int32_t THtAttributes::Indexof(std::u16string_view Name) const {
  int32_t index;
  return Find(Name, index) ? index : -1;
}

void THtAttributes::InsertAt(int32_t Index, std::u16string_view Name, std::u16string_view Value) {
  // A spare slot left by ClearAttr or Clear is used before the vector grows.
  if (FCount == static_cast<int32_t>(FList.size())) FList.emplace_back();
  // Runs from the end downwards, so each entry is moved on before its slot is overwritten.
  for (int32_t i = FCount; i > Index; --i) FList[static_cast<size_t>(i)] = std::move(FList[static_cast<size_t>(i - 1)]);
  THtAttribute& entry = FList[static_cast<size_t>(Index)];
  // Lower-casing on the way in keeps the stored order in step with the folded comparison in
  // CompareAt.
  entry.Name = FCaseSensitive ? String(Name) : LowerAsciiCopy(Name);
  entry.Value = String(Value);
  entry.Valueless = false;
  ++FCount;
}

void THtAttributes::Add(std::u16string_view AttrName, std::u16string_view AttrValue) {
  if (HtIsIdName(AttrName)) HtBumpIdGeneration();
  int32_t index;
  // The result is ignored because the index serves in both cases. An empty name gets index 0,
  // which is where empty names sort.
  Find(AttrName, index);
  InsertAt(index, AttrName, AttrValue);
}

void THtAttributes::SetAttribute(std::u16string_view Name, std::u16string_view Value) {
  if (HtIsIdName(Name)) HtBumpIdGeneration();
  int32_t index;
  if (Find(Name, index)) {
    THtAttribute& entry = FList[static_cast<size_t>(index)];
    if (entry.Value != Value) entry.Value = String(Value);
    // Done even when the value is equal, because the entry now has an explicit value.
    entry.Valueless = false;
  } else {
    InsertAt(index, Name, Value);
  }
}

String THtAttributes::GetAttribute(std::u16string_view Name) const {
  int32_t index;
  return Find(Name, index) ? FList[static_cast<size_t>(index)].Value : String();
}

void THtAttributes::ClearAttr(std::u16string_view Name) {
  // Bumped before the lookup, so clearing an id that isn't there bumps too.
  if (HtIsIdName(Name)) HtBumpIdGeneration();
  int32_t index;
  if (!Find(Name, index)) return;
  // Closes the gap from the left, which keeps the order; the slot after the last live entry
  // becomes spare.
  for (int32_t i = index; i < FCount - 1; ++i) FList[static_cast<size_t>(i)] = std::move(FList[static_cast<size_t>(i + 1)]);
  --FCount;
}

void THtAttributes::AssignRead(std::vector<THtAttribute>& Read, THtRepeatedNames Rule) {
  FCount = 0;
  bool hasId = false;
  for (THtAttribute& entry : Read) {
    // A name is rewritten only if it holds an upper-case letter. This must precede the sort and
    // the grouping, which compare names exactly.
    if (!FCaseSensitive)
      for (char16_t c : entry.Name)
        if (c >= u'A' && c <= u'Z') {
          for (char16_t& l : entry.Name) l = LowerAscii(l);
          break;
        }
    hasId = hasId || HtIsIdName(entry.Name);
  }
  // The entries are moved in, not assigned over defaults.
  FList.clear();
  FList.reserve(Read.size());
  // Most tags have one attribute.
  if (Read.size() == 1) {
    FList.push_back(std::move(Read[0]));
    FCount = 1;
    Read.clear();
    if (hasId) HtBumpIdGeneration();
    return;
  }
  // With names stored lower-cased (or exact), the set's order is the plain order of
  // the code units. Positions are sorted rather than entries, so each entry's strings
  // move once, into the set; the stable order keeps the reading order among equal names.
  const auto less = [&Read](uint32_t a, uint32_t b) { return Read[a].Name < Read[b].Name; };
  uint32_t few[kInsertionSortLimit];
  std::vector<uint32_t> many;
  uint32_t* order = few;
  const size_t n = Read.size();
  if (n > kInsertionSortLimit) {
    many.resize(n);
    // many is not resized after this, so the pointer stays valid.
    order = many.data();
  }
  for (size_t i = 0; i < n; ++i) order[i] = static_cast<uint32_t>(i);
  // Most tags have a few attributes: an insertion sort needs no buffer.
  if (n <= kInsertionSortLimit) {
    // Entries swap only when strictly less, so equal names keep their reading order, as with
    // stable_sort. The names b, a, b give the order 1, 0, 2.
    for (size_t i = 1; i < n; ++i)
      for (size_t k = i; k > 0 && less(order[k], order[k - 1]); --k) std::swap(order[k], order[k - 1]);
  } else {
    std::stable_sort(order, order + n, less);
  }
  for (size_t i = 0; i < n;) {
    THtAttribute& first = Read[order[i]];
    // The sort has put equal names side by side, so positions i up to end form one name's group.
    size_t end = i + 1;
    while (end < n && Read[order[end]].Name == first.Name) ++end;
    if (Rule == THtRepeatedNames::KeepAll) {
      for (size_t k = end; k > i; --k) FList.push_back(std::move(Read[order[k - 1]]));
    } else {
      // The first value given with '=' wins, and a later valueless repeat overwrites it.
      size_t winner = i;
      bool present = false;
      for (size_t k = i; k < end; ++k) {
        if (Read[order[k]].Valueless || !present) winner = k;
        present = true;
      }
      THtAttribute& won = Read[order[winner]];
      // first and won may be the same entry; that works because the name and the value are
      // separate strings.
      FList.push_back({std::move(first.Name), std::move(won.Value), won.Valueless});
    }
    i = end;
  }
  FCount = static_cast<int32_t>(FList.size());
  Read.clear();
  if (hasId) HtBumpIdGeneration();
}

void THtAttributes::Clear() {
  // FList keeps its entries as spare slots. The generation is bumped without checking whether an
  // id was held.
  FCount = 0;
  HtBumpIdGeneration();
}

void THtAttributes::SetValue(int32_t Index, std::u16string_view Value) {
  // Index must be below Count(). The name stays as it is, so the order is not disturbed.
  THtAttribute& entry = FList[static_cast<size_t>(Index)];
  if (HtIsIdName(entry.Name)) HtBumpIdGeneration();
  entry.Value = String(Value);
  entry.Valueless = false;
}

// Uses the HTML escaping whatever the case sensitivity of the set, unlike the two Fast writers.
String THtAttributes::AsString() const {
  String result;
  for (int32_t i = 0; i < FCount; ++i) {
    const THtAttribute& entry = FList[static_cast<size_t>(i)];
    if (i > 0) result += u' ';
    result += entry.Name;
    result += u"=\"";
    result += HtEscapeHTML(entry.Value);
    result += u'"';
  }
  return result;
}

namespace {

int32_t HtmlEscapeLength(std::u16string_view s) {
  int32_t extra = 0;
  for (char16_t c : s)
    if (c < 256) extra += HtEscapeLengthTable[c];
  return extra;
}

}  // namespace

void THtAttributes::FastAsString(TFastString& FS) const {
  for (int32_t i = 0; i < FCount; ++i) {
    const THtAttribute& entry = FList[static_cast<size_t>(i)];
    FS.AddChar(u' ');
    if (FCaseSensitive) {
      FS.Add(entry.Name).Add2Char(u'=', u'"');
      // A result of -1 is also nonzero, so a text with units to drop takes the escaping path as
      // well.
      if (HtXMLEscapeLength(entry.Value) != 0) FS.Add(HtEscapeXMLText(entry.Value));
      else FS.Add(entry.Value);
      FS.AddChar(u'"');
    } else if (entry.Value == entry.Name) {
      FS.Add(entry.Name);
    } else {
      FS.Add(entry.Name).Add2Char(u'=', u'"');
      const int32_t extra = HtmlEscapeLength(entry.Value);
      // The length just measured is handed on, which spares a second pass over the value.
      if (extra != 0) FS.Add(HtEscapeHTML(entry.Value, extra));
      else FS.Add(entry.Value);
      FS.AddChar(u'"');
    }
  }
}

void THtAttributes::FastAsUTF8String(TFastRawString& FS) const {
  for (int32_t i = 0; i < FCount; ++i) {
    const THtAttribute& entry = FList[static_cast<size_t>(i)];
    FS.AddChar(' ');
    FS.AddUTF8(entry.Name);
    FS.Add2Char('=', '"');
    FS.AddUTF8(FCaseSensitive ? HtEscapeXMLText(entry.Value) : HtEscapeHTML(entry.Value));
    FS.AddChar('"');
  }
}

// --- escaping ---

String HtEscapeHTML(const String& Source, int32_t ExtraLength) {
  if (Source.empty()) return String();
  if (ExtraLength == -1) {
    ExtraLength = HtmlEscapeLength(Source);
    // Returning early relies on the length table being nonzero for every unit the switch below
    // rewrites.
    if (ExtraLength == 0) return Source;
  }
  // The output is appended, so a wrong ExtraLength can only cost a reallocation.
  String result;
  result.reserve(Source.size() + static_cast<size_t>(ExtraLength > 0 ? ExtraLength : 0));
  for (char16_t c : Source) {
    switch (c) {
      case u'"': result += u"&quot;"; break;
      case u'&': result += u"&amp;"; break;
      case u'<': result += u"&lt;"; break;
      case u'>': result += u"&gt;"; break;
      case 0xA0: result += u"&nbsp;"; break;
      default:
        // Units 0 to 9 fit one decimal digit, so a tab becomes "&#9;".
        if (c <= 9) {
          result += u"&#";
          result += static_cast<char16_t>(u'0' + c);
          result += u';';
        } else {
          result += c;
        }
    }
  }
  return result;
}

namespace {

bool XmlDrops(char16_t c) { return c < 256 ? HtXMLEscapeLengthTable[c] < 0 : (c == 0xFFFE || c == 0xFFFF); }

}  // namespace

// Stops at the first dropped unit, so -1 is a marker and not a sum; zero means the text can be
// written unchanged.
int32_t HtXMLEscapeLength(std::u16string_view Text) {
  int32_t extra = 0;
  for (char16_t c : Text) {
    if (XmlDrops(c)) return -1;
    if (c < 256) extra += HtXMLEscapeLengthTable[c];
  }
  return extra;
}

String HtEscapeXMLText(const String& Source, int32_t ExtraLength) {
  if (Source.empty()) return String();
  if (ExtraLength == -1) {
    // A separate flag is needed because dropped units subtract from the sum: one "<" adds three
    // and three dropped units take them away, giving 0 for a text that does change.
    bool changes = false;
    ExtraLength = 0;
    for (char16_t c : Source) {
      if (XmlDrops(c)) {
        changes = true;
        --ExtraLength;
      } else if (c < 256 && HtXMLEscapeLengthTable[c] != 0) {
        changes = true;
        ExtraLength += HtXMLEscapeLengthTable[c];
      }
    }
    if (!changes) return Source;
  }
  String result;
  // The sum is signed and 64-bit, so a negative total is caught below instead of wrapping to a
  // huge reserve.
  const int64_t size = static_cast<int64_t>(Source.size()) + ExtraLength;
  result.reserve(static_cast<size_t>(size > 0 ? size : 0));
  for (char16_t c : Source) {
    if (XmlDrops(c)) continue;
    switch (c) {
      // Written as a reference because an XML parser turns a literal tab in an attribute value
      // into a space.
      case u'\t': result += u"&#9;"; break;
      case u'"': result += u"&quot;"; break;
      case u'&': result += u"&amp;"; break;
      case u'<': result += u"&lt;"; break;
      case u'>': result += u"&gt;"; break;
      // XML has no predefined nbsp entity, so the numeric form is used.
      case 0xA0: result += u"&#160;"; break;
      default: result += c;
    }
  }
  return result;
}

// --- id generation ---

bool HtMayHoldIds(const THtNode* Node) {
  // Any child is enough for true; the subtree is not searched, so true means only that an id is
  // possible.
  const THtNodeList* children = Node->ChildNodeList();
  if (children && children->Count() > 0) return true;
  const THtAttributes* attributes = Node->Attributes();
  return attributes && attributes->Count() > 0 && attributes->Indexof(u"id") >= 0;
}

void HtBumpIdsOf(const THtAttributes* Attributes) {
  // A null set is accepted and bumps nothing.
  if (Attributes && Attributes->Count() > 0 && Attributes->Indexof(u"id") >= 0) HtBumpIdGeneration();
}

}  // namespace vyk
