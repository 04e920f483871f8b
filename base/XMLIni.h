// TXMLIni: an ini-style store of keys and values in an XML file. A key is an
// element, a key path a chain of nested elements ("\" separated; a path that does
// not begin with "\" starts at the top), the values of a key its attributes.
// Nothing reaches the disk until Flush; destruction does not flush.
#pragma once

#include <iosfwd>
#include <memory>

#include "base/XMLIniIntf.h"

namespace base {

class TxmlNode;

class IniException : public platform::Exception {
 public:
  using platform::Exception::Exception;
};

class TXMLIni : public IXMLIni {
 public:
  // Reads the file (a missing one gives an empty tree); a file that exists but
  // cannot be opened raises EOleStatusError (E_UNEXPECTED, "Catastrophic failure");
  // one too large to read raises it with a message naming the size limit.
  explicit TXMLIni(const String& fileName);
  // Parses the stream from its position; Flush writes the tree at its position then.
  explicit TXMLIni(std::iostream& stream);
  // A second view on another store's tree (not owned).
  explicit TXMLIni(IXMLIni& other);
  // Works on the given tree (not owned).
  explicit TXMLIni(TxmlNode* node);
  ~TXMLIni() override;
  TXMLIni(const TXMLIni&) = delete;
  TXMLIni& operator=(const TXMLIni&) = delete;

  using IXMLIni::OpenKey;

  HRESULT SetFileName(const String& value) override;
  HRESULT GetFileName(String& result) override;
  HRESULT GetReadOnly(bool& result) override;
  HRESULT SetKeyNode(const IXMLNodePtr& value) override;
  HRESULT GetKeyNode(IXMLNodePtr& result) override;
  HRESULT GetCurrent(IXMLNodePtr& result) override;
  HRESULT GetRoot(IXMLNodePtr& result) override;
  HRESULT SetRoot(const IXMLNodePtr& value) override;
  HRESULT SetReadOnly(bool value) override;
  HRESULT GetBookmark(void*& result) override;
  HRESULT SetBookmark(void* value) override;
  HRESULT SectionClear() override;
  HRESULT SectionDelete() override;
  HRESULT SectionCount(int32_t& result) override;
  HRESULT Flush(bool& result) override;
  HRESULT Reload() override;
  HRESULT Check(bool& result) override;
  HRESULT AddItem() override;
  HRESULT MergeFileName() override;
  HRESULT FindKey(const String& key, bool& result) override;
  HRESULT OpenKey(const String& key, bool canCreate, int32_t index, bool& result) override;
  HRESULT OpenKey(const String& key, const String& attrs, bool canCreate, bool& result) override;
  HRESULT MoveKey(const String& fromKey, const String& toKey, IXMLNodePtr& result) override;
  HRESULT WriteString(const String& name, const String& value) override;
  HRESULT ReadString(const String& name, const String& defaultValue, String& result) override;
  HRESULT WriteInteger(const String& name, int32_t value) override;
  HRESULT ReadInteger(const String& name, int32_t defaultValue, int32_t& result) override;
  HRESULT WriteBool(const String& name, bool value) override;
  HRESULT ReadBool(const String& name, bool defaultValue, bool& result) override;
  HRESULT ReadRect(const String& name, const TRect& defaultValue, TRect& result) override;
  HRESULT WriteRect(const String& name, const TRect& value) override;
  HRESULT ReadPoint(const String& name, const TPoint& defaultValue, TPoint& result) override;
  HRESULT WritePoint(const String& name, const TPoint& value) override;
  HRESULT WriteList(const String& name, const String& text, int32_t count) override;
  HRESULT ReadList(const String& name, String& result) override;
  HRESULT ReadOrdValue(const String& name, const String& enumNames, int32_t defaultValue, int32_t& result) override;
  HRESULT WriteOrdValues(const String& name, const String& enumNames, int32_t value) override;
  HRESULT Sort() override;

 private:
  void DoSetFileName(const String& value);
  bool DoFlush();
  bool DoOpenKey(const String& key, bool canCreate, int32_t index);
  void RequireTree() const;    // a top node to work on
  void RequireKey() const;     // an open key other than the top node
  void RequireAnyKey() const;  // any open key, the top node included
  String DoReadString(const String& name, const String& defaultValue);
  void DoWriteString(const String& name, const String& value);

  String FFileName;
  TxmlNode* FNode = nullptr;
  bool FReadOnly = false;
  std::iostream* FStream = nullptr;
  std::unique_ptr<TxmlNode> FOwnedRoot;  // FRootDestroy: the tree is ours when set
  TxmlNode* FRoot = nullptr;
};

}  // namespace base
