#include "vyk/htcanvas/DocumentConverter.h"

#include <exception>
#include <filesystem>

#include "platform/rtl/BinaryStream.h"
#include "vyk/htutils/FastStringList.h"

namespace vyk {

namespace {

// Written at start-up and shut-down only; read from any thread in between.
THtDocumentConverter* RegistryInstance = nullptr;
TFastStringList* Decoders = nullptr;
std::shared_ptr<IHtImageConverter> ImageConverterRef;

class TImageDecoderRec : public TObject {
 public:
  explicit TImageDecoderRec(THtImageDecodeProc AProc) : Proc(AProc) {}
  THtImageDecodeProc Proc;
};

String AsciiUpper(std::u16string_view S) {
  String out(S);
  for (char16_t& c : out)
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
  return out;
}

// The extension with its dot, as the file name writes it; empty when the last part of
// the name has no dot.
String FileExtension(const String& FileName) {
  const size_t slash = FileName.find_last_of(u"/\\");
  const size_t dot = FileName.rfind(u'.');
  if (dot == String::npos || (slash != String::npos && dot < slash)) return {};
  return FileName.substr(dot);
}

std::filesystem::path FilePath(const String& FileName) {
  return std::filesystem::path(platform::StringToUtf8(FileName));
}

bool OneOf(const String& Ext, std::initializer_list<std::u16string_view> List) {
  for (std::u16string_view e : List)
    if (Ext == e) return true;
  return false;
}

}  // namespace

THtDocumentConverter& THtDocumentConverter::Registry() {
  if (!RegistryInstance) RegistryInstance = new THtDocumentConverter();
  return *RegistryInstance;
}

void THtDocumentConverter::RegisterConverter(const String& AFileType, const String& AFileExt, const String& AName,
                                             std::shared_ptr<IHtDocumentConverter> AConverter) {
  THtDocumentConverter& list = Registry();
  for (int32_t i = 0; i < list.Count(); ++i) {
    auto* rec = static_cast<THtDocumentConverterRec*>(list.Get(i));
    if (rec->FileType == AFileType) {
      rec->Converter = std::move(AConverter);
      return;
    }
  }
  auto* rec = new THtDocumentConverterRec();
  rec->FileType = AFileType;
  rec->FileExt = AFileExt;
  rec->Name = AName;
  rec->Converter = std::move(AConverter);
  list.Add(rec);
}

void THtDocumentConverter::UnRegisterConverter(const THtClassInfo* ADocumentClass) {
  if (!RegistryInstance) return;
  for (int32_t i = 0; i < RegistryInstance->Count(); ++i) {
    auto* rec = static_cast<THtDocumentConverterRec*>(RegistryInstance->Get(i));
    if (rec->Converter && rec->Converter->DocumentClass() == ADocumentClass) {
      RegistryInstance->Delete(i);
      return;
    }
  }
}

std::shared_ptr<IHtDocumentConverter> THtDocumentConverter::GetConverter(const String& AFileFormat) {
  if (!RegistryInstance) return nullptr;
  std::u16string_view name = AFileFormat;
  if (!name.empty() && name.front() == u'.') name.remove_prefix(1);
  for (TObject* item : RegistryInstance->List()) {
    auto* rec = static_cast<THtDocumentConverterRec*>(item);
    if (HtCompareStringsLocale(rec->FileType, name, false) == 0) return rec->Converter;
  }
  return nullptr;
}

int32_t THtDocumentConverter::ConverterCount() { return RegistryInstance ? RegistryInstance->Count() : 0; }

THtDocumentConverterRec* THtDocumentConverter::Converters(int32_t Index) {
  return static_cast<THtDocumentConverterRec*>(Registry().Get(Index));
}

void THtDocumentConverter::RegisterFormatQualifier(std::shared_ptr<IHtDocumentFormatQualifier> AQualifier) {
  Registry().Qualifier = std::move(AQualifier);
}

String THtDocumentConverter::GetStreamFormat(platform::TStream& ADocument) {
  if (!RegistryInstance || !RegistryInstance->Qualifier) return {};
  return RegistryInstance->Qualifier->GetFormat(ADocument);
}

String THtDocumentConverter::GetFileFormat(const String& AFileName) {
  try {
    platform::TFileStream stream(FilePath(AFileName), platform::FileMode::OpenRead);
    return GetStreamFormat(stream);
  } catch (const std::exception&) {
    return {};
  }
}

void THtDocumentConverter::RegisterDecoder(const String& AFileType, THtImageDecodeProc AProc) {
  if (!Decoders) {
    Decoders = new TFastStringList();
    Decoders->OwnsObjects = true;
  }
  const String key = AsciiUpper(AFileType);
  const int32_t index = Decoders->IndexOf(key);
  if (index >= 0)
    static_cast<TImageDecoderRec*>(Decoders->GetObject(index))->Proc = AProc;
  else
    Decoders->AddObject(key, new TImageDecoderRec(AProc));
}

THtImageDecodeProc THtDocumentConverter::GetDecoder(const String& AFileType) {
  if (!Decoders) return nullptr;
  const int32_t index = Decoders->IndexOf(AsciiUpper(AFileType));
  return index < 0 ? nullptr : static_cast<TImageDecoderRec*>(Decoders->GetObject(index))->Proc;
}

void THtDocumentConverter::RegisterImageConverter(std::shared_ptr<IHtImageConverter> AConverter) {
  ImageConverterRef = std::move(AConverter);
}

void THtDocumentConverter::UnRegisterImageConverter() { ImageConverterRef.reset(); }

std::shared_ptr<IHtImageConverter> THtDocumentConverter::ImageConverter() { return ImageConverterRef; }

String THtDocumentConverter::FiletoHTML(const String& AFileName) {
  const String ext = FileExtension(AFileName);
  const String upper = AsciiUpper(ext);
  String format;
  if (OneOf(upper, {u".EMF", u".WMF", u".HTML", u".TXT", u".MD"}))
    format = upper.substr(1);
  else if (upper == u".HTM")
    format = u"HTML";
  else
    format = GetFileFormat(AFileName);
  if (format.empty()) format = ext.empty() ? String() : ext.substr(1);
  if (format.empty()) return {};
  const auto converter = GetConverter(format);
  return converter ? converter->FiletoHTML(AFileName, nullptr) : String();
}

String THtDocumentConverter::StreamtoHTML(platform::TStream& AStream, const String& AFormat) {
  const String format = AFormat.empty() ? GetStreamFormat(AStream) : AFormat;
  if (format.empty()) return {};
  const auto converter = GetConverter(format);
  return converter ? converter->StreamtoHTML(AStream, nullptr) : String();
}

String THtDocumentConverter::FiletoText(const String& AFileName, const THtTextCallback& AOnText) {
  const String upper = AsciiUpper(FileExtension(AFileName));
  String format;
  if (OneOf(upper, {u".EMF", u".WMF", u".HTML", u".TXT", u".EPUB", u".PDF", u".FB2"}))
    format = upper.substr(1);
  else if (upper == u".HTM")
    format = u"HTML";
  else
    format = GetFileFormat(AFileName);
  if (format.empty()) return {};
  const auto converter = GetConverter(format);
  if (!converter) return {};
  // The stream closes on every way out, the converter's exceptions included.
  platform::TFileStream stream(FilePath(AFileName), platform::FileMode::OpenRead);
  return converter->StreamtoText(stream, nullptr, AOnText);
}

String THtDocumentConverter::StreamtoText(platform::TStream& AStream, const THtTextCallback& AOnText) {
  const String format = GetStreamFormat(AStream);
  if (format.empty()) return {};
  const auto converter = GetConverter(format);
  return converter ? converter->StreamtoText(AStream, nullptr, AOnText) : String();
}

void FinalizeDocumentConverter() {
  delete RegistryInstance;
  RegistryInstance = nullptr;
  delete Decoders;
  Decoders = nullptr;
  ImageConverterRef.reset();
}

}  // namespace vyk
