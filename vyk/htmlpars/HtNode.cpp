/*
 * Builds, changes and frees trees of nodes, each holding a tag, text content and, created on first
 * need, a child list and an attribute set. Children belong to their parent's owning list, so
 * deleting a root releases its whole tree. Typed getters convert the text that GetAttribute
 * returns, while typed setters format a value and store it through SetAttr, which does not pass
 * through the virtual SetAttribute. Destroying a node that may hold ids moves the process-wide
 * HtIdGeneration, which tells id lookup caches that they are stale.
 */
#include "vyk/htmlpars/HtNode.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "vyk/htdictionary.h"
#include "vyk/htmlpars/Attributes.h"
#include "vyk/htmlpars/HtNodeIds.h"
#include "vyk/htmlpars/NodeList.h"
#include "vyk/htmlpars/TagHash.h"
#include "vyk/htutils/DateTime.h"
#include "vyk/htutils/Errors.h"
#include "vyk/htutils/Numbers.h"

namespace vyk {

std::atomic<uint32_t> HtIdGeneration{0};
thread_local int32_t HtIdGenerationFrozen = 0;
// A plain pointer read without synchronisation whenever a parentless node dies, so install it
// before other threads free trees.
THtNodeFreeHook HtNodeFreeHook = nullptr;

// A tree holds a node per element and per run of text: keep it from growing unnoticed.
static_assert(sizeof(void*) != 8 || sizeof(THtNode) <= 104, "THtNode grew");
// Derived classes get this check from HT_NODE_CLASS_IMPL; the base class does not use that macro
// and needs its own.
static_assert(alignof(THtNode) <= kHtBlockObjectAlign);

// Written out by hand because the base has no parent record: the null Parent is what ends the walk
// in InheritsFrom.
const THtNodeClassInfo THtNode::ClassInfo = {"THtNode", nullptr, []() -> THtNode* { return new THtNode(); }};

THtNode::THtNode() = default;

THtNode::~THtNode() {
  // No longer a styled node: only the node itself is left.
  ClassBits = 0;
  // Asked while the attributes still exist, since they are released further down.
  if (HtMayHoldIds(this)) HtBumpIdGeneration();
  // The hook sees a root with its children and attributes still in place. Children freed below
  // still have FParent set, so the hook runs once for a tree and not for each node.
  if (!FParent && HtNodeFreeHook) HtNodeFreeHook(this);
  // Children go before the attributes. Left to the implicit member destruction, the order would be
  // the reverse, as FAttributes is declared after FNodes.
  FNodes.reset();
  FAttributes.reset();
}

void THtNode::SetTag(const String& Value) {
  // The hash is computed once and kept both with the shared tag and in FTagHash. The two must
  // agree, so change a tag through here and not by assigning FTag alone.
  const uint32_t hash = HtTagHash(Value);
  FTag.Assign(Value, hash);
  FTagHash = static_cast<int32_t>(hash);
}

// --- virtual operations ---

THtNodeList* THtNode::GetNodes() {
  // Readers such as Count and TextContent test FNodes instead of calling this, so that looking at
  // a leaf does not give it a list.
  if (!FNodes) FNodes = std::make_unique<THtNodeList>(true, false);
  return FNodes.get();
}

void THtNode::SetParent(THtNode* Value) { FParent = Value; }

void THtNode::SetContent(const String& Value) { FContent = Value; }

void THtNode::ScriptEvent(TObject*) {}

int32_t THtNode::ScriptEventParam(TObject*, THtNode*) { return 0; }

THtNodeClass THtNode::GetElementClass(std::u16string_view Tag, THtNode* ARoot) {
  // The question goes to the given root, or else to the root of this tree. The call is virtual, so
  // a root class can choose classes by tag; in this base version a node without parent ends the
  // recursion with its own class.
  if (ARoot) return ARoot->GetElementClass(Tag, nullptr);
  if (!FParent) return ClassType();
  return Root()->GetElementClass(Tag, nullptr);
}

THtNode* THtNode::CreateChild(THtNodeClass NodeClass) {
  THtNode* child = NodeClass->Create();
  // Bypasses SetParent, so an override of it does not run for nodes made this way; AddChild is the
  // variant that runs it.
  child->FParent = this;
  GetNodes()->Add(child);
  return child;
}

void THtNode::CreateAttributes() { FAttributes = std::make_unique<THtAttributes>(false); }

THtNode* THtNode::AddChild(THtNodeClass NodeClass) {
  THtNode* child = NodeClass->Create();
  // The child is not in the list yet when SetParent runs, so an override cannot rely on its index
  // or siblings.
  child->SetParent(this);
  GetNodes()->Add(child);
  return child;
}

void THtNode::DeleteChild(THtNode* E) {
  // A missing list and a node that is not a child both give -1 and end in the same exception.
  const int32_t index = FNodes ? FNodes->IndexOf(E) : -1;
  if (index < 0) throw platform::Exception("Child node not found");
  FNodes->Delete(index);
}

void THtNode::DeleteAllChildren() {
  // Empties the list but keeps the list object, so a pointer obtained from GetNodes stays valid.
  if (FNodes) FNodes->Clear();
}

THtNodeList* THtNode::GetJQueryList(std::u16string_view, bool) { return nullptr; }

String THtNode::TextContent() {
  String result = FContent;
  if (FNodes)
    for (int32_t i = 0; i < FNodes->Count(); ++i) {
      THtNode* child = FNodes->GetNode(i);
      // A child without a tag adds its own content only, with no virtual call and no look at its
      // children; a tagged child recurses. Content "a" with a text child "b" and an element
      // containing "c" gives "abc".
      result += child->FTag.empty() ? child->FContent : child->TextContent();
    }
  return result;
}

bool THtNode::SetAttribute(std::u16string_view Name, std::u16string_view Value) {
  return SetAttributeValue(Name, Value);
}

bool THtNode::SetAttributeValue(std::u16string_view Name, std::u16string_view Value) {
  if (!FAttributes) {
    // An empty value alone does not create a set, so the attribute stays absent and nothing has
    // changed. Once a set exists, an empty value is stored like any other.
    if (Value.empty()) return false;
    CreateAttributes();
    FAttributes->Add(Name, Value);
    return true;
  }
  // Comes before the comparison, so writing the same id again also counts as a change for the
  // caches.
  if (HtIsIdName(Name)) HtBumpIdGeneration();
  int32_t index;
  // When the name is missing, Find leaves in index the position that Insert needs below.
  if (FAttributes->Find(Name, index)) {
    THtAttribute* entry = FAttributes->GetItem(index);
    const bool changed = entry->Value != Value;
    if (changed) entry->Value = String(Value);
    // Cleared even when the text is equal: an explicitly set empty value is no longer valueless,
    // though the result is still false.
    entry->Valueless = false;
    return changed;
  }
  // Insert lower-cases the name for a case-insensitive set.
  FAttributes->Insert(index, Name, Value);
  return true;
}

// --- children ---

THtNode* THtNode::AddNode(THtNode* Node) {
  // From here the child list owns Node. It must not remain in another owning list, or both would
  // free it.
  GetNodes()->Add(Node);
  Node->FParent = this;
  return Node;
}

void THtNode::Exchange(THtNode* Node1, THtNode* Node2) {
  THtNodeList* nodes = GetNodes();
  // Both nodes must be children of this node, as their positions are looked up and passed on
  // untested.
  nodes->Exchange(nodes->IndexOf(Node1), nodes->IndexOf(Node2));
}

int32_t THtNode::Countof(std::u16string_view ATag) const {
  int32_t result = 0;
  // Looks at direct children only. Count is 0 without a list, so FNodes is not touched then.
  for (int32_t i = 0; i < Count(); ++i)
    if (FNodes->GetNode(i)->FTag == ATag) ++result;
  return result;
}

// --- attributes ---

String THtNode::GetAttribute(std::u16string_view Name) const {
  // A node without attributes reads as empty text; use HasAttribute to tell an absent attribute
  // from an empty one.
  return FAttributes ? FAttributes->GetAttribute(Name) : String();
}

bool THtNode::HasAttribute(std::u16string_view AttrName) const {
  return FAttributes && FAttributes->Indexof(AttrName) >= 0;
}

bool THtNode::HasAttributeValue(std::u16string_view AttrName, std::u16string_view AttrValue) const {
  int32_t index;
  if (FAttributes && FAttributes->Find(AttrName, index)) return FAttributes->GetValue(index) == AttrValue;
  // An absent attribute is treated as equal to the empty value.
  return AttrValue.empty();
}

void THtNode::CopyAttributesFrom(const THtNode* Source) {
  const THtAttributes* source = Source->FAttributes.get();
  if (!source) return;
  // Attributes of this node that Source lacks are kept; those with the same name are overwritten.
  for (int32_t i = 0; i < source->Count(); ++i) {
    const THtAttribute* entry = source->GetItem(i);
    // Copied first: setting may reallocate the source when it is our own set.
    const String name = entry->Name;
    const String value = entry->Value;
    const bool valueless = entry->Valueless;
    // Through the virtual setter: a styled node reads the copy as a presentational hint.
    SetAttribute(name, value);
    // Setting the value clears the Valueless mark, so it has to be put back afterwards.
    if (valueless && FAttributes) {
      int32_t index;
      if (FAttributes->Find(name, index)) FAttributes->GetItem(index)->Valueless = true;
    }
  }
}

// --- typed attributes ---

namespace {

// Widens byte by byte, which is right for ASCII only.
String AsciiText(std::string_view s) { return String(s.begin(), s.end()); }

void Append2(String& s, int v) {
  // Writes exactly two digits, so 7 becomes "07"; anything above the tens is dropped.
  s += static_cast<char16_t>(u'0' + v / 10 % 10);
  s += static_cast<char16_t>(u'0' + v % 10);
}

void Append4(String& s, int v) {
  // Meant for 0 to 9999: 2024 is written as 20 and 24.
  Append2(s, v / 100);
  Append2(s, v % 100);
}

struct DateParts {
  int Year, Month, Day, Hour, Minute, Second;
};

// Days since 1899-12-30 and the time of day, the time taken from the fraction's
// absolute value as the runtime does, rounded to the millisecond.
DateParts Decode(double Value) {
  // Truncation goes toward zero, so -1.25 is day -1 at 06:00, that is 1899-12-29 06:00.
  double whole = std::trunc(Value);
  int64_t ms = std::llround(std::fabs(Value - whole) * 86400000.0);
  // Rounding can reach a full day: 1.9999999999 gives 86400000 ms and becomes day 2 at 00:00
  // instead of hour 24. Negative values carry away from zero.
  if (ms >= 86400000) {
    ms -= 86400000;
    whole += Value < 0 ? -1 : 1;
  }
  // Civil date from a day count (proleptic Gregorian), 1899-12-30 being day 0.
  int64_t z = static_cast<int64_t>(whole) - 25569 + 719468;  // to days since 1970-01-01, then 0000-03-01
  // Rounds down for negative z too, so that doe stays within 0 to 146096: z = -1 gives era -1 and
  // doe 146096.
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  // Years are counted from 1 March, which puts the leap day last. For 45292.5, z is 739191, era 5,
  // doe 8706, yoe 23, doy 306 and mp 10, which gives 2024-01-01 at 12:00.
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  // January and February close the March-based year, so they belong to the next calendar year.
  const int y = static_cast<int>(yoe + era * 400 + (m <= 2 ? 1 : 0));
  // Milliseconds are cut off, not rounded: 59.9 seconds stay 59.
  const int seconds = static_cast<int>(ms / 1000);
  return {y, m, d, seconds / 3600, seconds / 60 % 60, seconds % 60};
}

String DateText(const DateParts& p) {
  String s;
  Append4(s, p.Year);
  s += u'-';
  Append2(s, p.Month);
  s += u'-';
  Append2(s, p.Day);
  return s;
}

String TimeText(const DateParts& p) {
  String s;
  Append2(s, p.Hour);
  s += u':';
  Append2(s, p.Minute);
  s += u':';
  Append2(s, p.Second);
  return s;
}

}  // namespace

bool HtTryStrToInt(std::u16string_view S, int32_t& Value) {
  std::string ascii;
  for (char16_t c : S) {
    if (c > 127) return false;
    ascii += static_cast<char>(c);
  }
  const char* first = ascii.data();
  const char* last = first + ascii.size();
  // from_chars takes a minus but no plus, so a plus is skipped here. "+-5" keeps its plus and
  // fails, as does a lone "+".
  if (first != last && *first == '+' && last - first > 1 && first[1] != '-') ++first;
  if (first == last) return false;
  const auto [ptr, ec] = std::from_chars(first, last, Value);
  // Overflow and trailing characters both fail. Value may have been written even so, as "12a"
  // stores 12 first, so use it only after true.
  return ec == std::errc() && ptr == last;
}

int32_t THtNode::GetAttrI(std::u16string_view Name) const {
  const String value = GetAttribute(Name);
  int32_t result;
  // Empty text is no integer, so reading from a node without attributes raises this as well.
  if (!HtTryStrToInt(value, result)) throw EConvertError(u"'" + value + u"' is not a valid integer value");
  return result;
}

void THtNode::SetAttrI(std::u16string_view Name, int32_t Value) { SetAttr(Name, AsciiText(std::to_string(Value))); }

double THtNode::GetAttrF(std::u16string_view Name) const { return HtStrToFloat(GetAttribute(Name)); }

namespace {

// The general form SetFloat writes: [-]digits[.digits][E[-]digits], or NAN, INF, -INF.
bool ReadGeneralFloat(std::u16string_view text, double& value) {
  if (text == u"NAN") {
    value = std::numeric_limits<double>::quiet_NaN();
    return true;
  }
  if (text == u"INF" || text == u"-INF") {
    value = text[0] == u'-' ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    return true;
  }
  // Longer texts are not SetFloat's (at most 15 digits, a point, a sign and an exponent).
  if (text.empty() || text.size() > 40) return false;
  std::string ascii;
  size_t i = 0;
  auto digits = [&] {
    const size_t from = i;
    while (i < text.size() && text[i] >= u'0' && text[i] <= u'9') ascii += static_cast<char>(text[i++]);
    return i > from;
  };
  if (text[i] == u'-') ascii += static_cast<char>(text[i++]);
  if (!digits()) return false;
  if (i < text.size() && text[i] == u'.') {
    ascii += static_cast<char>(text[i++]);
    if (!digits()) return false;
  }
  // Only the exact shape is taken: "1E+5" or "5." is refused here and left to HtStrToFloat by
  // GetFloat.
  if (i < text.size() && text[i] == u'E') {
    ascii += static_cast<char>(text[i++]);
    if (i < text.size() && text[i] == u'-') ascii += static_cast<char>(text[i++]);
    if (!digits()) return false;
  }
  if (i != text.size()) return false;
  const auto [ptr, ec] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
  // Out of range ("1E999") is not a text SetFloat writes either.
  return ec == std::errc() && ptr == ascii.data() + ascii.size();
}

}  // namespace

double THtNode::GetFloat(std::u16string_view Name) const {
  const String value = GetAttribute(Name);
  double result;
  if (ReadGeneralFloat(value, result)) return result;
  return HtStrToFloat(value);
}

void THtNode::SetAttrF(std::u16string_view Name, double Value) { SetAttr(Name, HtFormatFloat(u"0.##", Value)); }

void THtNode::SetFloat(std::u16string_view Name, double Value) {
  // The general form with 15 significant digits: plain from 1e-5 on while at most 15
  // digits stand before the point, else "1.5E-7" / "1E20". The digits are rounded
  // first, so 999999999999999.9 becomes "1E15" rather than a 21-digit text.
  std::string text;
  if (std::isnan(Value)) {
    text = "NAN";
  } else if (std::isinf(Value)) {
    text = Value < 0 ? "-INF" : "INF";
  } else if (Value == 0) {
    // Covers negative zero too, which loses its sign.
    text = "0";
  } else {
    char buffer[64];
    // One digit before the point and 14 after make the 15 significant digits, and the exponent
    // already reflects the rounding.
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, Value, std::chars_format::scientific, 14);
    const std::string s(buffer, r.ptr);
    const size_t e = s.find('e');
    const int exponent = std::stoi(s.substr(e + 1));
    std::string digits;
    for (size_t i = 0; i < e; ++i)
      if (s[i] >= '0' && s[i] <= '9') digits += s[i];
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    if (Value < 0) text = "-";
    if (exponent < 15 && std::fabs(Value) >= 1e-5) {
      if (exponent >= 0) {
        const size_t whole = static_cast<size_t>(exponent) + 1;
        text += digits.substr(0, whole);
        // Digits stripped as trailing zeros are restored: 1500 has digits "15" and exponent 3, so
        // two zeros are added. 12.5 has "125" and exponent 1 and is split after two digits.
        if (digits.size() < whole) text.append(whole - digits.size(), '0');
        else if (digits.size() > whole) text += "." + digits.substr(whole);
      } else {
        // 0.00001234 has exponent -5, so four zeros go between the point and "1234".
        text += "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
      }
    } else {
      text += digits[0];
      if (digits.size() > 1) text += "." + digits.substr(1);
      text += "E" + std::to_string(exponent);
    }
  }
  SetAttr(Name, AsciiText(text));
}

