// Recorded pages beside cairo's recording surface, on 1,000 pages of the same mixed
// drawing (per page: a transform in a saved state, a clip, 10 filled and 5 outlined
// rectangles, 5 dashed lines, 3 filled curved paths one of them with a linear gradient,
// 2 ellipses and 10 runs of 12 characters of text). Each case reports pages/s.
//
// - Recording: our recording canvas keeps one record per call (text as the string and
//   the font); cairo's recording surface keeps one command per call (text as 12 glyph
//   ids and positions of a scaled font).
// - Writing: our page lists go to the binary page stream; cairo's recordings are
//   replayed into its script writer, which writes them as script text (with the
//   font's glyphs, one script per page).
// - Reading: our page stream back into page lists; cairo's script interpreter runs the
//   scripts into new recording surfaces. Cairo's two script cases run on the first
//   100 pages; pages/s counts those.
// - Replay: our page lists drawn onto a canvas that only counts the calls; cairo has no
//   replay without a target device, so its recordings are drawn onto an image surface
//   of a tenth of the page's size (more work: it also rasterises, if little).
#include <benchmark/benchmark.h>

#include <cairo-script-interpreter.h>
#include <cairo-script.h>
#include <cairo.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/vyk/LibraryStartup.h"
#include "platform/rtl/BinaryStream.h"
#include "vyk/htcanvas/Brush.h"
#include "vyk/htcanvas/Canvas.h"
#include "vyk/htcanvas/CustomPath.h"
#include "vyk/htcanvas/Font.h"
#include "vyk/htcanvas/FontCollection.h"
#include "vyk/htcanvas/MetaCanvas.h"
#include "vyk/htcanvas/Pen.h"
#include "vyk/htcanvas/TextRun.h"

namespace {

using namespace vyk;

constexpr int kPages = 1000;
constexpr double kPageW = 794, kPageH = 1123;
// Cairo's script writer and interpreter take the first 100 pages only: at their speed
// the whole set would take a minute a round.
constexpr int kScriptPages = 100;

uint32_t ColorOf(int i) { return 0xFF000000u | static_cast<uint32_t>(i * 2654435761u >> 8); }

// --- our side ---

void DrawPage(THtCanvas& C, int Page, THtFont* Font) {
  const float shift = static_cast<float>(Page % 7);
  C.SaveState();
  C.TranslateTransform(10, 10 + shift);
  C.IntersectClip(TRectF{0, 0, 780, 1100});
  for (int i = 0; i < 10; ++i)
    C.FillRectangle(C.GetBrush(ColorOf(Page + i)), 10.f + i * 70, 20, 60, 30);
  for (int i = 0; i < 5; ++i) C.DrawRectangle(C.GetPen(ColorOf(i), 1), 10.f + i * 140, 60, 120, 40);
  THtPen dashed(0xFF333333, 2);
  const float dashes[] = {6, 2};
  dashed.SetDashes(dashes);
  dashed.SetStyle(hpsDash);
  for (int i = 0; i < 5; ++i) C.DrawLine(&dashed, 10, 120.f + i * 10, 700, 120.f + i * 10);
  THtBrush gradient(TRectF{0, 0, 100, 0}, 0, 0, 90, TRectF{0, 200, 100, 300});
  gradient.SetGradientColors({0, 1}, {0xFFFF0000, 0xFF0000FF});
  for (int i = 0; i < 3; ++i) {
    THtCustomPath path(false);
    const float x = 20.f + i * 200;
    path.MoveTo(x, 200);
    const TPointF curve[] = {{x + 50, 150}, {x + 100, 250}, {x + 150, 200}};
    path.AddBeziers(curve);
    path.LineTo(x + 150, 300);
    path.LineTo(x, 300);
    path.CloseFigure();
    C.FillPath(i == 0 ? static_cast<THtBrush*>(&gradient) : C.GetBrush(ColorOf(i)), &path);
  }
  C.FillEllipse(C.GetBrush(0xFF00AA00), 100, 350, 80, 50);
  C.FillEllipse(C.GetBrush(0xFF0000AA), 300, 350, 80, 50);
  THtTextStyle style;
  style.Color = 0xFF000000;
  for (int i = 0; i < 10; ++i)
    C.DrawString(u"Lorem ipsum!", TRectF{20, 420.f + i * 16, 200, 436.f + i * 16}, Font, style, 1, -1);
  C.RestoreState();
}

// A target that only counts what reaches it.
class TCountingCanvas : public THtCanvas {
 public:
  void IntersectClip(const TRectF&) override { ++Calls; }
  void DrawPath(THtPen*, THtPath*) override { ++Calls; }
  void FillPath(THtBrush*, THtPath*) override { ++Calls; }
  void DrawLine(THtPen*, float, float, float, float) override { ++Calls; }
  void FillEllipse(THtBrush*, float, float, float, float) override { ++Calls; }
  void FillRectangle(THtBrush*, float, float, float, float) override { ++Calls; }
  void DrawRectangle(THtPen*, float, float, float, float) override { ++Calls; }
  void DrawString(const String&, const TRectF&, THtFont*, const THtTextStyle&, int32_t, int32_t) override { ++Calls; }

