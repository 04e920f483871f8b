/*
 * Scans the raw bytes of a PDF for a shading pattern to pick the render engine, and renders pages
 * through PDFium into image files, one multi-page TIFF or a BMP in memory. The byte scan feeds the
 * file scan, whose answer becomes a verdict; the verdict and the page counts are later turned into
 * a log line. The writers for page ranges and streams take an open-on-demand document, leave it
 * open on success, and on a render or save failure drop their output and close it.
 */
#include "conversion/xPdfEngine.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "conversion/xPDF.h"
#include "conversion/xPDF7.h"
#include "platform/imaging/ImagePack.h"
#include "platform/rtl/Exception.h"

namespace conversion {

using platform::imaging::TBitmap24;
using platform::imaging::TImageFormat;
using platform::imaging::TImageIO;

namespace detail {

// The result of unlink is ignored, so cleaning up after a failure cannot itself fail.
void RemoveFile(const String& fileName) {
  if (!fileName.empty()) unlink(platform::StringToUtf8(fileName).c_str());
}

// True for anything stat can reach, a directory included.
bool FileExistsAt(const String& fileName) {
  struct stat st {};
  return stat(platform::StringToUtf8(fileName).c_str(), &st) == 0;
}

}  // namespace detail

namespace {

bool IsPdfWhite(uint8_t c) { return c == 0 || c == 9 || c == 10 || c == 12 || c == 13 || c == 32; }

constexpr char kPatternKey[] = "/PatternType";
// Length of the key without its closing NUL.
constexpr int64_t kKeyLength = 12;
// Bounds a match to 12 + 32 + 2 = 46 bytes, which must stay within kShadingCarry (64) for matches
// across two reads to be found.
constexpr int kMaxBlanks = 32;

}  // namespace

// Looks for the key, one to 32 blanks, a 2, and a following byte that does not continue the
// number. "/PatternType 2/" matches; "/PatternType 20", "/PatternType 2.5" and "/PatternType2" do
// not. A 2 that is the buffer's last byte is no match yet, since what follows it is unknown.
bool FindShadingPattern(const uint8_t* buffer, int64_t length) {
  if (buffer == nullptr) return false;
  for (int64_t i = 0; i + kKeyLength <= length; ++i) {
    if (buffer[i] != '/' || std::memcmp(buffer + i, kPatternKey, kKeyLength) != 0) continue;
    int64_t k = i + kKeyLength;
    int skipped = 0;
    while (k < length && skipped < kMaxBlanks && IsPdfWhite(buffer[k])) {
      ++k;
      ++skipped;
    }
    if (k > i + kKeyLength && k + 1 < length && buffer[k] == '2' &&
        !((buffer[k + 1] >= '0' && buffer[k + 1] <= '9') || buffer[k + 1] == '.'))
      return true;
  }
  return false;
}

// False also covers a file that is empty or cannot be opened; only TooBig tells an unscanned large
// file apart. A file of exactly the limit is still scanned.
bool FileHasShadingPattern(const String& fileName, bool& TooBig) {
  TooBig = false;
  const int fd = open(platform::StringToUtf8(fileName).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  if (fstat(fd, &st) != 0) {
    close(fd);
    return false;
  }
  if (st.st_size > kShadingScanLimit) {
    TooBig = true;
    close(fd);
    return false;
  }
  if (st.st_size < 1) {
    close(fd);
    return false;
  }
  std::vector<uint8_t> buffer;
  try {
    // Room for the carried tail plus one full read, so reading in behind the tail cannot overrun.
    buffer.resize(kShadingReadSize + kShadingCarry);
  } catch (const std::bad_alloc&) {
    close(fd);
    return false;
  }
  size_t carry = 0;
  for (;;) {
    ssize_t n = read(fd, buffer.data() + carry, kShadingReadSize);
    // A read error counts as the end of the file.
    if (n < 0) n = 0;
    const size_t total = carry + static_cast<size_t>(n);
    if (FindShadingPattern(buffer.data(), static_cast<int64_t>(total))) {
      close(fd);
      return true;
    }
    if (n < 1) break;
    // The tail moves to the front so that a key cut by the read boundary is whole next time:
    // "/Pattern" at the end of one read is joined by "Type 2 " from the next. The ranges can
    // overlap after a short read, hence memmove.
    const size_t keep = std::min(total, kShadingCarry);
    std::memmove(buffer.data(), buffer.data() + total - keep, keep);
    carry = keep;
  }
  close(fd);
  return false;
}

// PDFium's availability is asked only once a pattern is found. A file that cannot be read ends up
// as pevPlain.
TPdfEngineVerdict ChoosePdfEngine(const String& fileName) {
  bool tooBig = false;
  const bool found = FileHasShadingPattern(fileName, tooBig);
  if (found) return PdfiumAvailable() ? pevPdfium : pevNoPdfium;
  return tooBig ? pevTooBig : pevPlain;
}

// Without a document the page is rendered straight from the file. A given document is neither
// opened nor closed here; that is left to the caller.
bool RenderPageToImageFile(const String& fileName, TPdfiumDocument* doc, int32_t page, int32_t dpi,
                           TPdfiumImageFormat format, const String& target) {
  std::unique_ptr<TBitmap24> bmp;
  if (doc != nullptr)
    doc->RenderPage(page, dpi, bmp, true);
  else
    RenderPdfiumFilePage(fileName, page, dpi, bmp, true);
  // The missing bitmap is the sign of failure, for both render calls.
  if (!bmp) {
    detail::RemoveFile(target);
    return false;
  }
  bool ok = false;
  try {
    TImageIO io(bmp.get());
    io.Params.DpiX = io.Params.DpiY = dpi;
    io.Params.JpegQuality = 75;
    const TImageFormat f = format == pifBmp    ? TImageFormat::Bmp
                           : format == pifJpeg ? TImageFormat::Jpeg
                           : format == pifPng  ? TImageFormat::Png
                                               : TImageFormat::Gif;
    io.SaveToFile(platform::StringToUtf8(target), f);
    ok = !io.Aborted;
  } catch (const platform::Exception&) {
    ok = false;
  }
  // A partly written image is not left behind.
  if (!ok) detail::RemoveFile(target);
  return ok;
}

// All or nothing: if page 5 of 3 to 5 fails, the files for 3 and 4 are removed too. FailedPage is
// the first page when the document does not open, and stays 0 for an empty range.
bool RenderPagesToImageFiles(const String& fileName, int32_t dpi, int32_t firstPage, int32_t lastPage,
                             TPdfiumImageFormat format, const String& targetPattern, int32_t& FailedPage,
                             TPdfiumDocument* doc) {
  FailedPage = 0;
  if (lastPage < firstPage) return false;
  // The extension as written, with its point.
  String stem = targetPattern, extension;
  {
    const size_t slash = targetPattern.find_last_of(u"/\\");
    const size_t dot = targetPattern.rfind(u'.');
    // A point counts only after the last slash: "out.png" gives "out3.png", while "a.b/page" gives
    // "a.b/page3".
    if (dot != String::npos && (slash == String::npos || dot > slash)) {
      stem = targetPattern.substr(0, dot);
      extension = targetPattern.substr(dot);
    }
  }
  std::unique_ptr<TPdfiumDocument> own;
  if (doc == nullptr) {
    own = std::make_unique<TPdfiumDocument>();
    doc = own.get();
  }
  std::vector<String> written;
  bool ok = doc->Open(fileName);
  int32_t page = firstPage;
  if (ok) {
    for (; page <= lastPage; ++page) {
      const String target = stem + platform::AsciiToString(std::to_string(page)) + extension;
      if (!RenderPageToImageFile(fileName, doc, page, dpi, format, target)) {
        ok = false;
        break;
      }
      // Only finished files are listed; the failed page's file is already gone.
      written.push_back(target);
    }
  }
  if (!ok) {
    FailedPage = page;
    for (const String& f : written) detail::RemoveFile(f);
    doc->Close();
  }
  return ok;
}

// Pages gather in a work file that takes the target's name only when complete, so a failed run
// leaves an existing target as it was.
bool RenderPagesToTiff(const String& fileName, int32_t dpi, int32_t firstPage, int32_t lastPage, bool blackAndWhite,
                       const String& target, int32_t& StoppedPage, TPdfiumDocument* doc) {
  StoppedPage = 0;
  if (lastPage < firstPage) return false;
  const String work = target + u".pdfium~";
  const std::string workName = platform::StringToUtf8(work);
  detail::RemoveFile(work);
  std::unique_ptr<TPdfiumDocument> own;
  if (doc == nullptr) {
    own = std::make_unique<TPdfiumDocument>();
    doc = own.get();
  }
  int32_t page = firstPage;
  bool ok = false;
  try {
    if (doc->Open(fileName)) {
      ok = true;
      for (; page <= lastPage; ++page) {
        std::unique_ptr<TBitmap24> bmp;
        if (!doc->RenderPage(page, dpi, bmp, true)) {
          ok = false;
          break;
        }
        TImageIO io(bmp.get());
        io.Params.DpiX = io.Params.DpiY = dpi;
        // Counts from zero within the range: pages 3 to 5 get 0 to 2.
        io.Params.ImageIndex = page - firstPage;
        if (blackAndWhite) {
          // Group 4 coding holds one bit per pixel, so the greys must be settled before saving.
          platform::imaging::Threshold(*bmp, 128);
          io.Params.BitsPerSample = 1;
          io.Params.SamplesPerPixel = 1;
          io.Params.Compression = platform::imaging::TTiffCompression::G4Fax;
        } else {
          io.Params.BitsPerSample = 8;
          io.Params.SamplesPerPixel = 3;
          io.Params.Compression = platform::imaging::TTiffCompression::Lzw;
        }
        // The first page creates the file; later ones are added to it.
        if (page == firstPage)
          io.SaveToFile(workName, TImageFormat::Tiff);
        else
          io.InsertToFileTIFF(workName);
        if (io.Aborted) {
          ok = false;
          break;
        }
      }
      if (ok) ok = std::rename(workName.c_str(), platform::StringToUtf8(target).c_str()) == 0;
    }
  } catch (const platform::Exception&) {
    ok = false;
  }
  if (!ok) {
    // If only the rename fails, page has already run one past the end: for pages 1 to 5 it is 6,
    // and 5 is reported.
    StoppedPage = std::min(page, lastPage);
    detail::RemoveFile(work);
    doc->Close();
  }
  return ok;
}

// The stream is empty whenever this returns false. Unlike the other writers it needs a document
// from the caller.
bool RenderPageToBmpStream(const String& fileName, TPdfiumDocument* doc, int32_t page, int32_t dpi,
                           std::vector<uint8_t>& stream) {
  stream.clear();
  if (doc == nullptr) return false;
  bool ok = false;
  try {
    std::unique_ptr<TBitmap24> bmp;
    if (doc->Open(fileName) && doc->RenderPage(page, dpi, bmp, true)) {
      TImageIO io(bmp.get());
      io.Params.DpiX = io.Params.DpiY = dpi;
      io.SaveToStreamBMP(stream);
      ok = !io.Aborted && !stream.empty();
    }
  } catch (const platform::Exception&) {
    ok = false;
  }
  if (!ok) {
    stream.clear();
    doc->Close();
  }
  return ok;
}

// Empty for verdicts with nothing to report. With pevPdfium, pages 1 to 10, 6 PDFium pages, page 7
// refused and 1200 ms, the line is "engine=pdfium+debenu reason=pdfium-refused page=7 pdfium=6
// pages=1-10 ms=1200".
String EngineDecisionLine(TPdfEngineVerdict verdict, int32_t firstPage, int32_t lastPage, int32_t pdfiumPages,
                          int32_t refusedPage, int64_t elapsedMs) {
  if (verdict == pevUnchecked || verdict == pevPlain) return {};
  const std::string pages =
      firstPage < 1 || lastPage < firstPage ? "none" : std::to_string(firstPage) + "-" + std::to_string(lastPage);
  std::string reason;
  switch (verdict) {
    case pevTooBig:
      // 209715200 / 1048576 gives "file>200MB".
      reason = "engine=debenu reason=file>" + std::to_string(kShadingScanLimit / 1048576) + "MB";
      break;
    case pevNoPdfium:
      reason = "engine=debenu reason=pdfium-unavailable";
      break;
    case pevPdfium:
      // A refused page of 0 or less means that none was refused.
      if (refusedPage <= 0 && pdfiumPages > 0)
        reason = "engine=pdfium reason=shading-pattern";
      else if (refusedPage <= 0)
        reason = "engine=debenu reason=no-pages";
      else if (pdfiumPages <= 0)
        reason = "engine=debenu reason=pdfium-refused page=" + std::to_string(refusedPage);
      else
        reason = "engine=pdfium+debenu reason=pdfium-refused page=" + std::to_string(refusedPage) +
                 " pdfium=" + std::to_string(pdfiumPages);
      break;
    default:
      return {};
  }
  // The elapsed time is written in full, 64 bits.
  return platform::AsciiToString(reason + " pages=" + pages + " ms=" + std::to_string(elapsedMs));
}

void LogEngineDecision(const String& context, const String& target, TPdfEngineVerdict verdict, int32_t firstPage,
                       int32_t lastPage, int32_t pdfiumPages, int32_t refusedPage, int64_t elapsedMs) {
  const String line = EngineDecisionLine(verdict, firstPage, lastPage, pdfiumPages, refusedPage, elapsedMs);
  // Plain and unchecked files leave no trace in the log.
  if (line.empty()) return;
  DeliverPdfLogLine(target, context + u": " + line);
}

}  // namespace conversion
