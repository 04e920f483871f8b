// THtBitmap: the off-screen bitmap that shadows and back ends draw into. Each back end
// derives one and names it through its canvas class's BitmapClass; the base only
// keeps the row-order factor.
#pragma once

#include <cstdint>

#include "vyk/htcanvas/ClassInfo.h"
#include "vyk/htcanvas/forward.h"
#include "vyk/htutils/Geometry.h"
#include "vyk/htutils/Object.h"

namespace vyk {

// The bitmap family's class reference: its virtual constructor.
class THtBitmapClassInfo : public THtClassInfo {
 public:
  using THtClassInfo::THtClassInfo;

  virtual THtBitmap* Create(int32_t AWidth, int32_t AHeight, bool DIB) const = 0;
};

template <class T>
class THtBitmapClassOf final : public THtBitmapClassInfo {
 public:
  using THtBitmapClassInfo::THtBitmapClassInfo;

  THtBitmap* Create(int32_t AWidth, int32_t AHeight, bool DIB) const override { return new T(AWidth, AHeight, DIB); }
};

// In a bitmap class derived from THtBitmap (it must offer the constructor of THtBitmap):
#define HT_BITMAP_CLASS(TName)                             \
 public:                                                   \
  static const ::vyk::THtBitmapClassOf<TName> ClassInfo;   \
  ::vyk::THtBitmapClass ClassType() const override { return &ClassInfo; }

#define HT_BITMAP_CLASS_IMPL(TName, TParentName) \
  constinit const ::vyk::THtBitmapClassOf<TName> TName::ClassInfo{#TName, &TParentName::ClassInfo}

// The operations marked abstract raise EAbstractError: every back end provides them.
class THtBitmap : public TObject {
 public:
  static const THtBitmapClassOf<THtBitmap> ClassInfo;
  virtual THtBitmapClass ClassType() const { return &ClassInfo; }

  THtBitmap(int32_t AWidth, int32_t AHeight, bool DIB);

  // --- virtual operations, in slot order (the constructor sits on the class reference) ---
  virtual int32_t GetHeight();  // abstract
  virtual int32_t GetWidth();   // abstract
  // The platform drawing object a scene on the bitmap paints with. Abstract.
  virtual void* GetCanvas();
  // Raises "HtBitmap buffer not implemented".
  virtual void* GetBuffer();
  virtual void FillRect(const TRect& /*R*/, uint32_t /*Color*/) {}
  virtual void CopyFromCanvas(void* /*Canvas*/, const TRect& /*R*/) {}
  virtual void DrawOnCanvas(void* Canvas, const TRectF& R, uint8_t Alpha, bool AlphaBlend);  // abstract
  virtual void SetSize(int32_t NewWidth, int32_t NewHeight);                                // abstract

  int32_t Width() { return GetWidth(); }
  int32_t Height() { return GetHeight(); }
  void* Canvas() { return GetCanvas(); }
  void* Buffer() { return GetBuffer(); }

  // 1 for bottom-up buffers; a back end whose buffer runs top-down sets -1. Shadow
  // drawing multiplies vertical offsets with it.
  int32_t VerticalInverted = 1;
};

}  // namespace vyk
