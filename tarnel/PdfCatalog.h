// Typed views of document-level dictionaries (ISO 32000-1, 7.7.2 and 14.3.3): the base
// TPdfDictionaryWrapper, the document information TPdfInfo and the catalog TPdfCatalog
// with page layout, page modes, viewer preferences, open action and page tree.
#pragma once

#include <string_view>

#include "tarnel/PdfTypes.h"
#include "vyk/htutils/DateTime.h"
#include "vyk/htutils/Object.h"

namespace tarnel {

class TPdfDictionary;
class TPdfDocument;
class TPdfDestination;

// Wraps an indirect dictionary that belongs to the cross-reference table; wrapped
// dictionaries are written after the pages.
class TPdfDictionaryWrapper : public vyk::TObject {
 public:
  TPdfDictionary* Data() const { return FData; }
  void SetData(TPdfDictionary* AData);

 protected:
  TPdfDictionary* FData = nullptr;
};

class TPdfInfo : public TPdfDictionaryWrapper {
 public:
  // Each text is stored as a text string under its own key; an absent key reads empty.
  std::u16string Author() const { return Text("Author"); }
  void SetAuthor(std::u16string_view Value) { SetText("Author", Value); }
  std::u16string Creator() const { return Text("Creator"); }
  void SetCreator(std::u16string_view Value) { SetText("Creator", Value); }
  std::u16string Title() const { return Text("Title"); }
  void SetTitle(std::u16string_view Value) { SetText("Title", Value); }
  std::u16string Subject() const { return Text("Subject"); }
  void SetSubject(std::u16string_view Value) { SetText("Subject", Value); }
  std::u16string Keywords() const { return Text("Keywords"); }
  void SetKeywords(std::u16string_view Value) { SetText("Keywords", Value); }

  // PDF dates ("D:YYYYMMDDHHmmSSZ"); absent or unreadable dates read as 0.
  vyk::TDateTime CreationDate() const { return Date("CreationDate"); }
  void SetCreationDate(vyk::TDateTime Value) { SetDate("CreationDate", Value); }
  vyk::TDateTime ModDate() const { return Date("ModDate"); }
  void SetModDate(vyk::TDateTime Value) { SetDate("ModDate", Value); }

 private:
  std::u16string Text(std::string_view Key) const;
  void SetText(std::string_view Key, std::u16string_view Value);
  vyk::TDateTime Date(std::string_view Key) const;
  void SetDate(std::string_view Key, vyk::TDateTime Value);
};

class TPdfCatalog : public TPdfDictionaryWrapper {
 public:
  explicit TPdfCatalog(TPdfDocument* AOwner) : FOwner(AOwner) {}

  // Not owned.
  TPdfDestination* OpenAction() const { return FOpenAction; }
  void SetOpenAction(TPdfDestination* Value) { FOpenAction = Value; }
  // "OpenAction" := the destination's array, or removed without one.
  void SaveOpenAction();

  // Reads plSinglePage (pmUseNone) for an absent or unknown entry.
  TPdfPageLayout PageLayout() const;
  void SetPageLayout(TPdfPageLayout Value);
  TPdfPageMode PageMode() const;
  void SetPageMode(TPdfPageMode Value);
  // Kept under "ViewerPreferences"; only pmUseOutlines and pmUseThumbs are stored.
  TPdfPageMode NonFullScreenPageMode() const;
  void SetNonFullScreenPageMode(TPdfPageMode Value);
  // The preferences present under "ViewerPreferences". vpEnforcePrintScaling is
  // "PrintScaling" /None with "Enforce" [/PrintScaling], which needs version 1.6.
  TPdfViewerPreferences ViewerPreference() const;
  void SetViewerPreference(TPdfViewerPreferences Value);
  // Raises EPdfInvalidOperation "GetPages" without a page tree; only a /Pages
  // dictionary is stored.
  TPdfDictionary* Pages() const;
  void SetPages(TPdfDictionary* Value);

 private:
  TPdfDictionary* ViewerPreferences() const;

  TPdfDestination* FOpenAction = nullptr;
  TPdfDocument* FOwner;
};

}  // namespace tarnel
