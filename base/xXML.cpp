// The node model: tree operations, lookups, typed values and copies.
#include "base/xXML.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "base/Tokens.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/NumberFormat.h"

namespace base {

namespace {

const TCharSet kPathDelims{'\\'};
const TCharSet kEnumValueDelims{' ', ',', ';'};
const TCharSet kEnumNameDelims{',', ';'};

bool SameName(std::string_view a, std::string_view b) { return platform::AnsiSameText(a, b); }

// Drops everything up to and including the space at both ends.
std::string TrimBlanks(std::string_view s) {
  size_t start = 0, end = s.size();
  while (start < end && static_cast<unsigned char>(s[start]) <= ' ') ++start;
  while (end > start && static_cast<unsigned char>(s[end - 1]) <= ' ') --end;
  return std::string(s.substr(start, end - start));
}

String TrimBlanks(std::u16string_view s) {
  size_t start = 0, end = s.size();
  while (start < end && s[start] <= u' ') ++start;
  while (end > start && s[end - 1] <= u' ') --end;
  return String(s.substr(start, end - start));
}

// Decimal (or "$"/"0x" hexadecimal) 32-bit integer; leading blanks allowed.
bool ParseInt32(std::string_view s, int32_t& out) {
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
  int base = 10;
  if (i < s.size() && s[i] == '$') {
    base = 16;
    ++i;
  } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  if (i >= s.size()) return false;
  uint64_t value = 0;
  auto [ptr, ec] = std::from_chars(s.data() + i, s.data() + s.size(), value, base);
  if (ec != std::errc() || ptr != s.data() + s.size()) return false;
  if (base == 10) {
    if (value > (negative ? 2147483648ull : 2147483647ull)) return false;
    out = negative ? static_cast<int32_t>(-static_cast<int64_t>(value)) : static_cast<int32_t>(value);
  } else {
    if (value > 0xFFFFFFFFull) return false;
    // Negated in unsigned arithmetic: "-$80000000" wraps to itself instead of overflowing.
    const uint32_t bits = static_cast<uint32_t>(value);
    out = static_cast<int32_t>(negative ? 0u - bits : bits);
  }
  return true;
}

bool SameStripped(std::string_view a, std::string_view b) {
  return platform::AnsiSameText(StripAmpersands(a), StripAmpersands(b));
}

// Values compare as Unicode text: through the code page two different Cyrillic
// values would both be question marks, and equal.
bool SameStrippedValue(std::u16string_view a, std::u16string_view b) {
  return platform::SameText(StripAmpersands(a), StripAmpersands(b));
}

// Lines of "name=value" text: CR, LF or both end a line.
std::vector<std::u16string_view> SplitLines(std::u16string_view text) {
  std::vector<std::u16string_view> lines;
  size_t start = 0;
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == u'\r' || text[i] == u'\n') {
      if (i > start) lines.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  return lines;
}

std::vector<std::string> EnumNameList(std::string_view enumNames) {
  std::vector<std::string> names;
  int n = TokenCount(enumNames, kEnumNameDelims);
  for (int i = 1; i <= n; ++i) names.push_back(TrimBlanks(GetToken(enumNames, i, kEnumNameDelims)));
  return names;
}

int EnumPosition(const std::vector<std::string>& names, std::string_view word) {
  for (size_t i = 0; i < names.size(); ++i) {
    if (SameName(names[i], word)) return static_cast<int>(i);
  }
  return -1;
}

// Proleptic Gregorian calendar, days relative to 1970-01-01 (H. Hinnant's algorithms).
constexpr int64_t kUnixEpochAsDateTime = 25569;

void CivilFromDays(int64_t z, int& y, int& m, int& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(yoe + era * 400 + (m <= 2 ? 1 : 0));
}

int64_t DaysFromCivil(int y, int m, int d) {
  y -= m <= 2 ? 1 : 0;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

bool ReadDigits(std::string_view s, int& out) {
  if (s.empty()) return false;
  auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && ptr == s.data() + s.size();
}

// "mmddyy"; two-digit years below 50 are 20yy, the rest 19yy.
bool ReadDatePart(std::string_view s, double& date) {
  if (s.size() != 6) return false;
  int m, d, y;
  if (!ReadDigits(s.substr(0, 2), m) || !ReadDigits(s.substr(2, 2), d) || !ReadDigits(s.substr(4, 2), y)) return false;
  y += y < 50 ? 2000 : 1900;
  if (m < 1 || m > 12 || d < 1 || d > 31) return false;
  int64_t days = DaysFromCivil(y, m, d);
  int yy, mm, dd;
  CivilFromDays(days, yy, mm, dd);
  if (mm != m || dd != d) return false;  // e.g. 02/30
  date = static_cast<double>(days + kUnixEpochAsDateTime);
  return true;
}

// "hh:nn" or "hh:nn:ss".
bool ReadTimePart(std::string_view s, double& time) {
  int parts[3] = {0, 0, 0};
  int count = 0;
  size_t start = 0;
  for (size_t i = 0; i <= s.size(); ++i) {
    if (i == s.size() || s[i] == ':') {
      if (count == 3 || !ReadDigits(s.substr(start, i - start), parts[count])) return false;
      ++count;
      start = i + 1;
    }
  }
  if (count < 2 || parts[0] > 23 || parts[1] > 59 || parts[2] > 59) return false;
  time = (parts[0] * 3600 + parts[1] * 60 + parts[2]) / 86400.0;
  return true;
}

double Today() {
  using namespace std::chrono;
  auto days = duration_cast<duration<int64_t, std::ratio<86400>>>(system_clock::now().time_since_epoch()).count();
  return static_cast<double>(days + kUnixEpochAsDateTime);
}

}  // namespace

EListError::EListError(int index)
    : platform::Exception(platform::AsciiToString("List index out of bounds (" + std::to_string(index) + ")")) {}

// ---- TStrAttrHash ----

void TStrAttrHash::Grow() {
  size_t cap = FList.capacity();
  if (FList.size() < cap) return;
  size_t delta = cap > 64 ? cap / 4 : (cap > 8 ? 16 : 4);
  FList.reserve(cap + delta);
}

void TStrAttrHash::Put(std::string_view name, std::u16string_view value) {
  if (TAttrRec* rec = GetAttr(name)) {
    rec->Value = value;
    return;
  }
  Add(name, value);
}

void TStrAttrHash::Add(std::string_view name, std::u16string_view value) {
  Grow();
  FList.push_back(TAttrRec{std::string(name), String(value)});
}

String TStrAttrHash::Get(std::string_view name) const {
  const TAttrRec* rec = GetAttr(name);
  return rec ? rec->Value : String();
}

TAttrRec* TStrAttrHash::GetAttr(std::string_view name) {
  for (TAttrRec& rec : FList) {
    if (SameName(rec.Name, name)) return &rec;
  }
  return nullptr;
}

const TAttrRec* TStrAttrHash::GetAttr(std::string_view name) const {
  return const_cast<TStrAttrHash*>(this)->GetAttr(name);
}

// ---- lists and enumerators ----

TxmlNodeList::TxmlNodeList(TxmlNode* parent, std::string_view name, bool recurse) {
  if (parent) Collect(parent, name, recurse);
}

void TxmlNodeList::Collect(TxmlNode* parent, std::string_view name, bool recurse) {
  for (int i = 0; i < parent->Count(); ++i) {
    TxmlNode* child = parent->GetNodes(i);
    if (child->IsName(name)) FNodes.push_back(child);
    if (recurse) Collect(child, name, recurse);
  }
}

TxmlNode* TxmlNodeList::GetNode(int index) const {
  if (index < 0 || index >= Count()) throw EListError(index);
  return FNodes[static_cast<size_t>(index)];
}

bool TxmlNodeList::TxmlNodeListEnumerator::MoveNext() {
  if (FIndex + 1 >= FList->Count()) return false;
  ++FIndex;
  return true;
}

bool TxmlNodeEnumerator::MoveNext() {
  if (FIndex + 1 >= FNode->Count()) return false;
  ++FIndex;
  return true;
}

TxmlNode* TxmlNodeEnumerator::GetCurrent() const { return FNode->GetNodes(FIndex); }

// ---- TxmlNode: structure ----

TxmlNode::TxmlNode(TxmlNode* parent) {
  if (parent) {
    FValid = false;
    FParent = parent;
    parent->FNodes.emplace_back(this);
  }
}

TxmlNode::~TxmlNode() = default;

void TxmlNode::Clear() { FNodes.clear(); }

TxmlNode* TxmlNode::GetNodes(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return FNodes[static_cast<size_t>(index)].get();
}

TxmlNode* TxmlNode::Add() {
  TxmlNode* node = new TxmlNode(this);
  node->FValid = true;
  return node;
}

TxmlNode* TxmlNode::Add(std::string_view name) {
  TxmlNode* node = new TxmlNode(this);
  node->FName = name;
  return node;
}

TxmlNode* TxmlNode::Add(TxmlNode* node) {
  if (node) node->SetParent(this);
  return node;
}

TxmlNode* TxmlNode::Insert(int index) {
  index = std::clamp(index, 0, Count());
  auto node = std::make_unique<TxmlNode>();
  node->FParent = this;
  TxmlNode* raw = node.get();
  FNodes.insert(FNodes.begin() + index, std::move(node));
  return raw;
}

TxmlNode* TxmlNode::OpenNode(std::string_view nodeName) {
  TxmlNode* node = Find(nodeName);
  return node ? node : Add(nodeName);
}

void TxmlNode::Detach() {
  if (!FParent) return;
  auto& siblings = FParent->FNodes;
  auto it = std::find_if(siblings.begin(), siblings.end(), [this](const auto& p) { return p.get() == this; });
  if (it != siblings.end()) {
    it->release();
    siblings.erase(it);
  }
  FParent = nullptr;
}

void TxmlNode::SetParent(TxmlNode* value) {
  // A node cannot become its own descendant.
  for (TxmlNode* p = value; p; p = p->FParent) {
    if (p == this) return;
  }
  Detach();
  if (value) {
    FParent = value;
    value->FNodes.emplace_back(this);
  }
}

void TxmlNode::Delete(int index) {
  if (index < 0 || index >= Count()) throw EListError(index);
  FNodes.erase(FNodes.begin() + index);
}

void TxmlNode::Delete(TxmlNode* node) {
  auto it = std::find_if(FNodes.begin(), FNodes.end(), [node](const auto& p) { return p.get() == node; });
  if (it != FNodes.end()) FNodes.erase(it);
}

void TxmlNode::Delete(std::string_view name) {
  if (TxmlNode* node = Find(name)) Delete(node);
}

void TxmlNode::Remove() {
  if (FParent) {
    FParent->Delete(this);  // frees this node: nothing may follow
    return;
  }
  Clear();
  FAttr.reset();
}

void TxmlNode::Move(int from, int to) {
  if (from < 0 || from >= Count()) throw EListError(from);
  if (to < 0 || to >= Count()) throw EListError(to);
  auto node = std::move(FNodes[static_cast<size_t>(from)]);
  FNodes.erase(FNodes.begin() + from);
  FNodes.insert(FNodes.begin() + to, std::move(node));
}

void TxmlNode::Exchange(int index1, int index2) {
  if (index1 < 0 || index1 >= Count()) throw EListError(index1);
  if (index2 < 0 || index2 >= Count()) throw EListError(index2);
  std::swap(FNodes[static_cast<size_t>(index1)], FNodes[static_cast<size_t>(index2)]);
}

TxmlNode* TxmlNode::GetNextSibling() const {
  if (!FParent) return nullptr;
  return FParent->GetNodes(Index() + 1);
}

TxmlNode* TxmlNode::GetPrevSibling() const {
  if (!FParent) return nullptr;
  int i = Index();
  return i > 0 ? FParent->GetNodes(i - 1) : nullptr;
}

int TxmlNode::Index(bool sameName) const {
  if (!FParent) return -1;
  int same = 0;
  for (int i = 0; i < FParent->Count(); ++i) {
    const TxmlNode* sibling = FParent->FNodes[static_cast<size_t>(i)].get();
    if (sibling == this) return sameName ? same : i;
    if (SameName(sibling->FName, FName)) ++same;
  }
  return -1;
}

std::string TxmlNode::Path() const {
  std::string path = FName;
  for (const TxmlNode* p = FParent; p; p = p->FParent) path = p->FName + "\\" + path;
  return path;
}

bool TxmlNode::IsName(std::string_view name) const { return SameName(FName, name); }

bool TxmlNode::Check() const {
  for (const auto& child : FNodes) {
    if (!child || child->FParent != this || !child->Check()) return false;
  }
  return true;
}

// ---- lookups ----

TxmlNode* TxmlNode::FindNode(std::string_view nodeName, TFindNodeOptions options) {
  if (nodeName.empty()) return this;
  for (const auto& child : FNodes) {
    if (child->IsName(nodeName)) return child.get();
  }
  if (options & fnRecursive) {
    for (const auto& child : FNodes) {
      if (TxmlNode* hit = child->FindNode(nodeName, options)) return hit;
    }
  }
  return nullptr;
}

TxmlNode* TxmlNode::FindNode(std::string_view nodeName, int& index) {
  for (int i = std::max(index + 1, 0); i < Count(); ++i) {
    if (FNodes[static_cast<size_t>(i)]->IsName(nodeName)) {
      index = i;
      return FNodes[static_cast<size_t>(i)].get();
    }
  }
  return nullptr;
}

bool TxmlNode::SameAttrs(TxmlNode* node, std::string_view attrName) {
  Prepare();
  node->Prepare();
  if (!attrName.empty()) {
    return SameStrippedValue(GetValues(attrName), node->GetValues(attrName));
  }
  int mine = FAttr ? FAttr->Count() : 0;
  int theirs = node->FAttr ? node->FAttr->Count() : 0;
  if (mine != theirs) return false;
  for (int i = 0; i < theirs; ++i) {
    const TAttrRec& rec = node->FAttr->GetItem(i);
    const TAttrRec* own = FAttr->GetAttr(rec.Name);
    if (!own || !SameStrippedValue(own->Value, rec.Value)) return false;
  }
  return true;
}

TxmlNode* TxmlNode::FindNode(const TxmlNode* node, std::string_view attrName) {
  if (!node) return nullptr;
  for (const auto& child : FNodes) {
    if (SameStripped(child->FName, node->FName) && child->SameAttrs(const_cast<TxmlNode*>(node), attrName)) {
      return child.get();
    }
  }
  return nullptr;
}

bool TxmlNode::MatchValues(std::u16string_view attrLines) {
  for (std::u16string_view line : SplitLines(attrLines)) {
    size_t eq = line.find(u'=');
    const std::string name = platform::StringToAnsi(line.substr(0, eq));
    std::u16string_view value = eq == line.npos ? std::u16string_view() : line.substr(eq + 1);
    if (!SameStrippedValue(GetValues(name), value)) return false;
  }
  return true;
}

TxmlNode* TxmlNode::FindNodeByAttrLines(std::string_view nodeName, std::u16string_view attrLines) {
  for (const auto& child : FNodes) {
    if (child->IsName(nodeName) && child->MatchValues(attrLines)) return child.get();
  }
  return nullptr;
}

TxmlNode* TxmlNode::FindNodeByAttr(std::string_view nodeName, std::string_view attr, std::u16string_view value) {
  for (const auto& child : FNodes) {
    if (!nodeName.empty() && !child->IsName(nodeName)) continue;
    if (SameStrippedValue(child->GetValues(attr), value)) return child.get();
  }
  return nullptr;
}

TxmlNode* TxmlNode::FindNodeByAttr2(std::string_view nodeName, std::string_view attr, std::u16string_view value) {
  const String line = platform::AnsiToString(attr) + u"=" + String(value);
  for (const auto& child : FNodes) {
    if (!nodeName.empty() && !child->IsName(nodeName)) continue;
    if (child->MatchValues(line)) return child.get();
  }
  return nullptr;
}

TxmlNode* TxmlNode::FindNodeByAttrRecursive(std::string_view nodeName, std::string_view attr,
                                            std::u16string_view value) {
  if (TxmlNode* hit = FindNodeByAttr2(nodeName, attr, value)) return hit;
  for (const auto& child : FNodes) {
    if (TxmlNode* hit = child->FindNodeByAttrRecursive(nodeName, attr, value)) return hit;
  }
  return nullptr;
}

TxmlNode* TxmlNode::GetNode(std::string_view nodePath, bool create) {
  TxmlNode* node = this;
  int count = TokenCount(nodePath, kPathDelims);
  for (int i = 1; i <= count; ++i) {
    std::string name = GetToken(nodePath, i, kPathDelims);
    TxmlNode* next = node->Find(name);
    if (!next) {
      if (!create) return nullptr;
      next = node->Add();
      next->FName = name;
    }
    node = next;
  }
  return node;
}

TxmlNode* TxmlNode::GetNodeAttr(std::string_view nodePath, std::string_view attr, std::u16string_view value) {
  TxmlNode* node = this;
  int count = TokenCount(nodePath, kPathDelims);
  for (int i = 1; i < count; ++i) {
    node = node->Find(GetToken(nodePath, i, kPathDelims));
    if (!node) return nullptr;
  }
  std::string last = count > 0 ? GetToken(nodePath, count, kPathDelims) : std::string();
  for (const auto& child : node->FNodes) {
    if (!last.empty() && !child->IsName(last)) continue;
    if (platform::SameText(child->GetValues(attr), value)) return child.get();
  }
  return nullptr;
}

// ---- values ----

void TxmlNode::Prepare() {
  if (FPrepared) return;
  FPrepared = true;
  FValue = TrimBlanks(XmlDecodeValue(XmlCodePageText(FValue)));
  if (FAttr) {
    for (int i = 0; i < FAttr->Count(); ++i) {
      TAttrRec& rec = FAttr->GetItem(i);
      rec.Value = XmlDecodeValue(XmlCodePageText(TrimBlanks(rec.Value)));
    }
  }
}

String TxmlNode::GetValue() {
  Prepare();
  return FValue;
}

String TxmlNode::GetValues(std::string_view name) {
  Prepare();
  return FAttr ? FAttr->Get(name) : String();
}

void TxmlNode::SetValues(std::string_view name, std::u16string_view value) {
  Prepare();
  if (!FAttr) FAttr = std::make_unique<TStrAttrHash>();
  FAttr->Put(name, value);
}

bool TxmlNode::ValueExists(std::string_view name) const { return FAttr && FAttr->GetAttr(name) != nullptr; }

std::string TxmlNode::AttrText() {
  Prepare();
  std::string text;
  if (!FAttr) return text;
  for (int i = 0; i < FAttr->Count(); ++i) {
    const TAttrRec& rec = FAttr->GetItem(i);
    if (i > 0) text += ' ';
    text += rec.Name + "=\"" + XmlEscapeValue(rec.Value) + "\"";
  }
  return text;
}

bool TxmlNode::GetValueBool(std::string_view name) {
  std::string text = platform::StringToAnsi(GetValues(name));
  int32_t number;
  if (ParseInt32(text, number)) return number != 0;
  return TextEquals(std::string_view(text), std::string_view("True"));
}

void TxmlNode::SetValueBool(std::string_view name, bool value) { SetValues(name, value ? u"1" : u"0"); }

int32_t TxmlNode::GetValueInt(std::string_view name) {
  int32_t number = 0;
  return ParseInt32(platform::StringToAnsi(GetValues(name)), number) ? number : 0;
}

void TxmlNode::SetValueInt(std::string_view name, int32_t value) {
  SetValues(name, platform::AsciiToString(std::to_string(value)));
}

double TxmlNode::GetValueDouble(std::string_view name) {
  double value = 0;
  // The fixed English locale already reads a point; there is no second reading to try.
  return platform::ParseFloatInvariant(TrimBlanks(platform::StringToAnsi(GetValues(name))), value) ? value : 0.0;
}

void TxmlNode::SetValueDouble(std::string_view name, double value) {
  SetValues(name, platform::AsciiToString(platform::FormatFloatInvariant(value)));
}

double TxmlNode::GetValueDate(std::string_view name) {
  std::string text = TrimBlanks(platform::StringToAnsi(GetValues(name)));
  size_t blank = text.find(' ');
  std::string datePart, timePart;
  if (blank != std::string::npos) {
    datePart = text.substr(0, blank);
    timePart = TrimBlanks(std::string_view(text).substr(blank + 1));
  } else if (text.find(':') != std::string::npos) {
    timePart = text;
  } else {
    datePart = text;
  }
  double date = 0, time = 0;
  if (blank != std::string::npos || !datePart.empty() || timePart.empty()) {
    if (!ReadDatePart(datePart, date)) date = Today();
  }
  if (!timePart.empty() && !ReadTimePart(timePart, time)) time = 0;
  return date + time;
}

void TxmlNode::SetValueDate(std::string_view name, double value) {
  double days = std::trunc(value);
  int64_t ms = std::llround(std::fabs(value - days) * 86400000.0);
  ms = std::min<int64_t>(ms, 86399999);
  int64_t secs = ms / 1000;
  char timeText[16];
  std::snprintf(timeText, sizeof timeText, "%02d:%02d:%02d", static_cast<int>(secs / 3600),
                static_cast<int>(secs / 60 % 60), static_cast<int>(secs % 60));
  std::string text;
  if (days == 0) {
    text = timeText;
  } else {
    int y, m, d;
    CivilFromDays(static_cast<int64_t>(days) - kUnixEpochAsDateTime, y, m, d);
    char dateText[16];
    std::snprintf(dateText, sizeof dateText, "%02d%02d%02d", m, d, ((y % 100) + 100) % 100);
    text = dateText;
    if (value != days) text += std::string(" ") + timeText;
  }
  SetValues(name, platform::AsciiToString(text));
}

uint64_t TxmlNode::GetEnumValue(std::string_view name, std::string_view enumNames, uint64_t defaultValue) {
  std::string text = platform::StringToAnsi(GetValues(name));
  if (text.empty()) return defaultValue;
  std::string_view inner = text;
  if (!inner.empty() && (inner.front() == '(' || inner.front() == '[' || inner.front() == '{')) inner.remove_prefix(1);
  if (!inner.empty() && (inner.back() == ')' || inner.back() == ']' || inner.back() == '}')) inner.remove_suffix(1);
  std::vector<std::string> names = EnumNameList(enumNames);
  uint64_t result = 0;
  int count = TokenCount(inner, kEnumValueDelims);
  for (int i = 1; i <= count; ++i) {
    int pos = EnumPosition(names, GetToken(inner, i, kEnumValueDelims));
    if (pos >= 0 && pos < 64) result |= uint64_t{1} << pos;
  }
  return result;
}

void TxmlNode::SetEnumValue(std::string_view name, std::string_view enumNames, uint64_t value) {
  std::vector<std::string> names = EnumNameList(enumNames);
  std::string text = "[";
  bool first = true;
  for (size_t i = 0; i < 64 && i < names.size(); ++i) {
    if (!(value & (uint64_t{1} << i))) continue;
    if (!first) text += ',';
    text += names[i];
    first = false;
  }
  text += ']';
  SetValues(name, platform::AnsiToString(text));
}

uint32_t TxmlNode::GetOrdValue(std::string_view name, std::string_view enumNames, uint32_t defaultValue) {
  std::string text = TrimBlanks(platform::StringToAnsi(GetValues(name)));
  if (text.empty()) return defaultValue;
  int pos = EnumPosition(EnumNameList(enumNames), text);
  return pos >= 0 ? static_cast<uint32_t>(pos) : defaultValue;
}

void TxmlNode::SetOrdValue(std::string_view name, std::string_view enumNames, uint32_t value) {
  std::vector<std::string> names = EnumNameList(enumNames);
  SetValues(name, value < names.size() ? platform::AnsiToString(names[value]) : String());
}

void TxmlNode::ReadList(std::vector<String>& strings) {
  for (const auto& child : FNodes) strings.push_back(child->GetValue());
}

void TxmlNode::WriteList(const std::vector<String>& strings, int count) {
  Clear();
  size_t n = strings.size();
  if (count > 0) n = std::min(n, static_cast<size_t>(count));
  for (size_t i = 0; i < n; ++i) {
    TxmlNode* item = Add("Item");
    // Prepared first, so the line is kept as it is (no entity decoding of our own text).
    item->Prepare();
    item->FValue = strings[i];
  }
}

// ---- copies ----

void TxmlNode::CopyInto(TxmlNode* target) {
  target->FName = FName;
  target->FValue = FValue;
  target->FPrepared = FPrepared;
  target->FNodeType = FNodeType;
  target->FValid = FValid;
  target->FAttr = FAttr ? std::make_unique<TStrAttrHash>(*FAttr) : nullptr;
  for (const auto& child : FNodes) child->CopyInto(target->Add());
}

void TxmlNode::CopyNode(TxmlNode* node, bool addNode) {
  if (!node) return;
  if (!addNode) {
    const int count = node->Count();
    for (int i = 0; i < count && i < node->Count(); ++i) CopyNode(node->GetNodes(i), true);
    return;
  }
  TxmlNode* target = FindNodeByAttr(node->FName, "Name", node->GetValues("Name"));
  if (!target) target = Add(node->FName);
  if (target == node) return;
  target->FPrepared = node->FPrepared;
  target->FNodeType = node->FNodeType;
  if (node->FAttr) {
    target->FAttr = std::make_unique<TStrAttrHash>(*node->FAttr);
  } else {
    target->FAttr.reset();
  }
  target->FValue = node->FValue;
  const int count = node->Count();
  for (int i = 0; i < count && i < node->Count(); ++i) target->CopyNode(node->GetNodes(i), true);
}

void TxmlNode::Assign(TxmlNode* node) {
  if (!node || node == this) return;
  // Copy first: node may live inside the subtree about to be freed.
  TxmlNode copy;
  node->CopyInto(&copy);
  Clear();
  FName = std::move(copy.FName);
  FValue = std::move(copy.FValue);
  FPrepared = copy.FPrepared;
  FNodeType = copy.FNodeType;
  FAttr = std::move(copy.FAttr);
  while (copy.Count() > 0) copy.GetNodes(0)->SetParent(this);
}

void TxmlNode::Merge(TxmlNode* node, std::string_view attrName) {
  if (!node || node == this) return;
  int i = 0;
  while (i < node->Count()) {
    TxmlNode* child = node->GetNodes(i);
    if (TxmlNode* existing = FindNode(child, attrName)) {
      existing->Merge(child, attrName);
      ++i;
    } else {
      child->SetParent(this);  // leaves node's list: the next child moves up to i
    }
  }
}

void TxmlNode::AddFile(const String& fileName, std::string_view attrName) {
  std::unique_ptr<TxmlNode> root = LoadXmlRoot(fileName);
  Merge(root.get(), attrName);
}

void TxmlNode::LoadFromFile(const String& fileName, std::string_view) {
  TxmlParser parser(this);
  parser.LoadFromFile(fileName);
}

std::shared_ptr<TxmlNodeList> TxmlNode::List(std::string_view name, bool recurse) {
  return std::make_shared<TxmlNodeList>(this, name, recurse);
}

String TxmlNode::OutDentValue() {
  const String value = TrimCharArray(std::u16string_view(GetValue()), std::u16string_view(u"\r\n"));
  std::vector<String> lines;
  size_t start = 0;
  for (size_t i = 0; i <= value.size(); ++i) {
    if (i == value.size() || value[i] == u'\r' || value[i] == u'\n') {
      lines.push_back(value.substr(start, i - start));
      if (i + 1 < value.size() && value[i] == u'\r' && value[i + 1] == u'\n') ++i;
      start = i + 1;
    }
  }
  size_t indent = 0;
  if (!lines.empty()) {
    while (indent < lines[0].size() && lines[0][indent] == u' ') ++indent;
  }
  String out;
  for (const String& line : lines) out += line.substr(std::min(indent, line.size())) + u"\r\n";
  return out;
}

void TxmlNode::Sort(std::string_view, bool) {}

// ---- free functions ----

namespace {

template <class Char>
std::basic_string<Char> StripAmpersandsOf(std::basic_string_view<Char> text) {
  std::basic_string<Char> out;
  bool removed = false;
  for (Char c : text) {
    if (c == Char('&') && !removed) {
      removed = true;
      continue;
    }
    out += c;
    removed = false;
  }
  return out;
}

}  // namespace

std::string StripAmpersands(std::string_view text) { return StripAmpersandsOf(text); }
String StripAmpersands(std::u16string_view text) { return StripAmpersandsOf(text); }

bool IsBlankText(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c == ' '; });
}

}  // namespace base
