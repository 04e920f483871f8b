/*
 * Binds the libtiff functions of TTiffFunctions by name at run time and hands out the finished
 * table. TiffLibrary() passes ResolveAll to ResolvedOnce, and ResolveAll fills the table through
 * the one Library object. The table counts only as a whole, so callers test a single pointer and
 * not each member.
 */
#include "platform/imaging/TiffLibrary.h"

#include "platform/rtl/LazyLibrary.h"

namespace platform::imaging {

namespace {

// constinit rules out dynamic initialisation, so the object is ready even for a static initialiser
// in another file.
constinit TLazyLibrary Library(TESSIVO_TIFF_SONAME);

// The chain stops at the first name that fails and leaves the later members unset. A function
// added to TTiffFunctions needs its line here too: the compiler does not notice a member left out.
bool ResolveAll(TTiffFunctions& f) {
  return Library.Resolve(f.ClientOpenExt, "TIFFClientOpenExt") && Library.Resolve(f.Close, "TIFFClose") &&
         Library.Resolve(f.GetField, "TIFFGetField") && Library.Resolve(f.GetFieldDefaulted, "TIFFGetFieldDefaulted") &&
         Library.Resolve(f.IsTiled, "TIFFIsTiled") && Library.Resolve(f.Open, "TIFFOpen") &&
         Library.Resolve(f.OpenOptionsAlloc, "TIFFOpenOptionsAlloc") &&
         Library.Resolve(f.OpenOptionsFree, "TIFFOpenOptionsFree") &&
         Library.Resolve(f.OpenOptionsSetErrorHandlerExtR, "TIFFOpenOptionsSetErrorHandlerExtR") &&
         Library.Resolve(f.OpenOptionsSetMaxSingleMemAlloc, "TIFFOpenOptionsSetMaxSingleMemAlloc") &&
         Library.Resolve(f.OpenOptionsSetWarningHandlerExtR, "TIFFOpenOptionsSetWarningHandlerExtR") &&
         Library.Resolve(f.RGBAImageBegin, "TIFFRGBAImageBegin") &&
         Library.Resolve(f.RGBAImageEnd, "TIFFRGBAImageEnd") && Library.Resolve(f.RGBAImageGet, "TIFFRGBAImageGet") &&
         Library.Resolve(f.RGBAImageOK, "TIFFRGBAImageOK") && Library.Resolve(f.ReadDirectory, "TIFFReadDirectory") &&
         Library.Resolve(f.ReadScanline, "TIFFReadScanline") && Library.Resolve(f.ReadTile, "TIFFReadTile") &&
         Library.Resolve(f.SetDirectory, "TIFFSetDirectory") &&
         Library.Resolve(f.SetErrorHandler, "TIFFSetErrorHandler") && Library.Resolve(f.SetField, "TIFFSetField") &&
         Library.Resolve(f.SetWarningHandler, "TIFFSetWarningHandler") &&
         Library.Resolve(f.ScanlineSize64, "TIFFScanlineSize64") && Library.Resolve(f.TileSize, "TIFFTileSize") &&
         Library.Resolve(f.WriteDirectory, "TIFFWriteDirectory") &&
         Library.Resolve(f.WriteRawStrip, "TIFFWriteRawStrip") && Library.Resolve(f.WriteScanline, "TIFFWriteScanline");
}

}  // namespace

const TTiffFunctions* TiffLibrary() { return ResolvedOnce<TTiffFunctions>(ResolveAll); }

}  // namespace platform::imaging
