// Choosing the render engine for a PDF file (shading patterns go to the second
// engine), the second engine's page writers, and the decision line.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/rtl/String.h"

namespace conversion {

using platform::String;

class TPdfiumDocument;

enum TPdfEngineVerdict : uint8_t {
  pevUnchecked = 0,
  pevPlain = 1,
  pevTooBig = 2,
  pevNoPdfium = 3,
  pevPdfium = 4,
};

enum TPdfiumImageFormat : uint8_t { pifBmp = 0, pifJpeg = 1, pifPng = 2, pifGif = 3 };

inline constexpr int64_t kShadingScanLimit = 209715200;  // 200 MiB
inline constexpr size_t kShadingReadSize = 1048576;
inline constexpr size_t kShadingCarry = 64;

bool FindShadingPattern(const uint8_t* buffer, int64_t length);
bool FileHasShadingPattern(const String& fileName, bool& TooBig);
TPdfEngineVerdict ChoosePdfEngine(const String& fileName);

bool RenderPageToImageFile(const String& fileName, TPdfiumDocument* doc, int32_t page, int32_t dpi,
                           TPdfiumImageFormat format, const String& target);
bool RenderPagesToImageFiles(const String& fileName, int32_t dpi, int32_t firstPage, int32_t lastPage,
                             TPdfiumImageFormat format, const String& targetPattern, int32_t& FailedPage,
                             TPdfiumDocument* doc);
bool RenderPagesToTiff(const String& fileName, int32_t dpi, int32_t firstPage, int32_t lastPage, bool blackAndWhite,
                       const String& target, int32_t& StoppedPage, TPdfiumDocument* doc);
bool RenderPageToBmpStream(const String& fileName, TPdfiumDocument* doc, int32_t page, int32_t dpi,
                           std::vector<uint8_t>& stream);

String EngineDecisionLine(TPdfEngineVerdict verdict, int32_t firstPage, int32_t lastPage, int32_t pdfiumPages,
                          int32_t refusedPage, int64_t elapsedMs);
// Builds the line and hands it, with the target, to the thread's sink or else the
// process-wide one (sinks: xPDF7.h).
void LogEngineDecision(const String& context, const String& target, TPdfEngineVerdict verdict, int32_t firstPage,
                       int32_t lastPage, int32_t pdfiumPages, int32_t refusedPage, int64_t elapsedMs);

namespace detail {
// Removes a file named in UTF-16; quiet when it is missing.
void RemoveFile(const String& fileName);
bool FileExistsAt(const String& fileName);
}  // namespace detail

}  // namespace conversion
