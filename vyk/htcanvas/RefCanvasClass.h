// The class-level operations of canvases that draw nothing themselves and ask another
// canvas class for fonts, measurements and drawing objects (the recording and SVG
// canvases): each is the reference canvas class's answer, looked up on every call.
#pragma once

#include "vyk/htcanvas/CanvasClass.h"

namespace vyk {

class THtRefCanvasClassInfo : public THtCanvasClassInfo {
 public:
  using THtCanvasClassInfo::THtCanvasClassInfo;

  // The class whose answers these are.
  virtual THtCanvasClass RefCanvas() const = 0;

  THtBrushClass BrushClass() const override { return RefCanvas()->BrushClass(); }
  THtPenClass PenClass() const override { return RefCanvas()->PenClass(); }
  THtFontClass FontClass() const override { return RefCanvas()->FontClass(); }
  THtImageClass ImageClass() const override { return RefCanvas()->ImageClass(); }
  THtPathClass PathClass() const override { return RefCanvas()->PathClass(); }
  THtBitmapClass BitmapClass() const override { return RefCanvas()->BitmapClass(); }
  THtFontCollection* SharedFontCollection() const override { return RefCanvas()->SharedFontCollection(); }
  THtFontCollection* CreateFontCollection() const override { return RefCanvas()->CreateFontCollection(); }
  void GetFonts(TFastStringList& List) const override { RefCanvas()->GetFonts(List); }
  bool HasFont(std::u16string_view FontName) const override { return RefCanvas()->HasFont(FontName); }
  THtBytes ImageListItemtoBytes(TObject* ImageList, int32_t Index) const override {
    return RefCanvas()->ImageListItemtoBytes(ImageList, Index);
  }
  float MeasureString(const String& s, THtFont* Font, const THtTextStyle& TextStyle, float Scale, int32_t AFirstChar,
                      int32_t ALength) const override {
    return RefCanvas()->MeasureString(s, Font, TextStyle, Scale, AFirstChar, ALength);
  }
  bool PointInPath(float X, float Y, THtPath* Path) const override { return RefCanvas()->PointInPath(X, Y, Path); }
  bool PointOnPath(float X, float Y, THtPath* Path, float w) const override {
    return RefCanvas()->PointOnPath(X, Y, Path, w);
  }
};

// HtRefCanvasClass when set, else HtDefaultCanvasClass, else the base canvas; the base
// canvas too for a class derived from Own, which would ask itself.
THtCanvasClass HtReferenceCanvasClass(THtCanvasClass Own);

}  // namespace vyk
