// THtImageConverter: the library's image converter service. It decodes pictures into
// pixel buffers of the depth their file stores (palette pictures of 8 bits expanded
// to 32), encodes pixel buffers as PNG or JPEG, splits TIFF pages into PNG pictures,
// gives JPEG and PNG pictures a transparent colour, renders HTML to a PNG picture or
// to SVG text and SVG to an enhanced metafile. The image classes and the document
// readers reach it through the document converter registry, where the module's
// start-up registers one.
//
// Rendering markup needs the HTML document, which reaches the converter through the
// markup renderer registered with it (IHtMarkupRenderer); without one, HTML and SVG
// give no result.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "vyk/htcanvas/CanvasClass.h"
#include "vyk/htcanvas/DocumentConverter.h"

namespace vyk {

class THtMetaList;
class THtPageMeta;

using THtGetImageData = std::function<THtBytes(const String& Url)>;

// What the converter needs of the HTML document.
class IHtMarkupRenderer {
 public:
  virtual ~IHtMarkupRenderer() = default;
  // The first page of the document laid out on a canvas of CanvasClass, recorded:
  // paged, on pages of PageWidth x PageHeight pixels; otherwise as the print layout
  // makes its first page. Pictures come from OnGetImage. None without a page.
  virtual std::unique_ptr<THtPageMeta> FirstPage(const String& HTML, THtCanvasClass CanvasClass, bool Paged,
                                                 int32_t PageWidth, int32_t PageHeight,
                                                 const THtGetImageData& OnGetImage) = 0;
  // The document drawn by the SVG canvas of the second family: each page's SVG text
  // (Paged), or one drawing of Width x Height; and the canvas's style text.
  virtual void DrawSVG(const String& HTML, int32_t Width, int32_t Height, bool Paged, std::vector<String>& Pages,
                       String& Drawing, String& CanvasStyle) = 0;
  // An SVG document laid out at Width x Height and drawn, recorded; a Height below 1
  // becomes the content's height.
  virtual std::unique_ptr<THtMetaList> DrawPicture(const String& SVG, THtCanvasClass CanvasClass, int32_t Width,
                                                   int32_t& Height) = 0;
};

void HtRegisterMarkupRenderer(std::shared_ptr<IHtMarkupRenderer> Renderer);
std::shared_ptr<IHtMarkupRenderer> HtMarkupRenderer();

// The picture size HTMLtoPNG renders: a page of W x H fitted to MaxWidth, then to
// MaxHeight (0: no limit), each scaled side rounded half to even.
void HtFitPictureSize(int32_t& W, int32_t& H, int32_t MaxWidth, int32_t MaxHeight);

class THtImageConverter : public IHtImageConverter {
 public:
  THtImageConverter();
  ~THtImageConverter() override;

  // Always empty.
  String EMFtoSVG(TObject* Sender, const THtBytes& PictData, int32_t Width, int32_t Height, const String& AStyle,
                  bool ATextOnly) override;
  // A TransparentColor (0x00BBGGRR) of 0 changes nothing; a JPEG becomes a PNG. Raises
  // platform::Exception for a JPEG or PNG that does not decode.
  void MakeTransparent(TObject* Sender, THtBytes& Data, String& Ext, uint32_t TransparentColor) override;
  // False for data that does not decode; true without data for a depth outside the
  // table (16-bit samples with alpha).
  bool DecodeJPEG(const THtBytes& Data, std::unique_ptr<THtBitmapData>& Res) override;
  // The decoder registered under "JPX"; false without one.
  bool DecodeJPEG2000(THtBytes& Data) override;
  bool DecodePNG(const THtBytes& Data, std::unique_ptr<THtBitmapData>& Res) override;
  bool DecodeGIF(const THtBytes& Data, std::unique_ptr<THtBitmapData>& Res) override;
  // False and nothing for a depth other than 1, 4, 8, 16, 24, 32 and 48.
  bool EncodePNG(const THtBitmapData& ABitmap, THtBytes& Res) override;
  bool EncodeJPEG(const THtBitmapData& ABitmap, THtBytes& Res) override;
  // One call at a time. A page size of 0 means 794 x 1119 pixels.
  bool HTMLtoPNG(TObject* Sender, const String& HTML, int32_t MaxWidth, int32_t MaxHeight, int32_t PageWidth,
                 int32_t PageHeight, const THtGetImageData& OnGetImage, THtBytes& Res, bool PagedMedia) override;
  // Always empty.
  String WMZtoSVG(TObject* Sender, THtBytes& PictData, int32_t Width, int32_t Height, const String& AStyle) override;
  THtBytes SVGtoEMF(TObject* Sender, const String& SVG, int32_t& Width, int32_t& Height) override;
  String HTMLtoSVG(const String& HTML, const String& Style, int32_t Width, int32_t Height, bool Paged) override;
  // Every page as PNG; false for data that is not TIFF.
  bool DecodeTiff(platform::TStream& Data, std::vector<THtBytes>& Res) override;
  // Empty: this platform's file managers keep no icons the converter could read.
  THtBytes FileIcon(const String& Ext, int32_t Height) override;

  THtCanvasClass CanvasClass;

 private:
  bool Decode(const THtBytes& Data, std::unique_ptr<THtBitmapData>& Res);

  std::mutex FSection;
};

void InitializeImageConverter();
void FinalizeImageConverter();

}  // namespace vyk
