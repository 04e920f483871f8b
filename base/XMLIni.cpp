/*
 * Stores settings as attributes of elements in an XML tree and moves a current element, FNode,
 * about that tree by key paths. Callers open a key first; the value methods then work on FNode,
 * and the typed ones convert to and from text around DoReadString and DoWriteString. FRoot is the
 * top of the tree, and FOwnedRoot is set only when the store loaded the tree itself, so views on
 * other trees must not outlive them. Changes stay in memory until DoFlush writes them to the
 * stream or file. The interface methods run inside Boundary, so a failed precondition reaches the
 * caller as a status and not as an exception.
 */
#include "base/XMLIni.h"

#include <cerrno>
#include <filesystem>
#include <iostream>
#include <vector>

#include "base/Tokens.h"
#include "base/XMLImpl.h"
#include "base/xXML.h"
#include "platform/rtl/CodePage.h"

namespace base {

namespace {

using platform::StringToAnsi;

// Only the backslash separates keys; a "/" in a path stays part of the element name.
const TCharSet kKeyDelims{'\\'};
constexpr char16_t kOpenKeyMessage[] = u"Open key before writing";

// Runs an operation at the interface boundary: any exception becomes E_UNEXPECTED.
template <typename F>
HRESULT Boundary(F&& operation) {
  // The catch takes exceptions of any type and drops their text. A result argument may be
  // unchanged or half set when the status is not S_OK, so callers test the status before they read
  // it.
  try {
    operation();
    return S_OK;
  } catch (...) {
    return E_UNEXPECTED;
  }
}

// The store's list text: lines end at CR LF, LF or CR; a final line break adds no line.
std::vector<String> ListLines(std::u16string_view text) {
  std::vector<String> lines;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'\r' || text[i] == u'\n') {
      lines.emplace_back(text.substr(start, i - start));
      // Steps over the LF of a CR LF pair so that it does not end a second, empty line. "a\r\nb"
      // ends the first line at index 1, skips index 2 and goes on at 3, which gives "a" and "b".
      if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
      start = i + 1;
    }
  }
  // Text after the last break is a line of its own; when the text ends in a break, start equals
  // the size and nothing is added.
  if (start < text.size()) lines.emplace_back(text.substr(start));
  return lines;
}

// Everything up to U+0020 counts as blank, CR, LF and tab included, so empty lines at either end
// go as well.
String TrimBlanks(std::u16string_view s) {
  while (!s.empty() && s.front() <= u' ') s.remove_prefix(1);
  while (!s.empty() && s.back() <= u' ') s.remove_suffix(1);
  return String(s);
}

}  // namespace

TXMLIni::TXMLIni(const String& fileName) {
  // The status alone would tell the user of a file refused for its size nothing
  // more than "Catastrophic failure".
  String tooLarge;
  const HRESULT hr = Boundary([&] {
    try {
      DoSetFileName(fileName);
    } catch (const platform::EInOutError& e) {
      // The message is saved here because Boundary loses it; the rethrow makes sure that hr still
      // shows a failure.
      if (e.ErrorCode == EFBIG) tooLarge = e.Message();
      throw;
    }
  });
  // Must come before OleCheck, which would raise the same status with only the general text.
  if (!tooLarge.empty()) throw EOleStatusError(tooLarge, hr);
  OleCheck(hr);
}

// The stream is borrowed and must outlive its use here: DoFlush writes to it, and DoSetFileName
// flushes to it once more before letting it go. Parsing runs outside Boundary, so its exceptions
// leave the constructor as they are.
TXMLIni::TXMLIni(std::iostream& stream) : FStream(&stream) {
  FOwnedRoot = std::make_unique<TxmlNode>();
  FOwnedRoot->SetName("Root");
  FRoot = FNode = FOwnedRoot.get();
  TxmlParser parser(FRoot);
  parser.LoadFromStream(stream);
}

// Takes over the other store's file name and current key too, so Flush on this view writes the
// shared tree to the same file. The other store must keep its tree alive: a Reload or a change of
// file there frees the nodes this view points to.
TXMLIni::TXMLIni(IXMLIni& other) {
  IXMLNodePtr root, current;
  OleCheck(other.GetRoot(root));
  OleCheck(other.GetCurrent(current));
  OleCheck(other.GetFileName(FFileName));
  FRoot = NodeOf(root);
  FNode = NodeOf(current);
}

