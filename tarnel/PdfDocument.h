// TPdfDocument: the root of one PDF file's object graph. It owns the cross-reference
// table with every indirect object, the trailer, the catalog with its page tree, the
// document information, the outline tree and the wrappers made for it, the canvas that
// draws on its pages and the list of XObjects by name; it makes pages, images, links,
// bookmarks, outlines and optional-content groups, and writes the file in one pass or
// page by page: the header of its version, the objects, the cross-reference table or
// stream and the trailer.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "tarnel/PdfEncryption.h"
#include "tarnel/PdfTypes.h"
#include "tarnel/ScriptFontLadder.h"
#include "vyk/htutils/DateTime.h"
#include "vyk/htutils/Object.h"

namespace platform {
class TStream;
}

namespace tarnel {

class TPdfArray;
class TPdfBitmap;
class TPdfCanvas;
class TPdfCatalog;
class TPdfDeflater;
class TPdfDestination;
class TPdfFont;
class TPdfFontTrueType;
class TPdfDictionary;
class TPdfInfo;
struct TPdfLogFont;
class TPdfObject;
class TPdfOptionalContentGroup;
class TPdfOutlineEntry;
class TPdfOutlineRoot;
class TPdfPage;
class TPdfStream;
class TPdfTrailer;
class TPdfWrite;
class TPdfXrefEntry;
class TPdfXObject;
class TPdfXref;

// The "Producer" of every document.
inline constexpr std::u16string_view kPdfProducer = u"Brindlewick PDF engine 1.18.7650";

class TPdfDocument {
 public:
  // ACodePage 0: the code page of the user's locale. APDFA1: a PDF/A-1b document. Takes
  // AEncryption over. Raises EPdfInvalidOperation when asked for PDF/A and encryption.
  explicit TPdfDocument(bool AUseOutlines = false, uint32_t ACodePage = 0, bool APDFA1 = false,
                        std::unique_ptr<TPdfEncryption> AEncryption = nullptr);
  virtual ~TPdfDocument();
  TPdfDocument(const TPdfDocument&) = delete;
  TPdfDocument& operator=(const TPdfDocument&) = delete;

  // Drops the object graph (pages, pictures, links and bookmarks with it) and builds an
  // empty document: catalog (with the outline root when outlines are on, the optional
  // content properties when those are on), information dictionary and page tree.
  void NewDoc();
  void FreeDoc();

  TPdfXref* Xref() const { return FXref.get(); }
  TPdfTrailer* Trailer() const { return FTrailer.get(); }
  TPdfCatalog* Root() const { return FRoot; }
  TPdfCanvas* Canvas() const { return FCanvas.get(); }
  // Made when missing.
  TPdfInfo* Info();
  // Raises EPdfInvalidOperation "TPdfDocument.Document is null" when outlines are off.
  TPdfOutlineRoot* OutlineRoot() const;
  bool UseOutlines() const { return FUseOutlines; }
  void SetUseOutlines(bool Value) { FUseOutlines = Value; }
  // Setting it starts a new, empty document; from off to on the version becomes 1.5 at
  // least.
  bool UseOptionalContent() const { return FUseOptionalContent; }
  void SetUseOptionalContent(bool Value);

