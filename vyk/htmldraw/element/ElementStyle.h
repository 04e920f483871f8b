// TElementStyle: the computed style object of every laid-out element. The CSS engine's
// style does the cascade and keeps the values; this class is where the element layer
// adds what needs the element's document: var() references read through the element,
// the font-family list resolved against the installed and the document's own faces, the
// font itself, its x-height, and the background brush.
#pragma once

#include <memory>

#include "vyk/htcanvas/forward.h"
#include "vyk/htmlcss/BaseElementStyle.h"
#include "vyk/htmldraw/forward.h"

namespace vyk {

class TAnimatedElement;
class TCSSAnimation;

class TElementStyle : public TBaseElementStyle {
 public:
  // The element that owns the style.
  TElement* Element() const;

  // TS, positioned on a var() function, becomes the value of the variable it names,
  // following chains of var() values; a name seen twice, or a seventeenth name, stops
  // the walk where it is. An unknown name leaves the fallback after its comma.
  void ResolveVars(TCSSTokenSequence& TS) override;
  // The first family of the list that is installed (or a document face, or what the
  // family stand-in hook offers); else the last one resolved.
  String FontFamily() override;
  // The real font's x-height ratio when it lies within 0.2..0.9, else the inherited one;
  // a known ratio is cached.
  float ExHeightRatio() override;
  // The element's font from the document's font collection; nil without one.
  THtFont* GetFont();
  // A brush of the document's surface for BGColor with its alpha scaled by COpacity, in
  // the dark-mode mapping; nil without a surface.
  THtBrush* CreateBGColorBrush(uint32_t BGColor, float COpacity);
  // Starts an animation for each property with a transition whose value changed since the
  // last cascade (ElementTransitions.cpp); nothing for paged documents. Answers 0.
  virtual int32_t ApplyTransitions();

 private:
  // FontFamily for the declared list Tokens, not inherit or initial.
  String ResolveFamily(const TCSSTokens& Tokens);
};

// While a scope lives on the thread, a font-family value resolves once per document and
// canvas class: a box-building walk asks for the same few lists thousands of times, and
// the installed fonts, the hooks and the document's own faces stay as they are during
// it. A scope opened inside another shares the outer one's answers; the last to close
// forgets them.
class TFamilyMemoScope {
 public:
  TFamilyMemoScope();
  ~TFamilyMemoScope();
  TFamilyMemoScope(const TFamilyMemoScope&) = delete;
  TFamilyMemoScope& operator=(const TFamilyMemoScope&) = delete;

 private:
  bool FOpened = false;
};

// The document's run that steps keyframe animation A with the animation thread's clock.
std::unique_ptr<TAnimatedElement> HtKeyframeElementRun(TCSSAnimation* A);

// The ARGB Color with its alpha scaled by Opacity, rounded half to even, within 0..255.
uint32_t HtScaleAlpha(uint32_t Color, float Opacity);

}  // namespace vyk
