// TPDFDocument: the PDF reader's document. It finds the header behind any junk, follows
// the cross-reference tables and streams of every revision through their Prev chain
// (ISO 32000-1, 7.5.4 to 7.5.8), reads objects lazily by number, turns the page tree
// into the page list and the outline into the table of contents, and writes the pages'
// HTML with the page style sheet. It is the IPDFDocument through which the object model
// resolves references. The reading side lives in PDFDocument.cpp and
// PDFCrossReference.cpp, the page list, outline and outputs in PDFPageTree.cpp, the text
// strings and picture names in PDFTextStrings.cpp.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "vyk/htcanvas/MatrixData.h"
#include "vyk/htdictionary.h"
#include "vyk/htoffice/BaseConverter.h"
#include "vyk/htoffice/OfficeDocument.h"
#include "vyk/htoffice/pdf/PDFAnnotations.h"
#include "vyk/htoffice/pdf/PDFObject.h"

namespace vyk {

class THtImage;
class THtObjectList;
class THtPDFFontCollection;
class TPDFArray;
class TPDFDictionary;
class TPDFEncryption;
class TPDFFont;
class TPDFFontStream;
class TPDFPage;
class TPDFStreamObject;
class TPDFTokenizer;
class TStyleIndexer;

// Documents are hostile: each walk over their structure has a named bound. What lies
// beyond one is left out with a warning, and what was read before it is kept.
// Sections of the cross-reference chain (the newest first).
inline constexpr int32_t kPdfMaxXRefSections = 4096;
// The largest object number a cross-reference section may name: the limit of
// ISO 32000-1, Annex C, so that a flood of entries cannot fill memory.
inline constexpr int64_t kPdfMaxObjectNumber = 8388607;
// Lookups inside lookups (a stream Length behind a reference, an object stream's own
// entries): each is a level of the stack.
inline constexpr int32_t kPdfMaxLookupDepth = 32;
// Levels of the page tree and of the outline below their roots.
inline constexpr int32_t kPdfMaxPageTreeDepth = 256;
inline constexpr int32_t kPdfMaxOutlineDepth = 256;
// Pages of the page list, and entries of the table of contents.
inline constexpr int32_t kPdfMaxPages = 1000000;
// The objects a damaged file's rebuilt cross-reference data are searched through for
// its catalog and pages.
inline constexpr size_t kPdfMaxRebuiltObjects = 200000;
inline constexpr int32_t kPdfMaxOutlineItems = 1000000;
// Levels of a name tree below its root.
inline constexpr int32_t kPdfMaxNameTreeDepth = 64;

class TPDFDocument : public THtOfficeDocument, public IPDFDocument {
  HT_OFFICE_DOCUMENT_CLASS(TPDFDocument)
 public:
  static constexpr bool kHasTextMode = true;

  TPDFDocument();
  ~TPDFDocument() override;

  // --- the object model's seam ---
  // The registered object, or the one read at the number's location (an object stream
  // is expanded first); null without a location. A number whose object is being read
  // already (a Length naming its own stream) answers null, and so does a lookup nested
  // deeper than kPdfMaxLookupDepth. A damaged object raises EHtOfficeFileCorrupted
  // unless OnError answers true (then null); a fatal exception is never offered.
  TPDFObject* GetObjectByNumber(uint32_t Number) override;
  // Strings and streams of objects at file offsets go through the security handler;
  // those of compressed objects are decrypted with their object stream only.
  bool HasSecurity() const override { return FEncryption != nullptr; }
  void DecryptObjectBytes(THtBytes& Bytes, uint32_t ObjNum, uint32_t GenNum) override;
  void DecryptStreamBytes(THtBytes& Bytes, uint32_t ObjNum, uint32_t GenNum, TPDFDictionary& Dictionary) override;
  bool ReadsImages() const override { return Images; }
  bool EmbedsImages() const override { return EmbedImages; }
  bool IsSuperseded(int64_t Number, int64_t Location) override;
  TPDFObject* AddObject(std::unique_ptr<TPDFObject> Object) override;
  void RegisterObject(uint32_t Number, TPDFObject* Object) override;
  void RemoveObject(TPDFObject* Object) override;
  int32_t PageCount() const override { return static_cast<int32_t>(FPages.size()); }
  const TPDFPage* PageAt(int32_t Index) const override;

