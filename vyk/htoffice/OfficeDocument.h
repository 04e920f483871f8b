// The office readers' document base and their converter object: the least of the
// office import framework the picture readers need. A reader derives from
// THtOfficeDocument and fills the HTML buffer in ParseDocument; its converter object
// derives from TBaseConverterInt and names the reader's class, so the document
// converter registry can create, load and run it.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/rtl/String.h"
#include "vyk/htcanvas/ClassInfo.h"
#include "vyk/htcanvas/DocumentConverter.h"
#include "vyk/htutils/ByteConversions.h"
#include "vyk/htutils/FastString.h"

namespace platform {
class TStream;
}  // namespace platform

namespace vyk {

using platform::String;

class THtOfficeDocument;

// The office documents' class reference: its virtual constructor.
class THtOfficeDocumentClassInfo : public THtClassInfo {
 public:
  using THtClassInfo::THtClassInfo;
  // None for a class that cannot be created on its own.
  virtual std::unique_ptr<THtOfficeDocument> Create() const { return nullptr; }
};

template <class T>
class THtOfficeDocumentClassOf final : public THtOfficeDocumentClassInfo {
 public:
  using THtOfficeDocumentClassInfo::THtOfficeDocumentClassInfo;
  std::unique_ptr<THtOfficeDocument> Create() const override { return std::make_unique<T>(); }
};

#define HT_OFFICE_DOCUMENT_CLASS(TName)                            \
 public:                                                           \
  static const ::vyk::THtOfficeDocumentClassOf<TName> ClassInfo;   \
  const ::vyk::THtOfficeDocumentClassInfo* ClassType() const override { return &ClassInfo; }

#define HT_OFFICE_DOCUMENT_CLASS_IMPL(TName, TParentName) \
  constinit const ::vyk::THtOfficeDocumentClassOf<TName> TName::ClassInfo{#TName, &TParentName::ClassInfo}

class THtOfficeDocument {
 public:
  static const THtOfficeDocumentClassInfo ClassInfo;
  virtual const THtOfficeDocumentClassInfo* ClassType() const { return &ClassInfo; }

  THtOfficeDocument();
  virtual ~THtOfficeDocument();
  THtOfficeDocument(const THtOfficeDocument&) = delete;
  THtOfficeDocument& operator=(const THtOfficeDocument&) = delete;

  // Opens the file read-only and reads it from its first byte.
  virtual void LoadFromFile(const String& AFileName);
  // Reads the caller's stream (kept, not freed) from its position to its end.
  void LoadFromStream(platform::TStream* AStream);

  String GetHTML() const { return FHTML.AsString(); }
  // The document's style sheet; none by default.
  virtual String GetStyles() { return {}; }
  // "<style>" + GetStyles + "</style>" before the HTML when there are styles.
  String GetStyledHTML();
  // A linked picture by the name the HTML gave it; empty when there is none.
  virtual THtBytes GetImage(const String&) { return {}; }
  // The text of the HTML: what stands outside its tags, with the XML references read,
  // white space at both ends dropped.
  virtual String AsText() const;

  bool GetImages() const { return FImages; }
  void SetImages(bool Value) { FImages = Value; }
  // Text mode turns pictures off.
  void SetTextMode(bool Value) {
    FTextMode = Value;
    if (Value) FImages = false;
  }
  bool TextMode() const { return FTextMode; }

  // Pictures are written as data URIs; otherwise as ImagePrefix + their name.
  bool InlineImages = true;
  String ImagePrefix;
  String FileName;
  String ShortFileName;

 protected:
  virtual void ParseDocument() = 0;
  // The rest of the input from the stream's position.
  THtBytes ReadRest();

  platform::TStream* FStream = nullptr;
  int64_t FStreamEnd = 0;
  TFastString FHTML{1048576};

 private:
  bool FImages = true;
  bool FTextMode = false;
};

// The converter object of a reader: creates a document of the class DocumentClass
// names, loads it and answers its styled HTML or its text.
class TBaseConverterInt : public IHtDocumentConverter {
 public:
  String FiletoHTML(const String& AFileName, const THtPasswordEvent& OnPassword) override;
  String StreamtoHTML(platform::TStream& AStream, const THtPasswordEvent& OnPassword) override;
  String StreamtoText(platform::TStream& AStream, const THtPasswordEvent& OnPassword,
                      const THtTextCallback& AOnText) override;

 private:
  std::unique_ptr<THtOfficeDocument> NewDocument();
};

// The names of the symbol fonts (symbol, wingdings, webdings ...), letter case ignored.
bool IsSymbolFontName(std::u16string_view Name);

}  // namespace vyk
