#include "platform/pdf/PdfPackDoc.h"

#include <cairo-ps.h>
#include <cairo.h>
#include <poppler.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>

#include "platform/imaging/ImagePack.h"
#include "platform/rtl/MappedBuffer.h"

namespace platform::pdf {

namespace {
// Named limit: rendering refuses pages above this many pixels.
constexpr int64_t kMaxRenderPixels = int64_t{1} << 28;

// Rounded up, as PDF renderers size their pages; a thousandth of a pixel over a
// whole number is rounding noise, not a further column. Past the limit (or not a
// number at all) the answer is over the limit.
int64_t PagePixels(double points, double dpi) {
  const double pixels = std::ceil(points * dpi / 72.0 - 0.001);
  return pixels >= 0 && pixels <= static_cast<double>(kMaxRenderPixels) ? static_cast<int64_t>(pixels)
                                                                         : kMaxRenderPixels + 1;
}

}  // namespace

// The pixels of a page live in memory of their own: a page-sized heap block would
// stay resident after the page is written and add to the next buffers' peak. The
// memory of the last page is kept for the next page of the same size, as mapping a
// page afresh costs a fault and a zeroing for each of its thousands of memory pages.
struct TPdfPack::Doc::PageMemory {
  std::mutex lock;
  TMappedBuffer spare;
};

namespace {

struct TLentPageMemory {
  TMappedBuffer memory;
  std::weak_ptr<TPdfPack::Doc::PageMemory> home;
};

void ReturnPageMemory(void* data) {
  std::unique_ptr<TLentPageMemory> lent(static_cast<TLentPageMemory*>(data));
  if (const auto home = lent->home.lock()) {
    const std::lock_guard<std::mutex> guard(home->lock);
    if (!home->spare) home->spare = std::move(lent->memory);
  }
}

cairo_surface_t* CreatePageSurface(const std::shared_ptr<TPdfPack::Doc::PageMemory>& pool, int width, int height) {
  const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_RGB24, width);
  if (stride <= 0) return cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);  // answers the error
  const size_t size = static_cast<size_t>(stride) * static_cast<size_t>(height);
  auto lent = std::make_unique<TLentPageMemory>();
  lent->home = pool;
  {
    const std::lock_guard<std::mutex> guard(pool->lock);
    if (pool->spare.Size() == size) lent->memory = std::move(pool->spare);
    pool->spare.Reset();  // a page of another size: its memory goes back now
  }
  // Mapped in at once: the white background is painted over every pixel.
  if (!lent->memory) lent->memory = TMappedBuffer(size, TMappedBuffer::TFill::Now);
  if (!lent->memory) return cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  cairo_surface_t* surface =
      cairo_image_surface_create_for_data(lent->memory.Data(), CAIRO_FORMAT_RGB24, width, height, stride);
  static const cairo_user_data_key_t kMemoryKey{};
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS ||
      cairo_surface_set_user_data(surface, &kMemoryKey, lent.get(), ReturnPageMemory) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  }
  lent.release();  // the surface gives it back
  return surface;
}

}  // namespace

TPdfPack::Doc::Doc() = default;

TPdfPack::Doc::~Doc() { DropPoppler(); }

void TPdfPack::Doc::ReleasePageMemory() {
  if (!FPageMemory) return;
  const std::lock_guard<std::mutex> guard(FPageMemory->lock);
  FPageMemory->spare.Reset();
}

int TPdfPack::Doc::Open(std::string bytes, const std::string& password) {
  FSource = std::make_shared<const std::string>(std::move(bytes));
  FPassword = password;
  GError* error = nullptr;
  if (Poppler(&error) != nullptr) return 0;
  const bool encrypted = error != nullptr && error->domain == POPPLER_ERROR && error->code == POPPLER_ERROR_ENCRYPTED;
  if (error != nullptr) g_error_free(error);
  return encrypted ? 404 : 409;
}

int TPdfPack::Doc::PageCount() {
  if (FAnswers != nullptr) return FAnswers->PageCount(*this);
  PopplerDocument* doc = Poppler();
  return doc != nullptr ? poppler_document_get_n_pages(doc) : 0;
}

bool TPdfPack::Doc::PageBox(int page, double box[4]) {
  if (FAnswers != nullptr) return FAnswers->PageBox(*this, page, box);
  PopplerDocument* doc = Poppler();
  if (doc == nullptr || page < 1 || page > poppler_document_get_n_pages(doc)) return false;
  PopplerPage* p = poppler_document_get_page(doc, page - 1);
  if (p == nullptr) return false;
  PopplerRectangle crop{};
  poppler_page_get_crop_box(p, &crop);
  g_object_unref(p);
  box[0] = std::min(crop.x1, crop.x2);
  box[1] = std::min(crop.y1, crop.y2);
  box[2] = std::max(crop.x1, crop.x2);
  box[3] = std::max(crop.y1, crop.y2);
  return true;
}

void TPdfPack::Doc::ReloadFormData() {
  ++formReloads;
  Changed();
}

void TPdfPack::Doc::Changed() {
  FModified = true;
  DropPoppler();
}

void TPdfPack::Doc::DropPoppler() {
  ReleasePageMemory();
  if (FPoppler != nullptr) g_object_unref(FPoppler);
  FPoppler = nullptr;
  FPopplerBytes.clear();
}

