// The least of an image converter the PDF canvas, its file writer and the metafile
// converter need, for the tests and the benchmark until the library's image converter
// exists: pictures decode through the canvas layer's decoders, and pixel buffers
// encode as JPEG through libjpeg and as PNG (with alpha) through libpng. Every other
// service answers that it cannot.
#pragma once

#include <memory>

#include "vyk/htcanvas/DocumentConverter.h"

namespace vyk::tests {

class TPDFTestImageConverter : public IHtImageConverter {
 public:
  String EMFtoSVG(TObject*, const THtBytes&, int32_t, int32_t, const String&, bool) override { return {}; }
  void MakeTransparent(TObject*, THtBytes&, String&, uint32_t) override {}
  bool DecodeJPEG(const THtBytes& Data, std::unique_ptr<THtBitmapData>& Res) override { return Decode(Data, Res); }
  bool DecodeJPEG2000(THtBytes&) override { return false; }
  bool DecodePNG(const THtBytes& Data, std::unique_ptr<THtBitmapData>& Res) override { return Decode(Data, Res); }
  bool DecodeGIF(const THtBytes& Data, std::unique_ptr<THtBitmapData>& Res) override { return Decode(Data, Res); }
  // 24-bit buffers as RGB, 32-bit ones as RGBA (not premultiplied).
  bool EncodePNG(const THtBitmapData& ABitmap, THtBytes& Res) override;
  // Quality 90, the alpha of 32-bit pixels dropped.
  bool EncodeJPEG(const THtBitmapData& ABitmap, THtBytes& Res) override;
  bool HTMLtoPNG(TObject*, const String&, int32_t, int32_t, int32_t, int32_t,
                 const std::function<THtBytes(const String&)>&, THtBytes&, bool) override {
    return false;
  }
  String WMZtoSVG(TObject*, THtBytes&, int32_t, int32_t, const String&) override { return {}; }
  THtBytes SVGtoEMF(TObject*, const String&, int32_t&, int32_t&) override { return {}; }
  String HTMLtoSVG(const String&, const String&, int32_t, int32_t, bool) override { return {}; }
  bool DecodeTiff(platform::TStream&, std::vector<THtBytes>&) override { return false; }
  THtBytes FileIcon(const String&, int32_t) override { return {}; }

  // Registers one for the life of the object, then puts back the converter that was
  // registered before (the start-up registers the library's own).
  class TScope {
   public:
    TScope();
    ~TScope();

   private:
    std::shared_ptr<IHtImageConverter> FSaved;
  };
  // No converter for the life of the object; the one before comes back after.
  class TNoneScope {
   public:
    TNoneScope();
    ~TNoneScope();

   private:
    std::shared_ptr<IHtImageConverter> FSaved;
  };

 private:
  static bool Decode(const THtBytes& Data, std::unique_ptr<THtBitmapData>& Res);
};

}  // namespace vyk::tests
