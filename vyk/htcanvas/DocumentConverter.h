// THtDocumentConverter: the process-wide registry through which the library's modules
// reach each other's conversion services without depending on each other: document
// converters by file type, the format qualifier that names a stream's format, image
// decoder routines by type name, and the image converter. Everything is class-level:
// nobody creates the registry but the first registration.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/rtl/String.h"
#include "vyk/htcanvas/ClassInfo.h"
#include "vyk/htutils/ByteConversions.h"
#include "vyk/htutils/ObjectList.h"

namespace platform {
class TStream;
}  // namespace platform

namespace vyk {

using platform::String;
class TFastString;
class THtBitmapData;

// Asked for a password when a reader meets an encrypted input; false gives up.
using THtPasswordEvent = std::function<bool(TObject* Document, String& Password)>;
// Receives a document's plain text piece by piece; false stops.
using THtTextCallback = std::function<bool(TObject* Sender, TFastString& AText)>;

// One reader family's conversions, registered under its file type.
class IHtDocumentConverter {
 public:
  virtual ~IHtDocumentConverter() = default;
  virtual String FiletoHTML(const String& AFileName, const THtPasswordEvent& OnPassword) = 0;
  virtual String StreamtoHTML(platform::TStream& AStream, const THtPasswordEvent& OnPassword) = 0;
  virtual String StreamtoText(platform::TStream& AStream, const THtPasswordEvent& OnPassword,
                              const THtTextCallback& AOnText) = 0;
  // The reader class the converter creates.
  virtual const THtClassInfo* DocumentClass() = 0;
};

// Names the format of a stream's content: one of the registered file types, or empty.
class IHtDocumentFormatQualifier {
 public:
  virtual ~IHtDocumentFormatQualifier() = default;
  virtual String GetFormat(platform::TStream& ADocument) = 0;
};

// The image converter module's services; the registry only keeps the reference.
class IHtImageConverter {
 public:
  virtual ~IHtImageConverter() = default;
  virtual String EMFtoSVG(TObject* Sender, const THtBytes& PictData, int32_t Width, int32_t Height,
                          const String& AStyle, bool ATextOnly) = 0;
  virtual void MakeTransparent(TObject* Sender, THtBytes& Data, String& Ext, uint32_t TransparentColor) = 0;
  virtual bool DecodeJPEG(const THtBytes& Data, std::unique_ptr<THtBitmapData>& Res) = 0;
  virtual bool DecodeJPEG2000(THtBytes& Data) = 0;
  virtual bool DecodePNG(const THtBytes& Data, std::unique_ptr<THtBitmapData>& Res) = 0;
  virtual bool DecodeGIF(const THtBytes& Data, std::unique_ptr<THtBitmapData>& Res) = 0;
  virtual bool EncodePNG(const THtBitmapData& ABitmap, THtBytes& Res) = 0;
  virtual bool EncodeJPEG(const THtBitmapData& ABitmap, THtBytes& Res) = 0;
  virtual bool HTMLtoPNG(TObject* Sender, const String& HTML, int32_t MaxWidth, int32_t MaxHeight, int32_t PageWidth,
                         int32_t PageHeight, const std::function<THtBytes(const String& Url)>& OnGetImage,
                         THtBytes& Res, bool PagedMedia) = 0;
  virtual String WMZtoSVG(TObject* Sender, THtBytes& PictData, int32_t Width, int32_t Height,
                          const String& AStyle) = 0;
  virtual THtBytes SVGtoEMF(TObject* Sender, const String& SVG, int32_t& Width, int32_t& Height) = 0;
  virtual String HTMLtoSVG(const String& HTML, const String& Style, int32_t Width, int32_t Height, bool Paged) = 0;
  virtual bool DecodeTiff(platform::TStream& Data, std::vector<THtBytes>& Res) = 0;
  virtual THtBytes FileIcon(const String& Ext, int32_t Height) = 0;
};

// Decodes AData into Res; false when it did not.
using THtImageDecodeProc = bool (*)(const THtBytes& AData, THtBytes& Res);

class THtDocumentConverterRec : public TObject {
 public:
  String FileType;
  // The file-name pattern of file dialogs.
  String FileExt;
  String Name;
  std::shared_ptr<IHtDocumentConverter> Converter;
};

class THtDocumentConverter : public THtObjectList {
 public:
  // A later registration of exactly the same type replaces only the converter.
  static void RegisterConverter(const String& AFileType, const String& AFileExt, const String& AName,
                                std::shared_ptr<IHtDocumentConverter> AConverter);
  // Removes the first record whose converter creates ADocumentClass.
  static void UnRegisterConverter(const THtClassInfo* ADocumentClass);
  // One leading "." dropped, letter case ignored; the first registered wins.
  static std::shared_ptr<IHtDocumentConverter> GetConverter(const String& AFileFormat);
  static int32_t ConverterCount();
  // An index outside the list raises the list's index error.
  static THtDocumentConverterRec* Converters(int32_t Index);

  static void RegisterFormatQualifier(std::shared_ptr<IHtDocumentFormatQualifier> AQualifier);
  static String GetStreamFormat(platform::TStream& ADocument);
  // Empty when the file cannot be read or the qualifier fails.
  static String GetFileFormat(const String& AFileName);

  // Type names are kept upper-cased.
  static void RegisterDecoder(const String& AFileType, THtImageDecodeProc AProc);
  static THtImageDecodeProc GetDecoder(const String& AFileType);

  static void RegisterImageConverter(std::shared_ptr<IHtImageConverter> AConverter);
  static void UnRegisterImageConverter();
  static std::shared_ptr<IHtImageConverter> ImageConverter();

  // The convenience conversions: the converter comes from the extension or from the
  // qualifier; an unknown format gives an empty result.
  static String FiletoHTML(const String& AFileName);
  static String StreamtoHTML(platform::TStream& AStream, const String& AFormat);
  static String FiletoText(const String& AFileName, const THtTextCallback& AOnText);
  static String StreamtoText(platform::TStream& AStream, const THtTextCallback& AOnText);

  std::shared_ptr<IHtDocumentFormatQualifier> Qualifier;

 private:
  THtDocumentConverter() : THtObjectList(true) {}
  static THtDocumentConverter& Registry();
};

// Shut-down: frees the registry, the decoder list and the image converter reference.
void FinalizeDocumentConverter();

}  // namespace vyk