  uint32_t CodePage() const { return FCodePage; }
  // The desktop character-set number of the code page: 0 for Windows-1252.
  int32_t CharSet() const;
  // Times, Helvetica and Courier requests take the standard fonts; only stored for the
  // character set 0.
  bool StandardFontsReplace() const { return FStandardFontsReplace; }
  void SetStandardFontsReplace(bool Value) { FStandardFontsReplace = Value && CharSet() == 0; }
  // Complex and right-to-left text is shaped (HarfBuzz, ICU bidi) rather than routed
  // character by character.
  bool UseUniscribe() const { return fUseUniscribe; }
  void SetUseUniscribe(bool Value) { fUseUniscribe = Value; }
  // Shaped glyphs get their characters through the ToUnicode map and ActualText spans.
  bool GlyphLogicalToUnicode() const { return fGlyphLogicalToUnicode; }
  void SetGlyphLogicalToUnicode(bool Value) { fGlyphLogicalToUnicode = Value; }
  // With UseUniscribe, left-to-right text of simple scripts is shaped as well (kerning,
  // ligatures, marks composed or placed), so that it is drawn at the advances layout
  // measured it with; characters the face lacks come from the fallback faces.
  bool ShapeSimpleText() const { return fShapeSimpleText; }
  void SetShapeSimpleText(bool Value) { fShapeSimpleText = Value; }
  // A glyph of a letter only Persian (Urdu) writes was shown somewhere in the document.
  bool GlyphPersianEvidence() const { return fGlyphPersianEvidence; }
  void SetGlyphPersianEvidence() { fGlyphPersianEvidence = true; }
  bool GlyphUrduEvidence() const { return fGlyphUrduEvidence; }
  void SetGlyphUrduEvidence() { fGlyphUrduEvidence = true; }
  TPdfCompressionMethod CompressionMethod() const { return FCompressionMethod; }
  void SetCompressionMethod(TPdfCompressionMethod Value) { FCompressionMethod = Value; }
  TPdfFileFormat FileFormat() const { return fFileFormat; }
  void SetFileFormat(TPdfFileFormat Value) { fFileFormat = Value; }
  // Above 1.4. Setting it chooses 1.5 or 1.4, and leaves 1.6 as it is.
  bool GeneratePDF15File() const { return fFileFormat > pdf14; }
  void SetGeneratePDF15File(bool Value);
  // Setting the level starts a new, empty document (from 1.3 the version becomes 1.4).
  // PDF/A forbids encryption: asking for both raises EPdfInvalidOperation "PDF/A not
  // allowed when encryption is enabled" and changes nothing.
  TPdfALevel PDFA() const { return fPDFA; }
  void SetPDFA(TPdfALevel Value);
  bool PDFA1() const { return fPDFA == pdfa1B; }
  void SetPDFA1(bool Value) { SetPDFA(Value ? pdfa1B : pdfaNone); }
  TPdfEncryption* Encryption() const { return fEncryption.get(); }
  // The workers that deflate this document's larger streams (shared with the other
  // documents alive), started when first asked for.
  TPdfDeflater* Deflater();
  // Other workers for the streams packed from now on; one without workers deflates
  // everything on the thread that takes the results.
  void SetDeflater(std::shared_ptr<TPdfDeflater> Value) { fDeflater = std::move(Value); }
  // The file identifier of encrypted and PDF/A files; zeros otherwise.
  const std::array<uint8_t, 16>& FileID() const { return fFileID; }

  // New pages' size in points. Setting a side makes the paper size user-defined;
  // setting a paper size other than psUserDefined sets both sides.
  uint32_t DefaultPageWidth() const { return FDefaultPageWidth; }
  void SetDefaultPageWidth(uint32_t Value);
  uint32_t DefaultPageHeight() const { return FDefaultPageHeight; }
  void SetDefaultPageHeight(uint32_t Value);
  TPDFPaperSize DefaultPaperSize() const { return FDefaultPaperSize; }
  void SetDefaultPaperSize(TPDFPaperSize Value);
  bool DefaultPageLandscape() const { return FDefaultPageHeight < FDefaultPageWidth; }
  // Swaps the sides when the size is not already that way.
  void SetDefaultPageLandscape(bool Value);
  // Vertical pixels an inch of the screen, which metafile pictures are drawn at.
  int32_t ScreenLogPixels() const { return FScreenLogPixels; }

  // Non-zero: bitmaps go into the file as JPEG data of that quality.
  int32_t ForceJPEGCompression() const { return fForceJPEGCompression; }
  void SetForceJPEGCompression(int32_t Value) { fForceJPEGCompression = Value; }
  // Equal bitmaps are written once unless this is set.
  bool ForceNoBitmapReuse() const { return fForceNoBitmapReuse; }
  void SetForceNoBitmapReuse(bool Value) { fForceNoBitmapReuse = Value; }

