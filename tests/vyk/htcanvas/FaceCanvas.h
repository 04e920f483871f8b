// A measuring canvas over the installed fonts, for text tests: its fonts resolve their
// families through the text platform layer, measure with the shaped advances of the
// faces that cover each character, and report those faces as fallback run faces.
// Its installed families are the platform's.
#pragma once

#include <memory>

#include "platform/text/FontFace.h"
#include "platform/text/FontMatch.h"
#include "vyk/htcanvas/Canvas.h"
#include "vyk/htcanvas/Font.h"
#include "vyk/htcanvas/MapPainter.h"

namespace tests {

using vyk::String;

class TFaceCanvasClass : public vyk::THtCanvasClassInfo {
 public:
  using THtCanvasClassInfo::THtCanvasClassInfo;

  vyk::THtStringList* AllFonts() const override;
  void GetFonts(vyk::TFastStringList& List) const override;
  vyk::THtFontClass FontClass() const override;
  float MeasureString(const String& s, vyk::THtFont* Font, const vyk::THtTextStyle& TextStyle, float Scale,
                      int32_t AFirstChar, int32_t ALength) const override;
};

class TFaceCanvas : public vyk::THtCanvas {
  HT_CANVAS_CLASS(TFaceCanvas, TFaceCanvasClass)
};

class TFaceFontClass : public vyk::THtFontClassInfo {
 public:
  using THtFontClassInfo::THtFontClassInfo;

  vyk::THtCanvasClass CanvasClass() const override { return &TFaceCanvas::ClassInfo; }
};

class TFaceFont : public vyk::THtFont {
  HT_FONT_CLASS(TFaceFont, TFaceFontClass)
 public:
  TFaceFont(vyk::THtFontCollection* AOwner, const String& AFamily, float AHeight, vyk::THtFontStyles AStyle);

  vyk::THtRunFaces FallbackRunFaces(const String& s, int32_t Start, int32_t Count, vyk::TObject* Meter) override;

  // The advance of Text drawn with the faces that cover it.
  float Advance(std::u16string_view Text) const;
  platform::text::TFaceRequest Request() const;

  // The face of the family; none when nothing installed stands for it.
  std::shared_ptr<const platform::text::TFontFace> Face;
};

// Paints with the fonts of the collection that made the meter font.
class TFacePainter : public vyk::THtMapPainter {
 public:
  vyk::THtFont* FallbackFont(const vyk::THtFallbackSeg& Seg, const String& Text, int32_t& Face) override;
  bool CanRender(vyk::THtFont* Font, int32_t Face, const String& Text) override;
  float MeasurePiece(vyk::THtFont* Font, int32_t Face, bool Mapped, const String& Text) override;
  bool UseColorFace(const vyk::THtFallbackSeg&) override { return true; }
};

}  // namespace tests
