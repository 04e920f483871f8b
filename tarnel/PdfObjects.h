// The object graph of a PDF file held in memory until the document saves it
// (ISO 32000-1, 7.3): null, booleans, numbers, reals, strings and names, arrays,
// dictionaries, streams, and the reference that stands for an indirect object inside a
// container.
//
// Ownership: a container owns its direct items (adding one hands it over); an indirect
// object belongs to the cross-reference table (TPdfXref), and a container adding it
// keeps a new TPdfVirtualObject carrying its number instead. Objects are not copied.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vyk/htutils/BlockHeap.h"

namespace platform {
class TMemoryStream;
}

namespace tarnel {

class TPdfDocument;
class TPdfWrite;
class TPdfObjectMgr;
class TPdfNumber;
class TPdfReal;
class TPdfText;
class TPdfName;
class TPdfArray;
class TPdfDictionary;
class TPdfBoolean;
class TPdfDeflateJob;

enum TPdfObjectType : uint8_t {
  otDirectObject,    // written in place
  otIndirectObject,  // numbered, written once with "obj" and "endobj"
  otVirtualObject,   // a reference: number, generation and R
};

// The element lists of arrays and dictionaries come from the block heap, as the
// objects do: a document frees them all together.
template <class T>
struct TPdfListAllocator {
  static_assert(alignof(T) <= vyk::kHtBlockObjectAlign);
  using value_type = T;
  TPdfListAllocator() = default;
  template <class U>
  TPdfListAllocator(const TPdfListAllocator<U>&) noexcept {}
  T* allocate(size_t Count) { return static_cast<T*>(vyk::HtTreeObjectNew(Count * sizeof(T))); }
  void deallocate(T* P, size_t Count) noexcept { vyk::HtTreeObjectDelete(P, Count * sizeof(T)); }
  template <class U>
  bool operator==(const TPdfListAllocator<U>&) const noexcept {
    return true;
  }
};

class TPdfObject {
 public:
  TPdfObject() = default;
  TPdfObject(const TPdfObject&) = delete;
  TPdfObject& operator=(const TPdfObject&) = delete;
  virtual ~TPdfObject() = default;

  // Objects come from the block heap: a document is thousands of small objects, made
  // one after another and freed together with it.
  static void* operator new(size_t Size) { return vyk::HtTreeObjectNew(Size); }
  static void operator delete(void* P, size_t Size) noexcept { vyk::HtTreeObjectDelete(P, Size); }
  // The heap aligns to 8 bytes; an object that needs more does not compile.
  static void* operator new(size_t Size, std::align_val_t) = delete;

  TPdfObjectType ObjectType() const { return FObjectType; }
  int32_t ObjectNumber() const { return FObjectNumber; }
  // A number above 0 makes the object indirect, any other direct.
  void SetObjectNumber(int32_t Value);
  int32_t GenerationNumber() const { return FGenerationNumber; }
  // The document writes the object after the pages instead of at once.
  bool SaveAtTheEnd() const { return FSaveAtTheEnd; }
  void SetSaveAtTheEnd(bool Value) { FSaveAtTheEnd = Value; }
  void ForceSaveNow() { FSaveAtTheEnd = false; }

  // The reference form ("12 0 R") for an object that is not direct, else the value.
  void WriteTo(TPdfWrite& W);
  // The indirect form: "12 0 obj\n", the value, "\nendobj\n". Raises
  // EPdfInvalidOperation "WriteValueTo" for an object that is not indirect.
  void WriteValueTo(TPdfWrite& W);

  // The object's own value. This base writes nothing; for a numbered object it tells
  // the writer's document which object is being written (its strings and streams are
  // encrypted with that object's key).
  virtual void WriteDirectValue(TPdfWrite& W);
  // Whether a container may write the value right after the preceding token.
  virtual bool NoSpaceBefore() const { return false; }

 protected:
  TPdfObjectType FObjectType = otDirectObject;
  int32_t FObjectNumber = -1;
  int32_t FGenerationNumber = 0;
  bool FSaveAtTheEnd = false;
};

class TPdfVirtualObject : public TPdfObject {
 public:
  explicit TPdfVirtualObject(int32_t AObjectId);
};

class TPdfNull : public TPdfObject {
 public:
  void WriteDirectValue(TPdfWrite& W) override;
};

class TPdfBoolean : public TPdfObject {
 public:
  explicit TPdfBoolean(bool AValue) : FValue(AValue) {}
  bool Value() const { return FValue; }
  void SetValue(bool AValue) { FValue = AValue; }
  void WriteDirectValue(TPdfWrite& W) override;

