// The paragraph and character runs of a Word document as their property pages give
// them: an FC range and the exception it carries, one object per distinct exception of
// a page.
#pragma once

#include <cstdint>

#include "vyk/htoffice/word/WordProperty.h"
#include "vyk/htutils/Object.h"

namespace vyk {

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

}  // namespace vyk
