#include "conversion/xPDF7.h"

#include <unistd.h>

#include <climits>
#include <clocale>
#include <cmath>
#include <mutex>

#include "base/SrcShareRead.h"
#include "base/Tokens.h"
#include "base/xFileUtil.h"
#include "conversion/ItemContainers/IcPointerTree.h"
#include "conversion/ItemContainers/ItemHandler.h"
#include "conversion/PdfAnnotShift.h"
#include "conversion/xPDF.h"
#include "conversion/xPdfEngine.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/NumberFormat.h"

namespace conversion {

using platform::AsciiToString;
using platform::StringToUtf8;
using platform::Utf8ToString;

// ---- sinks ----

namespace {

thread_local TPdfLogProc tThreadLog;
thread_local String tThreadTarget;
thread_local String tThreadFormat;
thread_local TPdfFileWrittenProc tThreadFileWritten;

TPdfLogProc gProcessLog;
std::mutex* gProcessLogLock = nullptr;  // made at start-up, deleted at shut-down

void CallSink(const TPdfLogProc& proc, const String& target, const String& text) {
  try {
    proc.Code(proc.Data, target, text);
  } catch (const platform::Exception&) {
  }
}

}  // namespace

void SetThreadPdfLog(const TPdfLogProc& proc) { tThreadLog = proc; }

void SetProcessPdfLog(const TPdfLogProc& proc) {
  if (gProcessLogLock != nullptr) {
    std::lock_guard<std::mutex> guard(*gProcessLogLock);
    gProcessLog = proc;
  } else {
    gProcessLog = proc;
  }
}

void DeliverPdfLogLine(const String& target, const String& text) {
  if (tThreadLog.IsSet()) {
    CallSink(tThreadLog, target, text);
    return;
  }
  if (gProcessLogLock == nullptr) return;
  std::lock_guard<std::mutex> guard(*gProcessLogLock);
  if (gProcessLog.IsSet()) CallSink(gProcessLog, target, text);
}

void SetThreadPdfTarget(const String& target) { tThreadTarget = target; }
void SetThreadPdfRequestedFormat(const String& formatName) { tThreadFormat = formatName; }
void SetThreadPdfFileWritten(const TPdfFileWrittenProc& proc) { tThreadFileWritten = proc; }

namespace detail {
const String& ThreadPdfTarget() { return tThreadTarget; }
const String& ThreadPdfRequestedFormat() { return tThreadFormat; }
const TPdfFileWrittenProc& ThreadPdfFileWritten() { return tThreadFileWritten; }
}  // namespace detail

// ---- TxPDF ----

TxPDF::TxPDF() = default;

TxPDF::~TxPDF() = default;

int TxPDF::LoadFromFile(const String& FileName, const String& Password) {
  FLoadedPdf.clear();
  const std::string pw = StringToUtf8(Password);
  int result = TPdfPack::LoadFromFile(StringToUtf8(FileName), pw);
  if (result != 1 && base::CanShareRead(FileName)) {
    // Another program holds the file open for writing: read it through a stream
    // that shares access with everyone.
    try {
      result = LoadFromStream(base::ReadFileBytes(FileName), pw);
    } catch (const platform::Exception&) {
    }
  }
  if (result == 1) FLoadedPdf = FileName;
  return result;
}

int TxPDF::DAOpenShared(const String& InputFileName, const String& Password, int handle) {
  if (handle != 0 || !base::CanShareRead(InputFileName)) return handle;
  auto stream = std::make_unique<std::vector<uint8_t>>();
  try {
    *stream = base::ReadFileBytes(InputFileName);
  } catch (const platform::Exception&) {
    return 0;
  }
  handle = DAOpenFromStream(*stream, StringToUtf8(Password));
  if (handle != 0) {
    FShareHandles.push_back(handle);
    FShareStreams.push_back(std::move(stream));
  }
  return handle;
}

int TxPDF::DAOpenFile(const String& InputFileName, const String& Password) {
  return DAOpenShared(InputFileName, Password,
                      TPdfPack::DAOpenFile(StringToUtf8(InputFileName), StringToUtf8(Password)));
}

int TxPDF::DAOpenFileReadOnly(const String& InputFileName, const String& Password) {
  return DAOpenShared(InputFileName, Password,
                      TPdfPack::DAOpenFileReadOnly(StringToUtf8(InputFileName), StringToUtf8(Password)));
}

int TxPDF::DACloseFile(int FileHandle) {
  const int result = TPdfPack::DACloseFile(FileHandle);
  for (size_t i = FShareHandles.size(); i-- > 0;)
    if (FShareHandles[i] == FileHandle) {
      FShareHandles.erase(FShareHandles.begin() + static_cast<ptrdiff_t>(i));
      FShareStreams.erase(FShareStreams.begin() + static_cast<ptrdiff_t>(i));
    }
  return result;
}

int TxPDF::LoadFromFileEx(const String& FileName, const String& Password) {
  const int result = LoadFromFile(FileName, Password);
  SetRenderEx();
  return result;
}

int TxPDF::NormalizePage(int NormalizeOptions) {
  const int origin = Origin();
  SetOrigin(0);
  const double left = GetPageBox(2, 0);
  const double bottom = GetPageBox(2, 5);
  SetOrigin(origin);
  const bool upright = (PageRotation() / 90) % 4 == 0;
  const bool moveAnnots = upright && (std::fabs(left) > 0.011 || std::fabs(bottom) > 0.011);
  const int result = TPdfPack::NormalizePage(NormalizeOptions);
  if (result != 0 && moveAnnots) ShiftPageAnnots(*this, -left, -bottom);
  return result;
}

int TxPDF::RenderAsMultipageTIFFToFile(double DPI, const String& PageRanges, int ImageOptions, int OutputOptions,
                                       const String& FileName) {
  // Rounded halves to even; a value past 32 bits (or not a number) does not count as above 0.
  const double rounded = std::nearbyint(DPI);
  const int32_t dpi = rounded > 0 && rounded <= INT32_MAX ? static_cast<int32_t>(rounded) : 0;
  if (!ShadingTiffPdf.empty() && OutputOptions == 0 && (ImageOptions == 0 || ImageOptions == 1) && dpi > 0) {
    String ranges = PageRanges;
    base::TrimCharSet(ranges, base::TCharSet{' ', '\t', '\r', '\n'});
    auto wholeNumber = [](String text) {
      base::TrimCharSet(text, base::TCharSet{' ', '\t', '\r', '\n'});
      const std::string s = StringToUtf8(text);
      if (s.empty() || s.size() > 10) return 0;
      size_t i = (s[0] == '-' || s[0] == '+') ? 1 : 0;
      if (i >= s.size()) return 0;
      for (size_t k = i; k < s.size(); ++k)
        if (s[k] < '0' || s[k] > '9') return 0;
      const long long v = std::stoll(s);
      return v > INT32_MAX || v < INT32_MIN ? 0 : static_cast<int>(v);
    };
    int32_t first = 0, last = 0;
    const size_t dash = ranges.find(u'-');
    if (dash == String::npos) {
      first = last = wholeNumber(ranges);
    } else {
      first = wholeNumber(ranges.substr(0, dash));
      last = wholeNumber(ranges.substr(dash + 1));
    }
    if (first > 0 && last >= first) {
      if (first == 1) ShadingTiffPdfiumPages = 0;
      if (!FShadingTiffDoc) FShadingTiffDoc = std::make_unique<TPdfiumDocument>();
      int32_t stopped = 0;
      if (RenderPagesToTiff(ShadingTiffPdf, dpi, first, last, ImageOptions == 1, FileName, stopped,
                            FShadingTiffDoc.get())) {
        ShadingTiffPdfiumPages += last - first + 1;
        return 1;
      }
      ShadingTiffRefusedPage = stopped;
      ShadingTiffPdf.clear();  // the pack takes over for good
    }
  }
  return TPdfPack::RenderAsMultipageTIFFToFile(DPI, StringToUtf8(PageRanges), ImageOptions, OutputOptions,
                                               StringToUtf8(FileName));
}

int TxPDF::RenderDocumentToPageNames(double DPI, int StartPage, int EndPage, int Options, const String& BaseName) {
  const String ext = [&] {
    const size_t slash = BaseName.find_last_of(u"/\\");
    const size_t dot = BaseName.rfind(u'.');
    return dot != String::npos && (slash == String::npos || dot > slash) ? BaseName.substr(dot) : String();
  }();
  if (BaseName.find(u"%p") != String::npos) {
    // Never hand a name holding "%p" to the pack's document renderer, which would
    // put page numbers there.
    if (StartPage > EndPage) std::swap(StartPage, EndPage);
    StartPage = std::max(StartPage, 1);
    EndPage = std::min(EndPage, PageCount());
    if (StartPage > EndPage) return 1;
    const String stem = base::FileNameNoExt(BaseName, true);
    for (int p = StartPage; p <= EndPage; ++p) {
      const String name = stem + AsciiToString(std::to_string(p)) + ext;
      const int r = RenderPageToFile(DPI, p, Options, StringToUtf8(name));
      if (r == 1) continue;
      if (r == 2) throw base::EFCreateError(String(u"Error"));
      return 0;
    }
    return 1;
  }
  String name = BaseName;
  if (ext.empty() || BaseName.find(ext) < BaseName.size() - ext.size())
    name = base::FileNameNoExt(BaseName, true) + u"%p" + ext;
  return RenderDocumentToFile(DPI, StartPage, EndPage, Options, StringToUtf8(name));
}

bool TxPDF::SaveToEPS(const String& EPSFileName) {
  if (PageCount() == 1)
    RenderPageToFile(300, 1, platform::pdf::rtEps, StringToUtf8(EPSFileName));
  else
    RenderDocumentToPageNames(300, 1, PageCount(), platform::pdf::rtEps, EPSFileName);
  return true;
}

// There is no printer list with an XPS printer on this platform: the search finds none.
bool TxPDF::SaveToXPS(const String&) { return false; }

void TxPDF::FixProducer() {
  const String exeName = base::FileNameNoExt(base::ExtractFileNameAny(Utf8ToString([] {
                                                std::string buf(4096, '\0');
                                                const ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size());
                                                return n > 0 ? buf.substr(0, static_cast<size_t>(n)) : std::string();
                                              }())),
                                              false);
  SetInformation(5, StringToUtf8(exeName));
  SetInformation(6, "Quillmarsh");
}