 private:
  bool FValue;
};

class TPdfNumber : public TPdfObject {
 public:
  explicit TPdfNumber(int32_t AValue) : FValue(AValue) {}
  int32_t Value() const { return FValue; }
  void SetValue(int32_t AValue) { FValue = AValue; }
  void WriteDirectValue(TPdfWrite& W) override;

 private:
  int32_t FValue;
};

class TPdfReal : public TPdfObject {
 public:
  explicit TPdfReal(double AValue) : FValue(AValue) {}
  double Value() const { return FValue; }
  void SetValue(double AValue) { FValue = AValue; }
  void WriteDirectValue(TPdfWrite& W) override;

 private:
  double FValue;
};

// A string of bytes, written as a literal string.
class TPdfText : public TPdfObject {
 public:
  explicit TPdfText(std::string AValue) : FValue(std::move(AValue)) {}
  const std::string& Value() const { return FValue; }
  void SetValue(std::string AValue) { FValue = std::move(AValue); }
  void WriteDirectValue(TPdfWrite& W) override;
  bool NoSpaceBefore() const override { return true; }

 protected:
  std::string FValue;
};

// UTF-8 text: a literal string in WinAnsi when every character has a WinAnsi byte,
// else "<FEFF...>" in UTF-16BE.
class TPdfTextUTF8 : public TPdfObject {
 public:
  explicit TPdfTextUTF8(std::string AValue) : FValue(std::move(AValue)) {}
  const std::string& Value() const { return FValue; }
  void SetValue(std::string AValue) { FValue = std::move(AValue); }
  void WriteDirectValue(TPdfWrite& W) override;
  bool NoSpaceBefore() const override { return true; }

 protected:
  std::string FValue;
};

// The same, read and written as UTF-16 text (kept as UTF-8).
class TPdfTextString : public TPdfTextUTF8 {
 public:
  explicit TPdfTextString(std::u16string_view AValue);
  std::u16string Value() const;
  void SetValue(std::u16string_view AValue);
};

// Bytes that are PDF syntax already, written as they are.
class TPdfRawText : public TPdfText {
 public:
  using TPdfText::TPdfText;
  void WriteDirectValue(TPdfWrite& W) override;
  bool NoSpaceBefore() const override { return false; }
};

// A literal string that is never encrypted (the encryption dictionary's own values).
class TPdfClearText : public TPdfText {
 public:
  TPdfClearText(const void* Buffer, size_t Len);
  void WriteDirectValue(TPdfWrite& W) override;
};

class TPdfName : public TPdfText {
 public:
  using TPdfText::TPdfText;
  void WriteDirectValue(TPdfWrite& W) override;
  // Puts a subset tag before the name: six letters from A to P, one for each 4-bit
  // group of a random number (lowest first), and "+". Answers the new value.
  const std::string& AppendPrefix();
  // The same from the given number instead of a pseudo-random one: a tag derived from
  // what the subset holds makes the same document give the same file.
  const std::string& AppendPrefix(uint32_t Number);
};

class TPdfArray : public TPdfObject {
 public:
  explicit TPdfArray(TPdfObjectMgr* AObjectMgr) : FObjectMgr(AObjectMgr) {}
  TPdfArray(TPdfObjectMgr* AObjectMgr, std::span<const int32_t> AValues);
  TPdfArray(TPdfObjectMgr* AObjectMgr, std::span<const uint16_t> AValues);
  TPdfArray(TPdfObjectMgr* AObjectMgr, std::initializer_list<int32_t> AValues)
      : TPdfArray(AObjectMgr, std::span<const int32_t>(AValues.begin(), AValues.size())) {}
  static std::unique_ptr<TPdfArray> CreateNames(TPdfObjectMgr* AObjectMgr, std::span<const std::string_view> ANames);
  static std::unique_ptr<TPdfArray> CreateReals(TPdfObjectMgr* AObjectMgr, std::span<const double> AValues);

  TPdfObjectMgr* ObjectMgr() const { return FObjectMgr; }
  using TItems = std::vector<std::unique_ptr<TPdfObject>, TPdfListAllocator<std::unique_ptr<TPdfObject>>>;
  const TItems& List() const { return FArray; }

