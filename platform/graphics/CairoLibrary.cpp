// cairo, opened the first time a drawing needs it. The program defines cairo's functions
// that this code calls, each passing the call on to the library's own: code keeps calling
// cairo as linked, while a program that never draws through it (the HTML-to-PDF road
// records its pages and writes PDF itself) loads neither cairo nor pixman and the X
// libraries it brings.
#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo-ps.h>
#include <cairo.h>

#include <stdexcept>
#include <string>

#include "platform/rtl/LazyLibrary.h"

namespace platform::graphics {

namespace {

// constinit rules out a run-time constructor, so a forwarder called while other files' static
// objects are being built already finds this object initialised.
constinit TLazyLibrary Cairo(TESSIVO_CAIRO_SONAME);

// F is a plain function type, such as decltype(::cairo_fill), so the pointer returned has exactly
// the signature that cairo's header declares.
template <class F>
F* CairoFunction(const char* Name) {
  F* f = Cairo.Function<F>(Name);
  // The program could not have started without cairo when it was linked: say so the
  // first time a drawing finds it missing.
  if (!f) throw std::runtime_error(std::string(Cairo.SoName()) + " has no " + Name);
  // Never null here, which lets the forwarders call through the result without a test.
  return f;
}

}  // namespace

}  // namespace platform::graphics

