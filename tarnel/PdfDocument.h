// TPdfDocument: the root of one PDF file's object graph. It owns the cross-reference
// table with every indirect object, the trailer, the catalog with its page tree, the
// document information, the outline tree and the wrappers made for it, and writes the
// file: the header of its version, the objects, the cross-reference table or stream
// and the trailer.
//
// This holds what the object model, the writer and the file structure need of their
// document; pages, canvas, fonts, pictures and links join it as they are built.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "tarnel/PdfEncryption.h"
#include "tarnel/PdfTypes.h"
#include "vyk/htutils/DateTime.h"
#include "vyk/htutils/Object.h"

namespace platform {
class TStream;
}

namespace tarnel {

class TPdfCatalog;
class TPdfDestination;
class TPdfDictionary;
class TPdfInfo;
class TPdfOutlineRoot;
class TPdfTrailer;
class TPdfWrite;
class TPdfXref;

// The "Producer" of every document.
inline constexpr std::u16string_view kPdfProducer = u"Brindlewick PDF engine 1.18.7650";

class TPdfDocument {
 public:
  // ACodePage 0: the code page of the user's locale. Takes AEncryption over.
  explicit TPdfDocument(bool AUseOutlines = false, uint32_t ACodePage = 0,
                        std::unique_ptr<TPdfEncryption> AEncryption = nullptr);
  virtual ~TPdfDocument();
  TPdfDocument(const TPdfDocument&) = delete;
  TPdfDocument& operator=(const TPdfDocument&) = delete;

  // Drops the object graph and builds an empty document: catalog (with the outline
  // root when outlines are on), information dictionary and page tree.
  void NewDoc();
  void FreeDoc();

  TPdfXref* Xref() const { return FXref.get(); }
  TPdfTrailer* Trailer() const { return FTrailer.get(); }
  TPdfCatalog* Root() const { return FRoot; }
  // Made when missing.
  TPdfInfo* Info();
  // Raises EPdfInvalidOperation "TPdfDocument.Document is null" when outlines are off.
  TPdfOutlineRoot* OutlineRoot() const;
  bool UseOutlines() const { return FUseOutlines; }

  uint32_t CodePage() const { return FCodePage; }
  TPdfCompressionMethod CompressionMethod() const { return FCompressionMethod; }
  void SetCompressionMethod(TPdfCompressionMethod Value) { FCompressionMethod = Value; }
  TPdfFileFormat FileFormat() const { return fFileFormat; }
  void SetFileFormat(TPdfFileFormat Value) { fFileFormat = Value; }
  TPdfEncryption* Encryption() const { return fEncryption.get(); }
  uint32_t DefaultPageWidth() const { return FDefaultPageWidth; }
  void SetDefaultPageWidth(uint32_t Value) { FDefaultPageWidth = Value; }
  uint32_t DefaultPageHeight() const { return FDefaultPageHeight; }
  void SetDefaultPageHeight(uint32_t Value) { FDefaultPageHeight = Value; }

  // The object being written, whose key encrypts its strings and streams.
  void SetCurrentObject(int32_t Number, int32_t Generation) {
    fCurrentObjectNumber = Number;
    fCurrentGenerationNumber = Generation;
  }
  int32_t CurrentObjectNumber() const { return fCurrentObjectNumber; }
  int32_t CurrentGenerationNumber() const { return fCurrentGenerationNumber; }

  // The page being drawn on; destinations point at it.
  TPdfDictionary* CurrentPage() const { return FCurrentPage; }
  void SetCurrentPage(TPdfDictionary* Value) { FCurrentPage = Value; }
  // The page-tree node that receives new pages.
  TPdfDictionary* CurrentPages() const { return FCurrentPages; }

  // An indirect /Pages node written at the end: a kid of Parent when Parent is a
  // /Pages node, else the catalog's page tree.
  TPdfDictionary* CreatePages(TPdfDictionary* Parent);
  // A destination on the current page, owned by the document. Raises
  // EPdfInvalidOperation "TPdfDocument.Document is null" without a current page.
  TPdfDestination* CreateDestination();
  void CreateInfo();
  // Objects the document frees with its graph.
  template <class T>
  T* AddOwnedObject(std::unique_ptr<T> AObject) {
    T* object = AObject.get();
    FObjectList.push_back(std::move(AObject));
    return object;
  }

  // The whole file. Raises EPdfInvalidOperation "TPdfDocument.Document is null"
  // without a current page. ForceModDate 0: now. Dates are universal time.
  void SaveToStream(platform::TStream& AStream, vyk::TDateTime ForceModDate = 0);
  // The two halves of a save: the header, then the objects and the file's end.
  void SaveToStreamDirectBegin(platform::TStream& AStream, vyk::TDateTime ForceModDate);
  void SaveToStreamDirectEnd();

 private:
  std::unique_ptr<TPdfXref> FXref;
  std::unique_ptr<TPdfTrailer> FTrailer;
  TPdfCatalog* FRoot = nullptr;
  TPdfInfo* FInfo = nullptr;
  TPdfOutlineRoot* FOutlineRoot = nullptr;
  TPdfDictionary* FCurrentPages = nullptr;
  TPdfDictionary* FCurrentPage = nullptr;
  std::vector<std::unique_ptr<vyk::TObject>> FObjectList;
  uint32_t FDefaultPageWidth = 595;
  uint32_t FDefaultPageHeight = 842;
  TPdfCompressionMethod FCompressionMethod = cmFlateDecode;
  bool FUseOutlines;
  uint32_t FCodePage;
  TPdfFileFormat fFileFormat = pdf13;
  std::unique_ptr<TPdfWrite> fSaveToStreamWriter;
  std::unique_ptr<TPdfEncryption> fEncryption;
  int32_t fCurrentObjectNumber = 0;
  int32_t fCurrentGenerationNumber = 0;
};

}  // namespace tarnel
