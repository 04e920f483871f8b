#include "vyk/htcanvasGDIP/PageGP.h"

#include <string>

#include "platform/graphics/EmfRecorder.h"
#include "platform/graphics/GraphicsFont.h"
#include "platform/graphics/Surface.h"
#include "platform/text/FontFace.h"
#include "vyk/htcanvasGDIP/CanvasGP.h"
#include "vyk/htcanvasGDIP/ImageGP.h"
#include "vyk/htprinters/PrintPages.h"

namespace vyk {

using platform::graphics::TGraphics;
using platform::graphics::TGraphicsFont;
using platform::graphics::TSurface;

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFF;

// The recording drawn on a surface of its own size over Ground.
std::unique_ptr<TSurface> Rasterized(const TSurface& Recording, uint32_t Ground) {
  auto pixels = std::make_unique<TSurface>(Recording.Width(), Recording.Height());
  if (pixels->Empty()) return pixels;
  TGraphics g(*pixels);
  if (Ground != 0) g.Clear(Ground);
  g.DrawRecording(Recording);
  return pixels;
}

// The raster canvas's pages as the printing sees them: each drawn from its recording.
class TPagePrintSource : public THtPrintSource {
 public:
  explicit TPagePrintSource(THtCanvas& ACanvas) : FCanvas(ACanvas) {}

  int32_t PageCount() const override { return FCanvas.PageCount(); }
  THtPage* Page(int32_t Index) const override { return FCanvas.GetPage(Index); }
  int32_t PageWidthPixels() const override { return FCanvas.PageWidthPixels(); }
  int32_t PageHeightPixels() const override { return FCanvas.PageHeightPixels(); }
  float PageWidthMM() const override { return FCanvas.PageWidthMM(); }
  float PageHeightMM() const override { return FCanvas.PageHeightMM(); }
  void PlayPage(int32_t Index, THtCanvas& Canvas) override {
    auto* page = dynamic_cast<THtPageGP*>(FCanvas.GetPage(Index));
    auto* printer = dynamic_cast<THtCanvasGP*>(&Canvas);
    if (page && page->Meta && printer && printer->GPGraphics()) printer->GPGraphics()->DrawRecording(*page->Meta);
  }

 private:
  THtCanvas& FCanvas;
};

}  // namespace

HT_PAGE_CLASS_IMPL(THtPageGP, THtPage);

THtPageGP::THtPageGP(float AWidthMM, float AHeightMM, int32_t ANumber, int32_t ADPI)
    : THtPage(AWidthMM, AHeightMM, ANumber, ADPI) {
  std::shared_ptr<TSurface> recording = TSurface::Recording(WidthPx, HeightPx);
  if (recording->Empty()) return;
  Meta = std::move(recording);
  MetaCanvas = std::make_unique<THtPageCanvasGP>(*Meta, *this);
}

THtPageGP::~THtPageGP() = default;

void THtPageGP::CloseMetaCanvas() { MetaCanvas.reset(); }

THtImage* THtPageGP::AsImage(int32_t, int32_t) {
  if (!Meta) return nullptr;
  auto image = std::make_unique<THtImageGP>();
  image->GPImage = Rasterized(*Meta, 0);
  if (image->GPImage->Empty()) return nullptr;
  image->Width = image->GPImage->Width();
  image->Height = image->GPImage->Height();
  image->FrameCount = 1;
  image->ShownFrame = image->CurrentFrame = 0;
  image->Loaded = true;
  return image.release();
}

TObject* THtPageGP::AsMetaFile() {
  if (FMetaFile && FMetaFileComplete) return FMetaFile.get();
  auto metafile = std::make_unique<THtPageMetafile>();
  metafile->Width = WidthPx;
  metafile->Height = HeightPx;
  if (Meta) {
    // The page as a picture over white: metafile players copy pictures without alpha.
    const std::unique_ptr<TSurface> page = Rasterized(*Meta, kWhite);
    platform::graphics::TEmfWriter writer(WidthPx, HeightPx, DPI);
    if (!page->Empty()) writer.Picture({0, 0, WidthPx, HeightPx}, *page);
    if (writer.Ok()) metafile->Bytes = writer.Finish();
  }
  FMetaFile = std::move(metafile);
  // While the metafile canvas is open drawing may still follow: made again next time.
  FMetaFileComplete = !MetaCanvas;
  return FMetaFile.get();
}

THtBytes THtPageGP::AsMetaFileBytes() {
  const auto* metafile = static_cast<THtPageMetafile*>(AsMetaFile());
  return THtBytes(metafile->Bytes.begin(), metafile->Bytes.end());
}

String HtPageCountText(int32_t PageCount) {
  String text = platform::Utf8ToString(std::to_string(PageCount));
  text.resize(HtPageCountMarker.size(), u' ');
  return text;
}

void PatchPageCount(THtPageGP& Page, int32_t PageCount) {
  THtPageCanvasGP* canvas = Page.MetaCanvas.get();
  if (!canvas) return;
  const String count = HtPageCountText(PageCount);
  for (const THtPageCountPlace& place : canvas->CountPlaces) {
    if (!place.Face) continue;
    std::vector<uint32_t> glyphs;
    std::vector<platform::graphics::TPointD> origins;
    for (size_t i = 0; i < count.size(); ++i) {
      if (count[i] == u' ') continue;
      glyphs.push_back(place.Face->GlyphIndex(count[i]));
      origins.push_back(place.Origins[i]);
    }
    const uint32_t token = canvas->Save();
    canvas->SetTransform({});
    canvas->IntersectClip(place.DeviceClip);
    canvas->SetTransform(place.Transform);
    const TGraphicsFont font(place.Face, place.EmSize, place.MakeBold, place.MakeOblique);
    canvas->DrawGlyphs(font, glyphs, origins, place.Paint);
    canvas->Restore(token);
  }
  Page.CloseMetaCanvas();
}

// --- paging on the raster canvas ---

void THtCanvasGP::EndPaging() {
  THtCanvas::EndPaging();
  for (int32_t i = 0; i < PageCount(); ++i)
    if (auto* page = dynamic_cast<THtPageGP*>(GetPage(i))) PatchPageCount(*page, PageCount());
}

bool THtCanvasGP::Print(void* PrintDialog, const String& Title) {
  TPagePrintSource source(*this);
  return HtPrintMeta(static_cast<THtPrintDialog*>(PrintDialog), source, Title, &THtCanvasGP::ClassInfo,
                     &THtCanvasGP::PrepareForPrinter);
}

}  // namespace vyk