String TxPDF::GetFontName() {
  // The pack's name, taken as ANSI bytes and read as UTF-8: a name whose UTF-8
  // bytes were read as ANSI characters comes back whole. Deliberately a name that
  // is no such misreading (it holds characters outside the code page, or its bytes
  // are no UTF-8) stays as it is instead of turning into "?" or U+FFFD.
  String name = Utf8ToString(FontName());
  const std::string ansi = platform::StringToAnsi(name);
  const String decoded = Utf8ToString(ansi);
  if (platform::AnsiToString(ansi) == name && StringToUtf8(decoded) == ansi) name = decoded;
  if (name.find(u'+') != String::npos) name = base::GetToken(name, 2, base::TCharSet{'+'});
  if (name.find(u',') != String::npos) name = base::GetToken(name, 1, base::TCharSet{','});
  return name;
}

int TxPDF::AddFont(const String& FontName) {
  if (base::TextEquals(FontName, u"Courier")) return AddStandardFont(0);
  if (base::TextEquals(FontName, u"Helvetica")) return AddStandardFont(4);
  if (base::TextEquals(FontName, u"Symbol")) return AddStandardFont(12);
  if (base::TextEquals(FontName, u"ZapfDingbats")) return AddStandardFont(13);
  return AddTrueTypeFont(StringToUtf8(FontName), 1);
}

