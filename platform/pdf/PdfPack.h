// The PDF pack: a set of PDF documents, one selected, with loading and result codes,
// page rendering (poppler), page operations and document information (qpdf), and
// drawing of images and text onto pages (cairo's PDF surface, laid over the page).
//
// Result codes: 1 is success; failures answer 0 and set LastErrorCode (401 cannot
// open the input, 402/403 output, 404 wrong password, 409 damaged file, a page that
// cannot be drawn included, 412 a page outside the document).
// Coordinates are points with the origin at the bottom left of the page.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform::pdf {

// Render types of the rendering operations.
enum TRenderType : int {
  rtBmp = 0,
  rtJpeg = 1,
  rtWmf = 2,
  rtEmf = 3,
  rtEps = 4,
  rtPng = 5,
  rtGif = 6,
  rtTiff = 7,
  rtEmfPlus = 8,
};

class TPdfPack {
 public:
  TPdfPack();
  virtual ~TPdfPack();
  TPdfPack(const TPdfPack&) = delete;
  TPdfPack& operator=(const TPdfPack&) = delete;

  int LastErrorCode() const { return FLastError; }
  static constexpr int kErrorOutput = 403;
  static constexpr int kErrorDamaged = 409;
  static constexpr int kErrorPageRange = 412;

  // ---- documents ----
  // The pack opens files denying writers: a file open for writing anywhere is refused
  // with 401, a missing one with 411. The loaded document is added and selected.
  int LoadFromFile(const std::string& fileName, const std::string& password);
  int LoadFromStream(const std::vector<uint8_t>& bytes, const std::string& password);
  // Direct access: a document opened for reading beside the loaded ones, known by a
  // handle (0 = failed); it is neither selected nor counted among the documents.
  int DAOpenFile(const std::string& fileName, const std::string& password);
  int DAOpenFileReadOnly(const std::string& fileName, const std::string& password);
  int DAOpenFromStream(const std::vector<uint8_t>& bytes, const std::string& password);
  int DACloseFile(int fileHandle);
  int DAGetPageCount(int fileHandle);

  // A new document with one blank Letter page; answers its id and selects it.
  int NewDocument();
  int SelectedDocument() const { return FSelected; }
  int SelectDocument(int documentId);
  int RemoveDocument(int documentId);
  int DocumentCount() const { return static_cast<int>(FDocs.size()); }
  int SaveToFile(const std::string& fileName);
  // Information entries: 0 version, 1 author, 2 title, 3 subject, 4 keywords,
  // 5 creator, 6 producer.
  std::string GetInformation(int key);
  int SetInformation(int key, const std::string& value);

  // ---- pages of the selected document ----
  int PageCount();
  int SelectPage(int page);
  int SelectedPage();
  double PageWidth();
  double PageHeight();
  int PageRotation();
  int SetPageDimensions(double width, double height);
  // Adds a blank page of the selected page's size at the end and selects it;
  // answers the new page count.
  int NewPage();
  int DeletePages(int startPage, int pageCount);
  // Appends the pages of another document to the selected one, in the order the range
  // text gives them ("2-3,1", "^0" for the last page; PageRanges.h). 0 and error 412
  // when an item is not a number or names a page the source lacks.
  int CopyPageRanges(int sourceDocumentId, const std::string& ranges);

  // ---- rendering ----
  // 1 written, 2 the file cannot be created, 0 other failures. WMF, EMF and EMF Plus
  // pages hold the page as one bitmap at dpi (a WMF at most 32767 pixels a side).
  int RenderPageToFile(double dpi, int page, int options, const std::string& fileName);
  // Pages go where "%p" stands, else before the first occurrence of the extension.
  int RenderDocumentToFile(double dpi, int startPage, int endPage, int options, const std::string& fileName);
  // BMP, WMF, EMF and EMF Plus.
  int RenderPageToStream(double dpi, int page, int options, std::vector<uint8_t>& stream);
  // ImageOptions 0 colour (24-bit LZW), 1 black and white (1-bit Group 4). The pages
  // of the range text (PageRanges.h) that the document has, in that order; error 412
  // when an item is not a number or no page is left.
  int RenderAsMultipageTIFFToFile(double dpi, const std::string& pageRanges, int imageOptions, int outputOptions,
                                  const std::string& fileName);

