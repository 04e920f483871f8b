#include "platform/graphics/GraphicsFont.h"

#include <cairo-ft.h>
#include <cairo.h>

#include <vector>

#include "platform/graphics/GraphicsPath.h"
#include "platform/graphics/GraphicsText.h"
#include "platform/text/FontFace.h"

namespace platform::graphics {

namespace {

const cairo_user_data_key_t kFreeTypeFaceKey{};

void FreeFreeTypeFace(void* Data) { delete static_cast<text::TFreeTypeFace*>(Data); }

}  // namespace

TGraphicsFont::TGraphicsFont(std::shared_ptr<const text::TFontFace> Face, double EmSize, bool MakeBold,
                             bool MakeOblique)
    : FFace(std::move(Face)), FEmSize(EmSize), FMakeBold(MakeBold), FMakeOblique(MakeOblique) {}

TGraphicsFont::~TGraphicsFont() {
  if (FFontFace) cairo_font_face_destroy(FFontFace);
}

_cairo_font_face* TGraphicsFont::FontFace() const {
  if (FTried) return FFontFace;
  FTried = true;
  if (!FFace) return nullptr;
  auto* ft = new text::TFreeTypeFace(FFace->NewFreeTypeFace());
  if (!*ft) {
    delete ft;
    return nullptr;
  }
  cairo_font_face_t* face = cairo_ft_font_face_create_for_ft_face(ft->Handle(), 0);
  // The FreeType face lives as long as cairo keeps the font face, which may be longer
  // than this font: cairo frees it through the user data.
  if (cairo_font_face_status(face) != CAIRO_STATUS_SUCCESS ||
      cairo_font_face_set_user_data(face, &kFreeTypeFaceKey, ft, FreeFreeTypeFace) != CAIRO_STATUS_SUCCESS) {
    cairo_font_face_destroy(face);
    delete ft;
    return nullptr;
  }
  unsigned int synthesize = 0;
  if (FMakeBold) synthesize |= CAIRO_FT_SYNTHESIZE_BOLD;
  if (FMakeOblique) synthesize |= CAIRO_FT_SYNTHESIZE_OBLIQUE;
  if (synthesize) cairo_ft_font_face_set_synthesize(face, synthesize);
  FFontFace = face;
  return FFontFace;
}

void AddGlyphOutlines(TGraphicsPath& Path, const TGraphicsFont& Font, std::span<const uint32_t> Glyphs,
                      std::span<const TPointD> Origins) {
  if (Glyphs.empty() || !Font.FontFace()) return;
  // Unbounded: glyph paths are made only for glyphs that land on a bounded surface.
  cairo_surface_t* scratch = cairo_recording_surface_create(CAIRO_CONTENT_ALPHA, nullptr);
  cairo_t* cr = cairo_create(scratch);
  SelectFont(cr, Font);
  const std::vector<cairo_glyph_t> glyphs = CairoGlyphs(Glyphs, Origins);
  cairo_glyph_path(cr, glyphs.data(), static_cast<int>(glyphs.size()));
  cairo_path_t* path = cairo_copy_path(cr);

  Path.AddCairoPath(path);
  cairo_path_destroy(path);
  cairo_destroy(cr);
  cairo_surface_destroy(scratch);
}

}  // namespace platform::graphics
