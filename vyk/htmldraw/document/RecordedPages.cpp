// THtRecordedPages, and THtDocument::TakeRecordedPages that fills it.
#include "vyk/htmldraw/document/RecordedPages.h"

#include "vyk/htcanvas/Canvas.h"
#include "vyk/htcanvas/FontCollection.h"
#include "vyk/htcanvas/Image.h"
#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htmldraw/element/ImageElement.h"

namespace vyk {

THtRecordedPages::THtRecordedPages() = default;
THtRecordedPages::~THtRecordedPages() = default;

std::unique_ptr<THtRecordedPages> THtDocument::TakeRecordedPages() {
  auto pages = std::make_unique<THtRecordedPages>();
  pages->FSurface = Surface;
  pages->FOwnSurface = std::move(FOwnSurface);
  Surface = nullptr;
  GiveUpBorrowedObjects(*pages);
  return pages;
}

void THtDocument::GiveUpBorrowedObjects(THtRecordedPages& APages) {
  if (FImages) APages.FImages.push_back(std::move(FImages));
  if (FOwnFontCollection) {
    if (FontCollection == FOwnFontCollection.get()) FontCollection = nullptr;
    APages.FFonts.push_back(std::move(FOwnFontCollection));
  }
  // A frame's document draws onto this document's canvas with its own pictures and fonts.
  // Without a frame holding a document anywhere, the walk through the tree would find none.
  if (!TIFrameElement::AnyHoldsDocument()) return;
  for (THtNode* n = NextNode(); n; n = n->NextNode())
    if (auto* frame = dynamic_cast<TIFrameElement*>(TImageElement::AsImageElement(n)))
      if (THtDocument* doc = frame->FrameDocument()) doc->GiveUpBorrowedObjects(APages);
}

}  // namespace vyk