  // The object being written, whose key encrypts its strings and streams.
  void SetCurrentObject(int32_t Number, int32_t Generation) {
    fCurrentObjectNumber = Number;
    fCurrentGenerationNumber = Generation;
  }
  int32_t CurrentObjectNumber() const { return fCurrentObjectNumber; }
  int32_t CurrentGenerationNumber() const { return fCurrentGenerationNumber; }

  // The page the canvas draws on; destinations, annotations and bookmarks go there.
  TPdfPage* CurrentPage() const;
  // The page-tree node that receives new pages.
  TPdfDictionary* CurrentPages() const { return FCurrentPages; }
  // Every page in the order it was made.
  const std::vector<TPdfPage*>& RawPages() const { return fRawPages; }

  // An indirect /Pages node written at the end: a kid of Parent when Parent is a
  // /Pages node, else the catalog's page tree.
  TPdfDictionary* CreatePages(TPdfDictionary* Parent);
  // A page of the default size with empty font and XObject resources and a content
  // stream, added to the current page-tree node and made the canvas's page. Raises
  // EPdfInvalidOperation "AddPage" without a page tree.
  virtual TPdfPage* AddPage();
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

  // --- XObjects and pictures (PdfDocumentImages.cpp) ---
  // Registers AObject (made indirect when it is not yet; a direct one is taken over
  // once it passes the checks) under AName and answers its index. An XObject that has
  // a name already answers -1 and keeps it. Raises EPdfInvalidValue "RegisterXObject:
  // no AObject", "RegisterXObject: no XObject" and "RegisterXObject: dup name <name>".
  int32_t RegisterXObject(TPdfXObject* AObject, std::string_view AName);
  // The same for a new XObject, which also must have a "Subtype". Raises
  // EPdfInvalidValue "AddXObject: dup name <name>" and "AddXObject: invalid TPdfImage
  // <name>".
  int32_t AddXObject(std::string_view AName, std::unique_ptr<TPdfXObject> AXObject);
  TPdfXObject* GetXObject(std::string_view AName) const;
  int32_t GetXObjectIndex(std::string_view AName) const;
  // The name of an image of that pixel size whose non-zero hash is Hash, or empty.
  std::string GetXObjectImageName(const std::array<uint32_t, 4>& Hash, int32_t Width, int32_t Height) const;
  // The image XObject of the bitmap, made or found again among equal bitmaps, drawn
  // into DrawAt when given (clipped to ClipRc when given too); answers its name.
  std::string CreateOrGetImage(const TPdfBitmap* B, const TPdfBox* DrawAt = nullptr, const TPdfBox* ClipRc = nullptr);

  // --- annotations, links, bookmarks, outlines, optional content (PdfDocumentLinks.cpp) ---
  // An annotation on the current page, written at the end.
  TPdfDictionary* CreateAnnotation(TPdfAnnotationSubType AType, const TPdfRect& ARect,
                                   TPdfAnnotationBorder BorderStyle = abSolid, int32_t BorderWidth = 1);
  // A link to the bookmark of that name; one made before its bookmark gets its
  // destination when the bookmark is made.
  TPdfDictionary* CreateLink(const TPdfRect& ARect, std::string_view aBookmarkName,
                             TPdfAnnotationBorder BorderStyle = abSolid, int32_t BorderWidth = 1);
  TPdfDictionary* CreateHyperLink(const TPdfRect& ARect, std::u16string_view url,
                                  TPdfAnnotationBorder BorderStyle = abSolid, int32_t BorderWidth = 1);
  // A named destination at TopPosition (points) of the current page. Raises
  // EPdfInvalidOperation "TPdfDocument.Document is null" without a page and
  // EPdfInvalidValue for an empty name or one taken.
  void CreateBookMark(double TopPosition, std::string_view aBookmarkName);
  // A bookmark as CreateBookMark makes it, with one look-up of the name; false, and
  // nothing made, for an empty name or one taken. Raises as CreateBookMark without a page.
  bool AddBookMark(double TopPosition, std::string_view aBookmarkName);
  // The destination of a bookmark, or none.
  TPdfDestination* BookMark(std::string_view aBookmarkName) const;
  // An outline entry at Level under the last entry of a lower level; none when
  // outlines are off.
  TPdfOutlineEntry* CreateOutline(std::u16string_view Title, int32_t Level, float TopPosition);
  // None when optional content is off.
  TPdfOptionalContentGroup* CreateOptionalContentGroup(TPdfOptionalContentGroup* ParentContentGroup,
                                                       std::u16string_view Title, bool Visible);
  void CreateOptionalContentRadioGroup(std::span<TPdfOptionalContentGroup* const> ContentGroups);