bool TxPDF::SetPDFAModeEx(TPDFA_Ver PDFA_Ver, bool NewDocument) {
  int mode = 2;
  switch (PDFA_Ver) {
    case TPDFA_Ver::pdfa_none:
    case TPDFA_Ver::pdfa_1b: mode = 2; break;
    case TPDFA_Ver::pdfa_2b: mode = 201; break;
    case TPDFA_Ver::pdfa_2u: mode = 202; break;
    case TPDFA_Ver::pdfa_3b: mode = NewDocument ? 301 : 302; break;
    case TPDFA_Ver::pdfa_3u: mode = 303; break;
  }
  return SetPDFAMode(mode) == 1;
}

String TxPDF::LastErrorStr() {
  switch (LastErrorCode()) {
    case 101: return u"The Strength parameter was invalid";
    case 102: return u"The Permissions parameter was invalid";
    case 103: return u"The document already encrypted";
    case 104: return u"The Encrypt function failed for an unknown reason";
    case 201: return u"The SetInformation function failed because the document is encrypted";
    case 202: return u"The Key parameter passed to the SetInformation function was out of range";
    case 301: return u"An invalid combination of barcode and option was sent to the DrawBarcode";
    case 302: return u"Non-numeric characters were sent to DrawBarcode using EAN-13";
    case 303: return u"The EAN-13 barcode has an invalid checksum character";
    case 401: return u"Could not open input file";
    case 402: return u"Output file already exists and could not be deleted";
    case 403: return u"Could not open output file";
    case 404: return u"Invalid password";
    case 405: return u"Document is not encrypted";
    case 406: return u"Document is already encrypted";
    case 407: return u"Invalid encryption strength";
    case 408: return u"Invalid permissions";
    case 409: return u"Invalid file structure, file is damaged";
    case 410: return u"One of the input files is encrypted";
    case 411: return u"File not found";
    case 412: return u"Invalid page range list";
    case 501: return u"The specified FileHandle was invalid";
    default: return u"Unknown error: " + AsciiToString(std::to_string(LastErrorCode()));
  }
}

