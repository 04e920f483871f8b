// One document of the PDF pack. It is read and rendered by poppler from the bytes it
// was loaded from; qpdf's object model, which every change goes through, is parsed
// from the same bytes only when something first needs it, and poppler's copy is
// rebuilt from the model after each change. Private to the pack and its annotation
// helpers.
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
typedef struct _GError GError;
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
  // The object model, and the bytes it was parsed from, which it reads as long as it lives.
  struct Holder {
    std::shared_ptr<const std::string> bytes;
    QPDF qpdf;
  };

  Doc();
  ~Doc();
  Doc(const Doc&) = delete;
  Doc& operator=(const Doc&) = delete;

  int id = 0;
  int selectedPage = 0;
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

  // A loaded document: its bytes and password; poppler reads it at once, so a file
  // that cannot be read fails here (404 for a wrong password, else 409).
  int Open(std::string bytes, const std::string& password);
  // A new, empty document, edited from the start.
  void CreateEmpty();

  // The object model, parsed on first use (a loaded document whose bytes qpdf cannot
  // parse throws std::exception, as qpdf does).
  QPDF& Qpdf();
  std::shared_ptr<Holder> Model();
  bool HasModel() const { return FModel != nullptr; }

  // Form fields are read again from the document (after widgets moved).
  void ReloadFormData();

  int PageCount();
  QPDFPageObjectHelper Page(int page);
  // Crop box (falling back to the media box), normalised.
  bool PageBox(int page, double box[4]);
  // Media box, normalised.
  bool MediaBox(int page, double box[4]);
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

  // What the reading side asks of the object model once there is one. The model's
  // side lives apart from the reading side, so that a program that only reads and
  // renders links no object model at all.
  struct ModelAnswers {
    virtual int PageCount(Doc& doc) const = 0;
    virtual bool PageBox(Doc& doc, int page, double box[4]) const = 0;
    virtual bool Serialize(Doc& doc, std::vector<uint8_t>& bytes) const = 0;

   protected:
    ~ModelAnswers() = default;
  };

 private:
  PopplerDocument* Poppler(GError** error = nullptr);
  void DropPoppler();

  std::shared_ptr<const std::string> FSource;  // the bytes a loaded document came from
  std::string FPassword;
  std::shared_ptr<Holder> FModel;
  const ModelAnswers* FAnswers = nullptr;  // set with the model
  std::shared_ptr<PageMemory> FPageMemory;  // the last page's pixel memory, for the next page
  PopplerDocument* FPoppler = nullptr;
  std::vector<uint8_t> FPopplerBytes;
  int FOverlayCount = 0;
  bool FModified = false;
};

// A box array of four numbers, normalised; false for anything else.
bool ReadBox(QPDFObjectHandle box, double v[4]);

}  // namespace platform::pdf