  // --- fonts: the installed families, the fonts of the file, fallback lists by script
  // and the East Asian census (PdfDocumentFonts.cpp) ---
  // Installed families (UTF-8), sorted without regard to letter case, then the families
  // added, in the order they were added.
  const std::vector<std::string>& TrueTypeFonts() const { return FTrueTypeFonts; }
  // Adds a family not yet listed at the end; true when it was added. Deliberately not
  // sorted in: the index of every family stays, so the fonts and fallback lists made
  // before go on naming the families they were made for.
  bool AddTrueTypeFont(std::string_view TTFName);
  // Index in TrueTypeFonts (letter case ignored), or -1.
  int32_t GetTrueTypeFontIndex(std::string_view AName);
  // Takes the font over and names it "F0", "F1" ... in order of registration.
  TPdfFont* RegisterFont(std::unique_ptr<TPdfFont> AFont);
  const std::vector<std::unique_ptr<TPdfFont>>& FontList() const { return FFontList; }
  // The first registered standard font of that name, or none.
  TPdfFont* GetRegisteredNotTrueTypeFont(std::string_view AName) const;
  // The first registered WinAnsi TrueType face of that family index, style and
  // character set; none for a negative index.
  TPdfFontTrueType* GetRegisteredTrueTypeFont(int32_t AFontIndex, uint8_t AStyle, uint8_t ACharSet) const;
  // The first registered WinAnsi TrueType face made for an equal logical font.
  TPdfFontTrueType* GetRegisteredTrueTypeFontByLogFont(const TPdfLogFont& ALogFont) const;
  // The PDF name of a family's face: the family without blanks and bytes outside
  // ASCII (with a CRC of the name when it had any), or the face's PostScript name for a
  // family named outside ASCII; ",Bold", ",Italic" or ",BoldItalic" after it.
  static std::string PdfFontName(std::string_view Text, bool Bold, bool Italic);
  // NameTable: the face's "name" table, empty when it has none.
  std::string TrueTypeFontPdfName(int32_t AFontIndex, bool Bold, bool Italic, std::span<const uint8_t> NameTable) const;

  // TrueType font programs are embedded (always in PDF/A), subset unless
  // EmbeddedWholeTTF, except for the families of the ignore list whose text fits the
  // WinAnsi code page.
  bool EmbeddedTTF() const { return fEmbeddedTTF; }
  void SetEmbeddedTTF(bool Value) { fEmbeddedTTF = Value; }
  bool EmbeddedWholeTTF() const { return fEmbeddedWholeTTF; }
  void SetEmbeddedWholeTTF(bool Value) { fEmbeddedWholeTTF = Value; }
  // Families never embedded, kept sorted; none means every family is embedded.
  std::vector<std::string>& EmbeddedTTFIgnore() { return fEmbeddedTTFIgnore; }
  bool EmbeddedTTFIgnored(std::string_view Family) const;