bool THtNode::GetAttrB(std::u16string_view Name) const {
  const String value = GetAttribute(Name);
  // The comparison is exact, so "TRUE" and "yes" are false, like an absent attribute.
  return value == u"1" || value == u"true" || value == u"on";
}

void THtNode::SetAttrB(std::u16string_view Name, bool Value) { SetAttr(Name, Value ? u"1" : u"0"); }

double THtNode::GetDate(std::u16string_view Name) const {
  const String value = GetAttribute(Name);
  // Empty text gives 0, the same number as the date 1899-12-30.
  return value.empty() ? 0 : HtStrToDateTime(value, u"yyyy-mm-dd");
}

double THtNode::GetTime(std::u16string_view Name) const {
  const String value = GetAttribute(Name);
  return value.empty() ? 0 : HtStrToDateTime(value, u"hh:nn:ss");
}

double THtNode::GetDateTime(std::u16string_view Name) const {
  const String value = GetAttribute(Name);
  return value.empty() ? 0 : HtStrToDateTime(value, u"yyyy-mm-dd hh:nn:ss");
}

void THtNode::SetDate(std::u16string_view Name, double Value) { SetAttr(Name, DateText(Decode(Value))); }

void THtNode::SetTime(std::u16string_view Name, double Value) { SetAttr(Name, TimeText(Decode(Value))); }

void THtNode::SetDateTime(std::u16string_view Name, double Value) {
  // Decoded once for both halves, so a time rounded up to midnight also moves the date.
  const DateParts parts = Decode(Value);
  SetAttr(Name, DateText(parts) + u"T" + TimeText(parts));
}

}  // namespace vyk
