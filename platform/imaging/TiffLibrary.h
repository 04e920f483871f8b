// The libtiff functions the TIFF readers and writers call, from libtiff opened the first
// time a TIFF picture is read or written. A program that meets no TIFF picture (the
// HTML-to-PDF program, on most documents) then loads neither libtiff nor the six
// compression libraries it brings.
#pragma once

#include <tiffio.h>

namespace platform::imaging {

struct TTiffFunctions {
  decltype(&::TIFFClientOpenExt) ClientOpenExt;
  decltype(&::TIFFClose) Close;
  decltype(&::TIFFGetField) GetField;
  decltype(&::TIFFGetFieldDefaulted) GetFieldDefaulted;
  decltype(&::TIFFIsTiled) IsTiled;
  decltype(&::TIFFOpen) Open;
  decltype(&::TIFFOpenOptionsAlloc) OpenOptionsAlloc;
  decltype(&::TIFFOpenOptionsFree) OpenOptionsFree;
  decltype(&::TIFFOpenOptionsSetErrorHandlerExtR) OpenOptionsSetErrorHandlerExtR;
  decltype(&::TIFFOpenOptionsSetMaxSingleMemAlloc) OpenOptionsSetMaxSingleMemAlloc;
  decltype(&::TIFFOpenOptionsSetWarningHandlerExtR) OpenOptionsSetWarningHandlerExtR;
  decltype(&::TIFFRGBAImageBegin) RGBAImageBegin;
  decltype(&::TIFFRGBAImageEnd) RGBAImageEnd;
  decltype(&::TIFFRGBAImageGet) RGBAImageGet;
  decltype(&::TIFFRGBAImageOK) RGBAImageOK;
  decltype(&::TIFFReadDirectory) ReadDirectory;
  decltype(&::TIFFReadScanline) ReadScanline;
  decltype(&::TIFFReadTile) ReadTile;
  decltype(&::TIFFSetDirectory) SetDirectory;
  decltype(&::TIFFSetErrorHandler) SetErrorHandler;
  decltype(&::TIFFSetField) SetField;
  decltype(&::TIFFSetWarningHandler) SetWarningHandler;
  decltype(&::TIFFScanlineSize64) ScanlineSize64;
  decltype(&::TIFFTileSize) TileSize;
  decltype(&::TIFFWriteDirectory) WriteDirectory;
  decltype(&::TIFFWriteRawStrip) WriteRawStrip;
  decltype(&::TIFFWriteScanline) WriteScanline;
};

// Every function resolved, or null when libtiff (or one of them) cannot be had: the
// readers and writers then fail as on a file they cannot read or write.
const TTiffFunctions* TiffLibrary();
// The same, for code that only runs on a picture TiffLibrary() already opened.
inline const TTiffFunctions& Tiff() { return *TiffLibrary(); }

}  // namespace platform::imaging
