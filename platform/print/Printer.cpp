#include "platform/print/Printer.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <charconv>
#include <cmath>

#include "platform/graphics/Graphics.h"
#include "platform/graphics/Surface.h"
#include "platform/print/PaperTables.h"
#include "platform/print/PrintJob.h"

namespace platform::print {

namespace {

constexpr double kPointsPerInch = 72;
constexpr double kMMPerInch = 25.4;
// Without anything better: A4.
constexpr std::pair<int32_t, int32_t> kFallbackPaper{2100, 2970};
constexpr uint16_t kA4 = 9;

cairo_status_t AppendBytes(void* Closure, const unsigned char* Data, unsigned int Length) {
  auto* bytes = static_cast<std::vector<uint8_t>*>(Closure);
  bytes->insert(bytes->end(), Data, Data + Length);
  return CAIRO_STATUS_SUCCESS;
}

// Tenths of a millimetre as the shortest decimal text.
std::string Millimetres(int32_t Tenths) {
  char buffer[24];
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, Tenths / 10);
  std::string out(buffer, r.ptr);
  if (Tenths % 10 != 0) out += "." + std::to_string(std::abs(Tenths % 10));
  return out;
}

}  // namespace

struct TPrinter::TDocument {
  std::vector<uint8_t> Bytes;
  cairo_surface_t* Pdf = nullptr;
  std::unique_ptr<graphics::TSurface> Page;
  std::unique_ptr<graphics::TGraphics> Graphics;

  ~TDocument() {
    Graphics.reset();
    Page.reset();
    if (Pdf) cairo_surface_destroy(Pdf);
  }
};

TPrinter& TPrinter::Current() {
  static TPrinter printer;
  if (!printer.FChosen) {
    printer.FChosen = true;
    for (const std::string& name : PrinterNames())
      if (printer.Select(name)) break;
  }
  return printer;
}

TPrinter::~TPrinter() = default;

bool TPrinter::Select(const std::string& Name) {
  auto caps = QueryCapabilities(Name);
  if (!caps) return false;
  Use(Name, std::move(*caps));
  return true;
}

void TPrinter::Use(const std::string& Name, TPrinterCapabilities Capabilities) {
  FChosen = true;
  FDocument.reset();
  FName = Name;
  FCaps = std::move(Capabilities);
  FMode = TDeviceMode();
  if (!HasPrinter()) return;
  const TPaperEntry* paper = FCaps.DefaultMedia.empty() ? nullptr : PaperForMedia(FCaps.DefaultMedia);
  FMode.PaperSize = static_cast<int16_t>(paper ? paper->Id : kA4);
  FMode.Fields = kDmPaperSize | kDmOrientation;
  if (!FCaps.DefaultSource.empty())
    for (const TBinInfo& bin : Bins())
      if (bin.Keyword == FCaps.DefaultSource) FMode.DefaultSource = static_cast<int16_t>(bin.Id);
}

std::vector<TPaperInfo> TPrinter::Papers() const {
  std::vector<TPaperInfo> papers;
  if (!HasPrinter()) return papers;
  uint16_t next = kFirstDriverId;
  for (const std::string& media : FCaps.Media) {
    TPaperInfo info;
    info.Media = media;
    if (const TPaperEntry* entry = PaperForMedia(media)) {
      info.Id = entry->Id;
      info.Name = entry->Name;
    } else {
      info.Id = next++;
      info.Name = Utf8ToString(media);
    }
    if (const auto size = MediaSize(media)) std::tie(info.Width, info.Length) = *size;
    papers.push_back(std::move(info));
  }
  if (FCaps.CustomSizes) {
    TPaperInfo custom;
    custom.Id = kCustomPaper;
    const TPaperEntry* entry = PaperById(kCustomPaper);
    custom.Name = entry ? entry->Name : String(u"Custom");
    custom.Media = "custom";
    papers.push_back(std::move(custom));
  }
  return papers;
}

std::vector<TBinInfo> TPrinter::Bins() const {
  std::vector<TBinInfo> bins;
  if (!HasPrinter()) return bins;
  uint16_t next = kFirstDriverBin;
  for (const std::string& source : FCaps.Sources) {
    TBinInfo info;
    info.Keyword = source;
    if (const TBinEntry* entry = BinForKeyword(source)) {
      info.Id = entry->Id;
      info.Name = entry->Name;
    } else {
      info.Id = next++;
      info.Name = Utf8ToString(source);
    }
    bins.push_back(std::move(info));
  }
  return bins;
}

TDeviceMode* TPrinter::LockDeviceMode() { return HasPrinter() ? &FMode : nullptr; }

void TPrinter::SetDeviceMode(const TDeviceMode& Mode) {
  if (HasPrinter()) FMode = Mode;
}

