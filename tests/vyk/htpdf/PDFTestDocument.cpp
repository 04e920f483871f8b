#include "tests/vyk/htpdf/PDFTestDocument.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "platform/rtl/BinaryStream.h"
#include "vyk/htcanvas/BitmapData.h"
#include "vyk/htcanvas/Brush.h"
#include "vyk/htcanvas/DocumentConverter.h"
#include "vyk/htcanvas/Image.h"
#include "vyk/htcanvas/CanvasScene.h"
#include "vyk/htfonts/OTFByteOrder.h"
#include "vyk/htfonts/OTFCMAPTable.h"
#include "vyk/htfonts/OTFFont.h"
#include "vyk/htfonts/OTFFontHeaderTable.h"
#include "vyk/htfonts/OTFGlyphTable.h"
#include "vyk/htfonts/OTFHMetricsTable.h"
#include "vyk/htpdf/PDFAnnotation.h"
#include "vyk/htpdf/PDFFontProgram.h"
#include "vyk/htpdf/PDFImage.h"
#include "vyk/htpdf/PDFWriter.h"
#include "vyk/htutils/HtZip.h"

namespace vyk::tests {

namespace {

struct TFontObjects {
  int32_t Face = 0;
  int32_t Type0 = 0, CIDFont = 0, Descriptor = 0, File = 0, ToUnicode = 0, CIDToGIDMap = 0;
};

struct TPageObjects {
  int32_t Page = 0, Content = 0;
  std::vector<int32_t> Annots;
};

class TFileWriter {
 public:
  explicit TFileWriter(bool ACompress) : W(Stream), Compress(ACompress) {}

  THtPDFWriter& Begin(int32_t Id) {
    W.AddXRef(Id, 0, Stream.Position());
    return W.Int(Id).Int(0).Name("obj ");
  }
  void End() { W.Name("endobj\n"); }
  // A stream object; Dict holds the extra keys.
  void StreamObject(int32_t Id, const std::string& Dict, const std::vector<uint8_t>& Data, bool Deflate) {
    std::vector<uint8_t> packed;
    const bool z = Deflate && Compress && !Data.empty();
    if (z) THtZIP::Compress(Data, packed, false);
    const std::vector<uint8_t>& body = z ? packed : Data;
    Begin(Id).Name("<<").Name(Dict).Name(z ? " /Filter /FlateDecode" : "").Name(" /Length ");
    W.Int(static_cast<int64_t>(body.size())).Name(">>\nstream\n");
    Stream.WriteBuffer(body.data(), body.size());
    W.Name("\nendstream\n");
    End();
  }

