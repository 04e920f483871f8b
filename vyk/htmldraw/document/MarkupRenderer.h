// The HTML document as the image converter's markup renderer: markup laid out and paged
// onto the recording canvas of a canvas class, its first page handed over.
#pragma once

#include <memory>

#include "vyk/htimage/ImageConverter.h"

namespace vyk {

class THtDocument;
class THtCanvas;

class THtDocumentMarkupRenderer : public IHtMarkupRenderer {
 public:
  THtDocumentMarkupRenderer();
  ~THtDocumentMarkupRenderer() override;

  // Paged: the first page of PageWidth x PageHeight pixels; otherwise the first page of
  // the print layout. The records borrow the document's fonts and pictures, so the
  // document lives on until the next call or the renderer's end.
  std::unique_ptr<THtPageMeta> FirstPage(const String& HTML, THtCanvasClass CanvasClass, bool Paged, int32_t PageWidth,
                                         int32_t PageHeight, const THtGetImageData& OnGetImage) override;
  // Drawn by the SVG canvas of the second family.
  void DrawSVG(const String& HTML, int32_t Width, int32_t Height, bool Paged, std::vector<String>& Pages,
               String& Drawing, String& CanvasStyle) override;
  // Recorded; like FirstPage, the document lives on with the records.
  std::unique_ptr<THtMetaList> DrawPicture(const String& SVG, THtCanvasClass CanvasClass, int32_t Width,
                                           int32_t& Height) override;

 private:
  void Release();

  std::unique_ptr<THtCanvas> FCanvas;
  std::unique_ptr<THtDocument> FDocument;
};

}  // namespace vyk
