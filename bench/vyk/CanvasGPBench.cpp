// The raster canvas drawing the test suite's scenes (shapes, strokes, dashes,
// gradients, clips, text) beside the same drawing made with cairo calls directly.
// Both sides draw onto a white surface of the scene's size each iteration; the canvas
// side goes through its brushes, pens, paths, fonts (cached in a collection made
// outside the loop) and its glyph placement, the cairo side builds the same paths and
// patterns and shapes the same strings with HarfBuzz at an em of 1000 into glyph runs
// of faces opened outside the loop. The difference is the canvas's own overhead.
#include <benchmark/benchmark.h>

#include <cairo-ft.h>
#include <cairo.h>
#include <hb.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/vyk/LibraryStartup.h"
#include "platform/graphics/PaintTarget.h"
#include "platform/graphics/Surface.h"
#include "platform/text/FontFace.h"
#include "platform/text/FontMatch.h"
#include "tests/vyk/htcanvasGDIP/Scenes.h"
#include "vyk/htcanvas/Blur.h"
#include "vyk/htcanvas/FontCollection.h"
#include "vyk/htcanvasGDIP/CanvasGP.h"

namespace {

using platform::graphics::TSurface;

// --- the canvas side ---

void CanvasScene(benchmark::State& State, const tests::TDrawingScene& Scene) {
  bench::StartLibrary();
  std::unique_ptr<vyk::THtFontCollection> fonts(vyk::THtCanvasGP::ClassInfo.CreateFontCollection());
  TSurface surface(Scene.Width, Scene.Height);
  vyk::THtCanvasGP canvas;
  for (auto _ : State) {
    vyk::THtCanvasScene scene;
    scene.Init({0, 0, Scene.Width, Scene.Height}, static_cast<platform::graphics::TPaintTarget*>(&surface));
    canvas.BeginScene(scene);
    canvas.Clear(0xFFFFFFFF);
    Scene.Draw(canvas, *fonts);
    canvas.EndScene();
    benchmark::DoNotOptimize(surface.Pixel(1, 1));
  }
}

// --- the cairo side ---

void Rgba(cairo_t* cr, uint32_t c) {
  cairo_set_source_rgba(cr, ((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, (c & 0xFF) / 255.0, (c >> 24) / 255.0);
}

void Fill(cairo_t* cr, uint32_t c) {
  Rgba(cr, c);
  cairo_fill(cr);
}

void Stroke(cairo_t* cr, uint32_t c, double w) {
  Rgba(cr, c);
  cairo_set_line_width(cr, w);
  cairo_stroke(cr);
}

void Ellipse(cairo_t* cr, double x, double y, double w, double h) {
  cairo_save(cr);
  cairo_translate(cr, x + w / 2, y + h / 2);
  cairo_scale(cr, w / 2, h / 2);
  cairo_new_sub_path(cr);
  cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
  cairo_close_path(cr);
  cairo_restore(cr);
}

void RoundRect(cairo_t* cr, double x, double y, double w, double h, double rx, double ry) {
  cairo_save(cr);
  cairo_new_sub_path(cr);
  const double corners[4][3] = {{x + w - rx, y + ry, -M_PI / 2}, {x + w - rx, y + h - ry, 0},
                                {x + rx, y + h - ry, M_PI / 2}, {x + rx, y + ry, M_PI}};
  for (const auto& c : corners) {
    cairo_save(cr);
    cairo_translate(cr, c[0], c[1]);
    cairo_scale(cr, rx, ry);
    cairo_arc(cr, 0, 0, 1, c[2], c[2] + M_PI / 2);
    cairo_restore(cr);
  }
  cairo_close_path(cr);
  cairo_restore(cr);
}

void CairoShapes(cairo_t* cr) {
  cairo_rectangle(cr, 9.5, 9.5, 60, 40);
  Fill(cr, 0xFF2E86DE);
  cairo_rectangle(cr, 39.5, 29.5, 60, 40);
  Fill(cr, 0x80E74C3C);
  Ellipse(cr, 120.5, 10.5, 70, 50);
  Fill(cr, 0xFF27AE60);
  RoundRect(cr, 210.5, 10.5, 80, 60, 12, 12);
  Fill(cr, 0xFF8E44AD);
  static constexpr double kPoints[5][2] = {{0, -40}, {23.5, 32.4}, {-38, -12.4}, {38, -12.4}, {-23.5, 32.4}};
  for (int k = 0; k < 2; ++k) {
    const double cx = 50.5 + 100 * k, cy = 130.5;
    cairo_move_to(cr, cx + kPoints[0][0], cy + kPoints[0][1]);
    for (int i = 1; i < 5; ++i) cairo_line_to(cr, cx + kPoints[i][0], cy + kPoints[i][1]);
    cairo_close_path(cr);
    cairo_set_fill_rule(cr, k ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
    Fill(cr, 0xFFF39C12);
  }
  cairo_move_to(cr, 220.5, 170.5);
  cairo_curve_to(cr, 240.5, 90.5, 280.5, 90.5, 300.5, 170.5);
  cairo_curve_to(cr, 273.8, 190.5, 246.2, 190.5, 220.5, 170.5);
  cairo_close_path(cr);
  Fill(cr, 0xFF16A085);
}

void CairoStrokes(cairo_t* cr) {
  const cairo_line_join_t joins[] = {CAIRO_LINE_JOIN_MITER, CAIRO_LINE_JOIN_BEVEL, CAIRO_LINE_JOIN_ROUND};
  const cairo_line_cap_t caps[] = {CAIRO_LINE_CAP_BUTT, CAIRO_LINE_CAP_SQUARE, CAIRO_LINE_CAP_ROUND};
  cairo_set_miter_limit(cr, 5);
  for (int i = 0; i < 3; ++i) {
    const double x = 20.5 + 100 * i;
    cairo_set_line_join(cr, joins[i]);
    cairo_set_line_cap(cr, caps[i]);
    cairo_move_to(cr, x, 70.5);
    cairo_line_to(cr, x + 25, 20.5);
    cairo_line_to(cr, x + 50, 70.5);
    cairo_line_to(cr, x + 75, 30.5);
    Stroke(cr, 0xFF34495E, 10);
  }
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  for (int w = 1; w <= 5; ++w) {
    cairo_move_to(cr, 20.5, 80.5 + 8 * w);
    cairo_line_to(cr, 140.5, 80.5 + 8 * w);
    Stroke(cr, 0xFFC0392B, w);
  }
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
  cairo_move_to(cr, 20.5, 140.5);
  cairo_line_to(cr, 140.5, 180.5);
  Stroke(cr, 0xFF2980B9, 1);
  cairo_rectangle(cr, 160.5, 90.5, 60, 40);
  Stroke(cr, 0xFF27AE60, 1);
  cairo_rectangle(cr, 232.5, 92.5, 56, 36);
  Stroke(cr, 0xFF27AE60, 4);
  Ellipse(cr, 160.5, 140.5, 60, 40);
  Stroke(cr, 0xFF8E44AD, 2);
  cairo_save(cr);
  cairo_translate(cr, 267, 162);
  cairo_scale(cr, 25, 20);
  cairo_arc(cr, 0, 0, 1, 30 * M_PI / 180, 270 * M_PI / 180);
  cairo_restore(cr);
  Stroke(cr, 0xFFD35400, 3);
  RoundRect(cr, 300.5, 20.5, 60, 160, 10, 20);
  Stroke(cr, 0xFF7F8C8D, 2);
}

void CairoDashes(cairo_t* cr) {
  const std::vector<double> styles[] = {{6, 2}, {2, 2}, {6, 2, 2, 2}, {6, 2, 2, 2, 2, 2}};
  for (int i = 0; i < 4; ++i) {
    cairo_set_dash(cr, styles[i].data(), static_cast<int>(styles[i].size()), 0);
    cairo_move_to(cr, 20.5, 20.5 + 15 * i);
    cairo_line_to(cr, 300.5, 20.5 + 15 * i);
    Stroke(cr, 0xFF2C3E50, 2);
  }
  for (int i = 0; i < 3; ++i) {
    const double w = 1 + 2 * i;
    const double pattern[] = {12 + w, 4, 2 + w, 4};
    cairo_set_dash(cr, pattern, 4, 3.0 * i * w);
    cairo_move_to(cr, 20.5, 100.5 + 25 * i);
    cairo_line_to(cr, 150.5, 90.5 + 25 * i);
    cairo_line_to(cr, 300.5, 110.5 + 25 * i);
    Stroke(cr, 0xFFC0392B, w);
  }
  const double dots[] = {6, 3};
  cairo_set_dash(cr, dots, 2, 0);
  Ellipse(cr, 320.5, 20.5, 60, 150);
  Stroke(cr, 0xFF16A085, 3);
  cairo_set_dash(cr, nullptr, 0, 0);
}

void CairoGradients(cairo_t* cr) {
  const double angles[] = {0, 45, 90, -45};
  for (int i = 0; i < 4; ++i) {
    const double x = 10 + 95 * i, a = angles[i] * M_PI / 180;
    const double half = (std::fabs(85 * std::cos(a)) + std::fabs(80 * std::sin(a))) / 2;
    const double cx = x + 42.5, cy = 50;
    cairo_pattern_t* p = cairo_pattern_create_linear(cx - std::cos(a) * half, cy - std::sin(a) * half,
                                                     cx + std::cos(a) * half, cy + std::sin(a) * half);
    cairo_pattern_add_color_stop_rgba(p, 0, 0.91, 0.3, 0.24, 1);
    cairo_pattern_add_color_stop_rgba(p, 0.5, 0.95, 0.77, 0.06, 1);
    cairo_pattern_add_color_stop_rgba(p, 1, 0.2, 0.6, 0.86, 1);
    cairo_pattern_set_extend(p, CAIRO_EXTEND_REPEAT);
    cairo_set_source(cr, p);
    cairo_rectangle(cr, x + 0.5, 10.5, 85, 80);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
  }
  const auto radial = [&](double cx, double cy, double fx, double fy, double r) {
    cairo_pattern_t* p = cairo_pattern_create_radial(fx, fy, 0, cx, cy, r);
    cairo_pattern_add_color_stop_rgba(p, 0, 1, 1, 1, 1);
    cairo_pattern_add_color_stop_rgba(p, 1, 0.56, 0.27, 0.68, 1);
    cairo_pattern_set_extend(p, CAIRO_EXTEND_PAD);
    cairo_set_source(cr, p);
    cairo_pattern_destroy(p);
  };
  radial(60.5, 150.5, 60.5, 150.5, 45);
  Ellipse(cr, 15.5, 105.5, 90, 90);
  cairo_fill(cr);
  radial(170.5, 150.5, 150.5, 135.5, 45);
  cairo_rectangle(cr, 120.5, 100.5, 100, 100);
  cairo_fill(cr);
  cairo_save(cr);
  cairo_translate(cr, 315.5, 150.5);
  cairo_scale(cr, 1.5, 0.7);
  radial(0, 0, 0, 0, 40);
  cairo_restore(cr);
  RoundRect(cr, 240.5, 105.5, 150, 90, 20, 20);
  cairo_fill(cr);
}

void CairoClips(cairo_t* cr) {
  cairo_save(cr);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_rectangle(cr, 20.5, 20.5, 100, 70);
  cairo_clip(cr);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
  Ellipse(cr, 0.5, 0.5, 160, 120);
  Fill(cr, 0xFF3498DB);
  cairo_restore(cr);
  cairo_save(cr);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  Ellipse(cr, 160.5, 10.5, 100, 100);
  cairo_clip(cr);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
  for (int i = 0; i < 10; ++i) {
    cairo_rectangle(cr, 160 + 10 * i, 10, 10, 100);
    Fill(cr, i % 2 ? 0xFFE74C3C : 0xFFF1C40F);
  }
  cairo_restore(cr);
  cairo_save(cr);
  cairo_translate(cr, 330.5, 60.5);
  cairo_rotate(cr, 30 * M_PI / 180);
  cairo_scale(cr, 1.5, 1);
  cairo_rectangle(cr, -20, -20, 40, 40);
  Fill(cr, 0xFF27AE60);
  cairo_rectangle(cr, -19, -19, 38, 38);
  Stroke(cr, 0xFF2C3E50, 2);
  cairo_restore(cr);
  cairo_save(cr);
  cairo_rectangle(cr, 40.5, 140.5, 320, 40);
  cairo_clip(cr);
  cairo_rectangle(cr, 0, 120, 400, 80);
  Fill(cr, 0xFF9B59B6);
  cairo_restore(cr);
}

// A face opened once: shaped by HarfBuzz at 1000 units, drawn through cairo-ft.
struct TCairoFace {
  std::shared_ptr<const platform::text::TFontFace> Face;
  hb_font_t* Hb = nullptr;
  cairo_font_face_t* Cairo = nullptr;
  std::unique_ptr<platform::text::TFreeTypeFace> Ft;
};

TCairoFace* FaceOf(const char16_t* Family, bool Bold, bool Italic) {
  static std::map<std::u16string, TCairoFace> faces;
  const std::u16string key = std::u16string(Family) + (Bold ? u"b" : u"") + (Italic ? u"i" : u"");
  TCairoFace& f = faces[key];
  if (!f.Face) {
    platform::text::TFaceRequest request;
    request.Weight = Bold ? 700 : 400;
    request.Italic = Italic;
    f.Face = platform::text::TFontFace::OpenInstalled(*platform::text::FindFace(Family, request));
    hb_blob_t* blob = hb_blob_create_from_file(f.Face->File().c_str());
    hb_face_t* face = hb_face_create(blob, static_cast<unsigned>(f.Face->Index()));
    f.Hb = hb_font_create(face);
    hb_font_set_scale(f.Hb, 1000, 1000);
    hb_face_destroy(face);
    hb_blob_destroy(blob);
    f.Ft = std::make_unique<platform::text::TFreeTypeFace>(f.Face->NewFreeTypeFace());
    f.Cairo = cairo_ft_font_face_create_for_ft_face(f.Ft->Handle(), 0);
  }
  return &f;
}

// The string shaped as one glyph run with its baseline at Y; X advances past it.
std::vector<cairo_glyph_t> Shape(TCairoFace* F, double Size, std::u16string_view S, double& X, double Y,
                                 double Spacing = 0) {
  hb_buffer_t* buffer = hb_buffer_create();
  hb_buffer_add_utf16(buffer, reinterpret_cast<const uint16_t*>(S.data()), static_cast<int>(S.size()), 0, -1);
  hb_buffer_guess_segment_properties(buffer);
  hb_shape(F->Hb, buffer, nullptr, 0);
  unsigned int n = 0;
  const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &n);
  const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &n);
  std::vector<cairo_glyph_t> glyphs(n);
  for (unsigned int i = 0; i < n; ++i) {
    glyphs[i] = {info[i].codepoint, X + pos[i].x_offset * Size / 1000, Y - pos[i].y_offset * Size / 1000};
    X += pos[i].x_advance * Size / 1000 + Spacing;
  }
  hb_buffer_destroy(buffer);
  return glyphs;
}

double ShowText(cairo_t* cr, TCairoFace* F, double Size, std::u16string_view S, double X, double Y, double Spacing = 0) {
  double end = X;
  const std::vector<cairo_glyph_t> glyphs = Shape(F, Size, S, end, Y, Spacing);
  cairo_set_font_face(cr, F->Cairo);
  cairo_set_font_size(cr, Size);
  cairo_show_glyphs(cr, glyphs.data(), static_cast<int>(glyphs.size()));
  return end - X;
}

void CairoText(cairo_t* cr) {
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_set_font_options(cr, options);
  cairo_font_options_destroy(options);
  Rgba(cr, 0xFF000000);
  ShowText(cr, FaceOf(u"Arial", false, false), 16, u"Arial: AVATAR Wave, office 0123", 10.5, 5.5 + 14.5);
  ShowText(cr, FaceOf(u"Times New Roman", true, false), 16, u"Times New Roman bold: affluent", 10.5, 27.5 + 14.3);
  ShowText(cr, FaceOf(u"Courier New", false, true), 14, u"Courier New italic {x = 1;}", 10.5, 49.5 + 12);
  ShowText(cr, FaceOf(u"DejaVu Sans", false, false), 14, u"DejaVu: Жук Ωμέγα fi fl ffi", 10.5, 70.5 + 13);
  const double w = ShowText(cr, FaceOf(u"Calibri", false, false), 16, u"Calibri underlined, struck", 10.5, 91.5 + 12.2);
  Rgba(cr, 0xFFC0392B);
  cairo_rectangle(cr, 10.5, 106, w, 1);
  cairo_rectangle(cr, 10.5, 99, w, 1);
  cairo_fill(cr);
  Rgba(cr, 0xFF000000);
  ShowText(cr, FaceOf(u"Arial", false, false), 14, u"spaced letters", 10.5, 114.5 + 12.7, 3);
  ShowText(cr, FaceOf(u"Arial", false, false), 16, u"שלום עולם", 10.5, 134.5 + 14.5);
  const double latin = ShowText(cr, FaceOf(u"Arial", false, false), 16, u"Fallback: ", 10.5, 156.5 + 14.5);
  const double cjk = ShowText(cr, FaceOf(u"Noto Sans CJK SC", false, false), 16, u"中文", 10.5 + latin, 156.5 + 14.5);
  ShowText(cr, FaceOf(u"Arial", false, false), 16, u" and Ελληνικά", 10.5 + latin + cjk, 156.5 + 14.5);
  cairo_pattern_t* p = cairo_pattern_create_linear(10, 0, 200, 0);
  cairo_pattern_add_color_stop_rgba(p, 0, 0.16, 0.5, 0.73, 1);
  cairo_pattern_add_color_stop_rgba(p, 1, 0.91, 0.3, 0.24, 1);
  cairo_set_source(cr, p);
  ShowText(cr, FaceOf(u"Arial", true, false), 28, u"Gradient", 10.5, 178.5 + 25.3);
  cairo_pattern_destroy(p);
  // The outline: glyph paths filled white and stroked.
  TCairoFace* bold = FaceOf(u"Arial", true, false);
  double x = 220.5;
  const std::vector<cairo_glyph_t> glyphs = Shape(bold, 28, u"Outline", x, 178.5 + 25.3);
  cairo_set_font_face(cr, bold->Cairo);
  cairo_set_font_size(cr, 28);
  cairo_new_path(cr);
  cairo_glyph_path(cr, glyphs.data(), static_cast<int>(glyphs.size()));
  Rgba(cr, 0xFFFFFFFF);
  cairo_fill_preserve(cr);
  Stroke(cr, 0xFF2C3E50, 1);
}

// The scenes' picture: a colour ramp with a dark frame, made once.
cairo_surface_t* Ramp() {
  static cairo_surface_t* ramp = [] {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 48, 32);
    uint8_t* p = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 48; ++x) {
        const bool edge = x == 0 || y == 0 || x == 47 || y == 31 || x * 32 == y * 48;
        uint8_t* d = p + y * stride + 4 * x;
        d[0] = edge ? 40 : static_cast<uint8_t>(255 * y / 32);
        d[1] = edge ? 40 : 160;
        d[2] = edge ? 40 : static_cast<uint8_t>(255 * x / 48);
      }
    cairo_surface_mark_dirty(s);
    return s;
  }();
  return ramp;
}

