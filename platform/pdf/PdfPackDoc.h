// One document of the PDF pack: a qpdf document, with a poppler copy for rendering
// that is rebuilt after each change. Private to the pack and its annotation helpers.
#pragma once

#ifndef POINTERHOLDER_TRANSITION
#define POINTERHOLDER_TRANSITION 4  // qpdf: no PointerHolder compatibility
#endif
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include <memory>
#include <string>
#include <vector>

#include "platform/pdf/PdfPack.h"

typedef struct _PopplerDocument PopplerDocument;
typedef struct _cairo_surface cairo_surface_t;

namespace platform::imaging {
class TBitmap24;
struct TPixelView;
}

namespace platform::pdf {

// A rendered page: a cairo image surface, 4 bytes a pixel (blue, green, red, unused).
class TPageRaster {
 public:
  explicit TPageRaster(cairo_surface_t* surface) : FSurface(surface) {}
  ~TPageRaster();
  TPageRaster(const TPageRaster&) = delete;
  TPageRaster& operator=(const TPageRaster&) = delete;
  imaging::TPixelView View() const;
  // The page's size in points.
  double WidthPt = 0;
  double HeightPt = 0;

 private:
  cairo_surface_t* FSurface;
};

struct TPdfPack::Doc {
  // The bytes a loaded document was parsed from live as long as the document.
  struct Holder {
    std::string bytes;
    QPDF qpdf;
  };

  Doc();
  ~Doc();
  Doc(const Doc&) = delete;
  Doc& operator=(const Doc&) = delete;

  int id = 0;
  int selectedPage = 0;
  std::shared_ptr<Holder> holder;
  std::vector<std::shared_ptr<Holder>> keepAlive;  // sources of copied pages and overlays
  // A picture added to the document: pixels, or a metafile drawn as vector drawing
  // (its size in points).
  struct Image {
    std::shared_ptr<imaging::TBitmap24> bitmap;
    std::vector<uint8_t> metafile;
    double width = 0;
    double height = 0;
  };
  std::vector<Image> images;
  std::string versionOverride;
  double scaleFactor = 1;  // pack units per PDF unit
  int formReloads = 0;

  // Form fields are read again from the document (after widgets moved).
  void ReloadFormData();

  int PageCount();
  QPDFPageObjectHelper Page(int page);
  // Crop box (falling back to the media box) or media box, normalised.
  bool PageBox(int page, bool crop, double box[4]);
  void AddBlankPage(double width, double height);
  bool Overlay(int page, const std::vector<uint8_t>& pdf);
  std::string Version();
  void Changed();
  bool Serialize(std::vector<uint8_t>& bytes);
  // The page on white at dpi, its size rounded up to whole pixels; none when it
  // cannot be drawn.
  std::unique_ptr<TPageRaster> RenderPageRaster(int page, double dpi);
  // sizePt, when given, receives the rendered page's width and height in points.
  bool RenderPage(int page, double dpi, imaging::TBitmap24& bmp, double* sizePt = nullptr);
  bool RenderPageToEps(int page, const std::string& fileName);
  // Gives back the pixel memory kept from the last rendered page for the next one.
  void ReleasePageMemory();
  struct PageMemory;

  // Outline items by id (index + 1), handed out as they are met.
  std::vector<QPDFObjectHandle> outlines;
  int OutlineId(QPDFObjectHandle item);
  QPDFObjectHandle OutlineItem(int id);
  int PageNumberOf(QPDFObjectHandle pageRef);

 private:
  PopplerDocument* Poppler();
  void DropPoppler();

  std::shared_ptr<PageMemory> FPageMemory;  // the last page's pixel memory, for the next page
  PopplerDocument* FPoppler = nullptr;
  std::vector<uint8_t> FPopplerBytes;
  int FOverlayCount = 0;
  bool FModified = false;
};

}  // namespace platform::pdf
