// EPUB books: a zip package whose reading-order documents become one HTML part behind
// the book's style sheets, their pictures embedded (or named behind ImageUrlPrefix).
// Names the book gets wrong (percent-encoded, differently cased, in another folder)
// are found by a loose lookup. Books whose reading order is encrypted, and books of
// which no document reads, are refused with a message that says why. Nothing outside
// the package is read: outside references stay as written.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string_view>

#include "vyk/htdictionary.h"
#include "vyk/htoffice/BaseConverter.h"
#include "vyk/htoffice/ooxml/OODocument.h"

namespace vyk {

class THtmlNode;

// A name filed in one of the book's indexes and a zip entry index or manifest position.
class TZipFileRec : public TObject {
 public:
  TZipFileRec(const String& AName, int64_t AIndex) : Name(AName), Index(AIndex) {}
  String Name;
  int64_t Index = 0;
};

// An entry filed under its file name; Next is the next entry of that file name (owned).
class TEpubNameRec : public TZipFileRec {
 public:
  using TZipFileRec::TZipFileRec;
  std::unique_ptr<TEpubNameRec> Next;
};

class TEPUBDocument : public TOODocument {
  HT_OFFICE_DOCUMENT_CLASS(TEPUBDocument)
 public:
  static constexpr bool kHasTextMode = true;
  static constexpr bool kHasFixedLayout = false;

  TEPUBDocument();
  ~TEPUBDocument() override;

  // The text of every reading-order document, read now when the buffer is empty;
  // OnText is asked after each document and false ends with no text.
  String AsText(const THtTextCallback& OnText) override;
  // The package entry Name names from the package directory; none for an outside name.
  THtBytes GetImage(const String& Name) override;

  // The entry of that name: the archive's own lookup, else the loose lookup; -1.
  int64_t FindEntry(const String& Name);
  // The lower-cased normalised name, then its percent-decoded form, in the entry index,
  // then by file name: the one entry sharing the most trailing segments with it.
  int64_t LooseLookup(const String& Name);

  // The directory of the package document, with its "/".
  const String& PackageDirectory() const { return FPackageDir; }

 protected:
  void ParseDocument() override;

 private:
  void BuildEntryIndex();
  void BuildFileNameIndex();
  int64_t IndexedEntry(const String& LowerName) const;
  // The entry's bytes; none when it does not read (a package past the inflate limits
  // is refused).
  THtBytes ReadEntryBytes(const String& Name);
  // FindEntry's entry as UTF-8 text, its name remembered; empty when it does not read.
  String ReadEntryText(const String& Name);
  void CheckDrm();
  void ReadMetadata();
  void WriteStyles();
  // The style sheets (lower-cased package paths) the first spine document links only as
  // alternates, such as a night theme.
  std::set<String> AlternateStyleSheets();
  // The style sheet with each @font-face source that is an entry of the package put in
  // as WOFF data; the rest of the text as it was.
  String EmbedStyleFonts(const String& Css);
  void WriteDocuments();
  // The spine's HTML documents as text into the buffer; false when OnText said stop.
  bool StreamTexts(const THtTextCallback& OnText);
  bool StreamText(const String& Href);
  void WriteDocument(const String& Href);
  void ResolvePictures(THtmlNode* Body, const String& BaseDir);
  String PictureSource(const String& Value, const String& BaseDir, bool& Lazy);
  void CheckContent() const;
  // The manifest item of a spine child when it is an HTML document.
  const THtXMLNode* SpineDocument(const THtNode* Itemref) const;

  THtObjectDictionary FEntries;
  THtObjectDictionary FManifestIds;
  std::unique_ptr<THtObjectDictionary> FFileNames;
  const THtXMLNode* FSpine = nullptr;
  const THtXMLNode* FManifest = nullptr;
  String FPackageDir;
  String FLastReadName;
  int32_t FHtmlDocuments = 0;
  int32_t FDocumentsRead = 0;
};

class TEPUBConverterInt : public TBaseConverterInt {
 public:
  const THtClassInfo* DocumentClass() override;
};

}  // namespace vyk