// The library's function, looked up once.
#define CAIRO_CALL(name)                                                                                 \
  ([] {                                                                                                   \
    static auto* const f = platform::graphics::CairoFunction<decltype(::name)>(#name);                   \
    return f;                                                                                             \
  }())

extern "C" {

// Each forwarder expands CAIRO_CALL once and so has a static pointer of its own. If the look-up
// throws, that static stays uninitialised and the next call tries again. Name and parameters must
// match the header's declaration, because callers are linked against this definition.
void cairo_append_path(cairo_t* cr, const cairo_path_t* path) { CAIRO_CALL(cairo_append_path)(cr, path); }
// Angles are in radians, and an end angle below the start is raised by full turns: 0 to -pi/2
// draws the three quarters up to 3pi/2. With a current point, a line first joins it to the arc's
// start.
void cairo_arc(cairo_t* cr, double xc, double yc, double radius, double angle1, double angle2) { CAIRO_CALL(cairo_arc)(cr, xc, yc, radius, angle1, angle2); }
// The new clip is the old one cut by the path, so it can only shrink until a restore or reset; the
// path is consumed.
void cairo_clip(cairo_t* cr) { CAIRO_CALL(cairo_clip)(cr); }
void cairo_clip_extents(cairo_t* cr, double* x1, double* y1, double* x2, double* y2) { CAIRO_CALL(cairo_clip_extents)(cr, x1, y1, x2, y2); }
void cairo_close_path(cairo_t* cr) { CAIRO_CALL(cairo_close_path)(cr); }
// The copy belongs to the caller and goes back through cairo_path_destroy.
cairo_path_t* cairo_copy_path(cairo_t* cr) { return CAIRO_CALL(cairo_copy_path)(cr); }
// The context takes its own reference to the target, so the caller may drop its reference right
// after this. Failure shows in cairo_status, not as a null result.
cairo_t* cairo_create(cairo_surface_t* target) { return CAIRO_CALL(cairo_create)(target); }
void cairo_curve_to(cairo_t* cr, double x1, double y1, double x2, double y2, double x3, double y3) { CAIRO_CALL(cairo_curve_to)(cr, x1, y1, x2, y2, x3, y3); }
// Drops one reference; the context goes away with the last.
void cairo_destroy(cairo_t* cr) { CAIRO_CALL(cairo_destroy)(cr); }
// Both arguments are read and overwritten. Translation plays no part: under a scale of 2 a
// distance of 10 becomes 5 wherever the origin lies.
void cairo_device_to_user_distance(cairo_t* cr, double* dx, double* dy) { CAIRO_CALL(cairo_device_to_user_distance)(cr, dx, dy); }
// Open subpaths are filled as if closed, and the path is gone afterwards.
void cairo_fill(cairo_t* cr) { CAIRO_CALL(cairo_fill)(cr); }
void cairo_font_face_destroy(cairo_font_face_t* font_face) { CAIRO_CALL(cairo_font_face_destroy)(font_face); }
// The key is compared by address, so it must be one lasting object. The destroy callback runs when
// the face dies or the entry is replaced, which makes it the place to release what the face
// depends on.
cairo_status_t cairo_font_face_set_user_data(cairo_font_face_t* font_face, const cairo_user_data_key_t* key, void* user_data, cairo_destroy_func_t destroy) { return CAIRO_CALL(cairo_font_face_set_user_data)(font_face, key, user_data, destroy); }
cairo_status_t cairo_font_face_status(cairo_font_face_t* font_face) { return CAIRO_CALL(cairo_font_face_status)(font_face); }
cairo_font_options_t* cairo_font_options_create(void) { return CAIRO_CALL(cairo_font_options_create)(); }
void cairo_font_options_destroy(cairo_font_options_t* options) { CAIRO_CALL(cairo_font_options_destroy)(options); }
void cairo_font_options_set_antialias(cairo_font_options_t* options, cairo_antialias_t antialias) { CAIRO_CALL(cairo_font_options_set_antialias)(options, antialias); }
void cairo_font_options_set_hint_metrics(cairo_font_options_t* options, cairo_hint_metrics_t hint_metrics) { CAIRO_CALL(cairo_font_options_set_hint_metrics)(options, hint_metrics); }
void cairo_font_options_set_hint_style(cairo_font_options_t* options, cairo_hint_style_t hint_style) { CAIRO_CALL(cairo_font_options_set_hint_style)(options, hint_style); }
// Rows are padded to four bytes: an A8 row of width 10 takes 12 bytes, an ARGB32 row 40. An
// invalid format or too large a width gives -1, so test the result before allocating.
int cairo_format_stride_for_width(cairo_format_t format, int width) { return CAIRO_CALL(cairo_format_stride_for_width)(format, width); }
// cairo does not take over the FT_Face, which must stay open as long as the font face or anything
// cached from it is in use. Destroying the returned handle does not prove that moment has come; a
// user-data callback does.
cairo_font_face_t* cairo_ft_font_face_create_for_ft_face(FT_Face face, int load_flags) { return CAIRO_CALL(cairo_ft_font_face_create_for_ft_face)(face, load_flags); }
void cairo_ft_font_face_set_synthesize(cairo_font_face_t* font_face, unsigned int synth_flags) { CAIRO_CALL(cairo_ft_font_face_set_synthesize)(font_face, synth_flags); }
cairo_antialias_t cairo_get_antialias(cairo_t* cr) { return CAIRO_CALL(cairo_get_antialias)(cr); }
// The pattern is borrowed from the context: take a reference to keep it beyond the next change of
// source, and do not destroy it otherwise.
cairo_pattern_t* cairo_get_source(cairo_t* cr) { return CAIRO_CALL(cairo_get_source)(cr); }
void cairo_glyph_path(cairo_t* cr, const cairo_glyph_t* glyphs, int num_glyphs) { CAIRO_CALL(cairo_glyph_path)(cr, glyphs, num_glyphs); }
void cairo_identity_matrix(cairo_t* cr) { CAIRO_CALL(cairo_identity_matrix)(cr); }
cairo_surface_t* cairo_image_surface_create(cairo_format_t format, int width, int height) { return CAIRO_CALL(cairo_image_surface_create)(format, width, height); }
// The pixels are used in place, not copied. The buffer must outlive the surface, or the surface
// must be finished before the buffer is freed, and stride should come from
// cairo_format_stride_for_width.
cairo_surface_t* cairo_image_surface_create_for_data(unsigned char* data, cairo_format_t format, int width, int height, int stride) { return CAIRO_CALL(cairo_image_surface_create_for_data)(data, format, width, height, stride); }
// A missing or broken file still gives a surface object, one in an error state, so check
// cairo_surface_status.
cairo_surface_t* cairo_image_surface_create_from_png(const char* filename) { return CAIRO_CALL(cairo_image_surface_create_from_png)(filename); }
// Flush the surface before touching these bytes and mark it dirty after writing them. The result
// is null for a surface that is finished or is not an image.
unsigned char* cairo_image_surface_get_data(cairo_surface_t* surface) { return CAIRO_CALL(cairo_image_surface_get_data)(surface); }
int cairo_image_surface_get_height(cairo_surface_t* surface) { return CAIRO_CALL(cairo_image_surface_get_height)(surface); }
int cairo_image_surface_get_stride(cairo_surface_t* surface) { return CAIRO_CALL(cairo_image_surface_get_stride)(surface); }
int cairo_image_surface_get_width(cairo_surface_t* surface) { return CAIRO_CALL(cairo_image_surface_get_width)(surface); }
// The test uses the current path and fill rule and ignores the clip.
cairo_bool_t cairo_in_fill(cairo_t* cr, double x, double y) { return CAIRO_CALL(cairo_in_fill)(cr, x, y); }
cairo_bool_t cairo_in_stroke(cairo_t* cr, double x, double y) { return CAIRO_CALL(cairo_in_stroke)(cr, x, y); }
void cairo_line_to(cairo_t* cr, double x, double y) { CAIRO_CALL(cairo_line_to)(cr, x, y); }
void cairo_mask(cairo_t* cr, cairo_pattern_t* pattern) { CAIRO_CALL(cairo_mask)(cr, pattern); }
// Mind the order: yx comes before xy. With 2, 0, 0, 3, 5, 7 the point (1, 1) maps to (2 + 5, 3 +
// 7) = (7, 10).
void cairo_matrix_init(cairo_matrix_t* matrix, double xx, double yx, double xy, double yy, double x0, double y0) { CAIRO_CALL(cairo_matrix_init)(matrix, xx, yx, xy, yy, x0, y0); }
void cairo_move_to(cairo_t* cr, double x, double y) { CAIRO_CALL(cairo_move_to)(cr, x, y); }
void cairo_new_path(cairo_t* cr) { CAIRO_CALL(cairo_new_path)(cr); }
// Leaves no current point, so an arc that follows starts without a line from the previous figure.
void cairo_new_sub_path(cairo_t* cr) { CAIRO_CALL(cairo_new_sub_path)(cr); }
void cairo_paint(cairo_t* cr) { CAIRO_CALL(cairo_paint)(cr); }
void cairo_paint_with_alpha(cairo_t* cr, double alpha) { CAIRO_CALL(cairo_paint_with_alpha)(cr, alpha); }
void cairo_path_destroy(cairo_path_t* path) { CAIRO_CALL(cairo_path_destroy)(path); }
void cairo_pattern_add_color_stop_rgb(cairo_pattern_t* pattern, double offset, double red, double green, double blue) { CAIRO_CALL(cairo_pattern_add_color_stop_rgb)(pattern, offset, red, green, blue); }
void cairo_pattern_add_color_stop_rgba(cairo_pattern_t* pattern, double offset, double red, double green, double blue, double alpha) { CAIRO_CALL(cairo_pattern_add_color_stop_rgba)(pattern, offset, red, green, blue, alpha); }
// The pattern keeps the surface alive with a reference of its own.
cairo_pattern_t* cairo_pattern_create_for_surface(cairo_surface_t* surface) { return CAIRO_CALL(cairo_pattern_create_for_surface)(surface); }
cairo_pattern_t* cairo_pattern_create_linear(double x0, double y0, double x1, double y1) { return CAIRO_CALL(cairo_pattern_create_linear)(x0, y0, x1, y1); }
cairo_pattern_t* cairo_pattern_create_radial(double cx0, double cy0, double radius0, double cx1, double cy1, double radius1) { return CAIRO_CALL(cairo_pattern_create_radial)(cx0, cy0, radius0, cx1, cy1, radius1); }
cairo_pattern_t* cairo_pattern_create_rgba(double red, double green, double blue, double alpha) { return CAIRO_CALL(cairo_pattern_create_rgba)(red, green, blue, alpha); }
void cairo_pattern_destroy(cairo_pattern_t* pattern) { CAIRO_CALL(cairo_pattern_destroy)(pattern); }
cairo_pattern_t* cairo_pattern_reference(cairo_pattern_t* pattern) { return CAIRO_CALL(cairo_pattern_reference)(pattern); }
void cairo_pattern_set_extend(cairo_pattern_t* pattern, cairo_extend_t extend) { CAIRO_CALL(cairo_pattern_set_extend)(pattern, extend); }
void cairo_pattern_set_filter(cairo_pattern_t* pattern, cairo_filter_t filter) { CAIRO_CALL(cairo_pattern_set_filter)(pattern, filter); }
// The matrix runs from user space to pattern space, the reverse of what one may expect: to show an
// image twice as large, pass a scale of 0.5.
void cairo_pattern_set_matrix(cairo_pattern_t* pattern, const cairo_matrix_t* matrix) { CAIRO_CALL(cairo_pattern_set_matrix)(pattern, matrix); }
// Output reaches write_func in pieces, some of them only when the surface is finished, so closure
// must stay valid until then.
cairo_surface_t* cairo_pdf_surface_create_for_stream(cairo_write_func_t write_func, void* closure, double width_in_points, double height_in_points) { return CAIRO_CALL(cairo_pdf_surface_create_for_stream)(write_func, closure, width_in_points, height_in_points); }
// Applies to the current page, so call it before anything is drawn there.
void cairo_pdf_surface_set_size(cairo_surface_t* surface, double width_in_points, double height_in_points) { CAIRO_CALL(cairo_pdf_surface_set_size)(surface, width_in_points, height_in_points); }
// The caller owns the returned pattern and must destroy it; cairo_pop_group_to_source leaves
// nothing to release.
cairo_pattern_t* cairo_pop_group(cairo_t* cr) { return CAIRO_CALL(cairo_pop_group)(cr); }
void cairo_pop_group_to_source(cairo_t* cr) { CAIRO_CALL(cairo_pop_group_to_source)(cr); }
cairo_surface_t* cairo_ps_surface_create(const char* filename, double width_in_points, double height_in_points) { return CAIRO_CALL(cairo_ps_surface_create)(filename, width_in_points, height_in_points); }
// Has to be set before drawing starts on the page.
void cairo_ps_surface_set_eps(cairo_surface_t* surface, cairo_bool_t eps) { CAIRO_CALL(cairo_ps_surface_set_eps)(surface, eps); }
// Saves the graphics state too, and the matching pop restores it, so saves made inside the group
// must be restored before the pop.
void cairo_push_group(cairo_t* cr) { CAIRO_CALL(cairo_push_group)(cr); }
// Null extents make the recording unbounded.
cairo_surface_t* cairo_recording_surface_create(cairo_content_t content, const cairo_rectangle_t* extents) { return CAIRO_CALL(cairo_recording_surface_create)(content, extents); }
void cairo_rectangle(cairo_t* cr, double x, double y, double width, double height) { CAIRO_CALL(cairo_rectangle)(cr, x, y, width, height); }
void cairo_reset_clip(cairo_t* cr) { CAIRO_CALL(cairo_reset_clip)(cr); }
// Without a matching save the context goes into an error state and later drawing has no effect.
void cairo_restore(cairo_t* cr) { CAIRO_CALL(cairo_restore)(cr); }
void cairo_save(cairo_t* cr) { CAIRO_CALL(cairo_save)(cr); }
void cairo_scale(cairo_t* cr, double sx, double sy) { CAIRO_CALL(cairo_scale)(cr, sx, sy); }
void cairo_set_antialias(cairo_t* cr, cairo_antialias_t antialias) { CAIRO_CALL(cairo_set_antialias)(cr, antialias); }
// A count of 0 turns dashing off, and a single length serves for dashes and gaps alike. A negative
// length, or lengths that are all 0, puts the context into an error state.
void cairo_set_dash(cairo_t* cr, const double* dashes, int num_dashes, double offset) { CAIRO_CALL(cairo_set_dash)(cr, dashes, num_dashes, offset); }
void cairo_set_fill_rule(cairo_t* cr, cairo_fill_rule_t fill_rule) { CAIRO_CALL(cairo_set_fill_rule)(cr, fill_rule); }
void cairo_set_font_face(cairo_t* cr, cairo_font_face_t* font_face) { CAIRO_CALL(cairo_set_font_face)(cr, font_face); }
void cairo_set_font_options(cairo_t* cr, const cairo_font_options_t* options) { CAIRO_CALL(cairo_set_font_options)(cr, options); }
void cairo_set_font_size(cairo_t* cr, double size) { CAIRO_CALL(cairo_set_font_size)(cr, size); }
void cairo_set_line_cap(cairo_t* cr, cairo_line_cap_t line_cap) { CAIRO_CALL(cairo_set_line_cap)(cr, line_cap); }
void cairo_set_line_join(cairo_t* cr, cairo_line_join_t line_join) { CAIRO_CALL(cairo_set_line_join)(cr, line_join); }
// The width is measured in user space when the stroke is made, not when it is set, so a scale
// applied in between changes the line.
void cairo_set_line_width(cairo_t* cr, double width) { CAIRO_CALL(cairo_set_line_width)(cr, width); }
void cairo_set_matrix(cairo_t* cr, const cairo_matrix_t* matrix) { CAIRO_CALL(cairo_set_matrix)(cr, matrix); }
void cairo_set_miter_limit(cairo_t* cr, double limit) { CAIRO_CALL(cairo_set_miter_limit)(cr, limit); }
void cairo_set_operator(cairo_t* cr, cairo_operator_t op) { CAIRO_CALL(cairo_set_operator)(cr, op); }
// The context takes a reference, and the pattern is fixed to the transformation in force now;
// later changes to the matrix do not move it.
void cairo_set_source(cairo_t* cr, cairo_pattern_t* source) { CAIRO_CALL(cairo_set_source)(cr, source); }
void cairo_set_source_rgb(cairo_t* cr, double red, double green, double blue) { CAIRO_CALL(cairo_set_source_rgb)(cr, red, green, blue); }
void cairo_set_source_rgba(cairo_t* cr, double red, double green, double blue, double alpha) { CAIRO_CALL(cairo_set_source_rgba)(cr, red, green, blue, alpha); }
// x and y say where the surface's origin lands in user space. The source pattern made here has
// default settings, so extend and filter must be set after this call.
void cairo_set_source_surface(cairo_t* cr, cairo_surface_t* surface, double x, double y) { CAIRO_CALL(cairo_set_source_surface)(cr, surface, x, y); }
void cairo_set_tolerance(cairo_t* cr, double tolerance) { CAIRO_CALL(cairo_set_tolerance)(cr, tolerance); }
// Each glyph carries its own position in user space; the current point is not used.
void cairo_show_glyphs(cairo_t* cr, const cairo_glyph_t* glyphs, int num_glyphs) { CAIRO_CALL(cairo_show_glyphs)(cr, glyphs, num_glyphs); }
void cairo_show_text(cairo_t* cr, const char* utf8) { CAIRO_CALL(cairo_show_text)(cr, utf8); }
// The first error sticks to the context, so one check after a series of calls is enough.
cairo_status_t cairo_status(cairo_t* cr) { return CAIRO_CALL(cairo_status)(cr); }
void cairo_stroke(cairo_t* cr) { CAIRO_CALL(cairo_stroke)(cr); }
void cairo_surface_destroy(cairo_surface_t* surface) { CAIRO_CALL(cairo_surface_destroy)(surface); }
// Writes out what is pending and lets go of outside resources such as a caller's pixel buffer. The
// surface cannot be drawn on afterwards, yet its references must still be dropped.
void cairo_surface_finish(cairo_surface_t* surface) { CAIRO_CALL(cairo_surface_finish)(surface); }
void cairo_surface_flush(cairo_surface_t* surface) { CAIRO_CALL(cairo_surface_flush)(surface); }
// Tells cairo that pixels were changed behind its back, so that cached copies are not used.
void cairo_surface_mark_dirty(cairo_surface_t* surface) { CAIRO_CALL(cairo_surface_mark_dirty)(surface); }
cairo_surface_t* cairo_surface_reference(cairo_surface_t* surface) { return CAIRO_CALL(cairo_surface_reference)(surface); }
// With a scale of 2 one drawing unit covers two pixels, while the surface's pixel size stays the
// same.
void cairo_surface_set_device_scale(cairo_surface_t* surface, double x_scale, double y_scale) { CAIRO_CALL(cairo_surface_set_device_scale)(surface, x_scale, y_scale); }
cairo_status_t cairo_surface_set_user_data(cairo_surface_t* surface, const cairo_user_data_key_t* key, void* user_data, cairo_destroy_func_t destroy) { return CAIRO_CALL(cairo_surface_set_user_data)(surface, key, user_data, destroy); }
void cairo_surface_show_page(cairo_surface_t* surface) { CAIRO_CALL(cairo_surface_show_page)(surface); }
cairo_status_t cairo_surface_status(cairo_surface_t* surface) { return CAIRO_CALL(cairo_surface_status)(surface); }
cairo_status_t cairo_surface_write_to_png(cairo_surface_t* surface, const char* filename) { return CAIRO_CALL(cairo_surface_write_to_png)(surface, filename); }
// Width and height measure the ink, the advances the pen's movement: trailing spaces change only
// the advance.
void cairo_text_extents(cairo_t* cr, const char* utf8, cairo_text_extents_t* extents) { CAIRO_CALL(cairo_text_extents)(cr, utf8, extents); }
cairo_font_face_t* cairo_toy_font_face_create(const char* family, cairo_font_slant_t slant, cairo_font_weight_t weight) { return CAIRO_CALL(cairo_toy_font_face_create)(family, slant, weight); }
// Takes effect before the transformation already set: after a scale of 2, moving by 10 shifts
// drawing by 20 device units.
void cairo_translate(cairo_t* cr, double tx, double ty) { CAIRO_CALL(cairo_translate)(cr, tx, ty); }

}  // extern "C"
