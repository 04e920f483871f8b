// The use and symbol elements. A use draws its target at its own place: by reference
// when the target lies in the same svg fragment (the use's paint and font pushed down for
// the drawing), or as a copy of the target's markup parsed into the use when it was found
// only elsewhere in the document. A symbol draws only through a use, its viewBox mapped
// onto the use's width and height. Copies and nested drawings are bounded in depth and
// in count, so nested references cannot multiply without end.
#pragma once

#include <cstdint>

#include "vyk/htsvg/SvgElements.h"

namespace vyk {

// Enclosing uses holding copies beyond which a use copies no more.
inline constexpr int32_t kSvgUseCopyDepth = 9;
// Elements all copies of one svg fragment may add together.
inline constexpr int32_t kSvgUseCopyElements = 10000;
// Uses drawing inside one another, and use drawings in one drawing of an svg root.
inline constexpr int32_t kSvgUseDrawDepth = 16;
inline constexpr int32_t kSvgUseDrawBudget = 20000;

class TSVGSymbolElement;

class TSVGUseElement : public TSVGBaseElement {
  HT_NODE_CLASS(TSVGUseElement)

 public:
  TSVGBaseElement* Target = nullptr;
  bool FoundOutsideScope = false;
  bool DocumentSearchDone = false;
  bool CopyAttempted = false;
  bool Recursive = false;
  THtNode* CopiedTarget = nullptr;
  TSVGElement* TargetSvg = nullptr;
  bool Busy = false;

  void DrawInline(TFlow* Flow, const THtDrawInfo& DI) override;
  void NormalizeComputedStyle() override;
  void AddToPath(THtPath* Path) override;

  void ResolveHref();
  void Instantiate();
  bool IsRecursive(THtNode* T);
  // Whether the symbol draws, with the mapping M of its viewBox onto W x H.
  bool SymbolViewport(TSVGSymbolElement* Symbol, THtMatrixData& M, float& W, float& H);
  float UseLength(TSVGSymbolElement* Symbol, std::u16string_view Name, float Reference);

 private:
  void DrawReference(TFlow* Flow, const THtDrawInfo& DI);
};

class TSVGSymbolElement : public TSVGBaseElement {
  HT_NODE_CLASS(TSVGSymbolElement)

 public:
  bool Instantiated = false;
  TSVGUseElement* UseOwner = nullptr;
  bool HasViewBox = false;
  bool ZeroViewBox = false;
  TRectF ViewBox;
  TPreserveAspectRatio AspectMode = paMeet;
  int32_t AlignX = 0;
  int32_t AlignY = 0;

  void ParseAttribute(std::u16string_view Name, std::u16string_view Value) override;
  void DrawInline(TFlow* Flow, const THtDrawInfo& DI) override;
};

// Markup without its style, script and link elements.
String SvgStripElements(const String& Markup);
// A new drawing of an svg root starts a fresh budget of use drawings (this thread).
void SvgResetUseBudget();
// Use drawings left in this thread's budget, for tests.
int32_t SvgUseDrawsLeft();

}  // namespace vyk