void Picture(cairo_t* cr, double X, double Y, double W, double H, double Alpha) {
  cairo_save(cr);
  cairo_rectangle(cr, X, Y, W, H);
  cairo_clip(cr);
  cairo_translate(cr, X, Y);
  cairo_scale(cr, W / 48, H / 32);
  cairo_set_source_surface(cr, Ramp(), 0, 0);
  cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
  cairo_paint_with_alpha(cr, Alpha);
  cairo_restore(cr);
}

void Tiles(cairo_t* cr, double X, double Y, double W, double H, double Ox, double Oy, double Alpha) {
  cairo_save(cr);
  cairo_rectangle(cr, X, Y, W, H);
  cairo_clip(cr);
  cairo_pattern_t* p = cairo_pattern_create_for_surface(Ramp());
  cairo_pattern_set_extend(p, CAIRO_EXTEND_REPEAT);
  cairo_matrix_t m;
  cairo_matrix_init_translate(&m, Ox - X, Oy - Y);
  cairo_pattern_set_matrix(p, &m);
  cairo_set_source(cr, p);
  cairo_paint_with_alpha(cr, Alpha);
  cairo_pattern_destroy(p);
  cairo_restore(cr);
}

void CairoPictures(cairo_t* cr) {
  Picture(cr, 10, 10, 48, 32, 1);
  Picture(cr, 70, 10, 96, 64, 1);
  Picture(cr, 180, 10, 48, 32, 0.4);
  Tiles(cr, 10, 90, 160, 80, 12, 8, 1);
  Tiles(cr, 180, 90, 210, 31, 0, 0, 0.6);
  // The rotated copy in grey: the picture's channels averaged into a surface first.
  cairo_surface_t* grey = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 48, 32);
  const uint8_t* src = cairo_image_surface_get_data(Ramp());
  uint8_t* dst = cairo_image_surface_get_data(grey);
  for (int i = 0; i < 48 * 32; ++i) {
    const uint8_t v = static_cast<uint8_t>((src[4 * i] + src[4 * i + 1] + src[4 * i + 2]) / 3);
    dst[4 * i] = dst[4 * i + 1] = dst[4 * i + 2] = v;
  }
  cairo_surface_mark_dirty(grey);
  cairo_save(cr);
  cairo_translate(cr, 300, 40);
  cairo_rotate(cr, -20 * M_PI / 180);
  cairo_translate(cr, -40, -25);
  cairo_scale(cr, 2, 2);
  cairo_set_source_surface(cr, grey, 0, 0);
  cairo_paint(cr);
  cairo_restore(cr);
  cairo_surface_destroy(grey);
}

