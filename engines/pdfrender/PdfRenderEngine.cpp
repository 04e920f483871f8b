// A render engine with the published FPDF_* export names, built over poppler and
// cairo. The program binds it at run time by name; it offers what the program calls:
// documents from memory, page sizes, page rendering into 32-bit BGRA bitmaps with
// annotations and form fields, and page text.
//
// For fault tests, PDFRENDER_REFUSE_PAGES may hold 1-based page numbers separated by
// commas: loading those pages fails, as an engine that cannot handle a page would.
#include <cairo.h>
#include <poppler.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#define PDFRENDER_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

struct Document {
  PopplerDocument* doc = nullptr;
};

struct Page {
  PopplerPage* page = nullptr;
};

struct TextPage {
  std::u16string text;
};

struct Bitmap {
  int width = 0;
  int height = 0;
  int stride = 0;
  unsigned char* buffer = nullptr;
};

struct Annotation {
  int subtype = 0;
};

struct FormHandle {
  Document* doc = nullptr;
};

bool PageIsRefused(int pageIndex) {
  const char* list = std::getenv("PDFRENDER_REFUSE_PAGES");
  if (list == nullptr) return false;
  std::string text(list);
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(',', start);
    if (end == std::string::npos) end = text.size();
    if (std::atoi(text.substr(start, end - start).c_str()) == pageIndex + 1) return true;
    start = end + 1;
  }
  return false;
}

std::u16string Utf8ToUtf16(const char* s) {
  std::u16string out;
  if (s == nullptr) return out;
  glong written = 0;
  gunichar2* w = g_utf8_to_utf16(s, -1, nullptr, &written, nullptr);
  if (w != nullptr) {
    out.assign(reinterpret_cast<const char16_t*>(w), static_cast<size_t>(written));
    g_free(w);
  }
  return out;
}

}  // namespace

// ---- core ----

PDFRENDER_EXPORT void FPDF_InitLibrary() {}

PDFRENDER_EXPORT void FPDF_DestroyLibrary() {}

PDFRENDER_EXPORT void* FPDF_LoadMemDocument(const void* data, int size, const char* password) {
  if (data == nullptr || size <= 0) return nullptr;
  // The caller keeps the bytes alive for the document's lifetime, as the API demands.
  GBytes* bytes = g_bytes_new_static(data, static_cast<gsize>(size));
  PopplerDocument* doc = poppler_document_new_from_bytes(bytes, password, nullptr);
  g_bytes_unref(bytes);
  if (doc == nullptr) return nullptr;
  auto* d = new (std::nothrow) Document;
  if (d == nullptr) {
    g_object_unref(doc);
    return nullptr;
  }
  d->doc = doc;
  return d;
}

PDFRENDER_EXPORT void FPDF_CloseDocument(void* document) {
  auto* d = static_cast<Document*>(document);
  if (d == nullptr) return;
  g_object_unref(d->doc);
  delete d;
}

PDFRENDER_EXPORT int FPDF_GetPageCount(void* document) {
  auto* d = static_cast<Document*>(document);
  return d != nullptr ? poppler_document_get_n_pages(d->doc) : 0;
}

PDFRENDER_EXPORT void* FPDF_LoadPage(void* document, int pageIndex) {
  auto* d = static_cast<Document*>(document);
  if (d == nullptr || pageIndex < 0 || pageIndex >= poppler_document_get_n_pages(d->doc)) return nullptr;
  if (PageIsRefused(pageIndex)) return nullptr;
  PopplerPage* page = poppler_document_get_page(d->doc, pageIndex);
  if (page == nullptr) return nullptr;
  auto* p = new Page;
  p->page = page;
  return p;
}

PDFRENDER_EXPORT void FPDF_ClosePage(void* page) {
  auto* p = static_cast<Page*>(page);
  if (p == nullptr) return;
  g_object_unref(p->page);
  delete p;
}

PDFRENDER_EXPORT int FPDF_GetPageSizeByIndex(void* document, int pageIndex, double* width, double* height) {
  auto* d = static_cast<Document*>(document);
  if (d == nullptr || width == nullptr || height == nullptr) return 0;
  if (pageIndex < 0 || pageIndex >= poppler_document_get_n_pages(d->doc)) return 0;
  PopplerPage* page = poppler_document_get_page(d->doc, pageIndex);
  if (page == nullptr) return 0;
  poppler_page_get_size(page, width, height);
  g_object_unref(page);
  return 1;
}

// ---- text ----

PDFRENDER_EXPORT void* FPDFText_LoadPage(void* page) {
  auto* p = static_cast<Page*>(page);
  if (p == nullptr) return nullptr;
  auto* t = new TextPage;
  char* text = poppler_page_get_text(p->page);
  t->text = Utf8ToUtf16(text);
  g_free(text);
  return t;
}

PDFRENDER_EXPORT void FPDFText_ClosePage(void* textPage) { delete static_cast<TextPage*>(textPage); }

