// The PDF object model (ISO 32000-1, 7.3): every object the reader keeps is one of a
// small class tree rooted at TPDFObject. Text of the model (names, keys, the text form
// of values) is held as bytes in a std::string, one character per byte, as the file
// has it. Objects reach their document through IPDFDocument, the seam through which
// references resolve, strings and streams decrypt, and object streams register what
// they hold.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vyk {

using THtBytes = std::vector<uint8_t>;

class THtPDFWriter;
class TPDFDictionary;
class TPDFObject;
class TPDFPage;
class TPDFTokenizer;
struct THtMatrixData;

// What the object model asks of the document that owns its objects.
class IPDFDocument {
 public:
  virtual ~IPDFDocument() = default;

  // The object registered under a number, read on first use; null when there is none.
  virtual TPDFObject* GetObjectByNumber(uint32_t Number) = 0;
  // Strings and streams are decrypted through the document's security handler.
  virtual bool HasSecurity() const = 0;
  virtual void DecryptObjectBytes(THtBytes& Bytes, uint32_t ObjNum, uint32_t GenNum) = 0;
  // A stream's data, with its dictionary: streams follow a crypt filter of their own.
  virtual void DecryptStreamBytes(THtBytes& Bytes, uint32_t ObjNum, uint32_t GenNum, TPDFDictionary& Dictionary) {
    (void)Dictionary;
    DecryptObjectBytes(Bytes, ObjNum, GenNum);
  }
  // The reader's Images and EmbedImages options.
  virtual bool ReadsImages() const = 0;
  virtual bool EmbedsImages() const = 0;
  // The newest cross-reference entry of Number places it elsewhere than Location (a
  // byte offset, or minus the number of an object stream).
  virtual bool IsSuperseded(int64_t Number, int64_t Location) = 0;
  // Object streams: the document's object list takes the object (and owns it); the
  // table registers it under Number unless something is registered there already;
  // Remove unregisters it (when it is the registered one) and frees it.
  virtual TPDFObject* AddObject(std::unique_ptr<TPDFObject> Object) = 0;
  virtual void RegisterObject(uint32_t Number, TPDFObject* Object) = 0;
  virtual void RemoveObject(TPDFObject* Object) = 0;
  // Length bytes of the document's input from Offset (fewer where it ends) into Bytes;
  // nothing for a document whose input is not kept.
  virtual void ReadInput(uint64_t Offset, size_t Length, THtBytes& Bytes) {
    (void)Offset;
    (void)Length;
    Bytes.clear();
  }
  // The page list, for page warnings.
  virtual int32_t PageCount() const = 0;
  virtual const TPDFPage* PageAt(int32_t Index) const = 0;
};

// The concrete class of an object, for fast tests of what an object is.
enum class TPDFKind : uint8_t {
  Object,
  String,
  HexString,
  Number,
  Name,
  Boolean,
  Dictionary,
  Array,
  Stream,
  Indirect,
  Ref,
};

class TPDFObject {
 public:
  static constexpr TPDFKind kKind = TPDFKind::Object;
  static bool Matches(TPDFKind) { return true; }

  explicit TPDFObject(IPDFDocument* ADocument, TPDFKind AKind = TPDFKind::Object)
      : FDocument(ADocument), FKind(AKind) {}
  virtual ~TPDFObject() = default;
  TPDFObject(const TPDFObject&) = delete;
  TPDFObject& operator=(const TPDFObject&) = delete;

  virtual double AsNumber() { return 0; }
  virtual void SetNumber(double) {}
  virtual std::string AsString() { return {}; }
  virtual void SetString(std::string_view) {}
  // Valid until the object changes or is freed.
  virtual std::span<const uint8_t> AsBytes() { return {}; }
  virtual void WriteTo(THtPDFWriter&) {}
  // Reads the object's body once the reader has seen its opening token.
  virtual void Parse(TPDFTokenizer&) {}

  // An array of six or more items gives its first six as a matrix; anything else the
  // identity.
  void AsMatrix(THtMatrixData& Matrix);

  TPDFKind Kind() const { return FKind; }
  IPDFDocument* Document() const { return FDocument; }

  IPDFDocument* FDocument;
  // 0 for a direct object.
  uint32_t FObjNum = 0;
  uint32_t FGenNum = 0;

 private:
  TPDFKind FKind;
};

// The object as T when it is one (a boolean is a name too), else null.
template <class T>
T* PdfCast(TPDFObject* Object) {
  return Object && T::Matches(Object->Kind()) ? static_cast<T*>(Object) : nullptr;
}

// Bytes decrypted once, on first use, when the document has a security handler and
// the string belongs to an indirect object (FObjNum is that object's number).
class TPDFStringObject : public TPDFObject {
 public:
  static constexpr TPDFKind kKind = TPDFKind::String;
  static bool Matches(TPDFKind K) { return K == kKind; }

  explicit TPDFStringObject(IPDFDocument* ADocument, THtBytes ABytes = {})
      : TPDFObject(ADocument, kKind), FBytes(std::move(ABytes)) {}

