// The base of every document reader. A reader derives from THtOfficeDocument, is
// created through its class reference, loaded once from a file, bytes, a string or a
// stream (the load parses at once), then asked for its HTML, styled HTML, plain text or
// a PNG picture. A part that can be shown on its own (a sheet, a slide, a page) is a
// TOfficeObject. The options and limits here are what every reader honours; the
// errors are those of OfficeErrors.h.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/rtl/String.h"
#include "vyk/htcanvas/ClassInfo.h"
#include "vyk/htcanvas/DocumentConverter.h"
#include "vyk/htutils/ByteConversions.h"
#include "vyk/htutils/FastString.h"
#include "vyk/htutils/Object.h"

namespace platform {
class TStream;
}  // namespace platform

namespace vyk {

using platform::String;

class THtOfficeDocument;
struct TOfficeText;  // OfficeText.h

// The office documents' class reference: the virtual constructor, the class-level
// answers of a reader class, and the class operations that create a reader, load it,
// take its result and free it.
class THtOfficeDocumentClassInfo : public THtClassInfo {
 public:
  using THtClassInfo::THtClassInfo;
  // None for a class that cannot be created on its own.
  virtual std::unique_ptr<THtOfficeDocument> Create() const { return nullptr; }
  // The reader has a path of its own for plain text.
  virtual bool HasTextMode() const { return false; }
  // The reader lays its parts out on pages of their own sizes (false for flowing text).
  virtual bool HasFixedLayout() const { return true; }
  virtual bool IsTextBased() const { return false; }
  // With EmbedImages off the reader links its raster pictures as ImageUrlPrefix and a
  // name its GetImage serves, effects applied; pictures drawn inline (metafiles) stay.
  virtual bool ServesPicturesByName() const { return false; }
  // Each part is a page of its own, drawn or blank: a slide that shows nothing the reader
  // draws (a chart alone) is still a page of the deck.
  virtual bool PartsArePages() const { return false; }

  // Each frees the reader on every way out and lets its exceptions through.
  String FiletoHTML(const String& AFileName, const THtPasswordEvent& OnPassword) const;
  String StreamtoHTML(platform::TStream& AStream, const THtPasswordEvent& OnPassword) const;
  String StringtoHTML(const String& AText, const THtPasswordEvent& OnPassword) const;
  String BytestoHTML(const THtBytes& ABytes, const THtPasswordEvent& OnPassword) const;
  String StreamtoText(platform::TStream& AStream, const THtPasswordEvent& OnPassword,
                      const THtTextCallback& OnText) const;