PDFRENDER_EXPORT int FPDFText_CountChars(void* textPage) {
  auto* t = static_cast<TextPage*>(textPage);
  return t != nullptr ? static_cast<int>(t->text.size()) : -1;
}

#ifndef PDFRENDER_WITHOUT_TEXT_GETTEXT
// Writes count characters from start and a terminating zero; answers the units written.
PDFRENDER_EXPORT int FPDFText_GetText(void* textPage, int start, int count, unsigned short* result) {
  auto* t = static_cast<TextPage*>(textPage);
  if (t == nullptr || result == nullptr || start < 0 || count < 0) return 0;
  const int size = static_cast<int>(t->text.size());
  if (start > size) return 0;
  const int n = std::min(count, size - start);
  for (int i = 0; i < n; ++i) result[i] = t->text[static_cast<size_t>(start + i)];
  result[n] = 0;
  return n + 1;
}
#endif

PDFRENDER_EXPORT unsigned int FPDFText_GetUnicode(void* textPage, int index) {
  auto* t = static_cast<TextPage*>(textPage);
  if (t == nullptr || index < 0 || index >= static_cast<int>(t->text.size())) return 0;
  return t->text[static_cast<size_t>(index)];
}

// ---- rendering ----

PDFRENDER_EXPORT double FPDF_GetPageWidth(void* page) {
  auto* p = static_cast<Page*>(page);
  if (p == nullptr) return 0;
  double w = 0, h = 0;
  poppler_page_get_size(p->page, &w, &h);
  return w;
}

PDFRENDER_EXPORT double FPDF_GetPageHeight(void* page) {
  auto* p = static_cast<Page*>(page);
  if (p == nullptr) return 0;
  double w = 0, h = 0;
  poppler_page_get_size(p->page, &w, &h);
  return h;
}

// Always 4 bytes a pixel (blue, green, red, alpha); bitmaps past 2 GiB are refused.
PDFRENDER_EXPORT void* FPDFBitmap_Create(int width, int height, int alpha) {
  (void)alpha;
  if (width <= 0 || height <= 0) return nullptr;
  const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, width);
  if (stride <= 0 || static_cast<int64_t>(stride) * height > INT_MAX) return nullptr;
  auto* b = new (std::nothrow) Bitmap;
  if (b == nullptr) return nullptr;
  b->buffer = static_cast<unsigned char*>(std::calloc(static_cast<size_t>(stride) * static_cast<size_t>(height), 1));
  if (b->buffer == nullptr) {
    delete b;
    return nullptr;
  }
  b->width = width;
  b->height = height;
  b->stride = stride;
  return b;
}

PDFRENDER_EXPORT void FPDFBitmap_Destroy(void* bitmap) {
  auto* b = static_cast<Bitmap*>(bitmap);
  if (b == nullptr) return;
  std::free(b->buffer);
  delete b;
}

PDFRENDER_EXPORT void* FPDFBitmap_GetBuffer(void* bitmap) {
  auto* b = static_cast<Bitmap*>(bitmap);
  return b != nullptr ? b->buffer : nullptr;
}

PDFRENDER_EXPORT int FPDFBitmap_GetStride(void* bitmap) {
  auto* b = static_cast<Bitmap*>(bitmap);
  return b != nullptr ? b->stride : 0;
}

PDFRENDER_EXPORT int FPDFBitmap_FillRect(void* bitmap, int left, int top, int width, int height, unsigned int color) {
  auto* b = static_cast<Bitmap*>(bitmap);
  if (b == nullptr) return 0;
  const int x0 = std::max(0, left), y0 = std::max(0, top);
  const int x1 = std::min(b->width, left + width), y1 = std::min(b->height, top + height);
  // Colour is 0xAARRGGBB; memory order is blue, green, red, alpha.
  const unsigned char px[4] = {static_cast<unsigned char>(color), static_cast<unsigned char>(color >> 8),
                               static_cast<unsigned char>(color >> 16), static_cast<unsigned char>(color >> 24)};
  for (int y = y0; y < y1; ++y) {
    unsigned char* row = b->buffer + static_cast<size_t>(y) * static_cast<size_t>(b->stride);
    for (int x = x0; x < x1; ++x) std::memcpy(row + x * 4, px, 4);
  }
  return 1;
}

