// What the picture decoders and encoders share around libpng and libjpeg: the size
// limit of a decoded picture, PNG data read from memory, and libjpeg's fatal errors
// turned into a jump back to the caller. Included by the codec sources only.
#pragma once

#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include <jpeglib.h>
#include <png.h>

namespace platform::imaging {

// Whether a picture of W x H pixels may be decoded (kMaxDecodedPixels at most, and the
// limit of a TDecodeLimitScope of the thread, a refusal by which is counted).
bool SizeAcceptable(int64_t W, int64_t H);

// PNG data in memory, read from Pos on.
struct TPngSource {
  const uint8_t* Data;
  size_t Size;
  size_t Pos;
};

// libpng's read callback over a TPngSource; reading past the end is a PNG error.
void PngRead(png_structp Png, png_bytep Out, png_size_t Count);
// libpng's warning callback: warnings are dropped.
void PngWarning(png_structp, png_const_charp);

// libjpeg's error manager with the place its fatal errors jump back to.
struct TJpegError {
  jpeg_error_mgr Manager;
  jmp_buf Jump;
};

// Sets Error up (fatal errors jump to Error.Jump, messages are dropped) and returns
// the manager to hand to libjpeg.
jpeg_error_mgr* JpegErrors(TJpegError& Error);

}  // namespace platform::imaging
