/*
 * Pages are drawn on a desktop surface whose drawing calls are recorded as an enhanced metafile. A
 * page opens its surface on demand; finishing the page closes it and appends the recording,
 * compressed, to the page's list, so a page drawn on again afterwards gains a further metafile.
 * The document finishes the current page before adding another. Saving expands each page's
 * metafiles in recording order and replays them through the document's canvas, with the document's
 * text and kerning settings, between the begin and end of a direct save. Flushing does the same
 * for the last page while its surface is still open.
 */
#include "tarnel/PdfDocumentGDI.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>

#include "platform/graphics/EmfRecorder.h"
#include "platform/graphics/EmfWriter.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/Surface.h"
#include "tarnel/PdfCanvas.h"
#include "tarnel/PdfErrors.h"
#include "tarnel/PdfObjects.h"

namespace tarnel {

namespace {

// Finished pages are only kept in memory: a fast level serves.
constexpr int kPageCompressionLevel = 1;

std::vector<uint8_t> Compress(const std::vector<uint8_t>& Data) {
  // compressBound gives the worst case, so the output buffer cannot be too small. compress2 then
  // sets size to the bytes really written, and the final resize cuts off the rest.
  uLongf size = compressBound(static_cast<uLong>(Data.size()));
  // The length first, so that the data can be expanded in one go.
  std::vector<uint8_t> out(8 + size);
  const uint64_t length = Data.size();
  // Low byte first, whatever the machine: a length of 300 is stored as 0x2C, 0x01 and six zeros.
  // Expand reads it back in the same order.
  for (int i = 0; i < 8; ++i) out[static_cast<size_t>(i)] = static_cast<uint8_t>(length >> (8 * i));
  if (compress2(out.data() + 8, &size, Data.data(), static_cast<uLong>(Data.size()), kPageCompressionLevel) != Z_OK)
    throw EPdfInvalidOperation(std::string_view("TPdfPageGDI: a page could not be kept"));
  out.resize(8 + size);
  return out;
}

std::vector<uint8_t> Expand(const std::vector<uint8_t>& Data) {
  uint64_t length = 0;
  for (int i = 0; i < 8; ++i) length |= uint64_t{Data[static_cast<size_t>(i)]} << (8 * i);
  std::vector<uint8_t> out(length);
  uLongf size = static_cast<uLongf>(length);
  // The stream starts after the eight length bytes. A result shorter than the stored length counts
  // as a failure too, so a partly restored metafile is never replayed.
  if (uncompress(out.data(), &size, Data.data() + 8, static_cast<uLong>(Data.size() - 8)) != Z_OK || size != length)
    throw EPdfInvalidOperation(std::string_view("TPdfPageGDI: a page could not be read back"));
  return out;
}

// Points to pixels at Resolution, halves away from zero.
int32_t PixelsOf(int32_t Points, int32_t Resolution) {
  // The product is formed in double, so large page sizes do not overflow 32 bits. 595 points at 96
  // per inch make 793.33, hence 793 pixels; at 120 they make 991.67, hence 992.
  return static_cast<int32_t>(std::lround(double(Points) * Resolution / 72));
}

}  // namespace

// A desktop drawing surface that records what is drawn on it as an enhanced metafile.
class TPdfMetaFileCanvas {
 public:
  TPdfMetaFileCanvas(int32_t Width, int32_t Height, int32_t Resolution)
      : Writer(Width, Height, Resolution), Pixels(Width, Height), Recorder(Writer, Pixels), Graphics(Pixels) {
    Graphics.SetListener(&Recorder);
  }
  std::vector<uint8_t> Finish() {
    // Detached first, so that nothing more reaches the recorder once the writer closes the
    // metafile.
    Graphics.SetListener(nullptr);
    return Writer.Finish();
  }

