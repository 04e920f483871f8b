// The HTML-to-PDF driver: one HTML file becomes one PDF file. It chooses the recording
// canvas (the Direct2D family's for right-to-left sources), lets a document load, lay
// out and page the source, disables trailing pages without visible content, saves the
// pages through the exporter registered for "PDF" and judges whether a usable file came
// out. Around that: the graphics-object quota guard, the notice about unreadable TIFF
// pictures and a time budget. Reached through conversion::HtmlToPdfProc.
//
// TxHtTarnelExportCJK, the exporter the driver's start-up registers for "PDF" in place
// of THtTarnelExport, keeps every page back until the end, decides the East Asian
// language of the document's text once and draws all pages with that hint.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "platform/rtl/String.h"
#include "tarnel/HtTarnelExport.h"
#include "vyk/htcanvas/CanvasClass.h"

namespace vyk {
class THtDocument;
class THtPage;
class THtMetaCanvasRec;
}  // namespace vyk

namespace tarnel {

using platform::String;

// --- time budget of one conversion; ticks are milliseconds of a monotonic clock

class TVykPdfBudget {
 public:
  explicit TVykPdfBudget(int32_t ABudgetMS);

  // The document's layout budget runs to the hard deadline; paging asks DocNewPage.
  void ArmLayout(vyk::THtDocument* ADoc);
  bool LayoutAlive(vyk::THtDocument* ADoc);
  // Whether paging may start page Page (0-based).
  bool DocNewPage(vyk::THtDocument* Sender, int32_t Page);
  bool Report(const String& ADestFile, bool ADelivered) const;

  int64_t FStart = 0;
  int64_t FDeadline = 0;
  int64_t FHardDeadline = 0;
  int32_t FBudgetMS = 0;
  int64_t FPagingStop = 0;
  int64_t FTPage0 = 0;
  int64_t FTExport = 0;
  int64_t FTDone = 0;
  bool PagingCut = false;
  bool LayoutGaveUp = false;
  int32_t LaidOut = 0;
  int32_t Rendered = -1;
  bool RasterMode = false;
};

// The clock of the budget; tests put a fixed clock in its place.
using TVykTickSource = int64_t (*)();
extern TVykTickSource VykTickSource;
int64_t VykNow();

// --- the driver

// The folder an HTML source may read its local files in besides its own (and their
// sub-folders): pictures, style sheets and fonts reached through "../". Empty (the
// default) confines a source to its own folder. Files outside are refused, and a
// conversion that met one delivers a notice.
void SetHtmlResourceRoot(const String& AFolder);
String HtmlResourceRoot();

bool ConvertHTMLToPDF(const String& ASource, const String& ADest, bool AFitInOnePage, bool ALandscape,
                      vyk::THtCanvasClass ACanvasClass, bool ARasterMode = false);
// ConvertHTMLToPDF with both flags off and no canvas class; false when anything raised.
bool HtmlToPdfEntry(std::u16string_view ASource, std::u16string_view ADest);
// Why the last conversion on this thread, to PDF or to HTML, delivered nothing (the
// message of what it raised, such as the reader's error, or what it found); empty after
// one that delivered and after an HTML one no reader takes.
String HtmlToPdfFailure();
// Why the last conversion to PDF on this thread delivered its pages cut short (paging
// stopped at the document's cap of 10,000 pages); empty when it delivered them all.
String HtmlToPdfCutShort();

// The format a source is read in: its extension when a converter is registered under
// it, else what the format qualifier names from its first bytes (empty when neither).
String SourceFormat(const String& ASource);
// An HTML or HTM source, or one whose format has no converter: the document loads the
// file itself, with its own charset detection and its folder's files.
bool LoadsAsHtml(const String& AFormat);
// Reads an HTML source into ADoc as the PDF road does: its bytes decoded as the HTML
// reader decodes them (HtDecodeHtmlBytes), CurrentFile the source. Unless AIsPage (an
// HTML or HTM file), bytes that are no text raise platform::Exception.
void LoadHtmlFile(vyk::THtDocument& ADoc, const String& ASource, bool AIsPage);
// The styled HTML the source's reader makes of it; the reader's exceptions pass on.
String ReaderHtml(const String& ASource, const String& AFormat);
// The source's styled HTML (HTML files through their reader too) written to ADest as
// UTF-8 with a byte-order mark; false, with no file written, when anything raised (its
// message kept for HtmlToPdfFailure) or no converter reads the source.
bool ConvertDocumentToHTML(const String& ASource, const String& ADest);

// The recording canvas of a source without a canvas class of its own: the Direct2D
// family's for right-to-left text, else the GDI family's.
vyk::THtCanvasClass RecordingCanvasFor(const String& ASource);
// A file was written and its pages draw something (PageDrawsAnything of an exported page).
bool PdfResultDelivered(const String& ADest, bool APagesDrawAnything);

// Two right-to-left characters in a row anywhere in the file (UTF-8, or UTF-16 with its
// byte-order mark).
bool SourceHasRtlText(const String& AFileName);
bool SourceBytesHaveRtlText(std::span<const uint8_t> ABytes);
// The same test on text (a reader's HTML).
bool TextHasRtlText(std::u16string_view AText);
bool IsRtlCodePoint(uint32_t ACode);

bool PageHasVisibleContent(vyk::THtPage* APage);
// Visible content, or a filled rectangle that is neither transparent nor white (a box of
// colour or gradient alone still shows on the page).
bool PageDrawsAnything(vyk::THtPage* APage);
// Some page not disabled draws anything.
bool DocumentDrawsAnything(vyk::THtDocument* ADoc);
// A picture of one fully transparent pixel (PNG or GIF).
bool IsBlankPixelImage(vyk::THtMetaCanvasRec* ARec);
// The pages at the end without visible content, or without a box of colour other than
// those the page before fills alike (a page background), are disabled.
void DisableTrailingBlankPages(vyk::THtDocument* ADoc);

// The per-process graphics-object quota (registry value "GDIProcessHandleQuota" as
// "dword:XXXXXXXX", 256..65536; else 10000).
int32_t GdiHandleQuota();
// The graphics objects the process holds; drawing here takes its objects from no
// per-process pool, so the count source answers 0 unless one is put in its place.
using TGdiObjectCountSource = int32_t (*)();
extern TGdiObjectCountSource GdiObjectCountSource;
// At least nine tenths of the quota held.
bool GdiQuotaReached(int32_t& ACount, int32_t& AQuota);
// The note line the guard writes.
String GdiQuotaNote(int32_t ACount, int32_t AQuota, std::string_view AClassName, const String& AMessage,
                    const String& ADest);

// None when no time limit is set.
TVykPdfBudget* CreatePdfBudget(bool ARasterMode);
// Through the "PDF" exporter, the file is written under a temporary name beside the
// destination and moved onto it once whole, and only when its pages draw something
// (DocumentDrawsAnything): a kill while writing, or a result that is no result,
// leaves the destination as it was. Answers the bytes of the PDF made (-1 when the
// canvas saved itself).
// Whether pages that draw nothing are a result: those of a PDF source are its own pages.
enum class TBlankPages { Refused, Delivered };
int64_t ExportMetaPagesToPDF(vyk::THtDocument* ADoc, const String& ADest, TVykPdfBudget* ABudget,
                             TBlankPages ABlankPages = TBlankPages::Refused);
// The same, and the document is freed before its pages are replayed into the exporter:
// the recorded pages are taken from it with the pictures and fonts they borrow, and go
// once replayed, before the fonts are subset and the file is written.
int64_t ExportMetaPagesToPDF(std::unique_ptr<vyk::THtDocument>& ADoc, const String& ADest, TVykPdfBudget* ABudget,
                             TBlankPages ABlankPages = TBlankPages::Refused);
int32_t NoteUnreadTiffPictures(const String& ADest);

// --- the CJK-aware exporter

struct TxHtTarnelKeptPage {
  vyk::THtMetaList* Meta = nullptr;
  int32_t W = 0;
  int32_t H = 0;
};

class TxHtTarnelExportCJK : public THtTarnelExport {
  HT_PAGED_EXPORTER_CLASS(TxHtTarnelExportCJK)

