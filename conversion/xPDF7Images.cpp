// PDF pages to image files (through the pack, or the second engine for files with
// shading patterns) and the placeholder PDF that carries a message.
#include <sys/stat.h>

#include <chrono>
#include <cmath>
#include <map>

#include "base/Tokens.h"
#include "base/xFileUtil.h"
#include "conversion/xPDF.h"
#include "conversion/xPDF7.h"
#include "conversion/xPdfEngine.h"
#include "conversion/xWebNotices.h"
#include "platform/imaging/ImagePack.h"

namespace conversion {

using platform::AsciiToString;
using platform::StringToUtf8;
using platform::Utf8ToString;
using platform::imaging::TImageFormat;
using platform::imaging::TImageIO;

namespace {

// Turns the pages of a PDF into image files and writes the PDF that carries a message in place of
// content. A conversion first tries the separate page-image program; when that does not take the
// job, the source is loaded here and the resolved extension picks the road: one multi-page TIFF,
// pages rendered straight to files, or a BMP per page that the image library converts. Where the
// second engine was chosen and fails on a page, the pack renders the whole range again. TRun
// carries the engines and the log figures through these steps, and both engines are released
// before the source may be deleted.
constexpr int64_t kPixelLimit = 40000000;

int64_t TickMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The extension with its point as written, "" when there is none.
String ExtractFileExt(const String& name) {
  const size_t slash = name.find_last_of(u"/\\");
  const size_t dot = name.rfind(u'.');
  // A point counts only after the last slash: "v1.2/page" has no extension, "v1.2/page.png" has
  // ".png".
  return dot != String::npos && (slash == String::npos || dot > slash) ? name.substr(dot) : String();
}

// The closing slash stays on, so a file name can be appended as it is; a bare name gives an empty
// path.
String ExtractFilePath(const String& name) {
  const size_t slash = name.find_last_of(u"/\\");
  return slash == String::npos ? String() : name.substr(0, slash + 1);
}

// Changes A to Z only, whatever the locale; other letters stay as they are.
String LowerAscii(String s) {
  for (char16_t& c : s)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
  return s;
}

String UpperAscii(String s) {
  for (char16_t& c : s)
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
  return s;
}

String IntText(int64_t v) { return AsciiToString(std::to_string(v)); }

void QueueResultNotice(const String& target, const String& text) { DeferNotice(text, target); }

// Must agree with the switch in RenderPagesViaPdfium: a type admitted here but not there would
// come back false and make RenderRange give up the second engine.
bool RenderTypeHasPdfiumFormat(int type) { return type == 0 || type == 1 || type == 5 || type == 6; }

const char16_t* const kDirectExts[] = {u".bmp", u".jpg", u".jpeg", u".jpe", u".jfif", u".jif", u".png",
                                       u".gif", u".tif", u".tiff", u".emf", u".wmf", u".eps"};

// Compares exactly, so the extension must come in lower case and with its point. An extension not
// listed falls to 1, which is why callers test IsDirectImageExt before they rely on the answer.
int RenderTypeFor(const String& ext) {
  if (ext == u".gif") return 6;
  if (ext == u".png") return 5;
  if (ext == u".tif" || ext == u".tiff") return 7;
  if (ext == u".emf") return 8;
  if (ext == u".wmf") return 2;
  if (ext == u".eps") return 4;
  if (ext == u".bmp") return 0;
  return 1;  // .jpg, .jpeg, .jpe, .jfif, .jif, none, and the default
}

// Written straight from the rendered pixels (BMP, JPEG, PNG, GIF), by either engine.
bool RendersStraightFromPixels(const String& resolvedExt) {
  // An extension of "" or "." passes because it is rendered as JPEG. ".webp" would also get type 1
  // but fails the direct test, and ".tif" is direct but has type 7, so both are rendered in this
  // process.
  return (resolvedExt.size() < 2 || IsDirectImageExt(resolvedExt)) && RenderTypeHasPdfiumFormat(RenderTypeFor(resolvedExt));
}

// Renders in the page-image program when there is one; false when it could not be
// started, and the pages are to be rendered here.
bool ConvertInProgram(const String& Source, const String& Target, bool DeleteSource, int32_t MaxPages, int32_t DPI,
                      bool& Result) {
  const String program = PageImageProgram();
  const String ext = ResolveImageExt(Target, u"." + base::FileExtLower(Target));
  if (program.empty() || !RendersStraightFromPixels(ext)) return false;
  TPageImageRun run = TPageImageRun::NotStarted;
  try {
    run = ConvertInPageImageProgram(program, Source, Target, MaxPages, DPI, Result);
  } catch (...) {
    // The program leaves the source alone, so a requested deletion is done on this side, also when
    // its error is passed on.
    if (DeleteSource) detail::RemoveFile(Source);
    throw;
  }
  // The source must stay here, because the caller goes on to render it in this process.
  if (run == TPageImageRun::NotStarted) return false;
  // A broken run still counts as handled: the user gets a notice and the pages are not tried again
  // here. Without an extension the notice says JPG, the format such a target is rendered in.
  if (run == TPageImageRun::Broken)
    QueueResultNotice(Target, platform::FormatString(u"Sorry, the result could not be saved as %s.",
                                                     {ext.size() < 2 ? String(u"JPG") : UpperAscii(ext.substr(1))}));
  if (DeleteSource) detail::RemoveFile(Source);
  return true;
}

// State of one conversion in this process. RenderRange updates the page figures and clears
// usePdfium when the second engine fails; the finishing step of Convert_PDF_to_Image reads the
// figures for the log.
struct TRun {
  std::unique_ptr<TxPDF> pdf;
  std::unique_ptr<TPdfiumDocument> pdfium;
  TPdfEngineVerdict verdict = pevUnchecked;
  int32_t first = 0, last = 0, pdfiumPages = 0, refused = 0;
  int64_t start = 0;
  bool usePdfium = false;
  String ext, source, target;
};

// Renders first..last; answers 1 when every page was written.
int RenderRange(TRun& run, int32_t dpi, int32_t first, int32_t last, int type, const String& baseName) {
  // 0 means that no range has been noted yet; a further range would keep the first start and only
  // extend the end.
  if (run.first == 0) run.first = first;
  run.last = std::max(run.last, last);
  // Type -1 marks a format neither engine writes itself, so each page goes through a BMP.
  if (type == -1) {
    if (run.usePdfium) {
      int32_t failed = 0;
      if (RenderPagesViaPdfiumBmp(run.source, run.pdfium.get(), dpi, first, last, baseName, run.ext, failed) == 1) {
        run.pdfiumPages += last - first + 1;
        return 1;
      }
      // Falls through to the pack for the full range. With pages 1 to 5 and a failure on 3, files
      // 1 and 2 are already deleted, refused becomes 3, pdfiumPages stays 0 and the pack starts
      // again at page 1.
      run.refused = failed;
      run.usePdfium = false;
    }
    const int r = run.pdf->RenderPagesViaBmp(dpi, first, last, baseName, run.ext);
    // Type -1 is chosen only for extensions of two or more characters, so cutting off the point
    // leaves a name, as in ".webp" to "WEBP".
    if (r != 1)
      QueueResultNotice(run.target, platform::FormatString(u"Sorry, the result could not be saved as %s.",
                                                           {UpperAscii(run.ext.substr(1))}));
    return r;
  }
  if (run.usePdfium && RenderTypeHasPdfiumFormat(type)) {
    int32_t refused = 0;
    if (RenderPagesViaPdfium(run.source, dpi, first, last, type, baseName, refused, run.pdfium.get())) {
      run.pdfiumPages += last - first + 1;
      return 1;
    }
    run.refused = refused;
    run.usePdfium = false;
  }
  // Failing to create or write a file is an ordinary failed result; other exceptions go up to
  // Convert_PDF_to_Image, which finishes and passes them on.
  try {
    return run.pdf->RenderDocumentToPageNames(dpi, first, last, type, baseName);
  } catch (const base::EFCreateError&) {
    return 0;
  } catch (const platform::EInOutError&) {
    return 0;
  }
}

}  // namespace

// ---- helpers ----

bool IsDirectImageExt(const String& Extension) {
  for (const char16_t* e : kDirectExts)
    if (base::TextEquals(Extension, e)) return true;
  return false;
}

bool CanWriteImageExt(const String& Extension) {
  String ext = Extension;
  // "webp" and ".webp" are treated alike.
  if (ext.empty() || ext[0] != u'.') ext = u"." + ext;
  if (ext.size() < 2 || IsDirectImageExt(ext)) return true;
  return platform::imaging::FormatHasWriter(platform::imaging::FormatFromExtension(StringToUtf8(ext)));
}

// An extension of just "." means that the target has none. Only then, and only for the target this
// thread named, does the requested format decide: "/out/page" with "PNG" gives ".png". A name
// outside the lists leaves ".", which is later rendered as JPEG.
String ResolveImageExt(const String& Target, const String& Extension) {
  if (Extension != u"." || detail::ThreadPdfRequestedFormat().empty() ||
      !platform::SameText(Target, detail::ThreadPdfTarget()))
    return Extension;
  const String& name = detail::ThreadPdfRequestedFormat();
  String ext;
  if (name == u"JPG2000")
    ext = u".j2k";
  else if (name == u"PXM")
    ext = u".ppm";
  else
    ext = u"." + LowerAscii(name);
  static const char16_t* const kMagick[] = {u".tiff", u".tif", u".png", u".jpg", u".jpeg", u".bmp",
                                            u".gif",  u".webp", u".heic", u".heif", u".avif"};
  static const char16_t* const kFurther[] = {u".ico", u".tga", u".pcx", u".psd", u".wbmp",
                                             u".ppm", u".j2k", u".jp2", u".dicom"};
  if (IsDirectImageExt(ext)) return ext;
  for (const char16_t* e : kMagick)
    if (ext == e) return ext;
  for (const char16_t* e : kFurther)
    if (ext == e) return ext;
  return Extension;
}

int64_t FileWriteStamp(const String& FileName) {
  struct stat st {};
  // 0 stands for "no such file", also for a directory; callers compare stamps on that basis.
  if (stat(StringToUtf8(FileName).c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return 0;
  // 100-nanosecond units since 1601-01-01, as file times count.
  constexpr int64_t kEpochDelta = 116444736000000000LL;
  // A file changed 1 second and 500 nanoseconds after the start of 1970 gets the offset plus
  // 10000000 plus 5.
  return kEpochDelta + static_cast<int64_t>(st.st_mtim.tv_sec) * 10000000 + st.st_mtim.tv_nsec / 100;
}

bool ConvertImageFile(const String& SourceImage, const String& Target, const String& FallbackExt) {
  String ext = ExtractFileExt(Target);
  // The target's own extension wins; the fallback serves names that end without one or in a bare
  // point.
  if (ext.size() <= 1) ext = FallbackExt;
  const TImageFormat format = platform::imaging::FormatFromExtension(StringToUtf8(ext));
  bool ok = false;
  try {
    if (platform::imaging::FormatHasWriter(format)) {
      TImageIO io;
      io.LoadFromFile(StringToUtf8(SourceImage));
      if (!io.Aborted) {
        io.SaveToFile(StringToUtf8(Target), format);
        if (!io.Aborted && base::FileSizeByName(Target) > 0) {
          const TImageFormat written = platform::imaging::DetectFileFormat(StringToUtf8(Target));
          // The file is read back to see that it holds the wanted format. Unknown passes, so a
          // format the detector does not recognise is not taken for a failure.
          ok = written == format || written == TImageFormat::Unknown;
        }
      }
    }
  } catch (const platform::EInOutError&) {
    ok = false;
  } catch (const base::EFCreateError&) {
    ok = false;
  }
  // After a failure nothing is left under the target name, so callers need not clean up the page
  // that failed.
  if (!ok) detail::RemoveFile(Target);
  return ok;
}

bool RenderPagesViaPdfium(const String& Source, int32_t DPI, int32_t First, int32_t Last, int RenderType,
                          const String& BaseName, int32_t& RefusedPage, TPdfiumDocument* Doc) {
  RefusedPage = 0;
  TPdfiumImageFormat format;
  switch (RenderType) {
    case 0: format = pifBmp; break;
    case 1: format = pifJpeg; break;
    case 5: format = pifPng; break;
    case 6: format = pifGif; break;
    // RefusedPage stays 0 here, since no page was tried.
    default: return false;
  }
  return RenderPagesToImageFiles(Source, DPI, First, Last, format, BaseName, RefusedPage, Doc);
}

namespace {

// The shared loop of the two BMP-and-convert renderers.
template <typename RenderBmp>
int ConvertViaBmp(int32_t First, int32_t Last, const String& BaseName, const String& ResolvedExt,
                  int32_t& FailedPage, const RenderBmp& renderBmp) {
  FailedPage = 0;
  // An empty range succeeds without writing anything; Convert_PDF_to_Image therefore checks the
  // page count as well.
  if (Last < First) return 1;
  // Must live until the loop ends, because the temporary names of all pages are built on it.
  const base::ScopedTempBaseName reserved;
  const String tempBase = reserved.Name() + u"_p";
  const String stem = base::FileNameNoExt(BaseName, true);
  const String ext = ExtractFileExt(BaseName);
  std::vector<String> written;
  for (int32_t p = First; p <= Last; ++p) {
    // This name must match the one the renderer makes when it puts the page number before the
    // extension. For page 3, a base of "x_p" gives "x_p3.bmp", and a BaseName of "/out/doc_.webp"
    // gives "/out/doc_3.webp".
    const String bmp = tempBase + IntText(p) + u".bmp";
    const String target = stem + IntText(p) + ext;
    const bool ok = renderBmp(p, tempBase, bmp) && ConvertImageFile(bmp, target, ResolvedExt);
    // Removed after each page, converted or not, so the large bitmaps do not pile up.
    detail::RemoveFile(bmp);
    if (!ok) {
      // All or nothing: the pages finished earlier go too, which lets another engine start the
      // range afresh.
      for (const String& f : written) detail::RemoveFile(f);
      FailedPage = p;
      return 0;
    }
    written.push_back(target);
  }
  return 1;
}

}  // namespace

int TxPDF::RenderPageToBmpFile(int32_t DPI, int32_t Page, const String& BmpBaseName) {
  try {
    return RenderDocumentToPageNames(DPI, Page, Page, 0, BmpBaseName);
  } catch (const base::EFCreateError&) {
    return 0;
  } catch (const platform::EInOutError&) {
    return 0;
  }
}

int TxPDF::RenderPagesViaBmp(int32_t DPI, int32_t First, int32_t Last, const String& BaseName,
                             const String& ResolvedExt) {
  int32_t failed = 0;
  return ConvertViaBmp(First, Last, BaseName, ResolvedExt, failed,
                       [&](int32_t p, const String& tempBase, const String&) {
                         return RenderPageToBmpFile(DPI, p, tempBase + u".bmp") == 1;
                       });
}

int RenderPagesViaPdfiumBmp(const String& Source, TPdfiumDocument* Doc, int32_t DPI, int32_t First, int32_t Last,
                            const String& BaseName, const String& ResolvedExt, int32_t& FailedPage) {
  return ConvertViaBmp(First, Last, BaseName, ResolvedExt, FailedPage,
                       [&](int32_t p, const String& tempBase, const String&) {
                         int32_t failed = 0;
                         // Renders one page per call, so that its BMP can be converted and removed
                         // before the next one. The shared Doc is passed each time.
                         return RenderPagesToImageFiles(Source, DPI, p, p, pifBmp, tempBase + u".bmp", failed, Doc);
                       });
}

int32_t TxPDF::LimitDpi(int32_t DPI, int64_t PixelLimit) {
  double bestW = 0, bestH = 0;
  // Measuring selects each page in turn, so the caller's selection is put back afterwards.
  const int keep = SelectedPage();
  for (int p = 1; p <= PageCount(); ++p) {
    SelectPage(p);
    const double w = PageWidth(), h = PageHeight();
    if (w * h > bestW * bestH) {
      bestW = w;
      bestH = h;
    }
  }
  if (keep > 0) SelectPage(keep);
  // Page sizes are in points, 72 to the inch, and 5184 is 72 squared. A page of 720 by 720 at 1000
  // DPI would have 100 million pixels; with a limit of 40 million the root of 400000 gives 632
  // DPI, or 6320 by 6320 pixels. Rounding down keeps within the limit, and the result is at least
  // 1. Without pages DPI is unchanged.
  if (bestW > 0 && bestH > 0 && (bestW / 72 * DPI) * (bestH / 72 * DPI) > static_cast<double>(PixelLimit))
    DPI = std::max<int32_t>(1, static_cast<int32_t>(std::sqrt(static_cast<double>(PixelLimit) * 5184 / (bestW * bestH))));
  return DPI;
}

int32_t TxPDF::CountWrappedLines(const String& Text, double Width) {
  int32_t lines = 0;
  std::vector<String> parts;
  String line;
  for (size_t i = 0; i < Text.size(); ++i) {
    if (Text[i] == u'\r' || Text[i] == u'\n') {
      parts.push_back(line);
      line.clear();
      // A CR LF pair is one break. Empty lines count too, so an empty text has one line and "a\n"
      // has two.
      if (Text[i] == u'\r' && i + 1 < Text.size() && Text[i + 1] == u'\n') ++i;
    } else {
      line += Text[i];
    }
  }
  parts.push_back(line);
  // Widths follow the font and size selected now, so the caller must set both before counting.
  const double blank = GetTextWidth(" ");
  for (const String& l : parts) {
    ++lines;
    double running = 0;
    bool any = false;
    size_t start = 0;
    while (start <= l.size()) {
      size_t end = l.find(u' ', start);
      if (end == String::npos) end = l.size();
      const String word = l.substr(start, end - start);
      start = end + 1;
      if (word.empty()) continue;
      const double w = GetTextWidth(StringToUtf8(word));
      // The first word of a line is taken even when it is wider than Width. With Width 100, a
      // blank of 5 and words of 40, 50 and 30, the first two make 95; the third would make 130 and
      // opens a second line.
      if (!any) {
        running = w;
        any = true;
      } else if (running + blank + w > Width) {
        ++lines;
        running = w;
      } else {
        running += blank + w;
      }
    }
  }
  return lines;
}

// ---- the conversion ----

bool Convert_PDF_to_Image(const String& Source, const String& Target, bool DeleteSource, int32_t MaxPages,
                          int32_t DPI) {
  // True means that the program dealt with the job, even if it failed, and its answer is final.
  if (bool result = false; ConvertInProgram(Source, Target, DeleteSource, MaxPages, DPI, result)) return result;
  TRun run;
  run.source = Source;
  run.target = Target;
  run.start = TickMs();
  run.pdf = std::make_unique<TxPDF>();
  bool result = false;
  bool rendered = false;
  std::vector<std::pair<String, int64_t>> stamps;
  const TPdfFileWrittenProc& sink = detail::ThreadPdfFileWritten();
  // Finish in every case, also when an error leaves the conversion.
  auto finish = [&] {
    run.pdfium.reset();
    // The TIFF road counts its pages in the pack object, so the figures must be copied before that
    // object is released.
    if (run.pdf->ShadingTiffPdfiumPages > 0 || run.pdf->ShadingTiffRefusedPage > 0) {
      run.pdfiumPages = run.pdf->ShadingTiffPdfiumPages;
      run.refused = run.pdf->ShadingTiffRefusedPage;
    }
    run.pdf.reset();
    if (DeleteSource) detail::RemoveFile(Source);
    LogEngineDecision(u"Convert_PDF_to_Image", Target, run.verdict, run.first, run.last, run.pdfiumPages,
                      run.refused, TickMs() - run.start);
  };
  try {
    TxPDF& pdf = *run.pdf;
    pdf.LoadFromFile(Source, String());  // a source that does not load has no pages
    // The largest page of the whole document sets the limit, also when MaxPages leaves that page
    // out.
    DPI = pdf.LimitDpi(DPI, kPixelLimit);
    int32_t pages = pdf.PageCount();
    // A MaxPages of 0 or less means every page.
    if (MaxPages > 0) pages = std::min(pages, MaxPages);
    const String extension = u"." + base::FileExtLower(Target);
    run.ext = ResolveImageExt(Target, extension);
    int type = RenderTypeFor(run.ext);
    if (type == 7) {
      run.start = TickMs();
      run.first = 1;
      run.last = pages;
      run.verdict = ChoosePdfEngine(Source);
      if (run.verdict == pevPdfium) pdf.ShadingTiffPdf = Source;
      // Multi-page TIFF pages are always rendered at 150 DPI.
      result = pdf.RenderAsMultipageTIFFToFile(150, u"1-" + IntText(pages), 0, 0, Target) == 1;
    } else {
      bool go = true;
      if (!(run.ext.size() < 2 || IsDirectImageExt(run.ext))) {
        if (CanWriteImageExt(run.ext)) {
          type = -1;
        } else {
          QueueResultNotice(Target,
                            platform::FormatString(
                                u"Sorry, the result cannot be saved as %s: this image format cannot be written.",
                                {UpperAscii(run.ext.substr(1))}));
          go = false;
        }
      }
      if (go) {
        run.start = TickMs();
        // first must be 0 again, as RenderRange takes that for "no range yet".
        run.first = run.last = run.pdfiumPages = run.refused = 0;
        run.verdict = pevUnchecked;
        // The remaining types, such as EMF, WMF and EPS, have no format in the second engine, so
        // the source is not examined and the verdict stays unchecked.
        if (type == 0 || type == 1 || type == 5 || type == 6 || type == -1) {
          run.verdict = ChoosePdfEngine(Source);
          run.usePdfium = run.verdict == pevPdfium;
          if (run.usePdfium) run.pdfium = std::make_unique<TPdfiumDocument>();
        }
        // A single page is rendered under the target's name and gets its number removed below. For
        // several pages "/out/a.b.png" becomes "/out/a_b_.png", which yields "/out/a_b_1.png",
        // "/out/a_b_2.png" and so on.
        String baseName = Target;
        if (!(pages == 1 || MaxPages == 1))
          baseName = ExtractFilePath(Target) + base::ReplaceAll(base::FileNameNoExt(Target, false), u".", u"_") +
                     u"_" + extension;
        std::vector<String> pageFiles;
        if (sink.IsSet()) {
          const String stem = base::FileNameNoExt(baseName, true), ext = ExtractFileExt(baseName);
          for (int32_t p = 1; p <= pages; ++p) pageFiles.push_back(stem + IntText(p) + ext);
          pageFiles.push_back(Target);
          // Stamps must be taken before rendering, as they are the only way to tell new files from
          // ones already there.
          for (const String& f : pageFiles) stamps.emplace_back(f, FileWriteStamp(f));
        }
        // Deliberately a source without pages is a failure: nothing was written.
        result = RenderRange(run, DPI, 1, pages, type, baseName) == 1 && pages > 0;
        if (baseName == Target) {
          const String stem = base::FileNameNoExt(Target, true), ext = ExtractFileExt(Target);
          const String one = stem + u"1" + ext, two = stem + u"2" + ext;
          // "scan1.png" becomes "scan.png" only when it stands alone: a "scan2.png" suggests a
          // numbered series, and an existing "scan.png" is not replaced.
          if (detail::FileExistsAt(one) && !detail::FileExistsAt(two) && !detail::FileExistsAt(Target))
            std::rename(StringToUtf8(one).c_str(), StringToUtf8(Target).c_str());
        }
        rendered = true;
      }
    }
  } catch (...) {
    finish();
    throw;
  }
  finish();
  if (rendered && sink.IsSet())
    for (const auto& [file, before] : stamps) {
      const int64_t now = FileWriteStamp(file);
      // Reports files that exist and have changed. After the rename above, "scan1.png" has stamp 0
      // and is passed over, while "scan.png" went from 0 to a time and is reported.
      if (now != 0 && now != before) sink.Code(sink.Data, file);
    }
  return result;
}

void WritePlaceholderPdf(const String& Target, const String& Message, bool AddPage, const String& FontFile) {
  TxPDF pdf;
  if (detail::FileExistsAt(Target)) {
    pdf.LoadFromFile(Target, String());
    // Without AddPage the message is drawn on the page selected after loading, over what is there.
    if (AddPage) pdf.NewPage();
  } else {
    pdf.NewDocument();
  }
  if (!FontFile.empty()) {
    // The font must be chosen before any text is measured; if it cannot be added, the current one
    // stays.
    const int id = pdf.AddTrueTypeFontFromFile(StringToUtf8(FontFile));
    if (id > 0) pdf.SelectFont(id);
  }
  pdf.SetTextAlign(1);
  const String message = Message.empty() ? String(u"This is empty file") : Message;
  const double pageW = pdf.PageWidth(), pageH = pdf.PageHeight();
  if (message.size() >= 32) {
    const double wrap = pageW - 200;
    // Heights count from the bottom edge, so the text starts a fifth of the page below the top. On
    // a page 842 high, top is 673.6 and room is 633.6, with 40 kept free at the foot.
    const double top = pageH - pageH / 5;
    const double room = top - 40;
    double size = 10;
    for (int s = 32; s >= 12; s -= 2) {
      pdf.SetTextSize(s);
      // Takes the largest size that fits, at 1.2 times the size per line: with a room of 633.6,
      // size 32 needs 38.4 a line and holds 16 lines. If even 12 is too large, size stays 10.
      if (room >= pdf.CountWrappedLines(message, wrap) * s * 1.2) {
        size = s;
        break;
      }
    }
    // Needed after the loop too, since without a fit the size last tried, 12, is still set.
    pdf.SetTextSize(size);
    pdf.DrawWrappedText(100, top, wrap, StringToUtf8(message));
  } else {
    pdf.SetTextSize(32);
    pdf.DrawText(pageW / 2, pageH - pageH / 5, StringToUtf8(message));
  }
  const String logo = base::ExeDir() + u"LogoSite.bmp";
  if (detail::FileExistsAt(logo)) {
    const std::vector<uint8_t> bytes = base::ReadFileBytes(logo);
    // The image library serves only to read the logo's width and height; the pack receives the
    // file's own bytes.
    TImageIO io;
    io.LoadFromStream(bytes);
    if (!io.Aborted) {
      const double w = io.Bitmap().Width(), h = io.Bitmap().Height();
      const int id = pdf.AddImageFromStream(bytes, 0);
      if (id > 0) {
        pdf.SelectImage(id);
        // One pixel becomes one point. A logo of 200 by 50 on a page 595 wide starts at 197.5,
        // with its top at 100 and its foot at 50.
        pdf.DrawImage((pageW - w) / 2, h * 2, w, h);
      }
    }
  }
  pdf.SaveToFile(StringToUtf8(Target));
}

}  // namespace conversion