String TxPDF::PageName(double Width, double Height, TPageUnits Units) {
  struct Paper {
    const char16_t* name;
    int w, h;
  };
  static const Paper kPapers[] = {
      {u"A0", 2384, 3370}, {u"A1", 1684, 2384}, {u"A2", 1190, 1684}, {u"A3", 842, 1190},
      {u"A4", 595, 842},   {u"A5", 420, 595},   {u"A6", 298, 420},   {u"A7", 210, 298},
      {u"A8", 148, 210},   {u"B0", 2835, 4008}, {u"B1", 2004, 2835}, {u"B2", 1417, 2004},
      {u"B3", 1001, 1417}, {u"B4", 709, 1001},  {u"B5", 499, 709},   {u"B6", 354, 499},
      {u"B7", 249, 354},   {u"B8", 176, 249},   {u"B9", 125, 176},   {u"B10", 88, 125},
      {u"C2", 1837, 1298}, {u"C3", 1298, 919},  {u"C4", 919, 649},   {u"C5", 649, 459},
      {u"C6", 459, 323},   {u"Letter", 612, 792}, {u"Legal", 612, 1008}, {u"Ledger", 792, 1224},
      {u"Tabloid", 1224, 792}, {u"Executive", 522, 756}, {u"ANSI C", 1584, 1224}, {u"ANSI D", 2448, 1584},
      {u"ANSI E", 3168, 2448},
  };
  for (const Paper& p : kPapers)
    if ((Width == p.w && Height == p.h) || (Width == p.h && Height == p.w)) return p.name;
  const double factor = Units == TPageUnits::dpuMM ? 0.352777778 : 1.0 / 72;
  // "0.##" under the process's numeric locale.
  const char* point = std::localeconv()->decimal_point;
  auto format = [&](double v) {
    std::string s = platform::FormatFloatInvariant(v * factor, 2);
    const size_t dot = s.find('.');
    if (dot != std::string::npos && point != nullptr && *point != '\0') s.replace(dot, 1, point);
    return Utf8ToString(s);
  };
  return u"Custom (" + format(Width) + u" x " + format(Height) + u" " +
         (Units == TPageUnits::dpuMM ? u"mm" : u"inch") + u")";
}

String TxPDF::ShadingCopyName() {
  static std::mutex lock;
  static String last;
  std::lock_guard<std::mutex> guard(lock);
  last = base::TempBaseName() + String(kShadingCopySuffix);
  return last;
}

void TxPDF::DeleteShadingCopy(const String& CopyName) {
  if (CopyName.empty()) return;
  detail::RemoveFile(CopyName);
  if (CopyName.ends_with(kShadingCopySuffix))
    base::ReleaseTempBaseName(std::u16string_view(CopyName).substr(0, CopyName.size() - kShadingCopySuffix.size()));
}

String TxPDF::GetVersion() { return Utf8ToString(GetInformation(0)); }

void TxPDF::SetVersion(const String& Value) {
  int32_t minor = 0;
  const size_t dot = Value.find(u'.');
  if (dot != String::npos) {
    const std::string rest = StringToUtf8(Value.substr(dot + 1));
    bool digits = !rest.empty() && rest.size() <= 9;
    for (char c : rest) digits = digits && c >= '0' && c <= '9';
    if (digits) minor = std::stoi(rest);
  }
  if (Value == GetVersion() || minor == 0) return;
  TOutlineStore outlines(this);
  const int oldDoc = SelectedDocument();
  const int pages = PageCount();
  NewDocument();
  CopyPageRanges(oldDoc, "1-" + std::to_string(pages));
  DeletePages(1, 1);
  SetInformation(0, "1." + std::to_string(minor));
  outlines.Restore();
  RemoveDocument(oldDoc);
}

// ---- start-up ----

void InitializePdf7() {
  if (gProcessLogLock == nullptr) gProcessLogLock = new std::mutex;
}

void FinalizePdf7() {
  FinalizeOutlineStore();
  UnbindPdfium();
  delete gProcessLogLock;
  gProcessLogLock = nullptr;
  gProcessLog = TPdfLogProc{};
}

}  // namespace conversion
