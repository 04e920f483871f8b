/*
 * Turns markup into page recordings, SVG text or a picture list by running a temporary document
 * over a canvas. Each entry point parses the markup, lays it out and draws or paginates it onto a
 * canvas chosen for the output. The two that return recordings keep their document and canvas in
 * members until the next such call or destruction, while DrawSVG copies its results into strings
 * and keeps nothing.
 */
#include "vyk/htmldraw/document/MarkupRenderer.h"

#include <algorithm>
#include <cmath>

#include "vyk/htcanvas/Canvas.h"
#include "vyk/htcanvas/CanvasClass.h"
#include "vyk/htcanvas/MetaCanvas.h"
#include "vyk/htcanvas/MetaList.h"
#include "vyk/htcanvas/SVGCanvas.h"
#include "vyk/htcanvas/SVGWriter.h"
#include "vyk/htcanvasDX/MetaCanvasDX.h"
#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htmldraw/element/Element.h"
#include "vyk/htutils/FastStringList.h"

namespace vyk {

THtDocumentMarkupRenderer::THtDocumentMarkupRenderer() = default;

THtDocumentMarkupRenderer::~THtDocumentMarkupRenderer() { Release(); }

void THtDocumentMarkupRenderer::Release() {
  // The document is detached from the canvas and freed first, so it cannot reach a surface that is
  // already gone.
  if (FDocument) FDocument->Surface = nullptr;
  FDocument.reset();
  FCanvas.reset();
}

// Paginates the markup on the print class's canvas and hands the first page's recording to the
// caller. Returns null without a class, when the print canvas does not record, or when no page
// with a recording was made.
std::unique_ptr<THtPageMeta> THtDocumentMarkupRenderer::FirstPage(const String& HTML, THtCanvasClass CanvasClass,
                                                                  bool Paged, int32_t PageWidth, int32_t PageHeight,
                                                                  const THtGetImageData& OnGetImage) {
  Release();
  if (!CanvasClass) return nullptr;
  const THtCanvasClass printClass = CanvasClass->PrintCanvasClass();
  std::unique_ptr<THtCanvas> canvas(printClass->Create());
  auto* recorder = dynamic_cast<THtMetaCanvas*>(canvas.get());
  if (!recorder) return nullptr;
  auto doc = std::make_unique<THtDocument>(printClass, true);
  // Only the first page is made.
  doc->OnNewPage = [](THtDocument*, int32_t Page) { return Page <= 0; };
  // The callback is captured by value, because the document is kept in FDocument after this call
  // and the reference parameter may not last that long.
  doc->OnGetImage = [OnGetImage](THtDocument*, const String& Url, TElement*) {
    return OnGetImage ? OnGetImage(Url) : THtBytes();
  };
  doc->SharedStyles = false;
  doc->DoubleBuffered = false;
  doc->DefaultBackgroundColor = 0xFFFFFFFFu;
  doc->Media = cmPrint;
  doc->Parse(HTML);
  doc->Surface = recorder;
  // 25.4 mm to the inch at 96 pixels to the inch, so a width of 794 pixels becomes about 210 mm.
  constexpr float kMMPerPixel = 25.4f / 96;
  if (Paged)
    doc->GeneratePagesForPrint(float(PageWidth) * kMMPerPixel, float(PageHeight) * kMMPerPixel, false, 0);
  else
    doc->GeneratePagesForPrint(0, 0, false, 0);
  auto* first = recorder->PageCount() > 0 ? dynamic_cast<THtPageMeta*>(recorder->GetPage(0)) : nullptr;
  if (!first || !first->Meta) return nullptr;
  auto page = std::make_unique<THtPageMeta>(first->WidthMM, first->HeightMM, 1, first->DPI);
  // The canvas no longer records into the list it hands over.
  if (recorder->Meta() == first->Meta.get()) recorder->SetMeta(nullptr);
  page->Meta = std::move(first->Meta);
  // Kept alive beside the returned page, so anything its recording borrows from the canvas or the
  // document lasts until the next Release.
  FCanvas = std::move(canvas);
  FDocument = std::move(doc);
  return page;
}

void THtDocumentMarkupRenderer::DrawSVG(const String& HTML, int32_t Width, int32_t Height, bool Paged,
                                        std::vector<String>& Pages, String& Drawing, String& CanvasStyle) {
  Pages.clear();
  Drawing.clear();
  CanvasStyle.clear();
  const THtCanvasClass svgClass = &THtSVGCanvasDX::ClassInfo;
  std::unique_ptr<THtCanvas> canvas(svgClass->Create());
  auto* svg = dynamic_cast<THtSVGCanvas*>(canvas.get());
  if (!svg) return;
  THtDocument doc(svgClass, false);
  doc.SharedStyles = false;
  // The table-of-contents and search marks go on the text the element writes.
  doc.BeforeElementDraw = [svg](TElement* E, const THtDrawInfo&) {
    // An element with _toc_id 5 adds "_toc_id=5" just before it is drawn; empty attributes add
    // nothing.
    for (const char16_t* name : {u"_toc_id", u"_search_id"})
      if (const String v = E->GetAttribute(name); !v.empty()) svg->CustomAttributes().Add(String(name) + u"=" + v);
  };
  doc.Parse(HTML);
  // Declared after doc, so it is destroyed first and clears Surface before the document goes, also
  // when an exception leaves the function. The canvas was made before doc and outlives it.
  struct TSurfaceGone {
    THtDocument& D;
    ~TSurfaceGone() { D.Surface = nullptr; }
  } surfaceGone{doc};
  // Only one output is filled: one string per SVG page in Pages, or the whole picture in Drawing.
  if (Paged) {
    doc.Surface = svg;
    doc.GeneratePagesForPrint(doc.PageWidthMM, doc.PageHeightMM, false, 0);
    for (int32_t i = 0; i < svg->PageCount(); ++i)
      if (auto* page = dynamic_cast<THtPageSVG*>(svg->GetPage(i))) Pages.push_back(page->SVG);
  } else {
    doc.Draw(svg, TRect{0, 0, Width, Height});
    if (svg->Writer()) Drawing = svg->Writer()->AsString();
  }
  CanvasStyle = svg->Style();
}

// Height is both input and output. A value below 1 asks for the content's height, which is written
// back: with 0 passed in and content 149.6 high, the caller gets 150.
std::unique_ptr<THtMetaList> THtDocumentMarkupRenderer::DrawPicture(const String& SVG, THtCanvasClass CanvasClass,
                                                                    int32_t Width, int32_t& Height) {
  Release();
  if (!CanvasClass) return nullptr;
  auto doc = std::make_unique<THtDocument>(CanvasClass, false);
  doc->SharedStyles = false;
  doc->DoubleBuffered = false;
  // Only what the markup draws: a page-white ground would hide what the picture is
  // laid over (a group of positioned boxes covers the page's top left).
  doc->Transparent = true;
  doc->Parse(SVG);
  // The layout gets a height of at least 1 even when the real one is still to be measured.
  doc->CalcSize(Width, std::max(Height, 1));
  if (Height < 1) Height = int32_t(std::lround(doc->ContentHeight));
  if (Height < 1) return nullptr;
  auto list = std::make_unique<THtMetaList>(true);
  auto recorder = std::make_unique<THtMetaCanvas>();
  recorder->SetMeta(list.get());
  // Through a scene: painting culls against the scene's clip, and a canvas that began
  // none has an empty one, so nothing but the ground was recorded.
  doc->Draw(recorder.get(), TRect{0, 0, Width, Height});
  // The recorder stays in FCanvas while the caller owns the list, so it must not keep pointing at
  // a list the caller may free.
  recorder->SetMeta(nullptr);
  FCanvas = std::move(recorder);
  FDocument = std::move(doc);
  return list;
}

}  // namespace vyk