// The shape's shadow: drawn into a mask, blurred by the same box blur the canvas
// uses (cairo has none), painted in the colour through the mask.
void Shadow(cairo_t* cr, double X, double Y, double W, double H, double Radius, double Blur, uint32_t Color) {
  const int pad = static_cast<int>(std::ceil(Blur * 3));
  const int w = static_cast<int>(W) + 2 * pad, h = static_cast<int>(H) + 2 * pad;
  cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* m = cairo_create(mask);
  if (Radius > 0)
    RoundRect(m, pad, pad, W, H, Radius, Radius);
  else
    cairo_rectangle(m, pad, pad, W, H);
  cairo_fill(m);
  cairo_destroy(m);
  cairo_surface_flush(mask);
  vyk::BlurPixels32(cairo_image_surface_get_data(mask), w, h, cairo_image_surface_get_stride(mask), {0, 0, w, h},
                    static_cast<int32_t>(std::lround(Blur / 2)));
  cairo_surface_mark_dirty(mask);
  Rgba(cr, Color);
  cairo_mask_surface(cr, mask, X + 6 - pad, Y + 6 - pad);
  cairo_surface_destroy(mask);
}

void CairoShadows(cairo_t* cr) {
  const auto box = [&](double x, double y, double w, double h, double r, double blur, uint32_t c) {
    Shadow(cr, x, y, w, h, r, blur, (c & 0xFFFFFF) | 0xC8000000);
    if (r > 0)
      RoundRect(cr, x, y, w, h, r, r);
    else
      cairo_rectangle(cr, x, y, w, h);
    Rgba(cr, 0xFFFFFFFF);
    cairo_fill_preserve(cr);
    Stroke(cr, 0xFF7F8C8D, 1);
  };
  box(20, 20, 80, 60, 0, 4, 0xFF000000);
  box(130, 20, 250, 180, 12, 6, 0xFF2C3E50);
  box(20, 110, 80, 80, 20, 3, 0xFFC0392B);
  Rgba(cr, 0x80000000);
  ShowText(cr, FaceOf(u"Arial", false, false), 24, u"Shadowed", 152, 90 + 21.7);
  Rgba(cr, 0xFF2980B9);
  ShowText(cr, FaceOf(u"Arial", false, false), 24, u"Shadowed", 150, 90 + 21.7);
  for (int i = 0; i < 8; ++i) {
    cairo_rectangle(cr, 150 + 25 * i, 140, 25, 40);
    Fill(cr, i % 2 ? 0xFF16A085 : 0xFFF1C40F);
  }
  Shadow(cr, 144, 134, 200, 40, 0, 4, 0x00000000);  // the blur's work, painted clear
}

