// 100 A4 pages of vector drawing and pictures written as a PDF file in memory, by the
// export engine's canvas and document beside cairo's PDF surface, each drawing the
// same geometry from the same data:
//  - per page 100 filled rectangles, 40 filled ellipses, 60 stroked lines (every third
//    dashed), 10 filled closed curves, 5 squares turned about their centres and an
//    ellipse clipped to a rectangle;
//  - per page three pictures: a 256 x 256 RGB picture shared by every page (both sides
//    store it once: ours by its hash, cairo by the surface's identity), a 64 x 64
//    picture of the page's own, and a 320 x 240 JPEG picture embedded as its bytes
//    (ours as an image of JPEG data, cairo through the surface's JPEG data).
// Ours writes each page as it is finished (page-by-page save); cairo writes as it goes.
// Both deflate their streams. The counter "bytes" is the file's size.
#include <benchmark/benchmark.h>
#include <cairo-pdf.h>
#include <cairo.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/BinaryStream.h"
#include "tarnel/PdfCanvas.h"
#include "tarnel/PdfDocument.h"
#include "tarnel/PdfImage.h"
#include "tarnel/PdfPictures.h"
#include "tarnel/PdfWrite.h"

namespace {

constexpr int kPages = 100;
constexpr double kPageWidth = 595, kPageHeight = 842;
// 5 March 2024, so that the files are the same from run to run.
constexpr double kDate = 45356.5;

// A steady stream of pseudo-random numbers, the same for both sides.
struct TNumbers {
  uint32_t State = 12345;
  double Next(double Range) {
    State = State * 1103515245u + 12345u;
    return double((State >> 8) % 10000) / 10000 * Range;
  }
};

// Rows of blue, green, red bytes (and a fourth for cairo), as both sides take them.
struct TPicturePixels {
  int Width, Height;
  std::vector<uint32_t> Argb;  // 0x00RRGGBB
};

TPicturePixels MakePixels(int Width, int Height, uint32_t Seed) {
  TPicturePixels p{Width, Height, {}};
  TNumbers n{Seed};
  for (int y = 0; y < Height; ++y)
    for (int x = 0; x < Width; ++x) {
      const auto noise = static_cast<uint32_t>(n.Next(40));
      const uint32_t r = (x * 255 / Width + noise) & 255, g = (y * 255 / Height + noise) & 255,
                     b = ((x + y) * 127 / (Width + Height) + noise) & 255;
      p.Argb.push_back(r << 16 | g << 8 | b);
    }
  return p;
}

tarnel::TPdfBitmap ToBitmap(const TPicturePixels& P) {
  tarnel::TPdfBitmap b(P.Width, P.Height, tarnel::pf24bit);
  for (int y = 0; y < P.Height; ++y)
    for (int x = 0; x < P.Width; ++x) {
      const uint32_t c = P.Argb[size_t(y) * P.Width + x];
      b.SetPixel(x, y, ((c & 255) << 16) | (c & 0xFF00) | (c >> 16));
    }
  return b;
}

cairo_surface_t* ToCairo(const TPicturePixels& P) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, P.Width, P.Height);
  uint8_t* data = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  for (int y = 0; y < P.Height; ++y)
    for (int x = 0; x < P.Width; ++x)
      reinterpret_cast<uint32_t*>(data + size_t(y) * stride)[x] = P.Argb[size_t(y) * P.Width + x];
  cairo_surface_mark_dirty(s);
  return s;
}

// A 320 x 240 JPEG picture compressed once from a picture of the same kind.
const std::vector<uint8_t>& JpegData() {
  static const std::vector<uint8_t> bytes = [] {
    tarnel::TPdfJpegPicture jpeg;
    jpeg.Assign(ToBitmap(MakePixels(320, 240, 99)));
    jpeg.SetCompressionQuality(85);
    return jpeg.Bytes();
  }();
  return bytes;
}