  const THtBytes& GetBytes();
  std::string AsString() override;
  // The text's bytes, as they are: never decrypted afterwards.
  void SetString(std::string_view Text) override;
  std::span<const uint8_t> AsBytes() override { return GetBytes(); }
  void WriteTo(THtPDFWriter& Writer) override;

 private:
  THtBytes FBytes;
  bool FDecrypted = false;
};

// Decrypted on first use, as a literal string is: the two differ in their spelling only.
class TPDFHexString : public TPDFObject {
 public:
  static constexpr TPDFKind kKind = TPDFKind::HexString;
  static bool Matches(TPDFKind K) { return K == kKind; }

  explicit TPDFHexString(IPDFDocument* ADocument, THtBytes ABytes = {})
      : TPDFObject(ADocument, kKind), FBytes(std::move(ABytes)) {}

  const THtBytes& GetBytes();
  // Its bytes, as a literal string answers them: a dictionary's text read from a hex
  // string (a free-text annotation's /RC) is then not lost.
  std::string AsString() override;
  std::span<const uint8_t> AsBytes() override { return GetBytes(); }
  void WriteTo(THtPDFWriter& Writer) override;

 private:
  THtBytes FBytes;
  bool FDecrypted = false;
};

class TPDFNumberObject : public TPDFObject {
 public:
  static constexpr TPDFKind kKind = TPDFKind::Number;
  static bool Matches(TPDFKind K) { return K == kKind; }

  explicit TPDFNumberObject(IPDFDocument* ADocument, double AValue = 0) : TPDFObject(ADocument, kKind), FValue(AValue) {}

  double AsNumber() override { return FValue; }
  void SetNumber(double Value) override { FValue = Value; }
  // The general floating-point form with up to 15 significant digits.
  std::string AsString() override;
  // A whole value as an integer, else at most five decimals; a blank after either.
  void WriteTo(THtPDFWriter& Writer) override;

 private:
  double FValue;
};

class TPDFNameObject : public TPDFObject {
 public:
  static constexpr TPDFKind kKind = TPDFKind::Name;
  static bool Matches(TPDFKind K) { return K == kKind || K == TPDFKind::Boolean; }

  explicit TPDFNameObject(IPDFDocument* ADocument, std::string AName = {}) : TPDFNameObject(ADocument, kKind, std::move(AName)) {}

  std::string AsString() override { return FName; }
  void SetString(std::string_view Text) override { FName = Text; }
  // "/", the name (bytes a name may not hold as "#xx") and a blank.
  void WriteTo(THtPDFWriter& Writer) override;
  const std::string& Name() const { return FName; }

 protected:
  TPDFNameObject(IPDFDocument* ADocument, TPDFKind AKind, std::string AName)
      : TPDFObject(ADocument, AKind), FName(std::move(AName)) {}

  std::string FName;
};

// A name whose text is "true" or "false".
class TPDFBooleanObject : public TPDFNameObject {
 public:
  static constexpr TPDFKind kKind = TPDFKind::Boolean;
  static bool Matches(TPDFKind K) { return K == kKind; }

  TPDFBooleanObject(IPDFDocument* ADocument, bool AValue)
      : TPDFNameObject(ADocument, kKind, AValue ? "true" : "false") {}

  bool Value() const { return FName == "true"; }
  void WriteTo(THtPDFWriter& Writer) override;
};

// n g obj ... endobj, owning what it holds.
class TPDFIndirectObject : public TPDFObject {
 public:
  static constexpr TPDFKind kKind = TPDFKind::Indirect;
  static bool Matches(TPDFKind K) { return K == kKind; }

  explicit TPDFIndirectObject(IPDFDocument* ADocument) : TPDFObject(ADocument, kKind) {}

  // The header and "endobj" are the exporter's to write.
  void WriteTo(THtPDFWriter& Writer) override;
  TPDFObject* Content() const { return FContent.get(); }

  std::unique_ptr<TPDFObject> FContent;
};

// n g R: FObjNum and FGenNum name the target, which the document owns.
class TPDFObjectRef : public TPDFObject {
 public:
  static constexpr TPDFKind kKind = TPDFKind::Ref;
  static bool Matches(TPDFKind K) { return K == kKind; }

  TPDFObjectRef(IPDFDocument* ADocument, uint32_t ObjNum, uint32_t GenNum) : TPDFObject(ADocument, kKind) {
    FObjNum = ObjNum;
    FGenNum = GenNum;
  }

  void WriteTo(THtPDFWriter& Writer) override;
};

// One level of resolution: a reference becomes the object registered under its number
// (the generation is not compared), an indirect object found so becomes its content; a
// content that is itself a reference stays one. Null when it cannot be resolved.
TPDFObject* PdfResolve(TPDFObject* Value);

// "/" and the name, with the bytes a name may not hold as "#xx".
void PdfWriteName(THtPDFWriter& Writer, std::string_view Name);

// The general floating-point form (15 significant digits, point separator, "1E20",
// "1.5E-7"), as the model writes a number's text.
std::string PdfFloatToStr(double Value);

}  // namespace vyk
