// TPDFPage: one page of a TPDFDocument, reading side. It measures its media box in CSS
// pixels, maps PDF user space onto them (96/72, the Y axis flipped, /Rotate about the
// page centre), joins its content streams and writes itself as a doc-section and a
// "part pdfpage" container holding an SVG drawing, or as plain text. The drawing comes
// from the content interpreter behind PdfContentInterpreter, the content processor
// unless a test puts another in its place.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "vyk/htcanvas/MatrixData.h"
#include "vyk/htoffice/OfficeDocument.h"
#include "vyk/htoffice/pdf/PDFHtmlBuffer.h"
#include "vyk/htoffice/pdf/PDFObject.h"

namespace vyk {

class THtPDFCanvas;
class TPDFArray;
class TPDFDictionary;
class TPDFDocument;
class TPDFPage;
class TPDFStreamObject;

// The width and height of a page without a usable media box: A4 at 96 pixels an inch.
inline constexpr float kPdfDefaultPageWidth = 793.7f;
inline constexpr float kPdfDefaultPageHeight = 1122.5f;
// PDF points to CSS pixels, as the page matrix holds it (not exactly 4/3).
inline constexpr float kPdfPointToPixel = 1.333333f;
// The joined content of one page: more is left out with a page warning, so that a
// Contents array naming one big stream many times cannot fill memory.
inline constexpr size_t kPdfMaxPageContent = size_t{128} << 20;

// A page dictionary's page index is kept in its generation field: -1 once a page is
// made for it, its place in the page tree after the walk.
inline int32_t PdfPageIndexOf(const TPDFObject& PageDict) { return static_cast<int32_t>(PageDict.FGenNum); }
inline void PdfSetPageIndex(TPDFObject& PageDict, int32_t Index) { PageDict.FGenNum = static_cast<uint32_t>(Index); }

// What the content interpreter draws: SVG elements (HTML mode) and text.
struct TPDFPageDrawing {
  bool HtmlMode = true;
  TPDFHtmlBuffer Svg{8192};
  TFastString Text{8192};
  // Form fields and free text: HTML that goes after the page's svg.
  TFastString Html{256};
};

// Runs a page's content bytes with its resources and the initial matrix into Drawing;
// raises what the content makes it raise. None draws nothing.
using TPDFContentInterpreter = void (*)(TPDFPage& Page, const THtBytes& Content, TPDFDictionary* Resources,
                                        const THtMatrixData& Matrix, TPDFPageDrawing& Drawing);
extern TPDFContentInterpreter PdfContentInterpreter;

class TPDFPage : public TOfficeObject {
 public:
  // Measures the page; PageDict's page index becomes -1.
  TPDFPage(TPDFDocument* ADocument, TPDFDictionary* APageDict);
  ~TPDFPage() override;

  // The page's HTML block, written by WritePageHTML.
  String GetHTML() override;
  String GetContentHTML() override { return {}; }
  // The page's text, taken in PDF user space.
  String AsText(const THtTextCallback& OnText) override;
  THtOfficeDocument* GetDocument() override;

  // The page's Resources, else its parent's; never a grandparent's.
  TPDFDictionary* GetResources() const;
  // The content streams' decoded bytes joined, each after one blank when there are
  // several.
  void LoadContentData();
  // Lets the content streams, and the forms the page drew, drop their decoded data
  // (they decode again when asked).
  void ReleaseContentData();
  // The forms alone: their bytes are not needed once the page's items are made.
  void ReleaseDecodedForms();
  // A form whose content the page's run decoded; released with the page's content.
  void NoteDecodedForm(TPDFStreamObject* Form) { FDecodedForms.push_back(Form); }
  // A picture the page's run made from a stream that can read its bytes again; let go
  // (with its picture bytes) once the page is drawn, and made again on a later page
  // that draws it: a document of many pictures does not hold them all.
  void NoteMadeImage(TPDFStreamObject* Image) { FMadeImages.push_back(Image); }
  void ReleaseMadeImages();
  // The svg element of the page's drawing. Content that cannot be interpreted leaves
  // the drawing empty with a page warning; fatal exceptions pass.
  void WriteSVG(TPDFHtmlBuffer& Builder);
  void WriteSVG(TFastString& Builder);
  // The doc-section and the page's container with its drawing.
  void WritePageHTML(TPDFHtmlBuffer& Builder);
  // The same in UTF-16, held to Builder's length limit.
  void WritePageHTML(TFastString& Builder);

  // --- export: a page the library writes ---
  // /Annots: a Link annotation with a URI action for each of the canvas's links whose
  // target is a safe address (SafeHref); script and file addresses are left out.
  void WriteLinkAnnots();
  // The resources' /Shading: "B" and its index for each brush the canvas filled with,
  // in RGB, or in CMYK when the canvas's colour conversion gives both colours.
  void WriteShadings();
  // What the page is drawn on; only on an export document's pages.
  std::unique_ptr<THtPDFCanvas> Canvas;

  TPDFDocument* Document;
  // The usable media box of the page or its parent, or null.
  TPDFArray* MediaBox = nullptr;
  TPDFDictionary* PageDict;
  // A stream, an array of streams, or null.
  TPDFObject* Contents = nullptr;
  int32_t PageIndex = -1;
  // The joined content while the page is interpreted; empty otherwise.
  THtBytes ContentData;
  // The forms decoded while the page ran, until ReleaseContentData.
  std::vector<TPDFStreamObject*> FDecodedForms;
  std::vector<TPDFStreamObject*> FMadeImages;
  // Degrees, from 0 to 359.
  int32_t Rotate = 0;
  THtMatrixData PageMatrix;
  // HTML the page output puts after the page; the first one also answers the picture
  // name "page<n>".
  String TrailingHTML[2];

 private:
  // Interprets the content into Drawing under the guard WriteSVG describes.
  void Interpret(const THtMatrixData& Matrix, TPDFPageDrawing& Drawing);
};

}  // namespace vyk
