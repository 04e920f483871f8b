/*
 * Decodes a TIFF picture held in memory by giving libtiff callbacks over the bytes in place of a
 * file. Open ties the bytes, the callbacks and the libtiff handle together and reads the size that
 * ReadBGRA relies on; ReadBGRA then decodes band by band into the caller's rows. The handle keeps
 * a pointer to the TSource, so the source has to outlive it.
 */
#include "platform/imaging/TiffReading.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/imaging/TiffLibrary.h"

namespace platform::imaging {

namespace {

// Rows decoded at once by ReadBGRA: at most this many bytes of 32-bit pixels.
constexpr size_t kBandBytes = size_t{8} << 20;

// Returning 1 tells libtiff the message is dealt with, so it does not go on to the process-wide
// handlers.
int Quiet(TIFF*, void*, const char*, const char*, va_list) { return 1; }

}  // namespace

// Reads from the caller's bytes; nothing is written.
struct TTiffReader::TSource {
  std::span<const uint8_t> Bytes;
  toff_t Position = 0;

  static tmsize_t Read(thandle_t H, void* Buffer, tmsize_t Size) {
    auto* s = static_cast<TSource*>(H);
    // Past the end nothing is copied, and a read across the end is cut short: 100 bytes asked for
    // at position 950 of 1000 give 50.
    if (Size <= 0 || s->Position >= s->Bytes.size()) return 0;
    const size_t n = std::min<size_t>(static_cast<size_t>(Size), s->Bytes.size() - s->Position);
    std::memcpy(Buffer, s->Bytes.data() + s->Position, n);
    s->Position += n;
    return static_cast<tmsize_t>(n);
  }
  static tmsize_t Write(thandle_t, void*, tmsize_t) { return 0; }
  static toff_t Seek(thandle_t H, toff_t Offset, int Whence) {
    auto* s = static_cast<TSource*>(H);
    int64_t base = 0;
    if (Whence == SEEK_CUR) base = static_cast<int64_t>(s->Position);
    if (Whence == SEEK_END) base = static_cast<int64_t>(s->Bytes.size());
    const int64_t target = base + static_cast<int64_t>(Offset);
    if (target < 0) return static_cast<toff_t>(-1);
    // A target past the end is kept, as with a file; a Read there gives 0.
    s->Position = static_cast<toff_t>(target);
    return s->Position;
  }
  static int Close(thandle_t) { return 0; }
  static toff_t Size(thandle_t H) { return static_cast<TSource*>(H)->Bytes.size(); }
  // 0 tells libtiff there is no mapping, so it fetches the data through Read.
  static int Map(thandle_t, void**, toff_t*) { return 0; }
  static void Unmap(thandle_t, void*, toff_t) {}
};

std::unique_ptr<TTiffReader> TTiffReader::Open(std::span<const uint8_t> Bytes, uint32_t Page) {
  if (!TiffLibrary()) return nullptr;
  std::unique_ptr<TTiffReader> r(new TTiffReader());
  r->FSource = std::make_unique<TSource>();
  r->FSource->Bytes = Bytes;
  TIFFOpenOptions* options = Tiff().OpenOptionsAlloc();
  Tiff().OpenOptionsSetErrorHandlerExtR(options, Quiet, nullptr);
  Tiff().OpenOptionsSetWarningHandlerExtR(options, Quiet, nullptr);
  Tiff().OpenOptionsSetMaxSingleMemAlloc(options, static_cast<tmsize_t>(kMaxTiffAllocation));
  r->FTiff = Tiff().ClientOpenExt("picture", "rm", r->FSource.get(), TSource::Read, TSource::Write, TSource::Seek,
                                  TSource::Close, TSource::Size, TSource::Map, TSource::Unmap, options);
  Tiff().OpenOptionsFree(options);
  if (!r->FTiff) return nullptr;
  // Pages count from 0, and the first is current after opening. A return of nullptr from here on
  // closes the handle through the destructor.
  if (Page > 0 && !Tiff().SetDirectory(r->FTiff, static_cast<tdir_t>(Page))) return nullptr;
  Tiff().GetField(r->FTiff, TIFFTAG_IMAGEWIDTH, &r->FWidth);
  Tiff().GetField(r->FTiff, TIFFTAG_IMAGELENGTH, &r->FHeight);
  // ReadBGRA divides by the width and clamps to the height, so neither may be 0.
  if (r->FWidth == 0 || r->FHeight == 0) return nullptr;
  return r;
}

// The body runs before FSource is destroyed, so the callbacks still have their source while
// libtiff closes.
TTiffReader::~TTiffReader() {
  if (FTiff) Tiff().Close(FTiff);
}

bool TTiffReader::ReadBGRA(uint8_t* Rows, ptrdiff_t Stride, bool Premultiplied) {
  char message[1024] = {};
  TIFFRGBAImage image;
  if (!Tiff().RGBAImageOK(FTiff, message) || !Tiff().RGBAImageBegin(&image, FTiff, 0, message)) return false;
  // Has to follow RGBAImageBegin, which sets bottom-left; the copy below expects the top row
  // first.
  image.req_orientation = ORIENTATION_TOPLEFT;
  // A picture 1000 pixels wide takes 4000 bytes a row, so a band is 2097 rows, or the full height
  // if that is less. A row longer than kBandBytes divides to 0, which the clamp lifts to 1 so that
  // the loop advances.
  const uint32_t band = static_cast<uint32_t>(std::clamp<size_t>(kBandBytes / (size_t{FWidth} * 4), 1, FHeight));
  std::vector<uint32_t> pixels(size_t{FWidth} * band);
  bool ok = true;
  for (uint32_t y = 0; ok && y < FHeight; y += band) {
    const uint32_t rows = std::min(band, FHeight - y);
    image.row_offset = static_cast<int>(y);
    image.col_offset = 0;
    ok = Tiff().RGBAImageGet(&image, pixels.data(), FWidth, rows) != 0;
    for (uint32_t r = 0; ok && r < rows; ++r) {
      uint8_t* d = Rows + static_cast<ptrdiff_t>(y + r) * Stride;
      const uint32_t* s = pixels.data() + size_t{r} * FWidth;
      for (uint32_t x = 0; x < FWidth; ++x, d += 4) {
        // libtiff hands colours premultiplied whenever the picture has alpha.
        const uint32_t v = s[x];
        uint32_t red = TIFFGetR(v), green = TIFFGetG(v), blue = TIFFGetB(v);
        const uint32_t a = TIFFGetA(v);
        // Dividing by alpha, rounded to nearest, undoes the premultiplying: red 64 at alpha 128
        // gives (64 * 255 + 64) / 128 = 128. Alpha 0 would divide by zero, and alpha 255 changes
        // nothing.
        if (!Premultiplied && a > 0 && a < 255) {
          red = std::min<uint32_t>(255, (red * 255 + a / 2) / a);
          green = std::min<uint32_t>(255, (green * 255 + a / 2) / a);
          blue = std::min<uint32_t>(255, (blue * 255 + a / 2) / a);
        }
        d[0] = static_cast<uint8_t>(blue);
        d[1] = static_cast<uint8_t>(green);
        d[2] = static_cast<uint8_t>(red);
        d[3] = static_cast<uint8_t>(a);
      }
    }
  }
  Tiff().RGBAImageEnd(&image);
  return ok;
}

}  // namespace platform::imaging