 private:
  // Raises EHtOfficeException when the class cannot be created.
  std::unique_ptr<THtOfficeDocument> NewDocument(const THtPasswordEvent& OnPassword) const;
};

// A reader class's record: its constructor and the class-level answers T declares as
// kHasTextMode, kHasFixedLayout, kIsTextBased, kServesPicturesByName and kPartsArePages
// (inherited from its parent unless it declares its own).
template <class T>
class THtOfficeDocumentClassOf final : public THtOfficeDocumentClassInfo {
 public:
  using THtOfficeDocumentClassInfo::THtOfficeDocumentClassInfo;
  std::unique_ptr<THtOfficeDocument> Create() const override { return std::make_unique<T>(); }
  bool HasTextMode() const override { return T::kHasTextMode; }
  bool HasFixedLayout() const override { return T::kHasFixedLayout; }
  bool IsTextBased() const override { return T::kIsTextBased; }
  bool ServesPicturesByName() const override { return T::kServesPicturesByName; }
  bool PartsArePages() const override { return T::kPartsArePages; }
};

#define HT_OFFICE_DOCUMENT_CLASS(TName)                            \
 public:                                                           \
  static const ::vyk::THtOfficeDocumentClassOf<TName> ClassInfo;   \
  const ::vyk::THtOfficeDocumentClassInfo* ClassType() const override { return &ClassInfo; }

#define HT_OFFICE_DOCUMENT_CLASS_IMPL(TName, TParentName) \
  constinit const ::vyk::THtOfficeDocumentClassOf<TName> TName::ClassInfo{#TName, &TParentName::ClassInfo}

// One entry of a document's table of contents.
struct THtTOCRec {
  String Title;
  int32_t Level = 0;
  String Link;
};

// Asked when a reader meets a damaged object: true skips it, false lets E through.
using THtOfficeErrorEvent = std::function<bool(THtOfficeDocument* Document, const std::exception& E)>;

// A document or a part of one that can be shown on its own.
// While it lives, the office readers its thread makes write their HTML for a browser
// (THtOfficeDocument::ForBrowser); scopes nest.
class TBrowserOutputScope {
 public:
  TBrowserOutputScope();
  ~TBrowserOutputScope();
  TBrowserOutputScope(const TBrowserOutputScope&) = delete;
  TBrowserOutputScope& operator=(const TBrowserOutputScope&) = delete;

 private:
  bool FWas;
};

class TOfficeObject : public TObject {
 public:
  // The size in CSS pixels; a document's is that of its first part.
  float Width = 0;
  float Height = 0;

  virtual bool GetImages() { return true; }
  virtual void SetImages(bool) {}
  virtual String GetFontName(int32_t) { return {}; }
  virtual uint32_t GetColor(int32_t) { return 0; }
  // The picture bytes with that index; none in the base.
  virtual THtBytes GetPicture(int32_t) { return {}; }
  virtual TOfficeText GetText(int32_t Index);
  // The HTML of an embedded object drawn into Width by Height pixels; none in the base.
  virtual String GetOleObjectHTML(int32_t, int32_t, int32_t) { return {}; }
  virtual void MakeTransparent(THtBytes&, String&, uint32_t) {}
  virtual String GetHTML() { return {}; }
  virtual String GetContentHTML() { return GetHTML(); }
  // The inner text of GetHTML read as HTML; OnText is not asked here.
  virtual String AsText(const THtTextCallback& OnText);
  // The owning document; the base answers the object itself when it is one.
  virtual THtOfficeDocument* GetDocument();
};

class THtOfficeDocument : public TOfficeObject {
 public:
  static const THtOfficeDocumentClassInfo ClassInfo;
  virtual const THtOfficeDocumentClassInfo* ClassType() const { return &ClassInfo; }
  // The class-level answers of the base (THtOfficeDocumentClassOf reads them).
  static constexpr bool kHasTextMode = false;
  static constexpr bool kHasFixedLayout = true;
  static constexpr bool kIsTextBased = false;
  static constexpr bool kServesPicturesByName = false;
  static constexpr bool kPartsArePages = false;

  // The HTML buffer starts with room for this many characters.
  static constexpr int32_t kHtmlChunk = 1048576;
  // File input is read, and file output written, through a buffer of this size.
  static constexpr size_t kFileBufferSize = 32768;

  THtOfficeDocument();
  ~THtOfficeDocument() override;
  THtOfficeDocument(const THtOfficeDocument&) = delete;
  THtOfficeDocument& operator=(const THtOfficeDocument&) = delete;

  // --- options, properties and limits, set between creation and the load ---
  bool Images = true;
  String Title;
  bool EmbedImages = true;
  bool EmbedFonts = true;
  bool LoadFonts = true;
  double Modified = 0;  // date-time: days since 1899-12-30
  String Author;
  double Created = 0;
  String LastModifiedBy;
  String Keywords;
  int32_t MaxRows = INT32_MAX;
  String Password;
  THtPasswordEvent OnPassword;
  String FileName;
  String ShortFileName;
  int32_t MaxParts = INT32_MAX;
  int32_t MaxColumns = INT32_MAX;
  // A soft limit of a multi-part document's HTML: reaching it ends the document early.
  int64_t MaxHtmlChars = INT64_MAX;
  // Set by a reader that stopped at one of the four limits above; never cleared here.
  bool Truncated = false;
  bool LightText = false;
  THtOfficeErrorEvent OnError;
  // The HTML the reader builds; it never grows past MaxHtmlLength (EHtOfficeTooLarge).
  TFastString Html{kHtmlChunk};
  // The input being read; the document's own unless it came through LoadFromStream.
  platform::TStream* Stream = nullptr;
  bool StreamIsExternal = false;
  // Put before a picture's name when pictures are not embedded.
  String ImageUrlPrefix;
  bool TextMode = false;
  int64_t InputSize = 0;
  bool EditableFormFields = false;
  // The HTML goes to a browser, not to the paged layout: notes follow the text with
  // links from their marks. A reader made while a TBrowserOutputScope lives on its
  // thread starts with it set.
  bool ForBrowser = false;
  std::vector<THtTOCRec> TOC;
  int32_t StylePageLimit = 0;

  bool GetImages() override { return Images; }
  void SetImages(bool Value) override { Images = Value; }
  // Through the registered image converter; nothing without one.
  void MakeTransparent(THtBytes& Data, String& Ext, uint32_t Color) override;
  String GetHTML() override { return Html.AsString(); }
  // The inner text of the HTML, taken with pictures, embedded pictures and fonts off.
  String AsText(const THtTextCallback& OnText) override;

  // The spreadsheet readers' name for CheckSoftHtmlLimit (HtmlLimits.h): true, and the
  // document marked Truncated, when the HTML has begun and Added more would pass
  // MaxHtmlChars.
  bool PreviewCapReached(int64_t Current, int64_t Added);

  virtual int32_t GetPartCount() { return 0; }
  // Raises "%s do not support parts" in the base.
  virtual TOfficeObject* GetPart(int32_t Index);

  // --- loading: each parses at once ---
  // Outside text mode every load needs a registered image converter.
  void LoadFromFile(const String& AFileName);
  void LoadFromBytes(const THtBytes& ABytes);
  void LoadFromString(const String& AText);
  // The caller's stream, read from its position, left open and where the reader left it.
  void LoadFromStream(platform::TStream* AStream);

  // A picture by the name the HTML gave it: the base reads the name as a decimal index.
  virtual THtBytes GetImage(const String& Name);
  // "<style>" + GetStyles + "</style>" before the HTML when there are styles.
  virtual String GetStyledHTML();
  // The document (or its first part) drawn into a PNG picture by the image converter;
  // false without one, and for a fixed-layout reader without parts.
  virtual bool HTMLtoPNG(THtBytes& Png, int32_t MaxWidth, int32_t MaxHeight);
  virtual String GetStyles() { return {}; }
  // The styles in their element and the HTML, as UTF-16 code units without a mark.
  virtual void SaveToStream(platform::TStream& AStream);
  void SaveToFile(const String& AFileName);

  // Text mode turns pictures and font loading off.
  void SetTextMode(bool Value);
  // The presentation picture of an OLE compound object (its "\x02OlePres000" stream)
  // drawn into Width by Height pixels with the style Source; empty without one.
  String OlePresToHTML(const THtBytes& Bytes, int32_t AWidth, int32_t AHeight, const String& Source);

 protected:
  // Reads Stream and builds the HTML.
  virtual void ParseDocument() = 0;
  // The rest of the input from the stream's position (at most what its size allows).
  THtBytes ReadRest();
  // The document's own stream (a load took it over) or none.
  platform::TStream* OwnStream() const { return FOwnedStream.get(); }

 private:
  void RequireImageConverter() const;
  // InputSize, the HTML's ceiling, then ParseDocument.
  void Parse();

  std::unique_ptr<platform::TStream> FOwnedStream;
};

// CSS pixels of a length in millimetres, rounded half away from zero.
int32_t MmToPx(double Mm);
// The CSS page size of a page in pixels: a named size with " portrait" or " landscape"
// when both sides are within 2 pixels of it, else "<w>px <h>px".
String PageSizeCss(float AWidth, float AHeight);

}  // namespace vyk
