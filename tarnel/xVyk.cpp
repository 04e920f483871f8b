#include "tarnel/xVyk.h"

#include <cxxabi.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <tuple>
#include <typeinfo>

#include "base/ReplacingFile.h"
#include "base/xFileUtil.h"
#include "conversion/xWeb.h"
#include "conversion/xWebNotices.h"
#include "platform/imaging/PixelBudget.h"
#include "platform/registry/Registry.h"
#include "platform/rtl/BinaryStream.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Switches.h"
#include "tarnel/ReaderPictures.h"
#include "vyk/htcanvas/BitmapData.h"
#include "vyk/htcanvas/Brush.h"
#include "vyk/htcanvas/DocumentConverter.h"
#include "vyk/htcanvas/FontCollection.h"
#include "vyk/htcanvas/Image.h"
#include "vyk/htcanvas/MetaCanvas.h"
#include "vyk/htcanvas/MetaImageRecords.h"
#include "vyk/htcanvas/MetaRecords.h"
#include "vyk/htcanvas/PagedExporter.h"
#include "vyk/htcanvasDX/MetaCanvasDX.h"
#include "vyk/htcanvasGDI/CanvasGDI.h"
#include "vyk/htcanvasGDI/MetaCanvasGDI.h"
#include "vyk/htcanvasGDIP/CanvasGP.h"
#include "vyk/htcanvasGDIP/DecodeGP.h"
#include "vyk/htmldraw/document/DocLocalFiles.h"
#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htmldraw/document/PagingErrors.h"
#include "vyk/htmldraw/document/RecordedPages.h"
#include "vyk/htmlpars/Charsets.h"
#include "vyk/htmlpars/HtmlParser.h"
#include "vyk/htoffice/OfficeDocument.h"
#include "vyk/htoffice/OfficeErrors.h"
#include "vyk/htoffice/pdf/PDFHtmlWriter.h"
#include "vyk/htutils/BlockHeap.h"
#include "vyk/htutils/TextFiles.h"