// The given node is both top and current key, so RequireKey raises until a key below it is opened.
// With neither file name nor stream, Flush answers false.
TXMLIni::TXMLIni(TxmlNode* node) : FNode(node), FRoot(node) {}

// Defined here because the header only declares TxmlNode, and deleting FOwnedRoot needs the
// complete type.
TXMLIni::~TXMLIni() = default;

// ---- file ----

void TXMLIni::DoSetFileName(const String& value) {
  // Pending changes go to the old file or stream before the store turns to the new one.
  if (!FFileName.empty() || FStream) DoFlush();
  // Naming the file already in use amounts to a flush: the tree is not read again and the open key
  // stays open.
  if (value == FFileName && FRoot) return;
  // Read before letting the old tree go: a failed read leaves the store as it was,
  // its tree still tied to its old file (a later Flush must not put it in the new one).
  std::unique_ptr<TxmlNode> tree = LoadXmlRoot(value);
  FStream = nullptr;
  FFileName = value;
  FOwnedRoot = std::move(tree);
  // The old tree is gone by now, so the key must return to the new top; bookmarks and wrappers
  // taken earlier are no longer valid.
  FRoot = FNode = FOwnedRoot.get();
}

// False covers a read-only store, no tree, no target and a failed write alike; exceptions do not
// leave this method, which lets DoSetFileName go on.
bool TXMLIni::DoFlush() {
  if (FReadOnly) return false;
  try {
    if (!FRoot) return false;  // a null top node was set: nothing to write
    if (FStream) {
      // Reading to the end leaves the end and fail bits set, and with the fail bit tellg answers
      // -1; clearing comes first so that the position can be had.
      FStream->clear();
      // One position for reading and writing, as the stream had when it was read.
      std::streampos pos = FStream->tellg();
      if (pos != std::streampos(-1)) FStream->seekp(pos);
      FRoot->SaveToStream(*FStream, {}, kDefaultWriteOptions);
      FStream->flush();
      pos = FStream->tellp();
      // The read position follows the write position, so the next Flush begins where this one
      // ended.
      if (pos != std::streampos(-1)) FStream->seekg(pos);
      return true;
    }
    if (FFileName.empty()) return false;
    // The file's folder, with every missing parent.
    const std::filesystem::path folder = std::filesystem::path(platform::StringToUtf8(FFileName)).parent_path();
    // A bare file name has no folder part, and then there is nothing to create. An error here is
    // caught below and becomes false.
    if (!folder.empty()) std::filesystem::create_directories(folder);
    FRoot->SaveToFile(FFileName, {}, kDefaultWriteOptions);
    return true;
  } catch (...) {
    return false;  // a file that cannot be written leaves the tree in memory
  }
}

HRESULT TXMLIni::SetFileName(const String& value) {
  return Boundary([&] { DoSetFileName(value); });
}

HRESULT TXMLIni::GetFileName(String& result) {
  return Boundary([&] { result = FFileName; });
}

HRESULT TXMLIni::GetReadOnly(bool& result) {
  return Boundary([&] { result = FReadOnly; });
}

HRESULT TXMLIni::SetReadOnly(bool value) {
  return Boundary([&] { FReadOnly = value; });
}

HRESULT TXMLIni::Flush(bool& result) {
  return Boundary([&] { result = DoFlush(); });
}

// Gives up unsaved changes, as nothing is flushed first. The new tree is loaded before the old one
// is released, and the key returns to the top. A view becomes the owner of its own tree this way.
HRESULT TXMLIni::Reload() {
  return Boundary([&] {
    FStream = nullptr;
    std::unique_ptr<TxmlNode> tree = LoadXmlRoot(FFileName);
    FOwnedRoot = std::move(tree);
    FRoot = FNode = FOwnedRoot.get();
  });
}

HRESULT TXMLIni::Check(bool& result) {
  return Boundary([&] { result = FRoot && FRoot->Check(); });
}

HRESULT TXMLIni::AddItem() {
  return Boundary([] { throw platform::Exception(String(u"not implemented")); });
}

HRESULT TXMLIni::MergeFileName() {
  // Reads the file and keeps nothing of it: what a merge should do is still open.
  return Boundary([&] { LoadXmlRoot(FFileName); });
}

HRESULT TXMLIni::Sort() {
  return S_OK;
}

// ---- keys ----

