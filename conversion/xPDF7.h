// TxPDF, the PDF pack with what the conversion services need around it; the outline
// store; the decision-log sinks; PDF pages to image files and the placeholder PDF.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/pdf/PdfPack.h"
#include "platform/rtl/String.h"

namespace conversion {

using platform::String;

class TPdfiumDocument;
class TIcPointerTree;

// ---- log sinks ----

// A bound routine: code and its object. Set when the code's address is 65536 or more.
struct TPdfLogProc {
  void (*Code)(void* Data, const String& target, const String& line) = nullptr;
  void* Data = nullptr;
  bool IsSet() const { return reinterpret_cast<uintptr_t>(Code) >= 65536; }
};

struct TPdfFileWrittenProc {
  void (*Code)(void* Data, const String& fileName) = nullptr;
  void* Data = nullptr;
  bool IsSet() const { return reinterpret_cast<uintptr_t>(Code) >= 65536; }
};

void SetThreadPdfLog(const TPdfLogProc& proc);
void SetProcessPdfLog(const TPdfLogProc& proc);
// The thread's sink when set, else the process-wide one under its lock. A sink's
// platform::Exception is swallowed.
void DeliverPdfLogLine(const String& target, const String& text);

// Per-thread values a host may set; nothing here sets them.
void SetThreadPdfTarget(const String& target);
void SetThreadPdfRequestedFormat(const String& formatName);
void SetThreadPdfFileWritten(const TPdfFileWrittenProc& proc);
// The values as set, for the module's own files.
namespace detail {
const String& ThreadPdfTarget();
const String& ThreadPdfRequestedFormat();
const TPdfFileWrittenProc& ThreadPdfFileWritten();
}  // namespace detail

// ---- TxPDF ----

enum class TPageUnits { dpuMM, dpuInch };
enum class TPDFA_Ver { pdfa_none, pdfa_1b, pdfa_2b, pdfa_2u, pdfa_3b, pdfa_3u };

struct TPDFOutline {
  String Title;
  int32_t Page = 0;
  bool HasTarget = false;
  bool LeftIsNull = false;
  bool TopIsNull = false;
  double Left = 0;
  double Top = 0;
};

class TxPDF : public platform::pdf::TPdfPack {
 public:
  TxPDF();
  ~TxPDF() override;

  // 1 = loaded. A file another program holds open is read through a shared stream.
  int LoadFromFile(const String& FileName, const String& Password);
  int LoadFromFileEx(const String& FileName, const String& Password);
  // Direct access with the same fallback; the shared stream lives as long as its handle.
  int DAOpenFile(const String& InputFileName, const String& Password);
  int DAOpenFileReadOnly(const String& InputFileName, const String& Password);
  int DACloseFile(int FileHandle);
  void SetRenderEx() {}

  // The pack's normalisation; annotations move with the content.
  int NormalizePage(int NormalizeOptions);

  // 1 = written; files with shading patterns go through the second engine first.
  int RenderAsMultipageTIFFToFile(double DPI, const String& PageRanges, int ImageOptions, int OutputOptions,
                                  const String& FileName);
  // Replaces the selected document by a copy whose pages are images only.
  void MakeNonSearchable();
  // The chosen pages of SourceFile, as images, into DestFile.
  bool ExtractFilePagesEx2(const String& SourceFile, const String& Password, const String& DestFile,
                           const String& ExtractPages);

  // 1 = written; page numbers go into the name (see the source for the rules).
  int RenderDocumentToPageNames(double DPI, int StartPage, int EndPage, int Options, const String& BaseName);
  bool SaveToEPS(const String& EPSFileName);
  bool SaveToXPS(const String& XPSFileName);
  void FixProducer();
  String GetFontName();
  int AddFont(const String& FontName);
  bool SetPDFAModeEx(TPDFA_Ver PDFA_Ver, bool NewDocument);
  String LastErrorStr();
  static String PageName(double Width, double Height, TPageUnits Units);
  static String ShadingCopyName();
  // Deletes a copy named by ShadingCopyName, and the name's reservation.
  static void DeleteShadingCopy(const String& CopyName);
  static constexpr std::u16string_view kShadingCopySuffix = u"_shading.pdf";