  // --- the container ---
  // Decodes the object stream registered under Number, which registers its objects.
  void LoadObjectStream(uint32_t Number);
  // The number of the "n g obj" header at Offset (counted from the header), or -1.
  int64_t ObjectNumberAt(int64_t Offset);
  // The location the cross-reference data give Number: a byte offset counted from the
  // header, minus the number of an object stream, or 0 for none.
  int64_t Location(int64_t Number) const;
  // Whether a newer cross-reference section marked Number free.
  bool IsFree(int64_t Number) const;
  // How many objects the document holds: those read after it may be let go again
  // (TPDFTransientReads).
  size_t ObjectCount() const { return FObjects.size(); }
  // Reads that failed and were passed over (OnError answered true).
  uint64_t ReadFailures() const { return FReadFailures; }
  // Lets go every object read since the document held Count, unless one of them is an
  // object stream (its objects would be expanded again on every later read) or there is
  // no input left to read them again from. Later lookups read them again, as the first
  // time. Nothing may keep a pointer into them.
  void DropObjectsReadSince(size_t Count);

  // --- pages, outline and the whole document's output ---
  // The page; an index outside the list raises EListError.
  TPDFPage* Pages(int32_t Index) const;
  int32_t GetPartCount() override { return PageCount(); }
  TOfficeObject* GetPart(int32_t Index) override;
  String GetHTML() override;
  String GetStyledHTML() override;
  String AsText(const THtTextCallback& OnText) override;
  String GetStyles() override { return FStyles; }
  // The page style sheet: the fixed pdfpage rules and the indexed classes.
  void BuildStyles();
  // The styled HTML in UTF-8 to Stream as each page is done, so that no more than a
  // page of it is held (PDFHtmlWriter.cpp). The first page is preceded by the fixed
  // rules, and every page by a style element with the web fonts and classes it adds
  // (none when it adds nothing): the rules of GetStyledHTML, spread out. Raises as
  // GetStyledHTML does, after the pages done before go out whole.
  void SaveStyledHTML(platform::TStream& Stream);
  // Raises EHtOfficeTooLarge, with Html emptied, once Length passes the limit of the
  // conversion in progress.
  void CheckHtmlLimit(int64_t Length);
  // The page index of an explicit destination (a dictionary stands for its D): the
  // index of the page its first item names, -1 when that is no page of the tree.
  int32_t DestPageIndex(TPDFObject* Dest) const;
  // The destination a name or string names (the catalog's Dests, then the name tree),
  // or null; null for any other object.
  TPDFObject* FindNamedDestination(TPDFObject* V, uint32_t ObjNum, uint32_t GenNum);
  // The value of the first pair of a flat name-tree array whose key is Name, or null.
  static TPDFObject* FindInNameArray(std::string_view Name, TPDFArray* Names);

  // --- text strings and pictures by name ---
  // Bytes of a string: UTF-16 after a byte-order mark, else PDFDocEncoding; NUL
  // characters become blanks.
  static String TextOfBytes(std::span<const uint8_t> Bytes);
  // The text of a string object (its NUL characters kept), of a hexadecimal string
  // (as TextOfBytes), of any other object (its text); empty for none.
  String TextOfString(TPDFObject* Object, uint32_t ObjNum, uint32_t GenNum);
  // "page<n>..." answers page n's first trailing HTML in UTF-8 (a bad number raises
  // EConvertError); "<object>.<css colour>" the picture of that image object painted
  // in the colour (opaque black without one), prepared once.
  THtBytes GetImage(const String& Name) override;
  // The calling thread's PdfEarlyStopLimit when positive, else 0.
  static int64_t EarlyStopLimit();

  // --- the export side: a document made empty for writing ---
  // A catalog and an empty Pages node, the font collection and the picture list the
  // page canvases share.
  static std::unique_ptr<TPDFDocument> CreateForExport();
  int32_t NewObjectNumber() { return FNextObjNum++; }
  // Gives Object the next number, registers it (wrapped in an indirect object unless
  // it is one) and keeps it for writing; answers Object.
  template <class T>
  T* RegisterObject(std::unique_ptr<T> Object) {
    return static_cast<T*>(RegisterNewObject(std::move(Object)));
  }
  // A page of WidthMM x HeightMM with its MediaBox in whole points and a canvas.
  TPDFPage* AddPage(float WidthMM, float HeightMM);
  // Image as the XObject Name: JPEG data as it is, PNG data as JPEG with its alpha as
  // a soft mask, any other picture as deflated pixels.
  void AddImage(THtImage& Image, const std::string& Name);
  // Writes the document once, with its fonts, pictures and resources, to Stream.
  void WritePDF(platform::TStream& Stream);

  int32_t FNextObjNum = 0;
  std::unique_ptr<THtPDFFontCollection> FFontCollection;
  std::unique_ptr<THtObjectList> FImages;
  TPDFDictionary* FXObjects = nullptr;
  // Font names separated by CR LF whose programs are not embedded.
  String FNotEmbeddedFonts;

  // Raises the reader's error for a document without pages.
  void RequirePages() const;

