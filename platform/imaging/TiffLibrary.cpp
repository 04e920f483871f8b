#include "platform/imaging/TiffLibrary.h"

#include <type_traits>

#include "platform/rtl/LazyLibrary.h"

namespace platform::imaging {

namespace {

constinit TLazyLibrary Library(TESSIVO_TIFF_SONAME);

template <class F>
bool Resolve(F& Slot, const char* Name) {
  Slot = Library.Function<std::remove_pointer_t<F>>(Name);
  return Slot != nullptr;
}

bool ResolveAll(TTiffFunctions& f) {
  return Resolve(f.ClientOpenExt, "TIFFClientOpenExt") &&
         Resolve(f.Close, "TIFFClose") &&
         Resolve(f.GetField, "TIFFGetField") &&
         Resolve(f.GetFieldDefaulted, "TIFFGetFieldDefaulted") &&
         Resolve(f.IsTiled, "TIFFIsTiled") &&
         Resolve(f.Open, "TIFFOpen") &&
         Resolve(f.OpenOptionsAlloc, "TIFFOpenOptionsAlloc") &&
         Resolve(f.OpenOptionsFree, "TIFFOpenOptionsFree") &&
         Resolve(f.OpenOptionsSetErrorHandlerExtR, "TIFFOpenOptionsSetErrorHandlerExtR") &&
         Resolve(f.OpenOptionsSetMaxSingleMemAlloc, "TIFFOpenOptionsSetMaxSingleMemAlloc") &&
         Resolve(f.OpenOptionsSetWarningHandlerExtR, "TIFFOpenOptionsSetWarningHandlerExtR") &&
         Resolve(f.RGBAImageBegin, "TIFFRGBAImageBegin") &&
         Resolve(f.RGBAImageEnd, "TIFFRGBAImageEnd") &&
         Resolve(f.RGBAImageGet, "TIFFRGBAImageGet") &&
         Resolve(f.RGBAImageOK, "TIFFRGBAImageOK") &&
         Resolve(f.ReadDirectory, "TIFFReadDirectory") &&
         Resolve(f.ReadScanline, "TIFFReadScanline") &&
         Resolve(f.ReadTile, "TIFFReadTile") &&
         Resolve(f.SetDirectory, "TIFFSetDirectory") &&
         Resolve(f.SetErrorHandler, "TIFFSetErrorHandler") &&
         Resolve(f.SetField, "TIFFSetField") &&
         Resolve(f.SetWarningHandler, "TIFFSetWarningHandler") &&
         Resolve(f.ScanlineSize64, "TIFFScanlineSize64") &&
         Resolve(f.TileSize, "TIFFTileSize") &&
         Resolve(f.WriteDirectory, "TIFFWriteDirectory") &&
         Resolve(f.WriteRawStrip, "TIFFWriteRawStrip") &&
         Resolve(f.WriteScanline, "TIFFWriteScanline");
}

}  // namespace

const TTiffFunctions* TiffLibrary() {
  static const TTiffFunctions* const functions = [] {
    static TTiffFunctions f{};
    return ResolveAll(f) ? &f : nullptr;
  }();
  return functions;
}

}  // namespace platform::imaging