void CairoWidgets(cairo_t* cr) {
  for (int i = 0; i < 4; ++i) {
    const double x = 20 + 30 * i;
    cairo_rectangle(cr, x + 1, 21, 14, 14);
    Stroke(cr, i == 3 ? 0xFFAAAAAA : 0xFF000000, 1);
    if (i % 2) {
      cairo_move_to(cr, x + 4, 28);
      cairo_line_to(cr, x + 6, 31);
      cairo_line_to(cr, x + 11, 23);
      Stroke(cr, 0xFF000000, 2);
    }
    Ellipse(cr, x + 1, 51, 13, 13);
    Stroke(cr, 0xFF000000, 1);
    if (i % 2) {
      Ellipse(cr, x + 4, 54, 7, 7);
      Fill(cr, 0xFF000000);
    }
  }
  const double buttons[3][2] = {{160, 20}, {270, 20}, {160, 56}};
  for (const auto& b : buttons) {
    cairo_pattern_t* p = cairo_pattern_create_linear(0, b[1], 0, b[1] + 28);
    cairo_pattern_add_color_stop_rgba(p, 0, 0.93, 0.93, 0.93, 1);
    cairo_pattern_add_color_stop_rgba(p, 0.5, 0.93, 0.93, 0.93, 1);
    cairo_pattern_add_color_stop_rgba(p, 0.5, 0.87, 0.87, 0.87, 1);
    cairo_pattern_add_color_stop_rgba(p, 1, 0.87, 0.87, 0.87, 1);
    RoundRect(cr, b[0], b[1], 100, 28, 5, 5);
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
    Stroke(cr, 0xFF909090, 1);
  }
  cairo_move_to(cr, 20, 101);
  for (double x = 20; x < 370; x += 6) {
    cairo_line_to(cr, std::min(x + 3, 370.0), 99);
    cairo_line_to(cr, std::min(x + 6, 370.0), 101);
  }
  Stroke(cr, 0xFFC0392B, 1);
  Rgba(cr, 0xFF000000);
  const double w = ShowText(cr, FaceOf(u"Arial", false, false), 18, u"wavy underline", 20, 110 + 16.3);
  cairo_move_to(cr, 20, 127.5);
  for (double x = 20; x < 20 + w; x += 6) {
    cairo_line_to(cr, x + 3, 126.5);
    cairo_line_to(cr, x + 6, 128.5);
  }
  Stroke(cr, 0xFF27AE60, 1);
  Rgba(cr, 0xFF000000);
  const double w2 = ShowText(cr, FaceOf(u"Arial", false, false), 18, u"dashed underline", 200, 110 + 16.3);
  const double dash[] = {3, 1};
  cairo_set_dash(cr, dash, 2, 0);
  cairo_move_to(cr, 200, 128);
  cairo_line_to(cr, 200 + w2, 128);
  Stroke(cr, 0xFF27AE60, 1);
  cairo_set_dash(cr, nullptr, 0, 0);
}

