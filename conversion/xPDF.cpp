#include "conversion/xPDF.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <climits>
#include <mutex>
#include <cmath>
#include <cstring>

#include "platform/imaging/ImagePack.h"
#include "platform/rtl/Exception.h"

namespace conversion {

namespace {

using FPDF_InitLibrary_t = void (*)();
using FPDF_DestroyLibrary_t = void (*)();
using FPDF_LoadMemDocument_t = void* (*)(const void*, int, const char*);
using FPDF_CloseDocument_t = void (*)(void*);
using FPDF_GetPageCount_t = int (*)(void*);
using FPDF_LoadPage_t = void* (*)(void*, int);
using FPDF_ClosePage_t = void (*)(void*);
using FPDF_GetPageSizeByIndex_t = int (*)(void*, int, double*, double*);
using FPDF_GetPageDim_t = double (*)(void*);
using FPDFBitmap_Create_t = void* (*)(int, int, int);
using FPDFBitmap_FillRect_t = int (*)(void*, int, int, int, int, unsigned int);
using FPDF_RenderPageBitmap_t = void (*)(void*, void*, int, int, int, int, int, int);
using FPDFBitmap_GetBuffer_t = void* (*)(void*);
using FPDFBitmap_GetStride_t = int (*)(void*);
using FPDFBitmap_Destroy_t = void (*)(void*);
using FPDFPage_GetAnnotCount_t = int (*)(void*);
using FPDFPage_GetAnnot_t = void* (*)(void*, int);
using FPDFPage_CloseAnnot_t = void (*)(void*);
using FPDFAnnot_GetSubtype_t = int (*)(void*);
using FPDFDOC_InitFormFillEnvironment_t = void* (*)(void*, void*);
using FPDFDOC_ExitFormFillEnvironment_t = void (*)(void*);
using FORM_PageHook_t = void (*)(void*, void*);
using FPDF_FFLDraw_t = void (*)(void*, void*, void*, int, int, int, int, int, int);

enum Group { gCore, gNone, gRender, gPageObjects, gTextRenderMode, gProgressive, gAnnots, gForms, gCount };

struct Binding {
  void* library = nullptr;
  bool groups[gCount] = {};
  void* fn[41] = {};
};

struct ExportEntry {
  const char* name;
  Group group;
};

// In the order they are looked up.
constexpr ExportEntry kExports[41] = {
    {"FPDF_InitLibrary", gCore},
    {"FPDF_LoadMemDocument", gCore},
    {"FPDF_CloseDocument", gCore},
    {"FPDF_GetPageCount", gCore},
    {"FPDF_LoadPage", gCore},
    {"FPDF_ClosePage", gCore},
    {"FPDFText_LoadPage", gCore},
    {"FPDFText_ClosePage", gCore},
    {"FPDFText_CountChars", gCore},
    {"FPDFText_GetText", gCore},
    {"FPDF_DestroyLibrary", gNone},
    {"FPDFText_GetUnicode", gNone},
    {"FPDF_GetPageSizeByIndex", gNone},
    {"FPDF_GetPageWidth", gRender},
    {"FPDF_GetPageHeight", gRender},
    {"FPDFBitmap_Create", gRender},
    {"FPDFBitmap_FillRect", gRender},
    {"FPDF_RenderPageBitmap", gRender},
    {"FPDFBitmap_GetBuffer", gRender},
    {"FPDFBitmap_GetStride", gRender},
    {"FPDFBitmap_Destroy", gRender},
    {"FPDFPage_CountObjects", gPageObjects},
    {"FPDFPage_GetObject", gPageObjects},
    {"FPDFPageObj_GetType", gPageObjects},
    {"FPDFFormObj_CountObjects", gPageObjects},
    {"FPDFFormObj_GetObject", gPageObjects},
    {"FPDFPath_CountSegments", gPageObjects},
    {"FPDFTextObj_GetTextRenderMode", gTextRenderMode},
    {"FPDFTextObj_SetTextRenderMode", gTextRenderMode},
    {"FPDF_RenderPageBitmap_Start", gProgressive},
    {"FPDF_RenderPage_Continue", gProgressive},
    {"FPDF_RenderPage_Close", gProgressive},
    {"FPDFPage_GetAnnotCount", gAnnots},
    {"FPDFPage_GetAnnot", gAnnots},
    {"FPDFPage_CloseAnnot", gAnnots},
    {"FPDFAnnot_GetSubtype", gAnnots},
    {"FPDFDOC_InitFormFillEnvironment", gForms},
    {"FPDFDOC_ExitFormFillEnvironment", gForms},
    {"FORM_OnAfterLoadPage", gForms},
    {"FORM_OnBeforeClosePage", gForms},
    {"FPDF_FFLDraw", gForms},
};

enum Fn {
  fInitLibrary, fLoadMemDocument, fCloseDocument, fGetPageCount, fLoadPage, fClosePage, fTextLoadPage,
  fTextClosePage, fTextCountChars, fTextGetText, fDestroyLibrary, fTextGetUnicode, fGetPageSizeByIndex,
  fGetPageWidth, fGetPageHeight, fBitmapCreate, fBitmapFillRect, fRenderPageBitmap, fBitmapGetBuffer,
  fBitmapGetStride, fBitmapDestroy, fPageCountObjects, fPageGetObject, fPageObjGetType, fFormObjCountObjects,
  fFormObjGetObject, fPathCountSegments, fTextObjGetMode, fTextObjSetMode, fRenderStart, fRenderContinue,
  fRenderClose, fGetAnnotCount, fGetAnnot, fCloseAnnot, fAnnotGetSubtype, fInitFormFill, fExitFormFill,
  fOnAfterLoadPage, fOnBeforeClosePage, fFFLDraw,
};

void LookUpExports(Binding& b) {
  for (bool& g : b.groups) g = true;
  for (int i = 0; i < 41; ++i) {
    b.fn[i] = dlsym(b.library, kExports[i].name);
    if (b.fn[i] == nullptr) b.groups[kExports[i].group] = false;
  }
}

// Process-wide; set up on first use, which the once flag serialises.
Binding gBinding;
bool gBoundFromLibrary = false;
std::atomic<int32_t> gLoads{0};
std::atomic<int32_t> gOpenNow{0};
std::atomic<int32_t> gReparses{0};

template <typename F>
F Call(Fn f) {
  return reinterpret_cast<F>(gBinding.fn[f]);
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string ProgramFile() {
  // A path of up to 32768 bytes; a truncated answer counts as none.
  std::vector<char> buffer(32768);
  const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
  if (n <= 0 || static_cast<size_t>(n) >= buffer.size()) return {};
  return std::string(buffer.data(), static_cast<size_t>(n));
}

std::string RunningModuleFile() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&BindPdfium), &info) == 0 || info.dli_fname == nullptr) return {};
  char resolved[PATH_MAX];
  if (realpath(info.dli_fname, resolved) == nullptr) return {};
  return resolved;
}

