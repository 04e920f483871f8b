// The paragraph and character runs of a Word document as their property pages give
// them: an FC range and the exception it carries, one object per distinct exception of
// a page.
#pragma once

#include <cstdint>

#include "vyk/htoffice/word/WordProperty.h"
#include "vyk/htutils/Object.h"

namespace vyk {

class THtNode;
struct TCSSStyleSet;

class TWordParaStyle : public TObject {
 public:
  // As the page stores it; a paragraph exception's Istd is its style.
  TWordPropertyList DirectProps;
  // The style chain's properties, then the own ones (paragraph exceptions only).
  TWordPropertyList MergedProps;
};

struct TWordPara {
  int32_t FcStart = 0;
  // The next run's FC minus 1.
  int32_t FcLast = 0;
  TWordParaStyle* Props = nullptr;
};

// One open field, the innermost last in the document's stack.
struct TWordFieldEntry {
  // The element opened for the field; the current node for an inert one.
  THtNode* Node = nullptr;
  // The instruction text, collected while InCode is set.
  String Code;
  // Between the field begin and its separator.
  bool InCode = true;
  // None of the field's result text is written.
  bool ResultDropped = false;
  bool HiddenControl = false;
  // Began while text output was suppressed, or inside a suppressed field.
  bool Suppressed = false;
  // Beyond the nesting limit: opened no element.
  bool TooDeep = false;
  String Visibility;
};

// What the steps of one run's writing share: its property list (none when the run
// index does not cover the text), its CSS, its serial, whether it carries the paragraph
// mark and whether the piece being written ends its text.
struct TWordRunState {
  const TWordPropertyList* Props = nullptr;
  TCSSStyleSet* Css = nullptr;
  int64_t Serial = 0;
  bool ParaMark = false;
  bool LastPiece = false;
};

}  // namespace vyk
