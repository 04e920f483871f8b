// Destinations (ISO 32000-1, 12.3.2) and the outline tree (12.3.3): TPdfDestination
// points at a page with a view; TPdfOutlineEntry is one bookmark with its tree links,
// TPdfOutlineRoot the tree's root dictionary.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "tarnel/PdfCatalog.h"
#include "tarnel/PdfTypes.h"
#include "vyk/htutils/Object.h"

namespace tarnel {

class TPdfArray;
class TPdfDictionary;
class TPdfDocument;

class TPdfDestination : public vyk::TObject {
 public:
  // The document's current page, dtXYZ, coordinates 0, zoom 1. Raises
  // EPdfInvalidOperation "TPdfDestination" without a document and "GetPage" when it has
  // no current page.
  explicit TPdfDestination(TPdfDocument* APdfDoc);

  TPdfDocument* Doc() const { return FDoc; }
  TPdfDictionary* Page() const { return FPage; }
  TPdfDestinationType DestinationType() const { return FType; }
  void SetDestinationType(TPdfDestinationType Value) { FType = Value; }
  // A negative coordinate is stored as -1.
  int32_t Left() const { return FValues[0]; }
  void SetLeft(int32_t Value) { SetValue(0, Value); }
  int32_t Top() const { return FValues[1]; }
  void SetTop(int32_t Value) { SetValue(1, Value); }
  int32_t Right() const { return FValues[2]; }
  void SetRight(int32_t Value) { SetValue(2, Value); }
  int32_t Bottom() const { return FValues[3]; }
  void SetBottom(int32_t Value) { SetValue(3, Value); }
  float Zoom() const { return FZoom; }
  // Raises EPdfInvalidValue "Zoom<0" below 0 and "Zoom>10" above 10.
  void SetZoom(float Value);
  // Any object the caller attaches; freed with the destination.
  vyk::TObject* Reference() const { return FReference.get(); }
  void SetReference(std::unique_ptr<vyk::TObject> Value) { FReference = std::move(Value); }

  // The page's "MediaBox" width and height, or the document's default page size.
  double PageWidth() const;
  double PageHeight() const;
  // [page /Type parameters...] on the document's table.
  std::unique_ptr<TPdfArray> GetValue() const;

 private:
  void SetValue(size_t Index, int32_t Value) { FValues[Index] = Value < 0 ? -1 : Value; }
  double MediaBoxValue(int32_t Index, uint32_t Default) const;

  TPdfDocument* FDoc;
  TPdfDictionary* FPage;
  TPdfDestinationType FType = dtXYZ;
  std::array<int32_t, 4> FValues{};
  float FZoom = 1;
  std::unique_ptr<vyk::TObject> FReference;
};

class TPdfOutlineEntry : public TPdfDictionaryWrapper {
 public:
  // An entry under AParent with an indirect dictionary of its own; with TopPosition >= 0
  // it points at the current page at that height, keeping the viewer's zoom. Raises
  // EPdfInvalidValue "CreateEntry" without a parent. AddChild is the way to make one.
  TPdfOutlineEntry(TPdfOutlineEntry* AParent, int32_t TopPosition);

  TPdfDocument* Doc() const { return FDoc; }
  TPdfOutlineEntry* Parent() const { return FParent; }
  TPdfOutlineEntry* Next() const { return FNext; }
  TPdfOutlineEntry* Prev() const { return FPrev; }
  TPdfOutlineEntry* First() const { return FFirst; }
  TPdfOutlineEntry* Last() const { return FLast; }
  TPdfDestination* Dest() const { return FDest; }
  void SetDest(TPdfDestination* Value) { FDest = Value; }
  const std::u16string& Title() const { return FTitle; }
  void SetTitle(std::u16string_view Value) { FTitle = Value; }
  bool Opened() const { return FOpened; }
  void SetOpened(bool Value) { FOpened = Value; }
  // Descendants of the entry.
  int32_t Count() const { return FCount; }
  vyk::TObject* Reference() const { return FReference.get(); }
  void SetReference(std::unique_ptr<vyk::TObject> Value) { FReference = std::move(Value); }
  int32_t Level() const { return FLevel; }
  void SetLevel(int32_t Value) { FLevel = Value; }

  // A new last child, owned by the document; every ancestor counts it.
  TPdfOutlineEntry* AddChild(int32_t TopPosition);
  // Fills the dictionaries of this entry, its following siblings and all their
  // descendants.
  virtual void Save();

 protected:
  // The root's own constructor.
  explicit TPdfOutlineEntry(TPdfDocument* ADoc) : FDoc(ADoc) {}
  void SaveOwnEntries();

  TPdfOutlineEntry* FParent = nullptr;
  TPdfOutlineEntry* FNext = nullptr;
  TPdfOutlineEntry* FPrev = nullptr;
  TPdfOutlineEntry* FFirst = nullptr;
  TPdfOutlineEntry* FLast = nullptr;
  TPdfDestination* FDest = nullptr;
  TPdfDocument* FDoc;
  std::u16string FTitle;
  bool FOpened = false;
  int32_t FCount = 0;
  std::unique_ptr<vyk::TObject> FReference;
  int32_t FLevel = 0;
};

class TPdfOutlineRoot : public TPdfOutlineEntry {
 public:
  // Open, with a dictionary of "Type" /Outlines.
  explicit TPdfOutlineRoot(TPdfDocument* ADoc);
  // "Count" (every entry of the tree), "First" with the whole tree, "Last".
  void Save() override;
};

}  // namespace tarnel