bool SameTextAscii(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

bool DoBind() {
  const std::string program = ProgramFile();
  const std::string programFolder = FolderOf(program);
  const std::string module = RunningModuleFile();
  const bool inLibrary = !module.empty() && module != program;
  gBoundFromLibrary = inLibrary;
  void* lib = nullptr;
  if (inLibrary) {
    const std::string folder = FolderOf(module);
    if (!folder.empty() && !SameTextAscii(folder, programFolder))
      lib = dlopen((folder + kPdfiumLibraryName).c_str(), RTLD_NOW | RTLD_LOCAL);
  }
  if (lib == nullptr && !programFolder.empty())
    lib = dlopen((programFolder + kPdfiumLibraryName).c_str(), RTLD_NOW | RTLD_LOCAL);
  // Last the system's search order, by the bare name.
  if (lib == nullptr) lib = dlopen(kPdfiumLibraryName, RTLD_NOW | RTLD_LOCAL);
  if (lib == nullptr) return false;
  gBinding.library = lib;
  LookUpExports(gBinding);
  if (!gBinding.groups[gCore]) {
    dlclose(lib);
    gBinding = Binding{};
    return false;
  }
  Call<FPDF_InitLibrary_t>(fInitLibrary)();
  return true;
}

std::once_flag gBindOnce;

void* LoadPage(void* doc, int32_t index) { return Call<FPDF_LoadPage_t>(fLoadPage)(doc, index); }

// Steps shared by the document's pages and the one-shot renderer.
bool RenderLoadedPage(void* doc, int32_t APage, int32_t ADPI, std::unique_ptr<platform::imaging::TBitmap24>& ABmp,
                      bool AWithAnnots, bool& formUsed) {
  formUsed = false;
  if (ADPI < 1) ADPI = 150;
  void* page = LoadPage(doc, APage - 1);
  if (page == nullptr) return false;
  bool ok = false;
  void* bitmap = nullptr;
  void* form = nullptr;
  const double wPt = Call<FPDF_GetPageDim_t>(fGetPageWidth)(page);
  const double hPt = Call<FPDF_GetPageDim_t>(fGetPageHeight)(page);
  if (wPt > 0 && hPt > 0) {
    const int32_t w = detail::PixelsForPoints(wPt, ADPI);
    const int32_t h = detail::PixelsForPoints(hPt, ADPI);
    if (w >= 1 && h >= 1) bitmap = Call<FPDFBitmap_Create_t>(fBitmapCreate)(w, h, 1);
    if (bitmap != nullptr) {
      int flags = 0;
      if (AWithAnnots) flags = SetUpPageForms(doc, page, form, false);
      Call<FPDFBitmap_FillRect_t>(fBitmapFillRect)(bitmap, 0, 0, w, h, 0xFFFFFFFFu);
      Call<FPDF_RenderPageBitmap_t>(fRenderPageBitmap)(bitmap, page, 0, 0, w, h, 0, flags);
      if (form != nullptr) Call<FPDF_FFLDraw_t>(fFFLDraw)(form, bitmap, page, 0, 0, w, h, 0, flags);
      auto* buffer = static_cast<const uint8_t*>(Call<FPDFBitmap_GetBuffer_t>(fBitmapGetBuffer)(bitmap));
      const int stride = Call<FPDFBitmap_GetStride_t>(fBitmapGetStride)(bitmap);
      if (buffer != nullptr && stride >= 1) {
        try {
          auto out = std::make_unique<platform::imaging::TBitmap24>(w, h);
          // Rows addressed through the scan-line step, so either row order fills right.
          uint8_t* first = out->ScanLine(0);
          const ptrdiff_t step = h > 1 ? out->ScanLine(1) - first : 0;
          for (int32_t y = 0; y < h; ++y) {
            const uint8_t* src = buffer + static_cast<size_t>(y) * static_cast<size_t>(stride);
            uint8_t* dst = first + step * y;
            int32_t x = 0;
            for (; x + 4 <= w; x += 4, src += 16, dst += 12) {
              std::memcpy(dst, src, 3);
              std::memcpy(dst + 3, src + 4, 3);
              std::memcpy(dst + 6, src + 8, 3);
              std::memcpy(dst + 9, src + 12, 3);
            }
            for (; x < w; ++x, src += 4, dst += 3) std::memcpy(dst, src, 3);
          }
          ABmp = std::move(out);
          ok = true;
        } catch (const std::bad_alloc&) {
          ABmp.reset();
        }
      }
    }
  }
  if (bitmap != nullptr) Call<FPDFBitmap_Destroy_t>(fBitmapDestroy)(bitmap);
  if (form != nullptr) Call<FORM_PageHook_t>(fOnBeforeClosePage)(page, form);
  Call<FPDF_ClosePage_t>(fClosePage)(page);
  if (form != nullptr) {
    Call<FPDFDOC_ExitFormFillEnvironment_t>(fExitFormFill)(form);
    formUsed = true;
  }
  return ok;
}

}  // namespace