  int64_t Calls = 0;
};

// The recording keeps objects of the base classes, which the counting canvas uses too:
// replay takes the route of a canvas of the recorded classes.
void UseBaseClasses() { HtRefCanvasClass = &THtCanvas::ClassInfo; }

struct TOurPages {
  THtFontCollection Fonts{&THtCanvas::ClassInfo, false};
  std::unique_ptr<THtMetaCanvas> Canvas = std::make_unique<THtMetaCanvas>();

  THtMetaList& Page(int i) { return *static_cast<THtPageMeta*>(Canvas->GetPage(i))->Meta; }
};

void Record(TOurPages& Pages) {
  UseBaseClasses();
  THtFont* font = Pages.Fonts.GetFont(u"Arial", 13, {});
  Pages.Canvas->BeginPaging(210, 297, 96, coPortrait);
  for (int p = 0; p < kPages; ++p) {
    if (p) Pages.Canvas->NewPage(coPortrait);
    DrawPage(*Pages.Canvas, p, font);
  }
  Pages.Canvas->EndPaging();
}

std::vector<std::vector<uint8_t>> Written(TOurPages& Pages) {
  std::vector<std::vector<uint8_t>> streams;
  for (int p = 0; p < kPages; ++p) {
    platform::TMemoryStream stream;
    Pages.Page(p).SavetoStream(stream);
    streams.push_back(stream.Bytes());
  }
  return streams;
}

void PagesPerSecond(benchmark::State& state, int Pages = kPages) {
  state.counters["pages/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * Pages,
                                                 benchmark::Counter::kIsRate);
}

void BM_Record(benchmark::State& state) {
  bench::StartLibrary();
  for (auto _ : state) {
    TOurPages pages;
    Record(pages);
    benchmark::DoNotOptimize(pages.Canvas->PageCount());
  }
  PagesPerSecond(state);
}
BENCHMARK(BM_Record)->Unit(benchmark::kMillisecond);

void BM_StreamWrite(benchmark::State& state) {
  bench::StartLibrary();
  TOurPages pages;
  Record(pages);
  int64_t bytes = 0;
  for (auto _ : state) {
    for (int p = 0; p < kPages; ++p) {
      platform::TMemoryStream stream;
      pages.Page(p).SavetoStream(stream);
      bytes += static_cast<int64_t>(stream.Bytes().size());
    }
  }
  state.SetBytesProcessed(bytes);
  PagesPerSecond(state);
}
BENCHMARK(BM_StreamWrite)->Unit(benchmark::kMillisecond);

void BM_StreamRead(benchmark::State& state) {
  bench::StartLibrary();
  TOurPages pages;
  Record(pages);
  const auto streams = Written(pages);
  int64_t bytes = 0;
  for (auto _ : state) {
    for (const auto& bytesOfPage : streams) {
      platform::TMemoryStream stream(bytesOfPage);
      THtMetaList list(true);
      list.LoadfromStream(stream, &THtCanvas::ClassInfo, &pages.Fonts);
      benchmark::DoNotOptimize(list.Count());
      bytes += static_cast<int64_t>(bytesOfPage.size());
    }
  }
  state.SetBytesProcessed(bytes);
  PagesPerSecond(state);
}
BENCHMARK(BM_StreamRead)->Unit(benchmark::kMillisecond);

void BM_Replay(benchmark::State& state) {
  bench::StartLibrary();
  TOurPages pages;
  Record(pages);
  TCountingCanvas target;
  THtCanvasScene scene;
  scene.Init({0, 0, 794, 1123}, nullptr);
  for (auto _ : state) {
    for (int p = 0; p < kPages; ++p) {
      target.BeginScene(scene);
      pages.Page(p).Play(&target, 1);
    }
  }
  benchmark::DoNotOptimize(target.Calls);
  PagesPerSecond(state);
}
BENCHMARK(BM_Replay)->Unit(benchmark::kMillisecond);

// --- cairo's side ---

void SetColor(cairo_t* cr, uint32_t c) {
  cairo_set_source_rgba(cr, ((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, (c & 0xFF) / 255.0,
                        (c >> 24) / 255.0);
}

void DrawCairoPage(cairo_t* cr, int Page, cairo_scaled_font_t* Font) {
  const double shift = Page % 7;
  cairo_save(cr);
  cairo_translate(cr, 10, 10 + shift);
  cairo_rectangle(cr, 0, 0, 780, 1100);
  cairo_clip(cr);
  for (int i = 0; i < 10; ++i) {
    SetColor(cr, ColorOf(Page + i));
    cairo_rectangle(cr, 10 + i * 70, 20, 60, 30);
    cairo_fill(cr);
  }
  cairo_set_line_width(cr, 1);
  for (int i = 0; i < 5; ++i) {
    SetColor(cr, ColorOf(i));
    cairo_rectangle(cr, 10 + i * 140, 60, 120, 40);
    cairo_stroke(cr);
  }
  const double dashes[] = {12, 4};
  cairo_set_line_width(cr, 2);
  cairo_set_dash(cr, dashes, 2, 0);
  SetColor(cr, 0xFF333333);
  for (int i = 0; i < 5; ++i) {
    cairo_move_to(cr, 10, 120 + i * 10);
    cairo_line_to(cr, 700, 120 + i * 10);
    cairo_stroke(cr);
  }
  cairo_set_dash(cr, nullptr, 0, 0);
  cairo_pattern_t* gradient = cairo_pattern_create_linear(0, 200, 0, 300);
  cairo_pattern_add_color_stop_rgba(gradient, 0, 1, 0, 0, 1);
  cairo_pattern_add_color_stop_rgba(gradient, 1, 0, 0, 1, 1);
  for (int i = 0; i < 3; ++i) {
    const double x = 20 + i * 200;
    cairo_move_to(cr, x, 200);
    cairo_curve_to(cr, x + 50, 150, x + 100, 250, x + 150, 200);
    cairo_line_to(cr, x + 150, 300);
    cairo_line_to(cr, x, 300);
    cairo_close_path(cr);
    if (i == 0)
      cairo_set_source(cr, gradient);
    else
      SetColor(cr, ColorOf(i));
    cairo_fill(cr);
  }
  cairo_pattern_destroy(gradient);
  for (double x : {100.0, 300.0}) {
    cairo_save(cr);
    cairo_translate(cr, x + 40, 375);
    cairo_scale(cr, 40, 25);
    cairo_arc(cr, 0, 0, 1, 0, 6.283185307179586);
    cairo_restore(cr);
    SetColor(cr, 0xFF00AA00);
    cairo_fill(cr);
  }
  cairo_set_scaled_font(cr, Font);
  SetColor(cr, 0xFF000000);
  for (int i = 0; i < 10; ++i) {
    cairo_glyph_t glyphs[12];
    for (int g = 0; g < 12; ++g) glyphs[g] = {static_cast<unsigned long>(36 + g), 20.0 + g * 7, 432.0 + i * 16};
    cairo_show_glyphs(cr, glyphs, 12);
  }
  cairo_restore(cr);
}

struct TCairoPages {
  TCairoPages() {
    cairo_font_face_t* face = cairo_toy_font_face_create("DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                                                         CAIRO_FONT_WEIGHT_NORMAL);
    cairo_matrix_t size, identity;
    cairo_matrix_init_scale(&size, 13, 13);
    cairo_matrix_init_identity(&identity);
    cairo_font_options_t* options = cairo_font_options_create();
    Font = cairo_scaled_font_create(face, &size, &identity, options);
    cairo_font_options_destroy(options);
    cairo_font_face_destroy(face);
  }
  ~TCairoPages() {
    for (cairo_surface_t* s : Pages) cairo_surface_destroy(s);
    cairo_scaled_font_destroy(Font);
  }
  TCairoPages(const TCairoPages&) = delete;
  TCairoPages& operator=(const TCairoPages&) = delete;

  cairo_scaled_font_t* Font = nullptr;
  std::vector<cairo_surface_t*> Pages;
};

void RecordCairo(TCairoPages& Pages) {
  const cairo_rectangle_t extents{0, 0, kPageW, kPageH};
  for (int p = 0; p < kPages; ++p) {
    cairo_surface_t* surface = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &extents);
    cairo_t* cr = cairo_create(surface);
    DrawCairoPage(cr, p, Pages.Font);
    cairo_destroy(cr);
    Pages.Pages.push_back(surface);
  }
}

cairo_status_t AppendToString(void* Closure, const unsigned char* Data, unsigned int Length) {
  static_cast<std::string*>(Closure)->append(reinterpret_cast<const char*>(Data), Length);
  return CAIRO_STATUS_SUCCESS;
}

std::string CairoScript(cairo_surface_t* Page) {
  std::string text;
  cairo_device_t* script = cairo_script_create_for_stream(AppendToString, &text);
  cairo_script_from_recording_surface(script, Page);
  cairo_device_finish(script);
  cairo_device_destroy(script);
  return text;
}

void BM_CairoRecord(benchmark::State& state) {
  for (auto _ : state) {
    TCairoPages pages;
    RecordCairo(pages);
    benchmark::DoNotOptimize(pages.Pages.size());
  }
  PagesPerSecond(state);
}
BENCHMARK(BM_CairoRecord)->Unit(benchmark::kMillisecond);

void BM_CairoScriptWrite(benchmark::State& state) {
  TCairoPages pages;
  RecordCairo(pages);
  int64_t bytes = 0;
  for (auto _ : state)
    for (int p = 0; p < kScriptPages; ++p) bytes += static_cast<int64_t>(CairoScript(pages.Pages[p]).size());
  state.SetBytesProcessed(bytes);
  PagesPerSecond(state, kScriptPages);
}
BENCHMARK(BM_CairoScriptWrite)->Unit(benchmark::kMillisecond);

cairo_surface_t* NewRecordingSurface(void*, cairo_content_t Content, double Width, double Height, long) {
  const cairo_rectangle_t extents{0, 0, Width, Height};
  return cairo_recording_surface_create(Content, &extents);
}

void BM_CairoScriptRead(benchmark::State& state) {
  TCairoPages pages;
  RecordCairo(pages);
  std::vector<std::string> scripts;
  for (int p = 0; p < kScriptPages; ++p) scripts.push_back(CairoScript(pages.Pages[p]));
  int64_t bytes = 0;
  for (auto _ : state) {
    for (const std::string& script : scripts) {
      cairo_script_interpreter_t* csi = cairo_script_interpreter_create();
      cairo_script_interpreter_hooks_t hooks{};
      hooks.surface_create = NewRecordingSurface;
      cairo_script_interpreter_install_hooks(csi, &hooks);
      cairo_script_interpreter_feed_string(csi, script.data(), static_cast<int>(script.size()));
      cairo_script_interpreter_finish(csi);
      cairo_script_interpreter_destroy(csi);
      bytes += static_cast<int64_t>(script.size());
    }
  }
  state.SetBytesProcessed(bytes);
  PagesPerSecond(state, kScriptPages);
}
BENCHMARK(BM_CairoScriptRead)->Unit(benchmark::kMillisecond);

void BM_CairoReplayToSmallImage(benchmark::State& state) {
  TCairoPages pages;
  RecordCairo(pages);
  cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 80, 113);
  for (auto _ : state) {
    for (cairo_surface_t* page : pages.Pages) {
      cairo_t* cr = cairo_create(target);
      cairo_scale(cr, 0.1, 0.1);
      cairo_set_source_surface(cr, page, 0, 0);
      cairo_paint(cr);
      cairo_destroy(cr);
    }
  }
  cairo_surface_destroy(target);
  PagesPerSecond(state);
}
BENCHMARK(BM_CairoReplayToSmallImage)->Unit(benchmark::kMillisecond);

}  // namespace