HRESULT TXMLIni::SetKeyNode(const IXMLNodePtr& value) {
  // Null closes the key; until another is opened, RequireKey and RequireAnyKey raise.
  return Boundary([&] { FNode = NodeOf(value); });
}

HRESULT TXMLIni::GetKeyNode(IXMLNodePtr& result) {
  return Boundary([&] { result = WrapNode(FNode); });
}

HRESULT TXMLIni::GetCurrent(IXMLNodePtr& result) {
  return Boundary([&] { result = WrapNode(FNode); });
}

HRESULT TXMLIni::GetRoot(IXMLNodePtr& result) {
  return Boundary([&] { result = WrapNode(FRoot); });
}

// FNode is left where it was, so open a key by a path without a leading "\" to move into the new
// tree.
HRESULT TXMLIni::SetRoot(const IXMLNodePtr& value) {
  // A tree set this way is not ours; a tree we own stays alive until we die.
  return Boundary([&] { FRoot = NodeOf(value); });
}

HRESULT TXMLIni::GetBookmark(void*& result) {
  // The bookmark is the bare node pointer. It holds only while that node exists, so not across
  // Reload, a change of file or the deletion of its section.
  return Boundary([&] { result = FNode; });
}

HRESULT TXMLIni::SetBookmark(void* value) {
  // The cast checks nothing: pass back only what GetBookmark gave, or null to close the key.
  return Boundary([&] { FNode = static_cast<TxmlNode*>(value); });
}

void TXMLIni::RequireKey() const {
  // Single values may not be written to or read from the top element itself; the list methods use
  // RequireAnyKey and allow it.
  if (!FNode || FNode == FRoot) throw IniException(String(kOpenKeyMessage));
}

void TXMLIni::RequireAnyKey() const {
  if (!FNode) throw IniException(String(kOpenKeyMessage));
}

void TXMLIni::RequireTree() const {
  // Without a tree (a null top node was set) there is nothing to walk.
  if (!FRoot) throw IniException(String(u"No settings tree"));
}

// A leading "\" continues from the open key, other paths start at the top: with A\B open, "\C"
// means A\B\C and "C" means C below the top. An empty path opens the top itself.
bool TXMLIni::DoOpenKey(const String& key, bool canCreate, int32_t index) {
  RequireTree();
  // A relative path with no key open continues from the top.
  if (key.empty() || key[0] != u'\\' || !FNode) FNode = FRoot;
  const std::string path = StringToAnsi(key);
  const int count = TokenCount(path, kKeyDelims);
  TxmlNode* node = FNode;
  for (int i = 1; i <= count; ++i) {
    const std::string name = GetToken(path, i, kKeyDelims);
    TxmlNode* next;
    if (i == count) {
      // The index picks among elements of the same name at the last step only; parents on the way
      // are found by name alone.
      int position = index;
      next = node->FindNode(name, position);
    } else {
      next = node->Find(name);
    }
    if (!next) {
      if (!canCreate) {
        // A failed open closes the key, so a later read or write raises instead of landing in the
        // key that was open before.
        FNode = nullptr;
        return false;
      }
      next = node->Add();
      next->SetName(name);
    }
    node = next;
  }
  // Set only after the whole path was walked, so FNode does not rest on an element halfway.
  FNode = node;
  return true;
}

HRESULT TXMLIni::OpenKey(const String& key, bool canCreate, int32_t index, bool& result) {
  return Boundary([&] { result = DoOpenKey(key, canCreate, index); });
}

