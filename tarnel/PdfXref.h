// The file structure around the objects (ISO 32000-1, 7.5): the cross-reference table
// TPdfXref, which numbers, owns and resolves the indirect objects and remembers where
// each was written; the trailer TPdfTrailer, written as a classic table with a
// "trailer" dictionary (versions 1.3 and 1.4) or as a cross-reference stream (7.5.8);
// and the object stream TPdfObjectStream (7.5.7) into which a 1.5 file packs the
// dictionaries not yet written.
//
// Offsets are 64-bit. A table line has room for ten digits, so a table whose offsets
// pass 9,999,999,999 is refused; a cross-reference stream widens its fields to what
// its largest offset and index need.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "tarnel/PdfObjects.h"

namespace tarnel {

class TPdfObjectStream;

// The offset of an object packed into the object stream.
inline constexpr int64_t kInObjectStream = std::numeric_limits<int64_t>::max();

class TPdfXrefEntry {
 public:
  // An object in use ("n", owning AValue), or without a value the free entry ("f").
  explicit TPdfXrefEntry(std::unique_ptr<TPdfObject> AValue);

  char EntryType() const { return FEntryType; }
  // -1 until written.
  int64_t ByteOffset() const { return FByteOffset; }
  void SetByteOffset(int64_t Value) { FByteOffset = Value; }
  int32_t GenerationNumber() const { return FGenerationNumber; }
  void SetGenerationNumber(int32_t Value) { FGenerationNumber = Value; }
  // The index inside the object stream, -1 when the object is not there.
  int32_t ObjectStreamIndex() const { return FObjectStreamIndex; }
  void SetObjectStreamIndex(int32_t Value) { FObjectStreamIndex = Value; }
  TPdfObject* Value() const { return FValue.get(); }

  // The 20-byte table line: offset in 10 digits, generation in 5, the type, " \n".
  void SaveToPdfWrite(TPdfWrite& W) const;

 private:
  char FEntryType;
  int64_t FByteOffset = -1;
  int32_t FGenerationNumber = 0;
  int32_t FObjectStreamIndex = -1;
  std::unique_ptr<TPdfObject> FValue;
};

class TPdfXref : public TPdfObjectMgr {
 public:
  // Starts with entry 0, the free entry of generation 65535.
  TPdfXref();

  // Raises EPdfInvalidOperation "AddObject" for no object or one that is not direct;
  // otherwise takes it over and numbers it (from 1, in the order of adding).
  void AddObject(TPdfObject* AObject) override;
  // None for a number outside the table.
  TPdfObject* GetObject(int32_t ObjectID) const override;
  // The entry of an object number in the table (entries move as the table grows).
  TPdfXrefEntry& GetItem(int32_t ObjectID);
  int32_t ItemCount() const { return static_cast<int32_t>(FXrefEntries.size()); }

  // "xref\n0 " and the count, then every entry's line. Raises EPdfInvalidOperation when
  // an offset has more digits than a line holds.
  void WriteCrossReferenceTable(TPdfWrite& W) const;

 private:
  std::vector<TPdfXrefEntry> FXrefEntries;
};

class TPdfTrailer {
 public:
  // The attributes start with "Size" 0.
  explicit TPdfTrailer(TPdfObjectMgr* AObjectMgr);
  ~TPdfTrailer();

  TPdfDictionary* Attributes() const { return FAttributes.get(); }
  int64_t XrefAddress() const { return FXrefAddress; }
  void SetXrefAddress(int64_t Value) { FXrefAddress = Value; }
  // Both belong to the document's table; none until ToCrossReference.
  TPdfStream* CrossReference() const { return FCrossReference; }
  TPdfObjectStream* ObjectStream() const { return FObjectStream; }

  // Turns the file's end into a cross-reference stream and, without encryption, packs
  // every dictionary not yet written into one object stream.
  void ToCrossReference(TPdfDocument* Doc);
  // The trailer or the cross-reference stream, then "startxref" and "%%EOF".
  void WriteTrailer(TPdfWrite& W);

 private:
  void WriteCrossReferenceStream(TPdfWrite& W);

  std::unique_ptr<TPdfDictionary> FAttributes;
  int64_t FXrefAddress = 0;
  TPdfStream* FCrossReference = nullptr;
  TPdfObjectStream* FObjectStream = nullptr;
  TPdfXref* FXRef = nullptr;
};

class TPdfObjectStream : public TPdfXObject {
 public:
  // "Type" /ObjStm; never encrypted.
  explicit TPdfObjectStream(TPdfDocument* aDoc);
  ~TPdfObjectStream() override;

  int32_t ObjectCount() const { return fObjectCount; }
  // Writes Value's direct form into the stream and answers its index (from 0).
  int32_t AddObject(TPdfObject* Value);

  void WriteDirectValue(TPdfWrite& W) override;

 private:
  struct TObjectOffset {
    int32_t Number;
    int64_t Offset;
  };

  int32_t fObjectCount = 0;
  std::unique_ptr<platform::TMemoryStream> fAddingMemory;
  std::unique_ptr<TPdfWrite> fAddingStream;
  std::vector<TObjectOffset> fObject;
};

}  // namespace tarnel
