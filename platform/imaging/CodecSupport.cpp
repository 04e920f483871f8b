/*
 * Gives libpng and libjpeg callbacks that read from memory and fail by jumping out of the library,
 * and checks a picture's size against the decoding limits.
 */
#include "platform/imaging/CodecSupport.h"

#include <cstring>

#include "platform/imaging/PixelBudget.h"
#include "platform/imaging/PixelDecoding.h"

namespace platform::imaging {

namespace {

// The cast works because Manager is the first member of TJpegError, so Info->err points at both.
void JpegFail(j_common_ptr Info) { longjmp(reinterpret_cast<TJpegError*>(Info->err)->Jump, 1); }
void JpegMessage(j_common_ptr) {}

}  // namespace

bool SizeAcceptable(int64_t W, int64_t H) {
  if (!(W > 0 && H > 0 && W * H <= kMaxDecodedPixels)) return false;
  if (W * H <= DecodeLimit()) return true;
  NotePictureLeftOut();
  return false;
}

void PngRead(png_structp Png, png_bytep Out, png_size_t Count) {
  auto* source = static_cast<TPngSource*>(png_get_io_ptr(Png));
  // Pos stays at or below Size, so the subtraction cannot wrap. png_error does not return.
  if (Count > source->Size - source->Pos) png_error(Png, "truncated");
  std::memcpy(Out, source->Data + source->Pos, Count);
  source->Pos += Count;
}

void PngWarning(png_structp, png_const_charp) {}

jpeg_error_mgr* JpegErrors(TJpegError& Error) {
  jpeg_error_mgr* manager = jpeg_std_error(&Error.Manager);
  Error.Manager.error_exit = JpegFail;
  Error.Manager.output_message = JpegMessage;
  return manager;
}

}  // namespace platform::imaging