  platform::TMemoryStream Stream;
  THtPDFWriter W;
  bool Compress;
};

std::vector<uint8_t> Bytes(const std::string& S) { return std::vector<uint8_t>(S.begin(), S.end()); }

void WriteFunction(THtPDFWriter& W, uint32_t C0, uint32_t C1) {
  W.Name("<</FunctionType 2 /Domain [0 1] /N 1 /C0 [").Color(C0).Name("] /C1 [").Color(C1).Name("]>>");
}

void WriteShading(THtPDFWriter& W, const THtBrush& B) {
  std::vector<uint32_t> colors(B.GradientColors.begin(), B.GradientColors.end());
  std::vector<float> stops(B.GradientPositions.begin(), B.GradientPositions.end());
  if (colors.empty() || stops.size() != colors.size()) {
    colors = {B.Color(), B.Color()};
    stops = {0, 1};
  }
  if (colors.size() == 1) {
    colors.push_back(colors[0]);
    stops = {0, 1};
  }
  if (B.Kind == hbRadial) {
    W.Name("<</ShadingType 3 /ColorSpace /DeviceRGB /Extend [true true] /Coords [");
    W.Float(B.FX).Float(B.FY).Float(0).Float(B.CX).Float(B.CY).Float(B.Radius).Name("] /Function ");
  } else {
    const TRectF axis = B.CalcGradientRect();
    W.Name("<</ShadingType 2 /ColorSpace /DeviceRGB /Extend [true true] /Coords [");
    W.Float(axis.Left).Float(axis.Top).Float(axis.Right).Float(axis.Bottom).Name("] /Function ");
  }
  if (colors.size() == 2) {
    WriteFunction(W, colors[0], colors[1]);
  } else {
    // A stitching function of one exponential piece per pair of stops.
    W.Name("<</FunctionType 3 /Domain [0 1] /Functions [");
    for (size_t i = 0; i + 1 < colors.size(); ++i) WriteFunction(W, colors[i], colors[i + 1]);
    W.Name("] /Bounds [");
    for (size_t i = 1; i + 1 < stops.size(); ++i) W.Float(std::clamp(stops[i], 0.0f, 1.0f));
    W.Name("] /Encode [");
    for (size_t i = 0; i + 1 < colors.size(); ++i) W.Name("0 1 ");
    W.Name("]>>");
  }
  W.Name(">>");
}

// JPEG facts from the first frame header (ITU T.81, B.2.2): components and size.
struct TJpegFrame {
  int32_t Components = 0, Width = 0, Height = 0;
};

TJpegFrame JpegFrame(const std::vector<uint8_t>& B) {
  TJpegFrame f;
  size_t i = 2;
  while (i + 9 < B.size()) {
    if (B[i] != 0xFF) return f;
    const uint8_t marker = B[i + 1];
    const size_t length = (size_t{B[i + 2]} << 8) | B[i + 3];
    if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
      f.Height = (B[i + 5] << 8) | B[i + 6];
      f.Width = (B[i + 7] << 8) | B[i + 8];
      f.Components = B[i + 9];
      return f;
    }
    i += 2 + length;
  }
  return f;
}

// One picture of the shared list as it goes into the file: JPEG data kept (DCTDecode);
// other pictures decoded and written as JPEG with their alpha as a soft mask; what
// cannot be shown becomes one transparent pixel, so that the page's reference holds.
struct TImageData {
  std::string Dict;
  THtBytes Data;
  bool DCT = false;
  int32_t Width = 1, Height = 1;
  THtBytes Mask;
  int32_t Id = 0, MaskId = 0;
};

TImageData ImageData(THtImagePDF& Image) {
  TImageData d;
  THtBytes data = Image.AsBytes();
  std::string space = "/DeviceRGB";
  std::shared_ptr<IHtImageConverter> converter = THtDocumentConverter::ImageConverter();
  if (THtImage::IsJPEG(data)) {
    const TJpegFrame frame = JpegFrame(data);
    d.DCT = (frame.Components == 1 || frame.Components == 3 || frame.Components == 4) && frame.Width > 0 &&
            frame.Height > 0;
    if (frame.Components == 1) space = "/DeviceGray";
    if (frame.Components == 4) space = "/DeviceCMYK /Decode [1 0 1 0 1 0 1 0]";
    d.Width = frame.Width;
    d.Height = frame.Height;
    d.Data = std::move(data);
  } else if (converter) {
    std::unique_ptr<THtBitmapData> bitmap;
    THtBytes jpeg;
    if (converter->DecodePNG(data, bitmap) && bitmap && bitmap->Width() > 0 && bitmap->Height() > 0 &&
        converter->EncodeJPEG(*bitmap, jpeg)) {
      d.Width = bitmap->Width();
      d.Height = bitmap->Height();
      if (bitmap->PixelBits() == 32) {
        bool opaque = true;
        d.Mask.reserve(static_cast<size_t>(d.Width) * static_cast<size_t>(d.Height));
        for (int32_t y = 0; y < d.Height; ++y)
          for (int32_t x = 0; x < d.Width; ++x) {
            const uint8_t a = static_cast<uint8_t>(bitmap->GetPixel(x, y) >> 24);
            opaque &= a == 255;
            d.Mask.push_back(a);
          }
        if (opaque) d.Mask.clear();
      }
      d.Data = std::move(jpeg);
      d.DCT = true;
    }
  }
  if (!d.DCT) {
    d.Width = d.Height = 1;
    d.Data = {255, 255, 255};
    d.Mask = {0};
    space = "/DeviceRGB";
  }
  d.Dict = " /Type /XObject /Subtype /Image /Width " + std::to_string(d.Width) + " /Height " +
           std::to_string(d.Height) + " /ColorSpace " + space + " /BitsPerComponent 8" +
           (d.DCT ? " /Filter /DCTDecode" : "");
  return d;
}

}  // namespace

TPDFTestDocument::TPDFTestDocument() : Fonts(&THtPDFCanvas::ClassInfo, false) {}

TPDFTestDocument::~TPDFTestDocument() = default;