struct TInput {
  TPicturePixels Shared = MakePixels(256, 256, 7);
  std::vector<TPicturePixels> Own;
  TInput() {
    for (int i = 0; i < kPages; ++i) Own.push_back(MakePixels(64, 64, 1000 + i));
  }
};

const TInput& Input() {
  static const TInput input;
  return input;
}

// --- the drawing, as calls both sides make ---

template <class TSide>
void DrawPage(TSide& S, int Page) {
  TNumbers n{static_cast<uint32_t>(Page * 7919 + 1)};
  for (int i = 0; i < 100; ++i) {
    S.Fill(uint32_t(n.Next(0xFFFFFF)));
    S.Rect(n.Next(500), n.Next(780), 10 + n.Next(80), 5 + n.Next(40));
    S.FillPath();
  }
  for (int i = 0; i < 40; ++i) {
    S.Fill(uint32_t(n.Next(0xFFFFFF)));
    S.Ellipse(n.Next(500), n.Next(780), 10 + n.Next(80), 10 + n.Next(60));
    S.FillPath();
  }
  for (int i = 0; i < 60; ++i) {
    S.StrokeStyle(uint32_t(n.Next(0xFFFFFF)), 1.5, i % 3 == 0);
    S.MoveTo(n.Next(595), n.Next(842));
    S.LineTo(n.Next(595), n.Next(842));
    S.StrokePath();
  }
  for (int i = 0; i < 10; ++i) {
    const double x = n.Next(500), y = n.Next(760);
    S.Fill(uint32_t(n.Next(0xFFFFFF)));
    S.MoveTo(x, y);
    S.CurveTo(x + 20, y - 40, x + 80, y - 40, x + 90, y);
    S.CurveTo(x + 60, y + 30, x + 30, y + 30, x, y);
    S.Close();
    S.FillPath();
  }
  for (int i = 0; i < 5; ++i) {
    const double x = n.Next(500), y = n.Next(760), a = n.Next(M_PI);
    S.Save();
    S.Transform(std::cos(a), std::sin(a), -std::sin(a), std::cos(a), x + 25, y + 25);
    S.Fill(uint32_t(n.Next(0xFFFFFF)));
    S.Rect(-25, -25, 50, 50);
    S.FillPath();
    S.Restore();
  }
  S.Save();
  S.Rect(100, 300, 200, 120);
  S.ClipPath();
  S.Fill(0x336699);
  S.Ellipse(50, 250, 320, 220);
  S.FillPath();
  S.Restore();
  S.Picture(0, 40, 40, 256, 256);
  S.Picture(1, 330, 40, 64, 64);
  S.Picture(2, 330, 500, 240, 180);
}

// --- ours: the canvas in CSS-like coordinates, y down ---

struct TOurSide {
  tarnel::TPdfDocument& Doc;
  tarnel::TPdfCanvas& C;
  const tarnel::TPdfBitmap& Shared;
  const tarnel::TPdfBitmap* Own = nullptr;