  // The order of these members matters: Recorder is built on Writer and Pixels, and Graphics on
  // Pixels, so both must come after what they refer to. Destruction runs the other way round.
  platform::graphics::TEmfWriter Writer;
  platform::graphics::TSurface Pixels;
  platform::graphics::TEmfRecorder Recorder;
  platform::graphics::TGraphics Graphics;
};

// --- TPdfPageGDI ---

TPdfPageGDI::TPdfPageGDI(TPdfDocument* ADoc) : TPdfPage(ADoc) {}

// Defined here because the header only declares TPdfMetaFileCanvas, and destroying the unique_ptr
// needs the complete type.
TPdfPageGDI::~TPdfPageGDI() = default;

platform::graphics::TGraphics* TPdfPageGDI::VCLCanvas() {
  if (!fVCLCurrentCanvas) {
    if (!Doc()) return nullptr;
    const int32_t resolution = Doc()->ScreenLogPixels();
    // The page size is read only when the surface opens; a later change shows in the next surface,
    // not in this one. A side that rounds to zero still gets one pixel.
    fVCLCanvasSize = {std::max(1, PixelsOf(PageWidth(), resolution)), std::max(1, PixelsOf(PageHeight(), resolution))};
    fVCLCurrentCanvas = std::make_unique<TPdfMetaFileCanvas>(fVCLCanvasSize.X, fVCLCanvasSize.Y, resolution);
  }
  return &fVCLCurrentCanvas->Graphics;
}

vyk::TPoint TPdfPageGDI::VCLCanvasSize() {
  if (!VCLCanvas()) return {};
  return fVCLCanvasSize;
}

void TPdfPageGDI::Finish() {
  if (!fVCLCurrentCanvas) return;
  // Moving the surface out closes the page at once, even if recording or compressing throws below.
  // Pointers obtained from VCLCanvas end with this call.
  const std::unique_ptr<TPdfMetaFileCanvas> canvas = std::move(fVCLCurrentCanvas);
  const std::vector<uint8_t> metafile = canvas->Finish();
  if (metafile.empty()) throw EPdfInvalidOperation(std::string_view("TPdfPageGDI: a page could not be recorded"));
  fVCLMetaFileCompressed.push_back(Compress(metafile));
}

std::vector<std::vector<uint8_t>> TPdfPageGDI::ExpandedMetaFiles() const {
  std::vector<std::vector<uint8_t>> out;
  for (const std::vector<uint8_t>& data : fVCLMetaFileCompressed) out.push_back(Expand(data));
  return out;
}

// --- TPdfDocumentGDI ---

TPdfDocumentGDI::TPdfDocumentGDI(bool AUseOutlines, uint32_t ACodePage, bool APDFA1,
                                 std::unique_ptr<TPdfEncryption> AEncryption)
    : TPdfDocument(AUseOutlines, ACodePage, APDFA1, std::move(AEncryption)) {
  // The base class makes its pages through this factory, which is what lets SaveToStream cast them
  // with static_cast.
  fTPdfPageClass = [](TPdfDocument* ADoc) -> std::unique_ptr<TPdfPage> { return std::make_unique<TPdfPageGDI>(ADoc); };
}

TPdfPageGDI* TPdfDocumentGDI::CurrentPageGDI() const { return dynamic_cast<TPdfPageGDI*>(CurrentPage()); }

TPdfPage* TPdfDocumentGDI::AddPage() {
  // Must come before the base call, after which the current page is the new one.
  if (TPdfPageGDI* page = CurrentPageGDI()) page->Finish();
  TPdfPage* page = TPdfDocument::AddPage();
  if (TPdfObject* contents = page->ValueByName("Contents")) contents->SetSaveAtTheEnd(true);
  return page;
}

platform::graphics::TGraphics* TPdfDocumentGDI::VCLCanvas() {
  TPdfPageGDI* page = CurrentPageGDI();
  return page ? page->VCLCanvas() : nullptr;
}

vyk::TPoint TPdfDocumentGDI::VCLCanvasSize() {
  TPdfPageGDI* page = CurrentPageGDI();
  return page ? page->VCLCanvasSize() : vyk::TPoint{};
}

void TPdfDocumentGDI::Replay(TPdfPageGDI& Page, std::span<const uint8_t> MetaFile) {
  Canvas()->SetPage(&Page);
  TPdfMetaFileReplayArgs args;
  args.TextPositioning = fUseMetaFileTextPositioning;
  args.KerningHScaleBottom = fKerningHScaleBottom;
  args.KerningHScaleTop = fKerningHScaleTop;
  args.TextClipping = fUseMetaFileTextClipping;
  // The pages' metafiles are recorded here, through the document's own drawing.
  args.AllowJpegFiles = true;
  Canvas()->RenderMetaFile(MetaFile, args);
}

void TPdfDocumentGDI::SaveToStream(platform::TStream& AStream, vyk::TDateTime ForceModDate) {
  if (!CurrentPage()) TPdfDocument::SaveToStream(AStream, ForceModDate);  // raises
  SaveToStreamDirectBegin(AStream, ForceModDate);
  try {
    for (TPdfPage* raw : RawPages()) {
      auto* page = static_cast<TPdfPageGDI*>(raw);
      page->Finish();
      if (page->MetaFiles().empty()) continue;
      // One page's metafiles expanded at a time.
      for (const std::vector<uint8_t>& metafile : page->ExpandedMetaFiles()) Replay(*page, metafile);
      // Named with its class to go straight to the base version: this page has already been
      // finished and replayed here.
      TPdfDocument::SaveToStreamDirectPageFlush(false);
    }
  } catch (...) {
    // A save that broke off leaves no writer behind.
    AbandonSave();
    throw;
  }
  SaveToStreamDirectEnd();
}

void TPdfDocumentGDI::SaveToStreamDirectPageFlush(bool) {
  TPdfPageGDI* page = CurrentPageGDI();
  // Only the last page with an open surface is replayed here; otherwise the call just passes to
  // the base class.
  if (page && !RawPages().empty() && RawPages().back() == page && page->CanvasOpen()) {
    page->Finish();
    if (TPdfObject* contents = page->ValueByName("Contents")) contents->ForceSaveNow();
    for (const std::vector<uint8_t>& metafile : page->ExpandedMetaFiles()) Replay(*page, metafile);
  }
  // The page's dictionary stays for the end either way: the content is what is flushed.
  TPdfDocument::SaveToStreamDirectPageFlush(false);
}

}  // namespace tarnel