  // Appends AItem (taken over when direct, referenced when not) and answers its index;
  // an item already in the list only answers its index.
  int32_t AddItem(TPdfObject* AItem);
  // Appends a new item, which cannot be in the list yet; answers it.
  template <class T>
  T* Add(std::unique_ptr<T> AItem) {
    T* item = AItem.get();
    AddOwned(std::move(AItem));
    return item;
  }
  // The same rules, inserting at Index.
  void InsertItem(int32_t Index, TPdfObject* AItem);
  // The item; a reference answers the object it stands for (none without a manager).
  TPdfObject* GetItems(int32_t Index) const;
  int32_t ItemCount() const { return static_cast<int32_t>(FArray.size()); }
  // Room for Count items, for an array whose length is known ahead.
  void Reserve(int32_t Count) { FArray.reserve(Count > 0 ? static_cast<size_t>(Count) : 0); }
  // The first name item with exactly that value, or none.
  TPdfName* FindName(std::string_view AName) const;
  // Removes (and frees) the first such name; false when there was none.
  bool RemoveName(std::string_view AName);

  void WriteDirectValue(TPdfWrite& W) override;
  bool NoSpaceBefore() const override { return true; }

 private:
  void AddOwned(std::unique_ptr<TPdfObject> AItem);

  TItems FArray;
  TPdfObjectMgr* FObjectMgr;
};

class TPdfDictionaryElement {
 public:
  // Takes AValue over; raises EPdfInvalidValue "TPdfDictionaryElement" without one.
  TPdfDictionaryElement(std::string_view AKey, std::unique_ptr<TPdfObject> AValue, bool AInternal);

  const std::string& Key() const { return FKey; }
  TPdfObject* Value() const { return FValue.get(); }
  // Kept in the dictionary for lookups, never written.
  bool IsInternal() const { return FIsInternal; }
  std::unique_ptr<TPdfObject> ReleaseValue() { return std::move(FValue); }

 private:
  std::string FKey;
  std::unique_ptr<TPdfObject> FValue;
  bool FIsInternal;
};

class TPdfDictionary : public TPdfObject {
 public:
  explicit TPdfDictionary(TPdfObjectMgr* AObjectMgr) : FObjectMgr(AObjectMgr) {}

  TPdfObjectMgr* ObjectMgr() const { return FObjectMgr; }
  using TElements = std::vector<TPdfDictionaryElement, TPdfListAllocator<TPdfDictionaryElement>>;
  const TElements& List() const { return FArray; }
  const TPdfDictionaryElement& GetItems(int32_t Index) const;
  int32_t ItemCount() const { return static_cast<int32_t>(FArray.size()); }
  // Room for Count elements, for a dictionary whose keys are known ahead.
  void Reserve(int32_t Count) { FArray.reserve(Count > 0 ? static_cast<size_t>(Count) : 0); }

  // The value of the first element with exactly that key (letter case counts); a
  // reference answers the object it stands for (none without a manager).
  TPdfObject* ValueByName(std::string_view AKey) const;
  // The same when the value has that type, else none.
  TPdfNumber* PdfNumberByName(std::string_view AKey) const;
  TPdfText* PdfTextByName(std::string_view AKey) const;
  TPdfReal* PdfRealByName(std::string_view AKey) const;
  TPdfName* PdfNameByName(std::string_view AKey) const;
  TPdfDictionary* PdfDictionaryByName(std::string_view AKey) const;
  TPdfArray* PdfArrayByName(std::string_view AKey) const;
  TPdfBoolean* PdfBooleanByName(std::string_view AKey) const;
  // The stored bytes (or UTF-16 text) of a string value, empty when there is none.
  std::string PdfTextValueByName(std::string_view AKey) const;
  std::string PdfTextUTF8ValueByName(std::string_view AKey) const;
  std::u16string PdfTextStringValueByName(std::string_view AKey) const;

  // Replaces (and frees) an element of the same key and appends the new one, so a
  // replaced key moves to the end. A direct value is taken over, an indirect one
  // referenced. Raises EPdfInvalidValue "TPdfDictionaryElement" without a value.
  void AddItem(std::string_view AKey, TPdfObject* AValue, bool AInternal = false);
  // AddItem for a new value; answers it.
  template <class T>
  T* Add(std::string_view AKey, std::unique_ptr<T> AValue, bool AInternal = false) {
    T* value = AValue.get();
    Store(AKey, std::move(AValue), AInternal);
    return value;
  }
  // A name value, and a number value.
  void AddItem(std::string_view AKey, std::string_view AValue);
  void AddItem(std::string_view AKey, int32_t AValue);
  void AddItemText(std::string_view AKey, std::string_view AValue);
  void AddItemTextUTF8(std::string_view AKey, std::string_view AValue);
  void AddItemTextString(std::string_view AKey, std::u16string_view AValue);
  void RemoveItem(std::string_view AKey);
  // The text of the "Type" name, empty when there is none.
  std::string TypeOf() const;