  static tarnel::TPdfColor Color(uint32_t Rgb) {
    return static_cast<tarnel::TPdfColor>(((Rgb & 255) << 16) | (Rgb & 0xFF00) | (Rgb >> 16));
  }
  void Fill(uint32_t Rgb) { C.SetRGBFillColor(Color(Rgb)); }
  void StrokeStyle(uint32_t Rgb, double Width, bool Dashed) {
    C.SetRGBStrokeColor(Color(Rgb));
    C.SetLineWidth(Width);
    static const int32_t dash[] = {6, 3};
    C.SetDash(Dashed ? std::span<const int32_t>(dash) : std::span<const int32_t>(), 0);
  }
  void Rect(double X, double Y, double W, double H) { C.Rectangle(X, Y, W, H); }
  void Ellipse(double X, double Y, double W, double H) { C.Ellipse(X, Y, W, H); }
  void MoveTo(double X, double Y) { C.MoveTo(X, Y); }
  void LineTo(double X, double Y) { C.LineTo(X, Y); }
  void CurveTo(double X1, double Y1, double X2, double Y2, double X3, double Y3) { C.CurveToC(X1, Y1, X2, Y2, X3, Y3); }
  void Close() { C.Closepath(); }
  void FillPath() { C.Fill(); }
  void StrokePath() { C.Stroke(); }
  void ClipPath() {
    C.Clip();
    C.NewPath();
  }
  void Save() { C.GSave(); }
  void Restore() { C.GRestore(); }
  void Transform(double A, double B, double Cc, double D, double E, double F) { C.ConcatToCTM(A, B, Cc, D, E, F, 4); }
  void Picture(int Which, double X, double Y, double W, double H) {
    // Upright in the flipped space: the box runs up from the picture's bottom edge.
    const tarnel::TPdfBox box{float(X), float(Y + H), float(W), float(-H)};
    if (Which == 0) {
      Doc.CreateOrGetImage(&Shared, &box);
    } else if (Which == 1) {
      Doc.CreateOrGetImage(Own, &box);
    } else {
      if (!Doc.GetXObject("Photo")) {
        tarnel::TPdfJpegPicture jpeg;
        jpeg.LoadFromBytes(JpegData());
        Doc.AddXObject("Photo", std::make_unique<tarnel::TPdfImage>(&Doc, jpeg, false));
      }
      C.DrawXObject(box.Left, box.Top, box.Width, box.Height, "Photo");
    }
  }
};

size_t WriteOurs(const tarnel::TPdfBitmap& Shared, const std::vector<tarnel::TPdfBitmap>& Own) {
  tarnel::TPdfDocument doc;
  doc.SetFileFormat(tarnel::pdf14);
  platform::TMemoryStream out;
  doc.SaveToStreamDirectBegin(out, kDate);
  for (int page = 0; page < kPages; ++page) {
    doc.AddPage();
    TOurSide side{doc, *doc.Canvas(), Shared, &Own[static_cast<size_t>(page)]};
    side.C.ConcatToCTM(1, 0, 0, -1, 0, kPageHeight);
    DrawPage(side, page);
    doc.SaveToStreamDirectPageFlush();
  }
  doc.SaveToStreamDirectEnd();
  return out.Bytes().size();
}

// --- cairo's PDF surface ---

struct TCairoSide {
  cairo_t* Cr;
  cairo_surface_t* Shared;
  cairo_surface_t* Own;
  cairo_surface_t* Jpeg;