PopplerDocument* TPdfPack::Doc::Poppler(GError** error) {
  if (FPoppler != nullptr) return FPoppler;
  GBytes* bytes = nullptr;
  if (FSource && !(FModified && FAnswers != nullptr)) {
    // A loaded document whose content is unchanged renders from the bytes it came
    // from, without a copy: the bytes object keeps them alive.
    bytes = g_bytes_new_with_free_func(
        FSource->data(), FSource->size(),
        [](gpointer keep) { delete static_cast<std::shared_ptr<const std::string>*>(keep); },
        new std::shared_ptr<const std::string>(FSource));
  } else if (FAnswers != nullptr && FAnswers->Serialize(*this, FPopplerBytes)) {
    bytes = g_bytes_new_static(FPopplerBytes.data(), FPopplerBytes.size());
  } else {
    return nullptr;
  }
  if (FPassword.empty()) {
    FPoppler = poppler_document_new_from_bytes(bytes, nullptr, error);
  } else {
    // Read through a stream: opening bytes with a wrong password crashes this poppler
    // (its second try copies the bytes into a stream of another kind and gets none).
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    FPoppler = poppler_document_new_from_stream(stream, static_cast<goffset>(g_bytes_get_size(bytes)),
                                                FPassword.c_str(), nullptr, error);
    g_object_unref(stream);
  }
  g_bytes_unref(bytes);
  return FPoppler;
}

TPageRaster::~TPageRaster() { cairo_surface_destroy(FSurface); }

imaging::TPixelView TPageRaster::View() const {
  return imaging::TPixelView{cairo_image_surface_get_data(FSurface), cairo_image_surface_get_stride(FSurface),
                             cairo_image_surface_get_width(FSurface), cairo_image_surface_get_height(FSurface), 4};
}

std::unique_ptr<TPageRaster> TPdfPack::Doc::RenderPageRaster(int page, double dpi) {
  PopplerDocument* doc = Poppler();
  if (doc == nullptr || page < 1 || page > poppler_document_get_n_pages(doc) || !(dpi > 0)) return nullptr;
  PopplerPage* p = poppler_document_get_page(doc, page - 1);
  if (p == nullptr) return nullptr;
  double w = 0, h = 0;
  poppler_page_get_size(p, &w, &h);
  const int64_t pw = PagePixels(w, dpi), ph = PagePixels(h, dpi);
  std::unique_ptr<TPageRaster> raster;
  if (pw >= 1 && ph >= 1 && pw * ph <= kMaxRenderPixels) {
    if (!FPageMemory) FPageMemory = std::make_shared<PageMemory>();
    cairo_surface_t* surface = CreatePageSurface(FPageMemory, static_cast<int>(pw), static_cast<int>(ph));
    if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
      cairo_t* cr = cairo_create(surface);
      cairo_set_source_rgb(cr, 1, 1, 1);
      cairo_paint(cr);
      cairo_scale(cr, dpi / 72.0, dpi / 72.0);
      poppler_page_render(p, cr);
      cairo_destroy(cr);
      cairo_surface_flush(surface);
      raster = std::make_unique<TPageRaster>(surface);
      raster->WidthPt = w;
      raster->HeightPt = h;
    } else {
      cairo_surface_destroy(surface);
    }
  }
  // The page's text layout goes with it. Its heap blocks are not handed back to the
  // kernel: the next page's layout reuses them, and handing back and faulting in
  // again cost more time than the memory is worth.
  g_object_unref(p);
  return raster;
}

bool TPdfPack::Doc::RenderPage(int page, double dpi, imaging::TBitmap24& bmp, double* sizePt) {
  const std::unique_ptr<TPageRaster> raster = RenderPageRaster(page, dpi);
  if (!raster) return false;
  if (sizePt != nullptr) {
    sizePt[0] = raster->WidthPt;
    sizePt[1] = raster->HeightPt;
  }
  const imaging::TPixelView view = raster->View();
  bmp.SetSize(view.Width, view.Height);
  for (int y = 0; y < view.Height; ++y) {
    const uint8_t* src = view.Row(y);
    uint8_t* dst = bmp.ScanLine(y);
    for (int x = 0; x < view.Width; ++x) std::memcpy(dst + x * 3, src + x * 4, 3);
  }
  return true;
}

bool TPdfPack::Doc::RenderPageToEps(int page, const std::string& fileName) {
  PopplerDocument* doc = Poppler();
  if (doc == nullptr || page < 1 || page > poppler_document_get_n_pages(doc)) return false;
  PopplerPage* p = poppler_document_get_page(doc, page - 1);
  if (p == nullptr) return false;
  double w = 0, h = 0;
  poppler_page_get_size(p, &w, &h);
  cairo_surface_t* surface = cairo_ps_surface_create(fileName.c_str(), w, h);
  cairo_ps_surface_set_eps(surface, 1);
  cairo_t* cr = cairo_create(surface);
  poppler_page_render_for_printing(p, cr);
  cairo_destroy(cr);
  cairo_surface_finish(surface);
  const bool ok = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  g_object_unref(p);
  return ok;
}

}  // namespace platform::pdf