  // ---- drawing on the selected page ----
  int AddImageFromStream(const std::vector<uint8_t>& bytes, int options);
  int SelectImage(int imageId);
  double ImageWidth();
  double ImageHeight();
  // Left and top of the image's box; the box goes down from top.
  int DrawImage(double left, double top, double width, double height);
  // Standard fonts: 0 Courier, 4 Helvetica, 12 Symbol, 13 ZapfDingbats (and their
  // styles between); answers the font id.
  int AddStandardFont(int standardFont);
  int AddTrueTypeFont(const std::string& fontName, int embed);
  int AddTrueTypeFontFromFile(const std::string& fileName);
  int SelectFont(int fontId);
  std::string FontName();
  int SetTextAlign(int align);  // 0 left, 1 centre, 2 right
  int SetTextSize(double size);
  double TextSize() const { return FTextSize; }
  double GetTextWidth(const std::string& text);
  int DrawText(double x, double y, const std::string& text);
  // Wraps at blanks to width; the first line's baseline is at y.
  int DrawWrappedText(double x, double y, double width, const std::string& text);

  // ---- outlines of the selected document (ids from 1; 0 = none) ----
  int GetFirstOutline();
  int GetFirstChildOutline(int outlineId);
  int GetNextOutline(int outlineId);
  std::string OutlineTitle(int outlineId);
  // The destination's page, 0 when it has none in this document.
  int GetOutlinePage(int outlineId);
  // Non-zero when the destination is an /XYZ one; fills its position.
  int GetOutlineDestinationXYZ(int outlineId, bool& leftIsNull, bool& topIsNull, double& left, double& top);
  // A new last child of the parent (0: top level) going to the page at the position.
  int NewOutline(int parentId, const std::string& title, int page, double position);
  int SetOutlineDestinationXYZ(int outlineId, bool leftIsNull, bool topIsNull, double left, double top);
  int OutlineCount();

  // Adds a metafile (EMF or WMF) as a picture of the selected document and selects it:
  // DrawImage draws it as vector drawing with its text kept as text. Its size is in
  // points. 0 when the bytes do not play, or no player is set (PdfPackMetafile.h).
  int ImportEMFFromStream(const std::vector<uint8_t>& stream, int fontOptions, int paintOptions);
  // From then on every document is saved as PDF/A: 2 (PDF/A-1b), 201 (2b), 202 (2u),
  // 301 and 302 (3b), 303 (3u). 0 for other modes and when Ghostscript or the sRGB
  // profile is missing. A save that cannot make the PDF/A file answers 0 (403).
  int SetPDFAMode(int mode);

  // ---- page boxes ----
  // Box types: 1 media, 2 crop, 3 bleed, 4 trim, 5 art (each falling back as the
  // format says). Dimensions: 0 left, 1 top, 2 width, 3 height, 4 right, 5 bottom,
  // in the pack's coordinates (origin 0: bottom left; only that origin is kept).
  double GetPageBox(int boxType, int dimension);
  int SetOrigin(int origin);
  int Origin() const { return FOrigin; }
  // Moves the selected page's content so that its crop box starts at 0, 0 and makes
  // that box the media box. Annotations stay where they are.
  int NormalizePage(int normalizeOptions);

  struct Doc;
  // The selected document's object model, for helpers that work below the
  // operations (none when no document is selected).
  Doc* SelectedDocumentObject() { return Selected(); }

 protected:
  Doc* Selected();

 private:
  int Fail(int code);
  int AddDoc(std::unique_ptr<Doc> doc);
  // Takes the bytes over: the document keeps them for as long as it lives.
  std::unique_ptr<Doc> ParseDoc(std::string bytes, const std::string& password);
  int LoadBytes(std::string bytes, const std::string& password);
  int OpenBytes(std::string bytes, const std::string& password);
  bool RenderToBitmapFile(Doc& doc, double dpi, int page, int options, const std::string& fileName, int& result);
  int DrawOverlay(const std::vector<uint8_t>& pdf);

  std::vector<std::unique_ptr<Doc>> FDocs;
  std::vector<std::unique_ptr<Doc>> FDirect;
  int FNextHandle = 1;
  int FSelected = 0;
  int FNextId = 1;
  int FLastError = 0;
  int FOrigin = 0;
  int FPdfAMode = 0;
  double FTextSize = 12;
  int FTextAlign = 0;
  int FSelectedFont = 0;
  int FSelectedImage = 0;
  struct Font {
    std::string family;
    std::string fileName;
    bool bold = false;
    bool italic = false;
  };
  std::vector<Font> FFonts;
};

}  // namespace platform::pdf