  // --- state after parsing, read by the pages and the tests ---
  std::unique_ptr<TPDFTokenizer> FTokenizer;
  // The character limit of the whole-document output in progress; 0 for none.
  int64_t FHtmlLimit = 0;
  // Every top-level object read or made for the document; freed with it.
  std::vector<std::unique_ptr<TPDFObject>> FObjects;
  std::vector<std::unique_ptr<TPDFPage>> FPages;
  // The last trailer of a file whose cross-reference data could not be read.
  std::unique_ptr<TPDFDictionary> FFallbackTrailer;
  // The bytes of the first non-empty trailer ID, items joined.
  THtBytes FDocumentID;
  std::unique_ptr<TStyleIndexer> FStyleIndexer;
  String FStyles;
  // Every font loaded for the pages, and the numbered ones by their dictionary's number.
  std::vector<std::unique_ptr<TPDFFont>> FFontList;
  std::unordered_map<uint32_t, TPDFFont*> FFontTable;
  // Every embedded font program read, each shared by the fonts on its stream.
  std::vector<std::unique_ptr<TPDFFontStream>> FFontPrograms;
  // The standard security handler of an encrypted file whose password matched.
  std::unique_ptr<TPDFEncryption> FEncryption;
  // The newest trailers that have Encrypt, Info and Root; after parsing FInfo is the
  // Info dictionary itself when it resolves to one.
  TPDFDictionary* FEncryptTrailer = nullptr;
  TPDFDictionary* FInfo = nullptr;
  TPDFDictionary* FRootTrailer = nullptr;
  TPDFDictionary* FCatalog = nullptr;
  TPDFDictionary* FPagesRoot = nullptr;
  TPDFDictionary* FStructTreeRoot = nullptr;
  // The catalog's Dests, or its Names dictionary's Dests: the named destinations.
  TPDFObject* FDests = nullptr;
  // Asked first for each form widget; nothing in the system sets it.
  TPDFFormFieldHook FFormFieldHook = nullptr;
  // The matrix of the page being written, for the annotations on it.
  THtMatrixData FCurrentPageMatrix = HtIdentityMatrix();
  // The numbers of clip paths and gradients run across all pages, so that their ids
  // are unique in the document's HTML.
  int32_t FClipCounter = 0;
  int32_t FGradientCounter = 0;

 protected:
  void ParseDocument() override;

 private:
  TPDFObject* RegisterNewObject(std::unique_ptr<TPDFObject> Object);
  // The objects an export document writes, in number order.
  std::vector<TPDFObject*> FExportObjects;

  // The byte offsets of the chain's sections are read as one walk; answers whether any
  // cross-reference data were read.
  bool ReadXRefChain();
  // The current token is "xref"; ends with the token after the table current.
  void ReadXRefTable();
  bool IsFreeListHead(size_t Entry) const;
  bool XRefStartsAtZero(int64_t First, int64_t N);
  void ReadXRefStream(TPDFStreamObject& Stream);
  void ReadDocumentID(TPDFDictionary& Dictionary);
  // The security handler of Encrypt, set up with the document's password or, when that
  // fails, with the one OnPassword gives; raises "Incorrect password" when none matches.
  void OpenSecurity(TPDFDictionary& Encrypt);
  // Every "N G obj" header of the file puts object N at its offset; the numbers found,
  // in the file's order.
  std::vector<uint32_t> RebuildCrossReference();
  // The last catalog with a page tree among the objects Numbers.
  TPDFDictionary* FindCatalog(const std::vector<uint32_t>& Numbers);
  // The page objects among Numbers, in their order, as the document's pages.
  void CollectLoosePages(const std::vector<uint32_t>& Numbers);
  // One entry of a cross-reference section: Number in use at Location, or freed.
  void SetLocation(int64_t Number, int64_t Location);
  void MarkFree(int64_t Number);
  // The object read at a byte offset; registered when it is an indirect object.
  TPDFObject* ReadObjectAt(int64_t Offset);
  TPDFObject* CachedObject(uint32_t Number) const;
  static int32_t ObjectKey(uint32_t Number);

  // The page tree's pages in order, each node visited once.
  void BuildPageTree();
  void WalkPageNode(TPDFDictionary& Node, int32_t Depth, int32_t& Counter,
                    std::unordered_map<const TPDFDictionary*, TPDFPage*>& Waiting);
  // The kid at Index of a page tree node; one that cannot be read (a damaged or too
  // deeply nested dictionary) is null with a warning, so the pages that parse are shown.
  TPDFObject* ReadPageKid(TPDFArray& Kids, size_t Index);
  void SortPages();
  void ReadOutline(TPDFDictionary& Item, int32_t Level);
  // The named destination V of an outline item (number and generation of the item).
  String NamedDestinationLink(TPDFObject* V, uint32_t ObjNum, uint32_t GenNum);
  // The name tree of FDests as one table, read on first need.
  TPDFObject* FindDestName(const std::string& Name);
  void IndexNameTree(TPDFDictionary& Node, int32_t Depth, std::unordered_set<const TPDFDictionary*>& Seen);
  // Every page into Html, straight (WritePageHTML) or through the page's GetHTML.
  void WriteAllPages(bool Straight);
  // The @page size of the first page and the pdfpage rules.
  void WriteFixedStyles(TFastString& CSS) const;