  bool UseFontFallBack() const { return fUseFontFallBack; }
  void SetUseFontFallBack(bool Value) { fUseFontFallBack = Value; }
  std::string FontFallBackName() const;
  void SetFontFallBackName(std::string_view Value);
  std::string EmojiFallBackName() const;
  void SetEmojiFallBackName(std::string_view Value);
  // Indexes in TrueTypeFonts to try, in order, for a character the chosen font lacks.
  const std::vector<int32_t>& ScriptFallBackIndices(uint32_t CodePoint);
  bool IsMathAlnumFallBack(uint32_t CodePoint) const;
  const std::vector<int32_t>& MathAlnumFallBackIndices();
  bool HasMathAlnumFallBack();
  bool HasFontFallBack() const { return fUseFontFallBack && !fFontFallBackIndices.empty(); }
  bool AstralFallBackAvailable(uint32_t CodePoint, bool Emoji);

  // The flavour of Han text; set from outside it holds, else the census decides.
  TZvCJKHint CJKHint() const { return fCJKHint; }
  void SetCJKHint(TZvCJKHint Value);
  const TZvCJKCensus& CJKCensus() const { return fCJKCensus; }
  bool CJKCensusActive() const { return !fCJKHintLocked && !fCJKCensusFrozen && !fCJKCensusMuted; }
  void SetCJKCensusMuted(bool Value) { fCJKCensusMuted = Value; }
  void CJKCensusFeed(std::u16string_view Text);
  // Feeds the text of the wide text-output records of an enhanced metafile.
  void CJKCensusFromMetafile(std::span<const uint8_t> Metafile);

  // --- saving ---
  // The whole file. Raises EPdfInvalidOperation "TPdfDocument.Document is null"
  // without a current page. ForceModDate 0: now. Dates are universal time. A document
  // is written once: a second save raises EPdfInvalidOperation.
  virtual void SaveToStream(platform::TStream& AStream, vyk::TDateTime ForceModDate = 0);
  // False (with the file closed) when anything failed.
  bool SaveToFile(const std::filesystem::path& aFileName);
  // A save page by page: the header; the objects ready, any number of times (with
  // FlushCurrentPageNow the current page itself too, which then cannot change); the
  // rest and the file's end.
  void SaveToStreamDirectBegin(platform::TStream& AStream, vyk::TDateTime ForceModDate);
  virtual void SaveToStreamDirectPageFlush(bool FlushCurrentPageNow = false);
  void SaveToStreamDirectEnd();
  bool Saving() const { return fSaveToStreamWriter != nullptr; }

 protected:
  // Drops the writer of a save that broke off, so that the next save starts afresh.
  void AbandonSave();

  using TPageClass = std::unique_ptr<TPdfPage> (*)(TPdfDocument* ADoc);
  // The class of the pages AddPage makes.
  TPageClass fTPdfPageClass;

 private:
  // The trailer carries a file identifier (made for encryption and PDF/A).
  bool HasFileID() const;
  // An object at its place in the file; the information dictionary is left out of the
  // content identifier.
  void WriteObject(TPdfWrite& W, TPdfXrefEntry& Entry);
  [[noreturn]] static void RaiseNoDocument();
  void CheckPDFAWithoutEncryption(TPdfALevel Level) const;
  // The optional-content order array that follows Parent (searched depth-first), made
  // right after it when there is none; the top array when Parent is not in it.
  TPdfArray* OptionalContentOrderOf(TPdfArray* Order, TPdfObject* Parent);
  TPdfDictionary* OptionalContentDefaults() const;
  // The output intent, metadata stream, mark information and structure root of PDF/A.
  void CreatePDFAObjects(TPdfDictionary* Catalog);

