// THtRecordedPages: the pages a document recorded, taken from it so that the document
// can go before the pages are exported. Records borrow pictures and fonts rather than
// copying them, so the pictures of the document (and of its frames' documents) and the
// font collections they own come along; the laid-out tree, its styles and line boxes
// stay behind and go with the document.
#pragma once

#include <memory>
#include <vector>

#include "vyk/htcanvas/forward.h"

namespace vyk {

class THtDocument;
class THtImages;

class THtRecordedPages {
 public:
  THtRecordedPages();
  ~THtRecordedPages();
  THtRecordedPages(const THtRecordedPages&) = delete;
  THtRecordedPages& operator=(const THtRecordedPages&) = delete;

  // The canvas the pages were recorded on; owned here when the document had made it,
  // else still its lender's.
  THtCanvas* Surface() const { return FSurface; }

 private:
  friend class THtDocument;
  THtCanvas* FSurface = nullptr;
  // Freed from the last member up: the canvas with its records before the fonts and
  // pictures they borrow.
  std::vector<std::unique_ptr<THtImages>> FImages;
  std::vector<std::unique_ptr<THtFontCollection>> FFonts;
  std::unique_ptr<THtCanvas> FOwnSurface;
};

}  // namespace vyk