TPdfiumGroups ProbePdfiumLibrary(const std::string& path) {
  TPdfiumGroups g;
  Binding b;
  b.library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (b.library == nullptr) return g;
  LookUpExports(b);
  g.Core = b.groups[gCore];
  g.Render = b.groups[gRender];
  g.PageObjects = b.groups[gPageObjects];
  g.TextRenderMode = b.groups[gTextRenderMode];
  g.Progressive = b.groups[gProgressive];
  g.Annotations = b.groups[gAnnots];
  g.Forms = b.groups[gForms];
  g.PageSizeByIndex = b.fn[fGetPageSizeByIndex] != nullptr;
  dlclose(b.library);
  return g;
}

bool BindPdfium() {
  // Tried once per process: a failed binding is not retried.
  std::call_once(gBindOnce, [] { DoBind(); });
  return gBinding.groups[gCore] && gBinding.library != nullptr;
}

bool PdfiumAvailable() { return BindPdfium() && gBinding.groups[gRender]; }

void UnbindPdfium() {
  if (gBinding.library == nullptr || gBoundFromLibrary) return;
  if (gBinding.fn[fDestroyLibrary] != nullptr) Call<FPDF_DestroyLibrary_t>(fDestroyLibrary)();
  dlclose(gBinding.library);
  // The tried flag stays: no second binding in this process.
  gBinding = Binding{};
}