  std::shared_ptr<TPdfDeflater> fDeflater;
  std::unique_ptr<TPdfXref> FXref;
  std::unique_ptr<TPdfTrailer> FTrailer;
  TPdfCatalog* FRoot = nullptr;
  TPdfInfo* FInfo = nullptr;
  TPdfOutlineRoot* FOutlineRoot = nullptr;
  TPdfDictionary* FCurrentPages = nullptr;
  std::unique_ptr<TPdfCanvas> FCanvas;
  std::unique_ptr<TPdfArray> FXObjectList;
  std::vector<std::unique_ptr<vyk::TObject>> FObjectList;
  uint32_t FDefaultPageWidth = 595;
  uint32_t FDefaultPageHeight = 842;
  TPDFPaperSize FDefaultPaperSize = psA4;
  TPdfCompressionMethod FCompressionMethod = cmFlateDecode;
  bool FUseOutlines;
  bool FUseOptionalContent = false;
  uint32_t FCodePage;
  int32_t FScreenLogPixels = 96;
  std::vector<TPdfPage*> fRawPages;
  int32_t fForceJPEGCompression = 0;
  bool fForceNoBitmapReuse = false;
  // Names looked up as views, without a string made for each.
  struct TNameHash {
    using is_transparent = void;
    size_t operator()(std::string_view Name) const noexcept { return std::hash<std::string_view>{}(Name); }
  };
  std::unordered_map<std::string, TPdfDestination*, TNameHash, std::equal_to<>> fBookMarks;
  // Links made before their bookmark, by its name, in the order they were made.
  std::unordered_map<std::string, std::vector<TPdfDictionary*>, TNameHash, std::equal_to<>> fMissingBookmarks;
  TPdfOutlineEntry* fLastOutline = nullptr;
  TPdfFileFormat fFileFormat = pdf13;
  TPdfALevel fPDFA = pdfaNone;
  // PDF/A objects; all on the document's table or the catalog.
  TPdfArray* FOutputIntents = nullptr;
  TPdfStream* FMetaData = nullptr;
  TPdfDictionary* FStructTree = nullptr;
  std::unique_ptr<TPdfWrite> fSaveToStreamWriter;
  // A save has written objects of this graph.
  bool fObjectsWritten = false;
  std::unique_ptr<TPdfEncryption> fEncryption;
  std::array<uint8_t, 16> fFileID{};
  // Fonts.
  std::vector<std::unique_ptr<TPdfFont>> FFontList;
  std::vector<std::string> FTrueTypeFonts;
  // The sorted part of FTrueTypeFonts: the installed families.
  size_t FSortedTrueTypeFonts = 0;
  std::string FTrueTypeFontLastName;
  int32_t FTrueTypeFontLastIndex = -1;
  bool fEmbeddedTTF = false;
  bool fEmbeddedWholeTTF = false;
  std::vector<std::string> fEmbeddedTTFIgnore;
  bool fUseFontFallBack = true;
  int32_t fFontFallBackIndex = -1;
  std::vector<int32_t> fFontFallBackIndices;
  int32_t fEmojiFallBackIndex = -1;
  std::array<std::vector<int32_t>, 32> fScriptFallBack;
  uint32_t fScriptFallBackBuilt = 0;
  std::vector<int32_t> fCurrencyFallBack;
  bool fCurrencyFallBackBuilt = false;
  std::vector<int32_t> fMathAlnumFallBack;
  bool fMathAlnumFallBackBuilt = false;
  TZvCJKHint fCJKHint = zvHintNone;
  bool fCJKHintLocked = false;
  TZvCJKCensus fCJKCensus;
  int32_t fCJKCensusLastLen = 0;
  uint32_t fCJKCensusLastHash = 0;
  bool fCJKCensusFrozen = false;
  bool fCJKCensusMuted = false;
  bool fFontFallBackForced = false;
  bool FStandardFontsReplace = false;
  bool fUseUniscribe = false;
  bool fGlyphLogicalToUnicode = false;
  bool fShapeSimpleText = false;
  bool fGlyphPersianEvidence = false;
  bool fGlyphUrduEvidence = false;
  void ReadInstalledFamilies();
  int32_t fCurrentObjectNumber = 0;
  int32_t fCurrentGenerationNumber = 0;
};

}  // namespace tarnel
