// The second render engine, bound at run time by its export names once per process,
// and TPdfiumDocument, a whole PDF file held in memory and rendered page by page.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/String.h"

namespace platform::imaging {
class TBitmap24;
}

namespace conversion {

using platform::String;

// The engine's library file, looked for beside the running module and the program.
inline constexpr const char* kPdfiumLibraryName = "PDFium64.dll";

// Which groups of exports a library offers; a group counts only when complete.
struct TPdfiumGroups {
  bool Core = false;
  bool Render = false;
  bool PageObjects = false;
  bool TextRenderMode = false;
  bool Progressive = false;
  bool Annotations = false;
  bool Forms = false;
  bool PageSizeByIndex = false;
};

// Looks up every export of the library at `path` and answers the group flags, then
// unloads it; the process-wide binding is not touched. For checking a library.
TPdfiumGroups ProbePdfiumLibrary(const std::string& path);

bool BindPdfium();
bool PdfiumAvailable();
// Shut-down: destroys and unloads the library when bound from a program.
void UnbindPdfium();

// A document handle or none; `data` holds the file (emptied first).
void* LoadPdfiumMemDocument(const String& fileName, std::vector<uint8_t>& data);

// Opens, renders one page and closes. Answers false with no bitmap when it cannot.
bool RenderPdfiumFilePage(const String& fileName, int32_t page, int32_t dpi,
                          std::unique_ptr<platform::imaging::TBitmap24>& bmp, bool withAnnots);

// Render flags for a page: 1 when it has annotations, else 0; `formHandle` is set
// when a widget needs a form-fill environment.
int SetUpPageForms(void* doc, void* page, void*& formHandle, bool force);

class TPdfiumDocument {
 public:
  TPdfiumDocument() = default;
  virtual ~TPdfiumDocument();
  TPdfiumDocument(const TPdfiumDocument&) = delete;
  TPdfiumDocument& operator=(const TPdfiumDocument&) = delete;

  bool Open(const String& AFileName);
  void Close();
  bool IsOpen() const { return FDoc != nullptr; }
  virtual bool RenderPage(int32_t APage, int32_t ADPI, std::unique_ptr<platform::imaging::TBitmap24>& ABmp,
                          bool AWithAnnots);
  bool PageSizePt(int32_t APage, double& AWidthPt, double& AHeightPt);
  bool Reparse();

  void* Handle() const { return FDoc; }
  const String& FileName() const { return FFileName; }
  int32_t PageCount() const { return FPageCount; }

  static int32_t Loads();
  static int32_t OpenNow();
  static int32_t Reparses();

 private:
  String FFileName;
  std::vector<uint8_t> FData;
  void* FDoc = nullptr;
  int32_t FPageCount = 0;
  bool FFormSeen = false;
};

namespace detail {
// The pixel size of a page of w x h points at dpi: rounded, halves to even.
int32_t PixelsForPoints(double points, int32_t dpi);
}  // namespace detail

}  // namespace conversion