namespace detail {
int32_t PixelsForPoints(double points, int32_t dpi) {
  const double pixels = std::nearbyint(points * dpi / 72.0);  // default rounding: halves to even
  // A size past 32 bits cannot be a bitmap: 0 makes the page answer false.
  if (!(pixels >= 0 && pixels <= static_cast<double>(INT32_MAX))) return 0;
  return static_cast<int32_t>(pixels);
}
}  // namespace detail

void* LoadPdfiumMemDocument(const String& fileName, std::vector<uint8_t>& data) {
  data.clear();
  if (!BindPdfium()) return nullptr;
  const std::string name = platform::StringToUtf8(fileName);
  const int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st {};
  // Files of 2 GiB or more are refused before reading: the engine takes an int size.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size >= (int64_t{1} << 31)) {
    close(fd);
    return nullptr;
  }
  try {
    data.resize(static_cast<size_t>(st.st_size));
  } catch (const std::bad_alloc&) {
    close(fd);
    data.clear();
    return nullptr;
  }
  size_t got = 0;
  while (got < data.size()) {
    const ssize_t n = read(fd, data.data() + got, data.size() - got);
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  close(fd);
  data.resize(got);
  if (data.empty()) return nullptr;
  return Call<FPDF_LoadMemDocument_t>(fLoadMemDocument)(data.data(), static_cast<int>(data.size()), nullptr);
}

int SetUpPageForms(void* doc, void* page, void*& formHandle, bool force) {
  formHandle = nullptr;
  (void)force;  // form drawing is always on
  if (!gBinding.groups[gAnnots]) return 0;
  const int count = Call<FPDFPage_GetAnnotCount_t>(fGetAnnotCount)(page);
  if (count <= 0) return 0;
  if (!gBinding.groups[gForms]) return 1;
  bool widget = false;
  for (int i = 0; i < count && !widget; ++i) {
    void* annot = Call<FPDFPage_GetAnnot_t>(fGetAnnot)(page, i);
    if (annot == nullptr) continue;
    widget = Call<FPDFAnnot_GetSubtype_t>(fAnnotGetSubtype)(annot) == 20;
    Call<FPDFPage_CloseAnnot_t>(fCloseAnnot)(annot);
  }
  if (widget) {
    // The published form-fill record: 1032 bytes, version first, no callbacks.
    alignas(8) unsigned char info[1032];
    std::memset(info, 0, sizeof info);
    int version = 2;
    std::memcpy(info, &version, sizeof version);
    formHandle = Call<FPDFDOC_InitFormFillEnvironment_t>(fInitFormFill)(doc, info);
    if (formHandle == nullptr) {
      std::memset(info, 0, sizeof info);
      version = 1;
      std::memcpy(info, &version, sizeof version);
      formHandle = Call<FPDFDOC_InitFormFillEnvironment_t>(fInitFormFill)(doc, info);
    }
    if (formHandle != nullptr) Call<FORM_PageHook_t>(fOnAfterLoadPage)(page, formHandle);
  }
  return 1;
}