namespace tarnel {

namespace {

using vyk::THtBytes;

int64_t SteadyMilliseconds() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

int32_t NoGdiObjects() { return 0; }

std::vector<String>* gDriverTempFiles = nullptr;

thread_local String tFailure;
thread_local String tCutShort;

// Convert's result; what it raised (a reader's error, for one) is kept as the failure
// and the conversion fails.
template <class TConvert>
bool KeepingFailure(TConvert&& Convert) {
  try {
    return Convert();
  } catch (const platform::Exception& e) {
    tFailure = e.Message();
  } catch (const std::exception& e) {
    tFailure = platform::Utf8ToString(e.what());
  } catch (...) {
    tFailure = u"An unknown failure";
  }
  return false;
}

std::filesystem::path PathOf(const String& FileName) { return platform::StringToUtf8(FileName); }

String ClassNameOf(const std::exception& E) {
  int status = 0;
  const char* mangled = typeid(E).name();
  std::unique_ptr<char, decltype(&std::free)> plain(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                    &std::free);
  std::string_view name = status == 0 && plain ? std::string_view(plain.get()) : std::string_view(mangled);
  // The class without its namespaces.
  if (const size_t colons = name.rfind("::"); colons != std::string_view::npos) name.remove_prefix(colons + 2);
  return platform::Utf8ToString(name);
}

String FileNameOnly(const String& Path) {
  const size_t slash = Path.find_last_of(u"/\\");
  return slash == String::npos ? Path : Path.substr(slash + 1);
}

}  // namespace

TVykTickSource VykTickSource = SteadyMilliseconds;
TGdiObjectCountSource GdiObjectCountSource = NoGdiObjects;

int64_t VykNow() { return VykTickSource(); }

// --- time budget

TVykPdfBudget::TVykPdfBudget(int32_t ABudgetMS) : FStart(VykNow()), FBudgetMS(ABudgetMS) {
  FDeadline = FStart + ABudgetMS;
  FHardDeadline = FDeadline;
}

void TVykPdfBudget::ArmLayout(vyk::THtDocument* ADoc) {
  ADoc->SetLayoutBudgetMS(uint32_t(std::max<int64_t>(1000, FHardDeadline - VykNow())));
  ADoc->OnNewPage = [this](vyk::THtDocument* Sender, int32_t Page) { return DocNewPage(Sender, Page); };
}

bool TVykPdfBudget::LayoutAlive(vyk::THtDocument* ADoc) {
  if (!ADoc->LayoutTimedOut) return true;
  LayoutGaveUp = true;
  return false;
}

bool TVykPdfBudget::DocNewPage(vyk::THtDocument* Sender, int32_t Page) {
  constexpr int64_t kRasterReserveMS = 5000;
  const int64_t now = VykNow();
  if (Sender && Sender->LayoutTimedOut) {
    if (Page == 0) LayoutGaveUp = true;
    PagingCut = true;
    return false;
  }
  if (Page == 0) {
    FTPage0 = now;
    if (RasterMode && FHardDeadline - now < kRasterReserveMS) {
      LayoutGaveUp = true;
      PagingCut = true;
      return false;
    }
    FPagingStop = FDeadline - std::max<int64_t>(1500, (FDeadline - now) / 4);
    return true;
  }
  if (RasterMode && Page <= 2 && FHardDeadline - now >= kRasterReserveMS) return true;
  if (now < FPagingStop) return true;
  PagingCut = true;
  return false;
}

bool TVykPdfBudget::Report(const String&, bool ADelivered) const { return ADelivered && !LayoutGaveUp; }

TVykPdfBudget* CreatePdfBudget(bool ARasterMode) {
  const int32_t limit = conversion::PdfTimeLimitMS();
  if (limit <= 0) return nullptr;
  const int32_t budget = ARasterMode ? std::max(1, limit - int32_t(int64_t(limit) * 40 / 100)) : limit;
  auto* result = new TVykPdfBudget(budget);
  result->RasterMode = ARasterMode;
  result->FHardDeadline = result->FStart + limit;
  return result;
}

// --- right-to-left sources

bool IsRtlCodePoint(uint32_t ACode) {
  return (ACode >= 0x0590 && ACode <= 0x08FF) || (ACode >= 0xFB1D && ACode <= 0xFDFF) ||
         (ACode >= 0xFE70 && ACode <= 0xFEFF);
}

bool SourceBytesHaveRtlText(std::span<const uint8_t> B) {
  int run = 0;
  auto take = [&run](uint32_t Code) {
    run = IsRtlCodePoint(Code) ? run + 1 : 0;
    return run >= 2;
  };
  const size_t n = B.size();
  if (n >= 2 && ((B[0] == 0xFF && B[1] == 0xFE) || (B[0] == 0xFE && B[1] == 0xFF))) {
    const bool little = B[0] == 0xFF;
    // Surrogates are taken as they are: they never fall in a right-to-left block.
    for (size_t i = 2; i + 1 < n; i += 2)
      if (take(little ? uint32_t(B[i] | B[i + 1] << 8) : uint32_t(B[i] << 8 | B[i + 1]))) return true;
    return false;
  }
  auto continuation = [&B, n](size_t At) { return At < n && (B[At] & 0xC0) == 0x80; };
  for (size_t i = 0; i < n;) {
    const uint8_t lead = B[i];
    if (lead < 0x80) {
      run = 0;
      ++i;
      // Markup and Latin text: eight ASCII bytes at a time.
      while (i + 8 <= n) {
        uint64_t word;
        std::memcpy(&word, B.data() + i, 8);
        if (word & 0x8080808080808080u) break;
        i += 8;
      }
    } else if (lead >= 0xC2 && lead <= 0xDF && continuation(i + 1)) {
      if (take(uint32_t(lead & 0x1F) << 6 | (B[i + 1] & 0x3F))) return true;
      i += 2;
    } else if (lead >= 0xE0 && lead <= 0xEF && continuation(i + 1) && continuation(i + 2)) {
      if (take(uint32_t(lead & 0x0F) << 12 | uint32_t(B[i + 1] & 0x3F) << 6 | (B[i + 2] & 0x3F))) return true;
      i += 3;
    } else {
      run = 0;
      ++i;
    }
  }
  return false;
}

bool TextHasRtlText(std::u16string_view AText) {
  int run = 0;
  for (const char16_t c : AText) {
    // Markup, Latin text and base64 pictures stay below the first right-to-left block.
    if (c < 0x0590) {
      run = 0;
      continue;
    }
    // Surrogates are taken as they are, as in UTF-16 files.
    run = IsRtlCodePoint(c) ? run + 1 : 0;
    if (run >= 2) return true;
  }
  return false;
}

bool SourceHasRtlText(const String& AFileName) {
  // Read as the document reads its file; a file that cannot be opened has none.
  std::string bytes;
  try {
    bytes = vyk::HtFileToRaw(AFileName);
  } catch (const platform::EFOpenError&) {
    return false;
  }
  return SourceBytesHaveRtlText(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

// --- trailing blank pages

bool IsBlankPixelImage(vyk::THtMetaCanvasRec* ARec) {
  constexpr size_t kMaxBytes = 8192;
  constexpr size_t kMinBytes = 28;  // no real picture file is smaller
  auto* rec = dynamic_cast<vyk::THtMetaImageRec*>(ARec);
  if (!rec) return false;
  THtBytes bytes;
  if (vyk::THtImage* image = rec->Image) {
    if (image->IsVector || image->Recording) return false;
    platform::TStream* stream = image->GetStream();
    if (!stream || stream->Size() > int64_t(kMaxBytes)) return false;
    bytes = image->AsBytes();
  } else {
    bytes = rec->ImageData;
  }
  if (bytes.size() <= kMinBytes || bytes.size() > kMaxBytes) return false;
  const bool png = vyk::THtImage::IsPNG(bytes);
  if (png) {
    // IHDR: width and height 1, a colour type with alpha or a palette.
    static constexpr uint8_t kOne[4] = {0, 0, 0, 1};
    if (!std::equal(kOne, kOne + 4, bytes.begin() + 16) || !std::equal(kOne, kOne + 4, bytes.begin() + 20))
      return false;
    if (bytes[25] != 3 && bytes[25] != 4 && bytes[25] != 6) return false;
  } else if (vyk::THtImage::IsGIF(bytes)) {
    if (bytes[6] != 1 || bytes[7] != 0 || bytes[8] != 1 || bytes[9] != 0) return false;
  } else {
    return false;
  }
  const auto converter = vyk::THtDocumentConverter::ImageConverter();
  if (!converter) return false;
  std::unique_ptr<vyk::THtBitmapData> bitmap;
  try {
    if (!(png ? converter->DecodePNG(bytes, bitmap) : converter->DecodeGIF(bytes, bitmap)) || !bitmap) return false;
  } catch (...) {
    return false;
  }
  return bitmap->Width() == 1 && bitmap->Height() == 1 && bitmap->PixelBits() == 32 &&
         (bitmap->GetPixel(0, 0) >> 24) == 0;
}

namespace {

// A filled rectangle that shows: a gradient, or a plain fill other than the white of
// the paper.
bool FillShows(const vyk::THtMetaRectRec& Rect) {
  if (!Rect.Fill || Rect.w <= 0 || Rect.h <= 0) return false;
  if (Rect.Brush && Rect.Brush->Kind != vyk::hbSolid) return true;
  const uint32_t color = Rect.Brush ? Rect.Brush->Color() : Rect.BrushColor;
  return (color >> 24) != 0 && (color & 0xFFFFFF) != 0xFFFFFF;
}

}  // namespace

bool PageHasVisibleContent(vyk::THtPage* APage) {
  auto* page = dynamic_cast<vyk::THtPageMeta*>(APage);
  if (!page) return true;
  if (!page->Meta) return false;
  vyk::THtMetaList* list = page->Meta.get();
  for (int32_t i = 0; i < list->Count(); ++i) {
    vyk::THtMetaCanvasRec* rec = list->GetRec(i);
    if (auto* text = dynamic_cast<vyk::THtMetaTextRec*>(rec)) {
      if (std::any_of(text->Text.begin(), text->Text.end(), [](char16_t c) { return c > u' '; })) return true;
    } else if (dynamic_cast<vyk::THtMetaImageRec*>(rec)) {
      if (!IsBlankPixelImage(rec)) return true;
    } else if (dynamic_cast<vyk::THtMetaPathRec*>(rec) || dynamic_cast<vyk::THtMetaEllipseRec*>(rec) ||
               dynamic_cast<vyk::THtMetaShadowRec*>(rec)) {
      return true;
    } else if (auto* rect = dynamic_cast<vyk::THtMetaRectRec*>(rec)) {
      // A filled rectangle alone, such as a page background, shows nothing of the document.
      if (rect->Stroke) return true;
    }
  }
  return false;
}

bool PageDrawsAnything(vyk::THtPage* APage) {
  if (PageHasVisibleContent(APage)) return true;
  auto* page = dynamic_cast<vyk::THtPageMeta*>(APage);
  if (!page || !page->Meta) return false;
  vyk::THtMetaList* list = page->Meta.get();
  for (int32_t i = 0; i < list->Count(); ++i)
    if (auto* rect = dynamic_cast<vyk::THtMetaRectRec*>(list->GetRec(i)); rect && FillShows(*rect)) return true;
  return false;
}

bool DocumentDrawsAnything(vyk::THtDocument* ADoc) {
  if (!ADoc || !ADoc->Surface) return false;
  vyk::THtCanvas* canvas = ADoc->Surface;
  for (int32_t i = 0; i < canvas->PageCount(); ++i)
    if (vyk::THtPage* page = canvas->GetPage(i); page && !page->Disabled && PageDrawsAnything(page)) return true;
  return false;
}

namespace {

// The boxes of colour a page fills, each by its size and colour.
std::vector<std::tuple<float, float, uint32_t>> ShowingFills(vyk::THtPage* APage) {
  std::vector<std::tuple<float, float, uint32_t>> fills;
  auto* page = dynamic_cast<vyk::THtPageMeta*>(APage);
  if (!page || !page->Meta) return fills;
  for (int32_t i = 0; i < page->Meta->Count(); ++i)
    if (auto* rect = dynamic_cast<vyk::THtMetaRectRec*>(page->Meta->GetRec(i)); rect && FillShows(*rect))
      fills.emplace_back(rect->w, rect->h, rect->Brush ? rect->Brush->Color() : rect->BrushColor);
  std::sort(fills.begin(), fills.end());
  return fills;
}

// A box of colour the page before did not fill alike: the rest of a table row or cell
// that page cut, a box of the document's own. A page background, or a band's, is the
// same box on every page.
bool PageHasOwnFill(vyk::THtPage* APage, vyk::THtPage* ABefore) {
  const auto fills = ShowingFills(APage);
  if (fills.empty()) return false;
  const auto before = ShowingFills(ABefore);
  return std::any_of(fills.begin(), fills.end(),
                     [&](const auto& F) { return !std::binary_search(before.begin(), before.end(), F); });
}

}  // namespace

void DisableTrailingBlankPages(vyk::THtDocument* ADoc) {
  if (!ADoc || !ADoc->Surface) return;
  vyk::THtCanvas* canvas = ADoc->Surface;
  const int32_t count = canvas->PageCount();
  const auto blankAt = [&](int32_t Index) {
    vyk::THtPage* page = canvas->GetPage(Index);
    return !PageHasVisibleContent(page) && !(Index > 0 && PageHasOwnFill(page, canvas->GetPage(Index - 1)));
  };
  int32_t blank = 0;
  while (blank < count && blankAt(count - 1 - blank)) ++blank;
  // A document blank throughout keeps its pages: an empty result would say less.
  if (blank == 0 || blank == count) return;
  for (int32_t i = count - blank; i < count; ++i) canvas->GetPage(i)->Disabled = true;
}

// --- graphics-object quota

int32_t GdiHandleQuota() {
  constexpr int32_t kDefault = 10000;
  const auto value = platform::registry::ReadString(u"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Windows",
                                                    u"GDIProcessHandleQuota");
  // Only a DWORD value counts; the registry file writes one as "dword:" and eight hex digits.
  constexpr std::u16string_view kDword = u"dword:";
  if (!value || value->size() != kDword.size() + 8 || value->compare(0, kDword.size(), kDword) != 0)
    return kDefault;
  const std::string hex = platform::StringToUtf8(std::u16string_view(*value).substr(kDword.size()));
  uint32_t quota = 0;
  const auto [end, error] = std::from_chars(hex.data(), hex.data() + hex.size(), quota, 16);
  if (error != std::errc() || end != hex.data() + hex.size()) return kDefault;
  return quota >= 256 && quota <= 65536 ? int32_t(quota) : kDefault;
}

bool GdiQuotaReached(int32_t& ACount, int32_t& AQuota) {
  AQuota = GdiHandleQuota();
  ACount = GdiObjectCountSource();
  return ACount >= (AQuota / 10) * 9;
}

String GdiQuotaNote(int32_t ACount, int32_t AQuota, std::string_view AClassName, const String& AMessage,
                    const String& ADest) {
  return u"xVyk.ConvertHTMLToPDF: GDI object quota reached (" + platform::AsciiToString(std::to_string(ACount)) +
         u" of " + platform::AsciiToString(std::to_string(AQuota)) + u") - " + platform::Utf8ToString(AClassName) +
         u": " + AMessage + u": " + FileNameOnly(ADest);
}

// --- export

int32_t NoteUnreadTiffPictures(const String& ADest) {
  const int32_t count = vyk::OversizeImageCount();
  if (count > 0)
    conversion::DeliverAppInfo(
        u"Some pictures of this document are stored in the TIFF format in a variant that could not be read, and "
        u"are left out of the result.",
        ADest);
  return count;
}

namespace {

// The PDF objects' blocks give their pages back together, as the tree's do.
void FreeExporter(std::unique_ptr<vyk::THtPagedExporter>& AExporter) {
  vyk::THtBlockReturnBatch batch;
  AExporter.reset();
}

// AOwned, when given, holds ADoc: the document goes before its pages are replayed into
// the exporter, which works from the recorded pages taken from it; those go once
// replayed. So the laid-out tree never stays beside the PDF being built, nor the records
// beside font subsetting and writing.
// The exporter's PDF, written beside the destination and moved onto it when it is a
// result (its pages draw something, PdfResultDelivered's rule); its size.
int64_t SavePdf(vyk::THtPagedExporter* AExporter, base::TReplacingFile& AFile, bool APagesDrawAnything) {
  AExporter->SavetoStream(AFile.Stream());
  const int64_t size = AFile.Size();
  if (APagesDrawAnything && size > 0) AFile.Commit();
  return size;
}

int64_t ExportPages(vyk::THtDocument* ADoc, std::unique_ptr<vyk::THtDocument>* AOwned, const String& ADest,
                    TVykPdfBudget* ABudget, TBlankPages ABlankPages) {
  vyk::THtCanvas* canvas = ADoc->Surface;
  if (!canvas) throw platform::Exception(std::string_view("No canvas to page the HTML document onto"));
  auto* meta = dynamic_cast<vyk::THtMetaCanvas*>(canvas);
  // Judged before the replay, which may free the document.
  const bool drawsAnything =
      DocumentDrawsAnything(ADoc) || (ABlankPages == TBlankPages::Delivered && canvas->PageCount() > 0);
  // Declared before any exporter: an exporter may hold on to records until it goes.
  std::unique_ptr<vyk::THtRecordedPages> recorded;
  const auto replay = [&](vyk::THtPagedExporter* AExporter) {
    if (AOwned) {
      if (auto* kept = dynamic_cast<TxHtTarnelExportCJK*>(AExporter)) kept->ReleaseDrawnPages = true;
      recorded = ADoc->TakeRecordedPages();
      // The tree's blocks give their pages back together once it is gone.
      vyk::THtBlockReturnBatch batch;
      AOwned->reset();
    }
    meta->ExportTo(AExporter);
    if (ABudget) ABudget->Rendered = AExporter->Page() + 1;
    if (AOwned) {
      recorded.reset();
    }
  };
  if (!ABudget) {
    const vyk::THtPagedExporterClass cls = vyk::THtPagedExporter::FindExporter(u"PDF");
    if (!cls || !meta) {
      canvas->SavetoPDF(ADest);
      return -1;
    }
    // As the canvas's own PDF save: the file is made before the pages are exported.
    base::TReplacingFile file(ADest);
    std::unique_ptr<vyk::THtPagedExporter> exporter(cls->Create());
    replay(exporter.get());
    const int64_t size = SavePdf(exporter.get(), file, drawsAnything);
    FreeExporter(exporter);
    return size;
  }
  if (ADoc->LayoutTimedOut) ABudget->PagingCut = true;
  ABudget->LaidOut = 0;
  for (int32_t i = 0; i < canvas->PageCount(); ++i)
    if (!canvas->GetPage(i)->Disabled) ++ABudget->LaidOut;
  constexpr int32_t kMaxRasterPages = 77;
  if (ABudget->RasterMode && ABudget->LaidOut > kMaxRasterPages) {
    int32_t enabled = 0;
    for (int32_t i = 0; i < canvas->PageCount(); ++i) {
      vyk::THtPage* page = canvas->GetPage(i);
      if (!page->Disabled && ++enabled > kMaxRasterPages) page->Disabled = true;
    }
  }
  ABudget->FTExport = VykNow();
  const int64_t remaining =
      std::max<int64_t>(ABudget->FDeadline - ABudget->FTExport, ABudget->RasterMode ? 1500 : 500);
  vyk::PagedExportStartTick = vyk::HtExportTickCount();
  vyk::PagedExportBudgetMS = uint32_t(std::min<int64_t>(remaining, UINT32_MAX));
  struct TDisarm {
    ~TDisarm() { vyk::PagedExportBudgetMS = 0; }
  } disarm;
  const vyk::THtPagedExporterClass cls = vyk::THtPagedExporter::FindExporter(u"PDF");
  if (!cls || !meta) {
    canvas->SavetoPDF(ADest);
    return -1;
  }
  std::unique_ptr<vyk::THtPagedExporter> exporter(cls->Create());
  replay(exporter.get());
  base::TReplacingFile file(ADest);
  const int64_t size = SavePdf(exporter.get(), file, drawsAnything);
  ABudget->FTDone = VykNow();
  FreeExporter(exporter);
  return size;
}

}  // namespace

int64_t ExportMetaPagesToPDF(vyk::THtDocument* ADoc, const String& ADest, TVykPdfBudget* ABudget,
                             TBlankPages ABlankPages) {
  return ExportPages(ADoc, nullptr, ADest, ABudget, ABlankPages);
}

int64_t ExportMetaPagesToPDF(std::unique_ptr<vyk::THtDocument>& ADoc, const String& ADest, TVykPdfBudget* ABudget,
                             TBlankPages ABlankPages) {
  return ExportPages(ADoc.get(), &ADoc, ADest, ABudget, ABlankPages);
}

// --- the driver

vyk::THtCanvasClass RecordingCanvasFor(const String& ASource) {
  if (SourceHasRtlText(ASource)) return &vyk::THtMetaCanvasDX::ClassInfo;
  return &vyk::THtMetaCanvasGDI::ClassInfo;
}

// Deliberately judged by what the pages draw, not by the file's size: a single icon or
// a page of one gradient makes a correct file of under a kilobyte, and a blank result,
// which the rule is there to catch, is blank whatever its size.
bool PdfResultDelivered(const String& ADest, bool APagesDrawAnything) {
  return APagesDrawAnything && base::FileSizeByName(ADest) > 0;
}

namespace {

String ExtensionOf(const String& FileName) {
  const size_t slash = FileName.find_last_of(u"/\\");
  const size_t dot = FileName.rfind(u'.');
  if (dot == String::npos || (slash != String::npos && dot < slash)) return {};
  return FileName.substr(dot + 1);
}

bool SameAsciiText(std::u16string_view A, std::u16string_view B) {
  if (A.size() != B.size()) return false;
  for (size_t i = 0; i < A.size(); ++i) {
    char16_t a = A[i], b = B[i];
    if (a >= u'a' && a <= u'z') a = char16_t(a - 32);
    if (b >= u'a' && b <= u'z') b = char16_t(b - 32);
    if (a != b) return false;
  }
  return true;
}

// What the names of a reader's own pictures start with.
constexpr char16_t kReaderPicturePrefix[] = u"tessivo-reader:";

// A document made from a reader's HTML is untrusted output of untrusted input: its
// pictures come embedded, by the names Pictures holds or by the names Reader gave
// them, and it reads no file and no address.
void ReadNothingOutside(vyk::THtDocument& ADoc, const TReaderPictures& Pictures, vyk::THtOfficeDocument* Reader) {
  ADoc.CurrentFile.clear();
  ADoc.AllowedFolders.clear();
  ADoc.OnGetUrl = [](vyk::THtDocument*, const String&, vyk::TElement*) { return String(); };
  ADoc.OnGetImage = [&Pictures, Reader](vyk::THtDocument*, const String& Url, vyk::TElement*) {
    if (const THtBytes* bytes = Pictures.Find(Url)) return *bytes;
    // The reader's own names only: it serves the pictures of its file and nothing else.
    constexpr std::u16string_view prefix = kReaderPicturePrefix;
    if (Reader && std::u16string_view(Url).starts_with(prefix)) return Reader->GetImage(Url.substr(prefix.size()));
    return THtBytes();
  };
}

// The reader's HTML for the layout. A reader that serves its pictures by name is kept
// in Reader, its pictures named under kReaderPicturePrefix: a picture a deck's master
// shows on every slide is written once, not inline on every slide. Another reader's
// pictures come inline.
String LayoutReaderHtml(const String& ASource, const String& AFormat, std::unique_ptr<vyk::THtOfficeDocument>& Reader) {
  const std::shared_ptr<vyk::IHtDocumentConverter> converter = vyk::THtDocumentConverter::GetConverter(AFormat);
  const vyk::THtClassInfo* named = converter ? converter->DocumentClass() : nullptr;
  if (!named || !named->InheritsFrom(&vyk::THtOfficeDocument::ClassInfo)) return ReaderHtml(ASource, AFormat);
  const auto* cls = static_cast<const vyk::THtOfficeDocumentClassInfo*>(named);
  if (!cls->ServesPicturesByName()) return ReaderHtml(ASource, AFormat);
  Reader = cls->Create();
  if (!Reader) return ReaderHtml(ASource, AFormat);
  Reader->EmbedImages = false;
  Reader->ImageUrlPrefix = kReaderPicturePrefix;
  Reader->LoadFromFile(ASource);
  return Reader->GetStyledHTML();
}

}  // namespace

namespace {

// Bytes no page of text holds: a zero byte among the first ones, unless they are
// UTF-16 (its marks, or ASCII's zero high bytes).
bool LooksBinary(std::string_view Bytes) {
  const auto* b = reinterpret_cast<const uint8_t*>(Bytes.data());
  const size_t n = std::min<size_t>(Bytes.size(), 1024);
  if (n >= 2 && ((b[0] == 0xFF && b[1] == 0xFE) || (b[0] == 0xFE && b[1] == 0xFF) || (b[0] != 0 && b[1] == 0)))
    return false;
  return std::memchr(b, 0, n) != nullptr;
}

}  // namespace

void LoadHtmlFile(vyk::THtDocument& ADoc, const String& ASource, bool AIsPage) {
  // Deliberately not the document's own file loading, which reads unmarked bytes in the
  // ANSI code page: the bytes are decoded as the HTML reader decodes them for the HTML
  // road (a mark, a meta charset, well-formed UTF-8, else ANSI), so both roads read one
  // text. The encoding found goes to the parser, so that a meta element does not
  // decode the text a second time.
  const std::string raw = vyk::HtFileToRaw(ASource);
  // A file no reader takes is read as a page only when it is text: a picture or an
  // archive printed pages of its bytes as mojibake.
  if (!AIsPage && LooksBinary(raw))
    throw platform::Exception(u"No reader takes this file, and it is no page of text: its format is not one that "
                              u"converts");
  vyk::THtmlEncoding encoding = vyk::heDefault;
  uint32_t codePage = 0;
  String text = vyk::HtDecodeHtmlBytes(raw, encoding, codePage);
  ADoc.CurrentFile = ASource;
  ADoc.Parse(text, encoding, static_cast<int32_t>(codePage));
}

String SourceFormat(const String& ASource) {
  const String ext = ExtensionOf(ASource);
  if (!ext.empty() && vyk::THtDocumentConverter::GetConverter(ext)) return ext;
  return vyk::THtDocumentConverter::GetFileFormat(ASource);
}

bool LoadsAsHtml(const String& AFormat) {
  return AFormat.empty() || SameAsciiText(AFormat, u"HTML") || SameAsciiText(AFormat, u"HTM") ||
         !vyk::THtDocumentConverter::GetConverter(AFormat);
}

String ReaderHtml(const String& ASource, const String& AFormat) {
  const std::shared_ptr<vyk::IHtDocumentConverter> converter = vyk::THtDocumentConverter::GetConverter(AFormat);
  if (!converter) throw platform::Exception(u"No converter reads the format " + AFormat);
  return converter->FiletoHTML(ASource, nullptr);
}

bool ConvertDocumentToHTML(const String& ASource, const String& ADest) {
  tFailure.clear();
  return KeepingFailure([&] {
    const String format = SourceFormat(ASource);
    const std::shared_ptr<vyk::IHtDocumentConverter> converter =
        format.empty() ? nullptr : vyk::THtDocumentConverter::GetConverter(format);
    // No reader takes it: there is no cause to give beyond that.
    if (!converter) return false;
    if (vyk::IsPdfReaderClass(converter->DocumentClass())) {
      // Written as the pages are read: a long document is never held whole.
      base::TReplacingFile file(ADest);
      file.Stream().WriteBuffer("\xEF\xBB\xBF", 3);
      vyk::PdfFileToHTMLStream(ASource, file.Stream(), nullptr);
      file.Commit();
      return true;
    }
    // Read by a browser, not paged: office readers write their notes after the text.
    const vyk::TBrowserOutputScope browser;
    const String html = ReaderHtml(ASource, format);
    std::string bytes = "\xEF\xBB\xBF";
    bytes += platform::StringToUtf8(html);
    vyk::HtSaveRawToFile(bytes, ADest);
    return true;
  });
}

namespace {

std::mutex ResourceRootLock;
String ResourceRoot;

}  // namespace

void SetHtmlResourceRoot(const String& AFolder) {
  std::lock_guard guard(ResourceRootLock);
  ResourceRoot = AFolder;
}

String HtmlResourceRoot() {
  std::lock_guard guard(ResourceRootLock);
  return ResourceRoot;
}

namespace {

bool IsPdfSource(const String& AFormat) {
  if (AFormat.empty()) return false;
  const std::shared_ptr<vyk::IHtDocumentConverter> converter = vyk::THtDocumentConverter::GetConverter(AFormat);
  return converter && vyk::IsPdfReaderClass(converter->DocumentClass());
}

}  // namespace

bool ConvertHTMLToPDF(const String& ASource, const String& ADest, bool AFitInOnePage, bool ALandscape,
                      vyk::THtCanvasClass ACanvasClass, bool ARasterMode) {
  vyk::TakeOversizeImageCount();
  vyk::TakeRefusedLocalFileCount();
  platform::imaging::TakeLeftOutPictureCount();
  tFailure.clear();
  tCutShort.clear();
  int64_t written = -1;
  String capNote;
  // Another format's reader makes the HTML first; its exceptions fail the conversion
  // before the destination is touched.
  const String format = SourceFormat(ASource);
  const bool fromFile = LoadsAsHtml(format);
  // The reader's pictures are held once each by name: the layout's HTML stays short and
  // a picture repeated on every slide is decoded once.
  std::unique_ptr<vyk::THtOfficeDocument> reader;
  TReaderPictures pictures;
  String readerHtml;
  if (!fromFile) {
    String inlined = LayoutReaderHtml(ASource, format, reader);
    // A PDF without a page fails as it does on the road to HTML.
    if (IsPdfSource(format) && inlined.find(u"class=\"part pdfpage\"") == String::npos)
      throw vyk::EHtOfficeFileCorrupted(vyk::kPdfNoPageMessage);
    readerHtml = pictures.Intern(inlined);
  }
  const vyk::THtCanvasClass canvasClass =
      ACanvasClass ? ACanvasClass
      : fromFile   ? RecordingCanvasFor(ASource)
      : TextHasRtlText(readerHtml) ? vyk::THtCanvasClass(&vyk::THtMetaCanvasDX::ClassInfo)
                                   : vyk::THtCanvasClass(&vyk::THtMetaCanvasGDI::ClassInfo);
  const std::unique_ptr<TVykPdfBudget> budget(CreatePdfBudget(ARasterMode));
  bool quotaReached = false;
  bool drawsAnything = false;
  {
    auto doc = std::make_unique<vyk::THtDocument>(canvasClass, false);
    // Parsed style sheets of the process-wide cache would tie this document to others.
    doc->SharedStyles = false;
    // The document is printed: style sheets linked for print load as it is read, those
    // linked for another medium do not (paging sets the medium for the style pass only).
    doc->Media = vyk::cmPrint;
    try {
      if (fromFile) {
        // Local files stay inside the document's folder, or inside the wider root the
        // caller named (a manual whose pages share a parent folder).
        if (const String root = HtmlResourceRoot(); !root.empty()) doc->AllowedFolders.push_back(root);
        LoadHtmlFile(*doc, ASource, SameAsciiText(format, u"HTML") || SameAsciiText(format, u"HTM"));
      } else {
        ReadNothingOutside(*doc, pictures, reader.get());
        // The text is decoded already: a meta charset in it changes nothing.
        doc->Parse(readerHtml, vyk::heUTF8, 0);
      }
      if (budget) budget->ArmLayout(doc.get());
      // A4 at 96 pixels per inch. Paging lays the boxes out afresh for the sheet and reads
      // only the viewport and the styles of this run, so the boxes are not laid out here,
      // unless a script's load handler or container sizes read that layout.
      doc->StyleForViewport(vyk::TRectF{0, 0, 794, 0});
      if (doc->ScriptAdapter || doc->FUsesContainerQueries) doc->CalcSize(794, 0);
      if (ALandscape) doc->FOrientation = vyk::coLandscape;
      if (!budget || budget->LayoutAlive(doc.get())) {
        try {
          doc->GeneratePagesForPrint(0, 0, AFitInOnePage, 0);
        } catch (const vyk::EPageCapReached& e) {
          // Deliberately the pages up to the cap are delivered, with a notice, rather
          // than nothing: a document that long is real (a page per paragraph).
          capNote = e.Message();
        }
        // A deck's slides are its pages, blank ones too: a slide that shows only a chart
        // (charts are not drawn) was refused as showing nothing, and a blank last slide
        // was left out. A PDF's pages are its own: one that draws nothing is delivered as
        // the blank page it is, not refused (a document without pages fails in its reader).
        const bool slides = reader && reader->ClassType()->PartsArePages() && reader->GetPartCount() > 0;
        if (!slides) DisableTrailingBlankPages(doc.get());
        const TBlankPages blank = IsPdfSource(format) || slides ? TBlankPages::Delivered : TBlankPages::Refused;
        drawsAnything = DocumentDrawsAnything(doc.get()) ||
                        (blank == TBlankPages::Delivered && doc->Surface && doc->Surface->PageCount() > 0);
        if (!budget || !budget->LayoutGaveUp) written = ExportMetaPagesToPDF(doc, ADest, budget.get(), blank);
      }
    } catch (const platform::Exception& e) {
      int32_t count = 0, quota = 0;
      if (!GdiQuotaReached(count, quota)) throw;
      conversion::WriteInfoNote(GdiQuotaNote(count, quota, platform::StringToUtf8(ClassNameOf(e)), e.Message(), ADest),
                                u"!Info.txt");
      quotaReached = true;
    }
  }
  if (quotaReached) {
    conversion::WriteEmptyResult(ADest,
                                 u"Document was not converted: it needs more graphics objects at once (pictures, "
                                 u"drawing shapes, clipped frames) than Windows allows a single process to hold.");
    return base::FileSizeByName(ADest) > 0;
  }
  // A PDF of our exporter counts by what it made: one that is no result never replaced
  // the destination, which may hold an older file.
  bool result = written >= 0 ? drawsAnything && written > 0 : PdfResultDelivered(ADest, drawsAnything);
  if (!result && written >= 0)
    tFailure = u"The PDF holds nothing to show (" + platform::AsciiToString(std::to_string(written)) +
               u" bytes): it was not written";
  if (result) NoteUnreadTiffPictures(ADest);
  if (result && vyk::TakeRefusedLocalFileCount() > 0)
    conversion::DeliverAppInfo(
        u"Some files this document refers to lie outside the folders it may read (its own folder, or the resource "
        u"root the conversion names) and are left out of the result.",
        ADest);
  if (result && platform::imaging::TakeLeftOutPictureCount() > 0)
    conversion::DeliverAppInfo(
        u"Some pictures of this document are too large to be held with the others, and are left out of the result.",
        ADest);
  if (result && !capNote.empty()) {
    tCutShort = capNote;
    conversion::DeliverAppInfo(u"Only part of this document was converted. " + capNote + u".", ADest);
  }
  if (budget) {
    const bool delivered = result;
    result = budget->Report(ADest, result);
    if (delivered && !result) tFailure = u"Layout ran out of time";
  }
  if (!result && tFailure.empty()) tFailure = u"No PDF was written";
  return result;
}

bool HtmlToPdfEntry(std::u16string_view ASource, std::u16string_view ADest) {
  return KeepingFailure([&] { return ConvertHTMLToPDF(String(ASource), String(ADest), false, false, nullptr, false); });
}

String HtmlToPdfFailure() { return tFailure; }

String HtmlToPdfCutShort() { return tCutShort; }

// --- start-up

std::vector<String>& DriverTempFiles() {
  static std::vector<String> empty;
  return gDriverTempFiles ? *gDriverTempFiles : empty;
}

int32_t VykFontTrimLimit() {
  constexpr int32_t kDefault = 256;
  const char* text = std::getenv("ZV_VYKFONTTRIM_MAX");
  if (!text) return kDefault;
  const std::string_view value(text);
  int32_t limit = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), limit);
  return error == std::errc() && end == value.data() + value.size() && !value.empty() ? limit : kDefault;
}

void InstallCJKExporter() {
  // Another exporter registered for "PDF" was chosen on purpose and stays.
  if (vyk::THtPagedExporter::FindExporter(THtTarnelExport::FileFormat()) == &THtTarnelExport::ClassInfo)
    vyk::THtPagedExporter::RegisterExporter(THtTarnelExport::FileFormat(), &TxHtTarnelExportCJK::ClassInfo);
}

void ApplyFontTrimLimit() {
  if (platform::SwitchIsSet("VYKFONTTRIM")) return;
  const int32_t limit = VykFontTrimLimit();
  vyk::THtCanvasGP::ClassInfo.SharedFontCollection()->MaxCachedFonts = limit;
  vyk::THtCanvasGDI::ClassInfo.SharedFontCollection()->MaxCachedFonts = limit;
}

void InitializeVyk() {
  gDriverTempFiles = new std::vector<String>;
  conversion::HtmlToPdfProc = HtmlToPdfEntry;
  InstallCJKExporter();
  ApplyFontTrimLimit();
  // The floating-point settings the drawing code relies on (all exceptions masked,
  // rounding to nearest) are the x86-64 defaults; there is no x87 word to set.
}

void FinalizeVyk() {
  if (!gDriverTempFiles) return;
  for (const String& name : *gDriverTempFiles) {
    std::error_code ec;
    std::filesystem::path path = PathOf(name);
    std::filesystem::remove(path, ec);
    std::filesystem::remove(path.replace_extension(".info"), ec);
  }
  delete gDriverTempFiles;
  gDriverTempFiles = nullptr;
  if (conversion::HtmlToPdfProc == HtmlToPdfEntry) conversion::HtmlToPdfProc = nullptr;
}

}  // namespace tarnel