  // Number -> location (scrambled keys, see PDFCrossReference.cpp).
  THtIdPointerDictionary FXRef{1023};
  TShaIntegerBox FFreeObjects;
  // Number -> the object registered under it; the first registration wins. Grows with
  // the objects read (a 4,096-row start cleared 98 kB for documents of a few hundred).
  THtIdPointerDictionary FObjectCache{255};
  // Number -> what the read at its location gave when that registered nothing under
  // Number (another header number, no indirect object, a skipped failure), so that a
  // wrong table costs one read, not one per lookup.
  std::unordered_map<uint32_t, TPDFObject*> FReadElsewhere;
  // The numbers being read right now, innermost last.
  std::vector<uint32_t> FReading;
  uint64_t FReadFailures = 0;
  // Set once every cross-reference section is read: misses are final from then on.
  bool FXRefComplete = false;
  // The page dictionaries the tree walk reached, with their last index.
  std::unordered_map<const TPDFDictionary*, int32_t> FTreePages;
  std::unordered_set<const TPDFDictionary*> FPageNodesSeen;
  int32_t FOutlineItems = 0;
  std::unordered_set<const TPDFDictionary*> FOutlineSeen;
  std::unordered_map<std::string, TPDFObject*> FDestNames;
  bool FDestNamesRead = false;
  std::shared_ptr<const THtBytes> FData;

  // --- the input read again after parsing ---
  // A file the document opened itself is not held whole once its cross-reference data,
  // catalog and page tree are read: objects are read from it in windows (FInput), and
  // streams that let their decoded bytes go read their raw ones again from it.
  // Deliberately read, not mapped: a file cut short while mapped would end the process.
  void ReleaseInput();
  bool HasInput() const { return FTokenizer || FInput; }
  // The bytes of the input from Offset (counted as the tokenizer counts), fewer where it ends.
  void ReadInput(uint64_t Offset, size_t Length, THtBytes& Bytes) override;
  // ReadObjectAt over windows of the input.
  std::unique_ptr<TPDFObject> ReadObjectInWindows(int64_t Offset);
  // The file, and where its bytes begin in it; null while FTokenizer holds them.
  platform::TStream* FInput = nullptr;
  int64_t FInputStart = 0;
  // The bytes read at the start (what offsets are clamped to) and the header's place.
  size_t FInputSize = 0;
  size_t FInputBase = 0;
  // The object number the whole input's tokenizer stamped last: a read that finds no
  // "n g obj" at its offset stamps its strings with it, as that tokenizer did.
  uint32_t FInputObjNum = 0;
  uint32_t FInputGenNum = 0;
  // The window tokenizer reading an object now, innermost: a nested read starts with
  // its object number and nesting, as one tokenizer over the whole input would.
  TPDFTokenizer* FWindowReader = nullptr;
};

// Objects first read while it lives are let go when it ends, for reads whose objects
// nothing keeps once they are used (a shading drawn as a gradient: its dictionary and
// functions), so that a page of many such drawings does not hold them all. Nothing is
// let go when a warning was given or a read failed meanwhile (a read again would tell it
// again) or the scope ends by an exception.
class TPDFTransientReads {
 public:
  explicit TPDFTransientReads(TPDFDocument* ADocument);
  ~TPDFTransientReads();
  TPDFTransientReads(const TPDFTransientReads&) = delete;
  TPDFTransientReads& operator=(const TPDFTransientReads&) = delete;

 private:
  TPDFDocument* FDocument;
  size_t FCount = 0;
  uint64_t FWarnings = 0;
  uint64_t FFailures = 0;
  int FExceptions = 0;
};

// The "PDF" row of the converter registry: PDF files to HTML and text.
class TKestrovaInt : public TBaseConverterInt {
 public:
  const THtClassInfo* DocumentClass() override;
};

// The trailer's Info resolved, or null; a non-fatal failure gives a warning and null.
TPDFObject* ReadInfoDictionary(TPDFDictionary& Trailer);
// The Title of the information dictionary as a text string; a non-fatal failure gives
// a warning and an empty title.
String ReadDocumentTitle(TPDFDocument& Document, TPDFDictionary& Info);

}  // namespace vyk