bool RenderPdfiumFilePage(const String& fileName, int32_t page, int32_t dpi,
                          std::unique_ptr<platform::imaging::TBitmap24>& bmp, bool withAnnots) {
  bmp.reset();
  if (!PdfiumAvailable()) return false;
  std::vector<uint8_t> data;
  void* doc = LoadPdfiumMemDocument(fileName, data);
  if (doc == nullptr) return false;
  bool ok = false;
  if (page >= 1 && page <= Call<FPDF_GetPageCount_t>(fGetPageCount)(doc)) {
    bool formUsed = false;
    ok = RenderLoadedPage(doc, page, dpi, bmp, withAnnots, formUsed);
  }
  Call<FPDF_CloseDocument_t>(fCloseDocument)(doc);
  return ok;
}

// ---- TPdfiumDocument ----

TPdfiumDocument::~TPdfiumDocument() { Close(); }

bool TPdfiumDocument::Open(const String& AFileName) {
  if (FDoc != nullptr && platform::SameText(AFileName, FFileName)) return true;
  Close();
  if (!PdfiumAvailable()) return false;
  try {
    FDoc = LoadPdfiumMemDocument(AFileName, FData);
    if (FDoc == nullptr) {
      FData.clear();
      return false;
    }
    ++gLoads;
    ++gOpenNow;
    FFileName = AFileName;
    FPageCount = Call<FPDF_GetPageCount_t>(fGetPageCount)(FDoc);
    return true;
  } catch (const platform::Exception&) {
    Close();
    return false;
  }
}

void TPdfiumDocument::Close() {
  void* doc = FDoc;
  FDoc = nullptr;
  if (doc != nullptr) {
    --gOpenNow;
    try {
      Call<FPDF_CloseDocument_t>(fCloseDocument)(doc);
    } catch (...) {
    }
  }
  FData.clear();
  FFileName.clear();
  FPageCount = 0;
  FFormSeen = false;
}

bool TPdfiumDocument::Reparse() {
  FFormSeen = false;
  if (FDoc != nullptr) {
    try {
      Call<FPDF_CloseDocument_t>(fCloseDocument)(FDoc);
    } catch (...) {
    }
    FDoc = nullptr;
  }
  if (!FData.empty()) {
    try {
      FDoc = Call<FPDF_LoadMemDocument_t>(fLoadMemDocument)(FData.data(), static_cast<int>(FData.size()), nullptr);
    } catch (...) {
      FDoc = nullptr;
    }
  }
  if (FDoc != nullptr) {
    ++gReparses;
    return true;
  }
  --gOpenNow;
  FData.clear();
  FFileName.clear();
  FPageCount = 0;
  return false;
}

bool TPdfiumDocument::RenderPage(int32_t APage, int32_t ADPI, std::unique_ptr<platform::imaging::TBitmap24>& ABmp,
                                 bool AWithAnnots) {
  ABmp.reset();
  if (FDoc == nullptr || APage < 1 || APage > FPageCount) return false;
  if (FFormSeen && !Reparse()) return false;
  bool formUsed = false;
  const bool ok = RenderLoadedPage(FDoc, APage, ADPI, ABmp, AWithAnnots, formUsed);
  // A page drawn with a form-fill environment leaves form state behind: reload before the next.
  if (formUsed) FFormSeen = true;
  return ok;
}

bool TPdfiumDocument::PageSizePt(int32_t APage, double& AWidthPt, double& AHeightPt) {
  AWidthPt = 0;
  AHeightPt = 0;
  if (FDoc == nullptr || APage < 1 || APage > FPageCount || gBinding.fn[fGetPageSizeByIndex] == nullptr) return false;
  if (Call<FPDF_GetPageSizeByIndex_t>(fGetPageSizeByIndex)(FDoc, APage - 1, &AWidthPt, &AHeightPt) == 0) return false;
  return AWidthPt > 0 && AHeightPt > 0;
}

int32_t TPdfiumDocument::Loads() { return gLoads.load(); }
int32_t TPdfiumDocument::OpenNow() { return gOpenNow.load(); }
int32_t TPdfiumDocument::Reparses() { return gReparses.load(); }

}  // namespace conversion