PDFRENDER_EXPORT void FPDF_RenderPageBitmap(void* bitmap, void* page, int startX, int startY, int sizeX, int sizeY,
                                            int rotate, int flags) {
  auto* b = static_cast<Bitmap*>(bitmap);
  auto* p = static_cast<Page*>(page);
  if (b == nullptr || p == nullptr || sizeX <= 0 || sizeY <= 0) return;
  double w = 0, h = 0;
  poppler_page_get_size(p->page, &w, &h);
  if (w <= 0 || h <= 0) return;
  cairo_surface_t* surface =
      cairo_image_surface_create_for_data(b->buffer, CAIRO_FORMAT_ARGB32, b->width, b->height, b->stride);
  cairo_t* cr = cairo_create(surface);
  cairo_translate(cr, startX, startY);
  if ((rotate & 3) == 1) {
    cairo_translate(cr, sizeX, 0);
    cairo_rotate(cr, G_PI / 2);
  } else if ((rotate & 3) == 2) {
    cairo_translate(cr, sizeX, sizeY);
    cairo_rotate(cr, G_PI);
  } else if ((rotate & 3) == 3) {
    cairo_translate(cr, 0, sizeY);
    cairo_rotate(cr, -G_PI / 2);
  }
  const bool sideways = (rotate & 1) != 0;
  cairo_scale(cr, (sideways ? sizeY : sizeX) / w, (sideways ? sizeX : sizeY) / h);
  if ((flags & 0x01) != 0)
    poppler_page_render(p->page, cr);  // annotations and widget appearances drawn
  else
    poppler_page_render_for_printing_with_options(p->page, cr, POPPLER_PRINT_DOCUMENT);
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  cairo_surface_destroy(surface);
}

// Progressive rendering is offered but not supported: every start reports failure.
PDFRENDER_EXPORT int FPDF_RenderPageBitmap_Start(void*, void*, int, int, int, int, int, int, void*) { return 3; }
PDFRENDER_EXPORT int FPDF_RenderPage_Continue(void*, void*) { return 3; }
PDFRENDER_EXPORT void FPDF_RenderPage_Close(void*) {}

// ---- page objects: offered, with no objects to walk ----

PDFRENDER_EXPORT int FPDFPage_CountObjects(void*) { return 0; }
PDFRENDER_EXPORT void* FPDFPage_GetObject(void*, int) { return nullptr; }
PDFRENDER_EXPORT int FPDFPageObj_GetType(void*) { return 0; }
PDFRENDER_EXPORT int FPDFFormObj_CountObjects(void*) { return -1; }
PDFRENDER_EXPORT void* FPDFFormObj_GetObject(void*, unsigned long) { return nullptr; }
PDFRENDER_EXPORT int FPDFPath_CountSegments(void*) { return -1; }
PDFRENDER_EXPORT int FPDFTextObj_GetTextRenderMode(void*) { return -1; }
PDFRENDER_EXPORT int FPDFTextObj_SetTextRenderMode(void*, int) { return 0; }

// ---- annotations ----

PDFRENDER_EXPORT int FPDFPage_GetAnnotCount(void* page) {
  auto* p = static_cast<Page*>(page);
  if (p == nullptr) return 0;
  GList* list = poppler_page_get_annot_mapping(p->page);
  const int n = static_cast<int>(g_list_length(list));
  poppler_page_free_annot_mapping(list);
  return n;
}

PDFRENDER_EXPORT void* FPDFPage_GetAnnot(void* page, int index) {
  auto* p = static_cast<Page*>(page);
  if (p == nullptr || index < 0) return nullptr;
  GList* list = poppler_page_get_annot_mapping(p->page);
  Annotation* a = nullptr;
  if (GList* item = g_list_nth(list, static_cast<guint>(index))) {
    auto* mapping = static_cast<PopplerAnnotMapping*>(item->data);
    a = new Annotation;
    // poppler numbers annotation types as the published subtype numbers (widget = 20).
    a->subtype = static_cast<int>(poppler_annot_get_annot_type(mapping->annot));
  }
  poppler_page_free_annot_mapping(list);
  return a;
}

PDFRENDER_EXPORT void FPDFPage_CloseAnnot(void* annot) { delete static_cast<Annotation*>(annot); }

PDFRENDER_EXPORT int FPDFAnnot_GetSubtype(void* annot) {
  auto* a = static_cast<Annotation*>(annot);
  return a != nullptr ? a->subtype : 0;
}

// ---- forms ----

#ifndef PDFRENDER_WITHOUT_FORMS
PDFRENDER_EXPORT void* FPDFDOC_InitFormFillEnvironment(void* document, void* formInfo) {
  if (document == nullptr || formInfo == nullptr) return nullptr;
  const int version = *static_cast<const int*>(formInfo);
  if (version < 1 || version > 2) return nullptr;
  auto* f = new FormHandle;
  f->doc = static_cast<Document*>(document);
  return f;
}

PDFRENDER_EXPORT void FPDFDOC_ExitFormFillEnvironment(void* form) { delete static_cast<FormHandle*>(form); }
PDFRENDER_EXPORT void FORM_OnAfterLoadPage(void*, void*) {}
PDFRENDER_EXPORT void FORM_OnBeforeClosePage(void*, void*) {}
// Widget appearances were already drawn by the page render with annotations on;
// drawing them twice would darken translucent fields.
PDFRENDER_EXPORT void FPDF_FFLDraw(void*, void*, void*, int, int, int, int, int, int) {}
#endif