HRESULT TXMLIni::OpenKey(const String& key, const String& attrs, bool canCreate, bool& result) {
  return Boundary([&] {
    RequireTree();
    if (key.empty() || key[0] != u'\\' || !FNode) FNode = FRoot;
    // Remembered because FNode is cleared below, while a path with a leading "\" has to be walked
    // again from this same place.
    TxmlNode* start = FNode;
    const std::string path = StringToAnsi(key);
    const int count = TokenCount(path, kKeyDelims);
    TxmlNode* node = FNode;
    for (int i = 1; i <= count && node; ++i) {
      const std::string name = GetToken(path, i, kKeyDelims);
      // Only the last element has to match the attributes; the loop ends early when a parent is
      // missing.
      node = i == count ? node->FindNodeByAttrLines(name, attrs) : node->Find(name);
    }
    if (node) {
      FNode = node;
      result = true;
      return;
    }
    // Cleared before anything is created, so a path that names no element leaves no key open.
    FNode = nullptr;
    result = false;
    if (!canCreate) return;
    String trimmed = key;
    while (!trimmed.empty() && trimmed.back() == u'\\') trimmed.pop_back();
    const size_t slash = trimmed.rfind(u'\\');
    const String lastName = slash == String::npos ? trimmed : trimmed.substr(slash + 1);
    if (lastName.empty()) return;
    // For "\A\B\" the trimmed text is "\A\B", the last name "B" and the parent path "\A\". For a
    // plain "B" the parent path is empty, which opens the top.
    const String parentPath = trimmed.substr(0, trimmed.size() - lastName.size());
    FNode = start;
    result = DoOpenKey(parentPath, true, -1);
    TxmlNode* child = FNode->Add();
    child->SetName(StringToAnsi(lastName));
    // One attribute: the text before the first "=" names it, the text up to the
    // second "=" is its value.
    const size_t eq1 = attrs.find(u'=');
    // "id=7=x" gives the name "id" and the value "7". Without any "=" the whole text is the name
    // and the value stays empty.
    const String attrName = attrs.substr(0, eq1);
    String attrValue;
    if (eq1 != String::npos) {
      const size_t eq2 = attrs.find(u'=', eq1 + 1);
      attrValue = attrs.substr(eq1 + 1, eq2 == String::npos ? String::npos : eq2 - eq1 - 1);
    }
    child->SetValues(StringToAnsi(attrName), attrValue);
  });
}

// Unlike OpenKey it creates nothing and does not close the key on a miss: it stays on the deepest
// element found. If A exists without a child B, "A\B" answers false and leaves A open.
HRESULT TXMLIni::FindKey(const String& key, bool& result) {
  return Boundary([&] {
    RequireTree();
    if (key.empty() || key[0] != u'\\' || !FNode) FNode = FRoot;
    const std::string path = StringToAnsi(key);
    const int count = TokenCount(path, kKeyDelims);
    result = true;
    for (int i = 1; i <= count; ++i) {
      TxmlNode* next = FNode->Find(GetToken(path, i, kKeyDelims));
      if (!next) {
        result = false;
        return;
      }
      FNode = next;
    }
  });
}

HRESULT TXMLIni::MoveKey(const String& fromKey, const String& toKey, IXMLNodePtr& result) {
  return Boundary([&] {
    DoOpenKey(fromKey, true, -1);
    TxmlNode* a = FNode;
    // The first call has moved FNode, so a toKey with a leading "\" is taken from the fromKey
    // element and not from the key the caller had open. Both keys are created when missing.
    DoOpenKey(toKey, true, -1);
    TxmlNode* b = FNode;
    // Clearing B must not free A, and the top of the tree cannot move.
    for (TxmlNode* p = a; p; p = p->Parent()) {
      if (p == b) throw IniException(String(u"Cannot move a key into itself"));
    }
    if (a == FRoot) throw IniException(String(u"Cannot move the top of the tree"));
    b->Clear();
    if (TStrAttrHash* attrs = b->Attributes()) attrs->Clear();
    if (b->Parent() != a->Parent()) b->SetParent(a->Parent());
    const std::string nameA = a->Name();
    a->SetName(b->Name());
    b->SetName(nameA);
    FNode = b;
    result = WrapNode(b);
  });
}

// Removes child elements and attributes but keeps the element itself, which stays the open key.
HRESULT TXMLIni::SectionClear() {
  return Boundary([&] {
    RequireKey();
    FNode->Clear();
    if (TStrAttrHash* attrs = FNode->Attributes()) attrs->Clear();
  });
}

HRESULT TXMLIni::SectionDelete() {
  return Boundary([&] {
    RequireKey();
    TxmlNode* node = FNode;
    // Cleared before the removal so that the store is not left pointing at a removed node; open
    // another key before further work.
    FNode = nullptr;
    node->Remove();
  });
}

HRESULT TXMLIni::SectionCount(int32_t& result) {
  return Boundary([&] {
    // Counts attributes, not child elements. With no key open the answer is 0 and not an error.
    result = FNode && FNode->Attributes() ? FNode->Attributes()->Count() : 0;
  });
}

// ---- values ----

String TXMLIni::DoReadString(const String& name, const String& defaultValue) {
  RequireKey();
  String value = FNode->GetValues(StringToAnsi(name));
  // A missing value and one stored as empty text look the same here: both give the default.
  return value.empty() ? defaultValue : value;
}