THtPDFCanvas& TPDFTestDocument::AddPage(int32_t Width, int32_t Height) {
  FPages.push_back(TPage{Width, Height, std::make_unique<THtPDFCanvas>(&Fonts, &Images)});
  THtCanvasScene scene;
  scene.Init(TRect{0, 0, Width, Height}, nullptr);
  scene.Scale = 1;
  FPages.back().Canvas->BeginScene(scene);
  return *FPages.back().Canvas;
}

std::vector<uint8_t> TPDFTestDocument::Save() {
  TFileWriter f(Compress);
  THtPDFWriter& w = f.W;
  int32_t next = 3;
  std::vector<TFontObjects> fonts;
  for (int32_t i = 0; i < Fonts.FaceCount(); ++i) {
    if (Fonts.Face(i).Data->CIDMin == 0) continue;  // never drawn
    TFontObjects o;
    o.Face = i;
    o.Type0 = next++;
    o.CIDFont = next++;
    o.Descriptor = next++;
    o.File = next++;
    o.ToUnicode = next++;
    o.CIDToGIDMap = next++;
    fonts.push_back(o);
  }
  const int32_t fontDict = next++;
  std::vector<TImageData> images;
  for (int32_t i = 0; i < Images.Count(); ++i) {
    images.push_back(ImageData(*static_cast<THtImagePDF*>(Images[i])));
    images.back().Id = next++;
    if (!images.back().Mask.empty()) images.back().MaskId = next++;
  }
  const int32_t xobjects = images.empty() ? 0 : next++;
  // Pages without shadings share one resource dictionary; a size all pages have goes
  // on the page tree node once.
  const int32_t resources = next++;
  bool oneSize = true;
  for (const TPage& p : FPages) oneSize &= p.Width == FPages[0].Width && p.Height == FPages[0].Height;
  auto mediaBox = [&](const TPage& P) {
    w.Name("/MediaBox [0 0 ").Int(std::lround(P.Width * 0.75)).Int(std::lround(P.Height * 0.75)).Name("] ");
  };
  auto resourceEntries = [&] {
    w.Name("/Font ").Int(fontDict).Int(0).Name("R ");
    if (xobjects) w.Name("/XObject ").Int(xobjects).Int(0).Name("R ");
  };
  std::vector<TPageObjects> pages(FPages.size());
  for (size_t p = 0; p < FPages.size(); ++p) {
    pages[p].Page = next++;
    pages[p].Content = next++;
    for (int32_t a = 0; a < FPages[p].Canvas->Annotations.Count(); ++a) pages[p].Annots.push_back(next++);
  }

  w.WriteHeader();
  f.Begin(1).Name("<</Type /Catalog /Pages 2 0 R>>\n");
  f.End();
  f.Begin(2).Name("<</Type /Pages ");
  if (oneSize && !FPages.empty()) mediaBox(FPages[0]);
  w.Name("/Count ").Int(static_cast<int64_t>(FPages.size())).Name("/Kids [");
  for (const TPageObjects& p : pages) w.Int(p.Page).Int(0).Name("R ");
  w.Name("]>>\n");
  f.End();

  for (const TFontObjects& o : fonts) {
    const TPDFFontProgram font = PdfFontProgram(*Fonts.Face(o.Face).Data, o.Face);
    f.Begin(o.Type0).Name("<</Type /Font /Subtype /Type0 /BaseFont /").Name(font.Name);
    w.Name(" /Encoding /Identity-H /DescendantFonts [").Int(o.CIDFont).Int(0).Name("R] /ToUnicode ");
    w.Int(o.ToUnicode).Int(0).Name("R>>\n");
    f.End();

    f.Begin(o.CIDFont).Name("<</Type /Font /Subtype /CIDFontType2 /BaseFont /").Name(font.Name);
    w.Name(" /CIDSystemInfo <</Registry (Adobe) /Ordering (Identity) /Supplement 0>> /FontDescriptor ");
    w.Int(o.Descriptor).Int(0).Name("R /CIDToGIDMap ");
    if (font.CIDToGIDMap.empty())
      w.Name("/Identity");
    else
      w.Int(o.CIDToGIDMap).Int(0).Name("R");
    w.Name(" /W [");
    for (size_t k = 0; k < font.Widths.size();) {
      size_t e = k + 1;
      while (e < font.Widths.size() && font.Widths[e].first == font.Widths[e - 1].first + 1) ++e;
      w.Int(font.Widths[k].first).Name("[");
      for (size_t m = k; m < e; ++m) w.Float(font.Widths[m].second + 1e-9);
      w.Name("] ");
      k = e;
    }
    w.Name("]>>\n");
    f.End();

    f.Begin(o.Descriptor).Name("<</Type /FontDescriptor /FontName /").Name(font.Name).Name(" /Flags ").Int(font.Flags);
    w.Name("/FontBBox [");
    for (float v : font.BBox) w.Float(v);
    w.Name("] /ItalicAngle ").Float(font.ItalicAngle).Name("/Ascent ").Float(font.Ascent).Name("/Descent ");
    w.Float(font.Descent).Name("/CapHeight ").Float(font.CapHeight).Name("/StemV 80 /FontFile2 ");
    w.Int(o.File).Int(0).Name("R>>\n");
    f.End();

    f.StreamObject(o.File, " /Length1 " + std::to_string(font.Program.size()), font.Program, true);
    f.StreamObject(o.ToUnicode, "", Bytes(font.ToUnicode), true);
    // Written whether referred to or not, so that object numbers do not depend on it.
    f.StreamObject(o.CIDToGIDMap, "", font.CIDToGIDMap, true);
  }

  f.Begin(fontDict).Name("<<");
  for (const TFontObjects& o : fonts) w.Name("/F").Int(o.Face).Int(o.Type0).Int(0).Name("R ");
  w.Name(">>\n");
  f.End();

  for (const TImageData& image : images) {
    std::string dict = image.Dict;
    if (image.MaskId) dict += " /SMask " + std::to_string(image.MaskId) + " 0 R";
    f.StreamObject(image.Id, dict, image.Data, !image.DCT);
    if (image.MaskId)
      f.StreamObject(image.MaskId,
                     " /Type /XObject /Subtype /Image /Width " + std::to_string(image.Width) + " /Height " +
                         std::to_string(image.Height) + " /ColorSpace /DeviceGray /BitsPerComponent 8",
                     image.Mask, true);
  }
  if (xobjects) {
    f.Begin(xobjects).Name("<<");
    for (size_t i = 0; i < images.size(); ++i) w.Name("/Im").Int(static_cast<int64_t>(i)).Int(images[i].Id).Int(0).Name("R ");
    w.Name(">>\n");
    f.End();
  }

  f.Begin(resources).Name("<<");
  resourceEntries();
  w.Name(">>\n");
  f.End();

  for (size_t p = 0; p < FPages.size(); ++p) {
    THtPDFCanvas& canvas = *FPages[p].Canvas;
    const TPageObjects& o = pages[p];
    f.Begin(o.Page).Name("<</Type /Page /Parent 2 0 R ");
    if (!oneSize) mediaBox(FPages[p]);
    if (!canvas.Brushes.Count()) {
      w.Name("/Resources ").Int(resources).Int(0).Name("R ");
    } else {
      w.Name("/Resources <<");
      resourceEntries();
      w.Name("/Shading <<");
      for (int32_t b = 0; b < canvas.Brushes.Count(); ++b) {
        w.Name("/B").Int(b);
        WriteShading(w, *static_cast<THtBrush*>(canvas.Brushes[b]));
        w.Name(" ");
      }
      w.Name(">> >> ");
    }
    w.Name("/Contents ").Int(o.Content).Int(0).Name("R ");
    if (!o.Annots.empty()) {
      w.Name("/Annots [");
      for (int32_t a : o.Annots) w.Int(a).Int(0).Name("R ");
      w.Name("]");
    }
    w.Name(">>\n");
    f.End();
    f.StreamObject(o.Content, "", canvas.Data(), true);
    for (size_t a = 0; a < o.Annots.size(); ++a) {
      const auto* link = static_cast<const THtPDFAnnotaion*>(canvas.Annotations[static_cast<int32_t>(a)]);
      const TRectF& r = link->R;
      f.Begin(o.Annots[a]).Name("<</Type /Annot /Subtype /Link /Border [0 0 0] /Rect [");
      w.Float(std::min(r.Left, r.Right)).Float(std::min(r.Top, r.Bottom));
      w.Float(std::max(r.Left, r.Right)).Float(std::max(r.Top, r.Bottom)).Name("] ");
      if (link->Action() != plaNone) {
        w.Name("/A ");
        link->WriteAction(w);
      }
      w.Name(">>\n");
      f.End();
    }
  }
  w.WriteTrailer(1);
  return f.Stream.Bytes();
}

}  // namespace vyk::tests