 public:
  void BeginDocument() override;
  // Decides the hint, draws the kept pages (stopping after the first the base refuses),
  // then ends the document whatever happened.
  void EndDocument() override;
  // Keeps the page while deferring; the page counter and the budget are not touched.
  bool RenderPage(vyk::THtMetaList* AMeta, int32_t APageWidthPixels, int32_t APageHeightPixels) override;

  // The text of the kept pages' text records holding a character at U+1100 or above,
  // each followed by a space; stops after the page that reaches 1,048,576 characters.
  String CollectWideText() const;
  int32_t KeptCount() const { return FCount; }

  // The kept pages' lists are not needed once drawn (the recorded pages go after the
  // export): a drawn page's records are freed then, unless it draws pictures, which the
  // exporter knows by their address.
  bool ReleaseDrawnPages = false;

 protected:
  bool FDeferred = false;
  std::vector<TxHtTarnelKeptPage> FPages;
  int32_t FCount = 0;
};

// Start-up: publishes HtmlToPdfEntry, puts the CJK-aware exporter in place of exactly
// THtTarnelExport, and sets the font-cache trim limit of the shared collections.
void InitializeVyk();
void FinalizeVyk();
// The CJK-aware exporter in place of exactly THtTarnelExport under "PDF".
void InstallCJKExporter();
// ZV_VYKFONTTRIM_MAX as a whole number, 256 when unset or not a number.
int32_t VykFontTrimLimit();
// The shared collections of the GDI and GDI+ canvases trim their font caches beyond
// VykFontTrimLimit; nothing with ZV_NO_VYKFONTTRIM=1.
void ApplyFontTrimLimit();
// The temporary files shut-down deletes with their ".info" companions.
std::vector<String>& DriverTempFiles();

}  // namespace tarnel