void TXMLIni::DoWriteString(const String& name, const String& value) {
  RequireKey();
  FNode->SetValues(StringToAnsi(name), value);
}

HRESULT TXMLIni::WriteString(const String& name, const String& value) {
  return Boundary([&] { DoWriteString(name, value); });
}

HRESULT TXMLIni::ReadString(const String& name, const String& defaultValue, String& result) {
  return Boundary([&] { result = DoReadString(name, defaultValue); });
}

HRESULT TXMLIni::WriteInteger(const String& name, int32_t value) {
  return Boundary([&] { DoWriteString(name, platform::AsciiToString(std::to_string(value))); });
}

HRESULT TXMLIni::ReadInteger(const String& name, int32_t defaultValue, int32_t& result) {
  // The empty inner default passes a missing value on to StrToIntDef, which answers defaultValue
  // for text that is no number.
  return Boundary([&] { result = StrToIntDef(DoReadString(name, String()), defaultValue); });
}

HRESULT TXMLIni::WriteBool(const String& name, bool value) {
  return Boundary([&] { DoWriteString(name, value ? u"True" : u"False"); });
}

HRESULT TXMLIni::ReadBool(const String& name, bool defaultValue, bool& result) {
  return Boundary([&] {
    String text = DoReadString(name, String());
    // Emptiness is tested first because StrToBoolText is given no default to fall back on.
    result = text.empty() ? defaultValue : StrToBoolText(text);
  });
}

HRESULT TXMLIni::ReadRect(const String& name, const TRect& defaultValue, TRect& result) {
  // The default serves twice: as text when the value is missing, and as a rectangle when the
  // stored text cannot be read as one.
  return Boundary([&] { result = StrToRect(DoReadString(name, RectToStr(defaultValue)), defaultValue); });
}

HRESULT TXMLIni::WriteRect(const String& name, const TRect& value) {
  return Boundary([&] { DoWriteString(name, RectToStr(value)); });
}

HRESULT TXMLIni::ReadPoint(const String& name, const TPoint& defaultValue, TPoint& result) {
  return Boundary([&] { result = StrToPoint(DoReadString(name, String()), defaultValue); });
}

HRESULT TXMLIni::WritePoint(const String& name, const TPoint& value) {
  return Boundary([&] { DoWriteString(name, PointToStr(value)); });
}

HRESULT TXMLIni::WriteList(const String& name, const String& text, int32_t count) {
  return Boundary([&] {
    RequireAnyKey();
    const std::string listName = StringToAnsi(name);
    TxmlNode* list = FNode->Find(listName);
    // An existing element of that name is reused, so writing a list again does not add a second
    // one beside it.
    if (!list) list = FNode->Add(std::string_view(listName));
    list->WriteList(ListLines(text), count);
  });
}

HRESULT TXMLIni::ReadList(const String& name, String& result) {
  return Boundary([&] {
    RequireAnyKey();
    result.clear();
    TxmlNode* list = FNode->Find(StringToAnsi(name));
    // A missing list is no error: the status is S_OK and the result stays empty.
    if (!list) return;
    std::vector<String> lines;
    list->ReadList(lines);
    String text;
    for (size_t i = 0; i < lines.size(); ++i) {
      if (i > 0) text += u"\r\n";
      text += lines[i];
    }
    // Blank lines and blanks at the ends of the joined text are lost, so a list does not always
    // come back exactly as it was written.
    result = TrimBlanks(text);
  });
}

HRESULT TXMLIni::ReadOrdValue(const String& name, const String& enumNames, int32_t defaultValue, int32_t& result) {
  return Boundary([&] {
    RequireAnyKey();
    // The casts keep the bits: a default of -1 goes in as 4294967295 and comes back as -1. Reading
    // is allowed at the top element, while WriteOrdValues needs a key below it.
    result = static_cast<int32_t>(
        WrapNode(FNode)->GetOrdValue(name, enumNames, static_cast<uint32_t>(defaultValue)));
  });
}

HRESULT TXMLIni::WriteOrdValues(const String& name, const String& enumNames, int32_t value) {
  return Boundary([&] {
    RequireKey();
    WrapNode(FNode)->SetOrdValue(name, enumNames, static_cast<uint32_t>(value));
  });
}

}  // namespace base