  void WriteDirectValue(TPdfWrite& W) override;
  bool NoSpaceBefore() const override { return true; }

 protected:
  friend class TPdfStream;
  void WriteElements(TPdfWrite& W) const;

 private:
  TPdfObject* Resolve(TPdfObject* Value) const;
  void Store(std::string_view AKey, std::unique_ptr<TPdfObject> AValue, bool AInternal);

  TElements FArray;
  TPdfObjectMgr* FObjectMgr;
};

// Adds Kid to the "Kids" of a page-tree node and sets its "Count" to the number of kids.
void AddPageKid(TPdfDictionary* Pages, TPdfDictionary* Kid);

// A stream: its attribute dictionary, data written through its own writer, and the
// data deflated (zlib format, level 7) when the filter is "FlateDecode" and it holds
// 100 bytes or more. Written once: the data is released after writing.
class TPdfStream : public TPdfObject {
 public:
  // The attributes use the document's table as their manager unless DontAddToFXref;
  // registering the stream with the table (TPdfXref::Add) is the caller's next step.
  explicit TPdfStream(TPdfDocument* ADoc, bool DontAddToFXref = false);
  ~TPdfStream() override;

  TPdfDictionary* Attributes() const { return FAttributes.get(); }
  // Further elements written inside the same "<<" ">>"; not owned.
  TPdfDictionary* SecondaryAttributes() const { return FSecondaryAttributes; }
  void SetSecondaryAttributes(TPdfDictionary* Value) { FSecondaryAttributes = Value; }
  bool DoNotEncrypt() const { return FDoNotEncrypt; }
  void SetDoNotEncrypt(bool Value) { FDoNotEncrypt = Value; }
  const std::string& Filter() const { return FFilter; }
  void SetFilter(std::string Value) { FFilter = std::move(Value); }
  TPdfWrite& Writer() const { return *FWriter; }
  // When the stream is deflated, deflates the data written so far now, so that it waits
  // for the file in its smaller form (a finished page's content); the writer then starts
  // afresh, and data written later joins it when the stream is written. Data of some
  // size is deflated on the document's workers, and taken when the stream is written.
  void Pack();
  // Pack for data of a size worth a worker; other data is left as it is, to be
  // deflated when the stream is written.
  void PackAhead();
  // Data deflated already (zlib format) stand for the stream's data, written as they are
  // under "FlateDecode"; InflatedLength is what they inflate to. Nothing else may be
  // written through the writer.
  void SetDeflatedData(std::vector<uint8_t> Data, size_t InflatedLength);

  void WriteDirectValue(TPdfWrite& W) override;

 protected:
  TPdfDocument* FDoc;

 private:
  std::unique_ptr<TPdfDictionary> FAttributes;
  TPdfDictionary* FSecondaryAttributes = nullptr;
  bool FDoNotEncrypt = false;
  std::string FFilter;
  std::unique_ptr<platform::TMemoryStream> FMemory;
  std::unique_ptr<TPdfWrite> FWriter;
  enum class TPackMode : uint8_t { Always, OnlyOnAWorker };
  void Pack(TPackMode Mode);

  // The data packed (deflated) and its length before; 0 when nothing is packed.
  std::vector<uint8_t> FPacked;
  size_t FPackedLength = 0;
  // The worker's job that makes FPacked, until it is taken.
  std::shared_ptr<TPdfDeflateJob> FPacking;
};

// Image and form XObjects.
class TPdfXObject : public TPdfStream {
 public:
  using TPdfStream::TPdfStream;
};

class TPdfOptionalContentGroup : public TPdfDictionary {
 public:
  using TPdfDictionary::TPdfDictionary;
};

// Numbers, owns and resolves indirect objects.
class TPdfObjectMgr {
 public:
  virtual ~TPdfObjectMgr() = default;
  // Takes a direct object over and makes it indirect.
  virtual void AddObject(TPdfObject* AObject) = 0;
  virtual TPdfObject* GetObject(int32_t ObjectID) const = 0;

  // AddObject for a new object; answers it.
  template <class T>
  T* Add(std::unique_ptr<T> AObject) {
    T* object = AObject.release();
    try {
      AddObject(object);
    } catch (...) {
      // An object refused for not being direct belongs to someone else.
      if (object && object->ObjectType() == otDirectObject) delete object;
      throw;
    }
    return object;
  }
};

}  // namespace tarnel