  String GetVersion();
  void SetVersion(const String& Value);

  // Part of the page-images road.
  int32_t CountWrappedLines(const String& Text, double Width);
  int32_t LimitDpi(int32_t DPI, int64_t PixelLimit);
  int RenderPagesViaBmp(int32_t DPI, int32_t First, int32_t Last, const String& BaseName, const String& ResolvedExt);
  int RenderPageToBmpFile(int32_t DPI, int32_t Page, const String& BmpBaseName);

  const String& LoadedPdf() const { return FLoadedPdf; }

  String ShadingTiffPdf;
  int32_t ShadingTiffPdfiumPages = 0;
  int32_t ShadingTiffRefusedPage = 0;

 private:
  int DAOpenShared(const String& InputFileName, const String& Password, int handle);

  std::vector<int32_t> FShareHandles;
  std::vector<std::unique_ptr<std::vector<uint8_t>>> FShareStreams;
  std::unique_ptr<TPdfiumDocument> FShadingTiffDoc;
  String FLoadedPdf;
};

// Saves the selected document's outline tree and rebuilds it.
class TOutlineStore {
 public:
  explicit TOutlineStore(TxPDF* PDF);
  ~TOutlineStore();
  void Restore();
  int32_t Count() const;

 private:
  TxPDF* FPDF;
  std::unique_ptr<TIcPointerTree> FTree;
};

// Shut-down: frees the outline item handler.
void FinalizeOutlineStore();

// ---- pages to images ----

bool Convert_PDF_to_Image(const String& Source, const String& Target, bool DeleteSource, int32_t MaxPages,
                          int32_t DPI);
void WritePlaceholderPdf(const String& Target, const String& Message, bool AddPage, const String& FontFile);

String ResolveImageExt(const String& Target, const String& Extension);
bool IsDirectImageExt(const String& Extension);
bool CanWriteImageExt(const String& Extension);
bool ConvertImageFile(const String& SourceImage, const String& Target, const String& FallbackExt);
int64_t FileWriteStamp(const String& FileName);
int RenderPagesViaPdfiumBmp(const String& Source, TPdfiumDocument* Doc, int32_t DPI, int32_t First, int32_t Last,
                            const String& BaseName, const String& ResolvedExt, int32_t& FailedPage);
bool RenderPagesViaPdfium(const String& Source, int32_t DPI, int32_t First, int32_t Last, int RenderType,
                          const String& BaseName, int32_t& RefusedPage, TPdfiumDocument* Doc);

// ---- the page-image program ----

// Page images in the formats the renderer writes straight from its pixels (BMP,
// JPEG, PNG, GIF) are rendered by the page-image program when there is one: a
// process linked with only what that road uses (engines/pageimage).
inline constexpr char16_t kPageImageProgramName[] = u"tessivo-pageimage";
// The program to start: the one named here (empty: render in this process), else
// kPageImageProgramName in this program's folder when it is there.
void SetPageImageProgram(const String& path);
void UseDefaultPageImageProgram();
// The program to start now, empty when the pages are rendered in this process.
String PageImageProgram();

enum class TPageImageRun {
  NotStarted,  // the program could not be started
  Done,        // Result holds what the conversion answered
  Broken       // the program ended without a report: a crash or a kill
};
// Convert_PDF_to_Image in the program, without deleting the source. The thread's
// target name, requested format and file-written sink go with it; its decision line
// and written files come back to this thread's sinks, and an error it raised is
// raised here as platform::Exception.
TPageImageRun ConvertInPageImageProgram(const String& Program, const String& Source, const String& Target,
                                        int32_t MaxPages, int32_t DPI, bool& Result);
// The program's main: --report FILE [--target-name NAME] [--requested-format NAME]
// [--note-written] -- SOURCE TARGET MAXPAGES DPI. Answers 0 once the report is written.
int PageImageProgramMain(int argc, char** argv);

// Start-up unit of the module: the process-wide sink's lock and the outline handler.
void InitializePdf7();
void FinalizePdf7();

}  // namespace conversion