std::pair<int32_t, int32_t> TPrinter::PaperSize() const {
  if (FMode.PaperSize == static_cast<int16_t>(kCustomPaper) && FMode.PaperWidth > 0 && FMode.PaperLength > 0)
    return {FMode.PaperWidth, FMode.PaperLength};
  if (const TPaperEntry* entry = PaperById(static_cast<uint16_t>(FMode.PaperSize)))
    if (const auto size = MediaSize(entry->Media)) return *size;
  for (const TPaperInfo& p : Papers())
    if (p.Id == static_cast<uint16_t>(FMode.PaperSize) && p.Width > 0 && p.Length > 0) return {p.Width, p.Length};
  if (const auto size = MediaSize(FCaps.DefaultMedia)) return *size;
  return kFallbackPaper;
}

std::string TPrinter::MediaName() const {
  const auto [w, h] = PaperSize();
  if (FMode.PaperSize == static_cast<int16_t>(kCustomPaper)) return "custom_" + Millimetres(w) + "x" + Millimetres(h) + "mm";
  if (const TPaperEntry* entry = PaperById(static_cast<uint16_t>(FMode.PaperSize)); entry && MediaSize(entry->Media))
    return entry->Media;
  for (const TPaperInfo& p : Papers())
    if (p.Id == static_cast<uint16_t>(FMode.PaperSize)) return p.Media;
  return FCaps.DefaultMedia.empty() ? "iso_a4_210x297mm" : FCaps.DefaultMedia;
}

double TPrinter::PageWidthMM() const {
  const auto [w, h] = PaperSize();
  return (FMode.Orientation == kLandscape ? h : w) / 10.0;
}

double TPrinter::PageHeightMM() const {
  const auto [w, h] = PaperSize();
  return (FMode.Orientation == kLandscape ? w : h) / 10.0;
}

int32_t TPrinter::PageWidth() const { return static_cast<int32_t>(std::lround(PageWidthMM() / kMMPerInch * kResolution)); }

int32_t TPrinter::PageHeight() const {
  return static_cast<int32_t>(std::lround(PageHeightMM() / kMMPerInch * kResolution));
}

void TPrinter::StartPage() {
  const double w = PageWidthMM() / kMMPerInch * kPointsPerInch, h = PageHeightMM() / kMMPerInch * kPointsPerInch;
  cairo_pdf_surface_set_size(FDocument->Pdf, w, h);
  FDocument->Page = graphics::TSurface::OverVectorSurface(FDocument->Pdf, PageWidth(), PageHeight());
  FDocument->Graphics = std::make_unique<graphics::TGraphics>(*FDocument->Page);
  ++FPageNumber;
}

void TPrinter::FinishPage() {
  FDocument->Graphics.reset();
  FDocument->Page.reset();
  cairo_surface_show_page(FDocument->Pdf);
}

bool TPrinter::BeginDoc() {
  if (!HasPrinter() || FDocument) return false;
  auto doc = std::make_unique<TDocument>();
  doc->Pdf = cairo_pdf_surface_create_for_stream(AppendBytes, &doc->Bytes, 595, 842);
  if (cairo_surface_status(doc->Pdf) != CAIRO_STATUS_SUCCESS) return false;
  // Device units are printer pixels.
  cairo_surface_set_device_scale(doc->Pdf, kPointsPerInch / kResolution, kPointsPerInch / kResolution);
  FDocument = std::move(doc);
  FPageNumber = 0;
  StartPage();
  return true;
}

void TPrinter::NewPage() {
  if (!FDocument) return;
  FinishPage();
  StartPage();
}

bool TPrinter::EndDoc() {
  if (!FDocument) return false;
  FinishPage();
  cairo_surface_finish(FDocument->Pdf);
  TPrintJob job;
  job.Printer = FName;
  job.Title = StringToUtf8(Title);
  job.Document = std::move(FDocument->Bytes);
  FDocument.reset();
  job.Options.emplace_back("media", MediaName());
  job.Options.emplace_back("orientation-requested", FMode.Orientation == kLandscape ? "4" : "3");
  if (FMode.Fields & kDmDefaultSource)
    for (const TBinInfo& bin : Bins())
      if (bin.Id == static_cast<uint16_t>(FMode.DefaultSource)) {
        job.Options.emplace_back("media-source", bin.Keyword);
        break;
      }
  if (SubmitJob(job) <= 0) return false;
  ++FJobsSent;
  return true;
}

void TPrinter::Abort() { FDocument.reset(); }

graphics::TGraphics* TPrinter::Canvas() { return FDocument ? FDocument->Graphics.get() : nullptr; }

}  // namespace platform::print