  static void Set(cairo_t* Cr, uint32_t Rgb) {
    cairo_set_source_rgb(Cr, (Rgb >> 16) / 255.0, ((Rgb >> 8) & 255) / 255.0, (Rgb & 255) / 255.0);
  }
  uint32_t FillColor = 0;
  void Fill(uint32_t Rgb) { FillColor = Rgb; }
  uint32_t StrokeColor = 0;
  void StrokeStyle(uint32_t Rgb, double Width, bool Dashed) {
    StrokeColor = Rgb;
    cairo_set_line_width(Cr, Width);
    static const double dash[] = {6, 3};
    cairo_set_dash(Cr, dash, Dashed ? 2 : 0, 0);
  }
  void Rect(double X, double Y, double W, double H) { cairo_rectangle(Cr, X, Y, W, H); }
  void Ellipse(double X, double Y, double W, double H) {
    cairo_save(Cr);
    cairo_translate(Cr, X + W / 2, Y + H / 2);
    cairo_scale(Cr, W / 2, H / 2);
    cairo_new_sub_path(Cr);
    cairo_arc(Cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(Cr);
  }
  void MoveTo(double X, double Y) { cairo_move_to(Cr, X, Y); }
  void LineTo(double X, double Y) { cairo_line_to(Cr, X, Y); }
  void CurveTo(double X1, double Y1, double X2, double Y2, double X3, double Y3) {
    cairo_curve_to(Cr, X1, Y1, X2, Y2, X3, Y3);
  }
  void Close() { cairo_close_path(Cr); }
  void FillPath() {
    Set(Cr, FillColor);
    cairo_fill(Cr);
  }
  void StrokePath() {
    Set(Cr, StrokeColor);
    cairo_stroke(Cr);
  }
  void ClipPath() { cairo_clip(Cr); }
  void Save() { cairo_save(Cr); }
  void Restore() { cairo_restore(Cr); }
  void Transform(double A, double B, double C, double D, double E, double F) {
    cairo_matrix_t m;
    cairo_matrix_init(&m, A, B, C, D, E, F);
    cairo_transform(Cr, &m);
  }
  void Picture(int Which, double X, double Y, double W, double H) {
    cairo_surface_t* s = Which == 0 ? Shared : Which == 1 ? Own : Jpeg;
    cairo_save(Cr);
    cairo_translate(Cr, X, Y);
    cairo_scale(Cr, W / cairo_image_surface_get_width(s), H / cairo_image_surface_get_height(s));
    cairo_set_source_surface(Cr, s, 0, 0);
    cairo_paint(Cr);
    cairo_restore(Cr);
  }
};

cairo_status_t Append(void* Closure, const unsigned char* Data, unsigned int Length) {
  static_cast<std::vector<uint8_t>*>(Closure)->insert(static_cast<std::vector<uint8_t>*>(Closure)->end(), Data,
                                                      Data + Length);
  return CAIRO_STATUS_SUCCESS;
}

size_t WriteCairo(cairo_surface_t* Shared, const std::vector<cairo_surface_t*>& Own, cairo_surface_t* Jpeg) {
  std::vector<uint8_t> out;
  cairo_surface_t* pdf = cairo_pdf_surface_create_for_stream(Append, &out, kPageWidth, kPageHeight);
  cairo_pdf_surface_restrict_to_version(pdf, CAIRO_PDF_VERSION_1_4);
  cairo_pdf_surface_set_metadata(pdf, CAIRO_PDF_METADATA_CREATE_DATE, "2024-03-05T12:00:00Z");
  cairo_t* cr = cairo_create(pdf);
  for (int page = 0; page < kPages; ++page) {
    TCairoSide side{cr, Shared, Own[static_cast<size_t>(page)], Jpeg};
    DrawPage(side, page);
    cairo_show_page(cr);
  }
  cairo_destroy(cr);
  cairo_surface_finish(pdf);
  cairo_surface_destroy(pdf);
  return out.size();
}

void BM_PagesOurs(benchmark::State& State) {
  const TInput& in = Input();
  const tarnel::TPdfBitmap shared = ToBitmap(in.Shared);
  std::vector<tarnel::TPdfBitmap> own;
  for (const TPicturePixels& p : in.Own) own.push_back(ToBitmap(p));
  JpegData();
  size_t bytes = 0;
  for (auto _ : State) benchmark::DoNotOptimize(bytes = WriteOurs(shared, own));
  State.counters["bytes"] = static_cast<double>(bytes);
  State.SetItemsProcessed(State.iterations() * kPages);
}

void BM_PagesCairo(benchmark::State& State) {
  const TInput& in = Input();
  cairo_surface_t* shared = ToCairo(in.Shared);
  std::vector<cairo_surface_t*> own;
  for (const TPicturePixels& p : in.Own) own.push_back(ToCairo(p));
  // The JPEG picture's pixels, carrying its bytes for the PDF surface to embed.
  cairo_surface_t* jpeg = ToCairo(MakePixels(320, 240, 99));
  cairo_surface_set_mime_data(jpeg, CAIRO_MIME_TYPE_JPEG, JpegData().data(), JpegData().size(), nullptr, nullptr);
  size_t bytes = 0;
  for (auto _ : State) benchmark::DoNotOptimize(bytes = WriteCairo(shared, own, jpeg));
  State.counters["bytes"] = static_cast<double>(bytes);
  State.SetItemsProcessed(State.iterations() * kPages);
  for (cairo_surface_t* s : own) cairo_surface_destroy(s);
  cairo_surface_destroy(shared);
  cairo_surface_destroy(jpeg);
}

BENCHMARK(BM_PagesOurs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PagesCairo)->Unit(benchmark::kMillisecond);

}  // namespace