using TCairoDraw = void (*)(cairo_t*);

void CairoScene(benchmark::State& State, const tests::TDrawingScene& Scene, TCairoDraw Draw) {
  bench::StartLibrary();
  TSurface surface(Scene.Width, Scene.Height);
  Draw(cairo_create(surface.Handle()));  // opens the faces once
  for (auto _ : State) {
    cairo_t* cr = cairo_create(surface.Handle());
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(cr, 1, 1, 1, 1);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    Draw(cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface.Handle());
    benchmark::DoNotOptimize(surface.Pixel(1, 1));
  }
}

const std::map<std::string, TCairoDraw> kCairoScenes = {
    {"shapes", CairoShapes}, {"strokes", CairoStrokes}, {"dashes", CairoDashes},
    {"gradients", CairoGradients}, {"clips", CairoClips}, {"text", CairoText},
    {"pictures", CairoPictures}, {"shadows", CairoShadows}, {"widgets", CairoWidgets},
};

const bool kRegistered = [] {
  for (const tests::TDrawingScene& scene : tests::DrawingScenes()) {
    benchmark::RegisterBenchmark((std::string("Canvas/") + scene.Name).c_str(),
                                 [&scene](benchmark::State& s) { CanvasScene(s, scene); });
    const TCairoDraw draw = kCairoScenes.at(scene.Name);
    benchmark::RegisterBenchmark((std::string("Cairo/") + scene.Name).c_str(),
                                 [&scene, draw](benchmark::State& s) { CairoScene(s, scene, draw); });
  }
  return true;
}();

}  // namespace
